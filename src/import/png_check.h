// A look through a PNG's chunks before stb_image decodes it: every chunk
// framed inside the file, up to the end chunk, and what the header and the
// chunks say about the decoding (import/stb_decoder.h). It refuses the
// files that end before their end chunk (cut short: stb_image would make
// room for a data chunk's announced length before reading it, gigabytes
// for a 100-byte file), and leaves the data packed: stb_image unpacks it
// once, within the memory the layout allows, so that data unpacking to
// more than the picture's rows fails there.
//
// Stands on the conversion's buffered source (import/conversion.h) and the
// layout record of the decoder.
#pragma once

#include "import/stb_decoder.h"

constexpr int PNG_LOOKS_WHOLE = 0;
constexpr int PNG_CUT_SHORT = -1;  // the file ends inside a chunk or before the end chunk
constexpr int PNG_NO_HEADER = -2;  // no header chunk of the right length first

// PNG_LOOKS_WHOLE with `layout` filled, or one of the faults above. The
// source is left at its start.
int examinePng(PngLayout* layout);
