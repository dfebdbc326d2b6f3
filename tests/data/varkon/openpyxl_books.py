"""Writes, with openpyxl and Pillow, a base-information sheet and a rebar sheet with bar pictures
for the second import form, and the records the import must give (openpyxl.expected).
Usage: openpyxl_books.py <folder>"""
import io
import os
import sys

from openpyxl import Workbook
from openpyxl.drawing.image import Image as SheetImage

from fixture_common import bar, component, png, write_expected

folder = sys.argv[1]

base = Workbook()
s = base.active
s.append(["构件统计一览表"])
s.append(["构件编号", "楼栋/楼层", "构件类型", "实际跨度（mm）", "实际宽度（mm）", "预制板厚度（mm）",
          "体积（m3）/块", "重量（t）/块", "构件数量", "混凝土强度", "唯一编码"])
s.append(["(必填)", "(必填)", "(选填)"])
s.append(["DB1", "2#/5", "叠合板", 3000, 1200, 60, 0.216, 0.54, 2, "C30", "aa01"])
s.append(["DB1", "2#/5", "叠合板", 3100, 1200, 60, 0.223, 0.56, 1, "C35", "aa02"])
s.append(["DB2", "2#/5F", "叠合板", "2800", "1000", "70", "0.196", "0.49", "3", "C30", None])
base.save(os.path.join(folder, "openpyxl_base.xlsx"))

rebar = Workbook()
s = rebar.active
s.append([None] * 8 + ["构件编号", "楼栋/楼层", "构件类型", "唯一编码"])
blocks = [("DB1", "aa01"), ("DB1", "aa02"), ("DB2", None)]
sizes = {"plain": (30, 12), "truss": (40, 12), "web": (50, 12)}
row = 2
for number, code in blocks:
    s.cell(row, 9, number)
    s.cell(row, 10, "2#/5")
    s.cell(row, 11, "叠合板")
    if code:
        s.cell(row, 12, code)
    for col, heading in enumerate(["筋号", "级别", "直径", "钢筋图形", "根数", "单长(m)", "总长(m)", "总重(kg)"], 1):
        s.cell(row + 1, col, heading)
    rows = [("条筋", "HRB400", 8, "plain", 14, 3.7, 51.8, 20.4),
            ("A_80", "HRB400", 10, "truss", 3, 3.1, 9.3, 5.7),
            ("腹筋", "HPB300", 6, "web", 6, 3.9, 23.4, 5.2),
            ("下弦", "HRB400", 8, None, 6, 3.1, 18.6, 7.4)]
    r = row + 2
    for name, grade, d, picture, count, unit, total, weight in rows:
        for col, value in enumerate([name, grade, d, None, count, unit, total, weight], 1):
            if value is not None:
                s.cell(r, col, value)
        if picture:
            w, h = sizes[picture]
            image = SheetImage(io.BytesIO(png(w, h, 40)))
            s.add_image(image, f"D{r}")
        r += 1
    row = r
rebar.save(os.path.join(folder, "openpyxl_rebar.xlsx"))

expected = []
for number, code, count, length in [("DB1", "aa01", 2, 3000), ("DB1", "aa02", 1, 3100), ("DB2", None, 3, 2800)]:
    grade = 3 if code == "aa02" else 2
    expected.append(component(number, "5", 0, count, length, grade))
    expected.append(bar("", "底筋", 0, 8, 14, 20.4, "30x12"))
    expected.append(bar("A_80", "A_80", 3, 10, 3, 18.3, "40x12", "50x12"))
write_expected(os.path.join(folder, "openpyxl.expected"), expected)
