// pairpix-zar: the picture archive tool for artwork.
//
//   pairpix-zar list FILE
//   pairpix-zar export FILE N|all OUTDIR
//   pairpix-zar picture IN.png OUT.Z [--kind 8|24]
//   pairpix-zar pack OUT.Z IN1.png IN2.png ...
//
// Archives are read and written with the game's own reader and writers.
// Exported entries are RGB PNGs named OUTDIR/<N>.png in the entry's own
// palette (kind 24 in its true colours). Pictures of kind 8 and packed
// entries get a palette made of the PNG's distinct colours (at most 256).
// An OUT.Z in a folder of the game's files (or its PICTURES) is written only
// under the folder's lock: with a game playing there the tool says so and
// ends with 1, writing nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/game_folder.h"
#include "resources/z_archive.h"
#include "stb_image.h"
#include "stb_image_write.h"
#include "tool_cli.h"

namespace {

// Upper bound on width times height, checked by readEntryPicture before it allocates. The limit is
// 67,108,864 pixels, which as RGB already takes 201,326,592 bytes.
constexpr int64_t MAX_EXPORT_PIXELS = 64LL * 1024 * 1024;
// loadPng accepts a side of exactly this length and refuses anything longer.
constexpr int MAX_ENTRY_SIDE = 65535;

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // red, green, blue per pixel
};

// A kind-8 form of a picture: a palette of 8-bit components and indices.
struct IndexedPicture {
    // Always PALETTE_SIZE bytes and zeroed, so entries past the last colour used stay black.
    // writePicture also hands it over for kind 24, where nothing fills it.
    std::vector<uint8_t> palette = std::vector<uint8_t>(PALETTE_SIZE, 0);
    std::vector<uint8_t> indices;
};

// The usage text repeats the command forms that main tells apart, so a change to one needs the
// same change in the other.
const ToolDescription TOOL = {
    "pairpix-zar",
    "usage: pairpix-zar list FILE\n"
    "       pairpix-zar export FILE N|all OUTDIR\n"
    "       pairpix-zar picture IN.png OUT.Z [--kind 8|24]\n"
    "       pairpix-zar pack OUT.Z IN1.png IN2.png ...\n"
    "Lists the entries of a picture archive, exports entry N (or all) as OUTDIR/N.png,\n"
    "turns a PNG into a level picture (kind 8 with a palette, or 24 true colour), or\n"
    "packs PNGs into an archive of kind-8 entries. Folders to write into are made.\n",
    "--kind"};

int usage() { return toolUsageError(TOOL); }

// Asks stb_image for three components whatever the PNG holds, so grey is expanded and alpha is
// dropped. On failure the reason has been printed and the caller only has to stop.
bool loadPng(const char* path, RgbPicture* picture) {
    int components = 0;
    uint8_t* data = stbi_load(path, &picture->width, &picture->height, &components, 3);
    if (!data) {
        std::fprintf(stderr, "pairpix-zar: cannot read %s: %s\n", path, stbi_failure_reason());
        return false;
    }
    // The pixels are copied out and stb's buffer freed before the side check, so both ways out
    // release it. The cast makes the product a size_t one.
    picture->pixels.assign(data, data + static_cast<size_t>(picture->width) * picture->height * 3);
    stbi_image_free(data);
    if (picture->width > MAX_ENTRY_SIDE || picture->height > MAX_ENTRY_SIDE) {
        std::fprintf(stderr, "pairpix-zar: %s is larger than %d pixels a side\n", path, MAX_ENTRY_SIDE);
        return false;
    }
    return true;
}

// The palette of the picture's distinct colours in order of first use.
bool indexPicture(const char* path, const RgbPicture& picture, IndexedPicture* out) {
    // Maps a packed colour to its palette index. Its size is also the next free index, so indices
    // are handed out without gaps.
    std::map<uint32_t, uint8_t> indexOf;
    size_t count = static_cast<size_t>(picture.width) * picture.height;
    out->indices.resize(count);
    for (size_t i = 0; i < count; i++) {
        const uint8_t* rgb = &picture.pixels[3 * i];
        // Red 255, green 128, blue 0 becomes 0xFF8000, so equal keys mean equal colours.
        uint32_t colour = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
        auto found = indexOf.find(colour);
        if (found == indexOf.end()) {
            // Tested only when a new colour turns up: a picture that exactly fills the palette
            // passes, and one colour more fails. This also keeps the index below within a byte.
            if (indexOf.size() == PALETTE_COLOURS) {
                std::fprintf(stderr, "pairpix-zar: %s has more than 256 colours; use --kind 24\n", path);
                return false;
            }
            uint8_t index = static_cast<uint8_t>(indexOf.size());
            std::memcpy(&out->palette[3 * index], rgb, 3);
            found = indexOf.emplace(colour, index).first;
        }
        out->indices[i] = found->second;
    }
    return true;
}

// Blue, green, red per pixel.
std::vector<uint8_t> trueColourRows(const RgbPicture& picture) {
    std::vector<uint8_t> bgr(picture.pixels.size());
    for (size_t i = 0; i < picture.pixels.size(); i += 3) {
        bgr[i] = picture.pixels[i + 2];
        bgr[i + 1] = picture.pixels[i + 1];
        bgr[i + 2] = picture.pixels[i];
    }
    return bgr;
}

// Why the file is no picture archive, or nullptr when its header and entry
// table fit it. An archive without entries is its header alone: a longer
// file (a PNG, whose bytes 16 and 17 are mostly zero) is something else.
const char* archiveHeaderProblem(int handle, const ZArchive& archive) {
    // Seeking to the end yields the file size but leaves the position there, so entries have to be
    // reached through seekEntry afterwards.
    int32_t size = dosSeek(handle, 0, DOS_SEEK_END);
    if (size < 0) return "cannot be read";
    if (archive.entryCount < 0) return "has a negative entry count: it is no picture archive";
    // Computed in 64 bits because the count comes from the file: 1,000,000,000 entries would need
    // 4,000,000,000 bytes, more than an int32_t holds.
    if (Z_FILE_HEADER_SIZE + 4 * int64_t(archive.entryCount) > size)
        return "is too short for its entry table: it is no picture archive";
    if (archive.entryCount == 0 && size > Z_FILE_HEADER_SIZE)
        return "names no entries but goes on: it is no picture archive";
    return nullptr;
}

// Returns an open handle that the caller must close, or -1 after printing the reason and closing
// whatever was opened.
int openArchive(const char* path, ZArchive* archive) {
    int handle = dosOpen(path, DOS_READ);
    if (handle < 0) {
        std::fprintf(stderr, "pairpix-zar: cannot open %s\n", path);
        return -1;
    }
    if (readArchiveHeader(handle, archive) != 0) {
        std::fprintf(stderr, "pairpix-zar: %s is too short for an archive\n", path);
        dosClose(handle);
        return -1;
    }
    if (const char* problem = archiveHeaderProblem(handle, *archive)) {
        std::fprintf(stderr, "pairpix-zar: %s %s\n", path, problem);
        dosClose(handle);
        return -1;
    }
    return handle;
}

// An unreadable entry gets its own line and the listing goes on, but the result is then 1, so
// scripts notice.
int listArchive(const char* path) {
    ZArchive archive;
    int handle = openArchive(path, &archive);
    if (handle < 0) return 1;
    std::printf("%s: %d entries\n", path, archive.entryCount);
    std::printf("%5s %4s %11s %10s  %s\n", "entry", "kind", "size", "bytes", "mask");
    int unreadable = 0;
    // Entries are numbered from 1, here as in the export command and its file names.
    for (int n = 1; n <= archive.entryCount; n++) {
        ZEntryHeader header;
        if (seekEntry(handle, n, &header) != 0) {
            std::printf("%5d unreadable\n", n);
            unreadable++;
            continue;
        }
        // Room for two ints of up to eleven characters, the x and the closing zero: 11 + 1 + 11 +
        // 1 = 24.
        char size[24];
        std::snprintf(size, sizeof size, "%dx%d", header.width, header.height);
        std::printf("%5d %4d %11s %10lld  %02X %02X %02X %02X\n", n, header.kind, size,
                    static_cast<long long>(entryStoredSize(header)), header.mask[0], header.mask[1], header.mask[2],
                    header.mask[3]);
    }
    dosClose(handle);
    if (unreadable == 0) return 0;
    std::fprintf(stderr, "pairpix-zar: %d of the %d entries of %s cannot be read\n", unreadable,
                 archive.entryCount, path);
    return 1;
}

// Reads entry n as an RGB picture.
bool readEntryPicture(int handle, int n, RgbPicture* picture) {
    ZEntryHeader header;
    if (seekEntry(handle, n, &header) != 0) return false;
    int64_t pixels = static_cast<int64_t>(header.width) * header.height;
    // Sizes come from the file, so they are checked before any buffer is sized by them. A row
    // length of 0 or an empty picture counts as unreadable.
    if (entryRowLength(header) == 0 || pixels == 0 || pixels > MAX_EXPORT_PIXELS) return false;
    uint8_t palette[PALETTE_SIZE];
    // Only indexed entries load the palette. For the other kind the array stays unset, and the
    // loop below never looks at it.
    if (header.kind == Z_KIND_INDEXED && readEntryPalette(handle, header, palette) != 0) return false;
    std::vector<uint8_t> row(static_cast<size_t>(entryRowLength(header)));
    picture->width = header.width;
    picture->height = header.height;
    picture->pixels.resize(static_cast<size_t>(pixels) * 3);
    uint8_t* out = picture->pixels.data();
    // readEntryRow is given no row number: rows come one after another from the handle, so nothing
    // else may move it during this loop.
    for (int r = 0; r < header.height; r++) {
        if (readEntryRow(handle, header, row.data()) != 0) return false;
        for (int c = 0; c < header.width; c++, out += 3) {
            if (header.kind == Z_KIND_INDEXED) {
                // Index 5 takes palette bytes 15 to 17, already in red, green, blue order.
                std::memcpy(out, &palette[3 * row[c]], 3);
            } else {
                // Stored pixels are blue, green, red; the swap undoes the one trueColourRows makes
                // when writing.
                out[0] = row[3 * c + 2];
                out[1] = row[3 * c + 1];
                out[2] = row[3 * c];
            }
        }
    }
    return true;
}

int exportEntries(const char* path, const char* which, const char* folder) {
    ZArchive archive;
    int handle = openArchive(path, &archive);
    if (handle < 0) return 1;
    // The folder is made only after the archive has opened and passed its checks, so a wrong file
    // leaves no folder behind.
    if (!makeOutputFolder(TOOL, folder)) {
        dosClose(handle);
        return 1;
    }
    int first = 1;
    int last = archive.entryCount;
    if (std::strcmp(which, "all") != 0) {
        char* end = nullptr;
        long n = std::strtol(which, &end, 10);
        // The whole argument must be a number: "12x" stops at the x and is refused. The range test
        // comes before the cast to int, so a huge value cannot be cut down to a valid entry.
        if (*which == '\0' || *end != '\0' || n < 1 || n > archive.entryCount) {
            std::fprintf(stderr, "pairpix-zar: %s has no entry %s (1..%d)\n", path, which, archive.entryCount);
            dosClose(handle);
            return 1;
        }
        first = last = static_cast<int>(n);
    }
    int failures = 0;
    // A failed entry does not stop the others; it only makes the result 1. With "all" on an
    // archive without entries the loop does not run and the result is 0.
    for (int n = first; n <= last; n++) {
        RgbPicture picture;
        std::string out = std::string(folder) + "/" + std::to_string(n) + ".png";
        if (!readEntryPicture(handle, n, &picture)) {
            std::fprintf(stderr, "pairpix-zar: entry %d of %s cannot be read\n", n, path);
            failures++;
        } else if (!stbi_write_png(out.c_str(), picture.width, picture.height, 3, picture.pixels.data(),
                                   picture.width * 3)) {
            std::fprintf(stderr, "pairpix-zar: cannot write %s\n", out.c_str());
            failures++;
        }
    }
    dosClose(handle);
    return failures == 0 ? 0 : 1;
}

// The PNG is loaded and converted before the output is touched, so one that is unreadable or has
// too many colours ends here without a lock, folder or file.
int writePicture(const char* in, const char* out, int kind) {
    RgbPicture picture;
    if (!loadPng(in, &picture)) return 1;
    IndexedPicture indexed;
    std::vector<uint8_t> rows;
    if (kind == Z_KIND_INDEXED) {
        if (!indexPicture(in, picture, &indexed)) return 1;
        rows = indexed.indices;
    } else {
        rows = trueColourRows(picture);
    }
    // The order matters: if the lock is refused, the folder is not made either.
    if (!lockGameFolderOfFile(TOOL.name, out) || !makeFolderOfFile(TOOL, out)) return 1;
    int handle = dosCreate(out);
    if (handle < 0) {
        std::fprintf(stderr, "pairpix-zar: cannot create %s\n", out);
        return 1;
    }
    beginPicture(handle, kind, picture.width, picture.height, 0, 0, indexed.palette.data());
    // Bytes per row: a picture 320 wide has 320 for kind 8 and 960 for kind 24.
    int32_t rowLength = kind == Z_KIND_INDEXED ? picture.width : 3 * picture.width;
    // The row offset is a size_t because it can pass the int range: row 30,000 of a true-colour
    // picture 30,000 wide starts at 2,700,000,000.
    for (int r = 0; r < picture.height; r++) writePictureRow(&rows[static_cast<size_t>(r) * rowLength], rowLength);
    // Row writes return nothing that is checked in the loop, so failure is asked for once, after
    // the last row.
    bool failed = pictureWriteFailed();
    // Closing can fail too, and it must happen in either case, before the delete below.
    if (dosClose(handle) != 0) failed = true;
    if (failed) {
        std::fprintf(stderr, "pairpix-zar: writing %s failed\n", out);
        dosDelete(out);
        return 1;
    }
    return 0;
}

int packArchive(const char* out, int count, char** inputs) {
    // The entries hold plain pointers into these palettes and indices, so the pictures must stay
    // alive and unchanged until writeArchive returns.
    std::vector<IndexedPicture> pictures(static_cast<size_t>(count));
    std::vector<ZPictureEntry> entries(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        // Local to the loop, so each RGB copy is freed once indexed and only the smaller indexed
        // forms pile up.
        RgbPicture picture;
        if (!loadPng(inputs[i], &picture) || !indexPicture(inputs[i], picture, &pictures[i])) return 1;
        // Filled after indexPicture, which resizes the index buffer; a pointer taken earlier could
        // dangle.
        entries[i] = {Z_KIND_INDEXED, picture.width, picture.height, 0, 0, pictures[i].palette.data(),
                      pictures[i].indices.data()};
    }
    if (!lockGameFolderOfFile(TOOL.name, out) || !makeFolderOfFile(TOOL, out)) return 1;
    int result = writeArchive(out, entries.data(), count);
    if (result != 0) {
        std::fprintf(stderr, "pairpix-zar: writing %s failed (%d)\n", out, result);
        // A half-written archive is removed. If creating it failed, nothing was written, so
        // whatever stands at that path is left alone.
        if (result != Z_CREATE_FAILED) dosDelete(out);
        return 1;
    }
    return 0;
}

// "--kind 8" or "--kind 24" after the two file names; 8 without it.
bool parseKind(int argc, char** argv, int* kind) {
    *kind = Z_KIND_INDEXED;
    // Counts include the program and command names: 4 is just the two files, 6 adds the option and
    // its value.
    if (argc == 4) return true;
    if (argc != 6 || std::strcmp(argv[4], "--kind") != 0) return false;
    if (std::strcmp(argv[5], "8") == 0) return true;
    if (std::strcmp(argv[5], "24") != 0) return false;
    *kind = Z_KIND_TRUE_COLOUR;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int answered = answerStandardOption(TOOL, argc, argv);
    // A negative answer means no standard option was given and the command still has to be run.
    if (answered >= 0) return answered;
    if (argc < 2) return usage();
    std::string command = argv[1];
    if (command == "list" && argc == 3) return listArchive(argv[2]);
    if (command == "export" && argc == 5) return exportEntries(argv[2], argv[3], argv[4]);
    if (command == "picture") {
        int kind = 0;
        // The count is tested first, since a short command line has no argv[2] and argv[3] to pass
        // on.
        if (argc < 4 || !parseKind(argc, argv, &kind)) return usage();
        return writePicture(argv[2], argv[3], kind);
    }
    // Inputs start at argv[3]: "pack OUT.Z A.png B.png" has argc 5, so the count is 2, and it is
    // never below 1.
    if (command == "pack" && argc >= 4) return packArchive(argv[2], argc - 3, argv + 3);
    return usage();
}
