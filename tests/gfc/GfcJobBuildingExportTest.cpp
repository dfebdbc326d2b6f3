// The whole job's GFC building exported as the window leaves it: imported, every beam and column
// made precast by the prefabrication panel while only the first storey is shown, the frames'
// regeneration run (it reaches the shown storey only), then the sheets of both storeys written.
// Every storey's members carry their bars in the model and on their sheets, and the storeys keep
// the file's heights; a precast member that cannot get bars is named on the console and on its
// sheet. The sheets are read back by ezdxf.
#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <map>
#include <set>

#include "../export/drawing/DrawingFacts.h"
#include "GfcImportModel.h"
#include "RecordingConsole.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "WorkbookCheck.h"
#include "beam/Beam2.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "dialogs/GUI_SetPrefab.h"
#include "dxf/ExportDxfParm.h"
#include "foundation/CurrentUser.h"
#include "export/DrawingExport.h"
#include "floor/ObjectNames.h"
#include "gfc/GFC_IO_Import.h"
#include "layout/LayoutManager.h"
#include "os/MessageBox.h"
#include "production/WorkbookExport.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace {

using namespace zel;
namespace fs = std::filesystem;
using drawingtest::DrawingFacts;
using gfcimporttest::ImportModel;

const fs::path kJobBuilding = fs::path(KVTA_TEST_DATA_DIR) / "gfc" / "job_building.gfc";

// The storey heights the fixture writer put beside the file.
std::vector<float> storeyHeightsOfTheFile()
{
    fs::path expectFile = kJobBuilding;
    expectFile.replace_extension(".expect.json");
    const std::string text = testsupport::readFileBytes(expectFile);
    Json::Value root;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << errors;
    std::vector<float> heights;
    for (const Json::Value& f : root["floors"])
        heights.push_back(f["storeyHeight"].asFloat());
    return heights;
}

// The building imported and switched to precast as the window leaves it before an export.
struct PrecastJobBuilding {
    ImportModel m;
    LayoutManager layouts;
    PrecastJobBuilding()
    {
        EXPECT_TRUE(std::make_shared<GFC_IO_Import>()->runImport(kJobBuilding.u16string(), true));
        for (int i = 0; i < 5 && m.runDeferred() > 0; ++i) {
        }
        // The prefabrication panel's phase, with the first storey shown and the others hidden.
        m.services->phase = 1;
        for (size_t i = 1; i < m.building().floors.size(); ++i)
            m.floor(i).displayFlags &= ~0x1u;
    }
    std::vector<std::shared_ptr<BaseObject>> beamsAndColumns()
    {
        std::vector<std::shared_ptr<BaseObject>> out;
        for (const auto& f : m.building().floors)
            for (const auto& c : f->getChildren())
                if (!c->isRemoved() && (dynamic_cast<Beam2*>(c.get()) || dynamic_cast<Column2*>(c.get())))
                    out.push_back(c);
        return out;
    }
    void makePrecastAndRunFrames()
    {
        GUI_SetPrefab::assignPrefab(beamsAndColumns(), true);
        // The frames' regeneration (twice a second) of the shown storey.
        for (int i = 0; i < 3; ++i)
            m.manager.update(1.0);
    }
    // The sheets of one kind of every storey written into the folder; the storey files' paths.
    std::vector<fs::path> exportSheets(uint32_t typeFlag, const testsupport::TempDir& dir)
    {
        os::ScriptedMessageBoxes boxes;
        boxes.answers.assign(4, os::MessageBoxAnswer::Yes);
        os::setMessageBoxBackend(&boxes);
        auto parm = std::make_shared<ExportDxfParm>();
        parm->outputFolder = dir.str();
        for (size_t i = 0; i < m.building().floors.size(); ++i)
            parm->floors.push_back(&m.floor(i));
        const int result = typeFlag == kExportColumns ? exportColumnDrawings(m.building(), parm)
                                                      : exportBeamDrawings(m.building(), parm);
        os::setMessageBoxBackend(nullptr);
        EXPECT_EQ(result, 0);
        std::vector<fs::path> files;
        const std::string stem = std::string("VAZozoruz") + (typeFlag == kExportColumns ? "-柱" : "-梁");
        for (size_t i = 0; i < m.building().floors.size(); ++i)
            files.push_back(dir.path() / floorDrawingFileName(stem, "dxf", m.floor(i).startFloorNumber(),
                                                               m.floor(i).storeyCount));
        return files;
    }
};

// The rows of the statistics book's overview sheet ("统计一览") under each storey's title: by
// storey, the cells of each member row (column letter to the dump's value, "n:2380.0").
std::vector<std::vector<std::map<std::string, std::string>>> overviewRows(const std::vector<std::string>& dump)
{
    std::map<int, std::map<std::string, std::string>> cells;
    bool overview = false;
    for (const std::string& line : dump) {
        if (line.rfind("sheet ", 0) == 0)
            overview = line == "sheet 统计一览";
        if (!overview || line.rfind("cell ", 0) != 0)
            continue;
        const size_t space = line.find(' ', 5);
        const std::string ref = line.substr(5, space - 5);
        const size_t digits = ref.find_first_of("0123456789");
        cells[std::stoi(ref.substr(digits))][ref.substr(0, digits)] = line.substr(space + 1);
    }
    std::vector<std::vector<std::map<std::string, std::string>>> storeys;
    for (const auto& [row, byColumn] : cells) {
        const auto a = byColumn.find("A");
        if (a == byColumn.end())
            continue;
        if (a->second.find("s:构件统计一览表(第") == 0)
            storeys.emplace_back();
        else if (a->second.rfind("n:", 0) == 0 && !storeys.empty())
            storeys.back().push_back(byColumn);
    }
    return storeys;
}

size_t liveBars(const BaseObject& member)
{
    size_t n = 0;
    for (const auto& c : member.getChildren())
        if (auto* group = dynamic_cast<RebarBatch*>(c.get()); group && !c->isRemoved())
            n += group->copyRebarList(false).size();
    return n;
}

// The layers that the drawing's blocks put entities on.
std::set<std::string> drawnLayers(const DrawingFacts& facts)
{
    std::set<std::string> layers;
    for (const auto& block : facts.all("block"))
        if (block.size() >= 3)
            for (size_t at = 0, next; at <= block[2].size(); at = next + 1) {
                next = block[2].find(',', at);
                if (next == std::string::npos)
                    next = block[2].size();
                layers.insert(block[2].substr(at, next - at));
            }
    return layers;
}

// The drawing's texts (model space and blocks).
std::vector<std::string> drawnTexts(const DrawingFacts& facts)
{
    std::vector<std::string> texts;
    for (const auto& t : facts.all("mtext"))
        texts.push_back(t.back());
    for (const auto& t : facts.all("blocktext"))
        texts.push_back(t.back());
    return texts;
}

TEST(GfcJobBuildingExport, EveryStoreysPrecastColumnsAndBeamsGetTheirBars)
{
    PrecastJobBuilding job;
    const std::vector<float> heights = storeyHeightsOfTheFile();
    ASSERT_EQ(job.m.building().floors.size(), heights.size());
    ASSERT_EQ(heights.size(), 2u);
    job.makePrecastAndRunFrames();
    testsupport::RecordingConsole console;
    // First the statistics books as openpyxl reads them: each storey lists its members with their
    // bar weight, and with the same heights as the other storey.
    for (const int kind : {1, 2}) {
        struct CompanyTen {
            CompanyTen() { setAccountCompanyNumber(10); }
            ~CompanyTen() { setAccountCompanyNumber(0); }
        } company;
        SCOPED_TRACE(kind == 1 ? "beams" : "columns");
        ExportDxfParm parm;
        parm.memberKind = kind;
        for (size_t i = 0; i < heights.size(); ++i)
            parm.floors.push_back(&job.m.floor(i));
        const testsupport::TempDir books;
        ASSERT_TRUE(exportExcelWorkbooksTo(parm, books.str(), nullptr));
        const ExcelExportNames names = excelExportNames(books.str(), "VAZozoruz", kind, 10, false);
        const auto storeys = overviewRows(testsupport::dumpWorkbook(names.statistics));
        ASSERT_EQ(storeys.size(), heights.size());
        std::vector<std::set<std::string>> memberHeights;
        for (size_t i = 0; i < storeys.size(); ++i) {
            SCOPED_TRACE("storey " + std::to_string(i + 1));
            EXPECT_FALSE(storeys[i].empty());
            std::set<std::string> seen;
            for (const auto& row : storeys[i]) {
                ASSERT_TRUE(row.count("H") && row.at("H").rfind("n:", 0) == 0) << row.at("A");
                EXPECT_GT(std::stod(row.at("H").substr(2)), 0.0) << "row " << row.at("A");
                if (row.count("E"))
                    seen.insert(row.at("E"));
            }
            memberHeights.push_back(seen);
        }
        EXPECT_EQ(memberHeights[1], memberHeights[0]);
    }

    // Then the sheets of both kinds.
    testsupport::TempDir dir;
    const std::vector<fs::path> columnFiles = job.exportSheets(kExportColumns, dir);
    const std::vector<fs::path> beamFiles = job.exportSheets(kExportBeams, dir);

    // The model: every precast member of every storey has its bars, the storeys stand at the
    // file's heights, and each storey's members are built alike (the file repeats one storey).
    std::vector<std::vector<size_t>> barsPerStorey;
    std::vector<std::vector<float>> columnHeightsPerStorey;
    for (size_t i = 0; i < heights.size(); ++i) {
        SCOPED_TRACE("storey " + std::to_string(i + 1));
        FloorLayer& floor = job.m.floor(i);
        EXPECT_FLOAT_EQ(floor.storeyHeight, heights[i]);
        std::vector<size_t> bars;
        std::vector<float> columnHeights;
        size_t columns = 0, beams = 0;
        for (Column2* column : floor.childrenOfType<Column2>()) {
            ASSERT_TRUE(column->layerColours) << column->getName();
            EXPECT_TRUE(column->hasDetailBars()) << column->getName();
            bars.push_back(liveBars(*column));
            columnHeights.push_back(column->columnHeight());
            ++columns;
        }
        for (Beam2* beam : floor.childrenOfType<Beam2>()) {
            ASSERT_TRUE(beam->isPrecast()) << beam->getName();
            EXPECT_TRUE(beam->hasDetailBars()) << beam->getName();
            bars.push_back(liveBars(*beam));
            ++beams;
        }
        EXPECT_EQ(columns, 12u);
        EXPECT_EQ(beams, 15u);
        barsPerStorey.push_back(bars);
        columnHeightsPerStorey.push_back(columnHeights);
    }
    EXPECT_EQ(barsPerStorey[1], barsPerStorey[0]);
    EXPECT_EQ(columnHeightsPerStorey[1], columnHeightsPerStorey[0]);

    // The sheets as ezdxf reads them: each storey's file draws longitudinal bars and hoops, and
    // carries no note of a member without bars.
    std::vector<fs::path> files = columnFiles;
    files.insert(files.end(), beamFiles.begin(), beamFiles.end());
    for (const fs::path& file : files)
        ASSERT_TRUE(fs::exists(file)) << file;
    const std::vector<DrawingFacts> read = drawingtest::readDrawings(files);
    ASSERT_EQ(read.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].filename().string());
        EXPECT_TRUE(read[i].auditClean());
        const std::set<std::string> layers = drawnLayers(read[i]);
        EXPECT_TRUE(layers.count("PC-纵筋")) << ::testing::PrintToString(layers);
        EXPECT_TRUE(layers.count("PC-箍筋")) << ::testing::PrintToString(layers);
        for (const std::string& text : drawnTexts(read[i]))
            EXPECT_EQ(text.find("未生成钢筋"), std::string::npos) << text;
    }
    for (const auto& line : console.lines)
        EXPECT_NE(line.level, kConsoleError) << line.text;
}

// The column setting of the building's columns is deleted from the library after they were made
// precast and before the hidden storey regenerated: its columns cannot get bars. The export
// writes their sheets, names them on the console and notes it on each sheet.
TEST(GfcJobBuildingExport, PrecastColumnsThatCannotGetBarsAreNamed)
{
    PrecastJobBuilding job;
    job.makePrecastAndRunFrames();
    std::set<std::string> settings;
    for (size_t i = 0; i < 2; ++i)
        for (Column2* column : job.m.floor(i).childrenOfType<Column2>())
            settings.insert(column->getSearchResult()->columnSettingName);
    ASSERT_EQ(settings.size(), 1u);
    {
        RecordList kept;
        for (const auto& record : getPropertyLibrary(6).snapshot())
            if (!settings.count(record->name))
                kept.push_back(record);
        getPropertyLibrary(6).replaceRecords(kept);
    }
    testsupport::RecordingConsole console;
    testsupport::TempDir dir;
    const std::vector<fs::path> files = job.exportSheets(kExportColumns, dir);

    std::vector<std::string> bare;
    for (size_t i = 0; i < 2; ++i)
        for (Column2* column : job.m.floor(i).childrenOfType<Column2>()) {
            ASSERT_TRUE(column->layerColours) << column->getName();
            EXPECT_FALSE(column->hasDetailBars()) << column->getName();
            bare.push_back(column->getName());
        }
    // One console line names every bare column and what it lacks.
    std::vector<std::string> named;
    for (const auto& line : console.lines)
        if (line.text.find("没有钢筋") != std::string::npos || line.text.find("未生成钢筋") != std::string::npos) {
            named.push_back(line.text);
            EXPECT_EQ(line.level, kConsoleError);
            for (const std::string& name : bare)
                EXPECT_NE(line.text.find(name), std::string::npos) << name << " in " << line.text;
        }
    EXPECT_EQ(named.size(), 1u) << ::testing::PrintToString(named);

    // Each storey's file notes the bare columns on their sheets and draws no bar.
    ASSERT_EQ(files.size(), 2u);
    const std::vector<DrawingFacts> read = drawingtest::readDrawings(files);
    ASSERT_EQ(read.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(files[i].filename().string());
        size_t notes = 0;
        for (const std::string& text : drawnTexts(read[i]))
            notes += text.rfind("构件 ", 0) == 0 && text.find(" 未生成钢筋") != std::string::npos;
        EXPECT_GT(notes, 0u);
        EXPECT_FALSE(drawnLayers(read[i]).count("PC-纵筋"));
    }
}

}  // namespace
