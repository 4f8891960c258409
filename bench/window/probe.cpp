// The window figures, measured from outside the programs through the X
// server: what an idle screen costs the host (share of a core, wake-ups a
// second), with the music off and while a song plays, and how long a click
// takes to change pixels in the window. Each
// figure of the game is printed beside the same figure of a small SDL2
// anchor program run in the same way just before it, and as a ratio to it.
//
// The runs with music play it through SDL's disk audio driver into
// /dev/null, which takes the sound at the pace of a sound card, as does the
// anchor they are set beside, an SDL2 program playing silence.
//
// Needs an X display: run it under `xvfb-run -a` (make bench does).
// Arguments: the game binary, its data directory, the anchors' directory.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "game/board.h"
#include "platform/sdl_view.h"

namespace {

constexpr double IDLE_SECONDS = 5.0;
constexpr double IDLE_SAMPLE_SECONDS = 0.1;
constexpr int CLICKS = 25;
constexpr double CLICK_TIMEOUT = 0.5;
constexpr double SETTLE_SECONDS = 0.35;
// Two frames of the game's 60 Hz refresh and its pick tone (10 ms).
constexpr double PICK_TONE_SECONDS = 0.010;

void sleepFor(double seconds) {
    timespec request{time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
    nanosleep(&request, nullptr);
}

// ---- Child programs ------------------------------------------------------------

pid_t spawn(const std::string& program, const std::string& directory, const std::vector<std::string>& settings,
            const std::string& script) {
    std::fflush(stdout);  // the child would print it again
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "w", stdout)) _exit(127);
    for (const std::string& setting : settings) putenv(strdup(setting.c_str()));
    if (!script.empty()) setenv("PAIRPIX_SCRIPT", script.c_str(), 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        sleepFor(0.01);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Processor time and context switches of one thread.
struct Usage {
    double processorSeconds = 0;
    long switches = 0;
};

long statusField(const std::string& path, const char* name) {
    std::ifstream in(path);
    std::string line;
    size_t length = std::strlen(name);
    while (std::getline(in, line)) {
        if (line.compare(0, length, name) == 0) return std::atol(line.c_str() + length + 1);
    }
    return 0;
}

// Every thread of a process now, by its id.
std::map<std::string, Usage> threadUsages(pid_t pid) {
    std::map<std::string, Usage> usages;
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = opendir(tasks.c_str());
    if (directory == nullptr) return usages;
    while (dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.') continue;
        std::string task = tasks + "/" + entry->d_name;
        Usage usage;
        std::ifstream schedstat(task + "/schedstat");
        double nanoseconds = 0;
        schedstat >> nanoseconds;
        usage.processorSeconds = nanoseconds / 1e9;
        usage.switches = statusField(task + "/status", "voluntary_ctxt_switches:") +
                         statusField(task + "/status", "nonvoluntary_ctxt_switches:");
        usages[entry->d_name] = usage;
    }
    closedir(directory);
    return usages;
}

struct IdleFigure {
    double corePercent;
    double wakeupsPerSecond;
};

// Threads come and go (the audio device's thread ends when it closes), so
// every thread is looked at often and counted from its first look (from
// nothing when it began meanwhile) to its last.
IdleFigure measureIdle(pid_t pid) {
    std::map<std::string, Usage> first = threadUsages(pid), last = first;
    double start = wallSeconds();
    while (wallSeconds() - start < IDLE_SECONDS) {
        sleepFor(IDLE_SAMPLE_SECONDS);
        for (const auto& [thread, usage] : threadUsages(pid)) {
            last[thread] = usage;
            first.try_emplace(thread, Usage{});
        }
    }
    double wall = wallSeconds() - start;
    Usage used;
    for (const auto& [thread, usage] : last) {
        used.processorSeconds += usage.processorSeconds - first[thread].processorSeconds;
        used.switches += usage.switches - first[thread].switches;
    }
    return {100.0 * used.processorSeconds / wall, double(used.switches) / wall};
}

// ---- The X side ------------------------------------------------------------------

Window findWindow(Display* display, const char* title, double timeout) {
    double start = wallSeconds();
    while (wallSeconds() - start < timeout) {
        Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(display, root, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && found == 0; ++i) {
                char* name = nullptr;
                if (XFetchName(display, children[i], &name) && name != nullptr) {
                    if (std::strcmp(name, title) == 0) found = children[i];
                    XFree(name);
                }
            }
            if (children != nullptr) XFree(children);
        }
        if (found != 0) return found;
        sleepFor(0.05);
    }
    return 0;
}

struct Area {
    int x, y, width, height;  // window pixels
};

std::vector<unsigned long> grab(Display* display, Window window, const Area& area) {
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display, window, area.x, area.y, unsigned(area.width), unsigned(area.height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}

void moveTo(Display* display, Window window, int x, int y) {
    Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, 0);
    XSync(display, False);
}

// Seconds from the release of a click until the area shows other pixels
// (a negative value when it did not change in time).
double clickLatency(Display* display, Window window, const Area& area) {
    std::vector<unsigned long> before = grab(display, window, area);
    XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    sleepFor(0.02);
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    double start = wallSeconds();
    while (wallSeconds() - start < CLICK_TIMEOUT) {
        if (grab(display, window, area) != before) return wallSeconds() - start;
    }
    return -1.0;
}

struct LatencyFigure {
    double median, worst;
    int missed;
};

// Clicks measured at (x, y), each followed by an unmeasured click at
// (resetX, resetY) when that is given (the game's second pick of another
// face, which leaves the board as it was).
LatencyFigure measureClicks(Display* display, Window window, int x, int y, const Area& area, int resetX = -1,
                            int resetY = -1) {
    std::vector<double> times;
    int missed = 0;
    for (int i = 0; i < CLICKS; ++i) {
        moveTo(display, window, x, y);
        sleepFor(SETTLE_SECONDS);
        double latency = clickLatency(display, window, area);
        if (latency < 0) ++missed;
        else times.push_back(latency);
        sleepFor(SETTLE_SECONDS);
        if (resetX < 0) continue;
        moveTo(display, window, resetX, resetY);
        sleepFor(0.05);
        clickLatency(display, window, Area{resetX, resetY, 1, 1});
        sleepFor(SETTLE_SECONDS);
    }
    if (times.empty()) return {0, 0, missed};
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back(), missed};
}

// ---- Reports -----------------------------------------------------------------------

void printIdle(const char* name, const IdleFigure& figure, const IdleFigure& anchor) {
    std::printf("idle  %-34s %6.3f%% of a core (anchor %6.3f%%)  %7.1f wake-ups/s (anchor %5.1f, +%.1f)\n",
                name, figure.corePercent, anchor.corePercent, figure.wakeupsPerSecond, anchor.wakeupsPerSecond,
                figure.wakeupsPerSecond - anchor.wakeupsPerSecond);
}

void printLatency(const char* name, const LatencyFigure& figure, const LatencyFigure& anchor) {
    double ratio = anchor.median > 0 ? figure.median / anchor.median : 0;
    std::printf("click %-34s median %5.1f ms, worst %5.1f ms, %d missed (anchor median %4.1f ms, worst %4.1f ms): "
                "ratio %.2f\n",
                name, figure.median * 1e3, figure.worst * 1e3, figure.missed, anchor.median * 1e3,
                anchor.worst * 1e3, ratio);
}

std::string writeScript(const char* name, const std::string& text) {
    std::string path = "/tmp/pairpix-probe-" + std::to_string(getpid()) + "-" + name + ".script";
    std::ofstream(path) << text;
    return path;
}

// The game from its start past the title and the demonstration to the
// menu, music switched off there; then into play when asked.
std::string gameScript(bool play) {
    std::string text = "wait 1500\nkey space\nwait 1500\nkey space\nwait 800\nkey f1\n";
    if (play) text += "wait 500\nkey enter\n";
    return text;
}

// The game to the menu with the title song still playing.
std::string menuWithMusicScript() { return "wait 1500\nkey space\nwait 1500\nkey space\n"; }

// The level file's first level made one pair of the first face side by side
// at columns 5 and 6 of row 3, so that two clicks clear it.
constexpr int PAIR_COLUMN = 5, PAIR_ROW = 3;
constexpr int LEVEL_LAYOUT_OFFSET = 2 + 12;  // past the count and the record's numbers
constexpr int BOARD_BYTES = 98;

bool makeFirstLevelOnePair(const std::string& folder) {
    std::string path = folder + "/RESOURCE.LVL";
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file) return false;
    char layout[BOARD_BYTES];
    std::memset(layout, 0xFF, sizeof layout);
    layout[PAIR_COLUMN * BOARD_ROWS + PAIR_ROW] = 0;
    layout[(PAIR_COLUMN + 1) * BOARD_ROWS + PAIR_ROW] = 0;
    file.seekp(LEVEL_LAYOUT_OFFSET);
    file.write(layout, sizeof layout);
    return bool(file);
}

// Into play (level 1 keeps the title song), the pair cleared, the bonus
// counted: the level's picture stays in the viewer until a key.
std::string viewerWithMusicScript() {
    auto click = [](int column) {
        int x = BOARD_LEFT + CELL_WIDTH * column + CELL_WIDTH / 2, y = BOARD_TOP + CELL_HEIGHT * PAIR_ROW + CELL_HEIGHT / 2;
        return "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
    };
    return menuWithMusicScript() + "wait 1500\nkey enter\nwait 3000\n" + click(PAIR_COLUMN) + "wait 400\n" +
           click(PAIR_COLUMN + 1);
}

// The area of a board cell's top rows, clear of the pointer at its middle.
Area cellTopArea(int column, int row, int* clickX, int* clickY) {
    PictureRect rect = pictureRectForWindow(960, 720);
    int left = BOARD_LEFT + CELL_WIDTH * column, top = BOARD_TOP + CELL_HEIGHT * row;
    ScreenPoint corner = screenPixelToWindow(rect, left + 1, top);
    ScreenPoint end = screenPixelToWindow(rect, left + CELL_WIDTH - 1, top + 8);
    ScreenPoint middle = screenPixelToWindow(rect, left + CELL_WIDTH / 2, top + CELL_HEIGHT / 2);
    *clickX = middle.x;
    *clickY = middle.y;
    return {corner.x, corner.y, end.x - corner.x, end.y - corner.y};
}

std::string copyOfData(const std::string& data, const char* name) {
    std::string copy = (std::filesystem::temp_directory_path() /
                        ("pairpix-probe-" + std::to_string(getpid()) + "-" + name))
                           .string();
    std::filesystem::copy(data, copy, std::filesystem::copy_options::recursive);
    return copy;
}

// The idle menu and picture viewer while the title song plays, beside an
// SDL2 window playing silence on the same audio driver.
void measureWithMusic(Display* display, const std::string& game, const std::string& data,
                      const std::string& anchors) {
    std::vector<std::string> sound = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"};
    pid_t anchor = spawn(anchors + "/anchor_play_silence", "", sound, "");
    findWindow(display, "anchor-play-silence", 5.0);
    sleepFor(1.0);
    IdleFigure silence = measureIdle(anchor);
    stop(anchor);

    std::string menuCopy = copyOfData(data, "menu-music");
    std::string menuScript = writeScript("menu-music", menuWithMusicScript());
    pid_t menu = spawn(game, menuCopy, sound, menuScript);
    findWindow(display, "pairpix", 5.0);
    sleepFor(5.0);  // the menu from 3 s; the title song plays for over a minute
    printIdle("menu, a song playing", measureIdle(menu), silence);
    stop(menu);

    std::string viewerCopy = copyOfData(data, "viewer-music");
    std::string viewerScript = writeScript("viewer-music", viewerWithMusicScript());
    if (makeFirstLevelOnePair(viewerCopy)) {
        pid_t viewer = spawn(game, viewerCopy, sound, viewerScript);
        findWindow(display, "pairpix", 5.0);
        sleepFor(14.0);  // the pair goes at 9 s, the bonus is counted, the picture comes
        printIdle("picture viewer, a song playing", measureIdle(viewer), silence);
        stop(viewer);
    } else {
        std::printf("window probe: cannot change the level file in %s\n", viewerCopy.c_str());
    }
    for (const std::string& path : {menuScript, viewerScript}) std::remove(path.c_str());
    for (const std::string& path : {menuCopy, viewerCopy}) std::filesystem::remove_all(path);
}

int run(const std::string& game, const std::string& data, const std::string& anchors) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::printf("window probe: no X display (run under xvfb-run -a)\n");
        return 0;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::printf("window probe: the X server has no XTest extension\n");
        return 0;
    }
    std::vector<std::string> quiet = {"SDL_AUDIODRIVER=dummy"};
    // The game runs on a copy of the data, which it may write to.
    std::string copy = (std::filesystem::temp_directory_path() / ("pairpix-probe-" + std::to_string(getpid())))
                           .string();
    std::filesystem::copy(data, copy, std::filesystem::copy_options::recursive);

    pid_t anchor = spawn(anchors + "/anchor_wait_events", "", quiet, "");
    findWindow(display, "anchor-wait-events", 5.0);
    sleepFor(1.0);
    IdleFigure idleAnchor = measureIdle(anchor);
    stop(anchor);

    measureWithMusic(display, game, data, anchors);

    std::string menuScript = writeScript("menu", gameScript(false));
    pid_t menu = spawn(game, copy, quiet, menuScript);
    findWindow(display, "pairpix", 5.0);
    // The music stops at 3.8 s; the audio device closes once it has been
    // silent for 2 s (the song's last notes ring on a while).
    sleepFor(9.0);
    printIdle("menu (music off)", measureIdle(menu), idleAnchor);
    stop(menu);

    std::string playScript = writeScript("play", gameScript(true));
    pid_t play = spawn(game, copy, quiet, playScript);
    Window playWindow = findWindow(display, "pairpix", 5.0);
    sleepFor(7.0);
    printIdle("play, pointer still (countdown runs)", measureIdle(play), idleAnchor);

    pid_t clickAnchor = spawn(anchors + "/anchor_present_on_click", "", quiet, "");
    Window anchorWindow = findWindow(display, "anchor-present-on-click", 5.0);
    sleepFor(0.5);
    LatencyFigure latencyAnchor = measureClicks(display, anchorWindow, 480, 360, Area{400, 300, 40, 40});
    stop(clickAnchor);

    int x = 0, y = 0, resetX = 0, resetY = 0;
    Area area = cellTopArea(2, 1, &x, &y);
    cellTopArea(3, 1, &resetX, &resetY);
    XRaiseWindow(display, playWindow);
    XSync(display, False);
    LatencyFigure latency = measureClicks(display, playWindow, x, y, area, resetX, resetY);
    printLatency("tile in play", latency, latencyAnchor);
    std::printf("      (the game sounds its %.0f ms pick tone before the tile moves: median less the tone "
                "%.1f ms)\n",
                PICK_TONE_SECONDS * 1e3, (latency.median - PICK_TONE_SECONDS) * 1e3);
    stop(play);
    std::remove(menuScript.c_str());
    std::remove(playScript.c_str());
    std::filesystem::remove_all(copy);
    XCloseDisplay(display);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string build = PAIRPIX_BUILD_DIR;
    std::string game = argc > 1 ? argv[1] : build + "/pairpix";
    std::string data = argc > 2 ? argv[2] : build + "/data";
    std::string anchors = argc > 3 ? argv[3] : build + "/bench";
    return run(game, data, anchors);
}
