// Every fuzz target's body run on its seed files (fuzz/corpus/<target>/)
// and on the inputs of the findings fixed so far (fuzz/regressions/<target>/).
// A target aborts or the sanitizers stop the program when an input goes
// wrong, so each target is a test of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/targets/backdrop.h"
#include "../../fuzz/targets/display_config.h"
#include "../../fuzz/targets/high_scores.h"
#include "../../fuzz/targets/import.h"
#include "../../fuzz/targets/level_change.h"
#include "../../fuzz/targets/level_file.h"
#include "../../fuzz/targets/level_pack.h"
#include "../../fuzz/targets/music.h"
#include "../../fuzz/targets/picture_viewer.h"
#include "../../fuzz/targets/script.h"
#include "../../fuzz/targets/z_archive.h"

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

using FuzzBody = int (*)(const uint8_t*, size_t);

// The files of fuzz/<kind>/<target>/ in name order (none when it is missing).
std::vector<fs::path> inputsOf(const std::string& kind, const std::string& target) {
    // The path starts at the source tree, so the inputs are found whatever folder the test is
    // started from.
    fs::path folder = fs::path(PAIRPIX_SOURCE_DIR) / "fuzz" / kind / target;
    std::vector<fs::path> files;
    // The directory iterator throws on a folder that does not exist, so a target without findings
    // has to leave here with an empty list.
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Only plain files count as inputs; a subfolder is passed over and not searched.
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // The iterator promises no order, so sorting makes each run feed the inputs in the same
    // sequence.
    std::sort(files.begin(), files.end());
    return files;
}

// Runs one target over its seeds and then over its findings, with the seeds first because the
// findings are appended to a copy of the list.
void runInputs(const std::string& target, FuzzBody body) {
    std::vector<fs::path> seeds = inputsOf("corpus", target);
    // A missing or empty corpus folder is a failure, since a misspelled target name would
    // otherwise pass without a single input being run. Missing findings are accepted.
    ASSERT_FALSE(seeds.empty()) << "no seed files for " << target;
    std::vector<fs::path> inputs = seeds;
    std::vector<fs::path> findings = inputsOf("regressions", target);
    inputs.insert(inputs.end(), findings.begin(), findings.end());
    // The working folder belongs to the whole process, so it is noted here and set again after the
    // loop to keep a change made by a body out of the next test.
    fs::path previous = fs::current_path();
    for (const fs::path& input : inputs) {
        // Adds the file name to a failure reported below, since the check itself shows only the
        // returned number.
        SCOPED_TRACE(input.string());
        std::vector<uint8_t> bytes = readBytes(input);
        // An expectation and not an assertion, so the remaining inputs still run after a wrong
        // result. An empty file arrives with size 0, and its data pointer may then be null.
        EXPECT_EQ(body(bytes.data(), bytes.size()), 0);
    }
    fs::current_path(previous);
}

// In each of these tests the string has to be the name of the target's folder under fuzz/corpus
// and fuzz/regressions.
TEST(FuzzRegressions, ZArchive) { runInputs("z_archive", fuzzZArchive); }
TEST(FuzzRegressions, Backdrop) { runInputs("backdrop", fuzzBackdrop); }
TEST(FuzzRegressions, LevelFile) { runInputs("level_file", fuzzLevelFile); }
TEST(FuzzRegressions, LevelPack) { runInputs("level_pack", fuzzLevelPack); }
TEST(FuzzRegressions, LevelChange) { runInputs("level_change", fuzzLevelChange); }
TEST(FuzzRegressions, DisplayConfig) { runInputs("display_config", fuzzDisplayConfig); }
TEST(FuzzRegressions, Music) { runInputs("music", fuzzMusic); }
TEST(FuzzRegressions, Script) { runInputs("script", fuzzScript); }
TEST(FuzzRegressions, HighScores) { runInputs("high_scores", fuzzHighScores); }
TEST(FuzzRegressions, PictureViewer) { runInputs("picture_viewer", fuzzPictureViewer); }
TEST(FuzzRegressions, ImportGif) { runInputs("import_gif", fuzzImportGif); }
TEST(FuzzRegressions, ImportPcx) { runInputs("import_pcx", fuzzImportPcx); }
TEST(FuzzRegressions, ImportBmp) { runInputs("import_bmp", fuzzImportBmp); }
TEST(FuzzRegressions, ImportTga) { runInputs("import_tga", fuzzImportTga); }
TEST(FuzzRegressions, ImportGpm) { runInputs("import_gpm", fuzzImportGpm); }
TEST(FuzzRegressions, ImportPut) { runInputs("import_put", fuzzImportPut); }
TEST(FuzzRegressions, ImportPng) { runInputs("import_png", fuzzImportPng); }
TEST(FuzzRegressions, ImportJpeg) { runInputs("import_jpeg", fuzzImportJpeg); }

}  // namespace
