// The program's entry: into the game's folder, then the whole run on the
// host, in a window when the build has one.
#include "platform/game_folder.h"
#include "platform/host.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    if (enterGameFolder() == GAME_FOLDER_NO_PLAYER_FOLDER) return 1;
#ifdef PAIRPIX_HAVE_SDL
    return runHosted(argc, argv, pairpixMain, createSdlBackend);
#else
    return runHosted(argc, argv, pairpixMain);
#endif
}
