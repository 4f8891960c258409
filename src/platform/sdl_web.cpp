// The game's sleeps as timers of the page, and its saves handed to the page.
#include "sdl_web.h"

#include <cmath>

#include "dos_file.h"
#include "window_shell.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Unwinds the program (asyncify) and resumes it from the timer, or at once
// after an input event the page reports through Module.pairpixWake (once
// the event is dispatched, so SDL has queued it). The program resumes from
// a message, not from the timer itself: timers set from a timer's callback
// five deep are held back to 4 ms at least, which would stretch the game's
// short waits.
EM_JS(void, pairpix_sleep_until_event, (int milliseconds), {
    Asyncify.handleSleep(function(wakeUp) {
        if (!Module.pairpixResume) {
            var channel = new MessageChannel();
            channel.port1.onmessage = function() {
                var resume = Module.pairpixResumeNext;
                Module.pairpixResumeNext = null;
                if (resume) resume();
            };
            Module.pairpixResume = function(resume) {
                Module.pairpixResumeNext = resume;
                channel.port2.postMessage(0);
            };
        }
        var done = false;
        var timer = 0;
        var finish = function() {
            if (done) return;
            done = true;
            clearTimeout(timer);
            Module.pairpixWake = null;
            Module.pairpixResume(wakeUp);
        };
        timer = setTimeout(finish, milliseconds);
        Module.pairpixWake = function() { setTimeout(finish, 0); };
    });
});

EM_JS(void, pairpix_folder_saved, (), {
    if (Module.pairpixFolderSaved) Module.pairpixFolderSaved();
});

EM_JS(void, pairpix_sound_running, (int running), {
    var context = Module.SDL2 && Module.SDL2.audioContext;
    if (!context) return;
    if (running) context.resume();
    else context.suspend();
});

void webSuspendSound() { pairpix_sound_running(0); }
void webResumeSound() { pairpix_sound_running(1); }

void tellPageFolderSaved() { pairpix_folder_saved(); }

bool webPage() { return true; }

void webSleepUntilEvent(double seconds) {
    double milliseconds = std::ceil(seconds * 1000.0);
    if (milliseconds < 1) milliseconds = 1;
    if (milliseconds > 1000) milliseconds = 1000;
    pairpix_sleep_until_event(int(milliseconds));
}

void webStartFolderSync() {
    dosSetSavedHook(tellPageFolderSaved);
    tellPageFolderSaved();
}

// Called by the page with the path of a file it wrote into the program's
// file system: it waits for the game as a file dropped on the window does.
extern "C" EMSCRIPTEN_KEEPALIVE void pairpix_open_file(const char* path) {
    if (path && *path) enterDroppedFile(path);
}

#else

bool webPage() { return false; }
void webSleepUntilEvent(double) {}
void webStartFolderSync() {}
void webSuspendSound() {}
void webResumeSound() {}

#endif
