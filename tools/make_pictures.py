#!/usr/bin/python3
"""Draws Quendril's pictures: the board, the twelve figures and the icon.

Everything is built from polygons, curves and ellipses, so the program ships
only artwork it drew itself.  The output is deterministic: running this twice
yields byte-identical files, under Debian 12's Pillow 9.4 and Debian 13's
Pillow 11.1 alike (see "rasterizing" below).

Usage: make_pictures.py [output-root]   (default: the repository root)
       make_pictures.py --figures SIZE FOLDER
                        only the twelve figures, drawn at SIZE x SIZE pixels
                        (the same shapes at any size), into FOLDER
       make_pictures.py --board24 FOLDER
                        only the board, as a 24-bit BMP (no alpha byte),
                        into FOLDER
       make_pictures.py --resized SIZE FOLDER
                        only the twelve shipped figures (the repository's
                        assets/), each resized to SIZE x SIZE pixels by
                        Pillow's Lanczos filter, into FOLDER
"""

import argparse
import array
import math
import os
import struct
import sys

from PIL import Image, ImageDraw

SQUARE = 62                   # board square and figure size in pixels
SS = 8                        # supersampling factor for smooth edges
MAX_CANVAS = 8192             # edge of a figure's supersampled canvas, at most
BOARD_SIZE = 537
GRID_LEFT = 18                # grid origin; the frame is 18 px left/top, 23 px right/bottom

LIGHT = (236, 220, 186)       # cream
DARK = (168, 124, 88)         # muted walnut brown
FRAME = (86, 54, 34)          # dark wood
FRAME_EDGE = (46, 28, 18)     # thin line where the frame meets the squares

EDGE_W = 1.35                 # figure outline width in final pixels

# Fill gradients (left, right) and line colours for the two sets.
WHITE_SET = dict(fill=((255, 253, 246), (214, 206, 190)),
                 edge=(34, 30, 28), detail=(34, 30, 28))
BLACK_SET = dict(fill=((92, 88, 86), (30, 28, 28)),
                 edge=(10, 9, 9), detail=(176, 170, 160), inner=(150, 144, 136))
INNER_W = 0.55                # black figures get a faint light rim inside each outline


# ---------------------------------------------------------------- geometry

def cubic(p0, c1, c2, p1, n=20):
    """Points along a cubic curve, excluding p0."""
    out = []
    for i in range(1, n + 1):
        t = i / n
        u = 1 - t
        out.append((u * u * u * p0[0] + 3 * u * u * t * c1[0] + 3 * u * t * t * c2[0] + t * t * t * p1[0],
                    u * u * u * p0[1] + 3 * u * u * t * c1[1] + 3 * u * t * t * c2[1] + t * t * t * p1[1]))
    return out


def path(start, *steps):
    """Outline from a start point; a step is a point (straight line) or a
    triple (control 1, control 2, end) for a cubic curve."""
    pts = [start]
    for s in steps:
        if isinstance(s[0], tuple):
            pts += cubic(pts[-1], *s)
        else:
            pts.append(s)
    return pts


def mirror(half, cx=31.0):
    """Closes a left-half outline (top to bottom) into a symmetric one."""
    right = [(2 * cx - x, y) for x, y in reversed(half)]
    return half + right


# ---------------------------------------------------------------- rasterizing
#
# Pillow's fills of polygons and rounded rectangles changed between Debian 12's
# Pillow 9.4 and Debian 13's 11.1 (11.1 rounds a rounded rectangle's corners to
# whole pixels and joins a polygon's corners differently), while its ellipses,
# pie slices, wide lines and whole-pixel rectangles stayed the same.  So the
# figures' polygons are scanned here, and their rounded rectangles are put
# together from those stable parts, each by the rules Pillow 9.4 drew them
# with: the shipped figures, drawn with 9.4, stay what they are, and 9.4 and
# 11.1 give the same pixels, at any figure size.

_FLOAT = struct.Struct("<f")


def _f32(v):
    """v rounded to single precision, the precision of Pillow's scan."""
    return _FLOAT.unpack(_FLOAT.pack(v))[0]


def _round_up(v):
    """A span's first pixel: the nearest to its left crossing, a tie going
    right (the half added in single precision, as the scan adds it)."""
    return math.floor(_f32(v + 0.5)) if v >= 0 else -math.floor(-v + 0.5)


def _round_down(v):
    """A span's last pixel: the nearest to its right crossing, a tie going
    left."""
    return math.ceil(_f32(v - 0.5)) if v >= 0 else -math.ceil(-v - 0.5)


class _Edge:
    """A polygon side between two whole-pixel vertices, with its crossing of
    every row it spans, worked out in single precision as the scan does."""
    __slots__ = ("x0", "y0", "xmin", "xmax", "ymin", "ymax", "dx", "xs")

    def __init__(self, x0, y0, x1, y1):
        self.x0, self.y0 = x0, y0
        self.xmin, self.xmax = min(x0, x1), max(x0, x1)
        self.ymin, self.ymax = min(y0, y1), max(y0, y1)
        self.dx = 0.0 if y0 == y1 else _f32((x1 - x0) / (y1 - y0))
        self.xs = None

    def at(self, y):
        """Where the side's line crosses row y, on or off the side."""
        return _f32(_f32((y - self.y0) * self.dx) + self.x0)

    def crossings(self):
        # One single-precision array per step keeps the rounding of the
        # scan's float arithmetic without a call per row.
        steps = array.array("f", [(y - self.y0) * self.dx for y in range(self.ymin, self.ymax + 1)])
        self.xs = array.array("f", [v + self.x0 for v in steps])


def polygon_spans(points, size):
    """The pixels of a filled polygon as spans (y, first x, last x), clipped
    to a canvas of `size`.  The vertices are cut to whole pixels; each row is
    sampled where it lies and filled between pairs of crossings; a vertex
    where two sides of the same slope sign meet is widened to the next row's
    crossings so that thin corners stay joined."""
    width, height = size
    xy = [(int(x), int(y)) for x, y in points]
    if not xy:
        return []
    edges = []
    for i in range(len(xy) - 1):
        (x0, y0), (x1, y1) = xy[i], xy[i + 1]
        if y0 == y1 and i and y0 == xy[i - 1][1]:
            # A level side straight after another one going the same way
            # lengthens it rather than making a side of its own.
            last, before = edges[-1], xy[i - 1][0]
            if x1 > x0 > before:
                last.xmax = x1
                continue
            if x1 < x0 < before:
                last.xmin = x1
                continue
        edges.append(_Edge(x0, y0, x1, y1))
    if xy[-1] != xy[0]:
        edges.append(_Edge(*xy[-1], *xy[0]))

    spans = []

    def hline(x0, y, x1):
        if not 0 <= y < height:
            return
        if x0 > x1:
            x0, x1 = x1, x0
        if x0 >= width or x1 < 0:
            return
        spans.append((y, max(x0, 0), min(x1, width - 1)))

    ymin = min([height - 1] + [e.ymin for e in edges])
    ymax = max([0] + [e.ymax for e in edges])
    table = []
    for e in edges:
        if e.ymin == e.ymax:
            hline(e.xmin, e.ymin, e.xmax)   # level sides are drawn whole
        else:
            e.crossings()
            table.append(e)
    ymin, ymax = max(ymin, 0), min(ymax, height)

    starting = {}
    active = []
    for i, e in enumerate(table):
        if e.ymin <= ymin <= e.ymax:
            active.append(i)
        elif e.ymin > ymin:
            starting.setdefault(e.ymin, []).append(i)
    for y in range(ymin, ymax + 1):
        if y in starting:
            active = sorted(active + starting[y])
        xx = []
        for i in active:
            e = table[i]
            x = e.xs[y - e.ymin]
            xx.append(x)
            if y == e.ymax and y < ymax:
                xx.append(x)                # the side ends here: counted twice
            elif e.dx != 0 and x == math.floor(x):
                _join_corner(table, active, i, y, ymax, xx)
        xx.sort()
        for n in range(1, len(xx), 2):
            hline(_round_up(xx[n - 1]), y, _round_down(xx[n]))
        active = [i for i in active if table[i].ymax > y]
    return spans


def _join_corner(table, active, i, y, ymax, xx):
    """Side i crosses row y on a whole pixel.  Where an earlier side k of the
    same slope sign starts or ends there with it, a crossing of this row is
    moved out to where the two sides cross the next row (the previous one on
    the polygon's last row), so that a sharp corner is not cut off.  The
    crossing moved is the k-th of the row, k counting sides rather than
    crossings: that is how Pillow 9.4 does it, and the shipped figures were
    drawn so."""
    e = table[i]
    x = xx[-1]
    for k in active:
        if k >= i:
            break
        o = table[k]
        if (e.dx > 0 and o.dx <= 0) or (e.dx < 0 and o.dx >= 0):
            continue
        if not ((y == e.ymin and y == o.ymin) or (y == e.ymax and y == o.ymax)):
            continue
        if x != o.xs[y - o.ymin]:
            continue
        step = -1 if y == ymax else 1
        a, b = e.at(y + step), o.at(y + step)
        if y == e.ymax:
            moved = max(a, b) + 1 if e.dx > 0 else min(a, b) - 1
        else:
            moved = min(a, b) if e.dx > 0 else max(a, b) + 1
        if k < len(xx):
            xx[k] = _f32(moved)
        return


def span_mask(spans):
    """The spans as a mask: its box on the canvas and an "L" picture of that
    box, 255 where a span lies; None when there are none."""
    if not spans:
        return None
    x0 = min(s[1] for s in spans)
    x1 = max(s[2] for s in spans) + 1
    y0 = min(s[0] for s in spans)
    y1 = max(s[0] for s in spans) + 1
    w = x1 - x0
    buf = bytearray(w * (y1 - y0))
    full = b"\xff" * w
    for y, a, b in spans:
        row = (y - y0) * w - x0
        buf[row + a:row + b + 1] = full[:b - a + 1]
    return (x0, y0, x1, y1), Image.frombytes("L", (w, y1 - y0), bytes(buf))


def _whole_rectangle(draw, x0, y0, x1, y1, colour):
    """A filled rectangle from coordinates cut to whole pixels, in order."""
    x0, y0, x1, y1 = int(x0), int(y0), int(x1), int(y1)
    draw.rectangle((min(x0, x1), min(y0, y1), max(x0, x1), max(y0, y1)), fill=colour)


def rounded_rectangle(draw, box, radius, fill=None, outline=None, width=1):
    """A rounded rectangle as four quarter pie slices (or arcs, for an
    outline) and straight strips between them, with the corner size cut to
    whole pixels.  The radius must leave a straight part on every side."""
    x0, y0, x1, y1 = box
    d = radius * 2
    if not 0 < d < min(x1 - x0, y1 - y0):
        raise ValueError("a corner radius of %r does not fit %r" % (radius, box))
    r = d // 2
    corners = (((x1 - d, y0, x1, y0 + d), 270, 360),
               ((x1 - d, y1 - d, x1, y1), 0, 90),
               ((x0, y1 - d, x0 + d, y1), 90, 180),
               ((x0, y0, x0 + d, y0 + d), 180, 270))
    if fill is not None:
        for corner, start, end in corners:
            draw.pieslice(corner, start, end, fill=fill)
        _whole_rectangle(draw, x0 + r + 1, y0, x1 - r - 1, y1, fill)
        _whole_rectangle(draw, x0, y0 + r + 1, x0 + r, y1 - r - 1, fill)
        _whole_rectangle(draw, x1 - r, y0 + r + 1, x1, y1 - r - 1, fill)
    if outline is not None and outline != fill and width != 0:
        for corner, start, end in corners:
            draw.arc(corner, start, end, fill=outline, width=width)
        _whole_rectangle(draw, x0 + r + 1, y0, x1 - r - 1, y0 + width - 1, outline)
        _whole_rectangle(draw, x0 + r + 1, y1 - width + 1, x1 - r - 1, y1, outline)
        _whole_rectangle(draw, x0, y0 + r + 1, x0 + width - 1, y1 - r - 1, outline)
        _whole_rectangle(draw, x1 - width + 1, y0 + r + 1, x1, y1 - r - 1, outline)


# ---------------------------------------------------------------- drawing

def supersampling(size):
    """SS for the shipped figures and for any up to 1024 px; a larger figure
    gets as many samples as a MAX_CANVAS canvas holds (2x at 4096 px, whose
    pixels are small enough for that to give smooth edges): 8x would need a
    canvas of 4 GiB."""
    return max(1, min(SS, MAX_CANVAS // size))


class Figure:
    """A supersampled RGBA canvas in 62-unit coordinates, for a figure of
    `size` pixels (62 for the shipped ones).  Parts are painted
    back to front; each part gets its own outline so overlapping parts stay
    visibly separated."""

    def __init__(self, colours, size=SQUARE, edge_w=EDGE_W):
        self.size = size
        self.c = colours
        self.edge_w = edge_w
        n = size * supersampling(size)
        # Canvas pixels per unit: the figures are laid out in 62 units
        # whatever size they are drawn at.
        self.k = n / SQUARE
        self.im = Image.new("RGBA", (n, n), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.im)
        # Horizontal gradient so figures look lit from the left: one row,
        # stretched down wherever a part is filled.
        (l, r) = colours["fill"]
        self.shade = Image.new("RGBA", (n, 1))
        for x in range(n):
            t = min(1.0, max(0.0, (x / n - 0.25) / 0.6))
            self.shade.putpixel((x, 0), tuple(round(l[i] + (r[i] - l[i]) * t) for i in range(3)) + (255,))

    def _s(self, pts):
        return [(x * self.k, y * self.k) for x, y in pts]

    def _fill(self, paint):
        mask = Image.new("L", self.im.size, 0)
        paint(ImageDraw.Draw(mask))
        # Only the part's own box is pasted: through a zero mask a paste
        # leaves every pixel as it was, so the result is the same, and a
        # large figure is drawn in seconds rather than minutes.
        box = mask.getbbox()
        if box is not None:
            self._shade_through(box, mask.crop(box))

    def _shade_through(self, box, mask):
        x0, y0, x1, y1 = box
        shade = self.shade.crop((x0, 0, x1, 1)).resize((x1 - x0, y1 - y0), Image.Resampling.NEAREST)
        self.im.paste(shade, (x0, y0), mask)

    def _fat_line(self, draw, pts, width, colour, closed):
        w = width * self.k
        p = self._s(pts)
        if closed:
            p = p + p[:2]
        draw.line(p, fill=colour, width=max(1, round(w)), joint="curve")
        r = w / 2
        for x, y in (p[0], p[-1]):
            draw.ellipse((x - r, y - r, x + r, y + r), fill=colour)

    def poly(self, pts):
        edge = self.c["edge"]
        # One scan gives the part's pixels, for its outline colour beneath
        # and for its fill on top.
        shape = span_mask(polygon_spans(self._s(pts), self.im.size))
        if shape is not None:
            self.im.paste(edge + (255,), shape[0], shape[1])
        self._fat_line(self.draw, pts, 2 * self.edge_w, edge, True)
        if shape is not None:
            self._shade_through(*shape)
        if "inner" in self.c:
            self._fat_line(self.draw, pts, INNER_W, self.c["inner"], True)

    def _box(self, x0, y0, x1, y1):
        return [x0 * self.k, y0 * self.k, x1 * self.k, y1 * self.k]

    def ellipse(self, cx, cy, rx, ry=None):
        ry = rx if ry is None else ry
        e = self.edge_w
        self.draw.ellipse(self._box(cx - rx - e, cy - ry - e, cx + rx + e, cy + ry + e), fill=self.c["edge"])
        box = self._box(cx - rx, cy - ry, cx + rx, cy + ry)
        self._fill(lambda d: d.ellipse(box, fill=255))
        if "inner" in self.c:
            self.draw.ellipse(box, outline=self.c["inner"], width=round(INNER_W * self.k / 2))

    def rounded(self, x0, y0, x1, y1, r):
        e = self.edge_w
        rounded_rectangle(self.draw, self._box(x0 - e, y0 - e, x1 + e, y1 + e),
                          (r + e) * self.k, fill=self.c["edge"])
        box = self._box(x0, y0, x1, y1)
        self._fill(lambda d: rounded_rectangle(d, box, r * self.k, fill=255))
        if "inner" in self.c:
            rounded_rectangle(self.draw, box, r * self.k, outline=self.c["inner"],
                              width=round(INNER_W * self.k / 2))

    def stroke(self, pts, width=1.1, colour=None):
        self._fat_line(self.draw, pts, width, colour or self.c["detail"], False)

    def dot(self, cx, cy, r, colour=None):
        self.draw.ellipse(self._box(cx - r, cy - r, cx + r, cy + r), fill=colour or self.c["detail"])

    def result(self):
        # An exact 8x box average is plain coverage antialiasing: no ringing,
        # so everything outside the figure stays at alpha 0.
        return self.im.resize((self.size, self.size), Image.Resampling.BOX)


# ---------------------------------------------------------------- figures

def base(f, x0=12, x1=50):
    """Shared pedestal: a ring above a wide, rounded foot."""
    f.rounded(x0 + 4, 45.5, x1 - 4, 50, 1.5)
    f.rounded(x0, 49.5, x1, 55.5, 2.2)


def pawn(f):
    body = mirror(path((27.5, 30), ((26.5, 38), (22, 43), (18, 47.5))))
    f.poly(body)
    f.ellipse(31, 20.5, 7.6)
    f.rounded(21.5, 28.5, 40.5, 32.0, 1.6)
    base(f, 14, 48)


def rook(f):
    # Tower body, slightly tapered towards the top.
    f.poly([(20.5, 19), (41.5, 19), (43, 45), (19, 45)])
    # Battlements: a wide top with three merlons.
    top = [(15.5, 21), (15.5, 8), (21.5, 8), (21.5, 12.5), (27.5, 12.5), (27.5, 8),
           (34.5, 8), (34.5, 12.5), (40.5, 12.5), (40.5, 8), (46.5, 8), (46.5, 21)]
    f.poly(top)
    f.stroke([(17.5, 17.5), (44.5, 17.5)], 1.0)
    f.stroke([(20.5, 41.5), (41.5, 41.5)], 1.0)
    base(f, 13, 49)


def knight(f):
    head = path(
        (15.5, 47),                              # chest at the base
        ((14, 41), (18.5, 38), (23, 34.5)),      # chest up to the throat
        ((20, 34.5), (16.5, 35.5), (13.5, 36)),  # underside of the jaw
        ((11, 36.5), (8.5, 35), (8.5, 32.5)),    # chin
        ((8.5, 30), (10, 28), (12.5, 26)),       # muzzle
        ((17, 21.5), (21, 15.5), (26, 11)),      # nose bridge and forehead
        (27.5, 5.6),                             # front ear tip
        (31.5, 9.2),
        (35.5, 5.9),                             # back ear tip
        ((36.5, 7), (37, 8.5), (37.5, 9.5)),
        ((46, 14), (51, 25), (49.5, 47)),        # mane and back of the neck
    )
    f.poly(head)
    # Mane as a curved line just inside the back edge.
    f.stroke(path((38, 12.5), ((44, 17), (47.5, 26), (46.5, 43))), 1.0)
    f.dot(22.5, 17.5, 1.5)                      # eye
    f.dot(11.8, 30.5, 1.0)                      # nostril
    f.stroke([(9.3, 34.0), (13.0, 33.2)], 0.9)  # mouth
    base(f, 12, 50)


def bishop(f):
    stem = mirror(path((25.5, 38), ((25, 41), (22, 44), (19.5, 47))))
    f.poly(stem)
    mitre = mirror(path((31, 12.5), ((24, 16.5), (19, 22), (19.5, 29)),
                        ((20, 34), (24, 36.5), (25, 37.5))))
    f.poly(mitre)
    f.ellipse(31, 9.6, 3.2)
    f.rounded(21, 36.5, 41, 40.5, 1.8)
    # The mitre's slit.
    f.stroke([(35.2, 18.5), (28.3, 28.0)], 1.6)
    base(f, 13, 49)


def crown_points(f, tips, valleys, x_low, y_low):
    """A zig-zag crown from tips and valleys, closed through a narrow waist."""
    pts = [(x_low, y_low)]
    for i, t in enumerate(tips):
        pts.append(t)
        if i < len(valleys):
            pts.append(valleys[i])
    pts.append((62 - x_low, y_low))
    f.poly(pts)


def queen(f):
    tips = [(10.5, 17), (19.5, 13), (31, 10.5), (42.5, 13), (51.5, 17)]
    valleys = [(17.5, 30), (25.5, 27.5), (36.5, 27.5), (44.5, 30)]
    crown_points(f, tips, valleys, 19.5, 41)
    for x, y in tips:
        f.ellipse(x, y - 1.5, 2.6)
    f.stroke([(17.5, 36.5), (44.5, 36.5)], 1.0)
    f.rounded(18.5, 38.5, 43.5, 42.5, 1.8)
    base(f, 12, 50)


def king(f):
    # Cross first so the crown overlaps its foot.
    f.rounded(29, 6.0, 33, 17.0, 0.6)
    f.rounded(25, 8.4, 37, 12.0, 0.6)
    f.ellipse(31, 18.6, 3.0, 2.3)
    body = mirror(path(
        (31, 23),
        ((27, 18.5), (19, 16.5), (14, 19.5)),   # left arch
        ((9.5, 23), (10, 28.5), (13, 32)),
        ((16, 34.5), (18.5, 38), (19.5, 41)),
    ))
    f.poly(body)
    f.stroke(path((31, 23.5), ((30.5, 29), (31, 33), (31, 37))), 1.0)
    f.stroke([(17.0, 36.8), (45.0, 36.8)], 1.0)
    f.rounded(18.5, 38.5, 43.5, 42.5, 1.8)
    base(f, 12, 50)


FIGURES = [("Pawn", pawn), ("Knight", knight), ("Bishop", bishop),
           ("Rook", rook), ("Queen", queen), ("King", king)]


def draw_figure(fn, colours, size=SQUARE, edge_w=EDGE_W):
    f = Figure(colours, size, edge_w)
    fn(f)
    return f.result()


# ---------------------------------------------------------------- board

def wood(x, y, along_x):
    """Deterministic wood-grain tone around FRAME; grain follows the board edge."""
    a, b = (x, y) if along_x else (y, x)
    ring = math.sin(b * 0.9 + 2.2 * math.sin(a * 0.021 + b * 0.05) + 0.6 * math.sin(a * 0.13))
    fine = math.sin(b * 3.1 + a * 0.04)
    k = 0.09 * ring + 0.03 * fine
    return tuple(max(0, min(255, round(c * (1 + k)))) for c in FRAME)


def make_board():
    im = Image.new("RGB", (BOARD_SIZE, BOARD_SIZE))
    px = im.load()
    grid_end = GRID_LEFT + 8 * SQUARE          # first pixel after the grid (514)
    for y in range(BOARD_SIZE):
        for x in range(BOARD_SIZE):
            # Which frame strip a pixel belongs to: mitred at the corners.
            d_left, d_right = GRID_LEFT - x, x - (grid_end - 1)
            d_top, d_bottom = GRID_LEFT - y, y - (grid_end - 1)
            horiz = max(d_top, d_bottom) >= max(d_left, d_right)
            px[x, y] = wood(x, y, horiz)
    d = ImageDraw.Draw(im)
    # A dark hairline just outside the squares to seat the grid in the frame.
    d.rectangle([GRID_LEFT - 1, GRID_LEFT - 1, grid_end, grid_end], outline=FRAME_EDGE)
    d.rectangle([0, 0, BOARD_SIZE - 1, BOARD_SIZE - 1], outline=FRAME_EDGE)
    for r in range(8):
        for c in range(8):
            x0, y0 = GRID_LEFT + c * SQUARE, GRID_LEFT + r * SQUARE
            d.rectangle([x0, y0, x0 + SQUARE - 1, y0 + SQUARE - 1], fill=LIGHT if (r + c) % 2 == 0 else DARK)
    return im


# ---------------------------------------------------------------- icon

def icon_picture():
    """32x32 RGBA: a 4x4 board with rounded corners and a white knight on it."""
    n = 32 * SS
    im = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    rounded_rectangle(d, (0, 0, n - 1, n - 1), 4 * SS, fill=FRAME + (255,))
    for r in range(4):
        for c in range(4):
            x0, y0 = (2 + c * 7) * SS, (2 + r * 7) * SS
            d.rectangle([x0, y0, x0 + 7 * SS - 1, y0 + 7 * SS - 1], fill=(LIGHT if (r + c) % 2 == 0 else DARK) + (255,))
    im = im.resize((32, 32), Image.Resampling.BOX)
    # Drawn with a heavier outline so it survives the shrink to 26 px.
    knight_im = draw_figure(knight, WHITE_SET, 62, 3.0).resize((26, 26), Image.Resampling.LANCZOS)
    im.alpha_composite(knight_im, (3, 3))
    return im


def ico_image(rgba, bpp):
    """One classic icon image: BITMAPINFOHEADER, palette, XOR bitmap, AND mask."""
    w, h = rgba.size
    colours = 1 << bpp
    opaque = [rgba.getpixel((x, y))[3] >= 128 for y in range(h) for x in range(w)]
    rgb = Image.new("RGB", (w, h), (0, 0, 0))
    rgb.paste(rgba.convert("RGB"), (0, 0), rgba.getchannel("A").point(lambda a: 255 if a >= 128 else 0))
    # Index 0 is reserved for black, used by transparent pixels.
    q = rgb.quantize(colors=colours - 1, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    pal = q.getpalette()[:3 * (colours - 1)]
    pal += [0] * (3 * (colours - 1) - len(pal))
    palette = [(0, 0, 0)] + [tuple(pal[i:i + 3]) for i in range(0, len(pal), 3)]
    idx = [(q.getpixel((x, y)) + 1) if opaque[y * w + x] else 0 for y in range(h) for x in range(w)]

    def rows(bits_per, values):
        out = b""
        for y in reversed(range(h)):                   # bottom-up
            acc, nbits, row = 0, 0, bytearray()
            for x in range(w):
                acc = (acc << bits_per) | values(x, y)
                nbits += bits_per
                if nbits == 8:
                    row.append(acc)
                    acc, nbits = 0, 0
            while len(row) % 4:
                row.append(0)
            out += bytes(row)
        return out

    xor = rows(bpp, lambda x, y: idx[y * w + x])
    and_mask = rows(1, lambda x, y: 0 if opaque[y * w + x] else 1)
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, bpp, 0, len(xor) + len(and_mask), 0, 0, colours, 0)
    pal_bytes = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return header + pal_bytes + xor + and_mask


def make_icon(rgba):
    images = [(4, ico_image(rgba, 4)), (8, ico_image(rgba, 8))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for bpp, data in images:
        colour_count = (1 << bpp) if bpp < 8 else 0    # 0 means 256 in an icon directory
        out += struct.pack("<BBBBHHII", 32, 32, colour_count, 0, 1, bpp, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


# ---------------------------------------------------------------- main

def save_figures(folder, size=SQUARE):
    """The twelve figures as the program loads them: "Pawn.png" is the black
    pawn, "Pawn White.png" the white one."""
    os.makedirs(folder, exist_ok=True)
    for name, fn in FIGURES:
        for suffix, colours in (("", BLACK_SET), (" White", WHITE_SET)):
            draw_figure(fn, colours, size).save(os.path.join(folder, name + suffix + ".png"), "PNG",
                                                optimize=False, compress_level=9)


def save_shipped(root):
    assets = os.path.join(root, "assets")
    resources = os.path.join(root, "resources")
    os.makedirs(assets, exist_ok=True)
    os.makedirs(resources, exist_ok=True)

    # 32 bits per pixel, the off-screen bitmap's own format: GDI+ then copies
    # the board as it is, where a 24-bit one is converted in every paint.
    make_board().convert("RGBA").save(os.path.join(assets, "ChessBoard2.bmp"), "BMP")
    save_figures(assets)
    with open(os.path.join(resources, "quendril.ico"), "wb") as fh:
        fh.write(make_icon(icon_picture()))


def save_board24(folder):
    """The shipped board's pixels as most painting programs save a picture
    without transparency: 24 bits per pixel."""
    os.makedirs(folder, exist_ok=True)
    make_board().save(os.path.join(folder, "ChessBoard2.bmp"), "BMP")


def save_resized(folder, size):
    """The shipped figures as a person who wants larger pieces makes them
    from the committed files: each opened, made RGBA and resized by Pillow's
    Lanczos filter, which keeps the 62-px figures' own pixels, unlike a
    figure drawn afresh at that size."""
    assets = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "assets")
    os.makedirs(folder, exist_ok=True)
    for name, _ in FIGURES:
        for suffix in ("", " White"):
            file = name + suffix + ".png"
            with Image.open(os.path.join(assets, file)) as shipped:
                resized = shipped.convert("RGBA").resize((size, size), Image.LANCZOS)
            resized.save(os.path.join(folder, file), "PNG")


def main():
    parser = argparse.ArgumentParser(description="Draws Quendril's pictures.")
    parser.add_argument("root", nargs="?",
                        default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help="where assets/ and resources/ are written (default: the repository root)")
    parser.add_argument("--figures", nargs=2, metavar=("SIZE", "FOLDER"),
                        help="write only the twelve figures, drawn at SIZE x SIZE pixels, into FOLDER")
    parser.add_argument("--board24", metavar="FOLDER",
                        help="write only the board, as a 24-bit BMP, into FOLDER")
    parser.add_argument("--resized", nargs=2, metavar=("SIZE", "FOLDER"),
                        help="write only the shipped figures, resized to SIZE x SIZE pixels, into FOLDER")
    args = parser.parse_args()
    if args.board24 is not None:
        save_board24(args.board24)
        return
    if args.figures is None and args.resized is None:
        save_shipped(args.root)
        return
    size, folder = args.figures if args.figures is not None else args.resized
    if not size.isdigit() or int(size) < 1:
        parser.error("SIZE must be a whole number of pixels, at least 1")
    if args.resized is not None:
        save_resized(folder, int(size))
        return
    save_figures(folder, int(size))


if __name__ == "__main__":
    main()
