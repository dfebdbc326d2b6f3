#!/usr/bin/env python3
"""Writes resource/CEGUIdatafiles/layouts/wallsetting.layout from the window table
src/dialogs/WallSettingWindows.inc: one window per content window, its rows top to bottom in table
order, each sub-frame a block of its own rows at the place of its row. An edit or combo box gets a
caption label (caption and unit) on its left; a named label of the table that captions a box takes
that place instead. The buttons of one radio group share a row (two rows for four long captions)
and a GroupID of their own within their parent. Run from the repository root after changing the
table."""
import re
import sys
from xml.sax.saxutils import escape

ROOT = sys.argv[1] if len(sys.argv) > 1 else '.'
TABLE = ROOT + '/src/dialogs/WallSettingWindows.inc'
LAYOUT = ROOT + '/resource/CEGUIdatafiles/layouts/wallsetting.layout'

ROW = re.compile(r'^KVTA_WALL_WINDOW\("(\w*)", "(\w*)", "(\w+)", (\w+), (-?\d+), "([^"]*)", "([^"]*)", "([^"]*)"\)$')

TYPES = {'Edit': 'centre/Editbox', 'Radio': 'centre/RadioButton', 'Check': 'centre/Checkbox',
         'Combo': 'centre/Combobox', 'Button': 'centre/ButtonText', 'Label': 'centre/Label'}

# Named labels that caption one box of the same parent (the display changes them or hides them
# with their box).
LABEL_FOR = {
    'mLabelOutsidePanelThickness': 'mOutsidePanelThickness',
    'mLable_OutSidePanelHeightDifference': 'mOutSidePanelHeightDifference',
    'mLable_OutSidePanelHeightDifference222': 'mMergeEdgeEndpointThreshold',
    'mLable_OutSidePanelHeightDifference2': 'mBeamComponmentMinHeight2',
    'mLable_OutSidePanelHeightDifference23': 'mBeamComponmentMaxHeight2',
    'mLable_OutSidePanelHeightDifference22': 'mEndPoinComponentMinLength2',
    'mLabelmHoopSecondSpace': 'mHoopSecondSpace',
    'LabelBlack22232': 'mSleeveTopOffset',
    'LabelBlack222322': 'mSleeveTopEnhanceRange',
    'LabelBlack2224': 'mShroudingWireRadius',
    'LabelBlack22242': 'mExtendLengthAtWelding',
    'LabelBlack3': 'mVerticalRebarRadius',
    'LabelBlack222': 'mVerticalRebarMarginLeft',
    'LabelBlack232': 'mVerticalRebarMarginLeft2',
    'mHoopingRebar_Height_label': 'mHoopingRebar_Height',
    'mHoistingMargin_Label': 'mHoistingMargin',
    'LabelBlack22232222232': 'mConPartMargin_x',
    'LabelBlack222332': 'mConPartMargin_y',
    'LabelBlack22232232': 'mConPartSpacing',
}

# Captions of the radio groups, shown at the start of the group's first row.
GROUP_CAPTIONS = {
    'mIsPrefab_': '构件类型', 'mTopFloorWall_RbMsk_': '顶层钢筋', 'mTopWallDirctionAnchorType_': '锚固方式',
    'mWall_Hoisting_Type_': '吊件类型', 'mHoopOutType_': '箍筋外伸', 'mWallShroudLayout_': '拉筋布置',
    'mAPType_': '套筒类型', 'mFlatRadiusType_': '弯弧方式', 'mBasePointAtHoleForBottomRebarExtendLength_': '伸出起算',
    'mBottomRebar_ExtendType_left_': '底筋左端', 'mBottomRebar_ExtendType_right_': '底筋右端',
    'mTopRebar_ExtendType_left_': '顶筋左端', 'mTopRebar_ExtendType_right_': '顶筋右端', 'mHoopingRebar_Type_': '箍筋形式',
}

WIDTH = 300
ROW_HEIGHT = 26
COMBO_HEIGHT = 160
# The caption takes the left part of a row, the box the right part, at any panel width.
LABEL_END = (0.55, 0)
BOX_START = (0.56, 0)
FULL_END = (1, -6)


def rows():
    for line in open(TABLE, encoding='utf-8'):
        m = ROW.match(line.strip())
        if m:
            yield dict(content=m.group(1), frame=m.group(2), name=m.group(3), kind=m.group(4),
                       tab=int(m.group(5)), filter=m.group(6), caption=m.group(7), unit=m.group(8))


def prop(out, indent, name, value):
    out.append('%s<Property name="%s" value="%s"/>' % (indent, name, escape(value, {'"': '&quot;'})))


def area(x0, y0, x1, y1):
    """Horizontal ends as (scale, offset) pairs of the parent's width, vertical ones in pixels."""
    return '{{%g,%d},{0,%d},{%g,%d},{0,%d}}' % (x0[0], x0[1], y0, x1[0], x1[1], y1)


def px(x):
    return (0, x)


def window(out, indent, kind, name, box, props):
    out.append('%s<Window type="%s"%s>' % (indent, kind, ' name="%s"' % name if name else ''))
    prop(out, indent + '    ', 'Area', area(*box))
    for key, value in props:
        prop(out, indent + '    ', key, value)
    out.append('%s</Window>' % indent)


def caption_text(item):
    return item['caption'] + ('(%s)' % item['unit'] if item['unit'] else '')


def emit(out, items, indent, frames, width):
    """Rows of one parent; returns the height used."""
    labels = {LABEL_FOR[i['name']]: i for i in items if i['kind'] == 'Label' and i['name'] in LABEL_FOR}
    captioned = {i['name'] for i in labels.values()}
    group_ids = {}
    y = 4
    i = 0
    while i < len(items):
        item = items[i]
        kind, name = item['kind'], item['name']
        if kind == 'Label' and name in captioned and LABEL_FOR[name] in {x['name'] for x in items}:
            i += 1
            continue
        if kind == 'Frame':
            inner = []
            h = emit(inner, frames.get(name, []), indent + '    ', frames, width)
            out.append('%s<Window type="DefaultWindow" name="%s">' % (indent, name))
            prop(out, indent + '    ', 'Area', area(px(0), y, (1, 0), y + h))
            out.extend(inner)
            out.append('%s</Window>' % indent)
            y += h
            i += 1
            continue
        if kind in ('Edit', 'Combo'):
            label = labels.get(name)
            text = caption_text(item)
            window(out, indent, TYPES['Label'], label['name'] if label else '', (px(6), y, LABEL_END, y + 24),
                   [('Text', text), ('HorzFormatting', 'LeftAligned')])
            props = []
            if kind == 'Edit':
                props.append(('ValidationString', item['filter'] or '[0-9]*'))
            else:
                props.append(('ReadOnly', 'true'))
            window(out, indent, TYPES[kind], name,
                   (BOX_START, y, FULL_END, y + (24 if kind == 'Edit' else COMBO_HEIGHT)), props)
            y += ROW_HEIGHT
            i += 1
            continue
        if kind == 'Radio':
            stem = name.rstrip('0123456789')
            group = []
            while i < len(items) and items[i]['kind'] == 'Radio' and items[i]['name'].rstrip('0123456789') == stem:
                group.append(items[i])
                i += 1
            gid = group_ids.setdefault(stem, len(group_ids) + 1)
            per_row = 2 if len(group) > 2 else len(group)
            left = 0.3
            window(out, indent, TYPES['Label'], '', (px(6), y, (left, 0), y + 24),
                   [('Text', GROUP_CAPTIONS.get(stem, '')), ('HorzFormatting', 'LeftAligned')])
            step = (1 - left) / per_row
            for k, g in enumerate(group):
                col, row = k % per_row, k // per_row
                window(out, indent, TYPES['Radio'], g['name'],
                       ((left + col * step, 0), y + row * ROW_HEIGHT, (left + (col + 1) * step, -2),
                        y + row * ROW_HEIGHT + 24),
                       [('Text', g['caption']), ('GroupID', str(gid))])
            y += ROW_HEIGHT * ((len(group) + per_row - 1) // per_row)
            continue
        props = [('Text', caption_text(item))]
        if kind == 'Label':
            props.append(('HorzFormatting', 'LeftAligned'))
        window(out, indent, TYPES[kind], name, (px(6), y, FULL_END, y + 24), props)
        y += ROW_HEIGHT
        i += 1
    return y + 4


def main():
    table = list(rows())
    contents = [r['name'] for r in table if r['kind'] == 'Content']
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!-- The wall settings panel: generated from src/dialogs/WallSettingWindows.inc by',
           '     scripts/generate_wall_setting_layout.py; edit the table, not this file. -->',
           '<GUILayout version="4">',
           '    <Window type="DefaultWindow">',
           '        <Property name="Area" value="{{0,0},{0,0},{1,0},{1,0}}"/>']
    for content in contents:
        items = [r for r in table if r['content'] == content and r['kind'] != 'Content']
        frames = {}
        for r in items:
            if r['frame']:
                frames.setdefault(r['frame'], []).append(r)
        body = []
        h = emit(body, [r for r in items if not r['frame']], ' ' * 12, frames, WIDTH)
        out.append('        <Window type="DefaultWindow" name="%s">' % content)
        prop(out, ' ' * 12, 'Area', area(px(0), 0, px(WIDTH), h))
        out.extend(body)
        out.append('        </Window>')
    out += ['    </Window>', '</GUILayout>']
    open(LAYOUT, 'w', encoding='utf-8').write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
