#!/usr/bin/python3
"""Reads a drawing's texts the way a LibreCAD user with a Chinese stroke font sees them: LibreCAD's
dxf2pdf prints the drawing with a font folder of its own holding WenQuanYi Micro Hei as a LibreCAD
font (named like the drawing's Chinese text style, as LibreCAD itself ships it), poppler turns the
page into an image, and Tesseract (simplified Chinese) reads, one line at a time, the printed
place of every text that holds one of the words asked for (its place from ezdxf's boxes, inserts
expanded, mapped onto the page's ink). One "key<TAB>value" line each:
  skip    why the drawing was not read (a tool or font missing)
  page    the page image
  read    a word, then what Tesseract read at a text holding it (blanks removed)
  found   a word Tesseract read back at one of its texts
  absent  a word no text of the drawing holds
Arguments: the drawing, a work folder, the style name the font takes, the image's longer side in
pixels, then the words. With --librecad-font first, the font and LibreCAD's settings come from
scripts/librecad-font --configure run for a home folder of the work folder's, as a user of the
stock LibreCAD gets them (the font then restricted to the drawing's characters)."""
import os
import shutil
import subprocess
import sys

import ezdxf
from ezdxf import bbox, disassemble
from PIL import Image, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
TTF = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
TESSDATA = "/usr/share/tesseract-ocr/5/tessdata/chi_sim.traineddata"
NEEDED = {
    "/usr/bin/librecad": "LibreCAD (librecad)",
    "/usr/bin/pdftoppm": "poppler (poppler-utils)",
    "/usr/bin/tesseract": "Tesseract (tesseract-ocr)",
    TESSDATA: "Tesseract's simplified Chinese (tesseract-ocr-chi-sim)",
    TTF: "WenQuanYi Micro Hei (fonts-wqy-microhei)",
}


def run(argv, env=None):
    done = subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    if done.returncode != 0:
        sys.stdout.write("log\t%s exit %d: %s\n" % (argv[0], done.returncode,
                                                   done.stdout.decode("utf-8", "replace")[-2000:].replace("\n", " ")))
        sys.exit(1)


def missing():
    """What of the tools and fonts the reading needs is not installed, or None."""
    for path, what in NEEDED.items():
        if not os.path.exists(path):
            return what
    return None


def main():
    args = sys.argv[1:]
    by_tool = args[:1] == ["--librecad-font"]
    if by_tool:
        args = args[1:]
    drawing, work, style, pixels = args[:4]
    words = args[4:]
    what = missing()
    if what:
        print("skip\t%s is not installed" % what)
        return
    fonts = os.path.join(work, "fonts")
    home = os.path.join(work, "home")
    for d in (fonts, os.path.join(home, ".config", "LibreCAD")):
        os.makedirs(d, exist_ok=True)
    if by_tool:
        env = dict(os.environ, HOME=home)
        env.pop("XDG_DATA_HOME", None)
        run(["/usr/bin/python3", os.path.join(HERE, "..", "..", "scripts", "librecad-font"), "--configure",
             "--only-for", drawing], env)
    else:
        run(["/usr/bin/python3", os.path.join(HERE, "lff_font.py"), TTF, "0",
             os.path.join(fonts, style.lower() + ".lff"), drawing])
        # LibreCAD looks for fonts in its own folder and in the folders its settings name.
        with open(os.path.join(home, ".config", "LibreCAD", "LibreCAD.conf"), "w") as f:
            f.write("[Paths]\nFonts=%s\n" % fonts)
    page = print_page(drawing, work, home, pixels)
    print("page\t" + page + ".png")
    read_texts(drawing, page, work, words)


def print_page(drawing, work, home, pixels):
    """Prints the drawing with LibreCAD's dxf2pdf as the user of the home folder `home` would and
    turns the page into a grey image of `pixels` on its longer side; returns the page's path
    without ".pdf"/".png"."""
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, exist_ok=True)
    os.chmod(runtime, 0o700)
    name = os.path.splitext(os.path.basename(drawing))[0]
    env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime)
    env.pop("XDG_CONFIG_HOME", None)
    # dxf2pdf fits the drawing to its page (the drawing's paper limits, its longer side that of
    # A4, taking the drawing's proportions: a wide sheet or a plan fills the page instead of a strip
    # of an upright A4 one) and names the PDF after it, in the folder given.
    doc = ezdxf.readfile(drawing)
    ext = bbox.extents(doc.modelspace())
    w, h = ext.extmax.x - ext.extmin.x, ext.extmax.y - ext.extmin.y
    printed = os.path.join(work, name + ".dxf")
    if w > 0 and h > 0:
        doc.header["$PLIMMIN"] = (0.0, 0.0)
        doc.header["$PLIMMAX"] = (297.0, max(20.0, 297.0 * h / w)) if w >= h else (max(20.0, 297.0 * w / h), 297.0)
        doc.saveas(printed)
    elif os.path.abspath(drawing) != os.path.abspath(printed):
        shutil.copyfile(drawing, printed)
    run(["/usr/bin/librecad", "dxf2pdf", "-a", "-t", work, printed], env)
    page = os.path.join(work, name)
    run(["/usr/bin/pdftoppm", "-scale-to", pixels, "-gray", "-singlefile", "-png", page + ".pdf", page])
    return page


def texts_holding(doc, words):
    """(word, text entity) for every text of model space, inserts expanded, holding a word."""
    for e in disassemble.recursive_decompose(doc.modelspace()):
        kind = e.dxftype()
        if kind not in ("TEXT", "MTEXT"):
            continue
        text = "".join((e.dxf.text if kind == "TEXT" else e.plain_text()).split())
        for word in words:
            if word in text:
                yield word, e


def page_points(pdf):
    """The PDF's first page's longer side in points."""
    done = subprocess.run(["/usr/bin/pdfinfo", pdf], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=600)
    for line in done.stdout.decode("utf-8", "replace").splitlines():
        if line.startswith("Page size:"):
            w, h = line.split(":", 1)[1].split("pts")[0].split("x")
            return max(float(w), float(h))
    return 0.0


def nearest_inked_band(ink, x0, x1, y0, y1):
    """The band (y0, y1) itself when ink lies in it between x0 and x1, else shifted to the inked
    rows nearest to it within twice its height."""
    h = y1 - y0
    reach = int(2 * h) + 1
    top, below = max(0, int(y0) - reach), min(ink.height, int(y1) + reach + 1)
    if below <= top or x1 <= x0:
        return y0, y1
    rows = ink.crop((max(0, x0), top, min(ink.width, x1), below)).resize((1, below - top), Image.BOX).load()
    inked = [top + y for y in range(below - top) if rows[0, y] > 0]
    if not inked or any(y0 <= y <= y1 for y in inked):
        return y0, y1
    centre = (y0 + y1) / 2
    nearest = min(inked, key=lambda y: abs(y - centre))
    run = [y for y in inked if abs(y - nearest) <= h]
    shift = (min(run) + max(run)) / 2 - centre
    return y0 + shift, y1 + shift


def read_texts(drawing, page, work, words):
    doc = ezdxf.readfile(drawing)
    image = Image.open(page + ".png").convert("L")
    # The page image's resolution: a text printed small is rendered again, alone, from the PDF at
    # a resolution that gives it lines of 64 pixels.
    points = page_points(page + ".pdf")
    dpi = max(image.size) / (points / 72.0) if points > 0 else 0.0
    ink = image.point(lambda v: 255 if v < 160 else 0)
    # LibreCAD fitted the drawing's extents to the page: the page's ink spans them.
    ext = bbox.extents(doc.modelspace())
    # Lines drawn in light colours (a table's borders) count: anything short of white paper.
    left, top, right, bottom = image.point(lambda v: 255 if v < 250 else 0).getbbox()
    sx = (right - left) / (ext.extmax.x - ext.extmin.x)
    sy = (bottom - top) / (ext.extmax.y - ext.extmin.y)
    found, seen = set(), set()
    for n, (word, e) in enumerate(texts_holding(doc, words)):
        seen.add(word)
        if word in found:
            continue
        b = bbox.extents([e])
        if not b.has_data:
            continue
        y0 = bottom - (b.extmax.y - ext.extmin.y) * sy
        y1 = bottom - (b.extmin.y - ext.extmin.y) * sy
        h = y1 - y0
        if h < 4:
            continue
        x0 = int(left + (b.extmin.x - ext.extmin.x) * sx)
        x1 = int(left + (b.extmax.x - ext.extmin.x) * sx)
        # The page's ink spans the extents as LibreCAD measures them, not quite ezdxf's: on a wide
        # drawing a small text can land a line's height off its place. A band without ink moves to
        # the nearest inked line within twice its height.
        y0, y1 = nearest_inked_band(ink, x0, x1, y0, y1)
        # The line's band; across, the box (ezdxf measures Chinese glyphs narrow) grown over the
        # ink until a gap of about a character.
        band_top, band_bottom = int(y0 - 0.15 * h), int(y1 + 0.15 * h)
        profile = ink.crop((0, band_top, image.width, band_bottom)).resize((image.width, 1), Image.BOX).load()
        gap = int(0.9 * h)
        while True:
            inked = [x for x in range(max(0, x0 - gap), x0) if profile[x, 0] > 0]
            if not inked:
                break
            x0 = min(inked)
        while True:
            inked = [x for x in range(x1, min(image.width, x1 + gap)) if profile[x, 0] > 0]
            if not inked:
                break
            x1 = max(inked) + 1
        pad = int(0.4 * h)
        box = (x0 - pad, band_top - pad, x1 + pad, band_bottom + pad)
        # Past the page's edge the line is blank paper, not the black a plain crop would give.
        line = Image.new("L", (box[2] - box[0], box[3] - box[1]), 255)
        line.paste(image.crop((max(0, box[0]), max(0, box[1]), min(image.width, box[2]), min(image.height, box[3]))),
                   (max(0, box[0]) - box[0], max(0, box[1]) - box[1]))
        if h < 40 and dpi > 0:
            zoom = 64.0 / h
            sharp = os.path.join(work, "sharp%d" % n)
            run(["/usr/bin/pdftoppm", "-r", "%.2f" % (dpi * zoom), "-x", str(int(box[0] * zoom)), "-y",
                 str(int(box[1] * zoom)), "-W", str(int((box[2] - box[0]) * zoom)), "-H",
                 str(int((box[3] - box[1]) * zoom)), "-gray", "-singlefile", "-png", page + ".pdf", sharp])
            line = Image.open(sharp + ".png").convert("L")
            h *= zoom
        # A narrowed text (width factor) is stretched back to square glyphs, the ones Tesseract knows.
        narrow = e.dxf.get("width", 1.0) if e.dxftype() == "TEXT" else 1.0
        narrow = narrow if 0.2 < narrow < 5 else 1.0
        # The font's glyphs are outlines: thickened, they read as strokes. Tesseract is asked at a
        # few line heights and stroke widths, and the first reading holding the word counts.
        for k, (height, stroke) in enumerate(((64, 3), (64, 5), (96, 5), (48, 3), (96, 7))):
            f = height / h
            tried = line.resize((max(1, int(line.width * f / narrow)), max(1, int(line.height * f))), Image.LANCZOS)
            tried = tried.filter(ImageFilter.MinFilter(stroke))
            crop = os.path.join(work, "line%d_%d.png" % (n, k))
            tried.save(crop)
            done = subprocess.run(["/usr/bin/tesseract", crop, "stdout", "-l", "chi_sim", "--psm", "7"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=600)
            text = "".join(done.stdout.decode("utf-8", "replace").split())
            print("read\t%s\t%s" % (word, text))
            if word in text:
                found.add(word)
                print("found\t" + word)
                break
    for word in words:
        if word not in seen:
            print("absent\t" + word)


if __name__ == "__main__":
    main()
