#!/usr/bin/env python3
"""Writes resource/CEGUIdatafiles/layouts/StairSetting.layout (the seven pages of the stair settings
panel, one row per widget, a label before edit and combo boxes) and the panel's button icons
(resource/CEGUIdatafiles/imagesets/stair.png with stair.imageset). Run from the repository root
after changing a page."""
import struct
import sys
import zlib
from xml.sax.saxutils import escape

ROOT = sys.argv[1] if len(sys.argv) > 1 else '.'
LAYOUT = ROOT + '/resource/CEGUIdatafiles/layouts/StairSetting.layout'
IMAGESET = ROOT + '/resource/CEGUIdatafiles/imagesets/stair.imageset'
PNG = ROOT + '/resource/CEGUIdatafiles/imagesets/stair.png'

ROW = 26
COMBO_DROP = 200
WIDTH = 300

# (kind, name, caption); kinds: E edit box, T text box, C combo box, K check box, R radio group
# (name = stem, caption = texts joined by '|'), B text button, I icon button (caption = image),
# L label, N note label, G group (caption = its rows), P the step block of page Setting1.
KEY_HOLE_ROWS = [
    ('R', 'mKeyHoleType', '圆柱形销键|圆台形销键'),
    ('E', 'mEditBoxKeyHoleRadius', '销键直径(mm)'),
    ('E', 'mEditBoxKeyHoleRadius2', '销键第二直径(mm)'),
    ('G', 'pouCom1', [('E', 'mEditBoxKeyHoleDepth1', '销键深度(mm)')]),
    ('G', 'pouCom2', [('L', 'pouCom2_label', '贯通销键孔')]),
]

PAGES = [
    ('Setting1', [
        ('C', 'ComboboxConcreteIntensity', '混凝土等级'),
        ('C', 'mRebar_Intensity', '钢筋等级'),
        ('C', 'ComboboxCutFlightNum', '梯板分块数'),
        ('E', 'cutFlightSpan', '分块间距(mm)'),
        ('E', 'mCoverThinckness', '保护层厚度(mm)'),
        ('E', 'mEditBoxHeight', '楼梯总高(mm)'),
        ('E', 'mEditBoxLength', '楼梯间长度(mm)'),
        ('E', 'mEditBoxWidth', '楼梯间宽度(mm)'),
        ('K', 'mFlipStartFlight', '起始梯段翻转'),
        ('I', 'mRotate180', 'stair/Rotate|旋转180度'),
        ('L', 'mFlightCount_label', '梯段数'),
        ('R', 'mFlightCount', '单跑|双跑|三跑|四跑'),
        ('P', 'mStepComp', None),
    ]),
    ('Setting0', [
        ('G', 'pmSetting', [
            ('E', 'mEditBoxShaftWidth', '梯井宽度(mm)'),
            ('E', 'mEditBoxShaftGap', '梯井缝宽(mm)'),
            ('E', 'mEditBoxStairGap_X', '梯段纵向缝宽(mm)'),
            ('E', 'mEditBoxStairGap_Z', '梯段侧向缝宽(mm)'),
            ('E', 'mEditBoxKeyHoleSpace_edge', '销键孔边距(mm)'),
            ('E', 'mEditBoxKeyHoleSpace_shaft', '销键孔井侧距(mm)'),
            ('E', 'mEditBoxKeyHoleSpace_endpoint', '销键孔端距(mm)'),
        ]),
        ('E', 'mShaftOffset', '梯井偏移(mm)'),
        ('E', 'mTopPlatform_Length', '顶部平台长度(mm)'),
        ('E', 'mBottomPlatform_Length', '底部平台长度(mm)'),
        ('E', 'mTopPlatform_LengthRevise', '顶部平台修正(mm)'),
        ('E', 'mBottomPlatform_LengthRevise', '底部平台修正(mm)'),
        ('E', 'mSSTTopPlatform_Length', '梯板顶部平台长(mm)'),
        ('E', 'mSSTBottomPlatform_Length', '梯板底部平台长(mm)'),
        ('T', 'mMouldName', '模具名称'),
        ('A', 'align', [('stairbeamalign', 'stair/BeamAlign', '对齐梯梁'),
                        ('stairbottomalign', 'stair/BottomAlign', '对齐底部平台'),
                        ('stairtopalign', 'stair/TopAlign', '对齐顶部平台'),
                        ('stairstepalign', 'stair/StepAlign', '对齐踏步')]),
    ]),
    ('Setting2', [
        ('K', 'mSetTopKeyHole', '顶部销键孔'),
        ('K', 'mSetBottomKeyHole', '底部销键孔'),
        ('K', 'mSeperateKeyHoleSetting', '底部销键孔单独设置'),
        ('K', 'mSetRebarAvoidKeyHole', '平台钢筋避让销键孔'),
        ('K', 'mStairRebarAvoidKeyHole', '梯板钢筋避让销键孔'),
        ('G', 'pouSetting', [
            ('L', 'pouSetting_label', '顶部销键孔'),
            ('E', 'mEditBoxPlatformUperThickness', '顶部平台厚度(mm)'),
            ('E', 'mEditBoxPlatformDownThickness', '底部平台厚度(mm)'),
            ('E', 'mFlightGap_Y', '平台座浆缝(mm)'),
            ('E', 'mEditBoxStairThickness', '梯板厚度(mm)'),
        ] + KEY_HOLE_ROWS),
        ('G', 'pouSetting3', [('L', 'pouSetting3_label', '底部销键孔')] + KEY_HOLE_ROWS),
        ('K', 'mSetChamfer', '踏步倒角'),
        ('K', 'mSetSlip', '防滑槽'),
        ('E', 'mEditBoxNonSlipCount', '防滑槽数量'),
        ('E', 'mNonSlipEdgeSpace', '防滑槽边距(mm)'),
        ('E', 'mNonSlipShaftSpace', '防滑槽井侧距(mm)'),
        ('G', 'pouSetting2', [
            ('E', 'mEditBoxStepChamferUpper_W', '上倒角宽(mm)'),
            ('E', 'mEditBoxStepChamferUpper_H', '上倒角高(mm)'),
            ('E', 'mEditBoxStepChamferDown_R', '下倒角半径(mm)'),
            ('E', 'mEditBoxNonSlipSpace_endpoint', '防滑槽端距(mm)'),
            ('E', 'mEditBoxNonSlipSpace_each', '防滑槽间距(mm)'),
            ('E', 'mEditBoxNonSlipWidth1', '防滑槽上宽(mm)'),
            ('E', 'mEditBoxNonSlipWidth2', '防滑槽下宽(mm)'),
            ('E', 'mEditBoxNonSlipdepth', '防滑槽深度(mm)'),
        ]),
    ]),
    ('Setting3', [
        ('G', 'toppou', [
            ('L', 'toppou_label', '顶部平台钢筋'),
            ('E', 'mTopHooping_EdgeSpace', '箍筋边距(mm)'),
            ('E', 'mTopHooping_ShaftSpace', '箍筋井侧距(mm)'),
            ('E', 'mTopHooping_Radius', '箍筋直径(mm)'),
            ('E', 'mTopHooping_Space', '箍筋间距(mm)'),
            ('E', 'mTopLongitudinal_Radius', '纵筋直径(mm)'),
            ('E', 'mTopLongitudinal_SpaceMax', '纵筋最大间距(mm)'),
        ]),
        ('K', 'topavoidlongi', '箍筋避让纵筋'),
        ('G', 'bottompou', [
            ('L', 'bottompou_label', '底部平台钢筋'),
            ('E', 'mBottomHooping_EdgeSpace', '箍筋边距(mm)'),
            ('E', 'mBottomHooping_ShaftSpace', '箍筋井侧距(mm)'),
            ('E', 'mBottomHooping_Radius', '箍筋直径(mm)'),
            ('E', 'mBottomHooping_Space', '箍筋间距(mm)'),
            ('E', 'mBottomLongitudinal_Radius', '纵筋直径(mm)'),
            ('E', 'mBottomLongitudinal_SpaceMax', '纵筋最大间距(mm)'),
        ]),
    ]),
    ('Setting4', [
        ('G', 'flightpou', [
            ('L', 'flightpou_label', '梯板钢筋'),
            ('E', 'mFlightLongitudinal_TopEdgeSpace', '上部纵筋边距(mm)'),
            ('E', 'mFlightLongitudinal_TopRadius', '上部纵筋直径(mm)'),
            ('E', 'mFlightLongitudinal_TopSpace', '上部纵筋间距(mm)'),
            ('E', 'mFlightLongitudinal_TopShaftSpace', '上部纵筋井侧距(mm)'),
            ('E', 'mFlightHooping_Radius', '分布筋直径(mm)'),
            ('E', 'mFlightHooping_Space', '分布筋间距(mm)'),
            ('E', 'mFlightLongitudinal_BottomEdgeSpace', '下部纵筋边距(mm)'),
            ('E', 'mFlightLongitudinal_BottomRadius', '下部纵筋直径(mm)'),
            ('E', 'mFlightLongitudinal_BottomSpace', '下部纵筋间距(mm)'),
            ('E', 'mFlightLongitudinal_BottomShaftSpace', '下部纵筋井侧距(mm)'),
        ]),
    ]),
    ('Setting6', [
        ('K', 'mCreateEdgeRebar', '生成边缘加强筋'),
        ('E', 'mEdgeRebar_TopRadius', '上边缘筋直径(mm)'),
        ('E', 'mEdgeRebar_BottomRadius', '下边缘筋直径(mm)'),
        ('E', 'mKeyHoleRebar_Count', '销键孔加强筋数量'),
        ('E', 'mKeyHoleRebar_Radius', '销键孔加强筋直径(mm)'),
        ('G', 'keyholerb', [
            ('E', 'mKeyHoleRebar_LenghtX', '加强筋长度X(mm)'),
            ('E', 'mKeyHoleRebar_LenghtZ', '加强筋长度Z(mm)'),
        ]),
    ]),
    ('Setting5', [
        ('C', 'mRingTypeName', '吊环类型'),
        ('G', 'liftpointpm', [
            ('E', 'mLiftPoint_EachCount', '每组吊点数'),
            ('E', 'mLiftPointRebar_Radius', '吊点加强筋直径(mm)'),
            ('E', 'mLiftPoint_EdgeSpace', '吊点边距(mm)'),
            ('E', 'mLiftPoint_EachSpace', '吊点间距(mm)'),
            ('E', 'mLiftPointRebar_EdgeSpace', '加强筋边距(mm)'),
        ]),
        ('K', 'mCreateLiftPoint_Side', '生成侧面吊点'),
        ('R', 'mSideLiftPointType', '预埋螺母|吊环'),
        ('C', 'mSideRingTypeName', '侧面吊环类型'),
        ('L', 'Label_Diameter_X232232', '(侧面吊环按所选类型生成)'),
        ('K', 'mIsCreateStepHole', '生成栏杆预留孔'),
        ('E', 'mEditBoxStepHoleEdgeSpace', '预留孔边距(mm)'),
        ('R', 'mStepHoleArrangeType', '每步布置|间隔布置'),
        ('E', 'mStepHoleSpan', '间隔踏步数'),
        ('G', 'pou2', [
            ('E', 'mEditBoxStepHoleRadius', '预留孔上直径(mm)'),
            ('E', 'mEditBoxStepHoleRadius2', '预留孔下直径(mm)'),
            ('E', 'mEditBoxStepHoleDepth1', '预留孔深度(mm)'),
        ]),
        ('K', 'mIsCreateStepHole_M3', '生成M3预埋孔'),
        ('C', 'mStepHole_M3Type', 'M3预埋孔方向'),
    ]),
]


def prop(out, indent, name, value):
    out.append('%s<Property name="%s" value="%s"/>' % (indent, name, escape(value, {'"': '&quot;'})))


def window(out, indent, kind, name, area, props=()):
    out.append('%s<Window type="%s" name="%s">' % (indent, kind, name))
    prop(out, indent + '  ', 'Area', area)
    for k, v in props:
        prop(out, indent + '  ', k, v)
    out.append('%s</Window>' % indent)


def px(x0, y0, x1, y1):
    return '{{0,%d},{0,%d},{0,%d},{0,%d}}' % (x0, y0, x1, y1)


def row_area(y, h=24):
    return '{{0.56,0},{0,%d},{1,-4},{0,%d}}' % (y, y + h)


def full_area(y, h=24, x0='{0,4}', x1='{1,-4}'):
    return '{%s,{0,%d},%s,{0,%d}}' % (x0, y, x1, y + h)


def emit_step_block(out, indent, y):
    """The first step block (its copies are made by the panel), the note and the apply button."""
    out.append('%s<Window type="centre/StaticImage" name="mStepComp_Background0">' % indent)
    inner = indent + '  '
    prop(out, inner, 'Area', '{{0,4},{0,%d},{1,-4},{0,%d}}' % (y, y + 48))
    prop(out, inner, 'BackgroundEnabled', 'false')
    prop(out, inner, 'FrameEnabled', 'True')
    window(out, inner, 'centre/LabelBlack', 'mStepComp_Info', '{{0,4},{0,4},{1,-4},{0,24}}',
           [('Text', '梯板(1) 长*宽*高'), ('HorzFormatting', 'LeftAligned')])

    def cell(x0, x1, top, bottom):
        return '{{%.2f,0},{0,%d},{%.2f,0},{0,%d}}' % (x0, top, x1, bottom)

    window(out, inner, 'centre/Editbox', 'mStepComp_width', cell(0.02, 0.28, 26, 46))
    window(out, inner, 'centre/LabelBlack', 'mMultiSymble', cell(0.28, 0.34, 28, 46), [('Text', '×')])
    window(out, inner, 'centre/Editbox', 'mStepComp_height', cell(0.34, 0.60, 26, 46))
    window(out, inner, 'centre/Editbox', 'mStepComp_count', cell(0.62, 0.78, 26, 46), [('TooltipText', '踏步数')])
    icon = [('NormalColours', 'FFF5F5F5'), ('HoverColours', 'FFCFE3FA')]
    window(out, inner, 'centre/ButtonIcon', 'mStepComp_deltebutton', cell(0.80, 0.89, 27, 45),
           [('Image', 'stair/DeleteRow'), ('TooltipText', '删除此行')] + icon)
    window(out, inner, 'centre/ButtonIcon', 'mStepComp_AddStepParm_button', cell(0.89, 0.98, 27, 45),
           [('Image', 'stair/AddRow'), ('TooltipText', '添加一行')] + icon)
    out.append('%s</Window>' % indent)
    y += 48 + 3
    window(out, indent, 'centre/LabelMulti', 'mNotifyTetxt', full_area(y, 40),
           [('Text', '每行为一段相同的踏步：踏步宽(mm) × 踏步高(mm)，踏步数；修改后点击“应用”生效。')])
    y += 40 + 3
    window(out, indent, 'centre/ButtonIcon', 'mApplyStepParm', full_area(y),
           [('Image', 'stair/Apply'), ('ImageHorzFormatting', 'LeftAligned'), ('Text', '应用踏步设置')])
    return y + 24 + 10


def emit(out, indent, rows, width=WIDTH):
    y = 4
    group_ids = {}
    for kind, name, caption in rows:
        if kind in ('E', 'T', 'C'):
            window(out, indent, 'centre/Label', name + '_label', '{{0,4},{0,%d},{0.55,0},{0,%d}}' % (y, y + 24),
                   [('Text', caption), ('HorzFormatting', 'LeftAligned')])
            if kind == 'C':
                window(out, indent, 'centre/Combobox', name, row_area(y, COMBO_DROP))
            else:
                window(out, indent, 'centre/Editbox', name, row_area(y))
            y += ROW
        elif kind == 'K':
            window(out, indent, 'centre/Checkbox', name, full_area(y), [('Text', caption)])
            y += ROW
        elif kind == 'I':
            image, text = caption.split('|')
            window(out, indent, 'centre/ButtonIcon', name, full_area(y),
                   [('Image', image), ('ImageHorzFormatting', 'LeftAligned'), ('Text', text)])
            y += ROW
        elif kind == 'A':
            for i, (button, image, tip) in enumerate(caption):
                x0 = 4 + i * 30
                window(out, indent, 'centre/ButtonIcon', button, px(x0, y, x0 + 26, y + 24),
                       [('Image', image), ('TooltipText', tip)])
            y += ROW
        elif kind in ('L', 'N'):
            window(out, indent, 'centre/Label', name, full_area(y),
                   [('Text', caption), ('HorzFormatting', 'LeftAligned')])
            y += ROW
        elif kind == 'R':
            texts = caption.split('|')
            # Radio buttons of one parent share a group id; every option pair has its own.
            gid = group_ids.setdefault(name, len(group_ids) + 1)
            per_row = 2
            for i, text in enumerate(texts):
                col, line = i % per_row, i // per_row
                x0 = '{%.3f,4}' % (col / per_row)
                x1 = '{%.3f,-4}' % ((col + 1) / per_row)
                window(out, indent, 'centre/RadioButton', '%s_%d' % (name, i),
                       full_area(y + line * ROW, 24, x0, x1), [('Text', text), ('GroupID', str(gid))])
            y += ROW * ((len(texts) + per_row - 1) // per_row)
        elif kind == 'G':
            inner = []
            h = emit(inner, indent + '  ', caption)
            out.append('%s<Window type="DefaultWindow" name="%s">' % (indent, name))
            prop(out, indent + '  ', 'Area', '{{0,0},{0,%d},{1,0},{0,%d}}' % (y, y + h))
            out.extend(inner)
            out.append('%s</Window>' % indent)
            y += h
        elif kind == 'P':
            y = emit_step_block(out, indent, y) - 4
        else:
            raise ValueError(kind)
    return y + 4


# ---- icons ------------------------------------------------------------------------------------------

ICON = 16
ICONS = ['AddRow', 'DeleteRow', 'Rotate', 'Apply', 'BeamAlign', 'BottomAlign', 'TopAlign', 'StepAlign']


def draw_icon(name):
    """16 x 16 RGBA pixels of one icon: simple strokes in the panel's blue, red and grey."""
    blue, red, green, grey = (30, 110, 200, 255), (200, 40, 40, 255), (30, 150, 60, 255), (90, 90, 90, 255)
    img = [[(0, 0, 0, 0)] * ICON for _ in range(ICON)]

    def dot(x, y, c):
        if 0 <= x < ICON and 0 <= y < ICON:
            img[y][x] = c

    def hline(x0, x1, y, c, t=2):
        for x in range(x0, x1 + 1):
            for k in range(t):
                dot(x, y + k, c)

    def vline(x, y0, y1, c, t=2):
        for y in range(y0, y1 + 1):
            for k in range(t):
                dot(x + k, y, c)

    def stairs(c):
        # Three steps rising to the right.
        for i in range(3):
            hline(2 + 4 * i, 5 + 4 * i, 12 - 4 * i, c, 1)
            vline(5 + 4 * i, 8 - 4 * i, 12 - 4 * i, c, 1)

    if name == 'AddRow':
        hline(3, 12, 7, green)
        vline(7, 3, 12, green)
    elif name == 'DeleteRow':
        hline(3, 12, 7, red)
    elif name == 'Rotate':
        for x in range(ICON):
            for y in range(ICON):
                d = (x - 7.5) ** 2 + (y - 7.5) ** 2
                if 20 <= d <= 36 and not (x > 8 and y < 7):
                    dot(x, y, blue)
        for k in range(4):
            hline(9 + k, 13, 2 + k, blue, 1)
    elif name == 'Apply':
        for k in range(4):
            dot(3 + k, 8 + k, green)
            dot(3 + k, 9 + k, green)
        for k in range(7):
            dot(7 + k, 11 - k, green)
            dot(7 + k, 10 - k, green)
    else:
        stairs(grey)
        if name == 'BeamAlign':
            hline(0, 15, 1, blue)
        elif name == 'BottomAlign':
            vline(0, 0, 15, blue)
        elif name == 'TopAlign':
            vline(14, 0, 15, blue)
        elif name == 'StepAlign':
            vline(9, 0, 15, red, 1)
    return img


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b''.join(b'\x00' + b''.join(struct.pack('4B', *p) for p in row) for row in rows)

    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(png)


def write_icons():
    strip = [[(0, 0, 0, 0)] * (len(ICONS) * (ICON + 2)) for _ in range(ICON + 2)]
    lines = ['<?xml version="1.0" ?>',
             '<Imageset version="2" name="stair" imagefile="stair.png" nativeHorzRes="1280" '
             'nativeVertRes="720" autoScaled="disabled">']
    for i, name in enumerate(ICONS):
        x0 = 1 + i * (ICON + 2)
        for y, row in enumerate(draw_icon(name)):
            for x, p in enumerate(row):
                strip[1 + y][x0 + x] = p
        lines.append('\t<Image name="%s" xPos="%d" yPos="1" width="%d" height="%d" />' % (name, x0, ICON, ICON))
    lines.append('</Imageset>')
    write_png(PNG, strip)
    open(IMAGESET, 'w', encoding='utf-8').write('\n'.join(lines) + '\n')


def main():
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<GUILayout version="4">', '  <Window type="DefaultWindow">',
           '    <Property name="Area" value="{{0,0},{0,0},{1,0},{1,0}}"/>']
    for page, rows in PAGES:
        body = []
        h = emit(body, '      ', rows)
        out.append('    <Window type="DefaultWindow" name="%s">' % page)
        prop(out, '      ', 'Area', '{{0,0},{0,0},{0,%d},{0,%d}}' % (WIDTH, h))
        out.extend(body)
        out.append('    </Window>')
    out += ['  </Window>', '</GUILayout>', '']
    open(LAYOUT, 'w', encoding='utf-8').write('\n'.join(out))
    write_icons()


if __name__ == '__main__':
    main()
