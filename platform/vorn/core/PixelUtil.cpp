#include "vorn/core/PixelUtil.h"

#include <cstring>

#include "vorn/core/ColourValue.h"
#include "vorn/core/Exception.h"
#include "vorn/core/PixelBox.h"

namespace VORN {

namespace {

// Byte index of each channel in memory, -1 when absent; lum marks luminance formats.
struct Layout {
    int bytes;
    int r, g, b, a;
    bool lum;
    const char* name;
};

const Layout* layoutOf(PixelFormat format)
{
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
    default: return nullptr;
    }
}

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

}  // namespace

size_t PixelUtil::getNumElemBytes(PixelFormat format)
{
    const Layout* layout = layoutOf(format);
    return layout ? static_cast<size_t>(layout->bytes) : 0;
}

size_t PixelUtil::getMemorySize(uint32_t width, uint32_t height, uint32_t depth, PixelFormat format)
{
    return static_cast<size_t>(width) * height * depth * getNumElemBytes(format);
}

bool PixelUtil::hasAlpha(PixelFormat format)
{
    const Layout* layout = layoutOf(format);
    return layout && layout->a >= 0;
}

bool PixelUtil::isLuminance(PixelFormat format)
{
    const Layout* layout = layoutOf(format);
    return layout && layout->lum;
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
    if (layout->bytes == 4 && layout->a < 0)
        std::memset(out, 0xFF, 4);  // the unused byte of the X formats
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
    if (layout->r >= 0) {
        colour->r = fromByte(in[layout->r]);
        colour->g = fromByte(in[layout->g]);
        colour->b = fromByte(in[layout->b]);
    } else {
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
    if (src.getWidth() != dst.getWidth() || src.getHeight() != dst.getHeight() || src.getDepth() != dst.getDepth())
        throw InvalidParametersException(Exception::ERR_INVALIDPARAMS, "Boxes of different size",
                                         "PixelUtil::bulkPixelConversion");
    const size_t inBytes = static_cast<size_t>(from->bytes);
    const size_t outBytes = static_cast<size_t>(to->bytes);
    for (uint32_t z = 0; z < src.getDepth(); ++z) {
        for (uint32_t y = 0; y < src.getHeight(); ++y) {
            const uint8_t* in = src.getTopLeftFrontPixelPtr() + (z * src.slicePitch + y * src.rowPitch) * inBytes;
            uint8_t* out = dst.getTopLeftFrontPixelPtr() + (z * dst.slicePitch + y * dst.rowPitch) * outBytes;
            if (src.format == dst.format) {
                std::memmove(out, in, src.getWidth() * inBytes);
                continue;
            }
            ColourValue colour;
            for (uint32_t x = 0; x < src.getWidth(); ++x) {
                unpackColour(&colour, src.format, in + x * inBytes);
                packColour(colour, dst.format, out + x * outBytes);
            }
        }
    }
}

}  // namespace VORN
