// Converting a 3000 x 2000 GIF of 256 colours into a picture container,
// against giflib's own gif2rgb decoding the same file to RGB. The file is
// made at run time (a PPM drawn here, encoded by netpbm's ppmtogif or
// ImageMagick's convert). Prints the best time of each over several runs
// and the ratio; the conversion should take no longer than gif2rgb.
#include "bench_clock.h"
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "import/conversion.h"

namespace {

constexpr int WIDTH = 3000;
constexpr int HEIGHT = 2000;
constexpr int RUNS = 7;

bool hasCommand(const char* name) {
    std::string probe = std::string("command -v ") + name + " > /dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

// A picture of 256 colours with smooth areas, edges and some noise, like a
// dithered photograph.
bool writePicture(const std::string& path) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::fprintf(out, "P6\n%d %d\n255\n", WIDTH, HEIGHT);
    std::vector<unsigned char> row(3 * WIDTH);
    unsigned seed = 1;
    for (int y = 0; y < HEIGHT; y++) {
        for (int x = 0; x < WIDTH; x++) {
            seed = seed * 1103515245u + 12345u;
            int noise = (seed >> 16) % 3;
            int band = ((x / 40 + y / 25) % 4) * 64;
            int index = (band + (x + y) / 48 + noise) & 0xFF;
            row[3 * x] = static_cast<unsigned char>(index);
            row[3 * x + 1] = static_cast<unsigned char>((index * 7 + 13) & 0xFF);
            row[3 * x + 2] = static_cast<unsigned char>(255 - index);
        }
        std::fwrite(row.data(), 1, row.size(), out);
    }
    return std::fclose(out) == 0;
}

double bestOf(bool (*run)(const std::string&), const std::string& folder) {
    double best = 1e9;
    for (int i = 0; i < RUNS; i++) {
        double start = wallSeconds();
        if (!run(folder)) return -1;
        double elapsed = wallSeconds() - start;
        if (elapsed < best) best = elapsed;
    }
    return best;
}

bool runGif2rgb(const std::string& folder) {
    std::string command = "gif2rgb -1 -o '" + folder + "/out.rgb' '" + folder + "/in.gif'";
    return std::system(command.c_str()) == 0;
}

bool runConversion(const std::string& folder) {
    return convertPicture((folder + "/in.gif").c_str(), (folder + "/out.z").c_str()) == 0;
}

}  // namespace

int main() {
    if (!hasCommand("gif2rgb")) {
        std::printf("import_gif: gif2rgb (giflib-tools) is not installed; skipped\n");
        return 0;
    }
    char pattern[] = "/tmp/pairpix_bench_import_XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    std::string folder = pattern;
    std::string encode;
    if (hasCommand("ppmtogif")) {
        encode = "ppmtogif '" + folder + "/in.ppm' > '" + folder + "/in.gif' 2> /dev/null";
    } else if (hasCommand("convert")) {
        encode = "convert '" + folder + "/in.ppm' GIF:'" + folder + "/in.gif'";
    } else {
        std::printf("import_gif: neither ppmtogif nor convert is installed; skipped\n");
        return 0;
    }
    if (!writePicture(folder + "/in.ppm") || std::system(encode.c_str()) != 0) {
        std::printf("import_gif: could not make the GIF\n");
        return 1;
    }
    double reference = bestOf(runGif2rgb, folder);
    double ours = bestOf(runConversion, folder);
    std::system(("rm -rf '" + folder + "'").c_str());
    if (reference < 0 || ours < 0) {
        std::printf("import_gif: a run failed\n");
        return 1;
    }
    std::printf("import_gif: %d x %d GIF of 256 colours, best of %d runs\n", WIDTH, HEIGHT, RUNS);
    std::printf("  gif2rgb             %8.1f ms\n", reference * 1000);
    std::printf("  convertPicture      %8.1f ms\n", ours * 1000);
    std::printf("  ratio               %8.2f (%s)\n", ours / reference,
                ours <= reference ? "no slower than gif2rgb" : "SLOWER than gif2rgb");
    return 0;
}
