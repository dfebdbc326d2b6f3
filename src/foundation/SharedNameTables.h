// The program's shared vocabulary: names of component kinds, grades, truss types, steel sections,
// wall kinds and seismic grades, indexed by the small integer code that model data stores, plus
// the GUI colour texts and the table-cell image prefix. One definition each for the whole program;
// built before main and never changed, so any thread may read them without a lock.
#pragma once

#include <array>
#include <string_view>

#include "vorn/core/UTFString.h"

namespace zel {

using VORN::UTFString;

// Member kind by component-kind code.
inline const std::array<UTFString, 5> ComponentKindNames = {u"叠合板", u"墙", u"梁", u"柱", u"楼梯"};

// Concrete grade by code; dialogs offer only the first 9 ("未设置" is shown, never offered).
inline const std::array<UTFString, 10> ConcreteGradeNames = {
    u"C20", u"C25", u"C30", u"C35", u"C40", u"C45", u"C50", u"C55", u">=60", u"未设置"};

// Steel grade by code: 0-3 bar grades, 4 undefined bar grade, 5-8 structural steel, 9 empty.
inline const std::array<UTFString, 10> SteelGradeNames = {
    u"HPB300", u"HRB335", u"HRB400", u"HRB500", u"Φ(未定义)", u"Q195", u"Q235", u"Q245", u"Q345", u""};

// Truss type of a slab's truss bars: series letter, underscore, height in millimetres.
inline const std::array<UTFString, 16> TrussTypeNames = {
    u"A_70", u"A_80", u"A_90", u"A_100", u"A_110", u"A_120", u"A_130", u"A_140",
    u"B_70", u"B_80", u"B_90", u"B_100", u"B_110", u"B_120", u"B_130", u"B_140"};

// Embedded steel section of a beam: 0-14 channels, 15-27 angles, 28 empty (the beam dialog's
// list ends with that empty item).
inline const std::array<UTFString, 29> SteelSectionNames = {
    u"槽钢 8#",     u"槽钢 10#",    u"槽钢 12#",     u"槽钢 14A#",    u"槽钢 14B#",    u"槽钢 16A#",
    u"槽钢 16B#",   u"槽钢 18A#",   u"槽钢 18B#",    u"槽钢 C20A#",   u"槽钢 C20B#",   u"槽钢 C22A#",
    u"槽钢 C22B#",  u"槽钢 C25A#",  u"槽钢 C25B#",   u"角钢 L50*3",   u"角钢 L50*4",   u"角钢 L50*5",
    u"角钢 L50*6",  u"角钢 L80*5",  u"角钢 L80*6",   u"角钢 L80*7",   u"角钢 L80*8",   u"角钢 L80*10",
    u"角钢 L125*8", u"角钢 L125*10", u"角钢 L125*12", u"角钢 L125*14", u""};

// Kind of a wall found in an imported drawing.
inline const std::array<UTFString, 5> WallKindNames = {u"非承外", u"承外", u"非承内", u"承内", u"未知"};

// Seismic grade (beams, columns, walls); the last entry is one grade with a full-width comma.
inline const std::array<UTFString, 4> SeismicGradeNames = {u"一级", u"二级", u"三级", u"四级，非抗震"};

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
