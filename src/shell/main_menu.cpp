// The menu's bands and keys, the game and the level manager started from
// it, and its loop.
#include "shell/main_menu.h"

#include <cstdint>

#include "game/board.h"
#include "game/play_loop.h"
#include "input/hot_keys.h"
#include "input/input.h"
#include "input/pointer.h"
#include "levels/level_manager.h"
#include "shell/high_scores.h"
#include "shell/menu_screen.h"
#include "shell/pack_play.h"
#include "sound/music.h"
#include "sound/speaker_effects.h"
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
constexpr float SHORT_TONE_SECONDS = 0.01f;

// During a game the pointer may go anywhere its 2-pixel hot spot stays on
// the screen.
constexpr int GAME_POINTER_RIGHT = SCREEN_WIDTH - 2;
constexpr int GAME_POINTER_BOTTOM = SCREEN_HEIGHT - 2;

void moveToItem(int item) { movePointer(MENU_SPOT_X, menuSpotY(item)); }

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

// A game that ended (not left with Esc) shows its score in the table.
void showFinalScore() {
    showTopTwenty(gameState.score);
    gameState.score = 0;
    gameState.inPlay = 0;
}

void playFromMenu(int selected) {
    setPointerRange(0, GAME_POINTER_RIGHT, 0, GAME_POINTER_BOTTOM);
    if (playGame() == GAME_ENDED) showFinalScore();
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
    showPackRefusal();
    for (;;) {
        InputEvent event{};
        bool dropped = false;
        int16_t key = waitClickTrackingOrDrop(event, &dropped);
        if (dropped) {
            offerDroppedPack();
            moveToItem(selected);
            continue;
        }
        if (isArrowKey(key)) {
            selected = selectionAfterKey(selected, key);
            moveToItem(selected);
        }
        runHotKey(key, songForLevel(gameState.level));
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
