// Converting a 3000 x 2000 PCX of 256 colours into a picture container
// with pairpix-import, against netpbm's pcxtoppm decoding the same file to
// a PPM, both whole processes (import_processes.h) in a memory folder where
// the host has one. The file is written here: a run-length encoded picture
// of smooth bands, edges and noise, so that single bytes and runs both
// occur. Beside it the same picture stored raw (.PUT) is converted, against
// cp copying that file: the pipeline's own share (masking and writing the
// container), which the PCX conversion needs as well. Prints the best time
// of each over several runs and the ratios.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "import_processes.h"

using namespace import_bench;

namespace {

constexpr int WIDTH = 3000;
constexpr int HEIGHT = 2000;
constexpr int RUNS = 15;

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

}  // namespace

int main() {
    if (!importToolBuilt("import_pcx")) return 0;
    if (!hasCommand("pcxtoppm")) {
        std::printf("import_pcx: pcxtoppm (netpbm) is not installed; skipped\n");
        return 0;
    }
    std::string folder = makeFolder("import_pcx");
    if (folder.empty()) return 1;
    if (!inChildProcess([&] { return writePcx(folder + "/IN.PCX") && writePut(folder + "/IN.PUT"); })) {
        std::printf("import_pcx: could not write the pictures\n");
        return 1;
    }
    std::printf("import_pcx: %d x %d PCX of 256 colours in %s, best of %d runs, whole processes\n", WIDTH, HEIGHT,
                folder.c_str(), RUNS);
    Run pcx{{importTool(), folder + "/IN.PCX", folder + "/OUT.Z"}, ""};
    Run pcxtoppm{{"pcxtoppm", folder + "/IN.PCX"}, folder + "/OUT.PPM"};
    Run put{{importTool(), folder + "/IN.PUT", folder + "/OUT.Z"}, ""};
    Run copy{{"cp", folder + "/IN.PUT", folder + "/COPY.PUT"}, ""};
    bool done = compare("PCX to a picture", pcx, "pcxtoppm", pcxtoppm, RUNS) &&
                compare("raw .PUT to a picture", put, "cp", copy, RUNS, false);
    removeFolder(folder);
    return done ? 0 : 1;
}
