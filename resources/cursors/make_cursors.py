#!/usr/bin/env python3
"""Draws the 18 editor cursors as 32 x 32 PNG images (black figures with a
white border on a transparent background). Run it in this folder to make the
images again; the hot spots are in vector/paint_utils.cpp."""

import struct
import zlib

SIZE = 32
CLEAR, BLACK, WHITE = 0, 1, 2


class Image:
    def __init__(self):
        self.px = [[CLEAR] * SIZE for _ in range(SIZE)]

    def set(self, x, y, c=BLACK):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c=BLACK):
        dx, dy = abs(x1 - x0), abs(y1 - y0)
        sx, sy = (1 if x1 > x0 else -1), (1 if y1 > y0 else -1)
        err = dx - dy
        while True:
            self.set(x0, y0, c)
            if (x0, y0) == (x1, y1):
                break
            e2 = 2 * err
            if e2 > -dy:
                err -= dy
                x0 += sx
            if e2 < dx:
                err += dx
                y0 += sy

    def poly(self, pts, c=BLACK, closed=False):
        for a, b in zip(pts, pts[1:] + (pts[:1] if closed else [])):
            self.line(*a, *b, c)

    def fill_polygon(self, pts, c):
        for y in range(SIZE):
            xs = []
            for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
                if (y0 <= y < y1) or (y1 <= y < y0):
                    xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(a + 0.5), int(b + 0.5)):
                    self.set(x, y, c)

    def rect(self, l, t, r, b, c=BLACK):
        self.poly([(l, t), (r, t), (r, b), (l, b)], c, closed=True)

    def ellipse(self, cx, cy, rx, ry, c=BLACK):
        import math
        for i in range(256):
            a = 2 * math.pi * i / 256
            self.set(round(cx + rx * math.cos(a)), round(cy + ry * math.sin(a)), c)

    def halo(self):
        """A white border around every black pixel, so the cursor shows on dark drawings."""
        add = []
        for y in range(SIZE):
            for x in range(SIZE):
                if self.px[y][x] != CLEAR:
                    continue
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        xx, yy = x + dx, y + dy
                        if 0 <= xx < SIZE and 0 <= yy < SIZE and self.px[yy][xx] == BLACK:
                            add.append((x, y))
        for x, y in add:
            self.px[y][x] = WHITE

    def png(self):
        rgba = {CLEAR: b"\0\0\0\0", BLACK: b"\0\0\0\xff", WHITE: b"\xff\xff\xff\xff"}
        raw = b"".join(b"\0" + b"".join(rgba[c] for c in row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def arrow(img):
    """The selection arrow with its point at (1, 1): white inside, black outline."""
    outline = [(1, 1), (1, 17), (5, 13), (8, 20), (10, 19), (7, 12), (12, 12)]
    img.fill_polygon(outline, WHITE)
    img.poly(outline, BLACK, closed=True)


def cross(img):
    """A thin cross with its centre at (8, 8)."""
    img.line(8, 0, 8, 5)
    img.line(8, 11, 8, 16)
    img.line(0, 8, 5, 8)
    img.line(11, 8, 16, 8)
    img.set(8, 8)


def magnifier(img, plus):
    img.ellipse(11, 11, 7, 7)
    img.ellipse(11, 11, 8, 8)
    img.line(7, 11, 15, 11)
    if plus:
        img.line(11, 7, 11, 15)
    for d in range(3):
        img.line(17 + d, 18, 26 + d, 27)
        img.line(18, 17 + d, 27, 26 + d)


def hand(img, closed):
    """An open hand (pan) or a fist (panning), white inside, hot spot at (15, 15)."""
    if closed:
        img.fill_polygon([(9, 13), (23, 13), (23, 25), (9, 25)], WHITE)
        for x in (10, 13, 16, 19):
            img.fill_polygon([(x, 9), (x + 4, 9), (x + 4, 13), (x, 13)], WHITE)
            img.rect(x, 9, x + 3, 13)
        img.rect(9, 13, 22, 24)
        img.poly([(9, 15), (6, 13), (5, 16), (9, 20)])
    else:
        img.fill_polygon([(10, 14), (22, 14), (22, 26), (10, 26)], WHITE)
        for x in (11, 14, 17, 20):
            img.fill_polygon([(x, 5), (x + 3, 5), (x + 3, 14), (x, 14)], WHITE)
            img.rect(x, 5, x + 2, 14)
        img.rect(10, 14, 21, 25)
        img.poly([(10, 17), (5, 12), (4, 14), (10, 20)])


def badge(img, kind):
    """A small sign beside the arrow or the cross (lower right)."""
    if kind == "box":
        img.rect(19, 20, 27, 27)
    elif kind == "plus":
        img.line(19, 23, 27, 23)
        img.line(23, 19, 23, 27)
        img.line(19, 24, 27, 24)
        img.line(24, 19, 24, 27)
    elif kind == "minus":
        img.line(19, 23, 27, 23)
        img.line(19, 24, 27, 24)
    elif kind == "close":
        img.ellipse(23, 23, 4, 4)
        img.set(23, 23)
    elif kind == "move":
        img.line(23, 17, 23, 29)
        img.line(17, 23, 29, 23)
        for x, y, dx, dy in ((23, 17, 1, 1), (23, 29, 1, -1), (17, 23, 1, 1), (29, 23, -1, 1)):
            if x == 23:  # up and down heads
                img.line(x - 2, y + 2 * dy, x, y)
                img.line(x + 2, y + 2 * dy, x, y)
            else:  # left and right heads
                img.line(x + 2 * dx, y - 2, x, y)
                img.line(x + 2 * dx, y + 2, x, y)
    elif kind == "curve":
        img.poly([(17, 28), (18, 25), (20, 22), (23, 21), (26, 22), (28, 25), (29, 28)])
    elif kind == "line":
        img.line(17, 28, 29, 19)
        img.rect(16, 27, 18, 29)
        img.rect(28, 18, 30, 20)
    elif kind == "rect":
        img.rect(18, 18, 29, 27)
    elif kind == "ellipse":
        img.ellipse(23, 23, 6, 4)
    elif kind == "text":
        img.poly([(18, 29), (23, 17), (28, 29)])
        img.line(20, 25, 26, 25)
    elif kind == "picture":
        img.rect(17, 18, 30, 28)
        img.poly([(18, 27), (22, 22), (25, 25), (27, 23), (29, 27)])
        img.rect(25, 20, 26, 21)
    elif kind == "poly":
        img.poly([(17, 28), (20, 19), (25, 25), (29, 17)])
    elif kind == "contpoly":
        img.poly([(17, 28), (20, 21), (25, 25)])
        img.rect(24, 24, 26, 26)
        img.line(26, 24, 29, 20)
        img.set(29, 18)
        img.set(30, 17)


def make(name, base, sign=None):
    img = Image()
    if base == "arrow":
        arrow(img)
    elif base == "cross":
        cross(img)
    if sign:
        badge(img, sign)
    img.halo()
    with open(name + ".png", "wb") as f:
        f.write(img.png())


def main():
    make("SHAPE_CUR", "arrow", "box")
    make("SHAPE_ADD_CUR", "arrow", "plus")
    make("SHAPE_DEL_CUR", "arrow", "minus")
    make("SHAPE_CLOSE_CUR", "arrow", "close")
    make("SHAPE_MOVE_CUR", "arrow", "move")
    make("SHAPE_MOVE_CURVE_CUR", "arrow", "curve")
    make("SHAPE_MOVE_LINE_CUR", "arrow", "line")
    make("CREATE_CTRL_CUR", "cross")
    make("CREATE_RECT_CUR", "cross", "rect")
    make("CREATE_ELLIPSE_CUR", "cross", "ellipse")
    make("CREATE_TEXT_CUR", "cross", "text")
    make("CREATE_PIC_CUR", "cross", "picture")
    make("CREATE_POLY_CUR", "cross", "poly")
    make("CONT_POLY_CUR", "cross", "contpoly")
    for name, plus in (("ZOOM_IN_CUR", True), ("ZOOM_OUT_CUR", False)):
        img = Image()
        magnifier(img, plus)
        img.halo()
        with open(name + ".png", "wb") as f:
            f.write(img.png())
    for name, closed in (("PAN_CUR", False), ("PANNING_CUR", True)):
        img = Image()
        hand(img, closed)
        img.halo()
        with open(name + ".png", "wb") as f:
            f.write(img.png())


if __name__ == "__main__":
    main()
