#!/usr/bin/python3
"""Draws the pictures of the "centre", "Icon" and "toolbar" imagesets and writes each atlas as a
PNG with its .imageset beside it.

Usage: draw_gui_pictures.py OUTPUT_FOLDER

The pictures are simple line drawings; run again after changing one and commit the results.
"""
import math
import os
import sys

from PIL import Image, ImageDraw

INK = (40, 44, 52, 255)
BLUE = (10, 122, 234, 255)
RED = (206, 32, 32, 255)
WHITE = (255, 255, 255, 255)
GREY = (118, 124, 134, 255)


def arrow_cursor(d, w, h):
    pts = [(1, 1), (1, 17), (5, 13), (8, 20), (11, 19), (8, 12), (13, 12)]
    d.polygon(pts, fill=WHITE, outline=(0, 0, 0, 255))


def null_cursor(d, w, h):
    pass


def white(d, w, h):
    d.rectangle([0, 0, w - 1, h - 1], fill=WHITE)


def exit_cross(d, w, h):
    d.line([3, 3, w - 4, h - 4], fill=INK, width=2)
    d.line([3, h - 4, w - 4, 3], fill=INK, width=2)


def check_box(d, w, h):
    d.rectangle([1, 1, w - 2, h - 2], fill=WHITE, outline=GREY)


def check_tick(d, w, h):
    check_box(d, w, h)
    d.line([(3, h // 2), (w // 2 - 1, h - 4), (w - 4, 3)], fill=BLUE, width=2)


def check_circle(d, w, h):
    d.ellipse([1, 1, w - 2, h - 2], fill=WHITE, outline=GREY)


def check_point(d, w, h):
    check_circle(d, w, h)
    d.ellipse([4, 4, w - 5, h - 5], fill=BLUE)


def check_full(d, w, h):
    d.ellipse([1, 1, w - 2, h - 2], fill=BLUE, outline=BLUE)


def tri_down(d, w, h):
    d.polygon([(1, 2), (w - 2, 2), (w // 2, h - 2)], fill=INK)


def tri_right(d, w, h):
    d.polygon([(2, 1), (w - 2, h // 2), (2, h - 2)], fill=INK)


def tri_up(d, w, h):
    d.polygon([(0, h - 1), (w - 1, h - 1), (w // 2, 0)], fill=INK)


def tri_down_small(d, w, h):
    d.polygon([(0, 0), (w - 1, 0), (w // 2, h - 1)], fill=INK)


def layers(d, w, h):
    for i, colour in enumerate([GREY, BLUE]):
        y = 3 + i * 5
        d.polygon([(1, y + 3), (w // 2, y), (w - 2, y + 3), (w // 2, y + 6)], fill=colour)


def toolbar_bk(d, w, h):
    for y in range(h):
        v = 246 - int(16 * y / max(h - 1, 1))
        d.line([0, y, w - 1, y], fill=(v, v, v + 2 if v < 253 else v, 255))


def key_cap(text):
    def draw(d, w, h):
        d.rounded_rectangle([0, 0, w - 1, h - 1], radius=3, fill=(230, 236, 246, 255), outline=BLUE)
        d.text((4, 2), text, fill=INK)
    return draw


def magnifier(d, w, h):
    r = w * 0.3
    c = w * 0.4
    d.ellipse([c - r, c - r, c + r, c + r], outline=INK, width=2)
    d.line([c + r * 0.7, c + r * 0.7, w - 2, h - 2], fill=INK, width=3)


def zoom_cursor(d, w, h):
    magnifier(d, w, h)
    c = w * 0.4
    d.line([c - 4, c, c + 4, c], fill=INK, width=2)
    d.line([c, c - 4, c, c + 4], fill=INK, width=2)


def circular_arrow(d, w, h):
    # An open ring running clockwise (PIL's angles grow clockwise from 3 o'clock), with an
    # arrowhead at its end pointing on along the ring.
    inset = max(2, w // 8)
    d.arc([inset, inset, w - 1 - inset, h - 1 - inset], start=60, end=350, fill=INK, width=2)
    cx, cy = (w - 1) / 2, (h - 1) / 2
    r = (w - 1 - 2 * inset) / 2
    a = math.radians(350)
    tip_base = (cx + r * math.cos(a), cy + r * math.sin(a))
    tangent = (-math.sin(a), math.cos(a))
    normal = (math.cos(a), math.sin(a))
    size = max(3.0, w / 5)
    tip = (tip_base[0] + tangent[0] * size, tip_base[1] + tangent[1] * size)
    left = (tip_base[0] + normal[0] * size * 0.8, tip_base[1] + normal[1] * size * 0.8)
    right = (tip_base[0] - normal[0] * size * 0.8, tip_base[1] - normal[1] * size * 0.8)
    d.polygon([tip, left, right], fill=INK)


def pan_cross(d, w, h):
    cx, cy = w // 2, h // 2
    d.line([4, cy, w - 5, cy], fill=INK, width=2)
    d.line([cx, 4, cx, h - 5], fill=INK, width=2)
    for pts in ([(cx, 1), (cx - 4, 6), (cx + 4, 6)], [(cx, h - 2), (cx - 4, h - 7), (cx + 4, h - 7)],
                [(1, cy), (6, cy - 4), (6, cy + 4)], [(w - 2, cy), (w - 7, cy - 4), (w - 7, cy + 4)]):
        d.polygon(pts, fill=INK)


def plus(d, w, h):
    d.line([3, h // 2, w - 4, h // 2], fill=BLUE, width=2)
    d.line([w // 2, 3, w // 2, h - 4], fill=BLUE, width=2)


def minus(d, w, h):
    d.line([3, h // 2, w - 4, h // 2], fill=RED, width=2)


def format_lines(d, w, h):
    for i, length in enumerate([w - 4, w - 8, w - 4, w - 10]):
        y = 3 + i * 3
        d.line([2, y, 2 + length, y], fill=INK, width=1)


def padlock(closed, big):
    # A body in the lower half and a shackle of three strokes; an open lock lifts the shackle
    # and leaves its right leg short.
    def draw(d, w, h):
        body_top = h // 2
        d.rectangle([1, body_top, w - 2, h - 1], fill=BLUE if big else GREY)
        left, right = 3, w - 4
        lift = 0 if closed else 2
        top = 1 if closed else 0
        d.line([left, body_top - 1 - lift, left, top + 1], fill=INK, width=1)
        d.line([left, top, right, top], fill=INK, width=1)
        d.line([right, top + 1, right, (body_top - 1) if closed else (top + 3)], fill=INK, width=1)
        d.point((w // 2, body_top + (h - body_top) // 2), fill=WHITE)
    return draw


# Pictures drawn stretched: their outer texels are left out of the image, so that filtering never
# blends in the transparent gap around them.
STRETCHED = {"ToolBarBK"}

ATLASES = {
    "centre": [
        ("White", 8, 8, white),
        ("MouseArrow", 16, 22, arrow_cursor),
        ("nullMouseArrow", 2, 2, null_cursor),
        ("Exit", 16, 16, exit_cross),
        ("Checkbox_box", 14, 14, check_box),
        ("Checkbox_check", 14, 14, check_tick),
        ("Checkbox_circle", 14, 14, check_circle),
        ("Checkbox_point", 14, 14, check_point),
        ("Checkbox_full", 14, 14, check_full),
        ("List_opened", 12, 12, tri_down),
        ("List_closed", 12, 12, tri_right),
        ("SmallUpArrow", 9, 6, tri_up),
        ("SmallDownArrow", 9, 6, tri_down_small),
        ("stage_layer", 16, 16, layers),
        ("ToolBarBK", 16, 22, toolbar_bk),
    ],
    "Icon": [
        ("alt_pressed", 28, 16, key_cap("Alt")),
        ("ctrl_pressed", 28, 16, key_cap("Ctrl")),
        ("mouseIcon_zoom", 24, 24, zoom_cursor),
        ("mouseIcon_rotate", 24, 24, circular_arrow),
        ("mouseIcon_pan", 24, 24, pan_cross),
    ],
    "toolbar": [
        ("add", 16, 16, plus),
        ("remove", 16, 16, minus),
        ("referesh", 16, 16, circular_arrow),
        ("format", 16, 16, format_lines),
        ("magnifying", 16, 16, magnifier),
        ("lock_all_small", 12, 14, padlock(True, True)),
        ("unlock_all_small", 12, 14, padlock(False, True)),
        ("lock_one_small", 12, 14, padlock(True, False)),
        ("unlock_one_small", 12, 14, padlock(False, False)),
    ],
}


def build(name, pictures, folder):
    # One row of pictures with a 2-pixel gap, so that filtering never bleeds between them.
    width = sum(w + 2 for _, w, _, _ in pictures)
    height = max(h for _, _, h, _ in pictures) + 2
    atlas = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    lines = ['<?xml version="1.0" ?>',
             '<Imageset version="2" name="%s" imagefile="%s.png" nativeHorzRes="1280" '
             'nativeVertRes="720" autoScaled="disabled">' % (name, name)]
    x = 1
    for picture, w, h, draw in pictures:
        tile = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        draw(ImageDraw.Draw(tile), w, h)
        atlas.paste(tile, (x, 1))
        if picture == "White":
            # Fills stretch it: only its inner texels, so that filtering never reaches the gap.
            lines.append('\t<Image name="%s" xPos="%d" yPos="3" width="%d" height="%d" />' % (picture, x + 2, w - 4, h - 4))
            # One texel for one-pixel frame lines.
            lines.append('\t<Image name="WhitePixel" xPos="%d" yPos="4" width="1" height="1" />' % (x + 3))
        elif picture in STRETCHED:
            lines.append('\t<Image name="%s" xPos="%d" yPos="2" width="%d" height="%d" />' % (picture, x + 1, w - 2, h - 2))
        else:
            lines.append('\t<Image name="%s" xPos="%d" yPos="1" width="%d" height="%d" />' % (picture, x, w, h))
        x += w + 2
    lines.append("</Imageset>")
    atlas.save(os.path.join(folder, name + ".png"), optimize=True)
    with open(os.path.join(folder, name + ".imageset"), "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    for name, pictures in ATLASES.items():
        build(name, pictures, sys.argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main())
