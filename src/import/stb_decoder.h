// stb_image's PNG and JPEG decoders, built into the import with every
// allocation they make counted against an allowance: a decoding that would
// hold more than its allowance at once fails there, as stb_image fails when
// memory runs out, instead of taking it. Beside them, what a PNG or JPEG of
// a given layout makes the decoders hold at most, reckoned from their own
// buffer sizes, so that a picture too large to decode is refused before any
// of it is decoded.
//
// Stands on libstb-dev's stb_image.h (compiled into this unit, its
// functions private to it, so that the library's own build, which the
// platform's icon loader uses, is left as it is) and the conversion's
// buffered source.
#pragma once

#include <cstdint>

// What a PNG's header and chunks say about its decoding.
struct PngLayout {
    int64_t width;
    int64_t height;
    int depth;              // bits per sample: 1, 2, 4, 8 or 16
    int colourType;         // 0 grey, 2 true colour, 3 palette, 4 grey and alpha, 6 true colour and alpha
    bool interlaced;
    bool transparency;      // a tRNS chunk before the data
    int64_t firstDataChunk; // the length of the first data chunk that is not empty
    int64_t dataBytes;      // the compressed data, all chunks together
};

// What a JPEG's frame header says about its decoding.
constexpr int JPEG_MAX_COMPONENTS = 4;
struct JpegLayout {
    int64_t width;
    int64_t height;
    int components;  // 1, 3 or 4
    int h[JPEG_MAX_COMPONENTS];
    int v[JPEG_MAX_COMPONENTS];
    bool progressive;
};

// The most bytes the decoders hold at once for a well-formed file of that
// layout, the decoded picture included.
int64_t pngDecodingBytes(const PngLayout& layout);
int64_t jpegDecodingBytes(const JpegLayout& layout);
// The bytes of a PNG's filtered rows (a filter byte before each row), over
// the seven passes of an interlaced one: what its data must unpack to.
int64_t pngFilteredBytes(const PngLayout& layout);

// A decoded picture: `channels` bytes per pixel (1 grey, 2 grey and alpha,
// 3 red, green, blue, 4 with alpha), rows from the top.
struct DecodedPicture {
    uint8_t* pixels;
    int32_t width;
    int32_t height;
    int channels;
};

// Decodes the conversion's source from its start, 8 bits per sample, as
// many channels as the file holds (a transparent colour adds alpha):
// true, or false when stb_image refuses the file or its decoding would
// hold more than `allowance` bytes at once. The picture stays counted
// until it is released.
bool decodeSourcePicture(int64_t allowance, DecodedPicture* picture);
void releaseDecodedPicture(DecodedPicture* picture);
// The most the last decoding held at once, and whether it stopped at its
// allowance.
int64_t decodingPeakBytes();
bool decodingHitAllowance();
