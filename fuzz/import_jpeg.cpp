// libFuzzer entry of the import_jpeg target (its body in targets/import.h).
#include "targets/import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzImportJpeg(data, size); }
