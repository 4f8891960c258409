// Hidden words: "Fox" unlocks every level for editing, "owl" or "OWL" gives
// the all-time play mode with three of each power-up.
#include "shell/startup.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "game/board.h"
#include "game/demonstration.h"
#include "game/level_change.h"
#include "game/level_file.h"
#include "game/play_mode.h"
#include "input/input.h"
#include "input/keyboard_hook.h"
#include "input/pointer.h"
#include "levels/level_manager.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/mouse.h"
#include "platform/program_end.h"
#include "platform/random.h"
#include "resources/backdrop.h"
#include "resources/picture_viewer.h"
#include "resources/z_archive.h"
#include "shell/main_menu.h"
#include "shell/title.h"
#include "sound/delay.h"
#include "sound/music.h"
#include "ui/dialog.h"
#include "ui/scratch_buffer.h"
#include "ui/screen_driver.h"

namespace {

constexpr int16_t LOCKED_LEVELS = 27;
constexpr int16_t HIGHEST_CARD_TYPE = 3;
constexpr int TITLE_SONG = 4;

constexpr const char* MEMORY_MESSAGE = "Not enough system error.....";
constexpr const char* RESOURCE_MESSAGE = "Not enough file or *.Z file error.....";
constexpr const char* WELCOME_LINE = "             ...WELCOME...";
constexpr int WELCOME_LINE_FEEDS = 12;
constexpr const char* TEXT_CHANGE_NOT_FINISHED = "A CHANGE OF THE LEVELS COULD NOT BE FINISHED";

// Compares only as many characters as the word has, with case significant: "kidding" counts as
// "kid", while "Kid" matches neither spelling.
bool startsWith(const char* text, const char* word) {
    return std::strncmp(text, word, std::strlen(word)) == 0;
}

void writeWelcomeLine() {
    for (int i = 0; i < WELCOME_LINE_FEEDS; i++) dosWriteString("\n");
    dosWriteString(WELCOME_LINE);
}

// When initMouse finds no mouse, the ratio and the pointer's range are left untouched.
void setUpMouse() {
    initMouse();
    if (!mousePresent) return;
    mouseSetMickeyRatio(1, 1);
    setPointerRange(0, screenDriver.width - 2, 0, screenDriver.height - 2);
}

}  // namespace

void readCommandLine(int argc, char** argv) {
    playMode = PLAY_NORMAL;
    lastLockedLevel = LOCKED_LEVELS;
    // With no argument or more than one, the defaults set above stand.
    if (argc != 2 || !argv[1]) return;
    const char* word = argv[1];
    // The tests are independent, but each word begins with a different character, so at most one
    // matches; unlocking the levels therefore always leaves normal play.
    if (startsWith(word, UNLOCK_WORD)) lastLockedLevel = 0;
    if (startsWith(word, "kid")) playMode = PLAY_DOUBLE_TIME;
    if (startsWith(word, "KID")) playMode = PLAY_DOUBLE_TIME;
    if (startsWith(word, ALL_TIME_WORD)) playMode = PLAY_ALL_TIME;
    if (startsWith(word, ALL_TIME_WORD_UPPER)) playMode = PLAY_ALL_TIME;
    if (startsWith(word, "baby")) playMode = PLAY_FOUR_TIMES;
    if (startsWith(word, "BABY")) playMode = PLAY_FOUR_TIMES;
}

void readDisplayConfig() {
    displayCardType = 0;
    int handle = dosOpen("RESOURCE.CFG", DOS_READ);
    if (handle < 0) return;
    uint8_t bytes[2];
    // The low byte comes first: 02 00 gives 2, while FF FF gives -1, which the range check below
    // turns into 0. A short read keeps the 0 set at the top.
    if (dosRead(handle, bytes, sizeof bytes) == static_cast<int32_t>(sizeof bytes))
        displayCardType = static_cast<int16_t>(bytes[0] | bytes[1] << 8);
    dosClose(handle);
    if (displayCardType < 0 || displayCardType > HIGHEST_CARD_TYPE) displayCardType = 0;
}

// A band already reserved is kept, so a repeated call allocates nothing new. If the second
// allocation fails, the first band stays reserved until releasePictureBands frees it.
int reservePictureBands() {
    for (int band = 0; band < 2; band++) {
        if (!pictureBands[band]) pictureBands[band] = new (std::nothrow) uint8_t[PICTURE_BAND_SIZE];
        if (!pictureBands[band]) return -1;
    }
    // These two bands are borrowed from static owners elsewhere, so releasePictureBands must not
    // delete them.
    pictureBands[2] = backdropBuffer;
    pictureBands[3] = scratchBuffer;
    return 0;
}

void releasePictureBands() {
    for (int band = 0; band < 2; band++) {
        delete[] pictureBands[band];
        // The null pointer makes a second release do nothing and lets reservePictureBands allocate
        // again.
        pictureBands[band] = nullptr;
    }
}

void failForMemory() {
    setVideoMode(CARD_VGA, MODE_TEXT);
    dosWriteString(MEMORY_MESSAGE);
    releasePictureBands();
    dosExit(1);
}

void failForResources() {
    setVideoMode(CARD_VGA, MODE_TEXT);
    dosWriteString(RESOURCE_MESSAGE);
    hookKeyboard(1);
    shutdownMusic();
    releasePictureBands();
    dosExit(1);
}

void startUp(int argc, char** argv) {
    seedRandom(timeSeed());
    readCommandLine(argc, argv);
    setVideoMode(CARD_VGA, MODE_TEXT);
    // Done before the music and the keyboard hook are started, so failForMemory has neither of
    // them to undo.
    if (reservePictureBands() != 0) failForMemory();
    readDisplayConfig();
    initMusic();
    hookKeyboard(0);
    setVideoMode(CARD_VGA, MODE_GRAPHICS);
    writeWelcomeLine();
    calibrateSpeed();
    setUpMouse();
    // A song that does not load only leaves the title without music; start-up goes on.
    if (loadSong(TITLE_SONG) == 0) playSong();
    // The title draws in backdropBuffer and scratchBuffer, which are also picture bands 2 and 3,
    // so nothing needed later may be held there across this call.
    runTitleSequence();
    // The copy takes the array's whole size, so the literal, four spaces and a terminating zero,
    // must be at least as long as currentPassword.
    std::memcpy(currentPassword, "    ", sizeof currentPassword);
    if (loadResidentResources() != 0) failForResources();
}

namespace {

// Once, for a change that could not be finished: it was set aside, with
// its copies, into a folder of its own.
void tellChangeKept() {
    std::string where = std::string("ITS FILES ARE KEPT IN ") + keptChangeFolder();
    for (const std::string& text : {std::string(TEXT_CHANGE_NOT_FINISHED), where}) {
        int length = static_cast<int>(text.size());
        // Each notice is centred by its own width: one 200 wide on the 320-wide screen starts at x
        // 60.
        MessagePlace place = {MESSAGE_NOTICE, (SCREEN_WIDTH - messageWidth(length)) / 2, MESSAGE_POINTER_X,
                              MESSAGE_POINTER_Y};
        showMessage(place, text.c_str());
    }
}

}  // namespace

void recoverInterruptedSaves() {
    // The copies are garbage only once no interrupted change needs them.
    int recovered = recoverLevelChange();
    // A negative result leaves the copies in place, so a later run can try the recovery again.
    if (recovered < 0) return;
    removeStaleCopies();
    if (recovered == LEVEL_CHANGE_KEPT) tellChangeKept();
}

void runSession() {
    runDemonstration();
    // Recovery must come before openLevelFile, since it may still change the files of the level
    // set.
    recoverInterruptedSaves();
    openLevelFile();
    mainMenu();
}

// A HostQuit during startUp also leads here, before openLevelFile has run, so these steps must
// accept work that was never begun.
void shutDown() {
    closeLevelFile();
    // A screen left by a closed window may have had a file open.
    dosCloseAll();
    hookKeyboard(1);
    shutdownMusic();
    setVideoMode(CARD_VGA, MODE_TEXT);
    releasePictureBands();
}

int pairpixMain(int argc, char** argv) {
    try {
        startUp(argc, argv);
        runSession();
    } catch (const HostQuit&) {
        // The host asked the program to end: leave as after the menu.
    }
    shutDown();
    return 0;
}
