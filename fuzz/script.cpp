// libFuzzer entry of the script target (its body in targets/script.h).
#include "targets/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzScript(data, size); }
