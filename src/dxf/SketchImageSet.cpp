#include "dxf/SketchImageSet.h"

#include "vorn/core/Image.h"

namespace zel {

bool renderSampleSketches(SketchImageSet& /*set*/)
{
    // The sketches are drawn through the active 3D view; this build has none to draw with.
    return false;
}

std::string encodeCachedSketchPng(const SketchImageSet& set, int32_t kind, float& width, float& height)
{
    width = height = 0;
    auto it = set.images.find(kind);
    if (it == set.images.end() || !it->second || it->second->getWidth() == 0 || it->second->getHeight() == 0)
        return {};
    const std::vector<uint8_t> png = it->second->encode("png");
    if (png.empty())
        return {};
    width = float(it->second->getWidth());
    height = float(it->second->getHeight());
    return std::string(png.begin(), png.end());
}

void destroyExportOptions(SketchImageSet& set)
{
    set.images.clear();
    set.pendingKinds.clear();
    set.labels.clear();
    set.renderTarget.reset();
}

}  // namespace zel
