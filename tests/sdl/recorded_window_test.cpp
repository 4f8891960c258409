// A session played in the window, recorded, and played back headless. The
// program runs in this process on the window backend (SDL's dummy video
// driver); a player in front of the backend puts SDL events into SDL's
// queue, so they come in the way a real keyboard and mouse deliver them. The
// session wins a one-level game, leaves its picture with a game pad's
// button, types a name into the score table, leaves the finished table,
// creates a level in the level manager, then closes the window. The recording, played headless in a fresh copy of the same files,
// leaves the same score table and level file.
#ifdef PAIRPIX_HAVE_SDL

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/level_file.h"
#include "levels/level_manager.h"
#include "platform/host.h"
#include "platform/sdl_view.h"
#include "sdl/run_program.h"
#include "shell/high_scores.h"
#include "shell/main_menu.h"
#include "shell/startup.h"

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// ---- The files the session starts from ------------------------------------------

// Level 1 of the file: one pair of the first face side by side, 10 units of
// time, no power-ups.
constexpr int PAIR_COLUMN = 5, PAIR_ROW = 3;

std::vector<uint8_t> oneLevelFile() {
    LevelRecord record{};
    record.number = 1;
    record.timeLimit = 10;
    std::memset(record.layout, EMPTY, BOARD_CELLS);
    record.layout[cellIndex(PAIR_COLUMN, PAIR_ROW)] = 0;
    record.layout[cellIndex(PAIR_COLUMN + 1, PAIR_ROW)] = 0;
    std::memcpy(record.password, "WIND", LEVEL_PASSWORD_LENGTH);
    std::vector<uint8_t> bytes = {1, 0};
    uint8_t encoded[LEVEL_RECORD_SIZE];
    encodeLevelRecord(record, encoded);
    bytes.insert(bytes.end(), encoded, encoded + LEVEL_RECORD_SIZE);
    return bytes;
}

// A score table of empty entries: any score takes the first place.
std::vector<uint8_t> emptyScoreTable() {
    std::vector<uint8_t> bytes(HIGH_SCORE_FILE_SIZE, 0);
    std::memset(bytes.data(), 0xFF, 4 * HIGH_SCORE_COUNT);
    return bytes;
}

void prepareFolder(const fs::path& folder) {
    fs::path data = PAIRPIX_DATA_DIR;
    fs::create_directories(folder);
    fs::copy(data, folder, fs::copy_options::recursive);
    writeBytes(folder / "RESOURCE.LVL", oneLevelFile());
    writeBytes(folder / "RESOURCE.HI", emptyScoreTable());
}

// ---- The player in front of the window -------------------------------------------

SDL_Window* gameWindow() {
    for (Uint32 id = 1; id < 16; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    }
    return nullptr;
}

ScreenPoint windowPoint(int x, int y) {
    int width = 960, height = 720;
    if (SDL_Window* window = gameWindow()) SDL_GetWindowSize(window, &width, &height);
    return screenPixelToWindow(pictureRectForWindow(width, height), x, y);
}

void pushEvent(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// A key as the keyboard gives it: down, the text it types (if any), up.
void pressKey(SDL_Scancode scancode, SDL_Keycode keycode, const char* text = nullptr) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    pushEvent(event);
    if (text) {
        SDL_Event typed{};
        typed.type = SDL_TEXTINPUT;
        std::strncpy(typed.text.text, text, sizeof typed.text.text - 1);
        pushEvent(typed);
    }
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    pushEvent(event);
}

void typeLetter(char letter) {
    char text[2] = {letter, 0};
    pressKey(SDL_Scancode(SDL_SCANCODE_A + (letter - 'a')), SDL_Keycode(letter), text);
}

// A move onto screen pixel (x, y), a press and a release of the left button.
void clickAt(int x, int y) {
    ScreenPoint point = windowPoint(x, y);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = point.x;
    event.motion.y = point.y;
    pushEvent(event);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event button{};
        button.type = type;
        button.button.button = SDL_BUTTON_LEFT;
        button.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        button.button.clicks = 1;
        button.button.x = point.x;
        button.button.y = point.y;
        pushEvent(button);
    }
}

void clickCell(int column, int row) {
    int x = 0, y = 0;
    pointerSpot(cellIndex(column, row), &x, &y);
    clickAt(x, y);
}

// A game pad's button pressed and let go.
void pressPadButton(SDL_GameControllerButton which) {
    for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
        SDL_Event event{};
        event.type = type;
        event.cbutton.button = Uint8(which);
        event.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        pushEvent(event);
    }
}

void closeWindow() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    pushEvent(event);
}

bool boardCleared() {
    for (int cell = 0; cell < BOARD_CELLS; ++cell) {
        if (board.cells[cell] != EMPTY) return false;
    }
    return true;
}

// One thing the player does: once `ready` has held for `pause` seconds
// since the previous step.
struct Step {
    const char* what;
    double pause;
    std::function<bool()> ready;
    std::function<void()> act;
};

bool always() { return true; }

// The play loop has the level of the file: its pair and nothing else.
bool levelLoaded() {
    if (gameState.inPlay != 1) return false;
    for (int cell = 0; cell < BOARD_CELLS; ++cell) {
        bool pairCell = cell == cellIndex(PAIR_COLUMN, PAIR_ROW) || cell == cellIndex(PAIR_COLUMN + 1, PAIR_ROW);
        if (board.cells[cell] != (pairCell ? 0 : EMPTY)) return false;
    }
    return true;
}

// The session. Each step waits for the screen it acts on where the game
// shows it in its state, and otherwise leaves the screen time to come up;
// the board's two clicks come early in the level's first unit of time, so
// that the time left (and with it the score) is the same when played back
// even though the window took longer than the headless run to bring the
// level up.
std::vector<Step> sessionSteps() {
    int menuX = MENU_SPOT_X;
    return {
        {"title", 3.0, always, [] { pressKey(SDL_SCANCODE_SPACE, SDLK_SPACE, " "); }},
        {"demonstration", 2.0, always, [] { pressKey(SDL_SCANCODE_SPACE, SDLK_SPACE, " "); }},
        {"play game", 2.0, always, [menuX] { clickAt(menuX, menuSpotY(MENU_PLAY)); }},
        {"first tile", 0.1, levelLoaded, [] { clickCell(PAIR_COLUMN, PAIR_ROW); }},
        {"second tile", 0.15, always, [] { clickCell(PAIR_COLUMN + 1, PAIR_ROW); }},
        {"picture", 1.5, [] { return boardCleared() && gameState.timeLeft == 0; },
         [] { pressPadButton(SDL_CONTROLLER_BUTTON_A); }},
        // The table read from the file, the new score placed first.
        // (The name field drops keys typed while it echoes one.)
        {"name", 1.0, [] { return highScores.scores[0] > 0 && highScores.scores[1] < 0; },
         [] { typeLetter('r'); }},
        {"name e", 0.4, always, [] { typeLetter('e'); }},
        {"name c", 0.4, always, [] { typeLetter('c'); }},
        {"enter", 0.4, always, [] { pressKey(SDL_SCANCODE_RETURN, SDLK_RETURN); }},
        // The finished table stays until a key.
        {"table", 1.5, always, [] { pressKey(SDL_SCANCODE_SPACE, SDLK_SPACE, " "); }},
        {"level editor", 2.5, [] { return gameState.inPlay == 0; },
         [menuX] { clickAt(menuX, menuSpotY(MENU_LEVELS)); }},
        {"create", 2.0, always,
         [] {
             int x = 0, y = 0;
             managerSelectionPoint(MANAGER_CREATE, &x, &y);
             clickAt(x, y);
         }},
        {"yes", 1.0, always, [] { typeLetter('y'); }},
        {"no new picture", 1.5, always, [] { typeLetter('n'); }},
        {"close", 2.0, always, closeWindow},
    };
}

// A step whose screen has not come this long after the previous one is not
// waited for any more.
constexpr double GIVE_UP_SECONDS = 30.0;

// The window backend with the player in front of its pump.
class PlayerInFront final : public HostBackend {
public:
    explicit PlayerInFront(HostBackend* window) : inner(window), steps(sessionSteps()) {}
    ~PlayerInFront() override { delete inner; }

    double now() override { return inner->now(); }
    double startTimeOfDay() override { return inner->startTimeOfDay(); }
    double gameTime() override { return inner->gameTime(); }
    void pump() override {
        takeStep();
        inner->pump();
    }
    void idle() override {
        takeStep();
        inner->idle();
    }
    void wait(double seconds) override {
        takeStep();
        inner->wait(seconds);
    }
    void warpPointer(int x, int y) override { inner->warpPointer(x, y); }
    uint32_t randomSeed() override { return inner->randomSeed(); }
    bool hasAudio() override { return inner->hasAudio(); }
    void lockAudio() override { inner->lockAudio(); }
    void unlockAudio() override { inner->unlockAudio(); }

    static std::vector<std::string> stepsTaken;

private:
    void takeStep() {
        if (next >= steps.size()) return;
        const Step& step = steps[next];
        if (now() - lastStep > GIVE_UP_SECONDS) {
            // The screen never came: the window is closed to end the run.
            closeWindow();
            next = steps.size();
            return;
        }
        if (!step.ready()) {
            readySince = -1;
            return;
        }
        if (readySince < 0) readySince = now();
        if (now() - readySince < step.pause) return;
        step.act();
        stepsTaken.push_back(step.what);
        lastStep = now();
        readySince = -1;
        ++next;
    }

    HostBackend* inner;
    std::vector<Step> steps;
    size_t next = 0;
    double lastStep = 0;
    double readySince = -1;  // when the next step's screen was first seen
};

std::vector<std::string> PlayerInFront::stepsTaken;

HostBackend* makeWindowWithPlayer() {
    HostBackend* window = createSdlBackend();
    return window ? new PlayerInFront(window) : nullptr;
}

class RecordedWindowSession : public ScratchFolderTest {
protected:
    void SetUp() override {
        if (!fs::exists(fs::path(PAIRPIX_DATA_DIR) / "RESOURCE.Z")) GTEST_SKIP() << "no generated game data";
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix-window-record-"));
    }
    void TearDown() override { leaveScratchFolder(); }

    // The session in the window, in its own folder, recorded; its status.
    int playInWindow(const fs::path& recording) {
        prepareFolder(folder / "window");
        fs::current_path(folder / "window");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("PAIRPIX_VIDEO", "sdl", 1);
        setenv("PAIRPIX_RECORD", recording.c_str(), 1);
        unsetenv("PAIRPIX_SCRIPT");
        std::string program = "pairpix";
        char* argv[] = {program.data(), nullptr};
        testing::internal::CaptureStdout();
        int status = runHosted(1, argv, pairpixMain, makeWindowWithPlayer);
        testing::internal::GetCapturedStdout();
        unsetenv("PAIRPIX_RECORD");
        unsetenv("PAIRPIX_VIDEO");
        fs::current_path(folder);
        return status;
    }
};

TEST_F(RecordedWindowSession, PlaysBackHeadlessToTheSameScoreTableAndLevelFile) {
    fs::path recording = folder / "window.script";
    ASSERT_EQ(playInWindow(recording), 0);
    std::vector<std::string> expectedSteps;
    for (const Step& step : sessionSteps()) expectedSteps.push_back(step.what);
    ASSERT_EQ(PlayerInFront::stepsTaken, expectedSteps)
        << "the session did not get through; it recorded\n" << readText(recording);

    // What the window session left: a score with the name, and a new level.
    fs::path window = folder / "window";
    std::vector<uint8_t> scores = readBytes(window / "RESOURCE.HI");
    ASSERT_EQ(scores.size(), size_t(HIGH_SCORE_FILE_SIZE));
    HighScoreTable table{};
    decodeHighScores(scores.data(), HIGH_SCORE_FILE_SIZE, &table);
    EXPECT_GT(table.scores[0], 0);
    EXPECT_EQ(std::string(table.names[0], 3), "rec");
    std::vector<uint8_t> levels = readBytes(window / "RESOURCE.LVL");
    ASSERT_GE(levels.size(), 2u);
    EXPECT_EQ(levels[0], 2) << "no level was created";

    prepareFolder(folder / "headless");
    ProgramResult played = runProgram(PAIRPIX_BIN, {},
                                      {{"PAIRPIX_VIDEO", "headless"},
                                       {"PAIRPIX_SCRIPT", recording.string()},
                                       {"PAIRPIX_TIME_LIMIT", "600"}},
                                      (folder / "headless").string(), 120.0);
    ASSERT_TRUE(played.started);
    EXPECT_FALSE(played.timedOut);
    EXPECT_TRUE(played.exited) << played.errors;
    EXPECT_EQ(played.status, 0) << played.errors;
    EXPECT_TRUE(readBytes(folder / "headless" / "RESOURCE.HI") == scores) << "the score table differs";
    EXPECT_TRUE(readBytes(folder / "headless" / "RESOURCE.LVL") == levels) << "the level file differs";
}

}  // namespace

#endif  // PAIRPIX_HAVE_SDL
