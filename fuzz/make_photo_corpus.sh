#!/bin/sh
# Writes the seed files of the import_png and import_jpeg fuzz targets into
# fuzz/corpus/, made by independent encoders (netpbm, ImageMagick and
# libjpeg-turbo's cjpeg) from small pictures drawn here: every PNG colour
# type and depth, interlaced, with transparency; JPEG baseline, progressive
# and grey, with restart markers, one with an EXIF orientation.
#
#   fuzz/make_photo_corpus.sh
set -eu
ROOT=$(cd "$(dirname "$0")" && pwd)/corpus
PNG=$ROOT/import_png
JPEG=$ROOT/import_jpeg
mkdir -p "$PNG" "$JPEG"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 16 x 12 picture of smooth colours, its grey and 16-bit forms, and the
# same with an alpha sample.
python3 - "$work" <<'PY'
import sys
w, h = 16, 12
folder = sys.argv[1]
rgb = [(x * 17, y * 23, (x + y) * 9) for y in range(h) for x in range(w)]
with open(folder + "/rgb.ppm", "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h) + bytes(c for p in rgb for c in p))
with open(folder + "/grey.pgm", "wb") as f:
    f.write(b"P5\n%d %d\n255\n" % (w, h) + bytes(p[1] for p in rgb))
with open(folder + "/rgb16.ppm", "wb") as f:
    f.write(b"P6\n%d %d\n65535\n" % (w, h) + bytes(b for p in rgb for c in p for b in (c, 100)))
with open(folder + "/four.ppm", "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h) + bytes(c for i in range(w * h) for c in ((i % 4) * 80, 40, 200)))
with open(folder + "/alpha.pam", "wb") as f:
    f.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (w, h) +
            bytes(c for i, p in enumerate(rgb) for c in p + ((i % w) * 16,)))
PY

pnmtopng -force "$work/rgb.ppm" > "$PNG/truecolour_16x12.png"
pnmtopng -interlace "$work/rgb.ppm" > "$PNG/interlaced_16x12.png"
pnmtopng -force "$work/grey.pgm" > "$PNG/grey_16x12.png"
pnmtopng "$work/rgb16.ppm" > "$PNG/truecolour16_16x12.png"
pnmtopng "$work/four.ppm" > "$PNG/palette2bit_16x12.png"
pnmtopng -transparent =rgb:50/28/c8 "$work/four.ppm" > "$PNG/palette_transparent_16x12.png"
pamtopng "$work/alpha.pam" > "$PNG/alpha_16x12.png"
convert "$work/rgb.ppm" -define png:exclude-chunks=date,time -colors 200 PNG8:"$PNG/palette_im_16x12.png"
convert "$work/alpha.pam" -define png:exclude-chunks=date,time PNG32:"$PNG/alpha_im_16x12.png"
convert "$work/grey.pgm" -define png:exclude-chunks=date,time -evaluate add 0.2% -depth 16 PNG:"$PNG/grey16_im_16x12.png"

pnmtojpeg --quality=80 "$work/rgb.ppm" > "$JPEG/baseline_16x12.jpg"
pnmtojpeg --progressive "$work/rgb.ppm" > "$JPEG/progressive_16x12.jpg"
pnmtojpeg --greyscale "$work/grey.pgm" > "$JPEG/grey_16x12.jpg"
# (pnmtojpeg of netpbm 11.1 ignores --restart: libjpeg-turbo's cjpeg writes them.)
cjpeg -sample 1x1 -restart 1B "$work/rgb.ppm" > "$JPEG/full_chroma_restarts_16x12.jpg"
cjpeg -progressive -restart 1B "$work/rgb.ppm" > "$JPEG/progressive_restarts_16x12.jpg"
convert "$work/rgb.ppm" -interlace Plane -quality 70 JPG:"$JPEG/progressive_im_16x12.jpg"
# An EXIF block that turns the picture a quarter clockwise (orientation 6),
# put right after the start-of-image marker.
python3 - "$JPEG/baseline_16x12.jpg" "$JPEG/exif_orientation6_16x12.jpg" <<'PY'
import struct, sys
tiff = b"MM\x00\x2a" + struct.pack(">I", 8) + struct.pack(">H", 1) + struct.pack(">HHIHH", 0x0112, 3, 1, 6, 0) + \
    struct.pack(">I", 0)
segment = b"Exif\x00\x00" + tiff
data = open(sys.argv[1], "rb").read()
open(sys.argv[2], "wb").write(data[:2] + b"\xff\xe1" + struct.pack(">H", len(segment) + 2) + segment + data[2:])
PY
