// How close the FM driver's music comes to adplug's own CMF player (the one
// adplay uses) on the same songs and the same emulator (the fast one, mono,
// 44.1 kHz). Every song of RESOURCE.MUS in PAIRPIX_DATA_DIR (or the build's
// data directory) is played once through by both; printed per song:
//  - operators: how many of the 18 the emulator runs (envelope not off) and
//    how many can be heard (envelope times volume at least one step of a
//    16-bit sample), on average over the song, ours beside adplug's; ours
//    are counted on a bare emulator fed the driver's register writes, so
//    that the chip's switching off of silent operators plays no part, and
//    beside them how many our chip synthesises;
//  - loudness: 10 ms frames in dB, the mean difference where either is
//    above -60 dB, and the correlation of the two envelopes;
//  - spectrum: third-octave band levels of 93 ms frames, the mean cosine
//    similarity of the two band vectors where both are above -60 dB.
// The two are never identical sample for sample: the emulator makes the
// noise of the hi-hat, snare and cymbal from the C library's random
// numbers. Without adplug or the data it says so and stops.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_song.h"
#include "platform/audio.h"
#include "platform/fm_chip.h"
#include "platform/fm_port.h"
#include "platform/host.h"
#include "sound/fm_driver.h"
#include "sound/music.h"

#ifdef PAIRPIX_HAVE_ADPLUG
#include <adplug/adplug.h>
#include <adplug/opl.h>
#include <adplug/woodyopl.h>
#endif

namespace {

#ifdef PAIRPIX_HAVE_ADPLUG

constexpr int FRAME = 441;  // 10 ms
constexpr int SPECTRUM_FRAME = 4096;
constexpr double QUIET_DB = -60;
constexpr double LONGEST_SONG_SECONDS = 600;
constexpr double ONE_STEP = 1.0 / (16384.0 * 65536.0 / 16.0);  // of amp * vol

struct Rendering {
    std::vector<float> samples;
    double operatorsRunning = 0;  // mean over the frames
    double operatorsHeard = 0;
    double operatorsSynthesised = 0;  // by our chip, which switches silent ones off
};

struct OperatorCount {
    double running = 0, heard = 0;
    int frames = 0;
    void add(const OPLChipClass& emulator) {
        for (const op_type& op : emulator.op) {
            if (op.op_state == OF_TYPE_OFF) continue;
            running += 1;
            double highest = std::max(op.amp, op.step_amp);
            if (op.op_state == OF_TYPE_ATT || highest * op.vol >= ONE_STEP) heard += 1;
        }
        ++frames;
    }
    void finish(Rendering& out) const {
        out.operatorsRunning = frames ? running / frames : 0;
        out.operatorsHeard = frames ? heard / frames : 0;
    }
};

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Our driver's register writes also go to a bare emulator for the count.
OPLChipClass* shadow = nullptr;
const FmChipPorts* realChip = nullptr;
void shadowWrite(int reg, int value) {
    realChip->writeRegister(reg, value);
    shadow->adlib_write(static_cast<Bitu>(reg & 0xFF), static_cast<Bit8u>(value));
}
uint8_t shadowStatus() { return realChip->readStatus(); }
const FmChipPorts shadowPorts = {shadowWrite, shadowStatus};

Rendering renderOurs(const std::vector<uint8_t>& song) {
    Rendering out;
    installFmChip(FmChipKind::FAST);
    if (fmDriverInit(FM_DEFAULT_IO_BASE) != 0) return out;
    auto bare = std::make_unique<OPLChipClass>();
    bare->adlib_init(AUDIO_RATE, 1, 2);
    shadow = bare.get();
    realChip = currentFmChip();
    setFmChip(&shadowPorts);
    startSongOnDriver(song);
    OperatorCount count;
    double synthesised = 0;
    float mix[FRAME];
    short ignored[FRAME];
    while (fmDriverTakeStatus() != FM_STATUS_ENDED && out.samples.size() < LONGEST_SONG_SECONDS * AUDIO_RATE) {
        std::fill(mix, mix + FRAME, 0.0f);
        renderFmChip(mix, FRAME);
        bare->adlib_getsample(ignored, FRAME);
        count.add(*bare);
        synthesised += fmChipOperatorsRunning();
        out.samples.insert(out.samples.end(), mix, mix + FRAME);
    }
    count.finish(out);
    out.operatorsSynthesised = count.frames ? synthesised / count.frames : 0;
    setFmChip(realChip);
    fmDriverRemove();
    removeFmChip();
    shadow = nullptr;
    return out;
}

// The emulator behind adplug's player, counted as it plays.
class CountedOpl : public Copl {
public:
    CountedOpl() {
        emulator.adlib_init(AUDIO_RATE, 1, 2);
        currType = TYPE_OPL2;
    }
    void write(int reg, int val) override {
        if (currChip == 0) emulator.adlib_write(static_cast<Bitu>(reg), static_cast<Bit8u>(val));
    }
    void init() override {}
    OPLChipClass emulator;
};

Rendering renderAdplug(const std::vector<uint8_t>& song) {
    Rendering out;
    std::string path = "/tmp/pairpix_fm_likeness_" + std::to_string(getpid()) + ".cmf";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(song.data()), std::streamsize(song.size()));
    CountedOpl opl;
    std::unique_ptr<CPlayer> player(CAdPlug::factory(path, &opl));
    std::remove(path.c_str());
    if (!player) return out;
    OperatorCount count;
    short samples[FRAME];
    double owed = 0;  // samples until the next tick of the player
    int inFrame = 0;
    bool playing = true;
    while (playing && out.samples.size() < LONGEST_SONG_SECONDS * AUDIO_RATE) {
        if (owed < 1) {
            playing = player->update();
            owed += AUDIO_RATE / player->getrefresh();
            continue;
        }
        int run = std::min(static_cast<int>(owed), FRAME - inFrame);
        opl.emulator.adlib_getsample(samples, run);
        for (int i = 0; i < run; ++i) out.samples.push_back(samples[i] / 32768.0f);
        owed -= run;
        inFrame += run;
        if (inFrame == FRAME) {
            count.add(opl.emulator);
            inFrame = 0;
        }
    }
    count.finish(out);
    return out;
}

std::vector<double> frameLevels(const std::vector<float>& samples) {
    std::vector<double> levels;
    for (size_t at = 0; at + FRAME <= samples.size(); at += FRAME) {
        double energy = 0;
        for (size_t i = at; i < at + FRAME; ++i) energy += double(samples[i]) * samples[i];
        levels.push_back(10 * std::log10(energy / FRAME + 1e-12));
    }
    return levels;
}

void fft(std::vector<std::complex<double>>& a) {
    size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> step = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Amplitudes of the third-octave bands from 50 Hz to 16 kHz of one frame.
std::vector<double> bandAmplitudes(const std::vector<float>& samples, size_t at) {
    std::vector<std::complex<double>> a(SPECTRUM_FRAME);
    for (int i = 0; i < SPECTRUM_FRAME; ++i) {
        double window = 0.5 - 0.5 * std::cos(2 * M_PI * i / (SPECTRUM_FRAME - 1));
        a[i] = samples[at + i] * window;
    }
    fft(a);
    std::vector<double> bands;
    for (double low = 50; low < 16000; low *= std::pow(2.0, 1.0 / 3)) {
        double high = low * std::pow(2.0, 1.0 / 3), power = 0;
        for (int bin = 1; bin < SPECTRUM_FRAME / 2; ++bin) {
            double hertz = double(bin) * AUDIO_RATE / SPECTRUM_FRAME;
            if (hertz >= low && hertz < high) power += std::norm(a[bin]);
        }
        bands.push_back(std::sqrt(power));
    }
    return bands;
}

double rmsDb(const std::vector<float>& samples, size_t at, size_t count) {
    double energy = 0;
    for (size_t i = at; i < at + count; ++i) energy += double(samples[i]) * samples[i];
    return 10 * std::log10(energy / double(count) + 1e-12);
}

void compareSong(size_t n, const std::vector<uint8_t>& song) {
    Rendering ours = renderOurs(song), theirs = renderAdplug(song);
    if (ours.samples.empty() || theirs.samples.empty()) {
        std::printf("song %zu: not rendered\n", n);
        return;
    }
    std::vector<double> a = frameLevels(ours.samples), b = frameLevels(theirs.samples);
    size_t frames = std::min(a.size(), b.size());
    double difference = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    int loud = 0;
    for (size_t f = 0; f < frames; ++f) {
        double x = std::max(a[f], -90.0), y = std::max(b[f], -90.0);
        sa += x, sb += y, saa += x * x, sbb += y * y, sab += x * y;
        if (x < QUIET_DB && y < QUIET_DB) continue;
        difference += std::fabs(x - y);
        ++loud;
    }
    double count = double(frames);
    double correlation = (sab - sa * sb / count) / std::sqrt((saa - sa * sa / count) * (sbb - sb * sb / count));
    double similarity = 0;
    int spectra = 0;
    size_t shortest = std::min(ours.samples.size(), theirs.samples.size());
    for (size_t at = 0; at + SPECTRUM_FRAME <= shortest; at += SPECTRUM_FRAME) {
        if (rmsDb(ours.samples, at, SPECTRUM_FRAME) < QUIET_DB || rmsDb(theirs.samples, at, SPECTRUM_FRAME) < QUIET_DB) {
            continue;
        }
        std::vector<double> x = bandAmplitudes(ours.samples, at), y = bandAmplitudes(theirs.samples, at);
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = 0; i < x.size(); ++i) xy += x[i] * y[i], xx += x[i] * x[i], yy += y[i] * y[i];
        similarity += xy / std::sqrt(xx * yy);
        ++spectra;
    }
    std::printf("song %zu: %5.1f s / %5.1f s; operators running %4.1f / %4.1f, heard %4.1f / %4.1f, synthesised %4.1f; "
                "loudness %4.1f dB apart, correlation %.3f; spectra %.3f alike\n",
                n, ours.samples.size() / double(AUDIO_RATE), theirs.samples.size() / double(AUDIO_RATE),
                ours.operatorsRunning, theirs.operatorsRunning, ours.operatorsHeard, theirs.operatorsHeard, ours.operatorsSynthesised,
                loud ? difference / loud : 0, correlation, spectra ? similarity / spectra : 0);
}

#endif

}  // namespace

int main() {
#ifdef PAIRPIX_HAVE_ADPLUG
    startHeadlessHost();
    std::string dataDir = hostEnv("PAIRPIX_DATA_DIR", PAIRPIX_BUILD_DIR "/data");
    std::vector<uint8_t> file = readFile(dataDir + "/RESOURCE.MUS");
    std::printf("ours / adplug's CMF player, fast emulator\n");
    for (size_t n = 0; n < SONG_COUNT; ++n) {
        const SongPlace& place = songTable[n];
        if (file.size() < size_t(place.offset + place.length)) {
            std::printf("no RESOURCE.MUS in %s\n", dataDir.c_str());
            break;
        }
        compareSong(n, std::vector<uint8_t>(file.begin() + place.offset, file.begin() + place.offset + place.length));
    }
    stopHeadlessHost();
#else
    std::printf("built without adplug: nothing to compare\n");
#endif
    return 0;
}
