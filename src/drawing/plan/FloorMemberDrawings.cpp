/*
 * Draws a floor's members into its plan in two phases. prepareMemberDrawings must run first: it
 * builds the beam snapshots and fills in missing wall data. drawMemberDrawings then walks the
 * floor and makes a work item for each member to be drawn, run as a child task or at once. Items
 * for walls, flights, columns and panels hold plain pointers to them, so the floor must outlive
 * the tasks. In hidden-line mode beams, columns and panels also pass the arrays of a body mesh,
 * which the item keeps alive.
 */
#include "drawing/plan/FloorMemberDrawings.h"

#include <mutex>
#include <vector>

#include "beam/Beam2.h"
#include "beam/BeamSheetSnapshot.h"
#include "column/Column2.h"
#include "drawing/beam/BeamSheetDriver.h"
#include "drawing/column/ColumnPlanBars.h"
#include "drawing/slab/SlabPlanViews.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "runtime/ThreadTaskBase.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector3;

namespace {

// These bits choose the kinds of member and can be combined: 0x14000000 asks for beams and walls.
// The preparation also needs one of the bits that planDrawsMembers tests, otherwise it makes no
// snapshots and the beams are skipped later.
constexpr uint64_t kPlanPanels = 0x2000000;
constexpr uint64_t kPlanBeams = 0x4000000;
constexpr uint64_t kPlanColumns = 0x8000000;
constexpr uint64_t kPlanWalls = 0x10000000;
constexpr uint64_t kPlanStairs = 0x20000000;

constexpr int kSegmentsPerCircle = 24;

Matrix4 objectWorldMatrix(const BaseObject& object)
{
    Vector3 position = Vector3::ZERO, scale(1, 1, 1);
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    object.worldTransform(position, orientation, scale);
    Matrix4 m;
    m.makeTransform(position, scale, orientation);
    return m;
}

float worldRotationAngle(const BaseObject& object)
{
    Vector3 position = Vector3::ZERO, scale(1, 1, 1);
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    object.worldTransform(position, orientation, scale);
    VORN::Radian angle;
    Vector3 axis;
    orientation.ToAngleAxis(angle, axis);
    const float value = angle.valueRadians();
    // An angle that is not finite must not reach the drawing, so it counts as no rotation.
    return std::isfinite(value) ? value : 0.0f;
}

// The arrays of a body mesh, or none.
std::pair<const Vector3Array*, const IndexArray*> meshArrays(const std::shared_ptr<MoveableMesh>& mesh)
{
    // Gives both arrays or neither, so callers need not handle points without indices. The
    // pointers are borrowed: whoever uses them must hold the mesh.
    if (!mesh || !mesh->positions || !mesh->triangles)
        return {nullptr, nullptr};
    return {mesh->positions.get(), mesh->triangles.get()};
}

// Runs the work as a child task of the task, or at once without one.
void runOrAdd(ThreadTaskBase* task, TaskWork work)
{
    // With a task the work is only queued here and runs later, so it must own or outlive what it
    // uses. Without one it has finished when this returns, and its result is dropped.
    if (task)
        task->addChildTask(std::move(work));
    else
        work(nullptr);
}

}  // namespace

// ---- preparation -----------------------------------------------------------------------------------

void prepareMemberDrawings(FloorLayer& floor, uint64_t options, FloorMemberInputs& into)
{
    if (!planDrawsMembers(options))
        return;
    // Only beams with the flag that drawMemberDrawings tests get a snapshot. One already in the
    // map is kept, so a repeated call does not build it again.
    if (options & kPlanBeams) {
        BeamSnapshotOptions snapshotOptions;
        snapshotOptions.drawing = true;
        for (Beam2* beam : floor.childrenOfType<Beam2>())
            if (beam->layerColours && !into.beams.count(beam))
                into.beams.emplace(beam, std::make_shared<const BeamSheetSnapshot>(
                                             buildBeamSheetSnapshot(*beam, snapshotOptions)));
    }
    // The geometry drawing of a wall (hidden-line mode) reads its drawing data: made here, so
    // that the drawing tasks only read and never overlap the wall's own sheet preparing them.
    if ((options & kPlanWalls) && (options & kPlanHiddenLines))
        for (Wall_prefab3D* wall : floor.childrenOfType<Wall_prefab3D>()) {
            // The lock covers both the test and the collecting; otherwise two threads could each
            // find the mesh missing and prepare the same wall at once.
            std::unique_lock lock(wall->drawingLock);
            if (!wall->statistics.combinedMesh)
                wall->collectRebarStatistics(false);
        }
}

// ---- panel jobs -----------------------------------------------------------------------------------

void PanelDrawJob::reset()
{
    document.reset();
    panel = nullptr;
    matrix = Matrix4::IDENTITY;
    options = 0;
    vertices = nullptr;
    indices = nullptr;
    bodyMesh.reset();
}

void PanelDrawJob::fill(const std::shared_ptr<DXF_IO>& doc, const subPlate* p, const Matrix4& m, uint64_t o,
                        const Vector3Array* v, const IndexArray* i, const std::shared_ptr<MoveableMesh>& mesh)
{
    document = doc;
    panel = p;
    matrix = m;
    options = o;
    vertices = v;
    indices = i;
    bodyMesh = mesh;
}

// Drops the two shared owners but leaves the array pointers as they are. These may now point to
// freed memory; a later run does no harm because it stops at the empty document.
void PanelDrawJob::release()
{
    document.reset();
    bodyMesh.reset();
}

int PanelDrawJob::run() const
{
    if (!document || !panel)
        return 0;
    panel->drawBarGroupViews(*document, matrix, Vector3::ZERO, (options & kPlanMemberTrusses) != 0,
                             (options & kPlanMemberBars) != 0, nullptr, nullptr, vertices, indices);
    return 0;
}

std::shared_ptr<MoveableMesh> panelHiddenLineBody(const subPlate& panel, bool drawRebarInHole)
{
    MultiLine outline;
    {
        // Locking changes the mutex, hence the cast on a const panel. The outline is copied under
        // the lock, so lines can be erased below without touching the panel.
        auto& self = const_cast<subPlate&>(panel);
        std::lock_guard<VORN::LightweightMutex> guard(self.lock);
        outline = panel.activeOutline();
    }
    // Line kind 3 marks a cable box; kinds 1, 2 and 4 are the other openings.
    bool cableBoxes = false, openings = false;
    for (const SingleLine& line : panel.baseOutline.lines) {
        cableBoxes = cableBoxes || line.kind == 3;
        openings = openings || line.kind == 1 || line.kind == 2 || line.kind == 4;
    }
    const std::shared_ptr<plateSetting> setting = panel.effectivePlateSetting();
    const bool chamfered = setting && (setting->chamferTop || setting->chamferBottom);
    // The panel's own mesh serves unless something must be left out of it. With a kind 1 opening
    // alone and no chamfer, drawRebarInHole gives null; without that option the body is rebuilt
    // with the opening closed, so it can hide bars there as well.
    if (!cableBoxes && !chamfered && !(openings && !drawRebarInHole))
        return nullptr;
    erase_if(outline.lines, [&](const SingleLine& line) {
        return line.kind == 3 || (!drawRebarInHole && (line.kind == 1 || line.kind == 2 || line.kind == 4));
    });
    // With no line left there is nothing to extrude, and the caller falls back on the panel's own
    // mesh.
    if (outline.lines.empty())
        return nullptr;
    // A straight path along y from 0 to the panel's thickness, so the rebuilt body has no
    // chamfers.
    MultiLine path;
    path.addPoint(Vector3(0, 0, 0));
    path.addPoint(Vector3(0, panel.getThickness(), 0));
    return std::shared_ptr<MoveableMesh>(buildExtrudedMesh(&outline, path, 3, true, kSegmentsPerCircle));
}

// ---- the member drawings ----------------------------------------------------------------------------

int drawMemberDrawings(ThreadTaskBase* task, const std::shared_ptr<DXF_IO>& document, const FloorLayer& floor,
                       const Matrix4& view, uint64_t options, const std::shared_ptr<const FloorMemberInputs>& inputs)
{
    // Leaves before any child task is added or submitted.
    if (!document || !document->hasDrawing())
        return 0;
    const bool hidden = options & kPlanHiddenLines;

    // 1. Walls, whatever their detail flag.
    if (options & kPlanWalls)
        for (Wall_prefab3D* wall : floor.childrenOfType<Wall_prefab3D>()) {
            // The hidden-line drawing reads the data made by prepareMemberDrawings. Both variants
            // capture the document by shared pointer, which keeps it alive until the task has run.
            if (hidden)
                runOrAdd(task, [wall, document, view](ThreadTaskBase* t) {
                    return wall->drawGeometryInFloorDrawing(t, document, Vector3::ZERO, view);
                });
            else
                runOrAdd(task, [wall, document, view](ThreadTaskBase* t) {
                    return wall->drawBarsInFloorDrawing(t, document, view, Vector3::ZERO, false, nullptr, nullptr, 1);
                });
        }

    // 2. Stair flights, not in hidden-line mode.
    if ((options & kPlanStairs) && !hidden)
        for (Stair* stair : floor.childrenOfType<Stair>())
            for (subStairStair* flight : stair->collectFlights(false))
                runOrAdd(task, [flight, document, view](ThreadTaskBase* t) {
                    return flight->drawBarsInPlan(t, *document, view, Vector3::ZERO, false, nullptr, nullptr);
                });

    // 3. Beams with their detail flag, from the snapshots taken on the application thread.
    if ((options & kPlanBeams) && inputs)
        for (Beam2* beam : floor.childrenOfType<Beam2>()) {
            if (!beam->layerColours)
                continue;
            // A beam whose flag was set after the preparation has no snapshot and is passed over;
            // building one here would break the rule that only the application thread makes them.
            const auto found = inputs->beams.find(beam);
            if (found == inputs->beams.end() || !found->second)
                continue;
            // The separate body mesh is preferred to the general one. Outside hidden-line mode the
            // body is null, so meshArrays yields no arrays and nothing hides the bars.
            std::shared_ptr<MoveableMesh> body = hidden ? (beam->bodyMesh ? beam->bodyMesh : beam->mesh) : nullptr;
            const bool plates = options & kPlanBeamPlates;
            // Snapshot and body are captured as shared pointers, so the arrays taken from the body
            // stay valid however late the task runs.
            runOrAdd(task, [snapshot = found->second, body, plates, document, view](ThreadTaskBase*) {
                const auto [points, indices] = meshArrays(body);
                drawInPlan(*snapshot, plates, *document, view, Vector3::ZERO, points, indices);
                return 0;
            });
        }

    // 4. Columns with their detail flag.
    if (options & kPlanColumns)
        for (Column2* column : floor.childrenOfType<Column2>()) {
            if (!column->layerColours)
                continue;
            // Held by the work item for the same reason as a beam's body, while the column itself
            // is only pointed to.
            std::shared_ptr<MoveableMesh> body = hidden ? column->mesh : nullptr;
            runOrAdd(task, [column, body, document, view](ThreadTaskBase* t) {
                const auto [points, indices] = meshArrays(body);
                return drawPlanBarsOccluded(t, document, *column, view, Vector3::ZERO, false, points, indices);
            });
        }

    // 5. Slab panels of detailed regions, with their lifting points.
    if (options & kPlanPanels) {
        // Without export options bars count as not drawn in holes, which makes panelHiddenLineBody
        // close the openings.
        const bool drawRebarInHole = document->exportOptions && document->exportOptions->drawRebarInHole;
        for (Plate* plate : floor.childrenOfType<Plate>()) {
            if (!plate->layerColours)
                continue;
            for (subPlate* panel : plate->panels()) {
                // The right-hand matrix acts first: panel frame to world, then world to plan.
                const Matrix4 m = view * objectWorldMatrix(*panel);
                std::shared_ptr<MoveableMesh> body;
                if (hidden) {
                    // A null result means that the panel's own mesh will do; if that is missing
                    // too, the bars are drawn with nothing in front.
                    body = panelHiddenLineBody(*panel, drawRebarInHole);
                    if (!body)
                        body = panel->mesh;
                }
                // Taken now but used when the job runs, which is why the job is also given the
                // body that owns the arrays.
                const auto [points, indices] = meshArrays(body);
                auto job = std::make_shared<PanelDrawJob>();
                job->fill(document, panel, m, options, points, indices, body);
                // The job is released right after its run, so document and body are let go then,
                // not when the task object is destroyed.
                runOrAdd(task, [job](ThreadTaskBase*) {
                    const int result = job->run();
                    job->release();
                    return result;
                });
                // Lifting points belong to the truss option. Their symbols are drawn directly in
                // this loop, not as child tasks.
                if (!(options & kPlanMemberTrusses))
                    continue;
                std::vector<BaseObject*> linked;
                panel->trussLines(linked);
                const float angle = worldRotationAngle(*panel);
                for (BaseObject* point : linked) {
                    // The point's position is in the panel's frame, so the panel's matrix takes it
                    // to the plan; the angle is the panel's and is the same for all its points.
                    Vector3 at = m.transformAffine(point->getPosition());
                    drawLiftingPointSymbol(*document, at, "PC-吊点", 0, angle);
                }
            }
        }
    }

    // Submitted once, after every child has been added. Without a task the work has already run
    // inside runOrAdd.
    if (task)
        task->submitChildren(true);
    return 0;
}

}  // namespace zel
