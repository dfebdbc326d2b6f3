// Members from reference lines: a drawn or imported polyline becomes a recognition result of the
// floor and, in the model phase, the member that stands for it. Slab panels take their names
// from the slab-name texts of a reference drawing.
#include <cmath>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "geometry/OutlineCleanup.h"
#include "geometry/PlaneClassification.h"
#include "model/CreateUndo2.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "slab/subPlate.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

// Index into a drawing's textCategories; reassignReferenceLayers tests and transfers the same slot
// as a plain 4, so the two must change together.
constexpr int kSlabNameTexts = 4;

int32_t workPhase()
{
    // 0 stands for both a missing manager and a manager without the callback; addReferenceLines
    // then records the result but makes no member.
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    return manager && manager->workPhase ? manager->workPhase() : 0;
}

// The result's model object: a live object made from it, else its display shape, made now as a
// child of the floor over the result's outline.
std::shared_ptr<BaseObject> modelOf(FloorLayer& floor, const std::shared_ptr<SearchResult>& result)
{
    const auto live = result->liveModels();
    if (!live.empty())
        return live.front();
    auto shape = std::dynamic_pointer_cast<Shape3D>(makeObjectByType(Shape3D::kTypeFlag));
    if (!shape)
        return nullptr;
    if (!shape->outline)
        shape->outline = std::make_shared<MultiLine>();
    for (const VORN::Vector3& p : result->outline())
        shape->outline->addPoint(p);
    shape->outline->closeCurrentLine(true);
    floor.addChild(shape);
    shape->linkReference(result);
    return shape;
}

// Reverses a slab outline whose inside lies on the edge x UNIT_Y side of its first edge.
void orientSlabOutline(VORN::FastArray<VORN::Vector3>& outline)
{
    if (outline.size() < 3)
        return;
    const VORN::Vector3 a = outline[0], b = outline[1];
    const VORN::Vector3 side = (b - a).crossProduct(VORN::Vector3::UNIT_Y);
    const float length = std::sqrt(side.x * side.x + side.z * side.z);
    if (length <= 0)
        return;
    // With a first edge from (0, 0) to (1, 0) in plan, side points to +z and the probe is (0.5,
    // 0.0015), just off the edge's midpoint. A unit square on z > 0 contains it and is reversed,
    // while one on z < 0 keeps its order. First points that coincide in plan give no direction,
    // and the outline stays as it is.
    const VORN::Vector2 probe((a.x + b.x) * 0.5f + 0.0015f * side.x / length,
                              (a.z + b.z) * 0.5f + 0.0015f * side.z / length);
    if (pointInPolygon2D(probe, outline, 1) == 1) {
        VORN::FastArray<VORN::Vector3> reversed;
        for (size_t i = outline.size(); i-- > 0;)
            reversed.push_back(outline[i]);
        outline = reversed;
    }
}

}  // namespace

// The caller keeps undoGroup across calls: a null group is created from the first object and later
// objects join it as children. Both callbacks hold the object weakly and do nothing once it is
// gone; they set its removed flag instead of destroying or rebuilding it.
void FloorLayer::recordCreateUndo(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& object)
{
    if (!object)
        return;
    std::weak_ptr<BaseObject> weak = object;
    auto absent = [weak] {
        if (auto o = weak.lock())
            o->setRemoved(true, true, false);
    };
    auto present = [weak] {
        if (auto o = weak.lock())
            o->setRemoved(false, true, false);
    };
    if (!undoGroup)
        undoGroup = CreateUndo2::create(object, absent, present, true);
    else
        undoGroup->addChild(CreateUndo2::make(object, absent, present));
}

// The pair is filled only when a member was made. An empty pair can also mean that the result was
// recorded without one, as in phase 1, so it does not by itself tell failure.
std::pair<std::shared_ptr<SearchResult>, std::weak_ptr<BaseObject>> FloorLayer::addReferenceLines(
    const std::vector<VORN::Vector3>& points, int32_t kind, bool rebuildDerivedLines, UndoBase*& undoGroup)
{
    (void)rebuildDerivedLines;  // the slab line sets are re-derived by the recognition's search passes
    if (points.empty() || !search)
        return {};
    std::shared_ptr<SearchResult> result = search->createResult(kind);
    if (!result)
        return {};  // a kind without a result list
    const VORN::Vector3 position = getPosition();
    const VORN::Quaternion orientation = getOrientation();
    for (const VORN::Vector3& p : points) {
        VORN::Vector3 local = orientation * (p - position);
        local.y = 0;
        result->recognisedOutline.push_back(local);
    }
    if (kind == 4)
        orientSlabOutline(result->recognisedOutline);
    removeCollinearPointsXZ(result->recognisedOutline);
    search->changed = true;

    recordCreateUndo(undoGroup, modelOf(*this, result));

    std::shared_ptr<BaseObject> member;
    switch (workPhase()) {
    case 1:
        if (!result->hidden)
            result->markerShown = true;
        break;
    case 2:
        for (const auto& model : result->liveModels())
            model->setDetailFlag(0);
        // Kinds 1 to 4 give a column, a wall, a beam and a slab region. Another kind leaves member
        // null, and so does a slab result that is hidden or has fewer than four outline points;
        // the result stays recorded either way.
        if (kind == 1)
            member = makeColumnFromResult(result);
        else if (kind == 2)
            member = makeWallFromResult(result, 0x4000);
        else if (kind == 3)
            member = makeBeamFromResult(result);
        else if (kind == 4 && !result->hidden && result->outline().size() >= 4) {
            // The region is linked to its result but no panels are laid out here, unlike the
            // regions built from split records. 0x80000 is the type that namePanelsFromDrawing
            // looks for among the floor's children.
            member = makeObjectByType(0x80000);
            if (member) {
                addChild(member);
                member->linkReference(result);
                member->setDetailFlag(0);
            }
        }
        break;
    default:
        break;
    }
    if (!member)
        return {};
    return {result, member};
}

void FloorLayer::namePanelsFromDrawing(const StrReferenceGraph* drawing)
{
    auto hasSlabNames = [](const StrReferenceGraph& d) { return !d.textCategories[kSlabNameTexts].empty(); };
    if (!drawing) {
        // Further drawings win over the main one, in list order, and the first with slab-name
        // texts ends the search. A drawing passed in by the caller is used alone: if it has no
        // such texts, nothing is named.
        for (const auto& further : furtherReferenceDrawings)
            if (further && hasSlabNames(*further)) {
                drawing = further.get();
                break;
            }
        if (!drawing && mainReferenceDrawing && hasSlabNames(*mainReferenceDrawing))
            drawing = mainReferenceDrawing.get();
    }
    if (!drawing || !hasSlabNames(*drawing))
        return;

    std::vector<subPlate*> panels;
    for (const auto& region : getChildren())
        if (region->getTypeFlag() == 0x80000 && !region->isRemoved())
            for (const auto& child : region->getChildren())
                if (child->getTypeFlag() == subPlate::kTypeFlag && !child->isRemoved())
                    if (auto* panel = dynamic_cast<subPlate*>(child.get()))
                        panels.push_back(panel);

    struct Text {
        std::string value;
        VORN::Vector3 position;
        bool used = false;
    };
    std::vector<Text> texts;
    for (const auto& batch : drawing->textCategories[kSlabNameTexts]) {
        if (!batch)
            continue;
        const VORN::Vector3 origin = batch->getPosition();
        const VORN::Quaternion turn = batch->getOrientation();
        // Texts are made visible even when no panel takes them. Their positions are brought to
        // world space so that batches with different origins can be tested against the same
        // panels.
        for (const auto& element : batch->snapshot()) {
            element->setVisible(true);
            texts.push_back({element->text.asUTF8(), origin + turn * element->position});
        }
    }
    for (subPlate* panel : panels) {
        if (panel->baseOutline.lines.empty())
            continue;
        VORN::Vector3 position, scale;
        VORN::Quaternion orientation;
        panel->worldTransform(position, orientation, scale);
        const VORN::Quaternion inverse = orientation.Inverse();
        // There is no early exit: with B1 and B2 both inside a panel, in that order, the panel
        // ends up named B2 and both count as used, so a later overlapping panel gets neither.
        for (Text& text : texts) {
            if (text.used)
                continue;
            const VORN::Vector3 local = inverse * (text.position - position);
            if (pointInSingleLine2D(local, panel->baseOutline.lines.front()) == 1) {
                panel->name = text.value;
                panel->fromDrawing = 1;
                text.used = true;
            }
        }
    }
}

}  // namespace zel
