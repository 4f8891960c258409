#!/usr/bin/env python3
"""Writes the seed files of the fuzz targets into fuzz/corpus/<target>/.

Small valid files of each reader's format, built byte by byte here; the level
file and two songs are taken from a generated data folder when one is given:

    fuzz/make_corpus.py [DATA_DIR]
"""
import os
import struct
import sys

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
    if data_dir:
        with open(os.path.join(data_dir, "RESOURCE.LVL"), "rb") as f:
            put("level_file", "generated.lvl", f.read())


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


def main():
    data_dir = sys.argv[1] if len(sys.argv) > 1 else None
    picture_seeds()
    level_seeds(data_dir)
    config_seeds()
    script_seeds()
    song_seeds(data_dir)


if __name__ == "__main__":
    main()
