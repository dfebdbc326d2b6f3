# Draws the beam detail pictures (special-end diagrams, hook kinds) into one PNG with its imageset:
#   generate_beam_detail_imageset.py resource/CEGUIdatafiles/imagesets/beamdetail.png \
#       resource/CEGUIdatafiles/imagesets/beamdetail.imageset
import math, struct, sys, zlib

class Canvas:
    def __init__(s, w, h):
        s.w, s.h = w, h
        s.px = [[(0, 0, 0, 0)] * w for _ in range(h)]
    def dot(s, x, y, c, r=1):
        for yy in range(int(y - r + 0.5), int(y + r + 0.5) + 1):
            for xx in range(int(x - r + 0.5), int(x + r + 0.5) + 1):
                if 0 <= xx < s.w and 0 <= yy < s.h and (xx - x) ** 2 + (yy - y) ** 2 <= r * r + 0.25:
                    s.px[yy][xx] = c
    def line(s, x0, y0, x1, y1, c, width=1.0, dash=None):
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(n + 1):
            t = i / n
            if dash and int(t * math.hypot(x1 - x0, y1 - y0) / dash) % 2:
                continue
            s.dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, c, width / 2)
    def poly(s, pts, c, width=1.0, closed=False, dash=None):
        for a, b in zip(pts, pts[1:] + (pts[:1] if closed else [])):
            s.line(a[0], a[1], b[0], b[1], c, width, dash)
    def fill(s, x0, y0, x1, y1, c):
        for y in range(max(0, int(y0)), min(s.h, int(y1))):
            for x in range(max(0, int(x0)), min(s.w, int(x1))):
                s.px[y][x] = c
    def blit(s, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                s.px[oy + y][ox + x] = other.px[y][x]
    def png(s, path):
        raw = b"".join(b"\0" + b"".join(struct.pack("4B", *p) for p in row) for row in s.px)
        def chunk(t, d):
            return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
        data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", s.w, s.h, 8, 6, 0, 0, 0))
        data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        open(path, "wb").write(data)

PAPER = (255, 255, 255, 255)
CONCRETE = (90, 90, 90, 255)
BAR = (200, 30, 30, 255)
SECOND = (20, 110, 200, 255)
PLATE = (40, 40, 40, 255)
DIM = (0, 140, 70, 255)
W, H = 288, 96

def frame():
    c = Canvas(W, H)
    c.fill(0, 0, W, H, PAPER)
    return c

def dapped(c):
    # Elevation of a dapped beam end: the body on the left, the nib (upper part) reaching right.
    body = [(8, 14), (200, 14), (200, 50), (150, 50), (150, 84), (8, 84)]
    c.poly(body, CONCRETE, 2, closed=True)
    # The support below the nib.
    c.poly([(206, 56), (280, 56), (280, 90), (206, 90)], CONCRETE, 1, closed=True, dash=4)

def arrow_dim(c, x0, x1, y):
    c.line(x0, y, x1, y, DIM, 1)
    for x, d in ((x0, 1), (x1, -1)):
        c.line(x, y, x + 4 * d, y - 3, DIM, 1)
        c.line(x, y, x + 4 * d, y + 3, DIM, 1)
        c.line(x, y - 5, x, y + 5, DIM, 1)

def hoop_picture():
    c = frame()
    dapped(c)
    for x in (160, 172, 184, 196 - 4):           # end hoops in the nib
        c.poly([(x, 18), (x, 46)], BAR, 2)
    for x in (112, 124, 136):                    # lower hoops beside the nib
        c.poly([(x, 18), (x, 80)], SECOND, 2)
    arrow_dim(c, 160, 172, 8)
    arrow_dim(c, 112, 124, 91)
    return c

def u_picture():
    c = frame()
    dapped(c)
    # U bars lying in the nib, open towards the body; the lower U in the body below.
    c.poly([(90, 22), (192, 22), (192, 42), (90, 42)], BAR, 2)
    c.poly([(60, 58), (142, 58), (142, 76), (60, 76)], SECOND, 2)
    arrow_dim(c, 90, 192, 8)
    return c

def hang_picture():
    c = frame()
    dapped(c)
    # Inclined hanging bars from the nib down into the body, the centre bar and the mesh.
    c.poly([(190, 20), (150, 20), (110, 78), (40, 78)], BAR, 2)
    c.poly([(190, 28), (158, 28), (122, 78)], BAR, 2)
    c.line(30, 66, 146, 66, SECOND, 2)
    for x in (60, 80, 100, 120, 140):
        c.line(x, 54, x, 80, (120, 120, 120, 255), 1)
    c.line(56, 60, 146, 60, (120, 120, 120, 255), 1)
    return c

def plate_picture():
    c = frame()
    dapped(c)
    c.fill(152, 50, 200, 54, PLATE)              # plate 1 under the nib
    c.fill(206, 52, 280, 56, PLATE)              # plate 2 on the support
    c.fill(146, 52, 150, 84, PLATE)              # plate 3 on the body's end face
    arrow_dim(c, 150, 200, 92)
    return c

HW, HH = 48, 20

def hook(kind):
    c = Canvas(HW, HH)
    y = 12
    if kind == 1:
        c.line(4, y, 44, y, BAR, 2)
    elif kind == 4:
        c.line(4, y, 40, y, BAR, 2)
        c.line(40, y, 44, y - 4, BAR, 2)
        c.line(44, y - 4, 36, y - 9, BAR, 2)
    elif kind == 3:
        c.line(4, y, 42, y, BAR, 2)
        c.line(42, y, 42, 2, BAR, 2)
    elif kind == 6:
        c.line(4, 6, 42, 6, BAR, 2)
        c.line(42, 6, 42, 18, BAR, 2)
    elif kind == 8:
        c.line(4, 16, 26, 16, BAR, 2)
        c.line(26, 16, 34, 4, BAR, 2)
        c.line(34, 4, 46, 4, BAR, 2)
    elif kind == 256:
        c.line(44, 2, 44, 18, CONCRETE, 2)
        c.line(38, 2, 38, 18, DIM, 1, dash=2)
        c.line(4, y - 2, 36, y - 2, BAR, 2)
    return c

out_png, out_set = sys.argv[1], sys.argv[2]
pictures = [("SpecialEndHoop", hoop_picture()), ("SpecialEndU", u_picture()), ("SpecialEndHang", hang_picture()),
            ("SpecialEndPlate", plate_picture())]
hooks = [("Hook%d" % k, hook(k)) for k in (1, 4, 3, 6, 8, 256)]
sheet = Canvas(W + 2 + HW + 2, max(len(pictures) * (H + 2), len(hooks) * (HH + 2)))
entries = []
for i, (name, p) in enumerate(pictures):
    sheet.blit(p, 0, i * (H + 2))
    entries.append((name, 0, i * (H + 2), W, H))
for i, (name, p) in enumerate(hooks):
    sheet.blit(p, W + 2, i * (HH + 2))
    entries.append((name, W + 2, i * (HH + 2), HW, HH))
sheet.png(out_png)
with open(out_set, "w") as f:
    f.write('<?xml version="1.0" ?>\n')
    f.write('<Imageset version="2" name="beamdetail" imagefile="beamdetail.png" nativeHorzRes="1280" '
            'nativeVertRes="720" autoScaled="disabled">\n')
    for name, x, y, w, h in entries:
        f.write('\t<Image name="%s" xPos="%d" yPos="%d" width="%d" height="%d" />\n' % (name, x, y, w, h))
    f.write('</Imageset>\n')
