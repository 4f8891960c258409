// I/O ports the game writes and reads: the timer and speaker gate (42h,
// 43h, 61h), the FM chip (388h, 389h) and the super-VGA registers (3C4h,
// 3C5h, 3CDh, 3CEh, 3CFh). Unknown ports read as FFh and ignore writes.
// Stands on the speaker, the FM ports and the display's registers.
#pragma once

#include <cstdint>

void portWrite8(uint16_t port, uint8_t value);
void portWrite16(uint16_t port, uint16_t value);  // low byte to port, high byte to port + 1
uint8_t portRead8(uint16_t port);
