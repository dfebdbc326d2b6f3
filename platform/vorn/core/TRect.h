// Rectangle of left, top, right and bottom. Whether top is above bottom depends on the user:
// pixel rectangles grow downwards, the drawing rectangles have top > bottom.
#pragma once

#include <cstdint>

namespace VORN {

template <typename T>
struct TRect {
    T left, top, right, bottom;

    constexpr TRect() : left(0), top(0), right(0), bottom(0) {}
    constexpr TRect(T l, T t, T r, T b) : left(l), top(t), right(r), bottom(b) {}

    constexpr T width() const { return right - left; }
    // Signed: right - left style, bottom - top.
    constexpr T height() const { return bottom - top; }
    constexpr bool isNull() const { return width() == 0 || height() == 0; }
    constexpr void setNull() { left = right = top = bottom = 0; }
    constexpr bool operator==(const TRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    constexpr bool operator!=(const TRect& o) const { return !(*this == o); }
};

using FloatRect = TRect<float>;
using Rect = TRect<int32_t>;

}  // namespace VORN
