// The sample workbooks that show users the layouts the component-list imports read: component
// statistics, a single-component rebar detail list with sketch pictures and an embedded-part
// list. Every example value is a text cell; nothing of the open project goes into them.
#include <array>
#include <filesystem>
#include <system_error>

#include "dxf/SketchImageSet.h"
#include "foundation/FileDialogs.h"
#include "foundation/LogBase.h"
#include "os/MessageBox.h"
#include "varkon/VarkonBooks.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"

namespace zel {

namespace {

// Writes three example workbooks whose headings, mark row and example rows follow the layouts the
// importer recognises. exportSampleTemplates renders the sketches, asks for a folder, confirms
// overwriting and then runs the three writers in turn, stopping at the first one that fails. Each
// writer fills its own SampleBook, which owns the workbook and its shared cell formats, and saves
// it as the last step. The books describe the same three components by number and floor, so they
// also show how separate files belong together. Heading words here have to stay in step with the
// words the importer searches for.
constexpr const char* kHint = "此行删除不用,仅作为提示!";
constexpr const char* kRequired = "(必填)";
constexpr const char* kOptional = "(选填)";
// The first two codes tell apart the two example components that are both called 1PCB-1 on floor
// 1#/1. The three writers use them in the same order, because the import pairs records from
// different files by number, floor and code.
const char* const kCodes[3] = {"0123456789abcdef", "9876543210abcdef", ""};

// Owns one workbook for the length of a writer call. Sheet and formats belong to the book, so none
// of these pointers may be used once the SampleBook is gone.
struct SampleBook {
    xl::Book* book = nullptr;
    xl::Sheet* sheet = nullptr;
    xl::Format* c = nullptr;
    xl::Format* w = nullptr;
    xl::Format* h = nullptr;

    SampleBook()
    {
        // If no book can be created, the constructor returns with the other pointers still null.
        // Writers therefore have to test ok() before they touch a format or the sheet.
        book = xl::xlCreateXMLBookW();
        if (!book)
            return;
        c = book->addFormat();
        c->setAlignH(xl::ALIGNH_CENTER);
        c->setAlignV(xl::ALIGNV_CENTER);
        // Each format starts from the one before it: w is c with wrapping, h is w with a coral
        // fill. The centring has to be set on c before this line to reach the other two.
        w = book->addFormat(c);
        w->setWrap(true);
        h = book->addFormat(w);
        h->setFillPattern(xl::FILLPATTERN_SOLID);
        h->setPatternForegroundColor(xl::COLOR_CORAL);
        sheet = book->addSheet("Sheet1");
    }
    ~SampleBook()
    {
        if (book)
            book->release();
    }
    // A copy would release the same book a second time in its destructor.
    SampleBook(const SampleBook&) = delete;
    SampleBook& operator=(const SampleBook&) = delete;

    bool ok() const { return book && sheet; }
    // Uses the book unchecked, so it needs a SampleBook that passed ok(). The print setup sits
    // here so that each writer gets it without asking.
    bool save(const std::string& path)
    {
        book->printSheetsOnePageWide();
        return book->save(path);
    }
};

}  // namespace

// Rows 0 and 1 hold the merged title, row 2 the headings, row 3 the required/optional marks and
// rows 4 to 6 one component each. The headings give ten columns the base-information reader knows,
// well above the six it needs to accept a header row.
bool writeStatisticsSample(const std::string& path)
{
    SampleBook b;
    if (!b.ok())
        return false;
    xl::Sheet& s = *b.sheet;
    s.setCol(0, 1, 15, b.w);
    s.setCol(2, 3, 15, b.c);
    s.setCol(4, 4, 18, b.c);
    s.setCol(5, 11, 15, b.c);
    s.setCol(12, 12, 11, b.c);
    s.setCol(13, 13, 22, b.c);
    s.setMerge(0, 1, 0, 13);
    s.writeStr(0, 0, "构件统计一览表", b.c);

    struct Column {
        const char* heading;
        bool required;
        std::array<const char*, 3> examples;
    };
    const std::array<Column, 14> columns = {{
        {"构件编号", true, {"1PCB-1", "1PCB-1", "1PCB-2"}},
        {"楼栋/楼层", true, {"1#/1", "1#/1", "1#/1"}},
        {"实际跨度（mm）", true, {"3420", "3420", "3895"}},
        {"实际宽度（mm）", true, {"1855", "1910", "1520"}},
        {"预制板厚度（mm）", true, {"60", "60", "60"}},
        {"面积（m2）/块", false, {"6.34", "6.42", "5.88"}},
        {"体积（m3）/块", false, {"0.38", "0.39", "0.353"}},
        {"重量（t）/块", false, {"0.95", "0.96", "0.903"}},
        {"总块数", false, {"1", "1", "1"}},
        {"总面积（m2）", false, {"6.34", "6.42", "5.88"}},
        {"总体积（m3）", false, {"0.38", "0.39", "0.353"}},
        {"板总重量（t）", false, {"1.02", "1.03", "0.903"}},
        {"混凝土强度", false, {"C30", "C30", "C30"}},
        {"唯一编码", false, {kCodes[0], kCodes[1], kCodes[2]}},
    }};
    for (int col = 0; col < int(columns.size()); ++col) {
        const Column& column = columns[size_t(col)];
        xl::Format* body = col == 1 || col == 2 ? b.w : b.c;
        s.writeStr(2, col, column.heading, body);
        // The importer skips cells with these two words as data and also ends its search for the
        // sheet kind at the first of them, so the mark row has to come below the headings.
        s.writeStr(3, col, column.required ? kRequired : kOptional, b.h);
        for (int e = 0; e < 3; ++e)
            s.writeStr(4 + e, col, column.examples[size_t(e)], body);
    }
    // Column 14 lies one past the last heading (columns run 0 to 13). Having no heading, it gets
    // no meaning in the reader and the hint is not taken for data.
    s.writeStr(3, 14, kHint, b.h);
    return b.save(path);
}

bool writeRebarDetailSample(const std::string& path, const SketchImageSet& sketches)
{
    SampleBook b;
    if (!b.ok())
        return false;
    xl::Sheet& s = *b.sheet;
    const std::array<std::pair<double, bool>, 10> widths = {
        {{8.29, false}, {4, true}, {3, false}, {27.71, false}, {3.86, false}, {5.86, false}, {7.43, false},
         {9.57, false}, {12.29, false}, {12, false}}};
    for (int col = 0; col < int(widths.size()); ++col)
        s.setCol(col, col, widths[size_t(col)].first, widths[size_t(col)].second ? b.w : b.c);
    s.setMerge(0, 0, 0, 7);
    const char* top[4] = {"构件编号", "楼栋/楼层", "构件类型", "唯一编码"};
    for (int i = 0; i < 4; ++i)
        s.writeStr(0, 8 + i, top[i], b.c);

    // Columns A, B, C, E, F, G, H of the six example rows (D holds the picture).
    const std::array<std::array<const char*, 7>, 6> examples = {{
        {"吊点加强筋", "HRB400", "8", "8", "0.280", "2.240", "0.884"},
        {"条筋", "HRB400", "8", "14", "3.700", "51.800", "20.439"},
        {"条筋", "HRB335", "8", "18", "2.673", "48.114", "18.985"},
        {"B_90", "HRB400", "10", "3", "3.100", "9.300", "5.734"},
        {"腹筋", "HRB300", "6", "6", "3.900", "23.400", "5.193"},
        {"下弦", "HRB400", "8", "6", "3.100", "18.600", "7.399"},
    }};
    // Maps the seven example texts to sheet columns, leaving out column 3 for the picture: text
    // index 3, the bar count, goes to column 4.
    const int exampleCols[7] = {0, 1, 2, 4, 5, 6, 7};
    const char* headings[8] = {"筋号", "级别", "直径", "钢筋图形", "根数", "单长(m)", "总长(m)", "总重(kg)"};
    const char* marks[13] = {kRequired, kRequired, kRequired, kRequired, kRequired, kRequired, kOptional,
                             kOptional, kRequired, kRequired, kOptional, kOptional, kHint};

    // The two sketch pictures, encoded once.
    float pw[3] = {}, ph[3] = {};
    // Indexed directly by the sketch kind, 1 or 2, hence three slots.
    std::string png[3];
    for (int kind : {1, 2})
        png[kind] = encodeCachedSketchPng(sketches, kind, pw[kind], ph[kind]);

    // The row counter runs through all blocks. Block 0 has its component row at 1, headings at 2,
    // marks at 3 and examples at 4 to 9. Blocks 1 and 2 have no mark row and start at 10 and 18,
    // with examples from 12 and 20.
    int row = 1;
    for (int block = 0; block < 3; ++block) {
        const int k = row;
        s.writeStr(k, 8, block < 2 ? "1PCB-1" : "1PCB-2", b.c);
        s.writeStr(k, 9, "1#/1", b.c);
        s.writeStr(k, 10, "叠合板", b.c);
        if (block < 2)
            s.writeStr(k, 11, kCodes[block], b.c);
        for (int col = 0; col < 8; ++col)
            s.writeStr(k + 1, col, headings[col], b.w);
        row = k + 2;
        if (block == 0) {
            for (int col = 0; col < 13; ++col)
                s.writeStr(row, col, marks[col], b.h);
            ++row;
        }
        for (const auto& example : examples) {
            for (int i = 0; i < 7; ++i)
                s.writeStr(row, exampleCols[i], example[size_t(i)], exampleCols[i] == 1 ? b.w : b.c);
            // Alternates the two pictures by row parity. Examples start on the even rows 4, 12 and
            // 20, so each block begins with picture 1.
            const int kind = row % 2 == 0 ? 1 : 2;
            placeCellPicture(*b.book, s, row, 3, png[kind], pw[kind], ph[kind], 10, -1e300, b.c);
            ++row;
        }
    }
    return b.save(path);
}

bool writeEmbeddedPartSample(const std::string& path)
{
    SampleBook b;
    if (!b.ok())
        return false;
    xl::Sheet& s = *b.sheet;
    s.setCol(0, 1, 15, b.w);
    s.setCol(2, 2, 15, b.c);
    s.setCol(3, 3, 20, b.c);
    s.setCol(4, 4, 15, b.c);
    s.setCol(5, 5, 20, b.w);
    s.setMerge(0, 1, 0, 5);
    s.writeStr(0, 0, "预埋件明细表", b.c);
    const char* headings[7] = {"构件编号", "楼栋/楼层", "唯一编码", "编号", "规格", "数量", "备注"};
    for (int col = 0; col < 7; ++col)
        s.writeStr(2, col, headings[col], b.c);
    const char* marks[8] = {kRequired, kRequired, kOptional, kRequired, kOptional, kRequired, kOptional, kHint};
    for (int col = 0; col < 8; ++col)
        s.writeStr(3, col, marks[col], b.h);

    struct Part {
        const char *name, *spec, *count, *remark;
    };
    const std::array<std::array<Part, 3>, 3> parts = {{
        {{{"XH1", "86X86", "1", "金属线盒1"}, {"XH2", "86X86", "2", "金属线盒2"}, {"ZSJ1", "直径50", "3", "止水节1"}}},
        {{{"XH3", "86X86", "2", "金属线盒3"}, {"XH4", "86X86", "1", "金属线盒4"}, {"ZSJ2", "直径50", "3", "止水节2"}}},
        {{{"XH5", "86X86", "3", "金属线盒5"}, {"XH6", "86X86", "2", "金属线盒6"}, {"ZSJ3", "直径50", "1", "止水节3"}}},
    }};
    for (int component = 0; component < 3; ++component) {
        // Each component takes three rows, one for each part: it starts at row 4, 7 or 10. Number
        // and floor are written once in the first row of the group, and the part reader opens a
        // new component at that floor cell.
        const int first = 4 + 3 * component;
        s.setMerge(first, first + 2, 0, 0);
        s.writeStr(first, 0, component < 2 ? "1PCB-1" : "1PCB-2", b.c);
        s.setMerge(first, first + 2, 1, 1);
        s.writeStr(first, 1, "1#/1", b.c);
        if (component < 2)
            s.writeStr(first, 2, kCodes[component], b.c);
        for (int i = 0; i < 3; ++i) {
            const Part& p = parts[size_t(component)][size_t(i)];
            s.writeStr(first + i, 3, p.name, b.w);
            s.writeStr(first + i, 4, p.spec, b.w);
            s.writeStr(first + i, 5, p.count, b.w);
            s.writeStr(first + i, 6, p.remark, b.w);
        }
    }
    return b.save(path);
}

void exportSampleTemplates()
{
    SketchImageSet sketches;
    renderSampleSketches(sketches);

    std::string folder;
    if (!browseForProjectFolder(folder, "选择文件保存位置") || folder.empty()) {
        destroyExportOptions(sketches);
        return;
    }
    // From here on the sketches still have to be handed to destroyExportOptions on each way out,
    // including the cancelled overwrite below.
    const std::filesystem::path dir(folder);
    const std::string paths[3] = {(dir / "bom统计一览(样表).xlsx").string(), (dir / "单构件钢筋明细表(样表).xlsx").string(),
                                  (dir / "预埋件明细表(样表).xlsx").string()};
    for (const std::string& path : paths) {
        std::error_code ec;
        // With an error code the check does not throw; a path that cannot be examined counts as
        // not existing and shows up later as a failed save.
        if (!std::filesystem::exists(path, ec))
            continue;
        os::MessageBoxRequest ask;
        ask.text = "该文件已经存在，确定要覆盖？";
        ask.caption = "警告";
        ask.buttons = os::MessageBoxButtons::OkCancel;
        ask.icon = os::MessageBoxIcon::Question;
        if (os::showMessageBox(ask) != os::MessageBoxAnswer::Ok) {
            destroyExportOptions(sketches);
            return;
        }
        break;  // one answer covers all three
    }
    // The && chain stops at the first failure. Books saved before it stay on disk, and the message
    // then reports failure for the whole export.
    const bool written = writeStatisticsSample(paths[0]) && writeRebarDetailSample(paths[1], sketches) &&
                         writeEmbeddedPartSample(paths[2]);
    if (written)
        consolePrint("导出样表成功！", kConsoleSuccess);
    else
        consolePrint("确保EXCEL文件可读写！", kConsoleError);
    destroyExportOptions(sketches);
}

}  // namespace zel
