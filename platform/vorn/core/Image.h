// A picture in memory: PNG and JPEG load and save, flips, resizing and pixel access. The image
// either owns its pixels or borrows a block given to loadDynamicImage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vorn/core/DataStream.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/PixelFormat.h"

namespace VORN {

class ColourValue;

class Image {
public:
    enum Filter { FILTER_NEAREST, FILTER_LINEAR, FILTER_BILINEAR };

    Image() = default;
    // A copy owns its pixels, even when the original borrowed them.
    Image(const Image& other);
    Image& operator=(const Image& other);
    Image(Image&&) noexcept = default;
    Image& operator=(Image&&) noexcept = default;

    // Owned zero-filled pixels of the given size and format.
    Image& create(uint32_t width, uint32_t height, PixelFormat format);
    // Borrows data (width x height pixels, tightly packed); the block must outlive the image.
    Image& loadDynamicImage(uint8_t* data, uint32_t width, uint32_t height, PixelFormat format);

    // Loads a PNG or JPEG file found by name in a resource group. PNG gives PF_L8, PF_BYTE_LA,
    // PF_R8G8B8 or PF_A8R8G8B8 by its channels; JPEG gives PF_L8 or PF_R8G8B8. Broken or
    // unknown data raises InvalidParametersException; nothing of the image changes then.
    Image& load(const std::string& filename, const std::string& groupName);
    // The same from a stream; the type is taken from the data's signature.
    Image& load(const DataStreamPtr& stream);
    Image& loadFromMemory(const void* bytes, size_t size);

    // Saves by the file's extension (".png", ".jpg", ".jpeg", any case) through a temporary file
    // in the same folder that replaces the target only when fully written. Throws IOException
    // when writing fails and InvalidParametersException for another extension.
    void save(const std::string& filename) const;
    // The encoded file bytes for "png" or "jpg"/"jpeg".
    std::vector<uint8_t> encode(const std::string& formatExtension) const;

    // Upside down (rows reversed) and mirrored (columns reversed).
    Image& flipAroundX();
    Image& flipAroundY();

    // Scales to the new size into owned pixels of the same format.
    void resize(uint32_t width, uint32_t height, Filter filter = FILTER_BILINEAR);
    // Scales src into dst, converting the format when the boxes differ. Sample positions are
    // pixel centres; bilinear reads the four nearest source pixels, clamped at the borders.
    static void scale(const PixelBox& src, const PixelBox& dst, Filter filter = FILTER_BILINEAR);

    uint8_t* getData() { return mData; }
    const uint8_t* getData() const { return mData; }
    size_t getSize() const { return mSize; }
    uint32_t getWidth() const { return mWidth; }
    uint32_t getHeight() const { return mHeight; }
    uint32_t getDepth() const { return 1; }
    PixelFormat getFormat() const { return mFormat; }
    // Bits per pixel.
    uint32_t getBPP() const;
    size_t getRowSpan() const;
    bool hasAlpha() const;

    PixelBox getPixelBox() const;
    ColourValue getColourAt(size_t x, size_t y, size_t z) const;
    void setColourAt(const ColourValue& colour, size_t x, size_t y, size_t z);

private:
    void adopt(std::vector<uint8_t> pixels, uint32_t width, uint32_t height, PixelFormat format);

    std::vector<uint8_t> mOwned;
    uint8_t* mData = nullptr;
    size_t mSize = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    PixelFormat mFormat = PF_UNKNOWN;
};

}  // namespace VORN
