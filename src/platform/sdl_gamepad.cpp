// SDL2 game controllers: opened when plugged in, closed when pulled out,
// their buttons and left stick given to the pad controls.
#include "sdl_gamepad.h"

#include <SDL.h>

#include <vector>

#include "gamepad.h"

namespace {

bool started = false;
std::vector<SDL_GameController*> openPads;

bool padControlFor(Uint8 button, PadControl* control) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: *control = PAD_A; return true;
    case SDL_CONTROLLER_BUTTON_B: *control = PAD_B; return true;
    case SDL_CONTROLLER_BUTTON_X: *control = PAD_X; return true;
    case SDL_CONTROLLER_BUTTON_Y: *control = PAD_Y; return true;
    case SDL_CONTROLLER_BUTTON_START: *control = PAD_START; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: *control = PAD_LEFT_SHOULDER; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: *control = PAD_RIGHT_SHOULDER; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: *control = PAD_UP; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: *control = PAD_DOWN; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: *control = PAD_LEFT; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: *control = PAD_RIGHT; return true;
    default: return false;
    }
}

void addPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) return;
    // A pad already open is announced once more at start-up: keep one handle.
    for (SDL_GameController* open : openPads) {
        if (open == pad) {
            SDL_GameControllerClose(pad);
            return;
        }
    }
    openPads.push_back(pad);
}

void removePad(SDL_JoystickID instance) {
    for (size_t i = 0; i < openPads.size(); i++) {
        SDL_Joystick* joystick = SDL_GameControllerGetJoystick(openPads[i]);
        if (joystick && SDL_JoystickInstanceID(joystick) == instance) {
            SDL_GameControllerClose(openPads[i]);
            openPads.erase(openPads.begin() + long(i));
            break;
        }
    }
    releasePadControls();
}

}  // namespace

// SDL would read the pads at every look at its events, and while a pad is
// plugged in it would wait for events by looking every millisecond: the
// pads are read at updateGamepads instead, so that a wait for events sleeps.
void openGamepads() {
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void updateGamepads() {
    if (started) SDL_GameControllerUpdate();
}

bool gamepadOpen() { return !openPads.empty(); }

bool handleGamepadEvent(const SDL_Event& event, double now) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: addPad(event.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: removePad(event.cdevice.which); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        PadControl control;
        if (padControlFor(event.cbutton.button, &control))
            enterPadControl(control, event.type == SDL_CONTROLLERBUTTONDOWN, now);
        return true;
    }
    case SDL_CONTROLLERAXISMOTION:
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) enterPadAxis(PAD_AXIS_X, event.caxis.value, now);
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) enterPadAxis(PAD_AXIS_Y, event.caxis.value, now);
        return false;
    default: return false;
    }
}

void closeGamepads() {
    for (SDL_GameController* pad : openPads) SDL_GameControllerClose(pad);
    openPads.clear();
    releasePadControls();
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
}
