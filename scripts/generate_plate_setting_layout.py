#!/usr/bin/env python3
"""Writes the slab settings groups of resource/CEGUIdatafiles/layouts/PlateSetting.layout from the
item table src/dialogs/PlateSettingItems.inc: one window per group as wide as the panel's column,
one row per item with its caption (CAPTIONS below), a label before each edit and combo box and a
heading before each radio group. The table's own labels become those labels and headings, so that
no row stays empty; an item without a caption stops the script. The lifting position panel
("LiftSetting") at the top of the file is kept as it is. Run from the repository root after
changing the table."""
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

# Captions of the items, by window name: the text of a check box, radio button or push button,
# or the label before an edit or combo box.
CAPTIONS = {
    # GeneralSetting
    'mIsPrefab_0': '现浇', 'mIsPrefab_1': '预制', 'ComboboxPlateType': '板类型',
    'EditboxBoardThickness': '预制板厚(mm)', 'EditboxBoardThickness2': '现浇层厚(mm)',
    'EditboxMaxLength': '最大板长(mm)', 'EditboxMinLength': '最小板长(mm)', 'EditboxMaxWidth': '最大板宽(mm)',
    'EditboxMinWidth': '最小板宽(mm)', 'EditBoxClose_Width_Max': '密拼最大板宽(mm)',
    'EditboxProtection_layer_thickness': '保护层厚度(mm)', 'EditBoxIn_Depth_Production_Width': '生产内缩(mm)',
    'ComboboxRebarIntensity': '钢筋等级', 'ComboboxAntiEarthquakeLevel': '抗震等级',
    'ComboboxConcreteIntensity': '混凝土等级', 'mKeepSubPlateSizeSnap05': '子板尺寸取整到0.5',
    'mNotIntoColumn': '子板不伸入柱', 'mForceRect': '强制切分为矩形板',
    'mIgnorEdgeLengthWhenForceRect': '矩形忽略边长(mm)', 'mMouldName': '模具名称',
    # SpliceSetting
    'RadioButtonOutBarType0': '密拼', 'RadioButtonOutBarType1': '后浇带',
    'EditboxLaterPourWidth_min': '后浇带最小宽(mm)', 'EditboxLaterPourWidth_max': '后浇带最大宽(mm)',
    'EditBoxClose_gap_size_min': '最小缝宽(mm)', 'EditBoxClose_gap_size_max': '最大缝宽(mm)',
    'ChamfOnPiece': '倒角建在子板上', 'mOnlyExtendToPSC': '仅伸入预应力构件',
    'ExtendLengthPourWidth': '伸出长度按后浇带宽', 'EditboxExtendLengthPourWidth': '附加伸出长度(mm)',
    'Is_Plate_Chamfering_Top': '板顶倒角', 'EditBoxPlate_Chamfering_Width_Top': '顶部倒角宽(mm)',
    'EditBoxPlate_Chamfering_Length_Top': '顶部倒角长(mm)', 'Is_Plate_Chamfering_Bottom': '板底倒角',
    'EditBoxPlate_Chamfering_Width_Bottom': '底部倒角宽(mm)', 'EditBoxPlate_Chamfering_Length_Bottom': '底部倒角长(mm)',
    'mCalgapSizeByRbRadius': '按搭接长度重算缝宽',
    # HoistSetting, LiftWindow, LiftWindow2, RingWindow
    'Create_HandRing0': '吊点', 'Create_HandRing1': '吊环', 'CbxHandRing_Type': '吊环类型',
    'SetExtraRing': '附加吊环', 'mNotCreateLiftPt': '不生成吊点',
    'TB_Is_Auto_CreateLiftPoint': '自动生成吊点', 'EditBoxCreate_LiftPoint_Max_length': '自动吊点最大板长(mm)',
    'EditBoxStiffenerLength': '吊点加强筋长(mm)', 'mStiffenerRadius': '吊点加强筋直径(mm)',
    'LiftOnFirst': '吊在第一层', 'LiftOnSecond': '吊在第二层', 'IsMidWalkingHasLift': '中间桁架筋设吊点',
    'TBIs_Auto_CreateHandRing': '自动生成吊环', 'Is_CreateHandRing_AccordingLengthDir0': '沿板长方向',
    'Is_CreateHandRing_AccordingLengthDir1': '沿板宽方向', 'EditHandRing_LineCount': '吊环列数',
    'EditHandRing_RowCount': '吊环行数', 'EditHandRing_LeftMarginPer': '左边距(%)',
    'EditHandRing_RightMarginPer': '右边距(%)', 'EditHandRing_TopMargin': '上边距(%)',
    'EditHandRing_BottomMargin': '下边距(%)',
    # WalkingSetting1, WalkingSetting2
    'ComboboxWalkingReinforcementType': '桁架类型', 'DIYWalkRebarButton': '自定义桁架',
    'WalkingIsAutoLength': '桁架筋长度自动计算', 'AutoLengthMultiple0': '按100mm取整',
    'AutoLengthMultiple1': '按200mm取整', 'WalkingMarginX+': '桁架筋距边  X +',
    'WalkingMarginX-': '桁架筋距边               X -', 'EditBoxWalking_margin_min': '桁架筋边距最小值(mm)',
    'EditBoxWalking_margin_max': '桁架筋边距最大值(mm)', 'WalkingDirShortEdge': '桁架筋沿短边布置',
    'RadioButtonRebarlayout0': '1.自动切换上下层底筋', 'RadioButtonRebarlayout1': '2.不切换底筋位置关系',
    'RadioButtonRebarlayout2': '3.桁架筋遇上层底筋下移', 'RadioButtonRebarlayout3': '4.桁架筋置于下层底筋下方',
    'IsTwoDirectionWalkingRebar': '双向布置桁架筋', 'SubPlateLen': '子板长度(mm)',
    'ExtraWalkingBorderDis': '附加桁架筋距边(mm)', 'mWKBottomExtension': '桁架下弦筋伸出',
    'mWKEnhanceType_0': '下弦筋伸出', 'mWKEnhanceType_1': '端部加强筋',
    'mWKBottomExtensionType_0': '伸出方式一', 'mWKBottomExtensionType_1': '伸出方式二',
    'mWKBottomExtensionLen': '下弦筋伸出长度(mm)', 'mWKEnhanceLen': '加强筋长度(mm)',
    'RadioButton0': '常规布置', 'RadioButton1': '试验布置',
    'WalkRadioButton0': '不避让', 'WalkRadioButton1': '整体避让', 'WalkRadioButton2': '按类别避让',
    'WalkRadioButton3': '断开桁架筋', 'mWKCableBox': '避让线盒', 'mWKWaterStop': '避让止水节',
    'mWKHole': '避让洞口',
    # BottomRebarSetting1..3
    'EditBoxBaseBarDiameterX': '底筋直径X(mm)', 'EditBoxBaseBarDiameterZ': '底筋直径Z(mm)',
    'EditBoxBaseBarDiameterX2': '第二底筋直径X(mm)', 'EditBoxBaseBarDiameterZ2': '第二底筋直径Z(mm)',
    'EditBoxTrussBarSpacing_X': '底筋间距X(mm)', 'EditBoxTrussBarSpacing_Z': '底筋间距Z(mm)',
    'EditBoxBaseBarMarginX': '底筋距边X(mm)', 'EditBoxBaseBarMarginZ': '底筋距边Z(mm)',
    'mHalfBeamOffset': '半梁处板边偏移(mm)', 'mMinValidRebarDistance': '钢筋最小有效间距(mm)',
    'mActionTypeWhenRebarDistanceTooSmall_0': '不处理', 'mActionTypeWhenRebarDistanceTooSmall_1': '删除内侧钢筋',
    'mActionTypeWhenRebarDistanceTooSmall_2': '移至相邻钢筋中间', 'mActionTypeWhenRebarDistanceTooSmall_3': '删除边部钢筋',
    'keepRebarAwayFromEdge': '钢筋避开板边', 'bottomRebarStartType_0': '从板边起排',
    'bottomRebarStartType_1': '按封边钢筋起排', 'RebarIsExEarthquake': '抗震钢筋',
    'CombineBolique': '合并斜板', 'comboboxOblique': '斜板处理', 'mReverseXYElevation': '交换X、Y向底筋标高',
    'mKeepRebarExtendLengthSnap05': '伸出长度取整到0.5', 'MPExtensionToBeam': '密拼钢筋伸入梁',
    'mIsMPExtesionToColumn': '密拼钢筋伸入柱', 'BottomRebarExtendType0': '伸出方式一',
    'BottomRebarExtendType1': '伸出方式二', 'BottomRebarExtendType2': '伸出方式三',
    'removeWalkingBottomRebar': '删除桁架筋下方底筋', 'mUseHalfRbDistanceAsRemoveWalking_BottomRebars': '删除距离取半个间距',
    'removeWalkingBottomRebar_distance': '删除距离(mm)', 'mOveride_UnRemoveWalking_BottomRebars_WhenWKBreaked': '桁架筋断开处保留底筋',
    'mWkSubductBottom': '桁架处底筋减除', 'mWkSubductBottomThreshold': '减除阈值(mm)',
    'mWkSubductBottomScale': '按比例减除', 'mWkSubductBottomScaleThreshold': '比例阈值(%)',
    # BandingRebarSetting
    'BandingRebartExtendType0': '封边方式一', 'BandingRebartExtendType1': '封边方式二',
    'BandingRebartExtendType2': '封边方式三', 'BandingRebartExtendType3': '封边方式四',
    'mEdgeRebarRadiusAsBottomRebar': '封边筋直径同底筋', 'mEditBoxBaseBarDiameterEdge': '封边筋直径(mm)',
    # StiffenerSetting
    'EditBoxBaseStiffener': '加强筋直径(mm)', 'EditBoxBaseStiffenerSpacing': '加强筋间距(mm)',
    'StiffenerDir': '加强筋方向', 'IsAddStiffAtUnclipHole': '未截断钢筋的洞口加补强筋',
    'RBCoulmn': '柱角补强筋', 'EditBoxRBCoulmn_Dia': '柱角补强筋直径(mm)',
    'RBCoulmn_extend_type1': '伸出按直径倍数', 'RBCoulmn_extend_type2': '伸出按长度',
    'EditBoxRBCoulmn_extend1': '伸出直径倍数', 'EditBoxRBCoulmn_extend2': '伸出长度(mm)',
    'EditBoxRBCoulmn_skipDistance': '跳过距离(mm)', 'mCustomStiffenerRadius': '自定义加强筋直径(mm)',
    'mAutoCaculateCustomStiffenerExtend_0': '自动计算伸出长度', 'mAutoCaculateCustomStiffenerExtend_1': '手动设定伸出长度',
    # EndpointSetting, FlightSetting, HoopLikeSetting
    'mDefaultEndpointType0': '直线无钩', 'mDefaultEndpointType1': '135度钩',
    'mDefaultEndpointType2': '90度钩（向上）', 'mDefaultEndpointType3': '90度钩（向下）',
    'mDefaultEndpointType4': '弯起钢筋', 'mDefaultEndpointType5': '类箍筋',
    'mDefaultEndpointType_Beam0': '直线无钩', 'mDefaultEndpointType_Beam1': '135度钩',
    'mDefaultEndpointType_Beam2': '90度钩（向上）', 'mDefaultEndpointType_Beam3': '90度钩（向下）',
    'mDefaultEndpointLength': '支座处伸出长度(mm)', 'mDefaultEndpointLength_Beam': '梁处伸出长度(mm)',
    'mBendBeamHeight': '梁处弯折高度(mm)', 'mBendBeamEnchangeLen': '弯折直段长度(mm)',
    'mBendBeamEnchangeRadius': '弯折钢筋直径(mm)', 'mBendBeam16': '梁处采用16弯折钢筋',
    'mFlatRadiusMulti': '弯弧直径倍数', 'mFlightRb_Height': '弯起高度(mm)', 'mFlightRb_Angle': '弯起角度(°)',
    'mFlightRb_AnchorLength': '锚固长度(mm)', 'mFlightRb_CloseEachLength': '闭合段长度(mm)',
    'mHoopLikeRb_Height': '箍筋高度(mm)', 'mHoopLikeRb_Width': '箍筋宽度(mm)',
    # AvoidSetting
    'CableMoveType0': '线盒避让钢筋', 'CableMoveType1': '钢筋截断避让线盒', 'CableMoveType2': '线盒处补强',
    'mClipRebarHoleSize_Min': '截断钢筋最小洞口(mm)', 'IsCableBoxMoveCustomValue': '线盒移动自定义值',
    'mCableBoxMoveCustomValue': '线盒移动距离(mm)', 'cableBoxMovePropertyTypeWalking0': '桁架筋不动',
    'cableBoxMovePropertyTypeWalking1': '桁架筋避让线盒', 'cableBoxMovePropertyTypeWalking2': '线盒避让桁架筋',
    'mCableEnhanceRBLenType0': '按直径倍数', 'mCableEnhanceRBLenType1': '按锚固长度',
    'EditBoxCableBoxValidMoveDistance': '线盒有效移动距离(mm)', 'mCableBoxERBPureDis': '补强筋净距(mm)',
    'mRPureDis': '锚固直径倍数', 'mAPureDis': '锚固长度(mm)', 'mIs_RebarAvoidHoles': '底筋避让洞口',
    'mIs_WalkingAvoidHoles': '桁架筋避让洞口', 'mIs_RebarAvoidWaterStop': '底筋避让止水节',
    'mIs_WalkingAvoidWaterStop': '桁架筋避让止水节', 'skipRebarMinDistanceFromEdge': '距边过近的钢筋不截断',
    'CableBoxPosRound_0_5': '线盒位置取整到0.5', 'mCableBoxCutBottomRB': '线盒截断底筋',
    # mTCSetting, mTCSettingSplit
    'mTCRebar_Diameter_X': '钢筋直径X(mm)', 'mTCRebar_Diameter_Z': '钢筋直径Z(mm)',
    'mTCRebar_spacing_X': '钢筋间距X(mm)', 'mTCRebar_spacing_Z': '钢筋间距Z(mm)',
    'mTCRebar_margin_X': '钢筋距边X(mm)', 'mTCRebar_margin_Z': '钢筋距边Z(mm)',
    'mTCRebarZExtendLen': 'Z向钢筋伸出(mm)', 'mTCWKLeftSpan': '桁架筋左端距(mm)',
    'mTCHeelOffset': '板跟偏移(mm)', 'mTCHeelHeightOffset': '板跟高度偏移(mm)',
    'mTC_PrefabSize_length_min': '最小板长(mm)', 'mUnCommonWidth_max': '非模数板最大宽(mm)',
    'mTCSplitDir': '切分方向', 'mTCWidth_0': '板宽600', 'mTCWidth_1': '板宽900', 'mTCWidth_2': '板宽1200',
    'mTCLength_0': '板长2400', 'mTCLength_1': '板长3000',
    # PKWalkingSetting, PrestressRebarSetting
    'ComboboxSteelPipeWalkType': '钢管桁架类型', 'BtSetWalkingSize': '钢管桁架规格',
    'WalkingAlongLongSide': '沿长边布置', 'WalkingAlongShortSide': '沿短边布置',
    'IsIntegralWalkingLength': '桁架长度取整波长', 'EditBoxWalkingMarginPos': '距边最小值',
    'EditBoxWalkingMarginNeg': '另一端距边(mm)', 'EditBoxWalkingWaveLength': '腹杆波长(mm)',
    'ComboboxWalkingPipeStrength': '钢管等级', 'EditBoxSteelPipeThickness': '钢管壁厚(mm)',
    'ComboboxWalkingWebRebarType': '腹杆钢筋等级', 'EditBoxWalkingBuildInDepth': '桁架埋入深度(mm)',
    'EditBoxPrestressRbDiameter': '预应力筋直径(mm)', 'PrestressRbArrangeBySpacing': '按间距布置',
    'PrestressRbArrangeByCount': '按根数布置', 'EditBoxPrestressRbSpacing': '预应力筋间距(mm)',
    'EditBoxPrestressRbCount': '预应力筋根数', 'EditBoxPrestressRbMargin': '预应力筋距边(mm)',
    'IsPrestressRbExtendToBase': '预应力筋伸入支座', 'EditBoxPrestressRbExtendLen': '预应力筋伸出(mm)',
    'EditBoxRbDiameterZ': '横向分布筋直径(mm)', 'EditBoxCrossRbExtendLen': '横向分布筋伸出(mm)',
    'EveryTroughPlaceRebar': '每个板肋槽内布筋', 'EditBoxCrossRbSpacing1': '横向分布筋间距1(mm)',
    'EditBoxCrossRbSpacing2': '横向分布筋间距2(mm)', 'EditBoxCrossRbSpacing3': '横向分布筋间距3(mm)',
    'EditBoxCrossRbSpacing4': '横向分布筋间距4(mm)',
}
# Labels of the table that stand before an edit box as its caption (their window name) ...
LABEL_OF = {
    'LabelLaterPourWidthName': 'EditBoxClose_gap_size_min', 'LabelLaterPourWidthName23': 'EditBoxClose_gap_size_max',
    'LabelBlack332233': 'WalkingMarginX-', 'LabelBlack33223322': 'WalkingMarginX+',
    'LabelBlack3322333': 'EditBoxWalking_margin_min', 'LabelBlack332233222': 'EditBoxWalking_margin_max',
    'Tip2': 'SubPlateLen', 'Tip3': 'ExtraWalkingBorderDis', 'Tip4222': 'mWKBottomExtensionLen',
    'Tip422': 'mWKEnhanceLen', 'LabelWalkingMarginMin': 'EditBoxWalkingMarginPos',
}
# ... and the headings of radio groups, each a row before the group's first button: by the
# first button's name, the heading's text and the label window that shows it (None: a label of
# the layout's own).
HEADINGS = {
    'RadioButtonOutBarType0': ('拼缝方式', None),
    'Create_HandRing0': ('吊装方式', None),
    'LiftOnFirst': ('吊点位置', None),
    'Is_CreateHandRing_AccordingLengthDir0': ('吊环布置方向', None),
    'AutoLengthMultiple0': ('桁架筋长度取整', 'LabelBlack332222222'),
    'RadioButtonRebarlayout0': ('底筋与桁架筋层次', 'LabelBlack332222222'),
    'mWKEnhanceType_0': ('下弦筋加强方式', 'Tip42'),
    'mWKBottomExtensionType_0': ('下弦筋伸出方式', 'Tip423'),
    'WalkRadioButton0': ('桁架筋避让方式', None),
    'mActionTypeWhenRebarDistanceTooSmall_0': ('钢筋间距过小时', None),
    'bottomRebarStartType_0': ('底筋起排位置', None),
    'BottomRebarExtendType0': ('底筋伸出方式', 'LabelBlack33222222'),
    'BandingRebartExtendType0': ('封边钢筋伸出方式', None),
    'RBCoulmn_extend_type1': ('柱角补强筋伸出', None),
    'mAutoCaculateCustomStiffenerExtend_0': ('自定义加强筋伸出', None),
    'mDefaultEndpointType0': ('支座处默认端头', None),
    'mDefaultEndpointType_Beam0': ('梁处默认端头', None),
    'CableMoveType0': ('线盒处理方式', None),
    'cableBoxMovePropertyTypeWalking0': ('线盒与桁架筋', None),
    'mCableEnhanceRBLenType0': ('补强筋锚固长度', None),
    'WalkingAlongLongSide': ('钢管桁架方向', None),
    'PrestressRbArrangeBySpacing': ('预应力筋布置', None),
}
# Headings of containers, a row of the group before the container: the text and the label window.
CONTAINER_HEADINGS = {'LabelExperiment': ('桁架筋布置方式', 'Tip4')}
ROW_HEIGHT = 26
# The groups take the width of the panel's column: rows end -RIGHT pixels before its right edge,
# the label before an edit or combo box ends where the box starts (LABEL_END) and push buttons
# end at BUTTON_END.
LABEL_END = 140
RIGHT = -6
BUTTON_END = 150
COMBO_HEIGHT = 160


def rows():
    for line in open(TABLE, encoding='utf-8'):
        m = ROW.match(line.strip())
        if m:
            yield dict(group=m.group(1), path=m.group(2), widget=m.group(3), field=m.group(5) or '',
                       rule=m.group(6), index=int(m.group(9)), validation=m.group(10).replace('\\\\', '\\'))


def caption(item):
    name = item['path'].split('/')[-1]
    if name not in CAPTIONS:
        sys.exit('generate_plate_setting_layout.py: no caption for %s in %s' % (item['path'], item['group']))
    return CAPTIONS[name]


def prop(out, indent, name, value):
    out.append('%s<Property name="%s" value="%s"/>' % (indent, name, escape(value, {'"': '&quot;'})))


def area(x0, y0, x1, y1):
    """A window's area in pixels; a right edge of None or below 0 lies that far from the parent's right."""
    right = '{1,%d}' % (x1 or 0) if x1 is None or x1 < 0 else '{0,%d}' % x1
    return '{{0,%d},{0,%d},%s,{0,%d}}' % (x0, y0, right, y1)


class Group:
    """The named labels of one group window's table rows, and which of them a row has taken."""

    def __init__(self, items):
        self.labels = {r['path'].split('/')[-1] for r in items if r['widget'] == 'Label'}
        self.used = set()

    def label(self, name):
        if name in self.labels and name not in self.used:
            self.used.add(name)
            return name
        return None


def label_window(out, indent, name, text, x0, y, x1):
    out.append('%s<Window type="centre/Label"%s>' % (indent, ' name="%s"' % name if name else ''))
    prop(out, indent + '    ', 'Area', area(x0, y, x1, y + 24))
    prop(out, indent + '    ', 'Text', text)
    prop(out, indent + '    ', 'HorzFormatting', 'LeftAligned')
    out.append('%s</Window>' % indent)


def emit_items(out, items, indent, group_ids, group, hidden=()):
    """Rows for the items from the top of their parent; the items named in hidden are written as
    hidden windows that take no row. Returns the height the rows take."""
    y = 6
    for item in items:
        name = item['path'].split('/')[-1]
        w = item['widget']
        if w in ('Container', 'Label'):
            continue
        text = caption(item)
        if name in hidden:
            kind = {'Check': 'centre/Checkbox', 'Radio': 'centre/RadioButton'}[w]
            out.append('%s<Window type="%s" name="%s">' % (indent, kind, name))
            prop(out, indent + '    ', 'Area', area(20, 0, RIGHT, 24))
            prop(out, indent + '    ', 'Text', text)
            if w == 'Radio':
                key = item['field'] or name.rstrip('0123456789')
                prop(out, indent + '    ', 'GroupID', str(group_ids.setdefault(key, len(group_ids) + 1)))
            prop(out, indent + '    ', 'Visible', 'false')
            out.append('%s</Window>' % indent)
            continue
        if name in HEADINGS:
            heading, window = HEADINGS[name]
            label_window(out, indent, group.label(window) if window else None, heading, 8, y, RIGHT)
            y += ROW_HEIGHT
        if w in ('Edit', 'Combo'):
            own = next((l for l, of in LABEL_OF.items() if of == name and l in group.labels), None)
            label_window(out, indent, group.label(own) if own else None, text, 8, y, LABEL_END - 2)
            kind = 'centre/Editbox' if w == 'Edit' else 'centre/Combobox'
            out.append('%s<Window type="%s" name="%s">' % (indent, kind, name))
            prop(out, indent + '    ', 'Area', area(LABEL_END, y, RIGHT, y + (24 if w == 'Edit' else COMBO_HEIGHT)))
            if w == 'Edit':
                prop(out, indent + '    ', 'ValidationString', item['validation'])
            else:
                prop(out, indent + '    ', 'ReadOnly', 'true')
            out.append('%s</Window>' % indent)
        else:
            kind = {'Check': 'centre/Checkbox', 'Radio': 'centre/RadioButton', 'Button': 'centre/ButtonText'}[w]
            out.append('%s<Window type="%s" name="%s">' % (indent, kind, name))
            # Radio buttons stand under their heading, indented.
            right = BUTTON_END if w == 'Button' else RIGHT
            prop(out, indent + '    ', 'Area', area(20 if w == 'Radio' else 8, y, right, y + 24))
            prop(out, indent + '    ', 'Text', text)
            if w == 'Radio':
                key = item['field'] or name.rstrip('0123456789')
                prop(out, indent + '    ', 'GroupID', str(group_ids.setdefault(key, len(group_ids) + 1)))
            out.append('%s</Window>' % indent)
        y += ROW_HEIGHT
    return y


def main():
    table = list(rows())
    out = [BEGIN]
    group_ids = {}
    for group in GROUPS:
        items = [r for r in table if r['group'] == group]
        top = [r for r in items if '/' not in r['path']]
        body = []
        rows_of = Group(items)
        # A window the table names both on its own and inside a container of the same group is
        # shown once, in the container: the other stays hidden and only mirrors the value.
        nested = {r['path'].split('/')[-1] for r in items if '/' in r['path']}
        y = emit_items(body, [r for r in top if r['widget'] != 'Container'], ' ' * 12, group_ids, rows_of,
                       hidden={r['path'] for r in top if r['path'] in nested})
        for container in [r for r in top if r['widget'] == 'Container']:
            inner = [r for r in items if r['path'].startswith(container['path'] + '/')]
            if container['path'] in CONTAINER_HEADINGS:
                heading, window = CONTAINER_HEADINGS[container['path']]
                label_window(body, ' ' * 12, rows_of.label(window), heading, 8, y, RIGHT)
                y += ROW_HEIGHT - 6
            inner_body = []
            # The named labels are looked up in the group window itself: none inside a container.
            h = emit_items(inner_body, inner, ' ' * 16, group_ids, Group([]))
            body.append('            <Window type="DefaultWindow" name="%s">' % container['path'])
            prop(body, ' ' * 16, 'Area', area(0, y, None, y + h))
            body.extend(inner_body)
            body.append('            </Window>')
            y += h
        unused = rows_of.labels - rows_of.used
        if unused:
            sys.exit('generate_plate_setting_layout.py: labels of %s stand for no item: %s' % (group, sorted(unused)))
        out.append('        <Window type="DefaultWindow" name="%s">' % group)
        prop(out, ' ' * 12, 'Area', area(0, 0, None, y + 6))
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
