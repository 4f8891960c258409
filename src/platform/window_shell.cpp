// The window's title and the file dropped on it.
#include "platform/window_shell.h"

#include "platform/recorder.h"

namespace {

// Keeps the window title and the last dropped path as shared state: setters store them, and
// readers poll windowTitleChanges or droppedFileWaiting before fetching.
std::string title = "pairpix";
unsigned titleChanges = 0;
std::string dropped;
bool droppedWaiting = false;

}  // namespace

void setWindowTitle(const std::string& text) {
    title = text;
    // Setting the same text again counts too, so a reader sees a change either way.
    titleChanges++;
}

const std::string& windowTitle() { return title; }

unsigned windowTitleChanges() { return titleChanges; }

void enterDroppedFile(const std::string& path) {
    recordDroppedFile(path);
    dropped = path;
    droppedWaiting = true;
}

bool droppedFileWaiting() { return droppedWaiting; }

std::string takeDroppedFile() {
    std::string path = droppedWaiting ? dropped : std::string();
    droppedWaiting = false;
    dropped.clear();
    return path;
}
