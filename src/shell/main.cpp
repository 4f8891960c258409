// The program's entry: into the game's folder, then the whole run on the
// host, in a window when the build has one.
#include <string>

#include "platform/game_folder.h"
#include "platform/host.h"
#include "shell/startup.h"

namespace {

// A second game on a folder says so (standard error already has it) and
// ends; in a window build it also shows the window system's message box.
int refuseSecondGame(const std::string& refusal) {
#ifdef PAIRPIX_HAVE_SDL
    if (hostEnv("PAIRPIX_VIDEO") != "headless") showSdlAlert("pairpix", refusal.c_str());
#else
    (void)refusal;
#endif
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string refusal;
    int entered = enterGameFolder(&refusal);
    if (entered == GAME_FOLDER_IN_USE) return refuseSecondGame(refusal);
    if (entered == GAME_FOLDER_NO_PLAYER_FOLDER) return 1;
#ifdef PAIRPIX_HAVE_SDL
    return runHosted(argc, argv, pairpixMain, createSdlBackend);
#else
    return runHosted(argc, argv, pairpixMain);
#endif
}
