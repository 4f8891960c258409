// Windows bitmaps (".BMP"), uncompressed, 8 bits per pixel with a table of
// 256 colours after a 40-byte information header, or 24 bits per pixel.
// Rows are stored bottom row first and found from the end of the file.
//
// The colour table is read right after a 40-byte information header; the
// pixel data offset is not used, so the file must end with its last row.
//
// readBmpHeader: 0; -1 no "BM"; -2 short file header; -3 short information
// header, another depth, compression, a size outside 0..65535 (a top-down
// bitmap's negative height among them) or a row wider than the row buffer.
// readBmpBody: 0.
#pragma once

int readBmpHeader();
int readBmpBody();
