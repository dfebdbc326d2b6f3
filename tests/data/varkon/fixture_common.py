"""Shared by the fixture writers: small PNGs drawn with Pillow and the expected-record lines."""
import io

from PIL import Image, ImageDraw


def png(width, height, shade):
    """A PNG of that size in pixels with a line across it."""
    image = Image.new("RGB", (width, height), (255, 255, 255))
    ImageDraw.Draw(image).line((0, height // 2, width - 1, height // 2), fill=(shade, 0, 0), width=2)
    out = io.BytesIO()
    image.save(out, format="PNG")
    return out.getvalue()


def component(number, floor, kind=0, count=0, length_mm=0, grade=9):
    return f"component {number}|{floor} kind={kind} count={count} length={length_mm} grade={grade}"


def bar(mark, name, kind, diameter, count, total_weight, sketch="-", web="-"):
    return f"  bar {mark}/{name} kind={kind} d={diameter} count={count} tw={total_weight:.2f} sketch={sketch} web={web}"


def part(name, spec, count):
    return f"  part {name}/{spec} count={count}"


def write_expected(path, lines):
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
