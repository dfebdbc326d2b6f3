// Cable boxes built into a column's side faces: face coordinates, the place test, adding, moving,
// copying and deleting through control points, and their mesh.
#include <algorithm>
#include <cmath>
#include <map>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/PropertyLookups.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "layout/VirtualObjectView.h"
#include "model/ObjectRefresh.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/WallBuildIn_base.h"

namespace zel {

using VORN::Vector3;

namespace {

struct BoxSize {
    float h = 0, w = 0, t = 0;  // millimetres: height, width, depth
};

// The catalogue's length becomes the height on the face, and its height becomes the depth into the
// column. An unknown name gives a size of zero.
BoxSize boxSizeOf(const std::string& name)
{
    BoxSize size;
    if (auto type = getCableBoxProperty(name)) {
        size.h = static_cast<float>(type->length);
        size.w = static_cast<float>(type->width);
        size.t = static_cast<float>(type->height);
    }
    return size;
}

// Returns null for an empty entry, another kind or a failed cast, so callers can run it over the
// whole mixed list and skip the nulls.
WallBuildIn_CableBox* asCableBox(const std::shared_ptr<WallBuildIn_base>& item)
{
    if (!item || item->typeCode != Column2::kCableBoxKind) return nullptr;
    return dynamic_cast<WallBuildIn_CableBox*>(item.get());
}

}  // namespace

// Takes a point in the column's own frame and allows 1 mm either side of the face plane. The codes
// are 1 for -x, 4 for +x, 8 for -z and 2 for +z. On a vertical edge the x face wins because it is
// tested first.
int32_t Column2::faceOfPoint(const Vector3& p) const
{
    const auto detail = findDrawingSetting();
    if (!detail) return -1;
    const float sx = detail->size_x, sy = detail->isCycle ? detail->size_x : detail->size_y;
    if (std::fabs(p.x + sx / 2) <= 0.001f) return 1;
    if (std::fabs(p.x - sx / 2) <= 0.001f) return 4;
    if (std::fabs(p.z + sy / 2) <= 0.001f) return 8;
    if (std::fabs(p.z - sy / 2) <= 0.001f) return 2;
    return -1;
}

// The first coordinate runs horizontally along the face from its middle and the second is the
// height. A point off the faces gives zero for both, the same as a real point at the middle of the
// base, so faceOfPoint has to tell them apart.
VORN::Vector2 Column2::pointToFaceCoordinates(const Vector3& p) const
{
    switch (faceOfPoint(p)) {
    case 1:
    case 4: return {p.z, p.y};
    case 2:
    case 8: return {p.x, p.y};
    default: return VORN::Vector2::ZERO;
    }
}

// The reverse of pointToFaceCoordinates: on a column 0.4 wide in x, face 4 with (0.1, 1.2) gives
// (0.2, 1.2, 0.1). On failure out is left untouched.
bool Column2::faceCoordinatesToPoint(float u, float v, int32_t face, Vector3& out) const
{
    const auto detail = findDrawingSetting();
    if (!detail) return false;
    const float sx = detail->size_x, sy = detail->isCycle ? detail->size_x : detail->size_y;
    switch (face) {
    case 1: out = Vector3(-sx / 2, v, u); return true;
    case 4: out = Vector3(sx / 2, v, u); return true;
    case 8: out = Vector3(u, v, -sy / 2); return true;
    case 2: out = Vector3(u, v, sy / 2); return true;
    default: return false;
    }
}

std::pair<Vector3, Vector3> Column2::boxExtent(const Vector3& p, const std::string& boxName, int32_t face) const
{
    const BoxSize size = boxSizeOf(boxName);
    // Millimetres to metres with ten percent added. Dividing by 2000 gives half sizes about the
    // centre, while depth is measured whole from the face: a box 200 high and 100 deep gives 0.11
    // for both a and d.
    const float a = 1.1f * size.h / 2000, b = 1.1f * size.w / 2000, d = 1.1f * size.t / 1000;
    Vector3 min(p.x - b, p.y - a, p.z - b), max(p.x + b, p.y + a, p.z + b);
    switch (face) {
    // Along the face normal the extent runs from 10 mm outside the face to the box's depth inside,
    // so the sign of the depth depends on which side the face is on.
    case 1: min.x = p.x - 0.01f; max.x = p.x + d; break;
    case 4: min.x = p.x - d; max.x = p.x + 0.01f; break;
    case 8: min.z = p.z - 0.01f; max.z = p.z + d; break;
    case 2: min.z = p.z - d; max.z = p.z + 0.01f; break;
    default: break;
    }
    return {min, max};
}

// The pointers are borrowed from builtIns and hold good while the boxes stay in that list.
std::map<int32_t, std::vector<WallBuildIn_CableBox*>> Column2::groupBoxesByFace() const
{
    std::map<int32_t, std::vector<WallBuildIn_CableBox*>> faces;
    for (const auto& item : builtIns)
        if (WallBuildIn_CableBox* box = asCableBox(item)) faces[box->columnFace].push_back(box);
    return faces;
}

bool Column2::canPlaceBox(const Vector3& p, const std::string& boxName, const WallBuildIn_base* moving) const
{
    const auto detail = findDrawingSetting();
    if (!detail) return false;
    const int32_t f = faceOfPoint(p);
    const VORN::Vector2 uv = pointToFaceCoordinates(p);
    const BoxSize size = boxSizeOf(boxName);
    const float h = size.h / 1000, w = size.w / 1000;
    for (const auto& item : builtIns) {
        const WallBuildIn_CableBox* box = asCableBox(item);
        // The box being moved is left out, since its old place would otherwise block a small move.
        if (!box || box == moving || box->columnFace != f) continue;
        // Both distances must be small for a clash, so boxes side by side or one above the other
        // pass.
        if (std::fabs(box->position.x - uv.x) <= w + 0.001f && std::fabs(box->position.y - uv.y) <= h + 0.001f)
            return false;
    }
    const float sx = detail->size_x, sy = detail->isCycle ? detail->size_x : detail->size_y;
    const float s = (f == 1 || f == 4) ? sy : sx;
    // The whole box must lie on the face with 1 mm to spare: a box 0.1 wide on a side of 0.4 may
    // have its centre from -0.149 to 0.149.
    if (uv.x < w / 2 - s / 2 + 0.001f || uv.x > s / 2 - w / 2 - 0.001f) return false;
    // This also turns down points off the faces, whose zero coordinates fall below the lowest
    // allowed height.
    if (uv.y < h / 2 + 0.001f || uv.y > columnHeight() - h / 2 - 0.001f) return false;
    return true;
}

// Does not test the place itself; canPlaceBox answers that. The undo record is taken before the
// list changes, so it holds the state without the new box.
void Column2::addCableBox(const Vector3& p, const std::string& boxName)
{
    UndoBase* group = nullptr;
    recordUndo(group, ColumnEditKinds{});
    const VORN::Vector2 uv = pointToFaceCoordinates(p);
    auto box = makeCableBox(uv.x, uv.y, 0);
    box->name = boxName;
    box->columnFace = faceOfPoint(p);
    builtIns.push_back(box);
}

namespace {

// The move restricted to the face: the face-normal part dropped, (du, dv) along the face.
VORN::Vector2 faceMove(const Vector3& m, int32_t face)
{
    return (face == 1 || face == 4) ? VORN::Vector2(m.z, m.y) : VORN::Vector2(m.x, m.y);
}

Vector3 dropNormal(Vector3 m, int32_t face)
{
    if (face == 1 || face == 4)
        m.x = 0;
    else
        m.z = 0;
    return m;
}

}  // namespace

// Entry i of the control points belongs to entry i of builtIns. The shorter length is used because
// a box just added has no control point until the next refit.
int Column2::controlPointIndex(const BaseObject* point) const
{
    const size_t n = std::min(builtInControlPoints.size(), builtIns.size());
    for (size_t i = 0; i < n; ++i)
        if (builtInControlPoints[i] == point && asCableBox(builtIns[i])) return static_cast<int>(i);
    return -1;
}

// Either argument may be the control point. False refuses the move and leaves the box unchanged;
// true also covers points that belong to no box.
bool Column2::onControlPointMoved(BaseObject* origin, BaseObject* child, const Vector3& old)
{
    BaseObject* point = controlPointIndex(origin) >= 0 ? origin : child;
    const int i = controlPointIndex(point);
    if (i < 0) return true;
    WallBuildIn_CableBox* box = asCableBox(builtIns[static_cast<size_t>(i)]);
    const VORN::Quaternion q = getOrientation();
    // The move is turned into the column's frame so that the part along the face normal can be
    // dropped: on face 1 without rotation, (0.02, 0.1, 0.05) becomes (0, 0.1, 0.05), and the box
    // moves by (0.05, 0.1).
    const Vector3 m = dropNormal(q.Inverse() * (point->getPosition() - old), box->columnFace);
    const VORN::Vector2 d = faceMove(m, box->columnFace);
    Vector3 candidate;
    if (!faceCoordinatesToPoint(box->position.x + d.x, box->position.y + d.y, box->columnFace, candidate)
        || !canPlaceBox(candidate, box->name, box))
        return false;
    // Puts the point back on the face, using the reduced move from its old position, before the
    // box takes the same step.
    point->setPosition(old + q * m, true, false);
    box->position += d;
    return true;
}

// Copies a box to where the dragged view was dropped. The second value of the answer is 1 when the
// copy was kept and 0 otherwise.
HookAnswer Column2::applyControlPointEdit(BaseObject* a, BaseObject* b, BaseObject* child)
{
    BaseObject* point = controlPointIndex(a) >= 0 ? a : child;
    BaseObject* dragged = point == a ? b : a;
    const int i = controlPointIndex(point);
    if (i < 0 || !dragged || dragged->getTypeFlag() != VirtualObjectView::kTypeFlag) return {true, 0};
    UndoBase* group = nullptr;
    recordUndo(group, ColumnEditKinds{});
    WallBuildIn_CableBox* box = asCableBox(builtIns[static_cast<size_t>(i)]);
    auto copy = makeCableBoxCopy(*box);
    builtIns.push_back(copy);
    const VORN::Quaternion q = getOrientation();
    const Vector3 m = dropNormal(q.Inverse() * (dragged->getPosition() - point->getPosition()), box->columnFace);
    // The dragged view is set to the move without its normal part, so it stays level with the
    // original on the same face.
    dragged->setPosition(point->getPosition() + q * m, false, false);
    copy->position += faceMove(m, box->columnFace);
    Vector3 at;
    // The copy is already in builtIns, so it is passed as the box to ignore; the original still
    // counts and blocks a copy dropped on top of it.
    const bool placed = faceCoordinatesToPoint(copy->position.x, copy->position.y, copy->columnFace, at)
                        && canPlaceBox(at, copy->name, copy.get());
    embeddedPartsDirty = 1;
    if (placed) {
        // Both lists grow at the end, which keeps the copy and its control point at the same index
        // when the lists were equally long before.
        builtInControlPoints.push_back(dragged);
        return {true, 1};
    }
    builtIns.erase(std::find(builtIns.begin(), builtIns.end(), copy));
    return {true, 0};
}

bool Column2::onControlPointDeleted(BaseObject* origin, BaseObject* child, bool)
{
    BaseObject* point = controlPointIndex(origin) >= 0 ? origin : child;
    const int i = controlPointIndex(point);
    if (i < 0) return true;
    // The undo record keeps the box as it was: recorded before the box is flagged deleted.
    UndoBase* group = nullptr;
    recordUndo(group, ColumnEditKinds{});
    // Flagged before it leaves the list, so that others still sharing the box can see that it is
    // gone.
    builtIns[static_cast<size_t>(i)]->removed = 1;
    builtIns.erase(builtIns.begin() + i);
    embeddedPartsDirty = 1;
    // The control point's own entry is erased last, because index i is still needed here to reach
    // the view.
    releaseBoxControlPoint(builtInControlPoints[static_cast<size_t>(i)]);
    builtInControlPoints.erase(builtInControlPoints.begin() + i);
    return true;
}

void Column2::releaseBoxControlPoint(BaseObject* view)
{
    if (view) removeChild(view, false);
}

void Column2::refitBuiltInBoxes()
{
    // The mesh object is made on first use and kept as a child of the column; later calls just
    // refill its items.
    if (!builtInBoxMesh) {
        auto mesh = makeWallBuildInMesh();
        addChild(mesh);
        builtInBoxMesh = mesh.get();
        const auto& c = columnBarColour(8);
        builtInBoxMesh->setSecondCustomColour({c[0], c[1], c[2]});
        // The first colour is the second one at 70 percent, so the two stay in step.
        builtInBoxMesh->setCustomColour({c[0] * 0.7f, c[1] * 0.7f, c[2] * 0.7f});
        builtInBoxMesh->addColourFlags(0x1, true);
        builtInBoxMesh->setOptionBits5(false);
    }
    builtInBoxesDirty = 0;
    // The list is refilled from scratch, so deleted boxes drop out without any separate
    // bookkeeping.
    builtInBoxMesh->items.clear();
    for (const auto& item : builtIns)
        if (asCableBox(item)) builtInBoxMesh->items.push_back(item);
    builtInBoxMesh->renderDirty = 1;
    builtInBoxMesh->collisionDirty = builtInBoxMesh->collisionDirtyEx = 1;
    builtInBoxMesh->markRenderDataDirty();
    queueObjectRefresh(builtInBoxMesh);
    // Comes last so that the control points match the boxes now shown.
    updateBoxControlPoints();
}

void Column2::updateBoxControlPoints()
{
    if (!sceneNode()) return;
    // Old views are removed and their slots cleared first, so that an early return below leaves no
    // pointer to a removed child.
    for (BaseObject*& view : builtInControlPoints) {
        releaseBoxControlPoint(view);
        view = nullptr;
    }
    if (isMarked()) return;
    // One slot per built-in item, including items that are not cable boxes, keeps the indices
    // equal for controlPointIndex; those slots stay null.
    builtInControlPoints.assign(builtIns.size(), nullptr);
    for (size_t i = 0; i < builtIns.size(); ++i) {
        WallBuildIn_CableBox* box = asCableBox(builtIns[i]);
        if (!box) continue;
        Vector3 at;
        if (!faceCoordinatesToPoint(box->position.x, box->position.y, box->columnFace, at)) continue;
        const auto [min, max] = boxExtent(at, box->name, box->columnFace);
        // The extra 10 mm on each axis makes the view stand out 5 mm beyond the box's extent on
        // every side.
        builtInControlPoints[i] = placeBoxControlPoint((min + max) / 2, max - min + Vector3(0.01f, 0.01f, 0.01f),
                                                       box->onFrontFace == 0);
    }
}

// The caller gets a plain pointer; the view lives on as the column's child until
// releaseBoxControlPoint removes it.
BaseObject* Column2::placeBoxControlPoint(const Vector3& centre, const Vector3& size, bool builtByColumn)
{
    auto view = std::make_shared<VirtualObjectView>();
    addChild(view);
    view->setPosition(centre, false, false);  // a child of the column: in its frame
    view->setScale(size);
    view->addColourFlags(0x1, false);
    view->setCustomColour({0, 0, 1});
    view->setSecondCustomColour({0, 1, 0});
    // Replaces both colours set above, so these views look the same in either state.
    if (builtByColumn) {
        view->setCustomColour({0.8f, 0.3f, 0.0f});
        view->setSecondCustomColour({0.8f, 0.3f, 0.0f});
    }
    return view.get();
}

}  // namespace zel
