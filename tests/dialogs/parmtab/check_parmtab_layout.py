#!/usr/bin/python3
"""Checks parmtabphase.layout with xml.etree against the window names and nesting the parsing
dialog requires: prints one line per fault and exits 1 when there is any."""
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
faults = []
top = root.find("Window")
parent_of = {}
named = {}


def walk(window, parent, path):
    name = window.get("name")
    here = path + [name] if name else path
    if name:
        named.setdefault(name, []).append((window, parent, tuple(here)))
    for child in window.findall("Window"):
        walk(child, window if name else parent, here)


for child in top.findall("Window"):
    walk(child, None, [])


def one(name):
    entries = named.get(name, [])
    return entries[0] if entries else None


def below(name, ancestor, direct=False):
    entry = None
    for e in named.get(name, []):
        path = e[2]
        if ancestor in path[:-1] and (not direct or path[-2] == ancestor):
            entry = e
    if entry is None:
        faults.append(f"{name} is not {'a child' if direct else 'below'} {ancestor}")


# Top level of the loaded layout: the root and pages 2 and 3.
top_names = [w.get("name") for w in top.findall("Window")]
for name in ("parmtabphase", "searchResoutFrame2", "searchResoutFrame3"):
    if name not in top_names:
        faults.append(f"{name} is not at the top of the layout")
for name in ("listFrame", "searchResoutFrame", "resoult_0", "resoult_1", "resoult_2", "ButtonExportExel", "mBtnHelp",
             "mBtnCreateRevModel", "mBtnDuplicateFromCount", "mBtnRevModelPositionMatch", "mBtnFinishPositionMatch"):
    below(name, "parmtabphase")
# Page 1's table column at its path, with the component-record frame and its buttons.
paths = [e[2] for e in named.get("slidwindow", [])]
if ("parmtabphase", "searchResoutFrame", "searchResoutFrame2", "slidwindow") not in paths:
    faults.append("slidwindow is not at searchResoutFrame/searchResoutFrame2/slidwindow")
for name in ("mMultiPlateInfoFrame", "mDeleteAllLikeSelectedEmbed"):
    below(name, "slidwindow")
for name in ("mDeleteSelectedMultiPlateInfo", "mDeleteAllLikeSelectedMultiPlateInfo"):
    below(name, "mMultiPlateInfoFrame")
# Page 2.
below("research2", "searchResoutFrame2")
for s in range(3):
    below(f"SRSlidFrame_{s}", "searchResoutFrame2", direct=True)
for k, s in ((0, 0), (4, 0), (1, 1), (2, 1), (3, 2)):
    below(f"mKeywordLinkFrame_{k}", f"SRSlidFrame_{s}")
for name in ("kwlink_editbox", "kwlink_combobox"):
    below(name, "mKeywordLinkFrame_0")
# Page 3.
for name in ("listFrame", "listFrame2", "batchedRbParmFrame", "mIgnoreRbDiameter", "mApplyToRbdata_CurrentType",
             "mApplyToRbdata_All", "mResetToRbdata_CurrentType", "mResetToRbdata_All", "mSaveFormula",
             "mAutoMatchFormula"):
    below(name, "searchResoutFrame3")
for name in ("mApplyToRbdata_IncludeLength", "mApplyToRbdata_IncludeWeight", "seperateType", "lable_add", "lable_multi",
             "editbox_length", "editbox_multi", "mFormulaResoultFrame", "mStaticsFrame", "mDensity_Rebar2", "diameter",
             "mRbCustomType", "mCustomTypeName"):
    below(name, "batchedRbParmFrame")
for name in ("mFormulaResoul_multiD", "mFormulaResoul_aditionalLength", "mFormulaResoul_newLength",
             "mFormulaResoul_DeltaLength", "mFormulaResoul_newWeight", "mFormulaResoul_DeltaWeight"):
    below(name, "mFormulaResoultFrame")
for r in range(3):
    for c in range(4):
        below(f"mStaticsInfo_{r}{c}", "mStaticsFrame")
# Kinds the dialog relies on.
kinds = {"resoult_0": "centre/Checkbox", "kwlink_combobox": "centre/Combobox", "mRbCustomType": "centre/Combobox",
         "kwlink_editbox": "centre/Editbox", "mDensity_Rebar2": "centre/Editbox", "diameter": "centre/Editbox"}
for name, kind in kinds.items():
    e = one(name)
    if e is not None and e[0].get("type") != kind:
        faults.append(f"{name} is {e[0].get('type')}, not {kind}")
# Captions of the help text's words.
captions = {"mBtnCreateRevModel": "生成模型", "mBtnRevModelPositionMatch": "匹配位置",
            "mBtnFinishPositionMatch": "完成反向模型", "mBtnDuplicateFromCount": "按数量复制",
            "ButtonExportExel": "导出Excel", "mBtnHelp": "帮助", "research2": "重新解析"}
for name, text in captions.items():
    e = one(name)
    shown = None
    if e is not None:
        for p in e[0].findall("Property"):
            if p.get("name") == "Text":
                shown = p.get("value")
    if shown != text:
        faults.append(f"{name} reads {shown!r}, not {text!r}")
for f in faults:
    print(f)
sys.exit(1 if faults else 0)
