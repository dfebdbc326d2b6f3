// The bar-schedule rows of a panel and the orientation of its detail drawing: one row per set of
// identical bars of each bar group, one per set of identical truss bars and one for the lifting
// reinforcement, with their generated names; the drawing angle, the half-turn that keeps it in
// the range the drawing layout accepts, and the anchor of the bar labels.
#include <cfloat>
#include <cmath>
#include <mutex>

#include "catalogue/ComponentNumbering.h"
#include "geometry/PlaneClassification.h"
#include "geometry/MoveableMesh.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "vorn/core/Math.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector2.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Computes a panel's schedule rows and drawing frame as plain results, which
// collectRebarStatistics then stores in the panel. rebarStatistics first asks drawingOrientation
// for the angle and the turn transforms, then places the label anchor with findLabelLine and
// carries it through those transforms, and last gathers the rows. The const methods copy what they
// need under the panel lock or a bar's mutex and calculate on the copies. Angles are in radians
// and positions are in the panel frame unless a transform has been applied.
constexpr float kPi = VORN::Math::PI;
constexpr float kTwoPi = VORN::Math::TWO_PI;

// Starts inverted, so the first point added sets both corners. Testing x alone is enough for
// empty(), because add() updates the three axes together.
struct ScheduleBox {
    Vector3 min{FLT_MAX, FLT_MAX, FLT_MAX}, max{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    bool empty() const { return min.x > max.x; }
    void add(const Vector3& p)
    {
        min = Vector3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = Vector3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
    }
    Vector3 centre() const { return empty() ? Vector3(0, 0, 0) : (min + max) * 0.5f; }
};

// Shape vertices are relative to the bar's offset, so the offset is added to get panel
// coordinates. The bar's mutex is held while its lines are read, and a null group leaves the box
// as it was.
void addGroupBox(ScheduleBox& box, const RebarBatch* group)
{
    if (!group)
        return;
    for (const auto& bar : group->copyRebarList(false)) {
        std::lock_guard lock(bar->mutex);
        for (const SingleLine& line : bar->shape.lines)
            for (const auto& v : line.vertices)
                box.add(v.position() + bar->offset);
    }
}

// Half-turn about the vertical through the middle of the extent.
Matrix4 halfTurnAbout(float sumX, float sumZ)
{
    // The turn alone maps (x, z) to (-x, -z), and the translation by the sums of minimum and
    // maximum brings the extent back onto itself. With x from 1 to 5 the sum is 6, so 1 goes to 5
    // and 5 goes to 1.
    Matrix4 turn(VORN::Quaternion(VORN::Radian(kPi), Vector3(0, 1, 0)));
    return Matrix4::getTrans(sumX, 0, sumZ) * turn;
}

// Tells whether the angle x, already brought to zero or above, may stand without a half-turn.
// Codes 1 to 4 accept a quarter of the circle centred on pi, pi/2, 0 and 3*pi/2, the one around 0
// being split in two because it wraps. Other codes accept the half from 0 to pi, and without a
// layout the full circle passes. The margin d is about one degree, so rounding at a limit does not
// cause a flip.
bool acceptedAngle(const PanelDrawingChoice* layout, float x)
{
    constexpr float d = 0.01745f;
    const auto in = [x](float lo, float hi) { return x >= lo && x <= hi; };
    if (!layout)
        return in(-d, kTwoPi + d);
    switch (layout->directionCode) {
    case 1:
        return in(3 * kPi / 4 - d, 5 * kPi / 4 + d);
    case 2:
        return in(kPi / 4 - d, 3 * kPi / 4 + d);
    case 3:
        return in(0, kPi / 4 + d) || in(7 * kPi / 4 - d, kTwoPi + d);
    case 4:
        return in(5 * kPi / 4 - d, 7 * kPi / 4 + d);
    default:
        return in(0, kPi + d) || in(kTwoPi - d, kTwoPi + d);
    }
}

std::string rowName(const char* prefix, int32_t counter, const char* suffix)
{
    return std::string(prefix) + letterSuffix(counter) + suffix;
}

}  // namespace

// These kinds are not the ones stored in PanelRebarRow::kind: rxBars is kind 1 here but 0 in the
// rows, and ccBars is 8 here but 3 there. An unknown kind or index gives null, as does a group
// that has not been made.
RebarBatch* subPlate::statisticsGroup(int32_t kind, int32_t index) const
{
    switch (kind) {
    case 1:
        return index == 0 ? rxBars : index == 1 ? rxcBars : nullptr;
    case 2:
        return index == 0 ? rzBars : index == 1 ? rzcBars : nullptr;
    case 3:
        return index == 0 ? cxBars : nullptr;
    case 4:
        return index == 0 ? trussAuxBars : nullptr;
    case 5:
        return index == 0 ? czBars : nullptr;
    case 6:
        return index == 0 ? edgeStiffenerBars : nullptr;
    case 7:
        return index == 0 ? regionBars : nullptr;
    case 8:
        return index == 0 ? ccBars : nullptr;
    default:
        return nullptr;
    }
}

// Finds the coordinate of a line across the panel on which bar labels have the longest clear run.
// Each outer edge proposes a position near its middle, rays in both senses measure the distance to
// the other edges, and the longest ray wins. A result that falls into an opening is moved to the
// border of that opening.
float subPlate::findLabelLine(bool alongZ) const
{
    // For the Z line the roles of x and z are exchanged.
    const auto a = [alongZ](const Vector3& p) { return alongZ ? p.z : p.x; };
    const auto b = [alongZ](const Vector3& p) { return alongZ ? p.x : p.z; };
    SingleLineList loops;
    Vector3 meshCentre(0, 0, 0);
    bool haveMesh = false;
    {
        auto* self = const_cast<subPlate*>(this);
        // The lock covers the copying of the loops and the mesh centre; the search below works on
        // these copies.
        std::lock_guard<VORN::LightweightMutex> guard(self->lock);
        loops = activeOutline().lines;
        if (mesh) {
            const VORN::Aabb& bounds = mesh->getBounds();
            if (!bounds.isNull()) {
                meshCentre = bounds.getCenter();
                haveMesh = true;
            }
        }
    }
    float c = a(meshCentre);
    // Without a usable outer loop the answer is the mesh centre, or 0 when there is no mesh
    // either.
    if (loops.empty() || loops.front().vertices.size() < 2)
        return c;
    std::vector<Vector3> outer;
    for (const auto& v : loops.front().vertices)
        outer.push_back(v.position());
    if (!haveMesh) {
        ScheduleBox box;
        for (const Vector3& p : outer)
            box.add(p);
        c = a(box.centre());
    }
    const size_t n = outer.size();
    float f = 0, g = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vector3& p0 = outer[(i + n - 1) % n];
        const Vector3& p1 = outer[i];
        const float o = std::fabs(a(p1) - a(p0));
        // The position lies beside the edge's middle by a quarter of its extent, at most 0.1. An
        // edge from 0 to 4 gives 2.1, and one from 0 to 0.2 gives 0.15.
        const float candidate = (a(p0) + a(p1)) * 0.5f + std::min(0.1f, 0.25f * o);
        const Vector2 origin(candidate, (b(p0) + b(p1)) * 0.5f);
        for (const float sense : {1.0f, -1.0f}) {
            for (size_t k = 0; k < n; ++k) {
                if (k == i)
                    continue;
                const Vector3& q0 = outer[(k + n - 1) % n];
                const Vector3& q1 = outer[k];
                const RayHit2D hit = rayHitSegment2D(origin, Vector2(0, sense), Vector2(a(q0), b(q0)),
                                                     Vector2(a(q1), b(q1)), 1e-5f);
                if (hit.kind != 1)
                    continue;
                const float t = hit.t;
                if (!(t > f - 0.005f))
                    continue;
                const float tie = sense > 0 ? o : (q1 - q0).length();
                // Rays within 0.005 of the best length count as equal, and the longer edge decides
                // between them: the starting edge's extent for the positive sense, the length of
                // the edge hit for the negative one. Otherwise the longer ray wins.
                const bool wins = std::fabs(t - f) <= 0.005f ? tie > g : t > f;
                if (wins) {
                    f = t;
                    g = tie;
                    c = candidate;
                }
            }
        }
    }
    // D and E enclose the openings, widened by 0.01 on both sides, that contain the chosen
    // position. If none does, they keep their inverted start values and the final test fails.
    float D = FLT_MAX, E = -FLT_MAX;
    for (size_t i = 1; i < loops.size(); ++i) {
        if (loops[i].vertices.empty())
            continue;
        float lo = FLT_MAX, hi = -FLT_MAX;
        for (const auto& v : loops[i].vertices) {
            lo = std::min(lo, a(v.position()));
            hi = std::max(hi, a(v.position()));
        }
        lo -= 0.01f;
        hi += 0.01f;
        if (lo < c && c < hi) {
            D = std::min(D, lo);
            E = std::max(E, hi);
        }
    }
    // The nearer border is taken, and a tie goes to E. For an opening from 1 to 2 and c at 1.3, D
    // is 0.99 and E is 2.01, so c becomes 0.99.
    if (D < c && c < E)
        c = (c - D < E - c) ? D : E;
    return c;
}

PanelDrawingFrame subPlate::drawingOrientation(bool quarterTurn, const PanelDrawingChoice* layout) const
{
    PanelDrawingFrame F;
    ScheduleBox extent;
    {
        auto* self = const_cast<subPlate*>(this);
        std::lock_guard<VORN::LightweightMutex> guard(self->lock);
        const MultiLine& shape = activeOutline();
        if (!shape.lines.empty())
            for (const auto& v : shape.lines.front().vertices)
                extent.add(v.position());
    }
    // An outline without points would leave the huge start values of the box in the centre and the
    // transforms, so zero replaces them.
    const Vector3 outlineMin = extent.empty() ? Vector3(0, 0, 0) : extent.min;
    const Vector3 outlineMax = extent.empty() ? Vector3(0, 0, 0) : extent.max;

    {
        Vector3 position, scale;
        VORN::Quaternion orientation;
        worldTransform(position, orientation, scale);
        VORN::Radian angle;
        Vector3 axis;
        orientation.ToAngleAxis(angle, axis);
        F.worldRotationAxis = axis;
        // The mark angle is in whole degrees and is shifted by 270 before the world rotation is
        // added: a mark of 0 gives 270 degrees and a mark of 90 gives 0.
        F.drawingAngle = float(((orientationMarkAngle + 270) % 360)) * kPi / 180.0f + angle.valueRadians();
    }
    const Vector3 centre((outlineMin.x + outlineMax.x) * 0.5f, 0, (outlineMin.z + outlineMax.z) * 0.5f);
    if (quarterTurn) {
        F.drawingAngle += kPi / 2;
        if (F.drawingAngle > kTwoPi)
            F.drawingAngle -= kTwoPi;
        // Read from right to left: move the outline centre to the origin, turn, and move it back,
        // so the panel turns in place. The matrix is set for a quarter turn only.
        F.quarterTurnTransform = Matrix4::getTrans(centre) *
                                 Matrix4(VORN::Quaternion(VORN::Radian(kPi / 2), Vector3(0, 1, 0))) *
                                 Matrix4::getTrans(-centre);
    }
    F.drawingFlipped = false;
    F.drawingFlipTransform = Matrix4::IDENTITY;
    // The range test uses the angle less 270 degrees, wrapped to be positive. A mark of 300 on an
    // unrotated panel gives 210 degrees, so x is 300 degrees; with no direction code matched this
    // is rejected, and the half-turn changes the drawing angle from 210 to 390, wrapped to 30.
    float x = F.drawingAngle - kPi / 2 - kPi;
    if (x < 0)
        x += kTwoPi;
    if (!acceptedAngle(layout, x)) {
        F.drawingFlipped = true;
        F.drawingAngle += kPi;
        if (F.drawingAngle > kTwoPi)
            F.drawingAngle -= kTwoPi;
        F.drawingFlipTransform = halfTurnAbout(outlineMin.x + outlineMax.x, outlineMin.z + outlineMax.z);
    }
    return F;
}

PanelRebarStatistics subPlate::rebarStatistics(bool quarterTurn, const PanelDrawingChoice* layout, bool side) const
{
    PanelRebarStatistics out;
    out.frame = drawingOrientation(quarterTurn, layout);
    PanelDrawingFrame& F = out.frame;

    ScheduleBox bars;
    addGroupBox(bars, rxBars);
    addGroupBox(bars, rzBars);

    // The centre comes from rxBars and rzBars alone, and is the origin when neither has points.
    const Vector3 barCentre = bars.centre();
    Vector3 P(barCentre.x + 0.1f, barCentre.y, barCentre.z + 0.1f);
    P.x = findLabelLine(false);
    P.z = findLabelLine(true);
    // The anchor and the bar centre go through the same transforms, so their difference is valid
    // as an offset in the finished drawing.
    Vector3 Q = F.drawingFlipTransform * P;
    Vector3 C = F.drawingFlipTransform * barCentre;
    if (quarterTurn) {
        Q = F.quarterTurnTransform * Q;
        C = F.quarterTurnTransform * C;
    }
    P.y = Q.y = C.y + 0.5f;
    F.barLabelAnchor = P;
    F.barLabelAnchorInDrawing = Q;
    F.barLabelOffset = C - Q;
    out.rows = rebarStatisticsRows(layout, side);
    return out;
}

std::vector<PanelRebarRow> subPlate::rebarStatisticsRows(const PanelDrawingChoice* layout, bool side) const
{
    // Holding the shared pointer here keeps the settings alive while the other overload works on a
    // reference to them.
    const std::shared_ptr<plateSetting> inForce = effectivePlateSetting();
    return rebarStatisticsRows(layout, side, *inForce);
}

std::vector<PanelRebarRow> subPlate::rebarStatisticsRows(const PanelDrawingChoice* layout, bool side,
                                                         const plateSetting& S) const
{
    std::vector<PanelRebarRow> rows;

    // Bar group rows.
    const bool prestressed = S.slabType == 1;
    // The counter passed to letterSuffix starts at 0 for prestressed slabs and at -1 otherwise.
    const int32_t start = prestressed ? 0 : -1;
    int32_t counter = start;
    struct GroupRow {
        const RebarBatch* group;
        int32_t kind;
        const char* prefix;
        const char* suffix;
    };
    const GroupRow groups[] = {
        {rxBars, 0, prestressed ? "" : "2", prestressed ? "#预应力筋" : "#钢筋"},
        {rzBars, 1, prestressed ? "" : "1", prestressed ? "#横向分布筋" : "#钢筋"},
        {rxcBars, 2, "", ""},
        {rzcBars, 2, "", ""},
        {cxBars, 3, "4", "#加强筋"},
        {trusses, 4, "", "桁架加强筋"},
        {czBars, 5, "4", "#加强筋"},
        {ccBars, 3, "4", "#加强筋"},
        {edgeStiffenerBars, 6, "4", "#加强筋"},
        {regionBars, 7, "4", "#加强筋"},
    };
    // The counter runs on across groups and restarts by position in the table, so the order of the
    // entries decides the names. rzBars, rxcBars and rzcBars share one sequence, and the entries
    // from trusses on share another. The restart comes before the null check, so it also happens
    // when that group is absent.
    for (size_t i = 0; i < std::size(groups); ++i) {
        if (i == 1)
            counter = start;
        if (i == 4)
            counter = -1;
        const GroupRow& row = groups[i];
        if (!row.group)
            continue;
        std::vector<std::shared_ptr<RebarData>> live;
        for (auto& bar : row.group->copyRebarList(false)) {
            std::lock_guard lock(bar->mutex);
            if (!bar->shape.lines.empty())
                live.push_back(bar);
        }
        if (live.empty())
            continue;
        const BarLineGroups sets = collectRebarLineRecords(live, nullptr, false, side ? 1 : 0);
        for (const auto& set : sets) {
            if (set.empty())
                continue;
            PanelRebarRow r;
            r.kind = row.kind;
            // The sets refer to bars by raw pointer; finding the matching shared pointer lets the
            // row keep its bar alive.
            for (const auto& bar : live)
                if (bar.get() == set.front().first)
                    r.bar = bar;
            r.lineIndex = set.front().second;
            r.count = int32_t(set.size());
            r.steelGrade = S.steelGradeIndex;
            r.name = rowName(row.prefix, counter++, row.suffix);
            r.position = "底筋";
            rows.push_back(std::move(r));
        }
    }

    // Truss rows.
    if (trusses) {
        std::vector<std::shared_ptr<walkingReinforcement>> live;
        for (auto& truss : trusses->copyWalkingList())
            if (truss && !truss->removed)
                live.push_back(std::move(truss));
        const TrussLineGroups sets = summarizeTrussBars(live);
        counter = -1;
        const std::string base = prestressed ? std::string("钢管桁架") : S.trussName();
        for (const auto& set : sets) {
            if (set.empty())
                continue;
            PanelRebarRow r;
            r.kind = 8;
            for (const auto& truss : live)
                if (truss.get() == set.front().first)
                    r.trussBar = truss;
            r.lineIndex = set.front().second;
            r.count = int32_t(set.size());
            // The first set takes the plain base name and later ones a number: base, base-1,
            // base-2. Empty sets use up no number.
            ++counter;
            r.name = counter > 0 ? base + "-" + std::to_string(counter) : base;
            r.position = r.name;
            rows.push_back(std::move(r));
        }
    }

    // Lifting reinforcement row.
    const auto liftingRow = [&S](const char* name, int32_t count, float length, float diameter) {
        PanelRebarRow r;
        r.kind = 9;
        r.name = name;
        r.count = count;
        r.length = length;
        r.diameter = diameter;
        r.steelGrade = S.steelGradeIndex;
        // Despite the field's name this is the weight of one whole bar, cross-section times length
        // times density times factor, not a weight per length.
        r.unitWeight = kPi * (diameter / 2) * (diameter / 2) * length * rebarSteelDensity() * rebarWeightFactor();
        return r;
    };
    // The ring row and the lifting-point row exclude each other. With rings in use, a hidden row
    // or a count of zero gives no lifting row at all; otherwise the lifting-point row is added
    // even if its count is 0.
    if (liftingBars && S.createHandRings) {
        if (!(layout && layout->hideHandRingRow)) {
            const HandRingBarSummary rings = handRingBarSummary();
            if (rings.count > 0)
                rows.push_back(liftingRow("吊环加强筋", rings.count, rings.length, rings.diameter));
        }
    } else {
        rows.push_back(
            liftingRow("吊点加强筋", 2 * trussLiftPointCount(), S.stiffenerLength, 2 * S.stiffenerRadius));
    }
    return rows;
}

void subPlate::collectRebarStatistics(bool quarterTurn, const PanelDrawingChoice* layout, bool side)
{
    PanelRebarStatistics result = rebarStatistics(quarterTurn, layout, side);
    const PanelDrawingFrame& F = result.frame;
    statisticsRows = std::move(result.rows);
    drawingAngle = F.drawingAngle;
    worldRotationAxis = F.worldRotationAxis;
    drawingFlipped = F.drawingFlipped;
    drawingFlipTransform = F.drawingFlipTransform;
    // Without a quarter turn the frame's matrix was never set, so the panel's own matrix keeps its
    // former value.
    if (quarterTurn)
        quarterTurnTransform = F.quarterTurnTransform;
    barLabelAnchor = F.barLabelAnchor;
    barLabelAnchorInDrawing = F.barLabelAnchorInDrawing;
    barLabelOffset = F.barLabelOffset;
}

}  // namespace zel
