#!/usr/bin/python3
"""Lists the pictures of an .xlsx workbook as openpyxl reads them, each decoded by Pillow.

One line per picture: SHEET COL ROW FORMAT WIDTH HEIGHT DARK, DARK being the number of pixels
darker than mid grey (ink on the white sketch ground). Exit 1 when a picture does not decode.
"""
import io
import sys

import openpyxl
from PIL import Image


def main(path):
    book = openpyxl.load_workbook(path)
    for ws in book.worksheets:
        for img in ws._images:
            data = img._data()
            try:
                picture = Image.open(io.BytesIO(data))
                picture.load()
            except Exception as e:  # a picture that does not decode fails the check
                print("undecodable %s: %s" % (ws.title, e))
                return 1
            grey = picture.convert("L")
            dark = sum(1 for v in grey.getdata() if v < 128)
            fr = img.anchor._from
            print("%s %d %d %s %d %d %d" % (ws.title, fr.col, fr.row, picture.format, picture.width,
                                           picture.height, dark))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
