// Colour of four floats r, g, b, a, normally 0 .. 1, with packing to 32-bit words.
#pragma once

#include <cstdint>

namespace VORN {

using RGBA = uint32_t;
using ARGB = uint32_t;
using ABGR = uint32_t;
using BGRA = uint32_t;

class ColourValue {
public:
    // The order of these four matters: the index operators and ptr() walk from r as if over an
    // array of four floats.
    float r, g, b, a;

    // Left-out arguments become 1, so ColourValue() is opaque white and ColourValue(0.5f) is (0.5,
    // 1, 1, 1), not a grey.
    constexpr explicit ColourValue(float red = 1, float green = 1, float blue = 1, float alpha = 1)
        : r(red), g(green), b(blue), a(alpha)
    {
    }

    constexpr bool operator==(const ColourValue& rhs) const { return r == rhs.r && g == rhs.g && b == rhs.b && a == rhs.a; }
    constexpr bool operator!=(const ColourValue& rhs) const { return !(*this == rhs); }

    // Packed words, the first named channel in the highest byte. Channels are clamped to
    // 0 .. 1 and scaled by 255, the fraction cut off.
    RGBA getAsRGBA() const;
    // With r 1, g 0.5, b 0 and a 1 the half becomes 127 (127.5 cut off), giving 0xFFFF7F00.
    ARGB getAsARGB() const;
    BGRA getAsBGRA() const;
    ABGR getAsABGR() const;
    void setAsRGBA(RGBA val);
    void setAsARGB(ARGB val);
    void setAsBGRA(BGRA val);
    void setAsABGR(ABGR val);

    // Clamps every channel to 0 .. 1.
    void saturate();
    ColourValue saturateCopy() const
    {
        ColourValue c = *this;
        c.saturate();
        return c;
    }

    // Index 0 is r and 3 is a; the index is not checked, so the caller must keep it below 4.
    float operator[](unsigned i) const { return (&r)[i]; }
    float& operator[](unsigned i) { return (&r)[i]; }
    float* ptr() { return &r; }
    const float* ptr() const { return &r; }

    // The operators treat alpha like the other channels and do not clamp: Red + Green is (1, 1, 0,
    // 2), so call saturate() where 0 .. 1 is needed.
    constexpr ColourValue operator+(const ColourValue& c) const { return ColourValue(r + c.r, g + c.g, b + c.b, a + c.a); }
    constexpr ColourValue operator-(const ColourValue& c) const { return ColourValue(r - c.r, g - c.g, b - c.b, a - c.a); }
    constexpr ColourValue operator*(float s) const { return ColourValue(r * s, g * s, b * s, a * s); }
    constexpr ColourValue operator*(const ColourValue& c) const { return ColourValue(r * c.r, g * c.g, b * c.b, a * c.a); }
    constexpr ColourValue operator/(float s) const { return ColourValue(r / s, g / s, b / s, a / s); }
    constexpr friend ColourValue operator*(float s, const ColourValue& c) { return c * s; }
    constexpr ColourValue& operator+=(const ColourValue& c) { r += c.r; g += c.g; b += c.b; a += c.a; return *this; }
    constexpr ColourValue& operator-=(const ColourValue& c) { r -= c.r; g -= c.g; b -= c.b; a -= c.a; return *this; }
    constexpr ColourValue& operator*=(float s) { r *= s; g *= s; b *= s; a *= s; return *this; }
    constexpr ColourValue& operator/=(float s) { r /= s; g /= s; b /= s; a /= s; return *this; }

    // Hue, saturation and brightness, each 0 .. 1; alpha is left alone.
    void setHSB(float hue, float saturation, float brightness);
    void getHSB(float* hue, float* saturation, float* brightness) const;

    // Only declared here, because the class is still incomplete inside its own body; the values
    // follow below it.
    static const ColourValue ZERO;
    static const ColourValue Black;
    static const ColourValue White;
    static const ColourValue Red;
    static const ColourValue Green;
    static const ColourValue Blue;
};

// inline lets each including source file carry the definition, and constexpr sets the values
// before any run-time initialisation. ZERO differs from Black only in alpha, so the two compare
// unequal.
inline constexpr ColourValue ColourValue::ZERO{0, 0, 0, 0};
inline constexpr ColourValue ColourValue::Black{0, 0, 0, 1};
inline constexpr ColourValue ColourValue::White{1, 1, 1, 1};
inline constexpr ColourValue ColourValue::Red{1, 0, 0, 1};
inline constexpr ColourValue ColourValue::Green{0, 1, 0, 1};
inline constexpr ColourValue ColourValue::Blue{0, 0, 1, 1};

}  // namespace VORN
