#!/usr/bin/env python3
"""Writes the JPEG files on which stb_image misbehaves into
fuzz/regressions/import_jpeg/, each the smallest change to a valid file
made by netpbm's pnmtojpeg (or libjpeg-turbo's cjpeg) that shows one fault. The import refuses every
one of them before stb_image sees it (src/import/jpeg_check.h).

    fuzz/make_jpeg_regressions.py
"""
import os
import struct
import subprocess
import sys
import tempfile

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "regressions", "import_jpeg")

DHT, DQT, SOF0, SOF2, SOS, DRI, EOI = 0xC4, 0xDB, 0xC0, 0xC2, 0xDA, 0xDD, 0xD9


def encode(program, picture, *options):
    """A JPEG of `picture` (a P5 or P6 file's bytes) made by `program`."""
    with tempfile.NamedTemporaryFile(suffix=".pnm") as source:
        source.write(picture)
        source.flush()
        return subprocess.run([program, *options, source.name], check=True, capture_output=True).stdout


def pnmtojpeg(picture, *options):
    return encode("pnmtojpeg", picture, *options)


def grey(width, height):
    return b"P5\n%d %d\n255\n" % (width, height) + bytes((x * 29 + y * 7) & 255 for y in range(height)
                                                           for x in range(width))


def colour(width, height):
    return b"P6\n%d %d\n255\n" % (width, height) + bytes(
        c for y in range(height) for x in range(width) for c in (x * 13 & 255, y * 17 & 255, (x + y) * 5 & 255))


def segments(jpeg):
    """[(marker, body)] after the start-of-image marker; a scan's body holds
    its header and its entropy-coded data (restart markers included)."""
    out, at = [], 2
    while at < len(jpeg):
        assert jpeg[at] == 0xFF
        marker = jpeg[at + 1]
        if marker == EOI:
            out.append((EOI, b""))
            break
        length = struct.unpack(">H", jpeg[at + 2:at + 4])[0]
        end = at + 2 + length
        if marker == SOS:
            while not (jpeg[end] == 0xFF and jpeg[end + 1] not in (0x00, *range(0xD0, 0xD8))):
                end += 1
        out.append((marker, jpeg[at + 4:end]))
        at = end
    return out


def join(parts):
    """The file of `parts`; a part of marker None is bytes put in as they are."""
    data = b"\xff\xd8"
    for marker, body in parts:
        if marker == EOI:
            data += b"\xff\xd9"
        elif marker is None:
            data += body
        else:
            length = scan_header_length(body) + 2 if marker == SOS else len(body) + 2
            data += bytes((0xFF, marker)) + struct.pack(">H", length) + body
    return data


def scan_header_length(body):
    return 4 + 2 * body[0]


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    base = segments(pnmtojpeg(grey(16, 16), "--greyscale"))

    # A Huffman table of 300 codes in the place of AC table 0: stb_image
    # writes its code lengths and symbols past the ends of their arrays.
    counts = bytes([0] * 8 + [255, 45] + [0] * 6)
    big_table = bytes([0x10]) + counts + bytes(300)
    write("huffman_table_of_300_codes.jpg",
          join([(DHT, big_table) if m == DHT and b[0] == 0x10 else (m, b) for m, b in base]))

    # A Huffman segment one byte longer than its table: stb_image reads a
    # further table from the bytes after the segment, here 16 counts of 254.
    first_dht = next(i for i, p in enumerate(base) if p[0] == DHT)
    parts = list(base)
    body = parts[first_dht][1]
    parts[first_dht] = (None, b"\xff\xc4" + struct.pack(">H", len(body) + 3) + body + b"\x01")
    parts.insert(first_dht + 1, (None, bytes([0xFE] * 16)))
    write("huffman_segment_longer_than_its_table.jpg", join(parts))

    # A scan that decodes with a Huffman table never defined (AC table 1).
    parts = []
    for m, b in base:
        if m == SOS:
            b = b[:2] + bytes([b[2] & 0xF0 | 1]) + b[3:]
        parts.append((m, b))
    write("scan_with_undefined_huffman_table.jpg", join(parts))

    # A frame component whose quantisation table (1) was never defined.
    parts = []
    for m, b in base:
        if m in (SOF0, SOF2):
            b = b[:8] + bytes([1]) + b[9:]
        parts.append((m, b))
    write("component_with_undefined_quantisation_table.jpg", join(parts))

    # Three components, each in a scan of its own; the last scan dropped, so
    # the third component shows whatever memory stb_image got for it.
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as script:
        script.write("0: 0-63, 0, 0 ;\n1: 0-63, 0, 0 ;\n2: 0-63, 0, 0 ;\n")
        script.flush()
        three = segments(pnmtojpeg(colour(16, 16), "--scans=" + script.name))
    scans = [i for i, p in enumerate(three) if p[0] == SOS]
    write("component_in_no_scan.jpg", join([p for i, p in enumerate(three) if i != scans[-1]]))

    # The third frame component given the second's id, and so the third
    # scan too: both scans write the second; the third is never written.
    parts = []
    for i, (m, b) in enumerate(three):
        if m in (SOF0, SOF2):
            b = b[:12] + bytes([b[9]]) + b[13:]
        if i == scans[-1]:
            b = b[:1] + bytes([three_second_id(three)]) + b[2:]
        parts.append((m, b))
    write("two_components_of_one_id.jpg", join(parts))

    # A progressive picture without its first DC scan: the other scans add
    # to coefficients never written.
    progressive = segments(pnmtojpeg(colour(16, 16), "--progressive"))
    first_dc = next(i for i, (m, b) in enumerate(progressive)
                    if m == SOS and b[scan_header_length(b) - 3] == 0 and b[scan_header_length(b) - 1] >> 4 == 0)
    write("progressive_without_first_dc_scan.jpg", join([p for i, p in enumerate(progressive) if i != first_dc]))

    # Restarts after every MCU, the scan's data cut after the first
    # interval: stb_image stops there and leaves the other blocks unwritten.
    # (pnmtojpeg of netpbm 11.1 writes no restarts; libjpeg-turbo's cjpeg does.)
    restarts = segments(encode("cjpeg", colour(32, 32), "-restart", "1B", "-sample", "1x1,1x1,1x1"))
    parts = []
    for m, b in restarts:
        if m == SOS:
            header = scan_header_length(b)
            data = b[header:]
            b = b[:header] + data[:data.index(b"\xff\xd0")]
        parts.append((m, b))
    write("scan_cut_short_at_a_restart.jpg", join(parts))

    # A progressive grey picture announcing 8000 x 8000 pixels, its scans
    # without data (stb_image decodes zero bits for it): its DC scan, its
    # first two AC bands and the second band 37 times more, 40 million
    # blocks to decode from 1 KB. (The refinement scans that follow in the
    # encoder's file are left out: zero bits are no refinement code.)
    small = segments(pnmtojpeg(grey(16, 16), "--greyscale", "--progressive"))
    parts = []
    for m, b in small:
        if m == SOF2:
            b = b[:1] + struct.pack(">HH", 8000, 8000) + b[5:]
        if m == SOS:
            b = b[:scan_header_length(b)]
        parts.append((m, b))
    scans = [i for i, p in enumerate(parts) if p[0] == SOS]
    band = parts[scans[2] - 1:scans[2] + 1]  # with the Huffman table it was coded with
    write("forty_scans_of_64_megapixels.jpg", join(parts[:scans[2] + 1] + band * 37 + [(EOI, b"")]))


def three_second_id(parts):
    frame = next(b for m, b in parts if m in (SOF0, SOF2))
    return frame[9]


if __name__ == "__main__":
    sys.exit(main())
