#!/usr/bin/env python3
"""Writes the seed files of the fuzz targets into fuzz/corpus/<target>/.

Small valid files of each reader's format, built byte by byte here; the level
file and two songs are taken from a generated data folder when one is given:

    fuzz/make_corpus.py [DATA_DIR]
"""
import io
import os
import struct
import zlib
import sys
import zipfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


# ---- Picture containers --------------------------------------------------------

def masked(data, mask):
    return bytes(b ^ mask[i % 4] for i, b in enumerate(data))


def entry(kind, width, height, pixels, palette=None, mask=(0x11, 0x5A, 0x03, 0x80), extra=b""):
    def field(value, first):
        return bytes([(value & 0xFF) ^ mask[first], (value >> 8) ^ mask[first + 1]])
    out = bytes([kind]) + bytes(mask) + field(width, 0) + field(height, 2) + field(3, 0) + field(4, 2)
    out += struct.pack("<H", len(extra)) + extra
    if kind == 8:
        out += masked(palette, mask)
    row = width if kind == 8 else 3 * width
    for r in range(height):
        out += masked(pixels[r * row:(r + 1) * row], mask)
    return out


def archive(bodies, slots):
    """An archive whose entry offsets point at bodies[slots[i]]."""
    header = bytes(16) + struct.pack("<h", len(slots))
    start = len(header) + 4 * len(slots)
    offsets, data = [], b""
    for body in bodies:
        offsets.append(start + len(data))
        data += body
    return header + b"".join(struct.pack("<I", offsets[s]) for s in slots) + data


def grey_palette():
    return bytes(min(255, (i * 3 + c) % 256) for i in range(256) for c in range(3))


def pattern(count, step=7):
    return bytes((i * step + i // 13) % 256 for i in range(count))


def picture_seeds():
    palette = grey_palette()
    small = [entry(8, 2, 2, pattern(4), palette),
             entry(24, 2, 1, pattern(6), extra=b"\xEE\xEE"),
             entry(8, 3, 1, pattern(3), palette, mask=(0, 0, 0, 0))]
    put("z_archive", "three_entries.z", archive(small, [0, 1, 2]))
    # Every resident slot (entries 1..72) from two shared bodies: a tile-sized
    # face and a 2 x 2 bitmap.
    resident = [entry(8, 2, 2, pattern(4), palette), entry(8, 20, 26, pattern(520), palette)]
    slots = [1 if n <= 48 else 0 for n in range(1, 73)]
    put("z_archive", "resident.z", archive(resident, slots))

    put("backdrop", "indexed_50x50.z", archive([entry(8, 50, 50, pattern(2500, 5), palette)], [0]))
    put("backdrop", "truecolour_50x50.z", archive([entry(24, 50, 50, pattern(7500, 3))], [0]))
    put("backdrop", "indexed_60x50_short.z",
        archive([entry(8, 60, 50, pattern(3000, 11), palette)], [0])[:-700])


# ---- Levels, configuration, scripts, songs -----------------------------------------

def level_record(number, password, cells):
    record = struct.pack("<hh4h", number, 120 + number, 3, 2, 1, 0)
    record += bytes(cells) + bytes(98 - len(cells))
    record += password + bytes(range(21))
    assert len(record) == 135
    return record


def level_seeds(data_dir):
    cells = [(i % 42) if i % 3 else 0xFF for i in range(91)]
    two = struct.pack("<h", 2) + level_record(1, b"ABCD", cells) + level_record(2, b"WXYZ", cells[::-1])
    put("level_file", "two_levels.lvl", two)
    put("level_file", "empty.lvl", struct.pack("<h", 0))
    put("level_file", "count_past_end.lvl", struct.pack("<h", 5) + level_record(1, b"ABCD", cells))
    put("level_file", "record_cut_short.lvl", two[:2 + 135 + 60])
    if data_dir:
        with open(os.path.join(data_dir, "RESOURCE.LVL"), "rb") as f:
            put("level_file", "generated.lvl", f.read())


def change_seeds():
    """Intents over the level set of the level_change target (its contents
    repeated here for their checksums); the first byte chooses the intent
    ('J') or the record of a made change ('D')."""
    def ident(data):
        return "%d %08x" % (len(data), zlib.crc32(data))
    levels = struct.pack("<hh", 1, 1) + bytes([0x11] * 133)
    one, two, companion = b"picture one", b"picture two", b"companion two"
    old_three = b"old picture three"
    lines = [
        "RESOURCE.LVL 11 %s %s" % (ident(levels), ident(levels + b"x")),
        "PICTURES\\1.Z 11 %s %s" % (ident(one), ident(two)),
        "PICTURES\\2.Z 10 %s - -" % ident(two),
        "PICTURES\\3.Z 01 - - %s" % ident(old_three),
    ]
    intent = "PAIRPIX LEVEL CHANGE 2\n" + "".join(line + "\n" for line in lines) + "END\n"
    put("level_change", "cut_insert.txt", b"J" + intent.encode())
    put("level_change", "made_insert.txt", b"D" + intent.encode())
    undo_three = "PAIRPIX LEVEL CHANGE 2\nPICTURES\\3.Z 10 %s - -\nEND\n" % ident(old_three)
    put("level_change", "old_copy_back.txt", b"J" + undo_three.encode())
    first = "PAIRPIX LEVEL CHANGE\nRESOURCE.LVL 11\nPICTURES\\1.Z 11\nPICTURES\\2.Z 10\nEND\n"
    put("level_change", "first_format.txt", b"J" + first.encode())
    put("level_change", "cut_short.txt", b"J" + intent.encode()[:-1])
    put("level_change", "empty.txt", b"J")


def config_seeds():
    for value in (0, 1, 2, 3, 4, -1):
        put("display_config", "card_%d.cfg" % value, struct.pack("<h", value))
    put("display_config", "short.cfg", b"\x02")


def script_seeds():
    put("script", "keys.txt", b"# keys\nwait 100\nkey enter\nkey esc\nkey ctrl+c\nkey alt+7\nkey shift+f11\n"
                              b"type Hello world!\nkey f12\n")
    put("script", "mouse.txt", b"move 10 20\r\ndown left\nwait 5\nup left\nclick 300 190 right\n"
                               b"click -5 32767\nshot out.png\nquit\n")
    put("script", "bad_line.txt", b"wait 10\nkey nosuchkey\n")
    put("script", "recorded.txt", b"# A recording\nclock 23:59:58.25\nseed 4242\nwait 2.779781\nkey space\n"
                                  b"wait 0.5\nkeyword 5E00\nmove 206 99\ndown left\nwait 0.007462\nup left\n"
                                  b"seed 0\nwait 1000\nquit\n")
    put("script", "pad.txt", b"pad a\nwait 40\npad Start\npad dpup\npad lb\npad RIGHTSHOULDER\npad select\n")


def cmf(instruments, music, ticks):
    header = bytearray(0x28)
    header[0:4] = b"CTMF"
    struct.pack_into("<HHHHH", header, 4, 0x0101, 0x28, 0x28 + 16 * len(instruments), 48, ticks)
    struct.pack_into("<HH", header, 0x24, len(instruments), 120)
    return bytes(header) + b"".join(instruments) + bytes(music)


def song_seeds(data_dir):
    instruments = [bytes((0x10 * (n + 1) + i) & (0x3F if i in (2, 3) else 0xFF) for i in range(11)) + bytes(5)
                   for n in range(3)]
    melodic = [0x00, 0xC0, 0x01, 0x00, 0x90, 60, 100, 0x10, 0x90, 64, 90, 0x10, 0xE0, 0x00, 0x50,
               0x08, 0xB0, 0x68, 0x10, 0x08, 0x80, 60, 0, 0x04, 0x90, 64, 0, 0x00, 0xFF, 0x2F, 0x00]
    put("music", "melodic.cmf", cmf(instruments, melodic, 96))
    rhythm = [0x00, 0xB0, 0x67, 0x01, 0x00, 0xBB, 0x63, 0x03, 0x00, 0x9B, 36, 127, 0x00, 0x9C, 38, 80,
              0x00, 0x9F, 42, 60, 0x20, 0x8B, 36, 0, 0x00, 0xF0, 0x01, 0x02, 0xF7, 0x00, 0xA0, 60, 10,
              0x00, 0xD0, 20, 0x81, 0x00, 0x90, 50, 70, 0x10, 0xFC]
    put("music", "rhythm.cmf", cmf(instruments, rhythm, 140))
    if data_dir:
        with open(os.path.join(data_dir, "RESOURCE.MUS"), "rb") as f:
            songs = f.read()
        put("music", "generated_song2.cmf", songs[12814:12814 + 5192])
        put("music", "generated_song3.cmf", songs[18006:18006 + 4501])


# ---- Foreign picture formats ---------------------------------------------------------

def colour_table(entry_size, order="rgb"):
    out = b""
    for i in range(256):
        r, g, b = i, (i * 5) % 256, 255 - i
        values = {"rgb": (r, g, b), "bgr": (b, g, r)}[order]
        out += bytes(values) + bytes(entry_size - 3)
    return out


def gif(width, height, pixels, interlaced=False, version=b"89a", extension=True, leading_clear=True):
    out = b"GIF" + version + struct.pack("<HHBBB", width, height, 0xF7, 0, 0) + colour_table(3)
    if extension:
        out += b"\x21\xF9\x04\x00\x00\x00\x00\x00"  # graphic control
    out += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0x40 if interlaced else 0)
    # LZW of root size 8 with 9-bit codes only: a clear code every 200 pixels.
    codes = []
    for i, p in enumerate(pixels):
        if i % 200 == 0 and (i > 0 or leading_clear):
            codes.append(256)
        codes.append(p)
    codes.append(257)
    bits, count, packed = 0, 0, bytearray()
    for code in codes:
        bits |= code << count
        count += 9
        while count >= 8:
            packed.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        packed.append(bits & 0xFF)
    out += b"\x08"
    for i in range(0, len(packed), 255):
        block = packed[i:i + 255]
        out += bytes([len(block)]) + block
    return out + b"\x00\x3B"


def pcx(width, height, pixels, pad=0):
    line = width + pad
    header = struct.pack("<BBBBHHHHHH", 10, 5, 1, 8, 0, 0, width - 1, height - 1, 72, 72)
    header += bytes(48) + bytes([0, 1]) + struct.pack("<HH", line, 1)
    header += bytes(128 - len(header))
    body = bytearray()
    for r in range(height):
        row = list(pixels[r * width:(r + 1) * width]) + [0] * pad
        i = 0
        while i < len(row):
            run = 1
            while i + run < len(row) and row[i + run] == row[i] and run < 63:
                run += 1
            if run > 1 or row[i] >= 0xC0:
                body += bytes([0xC0 | run, row[i]])
            else:
                body.append(row[i])
            i += run
    return header + bytes(body) + b"\x0C" + colour_table(3)


def bmp(width, height, pixels, depth, gap=b"", trailing=b""):
    row_bytes = width * depth // 8
    stride = (row_bytes + 3) & ~3
    table = colour_table(4, "bgr") if depth == 8 else b""
    data = b"".join(pixels[r * row_bytes:(r + 1) * row_bytes] + bytes(stride - row_bytes)
                    for r in reversed(range(height)))
    offset = 14 + 40 + len(table) + len(gap)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, depth, 0, len(data), 2835, 2835, 0, 0)
    return (b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + table + gap + data +
            trailing)


def tga(width, height, pixels, depth, top_first=False, footer=False, entry_bits=None, image_type=None,
        trailing=b""):
    if image_type is None:
        image_type = 1 if depth == 8 else 2
    if entry_bits is None:
        entry_bits = 32 if footer else 24
    header = struct.pack("<BBBHHBHHHHBB", 0, 1 if depth == 8 else 0, image_type, 0, 256 if depth == 8 else 0,
                         entry_bits if depth == 8 else 0, 0, 0, width, height, depth,
                         0x20 if top_first else 0)
    table = colour_table(entry_bits // 8, "bgr") if depth == 8 else b""
    out = header + table + bytes(pixels) + trailing
    if footer:
        out += struct.pack("<II", 0, 0) + b"TRUEVISION-XFILE.\x00"
    return out


def raw(width, height, pixels, palette):
    return struct.pack("<HH", width, height) + bytes(pixels) + palette


def import_seeds():
    put("import_gif", "plain_24x10.gif", gif(24, 10, pattern(240)))
    put("import_gif", "interlaced_9x13.gif", gif(9, 13, pattern(117, 3), interlaced=True, version=b"87a",
                                                 extension=False))
    put("import_pcx", "even_20x8.pcx", pcx(20, 8, bytes(min(255, (i // 5) * 40) for i in range(160))))
    put("import_pcx", "padded_7x5.pcx", pcx(7, 5, pattern(35), pad=1))
    put("import_bmp", "indexed_13x6.bmp", bmp(13, 6, pattern(78), 8))
    put("import_bmp", "truecolour_5x4.bmp", bmp(5, 4, pattern(60), 24))
    put("import_tga", "indexed_12x5.tga", tga(12, 5, pattern(60), 8))
    put("import_tga", "indexed_footer_6x3.tga", tga(6, 3, pattern(18), 8, top_first=True, footer=True))
    put("import_tga", "truecolour_8x4.tga", tga(8, 4, pattern(96), 24))
    put("import_tga", "alpha_4x4.tga", tga(4, 4, pattern(64), 32, top_first=True))
    # Files that once read wrongly or wrote without bound.
    put("import_gif", "no_leading_clear_30x7.gif", gif(30, 7, pattern(210, 5), leading_clear=False))
    put("import_gif", "announces_65535x65535.gif",
        gif(24, 10, pattern(240))[:6] + struct.pack("<HH", 65535, 65535) + gif(24, 10, pattern(240))[10:]
        .replace(b"\x2C" + struct.pack("<HHHH", 0, 0, 24, 10), b"\x2C" + struct.pack("<HHHH", 0, 0, 65535, 65535)))
    put("import_bmp", "offset_gap_trailing_9x4.bmp", bmp(9, 4, pattern(36), 8, gap=bytes(range(37)),
                                                          trailing=b"\xAA" * 300))
    put("import_bmp", "announces_4000x65535.bmp", bmp(4000, 65535, b"", 24)[:54])
    put("import_pcx", "announces_4000x65535.pcx",
        pcx(20, 8, bytes(160))[:8] + struct.pack("<HH", 3999, 65534) + pcx(20, 8, bytes(160))[12:66] +
        struct.pack("<H", 4000) + pcx(20, 8, bytes(160))[68:])
    put("import_tga", "indexed_footer_map24_7x3.tga", tga(7, 3, pattern(21), 8, top_first=True, footer=True,
                                                          entry_bits=24, trailing=b"\x55" * 300))
    put("import_tga", "no_image_data.tga", tga(6, 4, b"", 24, image_type=0))
    six_bit = bytes(((i * 7) % 64) for i in range(768))
    put("import_gpm", "raw_16x9.gpm", raw(16, 9, pattern(144), six_bit))
    put("import_put", "raw_16x9.put", raw(16, 9, pattern(144), b""))


# ---- Scores and the viewer ------------------------------------------------------------

def score_seeds():
    scores = [100000 - 4000 * i if i < 15 else -1 for i in range(20)]
    names = [("PLAYER %d" % i).encode().ljust(15, b"\x00") for i in range(20)]
    table = b"".join(struct.pack("<i", v) for v in scores) + b"".join(names)
    put("high_scores", "table.hi", table)
    put("high_scores", "short.hi", table[:100])
    full = [struct.pack("<i", 5000) for _ in range(20)]
    put("high_scores", "full_names.hi", b"".join(full) + b"ABCDEFGHIJKLMNO" * 20)


def viewer_seeds():
    palette = grey_palette()
    put("picture_viewer", "indexed_40x30.z", archive([entry(8, 40, 30, pattern(1200), palette)], [0]))
    put("picture_viewer", "indexed_wide_400x2.z", archive([entry(8, 400, 2, pattern(800), palette)], [0]))
    put("picture_viewer", "indexed_tall_2x260.z", archive([entry(8, 2, 260, pattern(520), palette)], [0]))
    put("picture_viewer", "truecolour_20x20.z", archive([entry(24, 20, 20, pattern(1200, 3))], [0]))
    put("picture_viewer", "truecolour_wide_330x2.z", archive([entry(24, 330, 2, pattern(1980, 3))], [0]))


# ---- Level packs ----------------------------------------------------------------------

def pack(files, method=zipfile.ZIP_DEFLATED):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as archive:
        for name, data in files:
            info = zipfile.ZipInfo(name, date_time=(2001, 1, 1, 0, 0, 0))
            info.compress_type = method
            info.external_attr = (0o040755 if name.endswith("/") else 0o100644) << 16
            archive.writestr(info, data)
    return out.getvalue()


def pack_seeds():
    cells = [(i % 42) if i % 3 else 0xFF for i in range(91)]
    levels = struct.pack("<h", 2) + level_record(1, b"ABCD", cells) + level_record(2, b"WXYZ", cells[::-1])
    picture = archive([entry(8, 6, 4, pattern(24), grey_palette())], [0])
    wide = archive([entry(24, 5, 3, pattern(45, 5))], [0])
    text = b"title: Seed pack\nauthor: The fuzzer\ndescription: two levels\nversion: 1.0.0\n"
    files = [("RESOURCE.LVL", levels), ("PACK.TXT", text), ("PICTURES/", b""),
             ("PICTURES/1.Z", picture), ("PICTURES/2.Z", wide), ("PICTURES/2.ZDX", b"companion")]
    put("level_pack", "two_levels.pairpix", pack(files))
    put("level_pack", "two_levels_stored.pairpix", pack(files, zipfile.ZIP_STORED))
    put("level_pack", "lower_case_names.pairpix",
        pack([(name.lower(), data) for name, data in files if name != "PICTURES/"]))
    put("level_pack", "no_pictures.pairpix", pack(files[:2]))


def main():
    data_dir = sys.argv[1] if len(sys.argv) > 1 else None
    picture_seeds()
    level_seeds(data_dir)
    change_seeds()
    config_seeds()
    script_seeds()
    song_seeds(data_dir)
    import_seeds()
    score_seeds()
    viewer_seeds()
    pack_seeds()


if __name__ == "__main__":
    main()
