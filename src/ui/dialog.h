// Dialog boxes and text entry: the one-line message box (a notice, a yes/no
// question or a banner left on the screen), the static framed label, the
// fixed-length entry fields that echo each character with the flip (digits;
// letters and digits; letters and digits while something else runs)
// and the free line editor that echoes through the BIOS character output.
// All of them are modal. The message box keeps the screen under itself in
// scratchBuffer. Stands on the video driver, the bitmaps, the 5 x 7 font,
// the scratch buffer, the keyboard's DOS and BIOS services, the player's
// keys and clicks, the pointer and the speaker's refusal tone.
#pragma once

#include <cstdint>

// ---- Message boxes ---------------------------------------------------------------

constexpr int MESSAGE_NOTICE = 1;    // waits for a key or a click, then restores
constexpr int MESSAGE_QUESTION = 3;  // yes for "y", "Y" or the left button
constexpr int MESSAGE_BANNER = 4;    // stays; the screen under it is in scratchBuffer

// Box style: filled in BOX_COLOUR with two outlines, text in TEXT_COLOUR.
constexpr uint8_t BOX_COLOUR = 182;
constexpr uint8_t BOX_OUTER_COLOUR = 226;
constexpr uint8_t BOX_INNER_COLOUR = 180;
constexpr uint8_t BOX_TEXT_COLOUR = 223;
constexpr int MESSAGE_HEIGHT = 15;
// Texts longer than this would reach past the screen; the rest is cut.
constexpr int MESSAGE_MAX_LENGTH = 51;

// Width of the box around a text of `length` characters.
constexpr int messageWidth(int length) { return 6 * length + 12; }

// The messages of the system. All stand at y = MESSAGE_Y; notices and
// banners pass the pointer point (232, 91), which only questions use.
constexpr int MESSAGE_Y = 92;
constexpr int MESSAGE_POINTER_X = 232;
constexpr int MESSAGE_POINTER_Y = 91;

constexpr const char* TEXT_ERROR_READING_LEVEL = "ERROR READING LEVEL";
constexpr const char* TEXT_GAME_OVER = "GAME OVER";
constexpr const char* TEXT_ERROR_CREATING_LEVEL = "ERROR CREATING LEVEL";
// Level questions: prefix, the level number, then the suffix.
constexpr const char* TEXT_CREATE_LEVEL = "CREAT LEVEL ";
constexpr const char* TEXT_INSERT_LEVEL = "INSERT LEVEL ";
constexpr const char* TEXT_DELETE_LEVEL = "DELETE LEVEL ";
constexpr const char* TEXT_LEVEL_QUESTION_END = " ?    ";
constexpr const char* TEXT_INSERT_ERROR = "INSERT ERROR";
constexpr const char* TEXT_DELETE_ERROR = "DELETE ERROR";
constexpr const char* TEXT_CONVERSION_ERROR = "CONVERSION ERROR";
constexpr const char* TEXT_SELECT_LEVEL_AFTER = "SELECT A LEVEL AFTER 0027";
constexpr const char* TEXT_KEY_IN_PASSWORD = "KEY IN PASSWORD";
constexpr const char* TEXT_CLEAR = "CLEAR ?    ";
constexpr const char* TEXT_ERROR_WRITING_LEVEL = "ERROR WRITING LEVEL";
constexpr const char* TEXT_NEW_PICTURE = "NEW PICTURE ?    ";
constexpr const char* TEXT_PROCESSING = "PROCESSING";
constexpr const char* TEXT_ERROR_SAVING_SCORES = "ERROR SAVING SCORES";

// Where each message of the system goes: its kind, x and pointer point.
struct MessagePlace {
    int kind;
    int x;
    int pointerX, pointerY;
};
constexpr MessagePlace PLACE_ERROR_READING_LEVEL = {MESSAGE_NOTICE, 120, MESSAGE_POINTER_X, MESSAGE_POINTER_Y};
constexpr MessagePlace PLACE_GAME_OVER = {MESSAGE_BANNER, 150, MESSAGE_POINTER_X, MESSAGE_POINTER_Y};
constexpr MessagePlace PLACE_ERROR_CREATING_LEVEL = {MESSAGE_NOTICE, 120, MESSAGE_POINTER_X, MESSAGE_POINTER_Y};
constexpr MessagePlace PLACE_CREATE_LEVEL = {MESSAGE_QUESTION, 110, 229, 91};
constexpr MessagePlace PLACE_INSERT_LEVEL = {MESSAGE_QUESTION, 104, 229, 91};
constexpr MessagePlace PLACE_DELETE_LEVEL = {MESSAGE_QUESTION, 104, 229, 91};
constexpr MessagePlace PLACE_INSERT_ERROR = {MESSAGE_NOTICE, 141, MESSAGE_POINTER_X, MESSAGE_POINTER_Y};
constexpr MessagePlace PLACE_DELETE_ERROR = {MESSAGE_NOTICE, 141, MESSAGE_POINTER_X, MESSAGE_POINTER_Y};
constexpr MessagePlace PLACE_CONVERSION_ERROR = {MESSAGE_NOTICE, 111, MESSAGE_POINTER_X, MESSAGE_POINTER_Y};
constexpr MessagePlace PLACE_SELECT_LEVEL_AFTER = {MESSAGE_BANNER, 98, MESSAGE_POINTER_X, MESSAGE_POINTER_Y};
constexpr MessagePlace PLACE_KEY_IN_PASSWORD = {MESSAGE_BANNER, 128, MESSAGE_POINTER_X, MESSAGE_POINTER_Y};
constexpr MessagePlace PLACE_CLEAR = {MESSAGE_QUESTION, 141, 193, 91};
constexpr MessagePlace PLACE_ERROR_WRITING_LEVEL = {MESSAGE_NOTICE, 120, MESSAGE_POINTER_X, MESSAGE_POINTER_Y};
constexpr MessagePlace PLACE_NEW_PICTURE = {MESSAGE_QUESTION, 120, 208, 91};
constexpr MessagePlace PLACE_ERROR_SAVING_SCORES = {MESSAGE_NOTICE, 120, MESSAGE_POINTER_X, MESSAGE_POINTER_Y};
constexpr MessagePlace PLACE_PROCESSING = {MESSAGE_BANNER, 145, MESSAGE_POINTER_X, MESSAGE_POINTER_Y};

// Draws the box with the text at (x, y), saving the area under it in
// scratchBuffer first, then acts by kind: a question moves the pointer (shape
// 3, left at 3) to (pointerX, pointerY) and waits for one key or click; a
// banner returns at once; any other kind waits for a key or a full click.
// Except for banners the screen is restored afterwards. 1 when a question
// was answered yes, else 0. The pointer is shown at the end.
int showMessage(int x, int y, const char* text, int kind, int pointerX, int pointerY);
// The same at MESSAGE_Y with the place of one of the system's messages.
int showMessage(const MessagePlace& place, const char* text);

// A box like the message box, one pixel taller and starting one pixel
// higher; nothing is saved and nothing waits.
void drawLabel(int x, int y, const char* text);

// ---- Fixed-length entry fields ------------------------------------------------------

// One cell per character from (x, y) on, 6 pixels apart: an empty cell is a
// space in colour 0, the waiting cell shows "?" turning over, each accepted
// character flips in (front 223, back 224, background 0). Backspace and Left
// take back the last character. The pointer is hidden while they run and
// shown on every way out.
constexpr uint8_t ENTRY_FRONT_COLOUR = 223;
constexpr uint8_t ENTRY_BACK_COLOUR = 224;
constexpr uint8_t ENTRY_BACKGROUND = 0;
constexpr int ENTRY_MAX_DIGITS = 7;

// Up to `digits` (1..7; more are taken as 7, fewer give 0 at once) decimal
// digits; Enter ends early. The number typed (0 for none), or -1 for Esc.
int32_t enterNumber(int x, int y, int digits);

// Exactly `length` letters and digits, letters made upper case, into
// `buffer` (length + 1 bytes, zero-terminated); Enter is ignored. 0 when all
// were typed, -1 for Esc. A length below 1 gives an empty text at once.
int enterCode(int x, int y, int length, char* buffer);

// As enterCode while something else keeps running: while no key is
// waiting, stillRunning is called before every look for one, and the entry
// gives -1 as soon as it says false.
int enterCodeTimed(int x, int y, int length, char* buffer, bool (*stillRunning)());

// ---- BIOS text cells ---------------------------------------------------------------------

// Cells of the BIOS character grid (8 x 8 pixels in the graphics mode); the
// colour goes to the BIOS as the character colour, the second value beside
// it (the background in the graphics mode).
void putBiosChar(int column, int row, char ch, uint8_t colour, uint8_t second);
// A zero-terminated text to cells (column + i, row).
void putBiosText(int column, int row, const char* text, uint8_t colour, uint8_t second);
// buffer[first..last] to cells (column + i - first, row).
void putBiosRange(int column, int row, const char* buffer, int first, int last, uint8_t colour, uint8_t second);

// The free line editor through the BIOS keyboard: clears buffer[0..max-1]
// to spaces and lets the player type up to `maxLength` printable characters
// shown in a window of `visibleWidth` cells (at most maxLength) that follows
// the end of the text. Backspace takes one back; Enter ends. A full field
// and Backspace on an empty one sound a 600 Hz tone of 0.07 s. Keys typed
// while a key is echoed are dropped. The terminating zero behind the text is
// the caller's. A maxLength below 1 returns at once.
constexpr int16_t REFUSAL_TONE_HZ = 600;
constexpr float REFUSAL_TONE_SECONDS = 0.07f;
void editTextField(int column, int row, char* buffer, uint8_t colour, uint8_t second, int visibleWidth,
                   int maxLength);
