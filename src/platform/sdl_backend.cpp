// The window backend: an SDL2 window showing the display at a 4:3 picture,
// host keyboard and mouse turned into PC keys and mouse driver input, and
// the audio stream played at a fixed short latency behind the host clock.

#include <SDL.h>

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio.h"
#include "display.h"
#include "gamepad.h"
#include "host.h"
#include "image_file.h"
#include "keyboard.h"
#include "mouse.h"
#include "script.h"
#include "sdl_fullscreen.h"
#include "sdl_gamepad.h"
#include "sdl_view.h"
#include "sdl_web.h"
#include "sdl_window_icon.h"
#include "wake.h"
#include "window_shell.h"

namespace {

constexpr int WINDOW_WIDTH = 960;
constexpr int WINDOW_HEIGHT = 720;

// Sample s of the stream plays host time s / AUDIO_RATE; the callback renders
// the samples of AUDIO_LATENCY ago, so that every speaker change of that
// stretch is already logged. Drift between the sound card's clock and the
// host clock is corrected by a jump when it grows beyond these limits (the
// limit ahead keeps the buffer's end safely in the past).
constexpr int AUDIO_BUFFER_SAMPLES = 512;
constexpr double AUDIO_LATENCY = 0.030;
// In the browser the buffers are filled on the page's one thread, between
// the game's steps: larger ones, fewer calls, played further behind.
constexpr int WEB_AUDIO_BUFFER_SAMPLES = 2048;
constexpr double WEB_AUDIO_LATENCY = 0.080;
constexpr double AUDIO_MAX_BEHIND = 0.020;
constexpr double AUDIO_MAX_AHEAD = 0.015;
// Silence this long with nothing due to sound closes the audio device.
constexpr double SILENCE_BEFORE_CLOSING = 2.0;

// SDL waits for events in whole milliseconds; the rest of a wait shorter
// than that is slept, where the wait must end on time (the game's own
// waits). A loop that only polls wakes at the first whole millisecond past
// its moment instead, which spares the host a second wake-up.
constexpr double SHORTEST_EVENT_WAIT = 0.001;
// The longest single wait for events (they wake it at once anyway).
constexpr int LONGEST_EVENT_WAIT_MS = 1000;
// Host events are fetched at most this often (polls come in bursts).
constexpr double EVENT_PUMP_INTERVAL = 0.0005;
// The display is compared with what was shown at most this often.
constexpr double DISPLAY_CHECK_INTERVAL = 0.001;
// Waits shorter than this are never shortened by time owed (see SdlBackend::wait).
constexpr double SHORTEST_REPAID_WAIT = 0.001;
// The most host time the waits make up for (see SdlBackend::wait).
constexpr double LONGEST_TIME_OWED = 0.1;
constexpr int MINIMUM_WINDOW_WIDTH = 320;
constexpr int MINIMUM_WINDOW_HEIGHT = 200;

void sleepSeconds(double seconds) {
    if (seconds <= 0) return;
    timespec request;
    request.tv_sec = time_t(seconds);
    request.tv_nsec = long((seconds - double(request.tv_sec)) * 1e9);
    while (nanosleep(&request, &request) != 0) {
    }
}

double localTimeOfDay() {
    timespec wall;
    clock_gettime(CLOCK_REALTIME, &wall);
    tm local;
    localtime_r(&wall.tv_sec, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + wall.tv_nsec / 1e9;
}

// ---- Keys ------------------------------------------------------------------

struct KeyModifiers {
    bool shift, ctrl, alt;
};

// Alt Gr (reported as Mode, or as Ctrl together with Alt) types characters
// and is left to text input.
KeyModifiers keyModifiers(Uint16 mod) {
    bool altGr = (mod & KMOD_MODE) || ((mod & KMOD_CTRL) && (mod & KMOD_ALT));
    KeyModifiers result;
    result.shift = (mod & KMOD_SHIFT) != 0;
    result.ctrl = (mod & KMOD_CTRL) && !altGr;
    result.alt = (mod & KMOD_ALT) && !altGr;
    return result;
}

// F1..F12 as the BIOS codes them, plain and with Shift, Ctrl or Alt.
uint8_t functionKeyScanCode(int index, const KeyModifiers& mods) {
    if (index < 10) {
        if (mods.alt) return uint8_t(0x68 + index);
        if (mods.ctrl) return uint8_t(0x5E + index);
        if (mods.shift) return uint8_t(0x54 + index);
        return uint8_t(SCAN_F1 + index);
    }
    int offset = index - 10;
    if (mods.alt) return uint8_t(0x8B + offset);
    if (mods.ctrl) return uint8_t(0x89 + offset);
    if (mods.shift) return uint8_t(0x87 + offset);
    return uint8_t(SCAN_F11 + offset);
}

int functionKeyIndex(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return code - SDL_SCANCODE_F1;
    return -1;
}

// The cursor block and the keypad with Num Lock off; 0 for other keys.
uint8_t navigationScanCode(SDL_Scancode code, bool numLock) {
    switch (code) {
    case SDL_SCANCODE_UP: return SCAN_UP;
    case SDL_SCANCODE_DOWN: return SCAN_DOWN;
    case SDL_SCANCODE_LEFT: return SCAN_LEFT;
    case SDL_SCANCODE_RIGHT: return SCAN_RIGHT;
    case SDL_SCANCODE_HOME: return SCAN_HOME;
    case SDL_SCANCODE_END: return SCAN_END;
    case SDL_SCANCODE_PAGEUP: return SCAN_PAGEUP;
    case SDL_SCANCODE_PAGEDOWN: return SCAN_PAGEDOWN;
    case SDL_SCANCODE_INSERT: return SCAN_INSERT;
    case SDL_SCANCODE_DELETE: return SCAN_DELETE;
    default: break;
    }
    if (numLock) return 0;
    switch (code) {
    case SDL_SCANCODE_KP_8: return SCAN_UP;
    case SDL_SCANCODE_KP_2: return SCAN_DOWN;
    case SDL_SCANCODE_KP_4: return SCAN_LEFT;
    case SDL_SCANCODE_KP_6: return SCAN_RIGHT;
    case SDL_SCANCODE_KP_7: return SCAN_HOME;
    case SDL_SCANCODE_KP_1: return SCAN_END;
    case SDL_SCANCODE_KP_9: return SCAN_PAGEUP;
    case SDL_SCANCODE_KP_3: return SCAN_PAGEDOWN;
    case SDL_SCANCODE_KP_0: return SCAN_INSERT;
    case SDL_SCANCODE_KP_PERIOD: return SCAN_DELETE;
    default: return 0;
    }
}

// The BIOS gives Ctrl with some cursor keys codes of their own.
uint8_t ctrlNavigationScanCode(uint8_t scan) {
    switch (scan) {
    case SCAN_LEFT: return 0x73;
    case SCAN_RIGHT: return 0x74;
    case SCAN_END: return 0x75;
    case SCAN_PAGEDOWN: return 0x76;
    case SCAN_HOME: return 0x77;
    case SCAN_PAGEUP: return 0x84;
    default: return scan;
    }
}

// The letter a key types in the host layout, or where the key sits on a US
// keyboard when the layout's letter is not a Latin one; 0 for other keys.
char keyLetter(const SDL_Keysym& key) {
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) return char(key.sym);
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
        return char('a' + (key.scancode - SDL_SCANCODE_A));
    return 0;
}

// Alt with the digit row: Alt+1..Alt+9, Alt+0, Alt+-, Alt+=.
uint8_t altDigitRowScanCode(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) return uint8_t(0x78 + (code - SDL_SCANCODE_1));
    if (code == SDL_SCANCODE_MINUS) return 0x82;
    if (code == SDL_SCANCODE_EQUALS) return 0x83;
    return 0;
}

bool isEnterKey(SDL_Scancode code) {
    return code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
}

// Enters the PC key for a host key press that text input does not cover.
// Returns false for keys left to text input.
bool enterPcKey(const SDL_Keysym& key) {
    KeyModifiers mods = keyModifiers(key.mod);
    SDL_Scancode code = key.scancode;
    if (isEnterKey(code)) {
        enterKey(SCAN_ENTER, mods.ctrl ? 10 : 13);
        return true;
    }
    switch (code) {
    case SDL_SCANCODE_ESCAPE: enterKey(SCAN_ESC, 27); return true;
    case SDL_SCANCODE_BACKSPACE: enterKey(SCAN_BACKSPACE, mods.ctrl ? 127 : 8); return true;
    case SDL_SCANCODE_TAB: enterKey(SCAN_TAB, mods.shift ? 0 : 9); return true;
    case SDL_SCANCODE_PAUSE:
    case SDL_SCANCODE_SCROLLLOCK: enterKey(SCAN_SCROLLLOCK, 0); return true;
    case SDL_SCANCODE_NUMLOCKCLEAR: enterKey(SCAN_NUMLOCK, 0); return true;
    default: break;
    }
    int function = functionKeyIndex(code);
    if (function >= 0) {
        enterKey(functionKeyScanCode(function, mods), 0);
        return true;
    }
    uint8_t navigation = navigationScanCode(code, (key.mod & KMOD_NUM) != 0);
    if (navigation != 0) {
        enterKey(mods.ctrl ? ctrlNavigationScanCode(navigation) : navigation, 0);
        return true;
    }
    if (mods.ctrl || mods.alt) {
        char letter = keyLetter(key);
        if (letter != 0) {
            enterKey(scanCodeForCharacter(letter), mods.ctrl ? uint8_t(letter & 31) : 0);
            return true;
        }
        uint8_t digitRow = mods.alt ? altDigitRowScanCode(code) : 0;
        if (digitRow != 0) {
            enterKey(digitRow, 0);
            return true;
        }
    }
    return false;
}

// ---- The renderer ------------------------------------------------------------

// Whether an OpenGL renderer draws with the processor (no graphics card, a
// virtual X server): then the plain software renderer costs far less.
bool rendererIsSoftwareOpenGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return false;
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;
    const char* name = reinterpret_cast<const char*>(getString(GL_RENDERER_NAME));
    if (name == nullptr) return false;
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (std::strstr(name, software) != nullptr) return true;
    }
    return false;
}

// The graphics card's renderer where there is one, else the software
// renderer writing straight into the window (SDL would otherwise put the
// software picture through OpenGL once more). A renderer named in
// SDL_RENDER_DRIVER is taken as it is.
SDL_Renderer* createRenderer(SDL_Window* window) {
    bool chosenByUser = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer != nullptr && !chosenByUser && rendererIsSoftwareOpenGl(renderer)) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (renderer == nullptr) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
    return renderer;
}

// A texture kept from frame to frame, made anew only when it is wanted at
// another size.
struct KeptTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
};

// The kept texture at width x height, or a new one of the format and access
// with the scale mode; nullptr when it cannot be made.
SDL_Texture* keepTexture(SDL_Renderer* renderer, KeptTexture& kept, int width, int height, Uint32 format,
                         int access, SDL_ScaleMode scaleMode) {
    if (kept.texture != nullptr && kept.width == width && kept.height == height) return kept.texture;
    if (kept.texture != nullptr) SDL_DestroyTexture(kept.texture);
    kept.texture = SDL_CreateTexture(renderer, format, access, width, height);
    if (kept.texture == nullptr) return nullptr;
    SDL_SetTextureScaleMode(kept.texture, scaleMode);
    kept.width = width;
    kept.height = height;
    return kept.texture;
}

void dropTexture(KeptTexture& kept) {
    if (kept.texture != nullptr) SDL_DestroyTexture(kept.texture);
    kept = KeptTexture{};
}

// ---- The backend -------------------------------------------------------------

class SdlBackend final : public HostBackend {
public:
    bool open();
    ~SdlBackend() override;

    double now() override;
    double startTimeOfDay() override { return timeOfDayAtStart; }
    double gameTime() override;
    void pump() override;
    void idle() override;
    void wait(double seconds) override;
    void warpPointer(int x, int y) override;
    uint32_t randomSeed() override;
    bool hasAudio() override { return audioOpened; }
    void lockAudio() override;
    void unlockAudio() override;

private:
    void openAudio();
    void attendAudio();
    void closeSilentAudio();
    static void SDLCALL audioCallback(void* backend, Uint8* stream, int bytes);
    void fillAudio(int16_t* out, int count);

    void takeEvents();
    void waitForHost(double deadline, bool onTime);
    double nextPresentTime();

    void handleEvent(const SDL_Event& event);
    void handleKeyDown(const SDL_KeyboardEvent& key);
    void handleTextInput(const char* text);
    void handleWindowEvent(const SDL_WindowEvent& window);
    void enterPointer(int windowX, int windowY);
    PictureRect windowPictureRect();

    void presentIfDue();
    void present();
    void presentOnPage();
    bool viewMatchesWindow();
    bool remakeRenderer();
    bool prepareSourceTexture(int width, int height);
    SDL_Texture* prepareScaledTexture(int width, int height);
    void dropTextures();
    void toggleFullscreen();
    void saveNumberedScreenshot();

    SDL_Window* window = nullptr;
    FullscreenState fullscreen;
    SDL_Renderer* renderer = nullptr;
    KeptTexture source;
    KeptTexture scaled;
    bool targetsSupported = false;
    // The window size the renderer was last made anew for.
    int remadeForWidth = 0, remadeForHeight = 0;
    RgbImage image;

    Uint64 counterStart = 0;
    double counterPeriod = 0;
    double timeOfDayAtStart = 0;

    double presentInterval = 1.0 / 60.0;
    double lastPresent = -1.0;
    double lastDisplayCheck = -1.0;
    // A frame is shown when the display changed or the window needs it;
    // framePending holds a change seen before its refresh was due.
    bool presentWanted = true;
    bool framePending = false;
    double lastEventPump = -1.0;
    // Host time the next waits make up for: frames shown from polls between
    // two waits, and waits that ran past their end.
    double timeOwed = 0;
    bool waiting = false;
    double waitDeadline = 0;  // of the wait under way
    // A key handled as a PC key swallows the text it may also produce.
    bool swallowText = false;
    unsigned titleShown = 0;

    SDL_AudioDeviceID audioDevice = 0;
    bool audioOpened = false;  // at the start; the device may be closed while silent
    bool audioStarted = false;
    // In the browser: the page's sound is stopped while silent.
    bool soundSuspended = false;
    int64_t nextAudioSample = 0;
    // Host time of the newest sample that was not silence (audio thread).
    std::atomic<double> lastAudibleTime{0.0};
    // The sound port writes last seen, and when they last moved.
    uint32_t portWritesSeen = 0;
    double lastPortWriteTime = 0;
};

bool SdlBackend::open() {
    counterStart = SDL_GetPerformanceCounter();
    counterPeriod = 1.0 / double(SDL_GetPerformanceFrequency());
    timeOfDayAtStart = localTimeOfDay();

    titleShown = windowTitleChanges();
    int windowWidth = WINDOW_WIDTH, windowHeight = WINDOW_HEIGHT;
    Uint32 windowFlags = SDL_WINDOW_RESIZABLE;
    if (webPage()) {
        // In the browser: the canvas is the screen pixel for pixel; the page
        // stretches it to its box (and the renderer draws on the plain 2D
        // canvas).
        windowWidth = VIEW_SCREEN_WIDTH;
        windowHeight = VIEW_SCREEN_HEIGHT;
        windowFlags = 0;
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        webStartFolderSync();
    }
    window = SDL_CreateWindow(windowTitle().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth,
                              windowHeight, windowFlags);
    if (window == nullptr) return false;
    setWindowIcon(window);
    renderer = createRenderer(window);
    if (renderer == nullptr) return false;
    // After the renderer: an OpenGL one makes the host window anew, without
    // the size hints given before.
    SDL_SetWindowMinimumSize(window, MINIMUM_WINDOW_WIDTH, MINIMUM_WINDOW_HEIGHT);
    targetsSupported = SDL_RenderTargetSupported(renderer);

    SDL_DisplayMode mode;
    int displayIndex = SDL_GetWindowDisplayIndex(window);
    if (displayIndex >= 0 && SDL_GetCurrentDisplayMode(displayIndex, &mode) == 0 && mode.refresh_rate > 0)
        presentInterval = 1.0 / mode.refresh_rate;

    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    openAudio();
    openGamepads();
    return true;
}

SdlBackend::~SdlBackend() {
    closeGamepads();
    if (audioDevice != 0) SDL_CloseAudioDevice(audioDevice);
    dropTextures();
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
}

double SdlBackend::now() {
    return double(SDL_GetPerformanceCounter() - counterStart) * counterPeriod;
}

uint32_t SdlBackend::randomSeed() {
    timespec wall;
    clock_gettime(CLOCK_REALTIME, &wall);
    uint64_t mixed = uint64_t(wall.tv_sec) * 1000003u ^ uint64_t(wall.tv_nsec) ^ SDL_GetPerformanceCounter();
    return uint32_t(mixed ^ (mixed >> 32));
}

// ---- Waiting -------------------------------------------------------------------

void SdlBackend::pump() {
    checkQuit();
    takeEvents();
    runScriptUntil(now());
    attendAudio();
    if (titleShown != windowTitleChanges()) {
        titleShown = windowTitleChanges();
        SDL_SetWindowTitle(window, windowTitle().c_str());
    }
    presentIfDue();
}

void SdlBackend::takeEvents() {
    double time = now();
    if (time - lastEventPump < EVENT_PUMP_INTERVAL) return;
    lastEventPump = time;
    updateGamepads();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
    repeatPadKeys(time);
}

// The polls between the steps of a wait return at once; a loop that does
// nothing but poll sleeps until input comes or the next moment the game
// can see a change by itself.
void SdlBackend::idle() {
    pump();
    if (!noteEmptyPoll(now())) return;
    timeOwed = 0;
    waitForHost(nextGameWakeTime(now()), false);
    pump();
}

// Showing a frame takes the host a few milliseconds. One shown from a poll
// between two waits, and the time a wait ran past its end (a frame shown
// just before it), are taken out of the next waits, so that the steps of
// an animation keep their length. A host that stalled for long (a suspend)
// is not made up for.
void SdlBackend::wait(double seconds) {
    // A wait shorter than a millisecond waits for hardware (the FM chip's
    // timer when the card is detected): it is waited in full.
    double repaid = seconds < SHORTEST_REPAID_WAIT ? 0.0 : std::min(timeOwed, seconds);
    timeOwed -= repaid;
    double deadline = now() + seconds - repaid;
    waitDeadline = deadline;
    waiting = true;
    for (;;) {
        pump();
        if (now() >= deadline) break;
        waitForHost(deadline, true);
    }
    waiting = false;
    timeOwed = std::min(timeOwed + (now() - deadline), LONGEST_TIME_OWED);
}

// The host clock less the time the next waits will make up for: a wait of
// s seconds moves it on by s, also one that ends at once because of time
// owed. During a wait it stops at the wait's end, where the time the wait
// runs past it goes into what is owed.
double SdlBackend::gameTime() {
    double time = now();
    if (waiting) time = std::min(time, waitDeadline);
    return time - timeOwed;
}

// When the next frame may be shown: at once when one waits and its refresh
// has come, else never (a huge time).
double SdlBackend::nextPresentTime() {
    if (!framePending && !presentWanted) return HUGE_VAL;
    return lastPresent + presentInterval;
}

// Sleeps until a host event comes or the deadline, the next script command,
// the time a changed frame is due or the pads are to be read again,
// whichever is first. The event is
// handled; the caller pumps. `onTime`: the rest of a millisecond is slept
// so that the wait ends at its deadline, not up to a millisecond after.
void SdlBackend::waitForHost(double deadline, bool onTime) {
    if (!framePending && displayChanged()) framePending = true;
    closeSilentAudio();
    deadline = std::min({deadline, nextScriptTime(), nextPresentTime()});
    if (gamepadOpen()) deadline = std::min(deadline, lastEventPump + PAD_READ_INTERVAL);
    double remaining = deadline - now();
    if (remaining <= 0) return;
    if (webPage()) {
        // The page's timers and events wake the program; the events are
        // fetched at the next pump.
        webSleepUntilEvent(remaining);
        lastEventPump = -1.0;
        return;
    }
    if (remaining >= SHORTEST_EVENT_WAIT || !onTime) {
        double wanted = onTime ? std::floor(remaining * 1000.0) : std::ceil(remaining * 1000.0);
        int milliseconds = int(std::min(wanted, double(LONGEST_EVENT_WAIT_MS)));
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, milliseconds)) {
            handleEvent(event);
            lastEventPump = -1.0;  // fetch the rest at the next pump
            return;
        }
        remaining = deadline - now();
    }
    if (onTime && remaining > 0 && remaining < SHORTEST_EVENT_WAIT) sleepSeconds(remaining);
}

// ---- Audio -----------------------------------------------------------------------

void SdlBackend::openAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = AUDIO_RATE;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = webPage() ? WEB_AUDIO_BUFFER_SAMPLES : AUDIO_BUFFER_SAMPLES;
    wanted.callback = audioCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained;
    audioDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (audioDevice == 0) return;
    audioOpened = true;
    audioStarted = false;
    lastAudibleTime = now();
    SDL_PauseAudioDevice(audioDevice, 0);
}

// The device's thread wakes for every buffer even while it plays silence:
// after a while of silence with nothing that could sound by itself (no song
// counting through a rest, no port written) the device is closed, and it is
// opened again at the next write to a sound port, before the write's sound
// is due (the stream plays AUDIO_LATENCY behind).
void SdlBackend::attendAudio() {
    if (!audioOpened) return;
    uint32_t writes = soundPortWrites();
    bool playing = audioDevice != 0 && !soundSuspended;
    if (writes == portWritesSeen && (playing || !audioSourceBusy())) return;
    portWritesSeen = writes;
    lastPortWriteTime = now();
    if (soundSuspended) {
        webResumeSound();
        soundSuspended = false;
        lastAudibleTime = now();
    }
    if (audioDevice == 0) openAudio();
}

void SdlBackend::closeSilentAudio() {
    if (audioDevice == 0 || soundSuspended || audioSourceBusy()) return;
    double time = now();
    if (time - lastPortWriteTime < SILENCE_BEFORE_CLOSING || time - lastAudibleTime < SILENCE_BEFORE_CLOSING) return;
    if (webPage()) {
        // The page's sound stops (its callbacks cost the page's one thread)
        // and goes on where it was: the device stays open.
        webSuspendSound();
        soundSuspended = true;
        return;
    }
    SDL_CloseAudioDevice(audioDevice);
    audioDevice = 0;
}

void SDLCALL SdlBackend::audioCallback(void* backend, Uint8* stream, int bytes) {
    static_cast<SdlBackend*>(backend)->fillAudio(reinterpret_cast<int16_t*>(stream), bytes / 2);
}

void SdlBackend::fillAudio(int16_t* out, int count) {
    double latency = webPage() ? WEB_AUDIO_LATENCY : AUDIO_LATENCY;
    int64_t target = std::llround((now() - latency) * AUDIO_RATE);
    if (target < 0) {
        // The stream starts at sample 0 once its time has come.
        std::memset(out, 0, size_t(count) * sizeof(int16_t));
        return;
    }
    int64_t drift = nextAudioSample - target;
    if (!audioStarted || drift > int64_t(AUDIO_MAX_AHEAD * AUDIO_RATE) ||
        drift < -int64_t(AUDIO_MAX_BEHIND * AUDIO_RATE)) {
        nextAudioSample = target;
        audioStarted = true;
    }
    mixAudio(out, count, nextAudioSample);
    nextAudioSample += count;
    for (int i = 0; i < count; ++i) {
        if (out[i] != 0) {
            lastAudibleTime = now();
            break;
        }
    }
}

void SdlBackend::lockAudio() {
    if (audioDevice != 0) SDL_LockAudioDevice(audioDevice);
}

void SdlBackend::unlockAudio() {
    if (audioDevice != 0) SDL_UnlockAudioDevice(audioDevice);
}

// ---- Events ------------------------------------------------------------------------

MouseButton mouseButtonFor(Uint8 sdlButton, bool* known) {
    *known = true;
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return MOUSE_LEFT;
    case SDL_BUTTON_RIGHT: return MOUSE_RIGHT;
    case SDL_BUTTON_MIDDLE: return MOUSE_MIDDLE;
    default: *known = false; return MOUSE_LEFT;
    }
}

void SdlBackend::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: requestQuit(); break;
    case SDL_KEYDOWN: handleKeyDown(event.key); break;
    case SDL_TEXTINPUT: handleTextInput(event.text.text); break;
    case SDL_MOUSEMOTION: enterPointer(event.motion.x, event.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool known = false;
        MouseButton button = mouseButtonFor(event.button.button, &known);
        if (!known) break;
        enterPointer(event.button.x, event.button.y);
        enterMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_WINDOWEVENT: handleWindowEvent(event.window); break;
    case SDL_DROPFILE:
        if (event.drop.file != nullptr) enterDroppedFile(event.drop.file);
        SDL_free(event.drop.file);
        break;
    case SDL_RENDER_TARGETS_RESET: presentWanted = true; break;
    case SDL_RENDER_DEVICE_RESET:
        dropTextures();
        presentWanted = true;
        break;
    default:
        handleGamepadEvent(event, now());
        break;
    }
}

void SdlBackend::handleKeyDown(const SDL_KeyboardEvent& key) {
    swallowText = false;
    SDL_Scancode code = key.keysym.scancode;
    if (isEnterKey(code) && (key.keysym.mod & KMOD_ALT)) {
        // In the browser the page fills the screen, from the key's own event.
        if (key.repeat == 0 && !webPage()) toggleFullscreen();
        swallowText = true;
        return;
    }
    if (code == SDL_SCANCODE_PRINTSCREEN) {
        if (key.repeat == 0) saveNumberedScreenshot();
        swallowText = true;
        return;
    }
    swallowText = enterPcKey(key.keysym);
}

void SdlBackend::handleTextInput(const char* text) {
    if (swallowText) {
        swallowText = false;
        return;
    }
    for (const char* c = text; *c != '\0'; ++c) {
        unsigned char byte = static_cast<unsigned char>(*c);
        if (byte >= 32 && byte <= 126) enterCharacter(char(byte));
    }
}

void SdlBackend::handleWindowEvent(const SDL_WindowEvent& windowEvent) {
    switch (windowEvent.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
        presentWanted = true;
        break;
    case SDL_WINDOWEVENT_CLOSE: requestQuit(); break;
    default: break;
    }
}

PictureRect SdlBackend::windowPictureRect() {
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    // In the browser the whole canvas is the picture.
    if (webPage()) return PictureRect{0, 0, std::max(width, 1), std::max(height, 1)};
    return pictureRectForWindow(width, height);
}

void SdlBackend::enterPointer(int windowX, int windowY) {
    ScreenPoint pixel = windowPointToScreen(windowPictureRect(), windowX, windowY);
    enterMouseMove(pixel.x, pixel.y);
}

void SdlBackend::warpPointer(int x, int y) {
    // The pointer of a window in the background is left where the user has it.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) == 0) return;
    ScreenPoint point = screenPixelToWindow(windowPictureRect(), x, y);
    SDL_WarpMouseInWindow(window, point.x, point.y);
}

void SdlBackend::toggleFullscreen() {
    toggleWindowFullscreen(window, &fullscreen);
    presentWanted = true;
}

void SdlBackend::saveNumberedScreenshot() {
    char name[32];
    for (int number = 1; number <= 999; ++number) {
        std::snprintf(name, sizeof name, "pairpix-%03d.png", number);
        if (access(name, F_OK) == 0) continue;
        if (!saveScreenshot(name)) std::fprintf(stderr, "pairpix: cannot write %s\n", name);
        return;
    }
    std::fprintf(stderr, "pairpix: no free screenshot name left\n");
}

// ---- Presenting -----------------------------------------------------------------------

// A changed display is shown at the first pump after it changed, but at
// most once per refresh; the comparison runs at most once a millisecond.
void SdlBackend::presentIfDue() {
    double time = now();
    if (time - lastPresent < presentInterval) return;
    if (!framePending && !presentWanted) {
        if (time - lastDisplayCheck < DISPLAY_CHECK_INTERVAL) return;
        lastDisplayCheck = time;
        if (!displayChanged()) return;
    }
    framePending = false;
    presentWanted = false;
    lastPresent = time;
    present();
    if (!waiting) timeOwed += now() - time;
}

bool SdlBackend::prepareSourceTexture(int width, int height) {
    return keepTexture(renderer, source, width, height, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                       SDL_ScaleModeNearest) != nullptr;
}

SDL_Texture* SdlBackend::prepareScaledTexture(int width, int height) {
    if (!targetsSupported) return nullptr;
    return keepTexture(renderer, scaled, width, height, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                       SDL_ScaleModeLinear);
}

void SdlBackend::dropTextures() {
    dropTexture(source);
    dropTexture(scaled);
}

// Whether the renderer draws into the window at the window's present size.
// A size change the renderer was not told of (leaving fullscreen where no
// window manager answers) would leave the picture clipped or small.
// A renderer made anew for a size is taken as it is, even if it still
// differs (a driver that reports its sizes otherwise).
bool SdlBackend::viewMatchesWindow() {
    if (renderer == nullptr) return false;
    int windowWidth = 0, windowHeight = 0, outputWidth = 0, outputHeight = 0;
    SDL_GetWindowSizeInPixels(window, &windowWidth, &windowHeight);
    if (SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight) != 0) return false;
    if (windowWidth == outputWidth && windowHeight == outputHeight) {
        remadeForWidth = remadeForHeight = 0;
        return true;
    }
    if (windowWidth == remadeForWidth && windowHeight == remadeForHeight) return true;
    remadeForWidth = windowWidth;
    remadeForHeight = windowHeight;
    return false;
}

// A new renderer for the window as it is now; false when none can be made.
bool SdlBackend::remakeRenderer() {
    dropTextures();
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    renderer = createRenderer(window);
    if (renderer == nullptr) return false;
    targetsSupported = SDL_RenderTargetSupported(renderer);
    return true;
}

// The display is blown up by whole numbers with sharp pixels into a target
// texture, and only that is smoothed into the 4:3 picture, so the pixels stay
// crisp and the uneven last step does not show as uneven rows.
void SdlBackend::present() {
    if (webPage()) {
        presentOnPage();
        return;
    }
    if (!viewMatchesWindow() && !remakeRenderer()) return;
    renderDisplay(image);
    if (image.width <= 0 || image.height <= 0) return;
    if (!prepareSourceTexture(image.width, image.height)) return;
    SDL_UpdateTexture(source.texture, nullptr, image.pixels.data(), image.width * 3);

    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    PictureRect rect = pictureRectForWindow(outputWidth, outputHeight);
    SDL_Rect destination = {rect.x, rect.y, rect.width, rect.height};

    int width = image.width * wholeScaleFactor(rect.width, image.width);
    int height = image.height * wholeScaleFactor(rect.height, image.height);
    SDL_Texture* target = prepareScaledTexture(width, height);
    SDL_Texture* shown = source.texture;
    if (target != nullptr && SDL_SetRenderTarget(renderer, target) == 0) {
        SDL_RenderCopy(renderer, source.texture, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
        shown = target;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, shown, nullptr, &destination);
    SDL_RenderPresent(renderer);
}

// Without a display SDL falls back on a video driver that shows nothing
// (offscreen, dummy), and the game would run unseen. Such a driver is taken
// only when SDL_VIDEODRIVER names one.
bool videoDriverShowsAWindow() {
    if (!hostEnv("SDL_VIDEODRIVER").empty()) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
    std::fprintf(stderr, "pairpix: no display found (DISPLAY and WAYLAND_DISPLAY name none that answers)\n");
    return false;
}

// In the browser the canvas takes the size of the display's picture (the
// 320 x 200 screen, or a high-colour mode's), and the picture is copied
// onto it as it is.
void SdlBackend::presentOnPage() {
    renderDisplay(image);
    if (image.width <= 0 || image.height <= 0) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (width != image.width || height != image.height) {
        SDL_SetWindowSize(window, image.width, image.height);
        dropTextures();
    }
    if (!prepareSourceTexture(image.width, image.height)) return;
    SDL_UpdateTexture(source.texture, nullptr, image.pixels.data(), image.width * 3);
    SDL_RenderCopy(renderer, source.texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

}  // namespace

HostBackend* createSdlBackend() {
    // The window names the application as its desktop entry does, so that the
    // desktop shows the entry's name and icon for it (SDL reads these from the
    // environment when video starts; values already set there win).
    setenv("SDL_VIDEO_X11_WMCLASS", PAIRPIX_APP_ID, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", PAIRPIX_APP_ID, 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "pairpix: %s\n", SDL_GetError());
        return nullptr;
    }
    if (!videoDriverShowsAWindow()) {
        SDL_Quit();
        return nullptr;
    }
    auto* backend = new SdlBackend();
    if (!backend->open()) {
        delete backend;  // closes what was opened and SDL
        return nullptr;
    }
    return backend;
}

void showSdlAlert(const char* title, const char* text) {
    // Needs no SDL_Init; fails at once where there is no display.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title, text, nullptr);
}
