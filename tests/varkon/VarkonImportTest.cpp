// The component-list imports: cell rules, the three first-form sheets, the second form's import
// table and readers, the combined sheet read back from the detailed export, sheet-kind
// recognition, and imports that fail or are refused leaving the processor as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <variant>

#include "VarkonTestSupport.h"
#include "dialogs/GUI_LayerSetting.h"
#include "dxf/SketchImageSet.h"
#include "varkon/ImportCells.h"
#include "varkon/VarkonBooks.h"
#include "varkon/VarkonImport.h"
#include "xl/Book.h"

namespace zel {
namespace {

// A cell of a hand-made sheet: a text, or a number when it starts with "#".
using Rows = std::vector<std::vector<std::string>>;

// A PNG and the zero-based cell it is anchored to.
struct PictureAt {
    int row, col;
    std::string png;
};

// Writes the rows to a one-sheet book and returns whether the save worked. The xls flag alone
// picks the format; the path's extension is not looked at, which lets a test store .xls bytes
// under an .xlsx name.
bool writeBook(const std::string& path, const Rows& rows, const std::vector<PictureAt>& pictures = {},
               bool xls = false)
{
    xl::Book* book = xls ? xl::xlCreateBookW() : xl::xlCreateXMLBookW();
    xl::Sheet* s = book->addSheet("Sheet1");
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const std::string& v = rows[r][c];
            // An empty text leaves the cell out altogether, so the readers meet a missing cell and
            // not an empty string.
            if (v.empty())
                continue;
            // "#3420" is stored as the number 3420 and "3420" as text, since the import has to
            // read both. Only the first character counts, so "1#/1" stays a text.
            if (v[0] == '#')
                s->writeNum(int(r), int(c), std::stod(v.substr(1)));
            else
                s->writeStr(int(r), int(c), v);
        }
    for (const PictureAt& p : pictures) {
        const int id = book->addPicture2(p.png.data(), unsigned(p.png.size()));
        // The size in the sheet is fixed at 20 x 10 whatever the PNG's own pixels are; the sketch
        // width expected after an import relies on it.
        s->setPicture2(p.row, p.col, id, 20, 10);
    }
    const bool ok = book->save(path);
    book->release();
    return ok;
}

// Builds a sheet in memory for the tests of sheet kinds. Every value goes in as text, so "#" has
// no special meaning here.
std::unique_ptr<xl::Book> sheetBook(const Rows& rows)
{
    std::unique_ptr<xl::Book> book(xl::xlCreateXMLBookW());
    xl::Sheet* s = book->addSheet("Sheet1");
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty())
                s->writeStr(int(r), int(c), rows[r][c]);
    return book;
}

// Returns the first component with this number, or null. The default floor "\x01" means any floor,
// because an empty text is itself a possible floor. The pointer is borrowed from the processor's
// record and lasts only as long as that record.
const TabPhaseResoult* findComponent(const ParmTabSearchProssor& p, const std::string& number,
                                     const std::string& floor = "\x01")
{
    for (const DwgDraw_SingleSubPlate* s : p.sheets)
        if (s->result->plate->number == number && (floor == "\x01" || s->result->plate->floorText == floor))
            return s->result.get();
    return nullptr;
}

// Lists "number|floor" in sheet order, so one comparison checks the number of components, their
// keys and their order.
std::vector<std::string> numbersOf(const ParmTabSearchProssor& p)
{
    std::vector<std::string> out;
    for (const DwgDraw_SingleSubPlate* s : p.sheets)
        out.push_back(s->result->plate->number + "|" + s->result->plate->floorText);
    return out;
}

// Both forms import into the same processor, so a test can call them in turn and see how a later
// import joins the earlier one.
class VarkonImport : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir.path() / name).string(); }
    // Queues the answer to one file dialog; it has to be called before the import that opens the
    // dialog.
    void choose(std::vector<std::string> paths) { ui.dialogs.answers.push_back(std::move(paths)); }
    bool firstForm() { return importExcelComponentLists(processor, layer); }
    bool secondForm() { return importComponentWorkbooks(processor, layer); }

    testsupport::TempDir dir;
    varkontest::ScriptedUi ui;
    ParmTabSearchProssor processor;
    GUI_LayerSetting layer;
};

// ---- cell rules ------------------------------------------------------------------------------

TEST(ImportCells, NumberCellsSplitAtEverySeparator)
{
    // The comma, the full-width comma, the enumeration comma and the line break all separate. A
    // piece between two separators or before the first is kept even when empty, while nothing is
    // added after a last separator: "," gives one empty piece and "" gives none.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"YB1,YB2", {"YB1", "YB2"}},
        {"YB1、YB2，YB3,", {"YB1", "YB2", "YB3"}},
        {"YB1,,YB2", {"YB1", "", "YB2"}},
        {",YB1", {"", "YB1"}},
        {",", {""}},
        {"", {}},
        {"YB1\nYB2", {"YB1", "YB2"}},
        {"YB1", {"YB1"}},
    };
    for (const auto& [text, pieces] : cases)
        EXPECT_EQ(splitNumberCell(text), pieces) << text;
}

TEST(ImportCells, NumberTextsAndLeadingNumbers)
{
    // isNumberText wants the whole text to be a number, so "3,420" and "2个" fail, while the
    // leading readers below take as much of the start as fits.
    EXPECT_TRUE(isNumberText("3420"));
    EXPECT_TRUE(isNumberText("-1.5"));
    EXPECT_FALSE(isNumberText(""));
    EXPECT_FALSE(isNumberText("3,420"));
    EXPECT_FALSE(isNumberText("2个"));
    EXPECT_EQ(leadingNumber("1.2.3"), 1.2);
    EXPECT_EQ(leadingNumber("+5"), 5.0);
    EXPECT_EQ(leadingNumber("12-3"), 12.0);
    // A sign or point without a digit gives no value, which keeps it apart from a real 0.
    EXPECT_EQ(leadingNumber("-"), std::nullopt);
    EXPECT_EQ(leadingNumber("."), std::nullopt);
    EXPECT_EQ(leadingNumber("+-1"), std::nullopt);
    // The integer reader stops at the point, so 12.7 gives 12 and is not rounded up.
    EXPECT_EQ(leadingInteger("12.7"), 12);
    EXPECT_EQ(leadingInteger("-3"), -3);
    EXPECT_EQ(leadingInteger("+-"), std::nullopt);
    // The leading space, the tab and the line feed go, but the carriage return stays. The second
    // argument keeps line feeds as well.
    EXPECT_EQ(cleanText(" a\tb\nc\r"), "abc\r");
    EXPECT_EQ(cleanText("a\nb", true), "a\nb");
    // "A_80" and "A80" give the same code, and a text that names no type gives 0.
    EXPECT_EQ(trussTypeCodeOf("A_80"), 1);
    EXPECT_EQ(trussTypeCodeOf("B_100"), 11);
    EXPECT_EQ(trussTypeCodeOf("A80"), 1);
    EXPECT_EQ(trussTypeCodeOf("AB_80"), 0);
    EXPECT_EQ(trussTypeCodeOf("A"), 0);
}

// ---- sheet kinds -----------------------------------------------------------------------------

TEST(ImportSheetKinds, FirstFormByTheFirstTextThatDecides)
{
    // In the first case the title row gives 4 before the thickness heading in the next row, which
    // alone would mean 1, is reached. The fourth case shows that spaces and line breaks inside a
    // heading do not hide it.
    const std::vector<std::pair<Rows, int>> cases = {
        {{{"预埋件明细表"}, {"预制板厚度（mm）"}}, 4},
        {{{"构件编号", "预制板厚度（mm）"}}, 1},
        {{{"", "直径"}, {"面积"}}, 2},
        {{{"钢 筋\n图形"}}, 2},
        {{{"构件编号", "数量"}}, 0},
        {{}, 0},
    };
    for (const auto& [rows, kind] : cases) {
        auto book = sheetBook(rows);
        EXPECT_EQ(firstFormSheetKind(*book->getSheet(0)), kind) << rows.front().front();
    }
}

TEST(ImportSheetKinds, SecondFormWithAndWithoutUniqueCodes)
{
    // The kinds are bits: 1 for base information, 2 for rebar and 4 for embedded parts. In the
    // third case 1 + 2 + 4 gives 7. In the fifth the marker comes first in its row, so the volume
    // heading beside it is not counted and the kind stays 0.
    const std::vector<std::pair<Rows, int>> cases = {
        {{{"构件编号", "尺寸-长", "钢筋"}}, 3},                          // no unique code: bits add up
        {{{"唯一编码", "尺寸-长", "钢筋"}}, 2},                          // each group replaces the kind
        {{{"构件编号", "方量"}, {"钢筋图形"}, {"预埋编号"}}, 7},          // the combined layout
        {{{"预埋件明细表"}, {"唯一编码", "编号"}, {"(必填)"}, {"方量"}}, 4},  // the marker row ends the scan
        {{{"(必填)", "方量"}}, 0},
        {{{"体积", "唯一编码"}}, 1},
    };
    for (const auto& [rows, kind] : cases) {
        auto book = sheetBook(rows);
        EXPECT_EQ(secondFormSheetKind(*book->getSheet(0)), kind) << rows.front().front();
    }
}

// ---- first form ------------------------------------------------------------------------------

const Rows kComponentSheet = {
    {"叠合板构件表"},
    {"构件编号", "楼栋/楼层", "长度（mm）"},
    {"", "", "", "宽度（mm）", "板厚度（mm）", "体积（m3）", "重量（t）", "块数", "砼强度", "唯一编码", "总体积"},
    {"(必填)", "(必填)"},
    {"YB1,YB2", "1#/1", "#3420", "1200", " 60 ", "#0.25", "0.6", "2", "C30", "0123456789abcdef", "9"},
    {"YB3", "1#/1", "3,420", "1200", "60", "", "", "", "c30", "12-34", ""},
    {"YB3", "1#/1", "#1000", "#500", "#70", "", "", "", "C35", "", ""},
    {"YB3", "1#/2", "#2000", "", "", "", "", "", "", "", ""},
};

// Four data rows give four components: the first row names two in one cell, and the second and
// third rows share the key YB3 on 1#/1. The headings are spread over two rows above the marker
// row.
TEST_F(VarkonImport, FirstFormComponentSheet)
{
    ASSERT_TRUE(writeBook(path("components.xlsx"), kComponentSheet));
    // The sheet has no column for the component kind, so the kind chosen in the dialog is what the
    // records get.
    layer.setSelectedComponentKind(2);
    choose({path("components.xlsx")});
    ASSERT_TRUE(firstForm());
    EXPECT_EQ(numbersOf(processor), (std::vector<std::string>{"YB1|1#/1", "YB2|1#/1", "YB3|1#/1", "YB3|1#/2"}));
    const TabPhaseResoult* yb1 = findComponent(processor, "YB1");
    ASSERT_NE(yb1, nullptr);
    EXPECT_EQ(yb1->componentType, 2);
    // Sizes are in millimetres in the sheet and in metres in the record: the number 3420 becomes
    // 3.42, and the texts "1200" and " 60 " are converted alike, spaces included.
    EXPECT_FLOAT_EQ(yb1->plate->length, 3.42f);
    EXPECT_FLOAT_EQ(yb1->plate->width, 1.2f);
    EXPECT_FLOAT_EQ(yb1->plate->thickness, 0.06f);
    EXPECT_FLOAT_EQ(yb1->plate->volume, 0.25f);
    EXPECT_EQ(yb1->plate->totalCount, 1);  // a count column gives 1 whatever it holds
    EXPECT_FLOAT_EQ(yb1->plate->totalWeight, 0.6f);
    EXPECT_EQ(yb1->plate->concreteGrade, 2);
    // Sixteen hexadecimal digits are read as a 64-bit key. The field is signed, so the cast makes
    // the comparison work on the bits.
    EXPECT_EQ(uint64_t(yb1->sheetKey), 0x0123456789ABCDEFull);
    // Components split from one number cell each get the values of the whole row.
    EXPECT_EQ(findComponent(processor, "YB2")->plate->length, yb1->plate->length);
    // The later row of the same key wins; the lower-case grade and the odd code are ignored.
    const TabPhaseResoult* yb3 = findComponent(processor, "YB3", "1#/1");
    // The earlier row's "3,420" is not a number text; the value here comes from the later row's
    // 1000.
    EXPECT_FLOAT_EQ(yb3->plate->length, 1.0f);
    EXPECT_FLOAT_EQ(yb3->plate->thickness, 0.07f);
    EXPECT_EQ(yb3->plate->concreteGrade, 3);
    // "12-34" is not a valid code and the later row has none, so the key stays 0.
    EXPECT_EQ(yb3->sheetKey, 0);
    EXPECT_EQ(processor.importFlags, 1);
    EXPECT_EQ(ui.console.lines.back().text, "构件信息导入完成");
    EXPECT_EQ(ui.console.lines.back().level, 3);
    // The folder of the chosen book is stored in the settings.
    EXPECT_EQ(getSettingValue("tester", "PathProcessIdentifyExcel"), dir.str());
}

// A row with number and floor opens a component and the rows below belong to it. The rows "下弦" and
// "腹筋" carry the chord and web of the truss row above them. A second heading inside the diameter
// column, "半径", changes how the values below it are read.
const Rows kRebarSheet = {
    {"构件编号", "楼栋/楼层", "筋号", "级别", "直径", "钢筋图形", "根数", "单长(m)", "总长(m)", "总重(kg)"},
    {"YB1", "1#/1"},
    {"", "", "条筋", "HRB400", "#8", "", "#14", "3.7", "51.8", "#20"},
    {"", "", "A_80", "HRB400", "#10", "", "#3", "3.1", "9.3", "#5"},
    {"", "", "下弦", "HRB400", "#8", "", "#6", "3.1", "18.6", "#7"},
    {"", "", "腹筋", "HPB300", "#6", "", "#6", "3.9", "23.4", "2.5"},
    {"", "", "吊点加强筋", "HRB400", "#8", "", "", "0.28", "2.24", "#1"},
    {"YB2", "1#/1"},
    {"", "", "A80", "Q345", "#8", "", "#2", "1", "2", "#4"},
    {"", "", "X|a", "HRB335", "半径"},
    {"", "", "X|a", "HRB335", "#4", "", "#1", "1", "1", "#1"},
};

TEST_F(VarkonImport, FirstFormRebarSheetWithTrussRowsAndPictures)
{
    const std::string own = varkontest::pngOf(5, 3), web = varkontest::pngOf(7, 3), chord = varkontest::pngOf(9, 3);
    // Picture rows count from zero: 3 is the truss row "A_80", 4 its chord and 5 its web. The
    // different widths make the three byte strings differ, so the test can tell which one was
    // taken.
    ASSERT_TRUE(writeBook(path("rebars.xlsx"), kRebarSheet, {{3, 5, own}, {4, 5, chord}, {5, 5, web}}));
    choose({path("rebars.xlsx")});
    ASSERT_TRUE(firstForm());
    ASSERT_EQ(processor.sheets.size(), 2u);
    const TabPhaseResoult* yb1 = findComponent(processor, "YB1");
    ASSERT_EQ(yb1->rebars.size(), 1u);  // the bar without a count is dropped
    // The sheet gives a diameter in millimetres: 8 / 2 / 1000 = 0.004 m.
    EXPECT_FLOAT_EQ(yb1->rebars[0]->radius, 0.004f);
    EXPECT_EQ(yb1->rebars[0]->grade, 2);
    EXPECT_EQ(yb1->rebars[0]->count, 14);
    EXPECT_FLOAT_EQ(yb1->rebars[0]->unitLength, 3.7f);
    ASSERT_EQ(yb1->trusses.size(), 1u);
    const rebarInfo& t = *yb1->trusses[0];
    EXPECT_EQ(t.kind, 3);
    EXPECT_EQ(t.name, "A_80");
    EXPECT_EQ(t.trussType, 1);
    // 5 + 7 + 2.5 = 14.5; the chord and web rows add to the truss and do not become bars of their
    // own.
    EXPECT_FLOAT_EQ(t.totalWeight, 14.5f);  // its own, the chord's and the web's
    EXPECT_EQ(t.sketchPng, web);            // the web row's picture
    // This is the width the picture has in the sheet, not the 7 pixels of the PNG.
    EXPECT_FLOAT_EQ(t.sketchWidth, 20);
    const TabPhaseResoult* yb2 = findComponent(processor, "YB2");
    ASSERT_EQ(yb2->trusses.size(), 1u);
    EXPECT_EQ(yb2->trusses[0]->trussType, 0);  // "A80" is no truss type text
    EXPECT_EQ(yb2->trusses[0]->grade, 8);
    ASSERT_EQ(yb2->rebars.size(), 1u);  // "|" keeps "X|a" a plain bar
    EXPECT_FLOAT_EQ(yb2->rebars[0]->radius, 0.004f);  // a radius after the "半径" text
    // The code table is keyed by name and holds both spellings with code 1, even though the "A80"
    // bar above keeps truss type 0.
    EXPECT_EQ(processor.trussCodes.at("A_80").code, 1);
    EXPECT_EQ(processor.trussCodes.at("A80").code, 1);
    EXPECT_EQ(processor.importFlags, 2);
    EXPECT_EQ(ui.console.lines.back().text, "钢筋信息导入完成");
}

// The number and floor stand only in the component's first row; blank cells below continue it.
// Counts come as the text "2", as "2个" and as a number, to show which ones the reader accepts.
const Rows kEmbeddedSheet = {
    {"预埋件明细表"},
    {"构件编号", "楼层", "预埋编号", "规格", "数量", "备注"},
    {"YB1", "1#/1", "XH1", "86X86", "2", "线盒"},
    {"", "", "XH2", "86X86", "2个", ""},
    {"", "", "XH3", "86X86", "#3", ""},
};

TEST_F(VarkonImport, FirstFormThreeSheetsJoinAndAFourthStartsOver)
{
    ASSERT_TRUE(writeBook(path("c.xlsx"), kComponentSheet));
    ASSERT_TRUE(writeBook(path("r.xls"), kRebarSheet, {}, true));
    ASSERT_TRUE(writeBook(path("e.xlsx"), kEmbeddedSheet));
    // The two books are imported together, one as .xlsx and one as .xls, and give flags 1 + 2. The
    // next import adds 4 and joins its parts to the same components.
    choose({path("c.xlsx"), path("r.xls")});
    ASSERT_TRUE(firstForm());
    choose({path("e.xlsx")});
    ASSERT_TRUE(firstForm());
    EXPECT_EQ(processor.importFlags, 7);
    const TabPhaseResoult* yb1 = findComponent(processor, "YB1");
    ASSERT_NE(yb1, nullptr);
    // Length, bars and trusses came from the earlier import, so these checks show that adding the
    // embedded parts left them in place.
    EXPECT_FLOAT_EQ(yb1->plate->length, 3.42f);
    EXPECT_EQ(yb1->rebars.size(), 1u);
    EXPECT_EQ(yb1->trusses.size(), 1u);
    ASSERT_EQ(yb1->embeds3.size(), 2u);  // "2个" is no number
    EXPECT_EQ(yb1->embeds3[0]->name, "XH1");
    EXPECT_EQ(yb1->embeds3[0]->kind, 0);
    EXPECT_EQ(yb1->embeds3[1]->count, 3);
    // The four components of the first sheet: the other two sheets name only keys that already
    // exist, so they add none.
    EXPECT_EQ(processor.sheets.size(), 4u);

    choose({path("e.xlsx")});
    ASSERT_TRUE(firstForm());
    // All three flags were set, so this import begins a new set. What remains is flag 4 and the
    // one component of the embedded sheet.
    EXPECT_EQ(processor.importFlags, 4);
    EXPECT_EQ(numbersOf(processor), (std::vector<std::string>{"YB1|1#/1"}));
}

TEST_F(VarkonImport, FailedImportsChangeNothing)
{
    // Each of the three chosen books fails for its own reason: plain text under a workbook name, a
    // readable sheet whose headings decide nothing, and a file that does not exist.
    std::ofstream(path("broken.xlsx")) << "no workbook";
    ASSERT_TRUE(writeBook(path("unknown.xlsx"), {{"构件编号", "数量"}}));
    auto* kept = newDrawingRecord();
    kept->result = makeAttachedDataRecord();
    kept->result->plate->number = "KEEP";
    processor.sheets.push_back(kept);
    processor.importedResults["KEEP|"] = kept->result;
    // Flags of 7 are the state in which a successful import starts over, so an import that cleared
    // the old data before it had read the new would be caught here.
    processor.importFlags = 7;

    for (int form = 0; form < 2; ++form) {
        choose({path("broken.xlsx"), path("unknown.xlsx"), path("missing.xls")});
        EXPECT_FALSE(form == 0 ? firstForm() : secondForm());
        ASSERT_EQ(processor.sheets.size(), 1u);
        // Compares pointers: the very same drawing must remain, not an equal one built again.
        EXPECT_EQ(processor.sheets[0], kept);
        EXPECT_EQ(processor.importFlags, 7);
        EXPECT_EQ(processor.importedResults.size(), 1u);
        std::vector<std::string> texts;
        for (const auto& line : ui.console.lines)
            texts.push_back(line.text);
        // Each line names the book and why it was not taken.
        EXPECT_EQ(texts, (std::vector<std::string>{"读取Excel失败！broken.xlsx：不是Excel工作簿（.xlsx 或 .xls）",
                                                   "导入失败，请检查表格样式！unknown.xlsx",
                                                   "读取Excel失败！missing.xls：无法打开文件（No such file or directory）",
                                                   "导入失败"}));
        // The console keeps its lines, so they are cleared for the second form to be compared on
        // its own.
        ui.console.lines.clear();
    }
    // Cancelled: nothing asked, nothing changed.
    ui.dialogs.answers.push_back(std::nullopt);
    EXPECT_FALSE(secondForm());
    EXPECT_EQ(processor.sheets[0], kept);
}

TEST_F(VarkonImport, BookKindComesFromTheBytes)
{
    // One book has an upper-case extension, the other holds .xls bytes under an .xlsx name. Both
    // must load, so the extension cannot be what picks the reader.
    ASSERT_TRUE(writeBook(path("A.XLSX"), kEmbeddedSheet));
    ASSERT_TRUE(writeBook(path("really-binary.xlsx"), kEmbeddedSheet, {}, true));
    for (const char* name : {"A.XLSX", "really-binary.xlsx"}) {
        choose({path(name)});
        EXPECT_TRUE(firstForm()) << name;
        EXPECT_NE(findComponent(processor, "YB1"), nullptr) << name;
    }
}

TEST_F(VarkonImport, OneCellAtTheLastPositionOfASheet)
{
    xl::Book* book = xl::xlCreateXMLBookW();
    xl::Sheet* s = book->addSheet("Sheet1");
    // The title alone makes this an embedded-part sheet. The number heading then sits in the last
    // row and column, with no cell below or to the right of it, so a reader that looks one cell
    // further would leave the sheet.
    s->writeStr(0, 0, "预埋件明细表");
    s->writeStr(xl::kMaxRows - 1, xl::kMaxCols - 1, "构件编号");
    ASSERT_TRUE(book->save(path("far.xlsx")));
    book->release();
    choose({path("far.xlsx")});
    EXPECT_TRUE(firstForm());
    // A recognised sheet without data rows still counts as a successful import.
    EXPECT_TRUE(processor.sheets.empty());
}

TEST(ImportCells, PicturesAboveTheBoundAreLeftOut)
{
    std::unique_ptr<xl::Book> book(xl::xlCreateXMLBookW());
    const std::string small = varkontest::pngOf(4, 4);
    // The same picture with a long ancillary chunk before its end: still a PNG, above the bound.
    std::string large = small.substr(0, small.size() - 12);
    // A PNG ends with an IEND chunk of 12 bytes: length, type, no data and a CRC. The new chunk
    // goes in before it, and its data alone is as long as the bound, so the whole file is over it.
    const uint32_t length = uint32_t(kMaxImportPictureBytes);
    // A chunk starts with its data length, most significant byte first.
    for (int shift : {24, 16, 8, 0})
        large.push_back(char((length >> shift) & 0xFF));
    // Type, data and a CRC field of four zero bytes complete the chunk.
    large += "tEXt" + std::string(length, 'a') + std::string(4, '\0');
    large += small.substr(small.size() - 12);
    const int smallId = book->addPicture2(small.data(), unsigned(small.size()));
    const int largeId = book->addPicture2(large.data(), unsigned(large.size()));
    // Both pictures must be accepted by the book; otherwise the null expected for the large one
    // could come from a failed add and would say nothing about the bound.
    ASSERT_GE(smallId, 0);
    ASSERT_GE(largeId, 0);
    ASSERT_NE(bookPictureBytes(*book, smallId), nullptr);
    EXPECT_EQ(*bookPictureBytes(*book, smallId), small);
    EXPECT_EQ(bookPictureBytes(*book, largeId), nullptr);
    // Picture ids past the end and below zero give null as well.
    EXPECT_EQ(bookPictureBytes(*book, 99), nullptr);
    EXPECT_EQ(bookPictureBytes(*book, -1), nullptr);
}

// ---- second form: the import table --------------------------------------------------------

std::shared_ptr<TabPhaseResoult> component(const std::string& number)
{
    // A bare record with just the number set, for tests that commit straight to the import table
    // without a workbook.
    auto r = makeAttachedDataRecord();
    r->plate->number = number;
    return r;
}

TEST_F(VarkonImport, UniqueCodeRules)
{
    // One call to the table. Kind 0 is the BOM sheet, 1 the rebar sheet and 2 the embedded-part
    // sheet; 3 is outside the table and is there to be rejected.
    struct Commit {
        int32_t kind;
        std::string code;
    };
    struct Case {
        std::vector<Commit> commits;
        // Only the last commit's result is compared: 1 is accepted, -2 is a broken code rule with
        // a message box, and -1 is an invalid kind without one.
        int32_t lastResult;
        std::string message;  // of the refusal, empty when accepted
    };
    const std::string rule = "同文件中同名项构件要有非空的唯一编码区分，且不同文件之间唯一编码需对应。";
    // Within one kind of sheet, a number that occurs twice needs two different codes, none of them
    // empty. Across kinds the same code is expected, and an empty one will do, as the case with
    // kinds 0, 1 and 2 shows. Mixing an empty and a filled code is refused in either order.
    const std::vector<Case> cases = {
        {{{0, ""}, {0, ""}}, -2, rule + "BOM文件中，构件编号YB1出现同名但唯一编码都为空"},
        {{{0, "a"}, {0, "a"}}, -2, rule + "BOM文件中，构件编号YB1出现同名但唯一编码不全为非空"},
        {{{0, "a"}, {0, "b"}}, 1, ""},
        {{{0, "a"}, {0, ""}}, -2, rule + "BOM文件中，构件编号YB1唯一编码存在非空项和空项同时存在"},
        {{{1, ""}, {1, "a"}}, -2, rule + "钢筋文件中，构件编号YB1唯一编码存在非空项和空项同时存在"},
        {{{0, ""}, {1, ""}, {2, ""}}, 1, ""},
        {{{2, ""}, {2, ""}}, -2, rule + "埋件文件中，构件编号YB1出现同名但唯一编码都为空"},
        {{{0, "a"}, {3, "a"}}, -1, ""},
    };
    for (const Case& c : cases) {
        // The table remembers earlier commits, so each case gets a new one, and the boxes are
        // cleared because they would otherwise add up over the cases.
        ComponentImportTable table;
        int32_t result = 0;
        ui.boxes.asked.clear();
        for (const Commit& commit : c.commits)
            result = commitImportedComponent(table, "YB1|1", component("YB1"), commit.kind, commit.code);
        EXPECT_EQ(result, c.lastResult) << c.message;
        if (c.message.empty()) {
            EXPECT_TRUE(ui.boxes.asked.empty());
        } else {
            ASSERT_EQ(ui.boxes.asked.size(), 1u);
            EXPECT_EQ(ui.boxes.asked[0].text, c.message);
            EXPECT_EQ(ui.boxes.asked[0].caption, "错误");
        }
    }
}

TEST_F(VarkonImport, MergingKeepsTheFirstRecordAndTakesEachSheetsPart)
{
    ComponentImportTable table;
    auto base = component("YB1");
    base->plate->totalCount = 2;
    base->plate->weight = 1.5f;
    base->plate->length = 3;
    ASSERT_EQ(commitImportedComponent(table, "YB1|1", base, 0, "c"), 1);
    // The commit works out the total from count and unit weight: 2 * 1.5 = 3.
    EXPECT_FLOAT_EQ(base->plate->totalWeight, 3.0f);
    auto bars = component("YB1");
    bars->rebars.push_back(std::make_shared<rebarInfo>());
    // Key and code match the first commit, so the bars go into the existing entry. A different
    // code under the same key would open a second one.
    ASSERT_EQ(commitImportedComponent(table, "YB1|1", bars, 1, "c"), 1);
    auto parts = component("YB1");
    parts->embeds1.push_back(std::make_shared<embedInfo>());
    ASSERT_EQ(commitImportedComponent(table, "YB1|1", parts, 2, "c"), 1);
    ASSERT_EQ(table.entries.at("YB1|1").size(), 1u);
    const ImportEntry& e = table.entries.at("YB1|1")[0];
    // The shared pointer is the one committed first. The later records hand over their lists and
    // are not kept themselves.
    EXPECT_EQ(e.record, base);
    EXPECT_EQ(e.record->rebars, bars->rebars);
    EXPECT_EQ(e.record->embeds1, parts->embeds1);
    // Indexed by sheet kind, with one commit counted for each.
    EXPECT_EQ(e.seenSheets, (std::array<int32_t, 3>{1, 1, 1}));
    // The records of the bars and parts have no length of their own set, and merging them must not
    // overwrite the 3 m from the base sheet.
    EXPECT_FLOAT_EQ(e.record->plate->length, 3.0f);
}

// ---- second form: readers and entry ---------------------------------------------------------

const Rows kBaseSheet = {
    {"构件统计一览表"},
    {"构件编号", "楼栋/楼层", "构件类型", "尺寸-长", "尺寸-宽", "尺寸-高", "构件数量", "层数", "混凝土强度", "唯一编码"},
    {"(必填)", "(必填)"},
    {"YB1", "1#/3F", "叠合板 ", "#3000", "1200", "60", "12", "#3", "C30", "#5"},
    {"YB2", "3F", "墙", "#1000", "#1000", "", "", "", "", ""},
    {"YB3", "1#/1", "梁", "#1000", "#1000", "#60", "", "", "", ""},
};

TEST_F(VarkonImport, SecondFormBaseSheet)
{
    ComponentImportTable table;
    ASSERT_TRUE(writeBook(path("base.xlsx"), kBaseSheet));
    xl::Book* book = xl::xlCreateXMLBookA();
    ASSERT_TRUE(book->load(path("base.xlsx")));
    // The kind is checked before the reader is called directly; the import entry normally makes
    // this choice.
    EXPECT_EQ(secondFormSheetKind(*book->getSheet(0)), 1);
    EXPECT_EQ(readBaseInfoSheet(*book->getSheet(0), table), 1);
    // The records live in the table and hold their own values, so the book can go before they are
    // examined.
    book->release();
    // YB2 took three values only: its values went into YB3's record, which takes YB3's key.
    ASSERT_EQ(table.entries.size(), 2u);
    // The key is made of number and floor: "1#/3F" is reduced to 3, without the building and the
    // F.
    const TabPhaseResoult& yb1 = *table.entries.at("YB1|3").at(0).record;
    // The code cell holds the number 5, and a number is turned into text with three decimals.
    EXPECT_EQ(table.entries.at("YB1|3")[0].uniqueCode(), "5.000");
    // The kind text in the sheet has a trailing space and is still recognised.
    EXPECT_EQ(yb1.componentType, 0);
    EXPECT_EQ(yb1.plate->totalCount, 12);
    EXPECT_EQ(yb1.plate->floorCount, 3);
    // Derived from the two cells beside each other: 12 components over 3 floors make 4 per floor.
    EXPECT_EQ(yb1.plate->countPerFloor, 4);
    EXPECT_EQ(yb1.plate->concreteGrade, 2);
    EXPECT_FLOAT_EQ(yb1.plate->length, 3.0f);
    const TabPhaseResoult& yb3 = *table.entries.at("YB3|1").at(0).record;
    EXPECT_EQ(yb3.componentType, 2);
    EXPECT_FLOAT_EQ(yb3.plate->thickness, 0.06f);
}

// Writes the sample books and reads them back, so a change to a sample's layout that the import
// cannot follow fails here.
TEST_F(VarkonImport, SamplesImportInBothForms)
{
    const SketchImageSet sketches = varkontest::sampleSketches();
    ASSERT_TRUE(writeStatisticsSample(path("bom.xlsx")));
    ASSERT_TRUE(writeRebarDetailSample(path("rebar.xlsx"), sketches));
    ASSERT_TRUE(writeEmbeddedPartSample(path("embed.xlsx")));

    choose({path("bom.xlsx"), path("rebar.xlsx"), path("embed.xlsx")});
    ASSERT_TRUE(secondForm()) << (ui.boxes.asked.empty() ? "" : ui.boxes.asked[0].text);
    EXPECT_EQ(processor.importFlags, 7);
    // The two 1PCB-1 records share number and floor and stay apart through their unique codes;
    // 1PCB-2 has no code and needs none, being the only one of its name.
    ASSERT_EQ(numbersOf(processor), (std::vector<std::string>{"1PCB-1|1", "1PCB-1|1", "1PCB-2|1"}));
    for (const DwgDraw_SingleSubPlate* s : processor.sheets) {
        const TabPhaseResoult& r = *s->result;
        EXPECT_FALSE(r.rebars.empty());
        ASSERT_EQ(r.trusses.size(), 1u);
        EXPECT_EQ(r.trusses[0]->name, "B_90");
        // The second form keeps two pictures for a truss, its own and the web's, where the first
        // form keeps one.
        EXPECT_FALSE(r.trusses[0]->sketchPng.empty());
        EXPECT_FALSE(r.trusses[0]->sketch2Png.empty());
        EXPECT_EQ(r.embeds1.size(), 3u);
    }
    // Different parts on the two records of the same number show that the sheets were joined by
    // unique code and not by number alone.
    EXPECT_NE(processor.sheets[0]->result->embeds1[0]->name, processor.sheets[1]->result->embeds1[0]->name);
    EXPECT_FLOAT_EQ(processor.sheets[2]->result->plate->length, 3.895f);
    EXPECT_EQ(processor.trussCodes.at("B_90").code, 10);

    // A separate processor, so that this import does not join or replace the result checked above.
    ParmTabSearchProssor first;
    choose({path("bom.xlsx"), path("rebar.xlsx"), path("embed.xlsx")});
    ASSERT_TRUE(importExcelComponentLists(first, layer));
    // The first form joins by number and floor only: the two "1PCB-1" rows make one component.
    EXPECT_EQ(numbersOf(first), (std::vector<std::string>{"1PCB-1|1#/1", "1PCB-2|1#/1"}));
    // This is the code of the second 1PCB-1 row: with one component for both rows, the later row's
    // value stays.
    EXPECT_EQ(first.sheets[0]->result->sheetKey, int64_t(0x9876543210abcdefull));
    EXPECT_FALSE(first.sheets[1]->result->trusses.empty());
    // The first form stores embedded parts in embeds3, the second in embeds1.
    EXPECT_EQ(first.sheets[1]->result->embeds3.size(), 3u);
}

TEST_F(VarkonImport, RefusedSecondFormImportsChangeNothing)
{
    auto* kept = newDrawingRecord();
    kept->result = makeAttachedDataRecord();
    processor.sheets.push_back(kept);
    processor.importFlags = 5;

    Rows twice = kBaseSheet;
    // The row is copied first and the code in column 9 is then emptied in both, which gives two
    // components of the same name without a code.
    twice[4] = twice[3];
    twice[3][9] = twice[4][9] = "";
    ASSERT_TRUE(writeBook(path("twice.xlsx"), twice));
    // No file is created under the second name, and the one box that appears comes from the first
    // book.
    choose({path("twice.xlsx"), path("never-read.xlsx")});
    EXPECT_FALSE(secondForm());
    ASSERT_EQ(ui.boxes.asked.size(), 1u);
    EXPECT_NE(ui.boxes.asked[0].text.find("BOM文件中，构件编号YB1出现同名但唯一编码都为空"), std::string::npos);

    ASSERT_TRUE(writeStatisticsSample(path("bom.xlsx")));
    ASSERT_TRUE(writeRebarDetailSample(path("rebar.xlsx"), varkontest::sampleSketches()));
    // The rebar sheet alone is enough for the first form, but the second form wants base
    // information for every component it finds, so this import is refused.
    choose({path("rebar.xlsx")});
    EXPECT_FALSE(secondForm());
    ASSERT_EQ(ui.boxes.asked.size(), 2u);
    // The message names the number together with its unique code, since the number alone would not
    // tell the two 1PCB-1 components apart.
    EXPECT_EQ(ui.boxes.asked[1].text, "同文件中同名项构件要有非空的唯一编码区分，且不同文件之间唯一编码需对应。"
                                      "构件编号1PCB-1(唯一编码:0123456789abcdef)Bom信息不完整");
    // After both refusals the same drawing and flags must remain, although the second book had
    // been read in full before the gap was found.
    ASSERT_EQ(processor.sheets.size(), 1u);
    EXPECT_EQ(processor.sheets[0], kept);
    EXPECT_EQ(processor.importFlags, 5);
}

// ---- combined sheet ----------------------------------------------------------------------------

TEST_F(VarkonImport, CombinedSheetByHand)
{
    // Component values stand from column 12 on, bars and embedded parts to the left, and a heading
    // row inside the sheet sets the columns for the rows below it. The floor "1#楼/3F" comes out as
    // "1#楼/3": only the F is dropped, whereas the base sheet's reader drops the building too.
    const Rows rows = {
        {"", "", "", "", "", "", "", "", "", "", "", "", "构件编号", "楼栋", "楼层", "构件类型", "尺寸-长", "方量(m³)/块",
         "方量-扣洞(m³)/块", "重量(t)/块", "总重量(t)", "砼标号"},
        {"", "", "", "", "构件数量:12", "", "", "", "", "", "", "", "YB1", "1#", "1#楼/3F", "墙", "3000", "0.5", "9",
         "1.25", "15", "C30"},
        {"钢筋编号", "级别", "直径/规格", "钢筋图形", "计算公式(mm)", "根数", "总根数", "单重(kg)", "总长(m)", "总重(kg)",
         "钢筋类型"},
        {"1", "HRB400", "#8", "", "2400", "#3", "#36", "1.0", "7.2", "3.0", "直线"},
        {"T", "HRB400", "A_80", "", "3100", "#2", "#24", "#1", "6.2", "4", "A_80"},
        {"", "HPB300", "#6", "", "3100", "#4", "", "#0.5", "", "1", "腹筋"},
        {"", "HRB400", "#8", "", "3100", "#2", "", "#0.25", "", "2", "下弦"},
        {"", "", "", "", "", "", "", "", "", "", ""},
        {"预埋编号", "名称", "规格", "", "数量(个)", "备注"},
        {"XH1", "线盒", "86X86", "", "#2", "顶"},
        {"", "", "", "", "构件数量:1", "", "", "", "", "", "", "", "YB1", "", "1#楼/3F"},
    };
    const std::string own = varkontest::pngOf(5, 3), web = varkontest::pngOf(7, 3);
    // Row 4 is the truss row and row 5 its web row, both counted from zero.
    ASSERT_TRUE(writeBook(path("combined.xlsx"), rows, {{4, 3, own}, {5, 3, web}}));
    layer.setSelectedComponentKind(4);
    choose({path("combined.xlsx")});
    ASSERT_TRUE(secondForm());
    // Two components with the same number and floor: both kept, in the sheet's order.
    ASSERT_EQ(numbersOf(processor), (std::vector<std::string>{"YB1|1#楼/3", "YB1|1#楼/3"}));
    const TabPhaseResoult& r = *processor.sheets[0]->result;
    EXPECT_EQ(r.componentType, 4);  // the dialog's kind, not the sheet's
    EXPECT_EQ(r.plate->totalCount, 12);
    // The count is taken from the text "构件数量:12". This sheet has no column for the number of
    // floors, so all 12 fall on one floor.
    EXPECT_EQ(r.plate->countPerFloor, 12);
    EXPECT_FLOAT_EQ(r.plate->length, 3.0f);
    EXPECT_FLOAT_EQ(r.plate->volume, 0.5f);  // the "扣洞" column is ignored
    EXPECT_FLOAT_EQ(r.plate->weight, 1.25f);
    EXPECT_FLOAT_EQ(r.plate->totalWeight, 15.0f);
    EXPECT_EQ(r.plate->concreteGrade, 2);
    // Four rows stand under the bar heading. The web and chord rows must not turn up here as plain
    // bars, and the truss row goes to the other list.
    ASSERT_EQ(r.rebars.size(), 1u);
    // The mark is the text of the type column, not the "1" of the bar number column.
    EXPECT_EQ(r.rebars[0]->mark, "直线");
    EXPECT_EQ(r.rebars[0]->name, "普通钢筋");
    // Taken from the formula column in millimetres, 2400 / 1000; the total length of 7.2 beside it
    // is not used for this.
    EXPECT_FLOAT_EQ(r.rebars[0]->unitLength, 2.4f);
    EXPECT_EQ(r.rebars[0]->count, 3);  // "根数", not "总根数"
    EXPECT_FLOAT_EQ(r.rebars[0]->unitWeight, 1.0f);
    ASSERT_EQ(r.trusses.size(), 1u);
    const rebarInfo& t = *r.trusses[0];
    EXPECT_EQ(t.name, "A_80");
    // The truss mark comes with the type cell, right of the weight and picture cells in this
    // layout: the rows below the truss row are not looked at for this bar.
    EXPECT_FLOAT_EQ(t.totalWeight, 4.0f);
    // The total of 4 over a count of 2. The sheet's own unit weight of 1 does not survive.
    EXPECT_FLOAT_EQ(t.unitWeight, 2.0f);
    // The first form would take the web's picture here; this layout keeps the one in the truss
    // row.
    EXPECT_EQ(t.sketchPng, own);
    EXPECT_TRUE(t.sketch2Png.empty());
    ASSERT_EQ(r.embeds1.size(), 1u);
    EXPECT_EQ(r.embeds1[0]->name, "XH1");
    EXPECT_EQ(r.embeds1[0]->count, 2);
    EXPECT_EQ(r.embeds1[0]->remark, "顶");
}

// A full round trip: what the export writes is compared with the source records, including the
// places where the sheet carries less than the records did.
TEST_F(VarkonImport, DetailedExportReadBackByTheCombinedReader)
{
    const std::string sketch = varkontest::pngOf(40, 20);
    ParmTabSearchProssor source;
    varkontest::fillProcessor(source, sketch);
    ui.chooseFolder(dir.str());
    ASSERT_EQ(source.exportVarkonDetail(0), dir.str());
    const std::string exported = path("Varkon数据导出详表.xlsx");
    {
        // The extra scope closes this book before the import opens the same file.
        BookPtr book = loadImportBook(exported);
        ASSERT_TRUE(book);
        EXPECT_EQ(secondFormSheetKind(*book->getSheet(0)), 7);
    }
    layer.setSelectedComponentKind(1);
    choose({exported});
    ASSERT_TRUE(secondForm());
    // The combined sheet has its own flag, 8, and does not set the three single-sheet flags even
    // though it brings all three kinds of data.
    EXPECT_EQ(processor.importFlags, 8);
    EXPECT_EQ(ui.console.lines.back().text, "构件基础/钢筋/埋件信息导入完成");
    // One drawing per component record, in natural order.
    ASSERT_EQ(numbersOf(processor), (std::vector<std::string>{"1PCB-9|2", "1PCB-10|3", "1PCB-10a|3"}));
    const TabPhaseResoult& r = *processor.sheets[1]->result;
    // The export sorts the source's sheets in place, so index 1 is the same component on both
    // sides; the check below makes sure of it before anything is compared.
    const TabPhaseResoult& want = *source.sheets[1]->result;
    ASSERT_EQ(want.plate->number, "1PCB-10");
    EXPECT_EQ(r.componentType, 1);
    EXPECT_EQ(r.plate->totalCount, 4);
    EXPECT_EQ(r.plate->concreteGrade, 2);
    // The values went through a text of whole millimetres or three decimals, so they are compared
    // with a small tolerance.
    EXPECT_NEAR(r.plate->length, 2.4f, 1e-6);
    EXPECT_NEAR(r.plate->volume, 1.235f, 1e-6);
    // The bars, then the whole truss row, which the export writes without a bar type and so comes
    // back as a plain bar; the shorter truss bar is not exported.
    ASSERT_EQ(r.rebars.size(), want.rebars.size() + 1);
    EXPECT_TRUE(r.trusses.empty());
    EXPECT_EQ(r.rebars[0]->mark, "1");
    EXPECT_EQ(r.rebars[0]->sketchPng, sketch);  // the picture's own bytes
    EXPECT_GT(r.rebars[0]->sketchWidth, 0);
    // The sheet shows the diameter 12, which is halved and brought back to metres.
    EXPECT_FLOAT_EQ(r.rebars[0]->radius, 0.006f);
    EXPECT_EQ(r.rebars[0]->count, 3);
    EXPECT_FLOAT_EQ(r.rebars[0]->unitLength, 2.4f);
    EXPECT_FLOAT_EQ(r.rebars[0]->totalWeight, 4.5f);
    EXPECT_EQ(r.rebars[1]->mark, "自定弯钩");  // the bar type text of a plain bar
    EXPECT_EQ(r.rebars[1]->grade, 4);          // exported as an empty grade
    EXPECT_TRUE(r.rebars[2]->sketchPng.empty());  // exported without a picture
    // Index 3 is the exported truss row, which follows the three bars in the sheet and keeps the
    // text of its number cell as mark.
    EXPECT_EQ(r.rebars[3]->mark, "T1");
    EXPECT_EQ(r.rebars[3]->sketchPng, sketch);
    std::vector<std::string> parts;
    for (const auto& e : r.embeds1)
        parts.push_back(e->name + "/" + e->spec + "/" + std::to_string(e->count));
    // The two M1 rows stay two parts with counts 1 and 5; nothing is added up or replaced, and the
    // order of the sheet is kept.
    EXPECT_EQ(parts, (std::vector<std::string>{"XH1/86X86/2", "ZSJ1/直径50/3", "M1/86X86/1", "M1/86X86/5"}));
}

}  // namespace
}  // namespace zel
