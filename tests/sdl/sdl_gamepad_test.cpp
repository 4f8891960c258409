// SDL game controller events as pad controls: each button and the left
// stick enter their keys, other buttons and axes nothing; a pad plugged in
// while the game runs plays, and one pulled out lets go of what it held.
#ifdef PAIRPIX_HAVE_SDL

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/gamepad.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/sdl_gamepad.h"
#include "support/queued_keys.h"

namespace {

// Events built by hand go straight to handleGamepadEvent, and takeQueuedKeys then shows which key
// words came out. Times are passed in as seconds, so a test can leap ahead to see whether a held
// direction repeats without waiting. The derived fixture replaces the hand-made events with SDL's
// own queue.
class SdlGamepad : public ::testing::Test {
protected:
    void SetUp() override {
        startHeadlessHost();
        clearKeyboard();
    }
    void TearDown() override {
        // The stick test ends with both axes still deflected, so held controls are let go here
        // before the queue is cleared for the next test.
        releasePadControls();
        clearKeyboard();
        stopHeadlessHost();
    }
    static SDL_Event button(Uint8 which, bool down) {
        SDL_Event event;
        // SDL_Event is a union: zeroing it gives the fields not set below, such as the pad's id, a
        // fixed 0.
        SDL_zero(event);
        event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        event.cbutton.button = which;
        event.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        return event;
    }
    static SDL_Event axis(Uint8 which, Sint16 value) {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_CONTROLLERAXISMOTION;
        event.caxis.axis = which;
        event.caxis.value = value;
        return event;
    }
    using Keys = std::vector<uint16_t>;
};

TEST_F(SdlGamepad, ButtonsEnterTheirKeys) {
    struct Case {
        Uint8 button;
        Keys keys;
    };
    // An empty list means the button enters nothing, yet its events must still be reported as
    // handled.
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, {0x1C0D}},          {SDL_CONTROLLER_BUTTON_B, {0x011B}},
        {SDL_CONTROLLER_BUTTON_START, {0x1C0D}},      {SDL_CONTROLLER_BUTTON_X, {0x3F00}},
        {SDL_CONTROLLER_BUTTON_Y, {0x4000}},          {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {0x4100}},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {0x4200}}, {SDL_CONTROLLER_BUTTON_DPAD_UP, {0x4800}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {0x5000}},  {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {0x4B00}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {0x4D00}}, {SDL_CONTROLLER_BUTTON_BACK, {}},
        {SDL_CONTROLLER_BUTTON_GUIDE, {}},            {SDL_CONTROLLER_BUTTON_LEFTSTICK, {}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(handleGamepadEvent(button(c.button, true), 0.0));
        EXPECT_TRUE(handleGamepadEvent(button(c.button, false), 0.0));
        // Taken after the release as well, so a release that entered a key of its own would fail
        // here too.
        EXPECT_EQ(takeQueuedKeys(), c.keys) << int(c.button);
    }
}

TEST_F(SdlGamepad, TheLeftStickMovesAsTheArrowsAndTheOthersDoNothing) {
    handleGamepadEvent(axis(SDL_CONTROLLER_AXIS_LEFTX, -30000), 0.0);
    handleGamepadEvent(axis(SDL_CONTROLLER_AXIS_LEFTY, 30000), 0.0);
    // As far out as the left stick's axes, so silence comes from which axis it is, not from a
    // small deflection.
    handleGamepadEvent(axis(SDL_CONTROLLER_AXIS_RIGHTX, 30000), 0.0);
    handleGamepadEvent(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000), 0.0);
    EXPECT_EQ(takeQueuedKeys(), (Keys{0x4B00, 0x5000}));
}

TEST_F(SdlGamepad, APadPulledOutLetsGoAndOtherEventsAreNotThePads) {
    handleGamepadEvent(button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true), 0.0);
    SDL_Event removed;
    SDL_zero(removed);
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // This id differs from the 0 in the button event, and the held direction must end all the
    // same.
    removed.cdevice.which = 12345;
    EXPECT_TRUE(handleGamepadEvent(removed, 0.1));
    // Five seconds after the press, a direction still held would add repeats to the single 0x4D00
    // expected.
    repeatPadKeys(5.0);
    EXPECT_EQ(takeQueuedKeys(), Keys{0x4D00});

    SDL_Event key;
    SDL_zero(key);
    key.type = SDL_KEYDOWN;
    EXPECT_FALSE(handleGamepadEvent(key, 0.0));
}

// SDL's virtual pad is plugged in, pressed and pulled out as a real one
// would be: the added pad is opened, so its buttons come through as keys,
// and after it is pulled out the direction it held stops repeating.
class SdlPadPlugging : public SdlGamepad {
protected:
    void SetUp() override {
        SdlGamepad::SetUp();
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        openGamepads();
    }
    void TearDown() override {
        // Pads are closed while SDL is still running, in the reverse order of SetUp.
        closeGamepads();
        SDL_Quit();
        SdlGamepad::TearDown();
    }
    // Lets SDL read the pads and hands every event to the pads' handler.
    static void pumpEvents(double now) {
        SDL_JoystickUpdate();
        SDL_Event event;
        while (SDL_PollEvent(&event)) handleGamepadEvent(event, now);
    }
};

TEST_F(SdlPadPlugging, APadPluggedInWhileRunningPlaysAndPulledOutLetsGo) {
    SDL_VirtualJoystickDesc pad;
    SDL_zero(pad);
    pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // With the full controller counts, SDL_CONTROLLER_BUTTON_ values can serve as the virtual
    // pad's button numbers below.
    pad.naxes = SDL_CONTROLLER_AXIS_MAX;
    pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    pad.name = "test pad";
    int device = SDL_JoystickAttachVirtualEx(&pad);
    if (device < 0) GTEST_SKIP() << "this SDL has no virtual pads: " << SDL_GetError();
    pumpEvents(0.0);
    // SDL finds a joystick by instance id only once it is opened, so a non-null result shows that
    // the handler acted on the added event.
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(joystick, nullptr) << "the pad plugged in was not opened";

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    // Pumped before the release: SDL reads a virtual pad's state at each update, so a press and
    // release set between two updates would go unseen.
    pumpEvents(0.1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
    pumpEvents(0.2);
    // Taking the keys here leaves the last check with only what comes after the unplugging.
    EXPECT_EQ(takeQueuedKeys(), (Keys{0x1C0D, 0x4B00}));

    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
    pumpEvents(0.3);
    repeatPadKeys(5.0);
    EXPECT_EQ(takeQueuedKeys(), Keys{}) << "the pulled-out pad's held direction repeats";
}

}  // namespace

#endif
