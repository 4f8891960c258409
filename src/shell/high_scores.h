// The table of the best twenty scores, kept in "RESOURCE.HI": twenty signed
// 32-bit scores, then twenty names of 15 bytes; 380 bytes in all. Stands on
// the DOS file layer, the archive (the screen's background), the dialogs
// (the table's text and the name entry), the input and the pointer.
#pragma once

#include <cstdint>

constexpr int HIGH_SCORE_COUNT = 20;
constexpr int HIGH_SCORE_NAME_SIZE = 15;
constexpr int HIGH_SCORE_FILE_SIZE = HIGH_SCORE_COUNT * (4 + HIGH_SCORE_NAME_SIZE);  // 380
constexpr const char* HIGH_SCORE_FILE = "RESOURCE.HI";

// Scores below 0 mark empty entries (-1 is the value written).
constexpr int32_t HIGH_SCORE_EMPTY = -1;
// Characters a player types for a name; the 15th byte stays as it was.
constexpr int HIGH_SCORE_NAME_LENGTH = 14;

// The "TOP 20" screen: its background picture, the title and the table's
// cells of the BIOS character grid.
constexpr int TOP_TWENTY_ENTRY = 72;
constexpr const char* TOP_TWENTY_TITLE = "TOP 20";
constexpr int TOP_TWENTY_TITLE_COLUMN = 17;
constexpr int TOP_TWENTY_TITLE_ROW = 1;
constexpr int HIGH_SCORE_FIRST_ROW = 4;
constexpr int HIGH_SCORE_PLACE_COLUMN = 8;
constexpr int HIGH_SCORE_DOT_COLUMN = 10;
constexpr int HIGH_SCORE_NAME_COLUMN = 11;
constexpr int HIGH_SCORE_GAP_COLUMN = 25;
constexpr int HIGH_SCORE_SCORE_COLUMN = 26;
constexpr int HIGH_SCORE_SCORE_WIDTH = 6;
constexpr uint8_t TOP_TWENTY_TITLE_COLOUR = 10;
constexpr uint8_t HIGH_SCORE_PLACE_COLOUR = 7;
constexpr uint8_t HIGH_SCORE_NAME_COLOUR = 14;
constexpr uint8_t HIGH_SCORE_SCORE_COLOUR = 2;
constexpr uint8_t HIGH_SCORE_SECOND_COLOUR = 123;
constexpr uint8_t NAME_ENTRY_COLOUR = 2;
// A name is typed in gold on black, as every entry field of the game is
// drawn: the table's place colour behind it would leave the name too faint.
constexpr uint8_t NAME_ENTRY_SECOND_COLOUR = 0;

struct HighScoreTable {
    int32_t scores[HIGH_SCORE_COUNT];
    char names[HIGH_SCORE_COUNT][HIGH_SCORE_NAME_SIZE];
};
extern HighScoreTable highScores;
// Set by loadHighScores when the file is there but could not be opened: it
// is the player's, so it is neither replaced nor written over.
extern bool highScoreFileKept;

// Puts the twenty default entries into the table: 50000 down to 2500 in
// steps of 2500, each with its default name.
void setDefaultHighScores();

// The table as the 380 bytes of the file, and back. Decoding takes only the
// whole scores and names that `length` bytes hold; the rest stays as it was.
void encodeHighScores(const HighScoreTable& table, uint8_t bytes[HIGH_SCORE_FILE_SIZE]);
void decodeHighScores(const uint8_t* bytes, int32_t length, HighScoreTable* table);

// Fills the table from the file; when no file of that name is there at all,
// writes the table in memory as the file instead.
void loadHighScores(const char* fileName);
// Writes the whole table as a new file beside the old one (the name with a
// "$" after it) and puts it in the old one's place only once it is complete,
// so that a failed write leaves the old file as it was. A link in the
// file's place is replaced itself. A kept file (highScoreFileKept) is not
// written.
int saveHighScores(const char* fileName);  // 0, or -1 when the table could not be written
// The twenty rows of the "TOP 20" screen.
void drawHighScores();
// Places a final score and lets the player type its name: the place 0..19.
// A score that does not qualify only shows the table and waits for a key or
// a click: -1.
int enterHighScore(int32_t finalScore);
// The whole "TOP 20" screen, from the background to saving the table; a
// new score that could not be saved is told with "ERROR SAVING SCORES";
// after a name was typed (Enter ends it) the finished table stays until a
// key or a click.
void showTopTwenty(int32_t finalScore);
