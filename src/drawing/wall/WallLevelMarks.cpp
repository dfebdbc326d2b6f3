// Level marks of the wall sheet's elevations: the views append their extents, the sheet merges
// the ones standing side by side at one level and draws a pair of marks ("H" and "H+" with the
// storey height) per merged extent.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "drawing/MemberFloorOrder.h"
#include "dxf/DXF_IO.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

// drawingCache holds type-erased pointers and the cast back is unchecked, so each non-null entry
// has to be a ViewExtentRecord, as appendViewExtent stores. The caller gets copies and may sort or
// erase them freely.
std::vector<Wall_prefab3D::ViewExtentRecord> Wall_prefab3D::viewExtentRecords() const
{
    std::vector<ViewExtentRecord> out;
    for (const std::shared_ptr<void>& entry : drawingCache)
        if (entry)
            out.push_back(*std::static_pointer_cast<ViewExtentRecord>(entry));
    return out;
}

void Wall_prefab3D::appendViewExtent(const ViewExtentRecord& record)
{
    drawingCache.push_back(std::make_shared<ViewExtentRecord>(record));
}

namespace {

bool hasArea(const Wall_prefab3D::ViewExtentRecord& r) { return r.right != r.left && r.top != r.bottom; }

void mergeInto(Wall_prefab3D::ViewExtentRecord& d, const Wall_prefab3D::ViewExtentRecord& e)
{
    // A target without area takes over e's box whole; a source without area leaves a real box
    // alone. d.size is never touched, so callers compare sizes first.
    if (!hasArea(d)) {
        d.left = e.left, d.top = e.top, d.right = e.right, d.bottom = e.bottom;
    } else if (hasArea(e)) {
        // The union swallows gaps: x ranges 0..2 and 3..5 become 0..5.
        d.left = std::min(d.left, e.left);
        d.right = std::max(d.right, e.right);
        d.top = std::min(d.top, e.top);
        d.bottom = std::max(d.bottom, e.bottom);
    }
}

}  // namespace

void Wall_prefab3D::drawLevelMarks(const std::shared_ptr<DXF_IO>& document) const
{
    std::vector<ViewExtentRecord> list = viewExtentRecords();
    if (!document || list.empty())
        return;
    // The merge loop relies on this order: greatest bottom first, then left to right, so d grows
    // only towards records sorted after it.
    std::stable_sort(list.begin(), list.end(), [](const ViewExtentRecord& a, const ViewExtentRecord& b) {
        if (std::fabs(a.bottom - b.bottom) > 1e-6f)
            return a.bottom > b.bottom;
        return a.left < b.left;
    });
    // The blocking depth for all levels comes from the first sorted record: a height of 3 gives
    // 3.3.
    const float h0 = std::fabs(1.1f * (list.front().bottom - list.front().top));
    constexpr float eps = 1.1920929e-7f;
    std::vector<ViewExtentRecord> merged;
    for (size_t di = 0; di < list.size(); ++di) {
        // d is a copy because the erase below shifts the list's elements.
        ViewExtentRecord d = list[di];
        for (size_t ei = di + 1; ei < list.size();) {
            const ViewExtentRecord& e = list[ei];
            // Only an equal mark size and an equal bottom may merge; other records stay in the
            // list for a later turn.
            if (std::fabs(e.size - d.size) > eps || std::fabs(e.bottom - d.bottom) > eps) {
                ++ei;
                continue;
            }
            bool blocked = false;
            // A later view blocks the merge when its bottom lies less than h0 under d's and it
            // overlaps the span from d.left to e.right. With d.bottom 0 and h0 3.3, a view at -2
            // blocks and one at -4 does not.
            for (size_t ii = ei + 1; ii < list.size() && !blocked; ++ii) {
                const ViewExtentRecord& i = list[ii];
                blocked = i.bottom < d.bottom - 1e-6f && i.bottom > d.bottom - h0 && e.right >= i.left &&
                          d.left <= i.right;
            }
            // Blocking ends d's growth; e stays and starts an extent of its own.
            if (blocked)
                break;
            mergeInto(d, e);
            // ei is not advanced, since the next record slides into its place.
            list.erase(list.begin() + std::ptrdiff_t(ei));
        }
        merged.push_back(d);
    }
    // Asked once before the loop, so the hint appears once however many pairs follow.
    if (!owningFloorLayer(*this))
        consolePrint("墙" + escapeConsoleMarkup(name) + "不属于任何楼层，标高标注无层高", kConsoleHint);
    for (const ViewExtentRecord& record : merged)
        drawLevelMarkPair(*document, VORN::Vector3::ZERO, record, record.size);
}

void Wall_prefab3D::drawLevelMarkPair(DXF_IO& document, const VORN::Vector3& origin, const ViewExtentRecord& record,
                                      float markSize) const
{
    const double a = markSize, L = 60.0 * a;
    // Both lines overshoot the extent by 0.5 at each end: 0..4 runs from -500 to 4500.
    const double x0 = (double(record.left) - 0.5 + origin.x) * 1000.0;
    const double x1 = (double(record.right) + 0.5 + origin.x) * 1000.0;
    const double yb = (double(origin.y) + record.bottom) * 1000.0, yt = (double(origin.y) + record.top) * 1000.0;
    const double z = double(origin.z) * 1000.0;
    // Checked before the first entity, so a bad value drops the whole pair instead of leaving half
    // of it.
    for (double v : {x0, x1, yb, yt, z, L})
        if (!std::isfinite(v))
            return;
    document.addLine(VORN::Vector3(float(x0), float(yb), 0), VORN::Vector3(float(x1), float(yb), 0), "PC-轴线",
                     "BYLAYER", 256);
    document.addLine(VORN::Vector3(float(x0), float(yt), 0), VORN::Vector3(float(x1), float(yt), 0), "PC-轴线",
                     "BYLAYER", 256);
    // Symbols and texts hang from the right end: at mark size 1, L is 60, so they start 240 left
    // of it and the text sits 72 above its line.
    const double xs = x1 - 4.0 * L;
    const VORN::Vector3 normal(0, 0, 1);
    document.addInsert(VORN::Vector3(float(xs), float(yb), 0), "PC-符号", "biaogao_1", markSize, 0.0f, normal);
    document.addInsert(VORN::Vector3(float(xs), float(yt), 0), "PC-符号", "biaogao_1", markSize, 0.0f, normal);
    const float th = drawingScaleB * 1000.0f;
    document.addText("H", VORN::Vector3(float(xs), float(yb + 1.2 * L), float(z)), th, "PC-符号", 256, 1.0f);
    std::string top = "H+";
    // A wall outside any floor has no storey height: the top mark keeps its "H+" alone.
    if (const FloorLayer* floor = owningFloorLayer(*this)) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.3f", double(floor->storeyHeight));
        top += buffer;
    }
    document.addText(top, VORN::Vector3(float(xs), float(yt + 1.2 * L), float(z)), th, "PC-符号", 256, 1.0f);
}

}  // namespace zel
