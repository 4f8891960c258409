// The table's defaults, its file and its safe saving, its rows on the
// screen, and placing a new score.
#include "shell/high_scores.h"

#include <cstdio>
#include <cstring>

#include "input/input.h"
#include "input/pointer.h"
#include "platform/dos_file.h"
#include "resources/z_archive.h"
#include "ui/dialog.h"

namespace {

constexpr int32_t TOP_DEFAULT_SCORE = 50000;
// The defaults fall evenly from 50000 in the first row to 50000 - 19 x 2500 = 2500 in the
// twentieth.
constexpr int32_t DEFAULT_SCORE_STEP = 2500;
constexpr int SCORE_BYTES = 4;
constexpr int SCORES_SIZE = HIGH_SCORE_COUNT * SCORE_BYTES;

const char* const DEFAULT_NAMES[HIGH_SCORE_COUNT] = {
    "MARGOT",   "TEODOR",  "BIANCA LUND", "OSKAR",   "PEPITA",     "HUGO VANE", "LIESEL",
    "RAFAEL",   "INGRID",  "MATEO",       "SOLVEIG", "CASIMIR",    "NADIA",     "FELIX",
    "ROSALIND", "BARNABY", "ELOISE",      "QUENTIN", "WILHELMINA", "JUNIPER",
};

// An empty row: "." and 21 spaces, from the dot's column to the score's end.
constexpr const char* EMPTY_ROW = ".                     ";

// The new copy is written under the file's name with this after it.
constexpr const char* NEW_COPY_SUFFIX = "$";
constexpr size_t SAVE_NAME_SIZE = 260;

// The table starts zeroed and at most HIGH_SCORE_NAME_SIZE - 1 characters are copied, so each name
// ends in a zero byte.
HighScoreTable defaultTable() {
    HighScoreTable table{};
    for (int i = 0; i < HIGH_SCORE_COUNT; i++) {
        table.scores[i] = TOP_DEFAULT_SCORE - DEFAULT_SCORE_STEP * i;
        std::strncpy(table.names[i], DEFAULT_NAMES[i], HIGH_SCORE_NAME_SIZE - 1);
    }
    return table;
}

// Stores the low byte first whatever the machine's byte order: 50000 (C350h) becomes 50h, C3h, 0,
// 0.
void putScore(uint8_t* bytes, int32_t score) {
    uint32_t bits = static_cast<uint32_t>(score);
    for (int i = 0; i < SCORE_BYTES; i++) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t getScore(const uint8_t* bytes) {
    uint32_t bits = 0;
    for (int i = 0; i < SCORE_BYTES; i++) bits |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

// Zero is a real score; only negative values mean an empty row.
bool isEmptyEntry(int32_t score) { return score < 0; }

// The first entry that is empty or lower than the score, or -1.
int placeFor(int32_t score) {
    // A negative score never gets a place, so enterHighScore then just shows the table.
    if (isEmptyEntry(score)) return -1;
    for (int k = 0; k < HIGH_SCORE_COUNT; k++)
        if (isEmptyEntry(highScores.scores[k]) || highScores.scores[k] < score) return k;
    // The comparison above is strict, so an equal score lands below the older one: against the
    // defaults, 47500 passes the second row and takes the third.
    return -1;
}

// Entries place..18 move one down; entry 19 falls off the table.
void makeRoomAt(int place) {
    // Runs from the bottom up so that each entry is copied before it is overwritten. For place 19
    // nothing moves and the last entry is simply replaced.
    for (int i = HIGH_SCORE_COUNT - 1; i > place; i--) {
        highScores.scores[i] = highScores.scores[i - 1];
        std::memcpy(highScores.names[i], highScores.names[i - 1], HIGH_SCORE_NAME_SIZE);
    }
}

void drawEntry(int i) {
    int row = HIGH_SCORE_FIRST_ROW + i;
    char place[12];
    std::snprintf(place, sizeof place, "%2d", i + 1);
    putBiosText(HIGH_SCORE_PLACE_COLUMN, row, place, HIGH_SCORE_PLACE_COLOUR, HIGH_SCORE_SECOND_COLOUR);
    int32_t score = highScores.scores[i];
    if (isEmptyEntry(score)) {
        // The blanks cover whatever name and score the row showed before.
        putBiosText(HIGH_SCORE_DOT_COLUMN, row, EMPTY_ROW, HIGH_SCORE_PLACE_COLOUR, HIGH_SCORE_SECOND_COLOUR);
        return;
    }
    putBiosText(HIGH_SCORE_DOT_COLUMN, row, ".", HIGH_SCORE_PLACE_COLOUR, HIGH_SCORE_SECOND_COLOUR);
    putBiosRange(HIGH_SCORE_NAME_COLUMN, row, highScores.names[i], 0, HIGH_SCORE_NAME_SIZE - 1,
                 HIGH_SCORE_NAME_COLOUR, HIGH_SCORE_SECOND_COLOUR);
    putBiosText(HIGH_SCORE_GAP_COLUMN, row, " ", HIGH_SCORE_PLACE_COLOUR, HIGH_SCORE_SECOND_COLOUR);
    // Right-aligned in ten characters, of which the last six are shown.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%10ld", static_cast<long>(score));
    // 50000 is formatted as five spaces and five digits; the last six characters, one space and
    // the digits, are shown.
    const char* shown = digits + std::strlen(digits) - HIGH_SCORE_SCORE_WIDTH;
    putBiosText(HIGH_SCORE_SCORE_COLUMN, row, shown, HIGH_SCORE_SCORE_COLOUR, HIGH_SCORE_SECOND_COLOUR);
}

}  // namespace

HighScoreTable highScores = defaultTable();
bool highScoreFileKept = false;

void setDefaultHighScores() { highScores = defaultTable(); }

// All scores come first, then all names, each name in its full fixed width.
void encodeHighScores(const HighScoreTable& table, uint8_t bytes[HIGH_SCORE_FILE_SIZE]) {
    for (int i = 0; i < HIGH_SCORE_COUNT; i++) {
        putScore(bytes + SCORE_BYTES * i, table.scores[i]);
        std::memcpy(bytes + SCORES_SIZE + HIGH_SCORE_NAME_SIZE * i, table.names[i], HIGH_SCORE_NAME_SIZE);
    }
}

// Takes only fields that lie wholly within length; the others keep their value in the table. From
// 10 bytes, scores 0 and 1 are taken, while score 2 would need 12.
void decodeHighScores(const uint8_t* bytes, int32_t length, HighScoreTable* table) {
    for (int i = 0; i < HIGH_SCORE_COUNT; i++) {
        if (SCORE_BYTES * (i + 1) <= length) table->scores[i] = getScore(bytes + SCORE_BYTES * i);
        int nameAt = SCORES_SIZE + HIGH_SCORE_NAME_SIZE * i;
        if (nameAt + HIGH_SCORE_NAME_SIZE <= length)
            std::memcpy(table->names[i], bytes + nameAt, HIGH_SCORE_NAME_SIZE);
    }
}

void loadHighScores(const char* fileName) {
    highScoreFileKept = false;
    int handle = dosOpen(fileName, DOS_READ);
    if (handle < 0) {
        // Only a table that is really missing is made afresh; a file that is
        // there but does not open is the player's and stays.
        if (dosNameExists(fileName)) highScoreFileKept = true;
        else saveHighScores(fileName);
        return;
    }
    uint8_t bytes[HIGH_SCORE_FILE_SIZE];
    int32_t length = dosRead(handle, bytes, HIGH_SCORE_FILE_SIZE);
    dosClose(handle);
    if (length > 0) decodeHighScores(bytes, length, &highScores);
}

int saveHighScores(const char* fileName) {
    if (highScoreFileKept) return -1;
    char newCopy[SAVE_NAME_SIZE];
    if (std::strlen(fileName) + std::strlen(NEW_COPY_SUFFIX) >= sizeof newCopy) return -1;
    std::snprintf(newCopy, sizeof newCopy, "%s%s", fileName, NEW_COPY_SUFFIX);

    uint8_t bytes[HIGH_SCORE_FILE_SIZE];
    encodeHighScores(highScores, bytes);
    int handle = dosCreateNew(newCopy);
    if (handle < 0) return -1;
    bool written = dosWrite(handle, bytes, HIGH_SCORE_FILE_SIZE) == HIGH_SCORE_FILE_SIZE && dosFlush(handle) == 0;
    if (dosClose(handle) != 0) written = false;
    // A link in the table's place is itself replaced, never what it points at.
    if (!written || dosReplace(newCopy, fileName) != 0) {
        dosDelete(newCopy);
        return -1;
    }
    return 0;
}

void drawHighScores() {
    for (int i = 0; i < HIGH_SCORE_COUNT; i++) drawEntry(i);
}

int enterHighScore(int32_t finalScore) {
    int place = placeFor(finalScore);
    if (place < 0) {
        drawHighScores();
        waitKeyOrClick();
        return -1;
    }
    if (!isEmptyEntry(highScores.scores[place])) makeRoomAt(place);
    highScores.scores[place] = finalScore;
    drawHighScores();
    editTextField(HIGH_SCORE_NAME_COLUMN, HIGH_SCORE_FIRST_ROW + place, highScores.names[place], NAME_ENTRY_COLOUR,
                  NAME_ENTRY_SECOND_COLOUR, HIGH_SCORE_NAME_LENGTH, HIGH_SCORE_NAME_LENGTH);
    highScores.scores[place] = finalScore;
    drawHighScores();
    return place;
}

void showTopTwenty(int32_t finalScore) {
    showEntry(0, 0, RESOURCE_ARCHIVE, TOP_TWENTY_ENTRY);
    setPointerVisible(0);
    putBiosText(TOP_TWENTY_TITLE_COLUMN, TOP_TWENTY_TITLE_ROW, TOP_TWENTY_TITLE, TOP_TWENTY_TITLE_COLOUR,
                HIGH_SCORE_SECOND_COLOUR);
    loadHighScores(HIGH_SCORE_FILE);
    int place = -1;
    try {
        place = enterHighScore(finalScore);
    } catch (...) {
        // The program is being ended (the window closed) during the name
        // entry: the new score is kept with what was typed so far.
        saveHighScores(HIGH_SCORE_FILE);
        throw;
    }
    drawHighScores();
    // A new score that does not reach the disk is not dropped without a word.
    if (saveHighScores(HIGH_SCORE_FILE) != 0 && place >= 0)
        showMessage(PLACE_ERROR_SAVING_SCORES, TEXT_ERROR_SAVING_SCORES);
    // The player sees the finished table with the new name before the menu
    // takes over (the table is already saved should the window be closed).
    if (place >= 0) waitKeyOrClick();
}
