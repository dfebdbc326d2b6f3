// The IFC export: STEP strings, the project frame and storeys of a written file, the size
// figures, and a failed write reported as a failure. The written file is also read by web-ifc
// (tests/scripts/ifc/check_ifc.js) when node and the test readers are installed.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "IfcFixture.h"
#include "RecordingConsole.h"
#include "TestPaths.h"
#include "TestRegex.h"
#include "exchange/IFC_IO.h"
#include "floor/FloorLayer.h"
#include "foundation/Utf8Text.h"
#include "model/ObjectManager.h"
#include "os/Process.h"

using namespace zel;
using namespace ifctest;

namespace {

std::string entityType(const std::string& line)
{
    static const testsupport::Regex re(R"(^#\d+\s*=\s*([A-Z0-9]+)\()");
    const auto m = re.search(line);
    return m ? (*m)[1] : std::string();
}

class IfcExportTest : public ::testing::Test {
protected:
    TempFolder temp{"ifc"};
    boost::filesystem::path& folder = temp.path;
    testsupport::RecordingConsole console;
};

TEST(IfcStepStringTest, EncodesAsStepRequires)
{
    const std::pair<std::u16string, std::string> cases[] = {
        {u"/home/a/楼.ifc", "/home/a/\\X2\\697C\\X0\\.ifc"},
        {u"it's", "it\\X\\27s"},
        {u"a\\b", "a\\\\b"},
        {u"x\r\ny", "x\\X\\0D\\X\\0Ay"},
        {u"\U00020000", "\\X2\\D840DC00\\X0\\"},
        {u"楼层3", "\\X2\\697C5C42\\X0\\3"},
    };
    for (const auto& [text, step] : cases)
        EXPECT_EQ(IFC_IO::stepString(text), step);
}

TEST(IfcEstimateTest, FiguresFromTheWeightedSum)
{
    const auto figures = IFC_IO::figuresFromSums(1048576, 0, 0);
    EXPECT_NEAR(figures[0], 34.196, 5e-4);
    EXPECT_NEAR(figures[1], 2555.979, 5e-3);
    const auto negative = IFC_IO::figuresFromSums(0, 0, 10);
    EXPECT_EQ(negative[0], 0.0f);
    EXPECT_EQ(negative[1], 0.0f);
}

// Without a selected floor the file holds the frame: entities 1-20 in their fixed order, then
// the application of the owner history.
TEST_F(IfcExportTest, FrameOnlyExportWritesTheFrameInOrder)
{
    auto io = std::make_shared<IFC_IO>();
    BuildingRecord building;
    const std::string path = (folder / "楼 it's.ifc").string();
    io->exportBuilding(fromUtf8(path), building, {});
    ASSERT_EQ(io->lastResult, 0);
    const std::string text = readAll(path);
    EXPECT_NE(text.find("FILE_SCHEMA(('IFC4'));\r\n"), std::string::npos);
    EXPECT_NE(text.find("'KVTA.IFC'"), std::string::npos);
    // FILE_NAME names the file alone (the folders it was written in are the writer's own) and
    // the author and organisation of the file's owner.
    const size_t nameAt = text.find("FILE_NAME(");
    ASSERT_NE(nameAt, std::string::npos);
    const std::string fileName = text.substr(nameAt, text.find("\r\n", nameAt) - nameAt);
    EXPECT_EQ(fileName.rfind("FILE_NAME('\\X2\\697C\\X0\\ it\\X\\27s.ifc','", 0), 0u) << fileName;
    EXPECT_EQ(fileName.find(IFC_IO::stepString(fromUtf8(folder.string()))), std::string::npos) << fileName;
    EXPECT_NE(fileName.find("',('" + IFC_IO::stepString(fromUtf8(IFC_IO::ifcAuthorName())) + "'),('" +
                            IFC_IO::stepString(fromUtf8(IFC_IO::ifcOrganisationName())) + "'),"),
              std::string::npos)
        << fileName;
    const std::vector<std::string> lines = dataLines(text);
    const char* expected[] = {"IFCPERSON", "IFCORGANIZATION", "IFCPERSONANDORGANIZATION", "IFCOWNERHISTORY",
                              "IFCSIUNIT", "IFCUNITASSIGNMENT", "IFCAXIS2PLACEMENT3D", "IFCCARTESIANPOINT",
                              "IFCDIRECTION", "IFCDIRECTION", "IFCLOCALPLACEMENT", "IFCPROJECT", "IFCBUILDING",
                              "IFCRELAGGREGATES", "IFCAXIS2PLACEMENT3D", "IFCCARTESIANPOINT", "IFCDIRECTION",
                              "IFCDIRECTION", "IFCLOCALPLACEMENT", "IFCGEOMETRICREPRESENTATIONCONTEXT",
                              "IFCAPPLICATION", "IFCSIUNIT", "IFCSIUNIT", "IFCSIUNIT", "IFCCARTESIANPOINT",
                              "IFCAXIS2PLACEMENT3D"};
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(entityType(lines[i]), expected[i]) << lines[i];
        EXPECT_EQ(lines[i].rfind("#" + std::to_string(i + 1) + "=", 0), 0u) << lines[i];
    }
    // The world placement turns the model's Y up into the file's Z up; the context's coordinate
    // system is an unturned placement of its own, so that the turn is made once.
    EXPECT_NE(lines[8].find("(0.,-1.,0.)") == std::string::npos ? lines[8].find("(0,-1,0)") : 0, std::string::npos)
        << lines[8];
    EXPECT_NE(lines[10].find("#7"), std::string::npos) << lines[10];
    EXPECT_EQ(lines[19].find("#7,"), std::string::npos) << lines[19];
    EXPECT_NE(lines[19].find("#26,"), std::string::npos) << lines[19];
    EXPECT_NE(lines[25].find("(#25,$,$)"), std::string::npos) << lines[25];
    ASSERT_EQ(console.lines.size(), 2u);
    EXPECT_EQ(console.lines[0].text, "正在导出IFC信息模型.....");
    EXPECT_EQ(console.lines[1].level, kConsoleSuccess);
    EXPECT_EQ(console.lines[1].text.rfind("导出成功，导出文件文件保存在 ", 0), 0u);

    if (std::system("command -v node > /dev/null 2>&1") == 0 &&
        boost::filesystem::exists(std::string(testsupport::sourceDir()) + "/tests/node_modules/web-ifc")) {
        std::string out;
        const int status = os::runProgramCapture(
            "/usr/bin/node", {std::string(testsupport::sourceDir()) + "/tests/scripts/ifc/check_ifc.js", path}, &out);
        EXPECT_EQ(status, 0) << out;
    }
}

// A repeated floor of three storeys from storey 3 at level 6: one storey spanning all three, or
// one per storey when copies are asked for.
TEST_F(IfcExportTest, StoreysOfARepeatedFloor)
{
    struct Case {
        uint32_t options;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {0, {"楼层3 ( 标高 6.000~15.000 )"}},
        {IFC_IO::kBodiesOnCopies,
         {"楼层3 ( 标高 6.000~9.000 )", "楼层4 ( 标高 9.000~12.000 )", "楼层5 ( 标高 12.000~15.000 )"}},
    };
    for (const Case& c : cases) {
        BuildingRecord building;
        building.firstStorey = 1;
        building.addFloor(2);
        auto floor = building.addFloor(3);
        floor->storeyHeight = 3.0f;
        building.floors[0]->getTypeFlag();
        static_cast<FloorLayer&>(*building.floors[0]).storeyHeight = 3.0f;
        building.restackFloors();
        ASSERT_EQ(floor->startFloorNumber(), 3);
        ASSERT_FLOAT_EQ(floor->topElevation() - floor->storeyHeight, 6.0f);
        // One member: storeys without any element are not written.
        auto column = makeObject<Column2>();
        floor->addChild(column);
        column->mesh = boxBody(0.5f, 0.5f, 1.0f);
        auto io = std::make_shared<IFC_IO>();
        io->options = c.options | IFC_IO::kCastInPlace | IFC_IO::kPrecast | IFC_IO::kColumnBodies;
        const std::string path = (folder / "storeys.ifc").string();
        boost::filesystem::remove(path);
        io->exportBuilding(fromUtf8(path), building, {floor->floorId});
        const std::vector<std::string> lines = dataLines(readAll(path));
        std::vector<std::string> storeys;
        for (const std::string& line : lines)
            if (entityType(line) == "IFCBUILDINGSTOREY")
                storeys.push_back(line);
        ASSERT_EQ(storeys.size(), c.names.size());
        for (size_t i = 0; i < storeys.size(); ++i) {
            const std::string name = toUtf8(fromUtf8(c.names[i]));
            EXPECT_NE(storeys[i].find(IFC_IO::stepString(fromUtf8(c.names[i]))), std::string::npos) << storeys[i];
            EXPECT_NE(storeys[i].find(IFC_IO::stepString(u"第 3-5层为重复楼层")), std::string::npos) << storeys[i];
        }
    }
}

// A write that cannot be made is reported as a failure, never as success, and nothing is
// handed on.
TEST_F(IfcExportTest, FailedWriteIsReportedAsFailure)
{
    auto io = std::make_shared<IFC_IO>();
    io->createProjectFrame();
    const boost::filesystem::path blocker = folder / "file";
    std::ofstream(blocker.string()) << "x";
    io->filePath = fromUtf8((blocker / "out.ifc").string());
    EXPECT_FALSE(io->writeFile(io->filePath));
    io->finishExport(nullptr, 0, 0);
    EXPECT_EQ(io->lastResult, -1);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0].level, kConsoleError);
    EXPECT_EQ(console.lines[0].text, "IFC文件写入失败，请检查磁盘空间或写入权限。");

    // A cancelled or failed group writes nothing either.
    const std::string path = (folder / "cancelled.ifc").string();
    io->createProjectFrame();
    io->filePath = fromUtf8(path);
    io->finishExport(nullptr, 1, 0);
    EXPECT_FALSE(boost::filesystem::exists(path));
    EXPECT_EQ(console.lines.back().level, kConsoleError);
}

}  // namespace
