// Alt+Enter in a window on an X server of its own without a window manager:
// fullscreen covers the whole display and leaving it gives the window back
// its size, and at every step the size SDL lays the picture out for is the
// size the window has on the display. Skipped where Xvfb is not installed.
#ifdef PAIRPIX_HAVE_SDL

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/sdl_fullscreen.h"
#include "sdl/x_server.h"

namespace {

constexpr int DISPLAY_WIDTH = 1280, DISPLAY_HEIGHT = 1024;

struct Sizes {
    int sdlWidth = 0, sdlHeight = 0, hostWidth = 0, hostHeight = 0;
};

std::vector<Sizes> seen;

SDL_Window* gameWindow() {
    for (Uint32 id = 1; id < 16; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    }
    return nullptr;
}

void noteSizes() {
    Sizes sizes;
    SDL_Window* window = gameWindow();
    if (window == nullptr) return;
    SDL_GetWindowSize(window, &sizes.sdlWidth, &sizes.sdlHeight);
    hostWindowSize(window, &sizes.hostWidth, &sizes.hostHeight);
    seen.push_back(sizes);
}

void pressAltEnter() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = SDL_SCANCODE_RETURN;
    event.key.keysym.sym = SDLK_RETURN;
    event.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&event);
}

int togglingProgram(int, char**) {
    hostWait(0.3);
    for (int i = 0; i < 3; i++) {
        noteSizes();
        pressAltEnter();
        hostWait(0.5);
    }
    noteSizes();
    return 0;
}

// The program runs on the window backend in a child process, which sends
// the sizes it saw and ends without the exit handlers: the X and D-Bus
// libraries SDL loads keep allocations the leak checker would report.
std::vector<Sizes> sizesSeenInAWindowOn(const std::string& display) {
    int results[2];
    if (pipe(results) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        close(results[0]);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("PAIRPIX_VIDEO", "sdl", 1);
        std::string name = "pairpix";
        char* argv[] = {name.data(), nullptr};
        int status = runHosted(1, argv, togglingProgram, createSdlBackend);
        if (status == 0 && !seen.empty()) {
            ssize_t length = static_cast<ssize_t>(seen.size() * sizeof(Sizes));
            if (write(results[1], seen.data(), static_cast<size_t>(length)) != length) status = 1;
        }
        _exit(status);
    }
    close(results[1]);
    std::vector<Sizes> sizes;
    Sizes one;
    while (child > 0 && read(results[0], &one, sizeof one) == static_cast<ssize_t>(sizeof one)) sizes.push_back(one);
    close(results[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return sizes;
}

TEST(WindowFullscreen, WithoutAWindowManagerAltEnterCoversTheDisplayAndGivesTheWindowBack) {
    std::string xvfb = findOnPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "no X server here (Xvfb is not installed; Debian: xvfb)";
    XServer server = startXServer(xvfb, "1280x1024x24");
    ASSERT_FALSE(server.display.empty()) << server.failure;
    std::vector<Sizes> sizes = sizesSeenInAWindowOn(server.display);
    stopXServer(server);
    ASSERT_EQ(sizes.size(), 4u);
    const int expected[4][2] = {{960, 720}, {DISPLAY_WIDTH, DISPLAY_HEIGHT}, {960, 720}, {DISPLAY_WIDTH, DISPLAY_HEIGHT}};
    for (size_t i = 0; i < sizes.size(); i++) {
        SCOPED_TRACE("after " + std::to_string(i) + " presses");
        EXPECT_EQ(sizes[i].hostWidth, expected[i][0]);
        EXPECT_EQ(sizes[i].hostHeight, expected[i][1]);
        EXPECT_EQ(sizes[i].sdlWidth, sizes[i].hostWidth) << "the picture is laid out for another size";
        EXPECT_EQ(sizes[i].sdlHeight, sizes[i].hostHeight);
    }
}

}  // namespace

#endif
