// The lifting points of a panel as texts for its undo records: the points on the truss bars and
// the lifting rings linked to the panel. A text is parsed whole before the panel is touched, so a
// damaged text changes nothing.
#include <bit>
#include <mutex>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/walkingReinforcement.h"
#include "slab/subPlate.h"
#include "stair/LiftPoint.h"
#include "stair/LiftRing.h"

namespace zel {

using VORN::Vector3;

namespace {

using PointLists = std::vector<std::vector<Vector3>>;

// Each text is a flat run of counts and points, with every coordinate written as the bit pattern
// of its float, so writing loses no precision. Truss points form one list per live truss bar and
// are matched back by position in that order; linked objects form a single list. The restore
// methods mark the present objects as removed and make new ones at the stored positions as
// children of the panel, so positions come back but object identity does not.
void writePoint(ArchiveWriter& w, const Vector3& p)
{
    for (float v : {p.x, p.y, p.z})
        w.writeVarint(std::bit_cast<int32_t>(v));
}

void writePoints(ArchiveWriter& w, const std::vector<std::shared_ptr<BaseObject>>& objects)
{
    // The count goes first because readPoints needs it to know how many points follow.
    w.writeVarint(int64_t(objects.size()));
    for (const auto& object : objects)
        writePoint(w, object->getPosition());
}

// A count read from the text; one that the bytes left cannot hold raises.
int32_t readBoundedCount(Loader& l, size_t bytesPerItem)
{
    int32_t n = 0;
    l.readIntOrThrow(n);
    // A negative count reads as an empty list.
    if (n <= 0)
        return 0;
    // The product is taken in 64 bits: 2000000000 items of 3 bytes would wrap in 32. Testing
    // before any allocation keeps a damaged count from asking for a huge vector.
    if (uint64_t(n) * bytesPerItem > l.bytesLeft())
        throw LoaderError();
    return n;
}

std::vector<Vector3> readPoints(Loader& l)
{
    // A point takes at least 3 bytes, one for each coordinate.
    const int32_t count = readBoundedCount(l, 3);
    std::vector<Vector3> points(size_t(count), Vector3(0, 0, 0));
    for (Vector3& p : points)
        l.readFloatOrThrow(p.x).readFloatOrThrow(p.y).readFloatOrThrow(p.z);
    return points;
}

// The live lifting points linked to a truss bar (none for a truss bar along Z).
std::vector<std::shared_ptr<BaseObject>> liftPointsOf(const walkingReinforcement& truss)
{
    std::vector<std::shared_ptr<BaseObject>> out;
    // Such a bar still gets an empty list in the text, which keeps the later lists matched to
    // their bars.
    if (truss.alongZ)
        return out;
    for (const auto& link : truss.links)
        if (auto object = link.lock(); object && !object->isRemoved() && object->getTypeFlag() == LiftPoint::kTypeFlag)
            out.push_back(std::move(object));
    return out;
}

// Saving and restoring both take their bar order from here, so list i belongs to the i-th live
// bar; the match holds while the set of live bars is the same.
std::vector<std::shared_ptr<walkingReinforcement>> liveTrusses(const RebarBatch* group)
{
    std::vector<std::shared_ptr<walkingReinforcement>> out;
    if (!group)
        return out;
    for (auto& truss : group->copyWalkingList())
        if (truss && !truss->removed)
            out.push_back(std::move(truss));
    return out;
}

}  // namespace

int32_t subPlate::trussLiftPointCount() const
{
    int32_t n = 0;
    for (const auto& truss : liveTrusses(trusses))
        n += int32_t(liftPointsOf(*truss).size());
    return n;
}

// Two live bars with one point and none give the counts and values 2, 1, x, y, z, 0 after the
// flag.
std::string subPlate::trussLiftPointText() const
{
    const auto bars = liveTrusses(trusses);
    ArchiveWriter w;  // starts with the flag 0
    w.writeVarint(int64_t(bars.size()));
    for (const auto& truss : bars)
        writePoints(w, liftPointsOf(*truss));
    return w.takeBytes();
}

void subPlate::restoreTrussLiftPoints(const std::string& text)
{
    PointLists lists;
    {
        Loader l(text);
        // Each list takes at least one byte, its own count.
        const int32_t listCount = readBoundedCount(l, 1);
        lists.reserve(size_t(listCount));
        for (int32_t i = 0; i < listCount; ++i)
            lists.push_back(readPoints(l));
    }
    // All live lifting points among the children go, even when the text holds none.
    for (const auto& child : getChildren())
        if (child && child->getTypeFlag() == LiftPoint::kTypeFlag && !child->isRemoved())
            child->setRemoved(true, false, false);
    const auto bars = liveTrusses(trusses);
    // Surplus lists or bars are passed over: three lists for two bars restore the first two.
    for (size_t i = 0; i < lists.size() && i < bars.size(); ++i) {
        for (const Vector3& p : lists[i]) {
            auto point = makeObjectByType(LiftPoint::kTypeFlag);
            if (!point)
                continue;
            // The truss has just a weak link to the point and cannot keep it alive, so the point
            // must also belong to the panel.
            addChild(point);
            point->setPositionPlain(p);
            bars[i]->addLink(point);
            steps.dimensionsDirty = 1;
            needsRefresh = 1;
            regenerateRequested = 1;
        }
    }
}

std::string subPlate::linkedObjectsText() const
{
    std::vector<std::shared_ptr<BaseObject>> live;
    {
        // The lock guards linkedObjects. Collecting strong pointers under it lets the writing
        // happen after it is released.
        std::lock_guard guard(childLock);
        for (const auto& link : linkedObjects)
            if (auto object = link.lock(); object && !object->isRemoved())
                live.push_back(std::move(object));
    }
    ArchiveWriter w;  // starts with the flag 0
    writePoints(w, live);
    return w.takeBytes();
}

void subPlate::restoreLinkedObjects(const std::string& text)
{
    std::vector<Vector3> points;
    {
        Loader l(text);
        points = readPoints(l);
    }
    // Kind 1 is the value given to the rings made below; rings of another kind stay.
    for (const auto& child : getChildren())
        if (child && child->getTypeFlag() == LiftRing::kTypeFlag && child->getKindParameter() == 1 &&
            !child->isRemoved())
            child->setRemoved(true, false, false);
    std::vector<std::shared_ptr<BaseObject>> made;
    for (const Vector3& p : points) {
        auto ring = makeObject<LiftRing>();  // a kind the object factory does not make
        ring->kind = 1;
        addChild(ring);
        ring->setPositionPlain(p);
        made.push_back(std::move(ring));
    }
    {
        std::lock_guard guard(childLock);
        // This also drops the links to rings marked removed above, so the list ends with live
        // objects and the new rings.
        std::erase_if(linkedObjects, [](const std::weak_ptr<BaseObject>& link) {
            auto object = link.lock();
            return !object || object->isRemoved();
        });
        for (const auto& ring : made)
            linkedObjects.push_back(ring);
    }
    if (!made.empty() || !points.empty()) {
        steps.dimensionsDirty = 1;
        needsRefresh = 1;
        regenerateRequested = 1;
    }
}

}  // namespace zel
