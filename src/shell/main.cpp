// The program's entry: the options that answer without playing, then into
// the game's folder (or a level pack's) and the whole run on the host, in a
// window when the build has one.
#include <string>

#include "platform/game_folder.h"
#include "platform/host.h"
#include "shell/pack_play.h"
#include "shell/program_options.h"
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
    int answered = answerProgramOption(argc, argv);
    if (answered != PROGRAM_PLAYS) return answered;
    int pack = startFromPackArguments(argc, argv);
    if (pack >= 0) return pack;
    if (pack == PACK_ARGUMENTS_IN_USE) return refuseSecondGame(packFolderRefusal());
    if (pack != PACK_ARGUMENTS_NONE) argc = 1;  // a pack's name is no command-line word
    if (pack != PACK_ARGUMENTS_PLAY) {
        std::string refusal;
        int entered = enterGameFolder(&refusal);
        if (entered == GAME_FOLDER_IN_USE) return refuseSecondGame(refusal);
        if (entered == GAME_FOLDER_NO_PLAYER_FOLDER) return 1;
    }
#ifdef PAIRPIX_HAVE_SDL
    return runHosted(argc, argv, pairpixMain, createSdlBackend);
#else
    return runHosted(argc, argv, pairpixMain);
#endif
}
