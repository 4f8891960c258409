// A fixture for the screens that work on "RESOURCE.LVL": a scratch folder
// with either the small play archive and an empty level file, or a copy of
// the generated data (its archive, its 30 levels and their pictures); the
// host in graphics, sound on, play mode 0 and a fresh game state.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/board.h"
#include "game/game_test_archive.h"
#include "game/level_file.h"
#include "game/play_mode.h"
#include "levels/level_manager.h"
#include "platform/dos_file.h"
#include "resources/z_archive.h"
#include "sound/speaker_effects.h"
#include "support/scratch_folder.h"
#include "support/test_host.h"

class LevelScreenTest : public ScratchFolderTest {
protected:
    // The small play archive and an empty level file.
    void startWithPlayArchive(const std::string& prefix) {
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder(prefix));
        startGraphicsTestHost();
        ASSERT_NO_FATAL_FAILURE(startGame());
        ASSERT_NO_FATAL_FAILURE(writePlayTestArchive());
        ASSERT_NO_FATAL_FAILURE(openLevels());
    }

    // The generated data, its first 27 levels locked.
    void startWithGeneratedLevels(const std::string& prefix) {
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder(prefix));
        copyGeneratedData(folder, {"RESOURCE.Z", "RESOURCE.LVL", "PICTURES"});
        startGraphicsTestHost();
        lastLockedLevel = 27;
        ASSERT_NO_FATAL_FAILURE(startGame());
        ASSERT_NO_FATAL_FAILURE(openLevels());
        ASSERT_EQ(levelFile.levelCount, 30) << "the generated set has 30 levels";
    }

    void stopLevelScreen() {
        dosSetWriteLimit(-1);
        closeLevelFile();
        stopGraphicsTestHost();
        leaveScratchFolder();
    }

private:
    static void startGame() {
        soundOn = 1;
        playMode = PLAY_NORMAL;
        resetGameState();
    }
    static void openLevels() {
        ASSERT_EQ(loadResidentResources(), 0);
        levelFile.levelCount = 0;
        ASSERT_EQ(openLevelFile(), LEVEL_OK);
    }
};
