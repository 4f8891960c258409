// libFuzzer entry of the z_archive target (its body in targets/z_archive.h).
#include "targets/z_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzZArchive(data, size); }
