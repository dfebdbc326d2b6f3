/*
 * Adds and removes rectangular holes at the edges of stairs, working in each stair's own x and z
 * coordinates. At step 1 the mouse preview and the click share computeHoleAtCursor, so the hole
 * that is added is the one shown. That method picks a stair, takes its extent from stairPlanBox
 * and lets edgeHoleAt push the rectangle against an edge. Typed options lead to the column cut at
 * step 2, the size entry at step 3 or the removal of all holes. Each edit places a refresh record
 * and a full snapshot of the stair before changing it.
 */
#include "commands/Command_Stair_EdgeHole.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "building/SelectionSet.h"
#include "column/Column2.h"
#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "commands/Command_ColumWallConvert.h"
#include "commands/DrawingFloor.h"
#include "commands/EditUndoRun.h"
#include "commands/StairSelection.h"
#include "foundation/LogBase.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/ObjectRecordText.h"
#include "model/UndoRecords.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "stair/subStariPlatform.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

// The whole record of the stair, restored on undo and redo.
UndoBase* edgeHoleSnapshot(const std::shared_ptr<Stair>& stair)
{
    // The saving lambda shares ownership of the stair and the loading one uses a plain pointer, so
    // both must stay in the same record. Storing the whole text means that anything else a hole
    // edit alters in the saved record is restored too.
    Stair* plain = stair.get();
    return ModifyUndo2<std::string>::make([stair] { return saveObjectToString(*stair); },
                                          [plain](const std::string& text) { loadObjectFromString(*plain, text); },
                                          std::string());
}

UndoBase* edgeHoleRefresh(const std::shared_ptr<Stair>& stair, bool open)
{
    return FillValueUndo2::createWithValue([stair] { stair->markRenderDataDirty(); }, open, false);
}

// Rounds to the nearest whole millimetre instead of cutting off, so a float just below 0.2 still
// reads 200.
std::string edgeHoleMillimetres(float metres) { return std::to_string(std::lround(metres * 1000.0f)); }

}  // namespace

StairPlanBox stairPlanBox(const Stair& stair)
{
    float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
    auto addPart = [&](const subStairBase& part) {
        // Parts without a mesh or with empty bounds add nothing, so they cannot distort the box.
        if (!part.meshData || part.meshData->getBounds().isNull())
            return;
        const VORN::Aabb& b = part.meshData->getBounds();
        const VORN::Vector3 lo = b.getMinimum(), hi = b.getMaximum();
        const VORN::Vector3 scale = part.getScale(), position = part.getPosition();
        const VORN::Quaternion q = part.getOrientation();
        // All eight corners are scaled, turned and moved, because a rotated part can have its
        // extremes at any of them. The three bits of i choose the low or high x, y and z.
        for (int i = 0; i < 8; ++i) {
            const VORN::Vector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
            const VORN::Vector3 p = position + q * (corner * scale);
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        }
    };
    for (const subStariPlatform* landing : stair.collectPlatforms(false))
        addPart(*landing);
    for (const subStairStair* flight : stair.collectFlights(false))
        addPart(*flight);
    // The limits start inverted, so they are still inverted if no part was added; the rectangle of
    // the stair's setting then stands in.
    if (minX > maxX || minZ > maxZ)
        return {0, stair.getSetting().length, 0, stair.getSetting().width};
    return {minX, maxX, minZ, maxZ};
}

// Centres the hole on the point, then moves it to the nearer edge. In a box of 5 by 2.5 from the
// origin, a click at (2, 0.3) with size 0.2 by 0.1 has dX = 2 and dZ = 0.3, so a long side wins: x
// runs from 1.9 to 2.1 and z from 0 to 0.1.
EdgeHole edgeHoleAt(const StairPlanBox& box, float e, float f, float sx, float sz)
{
    const float cx = (box.minX + box.maxX) / 2, cz = (box.minZ + box.maxZ) / 2;
    const float dX = std::min(std::abs(e - box.maxX), std::abs(e - box.minX));
    const float dZ = std::min(std::abs(f - box.maxZ), std::abs(f - box.minZ));
    // A tie goes to the long side. The choice decides which axis is forced flush with the edge;
    // the other one is only kept inside the box.
    const bool longSide = dZ <= dX;
    float c = e - sx / 2, h = f - sz / 2;
    if (box.minX > c || (!longSide && e < cx))
        c = box.minX;
    if (c + sx > box.maxX || (!longSide && e > cx))
        c = box.maxX - sx;
    if (box.minZ > h || (longSide && f < cz))
        h = box.minZ;
    if (h + sz > box.maxZ || (longSide && f > cz))
        h = box.maxZ - sz;
    // The field order is minX, maxZ, maxX, minZ, so the larger z comes before the smaller one.
    // Every place that builds an EdgeHole as a list must follow it.
    return EdgeHole{c, h + sz, c + sx, h};
}

Command_Stair_EdgeHole::Command_Stair_EdgeHole()
{
    keyword = "StairEdgeHole";
    title = "添加/删除 楼梯边缘的洞口";
    prompts = {"请选择要添加边缘洞口的的楼梯",
               "请点击要添加的位置 或者 [ 柱切角( C ) / 改变洞口尺寸( S ) / 删除所有洞口( E ) / ESC退出 ]",
               "请选择要计算切角的柱(柱和楼梯都选中)，空格确定，ESC退出", "请输入新的洞口尺寸 ："};
    acceptKinds = 0x500;
    refusalText = "非楼梯";
}

std::string Command_Stair_EdgeHole::prompt()
{
    // With the starting size of 0.2 by 0.1 this reads "200*100".
    const std::string size = edgeHoleMillimetres(holeLength) + "*" + edgeHoleMillimetres(holeDepth);
    if (step == 1)
        return prompts[1] + "  ( 当前洞口尺寸：" + size + " ) ：";
    if (step == 3)
        return prompts[3] + "< " + size + " > ：";
    return Command_ObjectRelevant::prompt();
}

bool Command_Stair_EdgeHole::acceptsInput(const std::string& text)
{
    switch (step) {
    case 1: return text == "c" || text == "s" || text == "e";
    case 2: return text.empty();
    case 3: {
        // Checks only that there are two readable numbers. Their sign is tested in onInput, which
        // can then tell the user what is wrong.
        const CoordinateList values = parseCoordinateList(text, false);
        return values.valid && values.values.size() == 2;
    }
    default: return false;
    }
}

void Command_Stair_EdgeHole::prepareStep()
{
    CommandHost* host = commandHost();
    if (step == 1) {
        // Returns before the selection setup below, which would take the place of point picking.
        if (host)
            host->setInteractionMode(0x80000);
        return;
    }
    Command_ColumWallConvert::preparePlainSelection();
    if (host)
        host->clearCaptureList();
}

void Command_Stair_EdgeHole::onClick()
{
    if (step == 0)
        takeStairSelectionClick(*this);
    else if (step == 1)
        addHoleAtCursor();
}

void Command_Stair_EdgeHole::onInput(const std::string& text)
{
    switch (step) {
    case -1:
    case 0: takeStairSelectionInput(*this, text); break;
    case 1:
        if (text == "c")
            nextStep();
        else if (text == "s")
            step = 3;
        else if (text == "e")
            removeAllHoles();
        break;
    case 2:
        if (text.empty())
            cutColumnCorners();
        break;
    case 3: {
        const CoordinateList values = parseCoordinateList(text, false);
        if (!values.valid || values.values.size() != 2)
            break;
        // A size must be positive to cut anything.
        if (!(values.values[0] > 0) || !(values.values[1] > 0)) {
            consolePrint("输入数据有误，请重新输入......", kConsoleHint, kConsoleBlack);
            break;
        }
        holeLength = values.values[0];
        holeDepth = values.values[1];
        // Going on from step 0 brings the command back to placing holes, now with the new size.
        step = 0;
        nextStep();
        break;
    }
    default: break;
    }
}

void Command_Stair_EdgeHole::end(bool completed)
{
    Command_ObjectRelevant::end(completed);
    if (CommandHost* host = commandHost())
        host->clearSelection(false);
    hidePreviewObject(0);
}

// Finds the stair under the cursor and the hole that a click would make there. It returns null and
// leaves hole untouched when there is no host or no chosen stair lies under the cursor.
std::shared_ptr<Stair> Command_Stair_EdgeHole::computeHoleAtCursor(EdgeHole& hole)
{
    CommandHost* host = commandHost();
    if (!host)
        return nullptr;
    const VORN::Vector3 p = host->cursorPoint();
    const VORN::Vector3 camera = host->cameraPosition();
    std::shared_ptr<Stair> best;
    float bestDistance = FLT_MAX;
    for (const auto& object : plainObjects) {
        std::shared_ptr<Stair> stair = stairOfSelected(object);
        if (!stair)
            continue;
        VORN::Aabb box = VORN::Aabb::BOX_NULL;
        BaseObject::accumulateWorldBounds(*stair, box, false, 0x500);
        if (box.isNull() || box.isInfinite()) {
            // Without meshes: the stairwell rectangle placed by the stair.
            const StairPlanBox local = stairPlanBox(*stair);
            VORN::Vector3 lo(FLT_MAX, 0, FLT_MAX), hi(-FLT_MAX, 0, -FLT_MAX);
            for (int i = 0; i < 4; ++i) {
                const VORN::Vector3 c((i & 1) ? local.maxX : local.minX, 0, (i & 2) ? local.maxZ : local.minZ);
                const VORN::Vector3 w = stair->getPosition() + stair->getOrientation() * c;
                lo.makeFloor(w);
                hi.makeCeil(w);
            }
            // The fallback box is flat, which does no harm to the hit test below because that
            // compares only x and z.
            lo.y = hi.y = stair->getPosition().y;
            box = VORN::Aabb::newFromExtents(lo, hi);
        }
        const VORN::Vector3 centre = box.getCenter(), half = box.getHalfSize();
        // The test uses world axes with a margin of 0.1, so points just outside an edge still
        // count. For a stair that is turned in plan, the box also covers some ground beside it.
        if (!(std::abs(p.x - centre.x) < half.x + 0.1f && std::abs(p.z - centre.z) < half.z + 0.1f))
            continue;
        // Stairs above each other pass the same plan test; the one whose centre is closest to the
        // camera wins. Squared distances are enough for comparing.
        const float distance = (centre - camera).squaredLength();
        if (distance < bestDistance) {
            bestDistance = distance;
            best = stair;
        }
    }
    if (!best)
        return nullptr;
    // Undoes the stair's placement: first the position is taken off, then the inverse rotation is
    // applied. edgeHoleAt needs the point in the same frame as the plan box.
    const VORN::Vector3 local = best->getOrientation().Inverse() * (p - best->getPosition());
    hole = edgeHoleAt(stairPlanBox(*best), local.x, local.z, holeLength, holeDepth);
    return best;
}

void Command_Stair_EdgeHole::onMouseMove()
{
    EdgeHole hole;
    // At any other step the stair stays null, so a preview left from step 1 is hidden.
    std::shared_ptr<Stair> stair = step == 1 ? computeHoleAtCursor(hole) : nullptr;
    CommandManager* manager = commandManager();
    if (!stair || !manager) {
        hidePreviewObject(0);
        return;
    }
    const VORN::Vector3 position = stair->getPosition();
    const VORN::Quaternion q = stair->getOrientation();
    std::vector<VORN::Vector3> corners;
    // The corners go round the rectangle in order; another order would draw crossing lines.
    for (const auto& [x, z] : {std::pair{hole.minX, hole.minZ}, std::pair{hole.maxX, hole.minZ},
                               std::pair{hole.maxX, hole.maxZ}, std::pair{hole.minX, hole.maxZ}})
        corners.push_back(position + q * VORN::Vector3(x, 0, z));
    manager->showPreviewPolyline(corners, 0);
}

void Command_Stair_EdgeHole::addHoleAtCursor()
{
    EdgeHole hole;
    std::shared_ptr<Stair> stair = computeHoleAtCursor(hole);
    if (!stair)
        return;
    EditUndoRun run;
    EditUndoGuard guard(run);
    // Both records must be placed before addEdgeHole, so that the snapshot can hold the stair
    // without the new hole.
    run.place(edgeHoleRefresh(stair, true));
    run.place(edgeHoleSnapshot(stair));
    if (stair->addEdgeHole(hole)) {
        guard.commit();
        consolePrint("添加成功，可以继续点击添加", kConsoleHint, kConsoleBlack);
    } else {
        // A refused hole drops the records already placed, so a failed click leaves no undo step
        // behind. The command stays at step 1 either way.
        guard.discard();
        consolePrint("添加失败，请确保洞口无重叠", kConsoleHint, kConsoleBlack);
    }
}

void Command_Stair_EdgeHole::removeAllHoles()
{
    int changed = 0, ignored = 0;
    EditUndoRun run;
    EditUndoGuard guard(run);
    for (const auto& object : plainObjects) {
        std::shared_ptr<Stair> stair = stairOfSelected(object);
        if (!stair)
            continue;
        // A stair without holes gets no records and is only counted for the message.
        if (stair->edgeHoles.empty()) {
            ++ignored;
            continue;
        }
        ++changed;
        run.place(edgeHoleRefresh(stair, false));
        run.place(edgeHoleSnapshot(stair));
        // The flights and landings are marked as well as the hole list being emptied, since their
        // shapes and the flights' bars depend on the holes.
        for (subStairStair* flight : stair->collectFlights(false)) {
            flight->markAllBarsForRebuild();
            flight->markRenderDataDirty();
        }
        for (subStariPlatform* landing : stair->collectPlatforms(false))
            landing->markRenderDataDirty();
        stair->edgeHoles.clear();
    }
    guard.commit();
    std::string text = "共修改 " + std::to_string(changed) + " 个楼梯";
    if (ignored > 0)
        text += "  忽略" + std::to_string(ignored) + " 个楼梯";
    consolePrint(text, kConsoleHint, kConsoleBlack);
    end(true);
}

void Command_Stair_EdgeHole::cutColumnCorners()
{
    CommandHost* host = commandHost();
    // Reads the host's current selection and not plainObjects, because this step asks for columns
    // and stairs together.
    const SelectionSet* selection = host ? host->selection() : nullptr;
    std::vector<Column2*> columns;
    std::vector<std::shared_ptr<Stair>> stairs;
    if (selection)
        for (const auto& object : selection->objects) {
            if (!object)
                continue;
            if (object->getTypeFlag() == Column2::kTypeFlag) {
                if (auto* column = dynamic_cast<Column2*>(object.get()))
                    columns.push_back(column);
            } else if (auto stair = stairOfSelected(object);
                       stair && std::find(stairs.begin(), stairs.end(), stair) == stairs.end()) {
                stairs.push_back(std::move(stair));
            }
        }
    int cut = 0;
    EditUndoRun run;
    EditUndoGuard guard(run);
    for (const auto& stair : stairs) {
        const StairPlanBox box = stairPlanBox(*stair);
        const VORN::Quaternion back = stair->getOrientation().Inverse();
        const VORN::Vector3 origin = stair->getPosition();
        std::vector<EdgeHole> holes;
        for (Column2* column : columns) {
            std::vector<VORN::Vector3> points;
            {
                // The points are copied under the column's lock, which is released before the
                // geometry work and the stair edits. Only the first line of the outline is used.
                std::lock_guard lock(column->lock);
                if (column->outline && !column->outline->lines.empty())
                    for (const auto& v : column->outline->lines.front().vertices)
                        points.push_back(v.position());
            }
            if (points.empty())
                continue;
            float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
            for (const auto& point : points) {
                // Goes from the column's frame to world coordinates and then into the stair's
                // frame, where the holes are stored.
                const VORN::Vector3 world = column->getPosition() + column->getOrientation() * point;
                const VORN::Vector3 local = back * (world - origin);
                // The hole is the column's bounding rectangle along the stair's axes. A square
                // column of 0.4 turned by 45 degrees against the stair therefore takes out about
                // 0.57 by 0.57.
                minX = std::min(minX, local.x), maxX = std::max(maxX, local.x);
                minZ = std::min(minZ, local.z), maxZ = std::max(maxZ, local.z);
            }
            // Compares plan rectangles only, so height plays no part. Rectangles that merely touch
            // also count as overlapping.
            if (minX <= box.maxX && maxX >= box.minX && minZ <= box.maxZ && maxZ >= box.minZ)
                holes.push_back(EdgeHole{minX, maxZ, maxX, minZ});
        }
        if (holes.empty())
            continue;
        // Only stairs that meet at least one column are recorded and counted; the rest appear as
        // ignored in the message.
        ++cut;
        run.place(edgeHoleRefresh(stair, false));
        run.place(edgeHoleSnapshot(stair));
        for (EdgeHole& hole : holes)
            stair->addEdgeHole(hole);
    }
    guard.commit();
    std::string text = "共修改 " + std::to_string(cut) + " 个楼梯";
    if (static_cast<int>(stairs.size()) != cut)
        text += "  忽略" + std::to_string(static_cast<int>(stairs.size()) - cut) + " 个楼梯";
    consolePrint(text, kConsoleHint, kConsoleBlack);
    end(true);
}

}  // namespace zel
