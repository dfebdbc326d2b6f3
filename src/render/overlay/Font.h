// The overlay's distance-field font: one glyph cell per code point, handed out on first request
// from any thread, rendered later by Font::update on the application thread (up to 20 glyphs
// within the frame, more on worker threads over the following frames). The pages' pixels are
// kept in memory (blue, green, red, alpha; the distance in the three colours) and handed to the
// uploader whenever they changed.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fontatlas/Atlas.h"
#include "fontatlas/SdfFont.h"
#include "vorn/core/Texture.h"

namespace zel {

class HlmsDRDatablock;

class Font {
public:
    struct GlyphInfo {
        uint32_t code = 0;
        float uLeft = 0, vTop = 0, uRight = 0, vBottom = 0;
        int32_t page = 0;
        int32_t advance = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t bearingX = 0;
        int32_t bearingY = 0;
    };
    static_assert(sizeof(GlyphInfo) == 44);

    // The grade symbols as drawings write them (U+0082 to U+0085, grades 0 to 3).
    static constexpr uint32_t kCadGradeSymbolFirst = 0x82;
    static constexpr uint32_t kPageSize = 256;
    static constexpr size_t kGlyphsWithinFrame = 20;
    static constexpr size_t kGlyphsPerTask = 5;

    // Receives the whole pixel copy (pages one after another) and the page count.
    using Uploader = std::function<void(const std::vector<uint8_t>& pixels, uint32_t pages)>;

    Font(const std::string& fileName, int nominalSize, int faceIndex = fontatlas::kDefaultFaceIndex);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The font file name; empty when the file could not be opened as a font.
    const std::string& name() const { return name_; }
    int nominalSize() const { return nominalSize_; }
    const std::string& openError() const { return sdf_.error(); }

    // The cell of a code point, allocated on first request; valid for the life of the font.
    // Null when the font is not open. A code point the face lacks gets an empty cell; the four
    // drawing grade symbols share the cells of their private-use glyphs.
    const GlyphInfo* getGlyph(uint32_t code);
    // Application thread, once per frame.
    void update();
    // Forgets all pixels and cells and queues every known glyph again.
    void resetAtlas();

    // Screen (0) or world (1) datablock of the text meshes, made on first use with the render
    // manager's drawing-style material system; null without one or when the font is not open.
    HlmsDRDatablock* getDatablock(int spaceMode);
    // The font name followed by the nominal size; also the name of the atlas texture.
    std::string textureName() const { return name_ + std::to_string(nominalSize_); }

    // Replaces the upload into the atlas texture (tests watch the pixels this way).
    void setUploader(Uploader uploader) { uploader_ = std::move(uploader); }
    // Application thread only.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    uint32_t pageCount() const { return pages_; }
    // True while glyphs render on worker threads.
    bool renderingInBackground() const { return !running_.empty(); }

private:
    struct Entry {
        GlyphInfo info;
        fontatlas::AtlasCell cell;
        bool loadable = false;
    };
    using Staged = std::vector<std::pair<Entry*, fontatlas::DistanceField>>;

    void renderInto(Staged& staged) const;
    void ensurePages(uint32_t n);
    void place(const Staged& staged);
    void waitForWorkers();
    void uploadToTexture();
    void bindTexture();

    fontatlas::SdfFont sdf_;
    std::string name_;
    int nominalSize_;

    mutable std::mutex mutex_;  // glyphs_, pending_, packer_
    std::map<uint32_t, std::unique_ptr<Entry>> glyphs_;
    std::vector<Entry*> pending_;
    fontatlas::AtlasPacker packer_{static_cast<int>(kPageSize)};

    // Application thread only: workers render into their own staged fields, never into the
    // pixels, which grow (and move) when a page is added.
    std::vector<uint8_t> pixels_;
    uint32_t pages_ = 0;
    std::vector<std::future<Staged>> running_;
    Uploader uploader_;
    VORN::TexturePtr texture_;
    HlmsDRDatablock* datablocks_[2] = {nullptr, nullptr};
};

}  // namespace zel
