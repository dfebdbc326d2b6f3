/*
 * Keeps one truss bar of a rebar group: its runs along X or Z, its sizes, the lifting points
 * linked to it, and five member bars derived from these. Setters change the inputs and mark the
 * truss dirty; updateGeometry, under a mutex and possibly on a worker thread, turns runs and sizes
 * into polylines by slot: 0 top chord, 1 and 3 web bars, 2 and 4 bottom chords. Some queries
 * rebuild first, others read the bars as last built. Saving writes the inputs without the member
 * bars; loading bounds the runs and leaves the truss dirty.
 */
#include "rebar/walkingReinforcement.h"
#include "foundation/VectorRecord.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/WalkingRebarProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/DeferredRelease.h"
#include "foundation/Loader.h"
#include "foundation/RecordFields.h"
#include "foundation/LogBase.h"
#include "foundation/NumberHelpers.h"
#include "foundation/RebarGrades.h"
#include "model/BaseObject.h"
#include "model/ObjectFactory.h"
#include "rebar/BarOwnerServices.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/TrussRecordFirstForm.h"
#include "render/SceneNodePool.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr uint32_t kLiftPointType = 0x80;

// Null for a null or empty name, for a name the library does not hold, and for an entry of another
// property class; the lookups below then fall back to their built-in sizes.
std::shared_ptr<WalkingRebarProperty> findSpec(const std::string* name, bool steelPipe)
{
    if (!name || name->empty()) return nullptr;
    return std::dynamic_pointer_cast<WalkingRebarProperty>(
        getPropertyLibrary(steelPipe ? kPropertySteelPipeWalking : kPropertyWalkingRebar).find(*name));
}

std::string gradeName(int32_t index)
{
    // The index is the grade number stored in the catalogue entry, so the order of the names must
    // stay. A number outside 0 to 3 gives an empty grade.
    static const char* names[] = {"HPB300", "HRB335", "HRB400", "HRB500"};
    return index >= 0 && index < 4 ? names[index] : std::string();
}

Vector3 objectPosition(BaseObject& object)
{
    return object.getPosition();
}

bool differs(const Vector3& a, const Vector3& b, float tolerance) { return !a.positionEquals(b, tolerance); }

}  // namespace

// A catalogue entry wins over the built-in sizes, and the type counts only when there is neither
// an entry nor a steel pipe truss. The other size lookups keep the same precedence.
float lookupWalkingHeight(int32_t type, const std::string* name, bool steelPipe)
{
    if (auto spec = findSpec(name, steelPipe)) return spec->height;
    if (steelPipe) return 0.07f;
    // Types 0 to 7 and 8 to 15 run through the same eight heights: type 3 and type 11 both give
    // 0.07 + 0.03 = 0.10. The two halves differ in the top chord diameter instead.
    if (type >= 0 && type <= 15) return 0.07f + 0.01f * float(type % 8);
    return 0.07f;
}

float lookupWalkingWidth(int32_t, const std::string* name, bool steelPipe)
{
    if (auto spec = findSpec(name, steelPipe)) return spec->width;
    return steelPipe ? 0.06f : 0.08f;
}

float lookupWalkingChordDiameterA(int32_t type, const std::string* name, bool steelPipe)
{
    if (auto spec = findSpec(name, steelPipe)) return spec->diameter_top;
    if (steelPipe) return 0.028f;
    // The upper half of the type range has the thicker top chord, 10 mm against 8 mm.
    return type >= 8 && type <= 15 ? 0.01f : 0.008f;
}

float lookupWalkingWebDiameter(int32_t, const std::string* name, bool steelPipe)
{
    if (auto spec = findSpec(name, steelPipe)) return spec->diameter_side;
    return 0.006f;
}

float lookupWalkingChordDiameterB(int32_t type, const std::string* name, bool steelPipe)
{
    // A steel pipe truss takes its web diameter here, so both values come from diameter_side of
    // the pipe entry, or are 6 mm without one.
    if (steelPipe) return lookupWalkingWebDiameter(type, name, true);
    if (auto spec = findSpec(name, false)) return spec->diameter_bottom;
    return 0.008f;
}

std::string lookupWalkingChordGradeA(const std::string* name)
{
    // The grades are looked up among the plain truss entries, never among the steel pipe ones. An
    // entry whose grade number is out of range gives an empty string and not the default below.
    if (auto spec = findSpec(name, false)) return gradeName(spec->grade_top);
    return "HRB400";
}

std::string lookupWalkingChordGradeB(const std::string* name)
{
    if (auto spec = findSpec(name, false)) return gradeName(spec->grade_bottom);
    return "HRB400";
}

std::string lookupWalkingWebGrade(const std::string* name)
{
    if (auto spec = findSpec(name, false)) return gradeName(spec->grade_side);
    return "HPB300";
}

walkingReinforcement::walkingReinforcement(RebarBatch* batch)
    : ConflicData_Base(kTrussKind), owner(batch)
{
}

walkingReinforcement::~walkingReinforcement()
{
    // The links are weak and the panel holds the objects as children, so they can outlive this
    // truss; they are flagged removed here. Links already expired are skipped.
    for (auto& link : links)
        if (auto object = link.lock()) object->setRemoved(true, false, false);
    links.clear();
}

void walkingReinforcement::markDirty()
{
    // The flag makes the next updateGeometry rebuild the member bars; the owner is told as well,
    // since its render data is made from them.
    dirty = true;
    if (owner) owner->markRenderDataDirty();
}

std::string walkingReinforcement::getSpecificationName() const
{
    // An explicit name hides the type index; the type's own name shows only while no name is set.
    if (!specName.empty()) return specName;
    return trussGirderTypeName(typeIndex);
}

void walkingReinforcement::setTypeIndex(int32_t value)
{
    // An unchanged type returns before marking, which spares a rebuild of the member bars.
    if (typeIndex == value) return;
    typeIndex = value;
    markDirty();
}

void walkingReinforcement::setSpecName(const std::string& value)
{
    specName = value;
    markDirty();
}

void walkingReinforcement::setPath(const TrussPath& path, bool z)
{
    // Runs shorter than kMinTrussRunLength are dropped first. If none is left the call does
    // nothing: the old path, start and end stay, so a truss cannot be emptied this way.
    TrussPath kept;
    for (const auto& entry : path)
        if (entry.second >= kMinTrussRunLength) kept.push_back(entry);
    if (kept.empty()) return;
    Vector3& start = z ? startZ : startX;
    Vector3& end = z ? endZ : endX;
    const Vector3 axis = z ? Vector3::UNIT_Z : Vector3::UNIT_X;
    bool changed = false;
    const Vector3 first = kept.front().first;
    // A start at the origin counts as not set yet and takes the first run's point whole. A start
    // that is set follows only in its coordinate along the run. The end is treated alike below.
    if (start.positionEquals(Vector3::ZERO, 0.001f)) {
        start = first;
    } else if (differs(start, first, 0.001f)) {
        (z ? start.z : start.x) = z ? first.z : first.x;
        changed = true;
    }
    // The end of the last run: its start plus its length along the axis. Runs are expected in
    // ascending order, so this is the far end of the truss.
    const Vector3 E = kept.back().first + kept.back().second * axis;
    if (end.positionEquals(Vector3::ZERO, 0.001f)) {
        end = E;
    } else if (differs(end, E, 0.001f)) {
        (z ? end.z : end.x) = z ? E.z : E.x;
        changed = true;
    }
    (z ? pathZ : pathX) = kept;
    if (changed) {
        const Vector3 last = kept.back().first;
        start.y = end.y = last.y;
        start.z = end.z = last.z;
        if (z) {
            start.x = end.x = last.x;
        }
    }
    // The new path is already stored and begins at first, so the move finds the front in place and
    // shifts no run; it only carries the lifting points and the reference position along.
    if (z)
        moveZTrussTo(first);
    else
        moveTo(first);
    // Needed even after a move: moveTo returns early when the position is unchanged, while the
    // lengths or later runs may still be new.
    markDirty();
}

void walkingReinforcement::setPathPoints(const TrussPath& path) { setPath(path, false); }

void walkingReinforcement::setPathPointsAlongZ(const TrussPath& path)
{
    // Must come before setPath: with the flag clear, moveZTrussTo hands over to moveTo, which
    // would shift the X reference position instead.
    alongZ = true;
    setPath(path, true);
}

void walkingReinforcement::moveTo(const Vector3& p)
{
    // moveTo and moveZTrussTo hand over to each other by alongZ, so callers may use either one.
    // The flag is tested the opposite way in each, which keeps them from calling back and forth.
    if (alongZ) {
        moveZTrussTo(p);
        return;
    }
    if (!pathX.empty() && differs(pathX.front().first, p, 1e-4f)) {
        // The later runs keep their distances to the reference position, and the front is set to p
        // exactly so that no rounding stays in it. With position.x 1 and runs at 1 and 3, a move
        // to 2 gives runs at 2 and 4.
        const Vector3 delta = p - position;
        for (size_t i = 1; i < pathX.size(); ++i) pathX[i].first += delta;
        pathX.front().first = p;
    }
    if (p.positionEquals(position, 1e-4f)) return;
    const Vector3 delta = p - position;
    // The lifting points move before the rebuild below, because on the application thread the
    // rebuild removes those that are not on the new top chord.
    for (auto& link : links)
        if (auto object = link.lock(); object && !object->isRemoved())
            object->setPosition(objectPosition(*object) + delta, false, true);
    position = p;
    markDirty();
    updateGeometry();
}

void walkingReinforcement::moveZTrussTo(const Vector3& p)
{
    if (!alongZ) {
        moveTo(p);
        return;
    }
    // The same steps as in moveTo, on pathZ and positionZ. A change to one of the two needs the
    // same change in the other.
    if (!pathZ.empty() && differs(pathZ.front().first, p, 1e-4f)) {
        const Vector3 delta = p - positionZ;
        for (size_t i = 1; i < pathZ.size(); ++i) pathZ[i].first += delta;
        pathZ.front().first = p;
    }
    if (p.positionEquals(positionZ, 1e-4f)) return;
    const Vector3 delta = p - positionZ;
    for (auto& link : links)
        if (auto object = link.lock(); object && !object->isRemoved())
            object->setPosition(objectPosition(*object) + delta, false, true);
    positionZ = p;
    markDirty();
    updateGeometry();
}

// Fits the runs to the span between the stored start and end. Runs 0 to 3 and 4 to 6 with start 1
// and end 5 become 1 to 3 and 4 to 5: the first loses 1 at its front, the second 1 at its back,
// and the gap between them stays.
void walkingReinforcement::clipPath(bool z)
{
    TrussPath& path = z ? pathZ : pathX;
    const Vector3& start = z ? startZ : startX;
    const Vector3& end = z ? endZ : endX;
    auto along = [z](const Vector3& v) { return z ? v.z : v.x; };
    if (path.empty()) return;
    if (path.size() == 1) {
        // A single run has no gaps to keep, so it simply takes the whole span, growing or
        // shrinking as needed.
        path.front() = {start, along(end) - along(start)};
        return;
    }
    // Looks for the first run that reaches the start; the runs before it lie wholly outside and
    // are erased below.
    size_t i = 0;
    while (i < path.size() && along(path[i].first) + path[i].second < along(start)) ++i;
    if (i == path.size()) {
        path.front().first = start;
    } else {
        const float shift = along(start) - along(path[i].first);
        // Along X a negative shift passes too and lengthens the run back to the start. Along Z the
        // run is only shortened; a run that begins behind the start keeps its place and leaves the
        // gap.
        if (shift != 0 && (!z || shift > 0)) {
            path[i].first = start;
            // Moving the front by shift and shortening by the same amount keeps the far end of the
            // run where it was.
            path[i].second -= shift;
        }
        path.erase(path.begin(), path.begin() + long(i));
    }
    // Runs on the path as already cut at the start, so the lengths compared here are the new ones.
    // The first run that reaches the end is cut there and the later ones are erased; if none
    // reaches it, the last run is stretched to the end.
    size_t j = 0;
    while (j < path.size() && along(path[j].first) + path[j].second < along(end)) ++j;
    if (j == path.size()) {
        path.back().second = along(end) - along(path.back().first);
    } else {
        if (!z || along(end) > along(path[j].first)) path[j].second = along(end) - along(path[j].first);
        path.erase(path.begin() + long(j) + 1, path.end());
    }
}

void walkingReinforcement::trimEnd(float distance, bool atStart, const Vector3& direction)
{
    // The length is that of the top chord as last built, zero before the first build; a trim
    // longer than that is refused without any change.
    if (std::fabs(distance) > computeLength(-1)) return;
    TrussPath& path = alongZ ? pathZ : pathX;
    if (path.empty()) return;
    if (!alongZ) {
        if (atStart) {
            // The coordinate along the run is taken from the path again before trimming, because
            // moveTo shifts the runs but leaves startX as it was.
            startX.x = path.front().first.x;
            startX += distance * direction;
        } else {
            endX.x = path.back().first.x + path.back().second;
            endX -= distance * Vector3::UNIT_X;
        }
    } else {
        if (atStart) {
            startZ.z = path.front().first.z;
            startZ += distance * Vector3::UNIT_Z;
        } else {
            endZ.z = path.back().first.z + path.back().second;
            endZ -= distance * Vector3::UNIT_Z;
        }
    }
    clipPath(alongZ);
    // Trimming can leave a remnant below the minimum length, which would not be accepted by the
    // path setters either. It goes before the move, so that the truss is anchored at a run that
    // stays.
    std::erase_if(path, [](const TrussPathEntry& e) { return e.second < kMinTrussRunLength; });
    if (!path.empty()) {
        if (alongZ)
            moveZTrussTo(path.front().first);
        else
            moveTo(path.front().first);
    }
    markDirty();
}

void walkingReinforcement::removeSegments(const std::vector<int32_t>& indexes)
{
    if (indexes.empty()) return;
    // Sorted in a copy because binary_search needs order and callers may pass the indexes in any
    // order. Repeated or out of range indexes do no harm.
    std::vector<int32_t> sorted = indexes;
    std::sort(sorted.begin(), sorted.end());
    TrussPath kept;
    for (size_t i = 0; i < pathX.size(); ++i)
        if (!std::binary_search(sorted.begin(), sorted.end(), int32_t(i))) kept.push_back(pathX[i]);
    // With every run named, the truss is flagged removed and pathX is left whole, so that
    // restoring the truss brings its runs back.
    if (kept.empty()) {
        setRemoved(true);
        return;
    }
    pathX = std::move(kept);
    markDirty();
}

void walkingReinforcement::mirrorAcrossZ()
{
    if (alongZ) {
        // A run from 1 to 3 becomes one from -3 to -1: its mirrored far end is the new start,
        // hence -(z + length). The order is reversed first so that the runs still ascend along Z.
        std::reverse(pathZ.begin(), pathZ.end());
        for (auto& [p, length] : pathZ) p.z = -(p.z + length);
        if (!pathZ.empty()) moveTo(pathZ.front().first);
    } else {
        moveTo(Vector3(position.x, position.y, -position.z));
    }
}

float walkingReinforcement::computeLength(int32_t index)
{
    // The top chord as it is, without a rebuild.
    if (!bars[0]) return 0;
    auto& lines = bars[0]->shapeCaches().lines;
    // A negative index asks for the total over the lines of the top chord; an index past the last
    // line gives 0.
    if (index >= 0) return index < int32_t(lines.size()) ? lines[size_t(index)].getLength() : 0.0f;
    float total = 0;
    for (auto& line : lines) total += line.getLength();
    return total;
}

float walkingReinforcement::computeWeight(int32_t index)
{
    // Weights come from the member bars, so a pending change has to be built in first.
    updateGeometry();
    float total = 0;
    if (!steelPipe) {
        for (auto& bar : bars)
            if (bar) total += bar->computeWeight(index);
        return total;
    }
    // The top chord of a steel pipe truss is a tube, weighed by its ring area. An outer radius of
    // 0.014 and a wall of 0.002 give 0.000196 - 0.000144 = 0.000052, times pi about 0.000163
    // square metres. A wall as thick as the radius or thicker adds no tube weight.
    const float R = tubeDiameter * 0.5f, r = R - tubeWallThickness;
    if (r > 0 && bars[0]) {
        const int32_t count = int32_t(bars[0]->shape.lines.size());
        // Passes for a negative index too, which then weighs the whole chord through
        // computeLength.
        if (index < count) {
            const float L = computeLength(index);
            total += rebarWeightFactor() * rebarSteelDensity() * 3.14159265f * (R * R - r * r) * L;
        }
    }
    // The bottom chord slots 2 and 4 are left out, as updateGeometry flags them removed for a
    // steel pipe truss.
    for (int slot : {1, 3})
        if (bars[size_t(slot)]) total += bars[size_t(slot)]->computeWeight(index);
    return total;
}

std::vector<int32_t> walkingReinforcement::segmentEndOffsets(int32_t i)
{
    const std::array<int32_t, 4> o = segmentEndOffsetValues(i);
    return {o.begin(), o.end()};
}

std::array<int32_t, 4> walkingReinforcement::segmentEndOffsetValues(int32_t i)
{
    // The rebuild is the one difference from settledSegmentEndOffsetValues, which is const and
    // needs the bars to be up to date already.
    updateGeometry();
    return settledSegmentEndOffsetValues(i);
}

std::array<int32_t, 4> walkingReinforcement::settledSegmentEndOffsetValues(int32_t i) const
{
    // A missing bar, an index out of range or a line without vertices gives null, and one null
    // among the four lines makes all offsets zero.
    auto line = [&](int slot) -> const SingleLine* {
        const auto& bar = bars[size_t(slot)];
        if (!bar || i < 0 || i >= int32_t(bar->shape.lines.size())) return nullptr;
        const SingleLine& l = bar->shape.lines[size_t(i)];
        return l.vertices.empty() ? nullptr : &l;
    };
    const SingleLine *top = line(0), *web = line(1), *b1 = line(2), *b2 = line(4);
    if (!top || !web || !b1 || !b2) return {0, 0, 0, 0};
    // Rounded inline, as std::lround rounds.
    auto mm = [](float v) { return int32_t(roundToLong(double(v) * 1000.0)); };
    // In order: start of slot 2, start of slot 4, end of slot 2, end of slot 4, in millimetres.
    // The starts are measured from the web and without sign; the ends are measured from the top
    // chord and are negative where the bottom chord stops short of it.
    return {mm(std::fabs(b1->vertices.front().x - web->vertices.front().x)),
            mm(std::fabs(b2->vertices.front().x - web->vertices.front().x)),
            mm(b1->vertices.back().x - top->vertices.back().x), mm(b2->vertices.back().x - top->vertices.back().x)};
}

std::string walkingReinforcement::lengthCompositionText(int32_t i)
{
    const std::vector<int32_t> o = segmentEndOffsets(i);
    const std::string L = std::to_string(int32_t(std::lround(double(computeLength(i)) * 1000.0)));
    if (o[0] == 0 && o[1] == 0 && o[2] == 0 && o[3] == 0) return L;
    // Start offset, top chord length and end offset: offsets of 100 and 50 on a 3 m run read
    // 100+3000+50. Equal bottom chords share one such row; otherwise slot 2 and slot 4 get a row
    // each, parted by a backslash and P.
    auto row = [&](int32_t s, int32_t e) { return std::to_string(s) + "+" + L + "+" + std::to_string(e); };
    if (o[0] == o[1] && o[2] == o[3]) return row(o[0], o[2]);
    return row(o[0], o[2]) + "\\P" + row(o[1], o[3]);
}

const std::array<std::shared_ptr<RebarData>, 5>& walkingReinforcement::getChordShape()
{
    // Callers get the shared bars themselves, rebuilt if needed. A later rebuild puts new bars
    // into the slots instead of changing these.
    updateGeometry();
    return bars;
}

// Called during updateGeometry while the mutex is held, so it reads the bars as they stand and
// must not ask for a rebuild.
bool walkingReinforcement::containsPoint(const Vector3& p)
{
    if (!bars[0] || bars[0]->shape.lines.empty()) return false;
    auto firstZ = [&](int slot, float& z) {
        const auto& bar = bars[size_t(slot)];
        if (!bar || bar->shape.lines.empty() || bar->shape.lines[0].vertices.empty()) return false;
        z = bar->shape.lines[0].vertices[0].z;
        return true;
    };
    float z1 = 0, z2 = 0;
    // Slot 2 is the bottom chord on the low side and slot 4 the one on the high side, so the point
    // has to lie between them. A side whose chord is missing does not limit the point.
    if (firstZ(2, z1) && p.z < z1) return false;
    if (firstZ(4, z2) && p.z > z2) return false;
    for (auto& line : bars[0]->shape.lines) {
        if (line.vertices.empty()) continue;
        // A run may be stored in either direction after rotating or mirroring, hence the smaller
        // and larger of its two ends.
        const float a = line.vertices.front().x, b = line.vertices.back().x;
        if (p.x >= std::min(a, b) && p.x <= std::max(a, b)) return true;
    }
    return false;
}

bool walkingReinforcement::isNodeOnChord(const Vector3& node) const
{
    const auto& chord = bars[0];
    if (!chord)
        return false;
    constexpr float tolerance = 1e-4f;
    for (const auto& line : chord->shape.lines) {
        if (line.vertices.empty())
            continue;
        float minX = FLT_MAX, maxX = -FLT_MAX, minY = FLT_MAX, maxY = -FLT_MAX;
        for (const auto& v : line.vertices) {
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
        }
        // Across the chord a node may lie up to the bar radius from the axis, along it only the
        // tolerance beyond the ends. The z coordinate is not compared.
        const float reach = chord->radius + tolerance;
        if (node.x >= minX - tolerance && node.x <= maxX + tolerance && node.y >= minY - reach &&
            node.y <= maxY + reach)
            return true;
    }
    return false;
}

namespace {

bool setSorted(std::vector<int32_t>& set, std::vector<int32_t> values)
{
    // Both sides of the comparison are sorted, so the same segments in another order are no change
    // and cause no rebuild. Repeated values are kept and do count as a difference.
    std::sort(values.begin(), values.end());
    if (values == set) return false;
    set = std::move(values);
    return true;
}

}  // namespace

void walkingReinforcement::setSelectedSegments(const std::vector<int32_t>& segments)
{
    if (setSorted(selectedSegments, segments)) markDirty();
}

void walkingReinforcement::setHoveredSegments(const std::vector<int32_t>& segments)
{
    if (setSorted(hoveredSegments, segments)) markDirty();
}

void walkingReinforcement::addSelectedSegments(const std::vector<int32_t>& segments)
{
    if (segments.empty()) return;
    std::vector<int32_t> all = selectedSegments;
    all.insert(all.end(), segments.begin(), segments.end());
    // Goes through the setter, which sorts the joined list and marks the truss dirty only when it
    // differs.
    setSelectedSegments(all);
}

void walkingReinforcement::setRemoved(bool value)
{
    // Returns when nothing changes, so the linked objects and the panel are touched only on a real
    // switch.
    if (bool(removed) == value) return;
    removed = value;
    // The lifting points follow the truss both ways: removed with it and brought back with it.
    for (auto& link : links)
        if (auto object = link.lock()) object->setRemoved(value, true, false);
    if (owner) {
        owner->markRenderDataDirty();
        if (auto panel = owner->getOwner().lock()) {
            panel->dirtyFlags[0] = 1;
            panel->markRenderDataDirty();
        }
    }
}

void walkingReinforcement::addLink(const std::weak_ptr<BaseObject>& object)
{
    auto target = object.lock();
    if (!target) return;
    // The same object is linked at most once; a second link would move it twice in moveTo. An
    // expired pointer was refused above, so it cannot match an expired link here.
    for (auto& link : links)
        if (link.lock() == target) return;
    links.push_back(object);
}

void walkingReinforcement::detachLinks()
{
    for (auto& link : links)
        if (auto object = link.lock()) object->setRemoved(true, false, false);
    links.clear();
}

void walkingReinforcement::collectLinkedObjects(std::vector<BaseObject*>& out) const
{
    // A truss along Z reports none, even when it has links.
    if (alongZ) return;
    for (auto& link : links)
        if (auto object = link.lock(); object && !object->isRemoved()) out.push_back(object.get());
}

void walkingReinforcement::copyFrom(const walkingReinforcement& other)
{
    if (&other == this) return;
    // The atomic flag is copied by value: a dirty source gives a dirty copy, which rebuilds its
    // own bars, and a clean one hands over finished bars.
    dirty = other.dirty.load();
    typeIndex = other.typeIndex;
    reservedValue = other.reservedValue;
    runLength = other.runLength;
    position = other.position;
    topContactPoints = other.topContactPoints;
    pathX = other.pathX;
    startX = other.startX;
    endX = other.endX;
    specName = other.specName;
    pathZ = other.pathZ;
    startZ = other.startZ;
    endZ = other.endZ;
    positionZ = other.positionZ;
    alongZ = other.alongZ;
    for (size_t slot = 0; slot < bars.size(); ++slot) {
        if (!other.bars[slot]) continue;
        if (!bars[slot]) bars[slot] = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
        // The contents are copied into a bar of this truss's own, so that the two trusses never
        // share a member bar.
        bars[slot]->copyFrom(*other.bars[slot]);
    }
    std::shared_ptr<BaseObject> panel = owner ? owner->getOwner().lock() : nullptr;
    std::shared_ptr<BaseObject> otherPanel = other.owner ? other.owner->getOwner().lock() : nullptr;
    // Lifting points can be made only where there is a panel to hold them. Without both panels the
    // links of this truss stay as they are.
    if (panel && otherPanel) {
        detachLinks();
        for (auto& link : other.links) {
            auto object = link.lock();
            if (!object || object->isRemoved()) continue;
            // New lifting points are made instead of linking to those of the other truss: each
            // truss moves and removes its linked objects, so a shared one would follow both.
            auto lift = makeObjectByType(kLiftPointType);
            if (!lift) continue;
            panel->addChild(lift);
            lift->setPosition(object->getPosition(), false, false);
            links.push_back(lift);
        }
    }
}

// ---- geometry -----------------------------------------------------------------------------------

int32_t walkingReinforcement::outlineEdgeKindAlong(const BaseObject& panel, const Vector3& point, const Vector3& direction)
{
    // No outline gives kind 1, the same answer as a probe that meets no edge; updateGeometry takes
    // kind 1 as a free end.
    const MultiLine* active = barOwnerServices().activeOutline(panel);
    if (!active || active->lines.empty()) return 1;
    const MultiLine& outline = *active;
    const auto& v = outline.lines[0].vertices;
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& a = v[i];
        const auto& b = v[(i + 1) % n];
        const float ex = b.x - a.x, ez = b.z - a.z;
        // Solves point + t * direction = a + s * edge in the XZ plane by cross products. From (0,
        // 0) towards +X, the edge from (2, -1) to (2, 1) gives den 2, t = 4 / 2 = 2 and s = 1 / 2:
        // a hit in the middle of the edge, 2 away. A den near zero means a parallel edge, which is
        // skipped.
        const float den = direction.x * ez - direction.z * ex;
        if (std::fabs(den) < 1e-9f) continue;
        const float wx = a.x - point.x, wz = a.z - point.z;
        const float t = (wx * ez - wz * ex) / den;
        const float s = (wx * direction.z - wz * direction.x) / den;
        // The edge's kind is the whole edge word of the vertex that ends it.
        if (t >= -1e-5f && s >= -1e-5f && s <= 1 + 1e-5f) return b.edgeFlags;
    }
    return 1;
}

namespace {

// One input for both run directions. B0 is the first foot of the zig-zag, T the first top, B1 the
// foot one pitch on; w is the run length, p the pitch, a the bend radius, and R tells that the run
// is a whole number of half pitches. The last five matter only for the foot of a steel pipe truss.
struct WebBarInput {
    float w, p;
    Vector3 B0, T, B1;
    float a;
    bool alongZ, steelPipe, R;
    float hw, rA, rW, rB, Hc;
};

// One web bar of one run: rising and falling legs with bends of radius a, centred on the run
// when the run is not a whole number of half pitches. Along Z the half pitch is fixed at 0.1.
void buildWebBarLine(const WebBarInput& in, SingleLine& line, std::vector<Vector3>& topContacts)
{
    const int k = in.alongZ ? 2 : 0;  // the axis along the run
    const int c = in.alongZ ? 0 : 2;  // the axis across it
    auto axisUnit = [&](int axis) { return axis == 0 ? Vector3::UNIT_X : Vector3::UNIT_Z; };
    auto along = [&](const Vector3& v) { return v[size_t(k)]; };
    auto shifted = [&](Vector3 v, float d) {
        v[size_t(k)] += d;
        return v;
    };
    const float half = in.alongZ ? 0.1f : in.p / 2;
    const bool R = in.R;
    // Whole half pitches that fit, with 1 mm to spare against rounding: 1.0 at a half pitch of 0.1
    // gives int(10.01) = 10, and 0.95 gives 9. Each is one leg, rising when its index is even and
    // falling when odd.
    int t = int((in.w + 0.001f) / half);
    const Vector3 &B0 = in.B0, &T = in.T, &B1 = in.B1;
    const float a = in.a;
    auto add = [&](const Vector3& v, float arc) { line.vertices.emplace_back(v, arc); };
    // Too short for a rise and a fall, so a single straight bar climbs from the foot to the top
    // height at the end of the run.
    if (!in.alongZ && t <= 1) {
        add(B0, 0);
        Vector3 end = T;
        end.x = B0.x + in.w;
        add(end, 0);
        return;
    }
    // The leg's direction without its part along the run, so A lies a above the foot in the
    // leaning plane of the web. A is the centre of the foot bend, and C, also a away from it at 45
    // degrees, is where the bend turns into the rising leg.
    Vector3 d1 = T - B0;
    d1[size_t(k)] = 0;
    d1 = d1.normalisedCopy();
    const Vector3 A = B0 + a * d1;
    const Vector3 d2 = (B0 + a * axisUnit(k) - A).normalisedCopy();
    Vector3 C = A + a * d2;
    bool pipeFoot = false;
    if (in.steelPipe) {
        const double e = in.Hc, f = in.hw - in.rA - 2 * in.rW - 2 * in.rB, h = std::sqrt(e * e + f * f);
        const double p2 = double(in.p) * in.p;
        // Finds M, the slant height between the sharp corners the straight legs would form if
        // prolonged. Setting the distance from the leg to the bend centre equal to a gives l * M *
        // M + kk * M + m = 0, where h is the slant height with the bends. The pipe's legs thus
        // leave the bend as tangents instead of at a fixed 45 degrees.
        const double kk = (2 * h - 4 * a) * p2, l = 16.0 * a * a - p2, m = (4 * a - h) * h * p2;
        const double disc = kk * kk - 4 * l * m;
        if (l != 0 && disc >= 0) {
            const double r1 = (-kk + std::sqrt(disc)) / (2 * l), r2 = (-kk - std::sqrt(disc)) / (2 * l);
            const double M = std::max(r1, r2);
            // Only sharp corners farther apart than the rounded ones make sense. Otherwise, as
            // without a real root, the 45 degree point found above is kept.
            if (M > h) {
                // The depth of the tangent point below the bend centre, a * a over the distance
                // from that centre to the sharp corner. It is below a because M exceeds h, so the
                // root in the next step is real.
                const double sRatio = double(a) * a / (a + (M - h) / 2);
                C.x = B0.x + float(std::sqrt(std::max(0.0, double(a) * a - sRatio * sRatio)));
                C.y = B0.y + float(e * (a - sRatio) / h);
                C.z = B0.z + float((T.z > B0.z ? 1 : -1) * f * (a - sRatio) / h);
                pipeFoot = true;
            }
        }
    }
    // The top bend mirrors the foot bend: it begins at Tp, as far before and below T as C lies
    // beyond and above B0. F is the length of a bend along the run, twice the offset of C.
    Vector3 Tp = T - (C - B0);
    const float F = pipeFoot ? 2 * std::fabs(C.x - B0.x) : a * 1.4142135f;
    Vector3 Tpp = shifted(Tp, F);
    // H spans from the end of one foot bend to the beginning of the next, D. With p = 0.2 and a =
    // 0.01, C is 0.0071 on, Tp at 0.0929 and F is 0.0141, so H = 2 * 0.0858 + 0.0141 = 0.1859, and
    // H + F is one pitch again.
    const float H = 2 * (along(Tp) - along(C)) + F;
    Vector3 D = shifted(C, H);
    // Where the foot bend before C begins, and, in N, where the foot bend after D ends. They tell
    // on which piece of the zig-zag the ends of a centred run fall.
    float L = along(C) - F;
    float N = along(C) + H + F;
    // What whole pitches leave over, halved for each end. For w = 0.95 and p = 0.2, t is 9 and 9 /
    // 2 is 4, so (0.95 - 0.8) / 2 = 0.075. The odd leg is then dropped, leaving 8 legs: the
    // zig-zag is the same at both ends.
    const float s0 = (in.w - float(t / 2) * in.p) / 2;
    if (!R) {
        L += s0, N += s0;
        C = shifted(C, s0), Tp = shifted(Tp, s0), Tpp = shifted(Tpp, s0), D = shifted(D, s0);
        if (t % 2 == 1) --t;
    }
    // Height and cross position of a start or end point on the line B1 -> T.
    auto onSlope = [&](float along_, float height) {
        Vector3 v;
        v[size_t(k)] = along_;
        v.y = height;
        const float denom = T.y - B1.y;
        v[size_t(c)] = denom != 0 ? B1[size_t(c)] + (T[size_t(c)] - B1[size_t(c)]) * (height - B1.y) / denom : B1[size_t(c)];
        return v;
    };
    // The height of the foot bend at s0 from its lowest point, for a run that begins or ends
    // within the bend. The max keeps the root real when s0 exceeds a.
    const float footHeight = A.y + (B1.y - A.y) * std::sqrt(std::max(0.0f, a * a - s0 * s0)) / a;
    const float slope = along(Tp) - along(C) != 0 ? (Tp.y - C.y) / (along(Tp) - along(C)) : 0.0f;
    float o = 0;
    for (int i = 0; i < t; ++i) {
        const bool last = i == t - 1;
        if (i == 0) {
            if (R) {
                add(B0, 0);
            } else {
                const float b0 = along(B0);
                // A start before L lies on the falling leg of the pitch before, so the height
                // follows that leg's slope and a second vertex marks where the bend begins.
                // Otherwise the run starts inside the bend and the next vertex, C, ends it.
                const float h = L > b0 ? C.y + slope * (L - b0) : footHeight;
                add(onSlope(b0, h), 0);
                if (L > b0) add(shifted(C, L - along(C)), 0);
            }
        }
        if (i % 2 == 0) {
            // The middle between the two ends of the top bend, one point per rising leg.
            topContacts.push_back(shifted((Tp + Tpp) * 0.5f, o));
            // The bend value sits on the vertex that ends the arc: Tp, reached by a straight leg,
            // has 0, and Tpp, which ends the bend over the top, has -a. C ends the foot bend in
            // the same way.
            add(shifted(C, o), -a);
            add(shifted(Tp, o), 0);
            // Reached only for a whole number of half pitches that is odd, since a centred run has
            // an even number of legs. The bar then ends on the crown of the last top bend.
            if (last) add(shifted(T, o), -a);
        } else {
            add(shifted(Tpp, o), -a);
            add(shifted(D, o), 0);
            if (last) {
                if (R) {
                    add(shifted(B1, o), -a);
                } else {
                    const float E = along(B0) + in.w;
                    // The mirror case of the start: an end beyond the last foot bend gets the
                    // whole bend and a piece of the next rising leg, while an end within the bend
                    // is cut there at footHeight.
                    if (E > N + o) {
                        add(shifted(C, N + o - along(C)), -a);
                        add(onSlope(E, C.y + slope * (E - N - o)), 0);
                    } else {
                        add(onSlope(E, footHeight), -a);
                    }
                }
            }
            // The offset grows after a falling leg, so the rising and the falling leg of one pitch
            // share it and every vertex is the first pitch's shifted by it.
            o += in.p;
        }
    }
}

// Whether the run is a whole number of half pitches (within 0.01 of one).
bool wholeHalfPitches(float w, float half)
{
    // Measured in half pitches, so the slack is 1 mm at a half pitch of 0.1: a run of 0.9005
    // counts as 9 whole ones, one of 0.95 is centred.
    const float ratio = w / half;
    return std::fabs(ratio - std::round(ratio)) <= 0.01f;
}

// The reader bounds runs and pitch by what a panel can hold; paths and pitches set otherwise are
// only kept from the absurd: no slab holds a kilometre of truss. Such runs (and degenerate pitches
// or bends) get a straight line along the run instead of a zig-zag.
bool webBuildable(float w, float p, float a) { return w > 0 && w <= 1000.0f && p > 0.001f && a > 0; }

void straightWeb(SingleLine& line, const Vector3& B0, float w, bool alongZ)
{
    line.addPoint(B0);
    // An infinite or NaN length gives two equal points, which keeps such values out of the
    // vertices.
    line.addPoint(B0 + (std::isfinite(w) ? w : 0.0f) * (alongZ ? Vector3::UNIT_Z : Vector3::UNIT_X));
}

}  // namespace

void walkingReinforcement::buildWebBar(const WebBarParams& params, const Vector3& bottomStart, const Vector3& top,
                                       const Vector3& nextBottom, SingleLine& line, float bendRadius)
{
    if (!webBuildable(params.w, params.pitch, bendRadius)) {
        straightWeb(line, bottomStart, params.w, false);
        return;
    }
    const bool steel = params.truss && params.truss->steelPipe;
    const WebBarInput in{params.w,  params.pitch, bottomStart, top,       nextBottom, bendRadius, false,
                         steel,     params.wholeHalfPitches,   params.hw, params.rA,  params.rW,  params.rB,
                         params.Hc};
    std::vector<Vector3> scratch;
    // The contact points are appended to those of the truss, so both web bars and every run add to
    // one list; updateGeometry empties it before a rebuild. Without a truss they are dropped.
    buildWebBarLine(in, line, params.truss ? params.truss->topContactPoints : scratch);
}

void walkingReinforcement::buildWebBarAlongZ(const WebBarParams& params, const Vector3& bottomStart,
                                             const Vector3& top, const Vector3& nextBottom, SingleLine& line,
                                             float bendRadius)
{
    if (!webBuildable(params.w, params.pitch, bendRadius)) {
        straightWeb(line, bottomStart, params.w, true);
        return;
    }
    // No steel pipe foot along Z: the flag and the five sizes it would need are passed as false
    // and zero.
    const WebBarInput in{params.w, params.pitch, bottomStart, top, nextBottom, bendRadius, true, false,
                         params.wholeHalfPitches, 0, 0, 0, 0, 0};
    std::vector<Vector3> scratch;
    buildWebBarLine(in, line, params.truss ? params.truss->topContactPoints : scratch);
}

namespace {

// The member bars a rebuild replaces, held until the new ones are built and then parked (or
// dropped where no deferred-release scope is open), in slot order; spare[slot] is the line list
// of an old bar nobody else holds, whose vertex lists the new bar of the slot takes over.
struct ReplacedMemberBars {
    std::array<std::shared_ptr<RebarData>, 5> bars;
    // Points into the shape of the bar held in the same slot above, so it is valid only as long as
    // that bar is held. Null when there was no old bar or someone else still holds it.
    std::array<SingleLineList*, 5> spare{};
    std::array<size_t, 5> taken{};

    ReplacedMemberBars() = default;
    ReplacedMemberBars(const ReplacedMemberBars&) = delete;
    ReplacedMemberBars& operator=(const ReplacedMemberBars&) = delete;
    ~ReplacedMemberBars()
    {
        for (auto& bar : bars)
            releaseLater(std::move(bar));
    }
};

}  // namespace

void walkingReinforcement::updateGeometry()
{
    std::lock_guard lock(mutex);
    // Tested under the lock: a thread that waited for another one's rebuild finds the flag clear
    // and leaves. The mutex already orders the accesses, so a relaxed read is enough.
    if ((pathX.empty() && pathZ.empty()) || !dirty.load(std::memory_order_relaxed)) return;
    topContactPoints.clear();
    float hw, Hc, rA, rW, rB;
    if (customSize) {
        // customHeight is taken as the distance between the chord axes as it stands. The catalogue
        // height is measured over the bars, so both chord radii come off it: type 0 gives 0.07 -
        // 0.004 - 0.004 = 0.062.
        hw = customWidth * 0.5f, Hc = customHeight, rA = customTopRadius, rW = customWebRadius, rB = customBottomRadius;
    } else {
        const std::string* name = &specName;
        hw = lookupWalkingWidth(typeIndex, name, steelPipe) * 0.5f;
        rB = lookupWalkingChordDiameterB(typeIndex, name, steelPipe) * 0.5f;
        rA = lookupWalkingChordDiameterA(typeIndex, name, steelPipe) * 0.5f;
        Hc = lookupWalkingHeight(typeIndex, name, steelPipe) - rA - rB;
        rW = lookupWalkingWebDiameter(typeIndex, name, steelPipe) * 0.5f;
    }
    // Panel context: the slab panel that holds the group, its settings and queries.
    std::shared_ptr<BaseObject> ownerPanel = owner ? owner->getOwner().lock() : nullptr;
    const BarOwnerServices& owners = barOwnerServices();
    BaseObject* panel = ownerPanel && ownerPanel->getTypeFlag() == kSlabPanelType && owners.isSlabPanel(*ownerPanel)
                            ? ownerPanel.get()
                            : nullptr;
    // The obstacle query works in world coordinates: the panel's transform under its region's.
    VORN::Matrix4 panelToWorld = VORN::Matrix4::IDENTITY;
    if (panel) {
        if (auto region = panel->getOwner().lock())
            panelToWorld = region->getLocalMatrix() * panel->getLocalMatrix();
        else
            panel = nullptr;  // a panel cut off from its region is no panel
    }
    const PanelTrussEnds setting = panel ? owners.trussEnds(*panel) : PanelTrussEnds{};
    float p = 0.2f;
    if (steelPipe) {
        hw += 2 * rW;
        p = pipePitch;
    }
    // The member bars replaced are parked, not dropped, on a worker thread: they were mostly made on
    // the application thread, whose heap arena every worker would otherwise lock to free them.
    // They go once the new ones are built: the vertex lists of those nobody else holds are
    // emptied and taken over, line by line, by the new bars of their slots, so that a rebuild
    // neither allocates nor grows a list the bar it replaces already had, and the thread that
    // frees the old bars has those lists no longer to free.
    ReplacedMemberBars replaced;
    for (size_t slot = 0; slot < bars.size(); ++slot) {
        std::shared_ptr<RebarData> fresh = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
        // After the swap the slot holds the new bar and fresh the old one, which is null on the
        // first build. A use count of 1 then means that no other holder can see its lists being
        // emptied.
        bars[slot].swap(fresh);
        if (reuseReplacedVertexLists && fresh && fresh.use_count() == 1)
            replaced.spare[slot] = &fresh->shapeCaches().lines;
        replaced.bars[slot] = std::move(fresh);
    }
    // The next line for slot's bar: empty, on the next vertex list the bar it replaces had.
    auto nextLine = [&replaced](size_t slot) {
        SingleLine line;
        if (SingleLineList* spare = replaced.spare[slot]; spare && replaced.taken[slot] < spare->size()) {
            // Takes the old line's vertex storage and then clears it, so the line begins empty but
            // with room. Once the old lines are used up, further lines start with a list of their
            // own.
            line.vertices = std::move((*spare)[replaced.taken[slot]++].vertices);
            line.vertices.clear();
        }
        return line;
    };
    // The sideways distance between the axes of two bars that touch while resting on the same
    // level. For radii 0.004 and 0.003 it is 0.0069; with the 0.001 difference in height the axes
    // are 0.007 apart, exactly the sum of the radii.
    const float U = 2 * std::sqrt(rB * rW);
    auto straight = [&](size_t slot, const Vector3& a, const Vector3& b) {
        RebarData& bar = *bars[slot];
        SingleLine line = nextLine(slot);
        line.addPoint(a);
        line.addPoint(b);
        bar.editShape().lines.push_back(std::move(line));
    };
    // Web bars: a zig-zag with bends of radius a = |T - B0| / 15 at the feet and at the top.
    auto web = [&](size_t slot, const WebBarParams& params, const Vector3& B0, const Vector3& T,
                   const Vector3& B1, bool z) {
        RebarData& bar = *bars[slot];
        SingleLine line = nextLine(slot);
        const float a = (T - B0).length() / 15;
        if (z)
            buildWebBarAlongZ(params, B0, T, B1, line, a);
        else
            buildWebBar(params, B0, T, B1, line, a);
        bar.editShape().lines.push_back(std::move(line));
    };
    // An end is free when both probes meet an outline edge of kind 1 (or none) and no obstacle.
    auto endFree = [&](const Vector3& P1, const Vector3& P2, const Vector3& d) {
        if (!panel) return true;
        if (outlineEdgeKindAlong(*panel, P1, d) != 1 || outlineEdgeKindAlong(*panel, P2, d) != 1) return false;
        Vector3 worldD = panelToWorld.transformDirectionAffine(d);
        worldD.y = 0;
        worldD.normalise();
        const VORN::Vector2 dir(worldD.x, worldD.z);
        // Both bottom chord positions are probed, because an obstacle in front of either one keeps
        // the pair from being extended.
        for (const Vector3& P : {P1, P2}) {
            const Vector3 worldP = panelToWorld.transformAffine(P);
            if (owners.findObstacleAlong(*panel, VORN::Vector2(worldP.x, worldP.z), dir, 1000)) return false;
        }
        return true;
    };
    // With reinforcing end bars (enhance type 1) the chords stay as they are: the panel lays the
    // end bars as plain bars of its truss group.
    const bool extend = panel && setting.bottomExtension && setting.enhanceType == 0;
    auto extension = [&](const Vector3& at, const Vector3& d) {
        const float X = setting.bottomExtensionType == 1 ? setting.bottomExtensionLength : owners.supportQuery(*panel, at, d);
        // The chord first has to reach the outline and then goes the set length, or the length the
        // support query gives, beyond it.
        return X + owners.outlineDistance(*panel, at, d);
    };
    for (size_t j = 0; j < pathX.size(); ++j) {
        const auto& [start, w] = pathX[j];
        const float x = start.x, y = start.y, z = start.z;
        const float pipeShift = steelPipe ? rW + rB : 0.0f;
        const Vector3 P1(x, y, z + rB - hw), P2(x, y, z + rB + hw);
        // Only the outer ends of the whole truss are extended: the start of the first run and the
        // end of the last. Ends at gaps between runs stay.
        const bool startFree = j == 0 && extend && endFree(P1, P2, Vector3::NEGATIVE_UNIT_X);
        const bool endIsFree = j + 1 == pathX.size() && extend && endFree(P1, P2, Vector3::UNIT_X);
        straight(0, {x, y + Hc, z}, {x + w + topChordExtension, y + Hc, z});
        // The web foot lies inside the bottom chord, touching it and level with its underside; the
        // top lies beside the top chord, one radius of each bar from its axis. The second web bar
        // mirrors this on the other side.
        const Vector3 B0a(x, y - rB + rW, z + rB - hw + U), Ta(x + p / 2, y + Hc, z - rA - rW);
        const Vector3 Tb(x + p / 2, y + Hc, z + rA + rW);
        const WebBarParams params{x, y, z, w, p, wholeHalfPitches(w, p / 2), Tb, Ta, hw, rA, rW, rB, Hc, this};
        web(1, params, B0a, Ta, B0a + Vector3(p, 0, 0), false);
        for (const float side : {-1.0f, 1.0f}) {
            // The low side must go to slot 2 and the high side to slot 4, as containsPoint relies
            // on it. For a steel pipe truss both move inwards by pipeShift.
            const float cz = side < 0 ? z + rB - hw + pipeShift : z + hw - rB - pipeShift;
            Vector3 S(x, y, cz), E(x + w, y, cz);
            if (startFree) S.x -= extension(S, Vector3::NEGATIVE_UNIT_X);
            if (endIsFree) E.x += extension(E, Vector3::UNIT_X);
            straight(side < 0 ? 2 : 4, S, E);
            if (side < 0) {
                const Vector3 B0b(x, y - rB + rW, z + hw - rB - U);
                web(3, params, B0b, Tb, B0b + Vector3(p, 0, 0), false);
            }
        }
    }
    // Runs along Z settle the direction, whatever the flag said. It has to be set before the
    // reference point is chosen further down.
    if (!pathZ.empty()) alongZ = true;
    for (const auto& [start, w] : pathZ) {
        // The same arrangement turned by a quarter, with X across the run. The tops stand at the
        // fixed half pitch of 0.1 that the web builder uses along Z, and the chords are not
        // extended.
        const float x = start.x, y = start.y, z = start.z, hw2 = hw - rB;
        straight(0, {x, y + Hc, z}, {x, y + Hc, z + w});
        const Vector3 T1(x - rA - rW, y + Hc, z + 0.1f), T2(x + rA + rW, y + Hc, z + 0.1f);
        const Vector3 B0a(x - hw2 + U, y - rB + rW, z), B0b(x + hw2 - U, y - rB + rW, z);
        WebBarParams params;
        params.x = x, params.y = y, params.z = z, params.w = w, params.pitch = p;
        params.wholeHalfPitches = wholeHalfPitches(w, 0.1f);
        params.topSide2 = T2, params.topSide1 = T1, params.truss = this;
        web(1, params, B0a, T1, B0a + Vector3(0, 0, p), true);
        straight(2, {x - hw2, y, z}, {x - hw2, y, z + w});
        web(3, params, B0b, T2, B0b + Vector3(0, 0, p), true);
        straight(4, {x + hw2, y, z}, {x + hw2, y, z + w});
    }
    const float radii[5] = {rA, rW, rB, rW, rB};
    const Vector3 C = alongZ ? positionZ : position;
    for (int slot = 0; slot < 5; ++slot) {
        RebarData& bar = *bars[slot];
        bar.assignRadius(radii[slot]);
        bar.rebuildPending = true;
        // The bottom chords of a steel pipe truss are still built, so the offset and containment
        // queries find their lines, but they are flagged removed.
        if (steelPipe && (slot == 2 || slot == 4)) bar.assignRemoved(1);
        for (auto& line : bar.editShape().lines)
            for (auto& v : line.vertices) {
                // Turns about the reference position first and mirrors afterwards; swapped, the
                // two would give another result. With C.x = 5 and no rotation, a vertex at x = 7
                // and bit 1 set becomes -2 + 5 = 3.
                Vector3 q = orientation * (v.position() - C);
                if (mirrorFlags & 1) q.x = -q.x;
                if (mirrorFlags & 2) q.y = -q.y;
                if (mirrorFlags & 4) q.z = -q.z;
                v.setPosition(q + C);
            }
        // The vertices were moved in place, so anything worked out earlier for the bends no longer
        // fits them.
        for (auto& line : bar.editShape().lines) line.markArcsStale();
    }
    // The member bars are complete: readers that find the flag clear see all of them.
    dirty.store(false, std::memory_order_release);
    // Lifting points that no longer sit on the bar go; a worker leaves that to the application
    // thread, which owns the model objects.
    if (onApplicationThread())
        removeLiftingPointsOffTheBar();
    else
        liftingCheckPending = true;
}

void walkingReinforcement::removeLiftingPointsOffTheBar()
{
    // Expects the caller to hold the mutex, as both callers do, because containsPoint reads the
    // member bars. Cleared first, so a check is not asked for twice.
    liftingCheckPending = false;
    for (auto& link : links) {
        auto object = link.lock();
        if (!object || object->isRemoved()) continue;
        if (!containsPoint(objectPosition(*object))) object->setRemoved(true, true, false);
    }
}

void walkingReinforcement::applyPendingLiftingCheck()
{
    // On a worker thread the check simply stays pending. The lock is needed because a rebuild on
    // another thread may be replacing the bars.
    if (!liftingCheckPending || !onApplicationThread()) return;
    std::lock_guard lock(mutex);
    removeLiftingPointsOffTheBar();
}

// ---- record -------------------------------------------------------------------------------------

// The runs kept are moved up in place: a read bounds two paths of every truss bar.
bool boundTrussPath(TrussPath& path, float& room)
{
    bool changed = false;
    size_t kept = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        TrussPathEntry entry = path[i];
        // NaN passes every comparison below as false and would be kept, so it is dropped by name
        // and counted as a change.
        if (std::isnan(entry.second)) {
            changed = true;
            continue;
        }
        // With 50 left, runs of 30, 30 and 5 become 30 and 20: the second is cut to what remains,
        // and the third is cut to 0 and dropped. Since room belongs to the caller, a second path
        // gets only what the first left.
        if (entry.second > room) {
            entry.second = room;
            changed = true;
        }
        // A run that was short to begin with goes without counting as a change; one cut short was
        // counted above.
        if (entry.second < kMinTrussRunLength) continue;
        room -= entry.second;
        // kept never runs ahead of i, so no entry is overwritten before it has been read.
        path[kept++] = entry;
    }
    path.resize(kept);
    return changed;
}

bool boundTrussPathFirstForm(TrussPath& path, float& room)
{
    bool changed = false;
    TrussPath kept;
    for (TrussPathEntry entry : path) {
        // Each step here has its twin in boundTrussPath and must give the same runs, the same room
        // and the same result.
        if (std::isnan(entry.second)) {
            changed = true;
            continue;
        }
        if (entry.second > room) {
            entry.second = room;
            changed = true;
        }
        // Short runs go as in the path setters; one cut short was counted above.
        if (entry.second < kMinTrussRunLength) continue;
        room -= entry.second;
        kept.push_back(entry);
    }
    path = std::move(kept);
    return changed;
}

void noteTrussBoundedOnRead()
{
    // Tells the user that the truss length or pitch was out of range and has been cut: at most 50
    // m in total, and a pitch of at least 50 mm.
    consolePrint("桁架筋的长度或节距超出范围，已截取（总长不超过50米，节距不小于50毫米）", kConsoleNotice, kConsoleBlack);
}

namespace {

void writePath(ArchiveWriter& w, const TrussPath& path)
{
    // The count, then a point and a length per run. readPath, readPathFields and skipPathFields
    // all rely on these four floats per entry.
    w.writeInt(int32_t(path.size()));
    for (const auto& [p, length] : path) {
        writeVector(w, p);
        w.writeFloat(length);
    }
}

// Four floats of at least one byte each per entry: a count beyond the bytes left is refused
// before anything is allocated.
TrussPath readPath(Loader& l)
{
    int32_t count;
    l.readCountOrThrow(count, 4);
    TrussPath path;
    path.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        TrussPathEntry entry;
        readVector(l, entry.first);
        l.readFloatOrThrow(entry.second);
        path.push_back(entry);
    }
    return path;
}

}  // namespace

void walkingReinforcement::save(ArchiveWriter& w) const
{
    // Writes the newest layout only. The order of the fields must match both load and
    // loadTrussRecordFirstForm.
    w.writeInt(typeIndex);
    w.writeInt(reservedValue);
    w.writeFloat(runLength);
    writeVector(w, position);
    // Gathered before writing, since the count stands in front of the points and must leave out
    // expired and removed objects.
    std::vector<Vector3> points;
    for (auto& link : links)
        if (auto object = link.lock(); object && !object->isRemoved()) points.push_back(object->getPosition());
    w.writeInt(int32_t(points.size()));
    for (const Vector3& p : points) writeVector(w, p);
    writePath(w, pathX);
    // The count of a path that is no longer kept; the readers still expect one in this place and
    // read it as empty.
    w.writeInt(0);
    writeVector(w, startX);
    writeVector(w, endX);
    w.writeString(specName);
    writePath(w, pathZ);
    writeVector(w, startZ);
    writeVector(w, endZ);
    writeVector(w, positionZ);
    w.writeBool(steelPipe);
    for (float f : {pipeHeight, pipeWidth, pipePitch, tubeDiameter, pipeWebDiameter}) w.writeFloat(f);
    w.writeBool(customSize);
    w.writeBool(reservedFlag);
    w.writeInt(int32_t(mirrorFlags));
    for (float f : {customWidth, customHeight, customTopRadius, customWebRadius, customBottomRadius, topChordExtension})
        w.writeFloat(f);
    w.writeQuaternion(orientation);
    w.writeBool(alongZ);
}

namespace {

[[gnu::always_inline]] inline void readTrussVector(FieldReader& in, Vector3& v)
{
    v.x = in.readFloat();
    v.y = in.readFloat();
    v.z = in.readFloat();
}

// readPath through a FieldReader.
TrussPath readPathFields(FieldReader& in)
{
    const int32_t count = in.readCount(4);
    TrussPath path;
    path.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        TrussPathEntry entry;
        readTrussVector(in, entry.first);
        entry.second = in.readFloat();
        path.push_back(entry);
    }
    return path;
}

// A path the record holds but nothing keeps: read as readPath reads it, without a list.
void skipPathFields(FieldReader& in)
{
    const int32_t count = in.readCount(4);
    // The product is formed in 64 bits, as four times a large count would not fit into 32.
    for (int64_t i = 0; i < int64_t(count) * 4; ++i)
        in.readFloat();
}

// What a read does behind the fields: bounds the paths and the pitch, removes a bar without runs
// and marks the member bars for a rebuild (the paths bounded by the first form of boundTrussPath
// for the first form of the read).
void finishTrussRead(walkingReinforcement& t, bool firstForm)
{
    // A damaged record can describe kilometres of truss with a pitch of a millimetre: millions of
    // web vertices. Bound it by what a panel can hold (X runs first, then Z runs, which the path
    // setters also keep at kMinTrussRunLength or longer).
    std::erase_if(t.pathZ, [](const TrussPathEntry& e) { return e.second < kMinTrussRunLength; });
    // One allowance for both directions: the X runs use it up first and the Z runs get the rest.
    float room = kMaxTrussPathLength;
    const auto bound = [firstForm](TrussPath& path, float& left) {
        return firstForm ? boundTrussPathFirstForm(path, left) : boundTrussPath(path, left);
    };
    bool bounded = bound(t.pathX, room);
    // The call stands before the flag on purpose: the other way round, a cut X path would end the
    // expression early and leave the Z path unbounded.
    bounded = bound(t.pathZ, room) || bounded;
    // Written as a negated comparison so that a NaN pitch is caught as well.
    if (!(t.pipePitch >= kMinTrussPitch)) {
        t.pipePitch = kMinTrussPitch;
        bounded = true;
    }
    if (bounded) noteTrussBoundedOnRead();
    // A truss without any run left has nothing to build, so it is flagged removed, and its lifting
    // points with it.
    if (t.pathX.empty() && t.pathZ.empty()) t.setRemoved(true);
    t.dirty = true;
}

}  // namespace

// The fields behind the first six are decoded in place (loadTrussRecordFirstForm reads each
// through the loader): a panel's record holds a dozen truss bars of some sixty fields each.
[[gnu::flatten]] bool walkingReinforcement::load(Loader& l, int32_t v)
{
    // A failure in these six fields returns false; the fields after them have no return value to
    // test.
    if (!l.readInt(typeIndex) || !l.readInt(reservedValue) || !l.readFloat(runLength) || !l.readFloat(position.x) ||
        !l.readFloat(position.y) || !l.readFloat(position.z))
        return false;
    FieldReader in(l);
    // Each test admits fields that records from that version on hold. A field skipped by its test
    // keeps the value it had before, and the order of the blocks is the order in the record.
    if (v >= 102) {
        const int32_t count = in.readCount(3);
        std::shared_ptr<BaseObject> panel = owner ? owner->getOwner().lock() : nullptr;
        for (int32_t i = 0; i < count; ++i) {
            Vector3 p;
            readTrussVector(in, p);
            // Without a panel the point has still been read, which keeps the following fields in
            // step; only the lifting point is not made.
            if (!panel) continue;
            auto lift = makeObjectByType(kLiftPointType);
            if (!lift) continue;
            panel->addChild(lift);
            lift->setPosition(p, false, false);
            links.push_back(lift);
        }
        pathX = readPathFields(in);
        // The same threshold as the path setters: a run kept by editing comes back on reload.
        std::erase_if(pathX, [](const TrussPathEntry& e) { return e.second < kMinTrussRunLength; });
    }
    // Present only in records of versions 112 to 173; the value is read past and dropped.
    if (v >= 112 && v <= 173) in.readInt();
    if (v >= 118) skipPathFields(in);
    if (v >= 154) {
        readTrussVector(in, startX);
        readTrussVector(in, endX);
    }
    if (v >= 242) in.readString(specName);
    if (v >= 282) {
        pathZ = readPathFields(in);
        readTrussVector(in, startZ);
        readTrussVector(in, endZ);
        readTrussVector(in, positionZ);
    }
    if (v >= 423) {
        steelPipe = in.readBool();
        pipeHeight = in.readFloat();
        pipeWidth = in.readFloat();
        pipePitch = in.readFloat();
        tubeDiameter = in.readFloat();
        pipeWebDiameter = in.readFloat();
    }
    if (v >= 436) {
        customSize = in.readBool();
        reservedFlag = in.readBool();
        mirrorFlags = uint32_t(in.readInt());
        customWidth = in.readFloat();
        customHeight = in.readFloat();
        customTopRadius = in.readFloat();
        customWebRadius = in.readFloat();
        customBottomRadius = in.readFloat();
        topChordExtension = in.readFloat();
        // The orientation changes only when all four are read.
        const float x = in.readFloat();
        const float y = in.readFloat();
        const float z = in.readFloat();
        const float w = in.readFloat();
        orientation.x = x;
        orientation.y = y;
        orientation.z = z;
        orientation.w = w;
    }
    if (v >= 471) alongZ = in.readBool();
    in.commit();
    // Runs after the last field, because it needs the pitch and both paths, and setRemoved must
    // reach the lifting points made above.
    finishTrussRead(*this, false);
    return true;
}

bool loadTrussRecordFirstForm(walkingReinforcement& t, Loader& l, int32_t v)
{
    if (!l.readInt(t.typeIndex) || !l.readInt(t.reservedValue) || !l.readFloat(t.runLength) ||
        !l.readFloat(t.position.x) || !l.readFloat(t.position.y) || !l.readFloat(t.position.z))
        return false;
    // Field for field the same record as in walkingReinforcement::load; a field added there has to
    // be added here and in save as well, or the two reads no longer agree.
    if (v >= 102) {
        int32_t count;
        l.readCountOrThrow(count, 3);
        std::shared_ptr<BaseObject> panel = t.owner ? t.owner->getOwner().lock() : nullptr;
        for (int32_t i = 0; i < count; ++i) {
            Vector3 p;
            readVector(l, p);
            if (!panel) continue;
            auto lift = makeObjectByType(kLiftPointType);
            if (!lift) continue;
            panel->addChild(lift);
            lift->setPosition(p, false, false);
            t.links.push_back(lift);
        }
        t.pathX = readPath(l);
        // The same threshold as the path setters: a run kept by editing comes back on reload.
        std::erase_if(t.pathX, [](const TrussPathEntry& e) { return e.second < kMinTrussRunLength; });
    }
    if (v >= 112 && v <= 173) {
        int32_t ignored;
        l.readIntOrThrow(ignored);
    }
    // Reads the path that is no longer kept into a list that is dropped at once.
    if (v >= 118) readPath(l);
    if (v >= 154) {
        readVector(l, t.startX);
        readVector(l, t.endX);
    }
    if (v >= 242) l.readStringOrThrow(t.specName);
    if (v >= 282) {
        t.pathZ = readPath(l);
        readVector(l, t.startZ);
        readVector(l, t.endZ);
        readVector(l, t.positionZ);
    }
    if (v >= 423) {
        l.readBoolOrThrow(t.steelPipe);
        l.readFloatOrThrow(t.pipeHeight).readFloatOrThrow(t.pipeWidth).readFloatOrThrow(t.pipePitch);
        l.readFloatOrThrow(t.tubeDiameter).readFloatOrThrow(t.pipeWebDiameter);
    }
    if (v >= 436) {
        l.readBoolOrThrow(t.customSize).readBoolOrThrow(t.reservedFlag);
        int32_t flags;
        l.readIntOrThrow(flags);
        t.mirrorFlags = uint32_t(flags);
        l.readFloatOrThrow(t.customWidth).readFloatOrThrow(t.customHeight).readFloatOrThrow(t.customTopRadius);
        l.readFloatOrThrow(t.customWebRadius).readFloatOrThrow(t.customBottomRadius);
        l.readFloatOrThrow(t.topChordExtension);
        l.readQuaternion(t.orientation);
    }
    if (v >= 471) l.readBoolOrThrow(t.alongZ);
    // True selects boundTrussPathFirstForm, so that this read uses none of the in-place forms it
    // is the reference for.
    finishTrussRead(t, true);
    return true;
}

}  // namespace zel
