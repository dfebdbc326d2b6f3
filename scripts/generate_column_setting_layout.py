#!/usr/bin/env python3
"""Writes resource/CEGUIdatafiles/layouts/ColumnSetting.layout: the eleven pages of the column
settings panel, one row per widget (a label before edit and combo boxes), in the order and with the
names the panel looks up. Run from the repository root after changing a page."""
import sys
from xml.sax.saxutils import escape

ROOT = sys.argv[1] if len(sys.argv) > 1 else '.'
LAYOUT = ROOT + '/resource/CEGUIdatafiles/layouts/ColumnSetting.layout'

# (kind, name, caption); kinds: E edit box, D display box, C combo box, K check box,
# R radio group / K4 four check boxes (name = stem, caption = texts joined by '|'), B button,
# F frame (caption = its rows; detail-drawing page only), L label.
PAGES = [
    ('mMainSetting', [
        ('R', 'mIsPrefab', '现浇|预制'),
        ('C', 'mColumnType', '柱类型'),
        ('E', 'mProtection_layer_thickness', '保护层厚度(mm)'),
        ('C', 'ComboboxConcreteIntensity', '混凝土等级'),
        ('C', 'mAnti_Earthquake_Level_main', '抗震等级'),
        ('K', 'mAutoOnsiteHeight_Top', '自动计算顶部现浇高度'),
        ('E', 'mOnsiteHeight_Top', '顶部现浇高度(mm)'),
        ('E', 'mOnsiteHeight_Bottom', '底部现浇高度(mm)'),
        ('E', 'mMouldName', '模具名称'),
    ]),
    ('mKeyHoleSetting', [
        ('K', 'mCreateKeyHole_Top', '顶部键槽'),
        ('E', 'mKeyHole_EdgeDistance_Top', '顶部键槽边距(mm)'),
        ('E', 'mKeyHole_Depth_Top', '顶部键槽深度(mm)'),
        ('E', 'mKeyHole_EdgeAngle_Top', '顶部键槽边角(度)'),
        ('K', 'mCreateKeyHole_Bottom', '底部键槽'),
        ('E', 'mKeyHole_EdgeDistance_Bottom', '底部键槽边距(mm)'),
        ('E', 'mKeyHole_Depth_Bottom', '底部键槽深度(mm)'),
        ('E', 'mKeyHole_EdgeAngle_Bottom', '底部键槽边角(度)'),
        ('E', 'mAirOutletRadius', '排气孔直径(mm)'),
        ('E', 'mAirOutletHeight', '排气孔高度(mm)'),
        ('L', 'mAirOutletDir_label', '排气孔方向'),
        ('R', 'mAirOutletDir', '左|下|右|上'),
    ]),
    ('mCavitySetting', [
        ('R', 'mCavityHoleType', '圆形空腔|方形空腔'),
        ('R', 'mVerticalRebarExtend', '竖筋不伸出|竖筋伸出'),
        ('E', 'mOutSideThickness', '外壁厚度(mm)'),
    ]),
    ('mRingSetting', [
        ('K', 'mCreate_Ring', '生成吊环'),
        ('C', 'mRingTypeName', '吊环类型'),
        ('E', 'mRingsCount', '吊环数量'),
        ('E', 'mRingsMargen', '吊环边距(mm)'),
    ]),
    ('mC2dSetting', [
        ('B', 'mOpenC2dManager', '柱详图管理'),
        ('C', 'mC2dName', '柱详图'),
        ('R', 'mIsSectionShape_Cycle', '矩形截面|圆形截面'),
        ('F', 'mRecParmFram', [
            ('D', 'mSize_x', '截面宽 b(mm)'),
            ('D', 'mSize_y', '截面高 h(mm)'),
            ('D', 'mRbCount_BSide', 'b边中部筋根数'),
            ('D', 'mRbCount_HSide', 'h边中部筋根数'),
            ('D', 'mRbCountEachPosition_BSide', 'b边每处根数'),
            ('D', 'mRbCountEachPosition_HSide', 'h边每处根数'),
            ('D', 'mRbCountEachPosition_Conner', '角部每处根数'),
            ('D', 'mRbRadius_BSide', 'b边筋直径(mm)'),
            ('D', 'mRbRadius_HSide', 'h边筋直径(mm)'),
            ('D', 'mRbRadius_Conner', '角筋直径(mm)'),
            ('D', 'mRebar_Intensity_vertical', '纵筋等级'),
        ]),
        ('F', 'mCycleParmFram', [
            ('D', 'mSize_c', '直径(mm)'),
            ('D', 'mRbCount_Cycle', '纵筋根数'),
            ('D', 'mRbCountEachPosition_Cycle', '每处根数'),
            ('D', 'mRbRadius_Conner2', '纵筋直径(mm)'),
            ('D', 'mRebar_Intensity_Cycle', '纵筋等级'),
        ]),
        ('F', 'mHoopParmFram', [
            ('D', 'mHoopRaduis', '箍筋直径(mm)'),
            ('D', 'mHoopSpace1', '加密区间距(mm)'),
            ('D', 'mHoopSpace2', '非加密区间距(mm)'),
            ('D', 'mRebar_Intensity_hoop', '箍筋等级'),
        ]),
    ]),
    ('mHoopSetting', [
        ('E', 'mHoopMargn_Top', '顶部首道箍筋距离(mm)'),
        ('E', 'mHoopMargn_Bottom', '底部首道箍筋距离(mm)'),
        ('E', 'mHoopDensityLen_Top', '顶部加密区长度(mm)'),
        ('E', 'mHoopDensityLen_Bottom', '底部加密区长度(mm)'),
    ]),
    ('mGroutSleeveSetting', [
        ('K', 'mAutoVerticalExtendLen', '自动计算竖筋伸出长度'),
        ('E', 'mVerticalRbExtendLen', '竖筋伸出长度(mm)'),
        ('L', 'mAPType_label', '竖筋底部连接'),
        ('R', 'mAPType', '直螺纹|半灌浆套筒|自定义灌浆套筒'),
        ('B', 'mOpenPorpertyManager', '灌浆套筒管理'),
        ('C', 'mCustomApPropertyName', '灌浆套筒'),
        ('K', 'mAutoSelCustomATType', '按钢筋直径自动选择套筒'),
        ('K', 'mAutoCheckGrountOut', '自动判断出浆孔方向'),
        ('K4', 'mGrountHoleDirMsk', '左|下|右|上'),
        ('E', 'mMaxGroutHoleSideCount', '每边最多出浆孔数'),
        ('K', 'mAnchorEndPoint_Vertical', '竖筋端部锚固'),
    ]),
    ('mTopColumnSetting', [
        ('K', 'mIsTopColumn', '顶层柱'),
        ('K', 'mAutoCheckTopRbExtendDir', '自动判断顶部弯折方向'),
        ('K4', 'mTopRbExtendDirMsk', '左|下|右|上'),
        ('E', 'mVerticalRbHorizonLen', '弯折水平段长度(mm)'),
        ('L', 'mAPType_label', '顶部钢筋端头'),
        ('R', 'mAPType', '直锚|弯锚|锚板'),
        ('L', 'mLinkTopAndBottomType_label', '上下柱连接方式'),
        ('R', 'mLinkTopAndBottomType', '不连接|直通|弯折连接'),
        ('K', 'mCreateErecWhenBendTop', '弯折处生成架立筋'),
        ('E', 'mErecWhenBendTopRadius', '架立筋直径(mm)'),
        ('E', 'mErecWhenBendTop_distance', '架立筋距离(mm)'),
        ('E', 'mMaxBendDistanceWhenLinkTopAndBottomTp2', '最大弯折距离(mm)'),
        ('K', 'mUseNewLink', '新连接方式'),
        ('E', 'mNewLinkDis', '新连接距离(mm)'),
    ]),
    ('mMJ_HoldingSetting', [
        ('K', 'mCreate_MJ_Holding', '生成支撑预埋件'),
        ('K4', 'mMJ_HoldingMsk', '左|下|右|上'),
        ('E', 'mMJ_Holding_MargnTop', '距顶距离(mm)'),
        ('E', 'mMJ_Holding_Radius', '直径(mm)'),
        ('E', 'mMJ_Holding_deepth', '深度(mm)'),
        ('E', 'mMJ_HoldingName', '名称'),
    ]),
    ('mMJ_MJ2Setting', [
        ('K', 'mCreate_MJ_MJ2', '生成预埋件2'),
        ('K4', 'mMJ_MJ2Msk', '左|下|右|上'),
        ('E', 'mMJ_MJ2_MargnTop', '距顶距离(mm)'),
        ('E', 'mMJ_MJ2_MargnBottom', '距底距离(mm)'),
        ('E', 'mMJ_MJ2_MargnLeft', '距边距离(mm)'),
        ('E', 'mMJ_MJ2_Radius', '直径(mm)'),
        ('E', 'mMJ_MJ2_deepth', '深度(mm)'),
        ('E', 'mMJ_MJ2Name', '名称'),
    ]),
    ('mMJ_MJ3Setting', [
        ('K', 'mCreate_MJ_MJ3', '生成预埋件3'),
        ('K4', 'mMJ_MJ3Msk', '左|下|右|上'),
        ('E', 'mMJ_MJ3_MargnTop', '距顶距离(mm)'),
        ('E', 'mMJ_MJ3_MargnLeft', '距边距离(mm)'),
        ('E', 'mMJ_MJ3_Radius', '直径(mm)'),
        ('E', 'mMJ_MJ3_deepth', '深度(mm)'),
        ('E', 'mMJ_MJ3Name', '名称'),
    ]),
]

ROW = 28
COMBO_DROP = 200


def prop(out, indent, name, value):
    out.append('%s<Property name="%s" value="%s"/>' % (indent, name, escape(value, {'"': '&quot;'})))


def window(out, indent, kind, name, area, props=()):
    out.append('%s<Window type="%s" name="%s">' % (indent, kind, name))
    prop(out, indent + '  ', 'Area', area)
    for k, v in props:
        prop(out, indent + '  ', k, v)
    out.append('%s</Window>' % indent)


def row_area(y, h=24):
    return '{{0.56,0},{0,%d},{1,-4},{0,%d}}' % (y, y + h)


def full_area(y, h=24, x0='{0,4}', x1='{1,-4}'):
    return '{%s,{0,%d},%s,{0,%d}}' % (x0, y, x1, y + h)


def emit(out, indent, rows, group_ids):
    y = 4
    for kind, name, caption in rows:
        if kind in ('E', 'D', 'C'):
            window(out, indent, 'centre/Label', name + '_label', '{{0,4},{0,%d},{0.55,0},{0,%d}}' % (y, y + 24),
                   [('Text', caption), ('HorzFormatting', 'LeftAligned')])
            if kind == 'C':
                window(out, indent, 'centre/Combobox', name, row_area(y, COMBO_DROP))
            else:
                props = [('ReadOnly', 'true')] if kind == 'D' else []
                window(out, indent, 'centre/Editbox', name, row_area(y), props)
            y += ROW
        elif kind == 'K':
            window(out, indent, 'centre/Checkbox', name, full_area(y), [('Text', caption)])
            y += ROW
        elif kind == 'B':
            window(out, indent, 'centre/ButtonText', name, full_area(y), [('Text', caption)])
            y += ROW
        elif kind == 'L':
            window(out, indent, 'centre/Label', name, full_area(y),
                   [('Text', caption), ('HorzFormatting', 'LeftAligned')])
            y += ROW
        elif kind in ('R', 'K4'):
            texts = caption.split('|')
            gid = group_ids.setdefault(name, len(group_ids) + 1)
            per_row = 2 if len(texts) == 4 or len(texts) == 2 else 1
            for i, text in enumerate(texts):
                col, line = i % per_row, i // per_row
                x0 = '{%.3f,4}' % (col / per_row)
                x1 = '{%.3f,-4}' % ((col + 1) / per_row)
                props = [('Text', text)]
                if kind == 'R':
                    props.append(('GroupID', str(gid)))
                window(out, indent, 'centre/RadioButton' if kind == 'R' else 'centre/Checkbox',
                       '%s_%d' % (name, i), full_area(y + line * ROW, 24, x0, x1), props)
            y += ROW * ((len(texts) + per_row - 1) // per_row)
        else:
            raise ValueError(kind)
    return y + 4


def main():
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<GUILayout version="4">', '  <Window type="DefaultWindow">',
           '    <Property name="Area" value="{{0,0},{0,0},{1,0},{1,0}}"/>']
    for page, rows in PAGES:
        body = []
        if page == 'mC2dSetting':
            h = emit_c2d(body, '      ', rows)
        else:
            h = emit(body, '      ', rows, {})
        out.append('    <Window type="DefaultWindow" name="%s">' % page)
        prop(out, '      ', 'Area', '{{0,0},{0,0},{0,300},{0,%d}}' % h)
        out.extend(body)
        out.append('    </Window>')
    out += ['  </Window>', '</GUILayout>', '']
    open(LAYOUT, 'w', encoding='utf-8').write('\n'.join(out))


def emit_c2d(out, indent, rows):
    """The detail-drawing page: its head rows, the rectangular and the circular frame in one place
    (only one is shown), the hoop frame below the taller of them."""
    group_ids = {}
    head = emit(out, indent, rows[:3], group_ids) - 4
    y = head
    frames = {}
    for kind, name, inner_rows in rows[3:]:
        inner = []
        frames[name] = (emit(inner, indent + '  ', inner_rows, group_ids), inner)
    rec_h = max(frames['mRecParmFram'][0], frames['mCycleParmFram'][0])
    for name in ('mRecParmFram', 'mCycleParmFram'):
        h, inner = frames[name]
        out.append('%s<Window type="DefaultWindow" name="%s">' % (indent, name))
        prop(out, indent + '  ', 'Area', '{{0,0},{0,%d},{1,0},{0,%d}}' % (y, y + h))
        out.extend(inner)
        out.append('%s</Window>' % indent)
    y += rec_h
    h, inner = frames['mHoopParmFram']
    out.append('%s<Window type="DefaultWindow" name="%s">' % (indent, 'mHoopParmFram'))
    prop(out, indent + '  ', 'Area', '{{0,0},{0,%d},{1,0},{0,%d}}' % (y, y + h))
    out.extend(inner)
    out.append('%s</Window>' % indent)
    return y + h + 4


if __name__ == '__main__':
    main()
