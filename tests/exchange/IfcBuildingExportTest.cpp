// A two-floor building with bars exported as one file, read back by IFC++'s own STEP reader
// (every line the same when written again) and by web-ifc (IFC4, attribute counts, mandatory
// attributes, and each element's triangulated box against the member's box in the model).
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <cmath>
#include <cstdlib>
#include <ifcpp/model/BuildingModel.h>
#include <ifcpp/reader/ReaderSTEP.h>
#include <json/json.h>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "IfcElementsCheck.h"
#include "IfcFixture.h"
#include "IfcShellReadBack.h"
#include "RecordingConsole.h"
#include "TestPaths.h"
#include "TestRegex.h"
#include "exchange/IFC_IO.h"
#include "geometry/SingleLine.h"
#include "foundation/Settings.h"
#include "foundation/Utf8Text.h"
#include "model/ObjectManager.h"
#include "os/Process.h"

using namespace zel;
using namespace ifctest;

namespace {

// Every bar the model holds, wherever it hangs below the floors (bars, the member bars of
// trusses, the anchor heads of bent bars), as (diameter, length) in tenths of a millimetre.
std::multiset<std::pair<long, long>> modelBars(const BuildingRecord& building)
{
    std::multiset<std::pair<long, long>> out;
    const auto tenths = [](double metres) { return std::lround(metres * 1e4); };
    const auto addBar = [&](RebarData& bar) {
        double length = 0;
        for (SingleLine& line : bar.getShape().lines)
            length += line.getLength();
        out.insert({tenths(2.0 * bar.radius), tenths(length)});
        if (bar.kindFlag == RebarKind::Bend || bar.kindFlag == RebarKind::BendStructural)
            for (const auto* plate : {&bar.startPlate, &bar.endPlate})
                if (*plate && !(*plate)->removed)
                    out.insert({tenths(2.0 * (*plate)->barRadius), tenths((*plate)->getLength())});
    };
    std::function<void(const BaseObject&)> walk = [&](const BaseObject& object) {
        for (const auto& child : object.children) {
            if (!child || child->isRemoved())
                continue;
            if (auto* group = dynamic_cast<RebarBatch*>(child.get())) {
                for (const auto& bar : group->copyRebarList(true))
                    if (bar)
                        addBar(*bar);
                for (const auto& truss : group->copyWalkingList())
                    if (truss)
                        for (const auto& member : truss->bars)
                            if (member)
                                addBar(*member);
            }
            walk(*child);
        }
    };
    for (const auto& floor : building.floors)
        walk(*floor);
    return out;
}

class IfcBuildingExportTest : public ::testing::Test {
protected:
    TempFolder temp{"ifcb"};
    boost::filesystem::path& folder = temp.path;
    testsupport::RecordingConsole console;
};

TEST_F(IfcBuildingExportTest, TwoFloorsWithBarsReadBackByBothReaders)
{
    BuildingRecord building;
    const TwoFloorBuilding two(building);
    const std::vector<int32_t>& ids = two.ids;
    const std::map<std::string, ModelBox>& expected = two.expected;

    auto io = std::make_shared<IFC_IO>();
    const std::string path = (folder / "两层.ifc").string();
    io->exportBuilding(fromUtf8(path), building, ids);
    ASSERT_EQ(io->lastResult, 0);
    std::stringstream text;
    text << readAll(path);
    const std::vector<std::string> lines = dataLines(text.str());
    size_t bars = 0, units = 0;
    for (const std::string& line : lines) {
        bars += line.find("IFCREINFORCINGBAR(") != std::string::npos ? 1 : 0;
        units += line.find("IFCELEMENTASSEMBLY(") != std::string::npos ? 1 : 0;
    }
    // Per floor: beam 2 bars + 2 heads, column 1 bar, panel 2 bars + the 5 of a truss; the
    // beam's and the panel's groups and the truss are assemblies of bars, no bars themselves.
    EXPECT_EQ(bars, 2u * (2 + 2 + 1 + 2 + 5));
    EXPECT_EQ(units, 2u * 3);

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
    // And every closed shell, bars' and members', closed and outward as IFC++ reads it.
    {
        const IfcShellReading shells = readShellsBack(text.str());
        EXPECT_EQ(shells.shells, 30u);
        EXPECT_TRUE(shells.open.empty()) << shells.open.size() << " open, first #" << shells.open.front();
        EXPECT_TRUE(shells.inward.empty()) << shells.inward.size() << " inward, first #" << shells.inward.front();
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
        const testsupport::Regex re("\"" + name + "\":\\{\"min\":\\[([^,]+),([^,]+),([^\\]]+)\\],\"max\":\\[([^,]+),([^,]+),([^\\]]+)\\]");
        const auto m = re.search(out);
        ASSERT_TRUE(m.has_value()) << out;
        // A model point (x, y, z) lies at (x, -z, y) in the file.
        const double fileLo[3] = {box.lo.x, -box.hi.z, box.lo.y};
        const double fileHi[3] = {box.hi.x, -box.lo.z, box.hi.y};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(std::stod((*m)[size_t(k + 1)]), fileLo[k], 1e-4) << k;
            EXPECT_NEAR(std::stod((*m)[size_t(k + 4)]), fileHi[k], 1e-4) << k;
        }
    }
    for (const char* count : {"\"IfcBuildingStorey\":2", "\"IfcBeam\":2", "\"IfcColumn\":2", "\"IfcSlab\":4",
                              "\"IfcReinforcingBar\":24", "\"IfcElementAssembly\":6",
                              "\"IfcRelContainedInSpatialStructure\":2"})
        EXPECT_NE(out.find(count), std::string::npos) << count << "\n" << out;
    Json::Value read;
    ASSERT_TRUE(Json::Reader().parse(out, read)) << out;
    EXPECT_EQ(read["bars"].size(), 24u);
    testsupport::expectBarsCountable(read);
    // Bar for bar the model's: the file's diameters and lengths are those of the bars below the
    // floors, none more, none less.
    std::multiset<std::pair<long, long>> written;
    for (const Json::Value& bar : read["bars"])
        written.insert({std::lround(bar["diameter"].asDouble() * 1e4), std::lround(bar["length"].asDouble() * 1e4)});
    EXPECT_EQ(written, modelBars(building));
}

// Every member kind on two storeys, read by web-ifc: the elements of each kind, each element's
// body at its place inside its storey's elevations (members hang below their floor's level),
// and every closed shell of the file closed (each edge once each way) and turned outward
// (positive volume, from the file's loops and from web-ifc's triangles).
TEST_F(IfcBuildingExportTest, EveryMemberKindSitsInItsStoreyWithClosedOutwardShells)
{
    BuildingRecord building;
    const EveryKindBuilding every(building);
    auto io = std::make_shared<IFC_IO>();
    const std::string path = (folder / "every.ifc").string();
    io->exportBuilding(fromUtf8(path), building, every.ids);
    ASSERT_EQ(io->lastResult, 0);
    {
        const IfcShellReading shells = readShellsBack(readAll(path));
        EXPECT_GT(shells.shells, every.expected.size());
        EXPECT_TRUE(shells.open.empty()) << shells.open.size() << " open, first #" << shells.open.front();
        EXPECT_TRUE(shells.inward.empty()) << shells.inward.size() << " inward, first #" << shells.inward.front();
    }
    if (std::system("command -v node > /dev/null 2>&1") != 0 ||
        !boost::filesystem::exists(std::string(testsupport::sourceDir()) + "/tests/node_modules/web-ifc"))
        GTEST_SKIP() << "web-ifc is not installed (npm ci in tests/)";
    std::string out;
    ASSERT_EQ(os::runProgramCapture(
                  "/usr/bin/node", {std::string(testsupport::sourceDir()) + "/tests/scripts/ifc/check_ifc.js", path}, &out),
              0)
        << out;
    Json::Value read;
    ASSERT_TRUE(Json::Reader().parse(out, read)) << out;
    for (const auto& [type, count] : every.counts)
        EXPECT_EQ(read["counts"][type].asUInt(), count) << type;
    testsupport::expectBarsCountable(read);

    // Storey n spans [3(n-1), 3n] in the file's Z.
    for (const auto& [name, box] : every.expected) {
        SCOPED_TRACE(name);
        const Json::Value& got = read["boxes"][name];
        ASSERT_TRUE(got.isObject()) << out.substr(0, 3000);
        const double fileLo[3] = {box.lo.x, -box.hi.z, box.lo.y};
        const double fileHi[3] = {box.hi.x, -box.lo.z, box.hi.y};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(got["min"][k].asDouble(), fileLo[k], 1e-4) << k;
            EXPECT_NEAR(got["max"][k].asDouble(), fileHi[k], 1e-4) << k;
        }
        // The storey the member stands on in the model: the one its centre lies in.
        const int storey = int(std::floor((box.lo.y + box.hi.y) / 2 / 3.0)) + 1;
        EXPECT_GE(got["min"][2].asDouble(), 3.0 * (storey - 1) - 1e-4);
        EXPECT_LE(got["max"][2].asDouble(), 3.0 * storey + 1e-4);
        EXPECT_GT(read["volumes"][name].asDouble(), 0.0);
        ASSERT_GE(read["shells"][name].size(), 1u);
        for (const Json::Value& shell : read["shells"][name]) {
            EXPECT_TRUE(shell["closed"].asBool());
            EXPECT_GT(shell["volume"].asDouble(), 0.0);
        }
    }
    EXPECT_EQ(read["badShells"].size(), 0u) << read["badShells"].toStyledString();
    // Every element on its own inside the levels its storey's name gives.
    ASSERT_EQ(read["elements"].size(), every.expected.size());
    for (const Json::Value& element : read["elements"]) {
        const std::string name = element["name"].asString();
        ASSERT_TRUE(element["levels"].isArray()) << name;
        EXPECT_GE(element["min"][2].asDouble(), element["levels"][0].asDouble() - 1e-4) << name;
        EXPECT_LE(element["max"][2].asDouble(), element["levels"][1].asDouble() + 1e-4) << name;
        EXPECT_GT(element["volume"].asDouble(), 0.0) << name;
    }
}

// The owner and units of the file, the panels' slab type, and what the dialog's default (the
// whole model, recognised-member mode) writes: a built model's members, and nothing at all (with
// a message) for floors without members or outlines.
TEST_F(IfcBuildingExportTest, WholeModelDefaultOwnerUnitsAndPanelType)
{
    // The export page's default: "整体模型" ticked alone, no kind.
    const uint32_t wholeModel = IFC_IO::kRecognised;
    ASSERT_TRUE(setGlobalSettingValue("IfcAuthor", "张工"));
    ASSERT_TRUE(setGlobalSettingValue("IfcOrganization", "预制构件厂"));
    {
        BuildingRecord building;
        const EveryKindBuilding every(building);
        auto io = std::make_shared<IFC_IO>();
        io->options = wholeModel;
        const std::string path = (folder / "whole.ifc").string();
        io->exportBuilding(fromUtf8(path), building, every.ids);
        ASSERT_EQ(io->lastResult, 0);
        std::map<std::string, size_t> kinds;
        std::string person, organisation, panelTypes;
        std::vector<std::string> units;
        for (const std::string& line : dataLines(readAll(path))) {
            const size_t open = line.find('('), eq = line.find("= ");
            const std::string type = line.substr(eq + 2, open - eq - 2);
            ++kinds[type];
            if (type == "IFCPERSON")
                person = line;
            if (type == "IFCORGANIZATION")
                organisation = line;
            if (type == "IFCSIUNIT")
                units.push_back(line.substr(open));
            // Panel names start with 切分 (the \\X2\\ group runs on into the next characters).
            if (type == "IFCSLAB" && line.find("'\\X2\\52075206") != std::string::npos)
                panelTypes += line.substr(line.rfind(','));
        }
        for (const char* kind : {"IFCBEAM", "IFCCOLUMN", "IFCSTAIR", "IFCSTAIRFLIGHT"})
            EXPECT_EQ(kinds[kind], 2u) << kind;
        EXPECT_EQ(kinds["IFCWALL"], 4u);
        EXPECT_EQ(kinds["IFCSLAB"], 6u);
        EXPECT_NE(person.find(IFC_IO::stepString(u"张工")), std::string::npos) << person;
        EXPECT_NE(organisation.find(IFC_IO::stepString(u"预制构件厂")), std::string::npos) << organisation;
        EXPECT_EQ(person.find("My"), std::string::npos) << person;
        EXPECT_EQ(panelTypes, ",.FLOOR.);,.FLOOR.);");
        for (const char* unit : {".LENGTHUNIT.,$,.METRE.", ".AREAUNIT.,$,.SQUARE_METRE.", ".VOLUMEUNIT.,$,.CUBIC_METRE.",
                                 ".PLANEANGLEUNIT.,$,.RADIAN."}) {
            bool found = false;
            for (const std::string& u : units)
                found = found || u.find(unit) != std::string::npos;
            EXPECT_TRUE(found) << unit;
        }
    }
    setGlobalSettingValue("IfcAuthor", "");
    setGlobalSettingValue("IfcOrganization", "");
    {
        // Without a setting, the program names the owner.
        auto io = std::make_shared<IFC_IO>();
        BuildingRecord building;
        const std::string path = (folder / "frame.ifc").string();
        io->exportBuilding(fromUtf8(path), building, {});
        const std::string text = readAll(path);
        EXPECT_NE(text.find("IFCPERSON('KVTA',"), std::string::npos) << text.substr(0, 800);
    }
    {
        // Floors with neither members nor outlines: nothing to export, no file.
        BuildingRecord building;
        auto floor = building.addFloor(1);
        building.restackFloors();
        auto io = std::make_shared<IFC_IO>();
        io->options = wholeModel;
        const std::string path = (folder / "empty.ifc").string();
        console.lines.clear();
        io->exportBuilding(fromUtf8(path), building, {floor->floorId});
        EXPECT_EQ(io->lastResult, -2);
        EXPECT_FALSE(boost::filesystem::exists(path));
        ASSERT_FALSE(console.lines.empty());
        EXPECT_EQ(console.lines.back().text, "所选楼层没有可导出的构件，未导出IFC文件。");
        EXPECT_NE(console.lines.back().level, kConsoleSuccess);
    }
}

}  // namespace
