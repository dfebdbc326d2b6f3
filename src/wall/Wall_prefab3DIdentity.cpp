// The identity record by which identical walls share a number. Every list is sorted by a fixed
// order of its record fields, so the record is the same whatever order the wall holds its bars,
// items and openings in.
#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "catalogue/ComponentNumbering.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"

namespace zel {

namespace {

// Lists of the wall's record.
enum : size_t {
    kSizeList = 0,
    kPartSizeList = 1,
    kOpeningList = 2,
    kBarLengthsA = 3,
    kBarDiametersA = 4,
    kItemX = 5,
    kItemYZ = 6,
    kBarLengthsB = 7,
    kBarDiametersB = 8,
    kBarGeometryA = 13,
    kBarGeometryB = 14,
    kRotation = 17,
};

// Millimetres, offset so that values down to -32 m stay positive.
uint32_t mm(double metres) { return uint32_t(int64_t(std::llround(metres * 1000.0)) + 32000); }

// Adds one length, one diameter and five geometry values per bar. Bars are sorted within their
// group before anything is written, so entry i of the first two lists and entries 5i to 5i+4 of
// this call's geometry belong to the same bar.
void appendBars(IDData& data, const RebarBatch* group, size_t lengths, size_t diameters, size_t geometry)
{
    if (!group)
        return;
    using Record = std::array<uint32_t, 7>;  // end plate, start plate, z, y, x, diameter, length
    // std::array compares field by field from the front, so the plate flags outrank the position.
    // A missing plate gives 1, which puts bars with an end plate first.
    std::vector<Record> records;
    for (const auto& bar : group->copyRebarList(false)) {
        const SingleLine* first = nullptr;
        double length = 0;
        for (const SingleLine& line : bar->shape.lines) {
            if (!first && !line.vertices.empty())
                first = &line;
            for (size_t i = 1; i < line.vertices.size(); ++i)
                length += double((line.vertices[i].position() - line.vertices[i - 1].position()).length());
        }
        // Without a vertex there is no reference point, so the bar stays out of all three lists
        // and they keep in step.
        if (!first)
            continue;
        const VORN::Vector3 p = first->vertices.front().position() + bar->offset;
        records.push_back({uint32_t(bar->endPlate == nullptr), uint32_t(bar->startPlate == nullptr), mm(p.z), mm(p.y),
                           mm(p.x), mm(double(bar->radius) * 2.0), mm(length)});
    }
    std::sort(records.begin(), records.end());
    for (const Record& r : records) {
        data.lists[lengths].push_back(r[6]);
        data.lists[diameters].push_back(r[5]);
        for (uint32_t v : {r[4], r[3], r[2], r[1], r[0]})
            data.lists[geometry].push_back(v);
    }
}

void appendPartBars(IDData& data, const subwall_base* part, size_t count)
{
    if (!part)
        return;
    std::vector<RebarBatch*> groups;
    part->collectRebarBatches(groups);
    groups.resize(std::min(groups.size(), count));
    for (const RebarBatch* group : groups)
        appendBars(data, group, kBarLengthsA, kBarDiametersA, kBarGeometryA);
}

}  // namespace

// Collects the wall's values into own and returns them passed through mergeIDData. mainSetting
// must be set, as it is dereferenced without a test. The order of the calls below is part of the
// record: bar groups are appended one after another and not sorted among each other.
std::shared_ptr<IDData> Wall_prefab3D::makeIdData() const
{
    IDData own;
    own.typeFlag = kTypeFlag;
    const subwall_mainSetting& m = *mainSetting;
    // The height counts without the two on-site strips: 3.0 m less 0.2 m and 0.02 m gives 2.78 m,
    // stored as 34780.
    for (float v : {size.x, size.z, size.y - m.onsiteHeight_upper_main - m.onsiteHeight_bottom_main})
        own.lists[kSizeList].push_back(mm(v));

    for (const subwall_base* part : {static_cast<const subwall_base*>(insulationPart),
                                     static_cast<const subwall_base*>(outerLeafPart)})
        if (part) {
            // The 1 opens the entry of a part that exists; an absent part adds nothing. Sizes of
            // zero and more start at 32000, so they cannot be mistaken for it.
            own.lists[kPartSizeList].push_back(1);
            for (float v : {part->size.x, part->size.z, part->size.y})
                own.lists[kPartSizeList].push_back(mm(v));
        }
    for (const auto& segment : segments)
        if (const SegmentOpening* o = segment->firstOpening())
            for (float v : {o->x0, o->top, o->x1, o->bottom})
                own.lists[kPartSizeList].push_back(mm(v));

    using OpeningRecord = std::array<uint32_t, 5>;  // face kind, min y, max x, max y, min x
    std::vector<OpeningRecord> openings;
    for (const SingleLine& line : openingOutlines) {
        if (line.vertices.empty())
            continue;
        // An outline enters by its bounding box, so two shapes with the same box and kind give the
        // same record.
        float x0 = line.vertices.front().x, x1 = x0, y0 = line.vertices.front().y, y1 = y0;
        for (const auto& v : line.vertices) {
            x0 = std::min(x0, v.x);
            x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y);
            y1 = std::max(y1, v.y);
        }
        openings.push_back({uint32_t(line.kind), mm(y0), mm(x1), mm(y1), mm(x0)});
    }
    std::sort(openings.begin(), openings.end());
    for (const OpeningRecord& r : openings)
        for (uint32_t v : {r[4], r[3], r[2], r[1], r[0]})
            own.lists[kOpeningList].push_back(v);

    for (const RebarBatch* group : {barGroupCV, barGroupCH, barGroupCS, barGroupE, barGroupF})
        appendBars(own, group, kBarLengthsA, kBarDiametersA, kBarGeometryA);
    appendPartBars(own, beamPart, 7);
    // The kind is the outer loop, so bars of kFlat parts precede those of kEndpoint parts whatever
    // segments they sit in. Parts not displayed are left out.
    for (int32_t kind : {subwall_base::kFlat, subwall_base::kEndpoint})
        for (const auto& segment : segments)
            for (const subwall_base* part : segment->parts)
                if (part && part->kind == kind && part->isDisplayed())
                    appendPartBars(own, part, 8);
    for (int32_t kind : {subwall_base::kLinkBottom, subwall_base::kLinkTop})
        for (const auto& segment : segments)
            for (const subwall_base* part : segment->parts)
                if (part && part->kind == kind && part->isDisplayed())
                    appendPartBars(own, part, 6);
    appendPartBars(own, outerLeafPart, 3);

    // Items from the six meshes are sorted together, so it does not matter which mesh holds one.
    // With size.z at 0.2, z is 32100 for the front face and 31900 for the other.
    std::vector<std::array<uint32_t, 3>> items;  // x, z, y
    for (const WallBuildIn_Mesh* mesh : {itemMeshA, itemMeshB, itemMeshC, itemMeshD, itemMeshE, itemMeshF})
        if (mesh)
            for (const auto& item : mesh->items)
                if (item)
                    items.push_back({mm(item->position.x), mm(item->onFrontFace ? size.z * 0.5 : -size.z * 0.5),
                                     mm(item->position.y)});
    std::sort(items.begin(), items.end());
    for (const auto& r : items) {
        own.lists[kItemX].push_back(r[0]);
        own.lists[kItemYZ].push_back(r[2]);
        own.lists[kItemYZ].push_back(r[1]);
    }

    for (const RebarBatch* group : {barGroupA, barGroupPE, barGroupB, barGroupC, barGroupD, barGroupG})
        appendBars(own, group, kBarLengthsB, kBarDiametersB, kBarGeometryB);

    // Brings the angle into 0 to 359 without the millimetre offset: -90 becomes 3510 and then 270.
    // The second step catches angles below -3600, where % leaves a negative remainder.
    own.lists[kRotation].push_back(uint32_t(((orientationMarkAngle + 3600) % 360 + 360) % 360));

    auto merged = std::make_shared<IDData>();
    // own is handed in as both inputs, so no second wall takes part. The type flag is set
    // afterwards and does not depend on the merge.
    mergeIDData(*merged, own, own);
    merged->typeFlag = kTypeFlag;
    return merged;
}

}  // namespace zel
