// The random player of the soak, the backend it sits in, and the checks.
#include "soak/soak_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

#include "game/board.h"
#include "game/connection.h"
#include "game/level_file.h"
#include "import/picture_builders.h"
#include "levels/layout_editor.h"
#include "levels/level_manager.h"
#include "levels/panel_layout.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/script.h"
#include "platform/wake.h"
#include "resources/z_archive.h"
#include "shell/high_scores.h"
#include "shell/startup.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
// Switches on the death callback and the leak check further down; other builds run the same soak
// without them.
#define SOAK_HAVE_SANITIZERS 1
#endif

#include "support/scratch_folder.h"

namespace soak {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Also the least time between two inputs: a move planned with 0.02 s after it is given 0.03 s.
constexpr double STEP_CHECK_MIN = 0.03;  // game seconds between steps
// Inputs kept for the failure report; older ones drop out at the front.
constexpr size_t TRACE_LENGTH = 60;
// Failures past this number are not recorded, so one broken file cannot flood the report.
constexpr size_t FAILURE_LIMIT = 20;
constexpr int SCREEN_WIDTH = 320, SCREEN_HEIGHT = 200;

// Picture files the player may type into the import dialog's name field.
constexpr const char* GOOD_PICTURES[] = {"SOAK.BMP", "soak.pcx", "SOAK.PUT"};
// SOAK.TXT and BROKEN.BMP do exist, with contents that are no whole picture. The empty name
// becomes a bare Enter.
constexpr const char* BAD_PICTURES[] = {"MISSING.GIF", "SOAK", "SOAK.TXT", "BROKEN.BMP", ""};

// Signed, so the bytes FF FF give -1 and a negative count can be noticed. The caller makes sure
// that both bytes are there.
int little16(const Bytes& b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

// Gate codes are stored negated, which turns their range round: the code must lie from -GATE_SHORT
// up to -GATE_LONG.
bool legalCode(int code) { return (code >= 0 && code <= WALL) || code == EMPTY || (code <= -GATE_LONG && code >= -GATE_SHORT); }

// A size and a write time: enough to see that a file changed.
struct FileStamp {
    bool exists = false;
    uintmax_t size = 0;
    fs::file_time_type time{};
    // A file that appears or goes away counts as changed too, through `exists`.
    bool operator!=(const FileStamp& other) const {
        return exists != other.exists || size != other.size || time != other.time;
    }
};

// A missing file is an ordinary answer here, not an error: it gives the default stamp. The error
// codes keep the filesystem calls from throwing in the middle of the game. Anything that is not a
// regular file counts as missing.
FileStamp stampOf(const fs::path& path) {
    FileStamp stamp;
    std::error_code error;
    auto status = fs::status(path, error);
    if (error || !fs::is_regular_file(status)) return stamp;
    stamp.exists = true;
    stamp.size = fs::file_size(path, error);
    stamp.time = fs::last_write_time(path, error);
    return stamp;
}

// A picture of "RESOURCE.Z" and where a screen shows it.
struct Reference {
    Bytes bitmap;  // width, height (big-endian), pixels
    int x = 0, y = 0;
    // The high byte comes first: 1 and 64 make 320. A reference that could not be loaded has an
    // empty bitmap and the width 0.
    int width() const { return bitmap.size() > 4 ? (bitmap[0] << 8 | bitmap[1]) : 0; }
    int height() const { return bitmap.size() > 4 ? (bitmap[2] << 8 | bitmap[3]) : 0; }
};

// The buffer has room for a full screen and its four-byte header. When the entry cannot be read,
// the bitmap is emptied, likeness then gives 0, and that screen is simply not recognised. The
// palette is read because loadEntry delivers it, and is then dropped.
Reference loadReference(int entry, int x, int y) {
    Reference reference;
    reference.bitmap.assign(4 + SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    uint8_t palette[PALETTE_SIZE];
    int32_t size = loadEntry(RESOURCE_ARCHIVE, entry, palette, reference.bitmap.data(),
                             static_cast<int32_t>(reference.bitmap.size()));
    if (size <= 0) reference.bitmap.clear();
    reference.x = x;
    reference.y = y;
    return reference;
}

// The share of sampled pixels of the reference that the screen shows.
double likeness(const Reference& reference) {
    int w = reference.width(), h = reference.height();
    if (w <= 0 || h <= 0) return 0;
    const uint8_t* screen = displayMemory();
    int same = 0, sampled = 0;
    for (int i = 0; i < 240; i++) {
        // Fixed strides scatter the 240 samples without using the random generator, so looking at
        // the screen does not alter the player's choices. On a picture of 320 by 200 the first
        // points are (17, 5), (148, 76) and (279, 147).
        int px = (i * 131 + 17) % w, py = (i * 71 + 5) % h;
        int sx = reference.x + px, sy = reference.y + py;
        // Points off the screen are left out of both counts, so a picture that reaches over the
        // edge is judged by its visible part.
        if (sx >= SCREEN_WIDTH || sy >= SCREEN_HEIGHT) continue;
        sampled++;
        if (screen[sy * SCREEN_WIDTH + sx] == reference.bitmap[4 + py * w + px]) same++;
    }
    return sampled ? static_cast<double>(same) / sampled : 0;
}

// One primitive input of the player, and the game time to let pass after it.
struct Input {
    // PAUSE sends nothing to the game; it exists for the time in `after`.
    enum Kind { KEY, MOVE, LEFT_DOWN, LEFT_UP, RIGHT_DOWN, RIGHT_UP, PAUSE } kind;
    std::string key;  // a key name of the script format
    int x = 0, y = 0;
    double after = 0.1;
};

const char* const SCREEN_NAMES[SCREEN_COUNT] = {"play", "menu", "manager", "editor", "other"};

// Plays the game as a restless person would. The backend calls tick with the game clock; when a
// step is due, the player checks the invariants, fills an empty plan according to the screen it
// sees, and carries out one input from the plan's front. The plan methods only queue inputs, so a
// plan is made blind: its later keys go out whatever the game did with the first. Findings and
// counts go into the report that runSoak owns.
class Player {
public:
    // Both arguments are kept by reference and must outlive the player.
    Player(const SoakSettings& settings, SoakReport& report) : settings(settings), report(report), rng(settings.seed) {}

    // Needs the resource archive in the current directory. The picture stamps are taken here so
    // that pictures already present do not count as written by the game.
    void prepare() {
        menu = loadReference(71, 0, 0);
        managerTop = loadReference(51, 0, 0);
        editorPanel = loadReference(53, 0, 0);
        writePictureFiles();
        lastPictures = pictureStamps();
    }

    // The game clock starts again with the program, so the time of the next step must go back to
    // 0; left at the old chunk's value, it would keep the player idle. What was planned for the
    // old run is dropped, while the trace carries on.
    void startChunk(int number) {
        chunk = number;
        plan.clear();
        nextStep = 0;
        gameTime = 0;
        quitSeen = false;
        passwords = storedPasswords();
        lastLevelFile = stampOf("RESOURCE.LVL");
        lastHighScores = stampOf(HIGH_SCORE_FILE);
        wasInPlay = false;
    }

    // Called from every pump of the backend.
    void tick(double now) {
        // An input may lead back into the backend while it is being carried out. A nested call
        // returns here, so one step cannot begin inside another and disturb the plan.
        if (inTick) return;
        inTick = true;
        step(now);
        inTick = false;
    }

    void step(double now) {
        gameTime = now;
        // Once the end is requested, no more checks or inputs are made while the program closes
        // down. The time is noted before this, as it becomes the chunk's length.
        if (quitRequested()) {
            quitSeen = true;
            return;
        }
        if (now < nextStep) return;
        // The checks come before the next input, so a failure is laid to the inputs already in the
        // trace.
        checkStep(now);
        // A failure new in this chunk ends the run early, close to its cause, instead of playing
        // on with damaged data.
        if (!failuresFull() && report.failures.size() > failuresAtChunkStart) {
            requestQuit();
            return;
        }
        // Must come before planning and before the test below, for both go by `mouseDeaf`.
        noticeListeningMouse(now);
        if (plan.empty()) planNext();
        Input input = plan.front();
        // Taken off the plan even if it is then dropped, so a click planned for a deaf screen is
        // not sent later.
        plan.pop_front();
        // Releases go through to a deaf screen as well; otherwise the button of the unread press
        // would stay down.
        bool release = input.kind == Input::LEFT_UP || input.kind == Input::RIGHT_UP;
        if (mouseDeaf && input.kind != Input::KEY && input.kind != Input::PAUSE && !release) {
            nextStep = now + STEP_CHECK_MIN;  // the screen takes no clicks now: keys only
            return;
        }
        perform(input);
        // Armed after the press has been sent; the verdict falls at the next step.
        if (input.kind == Input::LEFT_DOWN || input.kind == Input::RIGHT_DOWN) noticeDeafMouse(input, now);
        nextStep = now + std::max(input.after, STEP_CHECK_MIN);
        report.steps++;
    }

    // Checks between two starts of the program: the files as they were left.
    void checkFiles() {
        // The program has ended, so the level file should be complete: a count, then whole
        // records, at least as many as the count says. More records than counted are accepted. The
        // records are decoded only once the size is known to cover them.
        Bytes levels = readBytes("RESOURCE.LVL");
        if (levels.size() < 2) {
            fail("RESOURCE.LVL holds " + std::to_string(levels.size()) + " bytes");
        } else {
            int count = little16(levels, 0);
            noteCount(count);
            if (count < 0 || levels.size() < 2 + static_cast<size_t>(count) * LEVEL_RECORD_SIZE ||
                (levels.size() - 2) % LEVEL_RECORD_SIZE != 0)
                fail("RESOURCE.LVL: count " + std::to_string(count) + " in a file of " +
                     std::to_string(levels.size()) + " bytes");
            else
                checkRecords(levels, count);
        }
        FileStamp scores = stampOf(HIGH_SCORE_FILE);
        if (scores.exists && scores.size != HIGH_SCORE_FILE_SIZE)
            fail("RESOURCE.HI holds " + std::to_string(scores.size) + " bytes");
        for (const auto& entry : fs::directory_iterator(".")) {
            std::string name = entry.path().filename().string();
            // Names ending in $ belong to unfinished writes; none may outlast the program.
            if (!name.empty() && name.back() == '$') fail("a temporary file was left behind: " + name);
        }
        std::map<std::string, FileStamp> pictures = pictureStamps();
        for (const auto& [name, stamp] : pictures) {
            // New and changed pictures count; deleted ones do not.
            auto before = lastPictures.find(name);
            if (before == lastPictures.end() || before->second != stamp) report.pictureWrites++;
        }
        lastPictures = pictures;
    }

    void fail(const std::string& what) {
        // The trace is saved at the first failure, before later steps push out the inputs that led
        // to it.
        if (report.failures.empty()) report.lastSteps = traceText();
        if (failuresFull()) return;
        char where[160];
        std::snprintf(where, sizeof where, "seed %u, chunk %d, game time %.1f s (%.1f s in all): ", settings.seed,
                      chunk, gameTime, report.gameSeconds + gameTime);
        report.failures.push_back(where + what);
    }

    // Failures from before this point do not end the new chunk.
    void markChunkStart() { failuresAtChunkStart = report.failures.size(); }
    double chunkGameTime() const { return gameTime; }
    bool quitWasSeen() const { return quitSeen; }
    std::string traceText() const {
        std::string text;
        for (const std::string& line : trace) text += "  " + line + "\n";
        return text;
    }
    uint32_t seed() const { return settings.seed; }
    int chunkNumber() const { return chunk; }

private:
    // References to the caller's objects, not copies.
    const SoakSettings& settings;
    SoakReport& report;
    // The source of the player's choices. It is seeded once and runs on through the chunks, so a
    // chunk's inputs depend on those before it.
    std::mt19937 rng;
    Reference menu, managerTop, editorPanel;
    std::deque<Input> plan;
    std::deque<std::string> trace;
    double nextStep = 0, gameTime = 0;
    int chunk = 0;
    bool quitSeen = false;
    size_t failuresAtChunkStart = 0;
    std::vector<std::string> passwords;
    FileStamp lastLevelFile, lastHighScores;
    std::map<std::string, FileStamp> lastPictures;
    bool wasInPlay = false;
    bool inTick = false;
    // While a screen does not read the mouse (an entry field waits for
    // keys), clicks would pile up in the driver's queue and replay later;
    // a person sees the pointer stand still and uses the keys.
    bool mouseDeaf = false;
    // A press was sent and has not been judged yet.
    bool downPending = false;
    uint16_t downButton = 0;
    double deafSince = 0;
    int deafX = 0, deafY = 0;
    int lastLevel = 0;
    double skill = 0.3;  // share of play steps that go for a connectable pair

    // Remembers which button to look for when the next step comes.
    void noticeDeafMouse(const Input& input, double now) {
        downPending = true;
        downButton = input.kind == Input::LEFT_DOWN ? MOUSE_LEFT : MOUSE_RIGHT;
        deafSince = now;
    }

    // At the next step after a press: the press not read yet means the
    // screen does not listen to the mouse. Listening again shows in the
    // driver's position or buttons changing; after 5 s a click is tried.
    void noticeListeningMouse(double now) {
        MouseDriverState driver = mouseDriverState();
        if (downPending) {
            downPending = false;
            // At least 0.03 s have passed since the press. If the driver still does not show the
            // button down, the game has not taken the event. The position is kept, so that a later
            // change in it shows the game reading again.
            if (!(driver.buttons & downButton)) {
                mouseDeaf = true;
                deafSince = now;
                deafX = driver.x;
                deafY = driver.y;
                report.deafSteps++;
            }
            // A press is judged once; the test for listening again starts at the following step.
            return;
        }
        if (mouseDeaf && (driver.x != deafX || driver.y != deafY || driver.buttons != 0 || now - deafSince > 5))
            mouseDeaf = false;
    }

    bool failuresFull() const { return report.failures.size() >= FAILURE_LIMIT; }

    // ---- Random choices -----------------------------------------------------

    int below(int n) { return n <= 1 ? 0 : static_cast<int>(rng() % static_cast<uint32_t>(n)); }
    // Both ends are included: between(-6, 6) adds 0 to 12 to -6.
    int between(int low, int high) { return low + below(high - low + 1); }
    // Works in ten-thousandths: 0.01 is true for 100 of 10000 remainders.
    bool chance(double p) { return (rng() % 10000) < static_cast<uint32_t>(p * 10000); }
    // From 0.04 to 0.339 s, a person's uneven pace.
    double gap() { return 0.04 + below(300) / 1000.0; }

    // Picks an index by weight.
    int pick(std::initializer_list<int> weights) {
        // A weight is its index's share of the total, and the weights need not add up to any round
        // number. With 7, 1, 1, 1 the total is 10; a draw of 8 passes the 7 (1 left) and the next
        // 1 (0 left) and gives index 2. In the plans, the position of a weight is the number of
        // its case, so the two must be changed together.
        int total = 0;
        for (int w : weights) total += w;
        int r = below(total), i = 0;
        for (int w : weights) {
            if (r < w) return i;
            r -= w;
            i++;
        }
        return 0;
    }

    // ---- Building plans -------------------------------------------------------

    void key(const std::string& name, double after = -1) {
        // The name must be one the script format knows, since perform sends it as a script
        // command. A negative `after` asks for a random gap.
        plan.push_back({Input::KEY, name, 0, 0, after < 0 ? gap() : after});
    }
    // The move goes first because the button events carry no position of their own. The press
    // lasts from 0.02 to 0.099 s before the floor of 0.03 s applies.
    void click(int x, int y, double after = -1) {
        plan.push_back({Input::MOVE, "", x, y, 0.02});
        plan.push_back({Input::LEFT_DOWN, "", x, y, 0.02 + below(80) / 1000.0});
        plan.push_back({Input::LEFT_UP, "", x, y, after < 0 ? gap() : after});
    }
    // A click on the point the keyboard puts the pointer at for a panel item.
    void clickItem(const PanelItem& item, double after = -1) { click(item.pointX, item.pointY, after); }
    void rightClick(int x, int y) {
        plan.push_back({Input::MOVE, "", x, y, 0.02});
        plan.push_back({Input::RIGHT_DOWN, "", x, y, 0.05});
        plan.push_back({Input::RIGHT_UP, "", x, y, gap()});
    }
    void drag(int x0, int y0, int x1, int y1) {
        plan.push_back({Input::MOVE, "", x0, y0, 0.02});
        plan.push_back({Input::LEFT_DOWN, "", x0, y0, 0.03});
        // Five equal parts in whole numbers, the last exactly on the target: from 0 to 12 the
        // pointer passes 2, 4, 7, 9 and 12.
        for (int i = 1; i <= 5; i++)
            plan.push_back({Input::MOVE, "", x0 + (x1 - x0) * i / 5, y0 + (y1 - y0) * i / 5, 0.03});
        plan.push_back({Input::LEFT_UP, "", x1, y1, gap()});
    }
    void move(int x, int y) { plan.push_back({Input::MOVE, "", x, y, gap()}); }
    void pause(double seconds) { plan.push_back({Input::PAUSE, "", 0, 0, seconds}); }
    // Each character as its key, `each` seconds apart; "\n" is Enter.
    void type(const std::string& text, double each) {
        for (char c : text) {
            if (c == '\n') key("enter", each);
            else if (c == ' ') key("space", each);
            else key(std::string(1, c), each);
        }
    }

    void clickCell(int cell) {
        int x = 0, y = 0;
        pointerSpot(cell, &x, &y);
        // A little off the spot, so that clicks do not just test the one point the keyboard uses.
        click(x + between(-6, 6), y + between(-9, 9));
    }
    int randomCell() { return below(BOARD_CELLS); }
    char randomCodeCharacter() {
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        return alphabet[below(62)];
    }
    std::string randomCode(int length) {
        std::string code;
        for (int i = 0; i < length; i++) code += randomCodeCharacter();
        return code;
    }
    // A level number worth typing: mostly an editable level.
    int levelNumberToType() {
        // With 27 locked levels and 30 in the file, seven times in ten this gives 28 to 30. If
        // there is none beyond the locked ones, it gives 1 to one past the count. The other cases
        // try locked numbers, numbers just past the end and anything of up to four digits.
        int count = levelFile.levelCount;
        switch (pick({7, 1, 1, 1})) {
        case 0: return count > lastLockedLevel ? between(lastLockedLevel + 1, count) : between(1, count + 1);
        case 1: return between(0, lastLockedLevel);
        case 2: return count + between(1, 3);
        default: return between(0, 9999);
        }
    }
    void typeNumber(int number, double each, bool enter) {
        std::string digits = std::to_string(number);
        type(digits, each);
        // Four digits get no Enter; shorter numbers need it to be finished.
        if (enter && digits.size() < 4) key("enter", each);
    }
    void typePictureName() {
        std::string name = chance(0.6) ? GOOD_PICTURES[below(3)] : BAD_PICTURES[below(5)];
        // Now and then a made-up name of up to 40 characters replaces the chosen one, to try the
        // field's length.
        if (chance(0.05)) name = randomCode(between(1, 40));
        type(name + "\n", 0.12);
    }

    // ---- The screens ----------------------------------------------------------

    Screen currentScreen() {
        // The game's own flag is asked first, as it needs no guess from pixels. The others must
        // match in more than 204 of 240 samples, which leaves room for the pointer and for values
        // drawn over the picture. Message boxes and unknown screens end up as SCREEN_OTHER.
        if (gameState.inPlay) return SCREEN_PLAY;
        if (likeness(menu) > 0.85) return SCREEN_MENU;
        if (likeness(editorPanel) > 0.85) return SCREEN_EDITOR;
        if (likeness(managerTop) > 0.85) return SCREEN_MANAGER;
        return SCREEN_OTHER;
    }

    void planNext() {
        Screen screen = currentScreen();
        // Counts plans, not single inputs: a click on the menu is one here and three in
        // report.steps.
        report.screenSteps[screen]++;
        if (chance(0.01)) {
            pause(between(1, 30));  // a player who looks away
            return;
        }
        // Comes before the choice by screen: the mouse inputs of those plans would be dropped,
        // leaving their keys without the clicks they belong to.
        if (mouseDeaf) {
            planKeys();
            return;
        }
        switch (screen) {
        case SCREEN_PLAY: planPlay(); break;
        case SCREEN_MENU: planMenu(); break;
        case SCREEN_MANAGER: planManager(); break;
        case SCREEN_EDITOR: planEditor(); break;
        default: planOther(); break;
        }
    }

    void planMenu() {
        // The weights add up to 97, so the row that quits is clicked on purpose about once in 97
        // plans. More would spend the soak on restarts.
        switch (pick({40, 30, 1, 8, 6, 4, 3, 2, 3})) {
        case 0: click(between(0, 319), between(81, 111)); break;
        case 1: click(between(0, 319), between(119, 149)); break;
        case 2: click(between(0, 319), between(157, 187)); break;  // quit: the program starts anew
        case 3: key(chance(0.5) ? "up" : "down"); break;
        case 4: key("enter"); break;
        case 5: key(chance(0.5) ? "f1" : "f2"); break;
        // The second key follows half a second later, so that what F10 brings up does not usually
        // swallow the next plan.
        case 6: key("f10", 0.5); key(chance(0.7) ? "esc" : "f10"); break;
        case 7: click(between(0, 319), between(0, 199)); break;
        default: key(chance(0.5) ? "space" : "esc"); break;
        }
    }

    // A pair of equal ordinary tiles that connect, or false.
    bool findPair(int* first, int* second) {
        std::vector<std::pair<int, int>> pairs;
        for (int a = 0; a < BOARD_CELLS; a++) {
            int code = board.cells[a];
            if (!isOrdinaryTile(code)) continue;
            // Starting after `a` lists a pair once and keeps a tile from being paired with itself.
            for (int b = a + 1; b < BOARD_CELLS; b++) {
                if (board.cells[b] != code) continue;
                // Asks the game's own rule, so the pairs offered are ones it should accept at this
                // moment.
                if (canConnect(cellColumn(a), cellRow(a), cellColumn(b), cellRow(b))) pairs.push_back({a, b});
            }
        }
        if (pairs.empty()) return false;
        auto chosen = pairs[below(static_cast<int>(pairs.size()))];
        *first = chosen.first;
        *second = chosen.second;
        // Either tile may be clicked first; the scan alone would begin with the lower cell.
        if (chance(0.5)) std::swap(*first, *second);
        return true;
    }

    void noteGame() {
        // A new game draws a new skill, from hardly finding a pair to finding one nine times in
        // ten, so that both lost and won games occur. The level is noted here so that the start
        // itself does not count as a win.
        if (gameState.inPlay && !wasInPlay) {
            const double skills[] = {0.05, 0.2, 0.45, 0.7, 0.9};
            skill = skills[below(5)];
            lastLevel = gameState.level;
        }
        // Just a rise by one counts: a password jump from level 3 to 9 is no win.
        if (gameState.inPlay && gameState.level == lastLevel + 1) report.levelsWon++;
        lastLevel = gameState.level;
        wasInPlay = gameState.inPlay != 0;
    }

    void planPlay() {
        int first = 0, second = 0;
        // The chance is drawn first, so the search over all pairs of cells runs only when wanted.
        // Without a pair the player falls through to the other actions.
        if (chance(skill) && findPair(&first, &second)) {
            report.pairsOffered++;
            if (chance(0.15)) {  // by the keyboard: the pointer on the tile, then Enter or Space
                int x = 0, y = 0;
                pointerSpot(first, &x, &y);
                move(x, y);
                key(chance(0.5) ? "enter" : "space");
                pointerSpot(second, &x, &y);
                move(x, y);
                key(chance(0.5) ? "enter" : "space");
            } else {
                clickCell(first);
                clickCell(second);
            }
            return;
        }
        // The weights add up to 376. Esc has a weight of 1, so games last long enough to be won or
        // lost.
        switch (pick({70, 30, 20, 50, 30, 30, 20, 15, 15, 25, 15, 10, 10, 1, 5, 30})) {
        case 0: clickCell(randomCell()); break;
        case 1: key(std::vector<const char*>{"up", "down", "left", "right"}[below(4)]); break;
        case 2: key(chance(0.5) ? "enter" : "space"); break;
        case 3: click(35 + between(-5, 5), std::vector<int>{139, 152, 164, 176, 188}[below(5)]); break;
        case 4: key(std::vector<const char*>{"f5", "f6", "f7", "f8"}[below(4)]); break;
        case 5:  // the password jump with a real or a made-up password
            // The same spot as the topmost in case 3. The 0.4 s let the password field open before
            // the characters arrive.
            click(35, 139, 0.4);
            type(!passwords.empty() && chance(0.6) ? passwords[below(static_cast<int>(passwords.size()))]
                                                    : randomCode(4),
                 0.35);
            break;
        case 6: type(randomCode(between(1, 6)), 0.15); break;  // names, codes, stray letters
        case 7: {
            int a = randomCell(), b = randomCell();
            int ax = 0, ay = 0, bx = 0, by = 0;
            pointerSpot(a, &ax, &ay);
            pointerSpot(b, &bx, &by);
            drag(ax, ay, bx, by);
            break;
        }
        case 8: rightClick(between(0, 319), between(0, 199)); break;
        case 9: click(between(0, 319), between(0, 199)); break;
        // Up to 14 characters, possibly none, so an empty name is tried as well.
        case 10: key("enter"); type(randomCode(between(0, 14)) + "\n", 0.15); break;  // a name for the table
        case 11: key(chance(0.5) ? "f1" : "f2"); break;
        case 12: key("f10", 0.5); type("dir\n", 0.1); key(chance(0.7) ? "esc" : "f10"); break;
        case 13: key("esc"); break;
        case 14: key(std::vector<const char*>{"backspace", "tab", "home", "del", "f3", "f9", "f12"}[below(7)]); break;
        default: pause(between(1, 8)); break;
        }
    }

    void planManager() {
        switch (pick({18, 6, 14, 4, 5, 4, 6, 5, 5, 4, 3, 3, 2, 2})) {
        // The half-second pauses in these cases give the game time to open the field or question
        // before the answer arrives.
        case 0: clickItem(managerItem(MANAGER_LEVEL_FIELD), 0.4); typeNumber(levelNumberToType(), 0.35, true); break;
        case 1: planCreate(); break;
        case 2: planEdit(); break;
        // Yes is likelier than no, for inserting and deleting are what changes the level file that
        // checkFiles and checkStep examine.
        case 3: clickItem(managerItem(MANAGER_INSERT), 0.5); key(chance(0.7) ? "y" : "n"); break;
        case 4: clickItem(managerItem(MANAGER_DELETE), 0.5); key(chance(0.6) ? "y" : "n"); break;
        case 5: clickItem(managerItem(MANAGER_BACK)); break;  // back to the menu
        case 6: clickCell(randomCell()); break;
        case 7: key(std::vector<const char*>{"up", "down", "left", "right"}[below(4)]); break;
        case 8: key(chance(0.5) ? "enter" : "space"); break;
        case 9: key(chance(0.5) ? "y" : "n"); break;
        case 10: click(between(0, 319), between(0, 199)); break;
        case 11: key(std::vector<const char*>{"esc", "f2", "f1", "del"}[below(4)]); break;
        case 12: key("f10", 0.5); key("esc"); break;
        default: rightClick(between(0, 319), between(0, 199)); break;
        }
    }

    // The import dialog's question and name field.
    void answerPictureQuestion() {
        // The question can be answered by key or by a click on the screen. Both ways lead to the
        // name field, and the second's pause afterwards leaves time for the import.
        if (chance(0.6)) {
            if (chance(0.5)) key("y", 0.4);
            else click(208, 91, 0.4);
            typePictureName();
            pause(1.0);
        } else {
            key("n", 0.4);
        }
    }

    void planCreate() {
        clickItem(managerItem(MANAGER_CREATE), 0.5);
        // One in five is called off at the first question, which must leave the level file as it
        // was.
        if (chance(0.8)) {
            key("y", 0.5);
            answerPictureQuestion();
        } else {
            key("n");
        }
    }

    void planEdit() {
        // Half of the time the level already shown is edited instead.
        if (chance(0.5)) {  // first choose an editable level
            clickItem(managerItem(MANAGER_LEVEL_FIELD), 0.4);
            typeNumber(levelNumberToType(), 0.35, true);
            pause(0.5);
        }
        clickItem(managerItem(MANAGER_EDIT), 0.5);
        answerPictureQuestion();
    }

    void planEditor() {
        switch (pick({26, 10, 4, 4, 3, 6, 7, 4, 5, 5, 4, 3, 2, 2, 3})) {
        case 0: clickCell(randomCell()); break;
        // Relies on the items from the first count to the tile stepper having consecutive numbers.
        case 1: clickItem(editorItem(between(EDITOR_FIRST_COUNT, EDITOR_TILE_NEXT))); break;  // counts, tile steppers
        case 2: clickItem(editorItem(EDITOR_NEXT_TOOL)); break;
        case 3:  // read the layout of another level
            clickItem(editorItem(EDITOR_READ_LEVEL), 0.4);
            // Level 0 and numbers up to two past the end are included, to see them refused; one
            // time in five the field is left empty.
            type(chance(0.8) ? std::to_string(between(0, levelFile.levelCount + 2)) + "\n" : "\n", 0.15);
            break;
        case 4: clickItem(editorItem(EDITOR_CLEAR), 0.5); key(chance(0.4) ? "y" : "n"); break;
        case 5:
            clickItem(editorItem(EDITOR_TIME), 0.4);
            // Mostly up to 999, sometimes up to 9999, so the upper limit that checkRecords tests
            // for is tried too.
            typeNumber(between(0, 9999) / (chance(0.7) ? 10 : 1), 0.35, true);
            break;
        case 6:  // a password, then done
            clickItem(editorItem(EDITOR_PASSWORD), 0.4);
            type(randomCode(4), 0.35);
            // Done is clicked after the fourth character has had time to be taken; the password
            // carries no Enter of its own.
            pause(0.3);
            clickItem(editorItem(EDITOR_DONE));
            break;
        case 7: clickItem(editorItem(EDITOR_DONE)); break;
        case 8: key(std::vector<const char*>{"esc", "del"}[below(2)]); break;
        case 9: rightClick(between(52, 311), between(9, 190)); break;
        case 10: key(std::vector<const char*>{"up", "down", "left", "right"}[below(4)]); break;
        case 11: key(chance(0.5) ? "enter" : "space"); break;
        case 12: key("f10", 0.5); key("f10"); break;
        case 13: key("f2"); break;
        default: click(between(0, 319), between(0, 199)); break;
        }
    }

    // What a person types into a field that waits: digits, letters, Enter, Esc.
    void planKeys() {
        // No plan here uses the mouse, as its inputs would be dropped. The digits go without
        // Enter; that comes as a plan of its own, so fields are also left half filled.
        switch (pick({10, 8, 6, 3, 2, 2})) {
        case 0: type(std::to_string(levelNumberToType()), 0.35); break;
        case 1: type(randomCode(between(1, 4)), 0.35); break;
        case 2: key("enter"); break;
        case 3: key("esc"); break;
        case 4: key(chance(0.5) ? "backspace" : "left"); break;
        default: typePictureName(); break;
        }
    }

    void planOther() {
        // An unknown screen may be a question, a message or a name field, so the mixture holds an
        // answer to each.
        switch (pick({14, 8, 10, 8, 6, 6, 10, 14, 3, 4, 2, 4})) {
        case 0: key("enter"); break;
        case 1: key("space"); break;
        case 2: type(randomCode(between(1, 4)), 0.15); break;
        case 3: key(chance(0.5) ? "y" : "n"); break;
        case 4: key("esc"); break;
        case 5: type(std::to_string(between(0, 99)), 0.3); break;
        case 6: key(std::vector<const char*>{"up", "down", "left", "right"}[below(4)]); break;
        case 7: click(between(0, 319), between(0, 199)); break;
        case 8: rightClick(between(0, 319), between(0, 199)); break;
        // On the same row as the click that answers yes in answerPictureQuestion.
        case 9: click(229, 91); break;
        case 10: key("f10", 0.4); key("f10"); break;
        default: typePictureName(); break;
        }
    }

    // ---- Doing and checking ---------------------------------------------------

    void perform(const Input& input) {
        char line[200];
        switch (input.kind) {
        case Input::KEY: {
            // Going through the script's command makes a key name mean the same here as in a
            // script file, so a trace can be replayed by hand.
            ScriptCommand command{0, "key", {input.key}, 0};
            runScriptCommand(command);
            std::snprintf(line, sizeof line, "%9.2f key %s", gameTime, input.key.c_str());
            break;
        }
        case Input::MOVE: enterMouseMove(input.x, input.y); std::snprintf(line, sizeof line, "%9.2f move %d %d", gameTime, input.x, input.y); break;
        case Input::LEFT_DOWN: enterMouseButton(MOUSE_LEFT, true); std::snprintf(line, sizeof line, "%9.2f down left", gameTime); break;
        case Input::LEFT_UP: enterMouseButton(MOUSE_LEFT, false); std::snprintf(line, sizeof line, "%9.2f up left", gameTime); break;
        case Input::RIGHT_DOWN: enterMouseButton(MOUSE_RIGHT, true); std::snprintf(line, sizeof line, "%9.2f down right", gameTime); break;
        case Input::RIGHT_UP: enterMouseButton(MOUSE_RIGHT, false); std::snprintf(line, sizeof line, "%9.2f up right", gameTime); break;
        default: std::snprintf(line, sizeof line, "%9.2f pause %.1f", gameTime, input.after); break;
        }
        // Written after the input was sent, with the game time, and oldest first.
        trace.push_back(line);
        if (trace.size() > TRACE_LENGTH) trace.pop_front();
    }

    // The invariants that hold between any two steps.
    void checkStep(double) {
        // Must run at every step, since it finds new games and wins by comparing with the step
        // before.
        noteGame();
        for (int cell = 0; cell < BOARD_CELLS; cell++) {
            if (!legalCode(board.cells[cell])) {
                fail("board cell " + std::to_string(cell) + " holds code " + std::to_string(board.cells[cell]));
                // One bad cell is enough; a damaged board would otherwise fill the report by
                // itself.
                break;
            }
        }
        FileStamp levels = stampOf("RESOURCE.LVL");
        if (levels != lastLevelFile) {
            report.levelWrites++;
            lastLevelFile = levels;
        }
        // While the game holds the file open, its count in memory and the count on disk must agree
        // between steps. With the file closed, levelFile says nothing about the disk.
        if (levelFile.handle >= 0) {
            noteCount(levelFile.levelCount);
            Bytes head(2, 0);
            std::ifstream in("RESOURCE.LVL", std::ios::binary);
            in.read(reinterpret_cast<char*>(head.data()), 2);
            // A file too short for a count gives -1, which no good level count equals.
            int stored = in.gcount() == 2 ? little16(head, 0) : -1;
            // A negative count is raised to 0 first; converted to size_t as it is, it would become
            // a huge size.
            size_t wanted = 2 + static_cast<size_t>(std::max<int>(levelFile.levelCount, 0)) * LEVEL_RECORD_SIZE;
            if (stored != levelFile.levelCount || levels.size < wanted)
                fail("levelCount " + std::to_string(levelFile.levelCount) + ", the file's count " +
                     std::to_string(stored) + ", the file " + std::to_string(levels.size) + " bytes");
        }
        FileStamp scores = stampOf(HIGH_SCORE_FILE);
        if (scores.exists && scores.size != HIGH_SCORE_FILE_SIZE)
            fail("RESOURCE.HI holds " + std::to_string(scores.size) + " bytes");
        if (scores != lastHighScores) {
            // The table's removal is a change, but no game ended by it.
            if (scores.exists) report.gamesEnded++;
            lastHighScores = scores;
        }
    }

    void noteCount(int count) {
        // A minimum of 0 means that nothing has been noted yet, so the first count sets it.
        if (report.minLevelCount == 0 || count < report.minLevelCount) report.minLevelCount = count;
        if (count > report.maxLevelCount) report.maxLevelCount = count;
    }

    // Every counted record: its own number, legal codes, a time and counts
    // the editor can give.
    void checkRecords(const Bytes& levels, int count) {
        // The caller has checked that `count` records fit in the bytes. Numbers start at 1: record
        // 1 lies directly behind the two-byte count, record 2 one record size further.
        for (int n = 1; n <= count; n++) {
            LevelRecord record;
            decodeLevelRecord(levels.data() + 2 + static_cast<size_t>(n - 1) * LEVEL_RECORD_SIZE, &record);
            std::string where = "RESOURCE.LVL record " + std::to_string(n) + ": ";
            if (record.number != n) fail(where + "holds the number " + std::to_string(record.number));
            for (int cell = 0; cell < BOARD_CELLS; cell++)
                if (!legalCode(record.layout[cell])) {
                    fail(where + "cell " + std::to_string(cell) + " holds " + std::to_string(record.layout[cell]));
                    // One failure for a layout, then on to the record's time.
                    break;
                }
            if (record.timeLimit < 0 || record.timeLimit > MAX_TIME_LEFT)
                fail(where + "time " + std::to_string(record.timeLimit));
        }
    }

    std::vector<std::string> storedPasswords() {
        std::vector<std::string> found;
        Bytes levels = readBytes("RESOURCE.LVL");
        if (levels.size() < 2) return found;
        int count = little16(levels, 0);
        for (int n = 1; n <= count; n++) {
            size_t at = 2 + static_cast<size_t>(n - 1) * LEVEL_RECORD_SIZE + LEVEL_PASSWORD_OFFSET;
            // Stops at a record that is cut off, so a damaged file gives fewer passwords and no
            // read past the end.
            if (at + 4 > levels.size()) break;
            found.emplace_back(reinterpret_cast<const char*>(levels.data() + at), 4);
        }
        return found;
    }

    std::map<std::string, FileStamp> pictureStamps() {
        std::map<std::string, FileStamp> stamps;
        // Without a PICTURES directory the loop does not run and the map is empty.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("PICTURES", error))
            stamps[entry.path().filename().string()] = stampOf(entry.path());
        return stamps;
    }

    void writePictureFiles() {
        using namespace import_test;
        BmpPicture bmp;
        bmp.width = 64;
        bmp.height = 40;
        bmp.palette = ramp(768, 3);
        bmp.rows = ramp(64 * 40, 1, 7);
        writeBytes("SOAK.BMP", bmpBytes(bmp));
        PcxPicture pcx;
        // The PCX bounds are the last column and row, so 31 and 19 make a picture of 32 by 20.
        pcx.xmax = 31;
        pcx.ymax = 19;
        pcx.bytesPerLine = 32;
        for (int row = 0; row < 20; row++) append(pcx.data, pcxRow(ramp(32, row * 5, row % 3)));
        pcx.palette = ramp(768, 9);
        // Stored in capitals while the player types it in small letters, so the name must be found
        // whatever its case.
        writeBytes("SOAK.PCX", pcxBytes(pcx));
        writeBytes("SOAK.PUT", rawBytes(40, 30, ramp(40 * 30, 2, 5)));
        Bytes broken = bmpBytes(bmp);
        // The header still promises 64 by 40, but half of the bytes are gone, so the import has to
        // notice the early end.
        broken.resize(broken.size() / 2);
        writeBytes("BROKEN.BMP", broken);
        writeBytes("SOAK.TXT", Bytes{'h', 'i'});
    }
};

// ---- The backend the player sits in -------------------------------------------

Player* activePlayer = nullptr;

// Puts the player between the game and the headless backend: the clock, the pointer and the sound
// are passed on, and the calls in which the game lets time go by also give the player its turn. It
// works only while activePlayer is set.
class SoakBackend final : public HostBackend {
public:
    SoakBackend() : inner(createHeadlessBackend()) {}
    // The wrapper owns the backend it created.
    ~SoakBackend() override { delete inner; }

    double now() override { return inner->now(); }
    double startTimeOfDay() override { return inner->startTimeOfDay(); }
    void pump() override {
        // The player goes first, so its input is there for the pump that follows.
        activePlayer->tick(inner->now());
        inner->pump();
    }
    // Polls are free as on the headless clock until the game does nothing
    // but poll; then each costs a millisecond, for the player acts at
    // moments the headless clock does not know of (it would run on to the
    // next thing it knows, the time limit).
    void idle() override {
        if (noteEmptyPoll(inner->now())) {
            // The wait calls tick itself, so the player keeps its turn on this path.
            wait(0.001);
            return;
        }
        activePlayer->tick(inner->now());
    }
    // In steps of 10 ms, so that the player acts during long waits too.
    void wait(double seconds) override {
        double end = inner->now() + seconds;
        while (inner->now() < end) {
            // The last piece is cut to fit: 25 ms become 10, 10 and 5, and the wait does not run
            // past its end.
            inner->wait(std::min(0.01, end - inner->now()));
            activePlayer->tick(inner->now());
        }
    }
    void warpPointer(int x, int y) override { inner->warpPointer(x, y); }
    uint32_t randomSeed() override { return inner->randomSeed(); }
    bool hasAudio() override { return inner->hasAudio(); }
    void lockAudio() override { inner->lockAudio(); }
    void unlockAudio() override { inner->unlockAudio(); }

private:
    HostBackend* inner;
};

HostBackend* makeSoakBackend() { return new SoakBackend(); }

#if defined(SOAK_HAVE_SANITIZERS)
// A sanitizer report ends the process: the seed and the last steps first.
void printTraceOnDeath() {
    // The callback stays registered after the soak, when there is no player to ask.
    if (!activePlayer) return;
    std::fprintf(stderr, "\nsoak: the program died; seed %u, chunk %d; the player's last steps:\n%s",
                 activePlayer->seed(), activePlayer->chunkNumber(), activePlayer->traceText().c_str());
}
#endif

void setEnvironment(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

}  // namespace

// Starts the whole program again and again, a chunk of game time each, until the time asked for is
// played or a failure turns up. The files stay between chunks, so a later start has to cope with
// what the earlier ones saved.
SoakReport runSoak(const SoakSettings& settings) {
    SoakReport report;
    Player player(settings, report);
    player.prepare();
    // Set before the first run, as the backend calls the player without testing the pointer.
    activePlayer = &player;
#if defined(SOAK_HAVE_SANITIZERS)
    __sanitizer_set_death_callback(printTraceOnDeath);
#endif
    unsetenv("PAIRPIX_VIDEO");  // so that runHosted takes the soak backend
    unsetenv("PAIRPIX_SCRIPT");
    unsetenv("PAIRPIX_WAV");
    auto start = std::chrono::steady_clock::now();
    // A chunk ends a little short of its limit (at the last step of the clock).
    for (int chunk = 0; report.gameSeconds < settings.gameSeconds - 1 && report.failures.empty(); chunk++) {
        // The last chunk takes what is left: 3600 s in chunks of 1000 make three full ones and one
        // of 600.
        double limit = std::min(settings.chunkSeconds, settings.gameSeconds - report.gameSeconds);
        setEnvironment("PAIRPIX_TIME_LIMIT", std::to_string(std::max(limit, 1.0)));
        // A different seed for each chunk, repeatable from the soak's own: seed 1 gives 7919, 7920
        // and so on. The unsigned product may wrap, which does no harm.
        setEnvironment("PAIRPIX_SEED", std::to_string(settings.seed * 7919u + static_cast<uint32_t>(chunk)));
        player.startChunk(chunk);
        player.markChunkStart();
        std::string program = "pairpix";
        char* argv[] = {program.data(), nullptr};
        // The game's own output is swallowed. The capture ends before the progress line below,
        // which should be seen.
        testing::internal::CaptureStdout();
        int status = runHosted(1, argv, pairpixMain, makeSoakBackend);
        testing::internal::GetCapturedStdout();
        report.gameSeconds += player.chunkGameTime();
        report.chunks++;
        // The game is expected to end with 0, both at the time limit and when the player quits.
        if (status != 0) player.fail("the program ended with status " + std::to_string(status));
        player.checkFiles();
#if defined(SOAK_HAVE_SANITIZERS)
        // This form of the check reports and returns, so the soak can still name the seed and the
        // steps.
        if (__lsan_do_recoverable_leak_check()) player.fail("memory leaked (the report is above)");
#endif
        if (settings.verbose) {
            std::printf("soak seed %u chunk %d: %.0f s of game time, %.0f s in all, %.0f s real, %d levels\n",
                        settings.seed, chunk, player.chunkGameTime(), report.gameSeconds,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                        levelFile.levelCount);
            std::fflush(stdout);
        }
    }
    report.realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The player lives in this function, so the pointer must not outlast it.
    activePlayer = nullptr;
    // Other runs in this process would otherwise inherit the last chunk's limit and seed.
    unsetenv("PAIRPIX_TIME_LIMIT");
    unsetenv("PAIRPIX_SEED");
    return report;
}

// Totals first, then the failures. The steps at the end are those saved at the first failure, not
// the last ones played.
std::string describeReport(const SoakSettings& settings, const SoakReport& report) {
    std::ostringstream out;
    char line[256];
    std::snprintf(line, sizeof line,
                  "seed %u: %.2f h of game time in %.0f s real, %d starts, %lld steps, %zu failures\n",
                  settings.seed, report.gameSeconds / 3600, report.realSeconds, report.chunks,
                  static_cast<long long>(report.steps), report.failures.size());
    out << line;
    out << "  steps by screen:";
    for (int s = 0; s < SCREEN_COUNT; s++) out << " " << SCREEN_NAMES[s] << " " << report.screenSteps[s];
    out << "\n";
    std::snprintf(line, sizeof line,
                  "  pairs offered %lld, levels won %lld, tables saved %lld, level file changes %lld, "
                  "pictures written %lld, presses unread %lld, levels %d..%d\n",
                  static_cast<long long>(report.pairsOffered), static_cast<long long>(report.levelsWon),
                  static_cast<long long>(report.gamesEnded), static_cast<long long>(report.levelWrites),
                  static_cast<long long>(report.pictureWrites), static_cast<long long>(report.deafSteps),
                  report.minLevelCount, report.maxLevelCount);
    out << line;
    for (const std::string& failure : report.failures) out << "  FAILURE " << failure << "\n";
    if (!report.failures.empty()) out << "  the player's last steps:\n" << report.lastSteps;
    return out.str();
}

}  // namespace soak
