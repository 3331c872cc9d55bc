#!/usr/bin/env python3
"""Draws the small GIF pictures that Brambleleaf writes beside its pages.

All artwork is drawn here from simple shapes, a few character sprites and two
tiny pixel fonts, and written with a minimal GIF89a encoder (LZW, global
palette, one transparent colour).  Only the Python 3 standard library is used,
and the output depends on nothing but this file, so running it again gives the
same files byte for byte.

    python3 tools/make_page_gifs.py            write resources/page/*.gif
    python3 tools/make_page_gifs.py --check    verify the files on disk
    python3 tools/make_page_gifs.py --png DIR  also write enlarged PNG previews
"""

import argparse
import math
import struct
import sys
import zlib
from pathlib import Path

OUT_DIR = Path(__file__).resolve().parent.parent / "resources" / "page"

# One colour per character.  "." is transparent and always gets index 0.
# The order here fixes the order of every picture's palette.
COLOURS = {
    ".": (0xFF, 0xFF, 0xFF),  # transparent (white for viewers that ignore it)
    "k": (0x00, 0x00, 0x00),
    "K": (0x40, 0x40, 0x40),  # outlines
    "d": (0x80, 0x80, 0x80),
    "g": (0xC0, 0xC0, 0xC0),
    "l": (0xE4, 0xE4, 0xE4),
    "w": (0xFF, 0xFF, 0xFE),  # opaque white, kept apart from the transparent entry
    "n": (0x8C, 0x64, 0x14),  # folder outline
    "o": (0xE0, 0xA8, 0x30),  # folder shade
    "y": (0xFF, 0xD2, 0x5A),  # folder
    "Y": (0xFF, 0xF0, 0xA8),  # folder highlight
    "s": (0xFF, 0xE0, 0x30),  # sun, star
    "r": (0xD4, 0x2A, 0x1E),
    "R": (0x8C, 0x14, 0x10),
    "O": (0xEC, 0x6A, 0x1E),
    "u": (0xF8, 0xC0, 0x88),
    "G": (0x2E, 0x9E, 0x3E),
    "h": (0x1C, 0x64, 0x28),
    "L": (0xA8, 0xE0, 0xA0),
    "c": (0x78, 0xC8, 0xF0),  # sky
    "B": (0x8C, 0xB8, 0xF0),
    "b": (0x28, 0x57, 0xC8),
    "N": (0x16, 0x30, 0x78),
    "p": (0x7A, 0x5C, 0xAA),
    "P": (0x4A, 0x34, 0x78),
    "t": (0x0E, 0x5E, 0x6E),  # badge teal
    "T": (0x3C, 0x96, 0xA0),
    "m": (0xE8, 0xF4, 0xF4),  # badge paper
}
ORDER = "".join(COLOURS)


# --------------------------------------------------------------------------
# Canvas and drawing
# --------------------------------------------------------------------------

class Canvas:
    def __init__(self, width, height):
        self.w = width
        self.h = height
        self.px = [["."] * width for _ in range(height)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def fill_where(self, test, c):
        """Sets every pixel whose centre passes test(cx, cy)."""
        for y in range(self.h):
            for x in range(self.w):
                if test(x + 0.5, y + 0.5):
                    self.px[y][x] = c

    def disc(self, cx, cy, r, c):
        self.fill_where(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, c)

    def stroke(self, points, width, c):
        """A thick polyline through pixel-centre coordinates."""
        half = width / 2.0
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            ax += 0.5
            ay += 0.5
            bx += 0.5
            by += 0.5
            self.fill_where(
                lambda x, y, ax=ax, ay=ay, bx=bx, by=by:
                _seg_dist(x, y, ax, ay, bx, by) <= half, c)

    def sprite(self, x0, y0, rows):
        """Copies character art; blanks leave the canvas as it is."""
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch != " ":
                    self.set(x0 + dx, y0 + dy, ch)

    def text(self, font, s, x0, y0, c, gap=1):
        x = x0
        for ch in s:
            glyph = font[ch]
            for dy, row in enumerate(glyph):
                for dx, bit in enumerate(row):
                    if bit == "#":
                        self.set(x + dx, y0 + dy, c)
            x += len(glyph[0]) + gap
        return x - gap

    def recolour(self, old, new, region=None):
        x0, y0, x1, y1 = region or (0, 0, self.w - 1, self.h - 1)
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if self.px[y][x] == old:
                    self.px[y][x] = new


def _seg_dist(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    length2 = vx * vx + vy * vy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / length2))
    dx, dy = px - (ax + t * vx), py - (ay + t * vy)
    return math.hypot(dx, dy)


def text_width(font, s, gap=1):
    return sum(len(font[ch][0]) + gap for ch in s) - gap


# --------------------------------------------------------------------------
# Pixel fonts
# --------------------------------------------------------------------------

FONT_SMALL = {  # 3 wide, 6 high (row 5 is the descender)
    "P": ["##.", "#.#", "##.", "#..", "#..", "..."],
    "D": ["##.", "#.#", "#.#", "#.#", "##.", "..."],
    "F": ["###", "#..", "##.", "#..", "#..", "..."],
    "p": ["...", "...", "##.", "#.#", "##.", "#.."],
    "h": ["#..", "#..", "##.", "#.#", "#.#", "..."],
}

FONT_BADGE = {  # 5 wide, 7 high
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "V": ["#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": ["###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "1": [".#.", "##.", ".#.", ".#.", ".#.", ".#.", "###"],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    ".": [".", ".", ".", ".", ".", ".", "#"],
    " ": ["..", "..", "..", "..", "..", "..", ".."],
}


# --------------------------------------------------------------------------
# Shared motifs
# --------------------------------------------------------------------------

def page(cv, x0, y0, x1, y1, fold=4):
    """A sheet of paper with its top right corner folded over."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            dx = x - (x1 - fold)
            dy = y - y0
            if dx > dy:
                continue  # cut-off corner
            if dx == dy or y == y0 or y == y1 or x == x0 or x == x1:
                cv.set(x, y, "K")
            elif dx >= 0 and dy <= fold:
                cv.set(x, y, "K" if dx == 0 or dy == fold else "g")
            else:
                cv.set(x, y, "w")
    # a faint shadow along the right and bottom inner edges
    for y in range(y0 + fold + 1, y1):
        cv.set(x1 - 1, y, "l")
    for x in range(x0 + 1, x1):
        cv.set(x, y1 - 1, "l")


def file_page(cv):
    page(cv, 1, 0, 14, 19, fold=4)


def text_lines(cv, x0, x1, rows, c="g"):
    for i, y in enumerate(rows):
        end = x1 - (2 if i % 3 == 2 else 0)
        for x in range(x0, end + 1):
            cv.set(x, y, c)


def globe(cv, cx, cy, r):
    """A blue globe with green land, lit from the top left."""
    def land(lon, lat):
        # rough continents, each a few ellipses in longitude/latitude
        blobs = (
            (-0.62, -0.42, 0.34, 0.26), (-0.50, -0.12, 0.18, 0.22), (-0.38, 0.30, 0.20, 0.34),
            (0.22, -0.50, 0.26, 0.16), (0.30, 0.02, 0.22, 0.24), (0.40, 0.36, 0.16, 0.24),
            (0.80, -0.32, 0.32, 0.22),
        )
        return any(((lon - a) / w) ** 2 + ((lat - b) / h) ** 2 <= 1.0 for a, b, w, h in blobs)

    for y in range(cv.h):
        for x in range(cv.w):
            nx = (x + 0.5 - cx) / r
            ny = (y + 0.5 - cy) / r
            d = math.hypot(nx, ny)
            if d > 1.0:
                continue
            if d > 1.0 - 1.0 / r:
                cv.set(x, y, "N")
                continue
            lat = math.asin(max(-1.0, min(1.0, ny)))
            lon = math.asin(max(-1.0, min(1.0, nx / max(1e-6, math.cos(lat)))))
            c = "G" if land(lon, lat) else "b"
            if r >= 9:
                on_meridian = abs(nx) * r < 0.5 or abs(abs(nx) - 0.62 * math.cos(lat)) * r < 0.5
                on_parallel = abs(ny) * r < 0.5 or abs(abs(ny) - 0.6) * r < 0.45
            else:  # small globes keep just the equator and the outer meridians
                on_meridian = abs(abs(nx) - 0.62 * math.cos(lat)) * r < 0.5 and c == "b"
                on_parallel = abs(ny) * r < 0.5 and c == "b"
            if on_meridian or on_parallel:
                c = "L" if c == "G" else "B"
            # highlight in the upper left
            if (nx + 0.42) ** 2 + (ny + 0.42) ** 2 < 0.03:
                c = "B" if c in "bB" else "L"
            cv.set(x, y, c)


def folder_closed(cv, x0, y0, x1, y1, tab=6):
    """A closed folder filling the box, tab at the top left."""
    tab_h = 2
    body_top = y0 + tab_h
    # tab
    for x in range(x0 + 1, x0 + tab):
        cv.set(x, y0, "n")
    cv.set(x0, y0 + 1, "n")
    cv.set(x0 + tab, y0 + 1, "n")
    for x in range(x0 + 1, x0 + tab):
        cv.set(x, y0 + 1, "Y")
    # body
    cv.rect(x0, body_top, x1, y1, "y")
    cv.frame(x0, body_top, x1, y1, "n")
    cv.set(x0, y0 + 1, "n")
    for x in range(x0 + tab, x1):
        cv.set(x, body_top, "n")
    for x in range(x0 + 1, x1):
        cv.set(x, body_top + 1, "Y")
    for y in range(body_top + 1, y1):
        cv.set(x0 + 1, y, "Y")
        cv.set(x1 - 1, y, "o")
    for x in range(x0 + 1, x1):
        cv.set(x, y1 - 1, "o")


def folder_open(cv, x0, y0, x1, y1, tab=6, lift=4, slant=3):
    """An open folder: back with its tab, a sheet inside, the front tipped forward."""
    folder_closed(cv, x0, y0, x1 - slant, y1, tab)
    # the back inside is in shade
    cv.recolour("y", "o", (x0 + 1, y0 + 3, x1 - slant - 1, y1 - 1))
    cv.recolour("Y", "o", (x0 + 2, y0 + 4, x1 - slant - 1, y1 - 1))
    # a sheet of paper peeking out
    cv.rect(x0 + 3, y0 + 3, x1 - slant - 2, y1 - 2, "w")
    cv.frame(x0 + 3, y0 + 3, x1 - slant - 2, y1 - 2, "g")
    # the front flap, a parallelogram leaning right
    top = y0 + 2 + lift
    for y in range(top, y1 + 1):
        shift = round(slant * (y1 - y) / max(1, y1 - top))
        left = x0 + shift
        right = x1 - slant + shift
        for x in range(left, right + 1):
            edge = y == top or y == y1 or x == left or x == right
            if edge:
                cv.set(x, y, "n")
            elif y == top + 1:
                cv.set(x, y, "Y")
            elif y == y1 - 1:
                cv.set(x, y, "o")
            else:
                cv.set(x, y, "y")


SHORTCUT_ARROW = [
    "KKKKKKKK",
    "KwwkkkkK",
    "KwwwwkkK",
    "KwwwkwkK",
    "KwwkwwkK",
    "KwkwwwwK",
    "KkwwwwwK",
    "KKKKKKKK",
]


# --------------------------------------------------------------------------
# The pictures
# --------------------------------------------------------------------------

def draw_acrobat():
    cv = Canvas(16, 20)
    file_page(cv)
    # a bold red "A" with a foot bar, read as the portable-document mark
    cv.stroke([(4, 16), (7.5, 6), (11, 16)], 2.2, "r")
    cv.stroke([(5.5, 12.5), (9.5, 12.5)], 1.6, "r")
    cv.rect(3, 17, 12, 17, "R")
    return cv


def draw_excel():
    cv = Canvas(16, 20)
    file_page(cv)
    x0, y0, x1, y1 = 3, 6, 12, 17
    cv.rect(x0, y0, x1, y1, "w")
    cv.rect(x0, y0, x1, y0 + 2, "G")
    for x in range(x0, x1 + 1, 3):
        for y in range(y0, y1 + 1):
            cv.set(x, y, "h")
    for y in range(y0, y1 + 1, 3):
        for x in range(x0, x1 + 1):
            cv.set(x, y, "h")
    cv.rect(x0 + 1, y0 + 4, x0 + 2, y0 + 5, "L")
    return cv


def draw_exe():
    cv = Canvas(16, 20)
    # an application window: title bar, menu line, client area
    x0, y0, x1, y1 = 0, 3, 14, 16
    cv.rect(x0, y0, x1, y1, "g")
    cv.frame(x0, y0, x1, y1, "K")
    cv.rect(x0 + 1, y0 + 1, x1 - 1, y0 + 3, "b")
    cv.rect(x1 - 3, y0 + 2, x1 - 2, y0 + 2, "w")
    cv.rect(x0 + 2, y0 + 2, x0 + 7, y0 + 2, "B")
    cv.rect(x0 + 2, y0 + 6, x1 - 2, y1 - 2, "w")
    cv.frame(x0 + 2, y0 + 6, x1 - 2, y1 - 2, "d")
    cv.rect(x0 + 1, y0 + 4, x1 - 1, y0 + 4, "l")
    # window shadow
    for y in range(y0 + 1, y1 + 2):
        cv.set(x1 + 1, y, "d")
    for x in range(x0 + 1, x1 + 1):
        cv.set(x, y1 + 1, "d")
    return cv


def draw_file():
    cv = Canvas(16, 20)
    file_page(cv)
    text_lines(cv, 3, 11, [6, 8, 10, 12, 14, 16], "d")
    return cv


def draw_help():
    cv = Canvas(16, 20)
    file_page(cv)
    cv.sprite(5, 6, [
        " bbbb ",
        "bb  bb",
        "bb  bb",
        "    bb",
        "   bb ",
        "  bb  ",
        "  bb  ",
        "      ",
        "  bb  ",
        "  bb  ",
    ])
    return cv


def draw_image():
    cv = Canvas(16, 20)
    file_page(cv)
    x0, y0, x1, y1 = 3, 6, 12, 16
    cv.rect(x0, y0, x1, y1, "c")
    cv.disc(10.2, 8.8, 1.6, "s")
    # two hills
    cv.fill_where(lambda x, y: x0 <= x < x1 + 1 and y < y1 + 1 and
                  y > 12.5 + 2.5 * math.cos((x - 5.5) / 2.2) * (1 if x < 8 else 0.2), "G")
    cv.fill_where(lambda x, y: x0 <= x < x1 + 1 and y < y1 + 1 and y > 15.0 - 0.25 * (x - 3), "h")
    cv.frame(x0 - 1, y0 - 1, x1 + 1, y1 + 1, "K")
    return cv


def draw_php():
    cv = Canvas(16, 20)
    file_page(cv)
    text_lines(cv, 3, 11, [6, 8], "g")
    cv.fill_where(lambda x, y: ((x - 8) / 7.0) ** 2 + ((y - 14.0) / 4.3) ** 2 <= 1.0, "P")
    cv.fill_where(lambda x, y: ((x - 8) / 6.0) ** 2 + ((y - 14.0) / 3.3) ** 2 <= 1.0, "p")
    cv.text(FONT_SMALL, "php", 3, 11, "w", gap=1)
    return cv


def draw_powerpoint():
    cv = Canvas(16, 20)
    file_page(cv)
    cv.rect(2, 5, 13, 6, "O")
    # a pie chart with one slice drawn out
    cx, cy, r = 7.3, 13.0, 4.3

    def in_pie(x, y):
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    def in_slice(x, y):
        sx, sy = x - 0.9, y + 0.9
        if (sx - cx) ** 2 + (sy - cy) ** 2 > r * r:
            return False
        return sx >= cx and sy <= cy

    cv.fill_where(lambda x, y: in_pie(x, y) and not (x >= cx and y <= cy), "O")
    cv.fill_where(in_slice, "r")
    return cv


def draw_sound():
    cv = Canvas(16, 20)
    file_page(cv)
    # two beamed eighth notes
    cv.fill_where(lambda x, y: ((x - 5.0) / 1.9) ** 2 + ((y - 15.5) / 1.4) ** 2 <= 1.0, "N")
    cv.fill_where(lambda x, y: ((x - 10.0) / 1.9) ** 2 + ((y - 13.5) / 1.4) ** 2 <= 1.0, "N")
    cv.rect(6, 7, 6, 15, "N")
    cv.rect(11, 5, 11, 13, "N")
    cv.stroke([(6, 7.5), (11, 5.5)], 2.0, "N")
    return cv


def draw_video():
    cv = Canvas(16, 20)
    file_page(cv)
    x0, y0, x1, y1 = 3, 5, 12, 17
    cv.rect(x0, y0, x1, y1, "K")
    for y in range(y0 + 1, y1, 2):
        cv.set(x0 + 1, y, "w")
        cv.set(x1 - 1, y, "w")
    # three frames
    for fy in (y0 + 1, y0 + 5, y0 + 9):
        cv.rect(x0 + 3, fy, x1 - 3, fy + 2, "B")
        cv.rect(x0 + 3, fy + 2, x1 - 3, fy + 2, "b")
    return cv


def draw_web():
    cv = Canvas(16, 20)
    file_page(cv)
    globe(cv, 7.9, 12.0, 5.6)
    return cv


def draw_word():
    cv = Canvas(16, 20)
    file_page(cv)
    cv.stroke([(3, 6), (5, 13), (7.5, 8), (10, 13), (12, 6)], 1.6, "b")
    text_lines(cv, 3, 12, [15, 17], "d")
    return cv


def draw_zip():
    cv = Canvas(16, 20)
    file_page(cv)
    # coloured bands of packed data with a zip running down the middle
    bands = ["r", "O", "G", "b", "p"]
    for i, c in enumerate(bands):
        y = 5 + i * 2
        cv.rect(3, y, 12, y + 1, c)
    cv.rect(3, 15, 12, 17, "l")
    for y in range(1, 18):
        cv.set(7, y, "K" if y % 2 else "g")
        cv.set(8, y, "g" if y % 2 else "K")
    cv.sprite(6, 15, [
        "KKKK",
        "KggK",
        "KKKK",
    ])
    return cv


def draw_project():
    cv = Canvas(17, 17)
    # a clipboard holding a timeline chart
    cv.rect(1, 2, 15, 16, "o")
    cv.frame(1, 2, 15, 16, "n")
    cv.rect(3, 4, 13, 15, "w")
    cv.frame(3, 4, 13, 15, "d")
    cv.rect(5, 0, 11, 3, "g")
    cv.frame(5, 0, 11, 3, "K")
    cv.rect(7, 1, 9, 1, "d")
    for y in (6, 9, 12):
        for x in range(4, 13):
            cv.set(x, y - 1, "l")
    cv.rect(4, 6, 8, 7, "b")
    cv.rect(7, 9, 11, 10, "G")
    cv.rect(9, 12, 12, 13, "r")
    return cv


def draw_folder():
    cv = Canvas(18, 16)
    folder_closed(cv, 0, 1, 17, 15, tab=7)
    return cv


def draw_url():
    cv = Canvas(16, 20)
    globe(cv, 8.0, 10.0, 7.6)
    cv.sprite(0, 12, SHORTCUT_ARROW)
    return cv


def draw_urlchg():
    cv = Canvas(32, 32)
    globe(cv, 14.5, 14.5, 13.4)
    # a changed-link mark: a red disc with a white "!"
    cv.disc(25.0, 25.0, 6.6, "R")
    cv.disc(25.0, 25.0, 5.6, "r")
    cv.rect(24, 21, 25, 26, "w")
    cv.rect(24, 28, 25, 29, "w")
    return cv


def draw_urlfldr():
    cv = Canvas(16, 20)
    folder_closed(cv, 0, 5, 15, 17, tab=6)
    return cv


def draw_urlfldro():
    cv = Canvas(16, 20)
    folder_open(cv, 0, 5, 15, 17, tab=6, lift=4, slant=3)
    return cv


def draw_urlfldr_top():
    cv = Canvas(32, 32)
    folder_open(cv, 0, 4, 28, 27, tab=10, lift=7, slant=5)
    globe(cv, 22.5, 22.5, 9.2)
    return cv


def draw_badge():
    cv = Canvas(88, 31)
    w, h = cv.w, cv.h
    cv.rect(0, 0, w - 1, h - 1, "m")
    # left: a white tick on teal
    split = 26
    cv.rect(1, 1, split, h - 2, "t")
    cv.stroke([(6, 15), (11, 21), (20, 8)], 3.4, "w")
    # right: the name on paper over a teal strip with the verdict
    strip = 18
    cv.rect(split + 1, strip, w - 2, h - 2, "T")
    cv.rect(split + 1, strip, w - 2, strip, "t")
    title = "XHTML 1.0"
    tw = text_width(FONT_BADGE, title, gap=1)
    left = split + 1 + ((w - 2 - split) - tw) // 2 + 1
    cv.text(FONT_BADGE, title, left, 6, "t", gap=1)
    verdict = "VALID"
    vw = text_width(FONT_BADGE, verdict, gap=2)
    cv.text(FONT_BADGE, verdict, split + 1 + ((w - 2 - split) - vw) // 2 + 1, strip + 3, "w", gap=2)
    # border, with a light inner edge for a little relief
    cv.frame(0, 0, w - 1, h - 1, "t")
    for x in range(split + 1, w - 1):
        cv.set(x, 1, "w")
    return cv


# file name -> (drawing function, width, height)
PICTURES = {
    "acrobat.gif": (draw_acrobat, 16, 20),
    "excel.gif": (draw_excel, 16, 20),
    "exe.gif": (draw_exe, 16, 20),
    "file.gif": (draw_file, 16, 20),
    "help.gif": (draw_help, 16, 20),
    "image.gif": (draw_image, 16, 20),
    "php.gif": (draw_php, 16, 20),
    "powerpoint.gif": (draw_powerpoint, 16, 20),
    "sound.gif": (draw_sound, 16, 20),
    "video.gif": (draw_video, 16, 20),
    "web.gif": (draw_web, 16, 20),
    "word.gif": (draw_word, 16, 20),
    "zip.gif": (draw_zip, 16, 20),
    "project.gif": (draw_project, 17, 17),
    "folder.gif": (draw_folder, 18, 16),
    "url.gif": (draw_url, 16, 20),
    "urlchg.gif": (draw_urlchg, 32, 32),
    "urlfldr.gif": (draw_urlfldr, 16, 20),
    "urlfldro.gif": (draw_urlfldro, 16, 20),
    "urlfldr.top.gif": (draw_urlfldr_top, 32, 32),
    "valid-xhtml10.gif": (draw_badge, 88, 31),
}


# --------------------------------------------------------------------------
# GIF89a encoding
# --------------------------------------------------------------------------

def indexed(cv):
    """Palette (list of RGB), transparent index or None, pixel indices."""
    used = {ch for row in cv.px for ch in row}
    chars = [ch for ch in ORDER if ch in used]
    unknown = used - set(ORDER)
    if unknown:
        raise ValueError("colours not in the palette: %s" % "".join(sorted(unknown)))
    index = {ch: i for i, ch in enumerate(chars)}
    palette = [COLOURS[ch] for ch in chars]
    transparent = index.get(".")
    pixels = [index[ch] for row in cv.px for ch in row]
    return palette, transparent, pixels


def lzw_encode(pixels, min_size):
    clear = 1 << min_size
    eoi = clear + 1
    out = bytearray()
    acc = 0
    nbits = 0

    def emit(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    size = min_size + 1
    table = {}
    next_code = eoi + 1
    emit(clear, size)
    prefix = pixels[0]
    for px in pixels[1:]:
        key = (prefix, px)
        code = table.get(key)
        if code is not None:
            prefix = code
            continue
        emit(prefix, size)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            # the decoder adds this entry one code later, hence "greater than"
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table = {}
            size = min_size + 1
            next_code = eoi + 1
        prefix = px
    emit(prefix, size)
    # the decoder adds one more entry on reading that last code
    if next_code == (1 << size) and size < 12:
        size += 1
    emit(eoi, size)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def encode_gif(cv):
    palette, transparent, pixels = indexed(cv)
    bits = 1
    while (1 << bits) < len(palette):
        bits += 1
    palette = palette + [(0, 0, 0)] * ((1 << bits) - len(palette))
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", cv.w, cv.h, 0x80 | 0x70 | (bits - 1), 0, 0)
    for rgb in palette:
        data += bytes(rgb)
    if transparent is not None:
        data += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, 0x01, 0, transparent, 0)
    data += struct.pack("<BHHHHB", 0x2C, 0, 0, cv.w, cv.h, 0)
    min_size = max(2, bits)
    data.append(min_size)
    stream = lzw_encode(pixels, min_size)
    for i in range(0, len(stream), 255):
        chunk = stream[i:i + 255]
        data.append(len(chunk))
        data += chunk
    data.append(0)
    data.append(0x3B)
    return bytes(data)


# --------------------------------------------------------------------------
# GIF decoding, for the self-check and the previews
# --------------------------------------------------------------------------

def decode_gif(data):
    """Decodes a single-image GIF into (width, height, rows of RGBA tuples)."""
    if data[:6] not in (b"GIF89a", b"GIF87a"):
        raise ValueError("not a GIF")
    w, h, packed, _bg, _aspect = struct.unpack_from("<HHBBB", data, 6)
    pos = 13
    palette = []
    if packed & 0x80:
        n = 2 << (packed & 7)
        palette = [tuple(data[pos + 3 * i:pos + 3 * i + 3]) for i in range(n)]
        pos += 3 * n
    transparent = None
    while True:
        block = data[pos]
        if block == 0x21:
            label = data[pos + 1]
            pos += 2
            if label == 0xF9 and data[pos] == 4:
                if data[pos + 1] & 1:
                    transparent = data[pos + 4]
            while data[pos]:
                pos += data[pos] + 1
            pos += 1
        elif block == 0x2C:
            left, top, iw, ih, ipacked = struct.unpack_from("<HHHHB", data, pos + 1)
            if (left, top, iw, ih) != (0, 0, w, h) or ipacked & 0xC0:
                raise ValueError("unexpected image descriptor")
            pos += 10
            min_size = data[pos]
            pos += 1
            stream = bytearray()
            while data[pos]:
                stream += data[pos + 1:pos + 1 + data[pos]]
                pos += data[pos] + 1
            pos += 1
            if data[pos] != 0x3B:
                raise ValueError("missing trailer")
            if pos + 1 != len(data):
                raise ValueError("bytes after the trailer")
            indices = lzw_decode(bytes(stream), min_size, w * h)
            rows = []
            for y in range(h):
                row = []
                for i in indices[y * w:(y + 1) * w]:
                    if i >= len(palette):
                        raise ValueError("index outside the palette")
                    row.append((0, 0, 0, 0) if i == transparent else palette[i] + (255,))
                rows.append(row)
            return w, h, rows
        else:
            raise ValueError("unexpected block 0x%02X" % block)


def lzw_decode(stream, min_size, count):
    clear = 1 << min_size
    eoi = clear + 1
    size = min_size + 1
    table = [(i,) for i in range(clear)] + [None, None]
    prev = None
    out = []
    bitpos = 0
    total = len(stream) * 8
    while True:
        if bitpos + size > total:
            raise ValueError("LZW data ends without end code")
        code = 0
        for b in range(size):
            p = bitpos + b
            code |= ((stream[p >> 3] >> (p & 7)) & 1) << b
        bitpos += size
        if code == clear:
            size = min_size + 1
            table = table[:eoi + 1]
            prev = None
            continue
        if code == eoi:
            break
        if prev is None:
            if code >= clear:
                raise ValueError("bad first code")
            entry = table[code]
        else:
            if code < len(table):
                entry = table[code]
                if entry is None:
                    raise ValueError("control code used as data")
            elif code == len(table):
                entry = table[prev] + table[prev][:1]
            else:
                raise ValueError("code %d beyond the table" % code)
            if len(table) < 4096:
                table.append(table[prev] + entry[:1])
                if len(table) == (1 << size) and size < 12:
                    size += 1
        out.extend(entry)
        prev = code
    if len(out) != count:
        raise ValueError("decoded %d pixels, expected %d" % (len(out), count))
    if (total - bitpos) >= 8:
        raise ValueError("unused bytes after the end code")
    return out


# --------------------------------------------------------------------------
# PNG previews
# --------------------------------------------------------------------------

def write_png(path, rows, scale=1):
    h = len(rows)
    w = len(rows[0])
    raw = bytearray()
    for y in range(h * scale):
        raw.append(0)
        src = rows[y // scale]
        for x in range(w * scale):
            r, g, b, a = src[x // scale]
            if a == 0:  # checkerboard behind transparent pixels
                cell = ((x // max(1, scale // 2)) + (y // max(1, scale // 2))) & 1
                r = g = b = 0xCC if cell else 0xF4
            raw += bytes((r, g, b))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w * scale, h * scale, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    Path(path).write_bytes(png)


def contact_sheet(images):
    """All pictures side by side on a grey ground, for one look."""
    pad = 4
    width = sum(w for _, w, _, _ in images) + pad * (len(images) + 1)
    height = max(h for _, _, h, _ in images) + 2 * pad
    sheet = [[(0x90, 0x90, 0x90, 255)] * width for _ in range(height)]
    x = pad
    for _, w, h, rows in images:
        for y in range(h):
            for dx in range(w):
                sheet[pad + y][x + dx] = rows[y][dx]
        x += w + pad
    return sheet


# --------------------------------------------------------------------------

def build_all():
    result = {}
    for name, (draw, w, h) in PICTURES.items():
        cv = draw()
        if (cv.w, cv.h) != (w, h):
            raise ValueError("%s drawn as %dx%d, must be %dx%d" % (name, cv.w, cv.h, w, h))
        result[name] = (cv, encode_gif(cv))
    return result


def _rgba(ch):
    return (0, 0, 0, 0) if ch == "." else COLOURS[ch] + (255,)


def check(built):
    failures = []
    for name, (cv, data) in built.items():
        _, w, h = PICTURES[name]
        try:
            dw, dh, rows = decode_gif(data)
        except ValueError as exc:
            failures.append("%s: does not decode: %s" % (name, exc))
            continue
        hw, hh = struct.unpack_from("<HH", data, 6)
        if (dw, dh, hw, hh) != (w, h, w, h):
            failures.append("%s: size %dx%d, must be %dx%d" % (name, dw, dh, w, h))
        for y in range(h):
            for x in range(w):
                if rows[y][x] != _rgba(cv.get(x, y)):
                    failures.append("%s: pixel %d,%d decodes wrong" % (name, x, y))
                    break
            else:
                continue
            break
        on_disk = OUT_DIR / name
        if not on_disk.is_file():
            failures.append("%s: missing in %s" % (name, OUT_DIR))
        elif on_disk.read_bytes() != data:
            failures.append("%s: file on disk differs from the generated one" % name)
    # the encoder on a larger, noisy picture: table resets and all code widths
    seed = 12345
    noisy = Canvas(120, 90)
    keys = ORDER[:16]
    for y in range(noisy.h):
        for x in range(noisy.w):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            noisy.px[y][x] = keys[(seed >> 16) % (3 if y < 30 else 16)]
    _, _, rows = decode_gif(encode_gif(noisy))
    if any(rows[y][x] != _rgba(noisy.px[y][x]) for y in range(noisy.h) for x in range(noisy.w)):
        failures.append("encoder round trip on a noisy picture failed")
    return failures


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="verify sizes, decoding and the files on disk; write nothing")
    parser.add_argument("--png", metavar="DIR", help="also write enlarged PNG previews into DIR")
    args = parser.parse_args(argv)

    built = build_all()
    if args.check:
        failures = check(built)
        for f in failures:
            print("FAIL", f)
        print("%d pictures checked, %d failures" % (len(built), len(failures)))
        return 1 if failures else 0

    OUT_DIR.mkdir(parents=True, exist_ok=True)
    for name, (_, data) in built.items():
        (OUT_DIR / name).write_bytes(data)
    print("wrote %d pictures to %s" % (len(built), OUT_DIR))

    if args.png:
        target = Path(args.png)
        target.mkdir(parents=True, exist_ok=True)
        decoded = []
        for name, (_, data) in built.items():
            w, h, rows = decode_gif(data)
            write_png(target / (name[:-4] + ".png"), rows, scale=8 if w <= 32 else 6)
            decoded.append((name, w, h, rows))
        small = [d for d in decoded if d[1] <= 18]
        write_png(target / "sheet-small.png", contact_sheet(small), scale=5)
        write_png(target / "sheet-actual.png", contact_sheet(decoded), scale=1)
        write_png(target / "sheet-2x.png", contact_sheet(decoded), scale=2)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
