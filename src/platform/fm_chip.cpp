// The emulated FM chip: register writes go to an OPL emulator (adplug's),
// its samples go into the audio stream, the timer interrupt of the FM driver
// is run between them, and the chip's own timers answer the status port.
#include "platform/fm_chip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/fm_port.h"
#include "platform/host.h"

#ifdef PAIRPIX_HAVE_ADPLUG
#include <adplug/nemuopl.h>
#include <adplug/woodyopl.h>
#endif

namespace {

constexpr int RENDER_CHUNK = 1024;
constexpr float SAMPLE_SCALE = 1.0f / 32768.0f;
constexpr double TIMER1_UNIT = 80e-6;
constexpr double TIMER2_UNIT = 320e-6;
constexpr uint8_t STATUS_IRQ = 0x80;
constexpr uint8_t STATUS_TIMER1 = 0x40;
constexpr uint8_t STATUS_TIMER2 = 0x20;
constexpr int REG_TIMER1 = 0x02;
constexpr int REG_TIMER2 = 0x03;
constexpr int REG_TIMER_CONTROL = 0x04;
constexpr int REG_RHYTHM = 0xBD;
constexpr int REG_FEEDBACK = 0xC0;
constexpr int MELODIC_VOICES = 9;

// One of the chip's two timers: counts from its preset up to 256 in its
// unit and sets its flag on overflow, unless masked.
struct ChipTimer {
    uint8_t preset = 0;
    double unit = TIMER1_UNIT;
    bool running = false;
    bool masked = false;
    bool expired = false;
    // Host seconds of the start, moved forward by whole periods when the flag is reset.
    double startedAt = 0;
};

// Both times are integers in a unit that divides samples and clock ticks exactly, so the tempo
// does not drift through rounding.
struct TimerInterrupt {
    void (*handler)() = nullptr;
    int64_t period = 0;     // in 1/FM_TIMER_CLOCK_HZ of a sample
    int64_t remaining = 0;  // until the next tick, same unit
};

struct FmChip {
#ifdef PAIRPIX_HAVE_ADPLUG
    std::unique_ptr<OPLChipClass> fast;  // FmChipKind::FAST, driven directly
    std::unique_ptr<Copl> exact;         // FmChipKind::EXACT
#endif
    bool installed = false;
    bool resting = false;      // exact chip: silent with no key on, synthesis skipped
    bool keyOn[MELODIC_VOICES] = {};
    uint8_t rhythm = 0;        // register BDh
    ChipTimer timer1;
    ChipTimer timer2{0, TIMER2_UNIT, false, false, false, 0};
};

FmChip chip;
TimerInterrupt interrupt;

// A higher preset gives a shorter period: on timer 1, FFh gives 1 x 80 us and 0 gives 256 x 80 us
// = 20.48 ms.
double timerPeriod(const ChipTimer& timer) { return (256 - timer.preset) * timer.unit; }

// Once set, the flag stays until resetExpiry clears it, even if the timer is stopped in between.
void latchExpiry(ChipTimer& timer, double now) {
    if (!timer.running || timer.masked || timer.expired) return;
    if (now - timer.startedAt >= timerPeriod(timer)) timer.expired = true;
}

// A running timer reloads at every overflow: after a reset its flag is set
// again at the next one.
void resetExpiry(ChipTimer& timer, double now) {
    timer.expired = false;
    if (!timer.running) return;
    double period = timerPeriod(timer);
    // Moves the start to the latest overflow and keeps the phase: with a period of 80 us and 250
    // us elapsed, it advances by 3 x 80 = 240 us, so the next flag is due at 320 us.
    timer.startedAt += std::floor((now - timer.startedAt) / period) * period;
}

void controlTimer(ChipTimer& timer, bool start, bool mask, double now) {
    timer.masked = mask;
    // Only a change from stopped to running restarts the count; writing the start bit again leaves
    // it undisturbed.
    if (start && !timer.running) timer.startedAt = now;
    timer.running = start;
}

// Register 4: bit 7 resets both flags; otherwise bits 6/5 mask timers 1/2
// and bits 0/1 start them.
void writeTimerControl(int value) {
    double now = gameSeconds();
    if (value & 0x80) {
        resetExpiry(chip.timer1, now);
        resetExpiry(chip.timer2, now);
        return;
    }
    controlTimer(chip.timer1, value & 0x01, value & 0x40, now);
    controlTimer(chip.timer2, value & 0x02, value & 0x20, now);
}

bool anyKeyOn() {
    // In rhythm mode (bit 5) the low five bits are the drum keys, which sound without a key-on bit
    // in B0h to B8h.
    if ((chip.rhythm & 0x20) && (chip.rhythm & 0x1F)) return true;
    return std::any_of(chip.keyOn, chip.keyOn + MELODIC_VOICES, [](bool on) { return on; });
}

void noteKeyState(int reg, int value) {
    if (reg >= 0xB0 && reg < 0xB0 + MELODIC_VOICES) chip.keyOn[reg - 0xB0] = value & 0x20;
    if (reg == REG_RHYTHM) chip.rhythm = static_cast<uint8_t>(value);
}

void writeChipRegister(int reg, int value) {
    lockAudio();
    if (reg == REG_TIMER1) {
        chip.timer1.preset = static_cast<uint8_t>(value);
    } else if (reg == REG_TIMER2) {
        chip.timer2.preset = static_cast<uint8_t>(value);
    } else if (reg == REG_TIMER_CONTROL) {
        writeTimerControl(value);
    } else {
        noteKeyState(reg, value);
        chip.resting = false;
#ifdef PAIRPIX_HAVE_ADPLUG
        if (chip.fast) chip.fast->adlib_write(static_cast<Bitu>(reg & 0xFF), static_cast<Bit8u>(value));
        if (chip.exact) chip.exact->write(reg & 0xFF, value & 0xFF);
#endif
    }
    unlockAudio();
}

uint8_t readChipStatus() {
    lockAudio();
    double now = gameSeconds();
    latchExpiry(chip.timer1, now);
    latchExpiry(chip.timer2, now);
    uint8_t status = 0;
    if (chip.timer1.expired) status |= STATUS_TIMER1;
    if (chip.timer2.expired) status |= STATUS_TIMER2;
    if (status) status |= STATUS_IRQ;
    unlockAudio();
    return status;
}

const FmChipPorts chipPorts = {writeChipRegister, readChipStatus};

#ifdef PAIRPIX_HAVE_ADPLUG
// The fast emulator keeps synthesising an operator whose envelope has
// fallen far below anything a 16-bit sample can show: a released note runs
// on until its level is 160 dB down, and a decaying one as long as its key
// is held. An operator whose last two outputs were zero and whose envelope
// can reach, before its next key on, no more than a fraction of one output
// step at its present volume is switched off: every sample it would still
// have made is zero. (A released, decaying or sustained envelope only
// falls, or holds; a decay ends at the sustain level.) A modulator whose
// carrier is off is heard only through that carrier and is switched off
// with it, its feedback cleared. The hi-hat, snare
// and cymbal of rhythm mode are worked out together, their noise and phases
// while any one of them runs: they are switched off all three at once.
constexpr double LARGEST_WAVE_TIMES_TREMOLO = 16384.0 * 65536.0 / 16.0;
constexpr int NOISE_DRUMS[3] = {7, 16, 17};  // hi-hat, snare, cymbal

bool silentUntilKeyedOn(const op_type& op) {
    if (op.op_state == OF_TYPE_OFF) return true;
    if (op.op_state == OF_TYPE_ATT || op.cval != 0 || op.lastcval != 0) return false;
    double highest = std::max(op.amp, op.step_amp);
    if (op.op_state == OF_TYPE_DEC) highest = std::max(highest, op.sustain_level);
    return highest * op.vol * LARGEST_WAVE_TIMES_TREMOLO < 1.0;
}

bool isNoiseDrum(int index) {
    return std::find(std::begin(NOISE_DRUMS), std::end(NOISE_DRUMS), index) != std::end(NOISE_DRUMS);
}

void switchOff(op_type& op) { op.op_state = OF_TYPE_OFF; }

// The modulator of a melodic voice that modulates (rather than adds to) a
// carrier that is off.
bool unheardModulator(const OPLChipClass& emulator, int voice, bool rhythmMode) {
    if (rhythmMode && voice >= 6) return false;
    bool additive = emulator.adlibreg[REG_FEEDBACK + voice] & 0x01;
    return !additive && emulator.op[voice + MELODIC_VOICES].op_state == OF_TYPE_OFF &&
           emulator.op[voice].op_state != OF_TYPE_OFF;
}

void endSilentOperators(OPLChipClass& emulator) {
    bool rhythmMode = emulator.adlibreg[REG_RHYTHM] & 0x20;
    for (int index = 0; index < 2 * MELODIC_VOICES; ++index) {
        if (rhythmMode && isNoiseDrum(index)) continue;
        if (silentUntilKeyedOn(emulator.op[index])) switchOff(emulator.op[index]);
    }
    for (int voice = 0; voice < MELODIC_VOICES; ++voice) {
        if (!unheardModulator(emulator, voice, rhythmMode)) continue;
        op_type& modulator = emulator.op[voice];
        switchOff(modulator);
        modulator.cval = 0;
        modulator.lastcval = 0;
    }
    if (!rhythmMode) return;
    for (int index : NOISE_DRUMS) {
        if (!silentUntilKeyedOn(emulator.op[index])) return;
    }
    for (int index : NOISE_DRUMS) switchOff(emulator.op[index]);
}

bool everyOperatorOff(const OPLChipClass& emulator) {
    for (int index = 0; index < 2 * MELODIC_VOICES; ++index) {
        if (emulator.op[index].op_state != OF_TYPE_OFF) return false;
    }
    return true;
}

// With every operator off the emulator makes zeros and moves nothing but
// its vibrato and tremolo counters, one step a sample, each wrapping at the
// end of its table: those are moved here instead. An operator leaves off
// only through a register write (a key on).
void restFast(OPLChipClass& emulator, int run) {
    constexpr uint64_t VIBRATO_CYCLE = uint64_t(VIBTAB_SIZE) * FIXEDPT_LFO;
    constexpr uint64_t TREMOLO_CYCLE = uint64_t(TREMTAB_SIZE) * FIXEDPT_LFO;
    emulator.vibtab_pos = static_cast<Bit32u>((emulator.vibtab_pos + uint64_t(run) * emulator.vibtab_add) % VIBRATO_CYCLE);
    emulator.tremtab_pos = static_cast<Bit32u>((emulator.tremtab_pos + uint64_t(run) * emulator.tremtab_add) % TREMOLO_CYCLE);
}

void addSamples(float* mix, const short* samples, int run) {
    for (int i = 0; i < run; ++i) mix[i] += static_cast<float>(samples[i]) * SAMPLE_SCALE;
}

void synthesizeFast(float* mix, int run) {
    OPLChipClass& emulator = *chip.fast;
    if (everyOperatorOff(emulator)) {
        restFast(emulator, run);
        return;
    }
    short samples[RENDER_CHUNK];
    emulator.adlib_getsample(samples, run);
    endSilentOperators(emulator);
    addSamples(mix, samples, run);
}

// The exact emulator writes stereo pairs and keeps its state to itself: it
// rests once a run came out silent with no key on, until the next register
// write.
void synthesizeExact(float* mix, int run) {
    if (chip.resting) return;
    short samples[RENDER_CHUNK * 2];
    chip.exact->update(samples, run);
    bool silent = true;
    for (int i = 0; i < run; ++i) {
        int value = (samples[2 * i] + samples[2 * i + 1]) / 2;
        if (value != 0) silent = false;
        mix[i] += static_cast<float>(value) * SAMPLE_SCALE;
    }
    if (silent && !anyKeyOn()) chip.resting = true;
}
#endif

// Adds run samples (run <= RENDER_CHUNK) of the emulator into mix.
void synthesize(float* mix, int run) {
#ifdef PAIRPIX_HAVE_ADPLUG
    if (chip.fast) synthesizeFast(mix, run);
    if (chip.exact) synthesizeExact(mix, run);
#else
    (void)mix;
    (void)run;
#endif
}

int64_t periodFor(uint32_t divisor) {
    int64_t ticks = divisor == 0 ? 65536 : divisor;
    // One sample is FM_TIMER_CLOCK_HZ units and one clock tick AUDIO_RATE units. At 44100 Hz,
    // divisor 65536 gives 2890137600 units, about 2422.2 samples.
    return ticks * AUDIO_RATE;
}

// Runs the interrupt up to the next tick and returns the samples that take,
// at most wanted (the whole of wanted without an interrupt).
int64_t runTimerUpTo(int64_t wanted) {
    if (!interrupt.handler) return wanted;
    while (interrupt.handler && interrupt.remaining <= 0) {
        interrupt.remaining += interrupt.period;
        interrupt.handler();
    }
    if (!interrupt.handler) return wanted;
    int64_t samples = (interrupt.remaining + FM_TIMER_CLOCK_HZ - 1) / FM_TIMER_CLOCK_HZ;
    samples = std::clamp<int64_t>(samples, 1, wanted);
    interrupt.remaining -= samples * FM_TIMER_CLOCK_HZ;
    return samples;
}

void resetChipState() {
    // Assigning a fresh FmChip also destroys the emulator, so only the installed flag is carried
    // over.
    bool installed = chip.installed;
    chip = FmChip();
    chip.installed = installed;
}

}  // namespace

FmChipKind fmChipKindFromEnvironment() {
    std::string name = hostEnv("PAIRPIX_OPL");
    if (name == "nuked") return FmChipKind::EXACT;
    if (!name.empty() && name != "dosbox" && name != "woody") {
        std::fprintf(stderr, "pairpix: PAIRPIX_OPL=%s is not known (dosbox or nuked); using dosbox\n",
                     name.c_str());
    }
    return FmChipKind::FAST;
}

int installFmChip(FmChipKind kind) {
#ifdef PAIRPIX_HAVE_ADPLUG
    removeFmChip();
    lockAudio();
    resetChipState();
    if (kind == FmChipKind::EXACT) {
        chip.exact = std::make_unique<CNemuopl>(AUDIO_RATE);
        chip.exact->init();
    } else {
        chip.fast = std::make_unique<OPLChipClass>();
        chip.fast->adlib_init(AUDIO_RATE, 1, 2);  // mono, 16-bit
    }
    chip.installed = true;
    unlockAudio();
    setFmChip(&chipPorts);
    setAudioSource(renderFmChip);
    return 0;
#else
    (void)kind;
    return -1;
#endif
}

void installHostFmChip() {
    if (!audioAvailable() || hostEnv("PAIRPIX_FM") == "0") return;
    // The result is dropped: without a built-in emulator the program simply runs with no FM chip.
    installFmChip(fmChipKindFromEnvironment());
}

void removeFmChip() {
    if (!chip.installed) return;
    // Ports and stream are disconnected before the state behind them is destroyed.
    setFmChip(nullptr);
    setAudioSource(nullptr);
    lockAudio();
    interrupt = TimerInterrupt{};
    chip.installed = false;
    resetChipState();
    unlockAudio();
}

bool fmChipInstalled() { return chip.installed; }

int fmChipOperatorsRunning() {
    int running = 0;
#ifdef PAIRPIX_HAVE_ADPLUG
    if (!chip.fast) return 0;
    lockAudio();
    for (int index = 0; index < 2 * MELODIC_VOICES; ++index) running += chip.fast->op[index].op_state != OF_TYPE_OFF;
    unlockAudio();
#endif
    return running;
}

void setFmTimerHandler(void (*handler)(), uint32_t divisor) {
    lockAudio();
    int64_t period = periodFor(divisor);
    if (!handler) {
        interrupt = TimerInterrupt{};
    } else if (handler != interrupt.handler) {
        // A new handler waits one full period before its first tick.
        interrupt = TimerInterrupt{handler, period, period};
    } else {
        interrupt.period = period;
        // Shortens a long wait but never extends one: going from divisor 65536 to 1193 cuts the
        // wait to at most 52611300 units, about 44 samples.
        interrupt.remaining = std::min(interrupt.remaining, period);
    }
    unlockAudio();
}

void renderFmChip(float* mix, int count) {
    while (count > 0) {
        int run = static_cast<int>(runTimerUpTo(std::min(count, RENDER_CHUNK)));
        synthesize(mix, run);
        mix += run;
        count -= run;
    }
}

void advanceFmChip(int64_t count) {
    while (count > 0) count -= runTimerUpTo(count);
}
