// The linked extent rules of the layout kinds (private to the layout files): a length sets an
// upright area's width and a turned area's height; a width does the converse. Left and top edges
// never move.
#pragma once

#include <initializer_list>
#include <vector>

#include "layout/LayoutSet_Base.h"

namespace zel {

inline float setLengthRule(DrawAreaSet& area, float x)
{
    if (area.orientation % 2 == 0) {
        area.rect.right = area.rect.left + x;
        return area.rect.right;
    }
    area.rect.bottom = area.rect.top - x;
    return area.rect.bottom;
}

inline float setWidthRule(DrawAreaSet& area, float x)
{
    if (area.orientation % 2 == 0) {
        area.rect.bottom = area.rect.top - x;
        return area.rect.bottom;
    }
    area.rect.right = area.rect.left + x;
    return area.rect.right;
}

inline float applyLengthRule(std::vector<DrawAreaSet>& areas, std::initializer_list<int> indices, float x)
{
    float last = 0.0f;
    for (int i : indices)
        last = setLengthRule(areas[static_cast<size_t>(i)], x);
    return last;
}

inline float applyWidthRule(std::vector<DrawAreaSet>& areas, std::initializer_list<int> indices, float x)
{
    float last = 0.0f;
    for (int i : indices)
        last = setWidthRule(areas[static_cast<size_t>(i)], x);
    return last;
}

}  // namespace zel
