// Fuzz target: the score table read from a fuzzed "RESOURCE.HI", then a
// score entered at the top, in the middle and below the table (the name
// typed by a script), saved and read back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "input/input.h"
#include "input/pointer.h"
#include "platform/keyboard.h"
#include "platform/script.h"
#include "shell/high_scores.h"
#include "ui/screen_driver.h"

namespace fuzz_high_scores {

// Types a short name and ends it; later keys dismiss whatever still waits.
inline void scriptNameEntry() {
    fuzz_support::runScriptFromNow("wait 30\nkey A\nwait 30\nkey space\nwait 30\nkey z\nwait 30\nkey backspace\n"
                                     "wait 30\nkey enter\nwait 200\nkey enter\nwait 200\nkey esc\n");
}

inline void enterScore(int32_t score) {
    clearKeyboard();
    scriptNameEntry();
    try {
        enterHighScore(score);
    } catch (const HostQuit&) {
        std::fprintf(stderr, "enterHighScore(%ld) did not end\n", static_cast<long>(score));
        std::abort();
    }
    clearScript();
}

}  // namespace fuzz_high_scores

inline int fuzzHighScores(const uint8_t* data, size_t size) {
    using namespace fuzz_high_scores;
    fuzz_support::beginInput();
    fuzz_support::restartHost();
    fuzz_support::writeInputFile(HIGH_SCORE_FILE, data, size);
    clearKeyboard();
    setVideoMode(CARD_VGA, MODE_GRAPHICS);
    resetPointer();
    mousePresent = 0;
    setDefaultHighScores();

    loadHighScores(HIGH_SCORE_FILE);
    int32_t middle = highScores.scores[HIGH_SCORE_COUNT / 2];
    enterScore(INT32_MAX);
    enterScore(middle > 0 ? middle : 1);
    enterScore(0);
    enterScore(-1);
    if (saveHighScores(HIGH_SCORE_FILE) != 0) std::abort();
    HighScoreTable saved = highScores;
    setDefaultHighScores();
    loadHighScores(HIGH_SCORE_FILE);
    if (std::memcmp(&saved, &highScores, sizeof saved) != 0) std::abort();
    dosCloseAll();
    return 0;
}
