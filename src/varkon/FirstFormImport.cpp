// The first component-list import form: component, rebar and embedded-part sheets joined into
// the processor's imported results by number|floor, and the entry that chooses the workbooks.
#include <algorithm>
#include <cstdlib>

#include "foundation/CurrentUser.h"
#include "foundation/FileDialogs.h"
#include "foundation/LogBase.h"
#include "foundation/Settings.h"
#include "foundation/SharedNameTables.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "varkon/ComponentKindChoice.h"
#include "varkon/ImportCells.h"
#include "varkon/VarkonImport.h"
#include "varkon/VarkonWorkbook.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {

namespace {

// One set of roles serves the component, rebar and embedded-part sheets: each header search gives
// its own part of it, and the readers keep a map from column to role. Kind is recognised in the
// rebar header, but no data case reads it; there it only counts towards the number of roles that
// ends the search.
enum class ColumnRole {
    Number,
    Floor,
    Length,
    Width,
    Thickness,
    Volume,
    Weight,
    Count,
    Grade,
    Code,
    Kind,
    BarName,
    BarGrade,
    Diameter,
    Picture,
    BarCount,
    BarLength,
    TotalLength,
    TotalWeight,
    ItemNumber,
    ItemSpec,
    ItemCount,
    ItemRemark,
};

// Template cells that say "required" or "optional" hold no data. The readers treat them as if no
// text were there.
bool isMarker(const std::string& text) { return has(text, "必填") || has(text, "选填"); }

// A cell's value by the reading rules: a number cell's value, or a number text's leading number.
std::optional<double> cellValue(const std::vector<xl::Cell>* cells, int col, const std::optional<std::string>& text)
{
    // A number cell wins over its text. An empty result means there is no number, and the callers
    // then leave the field as it was; zero is a value like others.
    if (isNumberCell(cells, col))
        return cellNumber(cells, col);
    if (text && isNumberText(*text))
        return leadingNumber(*text);
    return std::nullopt;
}

// A count cell: a number text's leading whole number, a number cell's value truncated.
std::optional<int32_t> countValue(const xl::Cell* cell, const std::optional<std::string>& text)
{
    // Truncates instead of rounding, so a number cell of 2.9 counts as 2.
    if (cell && cell->type == xl::CELLTYPE_NUMBER)
        return truncatedInt(cell->num);
    if (text && isNumberText(*text))
        if (auto v = leadingInteger(*text))
            return truncatedInt(double(*v));
    return std::nullopt;
}

std::optional<int32_t> countValue(const std::vector<xl::Cell>* cells, int col,
                                  const std::optional<std::string>& text)
{
    return countValue(cellIn(cells, col), text);
}

// The first matching test decides, so the order matters for texts that hold several of the words.
// A text without a match gives no role, and its column is not read.
std::optional<ColumnRole> componentHeaderRole(const std::string& t)
{
    if (hasAny(t, {"构件名称", "构件编号"}))
        return ColumnRole::Number;
    if (has(t, "楼层"))
        return ColumnRole::Floor;
    if (hasAny(t, {"跨度", "长度"}))
        return ColumnRole::Length;
    if (has(t, "宽度"))
        return ColumnRole::Width;
    if (hasAny(t, {"厚", "高度"}))
        return ColumnRole::Thickness;
    // Totals are left out, as they are worked out again from the count: "体积（m3）/块" is the volume
    // of one piece, while "总体积（m3）" gives no role here.
    if (has(t, "体积") && !has(t, "总"))
        return ColumnRole::Volume;
    // Weights of bars and trusses contain 筋 and must not be taken for the weight of the component.
    if (has(t, "重量") && !has(t, "筋") && !has(t, "总"))
        return ColumnRole::Weight;
    if (has(t, "块数"))
        return ColumnRole::Count;
    if (hasAny(t, {"砼强度", "砼等级", "砼标号", "混凝土强度", "混凝土等级"}))
        return ColumnRole::Grade;
    if (hasAny(t, {"唯一编码", "uuid"}))
        return ColumnRole::Code;
    return std::nullopt;
}

// Reads a whole text as hexadecimal digits in either case, without prefix or blanks: "ff" gives 15
// * 16 + 15 = 255. A failure leaves out unchanged.
bool parseHexCode(const std::string& t, int64_t* out)
{
    // Sixteen digits fill exactly 64 bits, so the limit keeps the sum below from overflowing. A
    // code whose top bit is set comes out negative.
    if (t.empty() || t.size() > 16)
        return false;
    uint64_t v = 0;
    for (char c : t) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * 16 + uint64_t(d);
    }
    *out = int64_t(v);
    return true;
}

// The key that joins the three sheets. A component's number and floor must both read the same in
// each sheet; otherwise its parts end up in separate results.
std::string keyOf(const TabPhaseResoult& r) { return r.plate->number + "|" + r.plate->floorText; }

// One number cell may name several components. Each piece gets its own record, and the values read
// afterwards are given to all of them.
std::vector<std::shared_ptr<TabPhaseResoult>> newComponents(const std::string& text)
{
    std::vector<std::shared_ptr<TabPhaseResoult>> out;
    for (const std::string& piece : splitNumberCell(text)) {
        auto c = makeAttachedDataRecord();
        c->plate->number = piece;
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace

// Heights 70 to 140 give codes 0 to 7 for type a and 8 to 15 for type b: "A80" gives 1 and "B80"
// gives 9. A text with both letters, with neither or without a listed height gives 0, which is
// also the code of type a at height 70.
int32_t trussTypeCodeOf(const std::string& spec)
{
    static const char* heights[] = {"70", "80", "90", "100", "110", "120", "130", "140"};
    int32_t height = -1;
    // The search stops at the first height found in the text, so a spec holding two of them takes
    // the smaller.
    for (int i = 0; i < 8 && height < 0; ++i)
        if (has(spec, heights[i]))
            height = i;
    const bool a = hasAny(spec, {"a", "A"});
    const bool b = hasAny(spec, {"b", "B"});
    if (a == b || height < 0)
        return 0;
    return a ? height : height + 8;
}

// Throws away the present drawings and makes one for each imported result. The drawing points to
// the same result object, so what a later sheet adds to a stored result shows in both. Each import
// calls this after joining its data, and so works from the full set.
void ParmTabSearchProssor::rebuildSheetsFromImported(int32_t kindIndex)
{
    resetModels();
    clearDrawings();
    for (const auto& [key, result] : importedResults) {
        DwgDraw_SingleSubPlate* sheet = newDrawingRecord();
        sheet->result = result;
        // The kind comes from the user's choice, not from the sheet, and is set again on all
        // results at each import.
        result->componentType = kindIndex;
        sheets.push_back(sheet);
    }
}

// Reads the header rows until enough columns have a role, then takes each further row by itself:
// its number cell creates the components, the other cells fill them, and at the end of the row
// they are stored or merged by key.
bool ParmTabSearchProssor::importComponentSheet(const xl::Book&, const xl::Sheet& sheet, int32_t kindIndex)
{
    // A second component sheet starts a new set instead of mixing with the first. Sheets of the
    // other kinds do not set this bit, so their results stay and are joined.
    if (importFlags & 1)
        importedResults.clear();
    std::map<int, ColumnRole> roles;
    bool header = true;
    const SheetPositions positions = sheetPositions(sheet);
    for (const auto& [row, columns, cells] : positions.rows) {
        if (header) {
            for (int col : columns)
                if (auto text = cellText(cells, col))
                    if (auto role = componentHeaderRole(cleanText(*text)))
                        roles[col] = *role;
            // Four known columns end the header. Roles collect over several rows, so a header
            // split over two rows works, and title rows above it are passed over. The row that
            // brings the fourth role is still header and gives no data.
            if (roles.size() > 3)
                header = false;
            continue;
        }
        // Components live for one row only. Cells visited before the number cell find the list
        // empty and have no effect.
        std::vector<std::shared_ptr<TabPhaseResoult>> comps;
        for (int col : columns) {
            const auto found = roles.find(col);
            if (found == roles.end())
                continue;
            const ColumnRole role = found->second;
            const bool number = isNumberCell(cells, col);
            std::optional<std::string> text = cellText(cells, col);
            if (!number && !text)
                continue;
            if (text) {
                text = cleanText(*text, role == ColumnRole::Number);
                if (isMarker(*text))
                    continue;
            }
            const std::optional<double> value = cellValue(cells, col, text);
            switch (role) {
            case ColumnRole::Number:
                // Rejects a repeated header or a title such as one ending in 一览表, which would
                // otherwise become a component.
                if (text && !hasAny(*text, {"构件编号", "构件名称", "表"}))
                    for (auto& c : newComponents(*text))
                        comps.push_back(std::move(c));
                break;
            case ColumnRole::Floor:
                if (text && !has(*text, "楼层"))
                    for (auto& c : comps)
                        c->plate->floorText = *text;
                break;
            case ColumnRole::Length:
            case ColumnRole::Width:
            case ColumnRole::Thickness:
                if (value)
                    for (auto& c : comps) {
                        // Sizes come in millimetres and are kept in metres: 3600 becomes 3.6.
                        const float v = float(*value / 1000.0);
                        (role == ColumnRole::Length      ? c->plate->length
                         : role == ColumnRole::Width     ? c->plate->width
                                                         : c->plate->thickness) = v;
                    }
                break;
            case ColumnRole::Volume:
                if (value)
                    for (auto& c : comps)
                        c->plate->volume = float(*value);
                break;
            case ColumnRole::Weight:
                if (value)
                    for (auto& c : comps)
                        c->plate->weight = float(*value);
                break;
            case ColumnRole::Count:
                if (!value)
                    break;
                for (auto& c : comps) {
                    c->plate->totalCount = 1;
                    c->plate->countPerFloor = 1;
                }
                break;
            case ColumnRole::Grade:
                if (text) {
                    // Looks among the first nine grade names only. An unknown grade gives -1 and
                    // leaves the record's own value.
                    const int32_t g = indexIn(ConcreteGradeNames, *text, 9);
                    if (g >= 0)
                        for (auto& c : comps)
                            c->plate->concreteGrade = g;
                }
                break;
            case ColumnRole::Code:
                if (text && !hasAny(*text, {"唯一编码", "uuid"})) {
                    int64_t code = 0;
                    // A text that is not a hexadecimal code is ignored, and the component keeps
                    // the key it was created with.
                    if (parseHexCode(*text, &code))
                        for (auto& c : comps)
                            c->sheetKey = code;
                }
                break;
            default:
                break;
            }
        }
        // Done after the whole row has been read, because the totals need both the count and the
        // values of one piece, whose columns may come in either order.
        for (auto& c : comps) {
            PlateInfo& p = *c->plate;
            p.totalVolume = float(p.totalCount) * p.volume;
            p.totalWeight = float(p.totalCount) * p.weight;
            const std::string key = keyOf(*c);
            const auto stored = importedResults.find(key);
            if (stored == importedResults.end()) {
                importedResults.emplace(key, c);
                continue;
            }
            // The stored result may already hold bars or embedded items from another sheet. So it
            // is kept, and only the fields this sheet provides are copied into it; replacing the
            // object would lose those lists.
            TabPhaseResoult& s = *stored->second;
            PlateInfo& q = *s.plate;
            q.number = p.number;
            q.floorText = p.floorText;
            s.sheetKey = c->sheetKey;
            q.length = p.length;
            q.width = p.width;
            q.thickness = p.thickness;
            q.volume = p.volume;
            q.weight = p.weight;
            q.totalCount = p.totalCount;
            q.countPerFloor = p.countPerFloor;
            q.concreteGrade = p.concreteGrade;
            q.totalVolume = p.totalVolume;
            q.totalWeight = p.totalWeight;
        }
    }
    // Has to follow the storing of all rows, as the drawings are made from importedResults.
    rebuildSheetsFromImported(kindIndex);
    importFlags |= 1;
    consolePrint("构件信息导入完成", kConsoleHint);
    return true;
}

namespace {

// The rebar sheet's role by a header text, in the order of the tests.
std::optional<ColumnRole> rebarHeaderRole(const std::string& t, bool secondForm)
{
    // Tested first because "构件名称" also contains 名称, which would otherwise be a candidate for the
    // bar name.
    if (hasAny(t, {"构件名称", "构件编号"}))
        return ColumnRole::Number;
    if (hasAny(t, {"楼栋/楼层", "楼栋\\楼层"}))
        return ColumnRole::Floor;
    if (has(t, "构件类型"))
        return ColumnRole::Kind;
    // The first form accepts 名称 only as the entire text, the second also inside a longer one:
    // "钢筋名称" is a bar name column in the second form and has no role in the first.
    if (secondForm ? (has(t, "筋号") || (has(t, "名称") && (has(t, "钢筋") || !has(t, "构件"))))
                   : (has(t, "筋号") || t == "名称"))
        return ColumnRole::BarName;
    if (hasAny(t, {"级别", "强度"}))
        return ColumnRole::BarGrade;
    if (hasAny(t, {"半径", "直径"}))
        return ColumnRole::Diameter;
    // A single 图 is enough in the first form; the second asks for the whole word 图形.
    if (secondForm ? has(t, "图形") : has(t, "图"))
        return ColumnRole::Picture;
    // Totals over all pieces are excluded, since the count wanted is that of one component.
    if (has(t, "根数") && !has(t, "总"))
        return ColumnRole::BarCount;
    if (hasAny(t, {"单长", "单根长"}))
        return ColumnRole::BarLength;
    if (has(t, "总长"))
        return ColumnRole::TotalLength;
    if (has(t, "总重"))
        return ColumnRole::TotalWeight;
    return std::nullopt;
}

// Puts a finished component of the rebar sheet where its form keeps it: into the table (second
// form), else into the imported results, where a component of the same key takes its number,
// floor and bar lists. False when the table refused it.
bool placeComponent(ParmTabSearchProssor& p, ComponentImportTable* table, const std::shared_ptr<TabPhaseResoult>& c,
                    std::string& pendingCode)
{
    const std::string key = keyOf(*c);
    if (table) {
        // Only results below -1 count as a refusal; -1 itself goes on like a success.
        if (commitImportedComponent(*table, key, c, 1, pendingCode) < -1)
            return false;
        // Cleared once it has been handed over, so that the next component does not get the same
        // code.
        pendingCode.clear();
        return true;
    }
    const auto stored = p.importedResults.find(key);
    if (stored == p.importedResults.end()) {
        p.importedResults.emplace(key, c);
    } else {
        // Only the fields of the rebar sheet are replaced. Sizes, weights and embedded items that
        // other sheets put into the stored result remain.
        TabPhaseResoult& s = *stored->second;
        s.plate->number = c->plate->number;
        s.plate->floorText = c->plate->floorText;
        s.rebars = c->rebars;
        s.trusses = c->trusses;
    }
    return true;
}

// The UTF-8 texts of a table of names, for comparisons without going through the table.
template <size_t N>
std::array<std::string, N> utf8Names(const std::array<UTFString, N>& table)
{
    std::array<std::string, N> names;
    for (size_t i = 0; i < N; ++i)
        names[i] = table[i].asUTF8();
    return names;
}

// What indexIn gives on the table the names were made of.
template <size_t N>
int32_t indexOfName(const std::array<std::string, N>& names, std::string_view text, size_t count = N)
{
    // Bounded by both the caller's count and the table size, so a count larger than the table
    // reads nothing beyond it.
    for (size_t i = 0; i < count && i < N; ++i)
        if (names[i] == text)
            return int32_t(i);
    return -1;
}

}  // namespace

// The rebar sheet of both forms, read in one walk over the sheet's rows. Rows holding only
// pictures are passed over: without a count no bar of theirs is kept. Texts are cleaned into
// views (a copy only for a text with blanks) and the words looked for in them are found in one
// pass per text. A column mostly holds the same few texts row after row: with reuseColumnTexts,
// what its last few texts without blanks gave is kept per column and taken again for a text of
// the same bytes.
int32_t readRebarRows(ParmTabSearchProssor& p, const xl::Book& book, const xl::Sheet& sheet,
                      ComponentImportTable* table, bool reuseColumnTexts)
{
    // The table decides the form: with one the second form's rules apply and components are
    // committed to it, without one they go into importedResults.
    const bool second = table != nullptr;
    const SketchAnchors sketches(sheet);
    const std::map<int, xl::Sheet::Row>& sheetRows = sheet.rowsOfCells();
    using RowIt = std::map<int, xl::Sheet::Row>::const_iterator;

    std::map<int, ColumnRole> roles;
    int barNameCol = -1;
    // Looks for header texts until six columns have a role. Roles collect over rows, and a later
    // text in the same column replaces its role. If six are never reached, the whole sheet is
    // searched and the roles found are used.
    for (const auto& [row, cells] : sheetRows) {
        for (const xl::Cell& cell : cells.cells)
            if (cell.type == xl::CELLTYPE_STRING) {
                const std::string t = cleanText(cell.str);
                if (auto role = rebarHeaderRole(t, second)) {
                    roles[cell.col] = *role;
                    if (*role == ColumnRole::BarName)
                        barNameCol = cell.col;
                }
                // Assigned after the general test, so a column with a code header becomes a code
                // column whatever the test above made of it.
                if (second && hasAny(t, {"UUID", "唯一编码"}))
                    roles[cell.col] = ColumnRole::Code;
            }
        if (roles.size() >= 6)
            break;
    }
    // A later header text may have given this column another role. Then there is no bar name
    // column, and the lookups in the rows below are turned off.
    if (barNameCol >= 0 && roles[barNameCol] != ColumnRole::BarName)
        barNameCol = -1;

    // The Chinese words the data pass looks for; an ASCII text holds none of them.
    enum : uint32_t {
        MustFill = 1u << 0, MayFill = 1u << 1, ComponentNumber = 1u << 2, ComponentName = 1u << 3,
        UniqueCode = 1u << 4, FloorWord = 1u << 5, BarNumber = 1u << 6, NameWord = 1u << 7, Web = 1u << 8,
        BottomChord = 1u << 9, TopChord = 1u << 10, GradeWord = 1u << 11, StrengthWord = 1u << 12,
        DiameterWord = 1u << 13, RadiusWord = 1u << 14,
    };
    // The order of the words must match the bits above: 腹 is the ninth word and Web is 1u << 8. A
    // word added in the middle shifts the bits of those after it.
    static const WordSet words({"必填", "选填", "构件编号", "构件名称", "唯一编码", "楼层", "筋号", "名称", "腹",
                                "下弦", "上弦", "级别", "强度", "直径", "半径"});
    // Every word is Chinese, so an ASCII text can be answered with 0 without searching. An ASCII
    // word added to the list would be missed by this shortcut.
    auto wordsIn = [](std::string_view t) { return isAsciiText(t) ? 0u : words.in(t); };
    static const auto gradeNames = utf8Names(SteelGradeNames);
    static const auto trussNames = utf8Names(TrussTypeNames);

    // What the data pass reads of a text cell: the cleaned text, the words in it and what the
    // column's role makes of it.
    struct TextFacts {
        // A view, not a copy: it points into the sheet's own string or into cleanBuffer, and in
        // the latter case holds only until the next text is cleaned.
        std::string_view text;
        uint32_t found = 0;
        bool numberText = false;        // isNumberText(text)
        std::optional<double> leading;  // leadingNumber(text), of a number text
        std::optional<int64_t> whole;   // leadingInteger(text), of a number text in a count column
        bool trussName = false;         // a bar name without '|' that holds A, B, a or b
        int32_t nameIndex = -1;         // the grade's index, or the truss type's of a truss name
    };
    // Writes every field, since blankFacts is used again from cell to cell and must not keep
    // anything of the text before. What is computed depends on the role, which is why facts are
    // kept per column and not for the whole sheet.
    auto readText = [&](std::string_view text, ColumnRole role, TextFacts& f) {
        f.text = text;
        f.found = wordsIn(text);
        f.numberText = isNumberText(text);
        f.leading = f.numberText ? leadingNumber(text) : std::nullopt;
        f.whole = f.numberText && role == ColumnRole::BarCount ? leadingInteger(text) : std::nullopt;
        // Letters a or b in either case mark a truss name. An unknown truss name gets index 0,
        // while an unknown grade gets -1 and is then ignored.
        f.trussName = role == ColumnRole::BarName && text.find('|') == std::string_view::npos &&
                      std::any_of(text.begin(), text.end(),
                                  [](char c) { return c == 'A' || c == 'B' || c == 'a' || c == 'b'; });
        f.nameIndex = role == ColumnRole::BarGrade ? indexOfName(gradeNames, text, 9)
                      : f.trussName                ? std::max(0, indexOfName(trussNames, text))
                                                   : -1;
    };
    // The data pass visits the columns with a role, left to right, in every row; the role
    // columns ascend, as the row's cells do: one walk along the row finds them all.
    const std::vector<std::pair<int, ColumnRole>> roleList(roles.begin(), roles.end());
    // Per role column, the facts of its last texts without blanks.
    std::vector<ColumnTexts<TextFacts>> columnTexts(roleList.size());
    // The facts kept for the bar name column also serve when the names in the rows below are
    // looked at, which spares cleaning and searching the same text again.
    const auto barNameRole = std::find_if(roleList.begin(), roleList.end(),
                                          [&](const auto& r) { return r.first == barNameCol; });
    const ColumnTexts<TextFacts>* barNameTexts =
        barNameRole == roleList.end() ? nullptr : &columnTexts[size_t(barNameRole - roleList.begin())];

    // The rows are visited in order: each row's lookups start where the row before left off.
    // The bars placed on one of the book's pictures share one copy of its bytes, made when a bar
    // first takes it.
    size_t sketchPlace = 0;
    // The lower limit of 0 keeps a negative picture count from turning into a huge size.
    std::vector<PictureBytes> sharedPictures(size_t(std::max(0, book.pictureSize())));
    auto sketchAt = [&](size_t& place, int row, int col) -> std::pair<const PictureBytes*, PlacedSketch> {
        const PlacedSketch* s = sketches.atFrom(place, row, col);
        if (!s)
            return {nullptr, {}};
        const std::string* bytes = bookPictureBytes(book, s->bookIndex);
        if (!bytes)
            return {nullptr, *s};
        // The index is used only after bookPictureBytes has given bytes for it. An empty entry
        // means the shared copy has not been made yet.
        PictureBytes& shared = sharedPictures[size_t(s->bookIndex)];  // a picture of the book
        if (shared.empty())
            shared = *bytes;
        return {&shared, *s};
    };
    // The two rows below the one at it (end where the sheet stores none), found once per row,
    // with the words of their bar names once asked for.
    RowIt belowOf = sheetRows.end();
    RowIt belowRows[2] = {sheetRows.end(), sheetRows.end()};
    uint32_t belowWords[2] = {0, 0};
    bool belowWordsKnown[2] = {false, false};
    // Answers only for the two rows after the one at it: row - it->first - 1 must be 0 or 1, as it
    // indexes the arrays. A new row position renews the cached rows and makes the kept words
    // unknown.
    auto rowBelow = [&](RowIt it, int row) -> RowIt {
        if (belowOf != it) {
            belowOf = it;
            RowIt j = std::next(it);
            for (int k = 0; k < 2; ++k) {
                // The map holds stored rows only, so the next entry need not be the next row.
                // After row 10 with row 12 following, the first slot asks for 11 and stays at the
                // end, j does not advance, and the second slot gets row 12.
                belowRows[k] = j != sheetRows.end() && j->first == it->first + 1 + k ? j : sheetRows.end();
                if (belowRows[k] != sheetRows.end())
                    ++j;
                belowWordsKnown[k] = false;
            }
        }
        return belowRows[row - it->first - 1];
    };
    // A cell of the row one or two below the one at it.
    auto cellBelow = [&](RowIt it, int row, int col) -> const xl::Cell* {
        const RowIt j = rowBelow(it, row);
        return j == sheetRows.end() ? nullptr : cellIn(&j->second.cells, col);
    };
    // The words of the bar name one or two rows below, as the sheet gives its text (up to a first
    // NUL character).
    std::string belowBuffer;
    auto barNameWordsBelow = [&](RowIt it, int row) -> uint32_t {
        if (barNameCol < 0)
            return 0;
        // Must come before the test of belowWordsKnown: this call resets those marks when the row
        // has changed, and otherwise the words of an earlier row would be returned.
        const RowIt j = rowBelow(it, row);
        const size_t k = size_t(row - it->first - 1);
        if (belowWordsKnown[k])
            return belowWords[k];
        uint32_t found = 0;
        const xl::Cell* c = j == sheetRows.end() ? nullptr : cellIn(&j->second.cells, barNameCol);
        if (c && c->type == xl::CELLTYPE_STRING) {
            const std::string_view text(c->str.c_str());
            const TextFacts* kept = reuseColumnTexts && barNameTexts ? barNameTexts->find(text) : nullptr;
            found = kept ? kept->found : wordsIn(cleanedView(text, belowBuffer));
        }
        belowWords[k] = found;
        belowWordsKnown[k] = true;
        return found;
    };

    // Components named by the last number cell, still waiting for their bars. They stay open over
    // the following rows until another number cell or the end of the sheet closes them with
    // finish.
    std::vector<std::shared_ptr<TabPhaseResoult>> pending;
    std::vector<std::shared_ptr<rebarInfo>> plain, truss;
    std::string pendingCode;
    double diameterFactor = 0.5;

    // Closes the open components: each gets the bars gathered since its number cell and is placed.
    // Several components from one cell share the same bar objects, as only the pointers are
    // copied. Without open components nothing is placed, which is the case at the first number
    // cell.
    auto finish = [&]() -> bool {
        // Read before the loop, which moves the lists out and would leave nothing to count.
        const size_t plainCount = plain.size(), trussCount = truss.size();
        for (size_t k = 0; k < pending.size(); ++k) {
            const std::shared_ptr<TabPhaseResoult>& c = pending[k];
            // The last component takes the lists themselves, the others copies.
            if (k + 1 == pending.size()) {
                c->rebars = std::move(plain);
                c->trusses = std::move(truss);
            } else {
                c->rebars = plain;
                c->trusses = truss;
            }
            if (!placeComponent(p, table, c, pendingCode))
                return false;
        }
        // The lists were moved from, so clearing brings them back to a known empty state before
        // they are filled again.
        pending.clear();
        plain.clear();
        truss.clear();
        // The next component mostly has as many bars.
        plain.reserve(plainCount);
        truss.reserve(trussCount);
        return true;
    };

    TextFacts blankFacts;  // the facts of a text with blanks, cleaned into cleanBuffer
    const TextFacts noText;  // a cell without text
    std::string cleanBuffer;
    // Starts at the first row again, header included. That is why the cases below test for their
    // own header words: a header cell must not be read as a component, a grade or a bar.
    for (RowIt it = sheetRows.begin(); it != sheetRows.end(); ++it) {
        const int row = it->first;
        const std::vector<xl::Cell>& cells = it->second.cells;
        const xl::Cell* walk = cells.data();
        const xl::Cell* const walkEnd = walk + cells.size();
        // Made on the first value the row gives it.
        std::shared_ptr<rebarInfo> bar;
        auto barToFill = [&]() -> rebarInfo& {
            if (!bar)
                bar = std::make_shared<rebarInfo>();
            return *bar;
        };
        bool dropped = false;
        for (size_t r = 0; r < roleList.size(); ++r) {
            const auto [col, role] = roleList[r];
            // The walk only goes forward, which works because roles and cells both ascend by
            // column. A cell without a role is passed here, and a role without a cell leaves cell
            // null.
            while (walk != walkEnd && walk->col < col)
                ++walk;
            const xl::Cell* cell = walk != walkEnd && walk->col == col ? walk : nullptr;
            const bool number = cell && cell->type == xl::CELLTYPE_NUMBER;
            const TextFacts* facts = &noText;
            bool hasText = false;
            if (cell && cell->type == xl::CELLTYPE_STRING) {
                const std::string_view raw = cell->str;
                ColumnTexts<TextFacts>& kept = columnTexts[r];
                facts = reuseColumnTexts ? kept.find(raw) : nullptr;
                if (!facts) {
                    // The view points into raw when nothing had to be removed, otherwise into
                    // cleanBuffer. Only the first kind may be kept for later rows, because the
                    // buffer is overwritten by the next text with blanks while the kept facts
                    // still hold their view.
                    const std::string_view text = cleanedView(raw, cleanBuffer);
                    // A text without blanks is its own cleaned text, which the sheet keeps.
                    TextFacts& read = reuseColumnTexts && text.data() == raw.data() ? kept.keep(raw) : blankFacts;
                    readText(text, role, read);
                    facts = &read;
                }
                // A marker cell counts as having no text, though its facts were read and may be
                // kept like others.
                hasText = (facts->found & (MustFill | MayFill)) == 0;
            }
            const std::string_view text = facts->text;
            const uint32_t found = facts->found;
            // These two roles are handled even without a usable cell: a picture can lie over a
            // place with no cell, and a truss takes weights from the rows below although its own
            // cell is blank.
            const bool anyCellRole = role == ColumnRole::Picture || role == ColumnRole::TotalWeight;
            if (!number && !hasText && !anyCellRole)
                continue;
            std::optional<double> value;
            if (number)
                value = cell->num;
            else if (hasText && facts->numberText)
                value = facts->leading;
            // Bar values are taken only while a component is open. The test is made anew for each
            // column, so a number cell opens the component for the columns to its right in the
            // same row.
            const bool active = !pending.empty();
            switch (role) {
            case ColumnRole::Number:
                if (hasText && !(found & (ComponentNumber | ComponentName))) {
                    // The bars gathered so far belong to the components before this cell, so they
                    // are placed before pending is replaced. A refusal ends the reading with -2.
                    if (!finish())
                        return -2;
                    pending = newComponents(std::string(text));
                }
                break;
            case ColumnRole::Code:
                if (!second)
                    break;
                if (hasText && !has(text, "UUID") && !(found & UniqueCode))
                    pendingCode = text;
                else if (number)
                    pendingCode = decimalText(double(float(cell->num)), 3);
                break;
            case ColumnRole::Floor:
                if (!hasText || (found & FloorWord))
                    break;
                if (!second) {
                    for (auto& c : pending)
                        c->plate->floorText = text;
                } else {
                    // The floor is what stands between the slash and the next F: in "2#/5F" the
                    // slash is at 2 and the F at 4, so one character from place 3 gives "5".
                    // Without an F the rest of the text is taken, and without a slash the floor is
                    // not set.
                    size_t f = text.find('/');
                    if (f == std::string_view::npos)
                        f = text.find('\\');
                    if (f != std::string_view::npos) {
                        const size_t g = text.find('F', f + 1);
                        const std::string floor(
                            text.substr(f + 1, g == std::string_view::npos ? std::string_view::npos : g - f - 1));
                        for (auto& c : pending)
                            c->plate->floorText = floor;
                    }
                }
                break;
            case ColumnRole::BarName:
                if (!active || !hasText)
                    break;
                // Header rows are dropped, and so are the web and bottom chord rows of a truss.
                // The truss bar of the top row already collects their picture and weight, and rows
                // of their own would count them twice.
                if (found & (BarNumber | NameWord | Web | BottomChord)) {
                    dropped = true;
                } else if (facts->trussName) {
                    rebarInfo& b = barToFill();
                    b.kind = 3;
                    b.mark = text;
                    b.name = text;
                    b.trussType = facts->nameIndex;
                } else if (found & TopChord) {
                    // A top chord row without a type name is still a truss, under a placeholder
                    // name. The test for a type name comes first, so a text with both keeps its
                    // name.
                    rebarInfo& b = barToFill();
                    b.kind = 3;
                    b.mark = "Unknow";
                    b.name = "Unknow";
                } else {
                    rebarInfo& b = barToFill();
                    b.kind = 0;
                    if (second)
                        b.name = "底筋";
                }
                break;
            case ColumnRole::BarGrade:
                if (active && hasText && !(found & (GradeWord | StrengthWord))) {
                    const int32_t g = facts->nameIndex;
                    // An unknown grade does not even create a bar, and a known one sets only this
                    // field.
                    if (g >= 0)
                        barToFill().grade = g;
                }
                break;
            case ColumnRole::Diameter:
                if (!active)
                    break;
                if (hasText && (found & DiameterWord))
                    diameterFactor = 0.5;
                else if (hasText && (found & RadiusWord))
                    diameterFactor = 1.0;
                else if (value)
                    barToFill().radius = float(*value * diameterFactor / 1000.0);
                break;
            case ColumnRole::Picture: {
                if (!active)
                    break;
                // Advances sketchPlace, which is never set back. This relies on rows and columns
                // being asked for in ascending order.
                const auto [bytes, placed] = sketchAt(sketchPlace, row, col);
                if (bytes) {
                    rebarInfo& b = barToFill();
                    b.sketchPng = *bytes;
                    b.sketchWidth = float(placed.width);
                    b.sketchHeight = float(placed.height);
                }
                // The kind is set by the bar name column, so the search below takes place only if
                // that column was visited earlier in this row.
                if (bar && bar->kind == 3 && barNameCol >= 0)
                    for (int next = row + 1; next <= row + 2; ++next) {
                        if (!(barNameWordsBelow(it, next) & Web))
                            continue;
                        // A copy of the place, so that looking ahead does not move the search past
                        // pictures that the current row or the next one still needs.
                        size_t below = sketchPlace;
                        const auto [webBytes, web] = sketchAt(below, next, col);
                        if (webBytes) {
                            // The second form keeps the web's picture beside the one from the top
                            // row. The first form has a single place, and the web's picture
                            // replaces what was there. The search ends at the first web row, with
                            // or without a picture.
                            PictureBytes& png = second ? bar->sketch2Png : bar->sketchPng;
                            png = *webBytes;
                            (second ? bar->sketch2Width : bar->sketchWidth) = float(web.width);
                            (second ? bar->sketch2Height : bar->sketchHeight) = float(web.height);
                        }
                        break;
                    }
                break;
            }
            case ColumnRole::BarCount:
                if (!active)
                    break;
                if (number) {
                    barToFill().count = truncatedInt(cell->num);
                } else if (hasText && facts->numberText) {
                    if (const auto n = facts->whole)
                        barToFill().count = truncatedInt(double(*n));
                }
                break;
            case ColumnRole::BarLength:
                if (active && value)
                    barToFill().unitLength = float(*value);
                break;
            case ColumnRole::TotalLength:
                if (active && value)
                    barToFill().totalLength = float(*value);
                break;
            case ColumnRole::TotalWeight:
                if (!active)
                    break;
                if (value)
                    barToFill().totalWeight = float(*value);
                // Adds the web and bottom chord weights from the next two rows. With 4 in the top
                // row, 3 for the web and 2 for the bottom chord the truss weighs 9. The loop does
                // not stop at the first match, since both rows count.
                if (bar && bar->kind == 3 && barNameCol >= 0)
                    for (int next = row + 1; next <= row + 2; ++next) {
                        if (!(barNameWordsBelow(it, next) & (Web | BottomChord)))
                            continue;
                        const xl::Cell* below = cellBelow(it, next, col);
                        if (!below)
                            continue;
                        if (below->type == xl::CELLTYPE_NUMBER) {
                            bar->totalWeight += float(below->num);
                        } else if (below->type == xl::CELLTYPE_STRING) {
                            const std::string_view c = cleanedView(std::string_view(below->str.c_str()), belowBuffer);
                            if (isNumberText(c))
                                if (auto v = leadingNumber(c))
                                    bar->totalWeight += float(*v);
                        }
                    }
                break;
            default:
                break;
            }
            if (dropped)
                break;
        }
        // Rows without a positive count are not bars, such as titles, blank rows and rows holding
        // only a picture. The test also guards the division below: a weight of 9 with a count of 2
        // gives 4.5 for one.
        if (dropped || !bar || bar->count <= 0)
            continue;
        bar->unitWeight = bar->totalWeight / float(bar->count);
        (bar->kind == 3 ? truss : plain).push_back(std::move(bar));
    }
    // No further number cell follows the last component, so it has to be closed here; otherwise it
    // and its bars would be lost.
    if (!finish())
        return -2;
    return 1;
}

// The rebar sheet of both forms by copies of the cleaned texts, over the sheet's positions.
int32_t readRebarRowsByCopies(ParmTabSearchProssor& p, const xl::Book& book, const xl::Sheet& sheet,
                              ComponentImportTable* table, bool lookUpEachCell)
{
    // Follows the same cases as readRebarRows but works on copied texts. A rule changed in one of
    // the two has to be changed in the other as well.
    const bool second = table != nullptr;
    const SketchAnchors sketches(sheet);
    const SheetPositions positions = sheetPositions(sheet);

    std::map<int, ColumnRole> roles;
    int barNameCol = -1;
    for (const auto& [row, columns, cells] : positions.rows) {
        for (int col : columns)
            if (auto text = cellText(cells, col)) {
                const std::string t = cleanText(*text);
                if (auto role = rebarHeaderRole(t, second)) {
                    roles[col] = *role;
                    if (*role == ColumnRole::BarName)
                        barNameCol = col;
                }
                if (second && hasAny(t, {"UUID", "唯一编码"}))
                    roles[col] = ColumnRole::Code;
            }
        if (roles.size() >= 6)
            break;
    }
    if (barNameCol >= 0 && roles[barNameCol] != ColumnRole::BarName)
        barNameCol = -1;
    auto sketchAt = [&](int row, int col) -> std::pair<const std::string*, PlacedSketch> {
        const PlacedSketch* s = sketches.at(row, col);
        if (!s)
            return {nullptr, {}};
        return {bookPictureBytes(book, s->bookIndex), *s};
    };
    // The rows below the one at position index i are read from the positions, which hold every
    // row with stored cells in order: the first of the following positions with that row.
    const std::vector<RowPositions>& rows = positions.rows;
    // The positions ascend by row, so the loop ends as soon as it has passed the row asked for. A
    // row that is not stored gives null, the same answer as a missing cell.
    auto cellBelow = [&](size_t i, int row, int col) -> const xl::Cell* {
        for (size_t j = i + 1; j < rows.size() && rows[j].row <= row; ++j)
            if (rows[j].row == row)
                return cellIn(rows[j].cells, col);
        return nullptr;
    };
    // A text cell's text below, as the sheet gives it (up to a first NUL character).
    auto textBelow = [&](size_t i, int row, int col) -> std::optional<std::string> {
        // Two ways to the same cell: through the sheet by row and column, or through the positions
        // already at hand.
        if (lookUpEachCell)
            return cellText(sheet, row, col);
        const xl::Cell* c = cellBelow(i, row, col);
        if (!c || c->type != xl::CELLTYPE_STRING)
            return std::nullopt;
        return std::string(c->str.c_str());
    };
    auto numberBelow = [&](size_t i, int row, int col) -> std::optional<double> {
        if (lookUpEachCell)
            return isNumberCell(sheet, row, col) ? std::optional<double>(sheet.readNum(row, col)) : std::nullopt;
        const xl::Cell* c = cellBelow(i, row, col);
        return c && c->type == xl::CELLTYPE_NUMBER ? std::optional<double>(c->num) : std::nullopt;
    };
    // Gives an empty text when there is no bar name column or no text in the cell, so callers can
    // search it for words without a separate test.
    auto barNameText = [&](size_t i, int row) -> std::string {
        if (barNameCol < 0)
            return {};
        auto t = textBelow(i, row, barNameCol);
        return t ? cleanText(*t) : std::string();
    };

    std::vector<std::shared_ptr<TabPhaseResoult>> pending;
    std::vector<std::shared_ptr<rebarInfo>> plain, truss;
    std::string pendingCode;
    double diameterFactor = 0.5;

    auto finish = [&]() -> bool {
        // Each component gets its own copy of the lists, but the bars in them are shared pointers:
        // a change to one bar shows in all components named by the same number cell.
        for (auto& c : pending) {
            c->rebars = plain;
            c->trusses = truss;
            if (!placeComponent(p, table, c, pendingCode))
                return false;
        }
        pending.clear();
        plain.clear();
        truss.clear();
        return true;
    };

    // The data pass visits the columns with a role, left to right, in every row holding a cell
    // or a picture.
    // The role columns ascend, as the row's cells do: one walk along the row finds them all.
    const std::vector<std::pair<int, ColumnRole>> roleList(roles.begin(), roles.end());
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = rows[i].row;
        const std::vector<xl::Cell>* cells = rows[i].cells;
        // The cells can be null for a row that holds only pictures. Then, and when each cell is to
        // be looked up, the walk is off and cellIn is asked for each column.
        const xl::Cell* walk = cells && !lookUpEachCell ? cells->data() : nullptr;
        const xl::Cell* const walkEnd = walk ? walk + cells->size() : nullptr;
        // Made for each row up front, so the cases below can test its kind without asking whether
        // it exists. Most of its fields may stay unset; a row without a count is discarded at the
        // end.
        auto bar = std::make_shared<rebarInfo>();
        bool dropped = false;
        for (const auto& [col, role] : roleList) {
            const xl::Cell* cell;
            if (walk) {
                while (walk != walkEnd && walk->col < col)
                    ++walk;
                cell = walk != walkEnd && walk->col == col ? walk : nullptr;
            } else {
                cell = cellIn(cells, col);
            }
            const bool number = cell && cell->type == xl::CELLTYPE_NUMBER;
            std::optional<std::string> text;
            if (cell && cell->type == xl::CELLTYPE_STRING) {
                text = cleanText(cell->str);
                // Resetting the text makes a marker cell equal to a cell without text for all the
                // cases below.
                if (isMarker(*text))
                    text.reset();
            }
            const bool anyCellRole = role == ColumnRole::Picture || role == ColumnRole::TotalWeight;
            if (!number && !text && !anyCellRole)
                continue;
            std::optional<double> value;
            if (number)
                value = cell->num;
            else if (text && isNumberText(*text))
                value = leadingNumber(*text);
            const bool active = !pending.empty();
            switch (role) {
            case ColumnRole::Number:
                if (text && !hasAny(*text, {"构件编号", "构件名称"})) {
                    if (!finish())
                        return -2;
                    pending = newComponents(*text);
                }
                break;
            case ColumnRole::Code:
                if (!second)
                    break;
                if (text && !hasAny(*text, {"UUID", "唯一编码"}))
                    pendingCode = *text;
                else if (number)
                    pendingCode = decimalText(double(float(cell->num)), 3);
                break;
            case ColumnRole::Floor:
                if (!text || has(*text, "楼层"))
                    break;
                if (!second) {
                    for (auto& c : pending)
                        c->plate->floorText = *text;
                } else {
                    size_t f = text->find('/');
                    if (f == std::string::npos)
                        f = text->find('\\');
                    if (f != std::string::npos) {
                        const size_t g = text->find('F', f + 1);
                        const std::string floor =
                            text->substr(f + 1, g == std::string::npos ? std::string::npos : g - f - 1);
                        for (auto& c : pending)
                            c->plate->floorText = floor;
                    }
                }
                break;
            case ColumnRole::BarName:
                if (!active || !text)
                    break;
                // These rows carry header words or the lower parts of a truss, which its top row
                // picks up further down in the picture and weight cases.
                if (hasAny(*text, {"筋号", "名称", "腹", "下弦"})) {
                    dropped = true;
                } else if (!has(*text, "|") && hasAny(*text, {"A", "B", "a", "b"})) {
                    bar->kind = 3;
                    bar->mark = *text;
                    bar->name = *text;
                    bar->trussType = std::max(0, indexIn(TrussTypeNames, *text));
                } else if (has(*text, "上弦")) {
                    bar->kind = 3;
                    bar->mark = "Unknow";
                    bar->name = "Unknow";
                } else {
                    bar->kind = 0;
                    if (second)
                        bar->name = "底筋";
                }
                break;
            case ColumnRole::BarGrade:
                if (active && text && !hasAny(*text, {"级别", "强度"})) {
                    const int32_t g = indexIn(SteelGradeNames, *text, 9);
                    if (g >= 0)
                        bar->grade = g;
                }
                break;
            case ColumnRole::Diameter:
                if (!active)
                    break;
                if (text && has(*text, "直径"))
                    diameterFactor = 0.5;
                else if (text && has(*text, "半径"))
                    diameterFactor = 1.0;
                else if (value)
                    bar->radius = float(*value * diameterFactor / 1000.0);
                break;
            case ColumnRole::Picture: {
                if (!active)
                    break;
                const auto [bytes, placed] = sketchAt(row, col);
                if (bytes) {
                    bar->sketchPng = *bytes;
                    bar->sketchWidth = float(placed.width);
                    bar->sketchHeight = float(placed.height);
                }
                if (bar->kind == 3 && barNameCol >= 0)
                    for (int next = row + 1; next <= row + 2; ++next) {
                        // Looks at most two rows down for the web's row and takes the picture in
                        // the same column there.
                        if (!has(barNameText(i, next), "腹"))
                            continue;
                        const auto [webBytes, web] = sketchAt(next, col);
                        if (webBytes) {
                            PictureBytes& png = second ? bar->sketch2Png : bar->sketchPng;
                            png = *webBytes;
                            (second ? bar->sketch2Width : bar->sketchWidth) = float(web.width);
                            (second ? bar->sketch2Height : bar->sketchHeight) = float(web.height);
                        }
                        break;
                    }
                break;
            }
            case ColumnRole::BarCount:
                if (active)
                    if (auto n = countValue(cell, text))
                        bar->count = *n;
                break;
            case ColumnRole::BarLength:
                if (active && value)
                    bar->unitLength = float(*value);
                break;
            case ColumnRole::TotalLength:
                if (active && value)
                    bar->totalLength = float(*value);
                break;
            case ColumnRole::TotalWeight:
                if (!active)
                    break;
                if (value)
                    bar->totalWeight = float(*value);
                if (bar->kind == 3 && barNameCol >= 0)
                    for (int next = row + 1; next <= row + 2; ++next) {
                        const std::string name = barNameText(i, next);
                        if (!hasAny(name, {"腹", "下弦"}))
                            continue;
                        // A number cell is added as it is; a text cell only if it reads as a
                        // number. Both lower rows can contribute to the weight.
                        if (const auto below = numberBelow(i, next, col)) {
                            bar->totalWeight += float(*below);
                        } else if (auto t = textBelow(i, next, col)) {
                            const std::string c = cleanText(*t);
                            if (isNumberText(c))
                                if (auto v = leadingNumber(c))
                                    bar->totalWeight += float(*v);
                        }
                    }
                break;
            default:
                break;
            }
            if (dropped)
                break;
        }
        // Decides before the division, so the count is at least 1 when the weight of one bar is
        // worked out.
        if (dropped || bar->count <= 0)
            continue;
        bar->unitWeight = bar->totalWeight / float(bar->count);
        (bar->kind == 3 ? truss : plain).push_back(bar);
    }
    if (!finish())
        return -2;
    return 1;
}

// Reads the bars into importedResults, rebuilds the drawings from them and then derives the truss
// codes. A second rebar sheet first empties the results, components from other sheets included.
bool ParmTabSearchProssor::importRebarSheet(const xl::Book& book, const xl::Sheet& sheet, int32_t kindIndex)
{
    if (importFlags & 2)
        importedResults.clear();
    // Without a table placeComponent cannot refuse a component, so the result carries no failure
    // to act on.
    readRebarRows(*this, book, sheet, nullptr);
    rebuildSheetsFromImported(kindIndex);
    // Collected anew from the drawings just rebuilt, so this must come after the rebuild. Each
    // truss name is entered once, with the code taken from the name itself.
    trussCodes.clear();
    for (const DwgDraw_SingleSubPlate* s : sheets)
        for (const auto& t : s->result->trusses)
            if (!trussCodes.count(t->name))
                trussCodes.emplace(t->name, TrussCode{trussTypeCodeOf(t->name), {}});
    initRecognitionSettings(params);
    rebuildBarsFromSketches();
    importFlags |= 2;
    consolePrint("钢筋信息导入完成", kConsoleHint);
    return true;
}

// Works like the rebar sheet: a first pass finds the columns, a second gathers the items of the
// open components until the next number cell. The items go into embeds3 and leave the other two
// embed lists alone.
bool ParmTabSearchProssor::importEmbeddedPartSheet(const xl::Book&, const xl::Sheet& sheet, int32_t kindIndex)
{
    if (importFlags & 4)
        importedResults.clear();
    const SheetPositions positions = sheetPositions(sheet);
    std::map<int, ColumnRole> roles;
    for (const auto& [row, columns, cells] : positions.rows) {
        for (int col : columns)
            if (auto text = cellText(cells, col)) {
                const std::string t = cleanText(*text);
                std::optional<ColumnRole> role;
                // Must be tested before the plain 编号 below, because "构件编号" contains it and would
                // otherwise become the item number column.
                if (hasAny(t, {"构件名称", "构件编号"}))
                    role = ColumnRole::Number;
                else if (has(t, "楼层"))
                    role = ColumnRole::Floor;
                else if (has(t, "编号"))
                    role = ColumnRole::ItemNumber;
                else if (has(t, "规格"))
                    role = ColumnRole::ItemSpec;
                else if (hasAny(t, {"数量", "个数"}))
                    role = ColumnRole::ItemCount;
                else if (has(t, "备注"))
                    role = ColumnRole::ItemRemark;
                if (role)
                    roles[col] = *role;
            }
        // Four roles are enough here. As in the other searches, they may come from several rows.
        if (roles.size() >= 4)
            break;
    }
    std::vector<std::shared_ptr<TabPhaseResoult>> pending;
    std::vector<std::shared_ptr<embedInfo>> items;
    // Closes the open components with the items gathered for them. A result that is already stored
    // keeps its sizes and bars and takes only number, floor and items.
    auto finish = [&] {
        for (auto& c : pending) {
            c->embeds3 = items;
            const std::string key = keyOf(*c);
            const auto stored = importedResults.find(key);
            if (stored == importedResults.end()) {
                importedResults.emplace(key, c);
            } else {
                stored->second->plate->number = c->plate->number;
                stored->second->plate->floorText = c->plate->floorText;
                stored->second->embeds3 = items;
            }
        }
        pending.clear();
        items.clear();
    };
    // Begins at the first row again, so the cases skip texts that hold their own header word.
    for (const auto& [row, stored, cells] : positions.rows) {
        auto item = std::make_shared<embedInfo>();
        for (int col : stored) {
            const auto found = roles.find(col);
            if (found == roles.end())
                continue;
            std::optional<std::string> text = cellText(cells, col);
            if (text) {
                text = cleanText(*text);
                if (isMarker(*text))
                    continue;
            }
            const bool active = !pending.empty();
            switch (found->second) {
            case ColumnRole::Number:
                if (text && !hasAny(*text, {"构件编号", "构件名称", "表"})) {
                    // The items gathered so far belong to the earlier components and must be
                    // handed over before pending changes.
                    finish();
                    pending = newComponents(*text);
                }
                break;
            case ColumnRole::Floor:
                if (text && !has(*text, "楼层"))
                    for (auto& c : pending)
                        c->plate->floorText = *text;
                break;
            case ColumnRole::ItemNumber:
                if (active && text && !has(*text, "编号")) {
                    item->kind = 0;
                    item->name = *text;
                }
                break;
            case ColumnRole::ItemSpec:
                if (active && text && !has(*text, "规格"))
                    item->spec = *text;
                break;
            case ColumnRole::ItemCount:
                if (active)
                    if (auto n = countValue(cells, col, text))
                        item->count = *n;
                break;
            case ColumnRole::ItemRemark:
                if (active && text && !has(*text, "备注"))
                    item->remark = *text;
                break;
            default:
                break;
            }
        }
        // The count decides whether the row is an item. Header rows, titles and blank rows have
        // none and fall out here.
        if (item->count >= 1)
            items.push_back(item);
    }
    // Closes the last component, which no later number cell does.
    finish();
    rebuildSheetsFromImported(kindIndex);
    importFlags |= 4;
    consolePrint("预埋件信息导入完成", kConsoleHint);
    return true;
}

// Judges a sheet by the first cell, in row and column order, that holds one of the words. The
// results 1, 2 and 4 equal the importFlags bits that the matching imports set; 0 means no word was
// found. Within one cell the component words are tested first.
int32_t firstFormSheetKind(const xl::Sheet& sheet)
{
    for (const auto& [row, cells] : sheet.rowsOfCells())
        for (const xl::Cell& cell : cells.cells)
            if (cell.type == xl::CELLTYPE_STRING && !isAsciiText(cell.str)) {
                // Reached only for texts with non-ASCII characters, as the words looked for are
                // all Chinese.
                const std::string t = cleanText(cell.str);
                if (hasAny(t, {"面积", "厚度", "高度"}))
                    return 1;
                if (hasAny(t, {"直径", "半径", "形状", "图形"}))
                    return 2;
                if (hasAny(t, {"埋件", "预埋"}))
                    return 4;
            }
    return 0;
}

// Lets the user choose workbooks and reads the first sheet of each into a staging processor, in
// the order of the paths. The sheets may come in any order, since they are joined by key. False
// means that the dialog gave no files or that none could be read.
bool importExcelComponentLists(ParmTabSearchProssor& processor, const ComponentKindChoice& layerSetting)
{
    const std::string user = currentUserName();
    const std::string start = getSettingValue(user, kImportPathSetting);
    std::vector<std::string> paths;
    if (!showExcelFilesDialog(paths, start.empty() ? nullptr : start.c_str()) || paths.empty())
        return false;

    // The sheets are gathered here and not in the caller's processor, which takes them over in one
    // step at the end.
    ParmTabSearchProssor staging;
    stageImport(processor, staging);
    bool anyRead = false;
    for (size_t i = 0; i < paths.size(); ++i) {
        // The folder of the first file is remembered once per import, even if that file then fails
        // to load, and is where the dialog starts next time.
        if (i == 0)
            setSettingValue(user, kImportPathSetting, folderOfPath(paths[0]));
        BookPtr book = loadImportBookOrSay(paths[i]);
        if (!book)
            continue;
        const xl::Sheet* sheet = book->getSheet(0);
        // 7 is 1 + 2 + 4: all three kinds of sheet have been read, and the next workbook starts a
        // new set. The flags must go back to 0 as well, because with them still set the second
        // sheet of the new set would clear what its first had brought in.
        if (staging.importFlags == 7) {
            staging.importFlags = 0;
            staging.clearDrawings();
            staging.importedResults.clear();
        }
        const int32_t kind = layerSetting.selectedComponentKind();
        switch (firstFormSheetKind(*sheet)) {
        case 1:
            anyRead |= staging.importComponentSheet(*book, *sheet, kind);
            break;
        case 2:
            anyRead |= staging.importRebarSheet(*book, *sheet, kind);
            break;
        case 4:
            anyRead |= staging.importEmbeddedPartSheet(*book, *sheet, kind);
            break;
        // An unknown layout is reported and skipped; the remaining files are still read.
        default:
            sayUnknownSheetLayout(paths[i]);
            break;
        }
    }
    // One sheet that was read is enough for success. Otherwise the function ends before
    // adoptImport.
    if (!anyRead) {
        consolePrint("导入失败", kConsoleError);
        return false;
    }
    adoptImport(processor, staging);
    return true;
}

}  // namespace zel
