// Starting a song file's music on the FM driver straight from its bytes, as
// the music benchmarks play it (the game goes through its music buffer).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/fm_chip.h"
#include "sound/fm_driver.h"

inline uint16_t songWord(const std::vector<uint8_t>& song, size_t at) {
    return uint16_t(song[at] | (song[at + 1] << 8));
}

// The song's clock, instruments and music handed to the driver, which
// starts playing it.
inline void startSongOnDriver(const std::vector<uint8_t>& song) {
    fmDriverReset();
    fmDriverSetClock(FM_TIMER_CLOCK_HZ / std::max<uint16_t>(songWord(song, 0x0C), 1));
    size_t instruments = std::min<size_t>(songWord(song, 0x06), song.size());
    size_t music = std::min<size_t>(songWord(song, 0x08), song.size());
    fmDriverSetInstruments(song[0x24], song.data() + instruments, song.size() - instruments);
    fmDriverPlay(song.data() + music, song.size() - music);
}
