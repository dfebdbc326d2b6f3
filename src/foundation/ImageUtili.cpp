#include "foundation/ImageUtili.h"

#include <cmath>

#include "vorn/core/ColourValue.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/PixelUtil.h"

namespace zel {

namespace {

uint32_t clampIndex(int64_t value, uint32_t count)
{
    if (value < 0)
        return 0;
    if (value >= static_cast<int64_t>(count))
        return count - 1;
    return static_cast<uint32_t>(value);
}

}  // namespace

bool ImageUtili::isDirectFormat(int format)
{
    switch (format) {
    case VORN::PF_L8:
    case VORN::PF_A8:
    case VORN::PF_BYTE_LA:
    case VORN::PF_R8G8B8:
    case VORN::PF_B8G8R8:
    case VORN::PF_A8R8G8B8:
    case VORN::PF_A8B8G8R8:
    case VORN::PF_B8G8R8A8:
    case VORN::PF_X8R8G8B8:
    case VORN::PF_X8B8G8R8:
    case VORN::PF_R8G8B8A8: return true;
    default: return false;
    }
}

ImageUtili ImageUtili::makeResize(VORN::PixelBox* src, VORN::PixelBox* dst)
{
    ImageUtili task;
    task.source = src;
    task.destination = dst;
    task.mode = MODE_RESIZE;
    if (src && dst) {
        task.sourceWidth = src->getWidth();
        task.sourceHeight = src->getHeight();
        task.destWidth = dst->getWidth();
        task.destHeight = dst->getHeight();
        task.bytesPerPixel = static_cast<int32_t>(VORN::PixelUtil::getNumElemBytes(dst->format));
        // The byte path addresses rows as tightly packed; a box inside a wider image goes
        // through the colour path, which honours its pitches.
        task.directBytes = src->format == dst->format && isDirectFormat(dst->format) && src->isConsecutive() &&
                           dst->isConsecutive();
    }
    return task;
}

float ImageUtili::filterWeight(float d)
{
    const float u = std::fabs(0.75f * d);
    if (u <= 0.5f)
        return 0.75f - u * u;
    if (u < 1.5f)
        return 0.5f * (u - 1.5f) * (u - 1.5f);
    return 0.0f;
}

void ImageUtili::execute(size_t threadId, size_t numThreads)
{
    if (mode != MODE_RESIZE || !source || !destination || sourceWidth == 0 || sourceHeight == 0 ||
        numThreads == 0)
        return;
    // Sizes beyond the boxes would read or write outside their pixels.
    if (sourceWidth > source->getWidth() || sourceHeight > source->getHeight() ||
        destWidth > destination->getWidth() || destHeight > destination->getHeight())
        return;
    if (directBytes && (bytesPerPixel < 1 || bytesPerPixel > 4))
        return;
    for (size_t y = threadId; y < destHeight; y += numThreads)
        resizeRow(static_cast<uint32_t>(y));
}

void ImageUtili::resizeRow(uint32_t y) const
{
    // Destination pixel centres are not shifted by half a pixel: x maps to sourceWidth * x / destWidth.
    const float sy = static_cast<float>(sourceHeight) * static_cast<float>(y) / static_cast<float>(destHeight);
    const float r0 = std::floor(sy);
    const float fy = sy - r0;
    float rowWeight[3];
    uint32_t rows[3];
    for (int i = -1; i <= 1; ++i) {
        rowWeight[i + 1] = filterWeight(static_cast<float>(i) - fy);
        rows[i + 1] = clampIndex(static_cast<int64_t>(r0) + i, sourceHeight);
    }

    const size_t bpp = static_cast<size_t>(bytesPerPixel);
    const uint8_t* srcBytes = directBytes ? source->getTopLeftFrontPixelPtr() : nullptr;
    uint8_t* dstRow = directBytes ? destination->getTopLeftFrontPixelPtr() + static_cast<size_t>(y) * destWidth * bpp
                                  : nullptr;

    for (uint32_t x = 0; x < destWidth; ++x) {
        const float sx = static_cast<float>(sourceWidth) * static_cast<float>(x) / static_cast<float>(destWidth);
        const float c0 = std::floor(sx);
        const float fx = sx - c0;
        float colWeight[3];
        uint32_t cols[3];
        for (int j = -1; j <= 1; ++j) {
            colWeight[j + 1] = filterWeight(static_cast<float>(j) - fx);
            cols[j + 1] = clampIndex(static_cast<int64_t>(c0) + j, sourceWidth);
        }

        float weightSum = 0.0f;
        if (directBytes) {
            // Four channel accumulators whatever the pixel size, so the inner step is fixed.
            float acc[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int i = 0; i < 3; ++i) {
                const uint8_t* srcRow = srcBytes + static_cast<size_t>(rows[i]) * sourceWidth * bpp;
                for (int j = 0; j < 3; ++j) {
                    const float w = rowWeight[i] * colWeight[j];
                    const uint8_t* px = srcRow + static_cast<size_t>(cols[j]) * bpp;
                    for (size_t c = 0; c < bpp; ++c)
                        acc[c] += w * static_cast<float>(px[c]);
                    weightSum += w;
                }
            }
            // The mean is truncated; float rounding can leave the mean of equal bytes just below
            // their value, which would darken flat areas by one, hence the slack. It is smaller
            // than the finest step an equal-size mean can take (1/1764).
            constexpr float kSlack = 1.0f / 4096.0f;
            uint8_t* out = dstRow + static_cast<size_t>(x) * bpp;
            for (size_t c = 0; c < bpp; ++c)
                out[c] = static_cast<uint8_t>(acc[c] / weightSum + kSlack);
        } else {
            VORN::ColourValue acc(0.0f, 0.0f, 0.0f, 0.0f);
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    const float w = rowWeight[i] * colWeight[j];
                    acc += w * source->getColourAt(cols[j], rows[i], 0);
                    weightSum += w;
                }
            }
            destination->setColourAt(acc / weightSum, x, y, 0);
        }
    }
}

}  // namespace zel
