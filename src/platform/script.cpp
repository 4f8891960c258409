// The input script: parsing, the pending commands and their effects.
#include "platform/script.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_map>

#include "platform/clock.h"
#include "platform/gamepad.h"
#include "platform/host.h"
#include "platform/image_file.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/recorder.h"
#include "platform/typist.h"
#include "platform/window_shell.h"

namespace {

// parseScript gives times that never fall, so only the command at nextCommand has to be compared
// with the clock. Commands that have run stay in the vector, and the index moves past them.
std::vector<ScriptCommand> pendingCommands;
size_t nextCommand = 0;

// The settings of the installed script: the seeds handed out in turn and
// the time of day the clock starts at.
std::vector<uint32_t> scriptSeeds;
// Stops at the number of seeds; takeScriptSeed then repeats the last one.
size_t nextSeed = 0;
bool hasScriptClock = false;
double scriptClockSeconds = 0;

constexpr int64_t MAX_WAIT_MS = 1000000000;  // about 11 days
constexpr int64_t NANOSECONDS_PER_MS = 1000000;
constexpr int MAX_WAIT_DECIMALS = 6;  // a nanosecond
// Waits add up to at most this (about 146 years); later commands never come.
constexpr int64_t MAX_ELAPSED_NS = int64_t(1) << 62;
constexpr int MAX_CLOCK_DECIMALS = 6;  // a microsecond
// The lowest coordinate accepted is one further out, -32768.
constexpr int64_t MAX_COORDINATE = 32767;
constexpr size_t MAX_QUOTED_LENGTH = 32;

// ---- Keys ---------------------------------------------------------------------

// What one key command enters: a typed character, or a key word.
struct KeyPress {
    // Chooses which fields count: character when true, scan and code when false.
    bool typed = false;
    char character = 0;
    uint8_t scan = 0;
    uint8_t code = 0;
};

struct NamedKey {
    const char* name;
    uint8_t scan;
    uint8_t code;
};

// Names must be in lower case, because findNamedKey lowers only the name it looks for. Order
// matters where two names enter the same key word: the recorder uses the first, so "pause" wins
// over "scrolllock".
constexpr NamedKey NAMED_KEYS[] = {
    {"enter", SCAN_ENTER, 0x0D}, {"esc", SCAN_ESC, 0x1B},
    {"space", SCAN_SPACE, 0x20}, {"backspace", SCAN_BACKSPACE, 0x08},
    {"tab", SCAN_TAB, 0x09},
    {"up", SCAN_UP, 0}, {"down", SCAN_DOWN, 0}, {"left", SCAN_LEFT, 0},
    {"right", SCAN_RIGHT, 0}, {"home", SCAN_HOME, 0}, {"end", SCAN_END, 0},
    {"pageup", SCAN_PAGEUP, 0}, {"pagedown", SCAN_PAGEDOWN, 0},
    {"insert", SCAN_INSERT, 0}, {"del", SCAN_DELETE, 0},
    {"f1", SCAN_F1, 0}, {"f2", SCAN_F2, 0}, {"f3", SCAN_F3, 0}, {"f4", SCAN_F4, 0},
    {"f5", SCAN_F5, 0}, {"f6", SCAN_F6, 0}, {"f7", SCAN_F7, 0}, {"f8", SCAN_F8, 0},
    {"f9", SCAN_F9, 0}, {"f10", SCAN_F10, 0}, {"f11", SCAN_F11, 0}, {"f12", SCAN_F12, 0},
    // The keyboard keeps these three from the BIOS buffer.
    {"pause", SCAN_SCROLLLOCK, 0}, {"scrolllock", SCAN_SCROLLLOCK, 0},
    {"numlock", SCAN_NUMLOCK, 0},
};

// Shift+F1..F10 and Shift+F11/F12 have scan codes of their own.
constexpr uint8_t SCAN_SHIFT_F1 = 0x54;
// Both shifted ranges are reached by adding an offset, which needs SCAN_F1 to SCAN_F10 to be
// consecutive, and SCAN_F11 and SCAN_F12 too.
constexpr uint8_t SCAN_SHIFT_F11 = 0x87;
// Alt+1..Alt+9 and Alt+0.
constexpr uint8_t SCAN_ALT_1 = 0x78;

// The US layout: each unshifted character followed by its shifted one.
constexpr const char* SHIFT_PAIRS = "1!2@3#4$5%6^7&8*9(0)-_=+[{]}\\|;:'\"`~,<.>/?";

bool isPrintable(unsigned char c) { return c >= 32 && c <= 126; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lowerCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string lowerCaseText(const std::string& text) {
    std::string lowered = text;
    for (char& c : lowered) c = lowerCase(c);
    return lowered;
}

bool startsWith(const std::string& text, const char* prefix) {
    // With position 0, rfind can match only at the start and does not search the rest of the text.
    return text.rfind(prefix, 0) == 0;
}

const NamedKey* findNamedKey(const std::string& name) {
    std::string lowered = lowerCaseText(name);
    for (const NamedKey& key : NAMED_KEYS) {
        if (lowered == key.name) return &key;
    }
    return nullptr;
}

char shiftedCharacter(char c) {
    if (isLetter(c)) return upperCase(c);
    // Steps by two, so only the unshifted half is compared: '1' gives '!', while '!' itself, or a
    // space, comes back unchanged.
    for (const char* pair = SHIFT_PAIRS; pair[0] && pair[1]; pair += 2) {
        if (pair[0] == c) return pair[1];
    }
    return c;
}

KeyPress keyWord(uint8_t scan, uint8_t code) {
    KeyPress press;
    press.scan = scan;
    press.code = code;
    return press;
}

KeyPress typedKey(char c) {
    KeyPress press;
    press.typed = true;
    press.character = c;
    return press;
}

// A plain key: one printable character or a name.
bool resolvePlainKey(const std::string& name, KeyPress& out) {
    if (name.size() == 1 && isPrintable(static_cast<unsigned char>(name[0]))) {
        out = typedKey(name[0]);
        return true;
    }
    const NamedKey* key = findNamedKey(name);
    if (!key) return false;
    out = keyWord(key->scan, key->code);
    return true;
}

bool resolveCtrlKey(const std::string& name, KeyPress& out) {
    // Named keys are refused here, so "ctrl+enter" is an error and not a plain enter.
    if (name.size() != 1 || !isLetter(name[0])) return false;
    char letter = lowerCase(name[0]);
    // The low five bits of a letter are its control code: 'c' is 0x63 and gives 0x03. The scan
    // code is that of the letter itself.
    out = keyWord(scanCodeForCharacter(letter), static_cast<uint8_t>(letter & 0x1F));
    return true;
}

bool resolveAltKey(const std::string& name, KeyPress& out) {
    if (name.size() != 1) return false;
    char c = lowerCase(name[0]);
    if (isLetter(c)) {
        // Character 0 tells an Alt key from the plain letter, which has the same scan code.
        out = keyWord(scanCodeForCharacter(c), 0);
        return true;
    }
    if (isDigit(c)) {
        // The zero key comes after nine: '1' has index 0 and gives 0x78, '0' has index 9 and gives
        // 0x81.
        int index = (c == '0') ? 9 : c - '1';
        out = keyWord(static_cast<uint8_t>(SCAN_ALT_1 + index), 0);
        return true;
    }
    return false;
}

bool resolveShiftKey(const std::string& name, KeyPress& out) {
    if (name.size() == 1 && isPrintable(static_cast<unsigned char>(name[0]))) {
        out = typedKey(shiftedCharacter(name[0]));
        return true;
    }
    const NamedKey* key = findNamedKey(name);
    if (!key) return false;
    if (key->scan == SCAN_TAB) {
        // Shift+Tab differs from Tab only in its character, 0 instead of 0x09.
        out = keyWord(SCAN_TAB, 0);
    } else if (key->scan >= SCAN_F1 && key->scan <= SCAN_F10) {
        out = keyWord(static_cast<uint8_t>(SCAN_SHIFT_F1 + (key->scan - SCAN_F1)), 0);
    } else if (key->scan == SCAN_F11 || key->scan == SCAN_F12) {
        out = keyWord(static_cast<uint8_t>(SCAN_SHIFT_F11 + (key->scan - SCAN_F11)), 0);
    } else {
        // For the remaining named keys shift changes nothing: "shift+enter" enters the same word
        // as "enter".
        out = keyWord(key->scan, key->code);
    }
    return true;
}

// A key as the script names it; false with an explanation when unknown.
bool resolveKey(const std::string& name, KeyPress& out, std::string& problem) {
    std::string lowered = lowerCaseText(name);
    // The prefix is matched in lower case, but the part after it is cut from the original name. A
    // bare "ctrl+" leaves an empty name and fails, and so do stacked prefixes such as
    // "ctrl+shift+a". The single character "+" matches no prefix and falls through to the plain
    // keys.
    if (name.size() > 1 && startsWith(lowered, "ctrl+")) {
        if (resolveCtrlKey(name.substr(5), out)) return true;
        problem = "ctrl+ needs a letter";
        return false;
    }
    if (name.size() > 1 && startsWith(lowered, "alt+")) {
        if (resolveAltKey(name.substr(4), out)) return true;
        problem = "alt+ needs a letter or a digit";
        return false;
    }
    if (name.size() > 1 && startsWith(lowered, "shift+")) {
        if (resolveShiftKey(name.substr(6), out)) return true;
        problem = "unknown key name";
        return false;
    }
    if (resolvePlainKey(name, out)) return true;
    problem = "unknown key name";
    return false;
}

// The key word a press enters, before the keyboard's filter.
uint16_t keyWordOf(const KeyPress& press) {
    if (press.typed) {
        // The cast keeps a negative char from spreading its sign bits over the scan code in the
        // upper byte.
        uint8_t character = static_cast<uint8_t>(press.character);
        return static_cast<uint16_t>(scanCodeForCharacter(press.character) << 8 | character);
    }
    // Scan code in the upper byte, character in the lower: alt+1 is 0x78 and 0, so 0x7800.
    return static_cast<uint16_t>(press.scan << 8 | press.code);
}

// The key names a recording may use, in the order a reader finds plainest.
std::vector<std::string> keyNamesInOrder() {
    std::vector<std::string> names;
    // Starts after the space, because a bare blank would be lost when the line is split into
    // words. The space key is recorded under its name, "space".
    for (char c = '!'; c <= '~'; ++c) names.push_back(std::string(1, c));
    for (const NamedKey& key : NAMED_KEYS) names.push_back(key.name);
    for (const char* prefix : {"shift+", "ctrl+", "alt+"}) {
        for (const NamedKey& key : NAMED_KEYS) names.push_back(std::string(prefix) + key.name);
        // The range from '0' to 'z' also holds signs and capitals, so the test inside keeps just
        // digits and lower-case letters.
        for (char c = '0'; c <= 'z'; ++c) {
            if (isDigit(c) || (c >= 'a' && c <= 'z')) names.push_back(std::string(prefix) + c);
        }
    }
    return names;
}

// For each key word a name enters, the first such name in that order.
std::unordered_map<uint16_t, std::string> makeKeyNameTable() {
    std::unordered_map<uint16_t, std::string> table;
    for (const std::string& name : keyNamesInOrder()) {
        KeyPress press;
        std::string problem;
        // emplace leaves an existing key alone, so the earlier name stays: "shift+a" enters the
        // same word as "A" and is dropped. Combinations that do not resolve, such as "ctrl+up",
        // are skipped.
        if (resolveKey(name, press, problem)) table.emplace(keyWordOf(press), name);
    }
    return table;
}

// Empty when no name enters the word.
std::string keyNameFor(uint16_t word) {
    // Built on the first call and kept for the rest of the run.
    static const std::unordered_map<uint16_t, std::string> table = makeKeyNameTable();
    auto found = table.find(word);
    return found == table.end() ? std::string() : found->second;
}

void pressKey(const KeyPress& press) {
    if (press.typed) {
        enterCharacter(press.character);
    } else {
        enterKey(press.scan, press.code);
    }
}

// ---- Numbers and buttons ----------------------------------------------------------

bool parseInteger(const std::string& text, int64_t minimum, int64_t maximum, int64_t& out) {
    // Reads an optional sign and then digits only. The ranges passed in must contain 0 for the
    // early stop in the loop to be right. On failure out is left as it was, which coordinate()
    // relies on.
    size_t position = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        position = 1;
    }
    // Refuses an empty text and a sign with nothing after it.
    if (position >= text.size()) return false;
    int64_t value = 0;
    for (; position < text.size(); ++position) {
        if (!isDigit(text[position])) return false;
        value = value * 10 + (text[position] - '0');
        // Stops long before value could overflow, however many digits follow. For coordinates the
        // bound is 32767 + 32768 + 1 = 65536, which still lets 32768 through for the minus sign to
        // be applied.
        if (value > maximum - minimum + 1) return false;  // far out of any range
    }
    if (negative) value = -value;
    if (value < minimum || value > maximum) return false;
    out = value;
    return true;
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    // Needs a character that isHexDigit accepts: 'F' becomes 'f' and gives 5 + 10 = 15.
    return lowerCase(c) - 'a' + 10;
}

// Digits only, at most maxDigits of them, as a fraction scaled to
// 10^maxDigits ("25" of 6 digits is 250000).
bool parseDecimals(const std::string& text, int maxDigits, int64_t& out) {
    // An empty text fails, so a point with no digits after it is an error. Too many digits are
    // refused, not rounded.
    if (text.empty() || text.size() > static_cast<size_t>(maxDigits)) return false;
    int64_t value = 0;
    for (int i = 0; i < maxDigits; ++i) {
        // Missing digits count as zeros, which does the scaling: "5" of 6 digits is read as
        // 500000.
        char c = i < static_cast<int>(text.size()) ? text[i] : '0';
        if (!isDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

// Milliseconds with up to six decimals, as nanoseconds.
bool parseWaitTime(const std::string& text, int64_t& nanoseconds) {
    size_t point = text.find('.');
    int64_t whole = 0;
    // Without a point, substr takes the whole text. A whole part is required, so ".5" is refused
    // and "0.5" accepted.
    if (!parseInteger(text.substr(0, point), 0, MAX_WAIT_MS, whole)) return false;
    int64_t fraction = 0;
    if (point != std::string::npos && !parseDecimals(text.substr(point + 1), MAX_WAIT_DECIMALS, fraction)) {
        return false;
    }
    // "12.5" gives 12 * 1000000 + 500000 = 12500000. The largest wait comes to about 10^15, well
    // within 64 bits.
    nanoseconds = whole * NANOSECONDS_PER_MS + fraction;
    return true;
}

bool parseTwoDigits(const std::string& text, size_t at, int maximum, int& out) {
    // The length is tested first, so the two characters can be read.
    if (at + 2 > text.size() || !isDigit(text[at]) || !isDigit(text[at + 1])) return false;
    out = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return out <= maximum;
}

// HH:MM:SS with up to six decimals of a second, as seconds since midnight.
bool parseClockTime(const std::string& text, double& seconds) {
    int hours = 0, minutes = 0, wholeSeconds = 0;
    // The length test has to stand first, since positions 2 and 5 are read right after it. Hours
    // end at 23, minutes and seconds at 59.
    if (text.size() < 8 || text[2] != ':' || text[5] != ':' || !parseTwoDigits(text, 0, 23, hours) ||
        !parseTwoDigits(text, 3, 59, minutes) || !parseTwoDigits(text, 6, 59, wholeSeconds)) {
        return false;
    }
    int64_t microseconds = 0;
    if (text.size() > 8 && (text[8] != '.' || !parseDecimals(text.substr(9), MAX_CLOCK_DECIMALS, microseconds))) {
        return false;
    }
    // "07:30:05.25" gives 25200 + 1800 + 5 + 0.25 = 27005.25. The result is set only here, so a
    // bad time leaves the caller's value alone, as takeSetting needs.
    seconds = hours * 3600.0 + minutes * 60.0 + wholeSeconds + static_cast<double>(microseconds) / 1e6;
    return true;
}

// Four hexadecimal digits: the scan code, then the character.
bool parseKeyWord(const std::string& text, uint16_t& word) {
    if (text.size() != 4) return false;
    uint16_t value = 0;
    for (char c : text) {
        if (!isHexDigit(c)) return false;
        // Each digit moves the earlier ones up by four bits: "1C0D" ends as 0x1C0D, scan code 1Ch
        // and character 0Dh.
        value = static_cast<uint16_t>(value << 4 | hexValue(c));
    }
    word = value;
    return true;
}

bool parseButton(const std::string& name, MouseButton& out) {
    // An unknown name leaves out untouched, and buttonOrLeft depends on that for its default.
    std::string lowered = lowerCaseText(name);
    if (lowered == "left") out = MOUSE_LEFT;
    else if (lowered == "right") out = MOUSE_RIGHT;
    else if (lowered == "middle") out = MOUSE_MIDDLE;
    else return false;
    return true;
}

// ---- Lines ------------------------------------------------------------------------

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    size_t position = 0;
    while (position < text.size()) {
        while (position < text.size() && isBlank(text[position])) ++position;
        size_t start = position;
        while (position < text.size() && !isBlank(text[position])) ++position;
        // The test drops the empty piece that blanks at the end of the text would give, so no word
        // is ever empty.
        if (position > start) words.push_back(text.substr(start, position - start));
    }
    return words;
}

std::string trimBlanks(const std::string& text) {
    size_t start = 0;
    size_t end = text.size();
    while (start < end && isBlank(text[start])) ++start;
    while (end > start && isBlank(text[end - 1])) --end;
    // Blanks inside the text stay, so a file name may contain spaces.
    return text.substr(start, end - start);
}

// A word of the script as it can be shown in a message.
std::string quotedWord(const std::string& word) {
    std::string shown = "'";
    for (size_t i = 0; i < word.size() && i < MAX_QUOTED_LENGTH; ++i) {
        unsigned char c = static_cast<unsigned char>(word[i]);
        // Control characters and bytes above 126 show as '?', so a damaged script cannot disturb
        // the terminal or the message.
        shown += isPrintable(c) ? static_cast<char>(c) : '?';
    }
    if (word.size() > MAX_QUOTED_LENGTH) shown += "...";
    return shown + "'";
}

// One line being read: its number and the error, if any.
struct LineReader {
    int line = 0;
    std::string error;
    // Holds for the whole script, not for one line: parseScript uses one reader throughout, which
    // is how a second clock line is noticed.
    bool clockGiven = false;

    // Returns false so that a check can record its message and fail in one return statement.
    bool fail(const std::string& message) {
        error = "line " + std::to_string(line) + ": " + message;
        return false;
    }
};

// Must come before a check that reads args[0] or a later argument; the callers chain them with &&,
// so a missing argument is never read.
bool checkArgumentCount(LineReader& reader, const std::string& verb, const std::vector<std::string>& args,
                        size_t minimum, size_t maximum) {
    if (args.size() < minimum) return reader.fail("missing argument to " + verb);
    if (args.size() > maximum) return reader.fail("too many arguments to " + verb);
    return true;
}

bool checkCoordinate(LineReader& reader, const std::string& word) {
    int64_t value = 0;
    // The value is thrown away. Commands keep their words, and coordinate() parses them again when
    // the command runs, so both must use the same range.
    if (parseInteger(word, -MAX_COORDINATE - 1, MAX_COORDINATE, value)) return true;
    return reader.fail("bad number " + quotedWord(word));
}

bool checkButton(LineReader& reader, const std::string& word) {
    MouseButton button;
    if (parseButton(word, button)) return true;
    return reader.fail("unknown button " + quotedWord(word) + " (left, right or middle)");
}

bool checkKey(LineReader& reader, const std::string& word) {
    KeyPress press;
    std::string problem;
    // Resolves the name just as runScriptCommand will, so a key that passes here also resolves
    // when it is played.
    if (resolveKey(word, press, problem)) return true;
    return reader.fail(problem + " " + quotedWord(word));
}

bool checkPadControl(LineReader& reader, const std::string& word) {
    PadControl control;
    if (padControlFromName(word, &control)) return true;
    return reader.fail("unknown pad button " + quotedWord(word));
}

bool checkTypedText(LineReader& reader, const std::string& text) {
    for (char c : text) {
        // A tab is refused too, although it counts as a blank elsewhere in a line.
        if (!isPrintable(static_cast<unsigned char>(c))) {
            return reader.fail("cannot type the character " + quotedWord(std::string(1, c)));
        }
    }
    return true;
}

bool checkKeyWord(LineReader& reader, const std::string& word) {
    uint16_t value = 0;
    if (parseKeyWord(word, value)) return true;
    return reader.fail("bad key word " + quotedWord(word) + " (four hexadecimal digits)");
}

bool checkSeed(LineReader& reader, const std::string& word) {
    int64_t value = 0;
    if (parseInteger(word, 0, UINT32_MAX, value)) return true;
    return reader.fail("bad seed " + quotedWord(word) + " (0 to 4294967295)");
}

bool checkClock(LineReader& reader, const std::string& word) {
    if (reader.clockGiven) return reader.fail("the clock is given twice");
    double seconds = 0;
    if (!parseClockTime(word, seconds)) return reader.fail("bad clock " + quotedWord(word) + " (HH:MM:SS)");
    // Set only after the time has proved good. It is tested before parsing, so a second clock line
    // is reported as a repeat even when its time is bad.
    reader.clockGiven = true;
    return true;
}

// Checks the arguments of one command verb.
bool checkCommand(LineReader& reader, const ScriptCommand& command) {
    // Verbs arrive in lower case from parseLine. A wait never gets here, because parseLine has
    // already turned it into time.
    const std::string& verb = command.verb;
    const std::vector<std::string>& args = command.args;
    if (verb == "key") {
        return checkArgumentCount(reader, verb, args, 1, 1) && checkKey(reader, args[0]);
    }
    if (verb == "keyword") {
        return checkArgumentCount(reader, verb, args, 1, 1) && checkKeyWord(reader, args[0]);
    }
    if (verb == "seed") return checkArgumentCount(reader, verb, args, 1, 1) && checkSeed(reader, args[0]);
    if (verb == "clock") return checkArgumentCount(reader, verb, args, 1, 1) && checkClock(reader, args[0]);
    // No count is needed: readArguments gives type exactly one argument, which may be empty.
    if (verb == "type") return checkTypedText(reader, args[0]);
    if (verb == "move") {
        return checkArgumentCount(reader, verb, args, 2, 2) && checkCoordinate(reader, args[0]) &&
               checkCoordinate(reader, args[1]);
    }
    if (verb == "down" || verb == "up") {
        return checkArgumentCount(reader, verb, args, 1, 1) && checkButton(reader, args[0]);
    }
    if (verb == "click") {
        // The button is optional, and left is used when it is missing.
        return checkArgumentCount(reader, verb, args, 2, 3) && checkCoordinate(reader, args[0]) &&
               checkCoordinate(reader, args[1]) && (args.size() < 3 || checkButton(reader, args[2]));
    }
    if (verb == "pad") {
        return checkArgumentCount(reader, verb, args, 1, 1) && checkPadControl(reader, args[0]);
    }
    // readArguments has already refused an empty name. Whether the file can be read or written
    // shows only when the command runs.
    if (verb == "shot" || verb == "drop") return true;
    if (verb == "quit") return checkArgumentCount(reader, verb, args, 0, 0);
    return reader.fail("unknown verb " + quotedWord(verb));
}

// The arguments of a verb: the text after one blank for `type`, the trimmed
// rest for `shot` and `drop`, else the words.
bool readArguments(LineReader& reader, const std::string& verb, const std::string& rest,
                   std::vector<std::string>& args) {
    if (verb == "type") {
        // The rest still starts with the blank that ended the verb, so it is empty only when the
        // line stops right after "type".
        if (rest.empty()) return reader.fail("missing argument to type");
        // Drops just that one blank: "type  a" with two blanks types a space and then the letter.
        args.push_back(rest.substr(1));
        return true;
    }
    if (verb == "shot" || verb == "drop") {
        std::string file = trimBlanks(rest);
        if (file.empty()) return reader.fail("missing argument to " + verb);
        args.push_back(file);
        return true;
    }
    args = splitWords(rest);
    return true;
}

// Reads one line; a command is appended to out, a wait added to elapsedNs.
bool parseLine(LineReader& reader, const std::string& text, int64_t& elapsedNs,
               std::vector<ScriptCommand>& out) {
    size_t start = 0;
    while (start < text.size() && isBlank(text[start])) ++start;
    // A '#' starts a comment only as the first character after blanks, so "key #" and "type #1"
    // still mean the sign itself.
    if (start == text.size() || text[start] == '#') return true;
    size_t verbEnd = start;
    while (verbEnd < text.size() && !isBlank(text[verbEnd])) ++verbEnd;
    // Only the verb is lowered; the arguments keep their case, which matters for typed text, file
    // names and keys such as "A".
    std::string verb = lowerCaseText(text.substr(start, verbEnd - start));
    std::string rest = text.substr(verbEnd);

    ScriptCommand command;
    command.verb = verb;
    command.line = reader.line;
    // An unknown verb gets through here with its words split, and is refused by checkCommand.
    if (!readArguments(reader, verb, rest, command.args)) return false;
    if (verb == "wait") {
        int64_t nanoseconds = 0;
        if (!checkArgumentCount(reader, verb, command.args, 1, 1)) return false;
        if (!parseWaitTime(command.args[0], nanoseconds)) {
            return reader.fail("bad number " + quotedWord(command.args[0]));
        }
        // The sum cannot overflow: the total is at most 2^62 and one wait adds about 10^15.
        // Capping it keeps that true for the next line.
        elapsedNs = std::min(elapsedNs + nanoseconds, MAX_ELAPSED_NS);
        return true;
    }
    if (!checkCommand(reader, command)) return false;
    // The waits are summed in whole nanoseconds and turned into seconds only here, so rounding
    // errors do not pile up over a long script. Three waits of 0.1 ms make 300000 ns, or 0.0003
    // seconds.
    command.time = static_cast<double>(elapsedNs) / 1e9;
    out.push_back(command);
    return true;
}

void reportScreenshotFailure(const std::string& file) {
    std::fprintf(stderr, "pairpix: cannot write the screenshot %s\n", file.c_str());
}

bool readWholeFile(const std::string& path, std::string& text) {
    // Binary mode hands the bytes over unchanged; parseScript takes off the carriage returns
    // itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream contents;
    contents << file.rdbuf();
    // Only a real read error counts. An empty file sets the fail bit of the string stream, not
    // this one, and gives an empty text.
    if (file.bad()) return false;
    text = contents.str();
    return true;
}

int coordinate(const std::string& word) {
    int64_t value = 0;
    parseInteger(word, -MAX_COORDINATE - 1, MAX_COORDINATE, value);
    // A word that does not parse gives 0, since value is then still as it was set.
    return static_cast<int>(value);
}

MouseButton buttonOrLeft(const std::vector<std::string>& args, size_t index) {
    MouseButton button = MOUSE_LEFT;
    if (index < args.size()) parseButton(args[index], button);
    return button;
}

// The key word a key or keyword line enters; false for a line that enters
// none.
bool keyWordOfLine(const ScriptCommand& command, uint16_t& word) {
    // args[0] is read without a test here; handToTypist has already made sure that there is
    // exactly one argument.
    if (command.verb == "keyword") return parseKeyWord(command.args[0], word);
    KeyPress press;
    std::string problem;
    if (command.verb != "key" || !resolveKey(command.args[0], press, problem)) return false;
    word = keyWordOf(press);
    return true;
}

// A type line, and a key line while typed keys are still to go in, hand
// their key words to the typist, which puts each in as a person types (the
// recording gets each key as it goes in). True when the line was handed on.
bool handToTypist(const ScriptCommand& command) {
    if (command.args.size() != 1) return false;
    if (command.verb == "type") {
        for (char c : command.args[0]) {
            // Builds the same word as keyWordOf does for a typed character. The inner cast keeps
            // the character within the lower byte.
            if (c != 0) typeKeyWord(static_cast<uint16_t>(scanCodeForCharacter(c) << 8 | static_cast<uint8_t>(c)));
        }
        // The typist is attended at once with the present time, because runScriptCommand can also
        // be called from outside runScriptUntil, which would otherwise do it.
        attendTyping(hostSeconds());
        return true;
    }
    uint16_t word = 0;
    // While text is still going in, a key line joins the queue behind it. With "type abc" followed
    // by "key enter", the enter thus comes after the c and does not overtake it. When nothing is
    // pending, the line is left to runScriptCommand.
    if (!typingPending() || !keyWordOfLine(command, word)) return false;
    typeKeyWord(word);
    return true;
}

}  // namespace

bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
    std::vector<ScriptCommand> commands;
    LineReader reader;
    int64_t elapsedNs = 0;
    size_t position = 0;
    // The equals sign lets the last line be read when no newline ends it. An empty text, or one
    // ending in a newline, gives one more empty line, which parseLine skips.
    while (position <= text.size()) {
        size_t end = text.find('\n', position);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(position, end - position);
        // Takes off the carriage return of a line that ends in CR and LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++reader.line;
        if (!parseLine(reader, line, elapsedNs, commands)) {
            error = reader.error;
            return false;
        }
        position = end + 1;
    }
    // Replaced only when the whole text has been read; after an error the caller's commands are as
    // before.
    out = std::move(commands);
    error.clear();
    return true;
}

bool loadScriptFromEnvironment() {
    // Clearing first means that an unset variable, an unreadable file or a parse error leaves no
    // commands from an earlier script behind.
    clearScript();
    std::string path = hostEnv("PAIRPIX_SCRIPT");
    if (path.empty()) return true;
    std::string text;
    if (!readWholeFile(path, text)) {
        std::fprintf(stderr, "pairpix: cannot read the script %s\n", path.c_str());
        return false;
    }
    std::vector<ScriptCommand> commands;
    std::string error;
    if (!parseScript(text, commands, error)) {
        std::fprintf(stderr, "pairpix: script %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    installScript(commands);
    return true;
}

std::string keyCommandText(uint8_t scan, uint8_t character) {
    uint16_t word = static_cast<uint16_t>(scan << 8 | character);
    std::string name = keyNameFor(word);
    if (!name.empty()) return "key " + name;
    char text[16];
    // Always four digits, as parseKeyWord demands: a word 0x0200 that no name enters is written
    // "keyword 0200". With the end mark that takes 13 of the 16 characters.
    std::snprintf(text, sizeof text, "keyword %04X", word);
    return text;
}

std::string scriptCommandText(const ScriptCommand& command) {
    std::string text = command.verb;
    // One blank before each argument matches the one blank that readArguments takes off after
    // type, so typed text with leading spaces reads back unchanged.
    for (const std::string& arg : command.args) text += " " + arg;
    return text;
}

bool takeScriptSeed(uint32_t& seed) {
    if (scriptSeeds.empty()) return false;
    // After the last seed the index stays on it: seeds 5 and 9 are handed out as 5, 9, 9 and so
    // on. The script therefore goes on deciding the seeds however often one is asked for.
    seed = scriptSeeds[std::min(nextSeed, scriptSeeds.size() - 1)];
    if (nextSeed < scriptSeeds.size()) ++nextSeed;
    return true;
}

bool scriptStartClock(double& secondsSinceMidnight) {
    if (!hasScriptClock) return false;
    secondsSinceMidnight = scriptClockSeconds;
    return true;
}

void runScriptUntil(double now) {
    while (nextCommand < pendingCommands.size() && pendingCommands[nextCommand].time <= now) {
        // The command is copied and counted as done before it runs. If running it leads back here
        // it is not run twice, and if the vector changes meanwhile the copy is still valid.
        ScriptCommand command = pendingCommands[nextCommand++];
        runScriptCommand(command);
    }
    // Comes after the due commands, so text that they have just queued is attended in the same
    // call.
    attendTyping(now);
}

double nextScriptTime() {
    double typing = nextTypingTime();
    if (nextCommand >= pendingCommands.size()) return typing;
    // The earlier of the next command and the next typed key, so that a caller waiting until this
    // time misses neither.
    return std::min(pendingCommands[nextCommand].time, typing);
}

void runScriptCommand(const ScriptCommand& command) {
    // Has to come before the recorder object below. Lines handed on are recorded key by key as
    // they go in, and writing the line as well would enter the keys twice on replay.
    if (handToTypist(command)) return;
    // Writes the command's own line, then silences the input hooks until the function returns. It
    // needs a name: an unnamed temporary would end with this statement, and the input below would
    // be recorded a second time.
    RecordedScriptCommand recorded(command);
    const std::string& verb = command.verb;
    const std::vector<std::string>& args = command.args;
    uint16_t word = 0;
    // Argument counts are tested again, here and below, because this function can be called with
    // commands that never went through parseScript. One with a wrong count does nothing.
    if (verb == "key" && args.size() == 1) {
        KeyPress press;
        std::string problem;
        if (resolveKey(args[0], press, problem)) pressKey(press);
    } else if (verb == "keyword" && args.size() == 1 && parseKeyWord(args[0], word)) {
        enterKey(static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF));
    } else if (verb == "move" && args.size() == 2) {
        enterMouseMove(coordinate(args[0]), coordinate(args[1]));
    } else if ((verb == "down" || verb == "up") && args.size() == 1) {
        enterMouseButton(buttonOrLeft(args, 0), verb == "down");
    } else if (verb == "click" && args.size() >= 2) {
        MouseButton button = buttonOrLeft(args, 2);
        // The pointer moves before the button goes down, so the press happens at the point given.
        enterMouseMove(coordinate(args[0]), coordinate(args[1]));
        enterMouseButton(button, true);
        enterMouseButton(button, false);
    } else if (verb == "pad" && args.size() == 1) {
        PadControl control;
        if (padControlFromName(args[0], &control)) {
            // Press and release carry the same time, the one the script gives the command, not the
            // present clock.
            enterPadControl(control, true, command.time);
            enterPadControl(control, false, command.time);
        }
    } else if (verb == "shot" && args.size() == 1) {
        // A failed screenshot is reported and the script goes on.
        if (!saveScreenshot(args[0])) reportScreenshotFailure(args[0]);
    } else if (verb == "drop" && args.size() == 1) {
        enterDroppedFile(args[0]);
    } else if (verb == "quit") {
        requestQuit();
    }
}

// Takes a setting out of the commands: true for seed and clock lines.
bool takeSetting(const ScriptCommand& command) {
    if (command.args.size() != 1) return false;
    if (command.verb == "seed") {
        int64_t seed = 0;
        // A seed that does not parse is dropped, yet the line still counts as a setting and does
        // not become a command.
        if (parseInteger(command.args[0], 0, UINT32_MAX, seed)) scriptSeeds.push_back(static_cast<uint32_t>(seed));
        return true;
    }
    if (command.verb == "clock") {
        // A time that does not parse leaves scriptClockSeconds alone, and the second half of the
        // test keeps an earlier good clock in force.
        hasScriptClock = parseClockTime(command.args[0], scriptClockSeconds) || hasScriptClock;
        return true;
    }
    return false;
}

void installScript(const std::vector<ScriptCommand>& commands) {
    clearScript();
    for (const ScriptCommand& command : commands) {
        // Settings are collected now, whatever their place in the script: a seed line after a long
        // wait is available from the start, and its time is not used.
        if (!takeSetting(command)) pendingCommands.push_back(command);
    }
}

void clearScript() {
    // The typist holds keys that came from script lines, so it is cleared along with them; keys of
    // an old script would otherwise run into the next.
    clearTyping();
    pendingCommands.clear();
    nextCommand = 0;
    scriptSeeds.clear();
    nextSeed = 0;
    hasScriptClock = false;
    scriptClockSeconds = 0;
}
