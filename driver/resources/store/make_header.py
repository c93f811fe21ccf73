#!/usr/bin/env python3
"""Draws the control panel's header bitmap (422 x 41, 24-bit BMP): the product name in
block letters over a navy-to-teal gradient with a wave on the right. Run it from this
folder to remake header.bmp; the store's check then asks for the generated source anew."""
import math
import struct

WIDTH, HEIGHT = 422, 41

# 5 x 7 block letters, one string of five columns per row.
FONT = {
    'A': ".###." "#...#" "#...#" "#####" "#...#" "#...#" "#...#",
    'B': "####." "#...#" "#...#" "####." "#...#" "#...#" "####.",
    'C': ".####" "#...." "#...." "#...." "#...." "#...." ".####",
    'D': "####." "#...#" "#...#" "#...#" "#...#" "#...#" "####.",
    'E': "#####" "#...." "#...." "####." "#...." "#...." "#####",
    'I': "#####" "..#.." "..#.." "..#.." "..#.." "..#.." "#####",
    'N': "#...#" "##..#" "#.#.#" "#..##" "#...#" "#...#" "#...#",
    'O': ".###." "#...#" "#...#" "#...#" "#...#" "#...#" ".###.",
    'R': "####." "#...#" "#...#" "####." "#.#.." "#..#." "#...#",
    'S': ".####" "#...." "#...." ".###." "....#" "....#" "####.",
    'T': "#####" "..#.." "..#.." "..#.." "..#.." "..#.." "..#..",
    'U': "#...#" "#...#" "#...#" "#...#" "#...#" "#...#" ".###.",
    'V': "#...#" "#...#" "#...#" "#...#" "#...#" ".#.#." "..#..",
    ' ': "." * 35,
}


def draw_text(pixels, text, left, top, scale, colour):
    x = left
    for letter in text:
        rows = FONT[letter]
        for row in range(7):
            for column in range(5):
                if rows[row * 5 + column] == '#':
                    for dy in range(scale):
                        for dx in range(scale):
                            pixels[top + row * scale + dy][x + column * scale + dx] = colour
        x += 6 * scale


def main():
    pixels = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            t = x / (WIDTH - 1)
            shade = 1.0 - 0.25 * y / (HEIGHT - 1)
            row.append(tuple(int((a + (b - a) * t) * shade) for a, b in ((16, 24), (32, 128), (96, 150))))
        pixels.append(row)
    for x in range(240, WIDTH):
        y = int(20 + 11 * math.sin((x - 240) / 9.0) * (x - 240) / (WIDTH - 240))
        for dy in (0, 1):
            pixels[y + dy][x] = (150, 230, 240)
    draw_text(pixels, "CORVANTA", 12, 5, 3, (255, 255, 255))
    draw_text(pixels, "USB AUDIO  ASIO DRIVER", 13, 30, 1, (200, 220, 235))
    for x in range(WIDTH):
        pixels[HEIGHT - 1][x] = (255, 255, 255)

    stride = (WIDTH * 3 + 3) // 4 * 4
    body = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for red, green, blue in row:
            line += bytes((blue, green, red))
        body += line + bytes(stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open("header.bmp", "wb") as out:
        out.write(header + info + body)


if __name__ == "__main__":
    main()
