// The job's floor plans, its remaining workbooks and the printing of its drawings: see
// WholeJobWindow.h.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>

#include "../../drawing/plan/PlanFacts.h"
#include "DrawingPrint.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "WholeJobWindow.h"
#include "floor/ObjectNames.h"

namespace jobtest {

namespace {

// The bounds that split values into groups at their widest gaps: groups - 1 midpoints, rising.
std::vector<double> splitsAtWidestGaps(std::vector<double> values, size_t groups)
{
    std::sort(values.begin(), values.end());
    std::vector<std::pair<double, double>> gaps;  // width, midpoint
    for (size_t i = 1; i < values.size(); ++i)
        gaps.emplace_back(values[i] - values[i - 1], (values[i] + values[i - 1]) / 2);
    std::sort(gaps.begin(), gaps.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<double> splits;
    for (size_t i = 0; i + 1 < groups && i < gaps.size(); ++i)
        splits.push_back(gaps[i].second);
    std::sort(splits.begin(), splits.end());
    return splits;
}

size_t groupOf(const std::vector<double>& splits, double value)
{
    return size_t(std::upper_bound(splits.begin(), splits.end(), value) - splits.begin());
}

// The plan point of a model-space entity as plan_check.py prints it (type, layer, details); false
// for a kind without one.
bool pointOf(const std::vector<std::string>& e, double& x, double& y)
{
    const std::string& type = e[0];
    size_t at = 0;
    if (type == "LWPOLYLINE")
        at = 4;
    else if (type == "MTEXT" || type == "TEXT" || type == "LINE" || type == "CIRCLE")
        at = 2;
    else if (type == "INSERT")
        at = 3;
    if (at == 0 || e.size() < at + 2)
        return false;
    x = std::stod(e[at]);
    y = std::stod(e[at + 1]);
    return true;
}

// One storey's part of one plan drawn on a sheet.
struct PlanCell {
    std::map<std::string, size_t> outlines;  // closed outlines by layer
    size_t labels = 0, liftingSymbols = 0;
    std::multiset<std::string> labelNames;  // the first line of each label
};

// The plans of a plan file cut into their cells: rows rise with the storeys, plans stand side
// by side in a row. The cells are told apart by the column outlines, which every plan draws.
std::vector<std::vector<PlanCell>> planCells(const plantest::PlanFacts& facts, size_t storeys, size_t plans)
{
    std::vector<double> xs, ys;
    for (const auto& e : facts.entities)
        if (e.size() >= 6 && e[0] == "LWPOLYLINE" && e[1] == "PC-柱") {
            xs.push_back(std::stod(e[4]));
            ys.push_back(std::stod(e[5]));
        }
    const std::vector<double> rows = splitsAtWidestGaps(ys, storeys), columns = splitsAtWidestGaps(xs, plans);
    std::vector<std::vector<PlanCell>> cells(storeys, std::vector<PlanCell>(plans));
    for (const auto& e : facts.entities) {
        double x = 0, y = 0;
        if (!pointOf(e, x, y))
            continue;
        const size_t row = groupOf(rows, y), column = groupOf(columns, x);
        if (row >= storeys || column >= plans)
            continue;
        PlanCell& cell = cells[row][column];
        if (e[0] == "LWPOLYLINE" && e[2] == "1")
            ++cell.outlines[e[1]];
        if (e[0] == "INSERT" && e[1] == "PC-安装方向" && e[2] == "bbhfx_x")
            ++cell.liftingSymbols;
        if (e[0] == "MTEXT" && e[1] == "PC-text") {
            ++cell.labels;
            const std::string text = e.size() > 4 ? e[4] : std::string();
            cell.labelNames.insert(text.substr(0, text.find('|')));
        }
    }
    return cells;
}

// The names a storey's members carry on its plans.
std::multiset<std::string> memberNames(BaseObject& floor)
{
    std::multiset<std::string> names;
    for (const auto& c : floor.getChildren()) {
        if (c->isRemoved())
            continue;
        if (dynamic_cast<Plate*>(c.get())) {
            for (const auto& p : c->getChildren())
                if (dynamic_cast<subPlate*>(p.get()) && !p->isRemoved())
                    names.insert(makeQualifiedName(*p, false));
        } else if (dynamic_cast<Beam2*>(c.get()) || dynamic_cast<Column2*>(c.get()) ||
                   dynamic_cast<Wall_prefab3D*>(c.get())) {
            names.insert(makeQualifiedName(*c, false));
        }
    }
    return names;
}

// The cells of a workbook as openpyxl reads them (tests/data/xl/dump_xlsx.py), by sheet, then
// row and column from 1; a text's line breaks as "\n".
using BookCells = std::map<std::string, std::map<std::pair<int, int>, std::string>>;

BookCells cellsOf(const std::vector<std::string>& dump)
{
    BookCells book;
    std::string sheet;
    for (const std::string& line : dump) {
        if (line.rfind("sheet ", 0) == 0) {
            sheet = line.substr(6);
            book[sheet];
            continue;
        }
        if (line.rfind("cell ", 0) != 0)
            continue;
        const size_t space = line.find(' ', 5);
        const std::string ref = line.substr(5, space - 5);
        int column = 0, row = 0;
        size_t i = 0;
        for (; i < ref.size() && std::isupper(static_cast<unsigned char>(ref[i])); ++i)
            column = column * 26 + (ref[i] - 'A' + 1);
        row = std::atoi(ref.c_str() + i);
        book[sheet][{row, column}] = line.substr(space + 3);  // behind "s:" or "n:"
    }
    return book;
}

bool isNumber(const std::string& text)
{
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

std::vector<std::string> splitOn(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

// The serials of each storey's table of the overview sheet titled title + "(第N层)": the numbers
// in the column headed "序号", down to the next title or note.
std::map<int, std::vector<int>> overviewSerials(const drawingtest::DrawingFacts& facts, const std::string& title)
{
    std::map<int, std::vector<int>> serials;
    int storey = 0;
    std::string serialX;
    for (const auto& m : facts.all("mtext")) {
        if (m.size() < 5)
            continue;
        const std::string& text = m[4];
        const std::string opening = title + "(第";
        if (text.rfind(opening, 0) == 0) {
            storey = std::atoi(text.c_str() + opening.size());
            serialX.clear();
            serials[storey];
        } else if (text.find("一览表") != std::string::npos || text.find("配料单") != std::string::npos ||
                   text.rfind("(第", 0) == 0 || text.find("说明") != std::string::npos) {
            storey = 0;
        } else if (storey > 0 && text == "序号") {
            serialX = m[1];
        } else if (storey > 0 && !serialX.empty() && m[1] == serialX && isNumber(text)) {
            serials[storey].push_back(std::atoi(text.c_str()));
        }
    }
    return serials;
}

}  // namespace

void WholeJobWindow::exportPlansOfEveryStorey(const std::string& stemName)
{
    ObjectManager& objects = ObjectManager::getSingleton();
    GUI_Export& dialog = *main->exportDialog;
    clickIn(dialogX, dialog.kindButtons[7]);
    ASSERT_TRUE(framesUntil([&] { return dialog.selectedKind() == 7; }, 10000));
    const auto tick = [&](const std::string& path, bool wanted) {
        auto* box = static_cast<CEGUI::ToggleButton*>(dialog.child(("mExportPMLayer/" + path).c_str()));
        ASSERT_NE(box, nullptr) << path;
        if (box->isSelected() != wanted) {
            clickIn(dialogX, box);
            ASSERT_TRUE(framesUntil([&] { return box->isSelected() == wanted; }, 10000)) << path;
        }
    };
    // All four numbering plans, the bar assembly plan and the plan layout, with the members of
    // every kind taking part and named in the labels.
    for (const char* name : {"mExportPM1", "mExportPM2", "mExportPM3", "mExportPM4", "mExportRbAssembly",
                             "mExportPMAssembly"})
        ASSERT_NO_FATAL_FAILURE(tick(std::string("mExportPmCountArrange/") + name, true));
    for (const char* name :
         {"mExportPlateInfo", "mExportBeamInfo", "mExportColumnInfo", "mExportWallInfo", "mSpLabelName"})
        ASSERT_NO_FATAL_FAILURE(tick(std::string("mPMArrange/") + name, true));
    ASSERT_EQ(dialog.selectedFloors().size(), 2u);
    apptest::shoot((previous / "job_export_plans.png").string());
    const fs::path plans = start.path() / "平面图";
    fs::create_directories(plans);
    files.answers = {std::vector<std::string>{plans.string()}};
    ASSERT_TRUE(clickAndWaitFor("mExportPMLayer/export", {"全部文件导出成功", "部分文件保存失败", "已取消导出"}))
        << consoleText();
    EXPECT_EQ(lastText(), "全部文件导出成功 , 文件位于 \"" + plans.string() + "\" 中。") << consoleText();
    const std::string stem = (plans / stemName).string();
    std::future<std::string> printing = startPrintingDrawingsIn(plans);
    // No slab of this building is of slab type 2: no panel table workbook.
    EXPECT_EQ(listing(plans), stemName + "_pm.dxf\n" + stemName + "_平面布置图.dxf\n" + stemName + "_钢筋拼装图.dxf\n");

    const auto& floors = objects.currentBuilding().floors;
    struct PlanFile {
        const char* ending;
        size_t plans;  // side by side in each storey's row
        bool labels;   // the members' labels and lifting symbols drawn
    };
    const PlanFile planFiles[] = {PlanFile{"_pm.dxf", 4, true}, PlanFile{"_钢筋拼装图.dxf", 1, false},
                                  PlanFile{"_平面布置图.dxf", 1, true}};
    // The three plans read by one ezdxf run.
    std::vector<fs::path> paths;
    for (const PlanFile& file : planFiles) {
        paths.push_back(stem + file.ending);
        ASSERT_TRUE(fs::exists(paths.back())) << file.ending << "\n" << listing(plans);
    }
    const std::vector<plantest::PlanFacts> read = plantest::readPlans(paths);
    ASSERT_EQ(read.size(), paths.size());
    for (size_t f = 0; f < paths.size(); ++f) {
        const PlanFile& file = planFiles[f];
        SCOPED_TRACE(file.ending);
        const plantest::PlanFacts& facts = read[f];
        EXPECT_TRUE(facts.auditClean) << facts.raw.substr(0, 2000);
        const auto cells = planCells(facts, floors.size(), file.plans);
        for (size_t i = 0; i < floors.size(); ++i) {
            const MemberCounts n = countMembers(*floors[i]);
            const size_t members = n.slabPanels + n.beams + n.columns + n.walls;
            for (size_t p = 0; p < file.plans; ++p) {
                SCOPED_TRACE("storey " + std::to_string(i + 1) + ", plan " + std::to_string(p + 1));
                const PlanCell& cell = cells[i][p];
                // Every column, slab panel and wall part of the storey has its outline.
                const auto outlines = [&](const char* layer) {
                    const auto it = cell.outlines.find(layer);
                    return it == cell.outlines.end() ? size_t(0) : it->second;
                };
                EXPECT_EQ(outlines("PC-柱"), n.columns);
                EXPECT_EQ(outlines("PC-板"), n.slabPanels);
                EXPECT_EQ(outlines("PC-预制墙"), n.walls);
                if (!file.labels)
                    continue;
                // Each member its label, the beams also their installation order on the third
                // numbering plan.
                EXPECT_EQ(cell.labels, members + (file.plans == 4 && p == 2 ? n.beams : 0));
                // Each member its lifting symbol, but on the first numbering plan, which shows
                // them only when asked.
                const bool lifting = file.plans == 1 || p != 0;
                EXPECT_EQ(cell.liftingSymbols, lifting ? members : 0u);
            }
            // The second numbering plan labels every member of the storey with its name.
            if (file.plans == 4) {
                EXPECT_EQ(cells[i][1].labelNames, memberNames(*floors[i]));
            }
        }
    }
    // No label prints over a dimension's number or over another label, nor any text over another
    // (tests/support/view_scale_check.py, texts as LibreCAD prints them).
    const std::string textCheck = std::string(KVTA_SOURCE_DIR) + "/tests/support/view_scale_check.py";
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path.filename().string());
        std::string raw;
        ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), textCheck, path.string()}, &raw), 0)
            << raw.substr(0, 2000);
        std::istringstream lines(raw);
        for (std::string line; std::getline(lines, line);)
            EXPECT_NE(line.rfind("textover", 0), 0u) << line;
    }
    EXPECT_EQ(printing.get(), "ok") << plans;
    // As printed: every Chinese text of the plans on a style readers show.
    ASSERT_NO_FATAL_FAILURE(expectPrintableSheets(paths));
}

void WholeJobWindow::readBooksAndOverviews(const std::string& stemName)
{
    ObjectManager& objects = ObjectManager::getSingleton();
    const auto& floors = objects.currentBuilding().floors;
    std::vector<std::string> books;
    // The overviews and the dumped books of every kind, by one ezdxf run and one openpyxl run:
    // the books' dumps a kind after another, each kind's bill of quantities, bar lists, data
    // book and, for the slab panels, statistics.
    std::vector<fs::path> overviews;
    std::vector<std::string> dumped;
    for (int kind = 0; kind < 4; ++kind) {
        const std::string word = memberKindWord(kind);
        overviews.push_back(start.path() / ("出图-" + word) / (stemName + "-" + word + "_Bom表.dxf"));
        const ExcelExportNames names =
            excelExportNames((start.path() / ("表格-" + word)).string(), stemName, kind, 10, false);
        for (const std::string& book : {names.componentList, names.rebarDetail, names.dataBook})
            dumped.push_back(book);
        if (kind == 0)
            dumped.push_back(names.statistics);
    }
    const std::vector<drawingtest::DrawingFacts> overviewFacts = drawingtest::readDrawings(overviews);
    ASSERT_EQ(overviewFacts.size(), overviews.size());
    const std::vector<std::vector<std::string>> dumps = testsupport::dumpWorkbooks(dumped);
    ASSERT_EQ(dumps.size(), dumped.size());
    size_t nextDump = 0;
    for (int kind = 0; kind < 4; ++kind) {
        const std::string word = memberKindWord(kind);
        SCOPED_TRACE(word);
        const uint32_t typeFlag = kind == 0 ? kExportSlabPanels : kind == 1 ? kExportBeams
                                                              : kind == 2   ? kExportColumns
                                                                            : kExportWalls;
        const fs::path folder = start.path() / ("表格-" + word);
        const ExcelExportNames names = excelExportNames(folder.string(), stemName, kind, 10, false);
        for (const std::string& book : filesWrittenByRun(names, kind, 10))
            books.push_back(book);
        std::map<int, size_t> perStorey;  // members of the kind by storey number
        for (const auto& f : floors) {
            auto& floor = static_cast<FloorLayer&>(*f);
            perStorey[floor.startFloorNumber()] = exportMembersOf(floor, typeFlag).size();
        }
        std::map<int, std::vector<int>> expectedSerials;  // each storey's members numbered from 1
        for (const auto& [storey, members] : perStorey) {
            expectedSerials[storey].resize(members);
            std::iota(expectedSerials[storey].begin(), expectedSerials[storey].end(), 1);
        }

        // The overview sheet beside the detail sheets: a row a member in each storey's table.
        {
            const fs::path& overview = overviews[size_t(kind)];
            const std::string title = kind == 0 ? "叠合板统计一览表" : word + "统计一览表";
            EXPECT_EQ(overviewSerials(overviewFacts[size_t(kind)], title), expectedSerials) << overview;
        }
        // The bill of quantities: a row a member, its serial first, its storey in column E.
        {
            const BookCells book = cellsOf(dumps[nextDump++]);
            ASSERT_EQ(book.count("计算书"), 1u) << names.componentList;
            std::map<int, std::vector<int>> serials;
            for (const auto& [at, text] : book.at("计算书"))
                if (at.second == 1 && at.first > 1 && isNumber(text)) {
                    const auto storey = book.at("计算书").find({at.first, 5});
                    ASSERT_NE(storey, book.at("计算书").end()) << "row " << at.first;
                    serials[int(std::stod(storey->second))].push_back(int(std::stod(text)));
                }
            EXPECT_EQ(serials, expectedSerials) << names.componentList;
        }
        // The bar lists of single members: a title row a member, "<project>|<serial>" first and
        // "<project>/<storey>" in column P.
        {
            const BookCells book = cellsOf(dumps[nextDump++]);
            ASSERT_EQ(book.size(), 1u) << names.rebarDetail;
            std::map<int, std::vector<int>> serials;
            for (const auto& [at, text] : book.begin()->second)
                if (at.second == 1 && text.rfind(stemName + "|", 0) == 0) {
                    const auto place = book.begin()->second.find({at.first, 16});
                    ASSERT_NE(place, book.begin()->second.end()) << "row " << at.first;
                    ASSERT_EQ(place->second.rfind(stemName + "/", 0), 0u) << place->second;
                    serials[std::stoi(place->second.substr(stemName.size() + 1))].push_back(
                        std::stoi(text.substr(stemName.size() + 1)));
                }
            EXPECT_EQ(serials, expectedSerials) << names.rebarDetail;
        }
        // The data book: a group of like members a title row, "<project>|<storeys>|<serials>",
        // the storeys as "1F;2F", the serials a line each. Every member of every storey is in a
        // group naming its storey.
        {
            const BookCells book = cellsOf(dumps[nextDump++]);
            ASSERT_EQ(book.count("BOM表"), 1u) << names.dataBook;
            std::map<int, std::set<int>> serials;
            for (const auto& [at, text] : book.at("BOM表"))
                if (at.second == 1 && text.rfind(stemName + "|", 0) == 0) {
                    const std::vector<std::string> parts = splitOn(text, "|");
                    ASSERT_EQ(parts.size(), 3u) << text;
                    for (const std::string& storey : splitOn(parts[1], ";")) {
                        ASSERT_TRUE(storey.size() > 1 && storey.back() == 'F') << text;
                        for (const std::string& serial : splitOn(parts[2], "\\n"))
                            serials[std::stoi(storey)].insert(std::stoi(serial));
                    }
                }
            std::map<int, std::set<int>> expected;
            for (const auto& [storey, list] : expectedSerials)
                expected[storey] = std::set<int>(list.begin(), list.end());
            EXPECT_EQ(serials, expected) << names.dataBook;
        }
        // The slab panels' statistics: a row a panel under each storey's title.
        if (kind == 0) {
            const BookCells book = cellsOf(dumps[nextDump++]);
            ASSERT_EQ(book.count("叠合板"), 1u) << names.statistics;
            std::map<int, std::vector<int>> serials;
            int storey = 0;
            for (const auto& [at, text] : book.at("叠合板")) {
                if (at.second != 1)
                    continue;
                if (const size_t title = text.find("统计一览表(第"); title != std::string::npos)
                    storey = std::atoi(text.c_str() + title + std::string("统计一览表(第").size());
                else if (storey > 0 && isNumber(text))
                    serials[storey].push_back(int(std::stod(text)));
            }
            EXPECT_EQ(serials, expectedSerials) << names.statistics;
        }
    }
    // LibreOffice reads every book as openpyxl does, every value of every sheet.
    EXPECT_EQ(testsupport::libreOfficeAgrees(books, start.path() / "libreoffice"), "ok");
}

std::future<std::string> WholeJobWindow::startPrintingDrawingsIn(const fs::path& folder)
{
    const std::vector<fs::path> drawings = testsupport::drawingsIn(folder);
    if (drawings.empty())
        return std::async(std::launch::deferred, [folder] { return "no drawing in " + folder.string(); });
    const fs::path dir = start.path() / "print" / folder.filename();
    return std::async(std::launch::async, [drawings, dir] { return testsupport::printsOnPages(drawings, dir); });
}

}  // namespace jobtest
