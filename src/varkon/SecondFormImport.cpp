// The second component-list import form: the import table with its unique-code rules, the
// base-information, embedded-part, rebar and combined sheet readers, and the entry.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "foundation/CurrentUser.h"
#include "foundation/FileDialogs.h"
#include "foundation/LogBase.h"
#include "foundation/NaturalOrder.h"
#include "foundation/Settings.h"
#include "foundation/SharedNameTables.h"
#include "os/MessageBox.h"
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

// Reads component lists from Excel workbooks and turns them into drawing records.
// importComponentWorkbooks classifies the first sheet of each chosen file and passes it to the
// matching reader. Base-information, rebar and part sheets meet in one ComponentImportTable, where
// commitImportedComponent merges records that agree in number, floor and unique code; a combined
// sheet bypasses the table and fills the staging processor directly. Readers take the meaning of a
// column from its heading words and use -1 for a cell without a number. Everything is gathered in
// a staging processor, which the caller's processor adopts as the last step.
constexpr const char* kCodeRule = "同文件中同名项构件要有非空的唯一编码区分，且不同文件之间唯一编码需对应。";

void showError(const std::string& text)
{
    os::MessageBoxRequest box;
    box.caption = "错误";
    box.text = text;
    box.buttons = os::MessageBoxButtons::Ok;
    box.icon = os::MessageBoxIcon::Error;
    os::showMessageBox(box);
}

// Recognises the -1 that the number readers return for a cell without a number. A cell that really
// holds -1 is therefore treated as empty too, while 0 and other negative numbers pass as values.
bool noValue(double v) { return std::fabs(v + 1.0) < 0.0001; }

// The base-information and part readers both turn a numeric unique code into text through this
// function, so the same number in two files gives the same text and the records match. Changing
// the format in one reader alone would break that pairing.
std::string threeDecimals(double v) { return decimalText(double(float(v)), 3); }

// The floor of a separate sheet's floor cell: between the first "/" (or "\") and the next "F".
std::optional<std::string> separateSheetFloor(const std::string& t)
{
    size_t f = t.find('/');
    if (f == std::string::npos)
        f = t.find('\\');
    // Without a separator there is no floor at all, which callers treat differently from an empty
    // one: the base reader keeps its floor, and the part reader opens no component.
    if (f == std::string::npos)
        return std::nullopt;
    // For "1#/12F" the slash is at 2 and the F at 5, so two characters from 3 give "12". Without
    // an F the rest of the text is the floor, so "1#/1" gives "1".
    const size_t g = t.find('F', f);
    return t.substr(f + 1, g == std::string::npos ? std::string::npos : g - f - 1);
}

}  // namespace

// ---- import table ----------------------------------------------------------------------------

namespace {

// Starts an entry that has been seen in one sheet kind: 0 base information, 1 rebar, 2 embedded
// parts. Another kind number marks none of them.
ImportEntry newImportEntry(const std::shared_ptr<TabPhaseResoult>& record, int32_t sheetKind, const std::string& code)
{
    ImportEntry entry;
    entry.record = record;
    entry.codes[0] = code;
    if (sheetKind >= 0 && sheetKind <= 2)
        entry.seenSheets[size_t(sheetKind)] = 1;
    return entry;
}

}  // namespace

// Appends without comparing codes or looking for duplicates; commitImportedComponent is the way in
// that applies those rules.
void addImportEntry(ComponentImportTable& table, const std::string& key,
                    const std::shared_ptr<TabPhaseResoult>& record, int32_t sheetKind, const std::string& code)
{
    table.entries[key].push_back(newImportEntry(record, sheetKind, code));
}

// Files one component under its key. Returns 1 when stored or merged, -1 for a sheet kind outside
// 0 to 2, and -2 when the unique-code rules refuse it, after the user has been told. Callers stop
// on values below -1, so -2 ends the import.
int32_t commitImportedComponent(ComponentImportTable& table, const std::string& key,
                                const std::shared_ptr<TabPhaseResoult>& record, int32_t sheetKind,
                                const std::string& code)
{
    // The record must have a plate; it is dereferenced unchecked.
    PlateInfo& given = *record->plate;
    // Computes the totals again from the final count. A reader may meet the weight column before
    // the count column, as in the sample sheet, and its own product then used a count not yet
    // read. A count of 3 and a weight of 0.95 give 2.85.
    given.totalWeight = float(given.totalCount) * given.weight;
    given.totalVolume = float(given.totalCount) * given.volume;
    if (sheetKind > 2 || sheetKind < 0)
        return -1;
    // One search of the table: the key's place serves a new key as well.
    const auto found = table.entries.lower_bound(key);
    // lower_bound gives the first key not below the wanted one, so the key is new if that place is
    // the end or holds a larger key. The same place then serves as the insertion hint.
    if (found == table.entries.end() || key < found->first) {
        table.entries.emplace_hint(found, key, std::vector<ImportEntry>())
            ->second.push_back(newImportEntry(record, sheetKind, code));
        return 1;
    }
    // Shows the rule together with the kind of file at fault and returns the refusal code. The
    // range check above keeps sheetKind a valid index into words.
    auto refuse = [&](const char* suffix) {
        static const char* words[] = {"BOM", "钢筋", "埋件"};
        showError(std::string(kCodeRule) + words[sheetKind] + "文件中，构件编号" + given.number + suffix);
        return -2;
    };
    // While looking for an entry with the same code, the loop gathers what the mixing rules below
    // need: whether an entry with another code has already been seen in this sheet kind, and the
    // last entry without a code.
    bool kindSeen = false;
    ImportEntry* lastEmpty = nullptr;
    for (ImportEntry& entry : found->second) {
        if (entry.uniqueCode() == code) {
            // Number, floor and code all agree and this sheet kind has already supplied the entry,
            // so the component is a duplicate. The marks live in the table, so this also catches a
            // repeat in a second file of the same kind.
            if (entry.seenSheets[size_t(sheetKind)])
                return refuse(code.empty() ? "出现同名但唯一编码都为空" : "出现同名但唯一编码不全为非空");
            TabPhaseResoult& into = *entry.record;
            // Base values are copied field by field into the stored record, because it may already
            // hold bars or parts from a file read earlier. Replacing the record or its plate
            // pointer would affect whoever shares them.
            if (sheetKind == 0) {
                into.componentType = record->componentType;
                PlateInfo& p = *into.plate;
                p.floorText = given.floorText;
                p.number = given.number;
                p.elevationText = given.elevationText;
                p.totalCount = given.totalCount;
                p.floorCount = given.floorCount;
                p.countPerFloor = given.countPerFloor;
                p.length = given.length;
                p.width = given.width;
                p.thickness = given.thickness;
                p.volume = given.volume;
                p.totalVolume = given.totalVolume;
                p.weight = given.weight;
                p.totalWeight = given.totalWeight;
                // A rebar or part sheet supplies only its own lists, and the base values stay.
                // Nothing needs copying when the caller hands in the very record the entry already
                // holds.
                p.concreteGrade = given.concreteGrade;
            } else if (entry.record != record) {
                if (sheetKind == 1) {
                    into.rebars = record->rebars;
                    into.trusses = record->trusses;
                } else {
                    into.embeds1 = record->embeds1;
                }
            }
            entry.seenSheets[size_t(sheetKind)] = 1;
            return 1;
        }
        kindSeen |= entry.seenSheets[size_t(sheetKind)] != 0;
        if (entry.uniqueCode().empty())
            lastEmpty = &entry;
    }
    // No entry has this code. An entry without a code can be here only if the new code is
    // non-empty, since two empty codes would have matched above. Within one sheet kind, same-named
    // components must all have codes: "" followed by "a" is refused here, and "a" followed by ""
    // in the branch below.
    if (lastEmpty) {
        if (lastEmpty->seenSheets[size_t(sheetKind)])
            return refuse("唯一编码存在非空项和空项同时存在");
    } else if (code.empty() && kindSeen) {
        return refuse("唯一编码存在非空项和空项同时存在");
    }
    // A new code under a known key becomes an entry of its own. For example, a base sheet without
    // a code and a part sheet with code "a" leave two entries, and the second is rejected at the
    // end of the import because no base sheet has filled it.
    found->second.push_back(newImportEntry(record, sheetKind, code));
    return 1;
}

// ---- cells -----------------------------------------------------------------------------------

double readCellNumberText(const std::string& cleanedText)
{
    // Expects text that has already been through cleanText. The result -1 means "no number", so
    // callers test it with noValue or an equivalent before using it.
    if (!isNumberText(cleanedText))
        return -1;
    const auto v = leadingNumber(cleanedText);
    return v ? *v : -1;
}

namespace {

// Numbers typed as text are tried first, then true number cells; a text that is not a number ends
// as -1. This lets text-only workbooks such as the samples be read like ordinary ones.
double cellNumberValue(const std::vector<xl::Cell>* cells, int col)
{
    if (auto text = cellText(cells, col)) {
        const std::string t = cleanText(*text);
        if (isNumberText(t))
            return readCellNumberText(t);
    }
    if (isNumberCell(cells, col))
        return cellNumber(cells, col);
    return -1;
}

}  // namespace

double readCellNumber(const xl::Sheet& sheet, int row, int col)
{
    // A row without stored cells is passed on as a null cell list instead of being created or
    // skipped.
    const auto found = sheet.rowsOfCells().find(row);
    return cellNumberValue(found == sheet.rowsOfCells().end() ? nullptr : &found->second.cells, col);
}

namespace {

// What a column means, as found from its heading. The three heading functions share this list, but
// each returns only part of it, and a role without a case in a reader's switch makes that reader
// drop the column's cells.
enum class Role {
    Floor,
    Building,
    Number,
    Kind,
    Elevation,
    Count,
    FloorCount,
    Length,
    Width,
    Thickness,
    Volume,
    TotalVolume,
    Weight,
    TotalWeight,
    Grade,
    Code,
    PartNumber,
    PartSpec,
    PartCount,
    PartRemark,
    BarNumber,
    BarType,
    BarGrade,
    BarDiameter,
    BarSketch,
    BarLength,
    BarCount,
    BarUnitWeight,
    BarTotalLength,
    BarTotalWeight,
};

// The first match wins, so the order counts. "楼层数" contains "楼层" and becomes the floor, while a
// plain "层数" becomes the floor count. Volume and weight headings with "总" are turned away, because
// totals are computed from the count.
std::optional<Role> baseHeader(const std::string& t)
{
    if (hasAny(t, {"楼栋", "楼层"}))
        return Role::Floor;
    if (hasAny(t, {"构件名称", "构件编号"}))
        return Role::Number;
    if (has(t, "构件类型"))
        return Role::Kind;
    if (has(t, "标高段"))
        return Role::Elevation;
    if (hasAny(t, {"总块数", "构件数量"}))
        return Role::Count;
    if (has(t, "层数"))
        return Role::FloorCount;
    if (hasAny(t, {"尺寸-长", "实际跨度"}))
        return Role::Length;
    if (hasAny(t, {"尺寸-宽", "实际宽度"}))
        return Role::Width;
    if (hasAny(t, {"尺寸-高", "预制板厚度"}))
        return Role::Thickness;
    if (hasAny(t, {"方量", "体积"}) && !has(t, "总"))
        return Role::Volume;
    if (has(t, "重量") && !has(t, "总"))
        return Role::Weight;
    if (hasAny(t, {"混凝土等级", "混凝土强度"}))
        return Role::Grade;
    if (hasAny(t, {"UUID", "唯一编码"}))
        return Role::Code;
    return std::nullopt;
}

// The component number is tested before the part number because both headings contain "编号". A bare
// "编号" means the part, and one with "构件" does so only if it also mentions "预埋" or "埋件".
std::optional<Role> embeddedHeader(const std::string& t)
{
    if (hasAny(t, {"楼栋", "楼层"}))
        return Role::Floor;
    if (hasAny(t, {"构件编号", "构件名称"}))
        return Role::Number;
    if (hasAny(t, {"UUID", "唯一编码"}))
        return Role::Code;
    if ((has(t, "编号") && hasAny(t, {"预埋", "埋件"})) || (has(t, "编号") && !has(t, "构件")))
        return Role::PartNumber;
    if (has(t, "规格"))
        return Role::PartSpec;
    if (hasAny(t, {"数量", "个数"}))
        return Role::PartCount;
    if (has(t, "备注"))
        return Role::PartRemark;
    return std::nullopt;
}

// The map is ordered by column, so the result is in ascending order.
std::vector<int> roleColumns(const std::map<int, Role>& roles)
{
    std::vector<int> cols;
    for (const auto& [col, role] : roles)
        cols.push_back(col);
    return cols;
}

}  // namespace

// Reads one component per row. Column roles stay in force until a later heading in the same column
// replaces them. A row with too few values to be committed leaves what it read in the open record,
// and the following row adds to it, although values are counted for each row alone.
int32_t readBaseInfoSheet(const xl::Sheet& sheet, ComponentImportTable& table)
{
    std::map<int, Role> roles;
    auto record = makeAttachedDataRecord();
    std::string key, code;
    bool headerFound = false;
    for (const auto& [row, columns, cells] : sheetPositions(sheet).rows) {
        int headers = 0, values = 0;
        for (int col : columns) {
            std::optional<std::string> text = cellText(cells, col);
            const bool number = isNumberCell(cells, col);
            if (text) {
                text = cleanText(*text);
                // Mark cells must go before any other test. In the sample layout the "(选填)" under
                // the unique-code heading would otherwise be stored as a code and could stay with
                // the first component.
                if (hasAny(*text, {"选填", "必填"}))
                    continue;
                if (auto role = baseHeader(*text)) {
                    roles[col] = *role;
                    ++headers;
                    continue;
                }
            }
            if (!headerFound || (!text && !number))
                continue;
            const auto found = roles.find(col);
            if (found == roles.end())
                continue;
            PlateInfo& p = *record->plate;
            // The row's cells are copied into the lambda under a name of their own, since C++17
            // does not let a lambda capture a structured binding.
            auto numeric = [&, rowCells = cells]() { return cellNumberValue(rowCells, col); };
            // Runs after the total count and after the floor count, so the columns may come in
            // either order. The division drops the remainder: 7 pieces on 2 floors give 3. The
            // test keeps out division by zero and INT32_MIN / -1, which overflows.
            auto perFloor = [&] {
                if (p.floorCount != 0 && !(p.floorCount == -1 && p.totalCount == INT32_MIN))
                    p.countPerFloor = p.totalCount / p.floorCount;
            };
            switch (found->second) {
            case Role::Floor:
                // The key is number, "|", floor. Both this case and the number case rebuild it
                // from what the plate holds so far, so it ends up the same whichever column comes
                // first. Neither counts as a value for the row.
                if (text)
                    if (auto floor = separateSheetFloor(*text)) {
                        p.floorText = *floor;
                        key = p.number + "|" + *floor;
                    }
                break;
            case Role::Number:
                if (text) {
                    p.number = *text;
                    key = *text + "|" + p.floorText;
                }
                break;
            case Role::Kind:
                if (text) {
                    const int32_t k = indexIn(ComponentKindNames, *text);
                    if (k >= 0) {
                        record->componentType = k;
                        ++values;
                    }
                }
                break;
            case Role::Elevation:
                p.elevationText = text ? *text : threeDecimals(cellNumber(cells, col));
                ++values;
                break;
            case Role::Count:
            case Role::FloorCount: {
                const double v = numeric();
                // An unreadable number leaves the field alone and does not count toward accepting
                // the row.
                if (noValue(v))
                    break;
                (found->second == Role::Count ? p.totalCount : p.floorCount) = truncatedInt(v);
                perFloor();
                ++values;
                break;
            }
            case Role::Length:
            case Role::Width:
            case Role::Thickness:
            case Role::Volume:
            case Role::Weight: {
                const double v = numeric();
                if (noValue(v))
                    break;
                // Dimensions arrive in millimetres and are stored in metres, so 3420 becomes 3.42.
                // Volume and weight are kept as given.
                switch (found->second) {
                case Role::Length: p.length = float(v / 1000.0); break;
                case Role::Width: p.width = float(v / 1000.0); break;
                case Role::Thickness: p.thickness = float(v / 1000.0); break;
                case Role::Volume:
                    p.volume = float(v);
                    p.totalVolume = float(p.totalCount) * p.volume;
                    break;
                default:
                    p.weight = float(v);
                    p.totalWeight = float(p.totalCount) * p.weight;
                    break;
                }
                ++values;
                break;
            }
            case Role::Grade:
                if (text) {
                    int32_t grade = -1;
                    // The loop does not stop at a match: if the cell contains several grade names,
                    // the one later in the table wins.
                    for (size_t i = 0; i < ConcreteGradeNames.size(); ++i)
                        if (has(*text, ConcreteGradeNames[i].asUTF8()))
                            grade = int32_t(i);
                    if (grade >= 0) {
                        p.concreteGrade = grade;
                        ++values;
                    }
                }
                break;
            case Role::Code:
                code = text ? *text : threeDecimals(cellNumber(cells, col));
                ++values;
                break;
            default:
                break;
            }
        }
        // At least six recognised headings make a header row. Starting a new record here drops
        // anything collected above the table, so it cannot leak into the first component.
        if (headers > 5) {
            headerFound = true;
            record = makeAttachedDataRecord();
        }
        // Four values or more make a component row, which keeps title, mark and note rows out.
        // Number and floor are not among those counted.
        if (headerFound && values > 3) {
            if (commitImportedComponent(table, key, record, 0, code) < -1)
                return -2;
            // The code must not carry over: a following row without one would inherit it and be
            // refused as a duplicate or matched wrongly.
            code.clear();
            record = makeAttachedDataRecord();
        }
    }
    consolePrint("构件基础信息导入完成", kConsoleHint);
    return 1;
}

// Reads parts grouped by component. A floor cell opens a component, and the rows below without a
// floor cell add further parts to it. It is committed when the next floor cell appears, or after
// the last row.
int32_t readEmbeddedPartSheet(const xl::Sheet& sheet, ComponentImportTable& table)
{
    std::map<int, Role> roles;
    int numberCol = -1;
    std::shared_ptr<TabPhaseResoult> record;
    std::shared_ptr<embedInfo> item;
    std::string key, code;
    bool headerFound = false;
    for (const auto& [row, columns, cells] : sheetPositions(sheet).rows) {
        int headers = 0, values = 0;
        for (int col : columns) {
            std::optional<std::string> text = cellText(cells, col);
            const bool number = isNumberCell(cells, col);
            if (text) {
                text = cleanText(*text);
                if (hasAny(*text, {"选填", "必填"}))
                    continue;
                if (auto role = embeddedHeader(*text)) {
                    roles[col] = *role;
                    if (*role == Role::Number)
                        numberCol = col;
                    ++headers;
                    continue;
                }
            }
            if (!headerFound || (!text && !number))
                continue;
            const auto found = roles.find(col);
            if (found == roles.end())
                continue;
            switch (found->second) {
            case Role::Floor: {
                const auto floor = text ? separateSheetFloor(*text) : std::nullopt;
                if (!floor)
                    break;
                // The previous component is committed in the middle of the new one's first row.
                // The code and part columns therefore have to be read after the floor column: a
                // code read earlier would go to the previous component and then be cleared.
                if (record) {
                    if (commitImportedComponent(table, key, record, 2, code) < -1)
                        return -2;
                    code.clear();
                }
                record = makeAttachedDataRecord();
                item = std::make_shared<embedInfo>();
                // The number is fetched from the same row through the remembered heading column,
                // because the switch has no case for the number role.
                if (numberCol >= 0) {
                    const auto n = cellText(sheet, row, numberCol);
                    const std::string numberText = n ? cleanText(*n) : std::string();
                    key = numberText + "|" + *floor;
                    record->plate->floorText = *floor;
                    record->plate->number = numberText;
                }
                break;
            }
            case Role::Code:
                if (text) {
                    code = *text;
                    ++values;
                } else {
                    code = threeDecimals(cellNumber(cells, col));
                }
                break;
            case Role::PartNumber:
            case Role::PartSpec:
            case Role::PartRemark:
                // Without an open component there is no item, so part cells above the first floor
                // cell are ignored.
                if (text && item) {
                    (found->second == Role::PartNumber ? item->name
                     : found->second == Role::PartSpec ? item->spec
                                                        : item->remark) = *text;
                    ++values;
                }
                break;
            case Role::PartCount:
                if (!item)
                    break;
                if (text && isNumberText(*text)) {
                    if (auto v = leadingNumber(*text)) {
                        item->count = truncatedInt(*v);
                        ++values;
                    }
                } else if (number) {
                    item->count = truncatedInt(cellNumber(cells, col));
                    ++values;
                }
                break;
            default:
                break;
            }
        }
        // Three recognised headings are enough here, against six for base information, as a part
        // list has fewer columns; the sample has seven.
        if (headers >= 3) {
            headerFound = true;
            record.reset();
            item.reset();
            continue;
        }
        if (!headerFound)
            continue;
        // Each data row gives at most one part. A new object is needed for the next row because
        // the list shares the pointer, and writing on would change the part already stored.
        if (record) {
            if (item && values > 0)
                record->embeds1.push_back(item);
            item = std::make_shared<embedInfo>();
        }
    }
    // No floor cell follows the last component, so it has to be committed here.
    if (record && commitImportedComponent(table, key, record, 2, code) < -1)
        return -2;
    consolePrint("埋件信息导入完成", kConsoleHint);
    return 1;
}

// Lets readRebarRows fill the table, then rebuilds the processor's sheets and truss codes from it.
// The work covers the whole table, so bars of rebar files read earlier in the same import are
// included again.
int32_t readRebarSheet(ComponentImportTable& table, ParmTabSearchProssor& processor, const xl::Book& book,
                       const xl::Sheet& sheet, int32_t kindIndex)
{
    if (readRebarRows(processor, book, sheet, &table) < -1)
        return -2;
    processor.rebuildSheetsFromImported(kindIndex);
    processor.trussCodes.clear();
    // Truss bars mostly come in runs of one name: a name just looked up is in the codes already.
    const std::string* lastName = nullptr;
    // lastName points into a stored name and stays valid because the table is not changed during
    // the loops. The lookup behind it still catches names that return after a different one.
    for (const auto& [key, entries] : table.entries)
        for (const ImportEntry& entry : entries)
            for (const auto& t : entry.record->trusses) {
                if (lastName && *lastName == t->name)
                    continue;
                lastName = &t->name;
                if (!processor.trussCodes.count(t->name))
                    processor.trussCodes.emplace(t->name,
                                                 ParmTabSearchProssor::TrussCode{trussTypeCodeOf(t->name), {}});
            }
    initRecognitionSettings(processor.params);
    processor.importFlags |= 2;
    consolePrint("钢筋信息导入完成", kConsoleHint);
    return 1;
}

// ---- combined sheet --------------------------------------------------------------------------

namespace {

// What the data rows of a combined sheet currently describe. Header rows, and for Component the
// count cell, switch it; it then holds until the next switch.
enum class Mode { None, Component, Bars, Parts };
// Which line of a truss was read last. A truss takes its own row plus a web and a chord row below
// it, and the weights and the second picture are gathered from all of them.
enum class TrussRow { None, Truss, Web, Chord };

// Result for one heading. bar and part are counted for each row to recognise a header row of that
// kind. alsoData marks a cell that carries its label and its value together and must be read as
// data as well.
struct CombinedHeader {
    std::optional<Role> role;  // none: the cell is ignored
    bool bar = false, part = false, alsoData = false;
};

// No result means the text is not a heading and is read as data; an empty CombinedHeader means it
// is a heading whose cell is to be skipped. The order matters here too: "直径/规格" must be tested
// before the bare "规格", or the bar diameter would become a part specification.
std::optional<CombinedHeader> combinedHeader(const std::string& t)
{
    auto r = [](Role role, bool bar = false, bool part = false) {
        return CombinedHeader{role, bar, part, false};
    };
    if (has(t, "楼层"))
        return r(Role::Floor);
    if (has(t, "楼栋"))
        return r(Role::Building);
    if (hasAny(t, {"构件编号", "构件名称"}))
        return r(Role::Number);
    if (has(t, "构件类型"))
        return CombinedHeader{};
    if (hasAny(t, {"尺寸-长", "实际跨度"}))
        return r(Role::Length);
    if (hasAny(t, {"尺寸-宽", "实际宽度"}))
        return r(Role::Width);
    if (hasAny(t, {"尺寸-高", "预制板厚度"}))
        return r(Role::Thickness);
    if (has(t, "方量"))
        return has(t, "扣洞") ? CombinedHeader{} : has(t, "总方量") ? r(Role::TotalVolume) : r(Role::Volume);
    if (has(t, "重量"))
        return has(t, "扣洞") ? CombinedHeader{} : has(t, "总重量") ? r(Role::TotalWeight) : r(Role::Weight);
    if (has(t, "砼标"))
        return r(Role::Grade);
    if (has(t, "钢筋编号"))
        return r(Role::BarNumber, true);
    if (has(t, "钢筋类型"))
        return r(Role::BarType, true);
    if (has(t, "级别"))
        return r(Role::BarGrade, true);
    if (has(t, "直径/规格"))
        return r(Role::BarDiameter, true);
    if (has(t, "钢筋图形"))
        return r(Role::BarSketch, true);
    if (has(t, "计算公式(mm)"))
        return r(Role::BarLength, true);
    if (has(t, "根数") && !has(t, "总"))
        return r(Role::BarCount, true);
    if (has(t, "单重(kg)"))
        return r(Role::BarUnitWeight, true);
    if (has(t, "总长(m)"))
        return r(Role::BarTotalLength, true);
    if (has(t, "总重(kg)"))
        return r(Role::BarTotalWeight, true);
    if (hasAny(t, {"埋件编号", "预埋编号"}))
        return r(Role::PartNumber, false, true);
    if (has(t, "规格"))
        return r(Role::PartSpec, false, true);
    if (has(t, "数量") && !has(t, "构件"))
        return r(Role::PartCount, false, true);
    if (has(t, "备注"))
        return r(Role::PartRemark, false, true);
    // "构件数量" gets this far because the part-count test above excludes texts with "构件".
    if (hasAny(t, {"构件数量", "层数"}))
        return CombinedHeader{Role::Count, false, false, true};
    return std::nullopt;
}

// The first run of "0123456789+-" in the text.
std::string signedDigitRun(const std::string& t, size_t* start = nullptr)
{
    // "构件数量:12块" gives "12" and "-1F" gives "-1". Without such a character the result is empty and
    // start is left unchanged.
    const size_t a = t.find_first_of("0123456789+-");
    if (a == std::string::npos)
        return {};
    const size_t b = t.find_first_not_of("0123456789+-", a);
    if (start)
        *start = a;
    return t.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

}  // namespace

// Reads base values, bars and parts of many components from one sheet, switching mode as header
// rows pass. It uses no unique codes and no import table, so components with the same key are kept
// side by side.
bool readCombinedSheet(const xl::Sheet& sheet, const xl::Book& book, ParmTabSearchProssor& processor,
                       int32_t kindIndex)
{
    const SketchAnchors sketches(sheet);
    std::map<int, Role> roles;
    int typeCol = -1;
    std::multimap<std::string, std::shared_ptr<TabPhaseResoult>> filed;
    std::shared_ptr<TabPhaseResoult> record;
    std::string key;
    auto bar = std::make_shared<rebarInfo>();
    auto item = std::make_shared<embedInfo>();
    Mode mode = Mode::None;
    TrussRow trussRow = TrussRow::None;
    bool trussMark = false;

    // Takes any row, not just the current one, so that a truss row can read the weights of the two
    // rows below it.
    auto numberAt = [&](int row, int col) -> double {
        if (auto t = cellText(sheet, row, col))
            return readCellNumberText(cleanText(*t));
        if (isNumberCell(sheet, row, col))
            return sheet.readNum(row, col);
        return -1;
    };
    // Stricter than noValue: -1 and everything below it is rejected, while 0 counts as a value.
    auto taken = [](double v) { return v > -1 + 0.0001; };
    auto typeTextAt = [&](int row) -> std::string {
        if (typeCol < 0)
            return {};
        auto t = cellText(sheet, row, typeCol);
        return t ? cleanText(*t) : std::string();
    };
    // If no sketch is anchored at the cell, or its picture has no bytes, the outputs keep what
    // they had.
    auto sketchAt = [&](int row, int col, PictureBytes& png, float& w, float& h) {
        const PlacedSketch* s = sketches.at(row, col);
        if (!s)
            return;
        if (const std::string* bytes = bookPictureBytes(book, s->bookIndex)) {
            png = *bytes;
            w = float(s->width);
            h = float(s->height);
        }
    };

    for (const auto& [row, stored, cells] : sheetPositions(sheet).rows) {
        int barHeaders = 0, partHeaders = 0, barValues = 0, partValues = 0;
        bool skipRow = false;
        // Columns with a role are visited even where the row stores no cell, because a sketch is a
        // picture placed over a possibly empty cell. The list is built once per row, before the
        // row's own headings are read.
        for (int col : joinedColumns(stored, roleColumns(roles))) {
            std::optional<std::string> text = cellText(cells, col);
            const bool number = isNumberCell(cells, col);
            if (text) {
                text = cleanText(*text);
                if (auto h = combinedHeader(*text)) {
                    if (h->role)
                        roles[col] = *h->role;
                    if (h->role == Role::BarType)
                        typeCol = col;
                    barHeaders += h->bar;
                    partHeaders += h->part;
                    // The count cell both switches to component mode and falls through to the data
                    // part below, where its number is read. Other headings end here.
                    if (h->alsoData)
                        mode = Mode::Component;
                    else
                        continue;
                }
            }
            const auto found = roles.find(col);
            if (found == roles.end())
                continue;
            const Role role = found->second;
            if (mode == Mode::Component) {
                // A text in the count column opens a component and files the one before it. The
                // component's other cells have to follow it, since they are ignored while no
                // record is open.
                if (role == Role::Count) {
                    if (!text)
                        continue;
                    if (record)
                        filed.emplace(key, record);
                    record = makeAttachedDataRecord();
                    const std::string run = signedDigitRun(*text);
                    if (auto v = leadingNumber(run)) {
                        record->plate->totalCount = truncatedInt(*v);
                        // This layout supplies no floor count to divide by, so the whole count is
                        // taken as the count per floor.
                        record->plate->countPerFloor = record->plate->totalCount;
                    }
                    continue;
                }
                if (!record || (!text && !number))
                    continue;
                PlateInfo& p = *record->plate;
                switch (role) {
                case Role::Floor:
                    if (text) {
                        size_t a = 0;
                        std::string floor;
                        // The floor runs from the first digit or sign up to the next F: "3F" gives
                        // "3". Without a digit or an F it is empty, but the key is still set.
                        if (!signedDigitRun(*text, &a).empty()) {
                            const size_t f = text->find('F', a);
                            if (f != std::string::npos)
                                floor = text->substr(a, f - a);
                        }
                        p.floorText = floor;
                        // Only the floor cell builds the key here, unlike in the base-information
                        // reader, so the number must be read before the floor.
                        key = p.number + "|" + floor;
                    }
                    break;
                case Role::Number:
                    if (text)
                        p.number = *text;
                    break;
                case Role::Length:
                case Role::Width:
                case Role::Thickness: {
                    const double v = numberAt(row, col);
                    if (!noValue(v))
                        (role == Role::Length ? p.length : role == Role::Width ? p.width : p.thickness) =
                            float(v / 1000.0);
                    break;
                }
                case Role::Volume:
                case Role::TotalVolume:
                case Role::Weight:
                // Totals are stored as the sheet states them, as this path does not go through
                // commitImportedComponent, which would recompute them.
                case Role::TotalWeight: {
                    const double v = numberAt(row, col);
                    if (!noValue(v))
                        (role == Role::Volume        ? p.volume
                         : role == Role::TotalVolume ? p.totalVolume
                         : role == Role::Weight      ? p.weight
                                                     : p.totalWeight) = float(v);
                    break;
                }
                case Role::Grade:
                    if (text) {
                        const int32_t g = indexIn(ConcreteGradeNames, *text);
                        if (g >= 0)
                            p.concreteGrade = g;
                    }
                    break;
                default:
                    break;
                }
            } else if (mode == Mode::Bars) {
                if (!bar)
                    bar = std::make_shared<rebarInfo>();
                switch (role) {
                case Role::BarNumber:
                    if (text) {
                        bar->mark = *text;
                        ++barValues;
                    }
                    break;
                case Role::BarType:
                    if (!text || text->empty())  // an empty type cell says nothing
                        break;
                    // A text with A or B and also a digit or an underscore, such as "B_90", names
                    // a truss, which is stored as kind 3. With A or B alone, the cell changes
                    // nothing.
                    if (hasAny(*text, {"A", "B"})) {
                        if (text->find_first_of("_0123456789") != std::string::npos) {
                            bar->kind = 3;
                            bar->name = *text;
                            trussMark = true;
                            trussRow = TrussRow::Truss;
                            ++barValues;
                        }
                    } else if (has(*text, "腹筋") || has(*text, "下弦")) {
                        // The truss row above has already looked ahead for the weights and picture
                        // of these lines. Skipping the row keeps them from being stored as bars of
                        // their own, and trussRow moving on ends the look-ahead.
                        trussRow = has(*text, "腹筋") ? TrussRow::Web : TrussRow::Chord;
                        skipRow = true;
                    } else {
                        // Any other text is an ordinary bar, and the type text becomes its mark,
                        // replacing one read from a number column further left.
                        bar->kind = 0;
                        bar->name = "普通钢筋";
                        bar->mark = *text;
                        trussMark = false;
                        ++barValues;
                    }
                    break;
                case Role::BarGrade:
                    if (text && (bar->kind == 0 || trussMark)) {
                        const int32_t g = indexIn(SteelGradeNames, *text, 9);
                        if (g >= 0) {
                            bar->grade = g;
                            ++barValues;
                        }
                    }
                    break;
                case Role::BarDiameter: {
                    const double v = numberAt(row, col);
                    if (taken(v)) {
                        // Diameter in millimetres to radius in metres: 8 gives 0.004.
                        bar->radius = float(v * 0.5 / 1000.0);
                        ++barValues;
                    }
                    break;
                }
                case Role::BarSketch:
                    sketchAt(row, col, bar->sketchPng, bar->sketchWidth, bar->sketchHeight);
                    // The second picture is taken from whichever of the next two rows has "腹筋" in
                    // its type cell. This needs the type column to come before the sketch column,
                    // since trussRow is set there.
                    if (trussRow == TrussRow::Truss)
                        for (int next = row + 1; next <= row + 2; ++next)
                            if (has(typeTextAt(next), "腹筋"))
                                sketchAt(next, col, bar->sketch2Png, bar->sketch2Width, bar->sketch2Height);
                    break;
                case Role::BarLength:
                case Role::BarCount:
                case Role::BarTotalLength: {
                    const double v = numberAt(row, col);
                    if (!taken(v))
                        break;
                    // The single length is converted from millimetres to metres, while the total
                    // length is already in metres by its heading.
                    if (role == Role::BarLength)
                        bar->unitLength = float(v / 1000.0);
                    else if (role == Role::BarCount)
                        bar->count = truncatedInt(v);
                    else
                        bar->totalLength = float(v);
                    ++barValues;
                    break;
                }
                case Role::BarUnitWeight:
                case Role::BarTotalWeight: {
                    // A truss adds up its own row and the two below. For the unit weight the lower
                    // rows count double: 0.5, 0.3 and 0.4 give 0.5 + 0.6 + 0.8 = 1.9. Total
                    // weights are added as they stand, and cells without a number are left out.
                    const int rows = trussRow == TrussRow::Truss ? 3 : 1;
                    double sum = 0;
                    bool any = false;
                    for (int k = 0; k < rows; ++k) {
                        const double v = numberAt(row + k, col);
                        if (!taken(v))
                            continue;
                        sum += (role == Role::BarUnitWeight && k > 0) ? 2 * v : v;
                        any = true;
                    }
                    if (!any)
                        break;
                    if (role == Role::BarUnitWeight) {
                        bar->unitWeight = float(sum);
                    } else {
                        bar->totalWeight = float(sum);
                        // The unit weight is derived from the total and replaces one read earlier
                        // in the row. The count column has to come first; a count of zero gives 0
                        // instead of a division.
                        bar->unitWeight = bar->count != 0 ? float(sum / bar->count) : 0.0f;
                    }
                    ++barValues;
                    break;
                }
                default:
                    break;
                }
            } else if (mode == Mode::Parts) {
                if (!item)
                    item = std::make_shared<embedInfo>();
                switch (role) {
                case Role::PartNumber:
                case Role::PartSpec:
                case Role::PartRemark:
                    if (text) {
                        (role == Role::PartNumber ? item->name : role == Role::PartSpec ? item->spec : item->remark) =
                            *text;
                        ++partValues;
                    }
                    break;
                case Role::PartCount:
                    if (text && isNumberText(*text)) {
                        // A count typed as text is read as an integer, and a number cell is
                        // truncated.
                        if (auto v = leadingInteger(*text)) {
                            item->count = truncatedInt(double(*v));
                            ++partValues;
                        }
                    } else if (number) {
                        item->count = truncatedInt(cellNumber(cells, col));
                        ++partValues;
                    }
                    break;
                default:
                    break;
                }
            }
            if (skipRow)
                break;
        }
        // Leaves before the end-of-row steps, so a web or chord row adds no bar.
        if (skipRow)
            continue;
        // Six bar headings make a bar table header. Dropping the bar discards anything the row's
        // remaining cells put into it under older column roles, so the header row itself stores
        // nothing.
        if (barHeaders > 5) {
            mode = Mode::Bars;
            bar.reset();
        }
        // Four part headings are needed. Tested after the bar headings, so a row that satisfies
        // both is read as a part table.
        if (partHeaders > 3) {
            mode = Mode::Parts;
            item.reset();
        } else if (mode == Mode::Bars) {
            // Each row ends with its bar stored, if it had at least one value and a component is
            // open. The replacement below is a new object because the list shares the pointer.
            if (record && bar && barValues > 0)
                (bar->kind == 3 ? record->trusses : record->rebars).push_back(bar);
            bar = std::make_shared<rebarInfo>();
        }
        if (mode == Mode::Parts) {
            if (record && item && partValues > 0)
                record->embeds1.push_back(item);
            item = std::make_shared<embedInfo>();
        }
    }
    // The last component has no following count cell to file it.
    if (record)
        filed.emplace(key, record);

    // The sheet is read completely before the processor's old results are cleared. The new records
    // come out of the multimap ordered by key, so by number and then floor text.
    processor.importedResults.clear();
    processor.clearDrawings();
    for (const auto& [k, result] : filed) {
        DwgDraw_SingleSubPlate* s = newDrawingRecord();
        s->result = result;
        // The type comes from the user's choice, since this layout's own type heading is skipped.
        result->componentType = kindIndex;
        processor.sheets.push_back(s);
    }
    consolePrint("构件基础/钢筋/埋件信息导入完成", kConsoleHint);
    return true;
}

// ---- entry -----------------------------------------------------------------------------------

int32_t secondFormSheetKind(const xl::Sheet& sheet, bool reuseColumnTexts)
{
    // The words looked for, all found in one pass over each text.
    static const WordSet words({"唯一编码", "方量", "体积", "尺寸-长", "钢筋", "图形", "埋件", "预埋", "必填", "选填"});
    // Bit n stands for word n of the list above, so words and masks must be changed together. Bit
    // 0 is the unique code, bits 8 and 9 are the mark words, and the three groups between them
    // stand for base information, bars and parts.
    constexpr uint32_t code = 1u << 0, marker = 3u << 8;
    constexpr uint32_t groups[3] = {7u << 1, 3u << 4, 3u << 6};
    int32_t kind = 0;
    bool codeSeen = false;
    std::string cleaned;
    // The words of the last texts of each of the first columns.
    std::array<ColumnTexts<uint32_t>, 32> columnTexts;
    for (const auto& [row, cells] : sheet.rowsOfCells()) {
        for (const xl::Cell& cell : cells.cells) {
            if (cell.type != xl::CELLTYPE_STRING)
                continue;
            // Reusing results by column saves cleaning and searching texts that repeat down a
            // column. It covers only the first 32 columns and only callers that allow it; the
            // answer is the same either way.
            ColumnTexts<uint32_t>* kept =
                reuseColumnTexts && size_t(cell.col) < columnTexts.size() ? &columnTexts[size_t(cell.col)] : nullptr;
            const uint32_t* known = kept ? kept->find(cell.str) : nullptr;
            uint32_t found = 0;
            if (known) {
                found = *known;
            } else {
                // The words looked for are all Chinese: an ASCII text passes none of the tests.
                if (!isAsciiText(cell.str))
                    found = words.in(cleanedView(cell.str, cleaned));
                if (kept)
                    kept->keep(cell.str) = found;
            }
            // Has to come before the group test, so that a text containing both the code word and
            // a group word already counts as belonging to a separate sheet.
            if (found & code)
                codeSeen = true;
            // Without a unique-code heading the groups add up, so a combined sheet reaches 1 + 2 +
            // 4 = 7. Once the code has been seen the latest group replaces the rest: in the rebar
            // sample the code comes first, then "钢筋图形" gives 2.
            for (int g = 0; g < 3; ++g)
                if (found & groups[g])
                    kind = codeSeen ? (1 << g) : (kind | (1 << g));
            // The mark row closes the headings, so example rows below it cannot change the kind.
            if (found & marker)
                return kind;
        }
    }
    return kind;
}

// Returns true only if the processor has taken over a result. Each failure returns before
// adoptImport and drops the staging object with whatever earlier files had put there.
bool importComponentWorkbooks(ParmTabSearchProssor& processor, const ComponentKindChoice& layerSetting)
{
    const std::string user = currentUserName();
    const std::string start = getSettingValue(user, kImportPathSetting);
    std::vector<std::string> paths;
    if (!showExcelFilesDialog(paths, start.empty() ? nullptr : start.c_str()) || paths.empty())
        return false;

    // One table serves all chosen files; this is what lets a base, a rebar and a part file
    // complete the same component.
    ComponentImportTable table;
    ParmTabSearchProssor staging;
    stageImport(processor, staging);
    staging.importFlags = 0;
    bool anyResult = false;
    for (size_t i = 0; i < paths.size(); ++i) {
        // The folder is remembered as soon as files are chosen, whether or not they can be read.
        if (i == 0)
            setSettingValue(user, kImportPathSetting, folderOfPath(paths[0]));
        BookPtr book = loadImportBookOrSay(paths[i]);
        // A file that cannot be loaded is passed over and the others are still imported.
        if (!book)
            continue;
        const xl::Sheet* sheet = book->getSheet(0);
        const int32_t kind = secondFormSheetKind(*sheet);
        int32_t result = 0;
        switch (kind) {
        case 1: result = readBaseInfoSheet(*sheet, table); break;
        case 2: result = readRebarSheet(table, staging, *book, *sheet, layerSetting.selectedComponentKind()); break;
        case 4: result = readEmbeddedPartSheet(*sheet, table); break;
        case 7:
            readCombinedSheet(*sheet, *book, staging, layerSetting.selectedComponentKind());
            result = 1;
            break;
        // Reached by 0 and by the mixed kinds 3, 5 and 6, where only some of the groups were
        // found. The file is reported and the import goes on.
        default:
            sayUnknownSheetLayout(paths[i]);
            continue;
        }
        // The reader has already shown why it refused, and a single refusal ends the whole import.
        if (result < -1)
            return false;
        anyResult |= result != 0;
        // A combined sheet sets the flags to 8 and so overrides separate files read before it. A
        // separate file read after it adds its bit, for example 8 | 1 = 9, and the result is then
        // built from the table below.
        if (kind == 7)
            staging.importFlags = 8;
        else
            staging.importFlags |= kind;
    }
    // The separate files have left their components in the table, so the drawings are built from
    // it. A combined import already has its sheets and skips this.
    if (staging.importFlags != 8) {
        staging.clearDrawings();
        for (const auto& [key, entries] : table.entries)
            for (const ImportEntry& entry : entries) {
                // Bars or parts alone do not make a component. The usual cause is a unique code
                // that differs between the files, so the message names number and code.
                if (!entry.seenSheets[0]) {
                    showError(std::string(kCodeRule) + "构件编号" + entry.record->plate->number + "(唯一编码:" +
                              entry.uniqueCode() + ")Bom信息不完整");
                    return false;
                }
                DwgDraw_SingleSubPlate* s = newDrawingRecord();
                s->result = entry.record;
                staging.sheets.push_back(s);
            }
        staging.importedResults.clear();
        staging.rebuildBarsFromSketches();
    }
    // The stable sort keeps components with equal numbers in the order in which they were added,
    // which follows their keys and so the floor text.
    std::stable_sort(staging.sheets.begin(), staging.sheets.end(),
                     [](const DwgDraw_SingleSubPlate* a, const DwgDraw_SingleSubPlate* b) {
                         return naturalOrderLess(a->result->plate->number, b->result->plate->number);
                     });
    // No file gave a result, for example because each had an unknown layout or could not be
    // loaded.
    if (!anyResult) {
        consolePrint("导入失败", kConsoleError);
        return false;
    }
    adoptImport(processor, staging);
    return true;
}

}  // namespace zel
