// Raw pictures without a palette (".PUT"): a 16-bit width and height, then
// width x height pixel bytes, top row first. The picture is written with
// the importPalette as the conversion before left it. Stands on the raw
// size header and body of the GPM reader.
//
// readPutHeader: 0; -2 short header; -3 width x height not smaller than
// the file, or a row wider than the row buffer.
// readPutBody: 0; 1 short read.
#pragma once

int readPutHeader();
int readPutBody();
