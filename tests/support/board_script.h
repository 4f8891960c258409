// Pieces of the scripts that drive the board screens, and what the speaker
// played meanwhile.
#pragma once

#include <string>
#include <vector>

#include "game/board.h"
#include "platform/speaker.h"

// The screen spot of a cell, where the scripts click, as "x y".
inline std::string cellSpot(int column, int row) {
    int x = 0, y = 0;
    pointerSpot(cellIndex(column, row), &x, &y);
    return std::to_string(x) + " " + std::to_string(y);
}

// Each character as its own key, `gap` milliseconds apart ("\n" is Enter).
// An entry field takes about 0.5 s per character (its flips), and keys
// typed meanwhile may be dropped.
inline std::string typedKeys(const std::string& text, int gap = 700) {
    std::string script;
    for (char c : text) {
        script += "wait " + std::to_string(gap) + "\n";
        if (c == '\n') script += "key enter\n";
        else script += std::string("key ") + c + "\n";
    }
    return script;
}

// How often the speaker started a tone of about `hz` (the timer's divisor
// rounds the frequency).
inline int tonesOf(const std::vector<SpeakerChange>& changes, double hz) {
    int count = 0;
    for (const SpeakerChange& c : changes)
        if (c.on && c.frequency > hz * 0.99 && c.frequency < hz * 1.01) ++count;
    return count;
}
