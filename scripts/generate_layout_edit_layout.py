#!/usr/bin/env python3
"""Writes resource/CEGUIdatafiles/layouts/LayoutEdit.layout, the windows of the sheet-layout
editors, the contents editor and the layout manager: the edit panel "PicFrameEdit" (kind panel
slot, option list, paper size, layout rows with the template row "Item", buttons), the five kind
panels, the contents editor "ContentEdit" and its numbering panels. Every editor loads the file
and takes the part it needs. Run from the repository root after changing this script."""
import sys
from xml.sax.saxutils import quoteattr

ROOT = sys.argv[1] if len(sys.argv) > 1 else '.'
LAYOUT = ROOT + '/resource/CEGUIdatafiles/layouts/LayoutEdit.layout'

WIDTH = 250
out = []


def area(x, y, w, h, rel_w=False, rel_h=False):
    ws = '{1,%d}' % w if rel_w else '{0,%d}' % (x + w)
    hs = '{1,%d}' % h if rel_h else '{0,%d}' % (y + h)
    return '{{0,%d},{0,%d},%s,%s}' % (x, y, ws, hs)


def open_window(depth, kind, name, props):
    pad = '  ' * depth
    attr = ' name=%s' % quoteattr(name) if name is not None else ''
    out.append('%s<Window type="%s"%s>' % (pad, kind, attr))
    for key, value in props:
        out.append('%s  <Property name=%s value=%s/>' % (pad, quoteattr(key), quoteattr(value)))


def close_window(depth):
    out.append('  ' * depth + '</Window>')


def leaf(depth, kind, name, props):
    open_window(depth, kind, name, props)
    close_window(depth)


def label(depth, name, x, y, w, h, text, black=True):
    leaf(depth, 'centre/LabelBlack' if black else 'centre/Label', name,
         [('Area', area(x, y, w, h)), ('Text', text), ('HorzFormatting', 'LeftAligned')])


def edit(depth, name, x, y, w, h, text='', validation=None):
    props = [('Area', area(x, y, w, h)), ('Text', text)]
    if validation:
        props.append(('ValidationString', validation))
    leaf(depth, 'centre/Editbox', name, props)


def button(depth, name, x, y, w, h, text):
    leaf(depth, 'centre/ButtonText', name, [('Area', area(x, y, w, h)), ('Text', text)])


def check(depth, kind, name, x, y, w, h, text):
    leaf(depth, kind, name, [('Area', area(x, y, w, h)), ('Text', text)])


def container(depth, name, x, y, w, h, rel_w=False, rel_h=False, kind='DefaultWindow'):
    open_window(depth, kind, name, [('Area', area(x, y, w, h, rel_w, rel_h))])


def kind_panel(depth, name, caption):
    container(depth, name, 0, 0, WIDTH, 108, kind='centre/StaticImage')
    label(depth + 1, 'LabelKind', 8, 4, 200, 22, caption)
    label(depth + 1, 'LabelTextHeight', 8, 34, 140, 24, '基础文字高度(mm)：')
    edit(depth + 1, 'EditboxTextHeight', 150, 34, 80, 24, '2.5', '[0-9]*\\.?[0-9]*')
    label(depth + 1, 'LabelBlackSize', 8, 64, 236, 40, '')
    close_window(depth)


def layout_row(depth):
    container(depth, 'Item', 0, 0, 0, 178, rel_w=True, kind='centre/ButtonStatic')
    d = depth + 1
    label(d, 'LabelLayout', 6, 2, 120, 22, '排版-1')
    label(d, 'LabelLayoutName', 6, 26, 70, 24, '名称：')
    edit(d, 'EditboxLayoutName', 80, 26, 150, 24)
    label(d, 'LabelSpecific', 110, 2, 108, 22, '规格：')
    label(d, 'LabelFileName', 6, 52, 260, 22, '文件名称：')
    label(d, 'LabelFilePath', 6, 76, 70, 24, '路径：')
    edit(d, 'EditboxFilePath', 80, 76, 160, 24)
    label(d, 'LabelScale', 6, 102, 70, 24, '比例 1:')
    edit(d, 'EditboxScale', 80, 102, 60, 24, '', '[0-9.]*')
    check(d, 'centre/Checkbox', 'CheckboxScale', 150, 102, 95, 24, '显示比例')
    label(d, 'LabelAxonometricScale', 6, 128, 90, 24, '轴测图比例：')
    edit(d, 'EditboxAxonometicScale', 100, 128, 50, 24, '', '[0-9]*\\.?[0-9]*')
    check(d, 'centre/Checkbox', 'CheckboxVertical', 158, 128, 88, 24, '竖向排布')
    label(d, 'LabelWaterElectricScale', 6, 152, 90, 24, '水电图比例：')
    edit(d, 'EditboxWaterElectricScale', 100, 152, 50, 24, '', '[0-9]*\\.?[0-9]*')
    leaf(d, 'centre/ButtonIcon', 'ButtonIconDelete',
         [('Area', area(222, 2, 22, 22)), ('Text', '删'), ('BKNormalColours', 'FFE0E0E0'),
          ('BKHoverColours', 'FFF0C0C0'), ('BKPushedColours', 'FFE08080'), ('BKPushedOffColours', 'FFE0E0E0'),
          ('BKDisabledColours', 'FFC0C0C0')])
    close_window(depth)


def edit_panel(depth):
    container(depth, 'PicFrameEdit', 0, 0, WIDTH, 900, kind='DefaultWindow')
    d = depth + 1
    container(d, 'TotalSetting', 0, 0, 0, 64, rel_w=True)
    close_window(d)
    container(d, 'ExportTableItems', 0, 63, 0, 200, rel_w=True, kind='centre/StaticImage')
    check(d + 1, 'centre/CheckboxMulti', 'Example', 4, 0, 140, 24, '选项')
    close_window(d)
    container(d, 'defaultsize', 0, 262, 0, 32, rel_w=True)
    label(d + 1, 'LabelDefaultSize', 8, 4, 110, 24, '默认图幅：')
    leaf(d + 1, 'centre/Combobox', 'cob_defaultsize', [('Area', area(120, 4, 100, 120)), ('ReadOnly', 'true')])
    close_window(d)
    container(d, 'Items', 0, 293, 0, 400, rel_w=True)
    layout_row(d + 1)
    close_window(d)
    open_window(d, 'DefaultWindow', 'Buttons',
                [('Area', '{{0,0},{1,-66},{1,0},{1,0}}')])
    button(d + 1, 'ButtonTextAddText', 4, 2, 78, 30, '添加文字')
    button(d + 1, 'ButtonTextAddLayout', 4, 2, 78, 30, '新增排版')
    button(d + 1, 'ButtonTextImport', 86, 2, 78, 30, '导入布局')
    button(d + 1, 'ButtonTextSave', 168, 34, 78, 30, '保存')
    button(d + 1, 'ButtonTextSaveAs', 168, 2, 78, 30, '布局另存')
    button(d + 1, 'ButtonTextExit', 4, 34, 78, 30, '退出')
    close_window(d)
    close_window(depth)


def contents_editor(depth):
    container(depth, 'ContentEdit', 0, 0, WIDTH, 900, kind='centre/StaticImage')
    d = depth + 1
    open_window(d, 'DefaultWindow', 'MainLayer', [('Area', '{{0,0},{0,0},{1,0},{1,-70}}')])
    container(d + 1, 'CheckBoxLayer', 0, 0, 0, 60, rel_w=True)
    check(d + 2, 'centre/CheckboxMulti', 'CheckboxMulti', 4, 4, 58, 24, '序号')
    check(d + 2, 'centre/CheckboxMulti', 'CheckboxMulti2', 64, 4, 58, 24, '图号')
    check(d + 2, 'centre/CheckboxMulti', 'CheckboxMulti3', 124, 4, 58, 24, '图幅')
    check(d + 2, 'centre/CheckboxMulti', 'CheckboxMulti4', 184, 4, 58, 24, '比例')
    close_window(d + 1)
    container(d + 1, 'StaticImage', 0, 60, 0, 90, rel_w=True, kind='centre/StaticImage')
    label(d + 2, 'LabelFileName', 6, 4, 236, 22, '文件名称：')
    leaf(d + 2, 'centre/MultiLineEditbox', 'MultiLineEditboxFilePath',
         [('Area', area(6, 28, 236, 56)), ('ReadOnly', 'true')])
    close_window(d + 1)
    open_window(d + 1, 'DefaultWindow', 'SlideLayer', [('Area', '{{0,0},{0,150},{1,0},{1,0}}')])
    close_window(d + 1)
    close_window(d)
    open_window(d, 'DefaultWindow', 'Buttons', [('Area', '{{0,0},{1,-66},{1,0},{1,0}}')])
    button(d + 1, 'ButtonTextLoad', 4, 2, 78, 30, '载入模板')
    button(d + 1, 'ButtonTextLoad2', 86, 2, 78, 30, '导入布局')
    button(d + 1, 'ButtonTextSave', 168, 2, 78, 30, '布局另存')
    button(d + 1, 'ButtonTextExit', 4, 34, 78, 30, '退出')
    close_window(d)
    close_window(depth)


def common_numbering(depth):
    container(depth, 'TitleCountLayer', 0, 0, WIDTH, 150, kind='centre/StaticImage')
    d = depth + 1
    check(d, 'centre/Checkbox', 'Checkbox', 6, 4, 200, 24, '按楼层分别编号')
    label(d, 'LabelRowCount', 6, 32, 130, 24, '目录每页行数：')
    edit(d, 'Editbox', 140, 32, 100, 24, '21', '[\\d]+')
    label(d, 'LabelFirstNumber', 6, 60, 150, 24, '起始图号：')
    edit(d, 'Editbox3', 140, 60, 100, 24, '1', '[\\d]+')
    label(d, 'LabelFirstSerial', 6, 88, 150, 24, '起始序号：')
    edit(d, 'Editbox2', 140, 88, 100, 24, '1', '[\\d]+')
    label(d, 'LabelPrefix', 6, 116, 150, 24, '图号前缀：')
    edit(d, 'Editbox32', 140, 116, 100, 24, 'B-10-')
    close_window(depth)


def floor_numbering(depth):
    container(depth, 'NumberLayered', -1, 330, WIDTH, 260, kind='centre/StaticImage')
    d = depth + 1
    check(d, 'centre/Checkbox', 'Checkbox', 6, 4, 200, 24, '按楼层分别编号')
    open_window(d, 'DefaultWindow', 'SlidebarLayer', [('Area', '{{0,0},{0,32},{1,0},{1,0}}')])
    container(d + 1, 'TitleCountLayer', 0, 0, 0, 60, rel_w=True, kind='centre/StaticImage')
    e = d + 2
    label(e, 'LabelFloor', 4, 2, 44, 24, '1层')
    edit(e, 'Editbox', 50, 2, 44, 24, '21', '[\\d]+')
    edit(e, 'Editbox2', 96, 2, 44, 24, '1', '[\\d]+')
    edit(e, 'Editbox3', 142, 2, 44, 24, '1', '[\\d]+')
    edit(e, 'Editbox4', 188, 2, 58, 24, 'B-10-')
    close_window(d + 1)
    close_window(d)
    close_window(depth)


def main():
    out.append('<?xml version="1.0" encoding="UTF-8"?>')
    out.append('<!-- Written by scripts/generate_layout_edit_layout.py; edit the script, not this file. -->')
    out.append('<GUILayout version="4">')
    open_window(1, 'DefaultWindow', 'LayoutEdit', [('Area', '{{0,0},{0,0},{1,0},{1,0}}')])
    edit_panel(2)
    for name, caption in (('PlateTotalSetting', '板布局设置'), ('BeamTotalSetting', '梁布局设置'),
                          ('ColumnTotalSetting', '柱布局设置'), ('WallTotalSetting', '墙布局设置'),
                          ('StairTotalSetting', '楼梯布局设置')):
        kind_panel(2, name, caption)
    contents_editor(2)
    leaf(2, 'centre/LabelMulti', 'LabelTips',
         [('Area', area(0, 0, WIDTH, 60)),
          ('Text', '提示：图号为前缀加序号；按楼层编号时每层可设起始图号、起始序号和前缀。')])
    common_numbering(2)
    floor_numbering(2)
    close_window(1)
    out.append('</GUILayout>')
    with open(LAYOUT, 'w', encoding='utf-8') as f:
        f.write('\n'.join(out) + '\n')


main()
