// The message boxes and label, the fixed-length entry fields, the BIOS text
// cells and the free line editor.
#include "ui/dialog.h"

#include <cstring>

#include "input/input.h"
#include "input/pointer.h"
#include "platform/keyboard.h"
#include "sound/speaker_effects.h"
#include "ui/bitmap.h"
#include "ui/font.h"
#include "ui/scratch_buffer.h"
#include "ui/screen_driver.h"

namespace {

// Draws framed boxes, reads keys for the entry fields and the line editor, and echoes what is
// typed. A message box parks the pixels it covers in scratchBuffer and restores them from there,
// so a banner's background lasts only until that buffer is used again. Number and code entry share
// one loop, runEntry, which varies by kind and by an optional callback polled while it waits. The
// line editor instead takes its keys from the BIOS and redraws a window of character cells after
// each change.
constexpr char WAITING_MARK = '?';
constexpr int16_t KEY_CHARACTER_MASK = 0xFF;
constexpr char FIRST_PRINTABLE = 32;
constexpr char LAST_PRINTABLE = 126;

// The text cut to what fits a box on the screen.
void copyBoxText(const char* text, char out[MESSAGE_MAX_LENGTH + 1]) {
    int length = 0;
    // At 51 characters the box is 6 * 51 + 12 = 318 pixels wide, just inside a 320-pixel screen; a
    // 52nd would make it 324.
    while (length < MESSAGE_MAX_LENGTH && text[length] != '\0') {
        out[length] = text[length];
        length++;
    }
    out[length] = '\0';
}

void drawBoxText(int x, int y, const char* text) { drawText(x, y, text, BOX_TEXT_COLOUR, BOX_COLOUR); }

int askYesNo(int pointerX, int pointerY) {
    setPointerShape(POINTER_YES_NO);
    movePointer(pointerX, pointerY);
    InputEvent event{};
    int16_t key = waitClickTracking(event);
    if (key == 'y' || key == 'Y') return 1;
    // A click counts only when no key came with it, so a key other than y or Y means no even with
    // the left button down.
    return (key == KEY_NONE && event.left) ? 1 : 0;
}

void restoreUnderBox(int x, int y) {
    setPointerVisible(0);
    putBitmap(x, y, scratchBuffer);
    setPointerVisible(1);
}

// ---- Entry fields ----

enum class EntryKind { Number, Code };

int cellX(int x, int i) { return x + GLYPH_ADVANCE * i; }

void drawEmptyCell(int x, int y, int i) { drawChar(cellX(x, i), y, ' ', ENTRY_BACKGROUND, ENTRY_BACKGROUND); }

void flipCell(int x, int y, int i, char from, char to) {
    flipChar(cellX(x, i), y, from, to, ENTRY_FRONT_COLOUR, ENTRY_BACK_COLOUR, ENTRY_BACKGROUND);
}

void showWaitingCell(int x, int y, int i) { flipCell(x, y, i, WAITING_MARK, WAITING_MARK); }

// Waits for a character; with stillRunning given, false as soon as it says
// false.
bool waitForEntryKey(bool (*stillRunning)()) {
    for (;;) {
        // The callback is asked first, so when it says false a key already waiting stays unread.
        if (stillRunning && !stillRunning()) return false;
        if (dosCharWaiting()) return true;
    }
}

int16_t readEntryKey() {
    uint8_t character = dosReadChar();
    if (character != 0) return character;
    // DOS hands over an extended key as a zero and then its scan code. Negating the second byte,
    // 75 to -75 for example, keeps it apart from the characters.
    return static_cast<int16_t>(-dosReadChar());
}

bool isDigitCode(int16_t key) { return key >= '0' && key <= '9'; }
bool isCapital(int16_t key) { return key >= 'A' && key <= 'Z'; }

bool acceptsKey(EntryKind kind, int16_t key) {
    if (isDigitCode(key)) return true;
    return kind != EntryKind::Number && isCapital(key);
}

int32_t decimalValue(const char* text) {
    int32_t value = 0;
    // Stops at the first non-digit, here the terminator: "042" runs 0, 4, 42, and an empty text
    // gives 0. Seven digits reach at most 9,999,999, which fits in 32 bits.
    for (int i = 0; isDigitCode(text[i]); i++) value = value * 10 + (text[i] - '0');
    return value;
}

int32_t finishEntry(EntryKind kind, const char* buffer) {
    setPointerVisible(1);
    return kind == EntryKind::Number ? decimalValue(buffer) : 0;
}

// Cell i is the one waiting, and buffer[0..i-1] holds what was accepted so far. The buffer needs n
// + 1 bytes and gets its closing zero only when the entry completes, so after -1 its contents are
// not a finished text.
int32_t runEntry(int x, int y, int n, char* buffer, EntryKind kind, bool (*stillRunning)() = nullptr) {
    buffer[0] = '\0';
    if (n < 1) return 0;
    setPointerVisible(0);
    for (int i = 0; i < n; i++) drawEmptyCell(x, y, i);
    showWaitingCell(x, y, 0);
    showWaitingCell(x, y, 0);
    int i = 0;
    for (;;) {
        if (!waitForEntryKey(stillRunning)) {
            setPointerVisible(1);
            return -1;
        }
        int16_t key = readEntryKey();
        if (key == KEY_BACKSPACE || key == KEY_LEFT) {
            if (i == 0) continue;
            // The abandoned mark is wiped and a new one shown one cell to the left. The buffer
            // needs no change, since the next character or the closing zero overwrites slot i.
            drawEmptyCell(x, y, i);
            i--;
            showWaitingCell(x, y, i);
            continue;
        }
        if (kind == EntryKind::Number && key == KEY_ENTER) {
            drawEmptyCell(x, y, i);
            buffer[i] = '\0';
            return finishEntry(kind, buffer);
        }
        if (key == KEY_ESCAPE) {
            setPointerVisible(1);
            return -1;
        }
        // Raised before the check, because acceptsKey knows only capitals; "q" is stored and
        // echoed as "Q".
        if (kind != EntryKind::Number && key >= 'a' && key <= 'z') key = static_cast<int16_t>(key - 'a' + 'A');
        if (!acceptsKey(kind, key)) continue;
        char ch = static_cast<char>(key);
        buffer[i] = ch;
        flipCell(x, y, i, WAITING_MARK, ch);
        i++;
        if (i == n) {
            buffer[i] = '\0';
            return finishEntry(kind, buffer);
        }
        showWaitingCell(x, y, i);
    }
}

// ---- Line editor ----

uint8_t waitForBiosCharacter() {
    uint16_t keyWord = 0;
    while (!biosKeyStatus(&keyWord)) {
    }
    keyWord = biosReadKey();
    // Whatever queued up behind the key just read is thrown away, so a held-down key cannot pile
    // up in the line editor.
    uint16_t dropped = 0;
    while (biosKeyStatus(&dropped)) biosReadKey();
    return static_cast<uint8_t>(keyWord & KEY_CHARACTER_MASK);
}

void refuse() { tone(REFUSAL_TONE_HZ, REFUSAL_TONE_SECONDS, 1); }

}  // namespace

int showMessage(int x, int y, const char* text, int kind, int pointerX, int pointerY) {
    char boxText[MESSAGE_MAX_LENGTH + 1];
    copyBoxText(text, boxText);
    int w = messageWidth(static_cast<int>(std::strlen(boxText)));
    setPointerVisible(0);
    // The pointer is hidden before this, otherwise its picture could be saved with the background
    // and come back on restore.
    getBitmap(x, y, w, MESSAGE_HEIGHT, scratchBuffer);
    fillBoxPointerOff(x, y, x + w - 1, y + MESSAGE_HEIGHT - 1, BOX_COLOUR);
    setPointerVisible(0);
    drawFrame(x + 2, y + 2, x + w - 2, y + 13, BOX_OUTER_COLOUR);
    // Both outlines have the same size, this one a pixel up and left of the first. It is drawn
    // second, so it wins where they cross.
    drawFrame(x + 1, y + 1, x + w - 3, y + 12, BOX_INNER_COLOUR);
    drawBoxText(x + 6, y + 4, boxText);
    setPointerVisible(1);
    if (kind == MESSAGE_BANNER) return 0;
    int result = 0;
    if (kind == MESSAGE_QUESTION) {
        result = askYesNo(pointerX, pointerY);
    } else {
        setPointerVisible(0);
        waitKeyOrClick();
        setPointerVisible(1);
    }
    restoreUnderBox(x, y);
    return result;
}

int showMessage(const MessagePlace& place, const char* text) {
    return showMessage(place.x, MESSAGE_Y, text, place.kind, place.pointerX, place.pointerY);
}

void drawLabel(int x, int y, const char* text) {
    char boxText[MESSAGE_MAX_LENGTH + 1];
    copyBoxText(text, boxText);
    int w = messageWidth(static_cast<int>(std::strlen(boxText)));
    int t = y - 1;
    fillBoxPointerOff(x, t, x + w - 1, t + 15, BOX_COLOUR);
    drawFramePointerOff(x + 2, t + 2, x + w - 2, t + 14, BOX_OUTER_COLOUR);
    drawFramePointerOff(x + 1, t + 1, x + w - 3, t + 13, BOX_INNER_COLOUR);
    drawBoxText(x + 6, t + 4, boxText);
}

int32_t enterNumber(int x, int y, int digits) {
    char buffer[ENTRY_MAX_DIGITS + 1];
    if (digits > ENTRY_MAX_DIGITS) digits = ENTRY_MAX_DIGITS;
    return runEntry(x, y, digits, buffer, EntryKind::Number);
}

int enterCode(int x, int y, int length, char* buffer) {
    return static_cast<int>(runEntry(x, y, length, buffer, EntryKind::Code));
}

int enterCodeTimed(int x, int y, int length, char* buffer, bool (*stillRunning)()) {
    return static_cast<int>(runEntry(x, y, length, buffer, EntryKind::Code, stillRunning));
}

void putBiosChar(int column, int row, char ch, uint8_t colour, uint8_t second) {
    putCharacterCell(column, row, static_cast<uint8_t>(ch), colour, second);
}

void putBiosText(int column, int row, const char* text, uint8_t colour, uint8_t second) {
    for (int i = 0; text[i] != '\0'; i++) putBiosChar(column + i, row, text[i], colour, second);
}

void putBiosRange(int column, int row, const char* buffer, int first, int last, uint8_t colour, uint8_t second) {
    for (int i = first; i <= last; i++) putBiosChar(column + i - first, row, buffer[i], colour, second);
}

void editTextField(int column, int row, char* buffer, uint8_t colour, uint8_t second, int visibleWidth,
                   int maxLength) {
    if (maxLength < 1) return;
    if (visibleWidth > maxLength) visibleWidth = maxLength;
    std::memset(buffer, ' ', static_cast<size_t>(maxLength));
    int p = 0;
    putBiosRange(column, row, buffer, 0, visibleWidth - 1, colour, second);
    for (;;) {
        uint8_t ch = waitForBiosCharacter();
        if (ch == KEY_ENTER) return;
        if (ch == KEY_BACKSPACE) {
            if (p == 0) {
                refuse();
                continue;
            }
            p--;
            buffer[p] = ' ';
        } else if (ch >= FIRST_PRINTABLE && ch <= LAST_PRINTABLE) {
            // In a full field p equals maxLength, so nothing is stored; p then steps past the end,
            // which sounds the tone and is set back.
            if (p < maxLength) buffer[p] = static_cast<char>(ch);
            p++;
            if (p > maxLength) {
                p = maxLength;
                refuse();
            }
        } else {
            continue;
        }
        // Shows the last visibleWidth characters once the text outgrows the window: with 10 cells
        // and p = 13, start is 3 and slots 3 to 12 appear. Shorter texts start at 0, and the
        // spaces behind them wipe a character just taken back.
        int start = p > visibleWidth ? p - visibleWidth : 0;
        putBiosRange(column, row, buffer, start, start + visibleWidth - 1, colour, second);
    }
}
