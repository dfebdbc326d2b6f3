/*
 * Splits the diagonal into a part along the direction and a remainder across it, turning both
 * towards b, so opposite directions agree: a (0,0), b (3,4), direction (-1,0) give sides 3 and 4.
 */
#include "geometry/RectangleFromDiagonal.h"

namespace zel {

std::array<VORN::Vector2, 4> rectangleFromDiagonal(const VORN::Vector2& a, const VORN::Vector2& b,
                                                   const VORN::Vector2& direction)
{
    VORN::Vector2 d = direction;
    d.normalise();
    const VORN::Vector2 ab = b - a;
    if (ab.dotProduct(d) < 0)
        d = -d;
    const float m = ab.dotProduct(d);
    const VORN::Vector2 foot = m == 0 ? a : a + d * m;
    const float o = (b - foot).length();
    VORN::Vector2 n(-d.y, d.x);
    if ((b - foot).dotProduct(n) < 0)
        n = -n;
    return {a, a + d * m, a + d * m + n * o, a + n * o};
}

}  // namespace zel
