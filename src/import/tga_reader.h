// Truevision TGA pictures (".TGA"), uncompressed, of 8 bits per pixel (a
// map of 256 colours after the image ID: 4-byte entries when the file ends
// in the version 2 footer, else 3-byte entries), 24 or 32 bits per pixel.
// The origin bits of the descriptor decide whether the bottom or the top
// row is stored first. A 32-bit picture is written as kind 24, its fourth
// (alpha) byte dropped.
//
// readTgaHeader: 0; -2 short header; -3 another depth or a row wider than
// the row buffer.
// readTgaBody: 0; -1 no image data (image type 0; counts as success);
// 1 short read; -3 grey-scale or run-length encoded image type.
#pragma once

int readTgaHeader();
int readTgaBody();
