#!/usr/bin/env python3
"""Writes the ribbon's layouts (ToolBarManager.layout, toolbar_menu.layout) and the side bar's
(SideBar.layout) from one table of controls: name, kind, caption, tooltip, icon.

Run from the repository root; the layouts land in resource/CEGUIdatafiles/layouts. The program
finds every control by "page/name", so a name here is a name the code looks up.
"""
import os
from xml.sax.saxutils import quoteattr

B, T, C = "button", "toggle", "combo"

# Each page: list of entries; an entry is (name, kind, caption, tooltip, icon) or
# ("GroupWin_<x>", [entries]) for a group box whose children count as the page's own.
PAGES = [
    ("file", "文件", [
        ("new", B, "新建", "新建项目", ""), ("open", B, "打开", "打开项目", ""),
        ("save", B, "保存", "保存项目", ""), ("saveas", B, "另存为", "项目另存为", ""),
        ("export", B, "导出", "导出图纸与数据", ""), ("merge", B, "合并", "合并项目", ""),
        ("count", B, "统计", "构件统计", ""), ("undo", B, "撤销", "撤销上一步", ""),
        ("redo", B, "重做", "重做一步", ""), ("search", B, "搜索", "搜索构件 (Ctrl+F)", "toolbar/magnifying"),
        ("sysset", B, "系统设置", "自动保存等设置", ""), ("Gfc1", B, "GFC导入", "导入GFC模型", ""),
    ]),
    ("common", "常用", [
        ("search", B, "搜索", "搜索构件 (Ctrl+F)", "toolbar/magnifying"),
        ("move", B, "移动", "移动", ""), ("copy", B, "复制", "复制", ""), ("mirror", B, "镜像", "镜像", ""),
        ("subline", B, "辅助线", "画辅助线", ""), ("format", B, "格式刷", "格式刷", "toolbar/format"),
        ("zoomfit", B, "全显", "显示全部", ""), ("zoom", B, "缩放", "拖动缩放", ""),
        ("pan", B, "平移", "拖动平移", ""), ("rotate", B, "旋转", "拖动旋转", ""),
        ("lockone", B, "锁定", "锁定所选构件", "toolbar/lock_one_small"),
        ("unlockall", B, "全部解锁", "解锁当前楼层全部构件", "toolbar/unlock_all_small"),
        ("model", T, "实体", "实体显示", ""), ("perspective", T, "透视", "透视显示", ""),
        ("top", B, "俯视", "俯视图", ""), ("front", B, "前视", "前视图", ""),
    ]),
    ("edit", "编辑", [
        ("drawplate", B, "画板", "绘制楼板", ""), ("drawbeam", B, "画梁", "绘制梁", ""),
        ("drawcolumn", B, "画柱", "绘制柱", ""), ("bendrebar", B, "弯折筋", "弯折钢筋设置", ""),
        ("move", B, "移动", "移动", ""), ("copy", B, "复制", "复制", ""), ("mirror", B, "镜像", "镜像", ""),
        ("subline", B, "辅助线", "画辅助线", ""), ("distance", B, "测距", "测量距离", ""),
        ("format", B, "格式刷", "格式刷", "toolbar/format"),
        ("zoomfit", B, "全显", "显示全部", ""), ("zoom", B, "缩放", "拖动缩放", ""),
        ("pan", B, "平移", "拖动平移", ""), ("rotate", B, "旋转", "拖动旋转", ""),
    ]),
    ("view", "视图", [
        ("wireframe", T, "线框", "线框显示", ""), ("model", T, "实体", "实体显示", ""),
        ("perspective", T, "透视", "透视显示", ""),
        ("top", B, "俯视", "俯视图", ""), ("front", B, "前视", "前视图", ""), ("back", B, "后视", "后视图", ""),
        ("left", B, "左视", "左视图", ""), ("right", B, "右视", "右视图", ""),
        ("southwest", B, "西南轴测", "西南等轴测", ""), ("southease", B, "东南轴测", "东南等轴测", ""),
        ("northwest", B, "西北轴测", "西北等轴测", ""), ("northease", B, "东北轴测", "东北等轴测", ""),
    ]),
    ("function", "功能", [
        ("GroupWin_phase", [
            ("layersetting", T, "图层设置", "底图与图层", ""), ("widgetsetting", T, "构件设置", "预制与构件设置", ""),
            ("modelsetting", T, "建模", "建模与深化", ""),
        ]),
        ("planedesign", B, "方案编辑", "预制率与装配率计算", ""),
        ("layoutplate", B, "板布图", "叠合板图纸", ""), ("layoutbeam", B, "梁布图", "梁图纸", ""),
        ("layoutcolumn", B, "柱布图", "柱图纸", ""), ("layoutstair", B, "楼梯布图", "楼梯图纸", ""),
        ("layoutwall", B, "墙布图", "墙图纸", ""), ("contentmanager", B, "目录", "图纸目录", ""),
        ("layermanager", B, "图层管理", "显示与隐藏图层", ""), ("referencepicmgr", B, "底图管理", "底图指定", ""),
        ("basemapreimport", B, "底图重导", "重新导入底图", ""), ("nameidmatch", B, "编号匹配", "编号匹配", ""),
        ("buildingcrash", B, "碰撞列表", "碰撞检查结果", ""), ("liftdir", B, "吊装方向", "吊装方向", ""),
        ("ColumnWallConvert", B, "柱墙转换", "柱与墙互转", ""), ("rebaravoid", B, "钢筋避让", "钢筋避让设置", ""),
        ("liftVerify", B, "吊装验算", "吊装验算", ""), ("overlapcheck", B, "重叠检查", "构件重叠检查", ""),
        ("mBtReCreateNearby", B, "周边重建", "重建周边关系", ""),
    ]),
    ("plate", "板", [
        ("add_rebar", B, "加钢筋", "添加钢筋", "toolbar/add"), ("add_walking", B, "加桁架", "添加桁架筋", ""),
        ("add_lift", B, "加吊点", "添加吊点", ""), ("add_ring", B, "加吊环", "添加吊环", ""),
        ("add_cablebox", B, "加线盒", "添加线盒", ""), ("add_waterstop", B, "加止水", "添加止水节", ""),
        ("add_stiffener", B, "加强点", "添加加强点", ""), ("drawRebar", B, "画钢筋", "绘制钢筋", ""),
        ("add_line_stiffener", B, "加强线", "添加加强线", ""), ("add_hole", B, "加洞口", "添加洞口", ""),
        ("rebuild_rebar", B, "重建钢筋", "重建所选板的钢筋", "toolbar/referesh"),
        ("rebuild_stiffener", B, "重建加强", "重建所选板的加强", ""),
        ("rebuild_walking", B, "重建桁架", "重建所选板的桁架", ""),
        ("ConverWKType", B, "桁架转换", "转换桁架型号", ""), ("AutoCalWKType", B, "桁架计算", "批量计算桁架型号", ""),
        ("plateoutline", B, "板轮廓", "编辑板轮廓", ""), ("plateresetid", B, "编号", "板编号", ""),
        ("mBtnPlateSettingMatch", B, "设置匹配", "板设置匹配", ""), ("mBtnMouldMatch", B, "模具匹配", "模具匹配", ""),
        ("bendrebar", B, "弯折筋", "弯折钢筋设置", ""), ("rebarlocation", B, "钢筋定位", "钢筋位置编辑", ""),
        ("buildinmanager", B, "预埋管理", "线盒预埋管理", ""), ("holeproperty", B, "洞口属性", "洞口属性", ""),
        ("walkingdir", B, "桁架方向", "桁架方向", ""), ("ringsmanager", B, "吊环管理", "吊环钢筋管理", ""),
        ("structreinforcement", B, "构造加筋", "构造加强钢筋", ""), ("rebarCorrect", B, "钢筋修正", "钢筋端部修正", ""),
        ("beam_axill", B, "加腋", "梁加腋", ""), ("splitBrush", B, "拆分刷", "拆分格式刷", "toolbar/format"),
        ("cablebox_reset", B, "线盒复位", "线盒居中复位", "plate/cablebox_reset"),
    ]),
    ("stair", "楼梯", [
        ("mPouAddStari", B, "楼梯参数", "参数化楼梯", ""), ("mAddStari", B, "画楼梯", "绘制楼梯", ""),
        ("GroupWin_show", [
            ("mShow_Concrete", T, "混凝土", "显示混凝土", ""), ("mShow_Concrete_frame", T, "线框", "混凝土线框", ""),
            ("mShow_TopBottomRb", T, "上下筋", "上下端钢筋", ""), ("mShow_FlightRb", T, "梯段筋", "梯段钢筋", ""),
            ("mShow_EdgeRb", T, "边缘筋", "边缘钢筋", ""), ("mShow_KeyHoleRb", T, "销键筋", "销键孔钢筋", ""),
            ("mShow_LiftPoint", T, "吊点", "吊点", ""), ("mShow_Noslip", T, "防滑槽", "防滑槽", ""),
            ("mShow_StepHole", T, "栏杆孔", "栏杆孔", ""),
        ]),
        ("stairbeamalign", B, "梁对齐", "楼梯与梁对齐", ""), ("stairbottomalign", B, "底台对齐", "底平台对齐", ""),
        ("stairtopalign", B, "顶台对齐", "顶平台对齐", ""), ("stairstepalign", B, "踏步对齐", "踏步对齐", ""),
        ("stairshaft", B, "楼梯井", "楼梯井", ""), ("plateresetid", B, "编号", "楼梯编号", ""),
        ("edgehole", B, "边孔", "楼梯边孔", ""), ("ringsmanager", B, "吊环管理", "吊环钢筋管理", ""),
    ]),
    ("beam", "梁", [
        ("drawbeam", B, "画梁", "绘制梁", ""), ("extendbeam", B, "延伸", "延伸梁", ""),
        ("shearbeam", B, "剪切", "剪切梁", ""), ("beammerge", B, "合并", "合并梁", ""),
        ("beamcut", B, "切断", "切断梁", ""), ("beam_axill", B, "加腋", "梁加腋", ""),
        ("addbuilin", B, "加洞", "梁开洞", ""), ("add_break", B, "加缺口", "梁缺口", ""),
        ("bendrebar", B, "弯折筋", "弯折钢筋设置", ""), ("rebuild_rebar", B, "重建钢筋", "重建所选梁钢筋", ""),
        ("beamresetid", B, "编号", "梁编号", ""), ("rebaravoid", B, "钢筋避让", "钢筋避让设置", ""),
        ("beammgr", B, "梁数据", "梁数据管理", ""), ("ringsmanager", B, "吊环管理", "吊环钢筋管理", ""),
        ("buildinmanager", B, "预埋管理", "梁预埋管理", ""), ("mBtAutoPriolity", B, "自动优先", "自动梁优先级", ""),
        ("mBtAutoLiftOrder", B, "吊装顺序", "梁吊装顺序", ""),
        ("GroupWin_show", [
            ("mShow_vertical", T, "纵筋", "纵筋", ""), ("mShow_Hoop", T, "箍筋", "箍筋", ""),
            ("mShow_Shrouding", T, "腰筋", "腰筋", ""), ("mShow_dim", T, "标注", "标注", ""),
            ("mShow_Concrete", T, "混凝土", "混凝土", ""), ("mShow_Embbed", T, "预埋", "预埋件", ""),
        ]),
    ]),
    ("column", "柱", [
        ("drawcolumn", B, "画柱", "绘制柱", ""), ("add_cablebox", B, "加线盒", "柱加线盒", ""),
        ("bendrebar", B, "弯折筋", "弯折钢筋设置", ""), ("columnmgr", B, "柱数据", "柱数据管理", ""),
        ("ringsmanager", B, "吊环管理", "吊环钢筋管理", ""), ("plateresetid", B, "编号", "柱编号", ""),
        ("rebuild_rebar", B, "重建钢筋", "重建所选柱钢筋", ""),
        ("GroupWin_show", [
            ("mShow_vertical", T, "纵筋", "纵筋", ""), ("mShow_Hoop", T, "箍筋", "箍筋", ""),
            ("mShow_dim", T, "标注", "标注", ""), ("mShow_Concrete", T, "混凝土", "混凝土", ""),
            ("mShow_Embbed", T, "预埋", "预埋件", ""),
        ]),
    ]),
    ("wall", "墙", [
        ("drawwall", B, "画墙", "绘制预制墙", ""), ("addwalldoor", B, "加门窗", "墙加门窗", ""),
        ("addwallhole", B, "加预埋", "墙加预埋", ""), ("flipinside", B, "翻转", "内外翻转", ""),
        ("autoflip", B, "自动翻转", "自动内外翻转", ""), ("mBtWallAutobeambrake", B, "梁口", "自动梁口", ""),
        ("wallrebuildrebar", B, "重建钢筋", "重建所选墙钢筋", ""), ("AddOrDelCustomRb", B, "自定义筋", "增删自定义钢筋", ""),
        ("mBtWallFlipBuildin", B, "预埋翻转", "预埋翻转", ""), ("mBtWallAddCableLink", B, "线管连接", "线管连接", ""),
        ("mBtWallTopCable", B, "顶部线管", "顶部线管", ""), ("mBtWallAddFreeTube", B, "自由线管", "自由线管", ""),
        ("buildinmanager", B, "预埋管理", "墙预埋管理", ""), ("mBtWallSplit", B, "墙拆分", "墙拆分", ""),
        ("mBtWall3D_AddFreeHole", B, "自由洞口", "自由洞口", ""), ("mBtWall3D_AddEndPoint", B, "端点", "添加端点", ""),
        ("mBtWall3D_AddHoopBrake", B, "箍筋断开", "箍筋断开", ""), ("mBtWall3D_AddDensityHoop", B, "加密箍", "加密箍筋", ""),
        ("mBtSwitchTiledWall", B, "平铺墙", "切换平铺墙", ""), ("plateresetid", B, "编号", "墙编号", ""),
        ("mBtWallSettingManager", B, "墙设置管理器", "墙参照图与墙属性", ""),
        ("GroupWin_show", [
            ("mShow_WallRb_Vertical", T, "竖筋", "竖向钢筋", ""), ("mShow_WallRb_Hoop", T, "水平筋", "水平钢筋", ""),
            ("mShow_WallRb_Shrouding", T, "拉筋", "拉筋", ""), ("mShow_Wall_Outside", T, "外叶", "外叶板", ""),
            ("mShow_Wall_Warm", T, "保温", "保温层", ""), ("mShow_Wall_Inside", T, "内叶", "内叶板", ""),
            ("mShow_Wall_Winplate", T, "窗板", "窗下板", ""), ("mShow_Wall_Concrete", T, "混凝土", "混凝土", ""),
            ("mShow_Wall_Dim", T, "标注", "标注", ""), ("mShow_Wall_Embbed", T, "预埋", "预埋件", ""),
            ("mShow_Wall_AutoInsideOutside", T, "自动内外", "自动内外", ""), ("mShow_Wall_Walking", T, "桁架", "桁架筋", ""),
            ("mShow_Wall_PierceDim", T, "穿墙标注", "穿墙标注", ""),
        ]),
    ]),
    ("data", "Varkon", [
        ("startparmtab", B, "开始", "参数表建模", ""), ("mCustomRebar", B, "自定义筋", "自定义钢筋", ""),
        ("identifyexcel", B, "识别表格", "识别构件表格", ""), ("exportexample", B, "导出样表", "导出样表", ""),
        ("parmtabres", B, "识别结果", "参数表结果", ""), ("createmodel", B, "生成模型", "生成反向模型", ""),
        ("positionmatch", B, "位置匹配", "位置匹配", ""), ("finishpositionmatch", B, "完成匹配", "完成位置匹配", ""),
    ]),
    ("animation", "动画", [
        ("assembAnimation", B, "装配动画", "装配动画", ""),
    ]),
    ("help", "帮助", [
        ("hotkey", B, "快捷键", "编辑快捷键", ""), ("communicate", B, "交流群", "技术交流群", ""),
        ("help", B, "帮助", "帮助网页", ""), ("about", B, "关于", "关于本程序", ""),
        ("thumbnail", B, "缩略图", "注册项目缩略图", ""), ("UpdateInfo", B, "更新信息", "更新信息", ""),
        ("keytips", B, "图例", "操作图例", ""), ("Tutorial", B, "教程", "教程", ""),
        ("autoverify", B, "批量校验", "校验文件夹中的项目", ""),
    ]),
]

SHARED = [
    ("SharedWin_0", [
        ("CheckboxLockHide", T, "隐藏", "隐藏锁定构件", ""), ("CheckboxShowAll", T, "全部楼层", "显示全部楼层", ""),
        ("ReferencePicture", T, "底图", "显示底图", ""), ("CheckboxShowCollide", T, "碰撞", "显示碰撞标记", ""),
        ("CheckboxOriginalColor", T, "本色", "构件本色", ""), ("backgrouncolor", C, "", "背景颜色", ""),
    ]),
    ("SharedWin_1", [
        ("CheckboxShowHighlight", T, "高亮", "选中高亮", ""), ("CheckboxShowMouseOn", T, "悬停", "悬停高亮", ""),
    ]),
]

SIDEBAR = [
    ("OrthLimtCur", T, "正", "世界坐标正交"), ("OrthLimtCurCustom", T, "视", "用户视角正交"),
    ("CatchPointOnOff", T, "抓", "抓点开关"), ("CatchPoint2D", T, "2D", "二维抓点"),
    ("CatchPointEndPoint", T, "端", "端点"), ("CatchPointMiddle", T, "中", "中点"),
    ("CatchPointIntersect", T, "交", "交点"), ("CatchPointClosest", T, "近", "最近点"),
    ("CatchPointFootPoint", T, "垂", "垂足"), ("CatchPointOnPlane", T, "面", "面上点"),
    ("CatchPointOnExtension", T, "延", "延长线"),
    ("undo", B, "撤", "撤销"), ("redo", B, "重", "重做"), ("zoom", B, "缩", "缩放"), ("pan", B, "移", "平移"),
    ("move", B, "动", "移动"), ("zoomfit", B, "全", "显示全部"), ("subline", B, "线", "辅助线"),
    ("mirror", B, "镜", "镜像"), ("copy", B, "复", "复制"), ("format", B, "刷", "格式刷"),
    ("rotate", B, "转", "旋转"), ("merge", B, "合", "合并"),
    ("RadioButtonMode", "radio", "实", "实体模式"), ("RadioButtonTrans", "radio", "透", "透明模式"),
    ("top", B, "上", "俯视"), ("front", B, "前", "前视"), ("back", B, "后", "后视"),
    ("left", B, "左", "左视"), ("right", B, "右", "右视"),
]

ROW = 30  # row height of a page bar: the program takes it from the first bar
CONTROL_H = 26


def text_width(caption):
    wide = sum(1 for ch in caption if ord(ch) > 0x2e7f)
    return 13 * wide + 7 * (len(caption) - wide) + 14


def prop(indent, name, value):
    return f'{indent}<Property name="{name}" value={quoteattr(value)}/>\n'


def area(x, y, w, h):
    return "{{0,%d},{0,%d},{0,%d},{0,%d}}" % (x, y, x + w, y + h)


def control(indent, entry, x, y):
    name, kind, caption, tip, icon = entry
    w = 70 if kind == C else text_width(caption) + (18 if kind == T else 0)
    wtype = {B: "centre/ButtonText", T: "centre/Checkbox", C: "centre/Combobox_small"}[kind]
    out = f"{indent}<Window type=\"{wtype}\" name={quoteattr(name)}>\n"
    inner = indent + "    "
    out += prop(inner, "Area", area(x, y, w, CONTROL_H if kind != C else 160))
    if caption:
        out += prop(inner, "Text", caption)
    out += prop(inner, "TooltipText", tip)
    if icon:
        out += prop(inner, "Image", icon)
        out += prop(inner, "ImageHorzFormatting", "LeftAligned")
        out += prop(inner, "HorzFormatting", "RightAligned")
        w += 18
        out = out.replace(area(x, y, w - 18, CONTROL_H), area(x, y, w, CONTROL_H))
    out += f"{indent}</Window>\n"
    return out, w


def bar(indent, name, entries, with_points):
    body, x = "", 2
    inner = indent + "    "
    for entry in entries:
        if isinstance(entry[1], list):
            box, bx = "", 2
            for child in entry[1]:
                text, w = control(inner + "    ", child, bx, 1)
                box += text
                bx += w + 1
            body += f"{inner}<Window type=\"DefaultWindow\" name={quoteattr(entry[0])}>\n"
            body += prop(inner + "    ", "Area", area(x, 2, bx + 2, CONTROL_H + 2))
            body += box + f"{inner}</Window>\n"
            x += bx + 4
        else:
            text, w = control(inner, entry, x, 2)
            body += text
            x += w + 2
    if with_points:
        for k in (0, 1):
            body += f"{inner}<Window type=\"DefaultWindow\" name=\"SharedWin_Point_{k}\">\n"
            body += prop(inner + "    ", "Area", area(x, 0, 4, ROW))
            body += f"{inner}</Window>\n"
            x += 4
    wtype = "centre/StaticImage" if with_points else "DefaultWindow"
    head = f"{indent}<Window type=\"{wtype}\" name={quoteattr(name)}>\n"
    head += prop(inner, "Area", area(0, 0, x + 2, ROW))
    if with_points:
        head += prop(inner, "FrameEnabled", "false")
    return head + body + f"{indent}</Window>\n"


HEADER = '<?xml version="1.0" encoding="UTF-8"?>\n<!-- Written by scripts/make-ribbon-layouts.py; edit the table there. -->\n<GUILayout version="4">\n'


def ribbon():
    out = HEADER + '    <Window type="DefaultWindow">\n'
    out += prop("        ", "Area", "{{0,0},{0,0},{1,0},{1,0}}")
    for name, entries in SHARED:
        out += bar("        ", name, entries, False)
    for name, _caption, entries in PAGES:
        out += bar("        ", name, entries, True)
    out += '        <Window type="centre/ButtonText" name="shownewline">\n'
    out += prop("            ", "Area", area(0, 0, 22, ROW))
    out += prop("            ", "Text", "»")
    out += prop("            ", "TooltipText", "展开全部按钮")
    out += "        </Window>\n    </Window>\n</GUILayout>\n"
    return out


def tabs():
    out = HEADER + '    <Window type="DefaultWindow">\n'
    out += prop("        ", "Area", "{{0,0},{0,0},{1,0},{1,0}}")
    out += '        <Window type="DefaultWindow" name="toolbar_menu_frame">\n'
    out += prop("            ", "Area", "{{0,0},{0,0},{1,0},{0,24}}")
    out += '            <Window type="centre/RadiobuttonMulti" name="example">\n'
    inner = "                "
    out += prop(inner, "Area", area(4, 0, 52, 24))
    out += prop(inner, "Font", "Font_normal")
    out += prop(inner, "Text", "示例")
    for key, value in [("HoverBKColour", "FFE3EEFB"), ("HoverSelectBKColour", "FFFFFFFF"),
                       ("HoverSelectTextColour", "FF0A5FB4"), ("HoverTextColour", "FF0A5FB4"),
                       ("NormalSelectBKColour", "FFFFFFFF"), ("NormalSelectTextColour", "FF0A5FB4"),
                       ("NormalTextColour", "FF303030")]:
        out += prop(inner, key, value)
    out += "            </Window>\n        </Window>\n    </Window>\n</GUILayout>\n"
    return out


def sidebar():
    out = HEADER + '    <Window type="DefaultWindow">\n'
    out += prop("        ", "Area", "{{0,0},{0,0},{1,0},{1,0}}")
    out += '        <Window type="DefaultWindow" name="SideBar">\n'
    out += prop("            ", "Area", area(0, 1, 32, 990))
    out += prop("            ", "HorizontalAlignment", "Right")
    y = 0
    for name, kind, caption, tip in SIDEBAR:
        wtype = {B: "centre/ButtonText", T: "centre/CheckboxMulti", "radio": "centre/RadiobuttonMulti"}[kind]
        inner = "                "
        out += f"            <Window type=\"{wtype}\" name=\"{name}\">\n"
        out += prop(inner, "Area", area(0, y, 30, 33))
        out += prop(inner, "HorizontalAlignment", "Right")
        out += prop(inner, "Text", caption)
        out += prop(inner, "TooltipText", tip)
        if kind != B:
            out += prop(inner, "ImageNormal", "")
            out += prop(inner, "ImageSelected", "")
            # No box image: the caption takes the whole button, centred.
            out += prop(inner, "LabelLeft", "0")
            out += prop(inner, "LabelHorzFormatting", "CentreAligned")
            out += prop(inner, "NormalSelectBKColour", "FF9CC8F5")
            out += prop(inner, "HoverSelectBKColour", "FF9CC8F5")
            out += prop(inner, "HoverBKColour", "FFCFE3FA")
            out += prop(inner, "NormalBKColour", "FFF5F5F5")
        if kind == "radio":
            out += prop(inner, "GroupID", "7")
        out += "            </Window>\n"
        y += 33
    out += "        </Window>\n    </Window>\n</GUILayout>\n"
    return out


# ---- Key tips: the colour legend (four pages of swatches) and the standards panel (three
# pictures of the keytips_rules imageset, drawn below) ------------------------------------------

LEGEND = [
    ("板", [("FFE53935", "红色：板块与其它构件碰撞或重叠"), ("FFFB8C00", "橙色：板块尺寸超出板设置的范围"),
            ("FF1E88E5", "蓝色：当前选中的构件"), ("FF9E9E9E", "灰色：已锁定的构件，不参与重新生成"),
            ("FF43A047", "绿色：鼠标悬停的构件")]),
    ("墙", [("FFE53935", "红色：墙板之间或与梁柱碰撞"), ("FFFB8C00", "橙色：墙板长度或高度超出拆分设置"),
            ("FF8E24AA", "紫色：墙内预埋件位置冲突")]),
    ("钢筋", [("FFE53935", "红色：钢筋与钢筋碰撞"), ("FFFDD835", "黄色：避让后钢筋净距仍然不足"),
              ("FF00ACC1", "青色：手动修改过的钢筋")]),
    ("梁柱", [("FFE53935", "红色：梁柱节点钢筋碰撞"), ("FFFB8C00", "橙色：梁端钢筋未能避让"),
              ("FF6D4C41", "棕色：未指定安装顺序的梁")]),
]

RULES = [("tp_0", "保护层厚度"), ("tp_1", "钢筋搭接长度"), ("tp_2", "箍筋弯钩")]


def tab(indent, name, caption, x, width, selected, group):
    inner = indent + "    "
    out = f"{indent}<Window type=\"centre/RadiobuttonMulti\" name=\"{name}\">\n"
    out += prop(inner, "Area", area(x, 0, width, 26))
    out += prop(inner, "Text", caption)
    out += prop(inner, "ImageNormal", "")
    out += prop(inner, "ImageSelected", "")
    out += prop(inner, "NormalSelectBKColour", "FF9CC8F5")
    out += prop(inner, "HoverSelectBKColour", "FF9CC8F5")
    out += prop(inner, "HoverBKColour", "FFCFE3FA")
    out += prop(inner, "NormalBKColour", "FFF0F0F0")
    out += prop(inner, "GroupID", str(group))
    if selected:
        out += prop(inner, "Selected", "true")
    return out + f"{indent}</Window>\n"


def keytips():
    out = HEADER + '    <Window type="DefaultWindow">\n'
    out += prop("        ", "Area", "{{0,0},{0,0},{1,0},{1,0}}")
    out += '        <Window type="centre/StaticImage" name="bkground">\n'
    out += prop("            ", "Area", area(0, 0, 380, 330))
    out += prop("            ", "FrameEnabled", "false")
    for i, (caption, _rows) in enumerate(LEGEND):
        out += tab("            ", f"tp_{i}", caption, 6 + i * 92, 88, i == 0, 31)
    out += '            <Window type="DefaultWindow" name="scroolframe">\n'
    out += prop("                ", "Area", area(6, 32, 368, 292))
    out += '                <Window type="centre/StaticImage" name="scroolframe">\n'
    out += prop("                    ", "Area", "{{0,0},{0,0},{1,0},{1,0}}")
    out += "                </Window>\n            </Window>\n"
    for i, (_caption, rows) in enumerate(LEGEND):
        out += f'            <Window type="centre/StaticImage" name="imgFrame_{i}">\n'
        out += prop("                ", "Area", area(0, 0, 340, 12 + 30 * len(rows)))
        out += prop("                ", "FrameEnabled", "false")
        for r, (colour, text) in enumerate(rows):
            inner = "                    "
            out += f'                <Window type="centre/StaticImage" name="swatch_{r}">\n'
            out += prop(inner, "Area", area(10, 10 + 30 * r, 36, 20))
            out += prop(inner, "BackgroundEnabled", "true")
            out += prop(inner, "BackgroundColours", f"tl:{colour} tr:{colour} bl:{colour} br:{colour}")
            out += "                </Window>\n"
            out += f'                <Window type="centre/Label" name="text_{r}">\n'
            out += prop(inner, "Area", area(54, 8 + 30 * r, 280, 24))
            out += prop(inner, "Text", text)
            out += prop(inner, "HorzFormatting", "LeftAligned")
            out += "                </Window>\n"
        out += "            </Window>\n"
    out += "        </Window>\n    </Window>\n</GUILayout>\n"
    return out


def keytips_rules():
    out = HEADER + '    <Window type="DefaultWindow">\n'
    out += prop("        ", "Area", "{{0,0},{0,0},{1,0},{1,0}}")
    out += '        <Window type="centre/StaticImage" name="bkground">\n'
    out += prop("            ", "Area", area(0, 0, 372, 310))
    out += prop("            ", "FrameEnabled", "false")
    for i, (name, caption) in enumerate(RULES):
        out += tab("            ", name, caption, 6 + i * 120, 116, i == 0, 32)
    out += '            <Window type="centre/StaticImage" name="image">\n'
    out += prop("                ", "Area", area(6, 34, PICTURE_W, PICTURE_H))
    out += prop("                ", "Image", "keytips_rules/guifan_58")
    out += "            </Window>\n        </Window>\n    </Window>\n</GUILayout>\n"
    return out


PICTURE_W, PICTURE_H = 360, 260


class Canvas:
    """A white RGB picture with thick lines, boxes and dots, written as PNG."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray(b"\xff" * (w * h * 3))

    def dot(self, x, y, colour, r=1):
        for yy in range(int(y) - r + 1, int(y) + r):
            for xx in range(int(x) - r + 1, int(x) + r):
                if 0 <= xx < self.w and 0 <= yy < self.h and (xx - x) ** 2 + (yy - y) ** 2 <= r * r:
                    i = (yy * self.w + xx) * 3
                    self.px[i:i + 3] = bytes(colour)

    def line(self, x0, y0, x1, y1, colour, r=1, dash=0):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for k in range(n + 1):
            if dash and (k // dash) % 2:
                continue
            t = k / n
            self.dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, colour, r)

    def box(self, x0, y0, x1, y1, colour, fill=None):
        if fill:
            for yy in range(y0, y1):
                for xx in range(x0, x1):
                    i = (yy * self.w + xx) * 3
                    self.px[i:i + 3] = bytes(fill)
        for a, b, c, d in [(x0, y0, x1, y0), (x1, y0, x1, y1), (x1, y1, x0, y1), (x0, y1, x0, y0)]:
            self.line(a, b, c, d, colour)

    def arrow_dim(self, x0, y0, x1, y1, colour):
        self.line(x0, y0, x1, y1, colour)
        for x, y in [(x0, y0), (x1, y1)]:
            self.line(x - 4, y + 4, x + 4, y - 4, colour)

    def png(self):
        import struct, zlib
        raw = b"".join(b"\x00" + bytes(self.px[y * self.w * 3:(y + 1) * self.w * 3]) for y in range(self.h))

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


CONCRETE, EDGE, BAR, DIM = (215, 215, 215), (60, 60, 60), (200, 40, 40), (20, 90, 200)


def picture_cover(c, ox):
    # A slab section: bottom bars with the cover to the soffit and to the side face.
    c.box(ox + 30, 60, ox + 330, 170, EDGE, CONCRETE)
    for k in range(6):
        c.dot(ox + 70 + 45 * k, 145, BAR, 7)
    c.line(ox + 50, 100, ox + 310, 100, BAR, 2)
    c.arrow_dim(ox + 300, 152, ox + 300, 170, DIM)
    c.line(ox + 300, 170, ox + 300, 215, DIM, 1, 4)
    c.arrow_dim(ox + 30, 200, ox + 63, 200, DIM)
    c.line(ox + 63, 145, ox + 63, 200, DIM, 1, 4)


def picture_lap(c, ox):
    # Two bars lapped side by side, the lap length between the two bar ends.
    c.box(ox + 20, 80, ox + 340, 180, EDGE, CONCRETE)
    c.line(ox + 30, 122, ox + 230, 122, BAR, 3)
    c.line(ox + 130, 138, ox + 330, 138, BAR, 3)
    c.line(ox + 130, 110, ox + 130, 220, DIM, 1, 4)
    c.line(ox + 230, 110, ox + 230, 220, DIM, 1, 4)
    c.arrow_dim(ox + 130, 215, ox + 230, 215, DIM)
    c.line(ox + 40, 40, ox + 320, 40, DIM, 1, 6)


def picture_hook(c, ox):
    # A closed stirrup around four corner bars with two 135-degree hooks.
    c.box(ox + 90, 40, ox + 270, 220, EDGE, CONCRETE)
    c.box(ox + 110, 60, ox + 250, 200, BAR)
    for x, y in [(120, 70), (240, 70), (120, 190), (240, 190)]:
        c.dot(ox + x, y, EDGE, 7)
    c.line(ox + 110, 60, ox + 150, 100, BAR, 2)
    c.line(ox + 110, 60, ox + 150, 100 - 0, BAR, 2)
    c.line(ox + 130, 60, ox + 165, 95, BAR, 2)
    c.arrow_dim(ox + 110, 30, ox + 250, 30, DIM)


def rules_pictures(folder):
    images = [("guifan_58", picture_cover), ("guifan_84", picture_lap), ("guifan_89", picture_hook)]
    c = Canvas(PICTURE_W * len(images), PICTURE_H)
    xml = ('<?xml version="1.0" ?>\n<!-- Written by scripts/make-ribbon-layouts.py. -->\n'
           f'<Imageset version="2" name="keytips_rules" imagefile="keytips_rules.png" nativeHorzRes="1280" '
           'nativeVertRes="720" autoScaled="disabled">\n')
    for i, (name, draw) in enumerate(images):
        draw(c, i * PICTURE_W)
        c.box(i * PICTURE_W, 0, i * PICTURE_W + PICTURE_W - 1, PICTURE_H - 1, (160, 160, 160))
        xml += f'\t<Image name="{name}" xPos="{i * PICTURE_W}" yPos="0" width="{PICTURE_W}" height="{PICTURE_H}" />\n'
    xml += "</Imageset>\n"
    with open(os.path.join(folder, "keytips_rules.png"), "wb") as f:
        f.write(c.png())
    with open(os.path.join(folder, "keytips_rules.imageset"), "w", encoding="utf-8") as f:
        f.write(xml)


# ---- Layer manager: the counts line, the two buttons and the template row the panel copies ------

def layer_manager():
    out = HEADER + '    <Window type="DefaultWindow">\n'
    out += prop("        ", "Area", "{{0,0},{0,0},{1,0},{1,0}}")
    out += '        <Window type="centre/StaticImage" name="LayerManager">\n'
    i1, i2, i3, i4 = ("            ", "                ", "                    ", "                        ")
    out += prop(i1, "Area", area(0, 0, 300, 640))
    out += prop(i1, "FrameEnabled", "false")
    out += f'{i1}<Window type="centre/Label" name="Total">\n'
    out += prop(i2, "Area", area(10, 6, 280, 24))
    out += prop(i2, "HorzFormatting", "LeftAligned")
    out += prop(i2, "Text", "全部：")
    out += f"{i1}</Window>\n"
    out += f'{i1}<Window type="centre/Checkbox" name="ButtonSelectall">\n'
    out += prop(i2, "Area", area(10, 34, 120, 24))
    out += prop(i2, "Text", "全部显示")
    out += f"{i1}</Window>\n"
    out += f'{i1}<Window type="centre/Button" name="ButtonRefresh">\n'
    out += prop(i2, "Area", area(200, 34, 90, 24))
    out += prop(i2, "Text", "刷新")
    out += prop(i2, "TooltipText", "按当前视口重新读取图层")
    out += f"{i1}</Window>\n"
    out += f'{i1}<Window type="centre/StaticImage" name="FrameArea">\n'
    out += prop(i2, "Area", "{{0,10},{0,64},{1,-10},{1,-10}}")
    out += prop(i2, "FrameEnabled", "true")
    out += f'{i2}<Window type="centre/StaticImage" name="ItemBackground">\n'
    out += prop(i3, "Area", "{{0,0},{0,0},{1,0},{0,24}}")
    out += prop(i3, "FrameEnabled", "true")
    out += prop(i3, "BackgroundEnabled", "false")
    out += f'{i3}<Window type="centre/Checkbox" name="Checkbox">\n'
    out += prop(i4, "Area", "{{0,30},{0,0},{1,0},{1,0}}")
    out += prop(i4, "Text", "")
    out += f'{i4}<Window type="centre/LabelMulti" name="layerName">\n'
    out += prop(i4 + "    ", "Area", "{{0,18},{0,0},{1,-18},{1,0}}")
    out += prop(i4 + "    ", "MousePassThroughEnabled", "true")
    out += f"{i4}</Window>\n"
    out += f"{i3}</Window>\n{i2}</Window>\n{i1}</Window>\n"
    out += "        </Window>\n    </Window>\n</GUILayout>\n"
    return out


# ---- The small popups of "WinLayersPop.layout": each dialog takes one child ---------------------

def popups():
    out = HEADER + '    <Window type="DefaultWindow">\n'
    out += prop("        ", "Area", "{{0,0},{0,0},{1,0},{1,0}}")
    i1, i2 = "            ", "                "

    def field(kind, name, x, y, w, h, **props):
        text = f'{i1}<Window type="{kind}" name="{name}">\n' + prop(i2, "Area", area(x, y, w, h))
        for key, value in props.items():
            text += prop(i2, key, value)
        return text + f"{i1}</Window>\n"

    def label(name, x, y, w, text):
        return field("centre/Label", name, x, y, w, 24, Text=text, HorzFormatting="LeftAligned")

    out += '        <Window type="centre/StaticImage" name="AutoCalWKType">\n'
    out += prop(i1, "Area", area(0, 0, 300, 170))
    out += prop(i1, "FrameEnabled", "false")
    out += label("LabelDeltaHeiht", 10, 10, 170, "板总厚减去（mm）")
    out += field("centre/Editbox", "mDeltaHeiht", 190, 10, 100, 24, Text="0",
                 TooltipText="板厚加现浇层厚减去此值即为桁架筋高度")
    out += label("LabelThreshold", 10, 42, 170, "B型桁架板宽小于（mm）")
    out += field("centre/Editbox", "mThreshold", 190, 42, 100, 24, Text="0")
    out += field("centre/Checkbox", "mIsUseB", 10, 74, 280, 24, Text="窄板允许使用B型桁架筋")
    out += field("centre/Button", "mAutoCal", 10, 112, 135, 30, Text="计算桁架筋类型",
                 TooltipText="按板厚为所选板选择桁架筋类型")
    out += field("centre/Button", "mAutoCal2", 155, 112, 135, 30, Text="调整现浇层厚度",
                 TooltipText="按桁架筋高度调整所选板的现浇层厚度")
    out += "        </Window>\n"

    out += '        <Window type="centre/StaticImage" name="BeamBreak">\n'
    out += prop(i1, "Area", area(0, 0, 260, 130))
    out += prop(i1, "FrameEnabled", "false")
    out += label("LabelLapLength", 10, 10, 130, "槽口长度（mm）")
    out += field("centre/Editbox", "mLapLength", 150, 10, 100, 24, Text="200")
    out += label("LabelLapHeight", 10, 42, 130, "槽口高度（mm）")
    out += field("centre/Editbox", "mLapHeight", 150, 42, 100, 24, Text="100")
    out += field("centre/Checkbox", "mSingle", 10, 80, 240, 24, Text="只在一侧开槽")
    out += "        </Window>\n"

    out += '        <Window type="centre/StaticImage" name="CustomRebar">\n'
    out += prop(i1, "Area", area(0, 0, 720, 446))
    out += prop(i1, "FrameEnabled", "false")
    out += field("DefaultWindow", "mCustomRebarNameList", 10, 10, 220, 330)
    out += field("centre/Editbox", "mCustomReabarNewName", 10, 346, 220, 24)
    out += field("centre/Button", "mButtonNew", 10, 378, 52, 28, Text="新建")
    out += field("centre/Button", "mButtonCopy", 66, 378, 52, 28, Text="复制")
    out += field("centre/Button", "mButtonDel", 122, 378, 52, 28, Text="删除")
    out += field("centre/Button", "mButtonRename", 178, 378, 52, 28, Text="改名")
    out += field("centre/Button", "mButtonOpenDir", 10, 412, 220, 26, Text="打开钢筋库文件夹")
    out += label("Label1", 240, 10, 100, "钢筋直径(mm)")
    out += field("centre/Editbox", "mCustomReabarDiameter", 340, 10, 70, 24, ValidationString="[0-9]*")
    out += label("Label2", 424, 10, 110, "弯弧内直径")
    out += field("centre/Editbox", "mCustomReabarFlatDiameter", 534, 10, 70, 24)
    out += label("Label22", 610, 10, 60, "倍d")
    out += field("centre/Checkbox", "mIsCommon", 240, 42, 140, 24, Text="常用钢筋")
    out += field("centre/Checkbox", "mIncludeArc", 390, 42, 220, 24, Text="标注含弯弧")
    out += f'{i1}<Window type="DefaultWindow" name="mArea">\n' + prop(i2, "Area", area(240, 74, 470, 364))
    out += f'{i2}<Window type="centre/Editbox" name="EditboxSample">\n'
    out += prop(i2 + "    ", "Area", area(0, 0, 56, 22))
    out += prop(i2 + "    ", "ValidationString", "[0-9]*")
    out += prop(i2 + "    ", "Visible", "false")
    out += f"{i2}</Window>\n{i1}</Window>\n"
    out += "        </Window>\n"

    out += '        <Window type="centre/StaticImage" name="WinLayersTree">\n'
    out += prop(i1, "Area", area(0, 0, 280, 400))
    out += prop(i1, "FrameEnabled", "false")
    out += "        </Window>\n    </Window>\n</GUILayout>\n"
    return out


def main():
    folder = os.path.join("resource", "CEGUIdatafiles", "layouts")
    for name, text in [("ToolBarManager.layout", ribbon()), ("toolbar_menu.layout", tabs()),
                       ("SideBar.layout", sidebar()), ("keytips.layout", keytips()),
                       ("keytips_rules.layout", keytips_rules()), ("LayerManager.layout", layer_manager()),
                       ("WinLayersPop.layout", popups())]:
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)
    rules_pictures(os.path.join("resource", "CEGUIdatafiles", "imagesets"))


if __name__ == "__main__":
    main()
