// Image resize as an engine scalable task: every engine worker filters an interleaved share of
// the destination rows with a smoothing quadratic B-spline over the 3 x 3 nearest source pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vorn/core/UniformScalableTask.h"

namespace VORN {
class PixelBox;
}

namespace zel {

class ImageUtili : public VORN::UniformScalableTask {
public:
    enum Mode : int32_t { MODE_NONE = 0, MODE_RESIZE = 1 };

    // A resize of source into destination, sizes taken from the boxes. Bytes are read and
    // written directly only when both boxes have the same 8-bit-per-channel format and lie
    // tightly packed in memory; otherwise every pixel goes through the engine's colour
    // conversion. The boxes must outlive the task.
    static ImageUtili makeResize(VORN::PixelBox* source, VORN::PixelBox* destination);
    // Whether the byte path can serve this pixel format.
    static bool isDirectFormat(int format);

    // Resizes destination rows threadId, threadId + numThreads, ... (mode 1); other modes do
    // nothing, and so does a task without boxes, with an empty source or with sizes larger
    // than its boxes.
    void execute(size_t threadId, size_t numThreads) override;

    // The filter's weight at a distance of d source pixels: B(0.75 d), B the quadratic B-spline.
    static float filterWeight(float d);

    VORN::PixelBox* source = nullptr;
    VORN::PixelBox* destination = nullptr;
    int32_t mode = MODE_NONE;
    uint32_t sourceWidth = 0, sourceHeight = 0;
    uint32_t destWidth = 0, destHeight = 0;
    int32_t bytesPerPixel = 0;
    bool directBytes = false;

private:
    void resizeRow(uint32_t y) const;
};

}  // namespace zel
