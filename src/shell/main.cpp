// The program's entry: the options that answer without playing, then into
// the game's folder and the whole run on the host, in a window when the
// build has one.
#include "platform/game_folder.h"
#include "platform/host.h"
#include "shell/program_options.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    int answered = answerProgramOption(argc, argv);
    if (answered != PROGRAM_PLAYS) return answered;
    if (enterGameFolder() == GAME_FOLDER_NO_PLAYER_FOLDER) return 1;
#ifdef PAIRPIX_HAVE_SDL
    return runHosted(argc, argv, pairpixMain, createSdlBackend);
#else
    return runHosted(argc, argv, pairpixMain);
#endif
}
