// Ports 388h (address and status) and 389h (data) of the FM chip. Without a
// chip, reads give FFh and writes go nowhere, so card detection finds none.
// Stands on the audio stream, which is told of every register write.
#pragma once

#include <cstdint>

// A chip behind the ports: register writes and the status read.
struct FmChipPorts {
    void (*writeRegister)(int reg, int value);
    uint8_t (*readStatus)();
};
void setFmChip(const FmChipPorts* chip);  // nullptr: no chip
const FmChipPorts* currentFmChip();

void fmPortWrite(uint16_t port, uint8_t value);
uint8_t fmPortRead(uint16_t port);
