// The Unitechnik file of one prefabricated wall: one element sequence, or two for a sandwich wall
// (main part and outer leaf) and for a cavity wall (two shells), in the wall's own elevation
// frame (X along the wall, Y up, Z across).
#include <algorithm>
#include <cmath>
#include <map>

#include "catalogue/PropertyLookups.h"
#include "catalogue/WallBuildInProperty.h"
#include "exchange/UnitechnikRead.h"
#include "exchange/UnitechnikWriters.h"
#include "floor/ObjectNames.h"
#include "foundation/NumberHelpers.h"
#include "foundation/RebarGrades.h"
#include "geometry/MoveableMesh.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"

namespace zel {

namespace unitechnik_wall_detail {

using VORN::Vector3;

constexpr double kWallDegrees = 180.0 / 3.14159265358979323846;

// One bar record of the wall: its statistics kind (bar class code), bar and line, and the map
// from its group's frame to the wall's.
struct WallBarRecord {
    int32_t kind = 0;
    std::shared_ptr<RebarData> bar;
    int32_t line = 0;
    int pass = 0;  // -1: written in no pass
    VORN::Matrix4 toWall = VORN::Matrix4::IDENTITY;
};

// The map from an object's frame to the wall's: its own node and those of its owners below the
// wall. A part's bars lie in the part's frame, placed along the wall by the part's node: without
// it the bars of every segment would start at the same places.
VORN::Matrix4 frameToWall(const BaseObject& object, const Wall_prefab3D& wall)
{
    VORN::Matrix4 m = object.getLocalMatrix();
    std::shared_ptr<BaseObject> owner = object.getOwner().lock();
    for (int depth = 0; owner && owner.get() != &wall && depth < 8; ++depth) {
        m = owner->getLocalMatrix() * m;
        owner = owner->getOwner().lock();
    }
    return m;
}

struct WallBarEntry {
    int32_t kind = 0;
    std::shared_ptr<RebarData> head;
    std::vector<WallBarRecord> records;
};

// The wall's bar entries as its statistics step groups them (identical lines of the bar groups
// of its parts and its own groups, by class code), built here without writing into the bars.
std::vector<WallBarEntry> wallBarEntries(const Wall_prefab3D& wall)
{
    const std::vector<subwall_base*> carriers = wall.barCarrierParts();
    Wall_prefab3D::RebarBatchClasses classes = wall.classifyRebarBatches(carriers);
    const auto addOwn = [&](RebarBatch* group, int32_t code) {
        if (group)
            if (auto shared = std::dynamic_pointer_cast<RebarBatch>(group->weak_from_this().lock()))
                classes[code].push_back(std::move(shared));
    };
    addOwn(wall.barGroupCH, 36);
    addOwn(wall.barGroupCV, 37);
    addOwn(wall.barGroupCS, 38);
    addOwn(wall.barGroupE, 20);
    addOwn(wall.barGroupF, 18);
    std::vector<std::shared_ptr<RebarData>> bars;
    std::vector<int32_t> codes;
    std::vector<VORN::Matrix4> frames;
    for (const auto& [code, groups] : classes)
        for (const auto& group : groups) {
            const VORN::Matrix4 toWall = frameToWall(*group, wall);
            for (auto& bar : group->copyRebarList(true)) {
                bars.push_back(std::move(bar));
                codes.push_back(code);
                frames.push_back(toWall);
            }
        }
    std::vector<WallBarEntry> entries;
    for (const auto& group : collectRebarLineIndexGroups(bars, nullptr, false, 0)) {
        if (group.empty())
            continue;
        WallBarEntry entry;
        entry.kind = codes[size_t(group.front().first)];
        entry.head = bars[size_t(group.front().first)];
        for (const auto& [index, line] : group)
            entry.records.push_back({entry.kind, bars[size_t(index)], line, 0, frames[size_t(index)]});
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool outerLeafKind(int32_t kind) { return kind == 33 || kind == 34 || kind == 35; }

// The largest depth of the merged body from the main part's centre plane, when the body reaches
// clearly to both sides of it.
std::optional<double> referenceFaceDepth(const Wall_prefab3D& wall, double centreZ)
{
    const subwall_allMerged* merged = wall.mergedPart;
    if (!merged || !merged->bodyMesh || !merged->bodyMesh->positions)
        return std::nullopt;
    const VORN::Matrix4 at = merged->getLocalMatrix();
    double lo = 1e300, hi = -1e300;
    for (const Vector3& p : *merged->bodyMesh->positions) {
        const double z = double((at * p).z) - centreZ;
        lo = std::min(lo, z);
        hi = std::max(hi, z);
    }
    if (lo > hi || !(hi > lo + 0.001) || std::fabs(lo) <= 0.001 || std::fabs(hi) <= 0.001)
        return std::nullopt;
    return hi;
}

std::vector<UnitechnikPoint> rectangle(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

}  // namespace unitechnik_wall_detail

using namespace unitechnik_wall_detail;

VORN::Vector3 snapWallBendAxis(int32_t code, const VORN::Vector3& axis)
{
    const float ax = std::fabs(axis.x), ay = std::fabs(axis.y), az = std::fabs(axis.z);
    if (ax >= ay && ax >= az)
        return code == 3 ? Vector3(1, 0, 0) : Vector3(-1, 0, 0);
    // Y and Z as the slab panels snap them: one sign within a wall is all that matters.
    return snapBendAxis(code, axis);
}

UnitechnikDocument buildWallUnitechnik(const Wall_prefab3D& wall, UnitechnikExportLog& report,
                                       const std::string& exportName)
{
    UnitechnikDocument document;
    document.date = unitechnikDateToday();
    document.company = unitechnikWide(unitechnikCompanyName());
    if (!wall.mainSetting)
        return document;
    const subwall_mainSetting& m = *wall.mainSetting;
    const std::string name =
        exportName.empty() ? makeQualifiedName(const_cast<Wall_prefab3D&>(wall), false) : exportName;
    const Vector3 P = wall.precastSize(), U = wall.outerLeafSize(), I = wall.insulationSize();
    const Vector3 leafOffset = wall.outerLeafOffset();
    const bool outer = m.haveOutsideComponent != 0;
    const bool cavity = m.wallPrefabType == 1;
    const double T = wall.thickness(), S = m.outsidePanelThickness;
    const int passes = outer || cavity ? 2 : 1;
    // One element frame for the outlines, openings, embedded parts, bars and girders of every
    // element of the file: the wall's elevation moved by (o, dy). A wall with an outer leaf is
    // framed by the outer leaf, whose lower left corner becomes (0, 0) and holds the main part at
    // its place beside and above it; any other wall by its precast part, which stands on the
    // bottom joint. Mapped into the wall's elevation through their parts, bars and girders move
    // with the outlines.
    const double o = outer ? -double(leafOffset.x) : 0.0;
    const double dy = outer ? -double(leafOffset.y) : -double(wall.precastOffset().y);
    const std::array<float, 3> volumes = wall.volumes();

    // Bar records and their passes.
    std::vector<WallBarEntry> entries = wallBarEntries(wall);
    for (WallBarEntry& entry : entries)
        for (WallBarRecord& r : entry.records) {
            if (outer)
                r.pass = outerLeafKind(r.kind) ? 1 : 0;
            else if (cavity) {
                if (outerLeafKind(r.kind)) {
                    r.pass = -1;
                    continue;
                }
                SingleLine displayed, base;
                double depth = (r.toWall * r.bar->offset).z;
                if (copyBarLines(*r.bar, r.line, displayed, base) && !displayed.vertices.empty()) {
                    double lo = 1e300, hi = -1e300;
                    for (const auto& v : displayed.vertices) {
                        const double z = (r.toWall * (v.position() + r.bar->offset)).z;
                        lo = std::min(lo, z);
                        hi = std::max(hi, z);
                    }
                    depth = (lo + hi) / 2;
                }
                r.pass = depth < 0 ? 1 : 0;
            }
        }
    const double centreZ = 0.0;  // the main part's box runs from -T/2 to T/2
    const std::optional<double> t = passes == 2 ? referenceFaceDepth(wall, centreZ) : std::nullopt;
    // Heights are taken from the face that lies on the pallet: the merged body's deepest face when
    // it reaches to both sides of the centre plane, else the main part's face at +T/2. Measured
    // from the centre plane instead, the bars of both faces of the wall would fold onto one height.
    // The second shell of a cavity wall lies on its own pallet with its outer face, the other side.
    const double palletFace = t ? *t : T / 2;
    const auto heightOf = [&](double z, int pass) {
        return unitechnikMillimetres(std::fabs(cavity && !outer && pass == 1 ? z + palletFace : palletFace - z));
    };

    const int32_t steelGrade = m.rebar_Intensity;
    if (steelGrade < 0 || steelGrade > 3)
        report.add(3, "构件 " + name + " 的钢筋等级无效，Unitechnik 文件中钢筋等级留空");
    const std::u16string grade = unitechnikWide(concreteGradeName(m.concrete_Intensity));
    if (grade.empty())
        report.add(3, "构件 " + name + " 的混凝土强度等级无效，Unitechnik 文件中留空");
    const double totalThickness = double(U.z) + T + double(I.z);
    double second = 0;
    if (cavity)
        second = outer ? totalThickness - U.z - S : totalThickness - 2 * S;
    else if (outer)
        second = totalThickness - U.z - T;

    ExportFrame frame;
    frame.planView = false;
    ExportFrameOrigin origin;

    for (int p = 0; p < passes; ++p) {
        const bool leafPass = outer && p == 1;
        UnitechnikSequence s;
        s.shellCode = passes == 1 ? u"09" : (p == 0 ? u"01" : u"02");
        s.angleRule = UnitechnikAngleRule::Truncate;
        UnitechnikSlabDate& d = s.slab;
        d.name = unitechnikWide(name);
        d.project = unitechnikWide(unitechnikProjectName());
        const double X = leafPass ? U.x : P.x, Y = leafPass ? U.y : P.y;
        double V = leafPass ? volumes[1] : volumes[0];
        if (!leafPass && cavity && T > 0)
            V = V / T * S;
        d.area = roundToDecimals(float(X * Y), 3);
        // 2.4 t/m3 for the weight beside the density 2.500 of the element line, as the plants
        // have always been sent.
        d.weight = V * 2.4 * 1000.0;
        d.thickness = unitechnikMillimetres(totalThickness);
        d.secondThickness = unitechnikMillimetres(second);
        d.layerThickness = unitechnikMillimetres(leafPass ? double(U.z) : (cavity ? S : T));
        d.grade = grade;
        d.volume = V;
        d.wall = true;
        d.sizeX = unitechnikMillimetres(X);
        d.sizeY = unitechnikMillimetres(Y);

        if (outer && p == 0) {
            const Vector3 at = wall.precastOffset();
            const double x0 = double(at.x) + o, y0 = double(at.y) + dy;
            s.contour = rectangle(x0, y0, x0 + P.x, y0 + P.y);
        } else {
            s.contour = rectangle(0, 0, leafPass ? U.x : P.x, leafPass ? U.y : P.y);
        }

        for (const auto& segment : wall.segments) {
            const SegmentOpening* opening = segment->firstOpening();
            if (!opening)
                continue;
            double left = opening->x0 + o, right = opening->x1 + o, top = opening->top + dy;
            double bottom = opening->bottom + dy;
            // On the bottom joint: the second element's opening runs down to its lower edge.
            if (p == 1 && opening->bottom - m.onsiteHeight_bottom_main <= 0.0001)
                bottom = 0;
            // The part of the opening the element holds: a door cut down through the bottom joint
            // opens at the element's lower edge, not below its outline; an opening the element
            // does not reach is none of its own.
            left = std::max(left, s.contour[0].x);
            right = std::min(right, s.contour[2].x);
            bottom = std::max(bottom, s.contour[0].y);
            top = std::min(top, s.contour[2].y);
            if (right - left <= 0.0001 || top - bottom <= 0.0001)
                continue;
            s.openings.push_back({(top - bottom) * (right - left), rectangle(left, bottom, right, top)});
        }

        for (const auto& item : wall.buildIns) {
            if (!item || item->removed || item->typeCode != 0)
                continue;
            const std::shared_ptr<WallBuildInProperty> type = getWallBuildInProperty(item->name);
            if (!type || type->type < 0 || type->type > 3)
                continue;
            const Wall_prefab3D::ItemBox box = wall.buildInBox(*item);
            const double x0 = box.min.x + o, x1 = box.max.x + o, y0 = box.min.y + dy, y1 = box.max.y + dy;
            UnitechnikMountPart mp;
            mp.area = (y1 - y0) * (x1 - x0);
            mp.height = unitechnikMillimetres(double(box.max.z) - double(box.min.z));
            mp.centreX = unitechnikMillimetres(double(item->position.x) + o);
            mp.centreY = unitechnikMillimetres(double(item->position.y) + dy);
            mp.width = unitechnikMillimetres(x1 - x0);
            mp.length = unitechnikMillimetres(y1 - y0);
            mp.points = rectangle(x0, y0, x1, y1);
            s.mountParts.push_back(std::move(mp));
        }

        // The lifting anchors of the main part (its hoisting bars) are embedded parts of the
        // first element: the rectangle each covers on the wall face and its depth.
        if (p == 0 && m.createHoisting && wall.barGroupA)
            for (const auto& bar : wall.barGroupA->copyRebarList(false)) {
                const VORN::Matrix4 toWall = frameToWall(*wall.barGroupA, wall);
                double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
                const size_t lines = barLineCount(*bar);
                for (size_t i = 0; i < lines; ++i) {
                    SingleLine displayed, base;
                    if (!copyBarLines(*bar, int32_t(i), displayed, base))
                        continue;
                    for (const auto& v : displayed.vertices) {
                        const Vector3 at = toWall * (v.position() + bar->offset);
                        const double c[3] = {double(at.x), double(at.y), double(at.z)};
                        for (int k = 0; k < 3; ++k) {
                            lo[k] = std::min(lo[k], c[k]);
                            hi[k] = std::max(hi[k], c[k]);
                        }
                    }
                }
                if (lo[0] > hi[0])
                    continue;
                const double r = double(bar->radius);
                const double x0 = lo[0] - r + o, x1 = hi[0] + r + o, y0 = lo[1] - r + dy, y1 = hi[1] + r + dy;
                UnitechnikMountPart mp;
                mp.area = (y1 - y0) * (x1 - x0);
                mp.height = unitechnikMillimetres(hi[2] - lo[2] + 2 * r);
                mp.centreX = unitechnikMillimetres((x0 + x1) / 2);
                mp.centreY = unitechnikMillimetres((y0 + y1) / 2);
                mp.width = unitechnikMillimetres(x1 - x0);
                mp.length = unitechnikMillimetres(y1 - y0);
                mp.points = rectangle(x0, y0, x1, y1);
                s.mountParts.push_back(std::move(mp));
            }

        s.rodstock = true;
        for (const WallBarEntry& entry : entries) {
            if (leafPass && !outerLeafKind(entry.kind))
                continue;
            UnitechnikBarGroup group;
            group.grade = steelGrade >= 0 && steelGrade <= 3 ? unitechnikWide(steelGradeNameOf(steelGrade)) : u"";
            group.diameter = unitechnikMillimetres(2.0 * double(entry.head->radius));
            for (const WallBarRecord& r : entry.records) {
                if (r.pass != p)
                    continue;
                SingleLine displayed, base;
                if (!copyBarLines(*r.bar, r.line, displayed, base))
                    continue;
                UnitechnikBarRecord rec;
                rec.length = unitechnikMillimetres(lineLength(displayed));
                const Vector3 start =
                    r.toWall * (displayed.vertices.empty() ? r.bar->offset
                                                           : displayed.vertices.front().position() + r.bar->offset);
                rec.startX = (double(start.x) + o) * 1000.0;
                rec.startY = (double(start.y) + dy) * 1000.0;
                rec.height = heightOf(double(start.z), p);
                SingleLine mapped;
                ExportFrame barFrame = frame;
                barFrame.model = r.toWall;
                origin.transformWallLine(mapped, displayed, r.bar->offset, barFrame);
                double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
                for (const auto& v : mapped.vertices) {
                    lo[0] = std::min(lo[0], double(v.x));
                    hi[0] = std::max(hi[0], double(v.x));
                    lo[1] = std::min(lo[1], double(v.y));
                    hi[1] = std::max(hi[1], double(v.y));
                }
                if (!mapped.vertices.empty()) {
                    rec.lowX = (lo[0] + o) * 1000.0;
                    rec.lowY = (lo[1] + dy) * 1000.0;
                }
                const double halfX = mapped.vertices.empty() ? 0 : (hi[0] - lo[0]) / 2;
                const double halfY = mapped.vertices.empty() ? 0 : (hi[1] - lo[1]) / 2;
                const bool alongY = std::fabs(halfX) < std::fabs(halfY);
                rec.alongY = alongY;
                if (mapped.vertices.size() >= 2) {
                    const auto& a = mapped.vertices.front();
                    const auto& b = mapped.vertices.back();
                    if (alongY ? b.y <= a.y : b.x <= a.x)
                        mapped.reverse();
                }
                rec.layerDigit = '4';
                if (mapped.vertices.size() > 2) {
                    bool bent = false;
                    const std::vector<BendSegment> legs = bendSegmentsOf(mapped, alongY ? 3 : 1, true, bent);
                    if (bent) {
                        rec.bent = true;
                        rec.layerDigit = '7';
                        for (const BendSegment& leg : legs)
                            rec.legs.push_back({unitechnikMillimetres(double(leg.direction.length())),
                                                leg.angle * kWallDegrees});
                    }
                }
                group.records.push_back(std::move(rec));
            }
            if (!group.records.empty())
                s.barGroups.push_back(std::move(group));
        }

        if (p == 0) {
            std::vector<std::shared_ptr<walkingReinforcement>> girders;
            std::map<const walkingReinforcement*, VORN::Matrix4> girderFrames;
            for (subwall_base* part : wall.subWallsOfKind(subwall_base::kFlat))
                if (auto* flat = dynamic_cast<subwall_flat*>(part); flat && flat->wk) {
                    const VORN::Matrix4 toWall = frameToWall(*flat->wk, wall);
                    for (auto& truss : flat->wk->copyWalkingList())
                        if (truss && !truss->removed && truss->bars[0]) {
                            girderFrames[truss.get()] = toWall;
                            girders.push_back(std::move(truss));
                        }
                }
            for (const auto& set : summarizeTrussBars(girders)) {
                if (set.empty() || !set.front().first)
                    continue;
                const walkingReinforcement& first = *set.front().first;
                UnitechnikGirderGroup g;
                const std::string spec = first.specName;
                g.height = unitechnikMillimetres(
                    lookupWalkingHeight(first.typeIndex, spec.empty() ? nullptr : &spec, first.steelPipe));
                SingleLine chord, chordBase;
                if (copyBarLines(*first.bars[0], std::max(0, set.front().second), chord, chordBase))
                    g.length = unitechnikMillimetres(lineLength(chord));
                g.weight = report.trussWeight(first);
                g.chordDiameter = unitechnikMillimetres(2.0 * double(first.bars[0]->radius));
                for (const auto& [girder, line] : set) {
                    if (!girder)
                        continue;
                    const auto placed = girderFrames.find(girder);
                    const VORN::Matrix4 toWall = placed != girderFrames.end() ? placed->second : VORN::Matrix4::IDENTITY;
                    const Vector3 at = toWall * girder->getPosition();
                    UnitechnikGirderRecord r;
                    r.startX = (double(at.x) + o) * 1000.0;
                    r.startY = (double(at.y) + dy) * 1000.0;
                    r.height = heightOf(double(at.z), 0);
                    SingleLine chordLine, chordLineBase;
                    if (girder->bars[0] && copyBarLines(*girder->bars[0], std::max(0, line), chordLine, chordLineBase)) {
                        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
                        for (const auto& v : chordLine.vertices) {
                            lo[0] = std::min(lo[0], double(v.x));
                            hi[0] = std::max(hi[0], double(v.x));
                            lo[1] = std::min(lo[1], double(v.y));
                            hi[1] = std::max(hi[1], double(v.y));
                        }
                        if (!chordLine.vertices.empty()) {
                            r.alongY = std::fabs(hi[0] - lo[0]) < std::fabs(hi[1] - lo[1]);
                            const Vector3 low = toWall * (Vector3(float(lo[0]), float(lo[1]), 0) + girder->bars[0]->offset);
                            r.lowX = (double(low.x) + o) * 1000.0;
                            r.lowY = (double(low.y) + dy) * 1000.0;
                        }
                    }
                    g.records.push_back(r);
                }
                if (!g.records.empty())
                    s.girderGroups.push_back(std::move(g));
            }
        }
        document.sequences.push_back(std::move(s));
    }
    placeUnitechnikOrigin(document);
    return document;
}

int exportWallUnitechnik(Wall_prefab3D& wall, const std::string& folder, UnitechnikExportLog* log)
{
    UnitechnikExportLog own;
    UnitechnikExportLog& report = log ? *log : own;
    const UnitechnikDocument document = buildWallUnitechnik(wall, report);
    int result = -1;
    if (document.sequences.empty())
        report.add(2, "墙 " + makeQualifiedName(wall, false) + " 没有配置，未写出 Unitechnik 文件");
    else
        result = writeUnitechnikElement(document, folder, makeQualifiedName(wall, false), report, &wall);
    if (!log)
        own.printAll();
    return result;
}

}  // namespace zel
