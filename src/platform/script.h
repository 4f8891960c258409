// The input script (PAIRPIX_SCRIPT): one command a line, run on the game's
// clock. Works with both backends.
//
//   wait MS          let the game run MS milliseconds (up to six decimals)
//   key K            press and release one key: a character or a name
//                    (enter esc space backspace tab up down left right
//                    home end pageup pagedown insert del f1..f12 pause
//                    scrolllock numlock), or ctrl+K / alt+K / shift+K
//   keyword HHHH     a key by its BIOS key word: scan code, then character
//   type TEXT        each character of the rest of the line, as a person
//                    types: each once the game has read the keys before it
//                    (typist.h); key lines that come meanwhile queue behind
//   move X Y         mouse to screen pixel (X, Y)
//   down B / up B    button left, right or middle
//   click X Y [B]    move, press, release (left when B is not given)
//   pad BUTTON       press and release one game pad control (a b x y start
//                    leftshoulder rightshoulder up down left right)
//   shot FILE        save the current screen as a PNG
//   drop FILE        as a file dropped on the window
//   quit             as closing the window
//   seed N           the seed handed to the random generator; several
//                    lines give the seeds of successive seedings in turn
//                    (the last one stays)
//   clock HH:MM:SS   the time of day the game's clock starts at (up to six
//                    decimals of a second)
//   # ...            comment
// Seed and clock lines are settings of the whole run wherever they stand.
// Stands on the keyboard buffer and the typist, the mouse driver, the game
// pads, the screenshot writer, the session recorder, the host's clock and
// its quit request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptCommand {
    double time;            // seconds on the game's clock when it takes effect
    std::string verb;       // key, keyword, type, move, down, up, click, pad, shot, drop, quit, seed, clock
    std::vector<std::string> args;
    int line;
};

// Parses script text; on an error returns false with a message naming the
// line. Never throws, whatever the bytes.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);

// Loads the file named by PAIRPIX_SCRIPT (if set). A file that cannot be read
// or parsed is reported on standard error and the run ends with status 2.
bool loadScriptFromEnvironment();

// Runs every command whose time is at or before `now`.
void runScriptUntil(double now);

// Time of the next pending command or typed key, or a huge value when none
// is left (or the typed keys wait for the game to read).
double nextScriptTime();

// Runs one command now (the key, mouse, shot and quit effects); the keys of
// a type line go in one after another (the first now, if the game has read
// every key before it).
void runScriptCommand(const ScriptCommand& command);

// Installs parsed commands as the pending script (their times count from 0
// on the game's clock), replacing any other; seed and clock lines become the
// script's settings.
void installScript(const std::vector<ScriptCommand>& commands);

// Drops the pending script and its settings.
void clearScript();

// The installed script's next seed (the last one once all are used); false
// when it gives none.
bool takeScriptSeed(uint32_t& seed);

// The installed script's start of the clock; false when it gives none.
bool scriptStartClock(double& secondsSinceMidnight);

// A command line that enters the key word (scan, character) when run: a key
// name where one enters exactly that word, else a keyword line.
std::string keyCommandText(uint8_t scan, uint8_t character);

// A parsed command written back as a line that parses to the same command.
std::string scriptCommandText(const ScriptCommand& command);
