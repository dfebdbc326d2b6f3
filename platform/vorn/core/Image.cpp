/*
 * Holds a picture and moves it between files, memory and other sizes. Loading reads the whole
 * stream, picks a decoder by signature and hands the decoded pixels to adopt(), the one place
 * where the image takes ownership of a buffer; create, resize and copying end there too. Saving
 * runs the other way: encode() converts to a format the writers take, and save() puts the bytes in
 * place through a temporary file. mData is what the pixel code reads, whether it points into
 * mOwned or at a borrowed block, so the two must change together.
 */
#include "vorn/core/Image.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vorn/core/ColourValue.h"
#include "vorn/core/Exception.h"
#include "vorn/core/ImageCodecs.h"
#include "vorn/core/PixelUtil.h"
#include "vorn/core/ResourceGroupManager.h"

namespace VORN {

namespace {

// The text after the last dot in ASCII lower case, or empty without one. A dot before the last
// slash belongs to a folder, so "a.b/c" has no extension while "a.b/C.PNG" gives "png".
std::string lowerExtension(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext;
}

// Writes all bytes to fd, retrying short writes; false on any failure.
bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // A signal interrupted the call before anything was written, so the same range is tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

Image::Image(const Image& other)
{
    *this = other;
}

Image& Image::operator=(const Image& other)
{
    // Copies through mData and mSize rather than mOwned, which is empty when the other image
    // borrows its pixels.
    if (this != &other)
        adopt(std::vector<uint8_t>(other.mData, other.mData + other.mSize), other.mWidth, other.mHeight, other.mFormat);
    return *this;
}

// Moving the vector in frees the previous owned pixels, so pointers from an earlier getData() or
// getPixelBox() no longer hold. An empty buffer leaves mData null, which encode() tests for.
void Image::adopt(std::vector<uint8_t> pixels, uint32_t width, uint32_t height, PixelFormat format)
{
    mOwned = std::move(pixels);
    mData = mOwned.empty() ? nullptr : mOwned.data();
    mSize = mOwned.size();
    mWidth = width;
    mHeight = height;
    mFormat = format;
}

Image& Image::create(uint32_t width, uint32_t height, PixelFormat format)
{
    if (!PixelUtil::isKnown(format))
        throw InvalidParametersException(Exception::ERR_INVALIDPARAMS, "Unknown pixel format", "Image::create");
    adopt(std::vector<uint8_t>(PixelUtil::getMemorySize(width, height, 1, format)), width, height, format);
    return *this;
}

Image& Image::loadDynamicImage(uint8_t* data, uint32_t width, uint32_t height, PixelFormat format)
{
    if (!PixelUtil::isKnown(format))
        throw InvalidParametersException(Exception::ERR_INVALIDPARAMS, "Unknown pixel format",
                                         "Image::loadDynamicImage");
    // clear() alone would keep the old allocation for as long as the image borrows. The block in
    // data must therefore not be part of this image's own pixels.
    mOwned.clear();
    mOwned.shrink_to_fit();
    mData = data;
    // The size is computed, not checked: the caller's block must hold at least this many bytes.
    mSize = PixelUtil::getMemorySize(width, height, 1, format);
    mWidth = width;
    mHeight = height;
    mFormat = format;
    return *this;
}

Image& Image::load(const std::string& filename, const std::string& groupName)
{
    return load(ResourceGroupManager::getSingleton().openResource(filename, groupName));
}

Image& Image::load(const DataStreamPtr& stream)
{
    const std::string bytes = stream->getAsString();
    return loadFromMemory(bytes.data(), bytes.size());
}

Image& Image::loadFromMemory(const void* bytes, size_t size)
{
    const auto* data = static_cast<const uint8_t*>(bytes);
    // Decoding fills a local picture, so a failure part-way leaves the image as it was.
    codecs::DecodedImage decoded;
    std::string problem;
    if (codecs::isPng(data, size))
        problem = codecs::decodePng(data, size, decoded);
    else if (codecs::isJpeg(data, size))
        problem = codecs::decodeJpeg(data, size, decoded);
    else
        problem = "unknown picture format";
    if (!problem.empty())
        throw InvalidParametersException(Exception::ERR_INVALIDPARAMS, "Cannot read picture: " + problem,
                                         "Image::load");
    adopt(std::move(decoded.pixels), decoded.width, decoded.height, decoded.format);
    return *this;
}

std::vector<uint8_t> Image::encode(const std::string& formatExtension) const
{
    // The added dot lets a bare "PNG" pass through lowerExtension, which returns nothing for text
    // without a dot.
    std::string ext = lowerExtension("." + formatExtension);
    const bool png = ext == "png";
    const bool jpeg = ext == "jpg" || ext == "jpeg";
    if (!png && !jpeg)
        throw InvalidParametersException(Exception::ERR_INVALIDPARAMS,
                                         "No picture writer for the extension '" + formatExtension + "'",
                                         "Image::encode");
    if (!mData || mWidth == 0 || mHeight == 0)
        throw InvalidParametersException(Exception::ERR_INVALIDPARAMS, "Cannot save an empty picture",
                                         "Image::encode");
    // Formats the writers do not take are converted: colour with alpha keeps it in PNG only.
    PixelFormat target;
    // Grey with alpha drops the alpha for JPEG and becomes PF_BYTE_LA for PNG; colour with alpha
    // becomes PF_R8G8B8 for JPEG.
    if (PixelUtil::isLuminance(mFormat) && (jpeg || !PixelUtil::hasAlpha(mFormat)))
        target = PF_L8;
    else if (PixelUtil::isLuminance(mFormat))
        target = PF_BYTE_LA;
    else if (png && PixelUtil::hasAlpha(mFormat))
        target = PF_A8R8G8B8;
    else
        target = PF_R8G8B8;
    codecs::DecodedImage image;
    image.width = mWidth;
    image.height = mHeight;
    image.format = target;
    image.pixels.resize(PixelUtil::getMemorySize(mWidth, mHeight, 1, target));
    PixelUtil::bulkPixelConversion(getPixelBox(), PixelBox(mWidth, mHeight, 1, target, image.pixels.data()));
    std::vector<uint8_t> out;
    const std::string problem = png ? codecs::encodePng(image, out) : codecs::encodeJpeg(image, 90, out);
    if (!problem.empty())
        throw InternalErrorException(Exception::ERR_INTERNAL_ERROR, "Cannot encode picture: " + problem,
                                     "Image::encode");
    return out;
}

void Image::save(const std::string& filename) const
{
    // Encoding comes first, so a bad extension or an empty picture throws before any file is
    // created.
    const std::vector<uint8_t> bytes = encode(lowerExtension(filename));
    // mkstemp replaces the X characters in place, so temp then holds the real name. Being in the
    // target's folder keeps both on one file system, which rename needs.
    std::string temp = filename + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        throw IOException(Exception::ERR_CANNOT_WRITE_TO_FILE, "Cannot create a file next to '" + filename + "'",
                          "Image::save");
    ::fchmod(fd, 0644);
    // Each step runs even after an earlier failure, because the call stands left of the && ok;
    // this way the descriptor is closed on every path. fsync comes before the rename so that the
    // new name does not appear ahead of its data.
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    ok = (::fsync(fd) == 0) && ok;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), filename.c_str()) != 0) {
        std::remove(temp.c_str());
        throw IOException(Exception::ERR_CANNOT_WRITE_TO_FILE, "Cannot write picture '" + filename + "'",
                          "Image::save");
    }
}

// Swaps rows in place from the outside in, so a borrowed block is changed as well. With height 5,
// rows 0 and 4 and rows 1 and 3 trade places and row 2 stays.
Image& Image::flipAroundX()
{
    const size_t row = getRowSpan();
    std::vector<uint8_t> swap(row);
    for (uint32_t y = 0; y < mHeight / 2; ++y) {
        uint8_t* a = mData + y * row;
        uint8_t* b = mData + (mHeight - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return *this;
}

Image& Image::flipAroundY()
{
    const size_t bytes = PixelUtil::getNumElemBytes(mFormat);
    for (uint32_t y = 0; y < mHeight; ++y) {
        uint8_t* row = mData + y * getRowSpan();
        // Whole pixels are swapped, which keeps the channel order inside each one; the middle
        // column of an odd width stays.
        for (uint32_t x = 0; x < mWidth / 2; ++x)
            std::swap_ranges(row + x * bytes, row + (x + 1) * bytes, row + (mWidth - 1 - x) * bytes);
    }
    return *this;
}

void Image::resize(uint32_t width, uint32_t height, Filter filter)
{
    // A separate buffer is needed because scale() still reads the old pixels while it writes.
    // Afterwards the image owns its pixels, even if it borrowed them before.
    std::vector<uint8_t> pixels(PixelUtil::getMemorySize(width, height, 1, mFormat));
    scale(getPixelBox(), PixelBox(width, height, 1, mFormat, pixels.data()), filter);
    adopt(std::move(pixels), width, height, mFormat);
}

void Image::scale(const PixelBox& src, const PixelBox& dst, Filter filter)
{
    const uint32_t sw = src.getWidth();
    const uint32_t sh = src.getHeight();
    const uint32_t dw = dst.getWidth();
    const uint32_t dh = dst.getHeight();
    if (dw == 0 || dh == 0)
        return;
    if (sw == 0 || sh == 0 || !PixelUtil::isKnown(src.format) || !PixelUtil::isKnown(dst.format))
        throw InvalidParametersException(Exception::ERR_INVALIDPARAMS, "Cannot scale an empty or unknown picture",
                                         "Image::scale");
    if (src.format != dst.format) {
        // Scale in the source's format, then convert.
        std::vector<uint8_t> temp(PixelUtil::getMemorySize(dw, dh, 1, src.format));
        const PixelBox scaled(dw, dh, 1, src.format, temp.data());
        // The formats now match, so this call goes straight to the sampling loop and recurses no
        // further.
        scale(src, scaled, filter);
        PixelUtil::bulkPixelConversion(scaled, dst);
        return;
    }
    const size_t bytes = PixelUtil::getNumElemBytes(src.format);
    const uint8_t* in = src.getTopLeftFrontPixelPtr();
    uint8_t* out = dst.getTopLeftFrontPixelPtr();
    // rowPitch counts pixels, not bytes, so the element size is multiplied in last.
    auto pixelIn = [&](uint32_t x, uint32_t y) { return in + (y * src.rowPitch + x) * bytes; };

    // Source coordinate of a destination pixel centre.
    auto sourcePos = [](uint32_t d, uint32_t dstSize, uint32_t srcSize) {
        // Scaling 2 pixels to 4 puts destination 0 at 0.5 * 2 / 4 - 0.5 = -0.25 and destination 1
        // at 0.25. Positions can fall outside the source, so both filters clamp.
        return (static_cast<double>(d) + 0.5) * srcSize / dstSize - 0.5;
    };
    for (uint32_t y = 0; y < dh; ++y) {
        uint8_t* row = out + y * dst.rowPitch * bytes;
        const double sy = sourcePos(y, dh, sh);
        for (uint32_t x = 0; x < dw; ++x) {
            const double sx = sourcePos(x, dw, sw);
            uint8_t* pixel = row + x * bytes;
            // Any filter other than FILTER_NEAREST takes the blending path below.
            if (filter == FILTER_NEAREST) {
                const auto nx = static_cast<uint32_t>(std::clamp(std::floor(sx + 0.5), 0.0, double(sw - 1)));
                const auto ny = static_cast<uint32_t>(std::clamp(std::floor(sy + 0.5), 0.0, double(sh - 1)));
                std::memcpy(pixel, pixelIn(nx, ny), bytes);
                continue;
            }
            const double fx0 = std::floor(sx);
            const double fy0 = std::floor(sy);
            // Weights come from the unclamped floor. At -0.25 the floor is -1 and tx is 0.75, but
            // x0 and x1 both clamp to 0, so the border pixel is used unchanged.
            const double tx = sx - fx0;
            const double ty = sy - fy0;
            const auto x0 = static_cast<uint32_t>(std::clamp(fx0, 0.0, double(sw - 1)));
            const auto x1 = static_cast<uint32_t>(std::clamp(fx0 + 1, 0.0, double(sw - 1)));
            const auto y0 = static_cast<uint32_t>(std::clamp(fy0, 0.0, double(sh - 1)));
            const auto y1 = static_cast<uint32_t>(std::clamp(fy0 + 1, 0.0, double(sh - 1)));
            const uint8_t* p00 = pixelIn(x0, y0);
            const uint8_t* p10 = pixelIn(x1, y0);
            const uint8_t* p01 = pixelIn(x0, y1);
            const uint8_t* p11 = pixelIn(x1, y1);
            // Every channel of every format here is one byte, so channels blend byte by byte.
            for (size_t c = 0; c < bytes; ++c) {
                // The bytes widen to int before subtracting, so a falling step works: from 200 to
                // 100 with tx 0.25 gives 175. Weights stay between 0 and 1, so the rounded result
                // fits a byte.
                const double top = p00[c] + (p10[c] - p00[c]) * tx;
                const double bottom = p01[c] + (p11[c] - p01[c]) * tx;
                pixel[c] = static_cast<uint8_t>(std::lround(top + (bottom - top) * ty));
            }
        }
    }
}

uint32_t Image::getBPP() const
{
    return static_cast<uint32_t>(PixelUtil::getNumElemBytes(mFormat) * 8);
}

size_t Image::getRowSpan() const
{
    return static_cast<size_t>(mWidth) * PixelUtil::getNumElemBytes(mFormat);
}

bool Image::hasAlpha() const
{
    return PixelUtil::hasAlpha(mFormat);
}

PixelBox Image::getPixelBox() const
{
    // The box points at mData without copying, so writing through it changes the image;
    // setColourAt relies on this. It stays valid only until the pixels are replaced.
    return PixelBox(mWidth, mHeight, 1, mFormat, mData);
}

ColourValue Image::getColourAt(size_t x, size_t y, size_t z) const
{
    return getPixelBox().getColourAt(x, y, z);
}

void Image::setColourAt(const ColourValue& colour, size_t x, size_t y, size_t z)
{
    getPixelBox().setColourAt(colour, x, y, z);
}

}  // namespace VORN
