// How fast the FM music renders: a minute of a CMF song through the FM
// driver on both emulated chips, as the audio stream renders it, printed as
// times faster than real time and the share of one core it costs. The song
// is song 4 of RESOURCE.MUS in PAIRPIX_DATA_DIR (or the build's data
// directory) when there is one, otherwise a built-in test song. When adplay
// is installed, its disk writer is timed on the same song for comparison.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/audio.h"
#include "platform/fm_chip.h"
#include "platform/host.h"
#include "sound/fm_driver.h"
#include "sound/music.h"

namespace {

constexpr int BENCH_SECONDS = 60;
constexpr int CHUNK = 512;
constexpr int ADPLAY_SECONDS = 3;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<uint8_t> songFromMusicFile(const std::string& path, int song) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const SongPlace& place = songTable[song];
    if (file.size() < size_t(place.offset + place.length)) return {};
    return std::vector<uint8_t>(file.begin() + place.offset, file.begin() + place.offset + place.length);
}

void putWord(std::vector<uint8_t>& bytes, size_t at, int value) {
    bytes[at] = uint8_t(value & 0xFF);
    bytes[at + 1] = uint8_t(value >> 8);
}

// Eight bars of chords over a bass line with drums, 96 ticks per second.
std::vector<uint8_t> builtInSong() {
    std::vector<uint8_t> song(0x28, 0);
    song[0] = 'C', song[1] = 'T', song[2] = 'M', song[3] = 'F';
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

uint16_t word(const std::vector<uint8_t>& song, size_t at) { return uint16_t(song[at] | (song[at + 1] << 8)); }

void startSong(const std::vector<uint8_t>& song) {
    fmDriverReset();
    fmDriverSetClock(FM_TIMER_CLOCK_HZ / std::max<uint16_t>(word(song, 0x0C), 1));
    uint16_t instruments = word(song, 0x06);
    uint16_t music = word(song, 0x08);
    fmDriverSetInstruments(song[0x24], song.data() + std::min<size_t>(instruments, song.size()),
                           song.size() - std::min<size_t>(instruments, song.size()));
    fmDriverPlay(song.data() + std::min<size_t>(music, song.size()), song.size() - std::min<size_t>(music, song.size()));
}

// Renders BENCH_SECONDS of the song (restarted whenever it ends) on a chip
// and returns the wall time; peak is the loudest sample.
double renderWith(FmChipKind kind, const std::vector<uint8_t>& song, float& peak) {
    installFmChip(kind);
    if (fmDriverInit(FM_DEFAULT_IO_BASE) != 0) {
        std::fprintf(stderr, "the chip did not answer the detection\n");
        std::exit(1);
    }
    startSong(song);
    float mix[CHUNK];
    peak = 0;
    auto start = std::chrono::steady_clock::now();
    for (int64_t done = 0; done < int64_t(BENCH_SECONDS) * AUDIO_RATE; done += CHUNK) {
        std::fill(mix, mix + CHUNK, 0.0f);
        renderFmChip(mix, CHUNK);
        for (float value : mix) peak = std::max(peak, std::fabs(value));
        if (fmDriverTakeStatus() == FM_STATUS_ENDED) startSong(song);
    }
    double seconds = secondsSince(start);
    fmDriverRemove();
    removeFmChip();
    return seconds;
}

void report(const char* name, double audioSeconds, double wallSeconds) {
    std::printf("%-28s %6.1f s of music in %7.3f s: %8.0f x real time, %.3f%% of one core\n", name,
                audioSeconds, wallSeconds, audioSeconds / wallSeconds, 100.0 * wallSeconds / audioSeconds);
}

// adplay's disk writer on the same song for ADPLAY_SECONDS of wall time
// (its CMF player loops the song); the written length gives the speed.
void timeAdplay(const std::vector<uint8_t>& song, const char* emulator, bool stereo) {
    std::string input = "/tmp/pairpix_bench_fm.cmf";
    std::string output = "/tmp/pairpix_bench_fm.wav";
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(song.data()), std::streamsize(song.size()));
    std::string command = "timeout " + std::to_string(ADPLAY_SECONDS) + " adplay -q -O disk " +
                          (stereo ? "--stereo" : "--mono") + " -f 44100 -e " + emulator + " -d " + output + " " +
                          input + " >/dev/null 2>&1";
    auto start = std::chrono::steady_clock::now();
    std::system(command.c_str());
    double seconds = secondsSince(start);
    struct stat info {};
    std::string name = std::string("adplay -O disk (") + emulator + ")";
    if (stat(output.c_str(), &info) != 0 || info.st_size <= 44) {
        std::printf("%-28s failed\n", name.c_str());
    } else {
        report(name.c_str(), double(info.st_size - 44) / ((stereo ? 4.0 : 2.0) * AUDIO_RATE), seconds);
    }
    std::remove(input.c_str());
    std::remove(output.c_str());
}

}  // namespace

int main() {
    startTestHost();
    std::string dataDir = hostEnv("PAIRPIX_DATA_DIR", PAIRPIX_BUILD_DIR "/data");
    std::vector<uint8_t> song = songFromMusicFile(dataDir + "/RESOURCE.MUS", 4);
    std::printf("song: %s\n", song.empty() ? "built-in test song" : (dataDir + "/RESOURCE.MUS, song 4").c_str());
    if (song.empty()) song = builtInSong();

    float peak = 0;
    double fast = renderWith(FmChipKind::FAST, song, peak);
    report("fast chip (default)", BENCH_SECONDS, fast);
    std::printf("%-28s peak %.3f\n", "", peak);
    double exact = renderWith(FmChipKind::EXACT, song, peak);
    report("cycle-exact chip (nuked)", BENCH_SECONDS, exact);
    std::printf("%-28s peak %.3f\n", "", peak);

    if (std::system("command -v adplay >/dev/null 2>&1") == 0) {
        timeAdplay(song, "woody", false);
        timeAdplay(song, "nuked", true);
    }
    stopTestHost();
    return 0;
}
