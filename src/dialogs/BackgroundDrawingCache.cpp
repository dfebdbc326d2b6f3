#include "dialogs/BackgroundDrawingCache.h"

#include <filesystem>
#include <system_error>

#include "dxf/DXF_IO.h"
#include "recognition/StrReferenceGraph.h"

namespace zel {

void BackgroundDrawingCache::clear()
{
    held_ = false;
    entry_ = {};
    path_.clear();
}

BackgroundDrawingCache::Entry BackgroundDrawingCache::load(const std::string& path)
{
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        clear();
        return {};
    }
    const auto stamp = std::filesystem::last_write_time(path, ec);
    if (ec) {
        clear();
        return {};
    }
    const int64_t modified = stamp.time_since_epoch().count();
    if (held_ && path == path_ && size == size_ && modified == modified_)
        return entry_;

    clear();
    ++parses_;
    auto drawing = std::make_shared<StrReferenceGraph>();
    DXF_IO reader;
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
    path_ = path;
    size_ = size;
    modified_ = modified;
    entry_ = entry;
    held_ = true;
    return entry;
}

}  // namespace zel
