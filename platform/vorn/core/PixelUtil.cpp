/*
 * Converts pixels between formats through one table: layoutOf turns a format id into a Layout that
 * says where each channel sits, and the size, flag, pack and unpack code reads that entry. An id
 * without an entry yields nullptr, which the queries turn into 0 or false and the conversions into
 * an exception. bulkPixelConversion walks two boxes row by row and sends each pixel through a
 * ColourValue, unpack then pack, unless the formats match. The table entries are constant statics,
 * so calls share no changing state.
 */
#include "vorn/core/PixelUtil.h"

#include <cstring>

#include "vorn/core/ColourValue.h"
#include "vorn/core/Exception.h"
#include "vorn/core/PixelBox.h"

namespace VORN {

namespace {

// Index of each channel in memory (in channel-sized units), -1 when absent; lum marks
// luminance formats; channelBytes is 1 for bytes, 2 for halves and 4 for floats.
struct Layout {
    int bytes;
    int r, g, b, a;
    bool lum;
    const char* name;
    int channelBytes = 1;
};

// Each entry lists bytes per pixel, then the positions of r, g, b and a. PF_A8R8G8B8 is 4, 2, 1,
// 0, 3: blue in byte 0, red in byte 2, alpha in byte 3. The entries are static, so the returned
// pointer stays valid after the call.
const Layout* layoutOf(PixelFormat format)
{
    // Red, green and blue share one index here, so unpacking spreads the single luminance byte
    // over all three channels.
    static const Layout l8{1, 0, 0, 0, -1, true, "PF_L8"};
    static const Layout a8{1, -1, -1, -1, 0, false, "PF_A8"};
    static const Layout la{2, 0, 0, 0, 1, true, "PF_BYTE_LA"};
    static const Layout r8g8b8{3, 2, 1, 0, -1, false, "PF_R8G8B8"};
    static const Layout b8g8r8{3, 0, 1, 2, -1, false, "PF_B8G8R8"};
    static const Layout a8r8g8b8{4, 2, 1, 0, 3, false, "PF_A8R8G8B8"};
    static const Layout a8b8g8r8{4, 0, 1, 2, 3, false, "PF_A8B8G8R8"};
    static const Layout b8g8r8a8{4, 1, 2, 3, 0, false, "PF_B8G8R8A8"};
    static const Layout x8r8g8b8{4, 2, 1, 0, -1, false, "PF_X8R8G8B8"};
    static const Layout x8b8g8r8{4, 0, 1, 2, -1, false, "PF_X8B8G8R8"};
    static const Layout r8g8b8a8{4, 3, 2, 1, 0, false, "PF_R8G8B8A8"};
    static const Layout f16rgba{8, 0, 1, 2, 3, false, "PF_FLOAT16_RGBA", 2};
    static const Layout f32rgba{16, 0, 1, 2, 3, false, "PF_FLOAT32_RGBA", 4};
    static const Layout f16r{2, 0, -1, -1, -1, false, "PF_FLOAT16_R", 2};
    static const Layout f32r{4, 0, -1, -1, -1, false, "PF_FLOAT32_R", 4};
    switch (format) {
    case PF_L8: return &l8;
    case PF_A8: return &a8;
    case PF_BYTE_LA: return &la;
    case PF_R8G8B8: return &r8g8b8;
    case PF_B8G8R8: return &b8g8r8;
    case PF_A8R8G8B8: return &a8r8g8b8;
    case PF_A8B8G8R8: return &a8b8g8r8;
    case PF_B8G8R8A8: return &b8g8r8a8;
    case PF_X8R8G8B8: return &x8r8g8b8;
    case PF_X8B8G8R8: return &x8b8g8r8;
    case PF_R8G8B8A8: return &r8g8b8a8;
    case PF_FLOAT16_RGBA: return &f16rgba;
    case PF_FLOAT32_RGBA: return &f32rgba;
    case PF_FLOAT16_R: return &f16r;
    case PF_FLOAT32_R: return &f32r;
    default: return nullptr;
    }
}

// Clamping comes before the cast because converting an out-of-range float to uint8_t is undefined.
// Adding 0.5 turns truncation into rounding: 0.5 gives 127.5 + 0.5 = 128.
uint8_t toByte(float value)
{
    if (!(value > 0.0f))  // also NaN
        return 0;
    if (value >= 1.0f)
        return 255;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

float fromByte(uint8_t value)
{
    return static_cast<float>(value) / 255.0f;
}

// The index counts channels, not bytes, so alpha of PF_FLOAT16_RGBA (index 3) lands at byte 6.
// memcpy lets the pixel start at an unaligned address.
void writeChannel(const Layout& layout, uint8_t* out, int index, float value)
{
    if (index < 0)
        return;
    if (layout.channelBytes == 1) {
        out[index] = toByte(value);
    } else if (layout.channelBytes == 2) {
        const uint16_t half = PixelUtil::floatToHalf(value);
        std::memcpy(out + index * 2, &half, 2);
    } else {
        std::memcpy(out + index * 4, &value, 4);
    }
}

// Unlike writeChannel this does not test for a negative index, so the caller must rule out absent
// channels first.
float readChannel(const Layout& layout, const uint8_t* in, int index)
{
    if (layout.channelBytes == 1)
        return fromByte(in[index]);
    if (layout.channelBytes == 2) {
        uint16_t half;
        std::memcpy(&half, in + index * 2, 2);
        return PixelUtil::halfToFloat(half);
    }
    float value;
    std::memcpy(&value, in + index * 4, 4);
    return value;
}

}  // namespace

size_t PixelUtil::getNumElemBytes(PixelFormat format)
{
    const Layout* layout = layoutOf(format);
    return layout ? static_cast<size_t>(layout->bytes) : 0;
}

size_t PixelUtil::getMemorySize(uint32_t width, uint32_t height, uint32_t depth, PixelFormat format)
{
    // Widening width first makes the whole product size_t; in 32 bits, 65536 x 65536 would already
    // wrap to 0. An unknown format gives 0.
    return static_cast<size_t>(width) * height * depth * getNumElemBytes(format);
}

bool PixelUtil::hasAlpha(PixelFormat format)
{
    const Layout* layout = layoutOf(format);
    // The X formats have four bytes but a is -1, so they count as having no alpha.
    return layout && layout->a >= 0;
}

bool PixelUtil::isLuminance(PixelFormat format)
{
    const Layout* layout = layoutOf(format);
    return layout && layout->lum;
}

bool PixelUtil::isFloatingPoint(PixelFormat format)
{
    const Layout* layout = layoutOf(format);
    return layout && layout->channelBytes > 1;
}

// Rounds to nearest, with ties going to the even result. 1.0f has exponent 127, so e is 15 and the
// half is 0x3C00.
uint16_t PixelUtil::floatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    uint32_t mantissa = bits & 0x7FFFFFu;
    // The extra mantissa bit keeps a NaN from turning into infinity; the rest of its payload is
    // dropped.
    if (exponent == 0xFF)  // infinity or NaN
        return static_cast<uint16_t>(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
    const int e = static_cast<int>(exponent) - 127 + 15;
    // 65536 has exponent 143, so e is 31, which is past the largest finite half, and the result is
    // a signed infinity.
    if (e >= 31)
        return static_cast<uint16_t>(sign | 0x7C00u);
    if (e <= 0) {
        // Below 2^-25 the value is less than half the smallest subnormal half, so only the sign
        // survives. Float zeros and subnormals end here too.
        if (e < -10)
            return static_cast<uint16_t>(sign);
        // A subnormal half has no implied leading one, so it is made explicit before shifting. For
        // 2^-24, e is -9 and the shift 23, which leaves 1, the smallest subnormal.
        mantissa |= 0x800000u;
        const unsigned shift = static_cast<unsigned>(14 - e);
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1u);
        const uint32_t halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1u)))
            ++half;
        return static_cast<uint16_t>(sign | half);
    }
    uint32_t half = (static_cast<uint32_t>(e) << 10) | (mantissa >> 13);
    const uint32_t rest = mantissa & 0x1FFFu;
    // 65520 lies midway above the largest finite half 0x7BFF; that is odd, so the tie rounds up to
    // 0x7C00, infinity.
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u)))
        ++half;  // may carry into the exponent, which rounds up to infinity correctly
    return static_cast<uint16_t>(sign | half);
}

// Exact for every finite half, since a float has room for all their values.
float PixelUtil::halfToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            // Shifts a subnormal until its leading one reaches bit 10, lowering the exponent to
            // match. Mantissa 1 takes ten shifts, so e ends at 9 and the float exponent is 103,
            // which is 2^-24.
            int e = -1;
            do {
                ++e;
                mantissa <<= 1;
            } while (!(mantissa & 0x400u));
            bits = sign | (static_cast<uint32_t>(127 - 15 - e) << 23) | ((mantissa & 0x3FFu) << 13);
        }
    } else if (exponent == 0x1F) {
        bits = sign | 0x7F800000u | (mantissa << 13);
    } else {
        bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
    }
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

const char* PixelUtil::getFormatName(PixelFormat format)
{
    const Layout* layout = layoutOf(format);
    return layout ? layout->name : "PF_UNKNOWN";
}

void PixelUtil::packColour(const ColourValue& colour, PixelFormat format, void* dest)
{
    const Layout* layout = layoutOf(format);
    if (!layout)
        throw InvalidParametersException(Exception::ERR_INVALIDPARAMS, "Unknown pixel format", "PixelUtil::packColour");
    auto* out = static_cast<uint8_t*>(dest);
    // Float formats store values unclamped, and writeChannel skips the channels that a
    // single-channel format lacks.
    if (layout->channelBytes > 1) {
        writeChannel(*layout, out, layout->r, colour.r);
        writeChannel(*layout, out, layout->g, colour.g);
        writeChannel(*layout, out, layout->b, colour.b);
        writeChannel(*layout, out, layout->a, colour.a);
        return;
    }
    // Must run before the colour bytes are written, as it fills all four. Float formats have
    // already returned, so only the X formats match.
    if (layout->bytes == 4 && layout->a < 0)
        std::memset(out, 0xFF, 4);  // the unused byte of the X formats
    // Luminance is taken from red alone, without weighing in green and blue: (1, 0, 0) packs to
    // 255.
    if (layout->lum) {
        out[layout->r] = toByte(colour.r);
    } else if (layout->r >= 0) {
        out[layout->r] = toByte(colour.r);
        out[layout->g] = toByte(colour.g);
        out[layout->b] = toByte(colour.b);
    }
    if (layout->a >= 0)
        out[layout->a] = toByte(colour.a);
}

void PixelUtil::unpackColour(ColourValue* colour, PixelFormat format, const void* src)
{
    const Layout* layout = layoutOf(format);
    if (!layout)
        throw InvalidParametersException(Exception::ERR_INVALIDPARAMS, "Unknown pixel format",
                                         "PixelUtil::unpackColour");
    const auto* in = static_cast<const uint8_t*>(src);
    if (layout->channelBytes > 1) {
        // Red needs no test because every float layout has it. A missing green or blue reads as 0.
        colour->r = readChannel(*layout, in, layout->r);
        colour->g = layout->g >= 0 ? readChannel(*layout, in, layout->g) : 0.0f;
        colour->b = layout->b >= 0 ? readChannel(*layout, in, layout->b) : 0.0f;
        colour->a = layout->a >= 0 ? readChannel(*layout, in, layout->a) : 1.0f;
        return;
    }
    if (layout->r >= 0) {
        colour->r = fromByte(in[layout->r]);
        colour->g = fromByte(in[layout->g]);
        colour->b = fromByte(in[layout->b]);
    } else {
        // An alpha-only format gives black with the stored alpha.
        colour->r = colour->g = colour->b = 0.0f;
    }
    colour->a = layout->a >= 0 ? fromByte(in[layout->a]) : 1.0f;
}

void PixelUtil::bulkPixelConversion(const PixelBox& src, const PixelBox& dst)
{
    const Layout* from = layoutOf(src.format);
    const Layout* to = layoutOf(dst.format);
    if (!from || !to)
        throw InvalidParametersException(Exception::ERR_INVALIDPARAMS, "Unknown pixel format",
                                         "PixelUtil::bulkPixelConversion");
    // Both checks come before any write, so a throw leaves the destination pixels untouched.
    if (src.getWidth() != dst.getWidth() || src.getHeight() != dst.getHeight() || src.getDepth() != dst.getDepth())
        throw InvalidParametersException(Exception::ERR_INVALIDPARAMS, "Boxes of different size",
                                         "PixelUtil::bulkPixelConversion");
    const size_t inBytes = static_cast<size_t>(from->bytes);
    const size_t outBytes = static_cast<size_t>(to->bytes);
    for (uint32_t z = 0; z < src.getDepth(); ++z) {
        for (uint32_t y = 0; y < src.getHeight(); ++y) {
            // Pitches are in pixels, so the offset is scaled by each format's own pixel size. Only
            // width pixels of each row are touched, never the padding after them.
            const uint8_t* in = src.getTopLeftFrontPixelPtr() + (z * src.slicePitch + y * src.rowPitch) * inBytes;
            uint8_t* out = dst.getTopLeftFrontPixelPtr() + (z * dst.slicePitch + y * dst.rowPitch) * outBytes;
            // Equal formats are copied byte for byte, which avoids any rounding and keeps the
            // unused byte of the X formats as it was.
            if (src.format == dst.format) {
                std::memmove(out, in, src.getWidth() * inBytes);
                continue;
            }
            // One colour serves the whole row because unpackColour sets all four channels each
            // time.
            ColourValue colour;
            for (uint32_t x = 0; x < src.getWidth(); ++x) {
                unpackColour(&colour, src.format, in + x * inBytes);
                packColour(colour, dst.format, out + x * outBytes);
            }
        }
    }
}

}  // namespace VORN
