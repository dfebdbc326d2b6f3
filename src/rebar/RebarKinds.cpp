/*
 * Loads, saves and shapes three kinds of bar. The bent bar leaves its record to the base class and
 * turns plate ids from old records into links to anchor plates. The hoop and the wire store
 * parameters instead of points: loading, copying or setting them raises rebuildPending, and
 * rebuildLines or buildWireShape later turns the fields into lines. Hoop lines grow in a spare
 * list that is installed whole, while wire points come from a per-thread store keyed by their
 * inputs. The save and load of a kind must keep the same field order, with version gates for
 * fields that older records lack.
 */
#include "rebar/RebarKinds.h"

#include "foundation/VectorRecord.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <cstring>
#include <mutex>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/RecordFields.h"
#include "rebar/BarRecordFirstForm.h"
#include "rebar/AnchorPlate.h"
#include "rebar/AnchorPlateBatch.h"
#include "rebar/RebarBatch.h"
#include "vorn/core/Math.h"
#include "vorn/core/Quaternion.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

// ---- bent bar -----------------------------------------------------------------------------------

void BendRebarData::load(Loader& l, int32_t v)
{
    RebarData::load(l, v);
    // Both ends of the range count. The record holds four integers here: two plate ids that
    // relinkAnchorPlates resolves once the plates are loaded, and two that are read only to move
    // past them.
    if (v >= 189 && v <= 346) {
        l.readIntOrThrow(legacyValueA).readIntOrThrow(legacyValueB);
        int32_t ignored;
        l.readInt(ignored);
        l.readInt(ignored);
    }
    // This range overlaps the one above, so a version 300 record has these four integers after the
    // other four. They are read to keep the stream in step and then dropped.
    if (v >= 210 && v <= 337) {
        for (int pair = 0; pair < 2; ++pair) {
            int32_t first, second;
            if (l.readInt(first)) l.readInt(second);
        }
    }
}

void BendRebarData::save(ArchiveWriter& writer) const
{
    // The legacy plate ids are not written, so a link that relinkAnchorPlates has not made from
    // them is lost to the new record.
    RebarData::save(writer);
}

void BendRebarData::relinkAnchorPlates(const std::shared_ptr<BendRebarData>& bar, const AnchorPlateBatch& batch)
{
    if (!bar)
        return;
    const auto plates = batch.copyPlateList();
    // Id 0 means no plate at this end. The first plate with a matching fileId wins, and an id that
    // matches nothing leaves the end and its slot untouched.
    auto link = [&](int32_t id, EndPointProperty& end, std::shared_ptr<AnchorPlate>& slot) {
        if (id == 0)
            return;
        for (const auto& plate : plates)
            if (static_cast<int32_t>(plate->fileId) == id) {
                // The OR keeps the other bits of the end's type.
                end.type |= 0x800;
                end.plateType = plate->type;
                end.name = plate->name;
                slot = plate;
                // The link goes both ways: the bar's slot holds the plate, and the plate takes the
                // bar and the bar's owner.
                plate->owner = bar->getOwner();
                plate->setBar(bar);
                return;
            }
    };
    link(bar->legacyValueA, bar->endPoints[0], bar->editStartPlate());
    link(bar->legacyValueB, bar->endPoints[1], bar->editEndPlate());
}

void BendRebarData::relinkAnchorPlates(const RebarBatch* group, const AnchorPlateBatch& plates)
{
    if (!group)
        return;
    // The cast passes over list entries that are not a BendRebarData, and null ones with them.
    for (const auto& bar : group->copyBendRebarList())
        if (auto bent = std::dynamic_pointer_cast<BendRebarData>(bar))
            relinkAnchorPlates(bent, plates);
}

// ---- hoop ---------------------------------------------------------------------------------------

void RebarData_Hooping::addHoopLines(float width, float height, const Vector3& centre, int32_t type)
{
    const std::vector<HoopPoint> outline =
        hoopOutline(width, height, radius, type, bendRadius, notchWidth, notchDepth, notchWidth);
    // The code below takes front() and back() of the outline, which need at least one point.
    if (outline.empty()) return;
    const float r = radius, w = width / 2;
    std::vector<std::vector<HoopPoint>> lines;
    // Two copies of the outline, moved by -r and +r along z for type 7 or y for type 8, so their
    // centre lines lie one bar diameter apart: with radius 5, at -5 and +5. The first copy is
    // lengthened by hookLengthA and the second by hookLengthB; type 8 caps that at the arc of the
    // third point less r.
    if (type == 7 || type == 8) {
        for (int i = 0; i < 2; ++i) {
            std::vector<HoopPoint> line = outline;
            const float shift = i == 0 ? -r : r;
            for (HoopPoint& p : line) (type == 7 ? p.z : p.y) += shift;
            float ext = i == 0 ? hookLengthA : hookLengthB;
            if (type == 8 && outline.size() > 2) ext = std::min(ext, outline[2].arc - r);
            // Extend the two ends outwards along x.
            HoopPoint& first = line.front();
            HoopPoint& last = line.back();
            // The sign of x picks the direction, so an end at 40 with ext 10 goes to 50 and one at
            // -40 goes to -50. An end at 0 moves towards +x.
            first.x += first.x >= 0 ? ext : -ext;
            last.x += last.x >= 0 ? ext : -ext;
            // Mirrored after the lengthening, so the second copy's extension lies on the opposite
            // side: an end taken from 40 to 50 finishes at -50.
            if (i == 1)
                for (HoopPoint& p : line) p.x = -p.x;
            lines.push_back(std::move(line));
        }
    } else if (type == 10 || type == 11) {
        for (int i = 0; i < 2; ++i) {
            std::vector<HoopPoint> line = outline;
            // Lifts the end points out of the plane so that the two mirrored copies pass each
            // other. With point 0 on the right and point 1 on the left, both heights follow z = r
            // * (x + w) / w. For w = 100, r = 5 and x = 60 and -90 that is 8 and 0.5, negated in
            // the first copy. The size test covers index 5, and w != 0 covers the division.
            if (type == 10 && outline.front().x > 0 && line.size() >= 6 && w != 0) {
                const float sign = i == 0 ? -1.0f : 1.0f;
                const float zEnd = sign * (std::fabs(outline[0].x) + w) / w * r;
                const float zNext = sign * (w - std::fabs(outline[1].x)) / w * r;
                line[0].z = line[5].z = zEnd;
                line[1].z = line[4].z = zNext;
            }
            if (i == 1)
                for (HoopPoint& p : line) p.x = -p.x;
            lines.push_back(std::move(line));
        }
    } else {
        std::vector<HoopPoint> line = outline;
        // The same slope for a single line whose ends overlap: one end rises and the other sinks.
        // With w = 50, r = 4 and x = 50 and -40 for the first two points, z becomes 8, 0.8, then
        // -0.8, -8 at the far end.
        if (type == 5 && outline.back().x > 0 && line.size() >= 4 && w != 0) {
            const float u = (std::fabs(outline[0].x) + w) / w * r;
            const float u2 = (w - std::fabs(outline[1].x)) / w * r;
            const size_t n = line.size();
            line[0].z = u;
            line[1].z = u2;
            line[n - 2].z = -u2;
            line[n - 1].z = -u;
        }
        lines.push_back(std::move(line));
    }
    // With the default axes the local coordinates are already the final ones, so the change of
    // axes is skipped.
    const bool identity = hoopNormal.positionEquals(Vector3(0, 0, 1), 0.001f) && hoopUp.positionEquals(Vector3(0, 1, 0), 0.001f);
    // Up cross normal, in this order, gives +X for the default axes; swapped, it would mirror the
    // hoop. Only this axis is normalised, so hoopUp and hoopNormal must be unit vectors for the
    // hoop to keep its size.
    const Vector3 axisX = hoopUp.crossProduct(hoopNormal).normalisedCopy();
    for (const auto& points : lines) {
        // A rebuild fills its own list (swapped in under the lock when done); a call on its own
        // appends to the shape.
        SingleLineList& target = building_ ? *building_ : editShape().lines;
        // The lock is taken only when the shape itself is written. The spare list of a rebuild
        // needs none, as readers don't see it before it is installed.
        std::unique_lock lock(mutex, std::defer_lock);
        if (!building_) lock.lock();
        // Slots below usedLines_ are already filled and the one at usedLines_ is overwritten if it
        // exists. Clearing its vertices keeps their storage, so repeated rebuilds allocate little.
        if (usedLines_ >= target.size()) target.emplace_back();
        SingleLine& line = target[usedLines_++];
        line.vertices.clear();
        for (const HoopPoint& p : points) {
            // The centre is added before the change of axes, so it is given in the hoop's own
            // axes, not in those of the final points.
            Vector3 local(p.x + centre.x, p.y + centre.y, p.z + centre.z);
            Vector3 at = identity ? local : local.x * axisX + local.y * hoopUp + local.z * hoopNormal;
            line.vertices.emplace_back(at, p.arc);
        }
    }
}

// The two rebuilds lay the same lines and differ only in the flag passed on to
// installRebuiltLines.
void RebarData_Hooping::rebuild() { rebuildLines(true); }

void RebarData_Hooping::rebuildFirstForm() { rebuildLines(false); }

void RebarData_Hooping::rebuildLines(bool keepEqual)
{
    rebuildPending = false;
    // Starts filling from the first slot again; without the reset the new lines would follow those
    // of the previous rebuild.
    usedLines_ = 0;
    // Readers on other threads keep seeing the old lines until the new ones are complete.
    // The lines of the rebuild before last are reused for this one.
    SingleLineList& built = spareLines_;
    // While this is set, addHoopLines writes to the spare list and takes no lock. It has to be
    // null again before the lines are installed, or later calls would go on writing here.
    building_ = &built;
    const Vector3 zero = Vector3::ZERO;
    // A notched hoop is laid as overlapping outlines. For 400 x 600 with a notch 50 wide and 80
    // deep, the first is 400 x 520 centred at y = -40: it spans -300 to 220, so the bottom stays
    // and the top drops by the notch depth. The second is 300 x 600, clear of both notches, and
    // the third is the outline of type 14 itself.
    if (hoopType == 14) {
        addHoopLines(hoopWidth, hoopHeight - notchDepth, Vector3(0, -notchDepth / 2, 0), 6);
        addHoopLines(hoopWidth - 2 * notchWidth, hoopHeight, zero, 6);
        addHoopLines(hoopWidth, hoopHeight, zero, 14);
    } else if (hoopType == 13) {
        addHoopLines(hoopWidth, hoopHeight - notchDepth, Vector3(0, -notchDepth / 2, 0), 6);
        // One notch only, so one side moves: width 400 with a notch of 50 gives 350 centred at x =
        // -25, spanning -200 to 150.
        addHoopLines(hoopWidth - notchWidth, hoopHeight, Vector3(-notchWidth / 2, 0, 0), 6);
    } else {
        addHoopLines(hoopWidth, hoopHeight, zero, hoopType);
    }
    for (const InnerHoop& in : innerHoops) {
        const float W = in.maxX - in.minX, H = in.maxY - in.minY;
        const Vector3 C((in.minX + in.maxX) / 2, (in.minY + in.maxY) / 2, in.z);
        // Inner hoops of a hoop without notches take the outer hoop's type; innerHoopType counts
        // only for types 13 and 14.
        if (hoopType != 13 && hoopType != 14) {
            addHoopLines(W, H, C, hoopType);
            continue;
        }
        // The gap between the tops of the outer and the inner hoop. A notch no deeper than this
        // ends above the inner hoop, which then stays whole. With height 600, maxY 280 and depth
        // 80 the gap is 20, so the notch reaches D = 60 into the inner hoop.
        const float n = hoopHeight / 2 - in.maxY;
        if (notchDepth <= n) {
            addHoopLines(W, H, C, innerHoopType);
            continue;
        }
        const float D = notchDepth - n;
        auto splitAt = [&](float edge) {
            addHoopLines(W, H - D, Vector3(0, -D / 2, 0), 6);
            addHoopLines(W - (notchWidth - edge), H - n, Vector3(-(notchWidth - edge) / 2, 0, 0), 6);
        };
        if (hoopType == 13) {
            const float B = notchFlag ? -in.minX : in.maxX;
            if (notchWidth <= B)
                addHoopLines(W, H, C, innerHoopType);
            else
                splitAt(B);
        } else {
            // The gaps between the sides of the outer and the inner hoop. With width 400 and minX
            // -180, e1 is 20, which is less than a notch 50 wide, so that side is affected. A gap
            // equal to the notch width counts as clear.
            const float e1 = hoopWidth / 2 + in.minX, e2 = hoopWidth / 2 - in.maxX;
            const bool small1 = e1 < notchWidth, small2 = e2 < notchWidth;
            if (!small1 && !small2) {
                addHoopLines(W, H, C, innerHoopType);
            } else if (small2 && !small1) {
                splitAt(e2);
            } else if (small1 && !small2) {
                splitAt(e1);
            } else {
                addHoopLines(W, H - notchDepth, C + Vector3(0, -notchDepth / 2, 0), 6);
                addHoopLines(W - 2 * notchWidth, H, C, 6);
            }
        }
    }
    {
        building_ = nullptr;
        // Drops lines left from an earlier, larger rebuild: if the list held five and three were
        // filled, the last two go.
        built.resize(usedLines_);
        // The vertices were overwritten in place, so arcs a reused line worked out from its old
        // points no longer hold.
        for (SingleLine& line : built) line.markArcsStale();
        installRebuiltLines(built, keepEqual);
    }
    markOwnerDirty();
}

void RebarData_Hooping::copyFrom(const RebarData& other)
{
    // Copying onto itself returns before rebuildPending is raised, so it causes no rebuild.
    if (&other == this) return;
    // A bar of another kind has no hoop fields to give, and then only offset and radius are taken
    // over. The lines are not copied; they follow from the fields at the next rebuild.
    if (const auto* hoop = dynamic_cast<const RebarData_Hooping*>(&other)) {
        hoopWidth = hoop->hoopWidth;
        hoopHeight = hoop->hoopHeight;
        hoopNormal = hoop->hoopNormal;
        hoopUp = hoop->hoopUp;
        hookLengthA = hoop->hookLengthA;
        hookLengthB = hoop->hookLengthB;
        hoopType = hoop->hoopType;
        bendRadius = hoop->bendRadius;
    }
    assignOffset(other.offset);
    assignRadius(other.radius);
    rebuildPending = true;
}

void RebarData_Hooping::save(ArchiveWriter& w) const
{
    // A removed hoop writes nothing at all, not even an empty record.
    if (removed) return;
    w.writeFloat(hoopWidth);
    w.writeFloat(hoopHeight);
    writeVector(w, hoopNormal);
    writeVector(w, hoopUp);
    w.writeFloat(hookLengthA);
    w.writeFloat(hookLengthB);
    w.writeInt(hoopType);
    writeVector(w, offset);
    w.writeFloat(radius);
    w.writeFloat(bendRadius);
    // The count goes first so that load can size its list. The bounds are written as minX, maxX,
    // minY, maxY, which is not the order InnerHoop declares them in.
    w.writeInt(int32_t(innerHoops.size()));
    for (const InnerHoop& in : innerHoops) {
        w.writeFloat(in.minX);
        w.writeFloat(in.maxX);
        w.writeFloat(in.minY);
        w.writeFloat(in.maxY);
        w.writeFloat(in.z);
    }
    w.writeFloat(notchWidth);
    w.writeFloat(notchDepth);
    w.writeBool(notchFlag);
    w.writeInt(innerHoopType);
}

// Every hoop of a beam reads this record: its fields are decoded in place.
[[gnu::flatten]] void RebarData_Hooping::load(Loader& l, int32_t v)
{
    // The order here must match save and loadHoopRecordFirstForm. Fields newer than the record
    // keep the values they had: version 300 brings offset, radius and bendRadius, but leaves the
    // inner hoops and the notch alone.
    FieldReader in(l);
    auto readVectorFields = [&in](VORN::Vector3& p) {
        p.x = in.readFloat();
        p.y = in.readFloat();
        p.z = in.readFloat();
    };
    hoopWidth = in.readFloat();
    hoopHeight = in.readFloat();
    readVectorFields(hoopNormal);
    readVectorFields(hoopUp);
    hookLengthA = in.readFloat();
    hookLengthB = in.readFloat();
    hoopType = in.readInt();
    if (v >= 270) {
        // Read in place, as far as the record goes: a damaged record leaves what was read.
        VORN::Vector3 at = offset;
        try {
            readVectorFields(at);
        } catch (...) {
            assignOffset(at);
            throw;
        }
        assignOffset(at);
        assignRadius(in.readFloat());
    }
    if (v >= 287) bendRadius = in.readFloat();
    if (v >= 334) {
        // Five values of at least one byte each per inner hoop.
        const int32_t count = in.readCount(5);
        // Replaces the hoops held before. The list has its full size before the first read, so a
        // read that throws midway leaves the remaining hoops at zero.
        innerHoops.assign(size_t(count), InnerHoop{});
        for (InnerHoop& hoop : innerHoops) {
            hoop.minX = in.readFloat();
            hoop.maxX = in.readFloat();
            hoop.minY = in.readFloat();
            hoop.maxY = in.readFloat();
            hoop.z = in.readFloat();
        }
    }
    if (v >= 425) {
        notchWidth = in.readFloat();
        notchDepth = in.readFloat();
        notchFlag = in.readBool();
        innerHoopType = in.readInt();
    }
    // Reached only when no read has thrown; a failed load skips both this and the rebuild flag.
    in.commit();
    rebuildPending = true;
}

void loadHoopRecordFirstForm(RebarData_Hooping& hoop, Loader& l, int32_t v)
{
    // Reads the same record as RebarData_Hooping::load, with the same version gates, straight from
    // the Loader. A change to the record has to be made in both.
    l.readFloatOrThrow(hoop.hoopWidth).readFloatOrThrow(hoop.hoopHeight);
    readVector(l, hoop.hoopNormal);
    readVector(l, hoop.hoopUp);
    l.readFloatOrThrow(hoop.hookLengthA).readFloatOrThrow(hoop.hookLengthB);
    l.readIntOrThrow(hoop.hoopType);
    if (v >= 270) {
        readOffsetFirstForm(hoop, l);
        // Read into a local first, so that the new radius reaches the hoop through assignRadius,
        // as it does in load.
        float readRadius = hoop.radius;
        l.readFloatOrThrow(readRadius);
        hoop.assignRadius(readRadius);
    }
    if (v >= 287) l.readFloatOrThrow(hoop.bendRadius);
    if (v >= 334) {
        int32_t count;
        l.readCountOrThrow(count, 5);
        hoop.innerHoops.assign(size_t(count), RebarData_Hooping::InnerHoop{});
        for (RebarData_Hooping::InnerHoop& in : hoop.innerHoops) {
            l.readFloatOrThrow(in.minX).readFloatOrThrow(in.maxX).readFloatOrThrow(in.minY);
            l.readFloatOrThrow(in.maxY).readFloatOrThrow(in.z);
        }
    }
    if (v >= 425) {
        l.readFloatOrThrow(hoop.notchWidth).readFloatOrThrow(hoop.notchDepth);
        l.readBoolOrThrow(hoop.notchFlag);
        l.readIntOrThrow(hoop.innerHoopType);
    }
    hoop.rebuildPending = true;
}

// ---- shrouding wire -----------------------------------------------------------------------------

void ShroudingWireRebarData::copyFrom(const RebarData& other)
{
    if (&other == this) return;
    // As with the hoop, a bar of another kind gives only its offset and radius, and the points are
    // laid anew from the fields.
    if (const auto* wire = dynamic_cast<const ShroudingWireRebarData*>(&other)) {
        wireStart = wire->wireStart;
        wireEnd = wire->wireEnd;
        wrappedRadiusStart = wire->wrappedRadiusStart;
        wrappedRadiusEnd = wire->wrappedRadiusEnd;
        legLength = wire->legLength;
        startOffset = wire->startOffset;
        endOffset = wire->endOffset;
        turnCode = wire->turnCode;
    }
    assignOffset(other.offset);
    assignRadius(other.radius);
    rebuildPending = true;
}

void ShroudingWireRebarData::setWireParams(const Vector3& start, const Vector3& end, float radiusStart,
                                           float radiusEnd, float offsetStart, float offsetEnd, int32_t turn,
                                           bool equal, float leg)
{
    // The tolerance is absolute. From 2 upwards neighbouring floats lie further apart than this,
    // so for such values the test amounts to exact equality.
    constexpr float eps = 1.1920929e-7f;
    auto same = [&](float a, float b) { return std::fabs(a - b) <= eps; };
    // Parameters that match the stored ones leave the wire and its shape alone. An ignored call
    // stores nothing, so small moves are measured from the last stored position and cannot creep
    // past the tolerance unnoticed.
    if (start.positionEquals(wireStart, 0.001f) && end.positionEquals(wireEnd, 0.001f) &&
        same(radiusStart, wrappedRadiusStart) && same(radiusEnd, wrappedRadiusEnd) && same(offsetStart, startOffset) &&
        same(offsetEnd, endOffset) && same(leg, legLength) && turn == turnCode && equal == equalRadii)
        return;
    wireStart = start;
    wireEnd = end;
    wrappedRadiusStart = radiusStart;
    wrappedRadiusEnd = radiusEnd;
    startOffset = offsetStart;
    endOffset = offsetEnd;
    turnCode = turn;
    equalRadii = equal;
    legLength = leg;
    // Only marks the shape as out of date; buildWireShape lays it.
    rebuildPending = true;
}

namespace {

// The turn of a wire about its axis followed by the turn of the X axis onto the axis, as
// buildWireShape applies it. Both parts depend only on the axis and the turn code, so the last
// axis asked on this thread for each code is kept with its rotation (compared bit for bit): the
// ties of a grid mostly share one axis.
Quaternion wireRotation(const Vector3& axis, int32_t turnCode)
{
    constexpr float pi = VORN::Math::PI;
    static const Quaternion turns[4] = {Quaternion(VORN::Radian(-pi / 4), Vector3::UNIT_X),
                                        Quaternion(VORN::Radian(5 * pi / 4), Vector3::UNIT_X),
                                        Quaternion(VORN::Radian(pi / 4), Vector3::UNIT_X),
                                        Quaternion(VORN::Radian(3 * pi / 4), Vector3::UNIT_X)};
    // Codes other than 0, 1 and 2, negative ones included, share the last place, which keeps the
    // index within the four entries.
    const int turn = turnCode == 0 ? 0 : turnCode == 1 ? 1 : turnCode == 2 ? 2 : 3;
    struct Kept {
        bool valid = false;
        Vector3 axis;
        Quaternion rotation;
    };
    // One set per thread, so no lock is needed.
    thread_local Kept keptByTurn[4];
    Kept& kept = keptByTurn[turn];
    // A bitwise test can only err towards working the rotation out again, as for 0.0 against -0.0.
    if (kept.valid && std::memcmp(&kept.axis, &axis, sizeof(Vector3)) == 0)
        return kept.rotation;
    const Quaternion toAxis = Vector3::UNIT_X.getRotationTo(axis);
    // The right-hand factor acts first. The turns are about X, so they must be applied while the
    // wire still lies along X.
    kept.rotation = toAxis * turns[turn];
    kept.axis = axis;
    kept.valid = true;
    return kept.rotation;
}

}  // namespace

// The six points of the wire's line, as buildWireShape lays them.
void ShroudingWireRebarData::wireShapePoints(SingleLine::Vertex (&points)[6]) const
{
    const float r = radius;
    // Local copies, because the equal-radii case changes them while the fields must stay as
    // stored.
    float c = wrappedRadiusStart, c2 = wrappedRadiusEnd, e = startOffset, f = endOffset;
    const float L = legLength != 0 ? legLength : 10 * r;
    // Both ends take the larger radius, and the end that grew gives up the difference from its
    // offset. Radii 10 and 14 with a start offset of 5 become 14 and 14 with 1.
    if (equalRadii) {
        if (c < c2) {
            e -= c2 - c;
            c = c2;
        } else if (c2 < c) {
            f -= c - c2;
            c2 = c;
        }
    }
    // The leg runs at 45 degrees in the xz plane: a length of 100 adds about 70.7 to x and takes
    // as much from z.
    static const Vector3 legDirection = Vector3(1, 0, -1).normalisedCopy();
    const Vector3 l = L * legDirection;
    Vector3 axis = wireEnd - wireStart;
    const float S = axis.length();
    // A wire of no length has no direction; X stands in and avoids the division by zero.
    axis = S > 0 ? axis / S : Vector3::UNIT_X;
    const float o = r * 1.4142135f, b = r * 0.41421357f;
    Vector3 p2(c * 0.19858f + b, 0, c * 1.44421f + o);
    Vector3 p1(c * -0.79137f - r + b, 0, c * -0.94574f - r);
    Vector3 p0 = p1 + l;
    const float Fs = 1.4f * c + o, Fe = 1.4f * c2 + o;
    const float K0 = c2 * 0.19858f + b, J = c2 * -0.79137f - r + b;
    Vector3 q0, q1, q2;
    // With equal radii the far end is the near end mirrored along x: for S = 200 and f = 0, a
    // point at x = 5 gives one at 195.
    if (std::fabs(c - c2) <= 5e-4f) {
        q0 = Vector3(S + f - p2.x, 0, p2.z);
        q1 = Vector3(S + f - p1.x, 0, p1.z);
        q2 = Vector3(S + f - p0.x, 0, p0.z);
    } else {
        // With unequal radii the straight part slopes, so its two ends shift along x and y. For m
        // = 30, M = 40 and a run of 200, t is 0.05 and u is 1.5; the smaller end moves by 1.5 in x
        // and about 0.04 in y, the larger by 2 and about 0.05. The max keeps the root real when
        // the radii differ by more than the run.
        const float m = std::min(Fs, Fe), M = std::max(Fs, Fe);
        const float t = (M - m) / (S + e + f), u = t * m;
        const float W = std::sqrt(std::max(0.0f, m * m - u * u));
        const float X = M - W * M / m;
        if (Fs > Fe) {
            p2 = Vector3(p2.x + t * M, X, p2.z);
            q0 = Vector3(S + f - (K0 - u), m - W, c2 * 1.44421f + o);
        } else {
            p2 = Vector3(p2.x - u, m - W, p2.z);
            q0 = Vector3(S + f - (K0 + t * M), X, c2 * 1.44421f + o);
        }
        q1 = Vector3(S + f - J, 0, c2 * -0.94574f - r);
        q2 = Vector3(S + f - (J + l.x), 0, q1.z + l.z);
    }
    // The start offset comes last because the far end was worked out from the unshifted points;
    // taken off earlier, it would move that end too.
    p0.x -= e;
    p1.x -= e;
    p2.x -= e;
    const Quaternion q = wireRotation(axis, turnCode);
    // The points are relative to wireStart, which is not added here: buildWireShape sets it as the
    // offset. Only p2 and q1 carry an arc value, using the radii as adjusted above.
    const SingleLine::Vertex made[6] = {{q * p0, 0}, {q * p1, 0}, {q * p2, -Fs}, {q * q0, 0}, {q * q1, -Fe}, {q * q2, 0}};
    std::copy(std::begin(made), std::end(made), points);
}

namespace {

// The inputs of a wire's six points, laid out without gaps so that two are compared bit for bit.
struct WireShapeKey {
    // Holds all that wireShapePoints reads from the wire. A new input there must be added here and
    // to the comparison, or wires that differ in it would get each other's points.
    float radius, wrappedStart, wrappedEnd, offsetStart, offsetEnd, leg;
    float axisX, axisY, axisZ;  // end minus start
    int32_t turnCode, equalRadii;

    // Field by field as bits, not one block compare: the key was just written a float at a
    // time, and wider reads of those stores wait for them to land.
    bool operator==(const WireShapeKey& other) const
    {
        const auto same = [](float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); };
        return same(radius, other.radius) && same(wrappedStart, other.wrappedStart) &&
               same(wrappedEnd, other.wrappedEnd) && same(offsetStart, other.offsetStart) &&
               same(offsetEnd, other.offsetEnd) && same(leg, other.leg) && same(axisX, other.axisX) &&
               same(axisY, other.axisY) && same(axisZ, other.axisZ) && turnCode == other.turnCode &&
               equalRadii == other.equalRadii;
    }
};
// Also fails when a field is added, a reminder to extend operator== along with the count.
static_assert(sizeof(WireShapeKey) == 11 * 4, "the key has no padding to compare");

// The last wire shape worked out on this thread for each turn code (the codes above 2 share a
// place), with what it was worked out from: the wires of a tie grid mostly share radii, offsets
// and span, and turn one of two ways, and the points are a function of these alone.
struct KeptWireShape {
    bool valid = false;
    WireShapeKey key;
    SingleLine::Vertex points[6];
};
thread_local KeptWireShape keptWireShapes[4];

}  // namespace

const SingleLine::Vertex (&ShroudingWireRebarData::keptShapePoints() const)[6]
{
    // The span stands for both ends, so wires at different places with the same span share their
    // points.
    const Vector3 span = wireEnd - wireStart;
    const WireShapeKey key{radius,        wrappedRadiusStart, wrappedRadiusEnd, startOffset, endOffset, legLength,
                           span.x,        span.y,             span.z,           turnCode,    equalRadii ? 1 : 0};
    KeptWireShape& kept = keptWireShapes[turnCode == 0 ? 0 : turnCode == 1 ? 1 : turnCode == 2 ? 2 : 3];
    // The valid flag is tested first, since the key means nothing until a shape has been stored.
    if (!kept.valid || !(kept.key == key)) {
        wireShapePoints(kept.points);
        kept.key = key;
        kept.valid = true;
    }
    // Refers to this thread's store, not to the wire. The next call for a wire that shares the
    // place may overwrite it, so callers compare or copy the points at once.
    return kept.points;
}

bool ShroudingWireRebarData::shapeIsBuilt() const
{
    if (rebuildPending) return false;
    // What buildWireShape leaves: one line of the six points with every other field as a fresh
    // line has it, no line current, and the offset at the start (setOffset's tolerance). A line
    // edited, mirrored or moved since then differs here.
    static const SingleLine fresh;
    const SingleLine::Vertex (&points)[6] = keptShapePoints();
    std::lock_guard lock(mutex);
    if (shape.lines.size() != 1 || shape.currentLine != -1 || !offset.positionEquals(wireStart, 1e-4f)) return false;
    const SingleLine& line = shape.lines.front();
    // The size is tested before memcmp, which would otherwise read past a shorter line.
    return line.vertices.size() == 6 && std::memcmp(line.vertices.data(), points, sizeof(points)) == 0 && line.closed == fresh.closed &&
           line.isCircle == fresh.isCircle && line.kind == fresh.kind && line.arcMode == fresh.arcMode &&
           line.displayFlags == fresh.displayFlags && line.sketchId == fresh.sketchId &&
           line.sweepRadius == fresh.sweepRadius && line.refName == fresh.refName &&
           std::memcmp(&line.centre, &fresh.centre, sizeof(Vector3)) == 0 &&
           std::memcmp(&line.orientation, &fresh.orientation, sizeof(line.orientation)) == 0;
}

void ShroudingWireRebarData::buildWireShape()
{
    // Does nothing unless a setter, copy or load has raised the flag, so repeated calls are cheap
    // and leave a moved offset alone.
    if (!rebuildPending) return;
    rebuildPending = false;
    const SingleLine::Vertex (&points)[6] = keptShapePoints();
    {
        // A wire's shape is one line. A fresh line takes the six points; the line in place gives
        // it its vertex storage and is then replaced by it (a move takes over every field), else
        // the list becomes the new line alone.
        SingleLine line;
        // Declared before the lock, and so destroyed after it: the old lines swapped in here are
        // freed once other threads can go on.
        SingleLineList built;
        std::lock_guard lock(mutex);
        MultiLine& lines = editShape();
        if (lines.lines.size() == 1) {
            line.vertices = std::move(lines.lines.front().vertices);
            line.vertices.assign(std::begin(points), std::end(points));
            line.markArcsStale();
            lines.lines.front() = std::move(line);
        } else {
            line.vertices.assign(std::begin(points), std::end(points));
            line.markArcsStale();
            built.resize(1);
            built[0] = std::move(line);
            lines.lines.swap(built);
        }
        lines.currentLine = -1;
    }
    // Brings the points, which start from the origin, to the wire's start.
    setOffset(wireStart);
}

void ShroudingWireRebarData::save(ArchiveWriter& w) const
{
    if (removed) return;
    writeVector(w, wireStart);
    writeVector(w, wireEnd);
    w.writeFloat(wrappedRadiusStart);
    w.writeFloat(legLength);
    w.writeFloat(startOffset);
    w.writeFloat(endOffset);
    w.writeInt(turnCode);
    // The end radius and equalRadii come after the turn code, and radius and offset last, which is
    // the order load expects.
    w.writeFloat(wrappedRadiusEnd);
    w.writeBool(equalRadii);
    w.writeFloat(radius);
    writeVector(w, offset);
}

void ShroudingWireRebarData::load(Loader& l, int32_t v)
{
    // These records have the base form and no wire ends: version 200 adds wrappedRadiusStart,
    // version 179 adds nothing. No rebuild is asked for, so the lines the base class read stay.
    if (v <= 231) {
        RebarData::load(l, v);
        if (v > 179) l.readFloat(wrappedRadiusStart);
        return;
    }
    readVector(l, wireStart);
    readVector(l, wireEnd);
    l.readFloatOrThrow(wrappedRadiusStart).readFloatOrThrow(legLength);
    l.readFloatOrThrow(startOffset).readFloatOrThrow(endOffset);
    l.readIntOrThrow(turnCode);
    // Older records hold one radius, which serves both ends.
    if (v < 290)
        wrappedRadiusEnd = wrappedRadiusStart;
    else
        l.readFloatOrThrow(wrappedRadiusEnd);
    if (v >= 304) l.readBoolOrThrow(equalRadii);
    if (v >= 387) {
        float readRadius = radius;
        l.readFloatOrThrow(readRadius);
        assignRadius(readRadius);
    }
    rebuildPending = true;
    // Built before the stored offset is read, because building sets the offset to wireStart. It
    // also clears the flag, so a later buildWireShape does not undo the stored offset. Versions
    // 232 to 247 store none and keep wireStart.
    buildWireShape();
    if (v >= 248) {
        Vector3 at;
        readVector(l, at);
        setOffset(at);
        assignOffset(at);  // exactly as stored, also below the move tolerance
    }
}

}  // namespace zel
