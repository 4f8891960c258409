// pairpix-levelgen OUTDIR PREVIEWDIR: builds the built-in levels from their
// designs, writes OUTDIR/RESOURCE.LVL and the contact sheet
// PREVIEWDIR/levels.png. The same designs always give the same file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "level_builder.h"
#include "level_checks.h"
#include "level_designs.h"
#include "preview.h"
#include "tool_cli.h"

namespace {

namespace fs = std::filesystem;

// Turns each entry of levelDesigns into a level record and a preview entry, kept in two lists of
// the same order. The output folders are made first, but neither file is written until every
// design has built, so one failing design ends the run with exit code 1 and an earlier
// RESOURCE.LVL still in place. The level file goes out before the contact sheet, so a failure in
// the sheet leaves the new levels on disk.
const ToolDescription TOOL = {
    "pairpix-levelgen",
    "usage: pairpix-levelgen OUTDIR PREVIEWDIR\n"
    "Builds the built-in levels from their designs into OUTDIR/RESOURCE.LVL and draws\n"
    "their contact sheet PREVIEWDIR/levels.png; both folders are made when missing.\n"};

// Writes beside the target first, so that a failed run leaves no half file.
int writeFileBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::path temporary = path;
    // += appends to the file name without a separator: RESOURCE.LVL becomes RESOURCE.LVL.new in
    // the same folder, which keeps the rename within one file system.
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return -1;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return -1;
    }
    std::error_code error;
    // Replaces an existing target; the overload with an error code reports failure through it
    // instead of throwing.
    fs::rename(temporary, path, error);
    return error ? -1 : 0;
}

// Sets only the two play-out counts of the verdict, so that difficultyPercent grades a built level
// from the games buildLevel already played.
int difficultyOf(const BuiltLevel& built) {
    LevelVerdict v;
    v.playouts = built.playouts;
    v.randomClears = built.randomClears;
    return difficultyPercent(v);
}

}  // namespace

int main(int argc, char** argv) {
    int answered = answerStandardOption(TOOL, argc, argv);
    if (answered >= 0) return answered;
    if (argc != 3) return toolUsageError(TOOL);
    fs::path outDir = argv[1], previewDir = argv[2];
    if (!makeOutputFolder(TOOL, outDir.string()) || !makeOutputFolder(TOOL, previewDir.string())) return 1;

    std::vector<LevelRecord> levels;
    std::vector<PreviewEntry> previews;
    for (int i = 0; i < levelDesignCount; ++i) {
        BuiltLevel built;
        // Designs count from 0 and levels from 1, so design 0 is built as level 1.
        int result = buildLevel(levelDesigns[i], i + 1, &built);
        if (result != BUILD_OK) {
            std::fprintf(stderr, "pairpix-levelgen: level %d (%s): %s\n", i + 1, levelDesigns[i].name,
                         result == BUILD_BAD_MAP ? "bad map" : "no solvable deal found");
            return 1;
        }
        levels.push_back(built.record);
        previews.push_back(PreviewEntry{built.record, levelDesigns[i].name, difficultyOf(built)});
        std::printf("level %2d %-14s deals %3d time %4d difficulty %3d%%\n", i + 1, levelDesigns[i].name,
                    built.deals, built.record.timeLimit, difficultyOf(built));
    }
    if (writeFileBytes(outDir / "RESOURCE.LVL", levelSetBytes(levels)) != 0) {
        std::fprintf(stderr, "pairpix-levelgen: cannot write %s\n", (outDir / "RESOURCE.LVL").c_str());
        return 1;
    }
    std::string sheet = (previewDir / "levels.png").string();
    if (writeContactSheet(sheet, previews) != 0) {
        std::fprintf(stderr, "pairpix-levelgen: cannot write %s\n", sheet.c_str());
        return 1;
    }
    return 0;
}
