// Sizes of pixel formats and conversion of single pixels and whole boxes between formats and
// colours. In the 8-bit formats a colour channel c becomes the byte round(255 c) after clamping
// to 0..1; the float formats keep the value (halves rounded to nearest).
#pragma once

#include <cstddef>
#include <cstdint>

#include "vorn/core/PixelFormat.h"

namespace VORN {

class ColourValue;
class PixelBox;

class PixelUtil {
public:
    // Bytes of one pixel; 0 for PF_UNKNOWN and for ids this engine does not know.
    static size_t getNumElemBytes(PixelFormat format);
    static size_t getMemorySize(uint32_t width, uint32_t height, uint32_t depth, PixelFormat format);
    static bool isKnown(PixelFormat format) { return getNumElemBytes(format) != 0; }
    static bool hasAlpha(PixelFormat format);
    static bool isLuminance(PixelFormat format);
    static bool isFloatingPoint(PixelFormat format);
    static const char* getFormatName(PixelFormat format);

    // Writes the colour as one pixel of the format at dest.
    static void packColour(const ColourValue& colour, PixelFormat format, void* dest);
    // Reads one pixel of the format at src. Luminance gives equal red, green and blue; a format
    // without alpha gives alpha 1.
    static void unpackColour(ColourValue* colour, PixelFormat format, const void* src);

    // Copies src into dst (same width, height and depth), converting the format when they differ.
    // Throws InvalidParametersException when the sizes differ or a format is unknown.
    static void bulkPixelConversion(const PixelBox& src, const PixelBox& dst);

    // IEEE half floats.
    static uint16_t floatToHalf(float value);
    static float halfToFloat(uint16_t half);
};

}  // namespace VORN
