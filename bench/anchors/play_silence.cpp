// The anchor for an idle window with sound: an SDL2 program that shows a
// window, plays silence through an audio device opened as the game opens
// its own (44,100 Hz, mono, 16-bit, 512-sample buffers) and does nothing but
// wait on its events. What it costs the host is the least a window that
// keeps its sound device going can cost.
#include <SDL.h>

#include <cstring>

namespace {

void SDLCALL fillWithSilence(void*, Uint8* stream, int bytes) { std::memset(stream, 0, size_t(bytes)); }

}  // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("anchor-play-silence", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          960, 720, SDL_WINDOW_RESIZABLE);
    if (window == nullptr) return 1;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) return 1;
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    wanted.callback = fillWithSilence;
    SDL_AudioSpec obtained;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) return 1;
    SDL_PauseAudioDevice(device, 0);
    SDL_Event event;
    bool running = true;
    bool draw = true;
    while (running) {
        if (draw) {
            SDL_SetRenderDrawColor(renderer, 0, 60, 40, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
            draw = false;
        }
        if (!SDL_WaitEvent(&event)) break;
        if (event.type == SDL_QUIT) running = false;
        if (event.type == SDL_WINDOWEVENT) draw = true;
    }
    SDL_CloseAudioDevice(device);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
