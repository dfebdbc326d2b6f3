// The Unitechnik floor tasks and production-data entries: file naming inside the target folder,
// names repeated in one export, unwritable folders and files reported as failures (never as
// success), the "pxml" folder made but never emptied.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "RecordingConsole.h"
#include "TestSupport.h"
#include "UnitechnikGolden.h"
#include "UnitechnikModel.h"
#include "dxf/ExportDxfParm.h"
#include "exchange/UnitechnikExport.h"
#include "exchange/UnitechnikWriters.h"

namespace zel {
namespace {

using namespace unitechniktest;
namespace fs = std::filesystem;

// Lists the names in a folder, subfolders included, which the check that nothing lands outside the
// target folder relies on. A folder that does not exist throws and fails the test.
std::vector<std::string> filesIn(const fs::path& folder)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    // Directory iteration has no fixed order. Sorting goes by bytes, so capitals come before small
    // letters: "YB2" stands before "keep.txt" in the expected lists.
    std::sort(out.begin(), out.end());
    return out;
}

// Level and text must match in the same line. In these tests level 1 carries the success line and
// level 2 the failures.
bool printed(const testsupport::RecordingConsole& console, int level, const std::string& part)
{
    for (const auto& line : console.lines)
        if (line.level == level && line.text.find(part) != std::string::npos)
            return true;
    return false;
}

// Holds one building with one floor and an empty temporary folder as export target. Members are
// built in the order they are declared, and that order matters: building refers into manager, and
// f is built on building.
struct ExportFixture : ::testing::Test {
    testsupport::RecordingConsole console;
    ObjectManager manager;
    BuildingRecord& building = manager.currentBuilding();
    SlabFloor f{building};
    testsupport::TempDir dir;
    std::shared_ptr<ExportDxfParm> options = std::make_shared<ExportDxfParm>();

    ExportFixture()
    {
        // The options take the floor as a raw pointer; f owns it and, being declared earlier,
        // outlives them.
        options->floors = {f.floor.get()};
        options->outputFolder = dir.str();
    }
};

TEST(UnitechnikFileNames, NamesStayOnePathElementInsideTheFolder)
{
    // Both slashes, the line break and the tab each become one underscore, so "a/b\c" gives
    // "a_b_c". Dots and the colon stay: "../up" loses its slash and with it the way out of the
    // folder, while "..." is an ordinary file name.
    const std::pair<std::string, const char*> cases[] = {
        {"YB1", "YB1"},         {"叠合板-1", "叠合板-1"}, {"../up", ".._up"},  {"a/b\\c", "a_b_c"},
        {"x\ny\tz", "x_y_z"}, {"...", "..."},             {"C:x", "C:x"},      {"/abs", "_abs"}};
    for (const auto& [name, element] : cases) {
        std::string reason;
        const auto path = unitechnikFilePath("/tmp/out", name, reason);
        ASSERT_TRUE(path) << name << ": " << reason;
        EXPECT_EQ(*path, std::string("/tmp/out/") + element);
    }
    // These three name no new file: an empty name or "." leads to the folder itself and ".." to
    // its parent. Replacing characters would not help, so they are refused and a reason must be
    // given.
    for (const char* refused : {"", ".", ".."}) {
        std::string reason;
        EXPECT_FALSE(unitechnikFilePath("/tmp/out", refused, reason)) << refused;
        EXPECT_FALSE(reason.empty());
    }
    std::string reason;
    // A folder given with a slash at its end must not get a second one. A refusal would turn into
    // an empty string here and fail the comparison.
    EXPECT_EQ(unitechnikFilePath("/tmp/out/", "YB1", reason).value_or(""), "/tmp/out/YB1");
}

TEST_F(ExportFixture, AFloorWritesOneFilePerPanelOfEveryRegionAndReplacesOldFiles)
{
    // A second plate under the same floor, so the panels lie in two regions and the export has to
    // visit both: three A panels and three B panels make six files.
    auto second = makeObject<Plate>();
    f.floor->addChild(second);
    for (int i = 1; i <= 3; ++i) {
        f.addPanel("A" + std::to_string(i), 2.0f, 1.2f);
        f.addPanel("B" + std::to_string(i), 2.0f, 1.2f, second);
    }
    // A file from an earlier export stands under a name that is written again; its content must be
    // replaced.
    testsupport::writeFileBytes(dir.path() / "A1", "old");
    EXPECT_EQ(exportUnitechnikSlabPanels(building, nullptr, dir.str(), *f.floor, options), 0);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"A1", "A2", "A3", "B1", "B2", "B3"}));
    // Lengths are written in millimetres with five digits, so a panel of 2.0 by 1.2 m shows as
    // 02000 01200.
    const std::string a1 = testsupport::readFileBytes(dir.path() / "A1");
    EXPECT_NE(a1, "old");
    // Panels without bars: the overhang fields hold zeros, not the bar box's start values.
    EXPECT_NE(a1.find("02000 01200 +0000 +0000 +0000 +0000 0 00000"), std::string::npos);
    // A panel without bars must not get a bar section at all.
    EXPECT_EQ(a1.find("RODSTOCK"), std::string::npos);
    std::vector<std::string> files;
    for (const auto& name : filesIn(dir.path()))
        files.push_back((dir.path() / name).string());
    std::string report;
    EXPECT_EQ(checkColumns(files, &report), 0) << report;
    EXPECT_EQ(console.count(2), 0);
}

TEST_F(ExportFixture, AnUnwritableFolderFailsTheFloorAndNamesEveryFile)
{
    f.addPanel("A1", 2.0f, 1.2f);
    f.addPanel("A2", 2.0f, 1.2f);
    // Root writes into a folder without write permission; /proc takes no new files from anyone.
    fs::path folder = "/proc";
    if (geteuid() != 0) {
        folder = dir.path() / "ro";
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_EQ(exportUnitechnikSlabPanels(building, nullptr, folder.string(), *f.floor, options), -1);
    // One message for each panel: the export goes on after the first failure instead of stopping
    // there.
    EXPECT_EQ(console.count(2), 2);
    EXPECT_TRUE(printed(console, 2, (folder / "A1").string()));
    EXPECT_TRUE(printed(console, 2, (folder / "A2").string()));
    // Only the folder made by this test gets its permissions back; /proc was never changed.
    if (folder != "/proc")
        fs::permissions(folder, fs::perms::owner_all);
}

TEST_F(ExportFixture, ALaterElementRepeatingANameIsNotWrittenAndBothAreNamed)
{
    // The two panels of one name differ in length, 2 m and 3 m, so the content of the file tells
    // which of them was written.
    auto first = f.addPanel("DB1", 2.0f, 1.2f);
    f.addPanel("DB1", 3.0f, 1.2f);
    f.addPanel("../DB2", 2.0f, 1.2f);
    // The target lies one level below the temporary folder, so that a name beginning with "../"
    // would leave its file where the listing of dir shows it.
    const fs::path folder = dir.path() / "out";
    fs::create_directory(folder);
    auto log = std::make_shared<UnitechnikExportLog>();
    // The result is -1 although two files were written: one member left out is enough to fail the
    // floor.
    EXPECT_EQ(exportUnitechnikSlabPanels(building, nullptr, folder.string(), *f.floor, options, log), -1);
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{".._DB2", "DB1"}));
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"out"})) << "nothing lands outside the folder";
    // The file holds the first panel (2 m long).
    EXPECT_NE(testsupport::readFileBytes(folder / "DB1").find("02000 01200"), std::string::npos);
    int repeated = 0;
    // The clash is told in a single message, not once for each of the two panels.
    for (const auto& [level, text] : log->messages())
        repeated += level == 2 && text.find("DB1") != std::string::npos;
    EXPECT_EQ(repeated, 1);
    EXPECT_EQ(console.count(2), 0) << "with a log the messages wait for the export's finish";
    (void)first;
}

TEST_F(ExportFixture, TheEntryWritesIntoPxmlKeepsOtherFilesAndReportsSuccessOnlyWhenAllWereWritten)
{
    f.addPanel("YB1", 2.0f, 1.2f);
    f.addPanel("YB2", 2.0f, 1.2f);
    const fs::path pxml = dir.path() / "pxml";
    fs::create_directory(pxml);
    // A file the export does not know must survive, which shows that an existing "pxml" folder is
    // used as it stands.
    testsupport::writeFileBytes(pxml / "keep.txt", "mine");
    ASSERT_EQ(exportSlabPanelProductionData(building, options), 0);
    EXPECT_EQ(filesIn(pxml), (std::vector<std::string>{"YB1", "YB2", "keep.txt"}));
    EXPECT_TRUE(printed(console, 1, "全部文件导出成功 , 文件位于 \"" + pxml.string() + "\" 中。"));

    // A file that cannot be replaced (a folder of its name stands there): the partial-failure line.
    console.lines.clear();
    // A folder in the file's place blocks writing for root too, which missing write permission
    // would not do.
    fs::remove(pxml / "YB2");
    fs::create_directory(pxml / "YB2");
    // The entry returns 0 even when a file could not be written, unlike the floor export, which
    // gives -1. A caller learns of a partial failure from the messages alone.
    ASSERT_EQ(exportSlabPanelProductionData(building, options), 0);
    // This holds only because the recorded lines were cleared after the first run, which did print
    // the success line.
    EXPECT_FALSE(printed(console, 1, "全部文件导出成功"));
    EXPECT_TRUE(printed(console, 2, "部分文件保存失败！请确保  \"" + pxml.string() + "\"  可读写！"));
    EXPECT_TRUE(printed(console, 2, (pxml / "YB2").string()));
}

// Two panels of one storey under one name: the later is refused for its name, and the export's
// last line says how many members were left out and where the reason stands, without sending the
// user to the folder's permissions.
TEST_F(ExportFixture, AnElementRefusedForItsNameIsReportedByItsCauseNotAsAnUnwritableFolder)
{
    f.addPanel("YB1", 2.0f, 1.2f);
    f.addPanel("YB1", 3.0f, 1.2f);
    f.addPanel("YB2", 2.0f, 1.2f);
    // No "pxml" folder was made beforehand here, so the entry has to create it.
    ASSERT_EQ(exportSlabPanelProductionData(building, options), 0);
    const fs::path pxml = dir.path() / "pxml";
    EXPECT_EQ(filesIn(pxml), (std::vector<std::string>{"YB1", "YB2"}));
    EXPECT_TRUE(printed(console, 2, "构件名称“YB1”在本次导出中重复，后一个构件的 Unitechnik 文件未写出：" + (pxml / "YB1").string()));
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(console.lines.empty());
    // The summary must be the very last line, since it points the user to the messages above it.
    // The count is 1: of two panels named YB1 only the later is left out.
    EXPECT_EQ(console.lines.back().text,
              "有 1 个构件的 Unitechnik 文件未导出，原因见以上信息；其余文件位于 \"" + pxml.string() + "\" 中。");
    EXPECT_FALSE(printed(console, 2, "可读写"));
    EXPECT_FALSE(printed(console, 1, "全部文件导出成功"));
}

// Covers the cases where the entry itself returns -1: no floors chosen, no options at all, and a
// target that cannot hold a folder.
TEST_F(ExportFixture, TheEntriesRefuseWhatTheyCannotDo)
{
    auto none = std::make_shared<ExportDxfParm>();
    none->outputFolder = dir.str();
    EXPECT_EQ(exportSlabPanelProductionData(building, none), -1);
    EXPECT_TRUE(printed(console, 2, "没有楼层，无法导出......"));
    EXPECT_EQ(exportWallProductionData(building, nullptr), -1);

    // The target is an ordinary file, so "pxml" cannot be made below it, whatever rights the user
    // running the test has.
    testsupport::writeFileBytes(dir.path() / "file", "x");
    options->outputFolder = (dir.path() / "file").string();
    EXPECT_EQ(exportSlabPanelProductionData(building, options), -1);
    EXPECT_TRUE(printed(console, 2, "无法读写指定的目录，导出失败。"));
    EXPECT_FALSE(printed(console, 1, "全部文件导出成功"));
}

// The wall entry shares the "pxml" folder and the success line with the slab entry, and its files
// have to pass the same column check.
TEST_F(ExportFixture, TheWallEntryWritesOneFilePerWall)
{
    addWall(*f.floor, "WQ1", 0);
    addWall(*f.floor, "WQ2", 1);
    ASSERT_EQ(exportWallProductionData(building, options), 0);
    const fs::path pxml = dir.path() / "pxml";
    EXPECT_EQ(filesIn(pxml), (std::vector<std::string>{"WQ1", "WQ2"}));
    std::string report;
    EXPECT_EQ(checkColumns({(pxml / "WQ1").string(), (pxml / "WQ2").string()}, &report), 0) << report;
    EXPECT_TRUE(printed(console, 1, "全部文件导出成功"));
}

}  // namespace
}  // namespace zel
