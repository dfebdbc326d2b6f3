/*
 * Exports the chosen floors' members of one kind (0 slab, 1 beam, 2 column, 3 wall, 4 stair) to
 * Excel workbooks. Control runs from exportExcelWorkbooks, which makes the bar pictures and asks
 * for a folder, to exportExcelWorkbooksTo, which refreshes the members, settles the file names,
 * asks about overwriting and calls the book writers. The account's company code decides which
 * books a run writes, and filesWrittenByRun has to mirror that choice. Each book writer here
 * creates its own book and hands it to saveAndRelease, so no book outlives its writer. The export
 * options and the sketch set are shared by the writers through references and pointers for the
 * length of the run.
 */
#include "production/WorkbookExport.h"

#include <filesystem>
#include <system_error>

#include "beam/Beam2.h"
#include "building/MainWindowHooks.h"
#include "column/Column2.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/SketchImageSet.h"
#include "export/BarShapeSketches.h"
#include "export/DrawingExport.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/FileDialogs.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "os/MessageBox.h"
#include "production/ComponentLists.h"
#include "production/MemberDataBooks.h"
#include "production/MemberStatisticsSheets.h"
#include "production/SlabStatisticsSheets.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"
#include "statistics/CustomizedExcel.h"
#include "statistics/ProductionExportContext.h"
#include "varkon/VarkonWorkbook.h"
#include "wall/Wall_prefab3D.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {

namespace {

constexpr const char* kWriteFailed = "确保EXCEL文件可读写";

// The ending goes into the data book's name through memberDataBookName; a kind outside 0 to 4
// gives an empty ending.
const char* dataBookEnding(int kind)
{
    switch (kind) {
    case 0: return "-板-数据导出.xlsx";
    case 1: return "-梁-数据导出.xlsx";
    case 2: return "-柱-数据导出.xlsx";
    case 3: return "-墙-数据导出.xlsx";
    case 4: return "-楼梯-数据导出.xlsx";
    default: return "";
    }
}

// Dropping the last letter turns "a.xlsx" into "a.xls"; other endings come back unchanged. The
// size test has to come first: for a name under five characters size() - 5 would wrap round, and
// compare would throw.
std::string xlsName(std::string name, bool xls)
{
    if (xls && name.size() >= 5 && name.compare(name.size() - 5, 5, ".xlsx") == 0)
        name.pop_back();
    return name;
}

// The format follows the same useXls flag that excelExportNames passes to xlsName, so a book's
// content and its file ending agree. Change the two together.
xl::Book* createBook(const ExportDxfParm& parm)
{
    return parm.useXls ? xl::xlCreateBookW() : xl::xlCreateXMLBookW();
}

// A format aligned horizontally as asked and centred vertically, with the font when given.
xl::Format* alignedFormat(xl::Book& book, xl::AlignH alignH, xl::Font* font = nullptr, bool wrap = false)
{
    xl::Format* f = book.addFormat();
    f->setAlignH(alignH);
    f->setAlignV(xl::ALIGNV_CENTER);
    f->setWrap(wrap);
    if (font)
        f->setFont(font);
    return f;
}

// Takes over the book: callers must not use it, or sheets and formats obtained from it, after this
// call. The save result is kept in a variable because the book is released whether or not the save
// worked.
bool saveAndRelease(xl::Book* book, const std::string& fileName)
{
    book->printSheetsOnePageWide();
    const bool saved = book->save(fileName);
    book->release();
    return saved;
}

// Null floors are skipped, so the list can be shorter than parm.floors; the order is kept.
std::vector<int32_t> chosenFloorIds(const ExportDxfParm& parm)
{
    std::vector<int32_t> ids;
    for (FloorLayer* floor : parm.floors)
        if (floor)
            ids.push_back(floor->floorId);
    return ids;
}

// The cast relies on MemberBookKind numbering its values like memberKind, 0 to 4. Numbers outside
// that range fall back to the slab kind.
MemberBookKind bookKind(int kind)
{
    return kind >= 0 && kind <= 4 ? MemberBookKind(kind) : MemberBookKind::Slab;
}

// Refreshes the bar tables of the chosen floors' members of the kind before any book is written.
void prepareMembers(const ExportDxfParm& parm)
{
    for (FloorLayer* floor : parm.floors) {
        if (!floor)
            continue;
        // Runs after the floors are regenerated, because these tables are taken from the members
        // as they then stand.
        switch (int(parm.memberKind)) {
        case 2:
            // The layerColours test is the one hasPrecastMembers uses for columns, so columns it
            // does not count as precast are not refreshed either.
            for (Column2* column : floor->childrenOfType<Column2>())
                if (column->layerColours)
                    column->collectRebarStatistics();
            break;
        case 3:
            for (Wall_prefab3D* wall : floor->childrenOfType<Wall_prefab3D>())
                wall->collectRebarStatistics(false);
            break;
        case 4:
            for (Stair* stair : floor->childrenOfType<Stair>())
                for (subStairStair* flight : stair->collectFlights(false))
                    if (flight)
                        flight->prepareDrawingData();
            break;
        default:
            break;  // slab panels need nothing; beam tables are rebuilt by the writers
        }
    }
}

// Whether the chosen floors hold a precast beam (kind 1) or column (kind 2).
bool hasPrecastMembers(const ExportDxfParm& parm)
{
    for (FloorLayer* floor : parm.floors) {
        if (!floor)
            continue;
        // The else branch takes any kind but 1 for columns, so callers must ask only for kinds 1
        // and 2. One member that is not removed is enough to end the search.
        if (int(parm.memberKind) == 1) {
            for (Beam2* beam : floor->childrenOfType<Beam2>())
                if (!beam->isRemoved() && beam->isPrecast())
                    return true;
        } else {
            for (Column2* column : floor->childrenOfType<Column2>())
                if (!column->isRemoved() && column->layerColours)
                    return true;
        }
    }
    return false;
}

// Dispatches to the writer of the member kind and passes its success on. For slabs the panels are
// first numbered over the chosen floors and handed over as an ungrouped copy; the other kinds need
// only the context.
bool writeDataBook(const ExportDxfParm& parm, const ExcelExportNames& names, const std::string& project,
                   const SketchImageSet* sketches)
{
    DataBookContext context;
    // The context keeps the addresses of parm and sketches, so it must not outlive this call.
    context.parm = &parm;
    context.sketches = sketches;
    context.prefix = names.prefix;
    context.building = project;
    switch (int(parm.memberKind)) {
    case 0: {
        ComponentNumbering numbering;
        numbering.collectComponents(chosenFloorIds(parm), 0x100000, false);
        return writeSlabPanelDataBook(context, copyComponentGroups(numbering));
    }
    case 1: return writeBeamDataWorkbook(context);
    case 2: return writeColumnDataWorkbook(context);
    case 3: return writeWallDataWorkbook(context);
    case 4: return writeStairDataWorkbook(context);
    default: return false;
    }
}

}  // namespace

// Gives the word used in file names and messages, or an empty string for a kind outside the table.
std::string memberKindWord(int kind)
{
    static const char* const words[] = {"板", "梁", "柱", "墙", "楼梯"};
    return kind >= 0 && kind < 5 ? words[kind] : std::string();
}

// Only builds names and touches no file. With folder "D:/out", project "P1", kind 1 and code 10,
// the prefix is "D:/out/P1-梁_" and the statistics book is "D:/out/P1-梁_bom统计一览_10.xlsx"; code 0
// leaves the number and its underscore out.
ExcelExportNames excelExportNames(const std::string& folder, const std::string& project, int kind, int companyCode,
                                  bool xls)
{
    ExcelExportNames n;
    std::string base = folder;
    // Either kind of slash counts as a separator, so a folder picked with a trailing one does not
    // get a second.
    if (base.empty() || (base.back() != '/' && base.back() != '\\'))
        base += "/";
    n.prefix = base + project + "-" + memberKindWord(kind) + "_";
    n.statistics = xlsName(n.prefix + (companyCode != 0 ? "bom统计一览_" + std::to_string(companyCode) + ".xlsx"
                                                        : std::string("bom统计一览.xlsx")),
                           xls);
    n.componentList = xlsName(n.prefix + "bom计算书.xlsx", xls);
    n.rebarDetail = xlsName(n.prefix + "单构件钢筋明细表.xlsx", xls);
    n.dataBook = memberDataBookName(n.prefix, project, dataBookEnding(kind), xls);
    return n;
}

// Must list exactly what the branches of exportExcelWorkbooksTo write, since the overwrite
// question is asked from this list. Code 10 writes all four books, code 110 with slabs only the
// statistics book, and everything else, code 110 with beams included, only the data book.
std::vector<std::string> filesWrittenByRun(const ExcelExportNames& names, int kind, int companyCode)
{
    if (companyCode == 10)
        return {names.statistics, names.componentList, names.rebarDetail, names.dataBook};
    if (companyCode == 110 && kind == 0)
        return {names.statistics};
    return {names.dataBook};
}

// Hands out the collected records with their grouped marks cleared, so that the receiver can group
// them from the start without disturbing the numbering passed in.
ComponentNumbering copyComponentGroups(const ComponentNumbering& numbering)
{
    ComponentNumbering copy;
    copy.records = numbering.records;
    copy.values = numbering.values;
    copy.collected = numbering.collected;
    for (ComponentRecord& r : copy.records)
        r.grouped = false;
    return copy;
}

bool writeStatisticsBook(const ExportDxfParm& parm, const std::string& fileName, const SketchImageSet* sketches)
{
    xl::Book* book = createBook(parm);
    if (!book)
        return false;
    xl::Format* centre = alignedFormat(*book, xl::ALIGNH_CENTER);
    xl::Format* centreWrap = alignedFormat(*book, xl::ALIGNH_CENTER, nullptr, true);
    xl::Format* left = alignedFormat(*book, xl::ALIGNH_LEFT);
    // Slabs get their own set of sheets, made by writeSlabStatisticsSheets. Other kinds get four
    // fixed sheets, added in the order in which they appear in the book.
    if (int(parm.memberKind) == 0) {
        ComponentNumbering numbering;
        numbering.collectComponents(chosenFloorIds(parm), 0x100000, false);
        writeSlabStatisticsSheets(parm, *book, copyComponentGroups(numbering), sketches);
    } else {
        const MemberBookKind kind = bookKind(int(parm.memberKind));
        xl::Sheet* s1 = book->addSheet("Sheet1");
        xl::Sheet* s2 = book->addSheet("Sheet2");
        xl::Sheet* s3 = book->addSheet("Sheet3");
        xl::Sheet* s4 = book->addSheet("Sheet4");
        MemberBookPictures pictures;
        writeComponentStatisticsSheet(parm, kind, s1, centre, centreWrap, left);
        writeRebarCuttingSheet(parm, kind, s2, centre, centreWrap, left, *book, sketches, pictures);
        writeEmbeddedPartsSheet(parm, kind, s3, centre, centreWrap, left);
        writeAreaStatisticsSheet(parm, s4, centre);
    }
    return saveAndRelease(book, fileName);
}

bool writeComponentListBook(const ExportDxfParm& parm, const std::string& fileName)
{
    xl::Book* book = createBook(parm);
    if (!book)
        return false;
    xl::Format* centre = alignedFormat(*book, xl::ALIGNH_CENTER);
    xl::Sheet* sheet = book->addSheet("计算书");
    // This early exit has to release the book itself, as saveAndRelease is not reached.
    if (!sheet) {
        book->release();
        return false;
    }
    switch (int(parm.memberKind)) {
    case 0: writeSlabPanelComponentList(parm, sheet, centre); break;
    case 1: writeBeamComponentList(parm, sheet, centre); break;
    case 2: writeColumnComponentList(parm, sheet, centre); break;
    case 3: writeWallComponentList(parm, sheet, centre); break;
    case 4: writeStairComponentList(parm, sheet, centre); break;
    default: break;
    }
    return saveAndRelease(book, fileName);
}

bool writeRebarDetailBook(const ExportDxfParm& parm, const std::string& fileName, const SketchImageSet* sketches)
{
    xl::Book* book = createBook(parm);
    if (!book)
        return false;
    // One 9 point font serves all three formats, so a change here alters every cell written with
    // them.
    xl::Font* font = book->addFont();
    font->setSize(9);
    font->setName("宋体");
    xl::Format* centre = alignedFormat(*book, xl::ALIGNH_CENTER, font);
    xl::Format* centreWrap = alignedFormat(*book, xl::ALIGNH_CENTER, font, true);
    xl::Format* left = alignedFormat(*book, xl::ALIGNH_LEFT, font);
    xl::Sheet* sheet = book->addSheet("Sheet1");
    MemberBookPictures pictures;
    writeSingleComponentRebarSheet(parm, bookKind(int(parm.memberKind)), sheet, centre, centreWrap, left, *book, sketches,
                                   pictures, varkonProjectName());
    return saveAndRelease(book, fileName);
}

// Returns true only when every book of the run was written. The early exits above the overwrite
// question and a cancelled question leave the disk untouched, but a failure later on can leave the
// books already saved.
bool exportExcelWorkbooksTo(const ExportDxfParm& parm, const std::string& folder, const SketchImageSet* sketches)
{
    // The kind words, the data book endings and the writer switches know only 0 to 4, so larger
    // kinds are refused before anything is built.
    if (parm.memberKind > 4)
        return false;
    // Beams and columns are listed only once precast: without any on the chosen floors the books
    // would hold their header rows alone, and nothing is written.
    if (const int kind = int(parm.memberKind); (kind == 1 || kind == 2) && !hasPrecastMembers(parm)) {
        const std::string word = memberKindWord(kind);
        consolePrint("所选楼层中没有预制" + word + "（现浇构件不统计），请先在“预制、非预制设置”面板中将" + word +
                         "设为预制后再导出，已退出......",
                     kConsoleError, kConsoleBlack);
        return false;
    }
    // Members of floors hidden since they changed are regenerated first: their rows list the bars
    // their settings give.
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        objects->regenerateEveryFloorNow();
    prepareMembers(parm);
    const std::string project = varkonProjectName();
    const int32_t code = accountCompanyIndex();
    const ExcelExportNames names = excelExportNames(folder, project, int(parm.memberKind), code, parm.useXls);

    // Ask once before replacing any file this run really writes, as it will be named.
    for (const std::string& file : filesWrittenByRun(names, int(parm.memberKind), code)) {
        // The error_code overload does not throw; a path that cannot be examined counts as not
        // existing and raises no question. u8path is needed because the names are UTF-8 and hold
        // Chinese text.
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::u8path(file), ec))
            continue;
        os::MessageBoxRequest request;
        request.text = "该文件已经存在，确定要覆盖？";
        request.caption = "警告";
        request.buttons = os::MessageBoxButtons::OkCancel;
        request.icon = os::MessageBoxIcon::Question;
        if (os::showMessageBox(request) != os::MessageBoxAnswer::Ok)
            return false;
        // One OK covers the whole run, so the remaining names are not checked.
        break;
    }

    bool ok = true;
    bool dataBook = true;
    if (code == 10) {
        // The && chain stops at the first book that fails; the later ones are then not attempted,
        // nor is the data book below.
        ok = writeStatisticsBook(parm, names.statistics, sketches) &&
             writeComponentListBook(parm, names.componentList) && writeRebarDetailBook(parm, names.rebarDetail, sketches);
    } else if (code == 110 && int(parm.memberKind) == 0) {
        // The template workbook replaces the data book here, matching the single name
        // filesWrittenByRun gives for this case.
        dataBook = false;
        std::unique_ptr<CustomizedExcel> book = CustomizedExcel::makeTemplate(110);
        auto context = std::make_shared<ProductionExportContext>();
        context->floors = parm.floors;
        context->areaVolumeIncludeHole = parm.areaVolumeIncludeHole;
        context->volumeExceptHole300 = parm.volumeExceptHole300;
        // A null template counts as a failed write and ends in the same message as a failed save.
        ok = book && book->writeModelWorkbook(names.statistics, context);
    }
    if (ok && dataBook)
        ok = writeDataBook(parm, names, project, sketches);
    if (!ok) {
        consolePrint(kWriteFailed, kConsoleError, kConsoleBlack);
        return false;
    }
    // The precast beams or columns written without bars are named with the books.
    if (const int kind = int(parm.memberKind); kind == 1 || kind == 2) {
        std::vector<std::shared_ptr<BaseObject>> members;
        for (FloorLayer* floor : parm.floors)
            if (floor)
                for (auto& member : exportMembersOf(*floor, kind == 1 ? kExportBeams : kExportColumns))
                    members.push_back(std::move(member));
        reportMembersWithoutBars(members, kind == 1 ? kExportBeams : kExportColumns);
    }
    // Only the text for the console is normalised, for example "D:\out" to "D:/out/"; the files
    // were written under the folder as given. Replacing single bytes is harmless in UTF-8, where a
    // backslash byte is never part of a longer character.
    std::string shown = folder;
    for (char& c : shown)
        if (c == '\\')
            c = '/';
    if (shown.empty() || shown.back() != '/')
        shown += "/";
    // The folder is escaped so that characters in its name are not read as console markup.
    consolePrint("Excel已导出，位于" + escapeConsoleMarkup(shown) + "目录下", kConsoleSuccess, kConsoleBlack);
    return true;
}

// Interactive entry point. The order matters: the members are regenerated, then the bar shapes
// drawn from them, then the folder asked for, then the books written.
void exportExcelWorkbooks(std::shared_ptr<ExportDxfParm> parm)
{
    if (!parm)
        return;
    // The bar lines' shape numbers are rewritten for every run; an export whose tasks still read
    // them must finish first.
    if (ObjectManager* manager = ObjectManager::getSingletonPtr(); manager && manager->busy) {
        consolePrint("导出任务正在进行，请完成后再导出Excel", kConsoleError, kConsoleBlack);
        return;
    }
    // The user sees the dialog's last state while the export holds the application thread.
    if (MainWindowHooks::redrawNow)
        MainWindowHooks::redrawNow();
    // The bar pictures below are drawn from the members as regenerated.
    if (ObjectManager* manager = ObjectManager::getSingletonPtr())
        manager->regenerateEveryFloorNow();
    // Every distinct bar shape of the building gets its number in the bar lines and one picture in
    // the run's image set, rendered through the active view (none without a view: no pictures).
    BarShapeImageStore sketches;
    // From here on each way out has to pass through destroyExportOptions, and the store must live
    // until the export returns because the writers get its address.
    renderBarShapeSketches(sketches, parm.get(), false);
    std::string folder;
    // A cancelled dialog and an empty folder both end the run quietly, after the pictures are
    // cleaned up.
    if (!browseForProjectFolder(folder, "选择文件保存位置") || folder.empty()) {
        destroyExportOptions(sketches);
        return;
    }
    exportExcelWorkbooksTo(*parm, folder, &sketches);
    destroyExportOptions(sketches);
}

void exportBomWorkbooks(std::shared_ptr<ExportDxfParm> parm)
{
    exportExcelWorkbooks(std::move(parm));
}

}  // namespace zel
