// The emulated FM chip (an OPL2-compatible synthesiser) behind ports 388h
// and 389h, mixed into the audio stream, and the timer interrupt the FM
// driver plays from, which runs in step with that stream. Stands on the FM
// ports, the audio stream, the host clock and adplug's emulators.
//
// The chip's own timers (registers 2, 3 and 4) run on the game's clock, the
// one its waits keep, so that a timer started before a wait has run the
// whole wait when the status port is read after it, however the backend
// spread the wait over the host's time: the usual detection through the
// status port finds the chip.
//
// The fast emulator is driven directly, so that operators whose envelope
// can no longer make a sample of output are switched off rather than
// synthesised until their release has run 160 dB down.
#pragma once

#include <cstdint>

// The clock of the interval timer that the driver's divisor divides.
constexpr uint32_t FM_TIMER_CLOCK_HZ = 1193180;

enum class FmChipKind {
    FAST,   // the fast table-driven emulator (the default)
    EXACT,  // the cycle-exact emulator (PAIRPIX_OPL=nuked)
};

// The kind PAIRPIX_OPL asks for: "nuked" gives EXACT, anything else FAST.
FmChipKind fmChipKindFromEnvironment();

// Creates a chip of that kind, puts it behind the ports and makes it the
// audio source. 0 on success, -1 when no emulator is built in.
int installFmChip(FmChipKind kind);

// The host's step at start: installs the chip of PAIRPIX_OPL when the
// backend has audio and PAIRPIX_FM is not 0; otherwise there is no chip.
void installHostFmChip();

// Takes the chip away from the ports and the audio stream; stops the timer
// interrupt.
void removeFmChip();

bool fmChipInstalled();

// How many of the fast emulator's 18 operators are still being synthesised
// (0 with the exact emulator or none). For tests and benchmarks.
int fmChipOperatorsRunning();

// The driver's timer interrupt: handler runs FM_TIMER_CLOCK_HZ / divisor
// times per second of audio, between the chip's samples and under the audio
// lock. A new divisor for the same handler takes effect at once (the next
// tick comes no later than one new period). nullptr stops the interrupt.
// A divisor of 0 counts as 65536, as on the interval timer.
void setFmTimerHandler(void (*handler)(), uint32_t divisor);

// Renders count samples of the chip, adding them into mix (full scale 1.0)
// and running the timer interrupt at its place between them. This is the
// audio source; benchmarks and tests call it directly. Without an emulator
// only the timer interrupt runs.
void renderFmChip(float* mix, int count);

// Moves the chip through count samples without synthesising them: the timer
// interrupt runs exactly where renderFmChip would run it and the register
// writes reach the chip as before; only the sound is not made. For runs
// that nobody listens to.
void advanceFmChip(int64_t count);
