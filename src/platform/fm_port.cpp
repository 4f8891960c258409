// The FM chip's two ports: 388h selects a register (and reads the status),
// 389h writes the selected register.
#include "platform/fm_port.h"

#include "platform/audio.h"

namespace {

constexpr uint16_t FM_ADDRESS_PORT = 0x388;
constexpr uint16_t FM_DATA_PORT = 0x389;

const FmChipPorts* fmChip = nullptr;
int selectedRegister = 0;

}  // namespace

void setFmChip(const FmChipPorts* chip) {
    fmChip = chip;
    selectedRegister = 0;
}

const FmChipPorts* currentFmChip() { return fmChip; }

void fmPortWrite(uint16_t port, uint8_t value) {
    if (port == FM_ADDRESS_PORT) {
        selectedRegister = value;
    } else if (port == FM_DATA_PORT && fmChip && fmChip->writeRegister) {
        noteSoundPortWrite();
        fmChip->writeRegister(selectedRegister, value);
    }
}

uint8_t fmPortRead(uint16_t port) {
    if (port == FM_ADDRESS_PORT && fmChip && fmChip->readStatus) return fmChip->readStatus();
    return 0xFF;
}
