// libFuzzer entry of the high_scores target (its body in targets/high_scores.h).
#include "targets/high_scores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzHighScores(data, size); }
