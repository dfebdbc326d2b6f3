#include "app/ProjectPreview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace zel {

namespace {

constexpr float kPreviewTarget = 98.0f;
// Pictures larger than this on either side are not views of this program.
constexpr int64_t kMaxPictureSide = 65536;

void putU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void putU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t getU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t getU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// One bilinear sample position: the two source indices and the weight of the second.
struct Tap {
    int i0, i1;
    float weight;
};

// Pixel centres of the target map onto pixel centres of the source (half-pixel alignment).
Tap tapFor(int target, int targetSize, int sourceSize)
{
    const float scale = static_cast<float>(sourceSize) / static_cast<float>(targetSize);
    float pos = (static_cast<float>(target) + 0.5f) * scale - 0.5f;
    pos = std::clamp(pos, 0.0f, static_cast<float>(sourceSize - 1));
    const int i0 = static_cast<int>(pos);
    const int i1 = std::min(i0 + 1, sourceSize - 1);
    return {i0, i1, pos - static_cast<float>(i0)};
}

uint8_t toByte(float v)
{
    return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

}  // namespace

int32_t ProjectPreviewImage::side() const
{
    return static_cast<int32_t>(getU32(infoHeader + 4));
}

std::string ProjectPreviewImage::bytes() const
{
    if (empty())
        return {};
    std::string out;
    out.reserve(kPreviewHeaderSize + rows.size());
    out.append(reinterpret_cast<const char*>(fileHeader), sizeof fileHeader);
    out.append(reinterpret_cast<const char*>(infoHeader), sizeof infoHeader);
    out.append(reinterpret_cast<const char*>(rows.data()), rows.size());
    return out;
}

ProjectPreviewImage makeProjectPreview(const ViewportPicture& picture)
{
    ProjectPreviewImage image;
    const int64_t w = picture.width;
    const int64_t h = picture.height;
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide ||
        static_cast<uint64_t>(picture.pixels.size()) < static_cast<uint64_t>(w * h * 4))
        return image;

    // Single precision on purpose: the stored picture size depends on it (800 x 600 gives 97).
    const float c = w > h ? kPreviewTarget / static_cast<float>(h) : kPreviewTarget / static_cast<float>(w);
    const int d = static_cast<int>(static_cast<float>(w) * c);
    const int e = static_cast<int>(static_cast<float>(h) * c);
    if (d <= 0 || e <= 0)
        return image;

    const int f = std::min(d, e);
    const int left = e < d ? (d - e) / 2 : 0;
    const int top = e < d ? 0 : (e - d) / 2;
    const uint32_t stride = (3u * static_cast<uint32_t>(f) + 3u) & ~3u;
    const uint32_t n = static_cast<uint32_t>(f) * stride;

    // Only the centre square of the d x e resize is kept, so only it is computed.
    image.rows.assign(n, 0);
    std::vector<Tap> xs(static_cast<size_t>(f));
    for (int x = 0; x < f; ++x)
        xs[static_cast<size_t>(x)] = tapFor(left + x, d, static_cast<int>(w));
    const uint8_t* src = picture.pixels.data();
    for (int y = 0; y < f; ++y) {
        const Tap ty = tapFor(top + y, e, static_cast<int>(h));
        const uint8_t* row0 = src + static_cast<size_t>(ty.i0) * static_cast<size_t>(w) * 4;
        const uint8_t* row1 = src + static_cast<size_t>(ty.i1) * static_cast<size_t>(w) * 4;
        uint8_t* out = image.rows.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < f; ++x) {
            const Tap& tx = xs[static_cast<size_t>(x)];
            for (int ch = 0; ch < 3; ++ch) {
                const float p00 = row0[static_cast<size_t>(tx.i0) * 4 + ch];
                const float p01 = row0[static_cast<size_t>(tx.i1) * 4 + ch];
                const float p10 = row1[static_cast<size_t>(tx.i0) * 4 + ch];
                const float p11 = row1[static_cast<size_t>(tx.i1) * 4 + ch];
                const float upper = p00 + (p01 - p00) * tx.weight;
                const float lower = p10 + (p11 - p10) * tx.weight;
                out[static_cast<size_t>(x) * 3 + static_cast<size_t>(ch)] = toByte(upper + (lower - upper) * ty.weight);
            }
        }
    }

    image.fileHeader[0] = 'K';
    image.fileHeader[1] = 'V';
    putU32(image.fileHeader + 2, kPreviewHeaderSize + n);
    putU32(image.fileHeader + 10, kPreviewHeaderSize);
    putU32(image.infoHeader + 0, 40);
    putU32(image.infoHeader + 4, static_cast<uint32_t>(f));
    putU32(image.infoHeader + 8, static_cast<uint32_t>(-f));
    putU16(image.infoHeader + 12, 1);
    putU16(image.infoHeader + 14, 24);
    putU32(image.infoHeader + 20, n);
    return image;
}

namespace {

// Header fields of a stored preview after validation.
struct PreviewLayout {
    int32_t width = 0;
    int64_t rows = 0;      // |height|
    bool bottomUp = false;  // positive height
    uint64_t pixelBytes = 0;
};

// Checks the 54 header bytes against the file size before anything is allocated.
bool checkPreviewHeader(const uint8_t* head, uint64_t fileSize, PreviewLayout& layout)
{
    if (fileSize < kPreviewHeaderSize + 1)
        return false;
    if (!((head[0] == 'K' && head[1] == 'V') || (head[0] == 'B' && head[1] == 'M')))
        return false;
    const uint8_t* info = head + 14;
    const int32_t width = static_cast<int32_t>(getU32(info + 4));
    const int32_t height = static_cast<int32_t>(getU32(info + 8));
    const uint16_t bits = getU16(info + 14);
    const uint64_t pixelBytes = getU32(info + 20);
    const int64_t rows = std::llabs(static_cast<long long>(height));
    if (bits != 24 || width <= 0 || width > kPreviewMaxSide || rows == 0 || rows > kPreviewMaxSide)
        return false;
    if (pixelBytes > fileSize - kPreviewHeaderSize)
        return false;
    const uint64_t rowLength = static_cast<uint64_t>(width) * 3;
    if (pixelBytes / static_cast<uint64_t>(rows) < rowLength)
        return false;
    layout.width = width;
    layout.rows = rows;
    layout.bottomUp = height > 0;
    layout.pixelBytes = pixelBytes;
    return true;
}

ProjectPreviewPixels unpackRows(const PreviewLayout& layout, const uint8_t* pixelBytes)
{
    ProjectPreviewPixels out;
    const size_t rowLength = static_cast<size_t>(layout.width) * 3;
    const size_t stride = static_cast<size_t>(layout.pixelBytes / static_cast<uint64_t>(layout.rows));
    const size_t rows = static_cast<size_t>(layout.rows);
    out.pixels.resize(rowLength * rows);
    for (size_t r = 0; r < rows; ++r) {
        const size_t target = layout.bottomUp ? rows - 1 - r : r;
        std::copy_n(pixelBytes + r * stride, rowLength, out.pixels.data() + target * rowLength);
    }
    out.width = layout.width;
    out.height = static_cast<int32_t>(layout.rows);
    out.pixelFormat = kPreviewPixelFormatBGR24;
    return out;
}

}  // namespace

ProjectPreviewPixels parseProjectPreview(std::string_view fileBytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(fileBytes.data());
    PreviewLayout layout;
    if (!checkPreviewHeader(data, fileBytes.size(), layout))
        return {};
    return unpackRows(layout, data + kPreviewHeaderSize);
}

ProjectPreviewPixels readProjectPreview(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0)
        return {};
    in.seekg(0, std::ios::beg);
    const uint64_t fileSize = static_cast<uint64_t>(end);
    if (fileSize < kPreviewHeaderSize + 1)
        return {};
    uint8_t head[kPreviewHeaderSize];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head))
        return {};
    PreviewLayout layout;
    if (!checkPreviewHeader(head, fileSize, layout))
        return {};
    std::vector<uint8_t> pixels(static_cast<size_t>(layout.pixelBytes));
    if (!in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size())))
        return {};
    return unpackRows(layout, pixels.data());
}

namespace {

// The program writes previews of 97 or 98 pixels; a far larger one would make the atlas texture
// huge, so the start page shows no thumbnail for it.
constexpr int32_t kAtlasMaxPreviewSide = 512;

ProjectPreviewPixels atlasPreview(const std::string& path)
{
    ProjectPreviewPixels preview = readProjectPreview(path);
    if (preview.width > kAtlasMaxPreviewSide || preview.height > kAtlasMaxPreviewSide)
        return {};
    return preview;
}

}  // namespace

PreviewAtlas buildPreviewAtlas(const std::vector<std::string>& paths)
{
    PreviewAtlas atlas;
    // Previews read while looking for the first one are kept for the second pass.
    std::vector<ProjectPreviewPixels> previews;
    size_t firstFound = paths.size();
    for (size_t i = 0; i < paths.size(); ++i) {
        previews.push_back(atlasPreview(paths[i]));
        if (!previews.back().empty()) {
            firstFound = i;
            break;
        }
    }
    if (firstFound == paths.size()) {
        atlas.names.assign(paths.size(), std::string());
        return atlas;
    }

    const int32_t s = previews[firstFound].width;
    atlas.cellSide = s + 4;
    atlas.side = PreviewAtlas::kColumns * atlas.cellSide;
    const size_t side = static_cast<size_t>(atlas.side);
    atlas.workArea.assign(side * side * 4, 0);

    int found = 0;
    for (size_t i = 0; i < paths.size() && found < PreviewAtlas::kColumns * PreviewAtlas::kRows; ++i) {
        ProjectPreviewPixels preview = i < previews.size() ? std::move(previews[i]) : atlasPreview(paths[i]);
        if (preview.empty()) {
            atlas.names.emplace_back();
            continue;
        }
        const int column = found % PreviewAtlas::kColumns;
        const int row = found / PreviewAtlas::kColumns;
        PreviewAtlasCell cell;
        cell.name = "previewImg_" + std::to_string(column) + std::to_string(row);
        cell.left = atlas.cellSide * column + 2;
        cell.top = atlas.cellSide * row + 2;
        cell.width = s;
        cell.height = s;

        const int32_t copyWidth = std::min(preview.width, s);
        const int32_t copyHeight = std::min(preview.height, s);
        for (int32_t y = 0; y < copyHeight; ++y) {
            const uint8_t* src = preview.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(preview.width) * 3;
            uint8_t* dst = atlas.workArea.data() +
                           (static_cast<size_t>(cell.top + y) * side + static_cast<size_t>(cell.left)) * 4;
            for (int32_t x = 0; x < copyWidth; ++x) {
                dst[x * 4 + 0] = src[x * 3 + 0];
                dst[x * 4 + 1] = src[x * 3 + 1];
                dst[x * 4 + 2] = src[x * 3 + 2];
                dst[x * 4 + 3] = 255;
            }
        }
        atlas.names.push_back(cell.name);
        atlas.cells.push_back(std::move(cell));
        ++found;
    }
    return atlas;
}

}  // namespace zel
