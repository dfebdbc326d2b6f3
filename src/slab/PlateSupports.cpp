// Support widths around a slab region and the alternating bar shift sides of its panel rows.
#include <algorithm>
#include <cfloat>

#include "floor/FloorLayer.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

// Each side ends in one of three states: -1 on all four sides when the region has no search
// result, 0 when no neighbour was found there, else half the neighbour's width. The sides are the
// region's own -x, +x, -z and +z, in that order.
void Plate::findSupportWidths()
{
    static const Vector3 kSides[4] = {Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, -1), Vector3(0, 0, 1)};
    supportHalfWidths.fill(-1.0f);
    const SearchResult* record = getSearchResult();
    if (!record)
        return;
    Vector2 lo(FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX);
    for (const Vector3& v : record->outline()) {
        lo.x = std::min(lo.x, v.x), lo.y = std::min(lo.y, v.z);
        hi.x = std::max(hi.x, v.x), hi.y = std::max(hi.y, v.z);
    }
    const VORN::Quaternion turn = getOrientation();
    for (size_t k = 0; k < 4; ++k) {
        supportHalfWidths[k] = 0.0f;
        // An outline without vertices leaves lo above hi; every side then stays 0.
        if (lo.x > hi.x)
            continue;
        // The extents are in plan coordinates, so the local side must be turned by the region's
        // orientation before the search.
        const Vector3 d = turn * kSides[k];
        const NeighbourHit found = findNeighbourResultAlongEdge(*record, {3, 2, 8, 1}, lo, hi, Vector2(d.x, d.z), true);
        if (found.result)
            supportHalfWidths[k] = 0.5f * found.width;
    }
}

void Plate::assignBarShiftSides()
{
    struct Row {
        subPlate* panel;
        float minX, maxX, minZ, maxZ;
    };
    std::vector<Row> rows;
    for (subPlate* panel : panels()) {
        const MultiLine& outline = panel->activeOutline();
        if (outline.lines.empty() || outline.lines.front().vertices.empty())
            continue;
        float x0 = FLT_MAX, x1 = -FLT_MAX, z0 = FLT_MAX, z1 = -FLT_MAX;
        for (const auto& v : outline.lines.front().vertices) {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
            z0 = std::min(z0, v.z), z1 = std::max(z1, v.z);
        }
        Row row{panel, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX};
        const VORN::Quaternion turn = panel->getOrientation();
        const Vector3 at = panel->getPosition();
        // All four corners are turned, as a quarter turn swaps the x and z extents and two corners
        // would not bound an oblique panel.
        for (const Vector3& c : {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x0, 0, z1), Vector3(x1, 0, z1)}) {
            const Vector3 p = turn * c + at;
            row.minX = std::min(row.minX, p.x), row.maxX = std::max(row.maxX, p.x);
            row.minZ = std::min(row.minZ, p.z), row.maxZ = std::max(row.maxZ, p.z);
        }
        rows.push_back(row);
    }
    if (rows.empty())
        return;
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (b.minZ > a.maxZ)
            return true;
        if (a.minZ > b.maxZ)
            return false;
        return a.minX < b.minX;
    });
    bool v = true, start = true;
    float end = rows.front().maxZ;
    for (const Row& row : rows) {
        // A row reaches as far as its first panel's maxZ; later panels do not extend it. Each new
        // row starts with the side opposite to the previous row's start: true, false, true is
        // followed by false, true, false.
        if (row.minZ > end) {
            v = !start;
            start = v;
            end = row.maxZ;
        }
        row.panel->barShiftSide = v;
        v = !v;
    }
}

// A given child takes precedence over origin, and only a panel triggers the new assignment.
bool Plate::onControlPointDeleted(BaseObject* origin, BaseObject* child, bool /*restored*/)
{
    BaseObject* object = child ? child : origin;
    if (object && object->getTypeFlag() == subPlate::kTypeFlag)
        assignBarShiftSides();
    return true;
}

}  // namespace zel
