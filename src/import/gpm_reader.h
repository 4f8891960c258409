// Raw pictures with a palette at the end (".GPM"): a 16-bit width and
// height, width x height pixel bytes top row first, and in the file's last
// 768 bytes 256 colours of 6-bit red, green, blue. Pixel value v shows the
// stored colour v - 1 (modulo 256).
// Stands on the conversion's buffered source and the picture container's
// row writer.
//
// readGpmHeader: 0; -2 short header; -3 width x height not smaller than
// the file, or a row wider than the row buffer.
// readGpmBody: 0; 1 short read.
#pragma once

int readGpmHeader();
int readGpmBody();

// For the raw layouts (".GPM" and ".PUT"): the size header shared by both,
// and their body.
int readRawSizeHeader();
int readRawBody();
