// The keyboard as DOS and the BIOS deliver it: a buffer of key words (scan
// code in the high byte, character in the low byte), the DOS character
// services and the BIOS keyboard service. Backends and the input script put
// keys in; the game reads them out. Stands on the backend, which a poll
// pumps and lets idle, the host clock, the session recorder and the count
// of empty polls.
#pragma once

#include <cstdint>

// PC scan codes of the keys that carry no character.
enum ScanCode : uint8_t {
    SCAN_ESC = 0x01, SCAN_BACKSPACE = 0x0E, SCAN_TAB = 0x0F, SCAN_ENTER = 0x1C,
    SCAN_SPACE = 0x39,
    SCAN_F1 = 0x3B, SCAN_F2, SCAN_F3, SCAN_F4, SCAN_F5, SCAN_F6, SCAN_F7,
    SCAN_F8, SCAN_F9, SCAN_F10,
    SCAN_NUMLOCK = 0x45, SCAN_SCROLLLOCK = 0x46,
    SCAN_HOME = 0x47, SCAN_UP = 0x48, SCAN_PAGEUP = 0x49, SCAN_LEFT = 0x4B,
    SCAN_RIGHT = 0x4D, SCAN_END = 0x4F, SCAN_DOWN = 0x50, SCAN_PAGEDOWN = 0x51,
    SCAN_INSERT = 0x52, SCAN_DELETE = 0x53,
    SCAN_F11 = 0x85, SCAN_F12 = 0x86,
};

// ---- What the game calls ---------------------------------------------------------

// DOS function 0Bh: a character is waiting (a pending second byte of an
// extended key counts). Counts as a poll: the host may take its input and,
// finding nothing, yield for a moment.
bool dosCharWaiting();

// DOS function 08h: read a character without echo, waiting for one. An
// extended key reads as 0 and then its scan code.
uint8_t dosReadChar();

// Reads and drops every waiting character, both bytes of an extended key
// alike, until none waits.
void discardWaitingKeys();

// BIOS interrupt 16h AH = 01h: true with the first waiting key word (left in
// the buffer) when one waits. Counts as a poll.
bool biosKeyStatus(uint16_t* keyWord);

// BIOS interrupt 16h AH = 00h: remove and return the first key word, waiting
// for one.
uint16_t biosReadKey();

// The keyboard hook: while installed, Ctrl+C (2E03h) and Ctrl+S (1F13h) are
// removed before the game can read them. Pause, Ctrl+Break, Num Lock and
// Scroll Lock never reach the buffer at all.
void setKeyboardHookInstalled(bool installed);
bool keyboardHookInstalled();

// ---- What backends and the script call -------------------------------------------

// One key press as the keyboard controller and the BIOS would turn it into a
// key word: scan code and character (0 for an extended key). Filtered as
// described above; dropped when the buffer is full.
void enterKey(uint8_t scan, uint8_t character);

// A printable ASCII character typed on the host (32..126): entered with the
// scan code its key has on a PC keyboard.
void enterCharacter(char character);

// The PC scan code of the key that types an ASCII character (0 if none).
uint8_t scanCodeForCharacter(char character);

// Whether a key (or the second byte of an extended one) waits to be read.
// Not a poll: takes no host input.
bool keysWaitingForGame();

// The host time at which a key word last left the buffer (read by the game
// or dropped by it), 0 before any did; a new backend, whose clock starts
// again, resets it.
double lastKeyTakenTime();
void resetKeyTakenTime();

// Empty the buffer (tests).
void clearKeyboard();

constexpr int KEY_BUFFER_SIZE = 32;
