/*
 * Hands out cells for glyph boxes row by row and copies finished distance fields into the pages'
 * pixels. The packer keeps only a pen, the height of the current row and a page number, so a cell
 * cannot be given back on its own; reset starts the whole packing over. writeCell relies on the
 * cell position from allocate and on the same page size, and treats the pages as lying one after
 * another in a single buffer.
 */
#include "fontatlas/Atlas.h"

#include <algorithm>
#include <cstddef>

namespace fontatlas {

AtlasCell AtlasPacker::allocate(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The 2 is the field margin right of the box: on a 256 page a box 10 wide still fits at pen
    // 244, ending at exactly 256.
    if (pageSize_ < penX_ + width + 2) {
        penY_ += rowHeight_ + 4;
        penX_ = 2;
        rowHeight_ = height;
    } else {
        rowHeight_ = std::max(rowHeight_, height);
    }
    // rowHeight_ already counts the new box, so a taller glyph arriving in mid-row can also open a
    // new page; cells handed out earlier stay where they are.
    if (pageSize_ < penY_ + rowHeight_ + 2) {
        ++page_;
        penX_ = penY_ = 2;
    }
    AtlasCell cell;
    cell.page = page_;
    cell.x = penX_;
    cell.y = penY_;
    cell.width = width;
    cell.height = height;
    const auto size = static_cast<float>(pageSize_);
    cell.uLeft = static_cast<float>(penX_ - 1) / size;
    cell.vTop = static_cast<float>(penY_ - 1) / size;
    cell.uRight = cell.uLeft + static_cast<float>(width + 2) / size;
    cell.vBottom = cell.vTop + static_cast<float>(height + 2) / size;
    // Two margins of 2 lie between neighbours: a box 10 wide at pen 3 has its field in columns 1
    // to 14, and the next pen, 17, starts its field at 15.
    penX_ += width + 4;
    return cell;
}

void AtlasPacker::reset()
{
    penX_ = penY_ = 3;
    rowHeight_ = 0;
    page_ = 0;
}

void writeCell(const DistanceField& field, const AtlasCell& cell, int pageSize,
               std::vector<std::uint8_t>& pixels)
{
    if (pageSize <= 0 || cell.page < 0)
        return;
    const size_t pagePixels = static_cast<size_t>(pageSize) * static_cast<size_t>(pageSize);
    const size_t pageBase = static_cast<size_t>(cell.page) * pagePixels;
    if ((pageBase + pagePixels) * kAtlasBytesPerPixel > pixels.size())
        return;
    const int left = cell.x - kSdfSpread;
    const int top = cell.y - kSdfSpread;
    const int columns = std::min(field.width, cell.width + 2 * kSdfSpread);
    const int rows = std::min(field.height, cell.height + 2 * kSdfSpread);
    if (field.values.size() < static_cast<size_t>(field.width) * static_cast<size_t>(std::max(field.height, 0)))
        return;
    for (int r = 0; r < rows; ++r) {
        const int y = top + r;
        if (y < 0 || y >= pageSize)
            continue;
        for (int c = 0; c < columns; ++c) {
            const int x = left + c;
            if (x < 0 || x >= pageSize)
                continue;
            const std::uint8_t v = field.at(c, r);
            std::uint8_t* p = pixels.data()
                + (pageBase + static_cast<size_t>(y) * static_cast<size_t>(pageSize) + static_cast<size_t>(x))
                      * kAtlasBytesPerPixel;
            p[0] = v;
            p[1] = v;
            p[2] = v;
            p[3] = 255;
        }
    }
}

void writeWhitePixels(std::vector<std::uint8_t>& pixels)
{
    // A buffer shorter than two pixels is filled only as far as it reaches.
    const size_t n = std::min<size_t>(pixels.size(), 2 * kAtlasBytesPerPixel);
    std::fill(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(n), std::uint8_t{255});
}

}  // namespace fontatlas
