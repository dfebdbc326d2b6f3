// Names of the kinds of wall built-in items (WallBuildInProperty) and beam built-in items
// (BeamBuildInProperty), indexed by the item's kind number.
#pragma once

#include <array>

#include "foundation/FixedText.h"
#include "vorn/core/UTFString.h"

namespace zel {

inline const std::array<VORN::UTFString, 8> WallBuildInKindNames = {
    fixedText(u"线盒"),       fixedText(u"埋件"),
    fixedText(u"圆孔"),       fixedText(u"方孔"),
    fixedText(u"上半压线槽"), fixedText(u"下半压线槽"),
    fixedText(u"通高压线槽"), fixedText(u"承重拉结件（空腔墙用）")};

inline const std::array<VORN::UTFString, 3> BeamBuildInKindNames = {fixedText(u"圆孔"), fixedText(u"方孔"),
                                                                    fixedText(u"拉模孔")};

}  // namespace zel
