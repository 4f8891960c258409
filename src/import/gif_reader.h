// GIF87a and GIF89a pictures of 256 colours: the header reader takes the
// colour table into the importPalette and describes the first image; the
// body reader decodes its LZW data into pixels for the RowAssembler. Data
// that does not start with a clear code is read as if it did. Stands on the
// conversion's buffered source and its RowAssembler.
//
// readGifHeader: 0; -1 no GIF signature, or no image separator where one is
// expected; -2 short read; -3 not 8 bits per pixel, or rows wider than the
// shared row buffer (12,000 bytes).
// readGifBody: 0; -20 LZW root size outside 2..9; -10 no memory for the rows.
#pragma once

int readGifHeader();
int readGifBody();
