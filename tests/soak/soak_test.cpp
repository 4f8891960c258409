// The soak through `make test`: a short run of the random player over the
// whole program, and the seeds that once found a fault. The long run (hours
// of game time, `make soak`) is the same test with PAIRPIX_SOAK_HOURS set.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "input/pointer.h"
#include "platform/mouse.h"
#include "shell/high_scores.h"
#include "soak/soak_player.h"

namespace {

namespace fs = std::filesystem;

class Soak : public ::testing::Test {
protected:
    void SetUp() override {
        fs::path data = PAIRPIX_DATA_DIR;
        if (!fs::exists(data / "RESOURCE.Z")) GTEST_SKIP() << "no generated RESOURCE.Z in " << data;
        previous = fs::current_path();
        directory = fs::temp_directory_path() /
                    ("pairpix_soak_" + std::to_string(getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory);
        fs::create_directories(directory);
        fs::copy(data, directory, fs::copy_options::recursive);
        fs::current_path(directory);
    }
    void TearDown() override {
        if (directory.empty()) return;
        fs::current_path(previous);
        if (!HasFailure()) fs::remove_all(directory);
        else std::printf("the files of the failed run are kept in %s\n", directory.c_str());
        resetPointer();
        setDefaultHighScores();
    }

    // Runs the soak and expects no broken invariant; prints the figures.
    static void soakAndExpectNoFailure(const soak::SoakSettings& settings) {
        soak::SoakReport report = soak::runSoak(settings);
        std::string figures = soak::describeReport(settings, report);
        std::printf("%s", figures.c_str());
        EXPECT_TRUE(report.failures.empty()) << figures;
        EXPECT_GE(report.gameSeconds, settings.gameSeconds - 1);
    }

    fs::path directory, previous;
};

// Fifteen minutes of game time: every screen is reached and the files stay
// sound. Seed 1 is also the case that once left the layout editor taking
// every click as one on its time field (clicks made while an entry field
// waited came back later at the pointer's old place); the player now keeps
// to the keys while a screen does not read the mouse.
TEST_F(Soak, ShortRunKeepsEveryInvariant) {
    soak::SoakSettings settings;
    settings.seed = 1;
    settings.gameSeconds = 15 * 60;
    settings.chunkSeconds = 5 * 60;
    soak::SoakReport report = soak::runSoak(settings);
    std::string figures = soak::describeReport(settings, report);
    std::printf("%s", figures.c_str());
    EXPECT_TRUE(report.failures.empty()) << figures;
    EXPECT_GE(report.gameSeconds, settings.gameSeconds - 1);
    // The player got into each screen, not just the menu.
    for (int screen = 0; screen < soak::SCREEN_OTHER; screen++)
        EXPECT_GT(report.screenSteps[screen], 0) << "screen " << screen << " never reached\n" << figures;
}

// The long run: PAIRPIX_SOAK_HOURS of game time, split over the seeds from
// PAIRPIX_SOAK_SEED on (one seed an hour).
TEST_F(Soak, LongRun) {
    const char* hours = std::getenv("PAIRPIX_SOAK_HOURS");
    if (!hours || !*hours) GTEST_SKIP() << "set PAIRPIX_SOAK_HOURS for the long run (make soak)";
    const char* firstSeed = std::getenv("PAIRPIX_SOAK_SEED");
    double total = std::atof(hours) * 3600;
    uint32_t seed = firstSeed && *firstSeed ? static_cast<uint32_t>(std::atol(firstSeed)) : 1000;
    for (double done = 0; done < total && !HasFailure(); seed++) {
        soak::SoakSettings settings;
        settings.seed = seed;
        settings.gameSeconds = std::min(3600.0, total - done);
        settings.chunkSeconds = 20 * 60;
        settings.verbose = true;
        soakAndExpectNoFailure(settings);
        done += settings.gameSeconds;
    }
}

}  // namespace
