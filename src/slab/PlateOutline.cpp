// The slab region's own outline (shown while it has no panels), its height in the floor, the
// area its panels leave uncovered and whether a ring property is in use.
#include <cmath>

#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData_Ring.h"
#include "recognition/SearchResult.h"
#include "render/SceneNodePool.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr uint32_t kBeamFlag = 0x200;
constexpr int32_t kBeamResult = 3;
constexpr int32_t kOpeningResult = 5;
constexpr int kRenderData = 2;

// Twice the signed area of a plan loop (x, z), by the shoelace formula.
double doubleAreaXZ(const std::vector<std::pair<double, double>>& loop)
{
    double sum = 0;
    const size_t n = loop.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& a = loop[i];
        const auto& b = loop[(i + 1) % n];
        sum += a.first * b.second - b.first * a.second;
    }
    return sum;
}

// Plan area (x, z) of a closed loop with its arc edges expanded.
double planArea(SingleLine& loop)
{
    if (!loop.closed)
        return 0.0;
    loop.buildArcCaches();
    std::vector<std::pair<double, double>> points;
    for (size_t i = 0; i < loop.vertices.size(); ++i) {
        if (loop.vertices[i].arcValue != 0)
            for (const Vector3& p : loop.getArcPoints(int(i), 24))
                points.emplace_back(p.x, p.z);
        points.emplace_back(loop.vertices[i].x, loop.vertices[i].z);
    }
    return 0.5 * std::fabs(doubleAreaXZ(points));
}

}  // namespace

void Plate::updateRenderData()
{
    if (!dirtyFlags[kRenderData])
        return;
    if (splitData && !splitData->source.lock())
        if (const auto own = searchResult.lock())
            splitData->source = own;
    const std::shared_ptr<SearchResult> reference = searchResult.lock();
    bool bare = outline->lines.empty() && reference && panels().empty();
    if (bare)
        for (const auto& child : getChildren())
            if (child && child->getTypeFlag() == kReverseModelTypeFlag && !child->isRemoved())
                bare = false;
    if (bare) {
        // A region shown by its own outline is not split. Leaving panel mode first (it empties
        // the outline) lets this update build the outline for good.
        setDetailFlag(0);
        if (!splitData)
            splitData = std::make_shared<plateSplitData>(reference);
        const auto s = effectivePlateSetting();
        Vector3 p = splitData->origin;
        p.y -= s->panelThickness + s->toppingThickness;
        setPosition(p, false, false);
        setOrientation(splitData->toWorld, false);
        const VORN::Quaternion inverse = splitData->toWorld.Inverse();
        // The reference's points are copied, never edited here: drawing tasks read the record.
        const auto addLoop = [&](const VORN::FastArray<Vector3>& points) {
            if (points.empty())
                return;
            {
                std::lock_guard<VORN::LightweightMutex> guard(lock);
                SingleLine loop;
                for (const Vector3& q : points) {
                    Vector3 local = inverse * (q - p);
                    local.y = 0;
                    loop.vertices.push_back(SingleLine::Vertex(local, 0));
                }
                loop.closed = true;
                outline->lines.push_back(std::move(loop));
                outline->currentLine = -1;
            }
            outline->notifyListeners();
        };
        addLoop(reference->outline());
        for (const auto& weak : reference->holes)
            if (const auto linked = weak.lock(); linked && linked->kind == kOpeningResult)
                addLoop(linked->outline());
        setThickness(std::fabs(p.y));
        markRenderDataDirty();
        // The object the reference shows is as a rule this region; another one is only touched
        // on the application thread (a regeneration task writes its own object only).
        if (reference->modelObject && reference->modelObject != this && onApplicationThread())
            reference->modelObject->setDetailFlag(0);
    }
    setPosition(updateElevation(), false, false);
    if (rebuildMeshFromOutlines() && mesh)
        mesh->updatePolygonNormals();
}

Vector3 Plate::updateElevation()
{
    const auto s = effectivePlateSetting();
    float y = -100.0f;
    if (s->bentBar16)
        if (const auto reference = searchResult.lock())
            for (const auto& weak : reference->connections) {
                const auto linked = weak.lock();
                if (!linked || linked->kind != kBeamResult)
                    continue;
                for (const auto& model : linked->liveModels())
                    if (model->getTypeFlag() == kBeamFlag)
                        y = y == -100.0f ? model->getPosition().y : std::max(y, model->getPosition().y);
            }
    if (std::fabs(y + 100.0f) <= 0.001f) {
        const float origin = splitData ? splitData->origin.y : 0.0f;
        y = origin - (s->panelThickness + s->toppingThickness);
    }
    Vector3 position = getPosition();
    if (std::fabs(position.y - y) > 0.001f) {
        position.y = y;
        setPosition(position, false, false);
        markRenderDataDirty();
    }
    return position;
}

float Plate::uncoveredArea() const
{
    if (!splitIntoPanels)
        return 0.0f;
    const std::shared_ptr<SearchResult> reference = searchResult.lock();
    if (!reference)
        return 0.0f;
    // A copy of the reference outline: the shared record (and its display offset) stays as it
    // is, since drawing tasks read it.
    std::vector<std::pair<double, double>> loop;
    for (const Vector3& q : reference->outline()) {
        const double x = std::fabs(q.x) < 1e-5f ? 0.0 : double(q.x);
        const double z = std::fabs(q.z) < 1e-5f ? 0.0 : double(q.z);
        loop.emplace_back(x, z);
    }
    double area = loop.size() < 3 ? 0.0 : 0.5 * std::fabs(doubleAreaXZ(loop));
    for (subPlate* panel : panels()) {
        SingleLine outer;
        {
            std::lock_guard<VORN::LightweightMutex> guard(panel->lock);
            const MultiLine& shape = panel->activeOutline();
            if (shape.lines.empty())
                continue;
            outer = shape.lines.front();
        }
        area -= planArea(outer);
    }
    return float(area);
}

bool Plate::usesRingProperty(const std::string& name) const
{
    if (effectivePlateSetting()->handRingTypeName == name)
        return true;
    for (subPlate* panel : panels())
        for (const RebarBatch* group : {panel->liftingBars, panel->liftPointBars}) {
            if (!group)
                continue;
            const auto rings = group->copyRingRebarList();
            if (rings.empty())
                continue;
            const auto* ring = dynamic_cast<const RebarData_Ring*>(rings.front().get());
            if (ring && ring->ringName == name)
                return true;
        }
    return false;
}

}  // namespace zel
