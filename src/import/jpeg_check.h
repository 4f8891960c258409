// A look through a JPEG's markers before stb_image decodes it, refusing the
// files on which the stb_image of libstb-dev misbehaves:
// - Huffman or quantisation tables that do not fill their segment exactly
//   (stb_image reads a table on past the segment's end) or a Huffman table
//   of more than 256 codes (it overruns stb_image's arrays);
// - a scan that decodes with a Huffman or quantisation table never defined
//   (stb_image then reads memory it never set: its offsets index far past
//   the table, or a picture comes out of another file's leftovers);
// - a frame component that no scan writes whole, or a progressive scan
//   that adds to coefficients before a first DC scan has written them (the
//   picture then shows, or its decoding turns on, uninitialised memory);
//   a scan with restarts is whole when a restart marker follows each of
//   its intervals but the last;
// - more than MAX_JPEG_BLOCKS_DECODED blocks decoded over all scans (a few
//   hundred bytes of scan headers could otherwise keep the decoder busy
//   for minutes);
// - anything else stb_image would refuse in a frame, scan or restart
//   segment, so that what this walk passes is read alike by both.
// The files JPEG encoders write have none of these faults. A file that
// ends before its end-of-image marker is cut short: stb_image would decode
// the missing data as if it were zero bits, which makes no picture of it.
//
// Stands on the conversion's buffered source (import/conversion.h): one
// pass over the file, segment by segment, the entropy-coded data skipped;
// and the layout record of the decoder (import/stb_decoder.h).
#pragma once

#include <cstdint>

#include "import/stb_decoder.h"

// Blocks of 8 x 8 samples decoded in all, summed over the scans: a
// progressive photograph decodes 14 blocks per 64 pixels in the ten scans
// encoders write by default with its colour at full resolution (8 with its
// colour at half resolution), so the largest ones the import's memory
// allows (39 and 62 megapixels) take 8.5 and 7.8 million. stb_image takes
// about 2 s for the limit when every block is full of coefficients.
constexpr int64_t MAX_JPEG_BLOCKS_DECODED = 10000000;

constexpr int JPEG_LOOKS_WHOLE = 0;
constexpr int JPEG_CUT_SHORT = -1;  // the file ends before its end-of-image marker
constexpr int JPEG_REFUSED = -2;    // one of the faults above
constexpr int JPEG_TOO_MUCH_DECODING = -3;  // more than MAX_JPEG_BLOCKS_DECODED

// JPEG_LOOKS_WHOLE with `layout` filled from the frame, or one of the
// faults. The source is left at its start.
int examineJpeg(JpegLayout* layout);
