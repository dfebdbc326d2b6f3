// Colour packing and hue, saturation and brightness.
#include "vorn/core/ColourValue.h"

#include <algorithm>
#include <cmath>

namespace VORN {

namespace {
// Out-of-range channels would overflow the byte: clamp before scaling.
uint32_t toByte(float v)
{
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    // Truncates rather than rounds, so 0.5 gives 127 and only 1 or more gives 255.
    return static_cast<uint32_t>(v * 255.0f);
}
float fromByte(uint32_t v)
{
    // The mask lets callers pass a shifted word with higher channels still in it.
    return static_cast<float>(v & 0xFFu) / 255.0f;
}
}  // namespace

// The name lists the channels from the highest byte of the integer down, so opaque red is
// 0xFF0000FF here and 0xFFFF0000 in getAsARGB().
RGBA ColourValue::getAsRGBA() const
{
    return (toByte(r) << 24) | (toByte(g) << 16) | (toByte(b) << 8) | toByte(a);
}

ARGB ColourValue::getAsARGB() const
{
    return (toByte(a) << 24) | (toByte(r) << 16) | (toByte(g) << 8) | toByte(b);
}

BGRA ColourValue::getAsBGRA() const
{
    return (toByte(b) << 24) | (toByte(g) << 16) | (toByte(r) << 8) | toByte(a);
}

ABGR ColourValue::getAsABGR() const
{
    return (toByte(a) << 24) | (toByte(b) << 16) | (toByte(g) << 8) | toByte(r);
}

void ColourValue::setAsRGBA(RGBA val)
{
    r = fromByte(val >> 24);
    g = fromByte(val >> 16);
    b = fromByte(val >> 8);
    a = fromByte(val);
}

void ColourValue::setAsARGB(ARGB val)
{
    a = fromByte(val >> 24);
    r = fromByte(val >> 16);
    g = fromByte(val >> 8);
    b = fromByte(val);
}

void ColourValue::setAsBGRA(BGRA val)
{
    b = fromByte(val >> 24);
    g = fromByte(val >> 16);
    r = fromByte(val >> 8);
    a = fromByte(val);
}

void ColourValue::setAsABGR(ABGR val)
{
    a = fromByte(val >> 24);
    b = fromByte(val >> 16);
    g = fromByte(val >> 8);
    r = fromByte(val);
}

void ColourValue::saturate()
{
    r = std::clamp(r, 0.0f, 1.0f);
    g = std::clamp(g, 0.0f, 1.0f);
    b = std::clamp(b, 0.0f, 1.0f);
    a = std::clamp(a, 0.0f, 1.0f);
}

void ColourValue::setHSB(float hue, float saturation, float brightness)
{
    // Wrap the hue into 0 .. 1, clamp the others.
    hue -= std::floor(hue);
    saturation = std::clamp(saturation, 0.0f, 1.0f);
    brightness = std::clamp(brightness, 0.0f, 1.0f);
    if (brightness == 0.0f) {
        r = g = b = 0.0f;
        return;
    }
    if (saturation == 0.0f) {
        r = g = b = brightness;
        return;
    }
    // The hue circle has six sectors; the integer part picks one and the fraction is the position
    // inside it. f1 is the lowest channel, f2 falls and f3 rises across the sector. Hue 0.375 at
    // full saturation and brightness gives 2.25, so sector 2 with f1 = 0 and f3 = 0.25: the colour
    // (0, 1, 0.25).
    float hueDomain = hue * 6.0f;
    if (hueDomain >= 6.0f) hueDomain = 0.0f;  // the float product of a hue just below 1
    int domain = static_cast<int>(hueDomain);
    float f1 = brightness * (1 - saturation);
    float f2 = brightness * (1 - saturation * (hueDomain - static_cast<float>(domain)));
    float f3 = brightness * (1 - saturation * (1 - (hueDomain - static_cast<float>(domain))));
    switch (domain) {
    case 0: r = brightness; g = f3; b = f1; break;
    case 1: r = f2; g = brightness; b = f1; break;
    case 2: r = f1; g = brightness; b = f3; break;
    case 3: r = f1; g = f2; b = brightness; break;
    case 4: r = f3; g = f1; b = brightness; break;
    default: r = brightness; g = f1; b = f2; break;
    }
}

void ColourValue::getHSB(float* hue, float* saturation, float* brightness) const
{
    float vMin = std::min({r, g, b});
    float vMax = std::max({r, g, b});
    float delta = vMax - vMin;
    *brightness = vMax;
    // Greys have no hue; returning here also avoids dividing by zero below.
    if (delta == 0.0f || vMax == 0.0f) {
        *hue = 0;
        *saturation = 0;
        return;
    }
    *saturation = delta / vMax;
    // The half added to each term cancels in the differences below. For (0, 1, 0.25), dr is 0.667
    // and db is 0.625, so the hue is 1/3 + 0.042 = 0.375.
    float dr = (((vMax - r) / 6.0f) + (delta / 2.0f)) / delta;
    float dg = (((vMax - g) / 6.0f) + (delta / 2.0f)) / delta;
    float db = (((vMax - b) / 6.0f) + (delta / 2.0f)) / delta;
    float h;
    // Exact comparison works because vMax is a copy of one of the channels.
    if (r == vMax)
        h = db - dg;
    else if (g == vMax)
        h = 1.0f / 3.0f + dr - db;
    else
        h = 2.0f / 3.0f + dg - dr;
    // A colour led by red with more blue than green lands below 0: (1, 0, 0.5) gives -0.083, which
    // wraps to 0.917.
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
    *hue = h;
}

}  // namespace VORN
