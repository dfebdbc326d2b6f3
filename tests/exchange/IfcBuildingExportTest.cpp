// A two-floor building with bars exported as one file, read back by IFC++'s own STEP reader
// (every line the same when written again) and by web-ifc (IFC4, attribute counts, mandatory
// attributes, and each element's triangulated box against the member's box in the model).
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <cstdlib>
#include <ifcpp/model/BuildingModel.h>
#include <ifcpp/reader/ReaderSTEP.h>
#include <map>
#include <sstream>

#include "IfcFixture.h"
#include "RecordingConsole.h"
#include "TestPaths.h"
#include "TestRegex.h"
#include "exchange/IFC_IO.h"
#include "foundation/Utf8Text.h"
#include "model/ObjectManager.h"
#include "os/Process.h"

using namespace zel;
using namespace ifctest;

namespace {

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
                              "\"IfcReinforcingBar\":30", "\"IfcRelContainedInSpatialStructure\":2"})
        EXPECT_NE(out.find(count), std::string::npos) << count << "\n" << out;
}

}  // namespace
