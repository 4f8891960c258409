// Windows bitmaps (".BMP"), uncompressed, 8 bits per pixel with a colour
// table after the information header (of any version), or 24 bits per
// pixel. Rows are stored bottom row first from the pixel data offset of the
// file header; rows the file does not reach are zero.
// Stands on the conversion's buffered source and the picture container's
// row writer.
//
// The colour table holds the colours-used count of entries (256 when it is
// 0), never more than lie before the pixel data; colours it lacks are black.
//
// readBmpHeader: 0; -1 no "BM"; -2 short file header; -3 short information
// header, another depth, compression, a size outside 0..65535 (a top-down
// bitmap's negative height among them) or a row wider than the row buffer.
// readBmpBody: 0.
#pragma once

int readBmpHeader();
int readBmpBody();
