/*
 * Hands out parsed drawings from a short list ordered by last use. A load compares the file's size
 * and time first, then either moves the matching entry to the front or parses the file and puts
 * the result there. A path occurs at most once, since a stale entry is erased before the new one
 * goes in.
 */
#include "dialogs/BackgroundDrawingCache.h"

#include <filesystem>
#include <system_error>

#include "dxf/DXF_IO.h"
#include "recognition/StrReferenceGraph.h"

namespace zel {

void BackgroundDrawingCache::clear() { kept_.clear(); }

void BackgroundDrawingCache::forget(const std::string& path)
{
    kept_.remove_if([&](const Kept& k) { return k.path == path; });
}

BackgroundDrawingCache::Entry BackgroundDrawingCache::load(const std::string& path)
{
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // The time is read only when the size came back without error, so the test below catches a
    // failure of either call.
    const auto stamp = ec ? std::filesystem::file_time_type() : std::filesystem::last_write_time(path, ec);
    if (ec) {
        forget(path);
        return {};
    }
    const int64_t modified = stamp.time_since_epoch().count();
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
        if (it->path != path)
            continue;
        if (it->size == size && it->modified == modified) {
            kept_.splice(kept_.begin(), kept_, it);
            return kept_.front().entry;
        }
        kept_.erase(it);
        break;
    }

    ++parses_;
    auto drawing = std::make_shared<StrReferenceGraph>();
    DXF_IO reader;
    // A failed parse counts in parses_ but is not kept, so the next load tries the file again.
    if (!reader.importDrawing(false, *drawing, &path))
        return {};
    Entry entry;
    entry.drawing = drawing;
    const VORN::Aabb box = drawing->boundingBox();
    if (box.isNull()) {
        entry.check = layoutsheet::BackgroundCheck::Unreadable;
    } else {
        const VORN::Vector3 lo = box.getMinimum();
        const VORN::Vector3 hi = box.getMaximum();
        entry.sheet = LayoutRect(lo.x, hi.z, hi.x, lo.z);
        entry.check = layoutsheet::checkBackground(false, hi.x - lo.x, hi.z - lo.z);
    }
    kept_.push_front({path, size, modified, entry});
    if (kept_.size() > kCapacity)
        kept_.pop_back();
    return entry;
}

}  // namespace zel
