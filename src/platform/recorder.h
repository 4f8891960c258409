// The session recorder (PAIRPIX_RECORD=FILE). It writes what the player
// does - keys, mouse moves, button presses and releases, the window closed -
// and every command of an input script the run plays (a type line as the
// keys it typed, at their moments), as an input script
// timed on the game's clock to the nanosecond, together with the time of day
// the clock started at and each random seed the run handed out. Played as
// PAIRPIX_SCRIPT the file runs the same session again. Every line reaches
// the file as it happens, so a run that ends badly still leaves its
// recording.
//
// Stands on the host's clock (clock.h) and the script's command text
// (script.h); keyboard, mouse, host, random and the input script call the
// hooks below.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mouse.h"

struct ScriptCommand;

// Starts recording into the file PAIRPIX_RECORD names (true, and nothing
// recorded, when it is not set). A file that cannot be made is reported on
// standard error and gives false.
bool startRecordingFromEnvironment();

// Starts recording into the file (replaced when it exists), with the clock's
// start line; the host must be installed. False when it cannot be made.
bool startRecording(const std::string& path);

// Ends the recording and closes the file.
void stopRecording();

bool recordingActive();

// ---- Hooks ---------------------------------------------------------------------
// Each writes one line at the game clock's present time while a recording
// runs. Input entered by a running script command is left to that command's
// own line; the keys of a type line, which go in one by one as the game
// reads them (typist.h), are recorded each as it goes in.

// A key word entered into the keyboard, before its filter.
void recordKey(uint8_t scan, uint8_t character);
// The host pointer over screen pixel (x, y), and a button change.
void recordMouseMove(int x, int y);
void recordMouseButton(MouseButton button, bool down);
// The first request to end the run (the window closed, the time limit).
void recordQuit();
// A seed handed to the random generator.
void recordSeed(uint32_t seed);
// A file dropped on the window (a path of one line; others are not recorded).
void recordDroppedFile(const std::string& path);

// While one of these lives, the command it was made for is recorded as its
// own line and the input it enters is not recorded again.
struct RecordedScriptCommand {
    explicit RecordedScriptCommand(const ScriptCommand& command);
    ~RecordedScriptCommand();
    RecordedScriptCommand(const RecordedScriptCommand&) = delete;
    RecordedScriptCommand& operator=(const RecordedScriptCommand&) = delete;
};
