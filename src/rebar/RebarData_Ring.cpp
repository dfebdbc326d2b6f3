/*
 * Turns a named ring property into the centre lines of a lifting item, either one bent loop or
 * three straight anchor parts. rebuildLines looks the property up, picks a point builder by its
 * type, rotates the finished points by ringOrientation and replaces the bar's lines if something
 * differs or the caller insists. The builders work in an unrotated local frame. copyFrom merely
 * sets rebuildPending, so the lines follow at a later rebuild.
 */
#include "rebar/RebarData_Ring.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "catalogue/RingRebarProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

using VORN::Vector3;

namespace {

// liftingAnchorRow finds a row by its position, so a row's place here must equal its index field.
constexpr LiftingAnchorRow kCatalogue[kLiftingAnchorRows] = {
    {0, "KK1.3*120 (1.3T)", {0.0095f, 0.005f, 0.0125f, 0.12f, 0.03f, 0.25f, 0.01f, 1.3f}},
    {1, "KK2.5*170 (2.5T)", {0.013f, 0.007f, 0.0175f, 0.17f, 0.037f, 0.35f, 0.011f, 2.5f}},
    {2, "KK4*210 (4.0T)", {0.018f, 0.009f, 0.0225f, 0.21f, 0.047f, 0.675f, 0.015f, 4}},
    {3, "KK5*240 (5.0T)", {0.018f, 0.01f, 0.025f, 0.24f, 0.047f, 0.765f, 0.015f, 5}},
    {4, "KK7.5*300 (7.5T)", {0.0235f, 0.012f, 0.03f, 0.3f, 0.059f, 0.945f, 0.015f, 7.5f}},
    {5, "KK10*340 (10.0T)", {0.0235f, 0.014f, 0.035f, 0.34f, 0.059f, 1.1f, 0.015f, 10}},
    {6, "KK15*400 (15.0T)", {0.035f, 0.017f, 0.04f, 0.4f, 0.08f, 1.25f, 0.015f, 15}},
    {7, "KK20*500 (20.0T)", {0.035f, 0.019f, 0.049f, 0.5f, 0.08f, 1.55f, 0.015f, 20}},
    {8, "KK32*700 (32.0T)", {0.044f, 0.025f, 0.0675f, 0.7f, 0.107f, 2.15f, 0.023f, 32}},
};

// A nonzero arc bends the edge that ends at this point: in {-a, Hh - a} followed by {a, Hh - a}
// with arc -a, the half circle runs from the first to the second. The first point of a line
// therefore carries 0.
struct Pt {
    float x, y, z, arc;
};

SingleLine lineOf(const std::vector<Pt>& pts)
{
    SingleLine line;
    line.vertices.reserve(pts.size());
    for (const Pt& p : pts) line.addPoint({p.x, p.y, p.z}, p.arc);
    return line;
}

// Property values in the order of the ring editor: H, H1, H3, r, r2, D1, L1, L2, L3, L4.
struct RingValues {
    float H, H1, H3, r, D1, L1, L2, L3, L4;
};

RingValues ringValuesOf(const RingRebarProperty& p)
{
    // The initialiser is positional and the fields are all floats, so a changed order here or in
    // RingValues still compiles but gives a wrong shape.
    return {p.heightTotal, p.heightH1, p.heightH3, p.rebarRadius, p.ringDiameterD1,
            p.widthL1,     p.lengthL2, p.lengthL3, p.lengthL4};
}

// Loop on two straight feet along X, each with an optional tail along Z. The maxima keep short
// inputs drawable: a foot reaches at least D1 from the middle, and 1 mm of straight leg remains
// between foot bend and crown arc. With D1 = 0.1 and v = 0.035, a height of 0.05 is raised to
// 0.086.
std::vector<Pt> type0(const RingValues& p, float v)
{
    const float E = std::max(p.D1, p.L1);
    const float Hh = std::max(p.H, p.D1 / 2 + v + 0.001f);
    const float a = p.D1 / 2;
    std::vector<Pt> pts = {
        {-E, 0, p.L4, 0},          {-E, 0, p.L4 > 0 ? v : -v, 0}, {v - E, 0, 0, -v}, {-a - v, 0, 0, 0},
        {-a, v, 0, -v},            {-a, Hh - a, 0, 0},             {a, Hh - a, 0, -a}, {a, v, 0, 0},
        {a + v, 0, 0, -v},         {E - v, 0, 0, 0},               {E, 0, p.L3 > 0 ? v : -v, -v}, {E, 0, p.L3, 0},
    };
    // A tail no longer than its bend radius has no straight part, so it is left out and the foot
    // ends straight at E.
    const bool startTail = std::fabs(p.L4) > v + 0.0001f;
    const bool endTail = std::fabs(p.L3) > v + 0.0001f;
    if (!endTail) {
        pts[9] = {E, 0, 0, 0};
        pts.resize(10);
    }
    // The start is cut after the end, because erasing at the front shifts the indices the end
    // branch uses.
    if (!startTail) {
        pts[2] = {-E, 0, 0, 0};
        pts.erase(pts.begin(), pts.begin() + 2);
    }
    return pts;
}

// The crown's top lies at T and the legs go down to J, so the local origin sits H1 below the crown
// while H is the full height.
std::vector<Pt> type1(const RingValues& p, float v, float D)
{
    const float E = p.D1 / 2;
    const float T = std::max(p.H1, E + 0.001f);
    const float F = T - E;
    const float J = T - std::max(p.H, T + 0.001f);
    const float G = std::max(p.L1, E);
    // Upturned outer legs need room beside the main legs and more height than the bend takes;
    // otherwise the plain open loop at the bottom is returned.
    if (G > 2 * p.r + E + 0.001f && v + 0.001f < p.H3) {
        const float w = G - E;
        // Two quarter bends need a gap of 2 * v. In a narrower gap one half circle joins the legs:
        // w = 0.05 with v = 0.035 gives a radius of 0.025.
        if (w <= D) {
            v = w / 2;
            const float K = J + v;
            return {{-G, J + p.H3, 0, 0}, {-G, K, 0, 0}, {-E, K, 0, -v}, {-E, F, 0, 0},
                    {E, F, 0, -E},        {E, K, 0, 0},  {G, K, 0, -v},  {G, J + p.H3, 0, 0}};
        }
        const float K = J + v;
        return {{-G, J + p.H3, 0, 0}, {-G, K, 0, 0}, {v - G, J, 0, -v}, {-E - v, J, 0, 0},
                {-E, K, 0, -v},       {-E, F, 0, 0}, {E, F, 0, -E},     {E, K, 0, 0},
                {E + v, J, 0, -v},    {G - v, J, 0, 0}, {G, K, 0, -v},  {G, J + p.H3, 0, 0}};
    }
    return {{-E, J, 0, 0}, {-E, F, 0, 0}, {E, F, 0, -E}, {E, J, 0, 0}};
}

// Same crown as type1, but the legs turn outwards into feet at level I. A foot may fold back over
// itself, H3 higher, with L2 measured from its outer end.
std::vector<Pt> type2(const RingValues& p, float v, float D)
{
    const float a = p.D1 / 2;
    const float T = std::max(p.H1, a + 0.001f);
    const float I = T - std::max(p.H, T + 0.001f);
    const float G = std::max(p.L1, v + a + 0.001f);
    if (p.L2 > v + 0.001f && p.H3 > 2 * p.r + 0.001f) {
        const float H3 = p.H3;
        // Too low for two quarter bends, so one half circle of radius H3 / 2 closes the fold. Its
        // centre sits v inside G, which keeps the outermost point at G.
        if (H3 <= D) {
            v = H3 / 2;
            return {{p.L2 - G, I + H3, 0, 0}, {v - G, I + H3, 0, 0}, {v - G, I, 0, -v}, {-a - v, I, 0, 0},
                    {-a, I + v, 0, -v},       {-a, T - a, 0, 0},     {a, T - a, 0, -a}, {a, I + v, 0, 0},
                    {a + v, I, 0, -v},        {G - v, I, 0, 0},      {G - v, I + H3, 0, -v}, {G - p.L2, I + H3, 0, 0}};
        }
        return {{p.L2 - G, I + H3, 0, 0}, {v - G, I + H3, 0, 0}, {-G, I + H3 - v, 0, -v}, {-G, I + v, 0, 0},
                {v - G, I, 0, -v},        {-a - v, I, 0, 0},     {-a, I + v, 0, -v},      {-a, T - a, 0, 0},
                {a, T - a, 0, -a},        {a, I + v, 0, 0},      {a + v, I, 0, -v},       {G - v, I, 0, 0},
                {G, I + v, 0, -v},        {G, I + H3 - v, 0, 0}, {G - v, I + H3, 0, -v},  {G - p.L2, I + H3, 0, 0}};
    }
    return {{-G, I, 0, 0},     {-a - v, I, 0, 0}, {-a, I + v, 0, -v}, {-a, T - a, 0, 0},
            {a, T - a, 0, -a}, {a, I + v, 0, 0},  {a + v, I, 0, -v},  {G, I, 0, 0}};
}

}  // namespace

const LiftingAnchorRow* liftingAnchorRow(int index)
{
    return index >= 0 && index < kLiftingAnchorRows ? &kCatalogue[index] : nullptr;
}

void RebarData_Ring::copyFrom(const RebarData& other)
{
    if (&other == this) return;
    // Another kind of bar passes on just its offset and radius; orientation and ring name stay as
    // they are.
    if (const auto* ring = dynamic_cast<const RebarData_Ring*>(&other)) {
        ringOrientation = ring->ringOrientation;
        ringName_ = ring->ringName;
        noteChanged();
    }
    assignOffset(other.offset);
    assignRadius(other.radius);
    rebuildPending = true;
}

void RebarData_Ring::load(Loader& loader, int32_t version)
{
    if (version < 329) {
        RebarData::load(loader, version);
        return;
    }
    loader.readQuaternion(ringOrientation);
    noteChanged();
    loader.readStringOrThrow(ringName_);
    // Read in place, as far as the record goes: a damaged record leaves what was read.
    VORN::Vector3 at = offset;
    try {
        loader.readFloatOrThrow(at.x).readFloatOrThrow(at.y).readFloatOrThrow(at.z);
    } catch (...) {
        assignOffset(at);
        throw;
    }
    assignOffset(at);
    // Read into a local, so a failed read leaves the bar's radius as it was.
    float readRadius = radius;
    loader.readFloatOrThrow(readRadius);
    assignRadius(readRadius);
}

void RebarData_Ring::save(ArchiveWriter& writer) const
{
    // The order must stay the one that load reads for versions from 329 on.
    writer.writeQuaternion(ringOrientation);
    writer.writeString(ringName);
    writer.writeFloat(offset.x);
    writer.writeFloat(offset.y);
    writer.writeFloat(offset.z);
    writer.writeFloat(radius);
}

void RebarData_Ring::rebuild() { rebuildLines(true); }

void RebarData_Ring::rebuildFirstForm() { rebuildLines(false); }

void RebarData_Ring::rebuildLines(bool keepEqual)
{
    // Cleared before the lookup, so a ring without a property does not stay pending.
    rebuildPending = false;
    const std::shared_ptr<RingRebarProperty> property =
        ringName.empty() ? nullptr : getRingRebarProperty(ringName);
    if (!property) {
        clearGeometry();
        return;
    }
    const RingValues p = ringValuesOf(*property);
    // This radius, or the shaft radius for an anchor, replaces the bar's own one below.
    float r = p.r;
    // Bend radius of the centre line; D is the room for two such bends facing each other, plus 1
    // mm.
    const float v = 3.5f * r;
    const float D = 2 * v + 0.001f;
    SingleLineList lines;
    // One line, or the three parts of an anchor.
    lines.reserve(property->type == 3 ? 3 : 1);
    switch (property->type) {
    case 0: lines.push_back(lineOf(type0(p, v))); break;
    case 1: lines.push_back(lineOf(type1(p, v, D))); break;
    case 2: lines.push_back(lineOf(type2(p, v, D))); break;
    case 3: {
        const LiftingAnchorRow* row = liftingAnchorRow(property->anchorSize);
        if (!row) break;
        const float* c = row->c;
        r = c[1];
        // Shaft, head and foot lie along Y with the head's top at 0. For row 0 the head ends at
        // -0.0057, the shaft at -0.11625 and the foot at -0.12.
        struct {
            float from, to, radius;
        } parts[3] = {{-0.6f * c[0], 0.3f * c[2] - c[3], c[1]}, {0, -0.6f * c[0], c[0]}, {-c[3], 0.3f * c[2] - c[3], c[2]}};
        for (const auto& part : parts) {
            SingleLine line;
            line.vertices.reserve(2);
            line.addPoint({0, part.from, 0});
            line.addPoint({0, part.to, 0});
            line.sweepRadius = part.radius;
            lines.push_back(std::move(line));
        }
        break;
    }
    default: break;
    }
    // An unknown type or an index outside the catalogue: no lines rather than the old ones
    // turned again.
    if (lines.empty()) {
        clearGeometry();
        return;
    }
    // The rotation is about the local origin; offset is not added to the vertices.
    for (SingleLine& line : lines) {
        for (SingleLine::Vertex& vertex : line.vertices) vertex.setPosition(ringOrientation * vertex.position());
        if (line.hasArcEdges()) line.markArcsStale();
    }
    // A ring made again as it was (same radius, lines equal in every field) keeps its lines, their
    // caches and its change count.
    bool same = keepEqual && std::bit_cast<uint32_t>(radius) == std::bit_cast<uint32_t>(r) &&
                shape.lines.size() == lines.size();
    // The sizes were compared first, so i stays within shape.lines.
    for (size_t i = 0; same && i < lines.size(); ++i)
        same = shape.lines[i].sameFieldsAs(lines[i]);
    if (!same) {
        assignRadius(r);
        editShape().lines = std::move(lines);
    }
    markOwnerDirty();
}

}  // namespace zel
