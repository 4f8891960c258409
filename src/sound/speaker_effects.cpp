// The tones: the timer programmed for each frequency, the speaker gate
// opened for each tone's length, and the chirp built of raw tones.
#include "sound/speaker_effects.h"

#include "platform/ports.h"
#include "sound/delay.h"

int16_t soundOn = 1;

namespace {

constexpr uint16_t TIMER_CONTROL_PORT = 0x43;
constexpr uint16_t TIMER_CHANNEL_2_PORT = 0x42;
constexpr uint16_t SPEAKER_GATE_PORT = 0x61;
// Channel 2, low byte then high byte, mode 3 (square wave).
constexpr uint8_t CHANNEL_2_SQUARE_WAVE = 0xB6;
constexpr uint8_t GATE_AND_SPEAKER_ON = 0x03;
constexpr int32_t TONE_CLOCK = 1193280;
constexpr int32_t RAW_TONE_CLOCK = 1192000;

void writeDivisor(uint32_t divisor) {
    portWrite8(TIMER_CHANNEL_2_PORT, static_cast<uint8_t>(divisor & 0xFF));
    portWrite8(TIMER_CHANNEL_2_PORT, static_cast<uint8_t>((divisor >> 8) & 0xFF));
}

// Programs the timer for the frequency and returns the gate port's value.
uint8_t programTimer(int16_t frequency) {
    portWrite8(TIMER_CONTROL_PORT, CHANNEL_2_SQUARE_WAVE);
    // The division drops the fraction: 1000 Hz gives 1193 (04A9h), sent as A9h and then 04h.
    writeDivisor(static_cast<uint32_t>(TONE_CLOCK / frequency));
    return portRead8(SPEAKER_GATE_PORT);
}

void soundFor(float seconds, uint8_t gateValue) {
    portWrite8(SPEAKER_GATE_PORT, gateValue | GATE_AND_SPEAKER_ON);
    delaySeconds(seconds);
    portWrite8(SPEAKER_GATE_PORT, gateValue);
}

}  // namespace

void tone(int16_t frequency, float seconds, int16_t count) {
    if (!soundOn || frequency < 1) return;
    uint8_t gateValue = programTimer(frequency);
    for (int i = 0; i < count; i++) soundFor(seconds, gateValue);
}

void toneThenTone(int16_t f1, float s1, int16_t count, int16_t f2, float s2, int16_t count2) {
    if (!soundOn || f1 < 1) return;
    uint8_t gateValue = programTimer(f1);
    for (int i = 0; i < count; i++) {
        soundFor(s1, gateValue);
        // tone checks f2 itself, so an f2 below 1 adds no sound and leaves the timer on f1.
        tone(f2, s2, count2);
    }
}

void rawTone(float seconds, uint16_t frequency) {
    if (!soundOn || frequency == 0) return;
    writeDivisor(static_cast<uint32_t>(RAW_TONE_CLOCK / frequency));
    portWrite8(SPEAKER_GATE_PORT, GATE_AND_SPEAKER_ON);
    delaySeconds(seconds);
    portWrite8(SPEAKER_GATE_PORT, 0);
}

void chirp() {
    if (!soundOn) return;
    int frequency = 1600;
    int step = 700;
    for (int i = 0; i <= 24; i++) {
        frequency += step;
        rawTone(0.0035f, static_cast<uint16_t>(frequency));
        // The turn follows the eleventh tone, 1600 + 11 * 700 = 9300, and leaves fourteen steps
        // down.
        if (i == 10) step = -400;
    }
}
