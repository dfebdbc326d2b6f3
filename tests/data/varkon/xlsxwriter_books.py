"""Writes, with xlsxwriter, a component sheet whose sizes are formulas with cached results and a
rebar sheet with pictures placed by insert_image, for the first import form, and the records the
import must give (xlsxwriter.expected). Usage: xlsxwriter_books.py <folder>"""
import io
import os
import sys

import xlsxwriter

from fixture_common import bar, component, png, write_expected

folder = sys.argv[1]

book = xlsxwriter.Workbook(os.path.join(folder, "xlsxwriter_components.xlsx"))
s = book.add_worksheet()
s.merge_range(0, 0, 0, 6, "叠合板构件表")
for col, heading in enumerate(["构件编号", "楼栋/楼层", "长度(mm)", "宽度(mm)", "板厚度(mm)", "块数", "砼强度"]):
    s.write_string(1, col, heading)
s.write_string(2, 0, "YB1,YB2")
s.write_string(2, 1, "1#/1")
s.write_formula(2, 2, "=3000+420", None, 3420)
s.write_formula(2, 3, "=C3/3", None, 1140)
s.write_number(2, 4, 60)
s.write_number(2, 5, 1)
s.write_string(2, 6, "C30")
s.write_string(3, 0, "YB3")
s.write_string(3, 1, "1#/2")
s.write_formula(3, 2, '="2500"', None, "2500")
s.write_number(3, 4, 70)
s.write_string(3, 6, "C40")
book.close()

book = xlsxwriter.Workbook(os.path.join(folder, "xlsxwriter_rebars.xlsx"))
s = book.add_worksheet()
for col, heading in enumerate(["构件编号", "楼栋/楼层", "筋号", "级别", "直径", "钢筋图形", "根数", "单长(m)", "总长(m)",
                               "总重(kg)"]):
    s.write_string(0, col, heading)
rows = [
    ["YB1,YB2", "1#/1"],
    [None, None, "条筋", "HRB400", 8, (24, 10), 14, 3.7, 51.8, 20.4],
    [None, None, "A_80", "HRB400", 10, (32, 10), 3, 3.1, 9.3, 5.5],
    [None, None, "腹筋", "HPB300", 6, (36, 10), 6, 3.9, 23.4, 5.0],
    [None, None, "下弦", "HRB400", 8, None, 6, 3.1, 18.6, "7.5"],
    ["YB3", "1#/2"],
    [None, None, "吊点加强筋", "HRB335", 12, (28, 10), "2", 0.28, 0.56, 0.5],
]
for r, values in enumerate(rows, 1):
    for col, value in enumerate(values):
        if value is None:
            continue
        if isinstance(value, tuple):
            s.insert_image(r, col, f"p{r}.png", {"image_data": io.BytesIO(png(value[0], value[1], 90))})
        elif isinstance(value, str):
            s.write_string(r, col, value)
        else:
            s.write_number(r, col, value)
book.close()

expected = []
for number in ["YB1", "YB2"]:
    expected.append(component(number, "1#/1", 0, 1, 3420, 2))
    expected.append(bar("", "", 0, 8, 14, 20.4, "24x10"))
    expected.append(bar("A_80", "A_80", 3, 10, 3, 18.0, "36x10"))
expected.append(component("YB3", "1#/2", 0, 0, 2500, 4))
expected.append(bar("", "", 0, 12, 2, 0.5, "28x10"))
write_expected(os.path.join(folder, "xlsxwriter.expected"), expected)
