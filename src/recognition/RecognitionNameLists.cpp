/*
 * Builds display text for a bar's shape kind, either alone or after a position number.
 */
#include "recognition/RecognitionNameLists.h"

#include <string>

namespace zel {

VORN::UTFString rebarShapeKindName(int32_t kind, const VORN::UTFString& customName)
{
    // Kind 1 with an empty custom name falls through to its table entry.
    if (kind == 1 && !customName.empty())
        return customName;
    // Out-of-range kinds such as -1 read entry 0, so the table must never be empty.
    if (kind < 0 || kind >= int32_t(rebarShapeKindNames.size()))
        return rebarShapeKindNames[0];
    return rebarShapeKindNames[size_t(kind)];
}

VORN::UTFString recognisedBarLabel(int position, int32_t kind, const VORN::UTFString& customName)
{
    VORN::UTFString label(std::to_string(position) + ". ");
    // This kind gets fixed text, bypassing the name lookup and ignoring customName.
    if (kind == kRebarShapeNoSketch)
        return label + VORN::UTFString(u"无简图，无法分类");
    return label + rebarShapeKindName(kind, customName);
}

}  // namespace zel
