// How fast the FM music renders, against adplay (a generic music player of
// the same emulators) on the same songs in the same run: every song of
// RESOURCE.MUS in PAIRPIX_DATA_DIR (or the build's data directory; a
// built-in song when there is none) is rendered once from its start to its
// end through the FM driver, as the audio stream renders it, and by adplay's
// disk writer, in turns, ROUNDS times. Each figure is the processor time
// per second of music; the ratio is adplay's over ours (above 1: ours is
// faster), the median of the rounds. Without adplay only our own speeds are
// printed.
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "bench_song.h"
#include "platform/audio.h"
#include "platform/fm_chip.h"
#include "platform/host.h"
#include "sound/fm_driver.h"
#include "sound/music.h"

extern char** environ;

namespace {

constexpr int ROUNDS = 5;
constexpr int CHUNK = 512;
constexpr double LONGEST_SONG_SECONDS = 600;

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void putWord(std::vector<uint8_t>& bytes, size_t at, int value) {
    bytes[at] = uint8_t(value & 0xFF);
    bytes[at + 1] = uint8_t(value >> 8);
}

// Eight bars of chords over a bass line with drums, 96 ticks per second.
std::vector<uint8_t> builtInSong() {
    std::vector<uint8_t> song(0x28, 0);
    song[0] = 'C', song[1] = 'T', song[2] = 'M', song[3] = 'F';
    song[4] = 0x01, song[5] = 0x01;
    const uint8_t instruments[2][16] = {
        {0x21, 0x21, 0x1A, 0x00, 0xF2, 0xF2, 0x45, 0x46, 0x00, 0x00, 0x0C},
        {0x01, 0x01, 0x10, 0x00, 0xF8, 0xF6, 0x77, 0x77, 0x00, 0x00, 0x08},
    };
    putWord(song, 0x06, 0x28);
    putWord(song, 0x08, 0x28 + 32);
    putWord(song, 0x0C, 96);
    song[0x24] = 2;
    for (const auto& instrument : instruments) song.insert(song.end(), instrument, instrument + 16);
    std::vector<uint8_t> music;
    uint8_t delta = 0;
    auto event = [&](std::initializer_list<uint8_t> bytes) {
        music.push_back(delta);
        music.insert(music.end(), bytes);
        delta = 0;
    };
    event({0xB0, 0x67, 0x01});  // rhythm mode
    event({0xC1, 0x01});
    const uint8_t roots[8] = {48, 53, 55, 48, 45, 50, 55, 48};
    for (uint8_t root : roots) {
        for (int beat = 0; beat < 4; ++beat) {
            const uint8_t chord[3] = {uint8_t(root + 12), uint8_t(root + 16), uint8_t(root + 19)};
            const uint8_t drum = beat % 2 ? 0x9C : 0x9B;
            for (uint8_t note : chord) event({0x90, note, 90});
            event({0x91, uint8_t(root - 12), 110});
            event({drum, 40, 120});
            event({0x9F, 42, 80});
            delta = 0x30;
            for (uint8_t note : chord) event({0x80, note, 0});
            event({0x81, uint8_t(root - 12), 0});
            event({uint8_t(drum - 0x10), 40, 0});
            event({0x8F, 42, 0});
        }
    }
    event({0xFF, 0x2F, 0x00});
    song.insert(song.end(), music.begin(), music.end());
    return song;
}

std::vector<std::vector<uint8_t>> songsToPlay(const std::string& dataDir) {
    std::vector<uint8_t> file = readFile(dataDir + "/RESOURCE.MUS");
    std::vector<std::vector<uint8_t>> songs;
    for (const SongPlace& place : songTable) {
        if (file.size() < size_t(place.offset + place.length)) break;
        songs.emplace_back(file.begin() + place.offset, file.begin() + place.offset + place.length);
    }
    if (songs.size() != SONG_COUNT) songs = {builtInSong()};
    return songs;
}

struct Speed {
    double musicSeconds = 0;
    double processorSeconds = 0;
    double timesRealTime() const { return processorSeconds > 0 ? musicSeconds / processorSeconds : 0; }
};

// The song once through on a chip of ours.
Speed renderOurs(FmChipKind kind, const std::vector<uint8_t>& song) {
    installFmChip(kind);
    if (fmDriverInit(FM_DEFAULT_IO_BASE) != 0) {
        std::fprintf(stderr, "the chip did not answer the detection\n");
        std::exit(1);
    }
    startSongOnDriver(song);
    float mix[CHUNK];
    int64_t samples = 0;
    double start = processorSeconds();
    while (fmDriverTakeStatus() != FM_STATUS_ENDED && samples < int64_t(LONGEST_SONG_SECONDS * AUDIO_RATE)) {
        std::fill(mix, mix + CHUNK, 0.0f);
        renderFmChip(mix, CHUNK);
        samples += CHUNK;
    }
    Speed speed{double(samples) / AUDIO_RATE, processorSeconds() - start};
    fmDriverRemove();
    removeFmChip();
    return speed;
}

// adplay's disk writer on the song once through; its processor time from
// the operating system, its music from the length of the file it wrote.
Speed renderAdplay(const char* emulator, bool stereo, const std::vector<uint8_t>& song) {
    std::string input = "/tmp/pairpix_bench_fm_" + std::to_string(getpid()) + ".cmf";
    std::string output = "/tmp/pairpix_bench_fm_" + std::to_string(getpid()) + ".wav";
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(song.data()), std::streamsize(song.size()));
    std::vector<std::string> words = {"adplay", "-q", "-o", "-O", "disk", stereo ? "--stereo" : "--mono",
                                      "-f", "44100", "-e", emulator, "-d", output, input};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    Speed speed;
    if (posix_spawnp(&child, "adplay", &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        struct stat info {};
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && stat(output.c_str(), &info) == 0 && info.st_size > 44) {
            speed.musicSeconds = double(info.st_size - 44) / ((stereo ? 4.0 : 2.0) * AUDIO_RATE);
            speed.processorSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                                     usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    std::remove(input.c_str());
    std::remove(output.c_str());
    return speed;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

bool adplayInstalled() { return std::system("command -v adplay >/dev/null 2>&1") == 0; }

// One chip against adplay's same emulator on every song; returns the median
// ratio over all songs and rounds (0 without adplay).
double compare(const char* name, FmChipKind kind, const char* emulator, bool stereo,
               const std::vector<std::vector<uint8_t>>& songs, bool withAdplay) {
    std::vector<double> allRatios;
    for (size_t n = 0; n < songs.size(); ++n) {
        std::vector<double> ours, theirs, ratios;
        for (int round = 0; round < ROUNDS; ++round) {
            Speed mine = renderOurs(kind, songs[n]);
            ours.push_back(mine.timesRealTime());
            if (!withAdplay) continue;
            Speed anchor = renderAdplay(emulator, stereo, songs[n]);
            if (anchor.timesRealTime() <= 0) continue;
            theirs.push_back(anchor.timesRealTime());
            ratios.push_back(mine.timesRealTime() / anchor.timesRealTime());
        }
        allRatios.insert(allRatios.end(), ratios.begin(), ratios.end());
        std::printf("%-10s song %zu: %6.0f x real time", name, n, median(ours));
        if (!ratios.empty()) {
            std::printf(", adplay -e %s %6.0f x: %.2f times adplay's speed", emulator, median(theirs), median(ratios));
        }
        std::printf("\n");
    }
    return median(allRatios);
}

}  // namespace

int main() {
    startHeadlessHost();
    std::string dataDir = hostEnv("PAIRPIX_DATA_DIR", PAIRPIX_BUILD_DIR "/data");
    std::vector<std::vector<uint8_t>> songs = songsToPlay(dataDir);
    std::printf("songs: %s; processor time per second of music, median of %d rounds\n",
                songs.size() == 1 ? "built-in test song" : (dataDir + "/RESOURCE.MUS").c_str(), ROUNDS);
    bool withAdplay = adplayInstalled();
    if (!withAdplay) std::printf("adplay is not installed: no anchor\n");
    double fast = compare("fast chip", FmChipKind::FAST, "woody", false, songs, withAdplay);
    double exact = compare("nuked chip", FmChipKind::EXACT, "nuked", true, songs, withAdplay);
    if (withAdplay) {
        std::printf("fast chip (default): %.2f times adplay's speed (all songs)\n", fast);
        std::printf("nuked chip:          %.2f times adplay's speed (all songs)\n", exact);
    }
    stopHeadlessHost();
    return 0;
}
