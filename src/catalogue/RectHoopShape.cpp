/*
 * Computes the path of a bent bar in a width by height rectangle centred on the origin, as points
 * in bar order. hoopOutline picks a shape by type when the bend radius fits and otherwise falls
 * back to a single hooked tie; makeRectHoopShape copies its points one for one. A nonzero arc
 * describes the step from the previous point to the one carrying it, and its magnitude is the
 * radius.
 */
#include "catalogue/RectHoopShape.h"

namespace zel {

namespace {

// Sine and cosine of 45 degrees: splits a diagonal length into equal x and y parts.
constexpr float kH = 0.70710677f;

}  // namespace

std::vector<HoopPoint> hoopOutline(float width, float height, float r, int32_t type, float bendRadius, float e,
                                   float f, float g)
{
    const float w = width / 2, hb = height / 2;
    const float d = bendRadius != 0 ? bendRadius : 3.5f * r;
    const float v = 3.5f * r;
    // Corner arcs are centred on (+-dw, +-dh). Width 400, height 600, r 4 and no bend radius give
    // d = 14, dw = 186, dh = 286.
    const float dw = w - d, dh = hb - d;
    const float F = 20 * r, h = kH;
    // (Q, R) is the 45-degree point of the top-left corner arc, where a 135-degree bend ends;
    // adding (L, -L) follows the tangent inward for a hook of length F.
    const float P = d * h, Q = d * h - dw, R = d * h + dh, L = F * h;
    using HP = HoopPoint;
    if (dw > 0 && dh > 0 && type >= 0 && type <= 14) {
        switch (type) {
        case 0: case 4:
            return {HP{0, hb}, HP{dw, hb}, HP{w, dh, 0, -d}, HP{w, -dh}, HP{dw, -hb, 0, -d}, HP{-dw, -hb},
                    HP{-w, -dh, 0, -d}, HP{-w, dh}, HP{-dw, hb, 0, -d}, HP{-0.001f, hb}};
        case 1: case 5:
            return {HP{-Q - L, R - L}, HP{-Q, R}, HP{w, dh, 0, -d}, HP{w, -dh}, HP{dw, -hb, 0, -d}, HP{-dw, -hb},
                    HP{-w, -dh, 0, -d}, HP{-w, dh}, HP{Q, R, 0, -d}, HP{Q + L, R - L}};
        case 2: case 6:
            // Both hooks share the top-left corner, so the first three points sit one bar diameter
            // (2 * r) off in z to keep the overlapping bends apart.
            return {HP{-dw - P + L, dh - P - L, 2 * r}, HP{-dw - P, dh - P, 2 * r}, HP{-dw, hb, 2 * r, -d},
                    HP{dw, hb}, HP{w, dh, 0, -d}, HP{w, -dh}, HP{dw, -hb, 0, -d}, HP{-dw, -hb},
                    HP{-w, -dh, 0, -d}, HP{-w, dh}, HP{Q, R, 0, -d}, HP{Q + L, R - L}};
        case 9:
            return {HP{w, hb}, HP{w, -dh}, HP{dw, -hb, 0, -d}, HP{-dw, -hb}, HP{-w, -dh, 0, -d}, HP{-w, hb}};
        case 10: {
            // This shape bends with v, so bendRadius affects only whether the branch is reached.
            const float A = hb - v, B = v * h - (w - v), A2 = A + v * h;
            return {HP{L + B, A2 - L}, HP{B, A2}, HP{-w, A, 0, -v}, HP{-w, -A}, HP{B, -A2, 0, -v},
                    HP{L + B, -(A2 - L)}};
        }
        case 11: case 12: return {HP{-w, -hb}, HP{-w, hb}};
        case 13:
            // The bar goes round and doubles the top side f lower down; z moves to 2 * r along
            // that run so the tail clears the first left leg.
            return {HP{w - e, hb - f - F},     HP{w - e, dh},          HP{w - e - d, hb, 0, -d},
                    HP{d - w, hb},             HP{-w, dh, 0, -d},      HP{-w, d - hb},
                    HP{d - w, -hb, 0, -d},     HP{dw, -hb},            HP{w, d - hb, 0, -d},
                    HP{w, hb - f - d},         HP{dw, hb - f, 0, -d},  HP{d - w, hb - f, 2 * r},
                    HP{-w, hb - f - d, 2 * r, -d}, HP{-w, hb - f - F - d, 2 * r}};
        case 14:
            return {HP{w - g, hb - f - F},       HP{w - g, dh},              HP{w - e - d, hb, 0, -d},
                    HP{e - w + d, hb},           HP{e - w, dh, 0, -d},       HP{e - w, hb - f + d},
                    HP{e - w - d, hb - f, 0, -d}, HP{d - w, hb - f},          HP{-w, hb - f - d, 0, -d},
                    HP{-w, d - hb},              HP{d - w, -hb, 0, -d},      HP{dw, -hb},
                    HP{w, d - hb, 0, -d},        HP{w, hb - f - d, 2 * r},   HP{dw, hb - f, 2 * r, -d},
                    HP{w - g - F, hb - f, 2 * r}};
        default:
            return {HP{w, hb}, HP{-dw, hb}, HP{-w, dh, 0, -d}, HP{-w, -dh}, HP{-dw, -hb, 0, -d}, HP{w, -hb}};
        }
    }
    // Too small for its bend radius (or an unknown type): a tie with 135-degree hooks.
    const bool turn = dw >= 0;
    // The tie is built upright at x = -w2. With turn set, the half sizes are swapped first, so the
    // quarter turn below lays it along the bottom: width 400, height 20, r 4 puts the leg at y =
    // -10 from x = -186 to 186.
    const float w2 = turn ? hb : w;
    const float A2 = turn ? w - v : hb - v;
    const float E = v * h - (w2 - v);
    const float leg = 10 * r * h;
    std::vector<HoopPoint> pts{HP{leg + E, A2 + v * h - leg}, HP{E, A2 + v * h},   HP{-w2, A2, 0, -v},
                               HP{-w2, -A2},                  HP{E, -(A2 + v * h), 0, -v},
                               HP{leg + E, -(A2 + v * h - leg)}};
    if (turn)
        for (HoopPoint& p : pts) p = HP{-p.y, p.x, p.z, p.arc};
    return pts;
}

std::vector<HoopVertex> makeRectHoopShape(float width, float height, float barRadius, int hookType, float bend,
                                          float extra1, float extra2, float extra3)
{
    std::vector<HoopVertex> out;
    for (const HoopPoint& p : hoopOutline(width, height, barRadius, hookType, bend, extra1, extra2, extra3))
        out.push_back({p.x, p.y, p.z, p.arc});
    return out;
}

}  // namespace zel
