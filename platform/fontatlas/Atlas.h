// Packing of glyph cells into square atlas pages and copying distance fields into the pages'
// pixels (four bytes per pixel: blue, green, red, alpha).
#pragma once

#include <cstdint>
#include <vector>

#include "fontatlas/SdfFont.h"

namespace fontatlas {

// Where a glyph box lies: pen (x, y) is the top-left pixel of the box; its cell, which holds
// the distance field, starts kSdfSpread pixels above and to the left. The sampled rectangle
// (u, v in 0..1 of the page, v downwards) is the box grown by one pixel on every side.
struct AtlasCell {
    int page = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    float uLeft = 0;
    float vTop = 0;
    float uRight = 0;
    float vBottom = 0;
};

// Rows fill left to right, pages top to bottom. The pen starts at (3, 3) so that row 0 stays
// free for the two white pixels of page 0; later rows and pages start at x = 2.
class AtlasPacker {
public:
    explicit AtlasPacker(int pageSize = 256) : pageSize_(pageSize) {}

    AtlasCell allocate(int width, int height);
    void reset();

    int pageSize() const { return pageSize_; }
    int page() const { return page_; }
    int penX() const { return penX_; }
    int penY() const { return penY_; }
    int rowHeight() const { return rowHeight_; }

private:
    int pageSize_;
    int penX_ = 3;
    int penY_ = 3;
    int rowHeight_ = 0;
    int page_ = 0;
};

inline constexpr int kAtlasBytesPerPixel = 4;

// Writes the field into its cell: red, green and blue take the distance, alpha 255. Clipped to
// both the field and the page; pages outside the buffer are not touched.
void writeCell(const DistanceField& field, const AtlasCell& cell, int pageSize,
               std::vector<std::uint8_t>& pixels);

// Sets the first two pixels of page 0 to opaque white (the solid texel of untextured quads).
void writeWhitePixels(std::vector<std::uint8_t>& pixels);

}  // namespace fontatlas
