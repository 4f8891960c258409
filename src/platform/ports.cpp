// The I/O port space: each port the game uses goes to the device behind it.
#include "platform/ports.h"

#include "platform/display.h"
#include "platform/fm_port.h"
#include "platform/speaker.h"

namespace {

// Three predicates sort a port number by the device behind it, and byte reads and writes go to the
// device that matches, so another port is added by extending a predicate.
constexpr uint8_t FLOATING_BUS = 0xFF;

bool isSpeakerPort(uint16_t port) { return port == 0x42 || port == 0x43 || port == 0x61; }
bool isFmPort(uint16_t port) { return port == 0x388 || port == 0x389; }
bool isVideoPort(uint16_t port) {
    return port == 0x3C4 || port == 0x3C5 || port == 0x3CD || port == 0x3CE || port == 0x3CF;
}

}  // namespace

void portWrite8(uint16_t port, uint8_t value) {
    if (isSpeakerPort(port)) {
        speakerPortWrite(port, value);
    } else if (isFmPort(port)) {
        fmPortWrite(port, value);
    } else if (isVideoPort(port)) {
        videoPortWrite8(port, value);
    }
}

void portWrite16(uint16_t port, uint16_t value) {
    // This port's word reaches the display whole instead of as two byte writes.
    if (port == 0x3C4) {
        videoPortWrite16(port, value);
        return;
    }
    portWrite8(port, static_cast<uint8_t>(value & 0xFF));
    // The high byte is routed by its own port number: a word to 3CEh writes 3CEh, then 3CFh. Port
    // FFFFh wraps to 0.
    portWrite8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t portRead8(uint16_t port) {
    if (isSpeakerPort(port)) return speakerPortRead(port);
    if (isFmPort(port)) return fmPortRead(port);
    if (isVideoPort(port)) return videoPortRead8(port);
    return FLOATING_BUS;
}
