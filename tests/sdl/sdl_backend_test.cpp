// The window backend end to end: the game binary runs in an SDL window on
// an off-screen video driver, driven by an input script, and ends; and the
// picture geometry the backend uses for drawing and for the mouse.

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/host.h"
#include "platform/sdl_view.h"
#include "platform/window_shell.h"
#include "sdl/run_program.h"

namespace {

// "offscreen" renders without any display; older SDL builds lack it, and
// then "dummy" is the driver that still opens a window.
std::string videoDriverForTests() {
    void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (sdl == nullptr) return "dummy";
    using CountFunction = int (*)();
    using NameFunction = const char* (*)(int);
    auto count = reinterpret_cast<CountFunction>(dlsym(sdl, "SDL_GetNumVideoDrivers"));
    auto name = reinterpret_cast<NameFunction>(dlsym(sdl, "SDL_GetVideoDriver"));
    std::string driver = "dummy";
    if (count != nullptr && name != nullptr) {
        for (int i = 0; i < count(); ++i) {
            const char* candidate = name(i);
            if (candidate != nullptr && std::string(candidate) == "offscreen") driver = "offscreen";
        }
    }
    dlclose(sdl);
    return driver;
}

class WindowBackendRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "pairpix-sdl-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    // Runs the game in its own directory (empty unless filled) with the
    // script, in a window.
    ProgramResult runGame(const std::string& script, double timeoutSeconds) {
        std::filesystem::path scriptPath = directory / "input.script";
        std::ofstream(scriptPath) << script;
        std::string driver = videoDriverForTests();
        EnvironmentSettings environment = {
            {"PAIRPIX_VIDEO", "sdl"},
            {"SDL_VIDEODRIVER", driver},
            {"SDL_AUDIODRIVER", "dummy"},
            {"PAIRPIX_SCRIPT", scriptPath.string()},
            // The game's directory is its player's folder and data set: the
            // game plays there as it is.
            {"PAIRPIX_HOME", gameDirectory().string()},
            {"PAIRPIX_DATA", gameDirectory().string()},
        };
        // The off-screen driver loads the system's EGL library and unloads it
        // at exit with its allocations still held; the leak checker reports
        // those (in an unloaded module) and would change the exit status.
        if (driver == "offscreen") environment.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
        return runProgram(PAIRPIX_BIN, {}, environment, gameDirectory().string(), timeoutSeconds);
    }

    std::filesystem::path gameDirectory() {
        std::filesystem::path path = directory / "game";
        std::filesystem::create_directories(path);
        return path;
    }

    std::filesystem::path directory;
};

std::string describe(const ProgramResult& result) {
    return "status " + std::to_string(result.status) + ", signal " + std::to_string(result.signal) +
           (result.timedOut ? ", timed out" : "") + "\nstdout: " + result.output + "\nstderr: " + result.errors;
}

// Without "RESOURCE.Z" start-up fails after the title sequence. The keys get
// the title past its wait; the quit at the end only stops a run that hangs.
TEST_F(WindowBackendRun, EmptyDirectoryEndsWithTheResourceMessage) {
    const std::string script =
        "wait 1500\nkey space\nwait 1500\nkey space\nwait 1500\nkey esc\nwait 20000\nquit\n";
    ProgramResult result = runGame(script, 90);
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut) << describe(result);
    EXPECT_TRUE(result.exited) << describe(result);
    EXPECT_EQ(result.status, 1) << describe(result);
    EXPECT_NE(result.output.find("Not enough file or *.Z file error....."), std::string::npos) << describe(result);
    EXPECT_LT(result.seconds, 20.0) << "the quit backstop ended the run\n" << describe(result);
}

// A quit (as closing the window) ends the program through its shutdown
// while a screen is up, soon after it is asked for. Needs the generated
// game data: without "RESOURCE.Z" start-up ends before any screen.
TEST_F(WindowBackendRun, QuitEndsTheProgramFromARunningScreen) {
    std::filesystem::path data = std::filesystem::path(PAIRPIX_BUILD_DIR) / "data";
    if (!std::filesystem::exists(data / "RESOURCE.Z")) GTEST_SKIP() << "no generated game data in " << data;
    std::filesystem::copy(data, gameDirectory(), std::filesystem::copy_options::recursive);
    ProgramResult result = runGame("wait 3000\nquit\n", 60);
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut) << describe(result);
    EXPECT_TRUE(result.exited) << describe(result);
    EXPECT_EQ(result.status, 0) << describe(result);
    EXPECT_GT(result.seconds, 2.9) << "ended before the quit\n" << describe(result);
    EXPECT_LT(result.seconds, 10.0) << describe(result);
}

// Without a display the game does not run unseen on an invisible video
// driver: it says so and how to run headless, and ends at once; an unknown
// PAIRPIX_VIDEO is refused with the values it takes. Nothing of the game's
// data is needed to get there.
TEST_F(WindowBackendRun, NoDisplayAndUnknownVideoEndAtOnceWithTheirReason) {
    const struct {
        const char* video;
        int status;
        std::vector<std::string> said;
    } cases[] = {
        {"", 1, {"cannot open a window", "PAIRPIX_VIDEO=headless"}},
        {"sdl", 1, {"cannot open a window", "PAIRPIX_VIDEO=headless"}},
        {"foo", 2, {"PAIRPIX_VIDEO=foo is not known", "sdl", "headless"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.video);
        EnvironmentSettings environment = {
            {"PAIRPIX_VIDEO", c.video}, {"DISPLAY", ""},         {"WAYLAND_DISPLAY", ""},
            {"SDL_VIDEODRIVER", ""},    {"SDL_AUDIODRIVER", "dummy"}, {"PAIRPIX_HOME", gameDirectory().string()},
            {"PAIRPIX_DATA", gameDirectory().string()},
            // The off-screen driver's EGL library, loaded on the way, is
            // unloaded with its allocations still held.
            {"ASAN_OPTIONS", "detect_leaks=0"},
        };
        ProgramResult result = runProgram(PAIRPIX_BIN, {}, environment, gameDirectory().string(), 30);
        ASSERT_TRUE(result.exited) << describe(result);
        EXPECT_EQ(result.status, c.status) << describe(result);
        for (const std::string& words : c.said) {
            EXPECT_NE(result.errors.find(words), std::string::npos) << words << "\n" << describe(result);
        }
        EXPECT_LT(result.seconds, 10.0) << describe(result);
    }
}

// ---- Geometry ------------------------------------------------------------------

// The window in this process on the dummy driver: a file dropped on it
// waits for the game, and a title the game sets is the window's after the
// next pump.
TEST(WindowShell, ADroppedFileReachesTheGameAndTheGamesTitleTheWindow) {
#ifdef PAIRPIX_HAVE_SDL
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    HostBackend* backend = createSdlBackend();
    if (backend == nullptr) GTEST_SKIP() << "no window on the dummy driver: " << SDL_GetError();
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 64 && window == nullptr; id++) window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), windowTitle().c_str());

    SDL_Event drop{};
    drop.type = SDL_DROPFILE;
    drop.drop.file = SDL_strdup("/home/ada/Kitchen levels.pairpix");
    ASSERT_EQ(SDL_PushEvent(&drop), 1);
    setWindowTitle("Kitchen - pairpix");
    backend->wait(0.05);
    backend->pump();
    EXPECT_TRUE(droppedFileWaiting());
    EXPECT_EQ(takeDroppedFile(), "/home/ada/Kitchen levels.pairpix");
    EXPECT_FALSE(droppedFileWaiting());
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Kitchen - pairpix");
    delete backend;
    setWindowTitle("pairpix");
#else
    GTEST_SKIP() << "built without the window backend";
#endif
}

TEST(PictureGeometry, LargestCentredFourByThreeRectangle) {
    struct Case {
        int windowWidth, windowHeight;
        PictureRect expected;
    };
    const Case cases[] = {
        {960, 720, {0, 0, 960, 720}},     {1920, 1080, {240, 0, 1440, 1080}},
        {800, 800, {0, 100, 800, 600}},   {1000, 720, {20, 0, 960, 720}},
        {320, 200, {27, 0, 266, 200}},    {0, 0, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        PictureRect rect = pictureRectForWindow(c.windowWidth, c.windowHeight);
        SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight));
        EXPECT_EQ(rect.x, c.expected.x);
        EXPECT_EQ(rect.y, c.expected.y);
        EXPECT_EQ(rect.width, c.expected.width);
        EXPECT_EQ(rect.height, c.expected.height);
    }
}

TEST(PictureGeometry, WholeScaleFactorsLeaveOnlyTheLastStepSmoothed) {
    EXPECT_EQ(wholeScaleFactor(960, 320), 3);
    EXPECT_EQ(wholeScaleFactor(720, 200), 3);
    EXPECT_EQ(wholeScaleFactor(1440, 640), 2);
    EXPECT_EQ(wholeScaleFactor(1080, 480), 2);
    EXPECT_EQ(wholeScaleFactor(200, 320), 1);  // smaller than the screen
    EXPECT_EQ(wholeScaleFactor(100, 0), 1);
}

// The pointer the game puts on a pixel must read back as that pixel, or the
// keyboard cursor and the mouse would disagree.
TEST(PictureGeometry, WarpedPointerMapsBackToTheSamePixel) {
    const int windows[][2] = {{960, 720}, {1000, 701}, {1366, 768}, {321, 241}, {3840, 2160}, {640, 1000}};
    for (const auto& window : windows) {
        PictureRect rect = pictureRectForWindow(window[0], window[1]);
        SCOPED_TRACE(std::to_string(window[0]) + "x" + std::to_string(window[1]));
        int mismatches = 0;
        for (int y = 0; y < VIEW_SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < VIEW_SCREEN_WIDTH; ++x) {
                ScreenPoint point = screenPixelToWindow(rect, x, y);
                ScreenPoint back = windowPointToScreen(rect, point.x, point.y);
                if (back.x != x || back.y != y) ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(PictureGeometry, PointsOnTheBorderClampToTheScreenEdge) {
    PictureRect rect = pictureRectForWindow(1920, 1080);  // bars left and right
    struct Case {
        int x, y, screenX, screenY;
    };
    const Case cases[] = {
        {0, 0, 0, 0},          {100, 540, 0, 100},     {1919, 1079, 319, 199}, {-50, -50, 0, 0},
        {1700, 2000, 319, 199}, {240, 0, 0, 0},        {1679, 1079, 319, 199}, {960, 540, 160, 100},
    };
    for (const Case& c : cases) {
        ScreenPoint point = windowPointToScreen(rect, c.x, c.y);
        EXPECT_EQ(point.x, c.screenX) << c.x << "," << c.y;
        EXPECT_EQ(point.y, c.screenY) << c.x << "," << c.y;
    }
}

}  // namespace
