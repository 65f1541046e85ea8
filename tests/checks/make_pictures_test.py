#!/usr/bin/python3
"""The picture generator's own rasterizing: its polygon scan and its rounded
rectangles fill what Pillow 9.4 filled, which drew the shipped figures (those
checks run where Pillow 9.4 is, as on Debian 12; elsewhere there is nothing to
compare with), and no figure is drawn with the Pillow fills that changed after
9.4, whatever Pillow is installed.

    /usr/bin/python3 tests/checks/make_pictures_test.py
"""

import os
import random
import sys
import unittest
from unittest import mock

import PIL
from PIL import Image, ImageDraw

sys.dont_write_bytecode = True      # nothing of the run lands in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                                "tools"))
import make_pictures as mp          # noqa: E402

CANVAS = (120, 90)
PILLOW_94 = PIL.__version__.split(".")[:2] == ["9", "4"]
ONLY_ON_94 = unittest.skipUnless(PILLOW_94, "compares with Pillow 9.4, and this is Pillow " + PIL.__version__)


def scanned(points):
    """The generator's fill of a polygon, as a whole canvas."""
    im = Image.new("L", CANVAS, 0)
    shape = mp.span_mask(mp.polygon_spans(points, CANVAS))
    if shape is not None:
        im.paste(shape[1], shape[0][:2])
    return im.tobytes()


def pillow_polygon(points):
    im = Image.new("L", CANVAS, 0)
    ImageDraw.Draw(im).polygon(points, fill=255)
    return im.tobytes()


def random_polygons(kind, count, seed):
    """Polygons of 2 to 24 vertices, reaching 10 px past every canvas edge."""
    rng = random.Random(seed)
    w, h = CANVAS

    def vertex():
        if kind == "whole pixels":
            return rng.randint(-10, w + 10), rng.randint(-10, h + 10)
        if kind == "level runs":    # many level sides, some on whole rows
            return rng.uniform(-10, w + 10), rng.choice((5, 5.5, 20, 20.9, 40, 41, 60))
        return rng.uniform(-10, w + 10), rng.uniform(-10, h + 10)

    return [[vertex() for _ in range(rng.randint(2, 24))] for _ in range(count)]


# Shapes with something particular about them, named for what it is.
NAMED_POLYGONS = {
    "square on whole pixels": [(10, 10), (30, 10), (30, 20), (10, 20)],
    "triangle": [(60.4, 3.2), (100.7, 70.9), (15.1, 55.5)],
    "thinner than a pixel": [(10.2, 5), (10.6, 80), (10.9, 5.5)],
    "star crossing itself": [(60, 5), (75, 80), (20, 30), (100, 30), (45, 80)],
    "level sides going on the same way": [(10, 10), (20, 10), (30, 10), (40, 10), (40, 50), (10, 50)],
    "level sides turning back": [(10, 10), (40, 10), (25, 10), (60, 40), (5, 40)],
    "mostly off the canvas": [(-40, -30), (200, -20), (190, 150), (60, 45), (-50, 120)],
    "entirely below the canvas": [(10, 100), (50, 100), (30, 140)],
    "two points": [(10.5, 10.5), (70.2, 60.8)],
    "one point repeated": [(33.3, 44.4), (33.3, 44.4), (33.3, 44.4)],
    "a figure's curve": [(1.8 * x, 1.5 * y) for x, y in
                         mp.mirror(mp.path((27.5, 10), ((26.5, 38), (22, 43), (18, 57.5))))],
}


class PolygonScan(unittest.TestCase):
    KINDS = ("whole pixels", "level runs", "fractional")

    def test_spans_lie_on_the_canvas_in_order(self):
        w, h = CANVAS
        for seed, kind in enumerate(self.KINDS):
            for points in random_polygons(kind, 300, seed):
                for y, x0, x1 in mp.polygon_spans(points, CANVAS):
                    self.assertTrue(0 <= y < h and 0 <= x0 <= x1 < w, (kind, points, (y, x0, x1)))

    def test_mask_covers_its_spans_and_nothing_else(self):
        spans = [(3, 5, 9), (4, 7, 7), (6, 2, 4)]
        (x0, y0, x1, y1), mask = mp.span_mask(spans)
        self.assertEqual((x0, y0, x1, y1), (2, 3, 10, 7))
        self.assertEqual(mask.size, (8, 4))
        expected = {(x, y) for y, a, b in spans for x in range(a, b + 1)}
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.assertEqual(mask.getpixel((x - x0, y - y0)), 255 if (x, y) in expected else 0, (x, y))
        self.assertIsNone(mp.span_mask([]))

    @ONLY_ON_94
    def test_named_shapes_fill_as_pillow_9_4(self):
        for name, points in NAMED_POLYGONS.items():
            with self.subTest(name):
                self.assertEqual(scanned(points), pillow_polygon(points))

    @ONLY_ON_94
    def test_random_shapes_fill_as_pillow_9_4(self):
        for seed, kind in enumerate(self.KINDS):
            for points in random_polygons(kind, 1500, 100 + seed):
                if scanned(points) != pillow_polygon(points):
                    self.fail("%s: %r" % (kind, points))


class RoundedRectangle(unittest.TestCase):
    @staticmethod
    def both(box, radius, **how):
        ours, theirs = Image.new("L", CANVAS, 0), Image.new("L", CANVAS, 0)
        mp.rounded_rectangle(ImageDraw.Draw(ours), box, radius, **how)
        ImageDraw.Draw(theirs).rounded_rectangle(box, radius=radius, **how)
        return ours.tobytes(), theirs.tobytes()

    @ONLY_ON_94
    def test_fills_and_outlines_as_pillow_9_4(self):
        rng = random.Random(7)
        for _ in range(2000):
            x0, y0 = rng.uniform(-5, 60), rng.uniform(-5, 40)
            box = (x0, y0, x0 + rng.uniform(2, 70), y0 + rng.uniform(2, 60))
            if rng.random() < 0.3:
                box = tuple(round(v) for v in box)
                if box[2] - box[0] < 2 or box[3] - box[1] < 2:
                    continue
            radius = rng.uniform(0.01, min(box[2] - box[0], box[3] - box[1]) / 2 - 0.001)
            how = (dict(fill=255) if rng.random() < 0.5
                   else dict(outline=255, width=rng.randint(1, 6)))
            ours, theirs = self.both(box, radius, **how)
            if ours != theirs:
                self.fail("%r, radius %r, %r" % (box, radius, how))

    def test_a_radius_that_leaves_a_side_no_straight_part_is_refused(self):
        draw = ImageDraw.Draw(Image.new("L", CANVAS, 0))
        for box, radius in (((10, 10, 50, 30), 0), ((10, 10, 50, 30), 10), ((10, 10, 30, 50), 12.5),
                            ((10.5, 10, 20, 60), 4.75)):
            with self.subTest(box=box, radius=radius), self.assertRaises(ValueError):
                mp.rounded_rectangle(draw, box, radius, fill=255)


class Figures(unittest.TestCase):
    def test_drawn_without_the_pillow_fills_that_changed_after_9_4(self):
        refused = AssertionError("a fill that Pillow 11.1 draws otherwise than 9.4")
        with mock.patch.object(ImageDraw.ImageDraw, "polygon", side_effect=refused), \
                mock.patch.object(ImageDraw.ImageDraw, "rounded_rectangle", side_effect=refused):
            for size in (mp.SQUARE, 37):        # 37 px: coordinates between pixels
                for name, fn in mp.FIGURES:
                    for colours in (mp.BLACK_SET, mp.WHITE_SET):
                        with self.subTest(name, size=size):
                            mp.draw_figure(fn, colours, size)
            mp.icon_picture()


if __name__ == "__main__":
    unittest.main(verbosity=2)
