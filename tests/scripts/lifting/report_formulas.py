"""Reads lifting-check reports (.docx) and checks what they print against itself.

For every report given on the command line:
  - every printed formula "expression=value" is evaluated and compared with its value at the
    precision it is printed with (operands are printed rounded, so a small relative slack);
  - no placeholder is left;
  - a slab report's counted lifting parts agree between its parameters and its lifting-part
    section, and no grade reads "HPB400";
  - the conclusion section states a verdict.
Prints one line "BAD <file>: <what>" per finding and "CHECKED <n> formulas" per file; exits 1
when anything was found.
"""
import math
import re
import sys

import docx
import docx.table
import docx.text.paragraph
from docx.oxml.ns import qn

ALLOWED_NAMES = {"PI", "Pi", "Sin", "arctan", "sqrt"}
FORMULA = re.compile(r"(?<![\w.$])(-?[\w.()*/+^-]+?)=(-?\d+(?:\.\d+)?)(?![\d.])")


def paragraph_texts(document):
    """The texts of the body's paragraphs and of its tables' cells, in document order."""
    out = []
    for child in document.element.body.iterchildren():
        if child.tag == qn("w:p"):
            out.append(docx.text.paragraph.Paragraph(child, document).text)
        elif child.tag == qn("w:tbl"):
            for row in docx.table.Table(child, document).rows:
                for cell in row.cells:
                    out.extend(p.text for p in cell.paragraphs)
    return out


def evaluate(expression):
    names = set(re.findall(r"[A-Za-z_]+", expression))
    if not names <= ALLOWED_NAMES:
        return None
    if not re.search(r"[*/+^]|(?<=\d)-|arctan|Sin|sqrt", expression):
        return None  # a bare number, not a formula
    text = expression.replace("^", "**")
    env = {
        "PI": math.pi,
        "Pi": math.pi,
        "Sin": math.sin,
        "sqrt": math.sqrt,
        "arctan": lambda x: math.degrees(math.atan(x)),
        "__builtins__": {},
    }
    try:
        return float(eval(text, env))  # the expression holds only numbers, operators and the names above
    except (SyntaxError, ZeroDivisionError, TypeError, ValueError, OverflowError):
        return None


def check(path):
    problems = []
    document = docx.Document(path)
    texts = paragraph_texts(document)
    count = 0
    for text in texts:
        if "$" in text:
            problems.append("placeholder left: " + text)
        for match in FORMULA.finditer(text):
            expression, printed = match.group(1), match.group(2)
            value = evaluate(expression)
            if value is None:
                continue
            count += 1
            decimals = len(printed.split(".")[1]) if "." in printed else 0
            shown = float(printed)
            slack = 1.5 * 10 ** -decimals + 0.02 * max(abs(shown), abs(value))
            if not math.isfinite(value) or abs(value - shown) > slack:
                problems.append("%s=%s evaluates to %.6g in: %s" % (expression, printed, value, text))
    body = "\n".join(texts)
    if "叠合板" in body:
        weighted = re.search(r"计算吊件数量\s*(\d+)", body.replace("\n", " "))
        counted = re.search(r"计算数量\s*(\d+)", body)
        if weighted and counted and weighted.group(1) != counted.group(1):
            problems.append("counted parts %s in the parameters, %s in the lifting parts" %
                            (weighted.group(1), counted.group(1)))
        if "HPB400" in body:
            problems.append("grade HPB400 (no such bar grade)")
    for i, text in enumerate(texts):
        if re.match(r"^\s*[一二三四五六七八九十]+、结论", text):
            rest = " ".join(t for t in texts[i + 1:] if t.strip())
            if "满足" not in rest:
                problems.append("the conclusion states no verdict")
    for problem in problems:
        print("BAD %s: %s" % (path, problem))
    print("CHECKED %s %d formulas" % (path, count))
    return not problems


def main():
    ok = True
    for path in sys.argv[1:]:
        ok = check(path) and ok
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
