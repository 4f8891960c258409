// The hot keys: F1 and F2 with their acknowledgement tone, and the command
// prompt of F10 with the screen and palette it puts back.
#include "input/hot_keys.h"

#include <cstdint>

#include "input/input.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "sound/music.h"
#include "sound/speaker_effects.h"
#include "ui/scratch_buffer.h"
#include "ui/screen_driver.h"

namespace {

constexpr int16_t ACKNOWLEDGE_TONE_HZ = 600;
constexpr float SHORT_TONE_SECONDS = 0.01f;

constexpr int DAC_BYTES = 256 * 3;
constexpr const char* BOSS_PROMPT = "\nC:\\>";
constexpr uint8_t ESC_CHARACTER = 27;

// What the boss screen puts back: the DAC (the screen itself goes to
// scratchBuffer) and the clip rectangle the mode set resets.
uint8_t bossSavedDac[DAC_BYTES];

// The acknowledgement of F1 and F2, heard even with the speaker sounds off.
void acknowledgementTone() {
    int16_t wasOn = soundOn;
    soundOn = 1;
    tone(ACKNOWLEDGE_TONE_HZ, SHORT_TONE_SECONDS, 1);
    soundOn = wasOn;
}

// Reads keys without echo until Esc or F10; every other key is dropped.
void waitAtPrompt() {
    for (;;) {
        uint8_t character = dosReadChar();
        if (character == ESC_CHARACTER) return;
        if (character == 0 && dosReadChar() == SCAN_F10) return;
    }
}

}  // namespace

void runHotKey(int key, int song) {
    if (key == KEY_F10) bossScreen();
    else if (key == KEY_F1 && song != HOT_KEY_NO_MUSIC) toggleMusic(song);
    else if (key == KEY_F2) toggleSound();
}

void toggleMusic(int song) {
    acknowledgementTone();
    if (musicOn == 1) {
        musicOn = 0;
        stopSong();
        return;
    }
    musicOn = 1;
    if (loadSong(song) == 0) playSong();
}

void toggleSound() {
    acknowledgementTone();
    soundOn = soundOn == 1 ? 0 : 1;
}

void bossScreen() {
    if (musicOn == 1) stopSong();
    saveWholeScreen(scratchBuffer);
    getDacBlock(0, 256, bossSavedDac);
    ClipRect savedClip = screenDriver.clipRect;

    setVideoMode(CARD_VGA, MODE_TEXT);
    dosWriteString(BOSS_PROMPT);
    waitAtPrompt();

    setVideoMode(CARD_VGA, MODE_GRAPHICS);
    screenDriver.clipRect = savedClip;
    setDacBlock(0, 256, bossSavedDac);
    restoreWholeScreen(scratchBuffer);
    if (musicOn == 1) playSong();
}
