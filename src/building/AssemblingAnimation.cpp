/*
 * Turns a building into a timeline and plays it on the live scene objects. buildFrom walks the
 * floors with a running clock, and addRisingSection and scheduleKindSteps each return the time at
 * which the next step may start. advance moves the time on and applies both track lists to the
 * objects. enterAnimationMode saves the view and hides what the tracks hold, and
 * leaveAnimationMode puts it back from the saved fields and the tracks. The kViewStateSaved bit in
 * state ties that pair together, so leaving without a saved state does nothing.
 */
#include "building/AssemblingAnimation.h"

#include <algorithm>
#include <cmath>

#include "building/AnimationManager.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/BaseObject.h"
#include "model/ObjectFactories.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "rebar/RebarBatch.h"
#include "recognition/StrReferenceGraph.h"
#include "render/CollisionData3.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "render/SectionOutline.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "vorn/core/Aabb.h"

namespace zel {

namespace {

constexpr uint32_t kColumnType = 0x2000, kPlainWallType = 0x4000, kPrefabWallType = 0x8000, kBeamType = 0x200,
                   kPlateType = 0x80000, kPanelType = 0x100000, kStairType = 0x100, kStairPartType = 0x400,
                   kDimensionType = 0x200000, kDuplicateType = 0x20;

// Both bits of 0x101 must be set; an object with just one of them counts as hidden.
bool isShown(const BaseObject& o) { return (o.displayFlags & 0x101) == 0x101; }

VORN::Vector3 worldPositionOf(const BaseObject& o)
{
    VORN::Vector3 p, s;
    VORN::Quaternion q;
    o.worldTransform(p, q, s);
    return p;
}

// Plan order: by x when the two differ by more than 0.3, else by z.
bool planLess(const VORN::Vector3& a, const VORN::Vector3& b)
{
    // The tolerance keeps slightly misaligned pieces in one line, but it isn't transitive: with x
    // of 0, 0.2 and 0.4 each neighbouring pair is ordered by z, while the outer pair is ordered by
    // x.
    if (std::fabs(a.x - b.x) > 0.3f)
        return a.x < b.x;
    return a.z < b.z;
}

bool stairTrackLess(const ObjectTrack& a, const ObjectTrack& b)
{
    const auto ownerA = a.object->getOwner().lock();
    const auto ownerB = b.object->getOwner().lock();
    // Parts of one stair are ordered by height, so the stair grows from the bottom up; parts of
    // different stairs follow the plan order.
    if (!ownerB || ownerA == ownerB)
        return a.worldPosition.y < b.worldPosition.y;
    return planLess(a.worldPosition, b.worldPosition);
}

bool beamTrackLess(const ObjectTrack& a, const ObjectTrack& b)
{
    // The integer division ignores the two lowest bits of auxCode, so codes 4 to 7 form one group,
    // which drops before codes 8 to 11.
    const uint32_t oa = a.object->auxCode / 4, ob = b.object->auxCode / 4;
    if (oa != ob)
        return oa < ob;
    return stairTrackLess(a, b);
}

void setPose(BaseObject& o, const VORN::Vector3& position, const VORN::Vector3& scale, const VORN::Quaternion& q)
{
    // Applied on each frame of a track, so the visibility call is made just when the object is
    // still hidden.
    if (!isShown(o))
        o.setVisible(true);
    o.setPosition(position, false, false);
    o.setScaleIfChanged(scale);
    o.setOrientationAndNotify(q);
}

// Whether a reference drawing is shown: any of its entities is (an empty one counts as shown).
bool drawingShown(const StrReferenceGraph& drawing)
{
    bool any = false;
    for (const auto& [layer, entities] : drawing.entityLayerMap)
        for (const auto& e : entities) {
            if (e && isShown(*e))
                return true;
            // Null entries count as well, so a drawing that holds nothing but null entries is
            // reported as hidden, not as empty.
            any = true;
        }
    return !any;
}

// The default view: the render manager's current package and the object manager's floors.
class ProgramAnimationView : public AnimationView {
public:
    RenderPackage* package() override
    {
        // The package being drawn, else the main view's (the first one made).
        auto* rm = RenderManager::getSingletonPtr();
        if (!rm)
            return nullptr;
        if (rm->currentPackage)
            return rm->currentPackage;
        return rm->packages.empty() ? nullptr : rm->packages.front();
    }
    // Gives the index last passed to showFloor on this view, or -1 before the first call; the
    // object manager isn't asked.
    int shownFloorIndex() override { return shown_; }
    void showFloor(int index) override
    {
        shown_ = index;
        if (auto* om = ObjectManager::getSingletonPtr())
            om->refreshObjects(index);
    }
    void setSectionBox(bool on, const VORN::Vector3& centre, const VORN::Vector3& size) override
    {
        (void)on;
        (void)centre;
        (void)size;
        requestRedraw();
    }

private:
    int shown_ = -1;
};

}  // namespace

AssemblingAnimation::AssemblingAnimation(AnimationManager* manager) : owner(manager) {}

AssemblingAnimation::~AssemblingAnimation() = default;

AnimationView& AssemblingAnimation::view()
{
    // The default is made on first use, so passing null to setView brings it back at the next
    // call.
    if (!view_)
        view_ = std::make_shared<ProgramAnimationView>();
    return *view_;
}

uint32_t AssemblingAnimation::animationVisibilityMask()
{
    uint32_t mask = 0;
    // Layer numbers start at 1 and bits at 0: layer 1 sets bit 0 and layer 27 sets bit 26, so
    // layers 1 to 6 together give 0x3F.
    for (int layer : {1, 2, 3, 4, 5, 6, 12, 19, 20, 22, 23, 26, 27})
        mask |= 1u << (layer - 1);
    return mask;
}

void AssemblingAnimation::build()
{
    auto* om = ObjectManager::getSingletonPtr();
    if (!om) {
        // Without an object manager the timeline is empty and lasts one second, the same length
        // buildFrom gives a building with no tracks and no view keys.
        objectTracks.clear();
        sectionTracks.clear();
        duration = 1.0f;
        return;
    }
    buildFrom(om->currentBuilding());
}

void AssemblingAnimation::addAnimatedObject(const std::shared_ptr<BaseObject>& object,
                                            std::vector<std::shared_ptr<BaseObject>>& castInPlace)
{
    const uint32_t type = object->getTypeFlag();
    bool animated = false;
    // A piece drops only if it has layer colours, its type is in kKindTypes and that kind is
    // switched on. Anything else joins castInPlace and is revealed by the section box instead, so
    // switching a kind off doesn't take its pieces out of the animation.
    if (object->layerColours != 0)
        for (size_t k = 0; k < kKindCount; ++k)
            if (kKindTypes[k] == type && kindSwitches[k])
                animated = true;
    if (!animated) {
        castInPlace.push_back(object);
        return;
    }
    ObjectTrack track;
    track.object = object;
    // Taken while building, not on entering; leaveAnimationMode restores this value.
    track.initiallyVisible = isShown(*object);
    AnimationKey key;
    key.time = 0.0f;
    key.power = descentPower;
    key.position = object->getPosition();
    key.scale = object->getScale();
    key.orientation = object->getOrientation();
    // The two keys are the raised start and the resting pose. The resting pose must stay last,
    // because leaveAnimationMode puts the object back from keys.back(). Both times stay 0 until
    // scheduleKindSteps sets them.
    track.keys.push_back(key);
    track.keys.push_back(key);
    track.keys[0].position.y += 10.0f;
    track.worldPosition = worldPositionOf(*object);
    objectTracks.push_back(std::move(track));
}

void AssemblingAnimation::buildFrom(BuildingRecord& building)
{
    objectTracks.clear();
    sectionTracks.clear();
    // Grows over the floors and is never reset, so the section box of an upper floor also encloses
    // the lower floors already merged and doesn't cut them away.
    VORN::Aabb running = VORN::Aabb::BOX_NULL;
    float t = 0.0f;
    for (const auto& floorObject : building.floors) {
        if (!floorObject || floorObject->isRemoved())
            continue;
        BaseObject& floor = *floorObject;
        std::vector<std::shared_ptr<BaseObject>> castInPlace;
        // Start index of each kind's tracks, with one extra entry for the end, so a kind's count
        // is first[k + 1] - first[k]. The blocks below must therefore run in the order of Kind.
        // From an empty list, 4 columns and 2 walls give 0, 4, 6.
        std::array<size_t, kKindCount + 1> first{};
        first[kColumns] = objectTracks.size();
        for (const auto& o : liveChildrenOfType(floor, kColumnType))
            addAnimatedObject(o, castInPlace);
        first[kWalls] = objectTracks.size();
        for (const auto& o : liveChildrenOfType(floor, kPrefabWallType))
            addAnimatedObject(o, castInPlace);
        // Plain walls skip the kind test, as their type isn't one of kKindTypes.
        for (const auto& o : liveChildrenOfType(floor, kPlainWallType))
            castInPlace.push_back(o);
        first[kBeams] = objectTracks.size();
        for (const auto& o : liveChildrenOfType(floor, kBeamType))
            addAnimatedObject(o, castInPlace);
        first[kPanels] = objectTracks.size();
        for (const auto& plate : liveChildrenOfType(floor, kPlateType)) {
            // A plate with layer colours is replaced by its panels. One without them goes in whole
            // and always ends up in castInPlace.
            if (plate->layerColours != 0)
                for (const auto& panel : liveChildrenOfType(*plate, kPanelType))
                    addAnimatedObject(panel, castInPlace);
            else
                addAnimatedObject(plate, castInPlace);
        }
        first[kStairs] = objectTracks.size();
        for (const auto& stairObject : liveChildrenOfType(floor, kStairType)) {
            std::vector<subStairStair*> flights;
            if (auto* stair = dynamic_cast<Stair*>(stairObject.get()))
                flights = stair->collectFlights(false);
            for (subStairStair* f : flights)
                addAnimatedObject(f->shared_from_this(), castInPlace);
            // Landings: the stair parts that are not flights.
            for (const auto& part : liveChildrenOfType(*stairObject, kStairPartType))
                if (part->getKindParameter() != 1 && (part->displayFlags & BaseObject::kVisible))
                    addAnimatedObject(part, castInPlace);
        }
        first[kKindCount] = objectTracks.size();

        if (!castInPlace.empty()) {
            const VORN::Aabb floorBox = floor.getWorldBounds(false, ~(kDimensionType | kDuplicateType));
            // Without a usable box no section track is made: these parts then keep their current
            // visibility during the animation and the clock doesn't move.
            if (!floorBox.isNull() && !floorBox.isInfinite()) {
                running.merge(floorBox);
                // Rising by the floor's own height starts the top at the floor's underside. If
                // running reaches from 0 to 6 and this floor from 3 to 6, the top climbs from 3 to
                // 6. With the default 2 seconds, t moves on by 2.5.
                t = addRisingSection(running.getMinimum(), running.getMaximum(),
                                     floorBox.getMaximum().y - floorBox.getMinimum().y, castInPlace, t,
                                     float(castInPlaceRiseSeconds));
            }
        }
        // The kinds follow one another, each starting when the last piece of the one before has
        // landed. An empty kind returns t unchanged.
        for (size_t k = 0; k < kKindCount; ++k)
            t = scheduleKindSteps(first[k], first[k + 1] - first[k], t, timeScale[k], dropSteps[k], kKindTypes[k]);

        auto* layer = dynamic_cast<FloorLayer*>(&floor);
        if (layer && layer->storeyCount > 1) {
            const int32_t n = layer->storeyCount;
            const float h = layer->storeyHeight;
            std::shared_ptr<BaseObject> copy;
            // Reuses an existing child of this type, so building again doesn't add a second one to
            // the floor.
            const auto copies = liveChildrenOfType(floor, kDuplicateType);
            if (!copies.empty()) {
                copy = copies.front();
            } else if ((copy = makeObjectByType(kDuplicateType))) {
                floor.addChild(copy);
                // Hidden before the section track is made, so the track records it as hidden and
                // leaving the animation hides it again.
                copy->setVisible(false);
            }
            if (copy) {
                // Happens when no floor so far had a cast-in-place section; the floor's own box
                // then serves as the base.
                if (running.isNull())
                    running.merge(floor.getWorldBounds(false, ~(kDimensionType | kDuplicateType)));
                if (!running.isNull() && !running.isInfinite()) {
                    VORN::Vector3 top = running.getMaximum();
                    // The box starts at the top of what stands and climbs over the n - 1 repeated
                    // storeys. With n = 4 and h = 3 it rises 9 in 6 seconds at the default rate,
                    // and t moves on by 6.5.
                    top.y += float(n - 1) * h;
                    t = addRisingSection(running.getMinimum(), top, float(n - 1) * h, {copy}, t,
                                         float(n - 1) * float(storeyRiseSeconds));
                }
            }
        }
    }
    float last = 0.0f;
    // The clock only moves forward and tracks are appended in that order, so the last track with
    // keys holds the latest time of its list.
    for (auto it = objectTracks.rbegin(); it != objectTracks.rend(); ++it)
        if (!it->keys.empty()) {
            last = std::max(last, it->keys.back().time);
            break;
        }
    for (auto it = sectionTracks.rbegin(); it != sectionTracks.rend(); ++it)
        if (!it->keys.empty()) {
            last = std::max(last, it->keys.back().time);
            break;
        }
    if (!viewKeyTimes.empty())
        last = std::max(last, viewKeyTimes.back());
    // The extra second carries time past every last key, so the finishing branches of both apply
    // methods, which test for strictly greater, run before the end.
    duration = last + 1.0f;
    // New tracks need their objects hidden, so a rebuild while playing or paused enters the mode
    // again.
    if (state & (kPlaying | kPaused))
        enterAnimationMode();
}

// The sort stays within [first, first + n), so pieces of other kinds and floors keep their places.
float AssemblingAnimation::scheduleKindSteps(size_t first, size_t n, float b, int32_t c, int32_t a, uint32_t typeFlag)
{
    if (n == 0)
        return b;
    const auto begin = objectTracks.begin() + std::ptrdiff_t(first);
    const auto end = begin + std::ptrdiff_t(n);
    // Merge sorting: the tolerant plan order is not a strict weak order, and a merge sort never
    // leaves the range whatever its comparator says.
    if (typeFlag == kStairPartType)
        std::stable_sort(begin, end, stairTrackLess);
    else if (typeFlag == kBeamType)
        std::stable_sort(begin, end, beamTrackLess);
    else
        std::stable_sort(begin, end, [](const ObjectTrack& x, const ObjectTrack& y) {
            return planLess(x.worldPosition, y.worldPosition);
        });
    // Step s maps to time b + F*s*s + G*s, a parabola that would reach b + c at s = e. Since e
    // exceeds the last step, times keep rising for a positive c and the kind ends before b + c.
    // With c = 15, a = 3 and n = 10, e is 43 and the last piece lands about 7.2 seconds after b.
    // Counting at least 30 pieces keeps a small kind from being stretched over the whole time
    // scale.
    const double e = double(a) + double(std::max<int64_t>(int64_t(n), 30)) + 10.0;
    const double F = -double(c) / (e * e);
    const double G = 2.0 * double(c) / e;
    for (size_t i = 0; i < n; ++i) {
        ObjectTrack& track = objectTracks[first + i];
        // Piece i starts at step i and lands at step i + a. With a = 1 the next piece starts as
        // this one lands; with a = 3 up to three are in the air. The curve flattens, so later
        // pieces follow at shorter intervals.
        const double s0 = double(i), s1 = double(i) + double(a);
        track.keys[0].time = float(F * s0 * s0 + G * s0 + double(b));
        track.keys[1].time = float(F * s1 * s1 + G * s1 + double(b));
    }
    return objectTracks[first + n - 1].keys[1].time;
}

float AssemblingAnimation::addRisingSection(const VORN::Vector3& boxMin, const VORN::Vector3& boxMax, float rise,
                                            const std::vector<std::shared_ptr<BaseObject>>& objects, float start,
                                            float length)
{
    SectionTrack track;
    for (const auto& o : objects)
        track.objects.emplace_back(o, isShown(*o));
    // Only the top of the box moves between the two keys. The margins of 1.0 at the sides and 0.1
    // below keep the outer faces of the parts off the box planes.
    SectionBoxKey k0;
    k0.time = start;
    k0.power = 0.5f;
    k0.boxMin = VORN::Vector3(boxMin.x - 1.0f, boxMin.y - 0.1f, boxMin.z - 1.0f);
    k0.boxMax = VORN::Vector3(boxMax.x + 1.0f, boxMax.y - rise, boxMax.z + 1.0f);
    SectionBoxKey k1 = k0;
    k1.time = start + length;
    k1.boxMax.y = boxMax.y;
    track.keys = {k0, k1};
    sectionTracks.push_back(std::move(track));
    // Leaves half a second of rest before whatever comes next.
    return start + length + 0.5f;
}

namespace {

// Bisection on the key times: the index of the last key whose time is not after x.
template <class Keys>
size_t keyBefore(const Keys& keys, float x)
{
    // Needs at least one key, or the size minus one would wrap around; both callers return early
    // on an empty list. For times 0, 2, 5 and x = 3 the middle key 1 is not after x, so the result
    // is 1.
    size_t lo = 0, hi = keys.size() - 1;
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (keys[mid].time <= x)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

float easing(float x, float t0, float t1, float power)
{
    // Keys at the same time would divide by zero, so such a segment counts as finished.
    if (!(t1 > t0))
        return 1.0f;
    const float f = std::clamp((x - t0) / (t1 - t0), 0.0f, 1.0f);
    // A power below 1 moves fast at first and then settles. Halfway through a drop with power 0.15
    // the result is about 0.90, so a piece that started 10 up is only about 1 above its place.
    return std::pow(f, power);
}

void clearSeeThroughWhenFaces(BaseObject& o)
{
    if (o.displayFlags & BaseObject::kShowSeeThroughFaces)
        o.setSeeThroughFacesRecursive(false);
}

}  // namespace

void AssemblingAnimation::applyObjectTrack(ObjectTrack& track, float x)
{
    // Before its first key a piece is left alone and so stays hidden, as enterAnimationMode left
    // it.
    if (track.keys.empty() || x < track.keys.front().time || !track.object)
        return;
    BaseObject& o = *track.object;
    if (x > track.keys.back().time) {
        const AnimationKey& k = track.keys.back();
        setPose(o, k.position, k.scale, k.orientation);
        clearSeeThroughWhenFaces(o);
        return;
    }
    // The tracks built here have two keys, so i is 0. The upper limit also keeps i + 1 a valid
    // index in longer tracks.
    const size_t i = std::min(keyBefore(track.keys, x), track.keys.size() - 2);
    const AnimationKey& k0 = track.keys[i];
    const AnimationKey& k1 = track.keys[i + 1];
    const float u = easing(x, k0.time, k1.time, k1.power);
    const VORN::Vector3 p = k0.position + (k1.position - k0.position) * u;
    const VORN::Vector3 s = k0.scale + (k1.scale - k0.scale) * u;
    // Blended component by component. Both keys made by addAnimatedObject hold the same
    // orientation, so a dropping piece doesn't turn.
    const VORN::Quaternion q(k0.orientation.w + u * (k1.orientation.w - k0.orientation.w),
                             k0.orientation.x + u * (k1.orientation.x - k0.orientation.x),
                             k0.orientation.y + u * (k1.orientation.y - k0.orientation.y),
                             k0.orientation.z + u * (k1.orientation.z - k0.orientation.z));
    setPose(o, p, s, q);
}

void AssemblingAnimation::applySectionTrack(SectionTrack& track, float x)
{
    if (track.keys.empty() || x < track.keys.front().time)
        return;
    // The whole object becomes visible as soon as its section starts; it is the box that holds
    // back the part above the cut.
    for (auto& [object, initial] : track.objects)
        if (object && !isShown(*object))
            object->setVisible(true);
    if (x > track.keys.back().time) {
        // A finished track comes through here on every later frame. The active flag lets it switch
        // the box and the shared outline off just once; without it, it would keep doing so while
        // another track is using them.
        if (track.active) {
            view().setSectionBox(false, VORN::Vector3::ZERO, VORN::Vector3::ZERO);
            track.active = false;
            hideSectionOutline();
        }
        requestRedraw();
        for (auto& [object, initial] : track.objects)
            if (object)
                clearSeeThroughWhenFaces(*object);
        return;
    }
    const size_t i = std::min(keyBefore(track.keys, x), track.keys.size() - 2);
    const SectionBoxKey& k0 = track.keys[i];
    const SectionBoxKey& k1 = track.keys[i + 1];
    const float u = easing(x, k0.time, k1.time, k1.power);
    const VORN::Vector3 lo = k0.boxMin + (k1.boxMin - k0.boxMin) * u;
    const VORN::Vector3 hi = k0.boxMax + (k1.boxMax - k0.boxMax) * u;
    drawSectionOutline(track, hi.y);
    // The view takes a centre and a full size, not corners: a box from -0.1 to 3 in height becomes
    // centre 1.45 and size 3.1.
    view().setSectionBox(true, (lo + hi) * 0.5f, hi - lo);
    track.active = true;
    requestRedraw();
}

void AssemblingAnimation::drawSectionOutline(SectionTrack& track, float top)
{
    // One outline object serves all section tracks. It is assigned only here, which is what the
    // static_cast below relies on.
    if (!sectionOutline_)
        sectionOutline_ = makeShape3D();
    auto* outline = static_cast<Shape3D*>(sectionOutline_.get());
    std::vector<Segment3> cut;
    for (auto& [object, initial] : track.objects) {
        if (!object || !object->collisionMesh)
            continue;
        const GeoMeshData& mesh = *object->collisionMesh;
        if (!mesh.meshPositions || !mesh.triangleIndices)
            continue;
        VORN::Vector3 p, s;
        VORN::Quaternion q;
        object->worldTransform(p, q, s);
        // The segments of all objects collect in one list, so that lines can be merged across
        // neighbouring parts.
        cutMeshAtHeight(mesh.meshPositions->data(), mesh.meshPositions->size(), mesh.triangleIndices->data(),
                        mesh.triangleIndices->size(), p, s, q, top, cut);
    }
    const auto merged = mergeCollinearSegments(cut, 0.008726535f, 0.001f);
    // The cut changes with the height of the box, so the lines are rebuilt on each call.
    outline->outline->clear();
    for (const auto& [a, b] : merged) {
        SingleLine line;
        line.vertices.emplace_back(VORN::Vector3(a.x, 0.0f, a.z));
        line.vertices.emplace_back(VORN::Vector3(b.x, 0.0f, b.z));
        outline->outline->lines.push_back(std::move(line));
    }
    // The vertices lie at y = 0 and the object carries the height; putting top in both would count
    // it twice.
    outline->setPosition(VORN::Vector3(0.0f, top, 0.0f), false, false);
    outline->setVisible(true);
    outline->markRenderDataDirty();
    queueObjectRefresh(outline);
}

void AssemblingAnimation::hideSectionOutline()
{
    if (sectionOutline_)
        sectionOutline_->setVisible(false);
}

bool AssemblingAnimation::advance(float dt, bool loop)
{
    time += dt;
    bool ended = false;
    if (time >= duration) {
        ended = true;
        if (loop) {
            enterAnimationMode();
        } else {
            // A large dt can overshoot the end, so time is held at duration. The tracks are still
            // applied below, which lets this last frame show the finished state.
            time = duration;
            pause();
        }
    }
    for (auto& track : objectTracks)
        applyObjectTrack(track, time);
    for (auto& track : sectionTracks)
        applySectionTrack(track, time);
    return ended;
}

void AssemblingAnimation::enterAnimationMode()
{
    // Restores any earlier saved state first. Otherwise entering twice would save the animation's
    // own mask, background and hidden drawings as if they were the user's.
    leaveAnimationMode();
    AnimationView& v = view();
    if (RenderPackage* package = v.package()) {
        savedVisibilityMask = package->visibilityMask;
        savedBackground = package->backgroundColour;
        savedAlternativeMode = (package->displayFlags & 0x4) ? 1 : 0;
        package->visibilityMask = animationVisibilityMask();
        requestRedraw();
        package->backgroundColour = {1.0f, 1.0f, 1.0f, 1.0f};
        requestRedraw();
        package->displayFlags = (package->displayFlags | 0x1) & ~0x4;
        requestRedraw();
    }
    // Must be read before showFloor(-1) below replaces it.
    savedShownFloor = v.shownFloorIndex();

    singleVisibleFloorId = -1;
    std::vector<FloorLayer*> floors;
    if (auto* om = ObjectManager::getSingletonPtr()) {
        int shown = 0;
        for (const auto& f : om->currentBuilding().floors)
            if (auto* layer = dynamic_cast<FloorLayer*>(f.get())) {
                floors.push_back(layer);
                // Remembers a floor id only when exactly one floor is shown; with none or several
                // it goes back to -1. This is worked out before showFloor, which refreshes the
                // objects. Removed floors aren't counted but are still in the list used for the
                // markers.
                if (isShown(*layer) && !layer->isRemoved()) {
                    ++shown;
                    singleVisibleFloorId = layer->floorId;
                }
            }
        if (shown != 1)
            singleVisibleFloorId = -1;
    }
    v.showFloor(-1);

    for (auto& track : objectTracks) {
        BaseObject& o = *track.object;
        o.setVisible(false);
        o.displayFlags &= ~BaseObject::kShowLines;
        o.updateVisibility();
        o.setSeeThroughFacesRecursive(true);
        // The bar groups redraw their bars in the see-through look.
        for (const auto& child : o.getChildren())
            if (dynamic_cast<RebarBatch*>(child.get())) {
                child->markRenderDataDirty();
                queueObjectRefresh(child.get());
            }
    }
    for (auto& track : sectionTracks)
        for (auto& [object, initial] : track.objects)
            if (object) {
                object->setVisible(false);
                object->setSeeThroughFacesRecursive(true);
            }
    markerShown_.clear();
    drawingShown_.clear();
    for (FloorLayer* layer : floors) {
        if (layer->originMarker) {
            // The state is recorded before hiding, and the shared pointer keeps hold of the very
            // marker that was hidden, even if the layer changes its own meanwhile.
            markerShown_.emplace_back(layer->originMarker, isShown(*layer->originMarker));
            layer->originMarker->setVisible(false);
        }
        // The floor with id 0 keeps its reference drawing on view.
        if (layer->floorId != 0 && layer->mainReferenceDrawing) {
            drawingShown_.emplace_back(layer->mainReferenceDrawing, drawingShown(*layer->mainReferenceDrawing));
            layer->mainReferenceDrawing->setVisible(false);
        }
    }
    state |= kViewStateSaved;
}

void AssemblingAnimation::leaveAnimationMode()
{
    if (!(state & kViewStateSaved))
        return;
    AnimationView& v = view();
    if (RenderPackage* package = v.package()) {
        package->visibilityMask = savedVisibilityMask;
        requestRedraw();
        package->backgroundColour = savedBackground;
        requestRedraw();
        package->displayFlags = savedAlternativeMode ? ((package->displayFlags | 0x4) & ~0x1)
                                                     : ((package->displayFlags | 0x1) & ~0x4);
        requestRedraw();
    }
    v.showFloor(savedShownFloor);
    for (auto& track : objectTracks) {
        BaseObject& o = *track.object;
        o.setVisible(track.initiallyVisible);
        o.displayFlags |= BaseObject::kShowLines;
        o.updateVisibility();
        // Playback may stop with a piece still in the air, so it is set straight to its resting
        // pose.
        if (!track.keys.empty()) {
            const AnimationKey& k = track.keys.back();
            o.setPosition(k.position, false, false);
            o.setScaleIfChanged(k.scale);
            o.setOrientationAndNotify(k.orientation);
        }
    }
    for (auto& track : sectionTracks) {
        for (auto& [object, initial] : track.objects)
            if (object)
                object->setVisible(initial);
        // The box is switched off once for all tracks just below, so none of them may still claim
        // it.
        track.active = false;
    }
    v.setSectionBox(false, VORN::Vector3::ZERO, VORN::Vector3::ZERO);
    hideSectionOutline();
    // The reference drawings hidden on entering come back as they were.
    for (auto& [drawing, shown] : drawingShown_)
        if (drawing)
            drawing->setVisible(shown);
    drawingShown_.clear();
    // Markers come back as they were (the origin marker is normally hidden).
    for (auto& [marker, shown] : markerShown_)
        if (marker)
            marker->setVisible(shown);
    markerShown_.clear();
    if (auto* om = ObjectManager::getSingletonPtr()) {
        // refreshObjects takes a position in the floor list, while the saved value is a floor id,
        // so the id is looked up again. If no single floor was shown, or its id is no longer
        // found, -1 is passed.
        int index = -1;
        const auto& floors = om->currentBuilding().floors;
        for (size_t i = 0; i < floors.size(); ++i)
            if (auto* layer = dynamic_cast<FloorLayer*>(floors[i].get()); layer && layer->floorId == singleVisibleFloorId)
                index = singleVisibleFloorId < 0 ? -1 : int(i);
        om->refreshObjects(index);
    }
    state &= ~kViewStateSaved;
}

}  // namespace zel
