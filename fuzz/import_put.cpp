// libFuzzer entry of the import_put target (its body in targets/import.h).
#include "targets/import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzImportPut(data, size); }
