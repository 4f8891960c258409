// The anchor for answering a click: an SDL2 program that waits on events
// and, when a mouse button is released, fills its window with another
// colour and presents it at once.
#include <SDL.h>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("anchor-present-on-click", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 960, 720, SDL_WINDOW_RESIZABLE);
    if (window == nullptr) return 1;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) return 1;
    int shade = 0;
    bool draw = true;
    bool running = true;
    SDL_Event event;
    while (running) {
        if (draw) {
            SDL_SetRenderDrawColor(renderer, Uint8(shade * 60), 40, Uint8(200 - shade * 60), 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
            draw = false;
        }
        if (!SDL_WaitEvent(&event)) break;
        if (event.type == SDL_QUIT) running = false;
        if (event.type == SDL_WINDOWEVENT) draw = true;
        if (event.type == SDL_MOUSEBUTTONUP) {
            shade = (shade + 1) % 4;
            draw = true;
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
