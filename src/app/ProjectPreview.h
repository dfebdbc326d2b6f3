// The preview picture at the head of a project file: a square 24-bit bitmap of the 3D view with
// the magic "KV" (readers also take "BM"), and the atlas that packs several previews for the
// start page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// A picture of the active viewport: 32-bit pixels, bytes blue, green, red, alpha, top row first.
struct ViewportPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // width x height x 4
};

inline constexpr uint32_t kPreviewHeaderSize = 54;  // 14-byte file header + 40-byte info header
inline constexpr int32_t kPreviewMaxSide = 4096;

// The encoded preview as it heads a project file. Both headers stay zero and the rows empty
// when no picture could be made.
struct ProjectPreviewImage {
    uint8_t fileHeader[14] = {};
    uint8_t infoHeader[40] = {};
    std::vector<uint8_t> rows;  // f rows, top row first, each padded to a multiple of 4 bytes

    bool empty() const { return rows.empty(); }
    int32_t side() const;  // f
    // Header, info header and rows in file order; empty when there is no picture.
    std::string bytes() const;
};

// Scales the picture so that its shorter side becomes 98 (97 where single-precision arithmetic
// falls just short, e.g. 800 x 600), crops the centre square and encodes it. A picture without
// pixels, with a non-positive or oversized side, or with fewer bytes than width x height x 4
// gives the empty result.
ProjectPreviewImage makeProjectPreview(const ViewportPicture& picture);

inline constexpr int kPreviewPixelFormatBGR24 = 1;

// A preview read back: 3 bytes per pixel (blue, green, red) without row fill, top row first.
struct ProjectPreviewPixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
    int pixelFormat = 0;  // kPreviewPixelFormatBGR24 when pixels are present

    bool empty() const { return pixels.empty(); }
};

// Reads the preview of a project file; empty when the file has no usable picture (cannot be
// opened, shorter than 55 bytes, another magic, not 24 bits, width not in 1-4096, |height| not in
// 1-4096, or pixel bytes the file cannot hold).
ProjectPreviewPixels readProjectPreview(const std::string& path);
// The same on bytes already in memory (at least the head of the file).
ProjectPreviewPixels parseProjectPreview(std::string_view fileBytes);

// One image of the atlas.
struct PreviewAtlasCell {
    std::string name;  // "previewImg_" + column + row
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The data part of the start page's preview texture: the caller uploads the work area into the
// engine texture "previewTextur" and creates the GUI images of the cells.
struct PreviewAtlas {
    static constexpr int kColumns = 5;
    static constexpr int kRows = 5;
    static constexpr const char* kTextureName = "previewTextur";
    static constexpr const char* kGuiTextureName = "previewTextur_cegui";

    std::vector<std::string> names;      // one per path up to the 25th preview; "" without preview
    std::vector<PreviewAtlasCell> cells;  // one per preview found, in order
    int32_t cellSide = 0;                 // s + 4
    int32_t side = 0;                     // 5 x (s + 4); 0 when no path had a preview
    std::vector<uint8_t> workArea;        // side x side x 4 bytes, blue, green, red, alpha
};

// Packs the previews of the files (at most 25) into one square work area; s is the width of the
// first preview found. Previews above 512 pixels a side count as absent. Without any preview every path gets the empty name and no work area.
PreviewAtlas buildPreviewAtlas(const std::vector<std::string>& paths);

// The start page's preview loader: packs the previews of the files into the GUI texture of
// PreviewAtlas::kGuiTextureName (made or replaced) and defines one GUI image per preview over
// it. Gives one image name per path, "" for a file without a readable preview (and for every
// path while the GUI is not up).
std::vector<std::string> loadProjectPreviews(const std::vector<std::string>& paths);

}  // namespace zel
