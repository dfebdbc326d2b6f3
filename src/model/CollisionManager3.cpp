#include "model/CollisionManager3.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <thread>

#include "foundation/LineHighlightColours.h"
#include "geometry/MultiLine.h"
#include "model/BaseObject.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "render/RenderManager.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"
#include "vorn/core/Camera.h"
#include "vorn/core/SceneNode.h"

namespace zel {

using VORN::Vector3;

namespace {

void takeBusy(std::atomic<uint8_t>& busy)
{
    while (busy.exchange(1, std::memory_order_acquire) != 0) {
    }
}

void sortHits(CollisionHitList& hits)
{
    std::stable_sort(hits.begin(), hits.end(), [](const CollisionHit& a, const CollisionHit& b) {
        const float da = a.items.empty() ? INFINITY : a.items.front().distance;
        const float db = b.items.empty() ? INFINITY : b.items.front().distance;
        return da < db;
    });
}

// A segment of a hit in the world: a line, or a triangle's first edge.
void hitSegment(const CollisionHit& hit, uint32_t id, Vector3& a, Vector3& b)
{
    Vector3 v[3];
    if (hit.tree && hit.tree->kind == 1)
        fetchTriangle(*hit.snapshot, id, v);
    else
        fetchSegment(*hit.snapshot, id, v);
    a = hit.transform.toWorld(v[0]);
    b = hit.transform.toWorld(v[1]);
}

// The shortest distance between the ray and the segment a-b.
float rayToSegmentDistance(const VORN::Ray& ray, const Vector3& a, const Vector3& b)
{
    const Vector3 o = ray.getOrigin(), d = ray.getDirection().normalisedCopy(), e = b - a;
    const Vector3 w = a - o;
    const float ee = e.dotProduct(e), de = d.dotProduct(e), dw = d.dotProduct(w), ew = e.dotProduct(w);
    const float denominator = ee - de * de;
    // The segment's parameter of the closest points; parallel lines take the segment's start.
    float s = denominator > 1e-12f ? (de * dw - ew) / denominator : 0.0f;
    s = std::clamp(s, 0.0f, 1.0f);
    const Vector3 p = a + e * s;
    const float t = std::max(0.0f, d.dotProduct(p - o));
    return (o + d * t - p).length();
}

}  // namespace

int32_t refreshFramesPerCycle(float dt)
{
    // A zero, negative or NaN frame time would make the division infinite.
    const float step = dt > 0.001f ? dt : 0.001f;
    return static_cast<int32_t>(0.7f / step + 1.0f);
}

CollisionManager3::CollisionManager3()
{
    for (int i = 0; i < 2; ++i) {
        objectLists[i] = new CollisionObjectList();
        trees[i] = new CollisionObjectContainer3(objectLists[i]);
    }
    if (const char* delay = std::getenv("KVTA_SCENE_TREE_DELAY_MS"))
        rebuildDelayMs.store(std::clamp(std::atoi(delay), 0, 600000));
}

CollisionManager3::~CollisionManager3()
{
    suspend();
    for (int i = 0; i < 2; ++i) {
        delete trees[i];
        delete objectLists[i];
        trees[i] = nullptr;
        objectLists[i] = nullptr;
    }
    refreshSlice.clear();
    refreshKeepAlive.clear();
    basePoint.reset();
    clearCaptureList(captureHistory);
    historyMarkers.clear();
    guideLines.reset();
}

const CollisionObjectContainer3& CollisionManager3::currentSceneTree() const
{
    return *trees[currentTree.load(std::memory_order_acquire)];
}

CollisionObjectList& CollisionManager3::currentObjectList()
{
    return *objectLists[currentTree.load(std::memory_order_acquire)];
}

void CollisionManager3::suspend()
{
    enabled.store(0);
    takeBusy(busy);
    busy.store(0, std::memory_order_release);
}

void CollisionManager3::resume()
{
    lastGather_.valid = false;
    enabled.store(1);
}

void CollisionManager3::tearDownScene()
{
    suspend();
    lastGather_.valid = false;
    refreshSlice.clear();
    refreshKeepAlive.clear();
    for (int i = 0; i < 2; ++i) {
        objectLists[i]->items.clear();
        objectLists[i]->visible.clear();
        objectLists[i]->entries.clear();
        trees[i]->clear();
    }
    captureMarker = nullptr;
    orthoMarker = nullptr;
    guideLines.reset();
}

void CollisionManager3::update(const ViewportState& viewport, float dt)
{
    if (busy.load(std::memory_order_acquire) != 0 || enabled.load() == 0)
        return;
    pickQueryMask = viewport.visibilityMask;
    trackingDwellStep();
    queueRefreshSlice(dt);
    if (clock >= nextRebuildTime || (rebuildRequested.load() != 0 && clock >= earlyRebuildTime)) {
        bool sameView = true;
        if (viewport.camera) {
            const VORN::Plane* planes = viewport.camera->getFrustumPlanes();
            for (int i = 0; i < 6; ++i) {
                sameView = sameView && frustumPlanes[i] == planes[i];
                frustumPlanes[i] = planes[i];
            }
        }
        // A still view over a scene that asked for no redraw since the last gather would give
        // the same tree again: the idle frames leave it as it is.
        const bool still = !isRedrawPending();
        const uint32_t raises = redrawRaises();
        if (!(sameView && still && rebuildRequested.load() == 0 && lastGather_.valid && lastGather_.raises == raises)) {
            lastGather_ = {still, raises};
            scheduleRebuild();
        }
        const float e = std::min(dt * 50.0f, 2.0f);
        nextRebuildTime = clock + e;
        earlyRebuildTime = clock + e * 0.5f;
    }
    clock += dt;
}

void CollisionManager3::queueRefreshSlice(float dt)
{
    if (refreshSlice.empty()) {
        for (const auto& mesh : currentObjectList().visible)
            if (auto owner = mesh->owner.lock())
                refreshSlice.push_back(std::move(owner));
        refreshKeepAlive = refreshSlice;
        const int64_t n = static_cast<int64_t>(refreshSlice.size());
        const int64_t frames = refreshFramesPerCycle(dt);
        refreshPerFrame = static_cast<int32_t>(std::min<int64_t>((n + frames - 1) / frames, 100));
    }
    const int64_t n = static_cast<int64_t>(refreshSlice.size());
    const int64_t s = std::max<int64_t>(n - refreshPerFrame - 1, 0);
    for (int64_t i = s; i < n; ++i)
        queueObjectRefresh(refreshSlice[static_cast<size_t>(i)].get());
    refreshSlice.resize(static_cast<size_t>(s));
}

bool CollisionManager3::gatherScene(std::vector<std::shared_ptr<CollisionData3>>& meshes,
                                    std::vector<CollisionEntry>& entries)
{
    try {
        std::vector<std::shared_ptr<TextBatch>> batches;
        if (GUIManager* gui = GUIManager::getSingletonPtr())
            for (auto& batch : gui->batchSnapshot())
                if (batch && batch->visible)
                    batches.push_back(std::move(batch));
        CollisionObjectContainer3::gatherMeshes(BaseObject::collectPickableObjects(), batches, meshes, entries);
        return true;
    } catch (const std::exception&) {
        // Out of memory.
        meshes.clear();
        entries.clear();
        return false;
    }
}

void CollisionManager3::scheduleRebuild()
{
    if (enabled.load() == 0)
        return;
    // The trees are taken now, when the job is queued: a second job cannot be queued behind it
    // and a suspending caller waits for it even before it starts.
    if (busy.exchange(1, std::memory_order_acquire) != 0)
        return;
    // Owners are asked for their pick meshes here, on the application thread that changes
    // them; the job only builds and culls the tree over the copies.
    struct Gathered {
        std::vector<std::shared_ptr<CollisionData3>> meshes;
        std::vector<CollisionEntry> entries;
        GatherStamp stamp;
    };
    std::shared_ptr<Gathered> gathered;
    try {
        gathered = std::make_shared<Gathered>();
    } catch (const std::exception&) {
    }
    if (!gathered || !gatherScene(gathered->meshes, gathered->entries)) {
        // Out of memory: no rebuild this time.
        lastGather_.valid = false;
        busy.store(0, std::memory_order_release);
        return;
    }
    gathered->stamp.generation = ++gatherCount_;
    gathered->stamp.mark = lastGather_;
    std::copy(std::begin(frustumPlanes), std::end(frustumPlanes), gathered->stamp.planes);

    ThreadPool* pool = ThreadPool::getSingletonPtr();
    ThreadTaskBase* group = pool ? pool->createGroupTaskNoPercent(nullptr) : nullptr;
    if (group) {
        // A job the pool drops unrun (the pool stopped) still gives the trees back.
        struct Ticket {
            std::atomic<uint8_t>* busy = nullptr;
            bool ran = false;
            ~Ticket()
            {
                if (!ran)
                    busy->store(0, std::memory_order_release);
            }
        };
        auto ticket = std::make_shared<Ticket>();
        ticket->busy = &busy;
        group->addChildTask([this, gathered, ticket](ThreadTaskBase*) {
            ticket->ran = true;
            // The delay is read again as it runs, so that setting it to 0 ends it.
            const auto start = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(rebuildDelayMs.load()))
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            buildAndPublish(std::move(gathered->meshes), std::move(gathered->entries), gathered->stamp);
            return 0;
        });
        if (group->submitChildren(true))
            return;
    }
    // No worker took it: run the job here.
    buildAndPublish(std::move(gathered->meshes), std::move(gathered->entries), gathered->stamp);
}

void CollisionManager3::rebuildSceneTree(std::vector<std::shared_ptr<CollisionData3>> meshes,
                                         std::vector<CollisionEntry> entries)
{
    GatherStamp stamp;
    stamp.generation = ++gatherCount_;
    std::copy(std::begin(frustumPlanes), std::end(frustumPlanes), stamp.planes);
    buildAndPublish(std::move(meshes), std::move(entries), stamp);
}

void CollisionManager3::buildAndPublish(std::vector<std::shared_ptr<CollisionData3>> meshes,
                                        std::vector<CollisionEntry> entries, const GatherStamp& stamp)
{
    const int32_t back = 1 - currentTree.load(std::memory_order_relaxed);
    bool built = true;
    try {
        trees[back]->rebuild(std::move(meshes), std::move(entries));
        trees[back]->cullToFrustum(stamp.planes);
    } catch (const std::exception&) {
        // Out of memory: keep answering from the current tree, and gather again next time.
        built = false;
        rebuildRequested.store(1);
        trees[back]->clear();
        objectLists[back]->items.clear();
        objectLists[back]->visible.clear();
        objectLists[back]->entries.clear();
    }
    if (built) {
        // A tree brought up to date on the application thread meanwhile came from a later
        // gather: this one is left unpublished.
        std::lock_guard<std::mutex> lock(publishMutex_);
        if (stamp.generation > published_.generation) {
            currentTree.store(back, std::memory_order_release);
            published_ = stamp;
            rebuildRequested.store(0);
        }
    }
    busy.store(0, std::memory_order_release);
}

bool CollisionManager3::bringSceneTreeUpToDate(const ViewportState& viewport)
{
    if (enabled.load() == 0)
        return false;
    GatherStamp now;
    const VORN::Plane* planes = viewport.camera ? viewport.camera->getFrustumPlanes() : frustumPlanes;
    std::copy(planes, planes + 6, now.planes);
    now.mark = {!isRedrawPending(), redrawRaises()};
    {
        std::lock_guard<std::mutex> lock(publishMutex_);
        const bool sameView = std::equal(std::begin(now.planes), std::end(now.planes), std::begin(published_.planes));
        // Unchanged only when nothing asked for a redraw since a gather made while none was
        // pending (a request made while one is pending is not counted).
        if (published_.generation != 0 && published_.mark.valid && now.mark.valid &&
            published_.mark.raises == now.mark.raises && rebuildRequested.load() == 0 && sameView)
            return false;
    }
    // The mask the culls read: a running job reads it too, and only the application thread
    // queues one, so with none held it is safe to set.
    if (busy.load(std::memory_order_acquire) == 0)
        pickQueryMask = viewport.visibilityMask;

    // A fresh list and tree take the place of the current pair once built; a job running
    // meanwhile builds the other pair, and a failure leaves the current one answering.
    std::vector<std::shared_ptr<CollisionData3>> meshes;
    std::vector<CollisionEntry> entries;
    if (!gatherScene(meshes, entries))
        return false;
    now.generation = ++gatherCount_;
    std::unique_ptr<CollisionObjectList> list;
    std::unique_ptr<CollisionObjectContainer3> tree;
    try {
        list = std::make_unique<CollisionObjectList>();
        tree = std::make_unique<CollisionObjectContainer3>(list.get());
        tree->rebuild(std::move(meshes), std::move(entries));
        tree->cullToFrustum(now.planes);
    } catch (const std::exception&) {
        return false;
    }
    std::unique_ptr<CollisionObjectList> oldList;
    std::unique_ptr<CollisionObjectContainer3> oldTree;
    {
        std::lock_guard<std::mutex> lock(publishMutex_);
        // Only the application thread replaces or publishes this pair: a job builds the other.
        const int32_t current = currentTree.load(std::memory_order_relaxed);
        oldTree.reset(trees[current]);
        oldList.reset(objectLists[current]);
        trees[current] = tree.release();
        objectLists[current] = list.release();
        currentTree.store(current, std::memory_order_release);
        published_ = now;
        rebuildRequested.store(0);
    }
    lastGather_ = now.mark;
    return true;
}

void CollisionManager3::pickObjects(CollisionHitList& hits, const VORN::Ray& ray, bool preferTriangles, float tolerance,
                                    bool snappableOnly)
{
    CollisionObjectContainer3::queryRay(currentSceneTree(), ray, hits, tolerance, preferTriangles, snappableOnly);
    sortHits(hits);
}

bool CollisionManager3::pickSegment(const VORN::Ray& ray, Vector3& pointA, Vector3& pointB,
                                    std::shared_ptr<CollisionData3>& meshOut, float tolerance)
{
    CollisionHitList hits;
    pickObjects(hits, ray, false, tolerance, true);
    // Of the segments within the tolerance, the one the pointer lies on (the nearest to the ray)
    // is picked, not the nearest to the eye: where lines lie close together (bars of a panel in
    // a plan view) the nearer line would otherwise take the pick from the line under the
    // pointer. Segments as near as each other go by depth.
    const CollisionHit* best = nullptr;
    float bestDistance = INFINITY;
    for (const CollisionHit& hit : hits) {
        if (!hit.snapshot)
            continue;
        for (const PrimitiveHit& item : hit.items) {
            Vector3 a, b;
            hitSegment(hit, item.id, a, b);
            const float distance = rayToSegmentDistance(ray, a, b);
            if (!best || distance < bestDistance - 1e-4f) {
                best = &hit;
                bestDistance = distance;
                pointA = a;
                pointB = b;
            }
        }
    }
    if (!best) {
        meshOut = nullptr;
        showPickedSegment(false, Vector3::ZERO, Vector3::ZERO);
        return false;
    }
    meshOut = best->mesh;
    showPickedSegment(true, pointA, pointB);
    return true;
}

void CollisionManager3::showPickedSegment(bool show, const Vector3& a, const Vector3& b)
{
    if (show) {
        if (!guideLines) {
            guideLines = makeObject<Shape3D>();
            guideLines->collisionEnabled = 0;
            guideLines->addColourFlags(0x1, true);
        }
        Shape3D& line = *guideLines;
        line.setCustomColour(lineHighlightColours[0]);
        line.setSecondCustomColour(lineHighlightColours[1]);
        if ((line.lineStyle & 0xF) != 8) {
            line.lineStyle = (line.lineStyle & ~0xF) | 8;
            line.applyColourClassRenderQueue();
        }
        if ((line.lineStyle & 0xF0) != 0) {
            line.lineStyle &= ~0xF0;
            line.updateMaterials();
        }
        MultiLine& out = *line.outline;
        out.clear();
        out.addPoint(a);
        out.addPoint(b);
        out.notifyListeners();
        queueObjectRefresh(&line);
    }
    if (guideLines)
        guideLines->setVisible(show);
}

}  // namespace zel
