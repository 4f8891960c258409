// Whether an outside encoder (ImageMagick's convert, a netpbm converter)
// really works on this machine: it must turn a 2 x 2 picture into its format
// and a decoder of the same package must read the file back unchanged. A
// program of that name that is on the PATH but is not the real one, or that
// misses its libraries, fails the probe. Tests that compare against an
// encoder skip with the probe's reason instead of failing; `make test`
// installs the packages so that they run.
#pragma once

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace import_test {

struct EncoderProbe {
    const char* tool;
    const char* package;  // the Debian package that holds it
    const char* encode;   // %in: the 2 x 2 PPM, %out: the encoded file
    const char* decode;   // %out: the encoded file, %back: the PPM read back
};

inline const EncoderProbe ENCODER_PROBES[] = {
    {"convert", "imagemagick", "convert %in -compress None BMP3:%out", "convert %out -depth 8 PPM:%back"},
    {"ppmtogif", "netpbm", "ppmtogif %in > %out", "giftopnm %out > %back"},
    {"ppmtobmp", "netpbm", "ppmtobmp -bpp 24 %in > %out", "bmptopnm %out > %back"},
    {"ppmtopcx", "netpbm", "ppmtopcx -8bit %in > %out", "pcxtoppm %out > %back"},
    {"ppmtotga", "netpbm", "ppmtotga -rgb -norle %in > %out", "tgatoppm %out > %back"},
    {"pamtotga", "netpbm", "pamtotga -norle %in > %out", "tgatoppm %out > %back"},
    {"pnmtopng", "netpbm", "pnmtopng %in > %out", "pngtopnm %out > %back"},
    {"pamtopng", "netpbm", "pamtopng %in > %out", "pngtopnm %out > %back"},
    // JPEG loses detail by design: its package must read the file, and the
    // picture given back is the one put in.
    {"pnmtojpeg", "netpbm", "pnmtojpeg %in > %out", "jpegtopnm %out > /dev/null && cp %in %back"},
    {"cjpeg", "libjpeg-turbo-progs", "cjpeg %in > %out", "djpeg %out > /dev/null && cp %in %back"},
};

namespace probe_detail {

inline std::string withFiles(std::string pattern, const std::string& folder) {
    const std::pair<const char*, const char*> names[] = {{"%in", "in.ppm"}, {"%out", "out.bin"}, {"%back", "back.ppm"}};
    for (auto [placeholder, file] : names) {
        for (size_t at = pattern.find(placeholder); at != std::string::npos; at = pattern.find(placeholder)) {
            pattern.replace(at, std::string(placeholder).size(), "'" + folder + "/" + file + "'");
        }
    }
    return pattern;
}

inline bool runSilently(const std::string& command) {
    return std::system(("(" + command + ") > /dev/null 2>&1").c_str()) == 0;
}

// The pixels of a binary PPM of maxval 255 (P6), or empty when it is not one.
inline std::vector<uint8_t> ppmPixels(const std::string& path, int* width, int* height) {
    std::string bytes = readText(path);
    size_t at = 0;
    auto number = [&]() -> long {
        while (at < bytes.size() && (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n') at++;
            } else {
                at++;
            }
        }
        long value = -1;
        while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at])) && value < 1000000) {
            value = (value < 0 ? 0 : value * 10) + (bytes[at++] - '0');
        }
        return value;
    };
    if (bytes.compare(0, 2, "P6") != 0) return {};
    at = 2;
    long w = number(), h = number(), maxval = number();
    if (w <= 0 || h <= 0 || maxval != 255 || at >= bytes.size()) return {};
    at++;  // the one white-space byte before the samples
    size_t size = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
    if (bytes.size() - at != size) return {};
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return std::vector<uint8_t>(bytes.begin() + static_cast<long>(at), bytes.end());
}

// Empty when the probe's round trip gives the picture back, else the reason.
inline std::string runProbe(const EncoderProbe& probe) {
    std::string tool = std::string(probe.tool) + " (" + probe.package + ")";
    if (!runSilently(std::string("command -v ") + probe.tool)) return tool + " is not installed";
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("pairpix_encoder_probe_" + std::to_string(getpid()) + "_" + probe.tool);
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Four colours that no encoder needs to change: red, green, blue, white.
    const std::vector<uint8_t> pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    {
        std::ofstream out(folder / "in.ppm", std::ios::binary);
        out << "P6\n2 2\n255\n";
        out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    }
    std::string reason;
    int width = 0, height = 0;
    if (!runSilently(withFiles(probe.encode, folder.string()))) {
        reason = tool + " is on the PATH but fails to encode a 2 x 2 picture";
    } else if (!runSilently(withFiles(probe.decode, folder.string()))) {
        reason = tool + " encoded a 2 x 2 picture that its package cannot read back";
    } else if (ppmPixels((folder / "back.ppm").string(), &width, &height) != pixels || width != 2 || height != 2) {
        reason = tool + " does not give back the 2 x 2 picture it encoded";
    }
    fs::remove_all(folder);
    if (!reason.empty()) reason += "; `make test` installs " + std::string(probe.package);
    return reason;
}

}  // namespace probe_detail

inline const EncoderProbe* encoderProbe(const char* tool) {
    for (const EncoderProbe& probe : ENCODER_PROBES) {
        if (std::string(probe.tool) == tool) return &probe;
    }
    return nullptr;
}

// Empty when `tool` works here, else why a test that needs it is skipped.
// Each tool is probed once per test program.
inline std::string encoderUnavailable(const EncoderProbe& probe) {
    static std::map<std::string, std::string> answers;
    auto known = answers.find(probe.tool);
    if (known != answers.end()) return known->second;
    return answers[probe.tool] = probe_detail::runProbe(probe);
}

}  // namespace import_test

// Skips the running test, with the reason, when `tool` does not work here;
// a tool without a probe is a fault of the test.
#define SKIP_UNLESS_ENCODER_WORKS(tool)                                                 \
    do {                                                                                \
        const ::import_test::EncoderProbe* encoder_probe = ::import_test::encoderProbe(tool); \
        if (encoder_probe == nullptr) GTEST_FAIL() << (tool) << " has no entry in ENCODER_PROBES"; \
        std::string encoder_reason = ::import_test::encoderUnavailable(*encoder_probe);  \
        if (!encoder_reason.empty()) GTEST_SKIP() << encoder_reason;                     \
    } while (0)
