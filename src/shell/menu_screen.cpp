// The menu picture.
#include "shell/menu_screen.h"

#include "input/pointer.h"
#include "resources/z_archive.h"

namespace {

constexpr int MENU_ENTRY = 71;

}  // namespace

void drawMenuScreen() {
    setPointerVisible(0);
    showEntry(0, 0, RESOURCE_ARCHIVE, MENU_ENTRY);
    // Also brings the pointer back after showTopTwenty, which hides it and does not itself show it
    // again.
    setPointerVisible(1);
    setPointerShape(POINTER_HAND);
}
