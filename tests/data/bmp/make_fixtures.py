#!/usr/bin/env python3
"""Writes the BMP fixtures of the reader tests. Run once; the files are committed.

valid/NAME.bmp comes with valid/NAME.expected: one text line "FORMAT WIDTH HEIGHT", then the
pixels exactly as the reader must hold them (bottom line first, 1, 3 or 4 bytes a pixel).
malformed/NAME.bmp must be refused; README.md there says why.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def file_header(size, offset):
    return b"BM" + struct.pack("<IHHI", size, 0, 0, offset)


def info_header(width, height, bpp, compression=0, image_size=0, colors=0, size=40, planes=1, ppm=2835):
    h = struct.pack("<IiiHHIIiiII", size, width, height, planes, bpp, compression, image_size, ppm, ppm,
                    colors, 0)
    return h + bytes(size - 40)


def pad(row):
    return row + bytes((-len(row)) % 4)


def bmp(width, height, bpp, rows, compression=0, palette=b"", colors=0, dib=None, masks=b""):
    """rows: file order (first = first in file), each unpadded."""
    pixels = b"".join(pad(r) for r in rows)
    dib = dib if dib is not None else info_header(width, height, bpp, compression, len(pixels), colors)
    offset = 14 + len(dib) + len(masks) + len(palette)
    return file_header(offset + len(pixels), offset) + dib + masks + palette + pixels


def pack_indices(indices, bpp):
    out = bytearray()
    per = 8 // bpp
    for i in range(0, len(indices), per):
        byte = 0
        for k, v in enumerate(indices[i:i + per]):
            byte |= v << (8 - bpp * (k + 1))
        out.append(byte)
    return bytes(out)


def write(folder, name, data):
    with open(os.path.join(HERE, folder, name + ".bmp"), "wb") as f:
        f.write(data)


def write_valid(name, data, fmt, width, height, lines_bottom_first):
    write("valid", name, data)
    with open(os.path.join(HERE, "valid", name + ".expected"), "wb") as f:
        f.write(b"%d %d %d\n" % (fmt, width, height))
        f.write(b"".join(lines_bottom_first))


def colour(x, y):
    return ((x * 50 + 10) % 256, (y * 70 + 30) % 256, (x * 20 + y * 35 + 5) % 256)


def palette_file(name, width, height, bpp, palette, index, fmt, colors=0, core=False):
    n = len(palette)
    entry = (lambda c: bytes((c[2], c[1], c[0]))) if core else (lambda c: bytes((c[2], c[1], c[0], 0)))
    pal = b"".join(entry(c) for c in palette)
    # y counts lines from the bottom; a bottom-up file stores that line first.
    rows = [pack_indices([index(x, y) % n for x in range(width)], bpp) for y in range(height)]
    dib = struct.pack("<IHHHH", 12, width, height, 1, bpp) if core else None
    data = bmp(width, height, bpp, rows, palette=pal, colors=colors, dib=dib)
    lines = []
    for y in range(height):
        px = [palette[index(x, y) % n] for x in range(width)]
        lines.append(bytes(c[0] for c in px) if fmt == 0 else b"".join(bytes(c) for c in px))
    write_valid(name, data, fmt, width, height, lines)


def make_valid():
    two = [(200, 0, 0), (0, 0, 255)]
    palette_file("pal1_9x3", 9, 3, 1, two, lambda x, y: (x + y) % 2, 2)
    sixteen = [((i * 37) % 256, (i * 91) % 256, (i * 53) % 256) for i in range(16)]
    palette_file("pal4_7x3", 7, 3, 4, sixteen, lambda x, y: x * 3 + y * 5, 2, colors=16)
    grey = [(i, i, i) for i in range(256)]
    palette_file("pal8_grey_5x3", 5, 3, 8, grey, lambda x, y: x * 60 + y * 17, 0)
    five = [(10, 20, 30), (40, 50, 60), (70, 80, 90), (100, 110, 120), (130, 140, 150)]
    palette_file("pal8_five_colours_3x2", 3, 2, 8, five, lambda x, y: x + 2 * y, 2, colors=5)
    palette_file("core_pal8_4x2", 4, 2, 8, five, lambda x, y: x * 2 + y, 2, core=True)

    w, h = 5, 3
    lines = [b"".join(bytes(colour(x, y)) for x in range(w)) for y in range(h)]
    bgr = lambda y: b"".join(bytes(colour(x, y)[::-1]) for x in range(w))
    write_valid("rgb24_5x3", bmp(w, h, 24, [bgr(y) for y in range(h)]), 2, w, h, lines)
    top_down = bmp(w, -h, 24, [bgr(y) for y in reversed(range(h))])
    write_valid("rgb24_topdown_5x3", top_down, 2, w, h, lines)

    w, h = 3, 2
    rgba = lambda x, y: colour(x, y) + ((x * 100 + y * 60 + 1) % 256,)
    rgba_lines = [b"".join(bytes(rgba(x, y)) for x in range(w)) for y in range(h)]
    opaque_lines = [b"".join(bytes(colour(x, y) + (255,)) for x in range(w)) for y in range(h)]
    bgra = lambda y: b"".join(bytes(rgba(x, y)[2::-1] + rgba(x, y)[3:]) for x in range(w))
    write_valid("rgba32_birgb_3x2", bmp(w, h, 32, [bgra(y) for y in range(h)]), 3, w, h, rgba_lines)
    bgr0 = lambda y: b"".join(bytes(colour(x, y)[::-1] + (0,)) for x in range(w))
    write_valid("rgb32_birgb_unused_byte_3x2", bmp(w, h, 32, [bgr0(y) for y in range(h)]), 3, w, h, opaque_lines)

    # Version 5 header, masks inside it, alpha included, top-down.
    masks = struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    v5 = bytearray(info_header(w, -h, 32, 3, size=124))
    v5[40:56] = masks
    data = bmp(w, -h, 32, [bgra(y) for y in reversed(range(h))], dib=bytes(v5))
    write_valid("rgba32_v5_bitfields_topdown_3x2", data, 3, w, h, rgba_lines)

    # 40-byte header with three masks after it, red in the lowest byte: no alpha, so opaque.
    rgbx = lambda y: b"".join(bytes(colour(x, y) + (0x77,)) for x in range(w))
    data = bmp(w, h, 32, [rgbx(y) for y in range(h)], compression=3,
               masks=struct.pack("<III", 0x000000FF, 0x0000FF00, 0x00FF0000))
    write_valid("rgb32_bitfields_xbgr_3x2", data, 3, w, h, opaque_lines)

    # 10 bits a channel (2:10:10:10): the reader keeps the top 8 bits of each.
    ten = lambda c: (c << 2) | 3
    def pix1010(x, y):
        r, g, b = colour(x, y)
        return struct.pack("<I", (ten(r) << 20) | (ten(g) << 10) | ten(b))
    data = bmp(w, h, 32, [b"".join(pix1010(x, y) for x in range(w)) for y in range(h)], compression=3,
               masks=struct.pack("<III", 0x3FF00000, 0x000FFC00, 0x000003FF))
    write_valid("rgb32_bitfields_10bit_3x2", data, 3, w, h, opaque_lines)


MALFORMED = []  # (name, refusal, what)


def bad(name, refusal, what, data):
    write("malformed", name, data)
    MALFORMED.append((name, refusal, what))


def good24(width=5, height=3):
    return bytearray(bmp(width, height, 24, [bytes(3 * width)] * height))


def with_field(data, offset, fmt, value):
    data = bytearray(data)
    struct.pack_into(fmt, data, offset, value)
    return bytes(data)


def make_malformed():
    g = bytes(good24())
    bad("empty", "not-bmp", "no bytes at all", b"")
    bad("wrong_signature", "not-bmp", "starts with 'XX' instead of 'BM'", b"XX" + g[2:])
    bad("truncated_file_header", "not-bmp", "10 bytes: the file header is cut", g[:10])
    bad("truncated_info_header", "truncated-header", "40-byte header announced, file ends after 30", g[:30])
    bad("truncated_pixels", "truncated-pixels", "last 5 pixel bytes missing", g[:-5])
    huge = bytearray(g[:54]) + bytes(46)
    struct.pack_into("<ii", huge, 18, 100000, 100000)
    bad("claims_100000x100000_in_100_bytes", "too-large", "100000 x 100000 pixels claimed in 100 bytes", bytes(huge))
    big = bytearray(g[:54]) + bytes(46)
    struct.pack_into("<ii", big, 18, 30000, 30000)
    bad("claims_30000x30000_in_100_bytes", "truncated-pixels", "a plausible size, but 100 bytes of file", bytes(big))
    onebit = bytes(bmp(8, 1, 1, [b"\0"], palette=bytes(8)))
    onebit = with_field(with_field(onebit, 18, "<i", 1 << 20), 22, "<i", 1 << 20)
    bad("pixel_count_over_cap_1bit", "too-large", "2^20 x 2^20 one-bit pixels: 2^40 pixels", onebit)
    bad("width_zero", "bad-size", "width 0", with_field(g, 18, "<i", 0))
    bad("width_negative", "bad-size", "width -5", with_field(g, 18, "<i", -5))
    bad("height_zero", "bad-size", "height 0", with_field(g, 22, "<i", 0))
    bad("height_int_min", "bad-size", "height -2^31, whose magnitude has no int", with_field(g, 22, "<i", -2**31))
    bad("core_header_width_zero", "bad-size", "12-byte header with width 0",
        file_header(26 + 4, 26) + struct.pack("<IHHHH", 12, 0, 1, 1, 24) + bytes(4))
    bad("planes_zero", "bad-planes", "planes 0", with_field(g, 26, "<H", 0))
    for bpp in (0, 2, 16, 64):
        bad("depth_%d" % bpp, "unsupported-depth", "%d bits per pixel" % bpp, with_field(g, 28, "<H", bpp))
    for comp, label in ((1, "rle8"), (2, "rle4"), (4, "jpeg"), (5, "png"), (99, "unknown")):
        data = g if comp != 1 else bytes(bmp(4, 1, 8, [bytes(4)], palette=bytes(1024)))
        bad("compression_" + label, "unsupported-compression", "compression %d (%s)" % (comp, label),
            with_field(data, 30, "<I", comp))
    bad("bitfields_on_24bit", "unsupported-compression", "bit fields with 24 bits per pixel",
        with_field(g, 30, "<I", 3))
    for size in (20, 64, 0xFFFFFFFF):
        bad("info_header_size_%d" % size, "unsupported-header", "information header of %d bytes" % size,
            with_field(g, 14, "<I", size))
    bad("info_header_v5_truncated", "truncated-header", "124-byte header announced, 60 bytes there",
        with_field(g, 14, "<I", 124)[:74])
    bad("pixel_offset_beyond_file", "bad-pixel-offset", "pixel offset past the end",
        with_field(g, 10, "<I", len(g) + 100))
    bad("pixel_offset_into_header", "bad-pixel-offset", "pixel offset 20, inside the headers",
        with_field(g, 10, "<I", 20))
    bad("pixel_offset_near_4GiB", "bad-pixel-offset", "pixel offset 0xFFFFFFF0",
        with_field(g, 10, "<I", 0xFFFFFFF0))
    pal8 = bytes(bmp(4, 1, 8, [bytes(4)], palette=bytes(1024), colors=256))
    bad("palette_300_colours", "bad-palette", "8-bit with 300 palette entries announced",
        with_field(pal8, 46, "<I", 300))
    pal4 = bytes(bmp(2, 1, 4, [b"\0"], palette=bytes(64), colors=16))
    bad("palette_17_colours_4bit", "bad-palette", "4-bit with 17 palette entries announced",
        with_field(pal4, 46, "<I", 17))
    bad("palette_truncated", "truncated-header", "256-entry palette, file ends in it", pal8[:54 + 500])
    bad("palette_overlaps_pixels", "bad-pixel-offset", "pixel offset inside the palette",
        with_field(pal8, 10, "<I", 54 + 512))
    fields = bytes(bmp(1, 1, 32, [bytes(4)], compression=3, masks=struct.pack("<III", 0x00F0F000, 0xFF00, 0xFF)))
    bad("bitfields_mask_with_hole", "bad-masks", "red mask 0x00F0F000 is not one run of bits", fields)
    bad("bitfields_masks_truncated", "truncated-header", "bit fields announced, file ends before the masks",
        fields[:54 + 4])


def write_readme():
    with open(os.path.join(HERE, "malformed", "README.md"), "w") as f:
        f.write("# Malformed BMP files\n\nEach must be refused (null image) for the reason given; written by\n"
                "`../make_fixtures.py`, checked by `tests/platform/core/BMPReaderTest.cpp`.\n\n")
        f.write("| file | refusal | what is wrong |\n|---|---|---|\n")
        for name, refusal, what in MALFORMED:
            f.write("| %s.bmp | %s | %s |\n" % (name, refusal, what))


if __name__ == "__main__":
    make_valid()
    make_malformed()
    write_readme()
