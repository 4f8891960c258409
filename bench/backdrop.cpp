// Rendering the backdrop from the largest picture the game uses: a
// 3000 x 3000 true-colour picture file of 27 MB. Prints the time of reading
// the file from a warm cache with plain reads, and of opening, shading and
// rendering it into the backdrop; rendering should cost little more than
// the read.
#include "bench_clock.h"
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "resources/backdrop.h"
#include "resources/z_archive.h"
#include "ui/scratch_buffer.h"

namespace {

constexpr int SIDE = 3000;
constexpr int RUNS = 7;
constexpr int READ_CHUNK = 64000;

bool writeTestPicture(const char* name) {
    int handle = dosCreate(name);
    if (handle < 0) return false;
    beginPicture(handle, Z_KIND_TRUE_COLOUR, SIDE, SIDE, 0, 0, nullptr);
    std::vector<uint8_t> row(3 * SIDE);
    for (int y = 0; y < SIDE; y++) {
        for (int x = 0; x < 3 * SIDE; x++) row[x] = static_cast<uint8_t>(x * 7 + y * 3);
        writePictureRow(row.data(), static_cast<int32_t>(row.size()));
    }
    bool failed = pictureWriteFailed();
    return dosClose(handle) == 0 && !failed;
}

// Reads the whole file in 64,000-byte pieces; the bytes read.
int64_t readWholeFile(const char* name) {
    static std::vector<uint8_t> buffer(READ_CHUNK);
    int handle = dosOpen(name, DOS_READ);
    if (handle < 0) return -1;
    int64_t total = 0;
    int32_t got;
    while ((got = dosRead(handle, buffer.data(), READ_CHUNK)) > 0) total += got;
    dosClose(handle);
    return total;
}

bool renderFile(const char* name) {
    int width = 0, height = 0;
    int handle = openPicture(name, &width, &height);
    if (handle < 0) return false;
    buildShadeMap(levelPictureHeader.kind, scratchBuffer, levelPictureHeader.mask);
    renderBackdrop(levelPictureHeader.kind, handle, width, height);
    dosClose(handle);
    return true;
}

template <typename Work>
double bestOf(Work work) {
    double best = 1e9;
    for (int i = 0; i < RUNS; i++) {
        double start = wallSeconds();
        work();
        double took = wallSeconds() - start;
        if (took < best) best = took;
    }
    return best;
}

}  // namespace

int main() {
    char folder[] = "/tmp/pairpix_bench_backdrop_XXXXXX";
    if (!mkdtemp(folder)) return 1;
    std::string name = std::string(folder) + "/BIG.Z";
    if (!writeTestPicture(name.c_str())) {
        std::fprintf(stderr, "cannot write %s\n", name.c_str());
        return 1;
    }
    int64_t bytes = readWholeFile(name.c_str());  // warms the cache
    if (!renderFile(name.c_str())) {
        std::fprintf(stderr, "the picture was not accepted\n");
        return 1;
    }
    double readTime = bestOf([&] { readWholeFile(name.c_str()); });
    double renderTime = bestOf([&] { renderFile(name.c_str()); });
    std::printf("picture file: %d x %d true colour, %lld bytes\n", SIDE, SIDE, static_cast<long long>(bytes));
    std::printf("read (warm cache, 64,000-byte reads): %8.2f ms  (%.0f MB/s)\n", readTime * 1e3,
                bytes / readTime / 1e6);
    std::printf("renderBackdrop:                       %8.2f ms  (%.2f x the read)\n", renderTime * 1e3,
                renderTime / readTime);
    unlink(name.c_str());
    rmdir(folder);
    return 0;
}
