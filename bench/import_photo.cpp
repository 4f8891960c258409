// Importing a 12-megapixel photograph (4000 x 3000) as PNG, baseline JPEG
// and progressive JPEG with pairpix-import, against ImageMagick's convert
// doing the same work on the same file: decoding it, averaging it down to
// 640 x 480 in linear light and writing the pixels to a file; both whole
// processes (import_processes.h), convert on one thread as the import runs.
// The picture is drawn here (smooth light, edges and fine noise, as a
// photograph has) and encoded by netpbm. Prints the best time and the peak
// memory of each over several runs, and the ratios; the import should take
// no longer than convert.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "import_processes.h"

using namespace import_bench;

namespace {

constexpr int WIDTH = 4000;
constexpr int HEIGHT = 3000;
constexpr int RUNS = 5;

unsigned char clampByte(int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); }

bool writePhotograph(const std::string& path) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::fprintf(out, "P6\n%d %d\n255\n", WIDTH, HEIGHT);
    std::vector<unsigned char> row(3 * WIDTH);
    unsigned seed = 7;
    for (int y = 0; y < HEIGHT; y++) {
        for (int x = 0; x < WIDTH; x++) {
            seed = seed * 1103515245u + 12345u;
            int noise = static_cast<int>((seed >> 16) % 9) - 4;
            int sky = y < HEIGHT / 3 ? 60 : 0;
            bool edge = ((x / 250) + (y / 180)) % 5 == 0;
            row[3 * x] = clampByte(40 + x * 160 / WIDTH + (edge ? 50 : 0) + noise);
            row[3 * x + 1] = clampByte(70 + y * 120 / HEIGHT + sky / 2 + noise);
            row[3 * x + 2] = clampByte(90 + sky + (x + y) * 60 / (WIDTH + HEIGHT) - (edge ? 40 : 0) + noise);
        }
        if (std::fwrite(row.data(), 1, row.size(), out) != row.size()) {
            std::fclose(out);
            return false;
        }
    }
    return std::fclose(out) == 0;
}

Run imagemagick(const std::string& folder, const std::string& source) {
    return Run{{"convert", "-limit", "thread", "1", folder + "/" + source, "-colorspace", "RGB", "-filter", "Box",
                "-resize", "640x480", "-colorspace", "sRGB", "PPM:" + folder + "/out.ppm"},
               ""};
}

Run import(const std::string& folder, const std::string& source) {
    return Run{{importTool(), folder + "/" + source, folder + "/out.z"}, ""};
}

}  // namespace

int main() {
    if (!importToolBuilt("import_photo")) return 0;
    for (const char* tool : {"convert", "pnmtopng", "pnmtojpeg"}) {
        if (!hasCommand(tool)) {
            std::printf("import_photo: %s is not installed; skipped\n", tool);
            return 0;
        }
    }
    std::string folder = makeFolder("import_photo");
    if (folder.empty()) return 1;
    std::string ppm = "'" + folder + "/in.ppm'";
    std::string encode = "pnmtopng " + ppm + " > '" + folder + "/in.png' && pnmtojpeg --quality=90 " + ppm + " > '" +
                         folder + "/in.jpg' && pnmtojpeg --quality=90 --progressive " + ppm + " > '" + folder +
                         "/prog.jpg'";
    if (!writePhotograph(folder + "/in.ppm") || std::system(encode.c_str()) != 0) {
        std::printf("import_photo: could not make the photographs\n");
        removeFolder(folder);
        return 1;
    }
    std::printf("import_photo: %d x %d photograph, best of %d runs, whole processes\n", WIDTH, HEIGHT, RUNS);
    bool done = compare("PNG", import(folder, "in.png"), "convert", imagemagick(folder, "in.png"), RUNS) &&
                compare("JPEG", import(folder, "in.jpg"), "convert", imagemagick(folder, "in.jpg"), RUNS) &&
                compare("progressive JPEG", import(folder, "prog.jpg"), "convert", imagemagick(folder, "prog.jpg"),
                        RUNS);
    removeFolder(folder);
    return done ? 0 : 1;
}
