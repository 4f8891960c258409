// Fuzz target: the music player and the FM driver on a fuzzed
// "RESOURCE.MUS". The input stands at the place of every song (cut to the
// place's length); each song is loaded and played on the emulated chip for
// a bounded number of the driver's timer ticks, first at the song's own
// tempo, then at a fast clock so that the driver gets far into the song.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "platform/fm_chip.h"
#include "sound/fm_driver.h"
#include "sound/music.h"

namespace fuzz_music {

constexpr int RENDER_CHUNK = 512;
constexpr int TEMPO_SAMPLES = 4410;   // 0.1 s at the song's tempo
constexpr int FAST_SAMPLES = 8192;
constexpr uint32_t FAST_DIVISOR = 64;  // about 18,600 ticks a second

inline void render(int samples) {
    float mix[RENDER_CHUNK];
    for (int done = 0; done < samples; done += RENDER_CHUNK) {
        std::fill(mix, mix + RENDER_CHUNK, 0.0f);
        renderFmChip(mix, std::min(RENDER_CHUNK, samples - done));
    }
}

// The chip and the driver, started once.
inline void ensureMusic() {
    static bool started = false;
    if (started) return;
    fuzz_support::ensureHost();
    if (installFmChip(FmChipKind::FAST) != 0 || initMusic() != 0) std::abort();
    started = true;
}

inline std::vector<uint8_t> musicFile(const uint8_t* data, size_t size) {
    const SongPlace& last = songTable[SONG_COUNT - 1];
    std::vector<uint8_t> file(static_cast<size_t>(last.offset + last.length), 0);
    for (const SongPlace& place : songTable) {
        size_t length = std::min(size, static_cast<size_t>(place.length));
        std::copy(data, data + length, file.begin() + place.offset);
    }
    return file;
}

}  // namespace fuzz_music

inline int fuzzMusic(const uint8_t* data, size_t size) {
    using namespace fuzz_music;
    fuzz_support::beginInput();
    ensureMusic();
    stopSong();
    std::vector<uint8_t> file = musicFile(data, size);
    fuzz_support::writeInputFile("RESOURCE.MUS", file.data(), file.size());
    for (int song = 0; song < SONG_COUNT; song++) {
        if (loadSong(song) != 0) std::abort();
        playSong();
        if (!songPlaying) std::abort();
        render(TEMPO_SAMPLES);
        raiseTempo();
        restartSongAtEnd();
        fmDriverSetClock(FAST_DIVISOR);
        render(FAST_SAMPLES);
        restartSongAtEnd();
        render(RENDER_CHUNK);
        stopSong();
    }
    dosCloseAll();
    return 0;
}
