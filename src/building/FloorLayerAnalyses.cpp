// Analyses over all members of a floor: which slab panels touch each other and which recognised
// elements meet them, and the installation order of the floor's beams.
#include <algorithm>
#include <cmath>

#include "floor/FloorLayer.h"
#include "geometry/GroundPlaneRelations.h"
#include "recognition/SearchResult.h"
#include "slab/subPlate.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

constexpr uint32_t kPlateFlag = 0x80000, kPanelFlag = 0x100000, kBeamFlag = 0x200;

// Maps an object's local coordinates into its parent's frame, so a panel point reaches the floor
// through the region's matrix times the panel's.
VORN::Matrix4 transformOf(const BaseObject& object)
{
    VORN::Matrix4 m;
    m.makeTransform(object.getPosition(), object.getScale(), object.getOrientation());
    return m;
}

// A panel that passed the first pass of refreshPanelLinks. The region is kept beside it because
// the recognition result hangs on the region, not on the panel.
struct PanelRecord {
    std::shared_ptr<BaseObject> panel;
    std::shared_ptr<BaseObject> region;
    VORN::FastArray<VORN::Vector3> outline;  // floor coordinates
};

std::vector<VORN::Vector3> toVector(const VORN::FastArray<VORN::Vector3>& points)
{
    return std::vector<VORN::Vector3>(points.begin(), points.end());
}

}  // namespace

// Rebuilds link groups 1 (neighbouring panels) and 128 (recognised elements) in three passes:
// collect the outlines in one common frame, compare the panels pairwise, then match element points
// with panel vertices.
void FloorLayer::refreshPanelLinks()
{
    std::vector<PanelRecord> records;
    for (const auto& region : liveChildrenOfType(*this, kPlateFlag)) {
        const VORN::Matrix4 regionTransform = transformOf(*region);
        for (const auto& panelObject : liveChildrenOfType(*region, kPanelFlag)) {
            // Cleared before the checks below, so a panel that is then skipped loses its old links
            // too. It must also precede the pair loop, which writes to both panels of a pair.
            panelObject->removeLinkGroup(1);
            auto* panel = dynamic_cast<subPlate*>(panelObject.get());
            if (!panel || panel->baseOutline.lines.empty())
                continue;
            panel->requestShapeRefresh();
            const VORN::Matrix4 toFloor = regionTransform * transformOf(*panel);
            PanelRecord record{panelObject, region, {}};
            // Only the first line of the base outline counts; further lines take no part in the
            // tests.
            for (const auto& vertex : panel->baseOutline.lines.front().vertices) {
                VORN::Vector3 p = toFloor * vertex.position();
                // The tests below look at x and z only; the level matters for the points stored as
                // links.
                p.y = panel->level;
                record.outline.push_back(p);
            }
            records.push_back(std::move(record));
        }
    }
    if (records.size() < 2)
        return;

    // Outlines that touch (within 0.0015) or overlap: each panel lists the other's outline.
    const float tolerance = 0.0015f;
    // Each pair is tested once and written both ways: four panels give six tests.
    for (size_t i = 0; i < records.size(); ++i)
        for (size_t j = i + 1; j < records.size(); ++j)
            if (classifyPolygonOverlapXZ(records[i].outline, records[j].outline, &tolerance) >= 0) {
                records[i].panel->addLinkPoints(1, toVector(records[j].outline));
                records[j].panel->addLinkPoints(1, toVector(records[i].outline));
            }

    // Recognised elements linked to the panel's region whose points meet a panel vertex.
    for (const PanelRecord& record : records) {
        record.panel->removeLinkGroup(128);
        // The local shared pointer keeps the result alive while the raw pointers gathered below
        // are in use.
        const std::shared_ptr<SearchResult> regionResult = record.region->searchResult.lock();
        if (!regionResult)
            continue;
        // Its supports and neighbours, then its holes.
        std::vector<SearchResult*> linkedItems;
        for (const auto& linked : regionResult->linkedResults())
            linkedItems.push_back(linked.get());
        for (SearchResult* hole : collectLiveResults(*regionResult))
            linkedItems.push_back(hole);
        for (const SearchResult* linked : linkedItems) {
            const auto& points = linked->outline();
            // One shared corner is enough, with x and z each within 0.001 and height ignored. An
            // element that only crosses a panel edge between vertices is not linked.
            const bool meets = std::any_of(points.begin(), points.end(), [&](const VORN::Vector3& p) {
                return std::any_of(record.outline.begin(), record.outline.end(), [&](const VORN::Vector3& v) {
                    return std::fabs(p.x - v.x) <= 0.001f && std::fabs(p.z - v.z) <= 0.001f;
                });
            });
            if (meets)
                record.panel->addLinkPoints(128, toVector(points));
        }
    }
}

// Gives beams their auxCode in three steps: group by direction, split each group into lines by
// offset, then number along each line.
void FloorLayer::computeBeamInstallOrder()
{
    struct BeamRecord {
        bool grouped = false;
        bool lined = false;
        BaseObject* beam = nullptr;
        float offset = 0;  // across the direction
        float along = 0;   // along the direction
        float cosine = 0;
    };
    // This list outlives the records, which hold plain pointers to its beams.
    const auto beams = liveChildrenOfType(*this, kBeamFlag);
    std::vector<BeamRecord> records;
    for (const auto& beam : beams) {
        const VORN::Vector3 axis = beam->getOrientation() * VORN::Vector3::UNIT_X;
        float dx = axis.x, dz = axis.z;
        // One sense per direction: z upwards, or x rightwards for directions (nearly) along x.
        const bool reverse = std::fabs(dz) >= 0.017453283658983f ? dz < 0 : dx < 0;
        // Opposite axes must give one cosine. A beam at 179.5 degrees has dz 0.0087, below the
        // limit, so dx decides and its cosine becomes 0.99996 instead of -0.99996, beside the
        // beams at 0 degrees.
        if (reverse) {
            dx = -dx;
            dz = -dz;
        }
        float c = dx;
        if (std::fabs(c - 1) <= 0.00001f || std::fabs(c + 1) <= 0.00001f)
            c = 1;
        const VORN::Vector3 p = beam->getPosition();
        BeamRecord r;
        r.beam = beam.get();
        // For a beam along x this gives offset z and along x; for one along z, offset x and along
        // -z, so that line is numbered from its highest z down.
        r.offset = p.x * dz + p.z * c;
        r.along = p.x * c - p.z * dz;
        r.cosine = c;
        records.push_back(r);
    }

    // Direction groups: beams within 0.01745 rad of the first beam of the group.
    constexpr float kStep = 0.01745f, kPi = 3.14159265358979f;
    // The groups point into records, which must not grow from here on.
    std::vector<std::vector<BeamRecord*>> groups;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].grouped)
            continue;
        records[i].grouped = true;
        // The clamp keeps a cosine rounded past 1 from turning acos into NaN.
        const float a = std::acos(std::clamp(records[i].cosine, -1.0f, 1.0f));
        // Cosine falls as the angle grows, so the larger angle gives the lower bound. At 90
        // degrees the range is about -0.01745 to 0.01745. The angle limits stop the cosine turning
        // back beyond 0 or pi.
        const float low = std::cos(std::min(a + kStep, kPi));
        const float high = std::cos(std::max(a - kStep, 0.0f));
        std::vector<BeamRecord*> group{&records[i]};
        for (size_t j = i + 1; j < records.size(); ++j)
            if (!records[j].grouped && records[j].cosine >= low && records[j].cosine <= high) {
                records[j].grouped = true;
                group.push_back(&records[j]);
            }
        groups.push_back(std::move(group));
    }

    // Runs on through all groups, so no two lines of the floor share a number.
    uint32_t number = 100;
    for (auto& group : groups) {
        std::stable_sort(group.begin(), group.end(),
                         [](const BeamRecord* a, const BeamRecord* b) { return a->offset < b->offset; });
        // Lines: a window of 0.3 either side of the opening beam that grows with each beam taken.
        std::vector<std::vector<BeamRecord*>> lines;
        for (size_t i = 0; i < group.size(); ++i) {
            if (group[i]->lined)
                continue;
            group[i]->lined = true;
            float lower = group[i]->offset - 0.3f, upper = group[i]->offset + 0.3f;
            std::vector<BeamRecord*> line{group[i]};
            // Beam 0 is lined by the first opening, so the scan can start at 1. Offsets ascend, so
            // the first free beam outside the window ends the line.
            for (size_t j = 1; j < group.size(); ++j) {
                BeamRecord* b = group[j];
                if (b->lined)
                    continue;
                if (!(b->offset > lower && b->offset < upper))
                    break;
                b->lined = true;
                line.push_back(b);
                // Offsets 0, 0.25, 0.5 and 0.9: the upper limit moves from 0.3 to 0.55 to 0.8, so
                // the first three form a line and 0.9 opens the next.
                if (b->offset > upper - 0.3f)
                    upper = b->offset + 0.3f;
                else if (b->offset < lower + 0.3f)
                    lower = b->offset - 0.3f;
            }
            lines.push_back(std::move(line));
        }
        for (auto& line : lines) {
            std::stable_sort(line.begin(), line.end(),
                             [](const BeamRecord* a, const BeamRecord* b) { return a->along < b->along; });
            // Codes alternate so that neighbours in a line differ: five beams get 100, 101, 100,
            // 101, 100, and the next line starts at 110.
            for (size_t k = 0; k < line.size(); ++k)
                line[k]->beam->auxCode = number + uint32_t(k % 2);
            number += 10;
        }
    }
}

}  // namespace zel
