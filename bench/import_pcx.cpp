// Converting a 3000 x 2000 PCX of 256 colours into a picture container,
// against reading the same file in 8 KB blocks through the same file layer
// (the least any reader of it must do), both in a memory folder where the
// host has one. The file is written here: a run-length encoded picture of
// smooth bands, edges and noise, so that single bytes and runs both occur.
// Beside them the same picture stored raw (.PUT) is converted: the
// pipeline's own share (masking and writing the container), which the PCX
// conversion needs as well. Prints the best time of each over several runs
// and the ratios to reading the file.
#include "bench_clock.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "import/conversion.h"
#include "platform/dos_file.h"

namespace {

constexpr int WIDTH = 3000;
constexpr int HEIGHT = 2000;
constexpr int RUNS = 15;
constexpr int BLOCK = 8192;

void putLittle16(std::vector<unsigned char>& out, size_t at, int value) {
    out[at] = static_cast<unsigned char>(value & 0xFF);
    out[at + 1] = static_cast<unsigned char>(value >> 8);
}

unsigned char pixelAt(int x, int y, unsigned* seed) {
    *seed = *seed * 1103515245u + 12345u;
    int noise = ((*seed >> 16) % 3 == 0) ? static_cast<int>((*seed >> 20) % 5) : 0;
    int band = ((x / 37 + y / 23) % 4) * 60;
    return static_cast<unsigned char>((band + x / 50 + noise) & 0xFF);
}

void encodeRow(const std::vector<unsigned char>& row, std::vector<unsigned char>& out) {
    size_t i = 0;
    while (i < row.size()) {
        size_t run = 1;
        while (i + run < row.size() && row[i + run] == row[i] && run < 63) run++;
        if (run > 1 || row[i] >= 0xC0) out.push_back(static_cast<unsigned char>(0xC0 | run));
        out.push_back(row[i]);
        i += run;
    }
}

// The same pixels as the PCX, stored raw: width, height, rows, and the
// trailing byte that the raw layout needs beyond its pixels.
bool writePut(const std::string& path) {
    std::vector<unsigned char> file(4, 0);
    putLittle16(file, 0, WIDTH);
    putLittle16(file, 2, HEIGHT);
    unsigned seed = 1;
    for (int y = 0; y < HEIGHT; y++) {
        for (int x = 0; x < WIDTH; x++) file.push_back(pixelAt(x, y, &seed));
    }
    file.push_back(0);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}

bool writePcx(const std::string& path) {
    std::vector<unsigned char> file(128, 0);
    file[0] = 10;
    file[1] = 5;
    file[2] = 1;
    file[3] = 8;
    putLittle16(file, 8, WIDTH - 1);
    putLittle16(file, 10, HEIGHT - 1);
    file[65] = 1;
    putLittle16(file, 66, WIDTH);
    unsigned seed = 1;
    std::vector<unsigned char> row(WIDTH);
    for (int y = 0; y < HEIGHT; y++) {
        for (int x = 0; x < WIDTH; x++) row[x] = pixelAt(x, y, &seed);
        encodeRow(row, file);
    }
    file.push_back(12);
    for (int i = 0; i < 768; i++) file.push_back(static_cast<unsigned char>(i * 7));
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}

std::string folder;

bool readWholeFile() {
    int handle = dosOpen((folder + "/IN.PCX").c_str(), DOS_READ);
    if (handle < 0) return false;
    static unsigned char block[BLOCK];
    while (dosRead(handle, block, BLOCK) > 0) {
    }
    return dosClose(handle) == 0;
}

bool convert() { return convertPicture((folder + "/IN.PCX").c_str(), (folder + "/OUT.Z").c_str()) == 0; }

bool convertRaw() { return convertPicture((folder + "/IN.PUT").c_str(), (folder + "/OUT.Z").c_str()) == 0; }

double bestOf(bool (*run)()) {
    double best = 1e9;
    for (int i = 0; i < RUNS; i++) {
        double start = wallSeconds();
        if (!run()) return -1;
        double elapsed = wallSeconds() - start;
        if (elapsed < best) best = elapsed;
    }
    return best;
}

}  // namespace

int main() {
    // In memory where the host has such a folder: the figure is the work of
    // the reader, not of the disk.
    char inMemory[] = "/dev/shm/pairpix_bench_pcx_XXXXXX";
    char onDisk[] = "/tmp/pairpix_bench_pcx_XXXXXX";
    char* pattern = mkdtemp(inMemory) ? inMemory : mkdtemp(onDisk);
    if (!pattern) return 1;
    folder = pattern;
    if (!writePcx(folder + "/IN.PCX") || !writePut(folder + "/IN.PUT")) {
        std::printf("import_pcx: could not write the pictures\n");
        return 1;
    }
    long fileBytes = 0;
    if (FILE* in = std::fopen((folder + "/IN.PCX").c_str(), "rb")) {
        std::fseek(in, 0, SEEK_END);
        fileBytes = std::ftell(in);
        std::fclose(in);
    }
    double reading = bestOf(readWholeFile);
    double converting = bestOf(convert);
    double convertingRaw = bestOf(convertRaw);
    std::system(("rm -rf '" + folder + "'").c_str());
    if (reading < 0 || converting < 0 || convertingRaw < 0) {
        std::printf("import_pcx: a run failed\n");
        return 1;
    }
    std::printf("import_pcx: %d x %d PCX of 256 colours (%ld bytes) in %s, best of %d runs\n", WIDTH, HEIGHT,
                fileBytes, folder.c_str(), RUNS);
    std::printf("  reading the file    %8.2f ms\n", reading * 1000);
    std::printf("  convertPicture      %8.2f ms\n", converting * 1000);
    std::printf("  the same stored raw %8.2f ms (.PUT: the pipeline's share)\n", convertingRaw * 1000);
    std::printf("  ratio               %8.2f (the conversion also writes a %d-byte container)\n",
                converting / reading, WIDTH * HEIGHT + 805);
    std::printf("  decoding ratio      %8.2f (PCX minus raw conversion, to reading the file)\n",
                (converting - convertingRaw) / reading);
    return 0;
}
