// The one large shared work buffer: screen areas under dialogs, pictures
// shown straight from the archive, records of the password search, rows of
// the backdrop renderer. Whoever borrows it keeps nothing in it across a call
// of another part that uses it. Plain memory; it stands on nothing.
#pragma once

#include <cstdint>

// A full-size bitmap (the 4-byte header and 65,532 pixels) fits; a whole
// 320 x 200 screen takes 64,004 bytes of it.
constexpr int SCRATCH_BUFFER_SIZE = 65536;
extern uint8_t scratchBuffer[SCRATCH_BUFFER_SIZE];
