// The anchor for an idle window: an SDL2 program that shows a window and
// does nothing but wait on its events. What it costs the host is the least
// a window can cost.
#include <SDL.h>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("anchor-wait-events", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          960, 720, SDL_WINDOW_RESIZABLE);
    if (window == nullptr) return 1;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) return 1;
    SDL_Event event;
    bool running = true;
    bool draw = true;
    while (running) {
        if (draw) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 80, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
            draw = false;
        }
        if (!SDL_WaitEvent(&event)) break;
        if (event.type == SDL_QUIT) running = false;
        if (event.type == SDL_WINDOWEVENT) draw = true;
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
