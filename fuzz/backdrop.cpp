// libFuzzer entry of the backdrop target (its body in targets/backdrop.h).
#include "targets/backdrop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzBackdrop(data, size); }
