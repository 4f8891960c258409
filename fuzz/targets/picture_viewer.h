// Fuzz target: the picture viewer on a fuzzed picture file, once with each
// display card type (0 for 256 colours and grey, 1..3 the high-colour
// cards). A script scrolls each way and then dismisses the picture.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "input/input.h"
#include "input/pointer.h"
#include "platform/keyboard.h"
#include "platform/script.h"
#include "resources/picture_viewer.h"
#include "shell/startup.h"
#include "ui/screen_driver.h"

namespace fuzz_picture_viewer {

inline void scriptViewing() {
    fuzz_support::runScriptFromNow("wait 20\nkey right\nwait 20\nkey down\nwait 20\nkey pagedown\nwait 20\nkey end\n"
                                     "wait 20\nkey left\nwait 20\nkey up\nwait 20\nkey home\nwait 20\nkey space\n"
                                     "wait 200\nkey esc\nwait 200\nkey enter\n");
}

}  // namespace fuzz_picture_viewer

inline int fuzzPictureViewer(const uint8_t* data, size_t size) {
    using namespace fuzz_picture_viewer;
    fuzz_support::beginInput();
    fuzz_support::writeInputFile("PICTURES/5.Z", data, size);
    if (reservePictureBands() != 0) std::abort();
    for (int16_t card = 0; card <= 3; card++) {
        fuzz_support::restartHost();
        clearKeyboard();
        setVideoMode(CARD_VGA, MODE_GRAPHICS);
        resetPointer();
        mousePresent = 0;
        displayCardType = card;
        viewerPicture.handle = -1;
        scriptViewing();
        char path[] = "PICTURES\\5.Z";
        try {
            viewPicture(path);
        } catch (const HostQuit&) {
            std::fprintf(stderr, "viewPicture with card type %d did not end\n", card);
            std::abort();
        }
        if (std::string(path) != "PICTURES\\5.Z" || viewerPicture.handle != -1) std::abort();
        clearScript();
    }
    displayCardType = 0;
    dosCloseAll();
    return 0;
}
