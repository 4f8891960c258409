// libFuzzer entry of the picture_viewer target (its body in targets/picture_viewer.h).
#include "targets/picture_viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzPictureViewer(data, size); }
