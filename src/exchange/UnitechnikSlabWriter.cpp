// The Unitechnik file of one precast slab panel: its production frame (the plan of the panel from
// above, turned by a quarter when its bent bars run across), the bar layers and the records of
// the outline, openings, cable boxes and water stops, loose bars and lattice girders.
#include <algorithm>
#include <cmath>
#include <map>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WaterStopProperty2.h"
#include "dxf/ExportDxfParm.h"
#include "exchange/UnitechnikRead.h"
#include "exchange/UnitechnikWriters.h"
#include "floor/ObjectNames.h"
#include "foundation/NumberHelpers.h"
#include "foundation/RebarGrades.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/PanelRebarRow.h"
#include "slab/SubPlateRebarBatchClassify.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "stair/LiftPoint.h"

namespace zel {

namespace unitechnik_slab_detail {

using VORN::Vector3;

// Bend angles are computed in radians and multiplied by this factor for the one-degree tests and
// for the record's degrees.
constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// The bar groups of a panel with their kinds (the counted rows of the panel's statistics).
struct KindGroup {
    // Borrowed from the panel, and null when the panel has no such group, so it is tested before
    // use.
    const RebarBatch* group;
    int32_t kind;
};
// Kinds 1 and 2 are each fed by two groups, so the rows of both carry the same kind and later take
// the same layer digit. Kinds 3 to 8 have one group each. The number given here ends up in the
// row's kind, which is the key into the map of layerDigits.
std::vector<KindGroup> barGroupsOf(const subPlate& p)
{
    return {{p.rxBars, 1},  {p.rzBars, 2},     {p.rxcBars, 1},    {p.rzcBars, 2},           {p.cxBars, 3},
            {p.trusses, 4}, {p.czBars, 5},     {p.regionBars, 6}, {p.edgeStiffenerBars, 7}, {p.ccBars, 8}};
}

// The rows of the panel's loose bars, kinds 1-8 (identical lines grouped).
ClassifiedRows barRowsOf(const subPlate& panel)
{
    // One collection is handed through the calls for all groups, so the returned rows cover the
    // whole panel. The members of a row are pairs of a bar and a line index, which copyBarLines
    // later turns into geometry.
    ClassifiedRows rows;
    for (const KindGroup& g : barGroupsOf(panel))
        if (g.group)
            panel.classifyGroupBars(g.group, g.kind, nullptr, rows);
    return rows;
}

// The limits start inverted, so the first point added sets all four of them. Until then empty() is
// true and the half sizes read 0, but minX and its fellows still hold 1e300 and must not be used
// as coordinates.
struct Box2 {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    bool empty() const { return minX > maxX; }
    void add(double x, double y)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    double halfX() const { return empty() ? 0 : (maxX - minX) / 2; }
    double halfY() const { return empty() ? 0 : (maxY - minY) / 2; }
};

// Takes in the vertices alone. Where an arc bulges beyond its two end points, that part lies
// outside the box.
Box2 boxOf(const SingleLine& line)
{
    Box2 b;
    for (const auto& v : line.vertices)
        b.add(v.x, v.y);
    return b;
}

// Whether a frame line runs along X (its box wider in X); reverses it to run towards +X or +Y.
bool orientAlongX(SingleLine& line)
{
    if (line.vertices.size() < 2)
        return true;
    const Box2 b = boxOf(line);
    // The comparison is strict: a line whose box is as wide as it is high, such as one at exactly
    // 45 degrees, counts as running along Y.
    const bool alongX = std::fabs(b.halfX()) > std::fabs(b.halfY());
    const auto& first = line.vertices.front();
    const auto& last = line.vertices.back();
    // Ends at the same coordinate also lead to a reversal, so a second call on such a line would
    // turn it back. Each mapped copy is therefore oriented once and then used as it stands.
    if (alongX ? last.x <= first.x : last.y <= first.y)
        line.reverse();
    return alongX;
}

// Works on a copy, so the caller's line keeps its vertices. A closed line is returned unchanged.
// In an open one the small jogs and the vertices on a straight run go, so that they do not show up
// as legs or bends.
SingleLine cleanedCopy(const SingleLine& line)
{
    SingleLine copy = line;
    if (!copy.closed) {
        copy.straightenJogs();
        copy.removeStraightVertices();
    }
    return copy;
}

bool hasArc(const SingleLine& cleaned)
{
    if (cleaned.vertices.size() < 3)
        return false;
    // An arc value belongs to the segment that ends at its vertex, so the value at vertex 0
    // describes no segment of the line and the scan starts at 1.
    for (size_t i = 1; i < cleaned.vertices.size(); ++i)
        if (std::fabs(cleaned.vertices[i].arcValue) > 1e-4f)
            return true;
    return false;
}

// The model frame of the panel without origin: flip about its own centre, then its world place.
ExportFrame panelFrame(const subPlate& panel, const PanelDrawingFrame& drawing, bool turned)
{
    Vector3 position, scale;
    VORN::Quaternion orientation;
    panel.worldTransform(position, orientation, scale);
    VORN::Matrix4 world;
    world.makeTransform(position, scale, orientation);
    ExportFrame frame;
    // With column vectors the right-hand matrix acts first: a point is flipped in the panel's own
    // frame and then carried to its world place. Swapping the factors would flip it about the
    // wrong centre.
    frame.model = world * drawing.drawingFlipTransform;
    frame.planView = true;
    frame.turned = turned;
    return frame;
}

// On equal counts the lower level wins, so the result does not depend on the order of the entries:
// 0.020 and 0.050 with three bars each give 0.020. An empty histogram gives 0, which a caller
// cannot tell from a real level of 0.
double mostFrequentLevel(const std::vector<std::pair<double, int>>& histogram)
{
    double best = 0;
    int count = 0;
    for (const auto& [level, n] : histogram)
        if (n > count || (n == count && level < best)) {
            best = level;
            count = n;
        }
    return best;
}

// Levels closer than 1 mm share an entry, and the entry keeps the first level it saw instead of a
// mean. After 0.0200, a bar at 0.0205 is counted there, while one at 0.0212 opens a new entry.
void countLevel(std::vector<std::pair<double, int>>& histogram, double level)
{
    for (auto& [value, n] : histogram)
        if (std::fabs(value - level) < 0.001) {
            ++n;
            return;
        }
    histogram.emplace_back(level, 1);
}

struct BarRectangle {
    double minX = 3.4028235e38, maxY = 1.17549435e-38, maxX = 1.17549435e-38, minY = 3.4028235e38;
    bool measured = false;
};

// The bars of the measured groups (the first sources of kinds 1, 2, 3, 5, 6, 7 and 8), their base
// lines' box in model X and Z through the frame.
BarRectangle barExtentInExportFrame(const subPlate& panel, const ExportFrame& frame, const ExportFrameOrigin& origin)
{
    BarRectangle r;
    for (const RebarBatch* group : {panel.rxBars, panel.rzBars, panel.cxBars, panel.czBars, panel.regionBars,
                                    panel.edgeStiffenerBars, panel.ccBars}) {
        if (!group)
            continue;
        for (const auto& bar : group->copyRebarList(true)) {
            double minX = 1e300, maxX = -1e300, minZ = 1e300, maxZ = -1e300;
            const size_t lines = barLineCount(*bar);
            for (size_t i = 0; i < lines; ++i) {
                SingleLine displayed, base;
                if (!copyBarLines(*bar, int32_t(i), displayed, base))
                    continue;
                // The base line is the one before hooks, so a hook at a bar's end does not enlarge
                // the overhang. The limits are gathered without the bar's offset, which is added
                // once to both corners below.
                for (const auto& v : base.vertices) {
                    minX = std::min(minX, double(v.x));
                    maxX = std::max(maxX, double(v.x));
                    minZ = std::min(minZ, double(v.z));
                    maxZ = std::max(maxZ, double(v.z));
                }
            }
            // The limits are still inverted when no line of the bar could be copied; such a bar
            // must not reach the rectangle.
            if (minX > maxX)
                continue;
            const Vector3 o = bar->offset;
            for (const Vector3& corner :
                 {Vector3(float(minX), 0, float(minZ)) + o, Vector3(float(maxX), 0, float(maxZ)) + o}) {
                const Vector3 p = toExportFramePoint(origin, frame, corner);
                r.minX = std::min(r.minX, double(p.x));
                r.maxX = std::max(r.maxX, double(p.x));
                r.minY = std::min(r.minY, double(p.y));
                r.maxY = std::max(r.maxY, double(p.y));
                r.measured = true;
            }
        }
    }
    return r;
}

// Height of a bottom-bar group for the layer digits: its position's Y when that of both groups
// is clear of 0, else the mean Y of its bars' offsets.
double meanOffsetY(const RebarBatch& group)
{
    double sum = 0;
    int n = 0;
    for (const auto& bar : group.copyRebarList(true)) {
        sum += bar->offset.y;
        ++n;
    }
    return n ? sum / n : 0.0;
}

std::map<int32_t, char> layerDigits(const subPlate& panel, const SlabBarLayers& layers)
{
    std::map<int32_t, char> digits;
    if (layers.levelFlag) {
        // Turning the frame by a quarter exchanges the two bar directions, so the digits of kinds
        // 1 and 2 change places with it.
        digits[1] = layers.turn ? '2' : '1';
        digits[2] = layers.turn ? '1' : '2';
        return digits;
    }
    // The second group of each kind stands in when the first is absent. With neither kind present
    // the map stays empty, and the records then fall back to digit '0', as the bars of kinds 3 to
    // 8 do.
    const RebarBatch* g1 = panel.rxBars ? panel.rxBars : panel.rxcBars;
    const RebarBatch* g2 = panel.rzBars ? panel.rzBars : panel.rzcBars;
    if (g1 && !g2)
        digits[1] = '1';
    else if (g2 && !g1)
        digits[2] = '1';
    else if (g1 && g2) {
        const double y1 = g1->getPosition().y, y2 = g2->getPosition().y;
        double h1 = y1, h2 = y2;
        // Both heights must come from the same source to be comparable. If one position is within
        // 1 mm of 0, as with 0 and 0.030, the mean bar offsets replace both values and not just
        // the one near 0.
        if (!(std::fabs(y1) > 0.001 && std::fabs(y2) > 0.001)) {
            h1 = meanOffsetY(*g1);
            h2 = meanOffsetY(*g2);
        }
        // The lower group gets '1' and the higher one '2'. Heights of 0.020 for kind 1 and 0.030
        // for kind 2 give '1' and '2'; exchanged heights give '2' and '1'. At equal heights kind 1
        // keeps '1'.
        const bool secondHigher = h2 > h1;
        digits[1] = secondHigher ? '1' : (h1 > h2 ? '2' : '1');
        digits[2] = secondHigher ? '2' : (h1 > h2 ? '1' : '2');
    }
    return digits;
}

// Weight of the panel: concrete of the gross outline (2500 kg/m3, 1450 for TC panels, or the
// project's values), the truss bars, and the bars when the project counts them or for TC panels.
double panelWeight(const subPlate& panel, double volume, int32_t slabType,
                   const std::map<const walkingReinforcement*, double>& trussWeights)
{
    // These densities hold when no ObjectManager exists; otherwise all three values are taken from
    // it.
    double concrete = 2500, light = 1450;
    bool bars = false;
    if (const ObjectManager* om = ObjectManager::getSingletonPtr()) {
        concrete = om->concreteDensity;
        light = om->lightSlabDensity;
        bars = om->includeBarWeight != 0;
    }
    // The volume comes from the gross outline, so openings do not lighten the panel: 6 m2 at 0.06
    // m is 0.36 m3, or 900 kg at 2500 kg/m3.
    double weight = volume * (slabType == 2 ? light : concrete);
    for (const auto& [truss, kg] : trussWeights)
        weight += kg;
    // The trusses are absent from this list because their weight has been added above whatever the
    // setting says; listing them here would count them twice.
    if (bars || slabType == 2) {
        for (const RebarBatch* group : {panel.rxBars, panel.rzBars, panel.rxcBars, panel.rzcBars, panel.cxBars,
                                        panel.czBars, panel.regionBars, panel.edgeStiffenerBars, panel.liftingBars,
                                        panel.liftPointBars, panel.ccBars})
            if (group)
                for (const auto& bar : group->copyRebarList(false))
                    weight += barWeightReadOnly(*bar);
        weight += panel.liftPointStiffenerWeight();
    }
    return weight;
}

// Passes on the vertex positions without their arc values, so an arc in the outline or in a
// cut-out is written as its chord. The points stay in metres and relative to the origin given.
std::vector<UnitechnikPoint> framePoints(const SingleLine& line, const ExportFrame& frame,
                                         const ExportFrameOrigin& origin)
{
    std::vector<UnitechnikPoint> out;
    out.reserve(line.vertices.size());
    for (const auto& v : line.vertices) {
        const Vector3 p = toExportFramePoint(origin, frame, v.position());
        out.push_back({p.x, p.y});
    }
    return out;
}

}  // namespace unitechnik_slab_detail

using namespace unitechnik_slab_detail;

// The sign of the result depends on the code and the dominant component, never on the sign of the
// input. That is what lets the caller read the bend's direction: the cross product keeps its sign
// while the axis stays fixed. When two components tie for the largest, the X axis is taken.
VORN::Vector3 snapBendAxis(int32_t code, const VORN::Vector3& axis)
{
    const float ax = std::fabs(axis.x), ay = std::fabs(axis.y), az = std::fabs(axis.z);
    const bool dominantY = ay > ax && ay > az;
    const bool dominantZ = !dominantY && az > ax && az > ay;
    if (dominantY)
        return code == 2 || code == 4 ? Vector3(0, 1, 0) : Vector3(0, -1, 0);
    if (dominantZ)
        return code == 2 || code == 4 ? Vector3(0, 0, -1) : Vector3(0, 0, 1);
    return code == 1 || code == 4 ? Vector3(-1, 0, 0) : Vector3(1, 0, 0);
}

// Cuts a bar line into straight legs and gives each the turn to the next, in radians; the last leg
// keeps 0. Where the line stores its arcs as bulges the turn is read from them, otherwise it is
// measured between neighbouring legs. A line of fewer than three vertices gives no legs and leaves
// bent false, which the caller writes as a straight bar.
std::vector<BendSegment> bendSegmentsOf(const SingleLine& frameLine, int32_t code, bool wallRule, bool& bent)
{
    bent = false;
    std::vector<BendSegment> legs;
    const SingleLine cleaned = cleanedCopy(frameLine);
    const bool bulges = cleaned.arcMode != 0 && hasArc(cleaned);
    // Slab panels take the legs of the cleaned line; walls take those of the line itself unless
    // its arc values are bulges.
    const SingleLine& source = (!wallRule || bulges) ? cleaned : frameLine;
    if (cleaned.vertices.size() < 3 && !wallRule)
        return legs;
    if (source.vertices.size() < 3)
        return legs;
    for (size_t i = 1; i < source.vertices.size(); ++i) {
        const auto& v = source.vertices[i];
        const Vector3 d = v.position() - source.vertices[i - 1].position();
        // Straight pieces shorter than 0.1 mm (1e-8 m2 squared) are left out, as they have no
        // usable direction. If the arcs are not stored as bulges, an arc segment adds no leg
        // either, and its turn is found later from the straight legs on both sides.
        if (std::fabs(v.arcValue) <= 1e-4f) {
            if (double(d.squaredLength()) > 1e-8)
                legs.push_back({d, 0.0});
        } else if (bulges && !legs.empty()) {
            // A bulge is the tangent of a quarter of the arc's angle, so 0.4142 gives 4 * 22.5 =
            // 90 degrees, with the sign of the bulge as the direction. The angle goes to the leg
            // before the arc, so an arc with no leg before it is passed over.
            legs.back().angle = 4.0 * std::atan(double(v.arcValue));
            bent = true;
            // An arc that ends the bar bends after its last straight leg, which the layout does not
            // allow (nothing bends after the last leg): the arc's end becomes a last leg, from the
            // crossing of its two tangents to the arc's end point.
            if (i + 1 == source.vertices.size()) {
                const Vector3 a = source.vertices[i - 1].position(), b = v.position();
                const double half = std::fabs(legs.back().angle) / 2;
                const double chord = double((b - a).length());
                Vector3 exit = b - a;
                // The crossing lies chord / 2 / cos(half) along the entry tangent. For a quarter
                // arc of radius 0.1 the chord is 0.1414 and half is 45 degrees, so the crossing is
                // 0.1 from the arc's start and the last leg is 0.1 long. Beyond about 174 degrees
                // the tangents are nearly parallel and the crossing runs away, so the chord itself
                // serves as the last leg.
                if (std::cos(half) > 0.05 && double(legs.back().direction.squaredLength()) > 1e-12) {
                    Vector3 entry = legs.back().direction;
                    entry.normalise();
                    exit = b - (a + entry * float(chord / 2 / std::cos(half)));
                }
                if (double(exit.squaredLength()) > 1e-8)
                    legs.push_back({exit, 0.0});
            }
        }
    }
    // Bulges have already given the angles. Measuring between the legs would overwrite them, and
    // could not tell a turn of more than 180 degrees from a smaller one the other way.
    if (bulges)
        return legs;
    // The line's own normal, for bends whose legs are nearly parallel.
    Vector3 normal(0, 0, 1);
    // Taken from the first two segments and snapped to -X or -Y; when neither dominates, or the
    // segments are nearly in line, it stays +Z.
    if (cleaned.vertices.size() >= 3) {
        const Vector3 p0 = cleaned.vertices[0].position(), p1 = cleaned.vertices[1].position(),
                      p2 = cleaned.vertices[2].position();
        const Vector3 n = (p2 - p1).crossProduct(p1 - p0);
        if (double(n.squaredLength()) > 1e-6) {
            const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
            if (ax > ay && ax > az)
                normal = Vector3(-1, 0, 0);
            else if (ay > ax && ay > az)
                normal = Vector3(0, -1, 0);
        }
    }
    for (size_t k = 1; k < legs.size(); ++k) {
        const Vector3 a = legs[k - 1].direction, b = legs[k].direction;
        const Vector3 cross = wallRule ? b.crossProduct(a) : a.crossProduct(b);
        const Vector3 axis = double(cross.squaredLength()) > 1e-6
                                 ? (wallRule ? snapWallBendAxis(code, cross) : snapBendAxis(code, cross))
                                 : normal;
        // Sine and cosine both carry the product of the two leg lengths, which atan2 cancels, so
        // the legs need no normalising. With code 1 a leg along +X followed by one along +Z gives
        // a cross product along -Y, the axis (0, -1, 0) and +90 degrees; one along -Z meets the
        // same axis and gives -90.
        const double sine = double(a.crossProduct(b).dotProduct(axis));
        const double cosine = double(a.dotProduct(b));
        // The angle is stored with the leg before the bend, so the last leg keeps its 0. Turns of
        // one degree or less do not make the bar bent, the same limit at which unitechnikBendAngle
        // writes zero.
        legs[k - 1].angle = std::atan2(sine, cosine);
        if (std::fabs(legs[k - 1].angle) * kDegrees > 1.0)
            bent = true;
    }
    return legs;
}

namespace unitechnik_slab_detail {

SlabBarLayers analyseRows(const ClassifiedRows& rows, const ExportFrame& frame)
{
    // Index 0 stands for bars along X and index 1 for bars along Y, in the frame before any turn.
    std::vector<std::pair<double, int>> histogram[2];
    bool arcs[2] = {false, false};
    ExportFrameOrigin origin;  // only directions and heights are looked at
    for (const auto& row : rows)
        for (const auto& [bar, index] : row->members) {
            if (!bar)
                continue;
            SingleLine displayed, base;
            if (!copyBarLines(*bar, index, displayed, base) || displayed.vertices.size() < 2)
                continue;
            SingleLine mapped;
            origin.transformLine(mapped, displayed, bar->offset, frame);
            const int direction = orientAlongX(mapped) ? 0 : 1;
            if (hasArc(cleanedCopy(mapped)))
                arcs[direction] = true;
            // Each displayed line counts once, so the level chosen for a direction is the one that
            // holds the most lines, not the most rows.
            countLevel(histogram[direction], bar->offset.y);
        }
    const double fX = mostFrequentLevel(histogram[0]), fY = mostFrequentLevel(histogram[1]);
    SlabBarLayers out;
    // Bars with arcs in the Y direction alone ask for the quarter turn, after which they run along
    // X. The flag then says that the arced direction lies higher than the other: levels of 0.020
    // for X and 0.030 for Y give turn and levelFlag, with 0.020 as low and 0.030 as high.
    if (!arcs[0] && arcs[1]) {
        out.turn = true;
        out.levelFlag = fX < fY;
        out.lowLevel = fX;
        out.highLevel = fY;
    } else if (arcs[0] && !arcs[1]) {
        out.levelFlag = fX > fY;
        out.lowLevel = fY;
        out.highLevel = fX;
    } else {
        // An empty histogram reports level 0, so both must hold bars before their levels can be
        // compared.
        out.levelFlag = !histogram[0].empty() && !histogram[1].empty() && fX > fY;
        out.lowLevel = fY;
        out.highLevel = fX;
    }
    if (!out.levelFlag)
        out.lowLevel = out.highLevel = 0;
    return out;
}

}  // namespace unitechnik_slab_detail

SlabBarLayers analyseSlabBarLayers(const subPlate& panel, const ExportFrame& frame)
{
    // Classifies the bars afresh on each call. The document builder calls analyseRows itself
    // because it needs the same rows again for its records.
    return analyseRows(barRowsOf(panel), frame);
}

UnitechnikDocument buildSlabPanelUnitechnik(const subPlate& panel, const ExportDxfParm* options,
                                            UnitechnikExportLog& report, const std::string& exportName)
{
    const std::string name =
        exportName.empty() ? makeQualifiedName(const_cast<subPlate&>(panel), false) : exportName;
    const std::shared_ptr<plateSetting> setting = panel.effectivePlateSetting();

    // Frame preparation: the drawing frame into a local (the panel keeps its own), the bar layers,
    // the turned frame and its origin at the lower left of the outer outline.
    PanelDrawingChoice choice;
    choice.directionCode = options ? options->layoutByLiftDirection : 0;
    const PanelDrawingFrame drawing = panel.drawingOrientation(false, &choice);
    // The bar rows, classified once for the analysis and the records.
    const ClassifiedRows rows = barRowsOf(panel);
    // The analysis has to see the unturned frame, since its turn is relative to that; the final
    // frame is built afterwards with the result.
    const SlabBarLayers layers = analyseRows(rows, panelFrame(panel, drawing, false));
    const ExportFrame frame = panelFrame(panel, drawing, layers.turn);
    const double midLevel = layers.levelFlag ? (layers.lowLevel + layers.highLevel) / 2 : 0.0;

    MultiLine outline;
    {
        // The lock covers just the copying of the outline. Everything below works on that copy, so
        // the panel is not held while the file is composed.
        std::lock_guard<VORN::LightweightMutex> guard(const_cast<subPlate&>(panel).lock);
        outline = panel.activeOutline();
    }
    ExportFrameOrigin origin;
    origin.keepDepth = layers.levelFlag;
    if (!outline.lines.empty() && !outline.lines.front().vertices.empty()) {
        // The lower left is first measured against a zero origin. With it as the origin, the
        // outline's smallest X and Y become 0, so its largest X and Y are at the same time its
        // size.
        ExportFrameOrigin none;
        double minX = 1e300, minY = 1e300;
        for (const auto& v : outline.lines.front().vertices) {
            const Vector3 p = toExportFramePoint(none, frame, v.position());
            minX = std::min(minX, double(p.x));
            minY = std::min(minY, double(p.y));
        }
        origin.ox = minX;
        origin.oy = minY;
    }

    UnitechnikDocument document;
    document.date = unitechnikDateToday();
    document.company = unitechnikWide(unitechnikCompanyName());
    UnitechnikSequence s;
    s.shellCode = u"00";
    s.angleRule = UnitechnikAngleRule::RoundToFive;

    // SLABDATE.
    UnitechnikSlabDate& d = s.slab;
    d.name = unitechnikWide(name);
    d.project = unitechnikWide(unitechnikProjectName());
    double area = 0, grossArea = 0;
    if (!outline.lines.empty()) {
        // Two areas are kept apart. With an outline of 6.0 m2 and a cut-out of 0.5 m2, the area
        // field gets 5.5 while volume and weight use 6.0. Cable boxes and water stops are among
        // the cut-out lines and are deducted too.
        grossArea = lineArea(outline.lines.front());
        area = grossArea;
        for (size_t i = 1; i < outline.lines.size(); ++i)
            area -= lineArea(outline.lines[i]);
    }
    d.area = roundToDecimals(float(area), 3);
    const double thickness = std::fabs(double(panel.thickness));
    d.volume = grossArea * thickness;
    // Truss weights are measured once: the web bars' bends make them the dearest lengths here.
    std::map<const walkingReinforcement*, double> trussWeights;
    std::vector<std::shared_ptr<walkingReinforcement>> trusses;
    if (panel.trusses)
        for (auto& truss : panel.trusses->copyWalkingList())
            if (truss && !truss->removed) {
                // The map is keyed by the raw pointer, and the list filled next holds the shared
                // pointers that keep those trusses alive. The key has to be taken before the
                // pointer is moved into the list.
                trussWeights[truss.get()] = report.trussWeight(*truss);
                trusses.push_back(std::move(truss));
            }
    d.weight = panelWeight(panel, d.volume, setting->slabType, trussWeights);
    d.thickness = unitechnikMillimetres(thickness);
    d.secondThickness = 0;
    d.layerThickness = d.thickness;
    d.grade = unitechnikWide(concreteGradeName(setting->concreteGradeIndex));
    if (d.grade.empty())
        report.add(3, "构件 " + name + " 的混凝土强度等级无效，Unitechnik 文件中留空");
    d.wall = false;
    double outlineMaxX = 0, outlineMaxY = 0;
    if (!outline.lines.empty()) {
        s.contour = framePoints(outline.lines.front(), frame, origin);
        for (const UnitechnikPoint& p : s.contour) {
            outlineMaxX = std::max(outlineMaxX, p.x);
            outlineMaxY = std::max(outlineMaxY, p.y);
        }
    }
    // The element's size along the file's own X and Y: the extent of the outline the file
    // carries, in the frame (turned with it), not the body's extent along the model axes.
    if (!s.contour.empty()) {
        d.sizeX = unitechnikMillimetres(outlineMaxX);
        d.sizeY = unitechnikMillimetres(outlineMaxY);
    } else if (panel.mesh) {
        const VORN::Aabb& box = panel.mesh->bounds;
        d.sizeX = unitechnikMillimetres(std::fabs(2.0 * double(box.getHalfSize().x)));
        d.sizeY = unitechnikMillimetres(std::fabs(2.0 * double(box.getHalfSize().z)));
    }
    // Overhangs: how far the measured bars reach beyond the outline's box; no measured bar
    // leaves them at 0.
    const BarRectangle bars = barExtentInExportFrame(panel, frame, origin);
    if (bars.measured) {
        // A positive value means the bars reach beyond the edge: a lowest X of -0.015 gives a left
        // overhang of 15. Bars that end 20 mm inside the edge give -20, which the field can carry
        // with its sign.
        d.overhangs = {unitechnikMillimetres(-bars.minX), unitechnikMillimetres(bars.maxX - outlineMaxX),
                       unitechnikMillimetres(-bars.minY), unitechnikMillimetres(bars.maxY - outlineMaxY)};
    }

    // CUTOUT__ and MOUNPART from the cut-out lines of the outline, in outline order.
    for (size_t i = 1; i < outline.lines.size(); ++i) {
        const SingleLine& cut = outline.lines[i];
        if (cut.kind == 3 || cut.kind == 4)
            continue;
        s.openings.push_back({lineArea(cut), framePoints(cut, frame, origin)});
    }
    for (size_t i = 1; i < outline.lines.size(); ++i) {
        const SingleLine& cut = outline.lines[i];
        if (cut.kind != 3 && cut.kind != 4)
            continue;
        UnitechnikMountPart m;
        if (cut.kind == 3) {
            // Looked up only: a type missing from the catalogue is written with the catalogue's
            // defaults and the library stays as it is.
            std::shared_ptr<CableBoxProperty2> record = getCableBoxProperty(cut.refName);
            if (!record) {
                record = std::make_shared<CableBoxProperty2>(cut.refName);
                report.add(3, "构件 " + name + " 的线盒类型“" + cut.refName + "”不在库中，按默认尺寸写出");
            }
            m.height = record->height;
            m.width = record->width;
            m.length = record->length;
        } else {
            const std::shared_ptr<WaterStopProperty2> record = getWaterStopProperty(cut.refName2);
            if (!record)
                continue;
            m.height = record->height;
            m.width = record->diameter;
            m.length = record->diameter;
        }
        m.area = lineArea(cut);
        m.points = framePoints(cut, frame, origin);
        // The centre is that of the box around the mapped points, not the centroid, so it does not
        // depend on how many vertices each side has.
        Box2 b;
        for (const UnitechnikPoint& p : m.points)
            b.add(p.x, p.y);
        if (!b.empty()) {
            m.centreX = unitechnikMillimetres((b.minX + b.maxX) / 2);
            m.centreY = unitechnikMillimetres((b.minY + b.maxY) / 2);
        }
        s.mountParts.push_back(std::move(m));
    }

    // The lifting anchors are embedded parts: the plant sets them before casting. A lifting ring
    // (the panel's lifting bars) is written with the rectangle its bar covers in plan and its
    // height.
    if (panel.liftingBars)
        for (const auto& bar : panel.liftingBars->copyRebarList(true)) {
            const size_t lines = barLineCount(*bar);
            Box2 plan;
            double lowZ = 1e300, highZ = -1e300;
            for (size_t i = 0; i < lines; ++i) {
                SingleLine displayed, base, mapped;
                if (!copyBarLines(*bar, int32_t(i), displayed, base))
                    continue;
                ExportFrameOrigin deep = origin;
                deep.keepDepth = false;
                deep.transformLine(mapped, displayed, bar->offset, frame);
                for (const auto& v : mapped.vertices) {
                    plan.add(v.x, v.y);
                    lowZ = std::min(lowZ, double(v.z));
                    highZ = std::max(highZ, double(v.z));
                }
            }
            if (plan.empty())
                continue;
            // A bar seen end-on still takes its own thickness on the pallet.
            const double r = double(bar->radius);
            // The box of the bar's axis grows by the radius on each side. A ring seen edge-on,
            // 0.300 m long in X with a radius of 0.006, becomes 312 by 12 mm, where the bare axis
            // would give a part with no length in Y.
            const double x0 = plan.minX - r, x1 = plan.maxX + r, y0 = plan.minY - r, y1 = plan.maxY + r;
            UnitechnikMountPart m;
            m.area = (x1 - x0) * (y1 - y0);
            m.height = unitechnikMillimetres(highZ - lowZ + 2 * r);
            m.centreX = unitechnikMillimetres((x0 + x1) / 2);
            m.centreY = unitechnikMillimetres((y0 + y1) / 2);
            m.width = unitechnikMillimetres(x1 - x0);
            m.length = unitechnikMillimetres(y1 - y0);
            m.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            s.mountParts.push_back(std::move(m));
        }
    // A lifting point placed on a lattice girder, where the hook takes the top chord: a part at the
    // point, as high as the chord's top. The point is a place on the girder and no device, so its
    // size is not known: area, width and length stay 0 and it has no outline, as the layout writes
    // a part of unknown size.
    for (const auto& truss : trusses) {
        std::vector<BaseObject*> linked;
        truss->collectLinkedObjects(linked);
        const double chord = truss->bars[0] ? 2.0 * double(truss->bars[0]->radius) : 0.0;
        for (const BaseObject* point : linked) {
            if (!point || point->isRemoved() || point->getTypeFlag() != LiftPoint::kTypeFlag)
                continue;
            const Vector3 at = point->getPosition();
            const Vector3 p = toExportFramePoint(origin, frame, at);
            UnitechnikMountPart m;
            // Half the chord's diameter is added to the point's own Y: 0.080 with a chord radius
            // of 0.005 gives 85 mm. The height is read from the point before mapping, while the
            // plan position comes from the mapped one.
            m.height = unitechnikMillimetres(double(at.y) + chord / 2);
            m.centreX = unitechnikMillimetres(double(p.x));
            m.centreY = unitechnikMillimetres(double(p.y));
            s.mountParts.push_back(std::move(m));
        }
    }

    // RODSTOCK.
    size_t foreseen = 0;
    // Counts the members before any is refused, so the RODSTOCK block is still written when every
    // bar turns out not to be writable.
    for (const auto& row : rows)
        foreseen += row->members.size();
    s.rodstock = foreseen > 0;
    const std::map<int32_t, char> digits = layerDigits(panel, layers);
    const int32_t steelGrade = setting->steelGradeIndex;
    if (foreseen > 0 && (steelGrade < 0 || steelGrade > 3))
        report.add(3, "构件 " + name + " 的钢筋等级无效，Unitechnik 文件中钢筋等级留空");
    int dropped = 0;
    for (const auto& row : rows) {
        if (!row->firstBar || row->members.empty())
            continue;
        UnitechnikBarGroup group;
        group.grade = steelGrade >= 0 && steelGrade <= 3 ? unitechnikWide(steelGradeNameOf(steelGrade)) : u"";
        const double radius = row->firstBar->radius;
        group.diameter = unitechnikMillimetres(2.0 * radius);
        const auto digit = digits.find(row->kind);
        for (const auto& [bar, index] : row->members) {
            if (!bar)
                continue;
            SingleLine displayed, base;
            if (!copyBarLines(*bar, index, displayed, base))
                continue;
            SingleLine shown, baseMapped;
            // Two mapped lines serve different fields. The displayed one, hooks included, gives
            // the direction, the legs and the coordinate across the bar; the base one gives the
            // start and the length along it, so that hooks do not lengthen the record.
            origin.transformLine(shown, displayed, bar->offset, frame);
            origin.transformLine(baseMapped, base, bar->offset, frame);
            const bool alongX = orientAlongX(shown);
            const Box2 b = boxOf(baseMapped);
            UnitechnikBarRecord r;
            const Box2 shownBox = boxOf(shown);
            if (!shownBox.empty() || !b.empty()) {
                // An empty box still holds 1e300 as its minimum, so std::min picks the other one.
                // These corners are what placeUnitechnikOrigin later uses to keep hooks and bends
                // from falling below 0.
                r.lowX = std::min(shownBox.minX, b.minX) * 1000.0;
                r.lowY = std::min(shownBox.minY, b.minY) * 1000.0;
            }
            r.layerDigit = digit != digits.end() ? digit->second : '0';
            r.alongY = !alongX;
            const double firstX = shown.vertices.empty() ? 0.0 : shown.vertices.front().x;
            const double firstY = shown.vertices.empty() ? 0.0 : shown.vertices.front().y;
            if (alongX) {
                // For a bar along X whose base line spans 0.025 to 2.975 at Y 0.100, the start is
                // 25 and 100 and the length 2950. The branch for Y does the same with the axes
                // exchanged.
                r.startX = (b.empty() ? 0.0 : b.minX) * 1000.0;
                r.length = unitechnikMillimetres(b.empty() ? 0.0 : b.maxX - b.minX);
                r.startY = firstY * 1000.0;
            } else {
                r.startY = (b.empty() ? 0.0 : b.minY) * 1000.0;
                r.length = unitechnikMillimetres(b.empty() ? 0.0 : b.maxY - b.minY);
                r.startX = firstX * 1000.0;
            }
            // With the level flag the two directions are laid against a common middle plane, each
            // by its own radius: a middle of 0.025 and a radius of 0.004 give 21 mm along X and 29
            // mm along Y. Without it the bar's own offset is written.
            r.height = layers.levelFlag
                           ? unitechnikMillimetres(std::fabs(midLevel + (alongX ? -radius : radius)))
                           : unitechnikMillimetres(std::fabs(double(bar->offset.y)));
            bool bent = false;
            const std::vector<BendSegment> legs = bendSegmentsOf(shown, alongX ? 1 : 3, false, bent);
            if (bent) {
                // The plant's bending machines take bends after the first leg and before the last
                // one only.
                bool writable = true;
                // A bend at index k lies between legs k and k + 1, so 0 is the first and size - 2
                // the last permitted. Three legs with two bends pass; four legs with three bends
                // fail at k = 1, and the whole bar is left out and counted for the message.
                for (size_t k = 0; k < legs.size(); ++k)
                    if (std::fabs(legs[k].angle) * kDegrees > 1.0 && k != 0 && k + 2 != legs.size())
                        writable = false;
                if (!writable) {
                    ++dropped;
                    continue;
                }
                r.bent = true;
                for (const BendSegment& leg : legs)
                    r.legs.push_back({unitechnikMillimetres(double(leg.direction.length())), leg.angle * kDegrees});
            }
            group.records.push_back(std::move(r));
        }
        if (!group.records.empty())
            s.barGroups.push_back(std::move(group));
    }
    if (dropped > 0)
        report.add(2, "构件 " + name + " 有 " + std::to_string(dropped) +
                          " 根弯折钢筋的弯折不在首段或末段之前，无法以 Unitechnik 格式描述，未写入");

    // BRGIRDER: the truss bars grouped by type designation and height, one record per chord run.
    {
        // A list searched by key, in place of a map, keeps the groups in the order in which their
        // first girder appears in the panel. The line feed in the key separates the name from the
        // height, so the two cannot run together.
        std::vector<std::pair<std::string, std::vector<std::shared_ptr<walkingReinforcement>>>> types;
        for (const auto& truss : trusses) {
            if (!truss->bars[0])
                continue;
            const int64_t h = unitechnikMillimetres(lookupWalkingHeight(truss->typeIndex, nullptr, false));
            const std::string key = truss->getSpecificationName() + "\n" + std::to_string(h);
            auto it = std::find_if(types.begin(), types.end(), [&](const auto& t) { return t.first == key; });
            if (it == types.end())
                types.push_back({key, {truss}});
            else
                it->second.push_back(truss);
        }
        for (const auto& [key, girders] : types) {
            const walkingReinforcement& first = *girders.front();
            UnitechnikGirderGroup g;
            g.height = unitechnikMillimetres(lookupWalkingHeight(first.typeIndex, nullptr, false));
            SingleLine chord, chordBase;
            if (copyBarLines(*first.bars[0], 0, chord, chordBase))
                g.length = unitechnikMillimetres(lineLength(chord));
            // The lookup cannot fail: the grouped girders come from the truss list, and each entry
            // there was given its weight in the same step.
            g.weight = trussWeights.at(&first);
            g.chordDiameter = unitechnikMillimetres(2.0 * double(first.bars[0]->radius));
            for (const auto& girder : girders) {
                const RebarData& top = *girder->bars[0];
                const size_t lines = barLineCount(top);
                for (size_t i = 0; i < lines; ++i) {
                    SingleLine line, lineBase;
                    if (!copyBarLines(top, int32_t(i), line, lineBase))
                        continue;
                    SingleLine mapped;
                    origin.transformLine(mapped, line, top.offset, frame);
                    const Vector3 start = line.vertices.empty()
                                              ? Vector3::ZERO
                                              : toExportFramePoint(origin, frame, line.vertices.front().position() + top.offset);
                    const Box2 b = boxOf(mapped);
                    UnitechnikGirderRecord r;
                    if (!b.empty()) {
                        r.lowX = b.minX * 1000.0;
                        r.lowY = b.minY * 1000.0;
                    }
                    // As for bars, the coordinate along the girder is the lower end of its box and
                    // the one across comes from the chord's first point, so the direction in which
                    // the chord was drawn does not matter.
                    if (mapped.vertices.size() < 2 || std::fabs(b.halfX()) > std::fabs(b.halfY())) {
                        r.startX = b.minX * 1000.0;
                        r.startY = double(start.y) * 1000.0;
                    } else {
                        r.startX = double(start.x) * 1000.0;
                        r.startY = b.minY * 1000.0;
                        r.alongY = true;
                    }
                    r.height = unitechnikMillimetres(std::fabs(double(girder->getPosition().y)));
                    g.records.push_back(r);
                }
            }
            if (!g.records.empty())
                s.girderGroups.push_back(std::move(g));
        }
    }
    document.sequences.push_back(std::move(s));
    // Has to come last, because the common shift depends on the low corners of all the outlines,
    // parts, bars and girders collected above.
    placeUnitechnikOrigin(document);
    return document;
}

int exportSlabPanelUnitechnik(subPlate& panel, const std::string& folder, std::shared_ptr<ExportDxfParm> options,
                              UnitechnikExportLog* log)
{
    // Without a log from the caller the messages gather in a local one and are printed here at the
    // end; with one they are left for the caller to print. A null options pointer is accepted and
    // gives direction code 0.
    UnitechnikExportLog own;
    UnitechnikExportLog& report = log ? *log : own;
    const UnitechnikDocument document = buildSlabPanelUnitechnik(panel, options.get(), report);
    const int result = writeUnitechnikElement(document, folder, makeQualifiedName(panel, false), report, &panel);
    if (!log)
        own.printAll();
    return result;
}

}  // namespace zel
