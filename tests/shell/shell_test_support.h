// Shared pieces of the shell tests: scripts run on the game's clock, files
// as bytes, and reading the BIOS character cells back from the 320 x 200
// screen.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/font8x8.h"
#include "platform/script.h"
#include "support/scratch_folder.h"
#include "support/test_host.h"

namespace shell_test {

namespace fs = std::filesystem;

using ::readBytes;
using ::writeBytes;

// Installs the script's lines to run from now on the game's clock.
inline void runScript(const std::string& text) { installScriptFromNow(text); }

// Each character of the text as its own key, 40 ms apart ("\n" is Enter).
inline std::string typingScript(const std::string& text) {
    std::string script;
    for (char c : text) {
        script += "wait 40\n";
        if (c == '\n') script += "key enter\n";
        else if (c == ' ') script += "key space\n";
        else script += std::string("key ") + c + "\n";
    }
    return script;
}

// What one 8 x 8 BIOS cell of the graphics screen shows.
struct Cell {
    bool readable = false;  // only two colours, and the glyph of `character`
    char character = 0;
    uint8_t colour = 0, second = 0;
};

inline uint8_t pixelAt(int x, int y) { return displayMemory()[y * 320 + x]; }

// Reads the cell at (column, row) back: the printable character whose glyph
// matches it, drawn in `colour` on `second`. A blank cell reads as a space
// in an unknown colour (0).
inline Cell readCell(int column, int row) {
    Cell cell;
    int x0 = column * 8, y0 = row * 8;
    for (int c = 32; c < 127; c++) {
        const uint8_t* glyph = glyph8x8(static_cast<uint8_t>(c));
        int colour = -1, second = -1;
        bool matches = true;
        for (int r = 0; r < 8 && matches; r++)
            for (int i = 0; i < 8 && matches; i++) {
                int& wanted = (glyph[r] & (0x80 >> i)) ? colour : second;
                uint8_t pixel = pixelAt(x0 + i, y0 + r);
                if (wanted < 0) wanted = pixel;
                else if (wanted != pixel) matches = false;
            }
        if (!matches || (c != ' ' && colour == second)) continue;
        cell.readable = true;
        cell.character = static_cast<char>(c);
        cell.colour = colour < 0 ? 0 : static_cast<uint8_t>(colour);
        cell.second = static_cast<uint8_t>(second);
        return cell;
    }
    return cell;
}

// The characters of `length` cells from (column, row).
inline std::string readCells(int column, int row, int length) {
    std::string text;
    for (int i = 0; i < length; i++) {
        Cell cell = readCell(column + i, row);
        text += cell.readable ? cell.character : '?';
    }
    return text;
}

// True when every cell of the text shows its character in `colour` on
// `second` (spaces only on `second`).
inline ::testing::AssertionResult cellsShow(int column, int row, const std::string& text, uint8_t colour,
                                            uint8_t second) {
    for (size_t i = 0; i < text.size(); i++) {
        Cell cell = readCell(column + static_cast<int>(i), row);
        bool ok = cell.readable && cell.character == text[i] && cell.second == second &&
                  (text[i] == ' ' || cell.colour == colour);
        if (!ok)
            return ::testing::AssertionFailure()
                   << "cell (" << column + i << ", " << row << ") shows '" << cell.character << "' in "
                   << int(cell.colour) << " on " << int(cell.second) << ", wanted '" << text[i] << "' in "
                   << int(colour) << " on " << int(second) << "; row reads \"" << readCells(0, row, 40) << "\"";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace shell_test
