// The program's single scene query service: two scene trees of pick meshes, one answering
// queries while a worker rebuilds the other from the displayed objects and text batches, culls
// it against the camera and publishes it. On top of it: hover and click picking, segment
// picking, box selection, point capture with its markers and tracking points, and the slow
// refresh of every visible object.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "model/CollisionObjectContainer3.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Ray.h"
#include "vorn/core/Singleton.h"
#include "vorn/core/Vector3.h"

namespace VORN {
class Camera;
}

namespace zel {

class BaseObject;
class Shape3D;
class TextBatch;
struct ControlPointItem;

// Visibility mask of the active viewport, copied by every update; a mesh is found only when
// its queryMask shares a bit with it. Application thread.
inline uint32_t pickQueryMask = 0xFFFFFFFFu;

// ---- point capture switches ----
// Which points the cursor snaps to: 0x1 end, 0x2 mid, 0x4 closest, 0x8 intersection, 0x10 foot,
// 0x20 intersections in the view plane, 0x40 faces as well, 0x100/0x200 extensions and tracking,
// 0x400 capture on, 0x800 ortho (0x1000 to the view axes), 0x800000 ortho held off by a command.
// Application thread.
inline uint32_t captureMask = 11;

class CollisionManager3 : public VORN::Singleton<CollisionManager3> {
public:
    // What the main window's active viewport gives the update.
    struct ViewportState {
        const VORN::Camera* camera = nullptr;  // its frustum planes are copied for the cull
        uint32_t visibilityMask = 0xFFFFFFFFu;
    };

    // A candidate primitive of a point capture.
    struct PointCaptureData {
        VORN::Vector3 points[3] = {VORN::Vector3::ZERO, VORN::Vector3::ZERO, VORN::Vector3::ZERO};
        VORN::Vector3 viewPoints[3] = {VORN::Vector3::ZERO, VORN::Vector3::ZERO, VORN::Vector3::ZERO};
        int32_t pointCount = 2;  // 2 an edge, 3 a triangle
        float rayDistance = 0.0f;
        float squaredLength = 0.0f;
        int32_t trackingKind = 0;  // 0 model edge, 0x100 backwards from a start, 0x200 forwards
    };

    // The result of a capture; also the base point and each tracking point.
    struct CaptureRecord {
        VORN::Vector3 point = VORN::Vector3::ZERO;
        VORN::Vector3 unconstrainedPoint = VORN::Vector3::ZERO;
        std::vector<std::shared_ptr<PointCaptureData>> primitives;
        int32_t kind = 0;
        int32_t secondKind = 0;
        float time = 0.0f;
        bool active = false;
    };

    CollisionManager3();
    virtual ~CollisionManager3();
    CollisionManager3(const CollisionManager3&) = delete;
    CollisionManager3& operator=(const CollisionManager3&) = delete;

    // ---- scene trees and the per-frame update (application thread) ---------------------------

    // Once per frame with the active viewport and the frame time in seconds: refresh slice,
    // rebuild schedule, tracking dwell. Returns at once while a rebuild holds the trees or the
    // manager is suspended.
    void update(const ViewportState& viewport, float dt);

    // The tree queries use; read once at the start of a query.
    const CollisionObjectContainer3& currentSceneTree() const;
    CollisionObjectList& currentObjectList();

    // The rebuild job: builds the back tree over meshes gathered on the application thread
    // (CollisionObjectContainer3::gatherMeshes), culls it to frustumPlanes and publishes it. The
    // caller holds `busy` (the update takes it when it queues the job); the job releases it.
    void rebuildSceneTree(std::vector<std::shared_ptr<CollisionData3>> meshes, std::vector<CollisionEntry> entries);

    // Brings the tree queries use up to date with every change made before the call and with the
    // viewport's present view: when the scene asked for a redraw since the gather of the tree
    // that answers now, a text batch rebuilt its pick mesh, or the view moved, the meshes are
    // gathered and the tree is rebuilt here, on the application thread, without waiting for a
    // queued or running job (whose older tree is then never published). Called before the picks
    // a press or click makes, so that what they find never depends on how fast the worker is.
    // True when it rebuilt. Does nothing while the manager is suspended.
    bool bringSceneTreeUpToDate(const ViewportState& viewport);

    // Stops rebuilds and waits for a queued or running one; queries keep answering.
    void suspend();
    void resume();
    // Suspends, then drops both trees, the refresh lists, the markers and the guide line
    // (shutdown, scene rebuilt).
    void tearDownScene();

    // ---- queries (application thread) ---------------------------------------------------------

    // Ray query on the current tree, hits sorted by their nearest primitive.
    void pickObjects(CollisionHitList& hits, const VORN::Ray& ray, bool preferTriangles, float tolerance,
                     bool snappableOnly);
    // The snappable segment under the cursor with its world end points (the first two corners
    // when a triangle was hit); shown through the guide line. False and meshOut null when none.
    bool pickSegment(const VORN::Ray& ray, VORN::Vector3& pointA, VORN::Vector3& pointB,
                     std::shared_ptr<CollisionData3>& meshOut, float tolerance);
    void showPickedSegment(bool show, const VORN::Vector3& a, const VORN::Vector3& b);

    // ---- point capture, markers and tracking points -------------------------------------------
    // (defined with the capture code, CollisionManager3Capture.cpp)

    bool capturePoint(const VORN::Ray& ray, float tolerance, VORN::Vector3& pointOut);
    // Where the ray meets the work plane of a capture that finds nothing near: the plane through
    // the base point, else at workPlaneHeight, facing the view as the capture's plane does. A
    // ray along the plane or running away from it gives the foot of its start on the plane, so
    // the point is always finite and follows the cursor.
    VORN::Vector3 workPlanePoint(const VORN::Ray& ray) const;
    // The work plane runs through this point: the base point, else (0, workPlaneHeight, 0).
    VORN::Vector3 workPlaneThrough() const;
    void setCapturePoint(const VORN::Vector3& p);
    void resetCapture();
    void clearHighlights();
    void updateCaptureMarkers();
    void showCaptureResult(const CaptureRecord& result);
    // Step of the per-frame update that acquires or releases the hovered tracking point.
    void trackingDwellStep();

    // ---- state --------------------------------------------------------------------------------

    VORN::Plane frustumPlanes[6];
    std::shared_ptr<Shape3D> guideLines;
    ControlPointItem* captureMarker = nullptr;
    ControlPointItem* orthoMarker = nullptr;
    std::vector<ControlPointItem*> historyMarkers;
    CollisionObjectContainer3* trees[2] = {nullptr, nullptr};
    CollisionObjectList* objectLists[2] = {nullptr, nullptr};
    // Published by the rebuild job after the back tree is built and culled.
    std::atomic<int32_t> currentTree{0};
    // Held from the moment a rebuild is queued until the job ends; suspenders spin on it.
    std::atomic<uint8_t> busy{0};
    std::atomic<uint8_t> enabled{1};
    // Set when a text batch or bar group rebuilt its pick mesh; the rebuild job clears it.
    std::atomic<uint8_t> rebuildRequested{1};
    // Milliseconds the rebuild job waits before it builds: a slow worker for tests (0 none).
    // Taken from KVTA_SCENE_TREE_DELAY_MS when the manager is made.
    std::atomic<int32_t> rebuildDelayMs{0};
    // Visible objects still to be queued for refresh in this cycle, and the whole cycle's list.
    std::vector<std::shared_ptr<BaseObject>> refreshSlice;
    std::vector<std::shared_ptr<BaseObject>> refreshKeepAlive;
    CaptureRecord currentCapture;
    std::unique_ptr<CaptureRecord> basePoint;
    std::vector<std::unique_ptr<CaptureRecord>> captureHistory;
    float clock = 0.0f;
    float nextRebuildTime = 0.0f;
    float earlyRebuildTime = 0.0f;
    bool dwellPending = false;
    int32_t refreshPerFrame = 0;
    // World height of the current floor's plane (the plan the view shows); points with no base
    // point land on it when nothing is near the cursor. Set by the frame, 0 without floors.
    float workPlaneHeight = 0.0f;

private:
    void queueRefreshSlice(float dt);
    // The redraw requests counted when the last rebuild was queued; valid only when no redraw
    // was pending then (a request made while one is pending is not counted).
    struct GatherMark {
        bool valid = false;
        uint32_t raises = 0;
    } lastGather_;
    void scheduleRebuild();

    // What a tree was gathered from: its place in the order of gathers (0 unknown: built from
    // meshes handed in), the redraw mark at the gather and the planes it was culled to.
    struct GatherStamp {
        uint64_t generation = 0;
        GatherMark mark;
        VORN::Plane planes[6];
    };
    // Builds the back tree over the meshes and publishes it unless a later gather was published
    // meanwhile (any thread; the caller holds `busy`, released here).
    void buildAndPublish(std::vector<std::shared_ptr<CollisionData3>> meshes, std::vector<CollisionEntry> entries,
                         const GatherStamp& stamp);
    // Gathers the pickable objects and visible text batches' meshes (application thread).
    bool gatherScene(std::vector<std::shared_ptr<CollisionData3>>& meshes, std::vector<CollisionEntry>& entries);
    std::atomic<uint64_t> gatherCount_{0};
    // The stamp of the tree that answers now; written when a tree is published.
    std::mutex publishMutex_;
    GatherStamp published_;
};

// Frames in one refresh cycle of about 0.7 s at frame time dt, dt taken as at least 1 ms.
int32_t refreshFramesPerCycle(float dt);

// Deletes every record of a tracking list.
void clearCaptureList(std::vector<std::unique_ptr<CollisionManager3::CaptureRecord>>& list);

}  // namespace zel
