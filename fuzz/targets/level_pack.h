// Fuzz target: the level pack reader on a fuzzed zip archive, read from
// memory through every check. Beyond "no crash": the result is one of the
// documented codes and a refusal says why; what a read delivers are the
// pack's own names in order (the level file, PACK.TXT, then pictures of
// levels the level file holds), each within its bound, the level file one
// that passes its check again, and an accepted title safe to show.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/level_pack.h"
#include "platform/pack_archive.h"

namespace fuzz_level_pack {

struct Delivered {
    int files = 0;
    int levels = 0;
    int lastLevel = 0;
    uint64_t bytes = 0;
};

inline int checkDelivered(const std::string& name, const std::vector<uint8_t>& bytes, void* context) {
    Delivered& seen = *static_cast<Delivered*>(context);
    std::string canonical, message;
    int level = 0;
    if (checkPackEntryName(name, &canonical, &level, &message) != PACK_OK || canonical != name) std::abort();
    if (seen.files == 0 && (name != PACK_LEVEL_FILE || checkPackLevels(bytes, &seen.levels, &message) != PACK_OK)) {
        std::abort();
    }
    if (seen.files == 1 && name != PACK_INFO_FILE) std::abort();
    if (seen.files >= 2 && (level < 1 || level > seen.levels || level < seen.lastLevel)) std::abort();
    if (bytes.size() > MAX_PACK_PICTURE_BYTES) std::abort();
    seen.lastLevel = level;
    seen.bytes += bytes.size();
    if (seen.bytes > MAX_PACK_TOTAL_BYTES) std::abort();
    seen.files++;
    return PACK_OK;
}

}  // namespace fuzz_level_pack

inline int fuzzLevelPack(const uint8_t* data, size_t size) {
    using namespace fuzz_level_pack;
    PackArchive archive;
    if (openPackArchiveBytes(data, size, &archive) != PACK_ARCHIVE_OK) return 0;
    Delivered seen;
    PackReport report;
    int result = readPack(archive, checkDelivered, &seen, &report);
    closePackArchive(&archive);
    if (result > PACK_OK || result < PACK_WRITE_FAILED || result == PACK_WRITE_FAILED) std::abort();
    if (result != PACK_OK) {
        if (report.message.empty()) std::abort();
        return 0;
    }
    if (seen.files < 2 || report.levels != seen.levels || report.pictures != seen.files - 2) std::abort();
    if (report.info.title.empty() || !packTextProblem(report.info.title, MAX_PACK_TITLE).empty()) std::abort();
    return 0;
}
