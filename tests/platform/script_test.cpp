// The input script: parsing, key names and when the commands take effect.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/script.h"
#include "platform/wake.h"
#include "support/queued_keys.h"

namespace {

// Checks the script in two stages: parsing text into commands with a time and a line number, then
// carrying those commands out. The parser tests compare the results and error texts of parseScript
// directly. The ScriptRun tests either hand single commands to runScriptCommand, or install a
// whole script and let hostWait or key polls move the host clock to each due time, then read the
// outcome with takeQueuedKeys. This helper reports a parse error without ending the test, so the
// parser tests assert the number of commands before they index into them.
std::vector<ScriptCommand> parseOrFail(const std::string& text) {
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_TRUE(parseScript(text, commands, error)) << text << ": " << error;
    return commands;
}

TEST(ScriptParse, ReadsEachVerbWithItsArguments) {
    struct Case {
        const char* line;
        const char* verb;
        std::vector<std::string> args;
    };
    // The verbs differ in how they treat spaces. "type" drops the one space after the verb and
    // keeps the rest, so "type  two spaces " yields " two spaces " and a # in it is text. "shot"
    // trims both ends but keeps inner spaces, since its argument is a single file name. A verb is
    // folded to lower case, while a key name keeps its case here ("Esc").
    const Case cases[] = {
        {"key a", "key", {"a"}},
        {"key ctrl+c", "key", {"ctrl+c"}},
        {"  key Esc\r", "key", {"Esc"}},
        {"KEY f12", "key", {"f12"}},
        {"type hello world", "type", {"hello world"}},
        {"type  two spaces ", "type", {" two spaces "}},
        {"type #not a comment", "type", {"#not a comment"}},
        {"move 10 -20", "move", {"10", "-20"}},
        {"down right", "down", {"right"}},
        {"up\tleft", "up", {"left"}},
        {"click 1 2", "click", {"1", "2"}},
        {"click 319 199 middle", "click", {"319", "199", "middle"}},
        {"shot  my shot.png ", "shot", {"my shot.png"}},
        {"quit", "quit", {}},
    };
    for (const Case& c : cases) {
        std::vector<ScriptCommand> commands = parseOrFail(c.line);
        ASSERT_EQ(commands.size(), 1u) << c.line;
        EXPECT_EQ(commands[0].verb, c.verb) << c.line;
        EXPECT_EQ(commands[0].args, c.args) << c.line;
        EXPECT_EQ(commands[0].time, 0.0) << c.line;
        EXPECT_EQ(commands[0].line, 1) << c.line;
    }
}

TEST(ScriptParse, WaitsAddUpToTheTimesOfTheCommandsAfterThem) {
    std::vector<ScriptCommand> commands =
        parseOrFail("# a comment\n\nkey a\nwait 250\nkey b\r\n   # another\nwait 5\nwait 1000\nquit\n");
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].time, 0.0);
    EXPECT_EQ(commands[0].line, 3);
    EXPECT_EQ(commands[1].time, 0.25);
    EXPECT_EQ(commands[1].line, 5);
    EXPECT_EQ(commands[2].time, 1.255);
    EXPECT_EQ(commands[2].line, 9);
}

// Recordings time their lines to the nanosecond: six decimals of a
// millisecond, added up exactly.
TEST(ScriptParse, WaitsTakeDecimalsOfAMillisecond) {
    std::vector<ScriptCommand> commands =
        parseOrFail("wait 0.5\nkey a\nwait 1000.000001\nkey b\nwait 0.999999\nkey c\nwait 7.25\nkey d");
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].time, 0.0005);
    // The sum so far is 0.5 + 1000.000001 ms, or 1000500001 ns. The comparison is exact, so a
    // total that gathered rounding error from one wait to the next could fail here.
    EXPECT_EQ(commands[1].time, 1000500001 / 1e9);
    EXPECT_EQ(commands[2].time, 1.0015);
    EXPECT_EQ(commands[3].time, 1.00875);
}

TEST(ScriptParse, NamesTheLineAndTheFault) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Bytes that cannot be printed appear as '?' in a message, and the two-byte letter of
    // "caf\xc3\xa9" gives a single one. A seventh decimal is refused rather than rounded, in wait
    // and clock alike. "move 99999 0" is well formed but out of range, and is reported with the
    // same words as text that is no number.
    const Case cases[] = {
        {"jump 3", "line 1: unknown verb 'jump'"},
        {"key a\n\nwait x", "line 3: bad number 'x'"},
        {"wait -5", "line 1: bad number '-5'"},
        {"wait 1.1234567", "line 1: bad number '1.1234567'"},
        {"wait .5", "line 1: bad number '.5'"},
        {"wait 2.", "line 1: bad number '2.'"},
        {"wait 1.5e3", "line 1: bad number '1.5e3'"},
        {"keyword 5E0", "line 1: bad key word '5E0' (four hexadecimal digits)"},
        {"keyword 5E0G", "line 1: bad key word '5E0G' (four hexadecimal digits)"},
        {"keyword", "line 1: missing argument to keyword"},
        {"seed -1", "line 1: bad seed '-1' (0 to 4294967295)"},
        {"seed 4294967296", "line 1: bad seed '4294967296' (0 to 4294967295)"},
        {"seed 1 2", "line 1: too many arguments to seed"},
        {"clock 24:00:00", "line 1: bad clock '24:00:00' (HH:MM:SS)"},
        {"clock 12:00", "line 1: bad clock '12:00' (HH:MM:SS)"},
        {"clock 12:60:00", "line 1: bad clock '12:60:00' (HH:MM:SS)"},
        {"clock 12:00:00.", "line 1: bad clock '12:00:00.' (HH:MM:SS)"},
        {"clock 12:00:00.1234567", "line 1: bad clock '12:00:00.1234567' (HH:MM:SS)"},
        {"clock 12:00:00,5", "line 1: bad clock '12:00:00,5' (HH:MM:SS)"},
        {"clock 01:02:03\nwait 5\nclock 01:02:03", "line 3: the clock is given twice"},
        {"wait 99999999999999999999999", "line 1: bad number '99999999999999999999999'"},
        {"wait", "line 1: missing argument to wait"},
        {"wait 1 2", "line 1: too many arguments to wait"},
        {"key", "line 1: missing argument to key"},
        {"key a b", "line 1: too many arguments to key"},
        {"key foo", "line 1: unknown key name 'foo'"},
        {"key f13", "line 1: unknown key name 'f13'"},
        {"key shift+foo", "line 1: unknown key name 'shift+foo'"},
        {"key ctrl+1", "line 1: ctrl+ needs a letter 'ctrl+1'"},
        {"key alt+up", "line 1: alt+ needs a letter or a digit 'alt+up'"},
        {"key \x01", "line 1: unknown key name '?'"},
        {"type", "line 1: missing argument to type"},
        {"type caf\xc3\xa9", "line 1: cannot type the character '?'"},
        {"move 10", "line 1: missing argument to move"},
        {"move 10 20 30", "line 1: too many arguments to move"},
        {"move 10 abc", "line 1: bad number 'abc'"},
        {"move 99999 0", "line 1: bad number '99999'"},
        {"down", "line 1: missing argument to down"},
        {"up sideways", "line 1: unknown button 'sideways' (left, right or middle)"},
        {"click 5 5 nose", "line 1: unknown button 'nose' (left, right or middle)"},
        {"shot   ", "line 1: missing argument to shot"},
        {"quit now", "line 1: too many arguments to quit"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptCommand> commands;
        std::string error;
        EXPECT_FALSE(parseScript(c.text, commands, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // A fault discards the whole script: "key a\n\nwait x" has a good first line, yet no
        // command comes back.
        EXPECT_TRUE(commands.empty()) << c.text;
    }
}

TEST(ScriptParse, SurvivesArbitraryBytes) {
    const std::string pieces[] = {"key ", "type ", "wait ", "move ", "click ", "down ", "shot ",
                                  "quit", "ctrl+", "shift+", "alt+", "\n", "\r\n", " ", "\t",
                                  "#", "-", "9", "f1", "left"};
    // The fixed seed makes each run try the same 3000 texts, so a failure can be repeated. Half
    // the picks are whole script words, which gets the input past the verb check more often than
    // random bytes alone would.
    std::mt19937 generator(12345);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        int length = static_cast<int>(generator() % 60);
        for (int i = 0; i < length; ++i) {
            if (generator() % 2) {
                text += pieces[generator() % std::size(pieces)];
            } else {
                text += static_cast<char>(generator() % 256);
            }
        }
        std::vector<ScriptCommand> commands;
        std::string error;
        // Either outcome is fine, as some random texts are valid scripts. What is checked is that
        // a refusal names its line and stays short: the text can reach 59 pieces of six bytes, 354
        // in all, so a message quoting all of it would break the limit.
        if (!parseScript(text, commands, error)) {
            ASSERT_EQ(error.rfind("line ", 0), 0u) << error;
            ASSERT_LT(error.size(), 120u) << error;
        }
    }
}

class ScriptRun : public QueuedKeysTest {
protected:
    // Installing hands over the commands with their times; they take effect as the host clock
    // reaches them, unlike those passed to runScriptCommand, which act at once.
    static void install(const std::string& text) { installScript(parseOrFail(text)); }

};

TEST_F(ScriptRun, KeysEnterTheWordsOfAPcKeyboard) {
    struct Case {
        const char* key;
        std::vector<uint16_t> words;
    };
    // The high byte of a word is the scan code and the low byte the character: "a" is 0x1E with
    // 0x61, and shift+a changes just the low byte to 0x41. Alt and the function keys leave the
    // character 0, while ctrl+c gives character 3. The last three names are accepted but queue no
    // word.
    const Case cases[] = {
        {"a", {0x1E61}},         {"A", {0x1E41}},         {"7", {0x0837}},
        {"enter", {0x1C0D}},     {"Esc", {0x011B}},       {"space", {0x3920}},
        {"backspace", {0x0E08}}, {"tab", {0x0F09}},       {"up", {0x4800}},
        {"down", {0x5000}},      {"left", {0x4B00}},      {"right", {0x4D00}},
        {"home", {0x4700}},      {"end", {0x4F00}},       {"pageup", {0x4900}},
        {"pagedown", {0x5100}},  {"insert", {0x5200}},    {"del", {0x5300}},
        {"f1", {0x3B00}},        {"f10", {0x4400}},       {"f11", {0x8500}},
        {"F12", {0x8600}},       {"ctrl+c", {0x2E03}},    {"ctrl+A", {0x1E01}},
        {"alt+x", {0x2D00}},     {"alt+1", {0x7800}},     {"alt+0", {0x8100}},
        {"shift+a", {0x1E41}},   {"shift+1", {0x0221}},   {"shift+/", {0x353F}},
        {"shift+tab", {0x0F00}}, {"shift+f1", {0x5400}},  {"shift+f12", {0x8800}},
        {"pause", {}},           {"scrolllock", {}},      {"numlock", {}},
    };
    for (const Case& c : cases) {
        runScriptCommand(ScriptCommand{0.0, "key", {c.key}, 1});
        EXPECT_EQ(takeQueuedKeys(), c.words) << c.key;
    }
    // Typed text goes in a key at a time, each once the one before was read.
    runScriptCommand(ScriptCommand{0.0, "type", {"Hi !"}, 1});
    std::vector<uint16_t> typed;
    // Ten rounds leave room to spare for four characters. Each round empties the queue before it
    // waits, because the next character is held back until the previous one has been read.
    for (int i = 0; i < 10; i++) {
        std::vector<uint16_t> taken = takeQueuedKeys();
        EXPECT_LE(taken.size(), 1u);
        typed.insert(typed.end(), taken.begin(), taken.end());
        hostWait(0.1);
    }
    EXPECT_EQ(typed, (std::vector<uint16_t>{0x2348, 0x1769, 0x3920, 0x0221}));
}

TEST_F(ScriptRun, KeyWordsEnterAnyWordThroughTheKeyboardFilter) {
    struct Case {
        const char* word;
        std::vector<uint16_t> words;
    };
    // Hexadecimal digits are read in either case. 4500 and 4600 are accepted as words but stopped
    // by the filter, so nothing reaches the queue.
    const Case cases[] = {
        {"5E00", {0x5E00}}, {"1c0a", {0x1C0A}}, {"0000", {0x0000}}, {"FFFF", {0xFFFF}},
        {"4500", {}},       {"4600", {}},       {"2E03", {0x2E03}},
    };
    for (const Case& c : cases) {
        runScriptCommand(ScriptCommand{0.0, "keyword", {c.word}, 1});
        EXPECT_EQ(takeQueuedKeys(), c.words) << c.word;
    }
    // The same word 2E03 passed above without the hook; with it installed, the filter swallows it.
    // The setting outlives the command, so it is switched off again at the end.
    setKeyboardHookInstalled(true);
    runScriptCommand(ScriptCommand{0.0, "keyword", {"2E03"}, 1});
    EXPECT_EQ(takeQueuedKeys(), std::vector<uint16_t>{});
    setKeyboardHookInstalled(false);
}

// Seed and clock lines are settings: they are not due at any time, the
// seeds are handed out in turn (the last one stays), the clock moves the
// time of day the run's clocks read.
TEST_F(ScriptRun, SeedAndClockLinesSetTheRunUp) {
    // The waits between the seed lines still count, which puts the key at 0.1 + 0.1 s. The start
    // of the day is 23 * 3600 + 59 * 60 + 58.5 = 86398.5 s.
    install("clock 23:59:58.5\nseed 7\nwait 100\nseed 4294967295\nwait 100\nseed 0\nkey a");
    EXPECT_EQ(nextScriptTime(), 0.2);
    EXPECT_EQ(runStartTimeOfDay(), 86398.5);
    DosTime time = dosGetTime();
    EXPECT_EQ(time.hours, 23);
    EXPECT_EQ(time.seconds, 58);
    EXPECT_EQ(time.hundredths, 50);
    uint32_t seeds[5] = {};
    for (uint32_t& seed : seeds) seed = timeSeed();
    EXPECT_EQ(std::vector<uint32_t>(seeds, seeds + 5), (std::vector<uint32_t>{7, 4294967295u, 0, 0, 0}));
    // Without them the backend's own.
    install("key a");
    // A second install replaces the settings too, not just the commands: the start returns to
    // noon, and the seed is 1 rather than the 0 that the last seed line left in force.
    EXPECT_EQ(runStartTimeOfDay(), 12 * 3600.0);
    EXPECT_EQ(timeSeed(), 1u);
}

TEST_F(ScriptRun, CommandsLandAtTheirTimesInsideLongWaits) {
    // The due times are 0.25 for a, 0.753 for b, 0.764 for quit and 0.864 for c. The first wait
    // ends between a and b, so it must run one key and leave the other pending.
    install("wait 250\nkey a\nwait 503\nkey b\nwait 11\nquit\nwait 100\nkey c");
    EXPECT_EQ(nextScriptTime(), 0.25);
    hostWait(0.7);
    EXPECT_EQ(hostSeconds(), 0.7);
    EXPECT_EQ(nextScriptTime(), 0.753);
    EXPECT_THROW(hostWait(10.0), HostQuit);
    // The wait stopped exactly where the quit was due, after key b.
    EXPECT_EQ(hostSeconds(), 0.764);
    EXPECT_EQ(takeQueuedKeys(), (std::vector<uint16_t>{0x1E61, 0x3062}));
    // The quit is thrown once: the shutdown can still wait, and the rest runs.
    double beforeShutdownWait = hostSeconds();
    // This runs from 0.764 to 1.264 s and so passes c at 0.864. With no command left, the next
    // script time is infinity.
    hostWait(0.5);
    EXPECT_DOUBLE_EQ(hostSeconds(), beforeShutdownWait + 0.5);
    EXPECT_EQ(takeQueuedKeys(), (std::vector<uint16_t>{0x2E63}));
    EXPECT_EQ(nextScriptTime(), std::numeric_limits<double>::infinity());
}

TEST_F(ScriptRun, APollingLoopSeesAKeyAtItsTime) {
    // Nothing in the loop waits, so the polls themselves have to move the clock; otherwise it
    // would spin forever. The count covers the empty answers and leaves out the call that finds
    // the key.
    install("wait 1234\nkey x");
    uint16_t word = 0;
    int polls = 0;
    while (!biosKeyStatus(&word)) ++polls;
    EXPECT_EQ(word, 0x2D78);
    EXPECT_EQ(hostSeconds(), 1.234);
    // The first polls are free; then the clock jumps to the key.
    EXPECT_EQ(polls, FREE_EMPTY_POLLS + 1);
}

}  // namespace
