// The music player: the songs of "RESOURCE.MUS" loaded into musicBuffer one
// at a time and played by the FM driver.
#include "sound/music.h"

#include <cstring>

#include "platform/dos_file.h"
#include "sound/fm_driver.h"

uint8_t musicAvailable = 0;
uint8_t songPlaying = 0;
int16_t musicOn = 0;
int16_t songTempo = 0;
uint8_t musicBuffer[MUSIC_BUFFER_SIZE];

constexpr SongPlace songTable[SONG_COUNT] = {
    {0, 12814}, {12814, 5192}, {18006, 4501}, {22507, 10954}, {33461, 9170},
};

namespace {

constexpr uint32_t TIMER_CLOCK = 1193180;
constexpr int HEADER_INSTRUMENT_OFFSET = 0x06;
constexpr int HEADER_MUSIC_OFFSET = 0x08;
constexpr int HEADER_TICKS_PER_SECOND = 0x0C;
constexpr int HEADER_INSTRUMENT_COUNT = 0x24;  // a 16-bit word
constexpr char SIGNATURE[] = {'C', 'T', 'M', 'F'};
constexpr int16_t TEMPO_STEP = 5;
constexpr int16_t TEMPO_LIMIT = 250;

constexpr bool songsFitTheBuffer() {
    for (const SongPlace& place : songTable) {
        if (place.length > MUSIC_BUFFER_SIZE) return false;
    }
    return true;
}
static_assert(songsFitTheBuffer(), "every song must fit the music buffer");

uint16_t headerWord(int offset) {
    return static_cast<uint16_t>(musicBuffer[offset] | (musicBuffer[offset + 1] << 8));
}

// The part of the buffer from a header offset to its end (empty when the
// offset points past it).
const uint8_t* bufferAt(uint16_t offset) {
    return offset < MUSIC_BUFFER_SIZE ? musicBuffer + offset : musicBuffer + MUSIC_BUFFER_SIZE;
}
size_t bytesFrom(uint16_t offset) {
    return offset < MUSIC_BUFFER_SIZE ? MUSIC_BUFFER_SIZE - offset : 0;
}

void setTempoClock() { fmDriverSetClock(TIMER_CLOCK / static_cast<uint32_t>(songTempo)); }

}  // namespace

int initMusic() {
    if (!(fmDetectCard(FM_DEFAULT_IO_BASE) & FM_CARD_FM_CHIP)) return 1;
    musicAvailable = fmDriverInit(FM_DEFAULT_IO_BASE) == 0 ? 1 : 0;
    if (musicAvailable) musicOn = 1;
    return musicAvailable ? 0 : 1;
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

namespace {

// Whether the song handed to the driver last held music to play.
bool songPlayable = false;

bool holdsCmfSong() { return std::memcmp(musicBuffer, SIGNATURE, sizeof SIGNATURE) == 0; }

}  // namespace

// A buffer that does not start with the CMF signature holds no song, and one
// whose tempo is not a positive number of ticks is damaged: either is handed
// to the driver with no music, which ends it at once, so that nothing plays
// (and it is not started again at its end).
void playSong() {
    if (!musicAvailable || songPlaying) return;
    fmDriverReset();
    songTempo = static_cast<int16_t>(headerWord(HEADER_TICKS_PER_SECOND));
    songPlayable = holdsCmfSong() && songTempo > 0;
    if (songPlayable) {
        setTempoClock();
        uint16_t instrumentOffset = headerWord(HEADER_INSTRUMENT_OFFSET);
        fmDriverSetInstruments(headerWord(HEADER_INSTRUMENT_COUNT), bufferAt(instrumentOffset),
                               bytesFrom(instrumentOffset));
        uint16_t musicOffset = headerWord(HEADER_MUSIC_OFFSET);
        fmDriverPlay(bufferAt(musicOffset), bytesFrom(musicOffset));
    } else {
        fmDriverPlay(musicBuffer, 0);
    }
    songPlaying = 1;
}

void stopSong() {
    if (!musicAvailable || !songPlaying) return;
    fmDriverStop();
    songPlaying = 0;
}

void restartSongAtEnd() {
    if (!musicAvailable || !songPlaying || !songPlayable) return;
    if (fmDriverTakeStatus() != FM_STATUS_ENDED) return;
    stopSong();
    playSong();
}

void raiseTempo() {
    if (!musicAvailable || !songPlaying || songTempo >= TEMPO_LIMIT) return;
    songTempo += TEMPO_STEP;
    setTempoClock();
}

void shutdownMusic() {
    if (!musicAvailable) return;
    if (songPlaying) stopSong();
    fmDriverRemove();
    musicAvailable = 0;
}
