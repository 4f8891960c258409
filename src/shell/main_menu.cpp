#include "shell/main_menu.h"

#include <cstdint>
#include <cstring>

#include "game/board.h"
#include "game/play_loop.h"
#include "input/input.h"
#include "input/pointer.h"
#include "levels/level_manager.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "shell/menu_screen.h"
#include "sound/music.h"
#include "sound/speaker_effects.h"
#include "ui/scratch_buffer.h"
#include "ui/screen_driver.h"

namespace {

// Each item's band of screen rows, both ends excluded, and its pointer spot.
struct MenuBand {
    int above, below;
    int spotY;
};
constexpr MenuBand MENU_BANDS[MENU_ITEM_COUNT] = {
    {80, 112, 99},
    {118, 150, 136},
    {156, 188, 173},
};

constexpr int16_t MOVE_TONE_HZ = 300;
constexpr int16_t ACKNOWLEDGE_TONE_HZ = 600;
constexpr float SHORT_TONE_SECONDS = 0.01f;

// During a game the pointer may go anywhere its 2-pixel hot spot stays on
// the screen.
constexpr int GAME_POINTER_RIGHT = SCREEN_WIDTH - 2;
constexpr int GAME_POINTER_BOTTOM = SCREEN_HEIGHT - 2;

constexpr int SCREEN_BYTES = SCREEN_WIDTH * SCREEN_HEIGHT;
constexpr int DAC_BYTES = 256 * 3;
constexpr const char* BOSS_PROMPT = "\nC:\\>";
constexpr uint8_t ESC_CHARACTER = 27;

// What the boss screen puts back: the DAC (the screen itself goes to
// scratchBuffer) and the clip rectangle the mode set resets.
uint8_t bossSavedDac[DAC_BYTES];

void moveToItem(int item) { movePointer(MENU_SPOT_X, menuSpotY(item)); }

bool isArrowKey(int key) { return key == KEY_LEFT || key == KEY_UP || key == KEY_RIGHT || key == KEY_DOWN; }

// Left and Up go one item up, Right and Down one item down, each with a
// short tone when the selection changes.
int selectionAfterKey(int selected, int key) {
    bool up = key == KEY_LEFT || key == KEY_UP;
    if (up && selected > 0) {
        tone(MOVE_TONE_HZ, SHORT_TONE_SECONDS, 1);
        return selected - 1;
    }
    if (!up && selected < MENU_ITEM_COUNT - 1) {
        tone(MOVE_TONE_HZ, SHORT_TONE_SECONDS, 1);
        return selected + 1;
    }
    return selected;
}

void handleHotKey(int key) {
    if (key == KEY_F10) bossScreen();
    else if (key == KEY_F1) toggleMusic();
    else if (key == KEY_F2) toggleSound();
}

// The acknowledgement of F1 and F2, heard even with the speaker sounds off.
void acknowledgementTone() {
    int16_t wasOn = soundOn;
    soundOn = 1;
    tone(ACKNOWLEDGE_TONE_HZ, SHORT_TONE_SECONDS, 1);
    soundOn = wasOn;
}

void playFromMenu(int selected) {
    setPointerRange(0, GAME_POINTER_RIGHT, 0, GAME_POINTER_BOTTOM);
    playGame();
    gameState.score = 0;
    stopSong();
    drawMenuScreen();
    setPointerRange(0, GAME_POINTER_RIGHT, 0, GAME_POINTER_BOTTOM);
    moveToItem(selected);
}

void manageLevelsFromMenu(int selected) {
    stopSong();
    runLevelManager();
    drawMenuScreen();
    moveToItem(selected);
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

int menuSpotY(int item) {
    if (item < 0 || item >= MENU_ITEM_COUNT) return -1;
    return MENU_BANDS[item].spotY;
}

int menuItemAt(int y) {
    for (int item = 0; item < MENU_ITEM_COUNT; item++)
        if (y > MENU_BANDS[item].above && y < MENU_BANDS[item].below) return item;
    return -1;
}

void mainMenu() {
    gameState.inPlay = 0;
    drawMenuScreen();
    int selected = MENU_PLAY;
    moveToItem(selected);
    for (;;) {
        InputEvent event{};
        int16_t key = waitClickTracking(event);
        if (isArrowKey(key)) {
            selected = selectionAfterKey(selected, key);
            moveToItem(selected);
        }
        handleHotKey(key);
        if (!event.left && key != KEY_ENTER) continue;
        int y = key == KEY_ENTER ? pointerState.requestedY : event.y;
        int chosen = menuItemAt(y);
        if (chosen < 0) continue;
        selected = chosen;
        if (chosen == MENU_QUIT) return;
        if (chosen == MENU_PLAY) playFromMenu(selected);
        else manageLevelsFromMenu(selected);
    }
}

void toggleMusic() {
    acknowledgementTone();
    if (musicOn == 1) {
        musicOn = 0;
        stopSong();
        return;
    }
    musicOn = 1;
    if (loadSong(songForLevel(gameState.level)) == 0) playSong();
}

void toggleSound() {
    acknowledgementTone();
    soundOn = soundOn == 1 ? 0 : 1;
}

void bossScreen() {
    if (musicOn == 1) stopSong();
    std::memcpy(scratchBuffer, vgaWindow(), SCREEN_BYTES);
    getDacBlock(0, 256, bossSavedDac);
    ClipRect savedClip = screenDriver.clipRect;

    setVideoMode(CARD_VGA, MODE_TEXT);
    dosWriteString(BOSS_PROMPT);
    waitAtPrompt();

    setVideoMode(CARD_VGA, MODE_GRAPHICS);
    screenDriver.clipRect = savedClip;
    setDacBlock(0, 256, bossSavedDac);
    std::memcpy(vgaWindow(), scratchBuffer, SCREEN_BYTES);
    if (musicOn == 1) playSong();
}
