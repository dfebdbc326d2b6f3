// What the IFC export tests share: a box body, bars with or without anchor heads, a temporary
// folder, the data lines of a written file, and a two-floor building with a beam, a column and
// a slab panel with bars and a truss on each floor (with each element's world box).
#pragma once

#include <algorithm>
#include <boost/filesystem.hpp>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "exchange/IFC_IO.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/PolygonData.h"
#include "geometry/SweptMesh.h"
#include "model/ObjectManager.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "stair/subStariPlatform.h"
#include "model/Wall.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_outside.h"
#include "TempDir.h"

namespace ifctest {

using VORN::Vector3;

// A w x d profile swept h along z from the origin.
inline std::shared_ptr<zel::MoveableMesh> boxBody(float w, float d, float h)
{
    zel::MultiLine profile;
    profile.addPoint(Vector3(0, 0, 0));
    profile.addPoint(Vector3(w, 0, 0));
    profile.addPoint(Vector3(w, d, 0));
    profile.addPoint(Vector3(0, d, 0));
    profile.closeCurrentLine(true);
    zel::MultiLine path;
    path.addPoint(Vector3(0, 0, 0));
    path.addPoint(Vector3(0, 0, h));
    return std::shared_ptr<zel::MoveableMesh>(zel::buildExtrudedMesh(&profile, path, 3, false, 24));
}

// A bar of radius 6 mm along the points; plates: an anchor head of type 4 at each end.
inline std::shared_ptr<zel::RebarData> addBar(zel::RebarBatch& group, int32_t kind, const std::vector<Vector3>& points,
                                              bool closed, bool plates)
{
    auto bar = group.addRebar(kind);
    zel::MultiLine shape;
    for (const Vector3& p : points)
        shape.addPoint(p);
    shape.closeCurrentLine(closed);
    bar->setShape(shape);
    bar->setRadius(0.006f);
    if (plates)
        for (auto* plate : {&bar->editStartPlate(), &bar->editEndPlate()}) {
            *plate = zel::makeAnchorPlate();
            (*plate)->type = 4;
            (*plate)->barRadius = 0.006f;
            (*plate)->owner = &group;
        }
    return bar;
}

// A straight bar from a to b; a bent bar (RebarKind::Bend) gets a 0.2 m leg up at b.
inline void addStraightBar(zel::RebarBatch& group, int32_t kind, const Vector3& a, const Vector3& b, bool plates)
{
    std::vector<Vector3> points{a, b};
    if (kind == zel::RebarKind::Bend)
        points.push_back(b + Vector3(0, 0.2f, 0));
    addBar(group, kind, points, false, plates);
}

// The tests' scratch folder (TempDir.h) with its path as boost's, as IFC++ takes paths.
class TempFolder {
    testsupport::TempDir dir_;

public:
    explicit TempFolder(const char* prefix = "ifc") : dir_(prefix), path(dir_.str()) {}
    boost::filesystem::path path;
};

inline std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The entity lines between DATA; and ENDSEC;, without their CR LF.
inline std::vector<std::string> dataLines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    bool data = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "DATA;") {
            data = true;
            continue;
        }
        if (data && line == "ENDSEC;")
            break;
        if (data)
            out.push_back(line);
    }
    return out;
}

struct ModelBox {
    Vector3 lo, hi;
};

// The member's mesh box in the world: its position on the floor, the floor's level.
inline ModelBox worldBoxOf(const zel::BaseObject& member, const zel::MoveableMesh& mesh, float level,
                           const Vector3& parentOffset)
{
    ModelBox box{Vector3(1e30f, 1e30f, 1e30f), Vector3(-1e30f, -1e30f, -1e30f)};
    for (const Vector3& p : *mesh.positions) {
        const Vector3 w = member.getOrientation() * p + member.getPosition() + parentOffset + Vector3(0, level, 0);
        box.lo.makeFloor(w);
        box.hi.makeCeil(w);
    }
    return box;
}

// Two floors of one storey each, 3 m high, their members hanging below the floor's top. Per floor: a beam with a straight bar and a headed
// bent bar, a column with one vertical bar, a slab region with one panel holding two bottom bars
// and a truss. expected: each element's name with its world box.
struct TwoFloorBuilding {
    std::vector<int32_t> ids;
    std::map<std::string, ModelBox> expected;
    std::vector<zel::Beam2*> beams;

    explicit TwoFloorBuilding(zel::BuildingRecord& building)
    {
        using namespace zel;
        building.firstStorey = 1;
        for (int f = 0; f < 2; ++f) {
            auto floor = building.addFloor(1);
            floor->storeyHeight = 3.0f;
            ids.push_back(floor->floorId);
        }
        building.restackFloors();
        for (int f = 0; f < 2; ++f) {
            auto& floor = static_cast<FloorLayer&>(*building.floors[size_t(f)]);
            // The floor's frame is the top of its storey: its members hang below that level.
            const float level = floor.topElevation();
            const std::string storey = std::to_string(floor.startFloorNumber());

            auto beam = makeObject<Beam2>();
            floor.addChild(beam);
            beam->setPosition(Vector3(1.0f, -0.5f, 0.5f), false, false);
            beam->mesh = boxBody(0.3f, 0.5f, 4.0f);
            beam->name = "KL" + storey;
            RebarBatch* bottom = beam->ensureBarBatch(BeamBarSlot::BottomBars, false);
            addStraightBar(*bottom, RebarKind::Plain, {0.05f, 0.05f, 0}, {0.05f, 0.05f, 4}, false);
            addStraightBar(*bottom, RebarKind::Bend, {0.25f, 0.05f, 0}, {0.25f, 0.05f, 4}, true);
            const std::string beamName = makeQualifiedName(*beam, false);
            expected[beamName.empty() ? "梁-" + storey + "F-1" : "梁-" + beamName] =
                worldBoxOf(*beam, *beam->mesh, level, Vector3::ZERO);
            beams.push_back(beam.get());

            auto column = makeObject<Column2>();
            floor.addChild(column);
            column->setPosition(Vector3(-2.0f, -3.0f, 3.0f), false, false);
            column->mesh = boxBody(0.5f, 3.0f, 0.6f);
            RebarBatch* vertical = column->ensureRebarBatch(ColumnBarSlot::VerticalCornerBars, false);
            addStraightBar(*vertical, RebarKind::Plain, {0.05f, 0, 0.05f}, {0.05f, 3, 0.05f}, false);
            expected["柱-" + storey + "F-1"] = worldBoxOf(*column, *column->mesh, level, Vector3::ZERO);

            auto slab = makeObject<Plate>();
            floor.addChild(slab);
            slab->setPosition(Vector3(0, -0.1f, 0), false, false);
            auto panel = makeObject<subPlate>();
            slab->addChild(panel);
            panel->setPosition(Vector3(0.5f, 0, 1.0f), false, false);
            panel->mesh = boxBody(2.0f, 0.06f, 1.2f);
            panel->name = "DB" + storey;
            panel->ensureBarGroup(panel->rxBars);
            addStraightBar(*panel->rxBars, RebarKind::Plain, {0, 0.02f, 0.1f}, {2, 0.02f, 0.1f}, false);
            addStraightBar(*panel->rxBars, RebarKind::Plain, {0, 0.02f, 0.3f}, {2, 0.02f, 0.3f}, false);
            panel->ensureBarGroup(panel->trusses);
            auto truss = panel->trusses->addWalkingReinforcement();
            truss->setPathPoints({{Vector3(0.1f, 0, 0.6f), 1.0f}, {Vector3(1.9f, 0, 0.6f), 1.0f}});
            const std::string panelName = makeQualifiedName(*panel, false);
            expected["切分板-" + storey + "F-1-" + (panelName.empty() ? std::string("0") : panelName)] =
                worldBoxOf(*panel, *panel->mesh, level, slab->getPosition());
        }
    }
};

// A precast beam's body as the beam builder makes it: a box 4 x 0.5 x 0.3 from the origin along
// x with a pocket in each end face (the end faces hold the pockets' mouths as holes), the end
// faces turned inward, the top split in two at mid-length so that the long sides meet it edge to
// vertex, and one side turned inward.
inline std::shared_ptr<zel::MoveableMesh> pocketBeamMesh()
{
    auto mesh = std::make_shared<zel::MoveableMesh>();
    auto& p = *mesh->positions;
    const float L = 4.0f, H = 0.5f, W = 0.3f, d = 0.1f;
    const auto add = [&](float x, float y, float z) {
        p.push_back(Vector3(x, y, z));
        return int(p.size() - 1);
    };
    // box corners: c[x][y][z]
    int c[2][2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
                c[i][j][k] = add(i * L, j * H, k * W);
    const int midTop0 = add(L / 2, H, 0), midTop1 = add(L / 2, H, W);
    // pockets: mouth m[end][4] in the end face, bottom b[end][4] d inside
    int m[2][4], b[2][4];
    for (int e = 0; e < 2; ++e) {
        const float x = e * L, xi = e ? L - d : d;
        const float ys[4] = {0.1f, 0.1f, 0.4f, 0.4f}, zs[4] = {0.1f, 0.2f, 0.2f, 0.1f};
        for (int q = 0; q < 4; ++q) {
            m[e][q] = add(x, ys[q], zs[q]);
            b[e][q] = add(xi, ys[q], zs[q]);
        }
    }
    const auto polygon = [&](std::vector<std::vector<int>> loops) {
        zel::PolygonData poly;
        for (const auto& l : loops) {
            VORN::FastArray<int> loop;
            for (int v : l)
                loop.push_back(v);
            poly.loops.push_back(std::move(loop));
        }
        mesh->polygons->push_back(std::move(poly));
    };
    // bottom, the two halves of the top, the sides (one inward)
    polygon({{c[0][0][0], c[1][0][0], c[1][0][1], c[0][0][1]}});
    polygon({{c[0][1][0], c[0][1][1], midTop1, midTop0}});
    polygon({{midTop0, midTop1, c[1][1][1], c[1][1][0]}});
    polygon({{c[0][0][0], c[0][1][0], c[1][1][0], c[1][0][0]}});
    polygon({{c[0][0][1], c[0][1][1], c[1][1][1], c[1][0][1]}});
    // end faces turned inward, their holes in the outer loop's sense
    polygon({{c[0][0][0], c[0][0][1], c[0][1][1], c[0][1][0]}, {m[0][0], m[0][1], m[0][2], m[0][3]}});
    polygon({{c[1][0][0], c[1][1][0], c[1][1][1], c[1][0][1]}, {m[1][0], m[1][3], m[1][2], m[1][1]}});
    // pocket walls and bottoms
    for (int e = 0; e < 2; ++e) {
        for (int q = 0; q < 4; ++q)
            polygon({{m[e][q], m[e][(q + 1) % 4], b[e][(q + 1) % 4], b[e][q]}});
        polygon({{b[e][0], b[e][1], b[e][2], b[e][3]}});
    }
    mesh->updatePolygonNormals();
    mesh->computeBounds();
    return mesh;
}

// The two floors with every member kind: besides the beam, column and slab panel, a cast wall,
// a precast wall (its merged body and outer leaf, a bar in the leaf) and a stair of one flight
// (a bar in it) and one landing. counts: the elements of each IFC kind the file must hold.
struct EveryKindBuilding : TwoFloorBuilding {
    std::map<std::string, size_t> counts;

    explicit EveryKindBuilding(zel::BuildingRecord& building) : TwoFloorBuilding(building)
    {
        using namespace zel;
        for (int f = 0; f < 2; ++f) {
            auto& floor = static_cast<FloorLayer&>(*building.floors[size_t(f)]);
            const float level = floor.topElevation();
            const std::string storey = std::to_string(floor.startFloorNumber());

            auto wall = makeObject<Wall>();
            floor.addChild(wall);
            wall->setPosition(Vector3(4.0f, -3.0f, 0.0f), false, false);
            wall->mesh = boxBody(0.2f, 2.4f, 3.0f);
            expected["剪力墙-" + storey + "F-1"] = worldBoxOf(*wall, *wall->mesh, level, Vector3::ZERO);

            auto precast = makeObject<Wall_prefab3D>();
            floor.addChild(precast);
            precast->setPosition(Vector3(6.0f, -3.0f, 0.0f), false, false);
            auto merged = makeObject<subwall_allMerged>();
            precast->addChild(merged);
            precast->mergedPart = merged.get();
            merged->bodyMesh = boxBody(3.0f, 2.8f, 0.2f);
            auto leaf = makeObject<subwall_outside>();
            precast->addChild(leaf);
            precast->outerLeafPart = leaf.get();
            leaf->setPosition(Vector3(0, 0, -0.11f), false, false);
            leaf->bodyMesh = boxBody(3.0f, 2.8f, 0.06f);
            leaf->ensureRebarBatch(leaf->ve, 0, true);
            addStraightBar(*leaf->ve, RebarKind::Plain, {0.5f, 0.1f, 0.03f}, {0.5f, 2.7f, 0.03f}, false);
            const std::string wallName = "预制墙-" + storey + "F-1";
            expected[wallName + "-墙身"] = worldBoxOf(*precast, *merged->bodyMesh, level, Vector3::ZERO);
            expected[wallName + "-外叶板"] = worldBoxOf(*precast, *leaf->bodyMesh, level, leaf->getPosition());

            auto stair = makeObject<Stair>();
            floor.addChild(stair);
            stair->setPosition(Vector3(-6.0f, -3.0f, 0.0f), false, false);
            auto flight = std::dynamic_pointer_cast<subStairStair>(stair->createPart(1));
            flight->meshData = boxBody(1.2f, 1.5f, 2.6f);
            addStraightBar(*flight->ensureGroup(subStairStair::FTL), RebarKind::Plain, {0.1f, 0.05f, 0.1f},
                           {0.1f, 0.05f, 2.5f}, false);
            auto landing = std::dynamic_pointer_cast<subStariPlatform>(stair->createPart(0));
            landing->setPosition(Vector3(0, 1.4f, 2.6f), false, false);
            landing->meshData = boxBody(1.2f, 0.1f, 1.0f);
            const std::string stairName = "楼梯-" + storey + "F-1";
            expected[stairName + "-梯段1"] = worldBoxOf(*stair, *flight->meshData, level, Vector3::ZERO);
            expected[stairName + "-平台1"] = worldBoxOf(*stair, *landing->meshData, level, landing->getPosition());
        }
        // The beams with pockets in their ends, turned every way.
        for (zel::Beam2* beam : beams) {
            beam->mesh = pocketBeamMesh();
            auto& floor = static_cast<FloorLayer&>(*beam->getOwner().lock());
            const std::string qualified = makeQualifiedName(*beam, false);
            expected[qualified.empty() ? "梁-" + std::to_string(floor.startFloorNumber()) + "F-1" : "梁-" + qualified] =
                worldBoxOf(*beam, *beam->mesh, floor.topElevation(), Vector3::ZERO);
        }
        // The panels' top faces turned down, as the slab builder leaves them: the file must still
        // face them up.
        for (const auto& f : building.floors)
            for (Plate* slab : f->childrenOfType<Plate>())
                for (subPlate* panel : slab->childrenOfType<subPlate>())
                    for (PolygonData& polygon : *panel->mesh->polygons) {
                        VORN::Vector3 n(0, 0, 0);
                        const auto& loop = polygon.loops.front();
                        for (size_t i = 0; i < loop.size(); ++i) {
                            const Vector3& a = (*panel->mesh->positions)[size_t(loop[i])];
                            const Vector3& b = (*panel->mesh->positions)[size_t(loop[(i + 1) % loop.size()])];
                            n.y += (a.z - b.z) * (a.x + b.x);
                        }
                        if (n.y > 0)
                            for (auto& l : polygon.loops)
                                std::reverse(l.begin(), l.end());
                    }
        counts = {{"IfcBeam", 2},   {"IfcColumn", 2},     {"IfcWall", 4},        {"IfcBuildingElementPart", 4},
                  {"IfcStair", 2},  {"IfcStairFlight", 2}, {"IfcSlab", 6},       {"IfcBuildingStorey", 2},
                  // the two floors' beam, column and panel bars, the leaves' and the flights' bars
                  {"IfcReinforcingBar", 28}, {"IfcElementAssembly", 6}};
    }
};

}  // namespace ifctest
