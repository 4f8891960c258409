// The BIOS keyboard buffer, the keyboard hook's filter and the DOS and BIOS
// character services over it.
#include "platform/keyboard.h"

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/recorder.h"
#include "platform/wake.h"

namespace {

constexpr uint16_t KEY_CTRL_C = 0x2E03;
constexpr uint16_t KEY_CTRL_S = 0x1F13;
constexpr int NO_PENDING_SCAN = -1;

struct KeyBuffer {
    uint16_t words[KEY_BUFFER_SIZE];
    int head = 0;   // index of the first waiting word
    int count = 0;
};

KeyBuffer keyBuffer;
bool hookInstalled = false;
// The scan code of an extended key whose first byte (0) DOS has handed out.
int pendingScan = NO_PENDING_SCAN;
double keyTakenAt = 0;

// US PC keyboard scan codes of ASCII 32..126, in order.
constexpr uint8_t PRINTABLE_SCAN_CODES[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

bool isHookRemovedKey(uint16_t word) {
    return word == KEY_CTRL_C || word == KEY_CTRL_S;
}

bool bufferEmpty() { return keyBuffer.count == 0; }

uint16_t firstWord() { return keyBuffer.words[keyBuffer.head]; }

uint16_t removeFirstWord() {
    keyTakenAt = hostSeconds();
    uint16_t word = firstWord();
    keyBuffer.head = (keyBuffer.head + 1) % KEY_BUFFER_SIZE;
    keyBuffer.count--;
    return word;
}

void appendWord(uint16_t word) {
    if (keyBuffer.count == KEY_BUFFER_SIZE) return;  // the BIOS beeps and drops it
    keyBuffer.words[(keyBuffer.head + keyBuffer.count) % KEY_BUFFER_SIZE] = word;
    keyBuffer.count++;
}

// Drops the words the hook removes, keeping the order of the others.
void removeHookKeysFromBuffer() {
    KeyBuffer kept;
    while (!bufferEmpty()) {
        uint16_t word = removeFirstWord();
        if (!isHookRemovedKey(word)) kept.words[kept.count++] = word;
    }
    keyBuffer = kept;
}

void pumpHost() {
    if (HostBackend* host = hostBackend()) host->pump();
}

void idleHost() {
    if (HostBackend* host = hostBackend()) host->idle();
}

// Takes host input; true when a key word waits. Finding none yields.
bool pollKeyWord() {
    pumpHost();
    if (!bufferEmpty()) {
        notePollFoundSomething();
        return true;
    }
    idleHost();
    return false;
}

// Waits for a key word. Without a host nothing can arrive: false at once.
bool waitKeyWord() {
    while (!pollKeyWord()) {
        if (!hostBackend()) return false;
    }
    return true;
}

}  // namespace

bool dosCharWaiting() {
    pumpHost();
    if (keysWaitingForGame()) {
        notePollFoundSomething();
        return true;
    }
    idleHost();
    return false;
}

uint8_t dosReadChar() {
    if (pendingScan != NO_PENDING_SCAN) {
        uint8_t scan = static_cast<uint8_t>(pendingScan);
        pendingScan = NO_PENDING_SCAN;
        return scan;
    }
    if (!waitKeyWord()) return 0;
    uint16_t word = removeFirstWord();
    uint8_t character = word & 0xFF;
    if (character == 0x00 || character == 0xE0) {
        pendingScan = word >> 8;
        return 0;
    }
    return character;
}

void discardWaitingKeys() {
    while (dosCharWaiting()) dosReadChar();
}

bool biosKeyStatus(uint16_t* keyWord) {
    if (!pollKeyWord()) return false;
    if (keyWord) *keyWord = firstWord();
    return true;
}

uint16_t biosReadKey() {
    if (!waitKeyWord()) return 0;
    return removeFirstWord();
}

void setKeyboardHookInstalled(bool installed) {
    hookInstalled = installed;
    if (installed) removeHookKeysFromBuffer();
}

bool keyboardHookInstalled() { return hookInstalled; }

void enterKey(uint8_t scan, uint8_t character) {
    recordKey(scan, character);
    // Num Lock and Scroll Lock, and Pause and Ctrl+Break which arrive with
    // the same make codes, are acknowledged and kept from the BIOS.
    if (scan == SCAN_NUMLOCK || scan == SCAN_SCROLLLOCK) return;
    uint16_t word = static_cast<uint16_t>(scan << 8 | character);
    if (hookInstalled && isHookRemovedKey(word)) return;
    appendWord(word);
}

uint8_t scanCodeForCharacter(char character) {
    unsigned char c = static_cast<unsigned char>(character);
    if (c >= 32 && c <= 126) return PRINTABLE_SCAN_CODES[c - 32];
    switch (c) {
    case 8: return SCAN_BACKSPACE;
    case 9: return SCAN_TAB;
    case 13: return SCAN_ENTER;
    case 27: return SCAN_ESC;
    default: return 0;
    }
}

void enterCharacter(char character) {
    if (character == 0) return;  // would read as an extended key
    enterKey(scanCodeForCharacter(character), static_cast<uint8_t>(character));
}

bool keysWaitingForGame() { return pendingScan != NO_PENDING_SCAN || !bufferEmpty(); }

double lastKeyTakenTime() { return keyTakenAt; }

void resetKeyTakenTime() { keyTakenAt = 0; }

void clearKeyboard() {
    keyBuffer = KeyBuffer{};
    keyTakenAt = 0;
    pendingScan = NO_PENDING_SCAN;
}
