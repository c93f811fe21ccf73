#!/usr/bin/env python3
"""Draws the setup program's icon (setup.ico: 32 x 32 and 16 x 16) and edition picture
(edition.bmp: 160 x 320, 24 bits per pixel) into a folder, so no binary picture is kept in
the repository. With --preview, PNG copies are written too, for looking at them.

    draw_art.py OUTPUT_FOLDER [--preview]
"""
import math
import os
import struct
import sys
import zlib

# A 5 x 7 pixel face for the letters of the maker's name.
GLYPHS = {
    "f": ["..##.", ".#...", "####.", ".#...", ".#...", ".#...", ".#..."],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".####"],
    "r": [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    "o": [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."],
    "w": [".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    "v": [".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
}


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


class Canvas:
    """RGB pixels, row 0 at the top."""

    def __init__(self, width, height, colour=(0, 0, 0)):
        self.width, self.height = width, height
        self.rows = [[colour] * width for _ in range(height)]

    def put(self, x, y, colour, alpha=1.0):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = mix(self.rows[y][x], colour, alpha)

    def disc(self, cx, cy, radius, colour):
        for y in range(self.height):
            for x in range(self.width):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                self.put(x, y, colour, max(0.0, min(1.0, radius - d + 0.5)))

    def ring(self, cx, cy, radius, thickness, colour, start, end):
        """An arc between the angles start and end (degrees, 0 to the right, counter-clockwise)."""
        for y in range(self.height):
            for x in range(self.width):
                dx, dy = x + 0.5 - cx, cy - (y + 0.5)
                angle = math.degrees(math.atan2(dy, dx))
                if start <= angle <= end:
                    edge = thickness / 2 - abs(math.hypot(dx, dy) - radius) + 0.5
                    self.put(x, y, colour, max(0.0, min(1.0, edge)))

    def wave(self, x0, x1, cy, amplitude, period, thickness, colour):
        for x in range(x0, x1):
            for sub in range(4):
                fx = x + sub / 4
                y = cy - amplitude * math.sin(2 * math.pi * (fx - x0) / period)
                for dy in range(-thickness, thickness + 1):
                    edge = thickness - abs(dy) + 0.5
                    self.put(int(fx), int(round(y + dy)), colour, max(0.0, min(1.0, edge)) * 0.5)

    def text(self, word, x, y, scale, colour):
        for letter in word:
            for row, bits in enumerate(GLYPHS[letter]):
                for column, bit in enumerate(bits):
                    if bit == "#":
                        for sy in range(scale):
                            for sx in range(scale):
                                self.put(x + column * scale + sx, y + row * scale + sy, colour)
            x += 6 * scale


def edition_picture():
    top, bottom = (18, 52, 86), (6, 14, 32)
    c = Canvas(160, 320)
    for y in range(320):
        c.rows[y] = [mix(top, bottom, y / 319)] * 160
    accent, light = (96, 196, 214), (226, 240, 244)
    # Sound leaving a speaker: a cone and three arcs.
    c.disc(48, 112, 18, accent)
    c.disc(48, 112, 8, top)
    for radius in (34, 52, 70):
        c.ring(48, 112, radius, 5, accent, -50, 50)
    # The signal that comes back, bit for bit.
    c.wave(12, 148, 220, 18, 68, 2, light)
    c.wave(12, 148, 220, 10, 34, 1, accent)
    c.text("ferrowave", 26, 280, 2, light)
    return c


def icon_picture(size):
    c = Canvas(size, size, (0, 0, 0))
    alpha = [[0.0] * size for _ in range(size)]
    centre, radius = size / 2, size / 2 - 0.5
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - centre, y + 0.5 - centre)
            alpha[y][x] = max(0.0, min(1.0, radius - d + 0.5))
    c.disc(centre, centre, radius, (18, 52, 86))
    c.wave(int(size * 0.15), int(size * 0.85), size / 2, size * 0.2, size * 0.7, max(1, size // 16),
           (226, 240, 244))
    return c, alpha


def bmp_bytes(canvas):
    row_size = (canvas.width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(canvas.rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        pixels += line + bytes(row_size - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 24, 0, len(pixels), 2835, 2835,
                         0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(pixels), 0, 0, 14 + len(header)) + header + pixels


def icon_image(size):
    canvas, alpha = icon_picture(size)
    pixels = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b = canvas.rows[y][x]
            pixels += bytes((b, g, r, int(round(alpha[y][x] * 255))))
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(size)):
        bits = bytearray(mask_row)
        for x in range(size):
            if alpha[y][x] < 0.5:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask, canvas


def ico_bytes(sizes):
    images = [icon_image(size)[0] for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def png_bytes(canvas):
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in canvas.rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    picture = edition_picture()
    with open(os.path.join(folder, "edition.bmp"), "wb") as out:
        out.write(bmp_bytes(picture))
    with open(os.path.join(folder, "setup.ico"), "wb") as out:
        out.write(ico_bytes([32, 16]))
    if "--preview" in sys.argv[2:]:
        with open(os.path.join(folder, "edition.png"), "wb") as out:
            out.write(png_bytes(picture))
        with open(os.path.join(folder, "icon32.png"), "wb") as out:
            out.write(png_bytes(icon_image(32)[1]))


if __name__ == "__main__":
    main()
