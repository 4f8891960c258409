// Setting up the headless host the way the screen tests want it, and
// scripts of keys and clicks that run from now on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/input.h"
#include "input/pointer.h"
#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/fm_chip.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/script.h"
#include "platform/speaker.h"
#include "sound/music.h"
#include "sound/speaker_effects.h"
#include "ui/screen_driver.h"

// The host in VGA graphics with an empty keyboard, the pointer at its start
// and the mouse reset.
inline void startGraphicsTestHost() {
    startHeadlessHost();
    setVideoMode(CARD_VGA, MODE_GRAPHICS);
    clearKeyboard();
    resetPointer();
    initMouse();
}

// Closes what the test left open and stops the host.
inline void stopGraphicsTestHost() {
    dosCloseAll();
    resetPointer();
    stopHeadlessHost();
}

// The host for the screen tests: VGA graphics from any card, no keys or
// script waiting, the pointer at its start, the speaker quiet and sound on.
inline void startScreenTestHost() {
    startHeadlessHost();
    clearKeyboard();
    clearScript();
    setVideoMode(99, 0);
    resetPointer();
    soundOn = 1;
    clearSpeaker();
}

// Clears what a screen test left waiting and stops the host.
inline void stopScreenTestHost() {
    clearScript();
    clearKeyboard();
    resetPointer();
    stopHeadlessHost();
}

// The host as the main menu and the hot keys find it after start-up (the
// host itself already started): no keys or script waiting, the mouse reset
// with its usual range after the given video mode, the speaker quiet, sound
// on and music off.
inline void setUpMenuHost(int card, int mode) {
    clearKeyboard();
    clearScript();
    setMouseAttached(true);
    setVideoMode(card, mode);
    resetPointer();
    initMouse();
    setPointerRange(0, 318, 0, 198);
    soundOn = 1;
    musicOn = 0;
    clearSpeaker();
}

// Undoes setUpMenuHost and what the test started: the script and the keys,
// the music player and the FM chip, the sound switches, the pointer and the
// mouse (the host itself keeps running).
inline void tearDownMenuHost() {
    clearScript();
    clearKeyboard();
    shutdownMusic();
    if (fmChipInstalled()) removeFmChip();
    musicOn = 0;
    soundOn = 1;
    resetPointer();
    mousePresent = 0;
}

// The host for the input tests: an empty keyboard, a mouse attached but not
// yet reset (mousePresent 0) and the pointer at its start.
inline void startMouseTestHost() {
    startHeadlessHost();
    clearKeyboard();
    setMouseAttached(true);
    setVideoMode(CARD_VGA, MODE_GRAPHICS);
    resetPointer();
    mousePresent = 0;
}

inline void stopMouseTestHost() {
    resetPointer();
    mousePresent = 0;
    setMouseAttached(true);
    mouseReset();
    stopHeadlessHost();
}

// A mouse reset as the start-up leaves it, with its usual range.
inline void setUpStartUpMouse() {
    initMouse();
    ASSERT_NE(mousePresent, 0);
    setPointerRange(0, 318, 0, 198);
}

// Installs the script's lines to run from now on the virtual clock; a
// script that does not parse is a failure and installs nothing. The time it
// counts from.
inline double installScriptFromNow(const std::string& text) {
    std::vector<ScriptCommand> commands;
    std::string error;
    double now = hostSeconds();
    if (!parseScript(text, commands, error)) {
        ADD_FAILURE() << "the script does not parse: " << error;
        return now;
    }
    for (ScriptCommand& command : commands) command.time += now;
    installScript(commands);
    return now;
}
