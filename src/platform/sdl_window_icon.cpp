// Loading the desktop icon from beside the program into the window.
#include "sdl_window_icon.h"

#include <SDL.h>
#include <sys/stat.h>

#include "game_folder.h"
#include "stb_image.h"

namespace {

constexpr const char* ICON_FILE = "hicolor/64x64/apps/" PAIRPIX_APP_ID ".png";
// The program's own folder is tried first, so a build folder's icon wins over an installed one.
// Each entry begins with a slash because folderOf returns its folder without one.
constexpr const char* ICON_FOLDERS[] = {"/icons/", "/../share/icons/"};
constexpr int RGBA_BYTES = 4;

// A bare name gives "."; "/game" gives an empty string, which still joins to "/icons/" at the
// root.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool isRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string windowIconFile(const std::string& executablePath) {
    if (executablePath.empty()) return std::string();
    std::string folder = folderOf(executablePath);
    for (const char* icons : ICON_FOLDERS) {
        std::string path = folder + icons + ICON_FILE;
        if (isRegularFile(path)) return path;
    }
    return std::string();
}

void setWindowIcon(SDL_Window* window) {
    std::string path = windowIconFile(runningExecutable());
    if (path.empty()) return;
    int width = 0, height = 0, channels = 0;
    // Asking for four channels makes stb_image convert whatever the file holds, so the row length
    // of width * 4 below is right for it.
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, RGBA_BYTES);
    if (pixels == nullptr) return;
    // The surface only borrows the pixels, so they are freed last, and also when no surface could
    // be made.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 8 * RGBA_BYTES,
                                                              width * RGBA_BYTES, SDL_PIXELFORMAT_RGBA32);
    if (surface != nullptr) {
        SDL_SetWindowIcon(window, surface);  // SDL keeps its own copy
        SDL_FreeSurface(surface);
    }
    stbi_image_free(pixels);
}
