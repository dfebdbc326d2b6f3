#!/usr/bin/python3
"""Writes the eight lifting-check report templates into resource/docx/ (or the folder given):
Chinese calculation reports whose placeholders ("$key$") are the keys of the report tables in
src/lifting/LiftReportFields.cpp, every key of a kind at least once. Verdicts stand in runs of
their own (black, so that a failed one turns red), symbols carry subscript runs of their own,
comparison signs stand between the two quantities they compare, so each sign reads true.

Line markup: {key} a placeholder run, [!key] a verdict run, ~x~ a subscript run."""
import os
import re
import sys

import docx
from docx.oxml.ns import qn
from docx.shared import Pt, RGBColor

HERE = os.path.dirname(os.path.abspath(__file__))
FIELDS = os.path.join(HERE, "..", "src", "lifting", "LiftReportFields.cpp")
TOKEN = re.compile(r"\{[^}]+\}|\[![^\]]+\]|~[^~]+~")


def table_keys():
    """Keys per record kind, in table order, from the C++ tables."""
    kinds, current = {}, None
    for line in open(FIELDS, encoding="utf-8"):
        m = re.match(r"std::span<const ReportField<(liftverify_\w+)>> reportFields<", line)
        if m:
            current = kinds.setdefault(m.group(1), [])
            continue
        m = re.match(r'\s*\{"(\$[^"]+\$)", &liftverify_\w+::\w+\},', line)
        if m and current is not None:
            current.append(m.group(1))
        if line.startswith("}"):
            current = None
    return kinds


class Writer:
    def __init__(self, title, keys):
        self.doc = docx.Document()
        normal = self.doc.styles["Normal"]
        normal.font.size = Pt(10.5)
        normal.font.name = "Times New Roman"
        normal.element.rPr.rFonts.set(qn("w:eastAsia"), "宋体")
        self.keys = keys
        self.used = set()
        self.doc.add_heading(title, level=1)

    def heading(self, text):
        self.doc.add_heading(text, level=2)

    def line(self, markup):
        return self.fill(self.doc.add_paragraph(), markup)

    def fill(self, p, markup):
        pos = 0
        for m in TOKEN.finditer(markup):
            if m.start() > pos:
                p.add_run(markup[pos:m.start()])
            tok = m.group(0)
            if tok.startswith("{"):
                self.placeholder(p, tok[1:-1])
            elif tok.startswith("[!"):
                run = self.placeholder(p, tok[2:-1])
                run.font.color.rgb = RGBColor(0, 0, 0)
            else:
                p.add_run(tok[1:-1]).font.subscript = True
            pos = m.end()
        if pos < len(markup):
            p.add_run(markup[pos:])
        return p

    def placeholder(self, paragraph, name):
        key = "$" + name + "$"
        if key not in self.keys:
            raise SystemExit("unknown key " + key)
        self.used.add(key)
        return paragraph.add_run(key)

    def table(self, rows):
        t = self.doc.add_table(rows=0, cols=2)
        t.style = "Table Grid"
        for label, markup in rows:
            cells = t.add_row().cells
            self.fill(cells[0].paragraphs[0], label)
            self.fill(cells[1].paragraphs[0], markup)

    def finish(self, path):
        rest = [k for k in self.keys if k not in self.used]
        if rest:
            self.heading("附：其余计算参数")
            self.table([(k.strip("$"), "{" + k.strip("$") + "}") for k in rest])
        self.doc.save(path)


def settings_rows(w, with_damage=True):
    rows = [("混凝土重度 γ (kN/m³)", "{concret_density}"), ("动力系数", "{powerRatio}"),
            ("脱模系数", "{extractRatio}"), ("模板吸附系数", "{vacuumRatio}"),
            ("吊索与竖直方向夹角 (°)", "{verticalAnle}"),
            ("脱模时混凝土强度 (%)", "{concert_intensityPecent}")]
    if "$lift_safe$" in w.keys:
        rows.insert(4, ("吊件安全系数", "{lift_safe}"))
    if with_damage:
        rows.insert(5, ("混凝土破坏安全系数 γ~c~", "{concrete_damage_safe}"))
    w.table(rows)


def beam(path, keys):
    w = Writer("预制梁吊装验算计算书", keys)
    w.heading("一、构件信息")
    w.table([("构件编号", "{component_name}"), ("长 × 宽 × 高 (mm)", "{length} × {width} × {height_total}"),
             ("体积 (m³)", "{Beam_volume}"), ("混凝土强度等级", "{concret_intensity}")])
    w.heading("二、计算参数")
    settings_rows(w)
    w.heading("三、吊件")
    w.table([("吊件类型", "{lift_type}"), ("吊件规格", "{lift_type_standard}"),
             ("直径 (mm)", "{lift_diameter}"), ("钢筋牌号", "{lift_intensity}"),
             ("单个吊件承载力 (N)", "{lift_design_carry_capacity}"), ("吊件数量", "{lift_number}")])
    w.heading("四、荷载")
    w.line("自重 G = V × γ = {beam_weight_1} kN")
    w.line("脱模荷载 Q~1~ = {Demodal_load_1} kN，Q~2~ = {Demodal_load_2} kN")
    w.line("吊装荷载 Q~3~ = {lifting_load} kN，取 Q~max~ = {max_load} kN")
    w.heading("五、混凝土抗裂验算")
    w.line("吊点布置 L~1~ = {L1_span_length} mm，L~2~ = {L2_span_length} mm，L~3~ = {L3_span_length} mm")
    w.line("线荷载 q = {line_load} kN/m")
    w.line("跨中弯矩 M~中~ = {bending_moment} kN·m，支座弯矩 M~支~ = {bending_moment_seat} kN·m，"
           "M~max~ = {bending_moment_max} kN·m")
    w.line("截面抵抗矩 W = {Resistance_moment_w} m³，σ = M~max~/W = {tensile_stress_w} N/mm²")
    w.line("σ = {tensile_stress_w} N/mm² {Compare_with_standard} 0.75f~tk~ = {Demodal_check_lose} N/mm²，"
           "[!pass_through_1]")
    w.heading("六、吊件验算")
    w.line("1/cosθ = {reciprocal_z}，单个吊件荷载 F~d~ = {lift_load_fd} kN（吊装安全系数 × 构件重量 / 计算吊件数量 × 1/cosθ）")
    w.line("吊件承载力 P~d~ = {lift_load_fd_max_beam} kN {Compare_size} F~d~ = {lift_load_fd} kN，[!pass_through_2]")
    w.heading("七、结论")
    w.table([("混凝土抗裂", "[!pass_through_1]"), ("吊件", "[!pass_through_2]"),
             ("允许拉应力 (N/mm²)", "{Demodal_check_loseDisplay}"), ("拉应力 (N/mm²)", "{tensile_stress_wDisplay}"),
             ("吊件承载力 (kN)", "{lift_load_fd_max_beamDisplay}"), ("吊件荷载 (kN)", "{lift_load_fdDisplay}")])
    w.finish(path)


def anchors(w, edge, x3chu2, buried_x3chu2, edge_key):
    """The cone lines shared by column, wall and stair."""
    w.line("h~ef~/200+0.5 = {mark2} {Compare_with_one} 1，ψ~re,N~ = {compare_ren}，ψ~s,N~ = {mark1}，"
           "ψ~ec,N~ = {mark3}")
    w.line("A~c,N~ = {vertebral_area_NC} mm²，A~c,N~^0 = {vertebral_area_NC0} mm²")
    w.line("N~Rk,c~^0 = {norkc} kN，N~Rk,c~ = {nrkc} kN")
    w.line("1.5h~ef~ = {" + buried_x3chu2 + "} mm {" + x3chu2 + "} " + edge + " = {" + edge_key + "} mm")
    w.line("N~Rd,c~ = N~Rk,c~/γ~c~ = {ratio_nrkc_concrete_damage_safe} kN {Compare_with_fd_N} "
           "F~d~{FD_MultiRatio} = {lift_load_fd_N} kN，[!pass_through_3]")


def column(path, keys):
    w = Writer("预制柱吊装验算计算书", keys)
    w.heading("一、构件信息")
    w.table([("构件编号", "{component_name}"), ("长 × 宽 × 高 (mm)", "{length} × {width} × {height_total}"),
             ("体积 (m³)", "{column_volume}"), ("混凝土强度等级", "{concret_intensity}")])
    w.heading("二、计算参数")
    settings_rows(w)
    w.heading("三、吊件与脱模埋件")
    w.table([("吊件类型", "{lift_type}"), ("吊件规格", "{lift_type_standard}"), ("直径 (mm)", "{lift_diameter}"),
             ("钢筋牌号", "{lift_intensity}"), ("单个吊件承载力 (N)", "{lift_design_carry_capacity}"),
             ("吊件数量", "{lift_number}"), ("脱模埋件类型", "{lift_type_knockout}"),
             ("脱模埋件规格", "{lift_type_standard_knockout}"), ("埋件直径 (mm)", "{lift_diameter_knockout}"),
             ("有效埋深 h~ef~ (mm)", "{Effectively_buried_deep}"), ("埋件承载力 (kN)", "{bearing_capacity_nsa2}"),
             ("埋件布置 (mm)", "{arrange_L1} + {arrange_L2} + {arrange_L3}")])
    w.heading("四、荷载")
    w.line("自重 G = {column_weight_1} kN")
    w.line("脱模荷载 Q~1~ = {Demodal_load_1} kN，Q~2~ = {Demodal_load_2} kN，吊装荷载 Q~3~ = {lifting_load} kN，"
           "Q~max~ = {max_load} kN")
    w.heading("五、脱模混凝土抗裂验算")
    w.line("L~1~ = {L1_span_length} mm，L~2~ = {L2_span_length} mm，L~3~ = {L3_span_length} mm，q = {line_load} kN/m")
    w.line("M~中~ = {bending_moment} kN·m，M~支~ = {bending_moment_seat} kN·m，M~max~ = {bending_moment_max} kN·m")
    w.line("W = {Resistance_moment_w} m³，σ = {tensile_stress_w} N/mm² {Compare_with_standard} "
           "0.75f~tk~ = {Demodal_check_lose} N/mm²，[!pass_through_1]")
    w.heading("六、脱模埋件拉断验算")
    w.line("1/cosθ = {reciprocal_z}，F~d~ = {lift_load_fd} kN")
    w.line("埋件承载力 {check_pull_out} kN {Compare_with_fd} F~d~ = {lift_load_fd} kN，[!pass_through_2]")
    w.heading("七、脱模混凝土锥体破坏验算")
    w.line("L~2~ {Compare_with_3hef} 3h~ef~ = {Effectively_buried_deep_x3} mm，{whether_need}考虑群锚")
    w.line("埋件间距 s = {lift_step_D2} mm {Compare_with_3hef2} 3h~ef~，{whether_need_2}考虑群锚")
    anchors(w, "c", "Compare_with_3Chu2hef2", "Effectively_buried_deep_x3Chu2",
            "lift_edge_D2")
    w.heading("八、吊件验算")
    w.line("单个吊件荷载 f~l~ = {lift_load_fd_2} kN（吊装安全系数 × 构件重量 / 计算吊件数量 × 1/cosθ），吊件承载力 P = {max_lift_power} kN")
    w.line("P = {max_lift_power_rc} kN {Compare_with_fd2} f~l~ = {lift_load_fd_2} kN，[!pass_through_4]")
    w.heading("九、结论")
    w.table([("混凝土抗裂", "[!pass_through_5]"), ("埋件拉断", "[!pass_through_6]"),
             ("混凝土锥体", "[!pass_through_7]"), ("吊件", "[!pass_through_8]"),
             ("允许拉应力 / 拉应力", "{Demodal_check_loseDisplay} / {tensile_stress_wDisplay}"),
             ("埋件承载力 / 荷载", "{check_pull_outDisplay} / {lift_load_fdDisplay}"),
             ("锥体承载力 / 荷载", "{ratio_nrkc_concrete_damage_safeDisplay} / {lift_load_fd_NDisplay}"),
             ("吊件承载力 / 荷载", "{max_lift_powerDisplay} / {lift_load_fd_2Display}")])
    w.finish(path)


def wall(path, keys):
    w = Writer("预制墙吊装验算计算书", keys)
    w.heading("一、构件信息")
    w.table([("构件编号", "{component_name}"), ("高 × 宽 × 厚 (mm)", "{Wall_height} × {wall_width} × {wall_thick}"),
             ("面积 (m²)", "{wall_area}"), ("体积 (m³)", "{wall_volume}"), ("重量 (t)", "{wall_weight}"),
             ("混凝土强度等级", "{concret_intensity}")])
    w.heading("二、计算参数")
    settings_rows(w)
    w.heading("三、吊件与脱模埋件")
    w.table([("吊件类型", "{lift_type}"), ("吊件规格", "{lift_type_standard}"), ("直径 (mm)", "{lift_diameter}"),
             ("钢筋牌号", "{lift_intensity}"), ("单个吊件承载力 (N)", "{lift_design_carry_capacity}"),
             ("吊件数量", "{lift_number}"), ("吊件布置 (mm)", "{arrange_B1} + {arrange_B2} + {arrange_B3}"),
             ("脱模埋件类型", "{lift_type_2}"), ("脱模埋件规格", "{lift_type_standard_2}"),
             ("埋件直径 (mm)", "{lift_diameter_knockout}"), ("有效埋深 h~ef~ (mm)", "{Effectively_buried_deep}"),
             ("埋件承载力 (kN)", "{bearing_capacity_nsa2}"),
             ("埋件布置 (mm)", "{arrange_H1} + {arrange_H2} + {arrange_H3}")])
    w.heading("四、荷载")
    w.line("自重 G = {wall_weight_1} kN")
    w.line("脱模荷载 Q~1~ = {Demodal_load_1} kN，Q~2~ = {Demodal_load_2} kN，吊装荷载 Q~3~ = {lifting_load} kN，"
           "Q~max~ = {max_load} kN")
    w.heading("五、脱模混凝土抗裂验算（取 1 m 宽板带）")
    w.line("H~1~ = {L1_span_length} mm，H~2~ = {L2_span_length} mm，H~3~ = {L3_span_length} mm，q = {line_load} kN/m²")
    w.line("M~中~ = {bending_moment} kN·m，M~支~ = {bending_moment_seat} kN·m，M~max~ = {bending_moment_max} kN·m")
    w.line("W = {Resistance_moment_w} m³，σ = {tensile_stress_w} N/mm² {Compare_with_standard} "
           "0.75f~tk~ = {Demodal_check_lose} N/mm²，[!pass_through_1]")
    w.heading("六、脱模埋件拉断验算")
    w.line("1/cosθ = {reciprocal_z}，F~d~ = {lift_load_fd} kN")
    w.line("埋件承载力 {check_pull_out} kN {Compare_with_fd} F~d~ = {lift_load_fd} kN，[!pass_through_2]")
    w.heading("七、脱模混凝土锥体破坏验算")
    w.line("最小间距 s = {lift_length_S} mm {Compare_with_3hef2} 3h~ef~ = {Effectively_buried_deep_x3} mm，"
           "{whether_need}考虑群锚（{whether_need_2}验算边距）")
    anchors(w, "c~min~", "Compare_with_3chu2hef2", "Effectively_buried_deep_x3chu2",
            "lift_edge_D2_min")
    w.heading("八、吊件验算")
    w.line("单个吊件荷载（吊装安全系数 × 构件重量 / 计算吊件数量 × 1/cosθ） f~l~ = {lift_load_fd_2} kN {Compare_with_fd2} P = {max_lift_power} kN，[!pass_through_4]")
    w.heading("九、结论")
    w.table([("混凝土抗裂", "[!pass_through_5]"), ("埋件拉断", "[!Pass_through_6]"),
             ("混凝土锥体", "[!pass_through_7]"), ("吊件", "[!pass_through_8]"),
             ("允许拉应力 / 拉应力", "{Demodal_check_loseDisplay} / {tensile_stress_wDisplay}"),
             ("埋件承载力 / 荷载", "{check_pull_outDisplay} / {lift_load_fdDisplay}"),
             ("锥体承载力 / 荷载", "{ratio_nrkc_concrete_damage_safeDisplay} / {lift_load_fd_NDisplay}"),
             ("吊件承载力 / 荷载", "{max_lift_powerDisplay} / {lift_load_fd_2Display}")])
    w.finish(path)


def stair(path, keys):
    w = Writer("预制楼梯梯段吊装验算计算书", keys)
    w.heading("一、构件信息")
    w.table([("构件编号", "{component_name}"),
             ("长 × 高 × 宽 (mm)", "{stairs_length} × {stairs_height} × {stairs_width}"),
             ("倾角 (°)", "{stairs_bias}"), ("梯板厚度 (mm)", "{wall_thickness}"), ("体积 (m³)", "{stairs_volume}"),
             ("混凝土强度等级", "{concret_intensity}")])
    w.heading("二、计算参数")
    settings_rows(w)
    w.heading("三、吊钉与吊环")
    w.table([("吊钉类型", "{lift_type}"), ("吊钉规格", "{lift_type_standard}"), ("直径 (mm)", "{lift_diameter}"),
             ("有效埋深 h~ef~ (mm)", "{Effectively_buried_deep}"), ("吊钉承载力 (kN)", "{bearing_capacity_nsa2}"),
             ("吊钉布置 (mm)", "{arrange_L1} + {arrange_L2} + {arrange_L3}"), ("侧面吊件", "{lift_type_2}"),
             ("侧面吊件规格", "{lift_type_standard_2}"), ("直径 (mm)", "{lift_diameter_knockout}"),
             ("钢筋牌号", "{lift_intensity}"), ("单个吊件承载力 (N)", "{lift_design_carry_capacity}"),
             ("数量", "{lift_number}"), ("侧面吊件布置 (mm)", "{arrange_B1} + {arrange_B2} + {arrange_B3}")])
    w.heading("四、荷载")
    w.line("自重 G = {stairs_weight_1} kN")
    w.line("脱模荷载 Q~1~ = {Demodal load_1} kN，Q~2~ = {Demodal load_2} kN，吊装荷载 Q~3~ = {lifting_load} kN，"
           "Q~max~ = {max_load} kN")
    w.heading("五、脱模混凝土抗裂验算（沿斜向）")
    w.line("L~1~/cosα = {L1_chu_cos} mm，L~2~/cosα = {L2_chu_cos} mm，L~3~/cosα = {L3_chu_cos} mm，q = {line_load} kN/m")
    w.line("M~中~ = {bending_moment} kN·m，M~支~ = {bending_moment_seat} kN·m，M~max~ = {bending_moment_max} kN·m")
    w.line("W = {Resistance_moment_w} m³，σ = {tensile_stress_w} N/mm² {Compare_with_standard} "
           "0.75f~tk~ = {Demodal_check_lose} N/mm²，[!pass_through_1]")
    w.heading("六、吊钉拉断验算")
    w.line("1/cosθ = {reciprocal_z}，单个吊钉荷载 F~d~ = {lift_load_fd} kN（吊装安全系数 × 构件重量 / 计算吊件数量 × 1/cosθ）")
    w.line("吊钉承载力 {check_pull_out} kN {Compare_with_fd} F~d~ = {lift_load_fd} kN，[!pass_through_2]")
    w.heading("七、混凝土锥体破坏验算")
    w.line("最小间距 s = {lift_length_S} mm {Compare_with_3hef2} 3h~ef~ = {Effectively_buried_deep_x3} mm，"
           "{whether_need}考虑群锚（{whether_need_2}验算边距）")
    anchors(w, "c~min~", "Compare_with_3chu2hef2", "Effectively_buried_deep_x3chu2",
            "lift_edge_D2_min")
    w.heading("八、侧面吊件验算")
    w.line("f~d2~ = {lift_load_fd_2} kN {Compare_with_fd2} P = {max_lift_power} kN，[!pass_through_4]")
    w.heading("九、结论")
    w.table([("混凝土抗裂", "[!pass_through_5]"), ("吊钉拉断", "[!pass_through_6]"),
             ("混凝土锥体", "[!pass_through_7]"), ("侧面吊件", "[!pass_through_8]"),
             ("允许拉应力 / 拉应力", "{Demodal_check_loseDisplay} / {tensile_stress_wDisplay}"),
             ("吊钉承载力 / 荷载", "{check_pull_outDisplay} / {lift_load_fdDisplay}"),
             ("锥体承载力 / 荷载", "{ratio_nrkc_concrete_damage_safeDisplay} / {lift_load_fd_NDisplay}"),
             ("吊件承载力 / 荷载", "{max_lift_powerDisplay} / {lift_load_fd_2Display}")])
    w.finish(path)


def plate(path, keys, points, rings):
    kind = "吊环" if rings else "桁架吊点"
    w = Writer("叠合板吊装验算计算书（%d 个%s）" % (points, kind), keys)
    w.heading("一、构件信息")
    w.table([("构件编号", "{component_name}"), ("体积 (m³)", "{volum_m3}"), ("重量 (t)", "{wight_t}"),
             ("长 × 宽 (mm)", "{lengthh} × {widthh}"),
             ("总厚 / 预制 / 现浇 (mm)", "{height_total} / {height_prefab} / {height_onsite}"),
             ("混凝土强度等级", "{concret_intensity}"), ("保护层厚度 (mm)", "{protectionThickness}")])
    w.heading("二、钢筋与桁架")
    w.table([("长向钢筋", "{rb_intensity_l} d{rb_dimeter_l}@{rb_space_l}"),
             ("宽向钢筋", "{rb_intensity_w} d{rb_dimeter_w}@{rb_space_w}"), ("钢筋位置", "{rb_place_top}"),
             ("桁架型号", "{wk_type}"), ("桁架间距 (mm)", "{wk_spaces}"),
             ("桁架高 / 宽 (mm)", "{wk_height} / {wk_width}"),
             ("上弦 / 下弦 / 腹杆直径 (mm)", "{wk_dimeter_top} / {wk_dimeter_bottom} / {wk_dimeter_kweb}"),
             ("上弦 / 下弦 / 腹杆牌号", "{wk_intensity_top} / {wk_intensity_bottom} / {wk_intensity_kwb}"),
             ("吊件", "{lift_type} {lift_intensity} d{lift_diameter} L={lift_length}")])
    w.heading("三、计算参数")
    w.table([("混凝土重度 γ (kN/m³)", "{concret_density}"), ("动力系数", "{powerRatio}"),
             ("脱模系数", "{extractRatio}"), ("模板吸附系数", "{vacuumRatio}"),
             ("吊索与竖直方向夹角 (°)", "{verticalAnle}"), ("脱模时混凝土强度 (%)", "{concert_intensityPecent}"),
             ("全部吊件受力", "{whether_all_su}"), ("计算吊件数量", "{rings_number_weighted}")])
    w.heading("四、组合截面")
    w.line("A~上~ = {rb_area_top} mm²，A~下~ = {rb_area_bottom} mm²，A~腹~ = {rb_area_webmember} mm²")
    w.line("上弦中心至板底 {distance_bottom} mm，平行钢筋 {distance_parallel} mm，下弦 {rb_toptobottom_centreofform} mm")
    w.line("b~0~ = {width_bO} mm，s~0L~ = {width_SOL} mm，s~0R~ = {width_SOR} mm")
    w.line("b~1~ = {width_b1} mm，b~2~ = {width_b2} mm，b~e~ = {width_be} mm")
    w.line("A~s~ = {area_rb_Parallel} mm²，α~E~ = {rb_pcconcrete_modulusofelasticity}")
    w.line("x = {Neutral_axis_distance} mm，I = {moment_inertia} mm⁴")
    w.line("W~c~ = {Resistance_moment_wc} mm³，W~o~ = {Resistance_moment_wo} mm³，W~t~ = {Resistance_moment_wt} mm³，"
           "W = {Resistance_moment_w} mm³")
    w.heading("五、荷载")
    w.line("自重 G = {Board_self} kN，脱模 Q~1~ = {Demodal_load1} kN，Q~2~ = {Demodal_load2} kN，"
           "吊装 Q~3~ = {Lifting_load} kN，Q~max~ = {standard_load} kN")
    w.heading("六、长向验算")
    w.line("a = {L1_suspension_centre_1} mm，l = {L2_suspension_centre_1} mm（a = {L1_suspension_centre_2}，"
           "l = {L2_suspension_centre_2}）")
    w.line("q = {line_load} kN/m")
    w.line("M~中~ = {bending_moment_mid} kN·m，M~支~ = {bending_moment_seat} kN·m，V = {shear_force_max} kN")
    w.line("三排吊点：M~中~ = {bending_moment_mid_2} kN·m {compare_with_0} 0，M~支~ = {bending_moment_seat_2} kN·m，"
           "V = {shear_force_max_2} kN")
    w.line("σ~o~ = {tensile_stress_wo} N/mm²（{tensile_stress_wo_2}），σ~c~ = {tensile_stress_wc} N/mm²"
           "（{tensile_stress_wc_2}）")
    w.line("max(|σ~c~|, |σ~o~|) {Compare_with_standard} 0.75f~tk~ = {Demodal_check_lose} N/mm²，"
           "[!Compare_the_ftk_results_1]")
    w.heading("七、短向验算")
    w.line("c = {B1_Vertical_lifting_1} mm，s = {B2_Vertical_lifting_1} mm（{B1_Vertical_lifting_2}，"
           "{B2_Vertical_lifting_2}）")
    w.line("M~中~ = {bending_moment_mid_p} kN·m，M~支~ = {bending_moment_seat_p} kN·m")
    w.line("σ = {tensile_stress_p} N/mm² {Compare_with_standard2} 0.75f~tk~，[!Compare_the_ftk_results_2]")
    w.heading("八、桁架验算")
    w.line("上弦屈服弯矩 M~t~ = {bending_moment_top_rb} kN·m")
    w.line("失稳应力 σ~cr~ = {bending_moment_Allow_instability} N/mm²，λ = {ratio_rbandradius}，"
           "i = {rb_top_radius} mm")
    w.line("上弦失稳弯矩 M~cr~ = {bending_moment_top_allow} kN·m")
    w.line("下弦屈服弯矩 M~b~ = {bending_moment_bottom_rb} kN·m")
    w.line("θ~1~ = {angle_1}°，θ~2~ = {angle_2}°，腹杆 σ = {tensile_stress_rb_mid} N/mm²，λ = {ratio_rb_mid}")
    w.line("腹杆长度 l~w~ = {length_rb_lr} mm，i = {rb_mid_radius} mm，埋入 {length_tr} mm")
    w.line("N~w~ = {shear_force_N} N，V~allow~ = {shear_force_mid_allow} kN")
    w.line("上弦屈服：[!Compare_the_results_1]；上弦失稳：[!Compare_the_results_2]；下弦屈服：[!Compare_the_results_3]；"
           "腹杆失稳：[!Compare_the_results_4]")
    w.heading("九、吊件验算")
    if rings:
        w.line("吊件 {lift_choice}，设计强度 {lift_design_load_carrying_capacity} N/mm²，数量 {lift_quantity}，"
               "计算数量 {lift_quantity_weighted}")
    else:
        w.line("吊件 {lift_choice}，单个吊点承载力 {lift_design_load_carrying_capacity} N，数量 {lift_quantity}，"
               "计算数量 {lift_quantity_weighted}")
    w.line("1/cosθ = {reciprocal_z}，F~d~ = {lift_load_fd} kN（吊装安全系数 × 构件重量 / 计算吊件数量 × 1/cosθ） {Compare_size} F~max~ = {lift_load_fd_max} kN，"
           "[!Compare_the_results_5]")
    w.heading("十、结论")
    w.table([("长向混凝土抗裂", "[!Compare_the_ftk_results_1]"), ("短向混凝土抗裂", "[!Compare_the_ftk_results_2]"),
             ("上弦屈服", "[!Compare_the_results_1]"), ("上弦失稳", "[!Compare_the_results_2]"),
             ("下弦屈服", "[!Compare_the_results_3]"), ("腹杆失稳", "[!Compare_the_results_4]"),
             ("吊件", "[!Compare_the_results_5]"),
             ("跨中弯矩 (kN·m)", "{bending_moment_miDDisplay}"), ("三排吊点跨中弯矩", "{bending_moment_mid_2Display}"),
             ("支座弯矩 (kN·m)", "{bending_moment_seaTDisplay}"), ("剪力 (kN)", "{shear_force_maXDisplay}"),
             ("上弦屈服弯矩", "{bending_moment_top_rBDisplay}"), ("上弦失稳弯矩", "{bending_moment_top_alloWDisplay}"),
             ("下弦屈服弯矩", "{bending_moment_bottom_rBDisplay}"), ("腹杆抗剪", "{shear_force_mid_alloWDisplay}")])
    w.finish(path)


def main(folder):
    keys = table_keys()
    os.makedirs(folder, exist_ok=True)
    beam(os.path.join(folder, "BeamLift.docx"), keys["liftverify_beam"])
    column(os.path.join(folder, "ColumnLift.docx"), keys["liftverify_column"])
    wall(os.path.join(folder, "WallLift.docx"), keys["liftverify_wall"])
    stair(os.path.join(folder, "SubStairLift.docx"), keys["liftverify_substair"])
    for name, points, rings in (("4PlateLiftPoint", 4, False), ("4PlateLiftRing", 4, True),
                                ("6PlateLiftPoint", 6, False), ("6PlateLiftRing", 6, True)):
        plate(os.path.join(folder, name + ".docx"), keys["liftverify_plate"], points, rings)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "resource", "docx"))
