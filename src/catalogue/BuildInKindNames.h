// Names of the kinds of wall built-in items (WallBuildInProperty) and beam built-in items
// (BeamBuildInProperty), indexed by the item's kind number.
#pragma once

#include <array>

#include "vorn/core/UTFString.h"

namespace zel {

inline const std::array<VORN::UTFString, 8> WallBuildInKindNames = {
    u"线盒", u"埋件", u"圆孔", u"方孔", u"上半压线槽", u"下半压线槽", u"通高压线槽", u"承重拉结件（空腔墙用）"};

inline const std::array<VORN::UTFString, 3> BeamBuildInKindNames = {u"圆孔", u"方孔", u"拉模孔"};

}  // namespace zel
