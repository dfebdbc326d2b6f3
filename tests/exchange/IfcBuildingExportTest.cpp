// A two-floor building with bars exported as one file, read back by IFC++'s own STEP reader
// (every line the same when written again) and by web-ifc (IFC4, attribute counts, mandatory
// attributes, and each element's triangulated box against the member's box in the model).
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <cstdlib>
#include <fstream>
#include <ifcpp/model/BuildingModel.h>
#include <ifcpp/reader/ReaderSTEP.h>
#include <map>
#include <regex>
#include <sstream>

#include "RecordingConsole.h"
#include "TestPaths.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "exchange/IFC_IO.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/Utf8Text.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "model/ObjectManager.h"
#include "os/Process.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

namespace {

std::shared_ptr<MoveableMesh> solidBox(float w, float d, float h)
{
    MultiLine profile;
    profile.addPoint(Vector3(0, 0, 0));
    profile.addPoint(Vector3(w, 0, 0));
    profile.addPoint(Vector3(w, d, 0));
    profile.addPoint(Vector3(0, d, 0));
    profile.closeCurrentLine(true);
    MultiLine path;
    path.addPoint(Vector3(0, 0, 0));
    path.addPoint(Vector3(0, 0, h));
    return std::shared_ptr<MoveableMesh>(buildExtrudedMesh(&profile, path, 3, false, 24));
}

void addStraightBar(RebarBatch& group, int32_t kind, const Vector3& a, const Vector3& b, bool plates)
{
    auto bar = group.addRebar(kind);
    MultiLine shape;
    shape.addPoint(a);
    shape.addPoint(b);
    if (kind == RebarKind::Bend)
        shape.addPoint(b + Vector3(0, 0.2f, 0));
    shape.closeCurrentLine(false);
    bar->setShape(shape);
    bar->setRadius(0.006f);
    if (plates)
        for (auto* plate : {&bar->startPlate, &bar->endPlate}) {
            *plate = makeAnchorPlate();
            (*plate)->type = 4;
            (*plate)->barRadius = 0.006f;
            (*plate)->owner = &group;
        }
}

struct ModelBox {
    Vector3 lo, hi;
};

// The member's mesh box in the world: its position on the floor, the floor's level.
ModelBox worldBoxOf(const BaseObject& member, const MoveableMesh& mesh, float level, const Vector3& parentOffset)
{
    ModelBox box{Vector3(1e30f, 1e30f, 1e30f), Vector3(-1e30f, -1e30f, -1e30f)};
    for (const Vector3& p : *mesh.positions) {
        const Vector3 w = member.getOrientation() * p + member.getPosition() + parentOffset + Vector3(0, level, 0);
        box.lo.makeFloor(w);
        box.hi.makeCeil(w);
    }
    return box;
}

std::vector<std::string> stepDataLines(const std::string& text)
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

class IfcBuildingExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("ifcb-%%%%%%%%");
        boost::filesystem::create_directories(folder);
    }
    void TearDown() override { boost::filesystem::remove_all(folder); }
    boost::filesystem::path folder;
    testsupport::RecordingConsole console;
};

TEST_F(IfcBuildingExportTest, TwoFloorsWithBarsReadBackByBothReaders)
{
    BuildingRecord building;
    building.firstStorey = 1;
    std::map<std::string, ModelBox> expected;
    std::vector<int32_t> ids;
    for (int f = 0; f < 2; ++f) {
        auto floor = building.addFloor(1);
        floor->storeyHeight = 3.0f;
        ids.push_back(floor->floorId);
    }
    building.restackFloors();
    for (int f = 0; f < 2; ++f) {
        auto& floor = static_cast<FloorLayer&>(*building.floors[size_t(f)]);
        const float level = floor.topElevation() - floor.storeyHeight;
        const std::string storey = std::to_string(floor.startFloorNumber());

        auto beam = makeObject<Beam2>();
        floor.addChild(beam);
        beam->setPosition(Vector3(1.0f, 2.5f, 0.5f), false, false);
        beam->mesh = solidBox(0.3f, 0.5f, 4.0f);
        beam->name = "KL" + storey;
        RebarBatch* bottom = beam->ensureBarBatch(BeamBarSlot::BottomBars, false);
        addStraightBar(*bottom, RebarKind::Plain, {0.05f, 0.05f, 0}, {0.05f, 0.05f, 4}, false);
        addStraightBar(*bottom, RebarKind::Bend, {0.25f, 0.05f, 0}, {0.25f, 0.05f, 4}, true);
        const std::string beamName = makeQualifiedName(*beam, false);
        expected[beamName.empty() ? "梁-" + storey + "F-1" : "梁-" + beamName] = worldBoxOf(*beam, *beam->mesh, level, Vector3::ZERO);

        auto column = makeObject<Column2>();
        floor.addChild(column);
        column->setPosition(Vector3(-2.0f, 0, 3.0f), false, false);
        column->mesh = solidBox(0.5f, 3.0f, 0.6f);
        RebarBatch* vertical = column->ensureRebarBatch(ColumnBarSlot::VerticalCornerBars, false);
        addStraightBar(*vertical, RebarKind::Plain, {0.05f, 0, 0.05f}, {0.05f, 3, 0.05f}, false);
        expected["柱-" + storey + "F-1"] = worldBoxOf(*column, *column->mesh, level, Vector3::ZERO);

        auto slab = makeObject<Plate>();
        floor.addChild(slab);
        slab->setPosition(Vector3(0, 2.9f, 0), false, false);
        auto panel = makeObject<subPlate>();
        slab->addChild(panel);
        panel->setPosition(Vector3(0.5f, 0, 1.0f), false, false);
        panel->mesh = solidBox(2.0f, 0.06f, 1.2f);
        panel->name = "DB" + storey;
        panel->ensureBarGroup(panel->rxBars);
        addStraightBar(*panel->rxBars, RebarKind::Plain, {0, 0.02f, 0.1f}, {2, 0.02f, 0.1f}, false);
        addStraightBar(*panel->rxBars, RebarKind::Plain, {0, 0.02f, 0.3f}, {2, 0.02f, 0.3f}, false);
        panel->ensureBarGroup(panel->trusses);
        auto truss = panel->trusses->addWalkingReinforcement();
        truss->setPathPoints({{Vector3(0.1f, 0, 0.6f), 1.0f}, {Vector3(1.9f, 0, 0.6f), 1.0f}});
        const std::string panelName = makeQualifiedName(*panel, false);
        expected["切分板-" + storey + "F-1-" + (panelName.empty() ? std::string("0") : panelName)] = worldBoxOf(*panel, *panel->mesh, level, slab->getPosition());
    }

    auto io = std::make_shared<IFC_IO>();
    const std::string path = (folder / "两层.ifc").string();
    io->exportBuilding(fromUtf8(path), building, ids);
    ASSERT_EQ(io->lastResult, 0);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> lines = stepDataLines(text.str());
    size_t bars = 0;
    for (const std::string& line : lines)
        bars += line.find("IFCREINFORCINGBAR(") != std::string::npos ? 1 : 0;
    // Per floor: beam 2 bars (a group) + 2 heads, column 1 bar, panel 2 bars (a group) + a truss of 5.
    EXPECT_EQ(bars, 2u * (1 + 2 + 2 + 1 + 1 + 2 + 1 + 5));

    // IFC++ reads every entity back, and each one writes the line it was read from.
    {
        auto model = std::make_shared<BuildingModel>();
        ReaderSTEP reader;
        std::string content = text.str();
        reader.loadModelFromString(content, model);
        const auto& map = model->getMapIfcEntities();
        ASSERT_EQ(map.size(), lines.size());
        std::stringstream line;
        line.imbue(std::locale::classic());
        line.precision(9);
        size_t k = 0;
        for (const auto& [id, entity] : map) {
            line.str(std::string());
            entity->getStepLine(line);
            EXPECT_EQ(line.str(), lines[k]) << id;
            ++k;
        }
    }

    if (std::system("command -v node > /dev/null 2>&1") != 0 ||
        !boost::filesystem::exists(std::string(testsupport::sourceDir()) + "/tests/node_modules/web-ifc"))
        GTEST_SKIP() << "web-ifc is not installed (npm ci in tests/)";
    std::string out;
    const int status = os::runProgramCapture(
        "/usr/bin/node", {std::string(testsupport::sourceDir()) + "/tests/scripts/ifc/check_ifc.js", path}, &out);
    ASSERT_EQ(status, 0) << out;
    for (const auto& [name, box] : expected) {
        SCOPED_TRACE(name);
        // "min":[x,y,z],"max":[x,y,z] of the element in the file's frame
        const std::regex re("\"" + name + "\":\\{\"min\":\\[([^,]+),([^,]+),([^\\]]+)\\],\"max\":\\[([^,]+),([^,]+),([^\\]]+)\\]");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(out, m, re)) << out;
        // A model point (x, y, z) lies at (x, -z, y) in the file.
        const double fileLo[3] = {box.lo.x, -box.hi.z, box.lo.y};
        const double fileHi[3] = {box.hi.x, -box.lo.z, box.hi.y};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(std::stod(m[size_t(k + 1)].str()), fileLo[k], 1e-4) << k;
            EXPECT_NEAR(std::stod(m[size_t(k + 4)].str()), fileHi[k], 1e-4) << k;
        }
    }
    for (const char* count : {"\"IfcBuildingStorey\":2", "\"IfcBeam\":2", "\"IfcColumn\":2", "\"IfcSlab\":4",
                              "\"IfcReinforcingBar\":30", "\"IfcRelContainedInSpatialStructure\":2"})
        EXPECT_NE(out.find(count), std::string::npos) << count << "\n" << out;
}

}  // namespace
