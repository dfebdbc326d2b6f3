/*
 * Builds a simple solid that stands for a drawing's member and keeps a name label above it.
 * setKind chooses layer and colours and stores the kind that setSize reads, so the kind has to be
 * set first; setSize then replaces profile and path and marks the render data dirty. Refreshes go
 * through updateCollisionData, which regenerates mesh and label before it passes the mesh on for
 * collision. The saved record adds just the kind, and loading runs it through setKind again.
 */
#include "reverse/VirtualRevModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "catalogue/ComponentNumbering.h"
#include "floor/NameLabelElements.h"
#include "floor/ObjectNames.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "render/DynamicRenderable.h"
#include "geometry/MoveableMesh.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "reverse/TabPhaseResoult.h"
#include "stair/stairSetting.h"
#include "vorn/core/SceneNode.h"

namespace zel {

namespace {

constexpr float kLabelHeight = 0.3f;

// One corner lies at the origin and the opposite one at (a, b), so the rectangle is not centred;
// with a = b = 0 all four points coincide.
SingleLine rectangleLine(float a, float b)
{
    SingleLine line;
    line.addPoint(VORN::Vector3(0, 0, 0), 0);
    line.addPoint(VORN::Vector3(a, 0, 0), 0);
    line.addPoint(VORN::Vector3(a, b, 0), 0);
    line.addPoint(VORN::Vector3(0, b, 0), 0);
    line.closed = true;
    return line;
}

// The closed side profile of a flight for the size (x length, y height, z width).
SingleLine stairProfile(float x, float y, float z)
{
    stairSetting setting;
    const float c = std::max(z, 0.4f), d = std::max(x, 1.0f), e = std::max(y, 0.9f);
    // Twice the flight width plus 0.1: z = 1.2 gives 2.5. Beyond 6 m the setting keeps its own
    // width.
    const float w = 2 * c + 0.1f;
    if (w > 0 && w <= 6.0001f && std::fabs(w - setting.width) > 1e-4f)
        setting.width = w;
    setting.setTotalHeight(2 * e);
    const float l = d + 2;
    // The length changes only when d + 2 exceeds maxFlightLength by more than 0.1 and stays within
    // 15 m.
    if (setting.maxFlightLength(false) + 0.1f < l && l <= 15.0001f && std::fabs(l - setting.length) > 1e-4f)
        setting.length = l;
    std::vector<VORN::Vector2> p = setting.buildFlightOutline(0, false);
    SingleLine line;
    if (p.size() >= 6) {
        // Half the difference between the wanted run d and the outline's span goes to each end: d
        // = 3.0 with a span of 2.6 moves points 0 and 1 back by 0.2 and points 4 and 5 forward by
        // 0.2. The lower bound lets each end shrink by at most 0.1.
        const float E = std::max((d - (p[5].x - p[0].x)) / 2, -0.1f);
        p[0].x -= E;
        p[1].x -= E;
        p[4].x += E;
        p[5].x += E;
    }
    for (const VORN::Vector2& q : p)
        line.addPoint(VORN::Vector3(q.x, q.y, 0), 0);
    line.closed = true;
    return line;
}

}  // namespace

int32_t reverseModelLayerOfKind(int32_t kind)
{
    switch (kind) {
    case 0x80000: case 0x100000: return 2;
    case 0x8000: return 6;
    case 0x200: return 3;
    case 0x2000: return 4;
    case 0x100: case 0x400: return 7;
    default: return -1;
    }
}

VirtualRevModel::VirtualRevModel() = default;

VirtualRevModel::~VirtualRevModel()
{
    // Runs before the remaining members and the SimpleMesh base are destroyed.
    label.reset();
}

const uint32_t& VirtualRevModel::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

void VirtualRevModel::copyFrom(BaseObject& source)
{
    copyByRecord(source);
}

void VirtualRevModel::setKind(int32_t value)
{
    memberType = uint32_t(value);
    const int32_t layer = reverseModelLayerOfKind(value);
    if (layer >= 0)
        setLayerIndex(layer);
    // A kind without a layer of its own is coloured after the layer the model is already on; the
    // clamp keeps the lookup inside the table.
    const SceneColour& c = SceneColours[size_t(std::clamp(layerIndex, 0, kSceneColourCount - 1))];
    // L is the grey of equal brightness. Pure red (1, 0, 0) gives L = 0.299, a second colour of
    // about (0.65, 0.15, 0.15) and a first colour of half that.
    const float L = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    const Colour3 a{c.r + 0.5f * (L - c.r), c.g + 0.5f * (L - c.g), c.b + 0.5f * (L - c.b)};
    setSecondCustomColour(a);
    setCustomColour({0.5f * a[0], 0.5f * a[1], 0.5f * a[2]});
    addColourFlags(0x1, true);
}

void VirtualRevModel::setSize(const VORN::Vector3& size)
{
    // Sorted ascending, so some kinds can take their dimensions by magnitude, whichever axis the
    // sheet put them on.
    std::array<float, 3> s{size.x, size.y, size.z};
    std::sort(s.begin(), s.end());
    float a = 0, b = 0, length = 0;
    bool alongZ = false;
    bool stair = false;
    switch (memberType) {
    // The smallest dimension becomes the sweep: (3.0, 0.06, 1.2) gives a 3.0 x 1.2 profile swept
    // 0.06 along y.
    case 0x100000: a = std::max(s[2], 0.4f); b = std::max(s[1], 0.4f); length = std::max(s[0], 0.035f); break;
    case 0x200: a = std::max(size.x, 0.6f); b = std::max(size.z, 0.1f); length = std::max(size.y, 0.3f); break;
    // Here the largest dimension is the sweep: (0.4, 3.0, 0.5) gives a 0.4 x 0.5 profile swept 3.0
    // along y.
    case 0x2000: a = std::max(s[0], 0.3f); b = std::max(s[1], 0.3f); length = std::max(s[2], 2.0f); break;
    case 0x8000:
        a = std::max({size.x, size.z, 0.4f});
        b = std::max(size.y, 2.0f);
        length = std::max(s[0], 0.1f);
        alongZ = true;
        break;
    case 0x400: stair = true; length = std::max(size.z, 0.4f); alongZ = true; break;
    // Kinds 0x80000 and 0x100 have a layer but end up here, with all dimensions zero.
    default: break;
    }
    auto profile = std::make_shared<MultiLine>();
    profile->addLine(stair ? stairProfile(size.x, size.y, size.z) : rectangleLine(a, b));
    auto path = std::make_shared<MultiLine>();
    path->addPoint(VORN::Vector3(0, 0, 0), 0);
    path->addPoint(alongZ ? VORN::Vector3(0, 0, length) : VORN::Vector3(0, length, 0), 0);
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        // Outline and sweep path share one object, so a change made through either shows in both.
        outline = path;
        sweepPath = path;
        profiles.clear();
        profiles[0] = profile;
    }
    markRenderDataDirty();
}

void VirtualRevModel::regenerate()
{
    updateRenderData();
    updateLabel();
}

void VirtualRevModel::ensureLabel()
{
    if (!label) {
        label = TextBatch::create();
        labelAttachPending = true;
    }
    while (label->elementCount() == 0) {
        std::shared_ptr<TextElement> e = label->addText();
        // Without this exit a failing addText would loop forever, as the element count would stay
        // zero.
        if (!e)
            break;
        e->setVisible(false);
        bindNameLabelHandlers(*this, *label, *e);
    }
    const std::vector<std::shared_ptr<TextElement>> elements = label->snapshot();
    for (size_t i = 1; i < elements.size(); ++i)
        elements[i]->setVisible(false);
}

void VirtualRevModel::updateLabel()
{
    // Leaving here keeps labelDirty set, so a later refresh tries again once owner, scene node and
    // collision mesh exist.
    if (!labelDirty || !getOwner().lock() || !sceneNode() || dirtyFlags[2] || !collisionMesh)
        return;
    labelDirty = 0;
    labelRebuilding = 1;
    ensureLabel();
    const std::vector<std::shared_ptr<TextElement>> elements = label->snapshot();
    if (!elements.empty() && mesh) {
        TextElement& e = *elements.front();
        const VORN::Aabb& box = mesh->bounds;
        const VORN::Vector3 m = box.getMinimum(), M = box.getMaximum(), C = box.getCenter();
        SingleLine frame;
        // The frame is the box's x and z extent scaled by half, laid in the plane y = 0.
        frame.addPoint(VORN::Vector3(m.x / 2, 0, m.z / 2), 0);
        frame.addPoint(VORN::Vector3(M.x / 2, 0, m.z / 2), 0);
        frame.addPoint(VORN::Vector3(M.x / 2, 0, M.z / 2), 0);
        frame.addPoint(VORN::Vector3(m.x / 2, 0, M.z / 2), 0);
        frame.closed = true;
        VORN::Vector3 anchor = VORN::Vector3::ZERO;
        bool rotated = false;
        VORN::Quaternion frameRotation = VORN::Quaternion::IDENTITY, turn = VORN::Quaternion::IDENTITY;
        placeTextLabel(*this, e, nullptr, kLabelHeight, frame, anchor, rotated, frameRotation, turn, false);
        // The final place is the centre of the box's top, raised by 1 mm; it replaces whatever
        // position placeTextLabel gave, unless the two differ by no more than 1 mm.
        const VORN::Vector3 at(C.x, M.y + 0.001f, C.z);
        if ((e.position - at).length() > 0.001f)
            e.setPosition(at);
        e.hAlign = 1;
        e.vAlign = 1;
        e.buildGlyphs();
    }
    labelRebuilding = 0;
}

void VirtualRevModel::updateCollisionData()
{
    if (isRemoved())
        return;
    // Runs even when dirtyFlags[0] is clear, so a pending label is still laid out; the rest of the
    // method depends on that flag.
    regenerate();
    if (!dirtyFlags[0])
        return;
    attachToScene();
    if (!label) {
        label = TextBatch::create();
        labelAttachPending = true;
    } else if (labelAttachPending && sceneNode()) {
        // The pending mark is cleared only on success, so a failed attachment is tried again in a
        // later pass.
        if (label->attachToNode(sceneNode()))
            labelAttachPending = false;
    }
    dirtyFlags[0] = 0;
    if (mesh)
        setCollisionMesh(mesh->bounds, mesh->positions, mesh->edges, nullptr);
}

uint32_t VirtualRevModel::updateVisibilityMask(uint32_t viewMask, bool recurse)
{
    const uint32_t result = SimpleMesh::updateVisibilityMask(viewMask, recurse);
    if (label) {
        // One bit for the label's layer: layer 4 gives 1 << 3 = 8, while layers 0 and 1 both give
        // bit 0. A hidden solid hides its label too.
        const uint32_t mask = result ? (1u << std::max(label->layerIndex - 1, 0)) : 0u;
        for (DynamicRenderable* r : {label->textRenderable(), label->frameRenderable(), label->cursorRenderable()})
            if (r)
                r->setVisibilityFlags(mask);
    }
    return result;
}

void VirtualRevModel::updateVisibility()
{
    if (label) {
        const bool shown = !isRemoved() && isShownInHierarchy();
        if (shown != label->visible)
            label->setVisible(shown);
    }
    SimpleMesh::updateVisibility();
}

void VirtualRevModel::save(ArchiveWriter& writer) const
{
    SimpleMesh::save(writer);
    writer.writeVarint(int64_t(memberType));
}

bool VirtualRevModel::load(Loader& loader, int32_t version)
{
    if (!SimpleMesh::load(loader, version))
        throw LoaderError();
    int32_t value = 0;
    if (loader.atEnd() || !loader.readInt(value))
        throw LoaderError();
    // Has to follow the base record: the layer and colours derived from the kind then replace
    // those set before.
    setKind(value);
    return true;
}

std::shared_ptr<IDData> makeDrawingIdData(const BaseObject& object)
{
    IDData first, second;
    const TabPhaseResoult* result = object.drawingResult.get();
    if (result && result->plate) {
        // Metres become whole millimetres shifted by 32000: 1.2 gives 33200, and -0.01 gives 31990
        // instead of wrapping around as unsigned.
        const auto code = [](float v) { return uint32_t(int32_t(std::lround(double(v) * 1000.0)) + 32000); };
        const PlateInfo& p = *result->plate;
        // Both orders of width and length are kept, so the merged identity covers the panel turned
        // by a quarter as well.
        first.lists[0] = {code(p.width), code(p.length), code(p.thickness)};
        second.lists[0] = {code(p.length), code(p.width), code(p.thickness)};
    }
    auto merged = std::make_shared<IDData>();
    mergeIDData(*merged, first, second);
    return merged;
}

}  // namespace zel
