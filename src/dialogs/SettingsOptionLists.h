// Choices of the read-only combo boxes of the slab settings panel ("PlateSetting.layout") and the
// wall settings panel ("wallsetting.layout") that the shared tables do not supply. A setting
// stores the position of its entry; the combo item's id is that position.
#pragma once

#include <array>

#include "foundation/FixedText.h"
#include "vorn/core/UTFString.h"

namespace zel {

// --- slab settings panel --------------------------------------------------------------------
// "ComboboxPlateType": the slab type of a slab settings record.
inline const std::array<VORN::UTFString, 3> SlabKindNames = {
    fixedText(u"钢筋桁架叠合板"), fixedText(u"PK3叠合板"), fixedText(u"钢筋桁架固模楼承板(TC板)")};
// "ComboboxAntiEarthquakeLevel": three grades, unlike the four of the wall panel.
inline const std::array<VORN::UTFString, 3> SlabSeismicGradeNames = {
    fixedText(u"一、二级"), fixedText(u"三级"), fixedText(u"四级，非抗震")};
// "StiffenerDir".
inline const std::array<VORN::UTFString, 4> StiffenerDirectionNames = {
    fixedText(u"平行于母板短边方向"), fixedText(u"平行于子板桁架筋方向"), fixedText(u"无"),
    fixedText(u"垂直于子板桁架筋方向")};
// "mTCSplitDir".
inline const std::array<VORN::UTFString, 3> SplitDirectionNames = {fixedText(u"自动"), fixedText(u"长边"),
                                                                   fixedText(u"短边")};
// "comboboxOblique".
inline const std::array<VORN::UTFString, 2> ObliqueFractionNames = {fixedText(u"1/4"), fixedText(u"1/2")};
// "ComboboxWalkingPipeStrength".
inline const std::array<VORN::UTFString, 4> SteelPipeGradeNames = {fixedText(u"Q195"), fixedText(u"Q235"),
                                                                   fixedText(u"Q245"), fixedText(u"Q345")};
// "ComboboxWalkingWebRebarType".
inline const std::array<VORN::UTFString, 2> WebBarGradeNames = {fixedText(u"HPB300"), fixedText(u"CPB550")};
// Label of the truss-bar edge settings: the first while a box of the group is ticked, the second
// after one is cleared.
inline const std::array<VORN::UTFString, 2> TrussEdgeDistanceLabels = {
    fixedText(u"桁架筋距边最小值  X -"), fixedText(u"桁架筋距边               X -")};

// --- wall settings panel --------------------------------------------------------------------
// "mWallPrefabType".
inline const std::array<VORN::UTFString, 4> WallPrefabTypeNames = {
    fixedText(u"混凝土剪力墙"), fixedText(u"空腔体系墙"), fixedText(u"混凝土非承重墙"),
    fixedText(u"桁架叠合墙")};
// "mShroudingPullType", "mWKPullType".
inline const std::array<VORN::UTFString, 2> TieKindNames = {fixedText(u"拉筋"), fixedText(u"焊接")};
// "mShroudingPullArrangeType", "mWKPullArrangeType".
inline const std::array<VORN::UTFString, 3> TieArrangementNames = {fixedText(u"间隔对齐"),
                                                                   fixedText(u"梅花形"), fixedText(u"满布")};

// Entries a combo box takes from the start of a shared table: the concrete grades stop before
// "未设置", the bar grades after "HRB500".
inline constexpr int kConcreteGradeChoices = 9;
inline constexpr int kBarGradeChoices = 4;

}  // namespace zel
