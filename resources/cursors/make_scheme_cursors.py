#!/usr/bin/env python3
"""Draws the create cursors of the bus bar and the fittings (32 x 32 PNG
images in the style of make_cursors.py: the creation cross with the class's
sign at the lower right). Run it in this folder to make the images again."""

from make_cursors import Image, cross


def bus_bar(img):
    img.rect(16, 21, 30, 23)
    for x in (18, 23, 28):
        img.line(x, 18, x, 20)
        img.line(x, 24, x, 26)


def earth(img, x, y):
    img.line(x - 4, y, x + 4, y)
    img.line(x - 2, y + 2, x + 2, y + 2)
    img.line(x - 1, y + 4, x + 1, y + 4)


def earthing_switch(img):
    img.line(23, 16, 23, 18)
    img.line(21, 18, 25, 18)
    img.line(19, 19, 23, 24)
    earth(img, 23, 25)


def arrester(img):
    img.line(23, 15, 23, 17)
    img.rect(20, 17, 26, 23)
    img.line(23, 18, 23, 22)
    earth(img, 23, 25)


def make(name, sign):
    img = Image()
    cross(img)
    sign(img)
    img.halo()
    with open(name + ".png", "wb") as f:
        f.write(img.png())


def main():
    make("TVxShina", bus_bar)
    make("TVxArmaturaZeml", earthing_switch)
    make("TVxArmaturaRazr", arrester)


if __name__ == "__main__":
    main()
