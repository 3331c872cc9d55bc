#!/usr/bin/env python3
"""Draws the program's own window artwork into resources/art/.

Bitmaps (BMP, 24-bit), icons (ICO) and the hand cursor (CUR) are written by
this script alone, with the standard library only; running it again rewrites
every file byte for byte. `--check` verifies that the files on disk are what
the script draws, without writing anything.
"""
import argparse
import pathlib
import struct
import sys

ART = pathlib.Path(__file__).resolve().parent.parent / "resources" / "art"

# The tree's mask colour: pixels of this colour are transparent in the image lists.
MASK = (0, 128, 128)


class Canvas:
    """An RGB picture; (0, 0) is the top-left pixel."""

    def __init__(self, width, height, fill=(255, 255, 255)):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]
        self.alpha = [[255] * width for _ in range(height)]

    def put(self, x, y, colour, alpha=255):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour
            self.alpha[y][x] = alpha

    def rect(self, x0, y0, x1, y1, colour):
        """Filled rectangle, both corners included."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1 + 1):
            self.put(x, y0, colour)
            self.put(x, y1, colour)
        for y in range(y0, y1 + 1):
            self.put(x0, y, colour)
            self.put(x1, y, colour)

    def clear(self, colour):
        for y in range(self.height):
            for x in range(self.width):
                self.put(x, y, colour, 0)

    def blit(self, other, left, top):
        for y in range(other.height):
            for x in range(other.width):
                self.put(left + x, top + y, other.pixels[y][x], other.alpha[y][x])


def bmp_bytes(canvas):
    """A bottom-up 24-bit BMP."""
    row_size = (canvas.width * 3 + 3) & ~3
    rows = []
    for y in range(canvas.height - 1, -1, -1):
        row = bytearray()
        for r, g, b in canvas.pixels[y]:
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def dib_with_mask(canvas):
    """The image of one icon or cursor entry: a 32-bit DIB plus its AND mask."""
    w, h = canvas.width, canvas.height
    colour = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b = canvas.pixels[y][x]
            colour += bytes((b, g, r, canvas.alpha[y][x]))
    mask_row = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(mask_row)
        for x in range(w):
            if canvas.alpha[y][x] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return info + bytes(colour) + bytes(mask)


def icon_file(canvases, cursor_hotspot=None):
    """An ICO (or, with a hotspot, a CUR) holding the given sizes."""
    kind = 2 if cursor_hotspot else 1
    images = [dib_with_mask(c) for c in canvases]
    out = bytearray(struct.pack("<HHH", 0, kind, len(images)))
    offset = 6 + 16 * len(images)
    for canvas, image in zip(canvases, images):
        if cursor_hotspot:
            planes, bits = cursor_hotspot
        else:
            planes, bits = 1, 32
        out += struct.pack("<BBBBHHII", canvas.width % 256, canvas.height % 256, 0, 0, planes, bits,
                           len(image), offset)
        offset += len(image)
    for image in images:
        out += image
    return bytes(out)


# ---- the pictures ------------------------------------------------------------

LEAF = (46, 125, 50)
LEAF_LIGHT = (102, 187, 106)
BERRY = (123, 31, 162)
GOLD = (230, 170, 20)
FOLDER = (240, 196, 64)
FOLDER_DARK = (176, 128, 24)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
BLUE = (30, 80, 200)
RED = (200, 30, 30)


def placeholder(width, height, colour):
    canvas = Canvas(width, height, WHITE)
    canvas.rect(1, 1, width - 2, height - 2, colour)
    canvas.frame(0, 0, width - 1, height - 1, BLACK)
    return canvas


def pictures():
    """File name -> bytes of every picture, in a fixed order."""
    files = {}
    files["splashvert.bmp"] = bmp_bytes(placeholder(104, 318, LEAF))
    files["splashb.bmp"] = bmp_bytes(placeholder(252, 112, LEAF))
    for name, colour in (("urlfldr_top", GOLD), ("urlfldr", FOLDER), ("urlfldro", FOLDER_DARK),
                         ("url", BLUE), ("reset", GREY)):
        files[name + ".bmp"] = bmp_bytes(placeholder(16, 16, colour))
    tree = Canvas(16 * 8, 16, MASK)
    for i, colour in enumerate((FOLDER, FOLDER_DARK, WHITE, GREY, GREY, BLUE, GREY, GREY)):
        tree.blit(placeholder(14, 12, colour), i * 16 + 1, 2)
    files["tree_images.bmp"] = bmp_bytes(tree)
    states = Canvas(16 * 3, 16, MASK)
    for i in (1, 2):
        box = Canvas(13, 13, WHITE)
        box.frame(0, 0, 12, 12, BLACK)
        if i == 2:
            for d in range(3, 10):
                box.put(d, d, RED)
                box.put(12 - d, d, RED)
        states.blit(box, i * 16 + 1, 1)
    files["tree_states.bmp"] = bmp_bytes(states)
    icons = []
    for size in (16, 32, 48):
        c = Canvas(size, size)
        c.clear(WHITE)
        c.rect(size // 8, size // 8, size - size // 8 - 1, size - size // 8 - 1, LEAF)
        icons.append(c)
    files["brambleleaf.ico"] = icon_file(icons)
    info = []
    for size in (16, 32):
        c = Canvas(size, size)
        c.clear(WHITE)
        c.rect(size // 4, size // 4, size - size // 4 - 1, size - size // 4 - 1, BLUE)
        info.append(c)
    files["info.ico"] = icon_file(info)
    hand = Canvas(32, 32)
    hand.clear(WHITE)
    hand.rect(5, 0, 8, 20, BLACK)
    files["hand.cur"] = icon_file([hand], cursor_hotspot=(6, 0))
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--check", action="store_true", help="verify the files instead of writing them")
    args = parser.parse_args()
    files = pictures()
    if args.check:
        stale = [name for name, data in files.items()
                 if not (ART / name).exists() or (ART / name).read_bytes() != data]
        for name in stale:
            print(f"differs from what the script draws: resources/art/{name}", file=sys.stderr)
        return 1 if stale else 0
    ART.mkdir(parents=True, exist_ok=True)
    for name, data in files.items():
        (ART / name).write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
