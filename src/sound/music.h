// The music player: five songs of "RESOURCE.MUS" played one at a time on the
// FM chip through the FM driver. Without a chip every operation quietly does
// nothing. Stands on the FM driver and the DOS file layer.
#pragma once

#include <cstdint>

constexpr int MUSIC_BUFFER_SIZE = 12832;
constexpr int SONG_COUNT = 5;

extern uint8_t musicAvailable;  // the chip answered and the driver started
extern uint8_t songPlaying;     // a song was started and not stopped
extern int16_t musicOn;         // the player wants music (F1 toggles it)
extern int16_t songTempo;       // clock ticks per second of the playing song
extern uint8_t musicBuffer[MUSIC_BUFFER_SIZE];

struct SongPlace {
    int32_t offset;
    int32_t length;
};
extern const SongPlace songTable[SONG_COUNT];

int initMusic();        // 0 when music is available, 1 otherwise
int loadSong(int song); // 0 when loaded, 1 when nothing was loaded
void playSong();
void stopSong();
void restartSongAtEnd();
void raiseTempo();
void shutdownMusic();

// The song a level plays: (level + 3) mod 5, so that level 1 keeps song 4.
inline int songForLevel(int level) { return (level + 3) % 5; }
