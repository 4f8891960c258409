// pairpix-songs OUTDIR: composes the five songs and writes OUTDIR/RESOURCE.MUS,
// every song's CMF file at the start of its fixed slot, zero bytes filling
// the rest of the slot.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "song_designs.h"
#include "tool_cli.h"

namespace {

struct SongSlot {
    size_t offset;
    size_t length;
};

// Offset and length of each slot. The slots join without gaps: 12814 + 5192 = 18006, and the last
// ends at 42631. Changing a length means moving the offsets behind it.
constexpr SongSlot SONG_SLOTS[SONG_COUNT] = {
    {0, 12814}, {12814, 5192}, {18006, 4501}, {22507, 10954}, {33461, 9170},
};

int writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return -1;
    size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Closing flushes buffered bytes and can fail even when fwrite accepted them all, so both
    // results count.
    int closed = std::fclose(file);
    return written == bytes.size() && closed == 0 ? 0 : -2;
}

}  // namespace

const ToolDescription TOOL = {
    "pairpix-songs",
    "usage: pairpix-songs OUTDIR\n"
    "Composes the five songs of the game and writes them into OUTDIR/RESOURCE.MUS; the\n"
    "folder is made when missing.\n"};

int main(int argc, char** argv) {
    int answered = answerStandardOption(TOOL, argc, argv);
    // A negative answer means that no standard option was handled and the program goes on.
    if (answered >= 0) return answered;
    if (argc != 2) return toolUsageError(TOOL);
    if (!makeOutputFolder(TOOL, argv[1])) return 1;
    const SongSlot& last = SONG_SLOTS[SONG_COUNT - 1];
    // The end of the last slot is the file size. Starting from zeros supplies the filling behind
    // the shorter songs.
    std::vector<uint8_t> file(last.offset + last.length, 0);
    for (int number = 0; number < SONG_COUNT; ++number) {
        Song song = composeSong(number);
        std::vector<uint8_t> cmf = encodeCmf(song);
        const SongSlot& slot = SONG_SLOTS[number];
        std::printf("song %d: %zu of %zu bytes, %.1f s, %s\n", number, cmf.size(), slot.length,
                    static_cast<double>(song.endTick) / song.ticksPerSecond, song.title.c_str());
        // Must come before the copy, which would otherwise run into the next slot or past the
        // buffer. The file is written after the loop, so a song that is too long leaves no new
        // file behind.
        if (cmf.size() > slot.length) {
            std::fprintf(stderr, "pairpix-songs: song %d does not fit its slot\n", number);
            return 1;
        }
        std::copy(cmf.begin(), cmf.end(), file.begin() + static_cast<long>(slot.offset));
    }
    std::string path = std::string(argv[1]) + "/RESOURCE.MUS";
    if (writeFile(path, file) != 0) {
        std::fprintf(stderr, "pairpix-songs: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
