/*
 * Builds each member as an outline extruded along X, caches the mesh on its record and merges the
 * live ones into the batch mesh that both collision updates hand on. A change travels upward:
 * markStale flags the record and dirties its owner, and the next updateRenderData goes through the
 * live records, where buildConsolidateData makes again those that are stale or have no mesh.
 * childLock guards the list of records, not their fields. Grouping is separate and reads just
 * section and sizes.
 */
#include "model/ConsolidatePlateBatch.h"

#include <cmath>
#include <map>
#include <tuple>

#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "vorn/core/MurmurHash3.h"

namespace zel {

const std::array<ConsolidateSection, 28> consolidateSectionTable{{
    {0.08f, 0.043f, 0.005f},   {0.1f, 0.048f, 0.0053f},   {0.12f, 0.053f, 0.0055f}, {0.14f, 0.058f, 0.006f},
    {0.14f, 0.06f, 0.008f},    {0.16f, 0.063f, 0.0065f},  {0.16f, 0.065f, 0.0085f}, {0.18f, 0.068f, 0.007f},
    {0.18f, 0.07f, 0.009f},    {0.2f, 0.073f, 0.007f},    {0.2f, 0.075f, 0.009f},   {0.22f, 0.077f, 0.007f},
    {0.22f, 0.079f, 0.009f},   {0.25f, 0.078f, 0.007f},   {0.25f, 0.08f, 0.009f},   {0.05f, 0.05f, 0.003f},
    {0.05f, 0.05f, 0.004f},    {0.05f, 0.05f, 0.005f},    {0.05f, 0.05f, 0.006f},   {0.08f, 0.08f, 0.005f},
    {0.08f, 0.08f, 0.006f},    {0.08f, 0.08f, 0.007f},    {0.08f, 0.08f, 0.008f},   {0.08f, 0.08f, 0.01f},
    {0.125f, 0.125f, 0.008f},  {0.125f, 0.125f, 0.01f},   {0.125f, 0.125f, 0.012f}, {0.125f, 0.125f, 0.014f},
}};

// Code that writes length, position or another shape field directly must call this, since
// buildConsolidateData goes by the flag and would return the old mesh. With the owner gone, just
// the record is flagged.
void ConsolidateData::markStale()
{
    stale = true;
    if (auto o = owner.lock())
        o->markRenderDataDirty();
}

void ConsolidateData::setAxes(const VORN::Vector3& a, const VORN::Vector3& b)
{
    // a and b need to be perpendicular unit vectors, or the three axes form no rotation. a (0,1,0)
    // and b (1,0,0) give Z (0,0,1), the identity, so a record with the default orientation stays
    // untouched.
    VORN::Quaternion q;
    q.FromAxes(b, a, b.crossProduct(a));
    constexpr float tolerance = 1.1920929e-7f;
    auto same = [&](float x, float y) { return std::fabs(x - y) <= tolerance; };
    // Compared component by component, so q and -q, though the same rotation, count as different
    // and cost a rebuild.
    if (same(q.x, orientation.x) && same(q.y, orientation.y) && same(q.z, orientation.z) && same(q.w, orientation.w))
        return;
    orientation = q;
    markStale();
}

ConsolidatePlateBatch::~ConsolidatePlateBatch() = default;

const uint32_t& ConsolidatePlateBatch::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

std::shared_ptr<ConsolidateData> ConsolidatePlateBatch::addConsolidateData()
{
    auto self = std::static_pointer_cast<ConsolidatePlateBatch>(shared_from_this());
    auto record = std::make_shared<ConsolidateData>();
    // The owner is set before the record enters the list, so a reader that copies the list does
    // not find it unset.
    record->owner = self;
    std::lock_guard<VORN::LightweightMutex> lock(childLock);
    records.push_back(record);
    return record;
}

std::vector<std::shared_ptr<ConsolidateData>> ConsolidatePlateBatch::copyConsolidateData() const
{
    // Copying under the lock lets callers walk the result without holding it; the records
    // themselves are shared, not copied.
    std::lock_guard<VORN::LightweightMutex> lock(childLock);
    return records;
}

std::vector<std::shared_ptr<ConsolidateData>> ConsolidatePlateBatch::collectLiveRecords() const
{
    std::vector<std::shared_ptr<ConsolidateData>> out;
    for (auto& r : copyConsolidateData())
        if (!r->removed)
            out.push_back(r);
    return out;
}

std::shared_ptr<MoveableMesh> ConsolidatePlateBatch::buildConsolidateData(ConsolidateData& record)
{
    if (record.mesh && !record.stale)
        return record.mesh;
    record.stale = false;
    std::vector<std::pair<float, float>> pts;
    // Index 28 and any other value outside the table fall through to the free rectangle.
    if (record.sectionIndex >= 0 && record.sectionIndex < 28) {
        const ConsolidateSection& s = consolidateSectionTable[size_t(record.sectionIndex)];
        const float h = s.h, b = s.b, t = s.t;
        // Row 0 gives a web 0.08 wide and 0.005 thick, centred on x = 0, with two legs up to y =
        // 0.043. Rows from 15 on leave out the left leg.
        if (record.sectionIndex <= 14)
            pts = {{-h / 2, 0}, {h / 2, 0}, {h / 2, b}, {h / 2 - t, b}, {h / 2 - t, t}, {-(h / 2 - t), t},
                   {-(h / 2 - t), b}, {-h / 2, b}};
        else
            pts = {{-h / 2, 0}, {h / 2, 0}, {h / 2, b}, {h / 2 - t, b}, {h / 2 - t, t}, {-h / 2, t}};
    } else {
        const float w = record.width, h = record.height;
        pts = {{-w / 2, 0}, {w / 2, 0}, {w / 2, h}, {-w / 2, h}};
    }
    MultiLine profile;
    for (auto [x, y] : pts)
        profile.addPoint(VORN::Vector3(x, y, 0));
    profile.closeCurrentLine(true);
    MultiLine path;
    // The path is centred on the origin, so position is the middle of the length: 0.2 runs from
    // -0.1 to 0.1.
    path.addPoint(VORN::Vector3(-record.length / 2, 0, 0));
    path.addPoint(VORN::Vector3(record.length / 2, 0, 0));
    path.closeCurrentLine(false);
    record.mesh = std::shared_ptr<MoveableMesh>(buildExtrudedMesh(&profile, path, 3, true, 24));
    // Placement is baked into the vertices, which is why a new orientation makes the record stale.
    // The bounds are computed afterwards because they depend on the moved points.
    for (auto& p : *record.mesh->positions)
        p = record.orientation * p + record.position;
    record.mesh->computeBounds();
    return record.mesh;
}

void ConsolidatePlateBatch::updateRenderData()
{
    if (!dirtyFlags[2])
        return;
    dirtyFlags[2] = 0;
    if (!mesh)
        mesh = std::make_shared<MoveableMesh>();
    mesh->clear();
    bool any = false;
    for (auto& r : collectLiveRecords()) {
        mesh->append(*buildConsolidateData(*r));
        any = true;
    }
    if (any)
        mesh->updatePolygonNormals();
}

void ConsolidatePlateBatch::updateCollisionData()
{
    if (!dirtyFlags[0] || isRemoved()) {
        dirtyFlags[0] = 0;
        return;
    }
    dirtyFlags[0] = 0;
    // The merge has a dirty flag of its own, so whichever collision update runs first does the
    // work and the other reuses the mesh.
    updateRenderData();
    attachToScene();
    if (mesh)
        setCollisionMesh(mesh->bounds, mesh->positions, mesh->edges, nullptr);
}

void ConsolidatePlateBatch::updateCollisionDataEx()
{
    if (!dirtyFlags[1] || isRemoved()) {
        dirtyFlags[1] = 0;
        return;
    }
    dirtyFlags[1] = 0;
    updateRenderData();
    attachToScene();
    if (mesh)
        setCollisionMeshEx(mesh->bounds, mesh->positions, mesh->polygonNormals, mesh->triangles,
                           mesh->trianglePolygons);
}

namespace {

uint32_t hashValues(const std::vector<uint32_t>& values)
{
    constexpr uint32_t seed = 982448743u;
    uint32_t k = 0;
    for (uint32_t v : values) {
        uint32_t e = 0;
        VORN::MurmurHash3_x86_32(&v, 4, seed, &e);
        const uint32_t pair[2] = {k, e};
        VORN::MurmurHash3_x86_32(pair, 8, seed, &k);
    }
    return k;
}

int64_t millimetres(float metres)
{
    // Rounds to the nearest whole number: 0.2 and 0.2003 both give 200, while 0.2006 gives 201.
    return int64_t(std::llround(double(metres * 1000.0f)));
}

// Members are grouped by their exact values; the hash of those values only orders the groups
// (ties between different values that share a hash by first appearance), so two different
// members never end up in one group because their hashes collide.
ConsolidateGroups groupBy(const std::vector<std::shared_ptr<ConsolidateData>>& records, bool allSizes)
{
    using Values = std::vector<uint32_t>;
    std::map<std::tuple<int32_t, size_t>, std::vector<std::shared_ptr<ConsolidateData>>> ordered;
    std::map<Values, std::tuple<int32_t, size_t>> slots;
    for (const auto& r : records) {
        Values values{uint32_t(r->sectionIndex), uint32_t(millimetres(r->length))};
        if (allSizes) {
            values.push_back(uint32_t(millimetres(r->width)));
            values.push_back(uint32_t(millimetres(r->height)));
        }
        auto it = slots.find(values);
        // The slot number is the count of distinct value sets seen before, so the first gets 0 and
        // the next 1. As the second part of the key it keeps sets with equal hashes apart.
        if (it == slots.end())
            it = slots.emplace(values, std::make_tuple(int32_t(hashValues(values)), slots.size())).first;
        ordered[it->second].push_back(r);
    }
    ConsolidateGroups out;
    for (auto& [key, group] : ordered)
        out.push_back(std::move(group));
    return out;
}

}  // namespace

ConsolidateGroups groupConsolidateData(const std::vector<std::shared_ptr<ConsolidateData>>& records)
{
    return groupBy(records, true);
}

ConsolidateGroups groupConsolidateDataByLength(const std::vector<std::shared_ptr<ConsolidateData>>& records)
{
    return groupBy(records, false);
}

}  // namespace zel
