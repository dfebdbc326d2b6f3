/*
 * Splits glyph work into a locked part, which measures a glyph and reserves its cell, and a later
 * part, which draws its distance field and copies it into the page pixels. getGlyph queues new
 * entries in pending_; update takes that queue, renders directly or through tasks, and passes the
 * changed pixels on. The mutex covers the glyph map, queue and packer, while pixels, tasks and
 * texture belong to the application thread. Until an update has placed a glyph, its cell is
 * reserved but its pixels are not there yet.
 */
#include "render/overlay/Font.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "render/HlmsDR.h"
#include "render/RenderManager.h"
#include "render/overlay/OverlayElementHost.h"
#include "vorn/core/HardwarePixelBuffer.h"
#include "vorn/core/TextureManager.h"
#include "vorn/gl/HlmsCommon.h"

namespace zel {

Font::Font(const std::string& fileName, int nominalSize, int faceIndex)
    : sdf_(fileName, faceIndex, nominalSize), nominalSize_(nominalSize)
{
    if (sdf_.isOpen())
        name_ = fileName;
}

Font::~Font()
{
    // The tasks hold this and pointers to entries, so they must end before the members go.
    waitForWorkers();
    if (texture_)
        if (auto* manager = VORN::TextureManager::getSingletonPtr())
            manager->remove(texture_);
}

HlmsDRDatablock* Font::getDatablock(int spaceMode)
{
    if (name_.empty() || spaceMode < 0 || spaceMode > 1)
        return nullptr;
    // Both datablocks are requested together, so the first slot tells whether that has happened.
    if (!datablocks_[0]) {
        if (!findOrMakeOverlayDatablocks(textureName(), 22, 23, datablocks_))
            return nullptr;
        // The texture may already exist by now; if it comes later, uploadToTexture does the
        // binding.
        bindTexture();
    }
    return datablocks_[spaceMode];
}

void Font::bindTexture()
{
    if (!texture_)
        return;
    VORN::HlmsSamplerblock sampler;
    sampler.mU = sampler.mV = sampler.mW = VORN::TAM_CLAMP;
    sampler.setFiltering(VORN::FO_LINEAR, VORN::FO_LINEAR, VORN::FO_NONE);
    for (HlmsDRDatablock* d : datablocks_)
        if (d)
            d->setTexture(texture_, &sampler);
}

// The texture array grows by whole pages; the whole pixel copy goes up with one discard lock.
void Font::uploadToTexture()
{
    auto* manager = VORN::TextureManager::getSingletonPtr();
    if (!manager || pages_ == 0)
        return;
    // An array's depth is fixed at creation, so more pages mean a new texture under the same name,
    // and the old one must be removed first.
    if (!texture_ || texture_->getDepth() < pages_) {
        if (texture_)
            manager->remove(texture_);
        else if (manager->resourceExists(textureName()))
            manager->remove(textureName());
        // On growth texture_ still holds the old texture here, so the first texture is created
        // static and its replacements dynamic.
        texture_ = manager->createManual(textureName(), "General", VORN::TEX_TYPE_2D_ARRAY, kPageSize, kPageSize,
                                         pages_, 0, VORN::PF_A8R8G8B8,
                                         texture_ ? VORN::TU_DYNAMIC_WRITE_ONLY_DISCARDABLE : VORN::TU_STATIC_WRITE_ONLY);
        // The datablocks still refer to the previous texture until they are bound again.
        bindTexture();
    }
    VORN::HardwarePixelBuffer* buffer = texture_->getBuffer();
    if (!buffer)
        return;
    void* target = buffer->lock(VORN::HardwarePixelBuffer::HBL_DISCARD);
    std::memcpy(target, pixels_.data(), std::min(buffer->getSizeInBytes(), pixels_.size()));
    buffer->unlock();
}

const Font::GlyphInfo* Font::getGlyph(uint32_t code)
{
    if (!sdf_.isOpen())
        return nullptr;
    // Texts made for drawings carry the grade symbols as the control characters U+0082 to
    // U+0085, which no face draws: they share the cells of the symbols' private-use glyphs.
    if (code >= kCadGradeSymbolFirst && code <= kCadGradeSymbolFirst + 3)
        code = fontatlas::kGradeSymbolFirst + (code - kCadGradeSymbolFirst);
    // Held through measuring and inserting, so two threads asking for the same new code cannot
    // create two entries.
    std::lock_guard lock(mutex_);
    if (const auto it = glyphs_.find(code); it != glyphs_.end())
        return &it->second->info;
    auto entry = std::make_unique<Entry>();
    fontatlas::GlyphBox box;
    entry->loadable = sdf_.measure(code, box);
    // Zeroes whatever a failed measure left behind, giving the missing glyph no size and no
    // advance.
    if (!entry->loadable)
        box = {};
    entry->cell = packer_.allocate(box.width, box.height);
    GlyphInfo& g = entry->info;
    g.code = code;
    g.uLeft = entry->cell.uLeft;
    g.vTop = entry->cell.vTop;
    g.uRight = entry->cell.uRight;
    g.vBottom = entry->cell.vBottom;
    g.page = entry->cell.page;
    g.advance = box.advance;
    g.width = box.width;
    g.height = box.height;
    g.bearingX = box.bearingX;
    g.bearingY = box.bearingY;
    // Taken before the move empties entry; the heap object keeps its address as the map grows, so
    // the queue and callers can hold it.
    Entry* raw = entry.get();
    glyphs_.emplace(code, std::move(entry));
    pending_.push_back(raw);
    return &raw->info;
}

// Runs on the application thread and in tasks alike: it reads only the entry's loadable flag and
// code, which stay fixed after creation, and writes only to its own staged fields. A failed render
// leaves an empty field, which place skips.
void Font::renderInto(Staged& staged) const
{
    for (auto& [entry, field] : staged)
        if (entry->loadable && !sdf_.render(entry->info.code, field))
            field = {};
}

void Font::ensurePages(uint32_t n)
{
    if (pages_ >= n)
        return;
    // Pages lie one after another, so growing keeps the earlier ones at their offsets and adds
    // zeroed ones behind them.
    pixels_.resize(static_cast<size_t>(n) * kPageSize * kPageSize * fontatlas::kAtlasBytesPerPixel, 0);
    pages_ = n;
}

void Font::place(const Staged& staged)
{
    for (const auto& [entry, field] : staged) {
        // Must come before writeCell, since the cell's page may not be in the pixels yet; page 2
        // needs three pages.
        ensurePages(static_cast<uint32_t>(entry->cell.page) + 1);
        if (!field.values.empty())
            fontatlas::writeCell(field, entry->cell, static_cast<int>(kPageSize), pixels_);
    }
}

void Font::update()
{
    bool changed = false;
    for (auto it = running_.begin(); it != running_.end();) {
        // A zero wait only polls, so an unfinished task stays in the list for a later frame.
        if (it->wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        place(it->get());
        changed = true;
        it = running_.erase(it);
    }

    std::vector<Entry*> work;
    {
        // Swapping the queue out keeps the lock short: other threads can request glyphs while
        // these are rendered.
        std::lock_guard lock(mutex_);
        work.swap(pending_);
        // Makes room up to the packer's current page, while packer_ may still be read under the
        // lock.
        if (!work.empty())
            ensurePages(static_cast<uint32_t>(packer_.page()) + 1);
    }
    if (!work.empty()) {
        if (work.size() <= kGlyphsWithinFrame) {
            Staged staged;
            for (Entry* e : work)
                staged.emplace_back(e, fontatlas::DistanceField{});
            renderInto(staged);
            place(staged);
            changed = true;
        } else {
            // 21 glyphs make five tasks: four of five glyphs and one of a single glyph. changed
            // stays as it was, since these results are placed by a later update.
            for (size_t at = 0; at < work.size(); at += kGlyphsPerTask) {
                Staged staged;
                for (size_t i = at; i < std::min(at + kGlyphsPerTask, work.size()); ++i)
                    staged.emplace_back(work[i], fontatlas::DistanceField{});
                // The async policy matters: a deferred task would never report ready to the poll
                // above and so would never be collected.
                running_.push_back(std::async(std::launch::async, [this, s = std::move(staged)]() mutable {
                    renderInto(s);
                    return std::move(s);
                }));
            }
        }
    }
    if (changed) {
        // Written again before each handover, because resetAtlas drops the pixels and new pages
        // start zeroed.
        fontatlas::writeWhitePixels(pixels_);
        if (uploader_)
            uploader_(pixels_, pages_);
        else
            uploadToTexture();
    }
}

void Font::waitForWorkers()
{
    for (auto& f : running_)
        f.wait();
    running_.clear();
}

void Font::resetAtlas()
{
    // Results of running workers belong to the old cells: wait for them and drop them.
    waitForWorkers();
    pixels_.clear();
    pages_ = 0;
    std::lock_guard lock(mutex_);
    packer_.reset();
    // Queued entries are also in glyphs_, so keeping them would queue them twice in the loop
    // below.
    pending_.clear();
    // Entries are rewritten in place, so pointers from getGlyph stay valid, but their texture
    // coordinates and page can change and must be read again.
    for (auto& [code, entry] : glyphs_) {
        // Rebuilds the box from the stored metrics, so the font is not measured again.
        fontatlas::GlyphBox box{entry->info.advance, entry->info.width, entry->info.height, entry->info.bearingX,
                                entry->info.bearingY};
        entry->cell = packer_.allocate(box.width, box.height);
        GlyphInfo& g = entry->info;
        g.uLeft = entry->cell.uLeft;
        g.vTop = entry->cell.vTop;
        g.uRight = entry->cell.uRight;
        g.vBottom = entry->cell.vBottom;
        g.page = entry->cell.page;
        pending_.push_back(entry.get());
    }
}

}  // namespace zel
