#!/usr/bin/env python3
"""Draws the program's own window artwork into resources/art/.

Pictures (PNG, each drawn three times: for 96, 144 and 192 DPI, the last two
named *_144.png and *_192.png), icons (ICO, 16 to 48 pixels) and the hand
cursor (CUR) are written by this script alone, with the standard library
only; running it again rewrites every file byte for byte. Beside them it
writes the tables the program takes from the drawings: program_art.rc (the
resource lines, which resources/brambleleaf.rc includes) and program_art.h
(the DPIs drawn for, the order of the tree's state pictures, the mask
colour), so none of them is kept in step by hand. `--check` verifies that
the files on disk are what the script writes, without writing anything.

The small pictures (buttons, tree) reuse the folder, page and globe drawings
of tools/make_page_gifs.py, so the window shows the page's own pictures;
they are designed on a 16-pixel grid and drawn again, not enlarged, for the
larger sizes. The banners, icons and cursor are drawn here with smooth
edges: every shape is a signed distance (negative inside) that is turned
into pixel cover, so each size is drawn from the same shapes.

    python3 tools/make_program_art.py            write resources/art/*
    python3 tools/make_program_art.py --check    verify the files on disk
    python3 tools/make_program_art.py --png DIR  also write enlarged PNG previews
"""
import argparse
import math
import pathlib
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # no cache folder in the source tree for the import below
import make_page_gifs as gifs  # noqa: E402

ART = pathlib.Path(__file__).resolve().parent.parent / "resources" / "art"

# The tree's mask colour: pixels of this colour are transparent in the image
# lists (program_art.h gives it to the program).
MASK = (0, 128, 128)
# The picture buttons show their bitmap as it is, and a disabled button
# draws every pixel that is not pure white as a grey silhouette. On a white
# ground the disabled buttons (the usual state) still show their picture;
# on a button-face ground they would be plain grey squares. The pictures'
# own white is 255,255,254, so it stays part of the silhouette.
BUTTON_GROUND = (255, 255, 255)

# ---- canvas ------------------------------------------------------------------

class Canvas:
    """An RGBA picture with float channels (colour 0-255, alpha 0-1).

    Shapes are given in drawing units, which are pixels of the picture drawn
    for 96 DPI; scale says how many pixels a unit covers (1.5 for 144 DPI,
    2 for 192), so one drawing serves every size. blend works on pixels:
    (0, 0) is the top-left pixel, pixel centres lie at .5."""

    def __init__(self, width, height, fill=None, scale=1.0):
        self.units = (width, height)
        self.scale = scale
        self.width, self.height = int(round(width * scale)), int(round(height * scale))
        start = [*fill, 1.0] if fill else [0.0, 0.0, 0.0, 0.0]
        self.px = [[list(start) for _ in range(self.width)] for _ in range(self.height)]

    def blend(self, x, y, colour, cover=1.0):
        """Lays colour over the pixel with the given opacity."""
        if cover <= 0.0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        p = self.px[y][x]
        if cover >= 1.0:
            p[0], p[1], p[2], p[3] = colour[0], colour[1], colour[2], 1.0
            return
        keep = p[3] * (1.0 - cover)
        alpha = cover + keep
        for i in range(3):
            p[i] = (colour[i] * cover + p[i] * keep) / alpha
        p[3] = alpha

    def paint(self, distance, colour, box, opacity=1.0):
        """Fills the shape given by a signed distance function (units) inside
        box (x0, y0, x1, y1, units); colour is an RGB tuple or a function of
        (x, y) in units."""
        s = self.scale
        x0, y0, x1, y1 = (v * s for v in box)
        for y in range(max(0, int(y0) - 1), min(self.height, int(y1) + 2)):
            for x in range(max(0, int(x0) - 1), min(self.width, int(x1) + 2)):
                cx, cy = (x + 0.5) / s, (y + 0.5) / s
                cover = 0.5 - distance(cx, cy) * s
                if cover > 0.0:
                    c = colour(cx, cy) if callable(colour) else colour
                    self.blend(x, y, c, min(1.0, cover) * opacity)

    def shade(self, colour):
        """Sets every pixel opaque to colour(x, y), x and y in units."""
        s = self.scale
        for y in range(self.height):
            for x in range(self.width):
                self.px[y][x] = [*colour((x + 0.5) / s, (y + 0.5) / s), 1.0]

    def rows(self):
        """Rows of (r, g, b, a) bytes."""
        return [[tuple(max(0, min(255, int(v + 0.5))) for v in (r, g, b)) + (max(0, min(255, int(a * 255.0 + 0.5))),)
                 for r, g, b, a in row] for row in self.px]


def from_chars(pictures, background, palette=gifs.COLOURS):
    """One canvas from page-style pictures side by side; their transparent
    pixels become background (None: they stay see-through)."""
    left = 0
    canvas = Canvas(sum(p.w for p in pictures), max(p.h for p in pictures), background)
    for picture in pictures:
        for y in range(picture.h):
            for x in range(picture.w):
                ch = picture.get(x, y)
                if ch != ".":
                    canvas.blend(left + x, y, palette[ch])
        left += picture.w
    return canvas


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


# ---- shapes (signed distances in pixels) -------------------------------------

def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    """Close to the true distance near the edge, which is all the smoothing needs."""
    def distance(x, y):
        nx, ny = (x - cx) / rx, (y - cy) / ry
        n = math.hypot(nx, ny)
        if n == 0.0:
            return -min(rx, ry)
        grad = math.hypot(nx / rx, ny / ry)
        return (n - 1.0) * n / grad
    return distance


def rounded_box(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def distance(x, y):
        dx, dy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(dx, 0.0), max(dy, 0.0)) + min(max(dx, dy), 0.0) - r
    return distance


def polygon(points):
    """A convex or concave polygon; distance to its nearest edge, negative inside."""
    edges = list(zip(points, points[1:] + points[:1]))

    def distance(x, y):
        nearest = min(gifs._seg_dist(x, y, ax, ay, bx, by) for (ax, ay), (bx, by) in edges)
        inside = False
        for (ax, ay), (bx, by) in edges:
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                inside = not inside
        return -nearest if inside else nearest
    return distance


def strokes(lines, width):
    """Thick polylines with round ends: each line is a list of (x, y)."""
    half = width / 2.0
    segments = [(a, b) for line in lines for a, b in zip(line, line[1:])] or \
               [(line[0], line[0]) for line in lines]
    boxes = [(min(a[0], b[0]) - half - 2, min(a[1], b[1]) - half - 2,
              max(a[0], b[0]) + half + 2, max(a[1], b[1]) + half + 2) for a, b in segments]

    def distance(x, y):
        best = 1e9
        for ((ax, ay), (bx, by)), (x0, y0, x1, y1) in zip(segments, boxes):
            if x0 <= x <= x1 and y0 <= y <= y1:
                best = min(best, gifs._seg_dist(x, y, ax, ay, bx, by))
        return best - half
    return distance


def bounds(points, margin):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs) - margin, min(ys) - margin, max(xs) + margin, max(ys) + margin)


def arc(cx, cy, rx, ry, start, end, step=8.0):
    """Points on an ellipse from angle start to end (degrees, counter-clockwise
    on screen, 0 = right); ry is measured upwards."""
    count = max(2, int(abs(end - start) / step) + 1)
    out = []
    for i in range(count + 1):
        t = math.radians(start + (end - start) * i / count)
        out.append((cx + rx * math.cos(t), cy - ry * math.sin(t)))
    return out


def curve(points, count=24):
    """A smooth line through the points (Catmull-Rom)."""
    out = []
    padded = [points[0]] + points + [points[-1]]
    for i in range(1, len(padded) - 2):
        p0, p1, p2, p3 = padded[i - 1:i + 3]
        for k in range(count):
            t = k / count
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * (2 * p1[j] + (-p0[j] + p2[j]) * t + (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t2 +
                                    (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t3) for j in range(2)))
    out.append(points[-1])
    return out


def paint_outlined(canvas, distance, box, fill, edge, edge_width=1.0):
    canvas.paint(lambda x, y: distance(x, y) - edge_width, edge, box)
    canvas.paint(distance, fill, box)


# ---- lettering ---------------------------------------------------------------
# Title letters are strokes of a geometric sans serif, in units where the
# x-height is 7 and capitals are 10; they are scaled and smoothed when drawn.

X_HEIGHT, CAP = 7.0, 10.0


def arc_up(cx, cy, rx, ry, start, end):
    """An arc in glyph units (y upwards)."""
    return [(x, -y) for x, y in arc(cx, -cy, rx, ry, start, end)]


class Pen:
    """Measures of the title letters drawn with one stroke width."""

    def __init__(self, s):
        self.s, self.h = s, s / 2.0
        self.r = (X_HEIGHT - s) / 2.0  # bowl radius of the small letters
        self.top, self.x_top = CAP - self.h, X_HEIGHT - self.h
        self.bowl = arc_up(self.h + self.r, X_HEIGHT / 2.0, self.r, self.r, 0, 360)
        self.round = 2 * self.r + s  # advance of a letter with a bowl

    def stem(self, x, top):
        return [(x, self.h), (x, top)]


def glyph_m(p):
    m = 1.75
    arches = [[(p.h + 2 * m * i, p.x_top - m)] + arc_up(p.h + 2 * m * i + m, p.x_top - m, m, m, 180, 0) +
              [(p.h + 2 * m * (i + 1), p.h)] for i in (0, 1)]
    return [p.stem(p.h, p.x_top)] + arches, 4 * m + p.s


def glyph_r(p):
    q = 2.3
    return [p.stem(p.h, p.x_top), [(p.h, p.x_top - q)] + arc_up(p.h + q, p.x_top - q, q, q, 180, 62)], \
        p.s + q * 1.47 + 0.2


def glyph_f(p):
    q, x = 2.0, p.h + 0.9
    return [p.stem(x, p.top - q) + arc_up(x + q, p.top - q, q, q, 180, 50),
            [(p.h, p.x_top), (x + 1.9, p.x_top)]], x + q * 1.64 + p.h


def glyph_B(p):
    upper = (CAP / 2.0 - p.h) / 2.0 - 0.15
    middle = p.top - 2 * upper
    lower = (middle - p.h) / 2.0
    return [[(p.h, p.h), (p.h, p.top), (p.h + 2.0, p.top)] + arc_up(p.h + 2.0, p.top - upper, upper, upper, 90, -90) +
            [(p.h, middle), (p.h + 2.4, middle)] + arc_up(p.h + 2.4, middle - lower, lower, lower, 90, -90) +
            [(p.h, p.h)]], p.h + 2.4 + lower + p.h


def glyph_G(p):
    rx, ry = (CAP - p.s) / 2.0 - 0.2, (CAP - p.s) / 2.0
    cx = p.h + rx
    return [arc_up(cx, CAP / 2.0, rx, ry, 42, 360) + [(cx + 0.6, CAP / 2.0)]], 2 * rx + p.s


def glyph_O(p):
    r = (CAP - p.s) / 2.0
    return [arc_up(p.h + r, CAP / 2.0, r, r, 0, 360)], 2 * r + p.s


def glyph_D(p):
    r = CAP / 2.0 - p.h
    return [[(p.h, p.h), (p.h, p.top), (p.h + 1.4, p.top)] + arc_up(p.h + 1.4, CAP / 2.0, r, r, 90, -90) +
            [(p.h, p.h)]], p.h + 1.4 + r + p.h


# letter -> function of a Pen giving (polylines with y upwards from the baseline, advance)
TITLE_GLYPHS = {
    "o": lambda p: ([p.bowl], p.round),
    "a": lambda p: ([p.bowl, p.stem(p.h + 2 * p.r, p.x_top)], p.round),
    "b": lambda p: ([p.bowl, p.stem(p.h, p.top)], p.round),
    "d": lambda p: ([p.bowl, p.stem(p.h + 2 * p.r, p.top)], p.round),
    "e": lambda p: ([[(p.h, X_HEIGHT / 2.0), (p.h + 2 * p.r, X_HEIGHT / 2.0)] +
                     arc_up(p.h + p.r, X_HEIGHT / 2.0, p.r, p.r, 0, 318)], p.round),
    "l": lambda p: ([p.stem(p.h, p.top)], p.s),
    "L": lambda p: ([[(p.h, p.top), (p.h, p.h), (p.h + 4.6, p.h)]], 4.6 + p.s),
    "m": glyph_m, "r": glyph_r, "f": glyph_f, "B": glyph_B, "G": glyph_G, "O": glyph_O, "D": glyph_D,
}


def title_lines(text, left, baseline, scale, stroke, tracking):
    """The polylines of a text in pixels, and its width."""
    out, x = [], left
    for ch in text:
        glyph, advance = TITLE_GLYPHS[ch](Pen(stroke))
        out += [[(x + px * scale, baseline - py * scale) for px, py in line] for line in glyph]
        x += (advance + tracking) * scale
    return out, x - tracking * scale - left


def title_width(text, scale, stroke, tracking):
    return title_lines(text, 0, 0, scale, stroke, tracking)[1]


def draw_title(canvas, text, left, baseline, scale, stroke, tracking, fill, edge=None, shadow=0.55):
    lines, width = title_lines(text, left, baseline, scale, stroke, tracking)
    shape = strokes(lines, stroke * scale)
    box = (left - 3, baseline - CAP * scale - 3, left + width + 3, baseline + 3)
    if shadow:
        canvas.paint(lambda x, y: shape(x - 1.0, y - 1.4) - 0.6, (0, 0, 0), box, shadow)
    if edge:
        canvas.paint(lambda x, y: shape(x, y) - 0.9, edge, box)
    canvas.paint(shape, fill, box)
    return width


# A small pixel font (x-height 5, capitals 7, descenders 2) for the line under the title.
SMALL_FONT = {
    "F": ["####", "#...", "#...", "###.", "#...", "#...", "#..."],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "a": ["....", "....", ".##.", "...#", ".###", "#..#", ".###"],
    "b": ["#...", "#...", "###.", "#..#", "#..#", "#..#", "###."],
    "e": ["....", "....", ".##.", "#..#", "####", "#...", ".###"],
    "g": ["....", "....", ".###", "#..#", "#..#", "#..#", ".###", "...#", ".##."],
    "i": ["#", ".", "#", "#", "#", "#", "#"],
    "n": ["....", "....", "###.", "#..#", "#..#", "#..#", "#..#"],
    "o": ["....", "....", ".##.", "#..#", "#..#", "#..#", ".##."],
    "p": ["....", "....", "###.", "#..#", "#..#", "#..#", "###.", "#...", "#..."],
    "r": ["....", "....", "#.##", "##..", "#...", "#...", "#..."],
    "s": ["....", "....", ".###", "#...", ".##.", "...#", "###."],
    "t": [".#.", ".#.", "###", ".#.", ".#.", ".#.", "..#"],
    "u": ["....", "....", "#..#", "#..#", "#..#", "#..#", ".###"],
    "v": [".....", ".....", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "w": [".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."],
    ",": [".", ".", ".", ".", ".", ".", "#", "#"],
    " ": ["..", "..", "..", "..", "..", "..", ".."],
}


def draw_small(canvas, text, centre, top, colour, shadow=(0, 0, 0)):
    """One line of the small font centred on x = centre, with a soft shadow;
    each dot of the font is a square unit."""
    stencil = gifs.Canvas(gifs.text_width(SMALL_FONT, text), 9)
    stencil.text(SMALL_FONT, text, 0, 0, "w")
    left, top = int(round(centre)) - stencil.w // 2, int(round(top))
    for dx, dy, c, opacity in ((1, 1, shadow, 0.6), (0, 0, colour, 1.0)):
        for y in range(stencil.h):
            for x in range(stencil.w):
                if stencil.get(x, y) == "w":
                    ux, uy = left + x + dx, top + y + dy
                    canvas.paint(rounded_box(ux, uy, ux + 1, uy + 1, 0.0), c, (ux, uy, ux + 1, uy + 1), opacity)


# ---- the bramble motif -------------------------------------------------------

GOLD_LIGHT = (255, 231, 140)
GOLD = (236, 180, 44)
GOLD_DARK = (178, 116, 18)
GOLD_EDGE = (88, 52, 6)
VEIN = (150, 92, 12)
LEAF_GREEN = (86, 160, 70)
LEAF_SHADE = (40, 104, 44)
LEAF_EDGE = (14, 52, 22)
CANE = (122, 48, 60)
CANE_EDGE = (58, 18, 28)
BLACKBERRY = ((14, 4, 22), (58, 18, 74), (126, 60, 150), (236, 222, 246))
RASPBERRY = ((92, 8, 16), (180, 28, 40), (236, 96, 90), (255, 228, 220))
LIGHT = (-0.55, -0.65, 0.52)  # from the upper left, towards the viewer


class Leaflet:
    """One serrated leaflet: base point, direction (degrees, screen), length
    and greatest half width; teeth 0 gives a smooth edge."""

    def __init__(self, base, angle, length, width, teeth=9):
        self.bx, self.by = base
        a = math.radians(angle)
        self.ux, self.uy = math.cos(a), math.sin(a)
        self.length, self.width, self.teeth = length, width, teeth

    def local(self, x, y):
        dx, dy = x - self.bx, y - self.by
        return dx * self.ux + dy * self.uy, -dx * self.uy + dy * self.ux

    def half_width(self, u):
        if u <= 0.0 or u >= 1.0:
            return 0.0
        # ovate: round at the base, widest below the middle, drawn out to a
        # point; 3.03 makes the widest place exactly `width`
        r = self.width * 3.03 * (u ** 0.55) * ((1.0 - u) ** 1.25)
        if self.teeth and 0.1 < u < 0.97:
            # saw teeth pointing to the tip
            phase = (u * self.teeth) % 1.0
            r *= 1.0 - 0.16 * (1.0 - phase)
        return r

    def distance(self, x, y):
        a, c = self.local(x, y)
        u = a / self.length
        if u <= 0.0:
            return math.hypot(a, c)
        if u >= 1.0:
            return math.hypot(a - self.length, c)
        return abs(c) - self.half_width(u)

    def box(self):
        tip = (self.bx + self.ux * self.length, self.by + self.uy * self.length)
        m = self.width + 2
        return bounds([(self.bx, self.by), tip], m)

    def lit_side(self):
        """+1 when the side of positive across-distance faces the light."""
        nx, ny = -self.uy, self.ux
        return 1.0 if nx * LIGHT[0] + ny * LIGHT[1] > 0 else -1.0

    def colour(self, palette, veins):
        light, mid, dark, vein = palette
        side = self.lit_side()

        def at(x, y):
            a, c = self.local(x, y)
            u = max(0.0, min(1.0, a / self.length))
            w = max(0.5, self.half_width(u))
            v = c / w
            lit = v * side > 0
            edge = min(1.0, abs(v)) ** 2
            base = mix(mix(mid, light, 0.75), mid, edge) if lit else mix(mid, dark, 0.35 + 0.65 * edge)
            base = mix(base, dark, 0.25 * (1.0 - u) ** 3)
            if not veins:
                return base
            strength = max(0.0, 0.8 - abs(c)) * (1.0 - u * 0.5)
            for k in range(1, 7):
                start = self.length * (0.04 + 0.135 * k)
                if abs(v) < 0.86 and start + abs(c) * 0.85 < self.length * 0.95:
                    off = abs(a - start - abs(c) * 0.85) / 1.31
                    strength = max(strength, max(0.0, 0.62 - off) * (1.0 - abs(v) * 0.8))
            return mix(base, vein, strength)
        return at

    def paint(self, canvas, palette, edge, veins=True):
        paint_outlined(canvas, self.distance, self.box(), self.colour(palette, veins), edge)


def stalk(canvas, points, width, fill, edge):
    line = strokes([points], width)
    box = bounds(points, width + 2)
    paint_outlined(canvas, line, box, fill, edge)


def berry(canvas, cx, cy, radius, palette, detail=True):
    """A blackberry (or an unripe red one): a ball of small shiny drupelets;
    without detail one shiny ball."""
    canvas.paint(disc(cx, cy, radius + 0.9), palette[0], bounds([(cx, cy)], radius + 2))
    if not detail:
        shade_ball(canvas, cx, cy, radius, palette, radius * 0.32)
        return
    step = radius * 0.44
    drupelets = []
    rows = int(radius / (step * 0.866)) + 1
    for j in range(-rows, rows + 1):
        for i in range(-rows - 1, rows + 2):
            px = cx + (i + (0.5 if j % 2 else 0.0)) * step
            py = cy + j * step * 0.866
            d = math.hypot(px - cx, py - cy)
            if d <= radius - step * 0.42:
                drupelets.append((d, px, py))
    for d, px, py in sorted(drupelets, reverse=True):
        shade_ball(canvas, px, py, step * 0.68, palette, step * 0.2, rim=1.0 - 0.45 * (d / radius) ** 2)


def shade_ball(canvas, cx, cy, r, palette, glint, rim=1.0):
    """A lit sphere with a glint; rim < 1 dims it towards the edge of a berry."""
    dark, mid, lit, shine = palette

    def colour(x, y):
        nx, ny = (x - cx) / r, (y - cy) / r
        nz = math.sqrt(max(0.0, 1.0 - nx * nx - ny * ny))
        diffuse = max(0.0, nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2])
        c = mix(dark, mid, diffuse * 1.6 * rim)
        c = mix(c, lit, (diffuse - 0.55) * 2.2 * rim)
        return c
    box = bounds([(cx, cy)], r + 1)
    canvas.paint(disc(cx, cy, r), colour, box)
    canvas.paint(disc(cx - r * 0.36, cy - r * 0.38, glint), shine, box, 0.9 * rim)


def sepals(canvas, cx, cy, size, colour, edge):
    """The green star where a berry meets its stalk."""
    for k in range(5):
        a = math.radians(-90 + 72 * k + 36)
        tip = (cx + math.cos(a) * size, cy + math.sin(a) * size * 0.75)
        side = (math.cos(a + 1.57) * size * 0.28, math.sin(a + 1.57) * size * 0.28)
        shape = polygon([(cx + side[0], cy + side[1]), tip, (cx - side[0], cy - side[1])])
        paint_outlined(canvas, shape, bounds([(cx, cy), tip], size * 0.5 + 2), colour, edge, 0.7)


def thorny_cane(canvas, points, width, thorn_every=14.0):
    path = curve(points)
    stalk(canvas, path, width, CANE, CANE_EDGE)
    walked, side = thorn_every / 2.0, 1
    for (ax, ay), (bx, by) in zip(path, path[1:]):
        seg = math.hypot(bx - ax, by - ay)
        walked += seg
        if walked < thorn_every or seg == 0:
            continue
        walked, side = 0.0, -side
        ux, uy = (bx - ax) / seg, (by - ay) / seg
        nx, ny = -uy * side, ux * side
        root = (bx + nx * width * 0.3, by + ny * width * 0.3)
        tip = (root[0] + (nx * 1.0 - ux * 0.7) * width * 1.1, root[1] + (ny * 1.0 - uy * 0.7) * width * 1.1)
        base = [(root[0] + ux * width * 0.55, root[1] + uy * width * 0.55),
                (root[0] - ux * width * 0.55, root[1] - uy * width * 0.55)]
        shape = polygon([base[0], tip, base[1]])
        paint_outlined(canvas, shape, bounds(base + [tip], 2), CANE, CANE_EDGE, 0.7)


def green_leaf(canvas, base, angle, length, width):
    Leaflet(base, angle, length, width, teeth=7).paint(
        canvas, (mix(LEAF_GREEN, (200, 230, 150), 0.3), LEAF_GREEN, LEAF_SHADE, LEAF_SHADE), LEAF_EDGE)


GOLD_PALETTE = (GOLD_LIGHT, GOLD, GOLD_DARK, VEIN)


def leaf_foot(cx, cy, size, stalk_length=30):
    """Where the emblem's stalk ends; the emblem is drawn in units of size / 60."""
    k = size / 60.0
    return cx + stalk_length / 6.0 * k, cy + stalk_length * k


def golden_leaf(canvas, cx, cy, size, teeth=10, veins=True, stalk_length=30):
    """The emblem: a bramble leaf of three leaflets in gold meeting at (cx, cy),
    its stalk ending at leaf_foot."""
    k = size / 60.0

    def at(dx, dy):
        return cx + dx * k, cy + dy * k
    sides = [Leaflet(at(-2, 1), -145, 40 * k, 12.5 * k, teeth), Leaflet(at(2, 1), -35, 40 * k, 12.5 * k, teeth)]
    stalks = [[at(0, 0), at(1.5, stalk_length * 0.53), leaf_foot(cx, cy, size, stalk_length)]]
    stalks += [[at(0, 0), (leaf.bx, leaf.by)] for leaf in sides]
    # one shape, so the outlines do not cross where the stalks meet
    paint_outlined(canvas, strokes(stalks, 3.0 * k), bounds([p for line in stalks for p in line], 4 * k + 2),
                   GOLD_DARK, GOLD_EDGE)
    for leaf in sides:
        leaf.paint(canvas, GOLD_PALETTE, GOLD_EDGE, veins)
    Leaflet(at(0, -2), -90, 54 * k, 16 * k, teeth).paint(canvas, GOLD_PALETTE, GOLD_EDGE, veins)


def berry_cluster(canvas, cx, cy, size, detail=True):
    """Two ripe blackberries and an unripe red one on a forked stalk from (cx, cy)."""
    k = size / 30.0
    fruits = [((cx - 11 * k, cy + 19 * k), 7.5 * k, RASPBERRY),
              ((cx + 9 * k, cy + 24 * k), 9.5 * k, BLACKBERRY),
              ((cx - 3 * k, cy + 38 * k), 9.5 * k, BLACKBERRY)]
    for (bx, by), r, _ in fruits:
        stalk(canvas, [(cx, cy), (cx + (bx - cx) * 0.4, cy + (by - r - cy) * 0.6), (bx, by - r)],
              1.6 * k, LEAF_SHADE, LEAF_EDGE)
    for (bx, by), r, palette in fruits:
        sepals(canvas, bx, by - r * 0.95, r * 0.55, LEAF_GREEN, LEAF_EDGE)
        berry(canvas, bx, by, r, palette, detail)


# ---- the banners -------------------------------------------------------------

BACK_TOP = (30, 78, 44)
BACK_BOTTOM = (7, 28, 16)
GLOW = (74, 132, 62)
CREAM = (252, 244, 216)


def banner_background(canvas, glow_at, glow_radius, vertical=True):
    gx, gy = glow_at
    width, height = canvas.units
    span = height if vertical else width

    def colour(x, y):
        t = (y if vertical else x * 0.5 + y) / (span if vertical else width * 0.5 + height)
        c = mix(BACK_TOP, BACK_BOTTOM, t)
        g = max(0.0, 1.0 - math.hypot(x - gx, y - gy) / glow_radius)
        return mix(c, GLOW, 0.55 * g * g)
    canvas.shade(colour)


def gold_fill(top, bottom):
    """A metallic gold from top to bottom of the letters."""
    def colour(x, y):
        t = (y - top) / max(1.0, bottom - top)
        if t < 0.45:
            return mix(GOLD_LIGHT, (255, 246, 200), t / 0.45 * 0.6)
        return mix(GOLD, GOLD_DARK, (t - 0.45) / 0.55)
    return colour


def draw_name(canvas, centre, top, big):
    """'Brambleleaf' over a letter-spaced 'GOLD' between two gold rules."""
    scale, stroke = (1.26, 1.85) if big else (1.12, 1.9)
    width = title_width("Brambleleaf", scale, stroke, 0.9)
    base = top + CAP * scale
    draw_title(canvas, "Brambleleaf", centre - width / 2.0, base, scale, stroke, 0.9, CREAM)
    gscale = scale * 1.25
    gwidth = title_width("GOLD", gscale, 2.0, 3.2)
    gbase = base + 7 + CAP * gscale
    draw_title(canvas, "GOLD", centre - gwidth / 2.0, gbase, gscale, 2.0, 3.2,
               gold_fill(gbase - CAP * gscale, gbase), GOLD_EDGE)
    rule_y = gbase - CAP * gscale / 2.0
    for sign in (-1, 1):
        near = centre + sign * (gwidth / 2.0 + 5)
        far = centre + sign * (width / 2.0 + 2)
        line = strokes([[(near, rule_y), (far, rule_y)]], 1.0)
        canvas.paint(line, lambda x, y, near=near, far=far: mix(GOLD, BACK_BOTTOM, abs(x - near) / abs(far - near)),
                     bounds([(near, rule_y), (far, rule_y)], 2))
    return gbase


def frame_edge(canvas):
    """A dark hairline around the picture, so it ends cleanly against the dialog."""
    w, h = canvas.width, canvas.height
    for y in range(h):
        for x in range(w):
            if x in (0, w - 1) or y in (0, h - 1):
                canvas.blend(x, y, (4, 18, 10))


def draw_splash_vertical(scale=1.0):
    canvas = Canvas(104, 318, scale=scale)
    banner_background(canvas, (52, 96), 80)
    thorny_cane(canvas, [(-6, 214), (22, 192), (28, 152), (14, 104), (26, 56), (66, 22), (112, 8)], 4.0)
    green_leaf(canvas, (22, 190), 200, 22, 8)
    green_leaf(canvas, (62, 25), -70, 18, 6.5)
    foot = leaf_foot(52, 100, 66)
    berry_cluster(canvas, foot[0], foot[1] - 1, 32)
    golden_leaf(canvas, 52, 100, 66)
    draw_name(canvas, 52, 236, big=False)
    draw_small(canvas, "Your Favorites,", 52, 290, CREAM)
    draw_small(canvas, "one web page", 52, 300, CREAM)
    frame_edge(canvas)
    return canvas


def draw_splash_banner(scale=1.0):
    canvas = Canvas(252, 112, scale=scale)
    banner_background(canvas, (56, 52), 70, vertical=False)
    thorny_cane(canvas, [(-6, 100), (40, 104), (84, 96), (104, 70), (108, 40), (126, 14), (140, -6)], 3.6)
    green_leaf(canvas, (106, 52), -10, 18, 6.5)
    foot = leaf_foot(50, 49, 47, stalk_length=16)
    berry_cluster(canvas, foot[0], foot[1] - 1, 22)
    golden_leaf(canvas, 50, 49, 47, teeth=9, stalk_length=16)
    gbase = draw_name(canvas, 178, 22, big=True)
    draw_small(canvas, "Your Favorites, one web page", 178, gbase + 12, CREAM)
    frame_edge(canvas)
    return canvas


# ---- icons and cursor --------------------------------------------------------

def draw_program_icon(size):
    canvas = Canvas(size, size)
    if size <= 16:
        golden_leaf(canvas, 8.0, 10.2, 10.6, teeth=0, veins=False)
        for bx in (4.9, 11.1):
            berry(canvas, bx, 13.0, 2.5, BLACKBERRY, detail=False)
        return canvas
    k = size / 32.0
    detail = size >= 48
    golden_leaf(canvas, 16.0 * k, 20.6 * k, 20.5 * k, teeth=9 if detail else 0, veins=detail)
    for bx in (10.4, 21.6):
        berry(canvas, bx * k, 26.6 * k, 4.6 * k, BLACKBERRY, detail)
    return canvas


def draw_info_icon(size):
    canvas = Canvas(size, size)
    c, r = size / 2.0, size / 2.0 - 0.6
    top_blue, bottom_blue, edge = (120, 180, 245), (18, 74, 176), (10, 40, 110)

    def fill(x, y):
        return mix(top_blue, bottom_blue, (y - (c - r)) / (2 * r) * 1.1 + (x - c) / r * 0.15)
    box = (0, 0, size, size)
    canvas.paint(disc(c, c, r), edge, box)
    canvas.paint(disc(c, c, r - max(1.0, size / 24.0)), fill, box)
    # a soft gloss over the top half
    canvas.paint(ellipse(c, c - r * 0.42, r * 0.72, r * 0.45), (255, 255, 255), box, 0.28)
    k = size / 16.0
    white = (255, 255, 255)
    canvas.paint(disc(c, 4.3 * k, 1.25 * k), white, box)
    stem = rounded_box(c - 1.1 * k, 6.4 * k, c + 1.1 * k, 12.6 * k, 0.3 * k)
    foot = rounded_box(c - 2.3 * k, 11.4 * k, c + 2.3 * k, 12.6 * k, 0.3 * k)
    cap = rounded_box(c - 2.3 * k, 6.4 * k, c + 0.2 * k, 7.5 * k, 0.3 * k)
    canvas.paint(lambda x, y: min(stem(x, y), foot(x, y), cap(x, y)), white, box)
    return canvas


# A hand with the index finger raised; its tip is the hot spot.
HAND = [
    ".....kk",
    "....kwwk",
    "....kwwk",
    "....kwwk",
    "....kwwk",
    "....kwwkkk",
    "....kwwkwwkkk",
    "....kwwkwwkwwkkk",
    "....kwwkwwkwwkwwk",
    ".kk.kwwkwwkwwkwwk",
    "kwwkkwwkwwkwwkwwk",
    "kwwwkwwwwwwwwwwwk",
    ".kwwwwwwwwwwwwwwk",
    "..kwwwwwwwwwwwwwk",
    "..kwwwwwwwwwwwwwk",
    "...kwwwwwwwwwwwwk",
    "...kwwwwwwwwwwwk",
    "....kwwwwwwwwwwk",
    ".....kwwwwwwwwwk",
    ".....kwwwwwwwwwk",
    ".....kkkkkkkkkkk",
]
HAND_HOTSPOT = (5, 0)


# ---- the small pictures ------------------------------------------------------
# Designed on a 16-pixel grid and drawn k times as large (k = 1, 1.5, 2): a
# design pixel v covers the pixels from at(v) to end(v). Fills and marks
# grow with k; outlines stay one pixel wide, as on the system's own icons.

class Grid:
    def __init__(self, k):
        self.k = k

    def at(self, v):
        return int(math.floor(v * self.k + 0.5))

    def end(self, v):
        return self.at(v + 1) - 1

    def rect(self, cv, x0, y0, x1, y1, c):
        """The design's rectangle of pixels x0..x1, y0..y1, scaled."""
        cv.rect(self.at(x0), self.at(y0), self.end(x1), self.end(y1), c)

    def frame(self, cv, x0, y0, x1, y1, c):
        cv.frame(self.at(x0), self.at(y0), self.end(x1), self.end(y1), c)


def small(draw, k=1, width=16, height=16):
    """A page-style picture drawn by draw(canvas, grid), k times as large."""
    g = Grid(k)
    picture = gifs.Canvas(g.at(width), g.at(height))
    draw(picture, g)
    return picture


def drive_body(cv, g, top):
    """A drive box seen a little from above: lit top face, grey front."""
    bottom = top + 6
    left, right = g.at(1), g.end(14)
    g.rect(cv, 1, top, 14, bottom, "g")
    cv.rect(left + 1, g.at(top) + 1, right - 1, g.end(top + 2), "l")
    cv.frame(left, g.at(top), right, g.end(bottom), "K")
    cv.rect(left + 1, g.at(top + 3), right - 1, g.end(top + 3), "w")
    cv.rect(left + 1, g.at(bottom - 1), right - 1, g.end(bottom) - 1, "d")


def draw_removable(cv, g):
    # a disk slot with its eject button
    drive_body(cv, g, 5)
    g.rect(cv, 3, 9, 9, 9, "K")
    g.rect(cv, 11, 9, 12, 9, "d")


def draw_fixed(cv, g):
    # a closed case with its busy light
    drive_body(cv, g, 5)
    g.rect(cv, 12, 9, 12, 9, "G")
    g.rect(cv, 3, 9, 6, 9, "l")


def draw_network(cv, g):
    drive_body(cv, g, 2)
    g.rect(cv, 12, 6, 12, 6, "G")
    g.rect(cv, 7, 9, 8, 12, "K")
    g.rect(cv, 1, 13, 14, 14, "K")
    cv.rect(g.at(1) + 1, g.at(13), g.end(14) - 1, g.end(13), "d")


def draw_cdrom(cv, g):
    k = g.k
    drive_body(cv, g, 8)
    g.rect(cv, 12, 12, 12, 12, "G")
    cx, cy = 8.0 * k, 6.0 * k
    cv.disc(cx, cy, 5.6 * k, "K")
    cv.disc(cx, cy, 4.7 * k, "l")
    cv.fill_where(lambda x, y: 2.2 * k < math.hypot(x - cx, y - cy) < 4.6 * k and x < cx and y < cy, "c")
    cv.fill_where(lambda x, y: 2.2 * k < math.hypot(x - cx, y - cy) < 4.6 * k and x > cx and y > cy, "p")
    cv.disc(cx, cy, 1.8 * k, "d")
    cv.disc(cx, cy, 0.9 * k, "w")


def draw_ram(cv, g):
    # a memory module: green board, black chips, gold contacts
    g.rect(cv, 0, 4, 15, 11, "h")
    g.frame(cv, 0, 4, 15, 11, "K")
    g.rect(cv, 1, 5, 14, 5, "G")
    for x in (2, 6, 10):
        g.rect(cv, x, 6, x + 2, 9, "K")
        g.rect(cv, x, 6, x + 2, 6, "d")
    for x in range(1, 15, 2):
        g.rect(cv, x, 11, x, 11, "s")
        g.rect(cv, x, 12, x, 12, "o")
    g.rect(cv, 8, 12, 8, 12, ".")


def draw_document(cv, g):
    gifs.page(cv, g.at(2), 0, g.end(13), g.end(15), fold=g.at(4))
    for i, y in enumerate((6, 8, 10, 12)):
        # every third line ends short
        cv.rect(g.at(4), g.at(y), g.end(11) - (g.at(2) if i % 3 == 2 else 0), g.at(y), "d")


def folder_closed(cv, g):
    gifs.folder_closed(cv, 0, g.at(2), g.end(15), g.end(14), tab=g.at(6))


def folder_open(cv, g):
    gifs.folder_open(cv, 0, g.at(2), g.end(15), g.end(14), tab=g.at(6), lift=g.at(4), slant=g.at(3))


# In the order of the tree's image indices (framework/TreeView.cpp: folders
# 0 and 1 as they open, a file 2, a drive its drive type + 1).
TREE_PICTURES = (folder_closed, folder_open, draw_document,
                 draw_removable, draw_fixed, draw_network, draw_cdrom, draw_ram)


def check_box(cv, g, crossed, dimmed=False):
    """The tree's boxes: empty, with the red cross, or dimmed (a grey box
    with a grey cross: left out with the folder that holds it, or by a
    pattern)."""
    g.rect(cv, 2, 2, 14, 14, "g" if dimmed else "w")
    g.frame(cv, 2, 2, 14, 14, "d" if dimmed else "K")
    inner, far = g.at(2) + 1, g.end(14) - 1
    if not dimmed:
        cv.rect(inner, inner, far, g.at(3), "l")
        cv.rect(inner, inner, g.at(3), far, "l")
    if crossed:
        # two bars corner to corner across the design's pixels 4 to 11
        a, b = g.at(4), g.at(12)

        def on_cross(x, y):
            return a <= x < b and a <= y < b and min(
                gifs._seg_dist(x, y, a, a, b, b), gifs._seg_dist(x, y, b, a, a, b)) <= g.k
        cv.fill_where(on_cross, "d" if dimmed else "r")


def outlined(cv, inside, fill, edge):
    """Fills the pixels whose centres pass inside(x, y); those at the border get edge."""
    shape = {(x, y) for y in range(cv.h) for x in range(cv.w) if inside(x + 0.5, y + 0.5)}
    for x, y in shape:
        border = any(n not in shape for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)))
        cv.set(x, y, edge if border else fill)


def draw_reset(cv, g):
    """An arrow curving back to the left, for "back to the standard picture"."""
    cx, cy = 9.4, 9.4
    head = [(4.95, 15.2), (0.7, 9.0), (9.2, 9.0)]

    def in_bow(x, y):
        angle = math.degrees(math.atan2(cy - y, x - cx))
        return 2.7 <= math.hypot(x - cx, y - cy) <= 6.0 and -62 < angle < 178

    def in_head(x, y):
        return all((bx - ax) * (y - ay) - (by - ay) * (x - ax) >= 0
                   for (ax, ay), (bx, by) in zip(head, head[1:] + head[:1]))
    k = g.k
    outlined(cv, lambda x, y: in_bow(x / k, y / k) or in_head(x / k, y / k), "b", "N")


def shortcut_arrow(cv, g):
    """The shortcut mark in the lower left quarter: a white box with a black
    arrow pointing up and to the right."""
    if g.k == 1:
        cv.sprite(0, 8, gifs.SHORTCUT_ARROW)
        return
    x0, y0, x1, y1 = 0, g.at(8), g.end(7), g.end(15)
    cv.rect(x0, y0, x1, y1, "w")
    cv.frame(x0, y0, x1, y1, "K")
    # centre lines through pixel centres, as the small design has them
    tip = (x1 - 1.0, y0 + 1.0)
    head = (x1 - x0) * 0.45
    lines = [((x0 + 1.0, y1 - 1.0), tip), ((tip[0] - head, tip[1]), tip), (tip, (tip[0], tip[1] + head))]

    def on_arrow(x, y):
        return x0 < x - 0.5 < x1 and y0 < y - 0.5 < y1 and min(
            gifs._seg_dist(x - 0.5, y - 0.5, ax, ay, bx, by) for (ax, ay), (bx, by) in lines) <= 1.0
    cv.fill_where(on_arrow, "k")


def draw_url_button(cv, g):
    k = g.k
    gifs.globe(cv, 8.0 * k, 8.0 * k, 7.6 * k)
    shortcut_arrow(cv, g)


def draw_heading_button(cv, g):
    k = g.k
    gifs.folder_open(cv, 0, g.at(1), g.end(14), g.end(12), tab=g.at(5), lift=g.at(3), slant=g.at(2))
    gifs.globe(cv, 10.8 * k, 10.8 * k, 5.0 * k)


# Resource name -> (file name, drawing).
BUTTONS = {
    "URLFLDR.TOP": ("urlfldr_top", draw_heading_button),
    "URLFLDR": ("urlfldr", folder_closed),
    "URLFLDRO": ("urlfldro", folder_open),
    "URL": ("url", draw_url_button),
    "RESET": ("reset", draw_reset),
}


# ---- file writers ------------------------------------------------------------

def png_bytes(canvas):
    """A 24-bit PNG of the picture's colours (every pixel taken as opaque).
    Rows are left unfiltered, which packs these pictures best, and deflated
    by zlib at level 9 (the same bytes on every run with one zlib version).
    Not indexed, although the small pictures would allow it: Wine's imaging
    component cannot turn an indexed PNG into the program's 24-bit bitmaps."""
    raw = b"".join(b"\0" + bytes(v for px in row for v in px[:3]) for row in canvas.rows())

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib_with_mask(canvas):
    """The image of one icon or cursor entry: a 32-bit DIB plus its AND mask.
    Fully transparent pixels are black in the colour image, so that systems
    which draw with the mask alone leave the screen under them unchanged."""
    w, h = canvas.width, canvas.height
    rows = canvas.rows()
    colour = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            colour += bytes((b, g, r, a)) if a else bytes(4)
    mask_row = ((w + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return info + bytes(colour) + bytes(mask)


def icon_file(canvases, cursor_hotspot=None):
    """An ICO (or, with a hotspot, a CUR) holding the given sizes."""
    kind = 2 if cursor_hotspot else 1
    images = [dib_with_mask(c) for c in canvases]
    out = bytearray(struct.pack("<HHH", 0, kind, len(images)))
    offset = 6 + 16 * len(images)
    for canvas, image in zip(canvases, images):
        # a cursor keeps its hot spot where an icon has its planes and bit count
        planes, bits = cursor_hotspot if cursor_hotspot else (1, 32)
        out += struct.pack("<BBBBHHII", canvas.width % 256, canvas.height % 256, 0, 0, planes, bits,
                           len(image), offset)
        offset += len(image)
    for image in images:
        out += image
    return bytes(out)


# ---- all files ---------------------------------------------------------------

# The DPIs each picture is drawn for. A drawing for DPI d is d/96 times the
# size of the one for 96, named with "_d" (none for 96) and kept as a
# resource of type PNGd; the program takes the one for the display (scaling
# the next larger one in between).
DPIS = (96, 144, 192)
ICON_SIZES = (16, 20, 24, 32, 48)

# The tree's state pictures, in the order of their indices (bitmap
# IDB_TREE_STATES): the name program_art.h gives the index, what it shows,
# and the drawing.
STATE_PICTURES = (
    ("kArtStateNone", "nothing", lambda cv, g: None),
    ("kArtStateListed", "an empty box", lambda cv, g: check_box(cv, g, False)),
    ("kArtStateOmitted", "a box with a red cross", lambda cv, g: check_box(cv, g, True)),
    ("kArtStateDimmed", "a dimmed box", lambda cv, g: check_box(cv, g, True, dimmed=True)),
)


def suffix(dpi):
    return "" if dpi == 96 else "_%d" % dpi


def drawings(k):
    """Resource name -> (file name without suffix and extension, canvas) of
    every picture drawn k times its 96-DPI size."""
    out = {"SPLASHVERT": ("splashvert", draw_splash_vertical(k)),
           "SPLASHB": ("splashb", draw_splash_banner(k))}
    for resource, (stem, draw) in BUTTONS.items():
        out[resource] = (stem, from_chars([small(draw, k)], BUTTON_GROUND))
    out["IDB_TREE_IMAGES"] = ("tree_images", from_chars([small(draw, k) for draw in TREE_PICTURES], MASK))
    out["IDB_TREE_STATES"] = ("tree_states", from_chars([small(draw, k) for _, _, draw in STATE_PICTURES], MASK))
    return out


GENERATED = "Written by tools/make_program_art.py: run it again rather than edit this file."


def resource_lines(pictures):
    """program_art.rc: every file of resources/art/ as a resource."""
    lines = ["// " + GENERATED,
             "// Each picture once per DPI drawn for, as a PNG of resource type PNG<dpi>",
             "// (framework/Art.h); the icons at every size in one file each."]
    for resource, stem in pictures:
        lines += ['%s PNG%d "art/%s%s.png"' % (resource, dpi, stem, suffix(dpi)) for dpi in DPIS]
    lines += ['IDI_MAIN ICON "art/brambleleaf.ico"', 'IDI_INFO ICON "art/info.ico"', 'H_HAND CURSOR "art/hand.cur"']
    return ("\n".join(lines) + "\n").encode("ascii")


def program_header():
    """program_art.h: what the program needs to know of the drawings."""
    lines = ["// " + GENERATED,
             "#pragma once",
             "",
             "#include <windows.h>",
             "",
             "// The resource types of a picture's drawings, one per DPI drawn for,",
             "// smallest first.",
             "inline constexpr const wchar_t* kArtTypes[] = {%s};" % ", ".join('L"PNG%d"' % d for d in DPIS),
             "",
             "// The tree's state pictures (IDB_TREE_STATES) by their index."]
    lines += ["constexpr int %s = %d;  // %s" % (name, index, shows)
              for index, (name, shows, _) in enumerate(STATE_PICTURES)]
    lines += ["",
              "// Pixels of this colour are see-through in the tree's pictures.",
              "constexpr COLORREF kArtMaskColour = RGB(%d, %d, %d);" % MASK]
    return ("\n".join(lines) + "\n").encode("ascii")


def canvases():
    """File name -> (canvases drawn, bytes of the file) of every file the
    script writes, in a fixed order."""
    out = {}
    pictures = []
    for dpi in DPIS:
        for resource, (stem, canvas) in drawings(dpi / 96.0).items():
            out[stem + suffix(dpi) + ".png"] = ([canvas], png_bytes(canvas))
            if dpi == DPIS[0]:
                pictures.append((resource, stem))
    icons = [draw_program_icon(size) for size in ICON_SIZES]
    out["brambleleaf.ico"] = (icons, icon_file(icons))
    info = [draw_info_icon(size) for size in ICON_SIZES]
    out["info.ico"] = (info, icon_file(info))
    hand = from_chars([small(lambda cv, g: cv.sprite(0, 0, HAND), 1, 32, 32)], None)
    out["hand.cur"] = ([hand], icon_file([hand], cursor_hotspot=HAND_HOTSPOT))
    out["program_art.rc"] = ([], resource_lines(pictures))
    out["program_art.h"] = ([], program_header())
    return out


def write_previews(folder, drawn):
    """Enlarged PNG copies to look at; see-through pixels over a grey ground."""
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    for name, (images, _) in drawn.items():
        for canvas in images:
            flat = Canvas(canvas.width, canvas.height, (150, 150, 150))
            for y, row in enumerate(canvas.rows()):
                for x, (r, g, b, a) in enumerate(row):
                    flat.blend(x, y, (r, g, b), a / 255.0)
            stem = name.replace(".", "_") + ("" if len(images) == 1 else "_%d" % canvas.width)
            gifs.write_png(folder / (stem + ".png"), flat.rows(), scale=4 if canvas.width < 100 else 2)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="verify the files instead of writing them")
    parser.add_argument("--png", metavar="DIR", help="also write enlarged PNG previews into DIR")
    args = parser.parse_args()
    drawn = canvases()
    files = {name: data for name, (_, data) in drawn.items()}
    if args.check:
        stale = [name for name, data in files.items()
                 if not (ART / name).exists() or (ART / name).read_bytes() != data]
        for name in stale:
            print(f"differs from what the script writes: resources/art/{name}", file=sys.stderr)
        return 1 if stale else 0
    ART.mkdir(parents=True, exist_ok=True)
    for name, data in files.items():
        (ART / name).write_bytes(data)
    if args.png:
        write_previews(args.png, drawn)
    return 0


if __name__ == "__main__":
    sys.exit(main())
