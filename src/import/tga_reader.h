// Truevision TGA pictures (".TGA"), uncompressed, of 8 bits per pixel (a
// colour map after the image ID, as the header's map fields describe it:
// its first entry, its length and its entry size of 15, 16, 24 or 32 bits),
// 24 or 32 bits per pixel (a colour map there is skipped). The origin bits
// of the descriptor decide whether the bottom or the top row is stored
// first. A 32-bit picture is written as kind 24, its fourth (alpha) byte
// dropped.
// Stands on the conversion's buffered source and the picture container's
// row writer.
//
// readTgaHeader: 0; -2 short header; -3 no image data (image type 0),
// another depth, an 8-bit picture without a usable colour map, or a row
// wider than the row buffer.
// readTgaBody: 0; 1 short read; -3 grey-scale or run-length encoded image
// type.
#pragma once

int readTgaHeader();
int readTgaBody();
