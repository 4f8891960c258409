// PCX pictures (".PCX"): first byte 10, run-length encoded, one plane of 8
// bits, with 768 bytes of palette after the byte 12 at the end of the file.
// Rows are stored top row first, each padded to bytesPerLine.
// Stands on the conversion's buffered source and the picture container's
// row writer.
//
// readPcxHeader: 0; -1 no 10 at the start or no 12 before the palette; -2
// short header; -3 another encoding, depth or plane count, a width below 0
// or above bytesPerLine, a height above 65535 (which a picture file cannot
// hold), or a row wider than the row buffer.
// readPcxBody: 0.
#pragma once

int readPcxHeader();
int readPcxBody();
