// Every output of the program made from the start page's sample project, opened as a user opens
// it, through the calls the export dialog, the lifting dialog and the production platform dialog
// make: the detail sheets and overviews of every member kind and the plans (python3-ezdxf through
// tests/support/sheet_check.py), the workbooks (openpyxl: sound books, numbers stored as numbers),
// the IFC model (web-ifc), the Unitechnik files of panels and walls (a reader written from the
// format's layout), the web scene (three's ObjectLoader), the lifting reports (python3-docx) and
// the slab panels' component list for the production platform (jsoncpp).
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "BarAudit.h"
#include "HeadlessProjectFixture.h"
#include "IfcElementsCheck.h"
#include "MemberCounts.h"
#include "SheetCheck.h"
#include "SheetReading.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "UnitechnikCheck.h"
#include "WorkbookCheck.h"
#include "app/DrawingExportWiring.h"
#include "app/SampleProject.h"
#include "beam/Beam2.h"
#include "catalogue/ComponentNumbering.h"
#include "column/Column2.h"
#include "dialogs/ExportEntries.h"
#include "dxf/ExportDxfParm.h"
#include "exchange/IFC_IO.h"
#include "export/DrawingExport.h"
#include "export/ThreeJsScene.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "lifting/LiftCheckRun.h"
#include "lifting/LiftReports.h"
#include "model/ObjectManager.h"
#include "model/Wall.h"
#include "os/MessageBox.h"
#include "production/PlatformRequests.h"
#include "production/WorkbookExport.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "wall/Wall_prefab3D.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// The user's answers: yes to every question (go on, overwrite), OK to every note; each kept.
class YesToEverything : public os::MessageBoxBackend {
public:
    os::MessageBoxAnswer show(const os::MessageBoxRequest& request) override
    {
        asked.push_back(request.text);
        return request.buttons == os::MessageBoxButtons::YesNo || request.buttons == os::MessageBoxButtons::YesNoCancel
                   ? os::MessageBoxAnswer::Yes
                   : os::MessageBoxAnswer::Ok;
    }
    std::vector<std::string> asked;
};

using SampleCounts = testsupport::MemberCounts;

std::vector<fs::path> filesIn(const fs::path& folder, const std::string& extension = {})
{
    std::vector<fs::path> out;
    if (!fs::is_directory(folder))
        return out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && (extension.empty() || e.path().extension() == extension))
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string listing(const std::vector<fs::path>& files)
{
    std::string text;
    for (const fs::path& f : files)
        text += f.filename().string() + "\n";
    return text;
}

class SampleExports : public testsupport::HeadlessProjectTest {
protected:
    void SetUp() override
    {
        HeadlessProjectTest::SetUp();
        os::setMessageBoxBackend(&answers);
        const fs::path gfc = fs::path(KVTA_SOURCE_DIR) / "resource" / "sample" / "KVTASample.gfc";
        std::string problem;
        ASSERT_TRUE(makeSampleProject(*system, gfc.string(), sample.string(), problem)) << problem;
        // Opened as the start page opens it: as a new project, no file of its own.
        system->pendingPath = sample.string();
        system->pendingAction = GraphicsSystem::kActionOpenAsNew;
        system->pendingFlag = true;
        system->processPendingProjectAction();
        ASSERT_TRUE(system->projectPath.empty());
        settle();
        counts = testsupport::countMembers(building());
        ASSERT_EQ(building().floors.size(), 2u);
    }
    void TearDown() override
    {
        os::setMessageBoxBackend(nullptr);
        HeadlessProjectTest::TearDown();
    }

    BuildingRecord& building() { return ObjectManager::getSingleton().currentBuilding(); }

    // Frames of the application thread until the model has nothing left to do.
    void settle()
    {
        for (int quiet = 0, i = 0; quiet < 5 && i < 20000; ++i) {
            system->processIncoming();
            system->update(0.016f);
            system->lock().lock();
            system->flushOutgoing();
            system->lock().unlock();
            quiet = system->busy ? 0 : quiet + 1;
        }
    }

    // The dialog's options with every storey ticked, for the page of a member kind.
    std::shared_ptr<ExportDxfParm> options(uint32_t memberKind, const fs::path& folder)
    {
        fs::create_directories(folder);
        auto parm = std::make_shared<ExportDxfParm>();
        parm->memberKind = memberKind;
        parm->outputFolder = folder.string();
        for (const auto& f : building().floors)
            if (auto floor = std::dynamic_pointer_cast<FloorLayer>(f)) {
                parm->floors.push_back(floor.get());
                parm->floorHolds.push_back(floor);
            }
        return parm;
    }

    // The beam sheets exported into a folder of their own (overviews left out), read by one of the
    // plan scripts of tests/data/plans; its output in `read`, the command it ran in `ran` (to run
    // another script over the same sheets).
    void readBeamSheets(const std::string& script, std::string& read, std::vector<std::string>* ran = nullptr)
    {
        const fs::path folder = out / "梁";
        ASSERT_EQ(exportMemberDrawings(building(), options(1, folder)), 0) << consoleText();
        settle();
        std::vector<std::string> command = {testsupport::debianPython(),
                                            std::string(KVTA_SOURCE_DIR) + "/tests/data/plans/" + script};
        for (const fs::path& f : filesIn(folder, ".dxf"))
            if (f.filename().string().find("Bom") == std::string::npos)
                command.push_back(f.string());
        ASSERT_GE(command.size(), 3u) << listing(filesIn(folder));
        ASSERT_EQ(testsupport::runProgram(command, &read), 0) << read.substr(0, 2000);
        if (ran)
            *ran = command;
    }

    // The member kind's sheets exported into the folder, and of them the storeys' sheets (the files
    // named after a storey, "…F.dxf") in `sheets`.
    void exportStoreySheets(uint32_t memberKind, const fs::path& folder, std::vector<fs::path>& sheets)
    {
        ASSERT_EQ(exportMemberDrawings(building(), options(memberKind, folder)), 0) << consoleText();
        settle();
        for (const fs::path& f : filesIn(folder, ".dxf"))
            if (f.filename().string().find("F.dxf") != std::string::npos)
                sheets.push_back(f);
    }

    std::string consoleText() const
    {
        std::string text;
        for (const ConsoleEntry& e : console.entries())
            text += e.text + "\n";
        return text;
    }
    std::string lastConsoleLine() const { return console.entries().empty() ? "" : console.entries().back().text; }

    // Every file as printed: each entity inside its sheet where the file has sheet frames, every
    // Chinese text on a style a reader can show; a file with something drawn. A two-half sheet
    // (the wall sheets) is two frames side by side, one sheet: its cross-out lines run over
    // both. A sheet that repeats one of another storey is crossed out and noted as such just
    // above its frame (the one text allowed there).
    void expectPrintable(const std::vector<fs::path>& files)
    {
        std::vector<std::future<testsupport::SheetCheck>> runs = testsupport::checkSheetsAtOnce(files);
        for (size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(files[i].filename().string());
            const testsupport::SheetCheck check = runs[i].get();
            ASSERT_TRUE(check.read) << check.raw.substr(0, 2000);
            EXPECT_GT(check.entities, 0);
            EXPECT_TRUE(check.unshownTexts.empty()) << check.unshownTexts.size() << " unshown, first "
                                                    << check.unshownTexts.front();
            if (check.frames.empty())
                continue;
            std::vector<testsupport::SheetBox> sheets = check.frames;
            std::sort(sheets.begin(), sheets.end(),
                      [](const auto& a, const auto& b) { return a.minY != b.minY ? a.minY < b.minY : a.minX < b.minX; });
            std::vector<testsupport::SheetBox> joined;
            for (const auto& f : sheets) {
                if (!joined.empty()) {
                    testsupport::SheetBox& last = joined.back();
                    if (std::abs(last.minY - f.minY) < 1 && std::abs(last.maxY - f.maxY) < 1 &&
                        std::abs(last.maxX - f.minX) < 1) {
                        last.maxX = f.maxX;
                        continue;
                    }
                }
                joined.push_back(f);
            }
            std::vector<std::string> outside;
            for (const auto& e : check.all) {
                const bool in = std::any_of(joined.begin(), joined.end(), [&](const auto& f) { return e.box.inside(f, 1.0); });
                const bool repeatNote =
                    e.type == "MTEXT" && e.layer == "PC-text" &&
                    std::any_of(joined.begin(), joined.end(), [&](const auto& f) {
                        return std::abs(e.box.minX - f.minX) < 1 && e.box.minY > f.maxY && e.box.minY < f.maxY + 1000;
                    });
                if (!in && !repeatNote)
                    outside.push_back(e.type + " " + e.layer + " " + e.handle);
            }
            EXPECT_TRUE(outside.empty()) << outside.size() << " outside, first " << outside.front();
        }
    }

    YesToEverything answers;
    const fs::path sample = workDir / "KVTASample.kvtx";
    const fs::path out = workDir / "out";
    SampleCounts counts;

    // Exports the sample's two storeys under the option word and checks the file with web-ifc.
    void exportIfcAndCheck(uint32_t word, const std::string& name);
};

// The sheets of every member kind (slab panels, beams, columns, walls, stairs) with their BOM
// overviews, one file a storey of each kind that has members there, and the plans of both
// storeys; every one printable. The members are named by their storey ("1PCLL-3", "2PCLL-3"), so
// the export asks nothing about repeated numbers.
TEST_F(SampleExports, SheetsOfEveryKindAndThePlansPrintInsideTheirFrames)
{
    ASSERT_GT(counts.slabPanels, 0u);
    ASSERT_GT(counts.beams, 0u);
    ASSERT_GT(counts.columns, 0u);
    ASSERT_GT(counts.walls, 0u);
    ASSERT_EQ(counts.stairs, 1u);
    const struct {
        uint32_t memberKind;
        const char* word;
        size_t storeys;  // storey files expected
    } kinds[] = {{0, "板", 2}, {1, "梁", 2}, {2, "柱", 2}, {3, "墙", 2}, {4, "楼梯", 1}};
    std::vector<fs::path> all;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.word);
        const fs::path folder = out / kind.word;
        const size_t asked = answers.asked.size();
        ASSERT_EQ(exportMemberDrawings(building(), options(kind.memberKind, folder)), 0) << consoleText();
        settle();
        for (size_t i = asked; i < answers.asked.size(); ++i)
            EXPECT_EQ(answers.asked[i].find("有重复"), std::string::npos) << answers.asked[i];
        EXPECT_EQ(lastConsoleLine().rfind("全部文件导出成功", 0), 0u) << consoleText();
        const std::vector<fs::path> files = filesIn(folder, ".dxf");
        size_t storeyFiles = 0, overviews = 0;
        for (const fs::path& f : files) {
            const std::string name = f.filename().string();
            storeyFiles += name.find(std::string("-") + kind.word + "_") != std::string::npos &&
                           name.find("F.dxf") != std::string::npos;
            overviews += name.find("Bom") != std::string::npos;
        }
        EXPECT_EQ(storeyFiles, kind.storeys) << listing(files);
        EXPECT_EQ(overviews, 1u) << listing(files);
        for (const fs::path& f : files)
            EXPECT_GT(fs::file_size(f), 1000u) << f;
        all.insert(all.end(), files.begin(), files.end());
    }
    {
        const fs::path folder = out / "平面";
        ASSERT_EQ(exportPlanDrawings(building(), options(0, folder)), 0) << consoleText();
        settle();
        const std::vector<fs::path> plans = filesIn(folder, ".dxf");
        EXPECT_FALSE(plans.empty()) << consoleText();
        all.insert(all.end(), plans.begin(), plans.end());
    }
    expectPrintable(all);
}

// The slab panel sheets as a draughtsman checks their scales (tests/support/view_scale_check.py,
// ezdxf): every view at the sheet's scale or at a standard one written on the sheet, no text under
// 1.8 mm on paper (a dimension's number in a shrunk view too), no text printed over another (on
// the sheets and their contents pages), every view inside the drawing border and clear of the
// others, and every
// dimension reading the panel's length: the length a reader recomputes from the drawing (times
// the dimension's linear factor) is the one written on it, a dimension whose drawn length differs
// carries its text, and the formwork plans give the panels' sizes (2750 and 1700 of the
// panels). LibreCAD's print of one sheet, read back by OCR, shows those sizes too, not the shrunk
// lengths it measures in a shrunk view.
TEST_F(SampleExports, SlabSheetViewsAtStandardScalesWithDimensionsReadingTheirLengths)
{
    const fs::path folder = out / "板";
    std::vector<fs::path> sheets;
    ASSERT_NO_FATAL_FAILURE(exportStoreySheets(0, folder, sheets));
    ASSERT_EQ(sheets.size(), 2u) << listing(filesIn(folder));
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/support/view_scale_check.py";
    const std::set<double> standard = {10, 15, 20, 25, 30, 40, 50, 60, 75, 100, 125, 150, 200};
    std::set<long> planLengths;
    size_t views = 0;
    for (const fs::path& file : sheets) {
        SCOPED_TRACE(file.filename().string());
        std::string raw;
        ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), script, file.string()}, &raw), 0) << raw;
        std::map<std::string, std::set<long>> formwork;  // sheet -> lengths its formwork plan reads
        size_t sheetCount = 0;
        std::istringstream lines(raw);
        for (std::string line; std::getline(lines, line);) {
            const std::vector<std::string> f = testsupport::tabFields(line);
            if (f[0] == "sheet") {
                ++sheetCount;
            } else if (f[0] == "view") {
                ASSERT_EQ(f.size(), 6u) << line;
                ++views;
                const double n = std::stod(f[4]);
                EXPECT_TRUE(standard.count(std::round(n)) && std::abs(n - std::round(n)) < 1e-3) << line;
                EXPECT_EQ(f[5], "1") << "scale not written: " << line;
            } else if (f[0] == "small" || f[0] == "overlap" || f[0] == "outside" || f[0] == "textover") {
                ADD_FAILURE() << line;
            } else if (f[0] == "dim") {
                ASSERT_EQ(f.size(), 6u) << line;
                const double length = std::stod(f[3]);
                const std::string& text = f[4];
                // A reader that ignores the linear factor prints the text, or what it measures.
                if (std::abs(std::stod(f[5]) - length) > 0.5)
                    EXPECT_FALSE(text.empty()) << "prints the drawing's length: " << line;
                // A written text is the length itself or a repeated spacing "150x36".
                if (!text.empty()) {
                    double shown = -1;
                    if (const size_t x = text.find('x'); x != std::string::npos)
                        shown = std::stod(text.substr(0, x)) * std::stod(text.substr(x + 1));
                    else if (text.find_first_not_of("0123456789.") == std::string::npos)
                        shown = std::stod(text);
                    if (shown >= 0)
                        EXPECT_NEAR(length, shown, 0.5) << line;
                }
                if (f[2] == "板模板图")
                    formwork[f[1]].insert(std::lround(length));
            }
        }
        EXPECT_GT(sheetCount, 0u) << raw.substr(0, 2000);
        EXPECT_EQ(formwork.size(), sheetCount) << raw.substr(0, 2000);
        for (const auto& [sheet, lengths] : formwork) {
            EXPECT_TRUE(lengths.count(1700)) << "sheet " << sheet << ": the panels are 1700 wide";
            planLengths.insert(lengths.begin(), lengths.end());
        }
    }
    EXPECT_GT(views, 0u);
    EXPECT_TRUE(planLengths.count(2750)) << "no formwork plan reads the panels' 2750 length";

    // The first sheet of the first storey, printed alone so that its texts are legible.
    const fs::path one = workDir / "one-sheet.dxf";
    std::string raw;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), script, sheets.front().string(), "--keep", "0",
                                       one.string()},
                                      &raw),
              0)
        << raw;
    const testsupport::SheetReading reading = testsupport::readPrintedSheet(one, workDir / "print", {"2750", "1700"});
    if (!reading.skipped.empty())
        GTEST_SKIP() << reading.skipped;
    ASSERT_TRUE(reading.read()) << reading.raw.substr(0, 2000);
    EXPECT_TRUE(reading.missing({"2750", "1700"}).empty()) << reading.raw.substr(0, 3000);
}

// The storeys' slab sheets (导出 → 叠合板 → 导出图纸), drawn by the stages of the worker pool, hold
// what the same sheets drawn one after another on this thread hold, on 2 workers and twice on 8:
// every block and entity, the panels' view and dimension blocks among them, in its place
// (tests/support/drawing_contents.py, ezdxf). They were listed in the order the workers happened
// to deliver them, so from run to run the file's dimension blocks held other dimensions.
TEST_F(SampleExports, SlabSheetsDrawnOnWorkersHoldWhatTheSheetsDrawnInTurnHold)
{
    std::vector<fs::path> inTurn;
    ASSERT_NO_FATAL_FAILURE(exportStoreySheets(0, out / "板_in_turn", inTurn));
    ASSERT_EQ(inTurn.size(), 2u) << listing(filesIn(out / "板_in_turn"));
    // The group's finish comes back to this thread as a message.
    registerThreadMessageSystem(system.get());
    std::map<fs::path, std::vector<std::string>> compare;  // file name -> the command that compares it
    for (const fs::path& f : inTurn)
        compare[f.filename()] = {testsupport::debianPython(),
                                 std::string(KVTA_SOURCE_DIR) + "/tests/support/drawing_contents.py", f.string()};
    int run = 0;
    for (int workers : {2, 8, 8}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const fs::path folder = out / ("板_on_workers_" + std::to_string(run++));
        auto pool = std::make_unique<ThreadPool>(workers);
        const size_t lines = console.entries().size();
        ASSERT_EQ(exportMemberDrawings(building(), options(0, folder)), 0) << consoleText();
        const auto finished = [&] {
            return console.entries().size() > lines && (lastConsoleLine().find("导出成功") != std::string::npos ||
                                                        lastConsoleLine().find("保存失败") != std::string::npos);
        };
        // A guard against a hang only: the export's end is what is waited for.
        const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        while (!finished() && std::chrono::steady_clock::now() < guard) {
            system->processIncoming();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        pool.reset();
        ASSERT_EQ(lastConsoleLine().rfind("全部文件导出成功", 0), 0u) << consoleText();
        settle();
        for (auto& [name, command] : compare) {
            ASSERT_TRUE(fs::exists(folder / name)) << listing(filesIn(folder));
            command.push_back((folder / name).string());
        }
    }
    for (const auto& [name, command] : compare) {
        SCOPED_TRACE(name.string());
        std::string read;
        ASSERT_EQ(testsupport::runProgram(command, &read), 0) << read.substr(0, 2000);
        std::istringstream lines(read);
        size_t compared = 0;
        for (std::string line; std::getline(lines, line); ++compared)
            EXPECT_EQ(line.rfind("same\t", 0), 0u) << line.substr(0, 1500);
        EXPECT_EQ(compared, 3u) << read.substr(0, 2000);
    }
}

// The tables and notes of the slab panel and wall sheets, as printed: no text of them under
// 1.8 mm on paper (the bar schedules, the parameter, count and part tables, the closing note),
// none printed over another text, nothing past the inner drawing border (tests/support/
// view_scale_check.py and tests/data/plans/inner_border.py, ezdxf). The tables were once written
// with texts of 0.8 to 1.75 mm, cells shrinking the texts too wide for them.
TEST_F(SampleExports, SlabAndWallSheetTablesPrintLegiblyInsideTheBorder)
{
    const std::string viewCheck = std::string(KVTA_SOURCE_DIR) + "/tests/support/view_scale_check.py";
    const std::string borderCheck = std::string(KVTA_SOURCE_DIR) + "/tests/data/plans/inner_border.py";
    for (const auto& [memberKind, word] : {std::pair<uint32_t, const char*>{0, "板"}, {3, "墙"}}) {
        SCOPED_TRACE(word);
        const fs::path folder = out / word;
        std::vector<fs::path> sheets;
        ASSERT_NO_FATAL_FAILURE(exportStoreySheets(memberKind, folder, sheets));
        ASSERT_EQ(sheets.size(), 2u) << listing(filesIn(folder));
        for (const fs::path& file : sheets) {
            SCOPED_TRACE(file.filename().string());
            std::string raw;
            ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), viewCheck, file.string()}, &raw), 0) << raw;
            size_t sheetCount = 0;
            std::istringstream lines(raw);
            for (std::string line; std::getline(lines, line);) {
                const std::string key = line.substr(0, line.find('\t'));
                sheetCount += key == "sheet";
                EXPECT_TRUE(key != "tablesmall" && key != "textover" && key != "outside" && key != "small") << line;
            }
            EXPECT_GT(sheetCount, 0u) << raw.substr(0, 2000);
            ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), borderCheck, file.string()}, &raw), 0)
                << raw.substr(0, 2000);
            std::istringstream border(raw);
            for (std::string line; std::getline(border, line);)
                EXPECT_NE(line.rfind("past", 0), 0u) << line;
        }
    }
}

// The beam, column, wall and stair sheets as a draughtsman checks their scales
// (tests/support/view_scale_check.py, ezdxf; tests/data/plans/inner_border.py): every titled
// view at the sheet's scale or at a standard one written on the sheet, no text of a view under
// 1.8 mm on paper (a dimension's number in a shrunk view too), nor of the beam, column and stair
// sheets' tables, notes and marks (their bar sketches' labels too), no two views' boxes overlapping,
// no text printed over another (chained dimension numbers, labels, title block values, the
// contents pages), nothing past the inner drawing border, and
// every dimension of a view reading the same length whether a reader applies its linear factor
// or prints its text. The column sheets' two key-slot details are such views, and so is the wall
// sheets' reinforcement view with its labels and dimension rows.
TEST_F(SampleExports, BeamColumnWallAndStairSheetsKeepTheirViewsAtStandardScalesApartAndInside)
{
    const std::set<double> standard = {10, 15, 20, 25, 30, 40, 50, 60, 75, 100, 125, 150, 200};
    const std::string viewCheck = std::string(KVTA_SOURCE_DIR) + "/tests/support/view_scale_check.py";
    const std::string borderCheck = std::string(KVTA_SOURCE_DIR) + "/tests/data/plans/inner_border.py";
    const struct {
        uint32_t memberKind;
        const char* word;
        const char* mustShow;  // a view title every sheet of the kind has, "" for none
        size_t frames;         // frames a sheet: a wall sheet is two halves side by side
        bool tablesChecked;    // its tables and notes print no text under 1.8 mm either
    } kinds[] = {{1, "梁", "1-1剖面", 1, true},
                 {2, "柱", "柱上键槽", 1, true},
                 {3, "墙", "正视配筋图", 2, false},
                 {4, "楼梯", "", 1, true}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.word);
        const fs::path folder = out / kind.word;
        std::vector<fs::path> sheets;
        ASSERT_NO_FATAL_FAILURE(exportStoreySheets(kind.memberKind, folder, sheets));
        ASSERT_FALSE(sheets.empty()) << listing(filesIn(folder));
        for (const fs::path& file : sheets) {
            SCOPED_TRACE(file.filename().string());
            std::string raw;
            ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), viewCheck, file.string()}, &raw), 0) << raw;
            size_t shown = 0;  // views titled mustShow
            size_t sheetCount = 0;
            std::istringstream lines(raw);
            for (std::string line; std::getline(lines, line);) {
                const std::vector<std::string> f = testsupport::tabFields(line);
                if (f[0] == "sheet") {
                    ++sheetCount;
                } else if (f[0] == "view") {
                    ASSERT_EQ(f.size(), 6u) << line;
                    const double n = std::stod(f[4]);
                    EXPECT_TRUE(standard.count(std::round(n)) && std::abs(n - std::round(n)) < 1e-3) << line;
                    EXPECT_EQ(f[5], "1") << "scale not written: " << line;
                    shown += f[2] == kind.mustShow;
                } else if (f[0] == "small" || f[0] == "overlap" || f[0] == "outside" || f[0] == "textover") {
                    ADD_FAILURE() << line;
                } else if (f[0] == "tablesmall" && kind.tablesChecked) {
                    ADD_FAILURE() << line;
                } else if (f[0] == "dim") {
                    ASSERT_EQ(f.size(), 6u) << line;
                    const double length = std::stod(f[3]);
                    if (std::abs(std::stod(f[5]) - length) > 0.5)
                        EXPECT_FALSE(f[4].empty()) << "prints the drawing's length: " << line;
                    if (!f[4].empty() && f[4].find_first_not_of("0123456789.") == std::string::npos)
                        EXPECT_NEAR(length, std::stod(f[4]), 0.5) << line;
                }
            }
            EXPECT_GT(sheetCount, 0u) << raw.substr(0, 2000);
            if (*kind.mustShow)
                EXPECT_EQ(shown, sheetCount / kind.frames) << kind.mustShow << "\n" << raw.substr(0, 2000);
            ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), borderCheck, file.string()}, &raw), 0)
                << raw.substr(0, 2000);
            std::istringstream border(raw);
            for (std::string line; std::getline(border, line);)
                EXPECT_NE(line.rfind("past", 0), 0u) << line;
        }
    }
}

// The wall sheets' front views as a draughtsman looks for a wall's length on them
// (tests/support/wall_front_lengths.py, ezdxf): each front view dimensions the length of the walls
// named on its sheet as one dimension outside its chains, a wall with an opening (its segments
// chained along one side) and one without (its ends short of the bars' reach) alike.
TEST_F(SampleExports, WallFrontViewsReadTheirWallsLength)
{
    std::map<std::string, long> lengths;  // wall name -> its length in millimetres
    std::set<std::string> opened;         // walls with an opening
    const std::function<void(const BaseObject&)> collect = [&](const BaseObject& o) {
        for (const auto& c : o.getChildren()) {
            if (!c || c->isRemoved())
                continue;
            if (auto wall = std::dynamic_pointer_cast<Wall_prefab3D>(c)) {
                const std::string name = makeQualifiedName(*wall, false);
                lengths[name] = std::lround(double(wall->size.x) * 1000.0);
                for (const auto& segment : wall->segments)
                    if (segment && segment->hasOpening())
                        opened.insert(name);
            } else {
                collect(*c);
            }
        }
    };
    for (const auto& floor : building().floors)
        if (floor)
            collect(*floor);
    ASSERT_FALSE(opened.empty());
    ASSERT_GT(lengths.size(), opened.size());

    const fs::path folder = out / "墙";
    std::vector<fs::path> sheets;
    ASSERT_NO_FATAL_FAILURE(exportStoreySheets(3, folder, sheets));
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/support/wall_front_lengths.py";
    std::set<std::string> seen;
    for (const fs::path& file : sheets) {
        SCOPED_TRACE(file.filename().string());
        std::string raw;
        ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), script, file.string()}, &raw), 0) << raw;
        size_t views = 0;
        std::istringstream lines(raw);
        for (std::string line; std::getline(lines, line);) {
            const std::vector<std::string> f = testsupport::tabFields(line);
            ASSERT_EQ(f.size(), 4u) << line;
            ++views;
            std::vector<double> shown;
            if (f[3] != "none")
                for (size_t at = 0; at <= f[3].size();) {
                    const size_t comma = std::min(f[3].find(',', at), f[3].size());
                    shown.push_back(std::stod(f[3].substr(at, comma - at)));
                    at = comma + 1;
                }
            std::istringstream names(f[2]);
            size_t known = 0;
            for (std::string name; names >> name;) {
                const auto wall = lengths.find(name);
                if (wall == lengths.end())
                    continue;
                ++known;
                seen.insert(name);
                EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                                        [&](double v) { return std::abs(v - double(wall->second)) < 0.5; }))
                    << name << (opened.count(name) ? " (with an opening)" : "") << " is " << wall->second
                    << " long; its front view reads " << f[3];
            }
            EXPECT_GT(known, 0u) << "no wall of the sample named on the sheet: " << line;
        }
        EXPECT_GT(views, 0u) << raw.substr(0, 2000);
    }
    for (const auto& [name, mm] : lengths)
        EXPECT_TRUE(seen.count(name)) << name << " has no front view";
}

// The BOM overviews of every member kind and the plans, read by the same check for texts printed
// over other texts: none anywhere (the 构件数量统计表's names fitted to their cells; the width of a
// region's panels was once written over itself, once a panel; the plans' many-line member labels
// once printed over the numbers of a region's panels, 1YB-3 over 2750, and over each other).
TEST_F(SampleExports, OverviewsAndPlansPrintNoTextOverAnother)
{
    const std::string viewCheck = std::string(KVTA_SOURCE_DIR) + "/tests/support/view_scale_check.py";
    std::vector<fs::path> overviews;
    for (const uint32_t kind : {0u, 1u, 2u, 3u, 4u}) {
        const fs::path folder = out / std::to_string(kind);
        ASSERT_EQ(exportMemberDrawings(building(), options(kind, folder)), 0) << consoleText();
        settle();
        for (const fs::path& f : filesIn(folder, ".dxf"))
            if (f.filename().string().find("Bom") != std::string::npos)
                overviews.push_back(f);
    }
    EXPECT_EQ(overviews.size(), 5u);
    const fs::path planFolder = out / "平面";
    ASSERT_EQ(exportPlanDrawings(building(), options(0, planFolder)), 0) << consoleText();
    settle();
    const std::vector<fs::path> plans = filesIn(planFolder, ".dxf");
    ASSERT_FALSE(plans.empty()) << consoleText();
    std::vector<fs::path> read = overviews;
    read.insert(read.end(), plans.begin(), plans.end());
    for (const fs::path& file : read) {
        SCOPED_TRACE(file.filename().string());
        std::string raw;
        ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), viewCheck, file.string()}, &raw), 0) << raw;
        std::istringstream lines(raw);
        for (std::string line; std::getline(lines, line);)
            EXPECT_NE(line.rfind("textover", 0), 0u) << line;
    }
}

// The plans as the export dialog asks for them with only the six plan kinds ticked (its other
// boxes as a new dialog has them): the numbering plan file, the bar assembly plan and the plan
// layout, read back by ezdxf. Every numbering plan numbers its members: the beams by their
// installation order (never "0"), the panels by their codes, the members named; both assembly
// plans name the members; the legend stands at a size of the labels' order (at most four times
// the smallest), clear of the plans and of every other text; no text prints over another.
TEST_F(SampleExports, PlansOfTheSixKindsNumberTheirMembers)
{
    const fs::path folder = out / "plans";
    auto parm = options(0, folder);
    parm->contentFlags = uint64_t(0x3f) << 32;
    ASSERT_EQ(exportPlanDrawings(building(), parm), 0) << consoleText();
    settle();
    EXPECT_EQ(lastConsoleLine().rfind("全部文件导出成功", 0), 0u) << consoleText();
    // The files are named after the project: the one file ending in "_pm.dxf" gives the stem.
    std::string stem;
    for (const fs::path& f : filesIn(folder, ".dxf"))
        if (const std::string name = f.string(); name.size() > 7 && name.compare(name.size() - 7, 7, "_pm.dxf") == 0)
            stem = name.substr(0, name.size() - 7);
    ASSERT_FALSE(stem.empty()) << listing(filesIn(folder));
    const std::vector<std::string> endings = {"_pm.dxf", "_钢筋拼装图.dxf", "_平面布置图.dxf"};
    std::vector<std::string> command = {testsupport::debianPython(),
                                        std::string(KVTA_SOURCE_DIR) + "/tests/data/plans/plan_texts.py"};
    for (const std::string& ending : endings) {
        ASSERT_TRUE(fs::exists(stem + ending)) << ending << "\n" << listing(filesIn(folder));
        command.push_back(stem + ending);
    }
    std::string read;
    ASSERT_EQ(testsupport::runProgram(command, &read), 0) << read.substr(0, 2000);
    struct Text {
        std::string layer, text;
        double height = 0, minX = 0, minY = 0, maxX = 0, maxY = 0;
    };
    std::map<std::string, std::vector<Text>> texts;
    std::map<std::string, std::array<double, 4>> drawn;
    std::string file;
    std::istringstream lines(read);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> f = testsupport::tabFields(line);
        if (f[0] == "file")
            file = f[1].substr(stem.size());
        else if (f[0] == "drawn") {
            std::array<double, 4> b{};
            std::istringstream(f[1]) >> b[0] >> b[1] >> b[2] >> b[3];
            drawn[file] = b;
        } else if (f[0] == "text" && f.size() == 5) {
            Text t;
            t.layer = f[1];
            t.height = std::stod(f[2]);
            if (f[3] != "-")
                std::istringstream(f[3]) >> t.minX >> t.minY >> t.maxX >> t.maxY;
            else
                t.minX = 1;  // no box: left out of the overlap checks
            t.text = f[4];
            texts[file].push_back(t);
        }
    }
    // The members' names and the beams' installation numbers the plans should carry.
    std::set<std::string> names, orders;
    for (const auto& f : building().floors)
        for (Beam2* beam : f->childrenOfType<Beam2>()) {
            if (!beam->mesh || beam->isRemoved())
                continue;
            EXPECT_GT(beam->installOrder[0] >> 2, 0) << makeQualifiedName(*beam, false);
            orders.insert(std::to_string(beam->installOrder[0] >> 2));
            names.insert(makeQualifiedName(*beam, false));
        }
    ASSERT_FALSE(orders.empty());
    const std::string legend = "编号说明:楼层-序号(预制板编号)";
    for (const std::string& ending : endings) {
        SCOPED_TRACE(ending);
        const std::vector<Text>& all = texts[ending];
        std::set<std::string> seen;
        double labelHeight = 0;
        for (const Text& t : all) {
            seen.insert(t.text);
            if (t.text != legend && t.height > 0)
                labelHeight = labelHeight > 0 ? std::min(labelHeight, t.height) : t.height;
            EXPECT_NE(t.text, "0") << "a label reads 0";
        }
        size_t named = 0;
        for (const std::string& name : names)
            named += seen.count(name) || std::any_of(all.begin(), all.end(), [&](const Text& t) {
                         return t.text.rfind(name + "\\n", 0) == 0;
                     });
        EXPECT_GT(named, 0u) << "no beam is named";
        if (ending != "_pm.dxf")
            continue;
        for (const std::string& order : orders)
            EXPECT_TRUE(seen.count(order)) << "installation number " << order;
        const auto it = std::find_if(all.begin(), all.end(), [&](const Text& t) { return t.text == legend; });
        ASSERT_NE(it, all.end());
        EXPECT_GE(it->height, labelHeight);
        EXPECT_LE(it->height, 4 * labelHeight);
        const std::array<double, 4>& plans = drawn[ending];
        const bool apart = it->maxX < plans[0] || it->minX > plans[2] || it->maxY < plans[1] || it->minY > plans[3];
        for (const Text& t : all)
            if (&t != &*it && t.maxX >= t.minX)
                EXPECT_TRUE(it->maxX < t.minX || it->minX > t.maxX || it->maxY < t.minY || it->minY > t.maxY)
                    << "the legend prints over " << t.text;
        EXPECT_TRUE(apart) << "legend " << it->minX << " " << it->minY << " " << it->maxX << " " << it->maxY
                           << ", plans " << plans[0] << " " << plans[1] << " " << plans[2] << " " << plans[3];
    }
    // The panels' codes print clear of their regions' numbers (DBS1-67-2717-12a once stood over
    // 1700), and every other text clear of the others too.
    const std::string viewCheck = std::string(KVTA_SOURCE_DIR) + "/tests/support/view_scale_check.py";
    for (const std::string& ending : endings) {
        SCOPED_TRACE(ending);
        std::string raw;
        ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), viewCheck, stem + ending}, &raw), 0) << raw;
        std::istringstream lines(raw);
        for (std::string line; std::getline(lines, line);)
            EXPECT_NE(line.rfind("textover", 0), 0u) << line;
    }
}

// The contents pages (the index sheet that every sheet file of the export carries): drawn on the
// shipped template of the program's folder, every row's serial number, drawing number, names and
// paper size inside the template's grid, each in the column its header names, as ezdxf reads them.
TEST_F(SampleExports, ContentsRowsStandInTheTemplatesGrid)
{
    // The program's folder holds its resources, as an installed program's does.
    fs::create_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", startDir / "resource");
    std::string read;
    ASSERT_NO_FATAL_FAILURE(readBeamSheets("contents_rows.py", read));
    size_t rows = 0;
    std::istringstream lines(read);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.rfind("fault", 0), 0u) << line;
        if (line.rfind("rows ", 0) == 0)
            rows += std::stoul(line.substr(5));
    }
    EXPECT_GT(rows, 0u) << read;
}

// The beam sheets inside their inner drawing border, as ezdxf measures every entity against the
// title block's border: the key plan of each sheet (layer "PC-方位指示") among them; and the
// members' names of each title block inside its "图名" cell, however many members a sheet has.
TEST_F(SampleExports, BeamSheetsStayInsideTheInnerBorderAndTheirTitleCells)
{
    std::string read;
    std::vector<std::string> command;
    ASSERT_NO_FATAL_FAILURE(readBeamSheets("inner_border.py", read, &command));
    size_t sheets = 0;
    std::istringstream lines(read);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.rfind("past", 0), 0u) << line;
        if (line.rfind("sheets\t", 0) == 0)
            sheets += std::stoul(line.substr(line.rfind('\t') + 1));
    }
    EXPECT_GT(sheets, 0u) << read;

    command[1] = std::string(KVTA_SOURCE_DIR) + "/tests/data/plans/title_cell.py";
    ASSERT_EQ(testsupport::runProgram(command, &read), 0) << read.substr(0, 2000);
    size_t cells = 0;
    std::istringstream cellLines(read);
    for (std::string line; std::getline(cellLines, line);) {
        EXPECT_NE(line.rfind("fault", 0), 0u) << line;
        if (line.rfind("cell\t", 0) == 0)
            cells += std::stoul(line.substr(line.rfind('\t') + 1));
    }
    EXPECT_EQ(cells, sheets) << read;
}

// The workbooks of every member kind: written, sound for openpyxl, and every number a number
// (no decimal stored as text).
TEST_F(SampleExports, WorkbooksOfEveryKindHoldTheirNumbersAsNumbers)
{
    std::vector<std::string> books;
    for (uint32_t kind = 0; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        const fs::path folder = out / ("books_" + std::to_string(kind));
        ASSERT_TRUE(exportExcelWorkbooksTo(*options(kind, folder), folder.string(), nullptr)) << consoleText();
        const std::vector<fs::path> files = filesIn(folder);
        EXPECT_FALSE(files.empty());
        for (const fs::path& f : files)
            if (f.extension() == ".xlsx")
                books.push_back(f.string());
    }
    ASSERT_FALSE(books.empty());
    const std::vector<std::string> verdicts = testsupport::validateWorkbooks(books);
    ASSERT_EQ(verdicts.size(), books.size());
    for (size_t i = 0; i < books.size(); ++i) {
        SCOPED_TRACE(fs::path(books[i]).filename().string());
        EXPECT_EQ(verdicts[i], "ok");
        const std::vector<std::string> texts = testsupport::numericTextCells(books[i]);
        EXPECT_TRUE(texts.empty()) << testsupport::joinedLines(texts).substr(0, 1000);
    }
}

// The IFC model of both storeys, with precast and cast-in-place members and the stair, from the
// export page's default ("整体模型" alone), from its precast and cast-in-place bodies, and with
// every option: web-ifc counts one element a member of each kind, every body inside its storey
// (the stair alone with its allowance), every shell closed with a positive volume, and every
// reinforcing bar a bar with a body, a diameter and a length.
TEST_F(SampleExports, IfcModelHoldsEveryMemberWithinItsStorey)
{
    const struct {
        const char* what;
        uint32_t options;
    } words[] = {{"page default", IFC_IO::kRecognised},
                 {"bodies", 0x2 | 0x4 | 0x20 | 0x100 | 0x1000 | 0x10000},
                 {"every option", 0xFFFFFFFFu & ~IFC_IO::kRecognised}};
    for (const auto& word : words) {
        SCOPED_TRACE(word.what);
        ASSERT_NO_FATAL_FAILURE(exportIfcAndCheck(word.options, std::string("sample-") +
                                                                    std::to_string(&word - words) + ".ifc"));
    }
}

void SampleExports::exportIfcAndCheck(uint32_t word, const std::string& name)
{
    fs::create_directories(out);
    const fs::path file = out / name;
    auto io = std::make_shared<IFC_IO>();
    io->options = word;
    std::vector<int32_t> ids;
    for (const auto& f : building().floors)
        ids.push_back(static_cast<FloorLayer&>(*f).floorId);
    const std::string path = file.string();
    io->exportBuilding(std::u16string(path.begin(), path.end()), building(), ids);
    settle();
    ASSERT_TRUE(fs::exists(file)) << consoleText();
    std::string text;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/node", std::string(KVTA_SOURCE_DIR) + "/tests/scripts/ifc/check_ifc.js",
                                       file.string()},
                                      &text),
              0)
        << text.substr(0, 2000);
    Json::Value read;
    ASSERT_TRUE(Json::Reader().parse(text, read));
    const Json::Value& n = read["counts"];
    const auto count = [&](const char* type) { return size_t(n[type].asUInt()); };
    EXPECT_EQ(count("IfcColumn"), counts.columns);
    EXPECT_EQ(count("IfcBeam"), counts.beams);
    EXPECT_EQ(count("IfcWall") + count("IfcWallStandardCase"), counts.castWalls + counts.walls);
    EXPECT_EQ(count("IfcStair"), counts.stairs);
    EXPECT_EQ(count("IfcStairFlight"), counts.stairFlights);
    EXPECT_EQ(count("IfcSlab"), counts.slabRegions + counts.slabPanels + counts.landings);
    EXPECT_EQ(read["badShells"].size(), 0u) << read["badShells"].toStyledString().substr(0, 2000);
    ASSERT_GT(read["elements"].size(), 0u);
    ASSERT_NO_FATAL_FAILURE(testsupport::expectElementsWithinTheirStoreys(read));
    EXPECT_EQ(read["bars"].size(), count("IfcReinforcingBar"));
    testsupport::expectBarsCountable(read);
    if (word & (IFC_IO::kBeamBars | IFC_IO::kColumnBars | IFC_IO::kSlabBars | IFC_IO::kWallBars)) {
        EXPECT_GT(read["bars"].size(), 0u);
    }
}

// The production data of the slab panels and of the walls: a Unitechnik file a member of both
// storeys, named by the member, read by the format's own layout (block order and widths, no
// negative coordinate, the element's size as its outline, no two records alike).
TEST_F(SampleExports, UnitechnikFilesOfPanelsAndWallsReadByTheFormatsLayout)
{
    const struct {
        bool walls;
        const char* word;
    } kinds[] = {{false, "板"}, {true, "墙"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.word);
        const fs::path folder = out / kind.word;
        auto parm = options(kind.walls ? 3 : 0, folder);
        ASSERT_EQ(kind.walls ? exportWallCam(building(), parm) : exportSlabPanelCam(building(), parm), 0) << consoleText();
        settle();
        const fs::path pxml = folder / "pxml";
        EXPECT_EQ(lastConsoleLine(), "全部文件导出成功 , 文件位于 \"" + pxml.generic_string() + "\" 中。") << consoleText();
        std::set<std::string> expected;
        for (const auto& f : building().floors)
            for (const auto& c : f->getChildren()) {
                if (!c || c->isRemoved())
                    continue;
                if (kind.walls && dynamic_cast<Wall_prefab3D*>(c.get()))
                    expected.insert(makeQualifiedName(*c, false));
                if (!kind.walls && dynamic_cast<Plate*>(c.get()))
                    for (const auto& p : c->getChildren())
                        if (dynamic_cast<subPlate*>(p.get()) && !p->isRemoved())
                            expected.insert(makeQualifiedName(*p, false));
            }
        EXPECT_EQ(expected.size(), kind.walls ? counts.walls : counts.slabPanels) << "names repeat";
        const std::vector<fs::path> written = filesIn(pxml);
        std::set<std::string> writtenNames;
        for (const fs::path& f : written)
            writtenNames.insert(f.filename().string());
        EXPECT_EQ(writtenNames, expected) << listing(written);
        testsupport::expectUnitechnikFilesRead(pxml, expected, out / (std::string("expected-") + kind.word + ".txt"));
    }
}

// The sample opened as new is named by its own file in every output until saved under another:
// the sheets' and workbooks' file names, the workbooks' cells (their 楼栋 column, member ids and
// titles, read by openpyxl and xlrd) and the Unitechnik files' HEADER__ records.
TEST_F(SampleExports, OutputsAreNamedAfterTheSampleRatherThanAStandIn)
{
    const std::string standIn = "VAZozoruz", own = "KVTASample";
    // The program's start-up gives the sheet export the project's file; the fixture starts none.
    installDrawingExportHooks(system.get());
    struct Uninstall {
        ~Uninstall() { installDrawingExportHooks(nullptr); }
    } uninstall;
    const fs::path sheets = out / "named_sheets";
    ASSERT_EQ(exportMemberDrawings(building(), options(0, sheets)), 0) << consoleText();
    settle();
    std::vector<fs::path> files = filesIn(sheets, ".dxf");
    ASSERT_FALSE(files.empty());
    for (uint32_t kind = 0; kind <= 4; ++kind) {
        const fs::path folder = out / ("named_books_" + std::to_string(kind));
        ASSERT_TRUE(exportExcelWorkbooksTo(*options(kind, folder), folder.string(), nullptr)) << consoleText();
        for (const fs::path& f : filesIn(folder))
            files.push_back(f);
    }
    for (bool walls : {false, true}) {
        const fs::path folder = out / (walls ? "named_cam_walls" : "named_cam_panels");
        auto parm = options(walls ? 3 : 0, folder);
        ASSERT_EQ(walls ? exportWallCam(building(), parm) : exportSlabPanelCam(building(), parm), 0) << consoleText();
        settle();
        for (const fs::path& f : filesIn(folder))
            files.push_back(f);
    }
    size_t named = 0, xlsx = 0, xls = 0, unitechnik = 0;
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.string());
        const std::string name = f.filename().string();
        EXPECT_EQ(name.find(standIn), std::string::npos);
        if (name.rfind(own, 0) == 0)
            ++named;
        std::string text;
        if (f.extension() == ".xlsx") {
            ++xlsx;
            text = testsupport::joinedLines(testsupport::dumpWorkbook(f.string()));
            ASSERT_FALSE(text.empty());
        } else if (f.extension() == ".xls") {
            ++xls;
            ASSERT_EQ(testsupport::runProgram({"/usr/bin/python3", "-c",
                                               "import sys, xlrd\n"
                                               "book = xlrd.open_workbook(sys.argv[1])\n"
                                               "for s in book.sheets():\n"
                                               "    for r in range(s.nrows):\n"
                                               "        print('\\t'.join(str(c.value) for c in s.row(r)))\n",
                                               f.string()},
                                              &text),
                      0);
        } else if (f.extension() != ".dxf") {
            text = testsupport::readFileBytes(f);
            if (text.find("HEADER__") != std::string::npos) {
                ++unitechnik;
                EXPECT_NE(text.find(own), std::string::npos);
            }
        }
        const size_t at = text.find(standIn);
        EXPECT_EQ(at, std::string::npos) << text.substr(at < 200 ? 0 : at - 200, 400);
    }
    EXPECT_GT(named, 0u) << listing(files);
    EXPECT_GT(xlsx, 0u);
    EXPECT_GT(xls, 0u) << listing(files);
    EXPECT_GT(unitechnik, 0u) << listing(files);
}

// The web model's scene: a group a storey at its height, a mesh a member of its kind, every
// member's body within its own storey (a stair's lowest flight may bear a quarter metre into the
// storey below).
TEST_F(SampleExports, WebSceneKeepsItsStoreysApart)
{
    fs::create_directories(out);
    const fs::path file = out / "building.json";
    testsupport::writeFileBytes(file, writeThreeJsSceneText(building(), 1));
    std::string text;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/node", std::string(KVTA_SOURCE_DIR) + "/tests/scripts/web/check_scene.js",
                                       file.string()},
                                      &text),
              0)
        << text.substr(0, 2000);
    Json::Value scene;
    ASSERT_TRUE(Json::Reader().parse(text, scene));
    ASSERT_EQ(scene["groups"].size(), 2u);
    std::map<int, size_t> meshesByType;
    for (const Json::Value& mesh : scene["meshes"])
        ++meshesByType[mesh["userData"]["type"].asInt()];
    const std::map<int, size_t> expected{{1, counts.slabPanels},
                                         {2, counts.stairFlights + counts.landings},
                                         {4, counts.walls},
                                         {8, counts.beams},
                                         {16, counts.columns}};
    for (const auto& [type, n] : expected)
        EXPECT_EQ(meshesByType[type], n) << "scene meshes of type " << type;
    std::vector<double> tops, bottoms;
    for (const auto& f : building().floors) {
        const auto& layer = static_cast<const FloorLayer&>(*f);
        tops.push_back(double(layer.topElevation()));
        bottoms.push_back(tops.back() - double(layer.storeyHeight));
    }
    ASSERT_EQ(scene["groupMatrices"].size(), tops.size());
    for (Json::ArrayIndex g = 0; g < scene["groupMatrices"].size(); ++g)
        EXPECT_NEAR(scene["groupMatrices"][g][13].asDouble(), tops[g], 1e-4) << g;
    for (const Json::Value& mesh : scene["meshes"]) {
        const std::string what = mesh["name"].asString() + " of group " + mesh["group"].asString();
        const int group = mesh["group"].asInt();
        ASSERT_TRUE(group >= 0 && size_t(group) < tops.size()) << what;
        const double low = mesh["box"]["min"][1].asDouble(), high = mesh["box"]["max"][1].asDouble();
        const double below = mesh["userData"]["type"].asInt() == 2 ? 0.25 : 1e-3;
        EXPECT_GE(low, bottoms[size_t(group)] - below) << what;
        EXPECT_LE(high, tops[size_t(group)] + 1e-3) << what;
        EXPECT_LT(low, high) << what;
    }
}

// The lifting checks of every member: a verdict each, beams, columns, walls, stair flights and
// panels among them; the reports of every member with a verdict written, every placeholder
// filled, every printed formula equal to its printed result.
TEST_F(SampleExports, LiftingChecksGiveEveryMemberAReportWithSoundFormulas)
{
    const std::vector<std::shared_ptr<BaseObject>> selection = testsupport::liftingCheckSelection(building());
    LiftCheckRun run;
    ASSERT_GT(run.run(selection, LiftCheckSettings::current()), 0) << consoleText();
    std::set<size_t> kinds;
    std::vector<const LiftCheckRow*> rows;
    for (const LiftCheckRow& row : run.rows) {
        EXPECT_NE(row.resultCode, 0) << row.name;
        if (const auto record = row.record.lock())
            kinds.insert(record->index());
        rows.push_back(&row);
    }
    // beam, column, wall, stair flight, slab panel
    EXPECT_EQ(kinds, (std::set<size_t>{0, 1, 2, 3, 4}));
    LiftReportTemplates templates;
    templates.load((fs::path(KVTA_SOURCE_DIR) / "resource" / "docx").string());
    ASSERT_TRUE(templates.missing.empty());
    const fs::path folder = out / "吊装验算";
    fs::create_directories(folder);
    const LiftReportResult result = writeLiftReports(rows, folder.string(), templates);
    EXPECT_EQ(result.message, "导出校验结果成功!");
    EXPECT_TRUE(result.failures.empty());
    const std::vector<fs::path> written = filesIn(folder, ".docx");
    ASSERT_GT(written.size(), 0u);
    EXPECT_EQ(int(written.size()), result.written);
    std::vector<std::string> check = {testsupport::debianPython(),
                                      std::string(KVTA_SOURCE_DIR) + "/tests/scripts/lifting/report_formulas.py"};
    for (const fs::path& f : written)
        check.push_back(f.string());
    std::string formulas;
    EXPECT_EQ(testsupport::runProgram(check, &formulas), 0) << formulas.substr(0, 3000);
}

// The hand-over to production: the slab panels' component list the production platform dialog
// uploads, one record a panel of each storey, each with its size and the storey it is needed on.
TEST_F(SampleExports, ProductionHandOverListsEveryPanelOfBothStoreys)
{
    std::vector<FloorLayer*> floors;
    std::vector<int32_t> ids;
    for (const auto& f : building().floors) {
        floors.push_back(static_cast<FloorLayer*>(f.get()));
        ids.push_back(floors.back()->floorId);
    }
    ComponentNumbering numbering;
    numbering.collectComponents(ids, subPlate::kTypeFlag, false);
    std::vector<std::string> bodies;
    const PlatformPost post = [&](const std::string&, const std::string& body, std::string& reply, long* status) {
        bodies.push_back(body);
        reply = R"({"code":0})";
        if (status)
            *status = 200;
        return 0;
    };
    SpuUploadOptions uploadOptions;
    uploadOptions.projectId = "sample";
    uploadOptions.building = "1#";
    SpuUploadReport report;
    ASSERT_EQ(uploadSlabComponents(numbering, floors, uploadOptions, report, post), kUploadDone);
    EXPECT_EQ(size_t(report.recordsAccepted), counts.slabPanels);
    std::set<std::string> codes;
    std::set<std::string> storeys;
    size_t records = 0;
    for (const std::string& body : bodies) {
        Json::Value root;
        ASSERT_TRUE(Json::Reader().parse(body, root)) << body.substr(0, 400);
        for (const Json::Value& r : root["spuList"]) {
            ++records;
            codes.insert(r["spuCode"].asString());
            EXPECT_GT(std::stod(r["length"].asString()), 0.0) << r.toStyledString();
            EXPECT_GT(std::stod(r["width"].asString()), 0.0) << r.toStyledString();
            EXPECT_GT(std::stod(r["height"].asString()), 0.0) << r.toStyledString();
            storeys.insert(r["spuRequired"][0]["startFloor"].asString());
        }
    }
    EXPECT_EQ(records, counts.slabPanels);
    EXPECT_EQ(codes.size(), counts.slabPanels) << "panel codes repeat";
    EXPECT_EQ(storeys, (std::set<std::string>{"1", "2"}));
}

// The bars a factory cuts, audited over every output that lists them (tests/support/
// bar_audit.py): the production files and task books of panels and walls, the IFC model with its
// bars and the workbooks of every kind agree with the model's bars member by member, no bar is
// shorter than it can be cut, and every precast member has bars or a console line naming it.
// The findings of faults still open are listed with their fault; any other finding fails.
TEST_F(SampleExports, BarsAgreeBetweenTheModelAndEveryOutput)
{
    const fs::path folder = out / "audit";
    for (uint32_t kind = 0; kind <= 4; ++kind) {
        ASSERT_EQ(exportMemberDrawings(building(), options(kind, folder / ("sheets_" + std::to_string(kind)))), 0)
            << consoleText();
        settle();
    }
    for (const bool walls : {false, true}) {
        auto parm = options(walls ? 3 : 0, folder / (walls ? "墙" : "板"));
        ASSERT_EQ(walls ? exportWallCam(building(), parm) : exportSlabPanelCam(building(), parm), 0) << consoleText();
        settle();
    }
    {
        auto io = std::make_shared<IFC_IO>();
        io->options = 0x2 | 0x4 | 0x20 | 0x100 | 0x1000 | 0x10000 | IFC_IO::kBarsOnCopies | IFC_IO::kBeamBars | IFC_IO::kColumnBars |
                      IFC_IO::kWallBars | IFC_IO::kSlabBars;
        std::vector<int32_t> ids;
        for (const auto& f : building().floors)
            ids.push_back(static_cast<FloorLayer&>(*f).floorId);
        const std::string path = (folder / "sample.ifc").string();
        io->exportBuilding(std::u16string(path.begin(), path.end()), building(), ids);
        settle();
        ASSERT_TRUE(fs::exists(path)) << consoleText();
    }
    for (uint32_t kind = 0; kind <= 4; ++kind) {
        const fs::path books = folder / ("books_" + std::to_string(kind));
        ASSERT_TRUE(exportExcelWorkbooksTo(*options(kind, books), books.string(), nullptr)) << consoleText();
    }
    std::vector<std::string> lines;
    for (const ConsoleEntry& e : console.entries())
        lines.push_back(e.text);
    std::string report;
    const std::vector<std::string> findings =
        testsupport::barAuditFindings(building(), lines, {folder}, out / "audit-model.json", &report);
    std::cout << report;
    // Faults still open, each with the text of its findings, taken off this list when its mend
    // lands (none at present).
    const std::vector<testsupport::KnownFinding> known = {};
    testsupport::expectOnlyKnownFindings(findings, known, report);
    // Each output's reader reads the bars: a model 7 mm off in one bar of each kind is found out
    // by every output that lists that kind's bars.
    const std::vector<std::string> planted = testsupport::plantedFindings(out / "audit-model.json", {folder});
    for (const char* seen : {"sheet: beam", "sheet: column", "sheet: wall", "sheet: flight", "sheet: panel",
                             "overview: beam", "overview: column", "overview: wall", "overview: flight",
                             "data book: beam", "data book: column", "data book: wall", "data book: panel",
                             "data book: flight", "task book: panel", "task book: wall", "unitechnik: panel",
                             "unitechnik: wall", "ifc: beam", "ifc: column", "ifc: wall", "ifc: panel"})
        EXPECT_TRUE(testsupport::someFindingStartsWith(planted, seen)) << seen;
}

}  // namespace
}  // namespace zel
