// stb_image and stb_image_resize compiled from libstb-dev's headers into the
// fuzz targets, with the sanitizers of the fuzz build: the library's own
// build is not instrumented, so faults inside its decoders would otherwise
// go unseen. The targets' definitions take the place of the library's.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include "stb_image.h"
#include "stb_image_resize.h"
