// Converting a 3000 x 2000 GIF of 256 colours into a picture container
// with pairpix-import, against giflib's own gif2rgb decoding the same file
// to RGB, both whole processes (import_processes.h). The file is made at
// run time (a PPM drawn here, encoded by netpbm's ppmtogif or ImageMagick's
// convert). Prints the best time of each over several runs and the ratio;
// the conversion should take no longer than gif2rgb.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "import_processes.h"

using namespace import_bench;

namespace {

constexpr int WIDTH = 3000;
constexpr int HEIGHT = 2000;
constexpr int RUNS = 7;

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

}  // namespace

int main() {
    if (!importToolBuilt("import_gif")) return 0;
    if (!hasCommand("gif2rgb")) {
        std::printf("import_gif: gif2rgb (giflib-tools) is not installed; skipped\n");
        return 0;
    }
    std::string folder = makeFolder("import_gif");
    if (folder.empty()) return 1;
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
    std::printf("import_gif: %d x %d GIF of 256 colours, best of %d runs, whole processes\n", WIDTH, HEIGHT, RUNS);
    Run ours{{importTool(), folder + "/in.gif", folder + "/out.z"}, ""};
    Run reference{{"gif2rgb", "-1", "-o", folder + "/out.rgb", folder + "/in.gif"}, ""};
    bool done = compare("GIF to a picture", ours, "gif2rgb", reference, RUNS);
    removeFolder(folder);
    return done ? 0 : 1;
}
