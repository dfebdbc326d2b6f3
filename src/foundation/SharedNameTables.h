// The program's shared vocabulary: names of component kinds, grades, truss types, steel sections,
// wall kinds and seismic grades, indexed by the small integer code that model data stores, plus
// the GUI colour texts and the table-cell image prefix. One definition each for the whole program;
// built before main and never changed, so any thread may read them without a lock.
#pragma once

#include <array>
#include <string_view>

#include "foundation/FixedText.h"
#include "vorn/core/UTFString.h"

namespace zel {

using VORN::UTFString;

// Member kind by component-kind code.
inline const std::array<UTFString, 5> ComponentKindNames = {
    fixedText(u"叠合板"), fixedText(u"墙"), fixedText(u"梁"), fixedText(u"柱"), fixedText(u"楼梯")};

// Concrete grade by code; dialogs offer only the first 9 ("未设置" is shown, never offered).
inline const std::array<UTFString, 10> ConcreteGradeNames = {
    fixedText(u"C20"), fixedText(u"C25"), fixedText(u"C30"), fixedText(u"C35"),  fixedText(u"C40"),
    fixedText(u"C45"), fixedText(u"C50"), fixedText(u"C55"), fixedText(u">=60"), fixedText(u"未设置")};

// Steel grade by code: 0-3 bar grades, 4 undefined bar grade, 5-8 structural steel, 9 empty.
inline const std::array<UTFString, 10> SteelGradeNames = {
    fixedText(u"HPB300"),    fixedText(u"HRB335"), fixedText(u"HRB400"), fixedText(u"HRB500"),
    fixedText(u"Φ(未定义)"), fixedText(u"Q195"),   fixedText(u"Q235"),   fixedText(u"Q245"),
    fixedText(u"Q345"),      fixedText(u"")};

// Truss type of a slab's truss bars: series letter, underscore, height in millimetres.
inline const std::array<UTFString, 16> TrussTypeNames = {
    fixedText(u"A_70"),  fixedText(u"A_80"),  fixedText(u"A_90"),  fixedText(u"A_100"),
    fixedText(u"A_110"), fixedText(u"A_120"), fixedText(u"A_130"), fixedText(u"A_140"),
    fixedText(u"B_70"),  fixedText(u"B_80"),  fixedText(u"B_90"),  fixedText(u"B_100"),
    fixedText(u"B_110"), fixedText(u"B_120"), fixedText(u"B_130"), fixedText(u"B_140")};

// Kind of a bar row of a component list: plain bar, strengthening bar, lifting-point
// strengthening bar, truss bar.
inline const std::array<UTFString, 4> BarKindNames = {fixedText(u"普通钢筋"), fixedText(u"加强筋"),
                                                      fixedText(u"吊点加强筋"), fixedText(u"桁架筋")};

// Shape kind of a bar of a component list; kind 1 carries a text of its own.
inline const std::array<UTFString, 9> BarShapeKindNames = {
    fixedText(u"未分类"),   fixedText(u"自定义"),   fixedText(u"直筋"),
    fixedText(u"单端90度"), fixedText(u"双端90度"), fixedText(u"单端135度"),
    fixedText(u"双端135度"), fixedText(u"焊接封闭箍"), fixedText(u"弯折封闭箍")};

// Embedded steel section of a beam: 0-14 channels, 15-27 angles, 28 empty (the beam dialog's
// list ends with that empty item).
inline const std::array<UTFString, 29> SteelSectionNames = {fixedText(u"槽钢 8#"),
                                                            fixedText(u"槽钢 10#"),
                                                            fixedText(u"槽钢 12#"),
                                                            fixedText(u"槽钢 14A#"),
                                                            fixedText(u"槽钢 14B#"),
                                                            fixedText(u"槽钢 16A#"),
                                                            fixedText(u"槽钢 16B#"),
                                                            fixedText(u"槽钢 18A#"),
                                                            fixedText(u"槽钢 18B#"),
                                                            fixedText(u"槽钢 C20A#"),
                                                            fixedText(u"槽钢 C20B#"),
                                                            fixedText(u"槽钢 C22A#"),
                                                            fixedText(u"槽钢 C22B#"),
                                                            fixedText(u"槽钢 C25A#"),
                                                            fixedText(u"槽钢 C25B#"),
                                                            fixedText(u"角钢 L50*3"),
                                                            fixedText(u"角钢 L50*4"),
                                                            fixedText(u"角钢 L50*5"),
                                                            fixedText(u"角钢 L50*6"),
                                                            fixedText(u"角钢 L80*5"),
                                                            fixedText(u"角钢 L80*6"),
                                                            fixedText(u"角钢 L80*7"),
                                                            fixedText(u"角钢 L80*8"),
                                                            fixedText(u"角钢 L80*10"),
                                                            fixedText(u"角钢 L125*8"),
                                                            fixedText(u"角钢 L125*10"),
                                                            fixedText(u"角钢 L125*12"),
                                                            fixedText(u"角钢 L125*14"),
                                                            fixedText(u"")};

// Kind of a wall found in an imported drawing.
inline const std::array<UTFString, 5> WallKindNames = {
    fixedText(u"非承外"), fixedText(u"承外"), fixedText(u"非承内"), fixedText(u"承内"), fixedText(u"未知")};

// Seismic grade (beams, columns, walls); the last entry is one grade with a full-width comma.
inline const std::array<UTFString, 4> SeismicGradeNames = {fixedText(u"一级"), fixedText(u"二级"),
                                                           fixedText(u"三级"), fixedText(u"四级，非抗震")};

// GUI colour texts: alpha, red, green, blue as eight hex digits, written as the toolkit expects.
inline constexpr std::string_view ColourTextBlack = "ff000000";
inline constexpr std::string_view ColourTextRed = "ffed0e0e";
inline constexpr std::string_view ColourTextDarkRed = "ffce2020";
inline constexpr std::string_view ColourTextLightGrey = "ffE6E6E6";
inline constexpr std::string_view ColourTextCyan = "ff13cefc";
inline constexpr std::string_view ColourTextBlue = "ff0a7aea";

// Put before the value of a table cell that shows an image, to form the image's name.
inline constexpr std::string_view TabItemImagePrefix = "tab_itm_img_";

}  // namespace zel
