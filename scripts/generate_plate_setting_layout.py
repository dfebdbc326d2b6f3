#!/usr/bin/env python3
"""Writes the slab settings groups of resource/CEGUIdatafiles/layouts/PlateSetting.layout from the
item table src/dialogs/PlateSettingItems.inc: one window per group, one row per item, labels
before edit and combo boxes. The lifting position panel ("LiftSetting") at the top of the file is
kept as it is. Run from the repository root after changing the table."""
import re
import sys
from xml.sax.saxutils import escape

ROOT = sys.argv[1] if len(sys.argv) > 1 else '.'
TABLE = ROOT + '/src/dialogs/PlateSettingItems.inc'
LAYOUT = ROOT + '/resource/CEGUIdatafiles/layouts/PlateSetting.layout'
BEGIN = '        <!-- slab settings groups: generated from src/dialogs/PlateSettingItems.inc -->'
END = '        <!-- end of the generated slab settings groups -->'

GROUPS = ['GeneralSetting', 'SpliceSetting', 'HoistSetting', 'LiftWindow', 'LiftWindow2', 'RingWindow',
          'WalkingSetting1', 'WalkingSetting2', 'PKWalkingSetting', 'BottomRebarSetting1', 'BottomRebarSetting2',
          'BottomRebarSetting3', 'PrestressRebarSetting', 'BandingRebarSetting', 'StiffenerSetting',
          'EndpointSetting', 'FlightSetting', 'HoopLikeSetting', 'AvoidSetting', 'mTCSettingSplit', 'mTCSetting']

ROW = re.compile(r'^KVTA_PLATE_ITEM\("([^"]*)", "([^"]*)", (\w+), (NOFIELD|FIELD\((\w+)\)), (\w+), '
                 r'(NOSETTER|SETTER\((\w+)\)), (\d+), "((?:[^"\\]|\\.)*)"\)')

# Captions of the items (the field names stand in where none is given).
CAPTIONS = {
    'mIsPrefab_0': '现浇', 'mIsPrefab_1': '预制', 'ComboboxPlateType': '板类型',
    'EditboxBoardThickness': '预制板厚(mm)', 'EditboxBoardThickness2': '现浇层厚(mm)',
    'EditboxMaxLength': '最大板长(mm)', 'EditboxMinLength': '最小板长(mm)', 'EditboxMaxWidth': '最大板宽(mm)',
    'EditboxMinWidth': '最小板宽(mm)', 'EditBoxClose_Width_Max': '密拼最大板宽(mm)',
    'EditboxProtection_layer_thickness': '保护层厚度(mm)', 'EditBoxIn_Depth_Production_Width': '生产内缩(mm)',
    'ComboboxRebarIntensity': '钢筋等级', 'ComboboxAntiEarthquakeLevel': '抗震等级',
    'ComboboxConcreteIntensity': '混凝土等级', 'mMouldName': '模具名称',
    'RadioButtonOutBarType0': '密拼', 'RadioButtonOutBarType1': '后浇带',
    'EditboxLaterPourWidth_min': '后浇带最小宽(mm)', 'EditboxLaterPourWidth_max': '后浇带最大宽(mm)',
    'EditBoxClose_gap_size_min': '最小缝宽(mm)', 'EditBoxClose_gap_size_max': '最大缝宽(mm)',
    'mCalgapSizeByRbRadius': '按搭接长度重算缝宽', 'Create_HandRing0': '吊点', 'Create_HandRing1': '吊环',
    'CbxHandRing_Type': '吊环类型', 'ComboboxWalkingReinforcementType': '桁架类型',
    'DIYWalkRebarButton': '自定义桁架', 'BtSetWalkingSize': '钢管桁架规格',
    'EditBoxBaseBarDiameterX': '底筋直径X(mm)', 'EditBoxBaseBarDiameterZ': '底筋直径Z(mm)',
    'EditBoxTrussBarSpacing_X': '底筋间距X(mm)', 'EditBoxTrussBarSpacing_Z': '底筋间距Z(mm)',
    'LiftOnFirst': '吊在第一层', 'LiftOnSecond': '吊在第二层',
}
COMBO_HEIGHT = 160


def rows():
    for line in open(TABLE, encoding='utf-8'):
        m = ROW.match(line.strip())
        if m:
            yield dict(group=m.group(1), path=m.group(2), widget=m.group(3), field=m.group(5) or '',
                       rule=m.group(6), index=int(m.group(9)), validation=m.group(10).replace('\\\\', '\\'))


def caption(item):
    name = item['path'].split('/')[-1]
    if name in CAPTIONS:
        return CAPTIONS[name]
    if item['widget'] in ('Label', 'Container'):
        return ''
    base = item['field'] or name
    if item['widget'] == 'Radio':
        return '%s %d' % (base, item['index'])
    return base


def prop(out, indent, name, value):
    out.append('%s<Property name="%s" value="%s"/>' % (indent, name, escape(value, {'"': '&quot;'})))


def area(x0, y0, x1, y1):
    return '{{0,%d},{0,%d},{0,%d},{0,%d}}' % (x0, y0, x1, y1)


def emit_items(out, items, indent, group_ids):
    y = 6
    for item in items:
        name = item['path'].split('/')[-1]
        w = item['widget']
        text = caption(item)
        if w == 'Container':
            continue
        if w in ('Edit', 'Combo'):
            out.append('%s<Window type="centre/Label">' % indent)
            prop(out, indent + '    ', 'Area', area(8, y, 150, y + 24))
            prop(out, indent + '    ', 'Text', text)
            prop(out, indent + '    ', 'HorzFormatting', 'LeftAligned')
            out.append('%s</Window>' % indent)
            kind = 'centre/Editbox' if w == 'Edit' else 'centre/Combobox'
            out.append('%s<Window type="%s" name="%s">' % (indent, kind, name))
            prop(out, indent + '    ', 'Area', area(150, y, 290, y + (24 if w == 'Edit' else COMBO_HEIGHT)))
            if w == 'Edit':
                prop(out, indent + '    ', 'ValidationString', item['validation'])
            else:
                prop(out, indent + '    ', 'ReadOnly', 'true')
            out.append('%s</Window>' % indent)
        else:
            kind = {'Check': 'centre/Checkbox', 'Radio': 'centre/RadioButton', 'Button': 'centre/ButtonText',
                    'Label': 'centre/Label'}[w]
            out.append('%s<Window type="%s" name="%s">' % (indent, kind, name))
            prop(out, indent + '    ', 'Area', area(8, y, 290, y + 24))
            prop(out, indent + '    ', 'Text', text)
            if w == 'Radio':
                key = item['field'] or name.rstrip('0123456789')
                prop(out, indent + '    ', 'GroupID', str(group_ids.setdefault(key, len(group_ids) + 1)))
            if w == 'Label':
                prop(out, indent + '    ', 'HorzFormatting', 'LeftAligned')
            out.append('%s</Window>' % indent)
        y += 26
    return y


def main():
    table = list(rows())
    out = [BEGIN]
    group_ids = {}
    for group in GROUPS:
        items = [r for r in table if r['group'] == group]
        top = [r for r in items if '/' not in r['path']]
        body = []
        y = emit_items(body, [r for r in top if r['widget'] != 'Container'], ' ' * 12, group_ids)
        for container in [r for r in top if r['widget'] == 'Container']:
            inner = [r for r in items if r['path'].startswith(container['path'] + '/')]
            inner_body = []
            h = emit_items(inner_body, inner, ' ' * 16, group_ids)
            body.append('            <Window type="DefaultWindow" name="%s">' % container['path'])
            prop(body, ' ' * 16, 'Area', area(0, y, 300, y + h))
            body.extend(inner_body)
            body.append('            </Window>')
            y += h
        out.append('        <Window type="DefaultWindow" name="%s">' % group)
        prop(out, ' ' * 12, 'Area', area(0, 0, 300, y + 6))
        out.extend(body)
        out.append('        </Window>')
    out.append(END)
    text = open(LAYOUT, encoding='utf-8').read()
    if BEGIN in text:
        head, rest = text.split(BEGIN, 1)
        tail = rest.split(END, 1)[1]
        text = head + '\n'.join(out) + tail
    else:
        closing = text.rindex('    </Window>\n</GUILayout>')
        text = text[:closing] + '\n'.join(out) + '\n' + text[closing:]
    open(LAYOUT, 'w', encoding='utf-8').write(text)


if __name__ == '__main__':
    main()
