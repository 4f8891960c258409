// libFuzzer entry of the music target (its body in targets/music.h).
#include "targets/music.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzMusic(data, size); }
