// libFuzzer entry of the level_file target (its body in targets/level_file.h).
#include "targets/level_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzLevelFile(data, size); }
