/*
 * Edits beam outlines in plan from a stored reference and records the old state first, so that one
 * click can be undone as a whole. Step 0 fills the reference lines, and for cut and combine also
 * the reference beam; step 1 sends the selected beams through applyOperation to the routine of the
 * current mode. The code relies on the point order of an outline: 0-1 and 3-2 are the long sides
 * running the same way, 0 and 3 form one end, 1 and 2 the other. Each routine makes its geometric
 * tests before it records or changes a beam, so a refused beam keeps its outline.
 */
#include "commands/Command_BeamOperationBase.h"

#include <array>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/Beam2Edits.h"
#include "building/SelectionSet.h"
#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "commands/Command_BeamCut.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/PlaneClassification.h"
#include "geometry/SpatialTests.h"
#include "model/CreateUndo2.h"
#include "model/UndoRecords.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Ray.h"

namespace zel {

namespace {

constexpr uint32_t kBeamOpLinePick = 0x200000;
constexpr uint32_t kBeamOpBoxDrawn = 0x4000;
constexpr uint32_t kBeamOpBeamFlag = 0x200;
constexpr uint32_t kBeamOpShapeFlag = 0x1;

// Plan coordinates put the model's z into the y of the 2D vector.
VORN::Vector2 beamOpPlan(const VORN::Vector3& p) { return VORN::Vector2(p.x, p.z); }

// The height p.y is kept, so an edit in plan does not shift the outline vertically.
void beamOpSetPlan(VORN::Vector3& p, const VORN::Vector2& q)
{
    p.x = q.x;
    p.z = q.y;
}

// The beam made from the record is rebuilt in the next frame.
void beamOpRegenerate(BaseObject* model)
{
    if (!model)
        return;
    model->markRenderDataDirty();
    // The type flag is tested first because the static cast is valid for beams only.
    if (model->getTypeFlag() == kBeamOpBeamFlag)
        static_cast<Beam2*>(model)->markAllStepsDirty();
}

// The camera ray through the mouse; without one, the ray from the camera through the cursor point.
VORN::Ray beamOpPickRay(const CommandHost& host)
{
    VORN::Ray ray;
    if (host.buildPickRay(ray))
        return ray;
    const VORN::Vector3 eye = host.cameraPosition();
    return VORN::Ray(eye, (host.cursorPoint() - eye).normalisedCopy());
}

// The distance from the point to the ray, the foot clamped to the ray's origin.
float beamOpDistanceToRay(const VORN::Ray& ray, const VORN::Vector3& p)
{
    // The dot product is a distance along the ray only while the direction has unit length. For a
    // point behind the origin it is negative and becomes 0, which gives the distance to the origin
    // itself.
    const float t = std::max(0.0f, (p - ray.getOrigin()).dotProduct(ray.getDirection()));
    return (p - ray.getPoint(t)).length();
}

// The sign of the cross product tells the side of the line r0-r1; 0 means exactly on it, with no
// tolerance.
int beamOpSide(const VORN::Vector2& x, const VORN::Vector2& r0, const VORN::Vector2& r1)
{
    const float c = (x - r0).crossProduct(r1 - r0);
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

bool beamOpBoxSelection(const CommandHost& host, std::array<VORN::Plane, 6>& planes)
{
    return host.previousInteractionMode() == kBeamOpBoxDrawn && host.boxSelectionPlanes(planes);
}

// The first record given to an empty group is pushed and becomes the group; later ones are added
// as its children. Null records are skipped, so callers can pass on a factory's result unchecked.
void beamOpAddRecord(UndoBase*& group, UndoBase* record)
{
    if (!record)
        return;
    if (group)
        group->addChild(record);
    else
        group = pushIfAsked(record, true);
}

}  // namespace

// ---- free helpers ---------------------------------------------------------------------------------------

std::vector<std::shared_ptr<SearchResult>> collectSelectedBeamResults(CommandHost* host)
{
    std::vector<std::shared_ptr<SearchResult>> beams;
    SelectionSet* selection = host ? host->selection() : nullptr;
    if (!selection)
        return beams;
    for (const auto& object : selection->objects) {
        SearchResult* result = object ? object->getSearchResult() : nullptr;
        if (result && result->kind == kResultBeam)
            beams.push_back(result->shared_from_this());
    }
    return beams;
}

// Call this before the outline is changed, since the records have to hold the old state. `model`
// comes back null when the result has no live beam, and callers must allow for that.
void recordBeamResultUndo(UndoBase*& group, std::shared_ptr<Beam2>& model, const std::shared_ptr<SearchResult>& beam)
{
    beamOpAddRecord(group, FillValueUndo2::create(beam, &SearchResult::markOutlineChanged, false));
    model.reset();
    if (const auto found = beam->findBeamModel()) {
        model = std::static_pointer_cast<Beam2>(found);
        beamOpAddRecord(group, objectStateRecord(found));
    }
    // The getter's copy of the shared pointer keeps the result alive for as long as the record
    // exists, which the raw pointer in the setter depends on.
    SearchResult* plain = beam.get();
    beamOpAddRecord(group, ModifyUndo2<VORN::FastArray<VORN::Vector3>>::make(
                               [beam] { return beam->outline(); },
                               [plain](const VORN::FastArray<VORN::Vector3>& points) { plain->setOutlinePoints(points); },
                               {}));
}

// ---- Command_BeamOperationBase --------------------------------------------------------------------------

Command_BeamOperationBase::Command_BeamOperationBase()
{
    prompts = {"请选择延长端点的参考线 ：  ", "请选择要延长的梁 ：  "};
}

Command_BeamOperationBase::~Command_BeamOperationBase() = default;

void Command_BeamOperationBase::onInput(const std::string& /*text*/)
{
    CommandHost* host = commandHost();
    // Without a host the phase counts as 0, so the command is cancelled as in any phase other than
    // 1 and 2.
    const int phase = host ? host->workPhase() : 0;
    if (phase == 1 || phase == 2) {
        nextStep();
        return;
    }
    consolePrint("请切换至构件设置或模型编辑使用该命令！", kConsoleHint, kConsoleBlack);
    cancel();
}

void Command_BeamOperationBase::enterSelectionMode()
{
    CommandHost* host = commandHost();
    if (!host)
        return;
    host->setIsolationLock(false);
    if (CommandManager* manager = commandManager())
        manager->busy = false;
    host->setInteractionMode(0);
    host->clearCaptureList();
}

void Command_BeamOperationBase::prepareStep()
{
    CommandHost* host = commandHost();
    if (!host)
        return;
    if (step == 0) {
        host->setInteractionMode(kBeamOpLinePick);
        return;
    }
    enterSelectionMode();
}

void Command_BeamOperationBase::onClick()
{
    CommandHost* host = commandHost();
    if (!host)
        return;
    if (step == 0) {
        VORN::Vector3 a, b, view;
        if (!host->edgeUnderCursor(a, b, view))
            return;
        // The line is lengthened by 1 mm at both ends so that a beam side meeting it right at an
        // end still counts as crossing. A level edge from x = 0 to x = 5 is stored as -0.001 to
        // 5.001.
        const VORN::Vector3 d = (b - a).normalisedCopy();
        referenceLine1[0] = a.x - 0.001f * d.x;
        referenceLine1[1] = a.z - 0.001f * d.z;
        referenceLine1[2] = b.x + 0.001f * d.x;
        referenceLine1[3] = b.z + 0.001f * d.z;
        showReferencePreview();
        nextStep();
        return;
    }
    if (step != 1)
        return;
    const int n = applyOperation();
    std::string text = "已修改 " + std::to_string(n) + " 个梁";
    if (mode == kExtend || mode == kTrim)
        text += " ，请继续选择要修改的梁，或者 ESC 退出";
    consolePrint(text, kConsoleHint, kConsoleBlack);
    // Only a cut moves on after one application. The other modes stay at step 1, so a further
    // click applies the same reference again.
    if (mode == kCut)
        nextStep();
}

void Command_BeamOperationBase::end(bool completed)
{
    Command_Base::end(completed);
    clearReferencePreview();
}

void Command_BeamOperationBase::showReferencePreview()
{
    CommandManager* manager = commandManager();
    if (!manager)
        return;
    manager->ensurePreviewObjects(1);
    manager->showPreviewSegment(VORN::Vector3(referenceLine1[0], 0, referenceLine1[1]),
                                VORN::Vector3(referenceLine1[2], 0, referenceLine1[3]), 0, 8);
    // Cut and combine take a whole beam as reference, so its second long side is shown as well.
    if (mode == kCut || mode == kCombine)
        manager->showPreviewSegment(VORN::Vector3(referenceLine2[0], 0, referenceLine2[1]),
                                    VORN::Vector3(referenceLine2[2], 0, referenceLine2[3]), 1, 8);
}

void Command_BeamOperationBase::clearReferencePreview()
{
    if (CommandManager* manager = commandManager()) {
        manager->hidePreview(0);
        manager->hidePreview(1);
    }
    // The lines hold plain numbers and may stay, but the beam reference must not carry over into
    // the next run.
    referenceBeam.reset();
}

int Command_BeamOperationBase::applyOperation()
{
    CommandHost* host = commandHost();
    const auto beams = collectSelectedBeamResults(host);
    // A null host also ends here, because the collected list is then empty; the code below can use
    // host without a test.
    if (beams.empty())
        return 0;
    // The floor of the first beam supplies the search whose links are rebuilt for the whole
    // selection.
    FloorLayer* floor = beams.front()->ownerFloor;
    const std::shared_ptr<BPCSearch> search = floor ? floor->search : nullptr;
    UndoBase* group = nullptr;
    if (search) {
        search->rebuildLinks();
        beamOpAddRecord(group, FillValueUndo2::create(search, &BPCSearch::rebuildLinks, false));
    }
    // Combining needs exactly one beam and has its own checks and messages, so it leaves before
    // the loop over the beams.
    if (mode == kCombine)
        return combineInto(group);

    int count = 0;
    // Beams that cannot be changed are passed over and not counted; the others share the one undo
    // group.
    for (const auto& beam : beams)
        if (mode == kCut ? cutBeam(*beam, group) : moveBeamEnd(*beam, group))
            ++count;
    host->clearSelection(false);
    if (count > 0 && search) {
        search->rebuildLinks();
        if (host->workPhase() == 1)
            search->markDirty();
    }
    return count;
}

bool Command_BeamOperationBase::moveBeamEnd(SearchResult& beam, UndoBase*& group)
{
    CommandHost* host = commandHost();
    const VORN::FastArray<VORN::Vector3>& outline = beam.outline();
    if (!host || outline.size() < 4)
        return false;
    // The outline's height is relative to its floor, while the pick ray and the box planes are in
    // world space, so the end points are raised before they are compared.
    const float height = beam.ownerFloor ? beam.ownerFloor->getPosition().y : 0.0f;
    VORN::Vector3 a = outline[0], b = outline[1];
    a.y += height;
    b.y += height;
    const VORN::Vector2 r0(referenceLine1[0], referenceLine1[1]);
    const VORN::Vector2 r1(referenceLine1[2], referenceLine1[3]);
    const VORN::Ray ray = beamOpPickRay(*host);
    std::array<VORN::Plane, 6> box;
    const bool boxed = beamOpBoxSelection(*host, box);

    bool moveP0 = true;
    // Trimming removes the part that was clicked. With the line at x = 4, a beam from point 0 at x
    // = 0 to point 1 at x = 10 and a click at x = 9, the click and point 1 are on the same side,
    // so point 1 moves to 4. A click exactly on the line moves point 0.
    if (mode == kTrim) {
        VORN::Vector3 c = ray.getOrigin();
        if (boxed) {
            if (!clipSegmentToPlanes(box.data(), 1, a, b, &c))
                c = ray.getOrigin();
        } else {
            // The click is taken where the pick ray meets the floor's level; if it misses, the
            // ray's origin stands in for it.
            const auto hit = ray.intersects(VORN::Plane(VORN::Vector3(0, 1, 0), -height));
            if (hit.first)
                c = ray.getPoint(hit.second);
        }
        const int sc = beamOpSide(beamOpPlan(c), r0, r1);
        const int sb = beamOpSide(beamOpPlan(b), r0, r1);
        moveP0 = !(sc != 0 && sc == sb);
    } else if (boxed) {
        // Only the half from the middle to point 1 is tested. If the box catches it, that end
        // moves, even when the box also covers the other end; otherwise point 0 moves.
        const VORN::Vector3 m = (a + b) * 0.5f;
        moveP0 = !clipSegmentToPlanes(box.data(), 1, m, b);
    } else {
        // Without a box the end nearer to the pick ray moves, and point 0 wins a tie.
        moveP0 = beamOpDistanceToRay(ray, a) <= beamOpDistanceToRay(ray, b);
    }

    // The moving points and the fixed partners on the same long side.
    const int moving1 = moveP0 ? 0 : 1, fixed1 = moveP0 ? 1 : 0;
    const int moving2 = moveP0 ? 3 : 2, fixed2 = moveP0 ? 2 : 3;
    // A ray runs from the fixed point through the moving one and beyond, so the same code shortens
    // and lengthens. From (0, 0) towards (10, 0), a line at x = 7 gives t = 7 and one at x = 12
    // gives t = 12; t is a distance because dir has unit length.
    const auto hitOf = [&](int fixed, int moving, VORN::Vector2& at) {
        const VORN::Vector2 origin = beamOpPlan(outline[fixed]);
        VORN::Vector2 dir = beamOpPlan(outline[moving]) - origin;
        if (dir.length() <= 0)
            return false;
        dir.normalise();
        const RayHit2D hit = rayHitSegment2D(origin, dir, r0, r1, 1e-5f);
        if (hit.kind != 1)
            return false;
        at = origin + dir * hit.t;
        return true;
    };
    // Each long side gets its own hit, so a slanting line gives a slanting beam end. Both must
    // exist before anything is recorded, or the beam stays as it is.
    VORN::Vector2 h1, h2;
    if (!hitOf(fixed1, moving1, h1) || !hitOf(fixed2, moving2, h2))
        return false;

    const std::shared_ptr<SearchResult> self = beam.shared_from_this();
    std::shared_ptr<Beam2> model;
    recordBeamResultUndo(group, model, self);
    VORN::FastArray<VORN::Vector3> points = outline;
    beamOpSetPlan(points[moving1], h1);
    beamOpSetPlan(points[moving2], h2);
    beam.setOutlinePoints(points);
    beam.markOutlineChanged();
    beamOpRegenerate(model.get());
    return true;
}

bool Command_BeamOperationBase::cutBeam(SearchResult& beam, UndoBase*& group)
{
    // This has to be a copy: the outline is overwritten below, and the second piece still needs
    // the old points 1 and 2.
    const VORN::FastArray<VORN::Vector3> old = beam.outline();
    if (old.size() < 4)
        return false;
    const VORN::Vector2 p0 = beamOpPlan(old[0]), p1 = beamOpPlan(old[1]), p2 = beamOpPlan(old[2]),
                        p3 = beamOpPlan(old[3]);
    const VORN::Vector2 a0(referenceLine1[0], referenceLine1[1]), a1(referenceLine1[2], referenceLine1[3]);
    const VORN::Vector2 b0(referenceLine2[0], referenceLine2[1]), b1(referenceLine2[2], referenceLine2[3]);
    // i1 and i2 lie on the side 0-1, j1 and j2 on the side 3-2; the number tells which reference
    // line made the cut. All four must be single crossings, so a reference that only reaches part
    // of the way across cuts nothing.
    SegmentIntersection2D i1 = segmentIntersection2D(a0, a1, p0, p1);
    SegmentIntersection2D i2 = segmentIntersection2D(b0, b1, p0, p1);
    SegmentIntersection2D j1 = segmentIntersection2D(a0, a1, p3, p2);
    SegmentIntersection2D j2 = segmentIntersection2D(b0, b1, p3, p2);
    if (i1.kind != 1 || i2.kind != 1 || j1.kind != 1 || j2.kind != 1)
        return false;
    // Puts the cut nearer to point 0 first. Both pairs are swapped together so that i1 and j1 stay
    // on the same reference line. For a beam from 0 to 10 with cuts at 6 and 4, the first piece
    // becomes 0 to 4 and the second 6 to 10; the width of the reference beam is left out.
    if ((i1.point - p0).length() > (i2.point - p0).length()) {
        std::swap(i1, i2);
        std::swap(j1, j2);
    }

    const std::shared_ptr<SearchResult> self = beam.shared_from_this();
    std::shared_ptr<Beam2> model;
    recordBeamResultUndo(group, model, self);
    VORN::FastArray<VORN::Vector3> points = old;
    beamOpSetPlan(points[1], i1.point);
    beamOpSetPlan(points[2], j1.point);
    beam.setOutlinePoints(points);
    beam.markOutlineChanged();
    beamOpRegenerate(model.get());

    if (FloorLayer* floor = beam.ownerFloor) {
        // The second piece keeps the point order of the old outline, from the farther cut to the
        // old end. Passing the group puts its creation into the same undo step as the shortened
        // first piece.
        const std::vector<VORN::Vector3> piece = {VORN::Vector3(i2.point.x, old[0].y, i2.point.y), old[1], old[2],
                                                  VORN::Vector3(j2.point.x, old[3].y, j2.point.y)};
        const auto made = floor->addReferenceLines(piece, kResultBeam, false, group);
        if (made.first && made.first->getBeamSettingName() != beam.getBeamSettingName())
            made.first->setBeamSettingName(beam.getBeamSettingName());
        // The new result may have no member, and the old one may have had no live beam to take the
        // flag from.
        if (const auto member = made.second.lock()) {
            if (model)
                member->setDetailFlag(model->layerColours);
            beamOpRegenerate(member.get());
        }
    }
    return true;
}

int Command_BeamOperationBase::combineInto(UndoBase*& group)
{
    CommandHost* host = commandHost();
    const auto beams = collectSelectedBeamResults(host);
    if (beams.size() != 1) {
        consolePrint("请只选择一个梁", kConsoleHint, kConsoleBlack);
        host->clearSelection(false);
        return 0;
    }
    const std::shared_ptr<SearchResult> other = beams.front();
    // The reference is held weakly, so it may have gone since step 0. Choosing the reference beam
    // itself is refused too.
    const std::shared_ptr<SearchResult> base = referenceBeam.lock();
    if (!base || base == other || base->outline().size() < 4 || other->outline().size() < 4) {
        host->clearSelection(false);
        return 0;
    }
    VORN::FastArray<VORN::Vector3> f = other->outline();
    const VORN::FastArray<VORN::Vector3>& q = base->outline();
    const VORN::Vector2 q0 = beamOpPlan(q[0]), q1 = beamOpPlan(q[1]), q2 = beamOpPlan(q[2]), q3 = beamOpPlan(q[3]);
    int first = classifyPointToSegment2D(beamOpPlan(f[0]), q0, q1);
    // The other beam may have its long sides in the opposite order. Swapping 0 with 3 and 1 with 2
    // exchanges the sides but leaves the ends where they are, after which the test is repeated.
    if (first != -2) {
        std::swap(f[0], f[3]);
        std::swap(f[1], f[2]);
        first = classifyPointToSegment2D(beamOpPlan(f[0]), q0, q1);
    }
    const int second = classifyPointToSegment2D(beamOpPlan(f[3]), q3, q2);
    if (first != -2 || second != -2) {
        consolePrint("梁不平行或不等宽，请重新选择", kConsoleHint, kConsoleBlack);
        host->clearSelection(false);
        return 0;
    }
    // The outer end of the other beam becomes the new end of the base. With the base from 0 to 5
    // and the other from 5 to 9, the far point is 9 and lies beyond q1, so q1 moves and the base
    // covers 0 to 9. With the other from -4 to 0, q0 moves to -4 instead.
    const bool p0Farther = (beamOpPlan(f[0]) - q0).length() > (beamOpPlan(f[1]) - q0).length();
    const VORN::Vector2 far1 = beamOpPlan(p0Farther ? f[0] : f[1]);
    const VORN::Vector2 far2 = beamOpPlan(p0Farther ? f[3] : f[2]);
    const bool moveQ0 = (beamOpPlan(f[0]) - q0).length() < (beamOpPlan(f[0]) - q1).length();

    std::shared_ptr<Beam2> model;
    recordBeamResultUndo(group, model, base);
    VORN::FastArray<VORN::Vector3> points = q;
    beamOpSetPlan(points[moveQ0 ? 0 : 1], far1);
    beamOpSetPlan(points[moveQ0 ? 3 : 2], far2);
    base->setOutlinePoints(points);
    base->markOutlineChanged();
    beamOpRegenerate(model.get());

    // The base now covers the other beam's length, so the first live beam or shape of the other is
    // marked removed. The record holds both directions, the first function bringing the model back
    // and the second removing it again.
    for (const auto& object : other->liveModels()) {
        const uint32_t flag = object->getTypeFlag();
        if (flag != kBeamOpBeamFlag && flag != kBeamOpShapeFlag)
            continue;
        BaseObject* plain = object.get();
        beamOpAddRecord(group, CreateUndo2::make(
                                   object, [plain] { plain->setRemoved(false, true, false); },
                                   [plain] { plain->setRemoved(true, true, false); }));
        object->setRemoved(true, true, false);
        break;
    }
    host->clearSelection(false);
    return 1;
}

// ---- Command_BeamCut ----------------------------------------------------------------------------------------

Command_BeamCut::Command_BeamCut()
{
    keyword = "CutBeam";
    title = "梁分段";
    prompts = {"请选择参考梁（在该梁处打断） ：  ", "请选择要分段的梁 ：  "};
    mode = kCut;
}

void Command_BeamCut::onClick()
{
    if (step != 0) {
        Command_BeamOperationBase::onClick();
        return;
    }
    CommandHost* host = commandHost();
    const auto beams = collectSelectedBeamResults(host);
    // A null host gives an empty list and stops here too. The step does not change, so the user
    // can simply select again.
    if (beams.size() != 1 || beams.front()->outline().size() < 4) {
        consolePrint("请只选择一个梁作为参照", kConsoleHint, kConsoleBlack);
        return;
    }
    // combineInto needs the beam itself later, while cutting works from the two lines alone.
    referenceBeam = beams.front();
    const VORN::FastArray<VORN::Vector3>& q = beams.front()->outline();
    VORN::Vector2 u = beamOpPlan(q[1]) - beamOpPlan(q[0]);
    // For a side of zero length u stays zero and the lines keep their length, since there is no
    // direction to normalise.
    if (u.length() > 0)
        u.normalise();
    // Each line is extended by 1 m at both ends, so a reference beam that stops at or inside the
    // beam to be cut still crosses both of its sides. A side from z = 0 to z = 3 becomes -1 to 4.
    const auto lengthened = [&u](float (&line)[4], const VORN::Vector3& s, const VORN::Vector3& e) {
        line[0] = s.x - u.x;
        line[1] = s.z - u.y;
        line[2] = e.x + u.x;
        line[3] = e.z + u.y;
    };
    lengthened(referenceLine1, q[0], q[1]);
    lengthened(referenceLine2, q[3], q[2]);
    // The reference beam must leave the selection, or the click at step 1 would collect it along
    // with the beams to change.
    host->clearSelection(false);
    showReferencePreview();
    nextStep();
}

}  // namespace zel
