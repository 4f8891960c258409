// libFuzzer entry of the level_pack target (its body in targets/level_pack.h).
#include "targets/level_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzLevelPack(data, size); }
