// Choices of the read-only combo boxes of the slab settings panel ("PlateSetting.layout") and the
// wall settings panel ("wallsetting.layout") that the shared tables do not supply. A setting
// stores the position of its entry; the combo item's id is that position.
#pragma once

#include <array>

#include "vorn/core/UTFString.h"

namespace zel {

// --- slab settings panel --------------------------------------------------------------------
// "ComboboxPlateType": the slab type of a slab settings record.
inline const std::array<VORN::UTFString, 3> SlabKindNames = {u"钢筋桁架叠合板", u"PK3叠合板",
                                                            u"钢筋桁架固模楼承板(TC板)"};
// "ComboboxAntiEarthquakeLevel": three grades, unlike the four of the wall panel.
inline const std::array<VORN::UTFString, 3> SlabSeismicGradeNames = {u"一、二级", u"三级", u"四级，非抗震"};
// "StiffenerDir".
inline const std::array<VORN::UTFString, 4> StiffenerDirectionNames = {
    u"平行于母板短边方向", u"平行于子板桁架筋方向", u"无", u"垂直于子板桁架筋方向"};
// "mTCSplitDir".
inline const std::array<VORN::UTFString, 3> SplitDirectionNames = {u"自动", u"长边", u"短边"};
// "comboboxOblique".
inline const std::array<VORN::UTFString, 2> ObliqueFractionNames = {u"1/4", u"1/2"};
// "ComboboxWalkingPipeStrength".
inline const std::array<VORN::UTFString, 4> SteelPipeGradeNames = {u"Q195", u"Q235", u"Q245", u"Q345"};
// "ComboboxWalkingWebRebarType".
inline const std::array<VORN::UTFString, 2> WebBarGradeNames = {u"HPB300", u"CPB550"};
// Label of the truss-bar edge settings: the first while a box of the group is ticked, the second
// after one is cleared.
inline const std::array<VORN::UTFString, 2> TrussEdgeDistanceLabels = {
    u"桁架筋距边最小值  X -", u"桁架筋距边               X -"};

// --- wall settings panel --------------------------------------------------------------------
// "mWallPrefabType".
inline const std::array<VORN::UTFString, 4> WallPrefabTypeNames = {u"混凝土剪力墙", u"空腔体系墙",
                                                                  u"混凝土非承重墙", u"桁架叠合墙"};
// "mShroudingPullType", "mWKPullType".
inline const std::array<VORN::UTFString, 2> TieKindNames = {u"拉筋", u"焊接"};
// "mShroudingPullArrangeType", "mWKPullArrangeType".
inline const std::array<VORN::UTFString, 3> TieArrangementNames = {u"间隔对齐", u"梅花形", u"满布"};

// Entries a combo box takes from the start of a shared table: the concrete grades stop before
// "未设置", the bar grades after "HRB500".
inline constexpr int kConcreteGradeChoices = 9;
inline constexpr int kBarGradeChoices = 4;

}  // namespace zel
