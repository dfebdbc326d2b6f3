// The two column kinds the column settings offer; the position is the stored kind.
#pragma once

#include <array>

#include "foundation/FixedText.h"
#include "vorn/core/UTFString.h"

namespace zel {

inline const std::array<VORN::UTFString, 2> ColumnKindNames = {fixedText(u"混凝土柱"),
                                                               fixedText(u"空腔体系柱")};

}  // namespace zel
