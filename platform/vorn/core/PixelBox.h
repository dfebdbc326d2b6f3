// A box of pixels in memory that the box does not own: its extent, its format and the pitches
// (in pixels) between rows and between slices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vorn/core/PixelFormat.h"

namespace VORN {

class ColourValue;

// Extent of a box: left, top, front inclusive; right, bottom, back exclusive.
struct Box {
    uint32_t left = 0, top = 0, right = 1, bottom = 1, front = 0, back = 1;

    Box() = default;
    Box(uint32_t l, uint32_t t, uint32_t r, uint32_t b) : left(l), top(t), right(r), bottom(b) {}
    Box(uint32_t l, uint32_t t, uint32_t ff, uint32_t r, uint32_t b, uint32_t bb)
        : left(l), top(t), right(r), bottom(b), front(ff), back(bb)
    {
    }

    uint32_t getWidth() const { return right - left; }
    uint32_t getHeight() const { return bottom - top; }
    uint32_t getDepth() const { return back - front; }
};

class PixelBox : public Box {
public:
    PixelBox() = default;
    // A tightly packed box of width x height x depth at data.
    PixelBox(uint32_t width, uint32_t height, uint32_t depth, PixelFormat pixelFormat, void* pixelData = nullptr);
    // A box inside a larger image, whose rows are rowPitch pixels apart.
    PixelBox(const Box& extents, PixelFormat pixelFormat, void* pixelData, size_t rowPitchPixels,
             size_t slicePitchPixels);

    void* data = nullptr;
    PixelFormat format = PF_UNKNOWN;
    size_t rowPitch = 0;    // pixels from one row to the next
    size_t slicePitch = 0;  // pixels from one slice to the next

    bool isConsecutive() const { return rowPitch == getWidth() && slicePitch == getWidth() * getHeight(); }
    // Bytes of the box's pixels when consecutive.
    size_t getConsecutiveSize() const;
    // Address of pixel (left, top, front).
    uint8_t* getTopLeftFrontPixelPtr() const;

    // Colour of pixel (x, y, z), counted from the box's corner. Coordinates must lie inside.
    ColourValue getColourAt(size_t x, size_t y, size_t z) const;
    void setColourAt(const ColourValue& colour, size_t x, size_t y, size_t z);
};

}  // namespace VORN
