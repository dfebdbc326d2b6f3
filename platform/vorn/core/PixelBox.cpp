/*
 * Describes a box of pixels within a larger image in memory and reads or writes single colours in
 * it. Pitches count pixels, not bytes, and data points at the image's origin rather than the box's
 * corner.
 */
#include "vorn/core/PixelBox.h"

#include <cassert>

#include "vorn/core/ColourValue.h"
#include "vorn/core/PixelUtil.h"

namespace VORN {

PixelBox::PixelBox(uint32_t width, uint32_t height, uint32_t depth, PixelFormat pixelFormat, void* pixelData)
    : Box(0, 0, 0, width, height, depth),
      data(pixelData),
      format(pixelFormat),
      rowPitch(width),
      slicePitch(static_cast<size_t>(width) * height)
{
}

PixelBox::PixelBox(const Box& extents, PixelFormat pixelFormat, void* pixelData, size_t rowPitchPixels,
                   size_t slicePitchPixels)
    : Box(extents), data(pixelData), format(pixelFormat), rowPitch(rowPitchPixels), slicePitch(slicePitchPixels)
{
}

size_t PixelBox::getConsecutiveSize() const
{
    // Counts the pixels as if tightly packed, whatever the pitches are.
    return PixelUtil::getMemorySize(getWidth(), getHeight(), getDepth(), format);
}

uint8_t* PixelBox::getTopLeftFrontPixelPtr() const
{
    // With rowPitch 8, left 2, top 3 and front 0 the offset is 26 pixels, or 104 bytes at 4 bytes
    // each.
    const size_t offset = front * slicePitch + top * rowPitch + left;
    return static_cast<uint8_t*>(data) + offset * PixelUtil::getNumElemBytes(format);
}

ColourValue PixelBox::getColourAt(size_t x, size_t y, size_t z) const
{
    assert(x < getWidth() && y < getHeight() && z < getDepth() && "pixel outside the box");
    ColourValue colour;
    // x, y and z count from the box's corner, whose own offset the pointer already includes.
    const size_t offset = (z * slicePitch + y * rowPitch + x) * PixelUtil::getNumElemBytes(format);
    PixelUtil::unpackColour(&colour, format, getTopLeftFrontPixelPtr() + offset);
    return colour;
}

void PixelBox::setColourAt(const ColourValue& colour, size_t x, size_t y, size_t z)
{
    assert(x < getWidth() && y < getHeight() && z < getDepth() && "pixel outside the box");
    const size_t offset = (z * slicePitch + y * rowPitch + x) * PixelUtil::getNumElemBytes(format);
    PixelUtil::packColour(colour, format, getTopLeftFrontPixelPtr() + offset);
}

}  // namespace VORN
