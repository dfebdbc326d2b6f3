// The rebar-sheet reader reads its texts in place in one walk over the sheet's rows; its form that
// copies every cleaned text over the sheet's positions, finding the cells by walks over the rows
// or by a search of the sheet each, must give the same records. And the second form's sheet
// kind, read with one pass over each text for its words, against its forms with a search per
// word (without copies and with copies of the cleaned texts). The bars on one picture of the book
// share one copy of its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "VarkonTestSupport.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/TabPhaseResoult.h"
#include "varkon/ImportCells.h"
#include "varkon/VarkonImport.h"
#include "xl/Book.h"

namespace zel {
namespace {

const char* const kHeaders[] = {"构件编号", "楼栋/楼层", "构件类型", "唯一编码", "筋号", "级别",
                                "直径",     "钢筋图形",  "根数",     "单长(m)",  "总长(m)", "总重(kg)"};
const char* const kBarNames[] = {"条筋", "A_80", "下弦", "腹筋", "上弦", "B_90", "X|a", "筋号",
                                 "腹 筋", "A\n80", "吊点加强筋", "必填", "上弦 A"};
const char* const kTexts[] = {"HRB400", "HPB300", "Q345", "3.700", " 11.1", "12", "半径", "直径",
                              "选填",   "x",      "-2.5", "1#/3", "2#\\4F", "1e3", "+5"};
// A text holding a NUL character: searches of the sheet give the text up to it.
const std::string kTextWithNul("A_80\0\xE8\x85\xB9", 8);

// Texts of every kind for any column: markers, header words, names, numbers, floors and codes.
const char* const kAnyTexts[] = {"必填", "选填", "必 填", "构件编号", "构件名称", "唯一编码", "UUID", "楼层",
                                 "1#/2F",  "3\\4", "2#/",   "/F",      "筋号",    "名称",     "腹",   "下弦",
                                 "上弦",   "级别", "强度",  "直径",    "半径",    "HRB400",   "A_90", "B_140",
                                 "a|b",    "12",   "3.5",   "-0",      ".",       "YB7",      "YB1、YB2", "x y",
                                 "",       "\t",  "2.5\n"};

// A random rebar sheet: header rows (in a random column order), component rows, bar rows of
// texts, numbers and empty cells, pictures anywhere (some on empty cells, some stacked). With
// mixed, texts of every kind are strewn over the sheet besides, in any column.
std::unique_ptr<xl::Book> randomRebarBook(std::mt19937& rng, const std::vector<std::string>& pngs,
                                          bool mixed = false)
{
    std::unique_ptr<xl::Book> book(xl::xlCreateXMLBookW());
    xl::Sheet* s = book->addSheet("Sheet1");
    std::vector<int> ids;
    for (const std::string& png : pngs)
        ids.push_back(book->addPicture2(png.data(), unsigned(png.size())));
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    std::vector<int> cols(12);
    for (int i = 0; i < 12; ++i)
        cols[size_t(i)] = i;
    std::shuffle(cols.begin(), cols.end(), rng);
    const int rows = 20 + pick(60);
    for (int r = 0; r < rows; ++r) {
        const int kind = r == 0 ? 0 : pick(10);
        if (kind == 0) {  // a header row, sometimes partial
            for (int i = 0; i < 12; ++i)
                if (r == 0 || pick(3) > 0)
                    s->writeStr(r, cols[size_t(i)], kHeaders[i]);
        } else if (kind == 1) {  // a component row
            s->writeStr(r, cols[0], pick(4) == 0 ? "YB1,YB2" : "YB" + std::to_string(pick(5)));
            s->writeStr(r, cols[1], "1#/" + std::to_string(pick(3)) + (pick(2) ? "F" : ""));
            if (pick(2))
                s->writeStr(r, cols[3], std::to_string(100 + pick(3)));
            else if (pick(2))
                s->writeNum(r, cols[3], 100.125 + pick(3));
        } else {  // a bar row
            for (int i = 4; i < 12; ++i) {
                const int what = pick(6);
                const int c = cols[size_t(i)];
                if (what == 0)
                    continue;
                if (what == 1)
                    s->writeNum(r, c, double(pick(40)) / (pick(2) ? 1.0 : 4.0));
                else if (i == 4 || what == 2)
                    s->writeStr(r, c, kBarNames[pick(13)]);
                else if (what == 3)
                    s->writeStr(r, c, kTextWithNul);
                else
                    s->writeStr(r, c, kTexts[pick(15)]);
            }
            if (pick(5) == 0)
                s->writeStr(r, 12 + pick(3), "x");  // a cell in a column without a role
        }
        for (int p = pick(3); p > 0; --p)
            s->setPicture2(r, pick(3) ? cols[7] : pick(14), ids[size_t(pick(int(ids.size())))], 10 + pick(30), 8, 0, 0);
    }
    if (mixed)
        for (int n = pick(rows); n > 0; --n)
            s->writeStr(1 + pick(rows), pick(14), kAnyTexts[pick(35)]);
    return book;
}

void describeBar(std::ostream& out, const rebarInfo& b)
{
    out << " bar " << b.kind << '[' << b.mark << "][" << b.name << "] g" << b.grade << " r" << b.radius << " n"
        << b.count << " l" << b.unitLength << " L" << b.totalLength << " w" << b.unitWeight << " W" << b.totalWeight
        << " t" << b.trussType << " s" << b.sketchPng.size() << ':' << std::hash<std::string>{}(b.sketchPng) << ' '
        << b.sketchWidth << 'x' << b.sketchHeight << " s2 " << b.sketch2Png.size() << ':'
        << std::hash<std::string>{}(b.sketch2Png) << ' ' << b.sketch2Width << 'x' << b.sketch2Height << '\n';
}

void describeRecord(std::ostream& out, const TabPhaseResoult& r)
{
    out << "record [" << r.plate->number << "][" << r.plate->floorText << "]\n";
    for (const auto& b : r.rebars)
        describeBar(out, *b);
    for (const auto& b : r.trusses)
        describeBar(out, *b);
}

// Every record the reader made, in key order, with each bar's fields bit for bit (the floats
// print with full precision).
enum class Reading { InPlace, EveryTextAnew, CopiesByWalks, CopiesBySearches };

std::string readRows(const xl::Book& book, bool second, Reading reading, int32_t* result)
{
    ParmTabSearchProssor processor;
    ComponentImportTable table;
    ComponentImportTable* into = second ? &table : nullptr;
    const xl::Sheet& sheet = *book.getSheet(0);
    *result = reading == Reading::InPlace         ? readRebarRows(processor, book, sheet, into)
              : reading == Reading::EveryTextAnew ? readRebarRows(processor, book, sheet, into, false)
                                                  : readRebarRowsByCopies(processor, book, sheet, into,
                                                                          reading == Reading::CopiesBySearches);
    std::ostringstream out;
    out.precision(17);
    for (const auto& [key, record] : processor.importedResults) {
        out << key << ": ";
        describeRecord(out, *record);
    }
    for (const auto& [key, entries] : table.entries)
        for (const ImportEntry& e : entries) {
            out << key << " code [" << e.uniqueCode() << "] ";
            describeRecord(out, *e.record);
        }
    return out.str();
}

// Three small pictures for the bars of the random sheets.
std::vector<std::string> threeSketches()
{
    return {varkontest::pngOf(5, 3), varkontest::pngOf(7, 3), varkontest::pngOf(9, 4)};
}

// Reads the book by both readings, in both forms: each form's records and result must be the same.
// Counts the bars read and the refusals.
void expectSameReadings(const xl::Book& book, Reading first, Reading other, int round, int& bars, int& refused)
{
    for (bool second : {false, true}) {
        int32_t firstResult = 0, otherResult = 0;
        const std::string read = readRows(book, second, first, &firstResult);
        const std::string byOther = readRows(book, second, other, &otherResult);
        ASSERT_EQ(firstResult, otherResult) << "round " << round;
        ASSERT_EQ(read, byOther) << "round " << round << (second ? " second form" : " first form");
        refused += firstResult == -2 ? 1 : 0;
        for (size_t at = read.find(" bar "); at != std::string::npos; at = read.find(" bar ", at + 1))
            ++bars;
    }
}

TEST(RebarRowsWalk, WalksGiveTheRecordsOfCellSearches)
{
    varkontest::ScriptedUi ui;  // the second form's refusals show a message box
    const std::vector<std::string> pngs = threeSketches();
    std::mt19937 rng(6301);
    int barsSeen = 0, refused = 0;
    for (int round = 0; round < 300; ++round) {
        const auto book = randomRebarBook(rng, pngs);
        ASSERT_NO_FATAL_FAILURE(
            expectSameReadings(*book, Reading::CopiesByWalks, Reading::CopiesBySearches, round, barsSeen, refused));
    }
    EXPECT_GT(barsSeen, 1000);  // the sheets gave records with bars to compare
}

TEST(RebarRowsWalk, TextsReadInPlaceGiveTheRecordsOfCopies)
{
    varkontest::ScriptedUi ui;
    const std::vector<std::string> pngs = threeSketches();
    std::mt19937 rng(6303);
    int barsSeen = 0, refused = 0;
    for (int round = 0; round < 600; ++round) {
        const auto book = randomRebarBook(rng, pngs, round % 2 == 1);
        ASSERT_NO_FATAL_FAILURE(
            expectSameReadings(*book, Reading::InPlace, Reading::CopiesByWalks, round, barsSeen, refused));
    }
    EXPECT_GT(barsSeen, 1000);
    EXPECT_GT(refused, 0);  // refusals too came out the same
}

// A rebar sheet whose columns repeat a few texts row after row, as written sheets do, with the
// same texts now and then holding blanks or a NUL character, or given as numbers.
std::unique_ptr<xl::Book> repeatingRebarBook(std::mt19937& rng, const std::vector<std::string>& pngs)
{
    std::unique_ptr<xl::Book> book(xl::xlCreateXMLBookW());
    xl::Sheet* s = book->addSheet("Sheet1");
    std::vector<int> ids;
    for (const std::string& png : pngs)
        ids.push_back(book->addPicture2(png.data(), unsigned(png.size())));
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int i = 0; i < 12; ++i)
        s->writeStr(0, i, kHeaders[i]);
    // Per column a few texts to choose from, some of which read alike once cleaned.
    const std::vector<std::string> columnTexts[12] = {
        {"YB1", "YB2", "YB1,YB2", " YB1"},
        {"1#/2F", "1#/3", "1# /2F", "2#\\4F"},
        {"叠合板"},
        {"100", "101", " 100", "UUID"},
        {"条筋", "A_80", "条 筋", "A_80 ", "下弦", "腹筋", "上弦", "B_90", "A_80\nX", kTextWithNul},
        {"HRB400", "HPB300", "HRB 400", "级别"},
        {"8", "10", "1 0", "半径", "直径"},
        {"x"},
        {"3", "4", " 3", "3.5", "-2"},
        {"3.700", "11.1", "3.7 00", "选填"},
        {"11.100", "2.5", "11.100\t"},
        {"4.5", "2.25", "4 .5", kTextWithNul},
    };
    const int rows = 30 + pick(120);
    for (int r = 1; r < rows; ++r) {
        const bool component = pick(8) == 0;
        for (int c = component ? 0 : 4; c < (component ? 4 : 12); ++c) {
            const int what = pick(8);
            if (what == 0)
                continue;
            if (what == 1)
                s->writeNum(r, c, double(pick(12)) / 2.0);
            else  // mostly the first two texts of the column, as sheets repeat them
                s->writeStr(r, c, columnTexts[c][size_t(pick(4) > 0 ? pick(std::min(2, int(columnTexts[c].size())))
                                                                    : pick(int(columnTexts[c].size())))]);
        }
        if (!component && pick(3) > 0)
            s->setPicture2(r, 7, ids[size_t(pick(int(ids.size())))], 10 + pick(30), 8, 0, 0);
    }
    return book;
}

TEST(RebarRowsWalk, ReusedColumnTextsGiveTheRecordsOfTextsReadAnew)
{
    varkontest::ScriptedUi ui;
    const std::vector<std::string> pngs = threeSketches();
    std::mt19937 rng(6306);
    int barsSeen = 0, refused = 0;
    for (int round = 0; round < 600; ++round) {
        const auto book = round % 3 == 0 ? randomRebarBook(rng, pngs, round % 2 == 1) : repeatingRebarBook(rng, pngs);
        ASSERT_NO_FATAL_FAILURE(
            expectSameReadings(*book, Reading::InPlace, Reading::EveryTextAnew, round, barsSeen, refused));
    }
    EXPECT_GT(barsSeen, 1000);
    EXPECT_GT(refused, 0);  // refusals too came out the same
}

// The pictures of every bar the reader kept, in the order of its records.
std::vector<const rebarInfo*> barsRead(const ParmTabSearchProssor& processor, const ComponentImportTable& table)
{
    std::vector<const rebarInfo*> bars;
    auto add = [&](const TabPhaseResoult& r) {
        for (const auto* list : {&r.rebars, &r.trusses})
            for (const auto& b : *list)
                bars.push_back(b.get());
    };
    for (const auto& [key, record] : processor.importedResults)
        add(*record);
    for (const auto& [key, entries] : table.entries)
        for (const ImportEntry& e : entries)
            add(*e.record);
    return bars;
}

TEST(RebarRowsWalk, BarsOnOnePictureShareItsBytes)
{
    varkontest::ScriptedUi ui;
    const std::vector<std::string> pngs = threeSketches();
    std::mt19937 rng(6305);
    int shared = 0;
    for (int round = 0; round < 300; ++round) {
        const auto book = randomRebarBook(rng, pngs, round % 2 == 1);
        const xl::Sheet& sheet = *book->getSheet(0);
        for (bool second : {false, true}) {
            ParmTabSearchProssor inPlace, copied;
            ComponentImportTable inPlaceTable, copiedTable;
            const int32_t a = readRebarRows(inPlace, *book, sheet, second ? &inPlaceTable : nullptr);
            const int32_t b = readRebarRowsByCopies(copied, *book, sheet, second ? &copiedTable : nullptr, false);
            ASSERT_EQ(a, b);
            const auto read = barsRead(inPlace, inPlaceTable), byCopies = barsRead(copied, copiedTable);
            ASSERT_EQ(read.size(), byCopies.size()) << "round " << round;
            for (size_t i = 0; i < read.size(); ++i) {
                // The same bytes, byte for byte, as the form that copies them into every bar.
                ASSERT_EQ(read[i]->sketchPng.str(), byCopies[i]->sketchPng.str()) << "round " << round;
                ASSERT_EQ(read[i]->sketch2Png.str(), byCopies[i]->sketch2Png.str()) << "round " << round;
                for (const PictureBytes* p : {&read[i]->sketchPng, &read[i]->sketch2Png})
                    if (!p->empty())
                        EXPECT_NE(std::find(pngs.begin(), pngs.end(), p->str()), pngs.end());
            }
            // Equal bytes are one block: a book's picture is copied once, however many bars show it.
            for (size_t i = 0; i < read.size(); ++i)
                for (size_t j = i + 1; j < read.size(); ++j)
                    if (!read[i]->sketchPng.empty() && read[i]->sketchPng == read[j]->sketchPng) {
                        ASSERT_TRUE(read[i]->sketchPng.sharesWith(read[j]->sketchPng)) << "round " << round;
                        ++shared;
                    }
        }
    }
    EXPECT_GT(shared, 100);
}

TEST(RebarRowsWalk, TextsReadInPlaceOnEdgeSheets)
{
    varkontest::ScriptedUi ui;
    const std::string png = varkontest::pngOf(5, 3);
    auto compare = [](const xl::Book& book, const char* what) {
        for (bool second : {false, true}) {
            int32_t inPlace = 0, copied = 0, anew = 0;
            const std::string read = readRows(book, second, Reading::InPlace, &inPlace);
            EXPECT_EQ(read, readRows(book, second, Reading::CopiesByWalks, &copied)) << what;
            EXPECT_EQ(inPlace, copied) << what;
            EXPECT_EQ(read, readRows(book, second, Reading::EveryTextAnew, &anew)) << what;
            EXPECT_EQ(inPlace, anew) << what;
        }
    };
    {
        std::unique_ptr<xl::Book> book(xl::xlCreateXMLBookW());
        book->addSheet("Sheet1");
        compare(*book, "empty sheet");
    }
    {
        std::unique_ptr<xl::Book> book(xl::xlCreateXMLBookW());
        book->addSheet("Sheet1")->writeStr(0, 0, "筋号");
        compare(*book, "one cell");
    }
    {
        // Pictures only, on a sheet with headers: rows of pictures and no cells.
        std::unique_ptr<xl::Book> book(xl::xlCreateXMLBookW());
        xl::Sheet* s = book->addSheet("Sheet1");
        const int id = book->addPicture2(png.data(), unsigned(png.size()));
        for (int c = 0; c < 12; ++c)
            s->writeStr(0, c, kHeaders[c]);
        s->writeStr(1, 0, "YB1");
        for (int r = 2; r < 8; ++r)
            s->setPicture2(r, 7, id, 5, 3, 0, 0);
        compare(*book, "pictures without cells");
    }
    {
        // A truss row whose web rows below hold the same picture cell twice and texts with NULs.
        std::unique_ptr<xl::Book> book(xl::xlCreateXMLBookW());
        xl::Sheet* s = book->addSheet("Sheet1");
        const int id = book->addPicture2(png.data(), unsigned(png.size()));
        for (int c = 0; c < 12; ++c)
            s->writeStr(0, c, kHeaders[c]);
        s->writeStr(1, 0, "YB1");
        s->writeStr(1, 1, "1#/2F");
        s->writeStr(2, 4, "A_80");
        s->writeNum(2, 8, 2);
        s->writeStr(2, 11, "1.5");
        s->writeStr(3, 4, std::string("腹\0x", 5));
        s->writeStr(3, 11, std::string("2.25\0" "9", 6));
        s->writeStr(4, 4, "下弦");
        s->writeNum(4, 11, 0.75);
        for (int r = 2; r < 5; ++r) {
            s->setPicture2(r, 7, id, 5 + r, 3, 0, 0);
            s->setPicture2(r, 7, id, 9 + r, 4, 0, 0);
        }
        compare(*book, "truss rows");
    }
}

TEST(RebarRowsWalk, TrussCodesOfTheSheetAreEveryTrussName)
{
    varkontest::ScriptedUi ui;
    const std::vector<std::string> pngs = {varkontest::pngOf(5, 3)};
    std::mt19937 rng(6304);
    int codes = 0;
    for (int round = 0; round < 200; ++round) {
        const auto book = randomRebarBook(rng, pngs, round % 2 == 1);
        ParmTabSearchProssor processor;
        ComponentImportTable table;
        if (readRebarSheet(table, processor, *book, *book->getSheet(0), 0) != 1)
            continue;  // refused: no codes made
        // The codes as the reader first made them: every truss bar's name looked up.
        std::map<std::string, int32_t> expected;
        for (const auto& [key, entries] : table.entries)
            for (const ImportEntry& entry : entries)
                for (const auto& t : entry.record->trusses)
                    if (!expected.count(t->name))
                        expected.emplace(t->name, trussTypeCodeOf(t->name));
        std::map<std::string, int32_t> made;
        for (const auto& [name, code] : processor.trussCodes) {
            EXPECT_TRUE(code.text.empty());
            made.emplace(name, code.code);
        }
        ASSERT_EQ(made, expected) << "round " << round;
        codes += int(made.size());
    }
    EXPECT_GT(codes, 100);
}

// The kind by a search per word in the cleaned text of each non-ASCII text: as the reader first
// found it, with every such text copied cleaned (copies), then with a copy only of a text holding
// blanks.
int32_t sheetKindByWordSearches(const xl::Sheet& sheet, bool copies)
{
    int32_t kind = 0;
    bool codeSeen = false;
    std::string cleaned;
    for (const auto& [row, cells] : sheet.rowsOfCells()) {
        for (const xl::Cell& cell : cells.cells) {
            if (cell.type != xl::CELLTYPE_STRING)
                continue;
            if (isAsciiText(cell.str))
                continue;
            if (copies)
                cleaned = cleanText(cell.str);
            const std::string_view t = copies ? std::string_view(cleaned) : cleanedView(cell.str, cleaned);
            if (has(t, "唯一编码"))
                codeSeen = true;
            const bool groups[3] = {hasAny(t, {"方量", "体积", "尺寸-长"}), hasAny(t, {"钢筋", "图形"}),
                                    hasAny(t, {"埋件", "预埋"})};
            for (int g = 0; g < 3; ++g)
                if (groups[g])
                    kind = codeSeen ? (1 << g) : (kind | (1 << g));
            if (hasAny(t, {"必填", "选填"}))
                return kind;
        }
    }
    return kind;
}

TEST(RebarRowsWalk, SheetKindWithoutCopiesMatchesTheCopyingForm)
{
    // Word pieces that only make a word once the blanks between them are removed, too.
    const char* const pieces[] = {"唯一", "编码", "方量", "体", "积", "尺寸-长", "钢筋", "图形", "埋件",
                                  "预埋", "必", "填", "选填", " ", "\t", "\n", "x", "构件"};
    std::mt19937 rng(6302);
    int kinds[8] = {};
    for (int round = 0; round < 2000; ++round) {
        std::unique_ptr<xl::Book> book(xl::xlCreateXMLBookW());
        xl::Sheet* s = book->addSheet("Sheet1");
        const int cells = 1 + int(rng() % 12);
        for (int i = 0; i < cells; ++i) {
            std::string text;
            for (int k = 1 + int(rng() % 3); k > 0; --k)
                text += pieces[rng() % 18];
            if (rng() % 5 == 0)
                s->writeNum(int(rng() % 6), int(rng() % 4), 1.5);
            else
                s->writeStr(int(rng() % 6), int(rng() % 4), text);
        }
        const int32_t kind = secondFormSheetKind(*s);
        ASSERT_EQ(kind, sheetKindByWordSearches(*s, true)) << "round " << round;
        ASSERT_EQ(kind, sheetKindByWordSearches(*s, false)) << "round " << round;
        ++kinds[kind & 7];
    }
    for (int k : {0, 1, 2, 4})
        EXPECT_GT(kinds[k], 0) << "kind " << k;
}

TEST(RebarRowsWalk, SheetKindWithReusedTextsMatchesTextsSearchedAnew)
{
    // Texts that columns repeat, some alike once cleaned, some holding a NUL character.
    const std::string texts[] = {"唯一编码", "唯一 编码", "方量", "体积", "尺寸-长", "钢筋", "图形", "埋件", "预埋",
                                 "必填",     "选 填",      "构件",  "x",   "",       "条筋", "A_80", std::string("钢\0筋", 4),
                                 std::string("图形\0", 7)};
    std::mt19937 rng(6307);
    int kinds[8] = {};
    for (int round = 0; round < 2000; ++round) {
        std::unique_ptr<xl::Book> book(xl::xlCreateXMLBookW());
        xl::Sheet* s = book->addSheet("Sheet1");
        // Columns past the first 32 too, whose texts are searched each time.
        const int cols = 1 + int(rng() % 6), firstCol = rng() % 4 == 0 ? 28 + int(rng() % 8) : 0;
        std::vector<std::vector<int>> choices(static_cast<size_t>(cols));
        for (auto& c : choices)
            for (int k = 1 + int(rng() % 3); k > 0; --k)
                c.push_back(int(rng() % 18));
        const int rows = 1 + int(rng() % 40);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const int what = int(rng() % 10);
                if (what == 0)
                    continue;
                if (what == 1)
                    s->writeNum(r, firstCol + c, 1.5);
                else if (what == 2)
                    s->writeStr(r, firstCol + c, texts[rng() % 18]);
                else
                    s->writeStr(r, firstCol + c, texts[choices[size_t(c)][rng() % choices[size_t(c)].size()]]);
            }
        const int32_t kind = secondFormSheetKind(*s);
        ASSERT_EQ(kind, secondFormSheetKind(*s, false)) << "round " << round;
        ASSERT_EQ(kind, sheetKindByWordSearches(*s, true)) << "round " << round;
        ++kinds[kind & 7];
    }
    for (int k : {0, 1, 2, 4})
        EXPECT_GT(kinds[k], 0) << "kind " << k;
}

}  // namespace
}  // namespace zel
