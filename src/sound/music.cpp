#include "sound/music.h"

#include <cstring>

#include "platform/dos_file.h"
#include "platform/ports.h"

uint8_t musicAvailable = 0;
uint8_t songPlaying = 0;
int16_t musicOn = 0;
int16_t songTempo = 0;
uint8_t musicBuffer[MUSIC_BUFFER_SIZE];

const SongPlace songTable[SONG_COUNT] = {
    {0, 12814}, {12814, 5192}, {18006, 4501}, {22507, 10954}, {33461, 9170},
};

namespace {

void writeFmRegister(int reg, int value) {
    portWrite8(0x388, static_cast<uint8_t>(reg));
    portWrite8(0x389, static_cast<uint8_t>(value));
}

// The usual timer test: with both timers reset the status reads 0 in its top
// three bits; with timer 1 started and expired it reads C0h there.
bool detectFmChip() {
    writeFmRegister(4, 0x60);
    writeFmRegister(4, 0x80);
    uint8_t before = portRead8(0x388);
    writeFmRegister(2, 0xFF);
    writeFmRegister(4, 0x21);
    uint8_t after = portRead8(0x388);
    writeFmRegister(4, 0x60);
    writeFmRegister(4, 0x80);
    return (before & 0xE0) == 0 && (after & 0xE0) == 0xC0;
}

}  // namespace

int initMusic() {
    if (!detectFmChip()) return 1;
    // The FM driver that plays on a detected chip comes with the music
    // player's driver; until it is there a detected chip stays unused.
    musicAvailable = 0;
    return 1;
}

int loadSong(int song) {
    if (!musicAvailable || songPlaying) return 1;
    if (song < 0 || song >= SONG_COUNT) return 1;
    int handle = dosOpen("RESOURCE.MUS", DOS_READ);
    if (handle < 0) {
        musicAvailable = 0;
        return 1;
    }
    std::memset(musicBuffer, 0, sizeof musicBuffer);
    if (dosSeek(handle, songTable[song].offset, DOS_SEEK_SET) >= 0)
        dosRead(handle, musicBuffer, songTable[song].length);
    dosClose(handle);
    return 0;
}

void playSong() {
    if (!musicAvailable || songPlaying) return;
    songPlaying = 1;
}

void stopSong() {
    if (musicAvailable && songPlaying) songPlaying = 0;
}

void restartSongAtEnd() {}

void raiseTempo() {
    if (musicAvailable && songPlaying && songTempo < 250) songTempo += 5;
}

void shutdownMusic() {
    if (!musicAvailable) return;
    if (songPlaying) stopSong();
    musicAvailable = 0;
}
