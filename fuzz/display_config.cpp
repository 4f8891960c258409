// libFuzzer entry of the display_config target (its body in targets/display_config.h).
#include "targets/display_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzDisplayConfig(data, size); }
