/*
 * Cuts a selected wall's outline in two, working in plan on the x and z of its points. Mouse moves
 * and clicks both go through findSplit, so the previewed segment shows the cut that a click at the
 * same cursor point looks for. findSplit asks findSplitAcrossOutline about each wall's outline and
 * keeps the best answer. splitOutline then deals the points out to two loops; splitAtCursor puts
 * one back into the old wall and the other into a new wall, which joins plainObjects so that later
 * clicks can cut it too.
 */
#include "commands/Command_WallSplit.h"

#include <cmath>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "commands/DrawingFloor.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/PlaneClassification.h"
#include "model/CreateUndo2.h"
#include "model/ObjectFactory.h"
#include "model/UndoRecords.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace zel {

namespace {

constexpr uint32_t kSplitWallFlag = 0x4000;

VORN::Vector2 planPointOf(const VORN::Vector3& p) { return VORN::Vector2(p.x, p.z); }

// Edge k of the outline: from point k - 1 (n - 1 for k = 0) to point k.
std::pair<VORN::Vector2, VORN::Vector2> splitEdge(const VORN::FastArray<VORN::Vector3>& outline, size_t k)
{
    const size_t n = outline.size();
    return {planPointOf(outline[k == 0 ? n - 1 : k - 1]), planPointOf(outline[k])};
}

// Whether p projects into the edge, and its distance from the edge's line.
bool projectsIntoEdge(const VORN::Vector2& p, const VORN::Vector2& start, const VORN::Vector2& end,
                      const VORN::Vector2& direction, float& distance)
{
    // The direction runs from end to start and must have unit length: both dot products are then
    // zero or more exactly when the foot of p lies on the edge, end points included, and the cross
    // product is the perpendicular distance. A miss leaves distance unwritten.
    if ((p - end).dotProduct(direction) < 0 || (start - p).dotProduct(direction) < 0)
        return false;
    distance = std::fabs(direction.crossProduct(p - end));
    return true;
}

}  // namespace

Command_WallSplit::Command_WallSplit()
{
    keyword = "WallSplit";
    title = "分割墙（非预制墙）";
    prompts = {"请选择要分割的墙体 ", "请点击要分割的位置 （或者ESC退出）"};
    acceptKinds = int32_t(kSplitWallFlag);
    refusalText = "非现浇墙";
}

void Command_WallSplit::onInput(const std::string& text)
{
    // At the cutting step typed text is dropped, the empty line too, so input does not end the
    // repeated cutting.
    if (step == -1 || stepPosition() == 0)
        Command_ObjectRelevant::onInput(text);
}

void Command_WallSplit::onClick()
{
    // A cut does not advance the step, so the next click cuts again, perhaps one of the pieces
    // just made.
    if (stepPosition() == 1) {
        splitAtCursor();
        return;
    }
    Command_ObjectRelevant::onClick();
}

void Command_WallSplit::prepareStep()
{
    if (CommandHost* host = commandHost())
        host->setInteractionMode(stepPosition() == 1 ? 0x80000 : 0);
}

void Command_WallSplit::onMouseMove()
{
    CommandHost* host = commandHost();
    if (stepPosition() != 1 || !host) {
        hidePreviewObject(0);
        return;
    }
    const Cut cut = findSplit(host->cursorPoint());
    if (cut.farEdge < 0) {
        hidePreviewObject(0);
        return;
    }
    if (CommandManager* manager = commandManager())
        manager->showPreviewSegment(VORN::Vector3(cut.nearPoint.x, 0, cut.nearPoint.y),
                                    VORN::Vector3(cut.farPoint.x, 0, cut.farPoint.y), 0, 7);
}

void Command_WallSplit::end(bool completed)
{
    hidePreviewObject(0);
    // plainObjects also holds the walls made by earlier cuts, so their highlight goes as well.
    releaseWallSelection(plainObjects);
    Command_ObjectRelevant::end(completed);
}

// Example: outline (0,0), (4,0), (4,0.2), (0,0.2) and a click at (1,0.05). Edge 1 is nearest at
// 0.05 and edge 3 is the parallel one at 0.15. The normal is (0,-1), so the ray starts at (1,1.05)
// and meets the edges at t = 1.05 and 0.85: thickness 0.2, nearPoint (1,0), farPoint (1,0.2),
// score 0.05.
Command_WallSplit::Cut Command_WallSplit::findSplitAcrossOutline(const VORN::Vector2& p,
                                                                 const VORN::FastArray<VORN::Vector3>& outline)
{
    Cut none;
    const size_t n = outline.size();
    if (n < 3)
        return none;
    // The edge nearest to the click among those the click projects into (the first on ties),
    // skipping `skip` and, with a direction, edges not parallel to it.
    const auto nearestEdge = [&](int skip, const VORN::Vector2* parallelTo, float& distance, VORN::Vector2& direction) {
        int found = -1;
        for (size_t k = 0; k < n; ++k) {
            if (int(k) == skip)
                continue;
            const auto [start, end] = splitEdge(outline, k);
            VORN::Vector2 d = start - end;
            const float length = d.length();
            // Repeated points give an edge without a direction; it is left out before the division
            // by its length.
            if (!(length >= 4e-5f))
                continue;
            d /= length;
            // The absolute value lets the opposite face count although it runs the other way round
            // the loop; the limit of 0.99 allows a tilt of about 8 degrees.
            if (parallelTo && !(std::fabs(d.dotProduct(*parallelTo)) > 0.99f))
                continue;
            float e = 0;
            if (projectsIntoEdge(p, start, end, d, e) && (found < 0 || e < distance)) {
                found = int(k);
                distance = e;
                direction = d;
            }
        }
        return found;
    };
    // 1. The nearest edge into which the click projects.
    float nearestDistance = 0, oppositeDistance = 0;
    VORN::Vector2 nearestDirection(0, 0), oppositeDirection(0, 0);
    const int nearest = nearestEdge(-1, nullptr, nearestDistance, nearestDirection);
    if (nearest < 0 || !(nearestDistance < kMaxFaceDistance))
        return none;
    // 2. The nearest parallel edge opposite into which the click projects.
    const int opposite = nearestEdge(nearest, &nearestDirection, oppositeDistance, oppositeDirection);
    if (opposite < 0)
        return none;
    // 3. The cut line across both, from one unit behind the click along the normal.
    const VORN::Vector2 normal(-nearestDirection.y, nearestDirection.x);
    // Starting one unit back puts faces on either side of the click ahead of the ray; taking 1 off
    // t below turns it into the signed distance from the click.
    const VORN::Vector2 origin = p - normal;
    const auto [nearStart, nearEnd] = splitEdge(outline, size_t(nearest));
    const auto [farStart, farEnd] = splitEdge(outline, size_t(opposite));
    const RayHit2D nearHit = rayHitSegment2D(origin, normal, nearEnd, nearStart, 1e-5f);
    const RayHit2D farHit = rayHitSegment2D(origin, normal, farEnd, farStart, 1e-5f);
    // The opposite edge may be slightly tilted and was tested along its own normal, so this ray
    // can still miss it near a corner.
    if (nearHit.kind != 1 || farHit.kind != 1)
        return none;
    // 4. A wall between 0.1 and 0.4 thick.
    const float thickness = std::fabs(nearHit.t - farHit.t);
    if (!(thickness > kMinThickness && thickness < kMaxThickness))
        return none;
    Cut cut;
    cut.nearEdge = nearest;
    cut.farEdge = opposite;
    cut.nearPoint = p + normal * (nearHit.t - 1);
    cut.farPoint = p + normal * (farHit.t - 1);
    cut.score = std::min(std::fabs(nearHit.t - 1), std::fabs(farHit.t - 1));
    return cut;
}

Command_WallSplit::Cut Command_WallSplit::findSplit(const VORN::Vector3& point) const
{
    Cut best;
    for (const auto& object : plainObjects) {
        SearchResult* result = object ? object->getSearchResult() : nullptr;
        if (!result)
            continue;
        Cut cut = findSplitAcrossOutline(planPointOf(point), result->recognisedOutline);
        if (cut.farEdge < 0)
            continue;
        // farEdge tells whether a cut was found yet; the default score of 0 alone would beat the
        // real ones.
        if (best.farEdge < 0 || cut.score < best.score) {
            best = cut;
            best.wall = object;
        }
    }
    return best;
}

// With the cut of the example at findSplitAcrossOutline, E = 1 and D = 3. Points 1 and 2 go to
// pieceTwo, points 0 and 3 to pieceOne, and both get the two cut points: pieceOne is (0,0), (1,0),
// (1,0.2), (0,0.2) and pieceTwo is (1,0), (4,0), (4,0.2), (1,0.2). Both keep the outline's sense
// of rotation.
void Command_WallSplit::splitOutline(const VORN::FastArray<VORN::Vector3>& outline, const Cut& cut,
                                     VORN::FastArray<VORN::Vector3>& pieceOne, VORN::FastArray<VORN::Vector3>& pieceTwo)
{
    const int n = int(outline.size());
    // Edge 0 closes the loop: it counts as edge n, so both indices lie in 1..n.
    const int a = cut.farEdge == 0 ? n : cut.farEdge, b = cut.nearEdge == 0 ? n : cut.nearEdge;
    const int E = std::min(a, b), D = std::max(a, b);
    const VORN::Vector2 pe = a == E ? cut.farPoint : cut.nearPoint, pd = a == E ? cut.nearPoint : cut.farPoint;
    const VORN::Vector3 PE(pe.x, 0, pe.y), PD(pd.x, 0, pd.y);
    pieceOne.clear();
    pieceTwo.clear();
    for (int i = 0; i < n; ++i) {
        if (i == E) {
            pieceOne.push_back(PE);
            pieceTwo.push_back(PE);
        }
        if (i >= E && i < D)
            pieceTwo.push_back(outline[size_t(i)]);
        else
            pieceOne.push_back(outline[size_t(i)]);
        // For the closing edge D is n, so its cut point follows the last outline point, n - 1,
        // where that edge begins.
        if (i == D - 1) {
            pieceOne.push_back(PD);
            pieceTwo.push_back(PD);
        }
    }
}

void Command_WallSplit::splitAtCursor()
{
    CommandHost* host = commandHost();
    const Cut cut = findSplit(host ? host->cursorPoint() : VORN::Vector3(0, 0, 0));
    if (cut.farEdge < 0 || !cut.wall) {
        consolePrint("没有选中有效的墙，请重新选择", kConsoleHint, kConsoleBlack);
        return;
    }
    if (cut.wall->getTypeFlag() != kSplitWallFlag)
        return;
    std::shared_ptr<BaseObject> wall = cut.wall;
    SearchResult* result = wall->getSearchResult();
    BaseObject* floorObject = wall->findFloorLayer();
    auto* floor = dynamic_cast<FloorLayer*>(floorObject);
    if (!result || !floor || !floor->search)
        return;
    // The new record and wall are made before undo is recorded or an outline changes, so a failure
    // here leaves the old wall as it was.
    auto newResult = floor->search->createResult(kResultWall);
    auto newWall = makeObjectByType(kSplitWallFlag);
    if (!newResult || !newWall)
        return;

    UndoBase* group = nullptr;
    // This must come before the outline is replaced, since it takes the present outline as the
    // value to go back to.
    recordWallOutlineUndo(wall, group);

    VORN::FastArray<VORN::Vector3> pieceOne, pieceTwo;
    splitOutline(result->recognisedOutline, cut, pieceOne, pieceTwo);
    result->recognisedOutline = pieceOne;
    wall->markRenderDataDirty();

    floor->addChild(newWall);
    newResult->hidden = result->hidden;
    newResult->recognisedOutline = pieceTwo;
    newWall->linkReference(newResult);
    newWall->setDetailFlag(wall->layerColours);
    newWall->setHighlighted(true);
    plainObjects.push_back(newWall);
    // Undo removes the new wall and redo brings it back. The callbacks share ownership of the
    // wall, so it outlives its removal, and the common group ties its creation to the old wall's
    // outline change.
    UndoBase::group(group, CreateUndo2::create(
                               newWall, [newWall] { newWall->setRemoved(true, true, false); },
                               [newWall] { newWall->setRemoved(false, true, false); }, group == nullptr));
}

}  // namespace zel
