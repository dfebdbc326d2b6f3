// Placing the reverse models of the sheets on positions of the structural model: one model onto
// one position (turned so that the long edges agree, 1 mm above it), the undoable match and its
// reverse, moving the unmatched models beyond the structural model, and the automatic matching
// of all sheets by component number and plan size.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/ObjectNames.h"
#include "foundation/LogBase.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/CreateUndo2.h"
#include "model/UndoStack.h"
#include "model/Wall.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/RevModelPlacement.h"
#include "reverse/VirtualRevModel.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairBase.h"
#include "stair/subStairStair.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

// Turning by pi about the vertical axis swaps the two ends of a model but keeps its long edge on
// the same line, which is what placeRevModelOnPosition needs when treated ends face opposite ways.
// Built on the first call and shared afterwards.
const VORN::Quaternion& halfTurn()
{
    static const VORN::Quaternion q(VORN::Radian(float(M_PI)), VORN::Vector3::UNIT_Y);
    return q;
}

// The mesh box of an object that has one of its own; false otherwise.
bool meshBox(BaseObject& object, VORN::Vector3& min, VORN::Vector3& max)
{
    // The first cast that succeeds decides the mesh. A column falls back to bodyMesh when it has
    // no mesh, and a stair part whose meshData is null is not tried as one of the later kinds.
    const MoveableMesh* mesh = nullptr;
    if (auto* flight = dynamic_cast<subStairBase*>(&object))
        mesh = flight->meshData.get();
    else if (auto* column = dynamic_cast<Column2*>(&object))
        mesh = column->mesh ? column->mesh.get() : column->bodyMesh.get();
    else if (auto* simple = dynamic_cast<SimpleMesh*>(&object))
        mesh = simple->mesh.get();
    // Null bounds count as no mesh. min and max are then left as they were, so a caller has to
    // look at the result before using them.
    if (!mesh || mesh->bounds.isNull())
        return false;
    // The box is in the frame of the mesh; positionCorners carries it to world coordinates
    // afterwards, while addBoxCandidate uses the differences alone.
    const VORN::Vector3 c = mesh->bounds.getCenter(), h = mesh->bounds.getHalfSize();
    min = c - h;
    max = c + h;
    return true;
}

// Takes the x and z range over the vertices of all outline lines, in the panel's own frame.
bool panelExtents(const subPlate& panel, float& minX, float& maxX, float& minZ, float& maxZ)
{
    // The limits start inverted, so the first vertex replaces all four of them.
    bool any = false;
    minX = minZ = 1e30f;
    maxX = maxZ = -1e30f;
    for (const SingleLine& line : panel.getOutline().lines)
        for (const SingleLine::Vertex& v : line.vertices) {
            minX = std::min(minX, v.position().x);
            maxX = std::max(maxX, v.position().x);
            minZ = std::min(minZ, v.position().z);
            maxZ = std::max(maxZ, v.position().z);
            any = true;
        }
    // Without this reset an outline with no vertices would keep the inverted limits and give an
    // extent of -2e30. The callers below ignore the result and rely on getting a zero extent here.
    if (!any)
        minX = maxX = minZ = maxZ = 0;
    return any;
}

// Null when the region has no panel; with several panels the first child stands for the model.
subPlate* firstPanel(BaseObject& region)
{
    const std::vector<subPlate*> panels = region.childrenOfType<subPlate>();
    return panels.empty() ? nullptr : panels.front();
}

// Whether some live bar of the panel's bottom groups has a treatment at its start (or its end).
void treatedEnds(subPlate& panel, bool& start, bool& end)
{
    start = end = false;
    // Both groups feed the same two flags, so one treated bar in either direction is enough to
    // mark an end. A panel without these groups reports both ends as untreated.
    for (RebarBatch* group : {panel.rxBars, panel.rzBars}) {
        if (!group)
            continue;
        for (const std::shared_ptr<RebarData>& bar : group->copyRebarList(false)) {
            // endPoints[0] is the start and endPoints[1] the end; type 1 is the untreated one. The
            // "or" with the old value keeps a hit from an earlier bar.
            start = start || bar->endPoints[0].type != 1;
            end = end || bar->endPoints[1].type != 1;
        }
    }
}

// Builds the rotation whose axes are the edge, the vertical and their cross product. The edge must
// be a horizontal unit vector for the three to be orthonormal; (1,0,0) gives (0,0,1) as third axis
// and so the identity.
VORN::Quaternion frameOf(const VORN::Vector3& edge)
{
    const VORN::Vector3 up(0, 1, 0);
    return VORN::Quaternion(edge, up, edge.crossProduct(up));
}

// Compares the two edges that meet at corner 1, which is enough for a rectangle whose corners run
// round in order. For corners (0,0), (4,0), (4,2), (0,2) in x and z, the edges are (-4,0) and
// (0,2), and the result is (-1,0). With equal lengths the edge towards corner 2 is taken, so a
// square gets a defined direction too.
VORN::Vector3 longEdge(const std::array<VORN::Vector3, 4>& p)
{
    const VORN::Vector3 a = p[0] - p[1], b = p[2] - p[1];
    VORN::Vector3 e = a.squaredLength() > b.squaredLength() ? a : b;
    e.normalise();
    return e;
}

}  // namespace

VORN::Vector3 toWorldThroughOwners(const BaseObject& object, VORN::Vector3 point)
{
    const BaseObject* o = &object;
    while (o) {
        // Rotation comes before translation, and the object's own pose before its owner's. With no
        // rotations, point (1,0,0) in an object at (0,0,5) whose owner is at (10,0,0) becomes
        // (1,0,5) and then (11,0,5). The walk ends at the object without an owner.
        point = o->getPosition() + o->getOrientation() * point;
        std::shared_ptr<BaseObject> up = o->getOwner().lock();
        o = up.get();
    }
    return point;
}

// The corners run round the top face in the same order for each kind: min x and min z, max x and
// min z, max x and max z, min x and max z. longEdge depends on neighbours being adjacent in the
// array, and placement compares edges of two objects, so a new kind must keep this order. size
// stays in the object's own frame.
bool positionCorners(BaseObject& position, std::array<VORN::Vector3, 4>& corners, VORN::Vector3& size)
{
    const uint32_t flag = position.getTypeFlag();
    if (flag == subPlate::kTypeFlag) {
        auto& panel = static_cast<subPlate&>(position);
        float minX, maxX, minZ, maxZ;
        panelExtents(panel, minX, maxX, minZ, maxZ);
        // The panel's top face lies at y equal to its thickness in its own frame.
        const float y = panel.getThickness();
        corners = {VORN::Vector3(minX, y, minZ), VORN::Vector3(maxX, y, minZ), VORN::Vector3(maxX, y, maxZ),
                   VORN::Vector3(minX, y, maxZ)};
        size = VORN::Vector3(maxX - minX, y, maxZ - minZ);
    } else if (flag == Wall_prefab3D::kTypeFlag) {
        auto& wall = static_cast<Wall_prefab3D&>(position);
        const VORN::Vector3 s = wall.precastSize();
        // The top used for placing lies below the wall height by the upper on-site part, when the
        // wall has a mainSetting. In its own frame the wall runs from x = 0 to L and is centred on
        // z = 0, unlike the panel, which is measured from its outline.
        const float y = wall.height() - (wall.mainSetting ? wall.mainSetting->onsiteHeight_upper_main : 0.0f);
        const float L = s.x, T = s.z;
        corners = {VORN::Vector3(0, y, -T / 2), VORN::Vector3(L, y, -T / 2), VORN::Vector3(L, y, T / 2),
                   VORN::Vector3(0, y, T / 2)};
        size = s;
    } else if (flag == 0x400 || flag == Beam2::kTypeFlag || flag == Column2::kTypeFlag ||
               flag == VirtualRevModel::kTypeFlag) {
        // These kinds are measured by their mesh box, so the mesh must be up to date before the
        // call; without one the corners cannot be given and the position is refused.
        VORN::Vector3 mn, mx;
        if (!meshBox(position, mn, mx))
            return false;
        corners = {VORN::Vector3(mn.x, mx.y, mn.z), VORN::Vector3(mx.x, mx.y, mn.z), VORN::Vector3(mx.x, mx.y, mx.z),
                   VORN::Vector3(mn.x, mx.y, mx.z)};
        size = mx - mn;
    } else {
        return false;  // no corners defined for other kinds: the pick is refused
    }
    for (VORN::Vector3& c : corners)
        c = toWorldThroughOwners(position, c);
    return true;
}

// Works in three stages: resolve the position and get both sets of corners, compute the shift and
// the turn, then move the model and record the link. The refusals come before the model is moved
// and before the link is written.
void placeRevModelOnPosition(DwgDraw_SingleSubPlate& sheet, BaseObject* position)
{
    if (!position || !sheet.revModel)
        return;
    if (position->getTypeFlag() == 0x400 && position->getKindParameter() != 1)
        return;
    // A region with a single panel is replaced by that panel, so the sheet ends up linked to the
    // panel and not to the region. isMatchedPosition resolves regions in the same way; the two
    // have to stay in step or an occupied region would look free.
    if (position->getTypeFlag() == Plate::kTypeFlag) {
        const std::vector<subPlate*> panels = position->childrenOfType<subPlate>();
        if (panels.size() != 1)
            return;
        position = panels.front();
    }
    std::array<VORN::Vector3, 4> P, M;
    VORN::Vector3 size;
    if (!positionCorners(*position, P, size))
        return;

    BaseObject& model = *sheet.revModel;
    if (auto* rev = dynamic_cast<VirtualRevModel*>(&model)) {
        const TabPhaseResoult* r = rev->drawingResult.get();
        // Zero stands for a dimension the drawing did not give. One missing dimension is enough
        // for the model to take the whole size of the position; a model with all three keeps its
        // own size and may differ from the position.
        if (r && r->plate && (r->plate->thickness == 0 || r->plate->length == 0 || r->plate->width == 0)) {
            rev->setSize(size);
        }
        rev->updateRenderData();  // the corners come from the mesh
        VORN::Vector3 unused;
        if (!positionCorners(*rev, M, unused))
            return;
    } else if (model.getTypeFlag() == Plate::kTypeFlag) {
        // A slab region has no corners of its own in positionCorners, so its first panel is
        // measured while the region as a whole is moved.
        subPlate* panel = firstPanel(model);
        VORN::Vector3 unused;
        if (!panel || !positionCorners(*panel, M, unused))
            return;
    } else {
        return;
    }

    // The mean of the four corners is the centre of the top face, so models are aligned by their
    // top faces and centres, not by their origins.
    const VORN::Vector3 cP = (P[0] + P[1] + P[2] + P[3]) * 0.25f;
    const VORN::Vector3 cM = (M[0] + M[1] + M[2] + M[3]) * 0.25f;
    VORN::Vector3 t = cP - cM;
    // QM.Inverse() brings the model's long edge onto the x axis and QP brings the x axis onto the
    // position's long edge. If the model runs along x and the position along z, R is a quarter
    // turn about the vertical.
    const VORN::Quaternion QP = frameOf(longEdge(P)), QM = frameOf(longEdge(M));
    VORN::Quaternion R = QP * QM.Inverse();
    // Agreeing long edges still leave two ways round. The model is turned end for end when each
    // side has exactly one treated end and these are opposite ends, for example the start of the
    // position and the end of the model. With both ends or neither treated on one side there is
    // nothing to decide by, and R stays.
    if (position->getTypeFlag() == subPlate::kTypeFlag && model.getTypeFlag() == Plate::kTypeFlag) {
        bool Sp, Ep, Sm, Em;
        treatedEnds(static_cast<subPlate&>(*position), Sp, Ep);
        treatedEnds(*firstPanel(model), Sm, Em);
        if ((Sp && !Ep && !Sm && Em) || (!Sp && Ep && Sm && !Em))
            R = R * halfTurn();
    }
    t.y += 0.001f;
    const VORN::Vector3 p = model.getPosition();
    // d leads from the shifted model origin to the position's centre; adding d - R * d makes the
    // model turn about that centre instead of its own origin. With p = (0,0,0), model centre
    // (2,0,0), position centre (10,0,0) and a half turn, the shifted origin is at x = 8, d.x is 2
    // and R * d has x = -2. The new origin is at x = 12, and the centre, now 2 to its left, is at
    // 10 again.
    const VORN::Vector3 d = cP - (p + t);
    model.setPosition(p + t + (d - R * d), true, true);
    model.setOrientationAndNotify(R * model.getOrientation());

    // Written after all refusals, so a sheet that had no match before still holds null when the
    // position was refused; matchModel reads its result from this.
    sheet.matchedObject = position->shared_from_this();
    if (reverseModelMarksMatch(model.getTypeFlag()))
        model.setFlag10000Recursive(true, true);
    // unmatchModel sets this bit again when the link is released.
    position->setOptionBits5(false);
}

// Asked both when a match is made and when it is released, so the mark is set and cleared for the
// same types.
bool reverseModelMarksMatch(uint32_t typeFlag)
{
    switch (typeFlag) {
    case 0x40: case 0x100: case 0x200: case 0x2000: case 0x4000: case 0x8000: case 0x80000:
        return true;
    default:
        return false;
    }
}

bool ParmTabSearchProssor::matchModel(BaseObject* model, BaseObject* position)
{
    if (!model || !position)
        return false;
    // A pick in the view can hit the panel, but the sheets hold the region as their model, so
    // sheetOfModel would not find the panel itself.
    if (model->getTypeFlag() == subPlate::kTypeFlag)
        model = model->getOwner().lock().get();
    if (!model)
        return false;
    DwgDraw_SingleSubPlate* sheet = sheetOfModel(model);
    if (!sheet)
        return false;
    // The sheet's own link is left out of the test, so a model may be placed again on the position
    // it already has.
    if (isMatchedPosition(position, sheet)) {
        consolePrint("该位置已经匹配了其他反向模型", kConsoleError);
        return false;
    }
    placeRevModelOnPosition(*sheet, position);
    return sheet->matchedObject != nullptr;
}

// Returns the model to the pose stored in its sheet, whatever pose it had just before the match.
// model must be the object the sheet holds: a panel is not replaced by its region here, and a
// model without a sheet is left alone.
void ParmTabSearchProssor::unmatchModel(BaseObject* model)
{
    DwgDraw_SingleSubPlate* sheet = model ? sheetOfModel(model) : nullptr;
    if (!sheet)
        return;
    if (reverseModelMarksMatch(model->getTypeFlag()))
        model->setFlag10000Recursive(false, true);
    model->setPosition(sheet->revModelPosition, true, true);
    model->setOrientationAndNotify(sheet->revModelOrientation);
    // The position's bit is restored while the link still gives access to it; after the reset the
    // sheet counts as unmatched again.
    if (sheet->matchedObject) {
        sheet->matchedObject->setOptionBits5(true);
        sheet->matchedObject.reset();
    }
}

// Compares by identity. A null model would equal the empty revModel of a sheet without one, so
// callers rule out null first.
DwgDraw_SingleSubPlate* ParmTabSearchProssor::sheetOfModel(const BaseObject* model) const
{
    for (DwgDraw_SingleSubPlate* sheet : sheets)
        if (sheet->revModel.get() == model)
            return sheet;
    return nullptr;
}

// With except null each sheet is asked, which is how the candidate collection uses it. A region is
// compared by its single panel because that is what a sheet stores.
bool ParmTabSearchProssor::isMatchedPosition(const BaseObject* position, const DwgDraw_SingleSubPlate* except) const
{
    if (position && position->getTypeFlag() == Plate::kTypeFlag) {
        const std::vector<subPlate*> panels = position->childrenOfType<subPlate>();
        if (panels.size() == 1)
            position = panels.front();
    }
    for (const DwgDraw_SingleSubPlate* sheet : sheets)
        if (sheet != except && sheet->matchedObject.get() == position)
            return true;
    return false;
}

// The first action releases the match and the second makes it again. The record keeps the model
// alive but holds the position weakly, so redo does nothing once the position is gone. The
// processor is captured as a plain pointer and has to outlive the record.
CreateUndo2* ParmTabSearchProssor::makeMatchUndo(BaseObject* model, BaseObject* position)
{
    std::shared_ptr<BaseObject> heldModel = model->shared_from_this();
    std::weak_ptr<BaseObject> heldPosition = position->weak_from_this();
    ParmTabSearchProssor* self = this;
    return CreateUndo2::make(
        heldModel, [self, heldModel] { self->unmatchModel(heldModel.get()); },
        [self, heldModel, heldPosition] {
            if (std::shared_ptr<BaseObject> p = heldPosition.lock())
                self->matchModel(heldModel.get(), p.get());
        });
}

bool ParmTabSearchProssor::matchModelUndoable(BaseObject* model, BaseObject* position)
{
    if (!matchModel(model, position))
        return false;
    // matchModel replaced the panel by its region in its own copy of the pointer, so the step is
    // repeated here; otherwise sheetOfModel would return null in the line that uses its result.
    if (model->getTypeFlag() == subPlate::kTypeFlag)
        model = model->getOwner().lock().get();
    // The record takes the linked object and not the picked one, so a picked region is recorded as
    // its panel. Without an undo stack the match stands but cannot be undone.
    if (UndoStack* stack = UndoStack::getSingletonPtr())
        stack->push(makeMatchUndo(model, sheetOfModel(model)->matchedObject.get()));
    return true;
}

// Moves all unmatched models by one distance along z, so that the smallest z among them lands 8
// beyond the largest member position. With zMax = 20 and zMin = 3 the distance is 25 and the model
// at 3 goes to 28. Returns the distance, or 0 when nothing was moved.
float ParmTabSearchProssor::shiftUnmatchedModels(BaseObject* floor)
{
    if (!floor)
        return 0;
    bool anyMember = false;
    float zMax = -1e30f;
    for (const std::shared_ptr<BaseObject>& child : floor->children) {
        if (!child || child->isRemoved())
            continue;
        // Only direct children of these types set the limit, and they count by their position, not
        // by their extent.
        switch (child->getTypeFlag()) {
        case Plate::kTypeFlag: case Wall_prefab3D::kTypeFlag: case Wall::kTypeFlag: case Beam2::kTypeFlag:
        case Column2::kTypeFlag: case Stair::kTypeFlag:
            zMax = std::max(zMax, child->getPosition().z);
            anyMember = true;
            break;
        default: break;
        }
    }
    // Without a member zMax would still be -1e30 and the models would be thrown far away.
    if (!anyMember)
        return 0;
    std::vector<BaseObject*> unmatched;
    float zMin = 1e30f;
    for (DwgDraw_SingleSubPlate* sheet : sheets)
        if (sheet->revModel && !sheet->matchedObject && !sheet->revModel->isRemoved()) {
            unmatched.push_back(sheet->revModel.get());
            zMin = std::min(zMin, sheet->revModel->getPosition().z);
        }
    // The second test catches models that already stand 8 beyond the members, so a repeated call
    // does not notify them again.
    if (unmatched.empty() || zMin - 8 == zMax)
        return 0;
    const float distance = zMax - (zMin - 8);
    // One common distance keeps the arrangement of the models among themselves.
    for (BaseObject* model : unmatched)
        model->setPosition(model->getPosition() + VORN::Vector3(0, 0, distance), true, true);
    return distance;
}

// ---- automatic matching ----------------------------------------------------------------------

namespace {

// Sorting the extents makes the comparison independent of orientation: 2.4 by 6 and 6 by 2.4 both
// give 6 and 2.4.
void addExtentsCandidate(std::vector<PositionCandidate>& list, BaseObject& object, float a, float b)
{
    PositionCandidate c;
    c.name = makeQualifiedName(object, false);
    c.larger = std::max(a, b);
    c.smaller = std::min(a, b);
    c.object = &object;
    list.push_back(std::move(c));
}

// The available candidate with both extents within 0.03 and the smallest sum of differences
// (below 1.0; the earliest on a tie); -1 when none.
int bestBySize(const PendingSheet& s, const std::vector<PositionCandidate>& c)
{
    int best = -1;
    float bestSum = 1.0f;
    for (size_t i = 0; i < c.size(); ++i) {
        // A taken candidate stays in the list with a null object, so that indexes of the others
        // remain valid.
        if (!c[i].object)
            continue;
        const float dl = std::fabs(s.larger - c[i].larger), ds = std::fabs(s.smaller - c[i].smaller);
        // For a sheet of 3.00 by 1.20, a candidate of 3.02 by 1.21 has sum 0.03 and one of 3.00 by
        // 1.22 has 0.02, so the second wins.
        if (dl <= 0.03f && ds <= 0.03f && dl + ds < bestSum) {
            bestSum = dl + ds;
            best = int(i);
        }
    }
    return best;
}

}  // namespace

void addBoxCandidate(std::vector<PositionCandidate>& list, BaseObject& object, BaseObject& meshOwner)
{
    VORN::Vector3 mn, mx;
    // An object without a mesh box still enters the list with zero extents, so the lenient name
    // pass can reach it.
    if (!meshBox(meshOwner, mn, mx))
        mn = mx = VORN::Vector3::ZERO;
    addExtentsCandidate(list, object, mx.x - mn.x, mx.z - mn.z);
}

// Goes through the sheets in order and lets each take its candidate at once, so an earlier sheet
// has first choice. Sheets matched by a previous pass are skipped, which lets the passes run one
// after another on the same two lists.
void matchPendingSheetsByName(std::vector<PendingSheet>& pending, std::vector<PositionCandidate>& candidates,
                              bool strict, const CandidateNameIndex* index)
{
    std::vector<size_t> all;
    for (PendingSheet& s : pending) {
        if (s.matched)
            continue;
        const PlateInfo* info = s.sheet->result ? s.sheet->result->plate.get() : nullptr;
        // A sheet without component data searches under the empty name.
        const std::string number = info ? info->number : std::string();
        // The candidates of that name, in candidate order: from the index, or every candidate.
        const std::vector<size_t>* named = nullptr;
        if (index) {
            auto it = index->find(number);
            if (it == index->end())
                continue;
            named = &it->second;
        } else {
            // Filled for the first sheet that needs it and then reused, since the number of
            // candidates does not change during the pass.
            if (all.size() != candidates.size()) {
                all.resize(candidates.size());
                for (size_t i = 0; i < all.size(); ++i)
                    all[i] = i;
            }
            named = &all;
        }
        int chosen = -1;
        if (strict || (info && info->length != 0 && info->width != 0)) {
            float bestSum = 1.0f;
            for (size_t i : *named) {
                const PositionCandidate& c = candidates[i];
                // The name test matters for the full list; entries from the index already have the
                // name. The test for null applies to both, because the index still lists
                // candidates that were taken.
                if (!c.object || c.name != number)
                    continue;
                const float dl = std::fabs(s.larger - c.larger), ds = std::fabs(s.smaller - c.smaller);
                if (dl <= 0.03f && ds <= 0.03f && dl + ds < bestSum) {
                    bestSum = dl + ds;
                    chosen = int(i);
                }
            }
        } else {
            // No break here, so the last free candidate wins: if 2 and 5 both bear the name, the
            // first sheet gets 5 and the next one 2.
            for (size_t i : *named)
                if (candidates[i].object && candidates[i].name == number)
                    chosen = int(i);
        }
        // Clearing the object is what takes the candidate out of this and all later passes;
        // setting matched does the same for the sheet.
        if (chosen >= 0) {
            s.matched = candidates[size_t(chosen)].object;
            candidates[size_t(chosen)].object = nullptr;
        }
    }
}

void matchPendingSheetsBySize(std::vector<PendingSheet>& pending, std::vector<PositionCandidate>& candidates)
{
    for (PendingSheet& s : pending) {
        if (s.matched)
            continue;
        const int chosen = bestBySize(s, candidates);
        if (chosen >= 0) {
            s.matched = candidates[size_t(chosen)].object;
            candidates[size_t(chosen)].object = nullptr;
        }
    }
}

// Gathers the free positions of the component type in a fixed order, virtual models first and then
// the members themselves. The order matters: on equal sizes the earliest candidate wins, and in
// the lenient name pass the last one.
std::vector<PositionCandidate> ParmTabSearchProssor::collectPositionCandidates(BaseObject& floor) const
{
    std::vector<PositionCandidate> out;
    const uint32_t wanted = reverseModelKindOf(params.componentType);  // positions are of the models' kind
    const auto addModels = [&](BaseObject& owner) {
        for (VirtualRevModel* m : owner.childrenOfType<VirtualRevModel>())
            if (m->memberType == wanted && !isMatchedPosition(m, nullptr))
                addBoxCandidate(out, *m, *m);
    };
    // Virtual models are looked for under the floor and also under its slab regions and stairs.
    addModels(floor);
    for (Plate* region : floor.childrenOfType<Plate>())
        addModels(*region);
    for (Stair* stair : floor.childrenOfType<Stair>())
        addModels(*stair);
    switch (params.componentType) {
    case 0:
        for (Plate* region : floor.childrenOfType<Plate>())
            for (subPlate* panel : region->childrenOfType<subPlate>()) {
                if (isMatchedPosition(panel, nullptr))
                    continue;
                // Panels are measured by their outline, the same measure collectPendingSheets uses
                // for slab models, so the two sizes are comparable within the tolerance.
                float minX, maxX, minZ, maxZ;
                panelExtents(*panel, minX, maxX, minZ, maxZ);
                addExtentsCandidate(out, *panel, maxX - minX, maxZ - minZ);
            }
        break;
    case 4:
        for (Stair* stair : floor.childrenOfType<Stair>())
            for (subStairStair* flight : stair->collectFlights(false))
                if (!isMatchedPosition(flight, nullptr))
                    addBoxCandidate(out, *flight, *flight);
        break;
    case 2:
        for (Beam2* beam : floor.childrenOfType<Beam2>())
            if (!isMatchedPosition(beam, nullptr))
                addBoxCandidate(out, *beam, *beam);
        break;
    case 3:
        for (Column2* column : floor.childrenOfType<Column2>())
            if (!isMatchedPosition(column, nullptr))
                addBoxCandidate(out, *column, *column);
        break;
    case 1:
        for (Wall_prefab3D* wall : floor.childrenOfType<Wall_prefab3D>())
            if (!isMatchedPosition(wall, nullptr)) {
                // Walls go by their precast size, as in positionCorners, and not by a mesh box.
                const VORN::Vector3 s = wall->precastSize();
                addExtentsCandidate(out, *wall, s.x, s.z);
            }
        break;
    default: break;
    }
    return out;
}

std::vector<PendingSheet> ParmTabSearchProssor::collectPendingSheets() const
{
    std::vector<PendingSheet> out;
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        if (sheet->matchedObject || !sheet->revModel || sheet->revModel->isRemoved())
            continue;
        PendingSheet p;
        p.sheet = sheet;
        // A slab model is measured by its first panel; other sheets use length and width of the
        // component data. With neither the extents stay 0, and such a sheet has to find its
        // position by name.
        float a = 0, b = 0;
        subPlate* panel = nullptr;
        if (params.componentType == 0 && sheet->revModel->getTypeFlag() == Plate::kTypeFlag)
            panel = firstPanel(*sheet->revModel);
        if (panel) {
            float minX, maxX, minZ, maxZ;
            panelExtents(*panel, minX, maxX, minZ, maxZ);
            a = maxX - minX;
            b = maxZ - minZ;
        } else if (sheet->result && sheet->result->plate) {
            a = sheet->result->plate->length;
            b = sheet->result->plate->width;
        }
        p.larger = std::max(a, b);
        p.smaller = std::min(a, b);
        out.push_back(p);
    }
    return out;
}

void decidePositionMatches(std::vector<PendingSheet>& pending, std::vector<PositionCandidate>& candidates,
                           bool literal)
{
    CandidateNameIndex index;
    // Built once for both name passes. It stays valid between them because matching clears objects
    // but neither renames nor removes candidates.
    if (!literal)
        for (size_t i = 0; i < candidates.size(); ++i)
            index[candidates[i].name].push_back(i);
    const CandidateNameIndex* byName = literal ? nullptr : &index;
    // The surest pairs go first. Of two sheets with the same number, one of 3.0 by 1.2 and one
    // without dimensions, the strict pass gives the first its fitting position, and the lenient
    // pass then gives the other what is left.
    matchPendingSheetsByName(pending, candidates, true, byName);
    matchPendingSheetsBySize(pending, candidates);
    matchPendingSheetsByName(pending, candidates, false, byName);
}

// All pairs are decided before the first model moves, so placing one cannot change the candidates
// or sizes for the next. group is passed in and out: with an existing group the records join it,
// otherwise the first record pushed becomes the group.
void ParmTabSearchProssor::matchPositions(UndoBase*& group, BaseObject* floor)
{
    if (!floor)
        return;
    std::vector<PositionCandidate> candidates = collectPositionCandidates(*floor);
    std::vector<PendingSheet> pending = collectPendingSheets();
    decidePositionMatches(pending, candidates);
    int success = 0, failure = 0;
    for (PendingSheet& s : pending) {
        if (!s.matched) {
            ++failure;
            continue;
        }
        CreateUndo2* record = makeMatchUndo(s.sheet->revModel.get(), s.matched);
        // The first record goes on the stack and later ones become its children, so the run forms
        // one entry there. Without a stack nobody takes the record over, and it is deleted here.
        if (!group) {
            UndoStack* stack = UndoStack::getSingletonPtr();
            if (stack && stack->push(record))
                group = record;
            else if (!stack)
                delete record;
        } else {
            group->addChild(record);
        }
        placeRevModelOnPosition(*s.sheet, s.matched);
        ++success;
    }
    consolePrint("共匹配成功 " + std::to_string(success) + " 个，匹配失败 " + std::to_string(failure) + " 个",
                 kConsoleHint, kConsoleBlack);
}

}  // namespace zel
