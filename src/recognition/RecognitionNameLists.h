// Names of the bar shape kinds that reverse modelling recognises in bar sketches and of the room
// kinds that CAD recognition gives slab regions. A kind number is the position in its list.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/FixedText.h"
#include "vorn/core/UTFString.h"

namespace zel {

inline const std::array<VORN::UTFString, 9> rebarShapeKindNames = {
    fixedText(u"未分类"),    fixedText(u"自定义"),     fixedText(u"直筋"),
    fixedText(u"单端90度"),  fixedText(u"双端90度"),   fixedText(u"单端135度"),
    fixedText(u"双端135度"), fixedText(u"焊接封闭箍"), fixedText(u"弯折封闭箍")};

// Parentheses are full-width.
inline const std::array<VORN::UTFString, 8> slabRoomKindNames = {
    fixedText(u"普通楼板"),           fixedText(u"普通卫生间"), fixedText(u"集成卫生间（干式）"),
    fixedText(u"集成卫生间（湿式）"), fixedText(u"普通厨房"),   fixedText(u"集成厨房（干式）"),
    fixedText(u"集成厨房（湿式）"),   fixedText(u"楼梯间")};

// Shape kind of a bar recognised without a sketch.
inline constexpr int32_t kRebarShapeNoSketch = -1;

// Name of a bar's shape: the custom shape's own name for kind 1 when it has one. A kind outside
// the list (never produced by the recogniser) gives "未分类".
VORN::UTFString rebarShapeKindName(int32_t kind, const VORN::UTFString& customName);

// List label of a recognised bar: 1-based position, ". ", then the shape name, or
// "无简图，无法分类" when the bar has no sketch. Example: (3, 2, "") -> "3. 直筋".
VORN::UTFString recognisedBarLabel(int position, int32_t kind, const VORN::UTFString& customName);

}  // namespace zel
