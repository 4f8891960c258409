// A look through a PNG's chunks before stb_image decodes it, refusing the
// files that would make stb_image take far more memory than their picture:
// - a chunk cut short or longer than the rest of the file (stb_image makes
//   room for a data chunk's announced length before reading it: gigabytes
//   for a 100-byte file);
// - compressed data that unpacks to more than the picture's rows (stb_image
//   unpacks all of it, up to about 1,000 times the file's size): the data
//   is unpacked once into a buffer of the rows' size by stb_image's own
//   inflater, which fails when the buffer would overflow.
// A header of more than `maxPixels` pixels is refused without unpacking.
//
// Stands on the conversion's buffered source (import/conversion.h) and
// stb_image's inflater.
#pragma once

#include <cstdint>

// True when the source has none of these faults. The source is left at its
// start.
bool pngIsDecodable(int64_t maxPixels);
