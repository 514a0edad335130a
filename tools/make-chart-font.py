#!/usr/bin/python3
"""Draws the chart font's glyph strip: an uncompressed 8-bit greyscale TGA of 13 rows holding the
glyphs side by side in the font's glyph order, separated by blank columns.

The glyphs are rendered without smoothing from DejaVu Sans (Debian fonts-dejavu-core), each cut
to its inked columns. Row 0 (the top row, never drawn) carries width marks: a glyph without ink
(the space) gets its width there, and narrow glyphs that must line up (the digits) are padded.
Run once; the strip is kept in the repository:
    tools/make-chart-font.py src/pages/charts/font/ChartFont.tga
"""
import struct
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SIZE = 11
HEIGHT = 13
BASELINE = 10  # the row that the bottoms of capitals stand on
ORDER = ("ABCDEFGHIJKLMNOPQRSTUVWXYZ" "abcdefghijklmnopqrstuvwxyz" "0123456789"
         + "".join(chr(int(h, 16)) for h in
                   "60 7E 21 40 23 24 25 5E 26 2A 28 29 2D 5F 3D 2B 5C 7C 5B 5D 7B 7D 3B 3A 27 22 "
                   "2C 2E 3C 3E 2F 3F".split())
         + " ")
# Widths that glyphs are padded to with marks in the top row.
PADDED = {**{d: 5 for d in "0123456789"}, '"': 3, " ": 3}


def glyph_columns(font, char):
    """The glyph as a list of columns, each a list of HEIGHT ink flags (row 0 stays empty)."""
    image = Image.new("1", (40, HEIGHT), 0)
    draw = ImageDraw.Draw(image)
    draw.fontmode = "1"
    ascent = font.getmetrics()[0]
    draw.text((10, BASELINE - ascent), char, font=font, fill=1)
    columns = []
    for x in range(40):
        column = [bool(image.getpixel((x, y))) if y > 0 else False for y in range(HEIGHT)]
        columns.append(column)
    inked = [x for x, c in enumerate(columns) if any(c)]
    if not inked:
        return []
    return columns[inked[0]:inked[-1] + 1]


def main(path):
    font = ImageFont.truetype(FONT, SIZE)
    strip = []  # columns
    for char in ORDER:
        columns = glyph_columns(font, char)
        # A glyph must not hold a blank column inside it (that would end it): mark it in row 0.
        for column in columns:
            if not any(column):
                column[0] = True
        want = PADDED.get(char, len(columns))
        # Digits line up in columns of figures: a wider one loses its leftmost column.
        columns = columns[max(0, len(columns) - want):]
        while len(columns) < want:
            pad = [False] * HEIGHT
            pad[0] = True
            if len(columns) % 2:
                columns.append(pad)
            else:
                columns.insert(0, pad)
        strip.extend(columns)
        strip.append([False] * HEIGHT)
    width = len(strip)
    header = struct.pack("<BBB5sHHHHBB", 0, 0, 3, bytes(5), 0, 0, width, HEIGHT, 8, 8)
    rows = bytearray()
    for y in reversed(range(HEIGHT)):  # bottom row first
        rows.extend(255 if strip[x][y] else 0 for x in range(width))
    footer = struct.pack("<II", 0, 0) + b"TRUEVISION-XFILE.\0"
    with open(path, "wb") as out:
        out.write(header + bytes(rows) + footer + b"\0")


if __name__ == "__main__":
    main(sys.argv[1])
