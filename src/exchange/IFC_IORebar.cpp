#include "exchange/IFC_IO.h"

#include <algorithm>
#include <cmath>
#include <ifcpp/IFC4/include/IfcAreaMeasure.h>
#include <ifcpp/IFC4/include/IfcBoolean.h>
#include <ifcpp/IFC4/include/IfcCartesianPoint.h>
#include <ifcpp/IFC4/include/IfcClosedShell.h>
#include <ifcpp/IFC4/include/IfcElementAssembly.h>
#include <ifcpp/IFC4/include/IfcElementAssemblyTypeEnum.h>
#include <ifcpp/IFC4/include/IfcFace.h>
#include <ifcpp/IFC4/include/IfcFacetedBrep.h>
#include <ifcpp/IFC4/include/IfcLabel.h>
#include <ifcpp/IFC4/include/IfcLocalPlacement.h>
#include <ifcpp/IFC4/include/IfcPositiveLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcProductDefinitionShape.h>
#include <ifcpp/IFC4/include/IfcReinforcingBar.h>
#include <ifcpp/IFC4/include/IfcReinforcingBarTypeEnum.h>
#include <ifcpp/IFC4/include/IfcShapeRepresentation.h>
#include <mutex>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "foundation/Utf8Text.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "geometry/SweepFrames.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"

namespace zel {

const char* const IFC_IO::ifcTrussTypeNames[16] = {"A_70", "A_80", "A_90",  "A_100", "A_110", "A_120",
                                                   "A_130", "A_140", "B_70",  "B_80", "B_90",  "B_100",
                                                   "B_110", "B_120", "B_130", "B_140"};

namespace {

// Guards the lazy build of the section circles (the export builds the one it uses before its
// tasks start; the estimate and direct calls may come later from any thread).
std::mutex sectionCircleLock;

constexpr int kSectionPoints[6] = {24, 20, 16, 12, 8, 6};

// One line to sweep: its points, whether it closes on itself, the section radius at each point.
struct RebarSweepLine {
    std::vector<VORN::Vector3> points;
    bool closed = false;
    std::vector<float> radii;
};

// Vertices and faces of the tubes swept along some lines, with the box of the vertices.
struct RebarSweep {
    std::vector<VORN::Vector3> vertices;
    std::vector<std::vector<int>> faces;
    VORN::Vector3 lo{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    VORN::Vector3 hi{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
};

// Lines of fewer than two points have no tube and are left out. An open line gets N quads per
// segment and a cap at each end; a closed line also joins its last ring to its first with quads
// and has no caps.
bool rebarLineSwept(const RebarSweepLine& line) { return line.points.size() >= 2; }

void sweepRebarLine(const RebarSweepLine& line, const std::vector<VORN::Vector3>& circle, RebarSweep& out)
{
    const size_t m = line.points.size();
    if (m < 2)
        return;
    const int n = int(circle.size());
    std::vector<VORN::Matrix3> frames;
    const auto [ok, folded] = computeSweepFrames(line.points, line.closed, frames, &line.radii);
    (void)folded;
    if (!ok || frames.size() != m) {
        frames.assign(m, VORN::Matrix3());
        for (size_t k = 0; k < m; ++k)
            frames[k] = VORN::Matrix3() * line.radii[k];
    }
    const int firstRing = int(out.vertices.size());
    // Each face with the direction it must face (away from the bar): caps along the path out
    // of its ends; sides away from the middle of their path segment (a zero direction until the
    // points are known). Which way a loop runs depends on the frames and the circle, so the
    // faces are turned once all points are known.
    struct Facing {
        size_t face;
        VORN::Vector3 direction, axis;
    };
    std::vector<Facing> facing;
    for (size_t k = 0; k < m; ++k) {
        const int e = int(out.vertices.size());
        if (!line.closed && (k == 0 || k == m - 1)) {
            std::vector<int> cap(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                cap[size_t(i)] = e + i;
            facing.push_back({out.faces.size(),
                              k == 0 ? line.points[0] - line.points[1] : line.points[m - 1] - line.points[m - 2],
                              VORN::Vector3::ZERO});
            out.faces.push_back(std::move(cap));
        }
        if (k > 0)
            for (int i = 0; i < n; ++i) {
                const int j = (i == 0 ? n : i) - 1;
                facing.push_back({out.faces.size(), VORN::Vector3::ZERO, (line.points[k - 1] + line.points[k]) * 0.5f});
                out.faces.push_back({e + j, e + i, e + i - n, e + j - n});
            }
        for (const VORN::Vector3& c : circle) {
            const VORN::Vector3 v = line.points[k] + frames[k] * c;
            out.vertices.push_back(v);
            out.lo.makeFloor(v);
            out.hi.makeCeil(v);
        }
    }
    if (line.closed) {
        const int last = int(out.vertices.size()) - n;
        for (int i = 0; i < n; ++i) {
            const int j = (i == 0 ? n : i) - 1;
            facing.push_back({out.faces.size(), VORN::Vector3::ZERO, (line.points[0] + line.points[m - 1]) * 0.5f});
            out.faces.push_back({firstRing + j, firstRing + i, last + i, last + j});
        }
    }
    for (const Facing& f : facing) {
        std::vector<int>& face = out.faces[f.face];
        VORN::Vector3 normal(0, 0, 0), centre(0, 0, 0);
        for (size_t i = 0; i < face.size(); ++i) {
            const VORN::Vector3& p = out.vertices[size_t(face[i])];
            const VORN::Vector3& q = out.vertices[size_t(face[(i + 1) % face.size()])];
            normal += VORN::Vector3((p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y));
            centre += p;
        }
        centre /= float(face.size());
        const VORN::Vector3 want = f.direction == VORN::Vector3::ZERO ? centre - f.axis : f.direction;
        if (normal.dotProduct(want) < 0)
            std::reverse(face.begin(), face.end());
    }
}

// The tube of one line of m points with a section of n points.
IfcSizeCounts countRebarSweepLine(int32_t m, bool closed, int32_t n)
{
    IfcSizeCounts counts;
    if (m < 2)
        return counts;
    counts.points = n * m;
    if (closed) {
        counts.faces = n * m;
        counts.loopPoints = 4 * n * m;
    } else {
        counts.faces = 2 + n * (m - 1);
        counts.loopPoints = 4 * n * (m - 1) + 2 * n;
    }
    return counts;
}

IfcSizeCounts countRebarSweep(const std::vector<RebarSweepLine>& lines, int n)
{
    IfcSizeCounts counts;
    for (const RebarSweepLine& line : lines)
        counts += countRebarSweepLine(int32_t(line.points.size()), line.closed, n);
    return counts;
}

// The lines of a bar at the arc level, every point with the bar's radius. Arc caches are built
// when stale (the export builds them on the application thread before its tasks start).
std::vector<RebarSweepLine> rebarSweepLines(RebarData& bar, int arcLevel)
{
    std::vector<RebarSweepLine> out;
    const int segments = SingleLine::kLevelSegments[std::clamp(arcLevel, 0, SingleLine::kCacheLevels - 1)];
    MultiLine& shape = bar.shapeCaches();
    out.reserve(shape.lines.size());
    for (SingleLine& line : shape.lines) {
        line.buildArcCaches();
        RebarSweepLine sweep;
        sweep.points = line.getTessellatedPoints(segments);
        sweep.closed = line.closed;
        sweep.radii.assign(sweep.points.size(), bar.radiusValue());
        out.push_back(std::move(sweep));
    }
    return out;
}

// The head's profile lines as they stand, each vertex with the radius its arc-value slot holds.
std::vector<RebarSweepLine> anchorHeadSweepLines(AnchorPlate& plate)
{
    std::vector<RebarSweepLine> out;
    const MultiLine* shape = plate.getShapeRecord();
    if (!shape)
        return out;
    for (const SingleLine& line : shape->lines) {
        RebarSweepLine sweep;
        sweep.closed = line.closed;
        for (const SingleLine::Vertex& v : line.vertices) {
            sweep.points.push_back(v.position());
            sweep.radii.push_back(v.arcValue);
        }
        out.push_back(std::move(sweep));
    }
    return out;
}

bool isBentRebar(const RebarData& bar)
{
    return bar.kindFlag == RebarKind::Bend || bar.kindFlag == RebarKind::BendStructural;
}

bool liveAnchorPlate(const std::shared_ptr<AnchorPlate>& plate) { return plate && !plate->removed; }

}  // namespace

const std::vector<VORN::Vector3>& IFC_IO::sectionCircle()
{
    const int level = std::clamp(sectionLevel, 0, 5);
    std::lock_guard<std::mutex> lock(sectionCircleLock);
    std::vector<VORN::Vector3>& circle = unitCircles[size_t(level)];
    if (circle.empty()) {
        const int n = kSectionPoints[level];
        const float step = float(2.0 * M_PI) / float(n);
        circle.reserve(size_t(n));
        circle.emplace_back(1.0f, 0.0f, 0.0f);
        float theta = 0.0f;
        for (int i = 1; i < n; ++i) {
            theta += step;
            circle.emplace_back(std::cos(theta), std::sin(theta), 0.0f);
        }
    }
    return circle;
}

namespace {

std::shared_ptr<IfcProductDefinitionShape> rebarSweepShape(IFC_IO& io, const std::vector<RebarSweepLine>& lines,
                                                           float boxMargin)
{
    bool any = false;
    for (const RebarSweepLine& line : lines)
        any = any || rebarLineSwept(line);
    if (!any)
        return nullptr;
    const std::vector<VORN::Vector3>& circle = io.sectionCircle();
    RebarSweep sweep;
    const IfcSizeCounts expected = countRebarSweep(lines, int(circle.size()));
    sweep.vertices.reserve(size_t(expected.points));
    sweep.faces.reserve(size_t(expected.faces));
    for (const RebarSweepLine& line : lines)
        sweepRebarLine(line, circle, sweep);

    auto shape = std::make_shared<IfcProductDefinitionShape>();
    io.addEntity(shape);
    auto body = std::make_shared<IfcShapeRepresentation>();
    body->m_RepresentationIdentifier = std::make_shared<IfcLabel>(L"Body");
    body->m_RepresentationType = std::make_shared<IfcLabel>(L"BRep");
    io.addEntity(body);
    shape->m_Representations.push_back(body);
    auto brep = std::make_shared<IfcFacetedBrep>();
    io.addEntity(brep);
    body->m_Items.push_back(brep);
    auto shell = std::make_shared<IfcClosedShell>();
    io.addEntity(shell);
    brep->m_Outer = shell;
    const IfcPointList points = io.createCartesianPoints(sweep.vertices);
    shell->m_CfsFaces.reserve(sweep.faces.size());
    // The faces of the tube share one sense flag (written in each bound's line as .T.).
    const auto forward = std::make_shared<IfcBoolean>(true);
    for (const std::vector<int>& face : sweep.faces)
        shell->m_CfsFaces.push_back(io.createFace(points, face, forward));

    VORN::Aabb box;
    const VORN::Vector3 centre = (sweep.lo + sweep.hi) * 0.5f;
    const VORN::Vector3 half = (sweep.hi - sweep.lo) * 0.5f + VORN::Vector3(boxMargin, boxMargin, boxMargin);
    box.setExtents(centre - half, centre + half);
    // A box needs an extent in every direction.
    if (half.x > 0 && half.y > 0 && half.z > 0)
        shape->m_Representations.push_back(io.createBoundingBoxRepresentation(box));
    return shape;
}

// Positive measures only: a zero or negative one stays unset (the attributes are optional).
std::shared_ptr<IfcPositiveLengthMeasure> positiveLength(float value)
{
    return value > 0.0f ? std::make_shared<IfcPositiveLengthMeasure>(double(value)) : nullptr;
}

std::shared_ptr<IfcReinforcingBarTypeEnum> rebarType(IfcReinforcingBarTypeEnum::IfcReinforcingBarTypeEnumEnum value)
{
    return std::make_shared<IfcReinforcingBarTypeEnum>(value);
}

std::shared_ptr<IfcElementAssembly> reinforcementUnit()
{
    auto unit = std::make_shared<IfcElementAssembly>();
    unit->m_PredefinedType = std::make_shared<IfcElementAssemblyTypeEnum>(IfcElementAssemblyTypeEnum::ENUM_REINFORCEMENT_UNIT);
    return unit;
}

}  // namespace

std::shared_ptr<IfcProductDefinitionShape> IFC_IO::makeRebarShape(RebarData* bar)
{
    if (!bar)
        return nullptr;
    return rebarSweepShape(*this, rebarSweepLines(*bar, arcLevel), bar->radiusValue());
}

std::shared_ptr<IfcProductDefinitionShape> IFC_IO::makeAnchorHeadShape(AnchorPlate* plate)
{
    if (!plate)
        return nullptr;
    return rebarSweepShape(*this, anchorHeadSweepLines(*plate),
                           AnchorPlate::dimension12For(plate->barRadius, plate->type, plate->name));
}

std::shared_ptr<IfcReinforcingBar> IFC_IO::exportRebar(RebarData* bar, const std::u16string& name,
                                                       const std::shared_ptr<IfcObjectDefinition>& parent,
                                                       const std::shared_ptr<IfcLocalPlacement>& placement)
{
    auto entity = std::make_shared<IfcReinforcingBar>();
    addEntity(entity);
    createAggregation(parent, entity);
    entity->m_ObjectPlacement =
        createLocalPlacement(bar->offset, VORN::Vector3(1, 0, 0), VORN::Vector3(0, 0, 1), placement);
    entity->m_PredefinedType = rebarType(IfcReinforcingBarTypeEnum::ENUM_EDGE);
    entity->m_Name = std::make_shared<IfcLabel>(toIfcText(name));
    const float r = bar->radiusValue();
    entity->m_NominalDiameter = positiveLength(2.0f * r);
    const float area = r * r * float(M_PI);
    if (area > 0.0f)
        entity->m_CrossSectionArea = std::make_shared<IfcAreaMeasure>(double(area));
    float length = 0.0f;
    for (SingleLine& line : bar->shapeCaches().lines)
        length += line.getLength();
    entity->m_BarLength = positiveLength(length);
    entity->m_Representation = makeRebarShape(bar);
    return entity;
}

void IFC_IO::exportAnchorHead(AnchorPlate* plate, const std::u16string& name,
                              const std::shared_ptr<IfcObjectDefinition>& parent,
                              const std::shared_ptr<IfcLocalPlacement>& placement)
{
    auto entity = std::make_shared<IfcReinforcingBar>();
    addEntity(entity);
    createAggregation(parent, entity);
    const VORN::Quaternion& q = plate->orientation;
    entity->m_ObjectPlacement =
        createLocalPlacement(plate->position, q * VORN::Vector3(1, 0, 0), q * VORN::Vector3(0, 0, 1), placement);
    entity->m_PredefinedType = rebarType(IfcReinforcingBarTypeEnum::ENUM_ANCHORING);
    entity->m_Name = std::make_shared<IfcLabel>(toIfcText(name));
    entity->m_NominalDiameter = positiveLength(2.0f * plate->barRadius);
    const float d = AnchorPlate::dimension12For(plate->barRadius, plate->type, plate->name);
    const float area = d * d * float(M_PI);
    if (area > 0.0f)
        entity->m_CrossSectionArea = std::make_shared<IfcAreaMeasure>(double(area));
    entity->m_BarLength = positiveLength(plate->getLength());
    entity->m_Representation = makeAnchorHeadShape(plate);
}

void IFC_IO::exportRebarBatch(RebarBatch* group, const std::u16string& text,
                              const std::shared_ptr<IfcObjectDefinition>& parent,
                              const std::shared_ptr<IfcLocalPlacement>& placement)
{
    if (!group)
        return;
    const std::vector<std::shared_ptr<RebarData>> bars = group->copyRebarList(true);
    const std::vector<std::shared_ptr<walkingReinforcement>> trusses = group->copyWalkingList();
    if (bars.empty() && trusses.empty())
        return;
    const VORN::Quaternion q = group->getOrientation();
    auto groupPlacement = createLocalPlacement(group->getPosition(), q * VORN::Vector3(1, 0, 0),
                                               q * VORN::Vector3(0, 0, 1), placement);
    std::shared_ptr<IfcObjectDefinition> owner = parent;
    // A group and a truss hold bars but are none: they are assemblies of bars, so that a bar
    // schedule counts only the bars themselves.
    if (bars.size() > 1 || trusses.size() > 1) {
        auto entity = reinforcementUnit();
        addEntity(entity);
        createAggregation(parent, entity);
        entity->m_ObjectPlacement = groupPlacement;
        entity->m_Name = std::make_shared<IfcLabel>(toIfcText(text + u"-组"));
        owner = entity;
    }
    int32_t n = 1;
    const auto numbered = [&text](int32_t k) { return text + u"-" + fromUtf8(std::to_string(k)); };
    for (const auto& bar : bars)
        if (bar && !isBentRebar(*bar))
            exportRebar(bar.get(), numbered(n++), owner, groupPlacement);
    std::shared_ptr<IfcLocalPlacement> anchorPlacement;
    for (const auto& bar : bars) {
        if (!bar || !isBentRebar(*bar))
            continue;
        auto entity = exportRebar(bar.get(), numbered(n++), owner, groupPlacement);
        entity->m_PredefinedType = rebarType(IfcReinforcingBarTypeEnum::ENUM_MAIN);
        const std::pair<const std::shared_ptr<AnchorPlate>*, const char16_t*> heads[] = {
            {&bar->startPlate, u"锚固头1"}, {&bar->endPlate, u"锚固头2"}};
        for (const auto& [plate, name] : heads) {
            if (!liveAnchorPlate(*plate))
                continue;
            if (!anchorPlacement) {
                const BaseObject* plateOwner = (*plate)->owner ? (*plate)->owner : group;
                const VORN::Quaternion po = plateOwner->getOrientation();
                anchorPlacement = createLocalPlacement(plateOwner->getPosition(), po * VORN::Vector3(1, 0, 0),
                                                       po * VORN::Vector3(0, 0, 1), placement);
            }
            exportAnchorHead(plate->get(), name, entity, anchorPlacement);
        }
    }
    static const char16_t* const memberNames[5] = {u"-上部筋", u"-腹筋1", u"-下部筋1", u"-腹筋2", u"-下部筋2"};
    for (const auto& truss : trusses) {
        if (!truss)
            continue;
        auto entity = reinforcementUnit();
        addEntity(entity);
        createAggregation(owner, entity);
        entity->m_ObjectPlacement = groupPlacement;
        const int32_t type = truss->typeIndex;
        const std::string typeName =
            type >= 0 && type < 16 ? std::string(ifcTrussTypeNames[type]) : truss->getSpecificationName();
        entity->m_Name = std::make_shared<IfcLabel>(toIfcText(text + u"-" + fromUtf8(typeName) + u"-" +
                                                              fromUtf8(std::to_string(n++))));
        for (size_t k = 0; k < truss->bars.size(); ++k) {
            RebarData* member = truss->bars[k].get();
            if (!member)
                continue;
            auto bar = exportRebar(member, memberNames[k], entity, groupPlacement);
            bar->m_PredefinedType = rebarType(IfcReinforcingBarTypeEnum::ENUM_MAIN);
        }
    }
}

// ---- counts -------------------------------------------------------------------------------------

namespace {

// Adds the tubes of a bar's lines: each line's point count at the arc level, without
// tessellating it. Arc caches are built when stale, as the writers would build them. The sums
// are added in place: a small struct handed back by value is written in halves and read back
// whole, which stalls the loop over the bars on every bar.
void addRebarLines(IfcSizeCounts& counts, RebarData& bar, int segments, int32_t n)
{
    for (SingleLine& line : bar.shapeCaches().lines) {
        if (line.cacheStale.load(std::memory_order_acquire))
            line.buildArcCaches();
        counts += countRebarSweepLine(line.getTessellatedPointCount(segments), line.closed, n);
    }
}

// Each bar's count is a chain of dependent reads far apart in memory (the bar, its line, the
// line's vertices and cache block, the level's entry sizes). Bars are taken in runs: each link
// of the chain is asked for across the whole run before the next link is read, so a run's reads
// overlap instead of following one another bar by bar. barAt(k) gives bar k of the run (or
// null); with liveOnly, a removed bar's lines are left alone, as its count leaves them.
constexpr size_t kCountRun = 16;

template <class BarAt>
void prefetchCountRun(size_t first, size_t last, int level, bool liveOnly, BarAt&& barAt)
{
    for (size_t k = first; k < last; ++k)
        if (const RebarData* bar = barAt(k)) {
            __builtin_prefetch(bar);
            __builtin_prefetch(&bar->shapeView().lines);
        }
    auto counted = [&](size_t k) -> const RebarData* {
        const RebarData* bar = barAt(k);
        return bar && !(liveOnly && bar->isRemoved()) ? bar : nullptr;
    };
    for (size_t k = first; k < last; ++k)
        if (const RebarData* bar = counted(k))
            for (const SingleLine& line : bar->shapeView().lines) {
                __builtin_prefetch(&line);
                __builtin_prefetch(reinterpret_cast<const char*>(&line) + 64);
            }
    for (int stage = 0; stage < 2; ++stage)
        for (size_t k = first; k < last; ++k)
            if (const RebarData* bar = counted(k))
                for (const SingleLine& line : bar->shapeView().lines)
                    line.prefetchPointCount(level, stage);
}

}  // namespace

IfcSizeCounts IFC_IO::countRebar(RebarData* bar)
{
    if (!bar)
        return {};
    const int segments = SingleLine::kLevelSegments[std::clamp(arcLevel, 0, SingleLine::kCacheLevels - 1)];
    IfcSizeCounts counts;
    addRebarLines(counts, *bar, segments, kSectionPoints[std::clamp(sectionLevel, 0, 5)]);
    return counts;
}

IfcSizeCounts IFC_IO::countAnchorHead(AnchorPlate* plate)
{
    if (!plate)
        return {};
    const MultiLine* shape = plate->getShapeRecord();
    if (!shape)
        return {};
    // The head's profile lines are swept vertex by vertex.
    const int32_t n = kSectionPoints[std::clamp(sectionLevel, 0, 5)];
    IfcSizeCounts counts;
    for (const SingleLine& line : shape->lines)
        counts += countRebarSweepLine(int32_t(line.vertices.size()), line.closed, n);
    return counts;
}

IfcSizeCounts IFC_IO::countRebarBatch(RebarBatch* group)
{
    IfcSizeCounts counts;
    if (!group)
        return counts;
    const int segments = SingleLine::kLevelSegments[std::clamp(arcLevel, 0, SingleLine::kCacheLevels - 1)];
    const int32_t n = kSectionPoints[std::clamp(sectionLevel, 0, 5)];
    // The bars' lines, the list of bars and trusses and which bars have end plates change only
    // with the group's count: read before the bars are, a count found the same means the same
    // bar sum and plate and truss lists as the run that kept them. The heads and truss members
    // are counted again from those lists (a plate's or truss's own fields have no count).
    const uint64_t changeCount = group->changeCount();
    KeptGroupCount& kept = keptGroupCounts[group];
    if (kept.changeCount != changeCount || kept.segments != segments || kept.sectionPoints != n) {
        kept = KeptGroupCount{};
        const int level = SingleLine::cacheLevelFor(segments);
        // The listed bars (removed ones left out, as copyRebarList leaves them) are counted in
        // place under the group's lock rather than through a copy of the list: counting a bar's
        // lines reads them and their caches only. Heads are counted after the lock is let go (a
        // head's shape may come from the catalogues), and trusses, which bring their geometry up
        // to date first under their own lock, from a copy of the list taken under the same hold
        // of the group's lock as the bars.
        std::lock_guard lock(group->mutex);
        for (const auto& truss : group->walkingRebars)
            if (truss)
                kept.trusses.push_back(truss);
        const auto& bars = group->rebars;
        for (size_t first = 0; first < bars.size(); first += kCountRun) {
            const size_t last = std::min(bars.size(), first + kCountRun);
            prefetchCountRun(first, last, level, true, [&](size_t k) { return bars[k].get(); });
            for (size_t k = first; k < last; ++k) {
                const auto& bar = bars[k];
                if (!bar || bar->isRemoved())
                    continue;
                addRebarLines(kept.bars, *bar, segments, n);
                if (bar->kindFlag != RebarKind::BendStructural)
                    for (const auto* plate : {&bar->startPlate, &bar->endPlate})
                        if (*plate)
                            kept.plates.push_back(*plate);
            }
        }
        kept.trussCounts.resize(kept.trusses.size());
        kept.changeCount = changeCount;
        kept.segments = segments;
        kept.sectionPoints = n;
    }
    counts = kept.bars;
    // A plate or truss gone since was taken off the group, which raised its count: it counts
    // nothing now, and the next run counts the group again.
    bool gone = false;
    for (const auto& held : kept.plates) {
        const std::shared_ptr<AnchorPlate> plate = held.lock();
        gone |= !plate;
        if (liveAnchorPlate(plate))
            counts += countAnchorHead(plate.get());
    }
    const int level = SingleLine::cacheLevelFor(segments);
    for (size_t t = 0; t < kept.trusses.size(); ++t) {
        const std::shared_ptr<walkingReinforcement> truss = kept.trusses[t].lock();
        gone |= !truss;
        if (!truss || truss->removed)
            continue;
        truss->updateGeometry();
        const auto& members = truss->bars;
        KeptTrussCount& memberCounts = kept.trussCounts[t];
        bool same = memberCounts.members.size() == members.size();
        for (size_t k = 0; same && k < members.size(); ++k)
            same = memberCounts.members[k] == members[k].get() &&
                   (!members[k] || memberCounts.changeCounts[k] == members[k]->changeCount());
        if (!same) {
            memberCounts.members.clear();
            memberCounts.changeCounts.clear();
            for (const auto& member : members) {
                memberCounts.members.push_back(member.get());
                memberCounts.changeCounts.push_back(member ? member->changeCount() : 0);
            }
            memberCounts.sum = {};
            prefetchCountRun(0, members.size(), level, false, [&](size_t k) { return members[k].get(); });
            for (const auto& member : members)
                if (member)
                    addRebarLines(memberCounts.sum, *member, segments, n);
        }
        counts += memberCounts.sum;
    }
    if (gone)
        kept.changeCount = 0;
    return counts;
}

// ---- preparation on the application thread -------------------------------------------------------

void IFC_IO::prepareBarGroup(RebarBatch* group)
{
    if (!group)
        return;
    const auto buildLines = [](RebarData& bar) {
        for (SingleLine& line : bar.shapeCaches().lines)
            line.buildArcCaches();
    };
    for (const auto& bar : group->copyRebarList(true)) {
        if (!bar)
            continue;
        buildLines(*bar);
        for (const auto* plate : {&bar->startPlate, &bar->endPlate})
            if (liveAnchorPlate(*plate))
                (*plate)->getShapeRecord();
    }
    for (const auto& truss : group->copyWalkingList()) {
        if (!truss)
            continue;
        truss->updateGeometry();
        for (const auto& member : truss->bars)
            if (member)
                buildLines(*member);
    }
}

void IFC_IO::prepareBars(FloorLayer& floor)
{
    sectionCircle();
    for (Beam2* beam : floor.childrenOfType<Beam2>())
        for (BeamBarSlot slot : {BeamBarSlot::BottomBars, BeamBarSlot::SideBars, BeamBarSlot::ShroudWires,
                                 BeamBarSlot::Hoops, BeamBarSlot::ErectionBars, BeamBarSlot::LiftingRings})
            prepareBarGroup(beam->barSlot(slot));
    for (Column2* column : floor.childrenOfType<Column2>())
        for (ColumnBarSlot slot : {ColumnBarSlot::VerticalCornerBars, ColumnBarSlot::VerticalBSideBars,
                                   ColumnBarSlot::VerticalHSideBars, ColumnBarSlot::Hoops, ColumnBarSlot::AddedHoops,
                                   ColumnBarSlot::LiftingRings})
            prepareBarGroup(column->barSlot(slot));
    for (Plate* slab : floor.childrenOfType<Plate>())
        for (subPlate* panel : slab->childrenOfType<subPlate>())
            for (RebarBatch* group : {panel->rxBars, panel->rzBars, panel->cxBars, panel->czBars, panel->ccBars,
                                      panel->regionBars, panel->trusses, panel->edgeStiffenerBars,
                                      panel->liftPointBars, panel->liftingBars})
                prepareBarGroup(group);
    for (Wall_prefab3D* wall : floor.childrenOfType<Wall_prefab3D>())
        for (subwall_base* part : wall->barCarrierParts()) {
            std::vector<RebarBatch*> groups;
            if (part)
                part->collectRebarBatches(groups);
            for (RebarBatch* group : groups)
                prepareBarGroup(group);
        }
    for (Stair* stair : floor.childrenListOf<Stair>())
        for (subStairStair* flight : stair->collectFlights(false))
            for (int slot = 0; slot < subStairStair::kGroupCount; ++slot)
                prepareBarGroup(flight->group(slot));
}

}  // namespace zel
