#include "render/overlay/Font.h"

#include <algorithm>
#include <chrono>

namespace zel {

Font::Font(const std::string& fileName, int nominalSize, int faceIndex)
    : sdf_(fileName, faceIndex, nominalSize), nominalSize_(nominalSize)
{
    if (sdf_.isOpen())
        name_ = fileName;
}

Font::~Font() { waitForWorkers(); }

const Font::GlyphInfo* Font::getGlyph(uint32_t code)
{
    if (!sdf_.isOpen())
        return nullptr;
    std::lock_guard lock(mutex_);
    if (const auto it = glyphs_.find(code); it != glyphs_.end())
        return &it->second->info;
    auto entry = std::make_unique<Entry>();
    fontatlas::GlyphBox box;
    entry->loadable = sdf_.measure(code, box);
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
    Entry* raw = entry.get();
    glyphs_.emplace(code, std::move(entry));
    pending_.push_back(raw);
    return &raw->info;
}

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
    pixels_.resize(static_cast<size_t>(n) * kPageSize * kPageSize * fontatlas::kAtlasBytesPerPixel, 0);
    pages_ = n;
}

void Font::place(const Staged& staged)
{
    for (const auto& [entry, field] : staged) {
        ensurePages(static_cast<uint32_t>(entry->cell.page) + 1);
        if (!field.values.empty())
            fontatlas::writeCell(field, entry->cell, static_cast<int>(kPageSize), pixels_);
    }
}

void Font::update()
{
    bool changed = false;
    for (auto it = running_.begin(); it != running_.end();) {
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
        std::lock_guard lock(mutex_);
        work.swap(pending_);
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
            for (size_t at = 0; at < work.size(); at += kGlyphsPerTask) {
                Staged staged;
                for (size_t i = at; i < std::min(at + kGlyphsPerTask, work.size()); ++i)
                    staged.emplace_back(work[i], fontatlas::DistanceField{});
                running_.push_back(std::async(std::launch::async, [this, s = std::move(staged)]() mutable {
                    renderInto(s);
                    return std::move(s);
                }));
            }
        }
    }
    if (changed) {
        fontatlas::writeWhitePixels(pixels_);
        if (uploader_)
            uploader_(pixels_, pages_);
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
    pending_.clear();
    for (auto& [code, entry] : glyphs_) {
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
