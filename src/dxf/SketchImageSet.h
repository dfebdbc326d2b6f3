// Rendered sketch pictures by kind, for workbooks that show bar shapes: filled through the active
// 3D view, read back as PNG bytes. Application thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VORN {
class Image;
}

namespace zel {

struct SketchImageSet {
    std::map<int32_t, std::shared_ptr<VORN::Image>> images;  // kind -> picture
    std::shared_ptr<void> renderTarget;                      // held while rendering
    std::vector<int32_t> pendingKinds;
    std::vector<std::string> labels;
};

// Renders the two sample bar sketches (kind 1 a straight bar, kind 2 a wavy web bar, each with
// a length label) through the active 3D view. False, with nothing rendered, without an active
// view or when its render texture is smaller than 250 pixels.
bool renderSampleSketches(SketchImageSet& set);

// The PNG bytes of the picture of that kind with its size in pixels; empty bytes and 0 x 0 when
// the kind is absent or its picture empty.
std::string encodeCachedSketchPng(const SketchImageSet& set, int32_t kind, float& width, float& height);

// Frees the pictures, lists and shared pointer of the set.
void destroyExportOptions(SketchImageSet& set);

}  // namespace zel
