// The shared work buffer itself.
#include "ui/scratch_buffer.h"

uint8_t scratchBuffer[SCRATCH_BUFFER_SIZE];
