// Building the file name of a level's picture.
#include "resources/level_pictures.h"

#include <algorithm>
#include <charconv>
#include <cstring>

// Joins folder, level number and extension into name, cutting the extension to the room left; end
// lies one byte before the buffer's end, which reserves space for the terminating zero.
void levelPictureName(int n, const char* extension, char* name) {
    char* end = name + LEVEL_PICTURE_NAME_SIZE - 1;
    const char* folder = LEVEL_PICTURE_FOLDER;
    char* place = std::copy(folder, folder + std::strlen(folder), name);
    place = std::to_chars(place, end, n).ptr;
    size_t room = static_cast<size_t>(end - place);
    size_t length = std::min(std::strlen(extension), room);
    place = std::copy(extension, extension + length, place);
    *place = '\0';
}
