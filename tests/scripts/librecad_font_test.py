#!/usr/bin/python3
"""scripts/librecad-font for a user of the stock LibreCAD: run with --configure in a home folder of
its own whose LibreCAD.conf holds other settings and a font folder already, the settings keep both
and gain the tool's folder (a second run adds nothing, a file that is no ini is refused untouched),
and LibreCAD's dxf2pdf, given only that home, prints a drawing's Chinese texts on the style
"wqy-microhei" legibly: Tesseract (simplified Chinese) reads the words back. The bar-grade symbols
our bar marks carry (private use U+E530-U+E533, as in "23\ue5328") are in the font as well, each a
ring with a stem and as many cross bars as its grade's place after HPB300.
Exits 77 (skipped) when LibreCAD, poppler, Tesseract or the font are missing."""
import configparser
import contextlib
import io
import os
import subprocess
import sys
import tempfile

import ezdxf

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
import sheet_ocr  # noqa: E402

TOOL = os.path.join(ROOT, "scripts", "librecad-font")
# The drawing's texts (a sheet's title, a table's headers) and the words read back. Tesseract takes
# the dense outline of 叠 for 登 however it is printed: that title is checked in the font instead.
TEXTS = [("叠合板模板图", 16), ("钢筋编号", 12), ("长宽", 12), ("水电预埋图", 12)]
WORDS = ["模板图", "钢筋", "编号", "长宽", "预埋"]
# A bar mark with the HRB400 symbol, drawn away from the words Tesseract reads.
BAR_MARK = ("23\ue5328@200", 12, (300, 40))
SETTINGS = """[Appearance]
Language=zh_CN
ShowKeycodes=1

[Paths]
Translations=/usr/share/librecad/qm
Fonts=%s
Patterns=/usr/share/librecad/patterns

[Defaults]
Unit=Millimeter
"""
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


def run_tool(home, *args):
    env = dict(os.environ, HOME=home)
    for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME"):
        env.pop(name, None)
    return subprocess.run(["/usr/bin/python3", TOOL] + list(args), env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=600)


def write_drawing(path):
    doc = ezdxf.new("R2010")
    doc.styles.new("wqy-microhei", dxfattribs={"font": "gbenor.shx", "bigfont": "gbcbig.shx"})
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (420, 0), (420, 297), (0, 297)], close=True)
    for n, (text, height) in enumerate(TEXTS):
        msp.add_text(text, height=height, dxfattribs={"style": "wqy-microhei", "insert": (40 + 60 * n, 240 - 80 * n)})
    text, height, at = BAR_MARK
    msp.add_text(text, height=height, dxfattribs={"style": "wqy-microhei", "insert": at})
    doc.saveas(path)


def read_back(drawing, work, home):
    """The words Tesseract reads from the drawing as printed by dxf2pdf for the user of `home`, and
    its readings."""
    os.makedirs(work)
    page = sheet_ocr.print_page(drawing, work, home, "2400")
    read = io.StringIO()
    with contextlib.redirect_stdout(read):
        sheet_ocr.read_texts(drawing, page, work, WORDS)
    found = {l.split("\t", 1)[1] for l in read.getvalue().splitlines() if l.startswith("found\t")}
    return found, read.getvalue()


def main():
    what = sheet_ocr.missing()
    if what:
        print("skipped: %s is not installed" % what)
        return 77
    with tempfile.TemporaryDirectory(prefix="kvta-lcfont-") as work:
        home = os.path.join(work, "home")
        other = os.path.join(work, "other fonts")
        confdir = os.path.join(home, ".config", "LibreCAD")
        os.makedirs(confdir)
        os.makedirs(other)
        conf = os.path.join(confdir, "LibreCAD.conf")

        # Not an ini file: refused, the file kept byte for byte.
        broken = b"Fonts=/somewhere\n[Paths\n"
        with open(conf, "wb") as f:
            f.write(broken)
        done = run_tool(home, "--configure", "--only-for", os.devnull)
        check(done.returncode != 0, "a settings file that is no ini is refused")
        with open(conf, "rb") as f:
            check(f.read() == broken, "a refused settings file is left as it was")

        with open(conf, "w") as f:
            f.write(SETTINGS % other)
        drawing = os.path.join(work, "sheet.dxf")
        write_drawing(drawing)
        ours = os.path.join(home, ".local", "share", "kvta", "librecad-fonts")
        for attempt in range(2):
            done = run_tool(home, "--configure", "--only-for", drawing)
            out = done.stdout.decode("utf-8", "replace")
            check(done.returncode == 0, "run %d of the tool succeeds: %s" % (attempt + 1, out))
        check(os.path.isfile(os.path.join(ours, "wqy-microhei.lff")), "the font is written into " + ours)

        with open(conf, encoding="utf-8") as f:
            after = f.read()
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read_string(after)
        fonts = [d for d in qsettings_value(parser["Paths"]["Fonts"]).split(";") if d]
        check(fonts == [other, ours], "the font folders are the one there before, then ours: %r" % fonts)
        kept = [l for l in (SETTINGS % other).splitlines() if not l.startswith("Fonts=")]
        check([l for l in after.splitlines() if not l.startswith("Fonts=")] == kept,
              "every other line of the settings is kept:\n" + after)

        with open(os.path.join(ours, "wqy-microhei.lff"), encoding="utf-8") as f:
            glyphs = {l.split(" ", 1)[1].strip() for l in f if l.startswith("[")}
        needed = set("".join(t for t, _ in TEXTS) + BAR_MARK[0])
        check(needed <= glyphs, "the font holds every character of the drawing: %r missing" % "".join(needed - glyphs))
        check_grade_glyphs(os.path.join(ours, "wqy-microhei.lff"))

        found, read = read_back(drawing, os.path.join(work, "configured"), home)
        for word in WORDS:
            check(word in found, "Tesseract reads %s from the printed sheet:\n%s" % (word, read))
        # The same drawing printed by a LibreCAD without the folder: its own fonts lack these words.
        bare = os.path.join(work, "bare")
        os.makedirs(bare)
        found, read = read_back(drawing, os.path.join(work, "stock"), bare)
        check(not found, "without the font folder LibreCAD prints none of the words legibly:\n" + read)
    return 1 if failures else 0


def lff_glyphs(path):
    """The glyphs of a LibreCAD font by code point: each a list of polylines of (x, y)."""
    glyphs, current = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                current = glyphs.setdefault(int(line[1:line.index("]")], 16), [])
            elif line and not line.startswith("#") and current is not None:
                current.append([tuple(float(v) for v in p.rstrip("A").split(",")[:2]) for p in line.split(";")])
    return glyphs


def check_grade_glyphs(path):
    """Each grade symbol a closed ring around the middle of a stem crossed by its number of bars."""
    glyphs = lff_glyphs(path)
    for bars in range(4):
        code = 0xE530 + bars
        lines = glyphs.get(code)
        check(bool(lines), "the font draws the bar-grade symbol U+%04X" % code)
        if not lines:
            continue
        rings = [l for l in lines if len(l) > 8 and l[0] == l[-1]]
        stems = [l for l in lines if len(l) == 2 and l[0][0] == l[1][0]]
        cross = [l for l in lines if len(l) == 2 and l[0][1] == l[1][1]]
        check(len(rings) == 1 and len(stems) == 1 and len(cross) == bars,
              "U+%04X is a ring, a stem and %d cross bars: %r" % (code, bars, lines))
        if rings and stems:
            xs = [p[0] for p in rings[0]]
            ys = [p[1] for p in rings[0]]
            x, (y0, y1) = stems[0][0][0], sorted(p[1] for p in stems[0])
            check(min(xs) < x < max(xs) and y0 < min(ys) and max(ys) < y1 and max(ys) > 4,
                  "U+%04X's stem runs through its ring, which stands as high as a digit" % code)


def qsettings_value(value):
    """A QSettings ini value: quoted when it holds a semicolon."""
    value = value.strip()
    return value[1:-1] if len(value) >= 2 and value[0] == value[-1] == '"' else value


sys.exit(main())
