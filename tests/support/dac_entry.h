// One DAC entry read back through the video BIOS, comparable as a whole.
#pragma once

#include <cstdint>

#include "platform/display.h"

struct Rgb {
    uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

inline Rgb dacEntry(int index) {
    Rgb colour{};
    biosGetDacEntry(index, &colour.red, &colour.green, &colour.blue);
    return colour;
}
