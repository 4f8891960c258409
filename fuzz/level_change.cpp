// libFuzzer entry of the level_change target (its body in targets/level_change.h).
#include "targets/level_change.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzLevelChange(data, size); }
