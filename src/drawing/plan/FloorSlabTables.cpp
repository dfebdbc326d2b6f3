/*
 * Turns a floor's slab panels into schedule tables, either as DxfTable cells drawn beside the plan
 * or as rows of a workbook sheet. Panels are gathered from the floor's Plate regions, sorted into
 * three classes by width and outline, ordered by width and then by name, and written out row by
 * row. The DXF path for TC panels first merges identical panels through a local numbering store,
 * so a row there stands for a group, while the workbook path gives each panel its own row. A small
 * context object carries the running position from one table to the next, so tables must be
 * written in sequence. Both paths share the same name, size and area helpers, which keeps their
 * cells comparable.
 */
#include "drawing/plan/FloorSlabTables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "building/BuildingHelpers.h"
#include "catalogue/ComponentNumbering.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "dxf/ExportDxfParm.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/DxfTable.h"
#include "foundation/NaturalOrder.h"
#include "foundation/SharedNameTables.h"
#include "foundation/SheetNumbers.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "xl/Format.h"
#include "xl/Sheet.h"

namespace zel {

namespace {

constexpr uint32_t kPanelTypeFlag = 0x100000;
// The features two TC panels must share to count as one size.
constexpr uint32_t kTcComparedFeatures = 0x313357;
constexpr float kTitleRow = 270.0f, kRow = 180.0f;

std::string fixed3(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    return buffer;
}

// Whole millimetres of a length stored as a float: its shortest decimal form times 1000,
// truncated toward zero (0.06f is 59.99999 mm as a float product, 60 as the user typed it).
int64_t truncatedMillimetres(float metres)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, metres).ptr;
    double value = 0;
    std::from_chars(buffer, end, value);
    return int64_t(std::trunc(value * 1000.0));
}

// The floor's slab tables write their texts 20 high, a ninth of a row.
constexpr float kCellTextHeight = 20.0f;

// Columns and rows count from zero. The text height is set on the cell that makeCell returns,
// after the cell has been built.
void textCell(DxfTable& table, const std::string& text, int column, int row, int columnSpan = 1)
{
    DxfTable::makeCell(table.cells, DxfCell(text, column, row, columnSpan, 1, 5, 0, 20))->textHeight = kCellTextHeight;
}

// The kind numbers are those used by bottomPlateRemark: 3 for cable boxes and 4 for water stops.
int countLinesOfKind(const subPlate& panel, int kind)
{
    int n = 0;
    for (const SingleLine& line : panel.baseOutline.lines)
        n += line.kind == kind;
    return n;
}

// makeQualifiedName takes a non-const reference, hence the cast. The sort predicates use this same
// text, so rows are ordered by exactly the names they show.
std::string nameOf(const subPlate* panel) { return makeQualifiedName(*const_cast<subPlate*>(panel), false); }

// Works on a copy of the outline, so the const panel is not touched by getArea. Without export
// options both hole switches are false.
float areaOf(const subPlate& panel, const ExportDxfParm* parm)
{
    MultiLine outline = panel.baseOutline;
    return outline.getArea(parm && parm->areaVolumeIncludeHole, parm && parm->volumeExceptHole300);
}

std::string sizeText(const subPlate& panel)
{
    const auto [length, width] = panel.sizeInMillimetres();
    return std::to_string(length) + " X " + std::to_string(width);
}

// Width classes of entries in their given order, the widest class first; `less` orders a class.
template <typename Entry, typename Less>
std::vector<Entry> orderByWidthClasses(const std::vector<Entry>& entries, const subPlate* (*first)(const Entry&),
                                       Less less)
{
    // Holds indices into `entries`, not the entries themselves, because `less` compares by index.
    // Widths of 2400, 1200 and 2400 give the classes 2400 with {0, 2} and 1200 with {1}.
    std::vector<std::pair<int32_t, std::vector<size_t>>> classes;
    for (size_t i = 0; i < entries.size(); ++i) {
        const int32_t width = first(entries[i])->sizeInMillimetres().second;
        // Widths match as whole millimetres with no tolerance, so 2400 and 2399 are separate
        // classes.
        auto it = std::find_if(classes.begin(), classes.end(), [&](const auto& c) { return c.first == width; });
        if (it == classes.end())
            classes.push_back({width, {i}});
        else
            it->second.push_back(i);
    }
    std::stable_sort(classes.begin(), classes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Entry> out;
    for (auto& [width, members] : classes) {
        // `less` must index the same sequence that was passed as `entries`; both callers capture
        // that very vector.
        std::stable_sort(members.begin(), members.end(), [&](size_t a, size_t b) { return less(a, b); });
        for (size_t i : members)
            out.push_back(entries[i]);
    }
    return out;
}

// Needs a non-empty group; orderPanelGroupsByWidth drops empty ones before this is called.
const subPlate* firstOfGroup(const TcPanelGroup& group) { return group.front(); }
const subPlate* itself(subPlate* const& panel) { return panel; }

}  // namespace

std::string panelThicknessText(float thickness, float topping)
{
    return std::to_string(truncatedMillimetres(thickness)) + "+" + std::to_string(truncatedMillimetres(topping));
}

// A count of zero adds nothing, so a plain panel has an empty remark. Two boxes and one stop give
// "线盒:2 止水节:1 ", with the trailing space kept.
std::string bottomPlateRemark(const subPlate& panel)
{
    std::string remark;
    if (const int boxes = countLinesOfKind(panel, 3))
        remark += "线盒:" + std::to_string(boxes) + " ";
    if (const int stops = countLinesOfKind(panel, 4))
        remark += "止水节:" + std::to_string(stops) + " ";
    return remark;
}

void writeBottomPlateTable(DXF_IO& document, const FloorLayer& floor, const VORN::Vector2& sheetOffset)
{
    // In member order: floor, numbering area, natural order of the names, identity.
    std::vector<BaseObject*> panels;
    // Collected as BaseObject pointers because sortByMemberOrder works on those. Only subPlate
    // objects go in, which is what makes the static_cast in the row loop valid.
    for (const Plate* region : floor.childrenOfType<Plate>())
        for (subPlate* panel : region->childrenOfType<subPlate>())
            panels.push_back(panel);
    sortByMemberOrder(panels);

    // May be null; each use below then falls back to false for both hole switches.
    const ExportDxfParm* parm = document.exportOptions.get();
    DxfTable table;
    for (float width : {540.0f, 540.0f, 450.0f, 900.0f})
        table.addColumnWidth(width);
    table.addRowHeight(kTitleRow);
    textCell(table, "叠合板预制底板表", 0, 0, 4);
    table.addRowHeight(kRow);
    const char* headers[] = {"叠合板编号", "厚度(预制+现浇)", "重量(t)", "备注"};
    for (int c = 0; c < 4; ++c)
        textCell(table, headers[c], c, 1);
    // Rows 0 and 1 are the title and the headers. Each later row needs its own addRowHeight call,
    // so the heights and the row counter must advance together.
    int row = 2;
    for (BaseObject* member : panels) {
        auto* panel = static_cast<subPlate*>(member);
        table.addRowHeight(kRow);
        const auto setting = panel->effectivePlateSetting();
        textCell(table, nameOf(panel), 0, row);
        // A panel without an effective setting counts as having no topping, so a thickness of 0.06
        // reads "60+0".
        textCell(table, panelThicknessText(panel->thickness, setting ? setting->toppingThickness : 0.0f), 1, row);
        // The factor 0.001 below turns kilograms into the tonnes named in the header: 1234.5
        // becomes 1.234 or 1.235 after formatting to three decimals.
        const float weight =
            panel->getWeight(parm && parm->areaVolumeIncludeHole, parm && parm->volumeExceptHole300);
        textCell(table, fixed3(double(weight) * 0.001), 2, row);
        textCell(table, bottomPlateRemark(*panel), 3, row);
        ++row;
    }
    // The sheet offset is in metres and the drawing in millimetres, hence the factor 1000. Only
    // its y is used; x is fixed.
    table.setPosition(VORN::Vector3(-30000.0f, sheetOffset.y * 1000.0f, 0));
    writeDxfTable(table, document);
}

bool hasRectangularOutline(const subPlate& panel)
{
    if (panel.baseOutline.lines.empty())
        return false;
    // Only the first line of the outline is examined; further lines, such as boxes or water stops,
    // do not affect the result.
    const auto& v = panel.baseOutline.lines.front().vertices;
    if (v.size() != 4)
        return false;
    // The index wraps from 3 to 0, so the closing side is measured without a repeated first
    // vertex. An outline of any other vertex count has already been turned away.
    auto length = [&](size_t i) { return v[i].position().distance(v[(i + 1) % 4].position()); };
    return std::abs(length(0) - length(2)) <= 0.001f && std::abs(length(1) - length(3)) <= 0.001f;
}

// Appends to the lists without clearing them. Unlike groupTcPanels, it takes panels from every
// region, whatever its slab type or splitting.
void classifyTcPanels(const FloorLayer& floor, std::vector<subPlate*>& nonStandard,
                      std::vector<subPlate*>& rectangular, std::vector<subPlate*>& notched)
{
    for (const Plate* region : floor.childrenOfType<Plate>())
        for (subPlate* panel : region->childrenOfType<subPlate>()) {
            // Width is tested before shape, so a rectangular panel of non-standard width is filed
            // as non-standard. groupTcPanels uses the same precedence, and the two must agree for
            // the DXF and workbook classes to match.
            if (panel->isNonStandardWidth())
                nonStandard.push_back(panel);
            else if (hasRectangularOutline(*panel))
                rectangular.push_back(panel);
            else
                notched.push_back(panel);
        }
}

// Both directions are tested because names can differ in text yet rank equal in natural order. The
// index then decides, and since an index is not greater than itself, a group never sorts before
// itself, as the sort requires.
bool panelGroupNameLess(const TcPanelGroup& a, size_t aIndex, const TcPanelGroup& b, size_t bIndex)
{
    const std::string na = nameOf(a.front()), nb = nameOf(b.front());
    if (naturalOrderLess(na, nb))
        return true;
    if (naturalOrderLess(nb, na))
        return false;
    return aIndex > bIndex;
}

bool panelNameLess(const subPlate* a, const subPlate* b)
{
    const std::string na = nameOf(a), nb = nameOf(b);
    if (naturalOrderLess(na, nb))
        return true;
    if (naturalOrderLess(nb, na))
        return false;
    return a > b;
}

std::vector<TcPanelGroup> orderPanelGroupsByWidth(const std::map<uint64_t, TcPanelGroup>& groups)
{
    // The map yields ascending codes, so an index in this vector stands for code order. That makes
    // the tie-break in panelGroupNameLess put the higher code first.
    std::vector<TcPanelGroup> inCodeOrder;
    for (const auto& [code, group] : groups)
        if (!group.empty())
            inCodeOrder.push_back(group);
    return orderByWidthClasses(inCodeOrder, &firstOfGroup, [&](size_t a, size_t b) {
        return panelGroupNameLess(inCodeOrder[a], a, inCodeOrder[b], b);
    });
}

void orderPanelsByWidth(std::vector<subPlate*>& panels)
{
    // The copy is needed because the predicate looks panels up by their original index while
    // `panels` receives the result.
    const std::vector<subPlate*> given = panels;
    panels = orderByWidthClasses(given, &itself, [&](size_t a, size_t b) { return panelNameLess(given[a], given[b]); });
}

std::string tcTrussName(const subPlate& panel)
{
    const auto setting = panel.effectivePlateSetting();
    if (!setting)
        return {};
    if (!setting->trussSpecName.empty())
        return setting->trussSpecName;
    // Used only when the setting carries no name of its own. An index that is negative or beyond
    // the type table yields an empty name instead of reading outside it.
    const int32_t index = setting->trussTypeIndex;
    return index >= 0 && size_t(index) < TrussTypeNames.size() ? TrussTypeNames[size_t(index)].asUTF8() : std::string();
}

TcTrussSums tcTrussSums(const subPlate& panel)
{
    TcTrussSums sums;
    // A panel without a truss container gives all zeros, which writeTcPanelTable takes as the sign
    // to leave the truss cells blank.
    if (!panel.trusses)
        return sums;
    for (const auto& truss : panel.trusses->copyWalkingList()) {
        // Each bar is rounded before it is added, so the sum agrees with bar lengths in whole
        // millimetres: two bars of 1.0004 m give 1000 + 1000 = 2000, not 2001.
        sums.lengthMillimetres += int64_t(std::lround(double(truss->computeLength(-1)) * 1000.0));
        sums.weight += truss->computeWeight(-1);
        ++sums.count;
    }
    return sums;
}

void writeTcPanelTable(TcPanelTableContext& context, const std::string& title, const std::vector<TcPanelGroup>& groups)
{
    struct Totals {
        int64_t length = 0;
        double weight = 0;
        int64_t count = 0;
    };
    // Distinct truss names in order of first appearance; their position decides the column block.
    // The first panel speaks for its whole group, so every group must be non-empty.
    std::vector<std::string> names;
    for (const TcPanelGroup& group : groups) {
        const std::string name = tcTrussName(*group.front());
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    const int k = int(names.size());
    std::vector<Totals> totals(names.size());
    DxfTable table;
    table.addRowHeight(kTitleRow);
    // Three leading columns, three per truss name and two closing ones. With k = 2 that is 11
    // columns: trusses at 3 to 5 and 6 to 8, spacer blocks at 9 and the panel count at 10.
    textCell(table, title, 0, 0, 5 + 3 * k);
    table.addRowHeight(kRow);
    // The next free column is the number of widths added so far, so the order of these calls fixes
    // the layout. The row code computes the same positions from 3 + 3 * i and 3 + 3 * k; change
    // both together.
    auto header = [&](const std::string& text) {
        textCell(table, text, int(table.columnWidths.size()), 1);
        table.addColumnWidth(table.columnWidths.size() < 2 ? 540.0f : 450.0f);
    };
    header("板编号");
    header("长宽(mm)");
    header("面积(平方米)");
    for (const std::string& name : names) {
        header(name + "(mm)");
        header(name + "(kg)");
        header(name + "(根数)");
    }
    header("垫块数量");
    header("同尺寸数量");

    const ExportDxfParm* parm = context.document.exportOptions.get();
    double totalArea = 0;
    int64_t totalBlocks = 0, totalPanels = 0;
    int row = 2;
    for (const TcPanelGroup& group : groups) {
        subPlate& p = *group.front();
        const int64_t n = int64_t(group.size());
        table.addRowHeight(kRow);
        textCell(table, nameOf(&p), 0, row);
        textCell(table, sizeText(p), 1, row);
        const float area = areaOf(p, parm);
        textCell(table, fixed3(area), 2, row);
        // The row shows one panel, the total counts the whole group: 3.6 in a group of 4 adds
        // 14.4. The unrounded area is summed, so the total may differ in the last decimal from the
        // sum of the printed cells.
        totalArea += double(n) * area;
        const TcTrussSums trusses = tcTrussSums(p);
        if (trusses.count > 0) {
            // The search always succeeds, because `names` was filled from the same first panels.
            const size_t i = size_t(std::find(names.begin(), names.end(), tcTrussName(p)) - names.begin());
            textCell(table, std::to_string(trusses.lengthMillimetres), 3 + 3 * int(i), row);
            textCell(table, fixed3(trusses.weight), 4 + 3 * int(i), row);
            textCell(table, std::to_string(trusses.count), 5 + 3 * int(i), row);
            totals[i].length += n * trusses.lengthMillimetres;
            totals[i].weight += double(n) * trusses.weight;
            totals[i].count += n * trusses.count;
        }
        const int32_t blocks = p.tcPieceCount();
        textCell(table, std::to_string(blocks), 3 + 3 * k, row);
        textCell(table, std::to_string(n), 4 + 3 * k, row);
        totalBlocks += n * blocks;
        totalPanels += n;
        ++row;
    }
    table.addRowHeight(kRow);
    textCell(table, "合计", 0, row);
    textCell(table, fixed3(totalArea), 2, row);
    // A truss type without any bar length keeps its columns but gets no total.
    for (int i = 0; i < k; ++i)
        if (totals[size_t(i)].length != 0) {
            textCell(table, std::to_string(totals[size_t(i)].length), 3 + 3 * i, row);
            textCell(table, fixed3(totals[size_t(i)].weight), 4 + 3 * i, row);
            textCell(table, std::to_string(totals[size_t(i)].count), 5 + 3 * i, row);
        }
    textCell(table, std::to_string(totalBlocks), 3 + 3 * k, row);
    textCell(table, std::to_string(totalPanels), 4 + 3 * k, row);
    table.setPosition(VORN::Vector3(context.shift - 40000.0f, context.sheetOffset.y * 1000.0f, 0));
    writeDxfTable(table, context.document);
}

std::array<std::map<uint64_t, TcPanelGroup>, 3> groupTcPanels(const FloorLayer& floor)
{
    // The panels of the tables, each with the class it is filed under.
    std::map<const subPlate*, int> wanted;
    // Keeps the panels in child order, which the pointer-keyed map cannot do; the groups are
    // filled by walking this list.
    std::vector<subPlate*> order;
    for (const Plate* region : floor.childrenOfType<Plate>()) {
        if (!region->splitIntoPanels || region->effectivePlateSetting()->slabType != 2)
            continue;
        for (subPlate* panel : region->childrenOfType<subPlate>()) {
            wanted[panel] = panel->isNonStandardWidth() ? 0 : hasRectangularOutline(*panel) ? 1 : 2;
            order.push_back(panel);
        }
    }
    // Identical panels as the numbering would group them, in a local store: the panels' own
    // numbers stay as they are.
    ComponentNumbering store;
    // Collects by floor, so it may also bring in panels of regions skipped above. They get a code
    // but never reach a table, since only `order` is walked at the end.
    store.collectComponents({floor.floorId}, kPanelTypeFlag, true);
    const ComponentGroups identical = groupIdenticalComponents(store, kTcComparedFeatures, ~uint64_t(0), 0);
    std::map<const subPlate*, uint64_t> codes;
    for (size_t g = 0; g < identical.size(); ++g) {
        const ComponentRecord& seed = store.records[identical[g].front()];
        // The panel key fills the upper bits and so leads the ordering; the group index in the low
        // 16 bits keeps groups with equal keys apart. Key 5 with group 3 gives 5 * 65536 + 3 =
        // 327683. A missing key counts as 0 and sorts first.
        const uint64_t code = (panelKey(store, seed).value_or(0) << 16) | uint64_t(g);
        for (uint32_t r : identical[g])
            if (const NumberedComponent* c = store.records[r].component)
                if (auto* panel = dynamic_cast<const subPlate*>(c->memberObject()))
                    codes.emplace(panel, code);
    }
    std::array<std::map<uint64_t, TcPanelGroup>, 3> out;
    // Starts far enough below the maximum that one step per panel cannot wrap: for three panels
    // the last code handed out is the maximum minus 1. These codes lie at the top of the range, so
    // such panels come late in code order.
    uint64_t alone = ~uint64_t(0) - order.size();  // panels the numbering does not see stand alone
    for (subPlate* panel : order) {
        auto it = codes.find(panel);
        // The class picks the map first, so identical panels filed under different classes form
        // separate groups. The counter advances only when a panel has no code.
        out[size_t(wanted[panel])][it != codes.end() ? it->second : alone++].push_back(panel);
    }
    return out;
}

void writeTcPanelTables(DXF_IO& document, const FloorLayer& floor, const VORN::Vector2& sheetOffset)
{
    const auto groups = groupTcPanels(floor);
    // Comparing the remainder with 0 rather than 1 also catches negative odd floor ids, whose
    // remainder is -1.
    TcPanelTableContext context{document, sheetOffset, (floor.floorId % 2) != 0 ? -5000.0f : 0.0f};
    static const char* const titles[3] = {"TC非标板表", "TC标准矩形板", "TC标准有缺口板"};
    // The non-standard table comes last although its index is 0. An empty class is skipped before
    // the shift, so it leaves no gap: on an even floor without rectangular panels the notched
    // table itself starts at -40000.
    for (int c : {1, 2, 0}) {
        if (groups[size_t(c)].empty())
            continue;
        writeTcPanelTable(context, titles[c], orderPanelGroupsByWidth(groups[size_t(c)]));
        if (c != 0)
            context.shift -= 10000.0f;
    }
}

void writeTcPanelSheetTable(TcPanelSheetContext& context, const std::string& title,
                            const std::vector<subPlate*>& panels)
{
    xl::Sheet* sheet = context.sheet;
    bool ok = true;
    auto text = [&](int row, int column, const std::string& value, xl::Format* format = nullptr) {
        // A failed write is remembered but does not stop the table; the remaining cells are still
        // attempted and the row counter stays right.
        if (sheet)
            ok &= sheet->writeStr(row, column, value, format);
    };
    // Takes the current row for the title and leaves context.row on the header row.
    const int titleRow = context.row++;
    text(context.row, 0, "板编号");
    text(context.row, 1, "长宽(mm)");
    text(context.row, 2, "面积(平方米)");
    text(context.row, 3, "垫块数量");
    if (sheet) {
        sheet->setCol(0, 0, 15);
        sheet->setCol(1, 3, 25);
    }
    text(titleRow, 0, title, context.titleFormat);
    if (sheet)
        ok &= sheet->setMerge(titleRow, titleRow, 0, 3);
    // Areas and spacer blocks are numbers, areas shown with three decimals; the total row sums
    // the column above it (the count counts the names), its values those of the cells shown.
    auto number = [&](int row, int column, double value, int decimals) {
        if (sheet)
            ok &= sheet->writeNum(row, column, value, decimalFormat(*sheet, nullptr, decimals));
    };
    auto formula = [&](int row, int column, const std::string& expression, double value, int decimals) {
        if (sheet)
            ok &= sheet->writeFormula(row, column, expression, value, decimalFormat(*sheet, nullptr, decimals));
    };
    double area = 0;
    int64_t blocks = 0;
    const int firstRow = context.row + 1;
    for (subPlate* panel : panels) {
        ++context.row;
        // The area is formatted and parsed back, so the stored number is the one displayed and the
        // column sum equals the sum of visible cells. Three areas of 1.2344 total 3.702 here,
        // where unrounded values would give 3.703.
        const std::string shown = fixed3(areaOf(*panel, context.parm));
        double a = 0;
        std::from_chars(shown.data(), shown.data() + shown.size(), a);
        const int32_t b = panel->tcPieceCount();
        text(context.row, 0, nameOf(panel));
        text(context.row, 1, sizeText(*panel));
        number(context.row, 2, a, 3);
        number(context.row, 3, double(b), 0);
        area += a;
        blocks += b;
    }
    const int lastRow = context.row;
    ++context.row;
    const auto column = [&](const char* letter) {
        // Rows count from zero here but from one in cell references. Starting at row 0 with three
        // panels, the data occupies rows 2 to 4, the range reads A3:A5 and the total lands in row
        // 5. At least one panel is needed for the range to run forwards; writeTcPanelSheet skips
        // empty lists.
        return std::string(letter) + std::to_string(firstRow + 1) + ":" + letter + std::to_string(lastRow + 1);
    };
    text(context.row, 0, "合计");
    formula(context.row, 1, "COUNTA(" + column("A") + ")", double(panels.size()), 0);
    // The value passed with the formula is rounded again to remove the binary error left by
    // repeated addition.
    formula(context.row, 2, "SUM(" + column("C") + ")", std::round(area * 1000.0) / 1000.0, 3);
    formula(context.row, 3, "SUM(" + column("D") + ")", double(blocks), 0);
    // Clearing the sheet makes later tables count rows without writing, and lets writeTcPanelSheet
    // detect the failure.
    if (!ok)
        context.sheet = nullptr;
}

bool writeTcPanelSheet(const FloorLayer& floor, xl::Sheet* sheet, xl::Format* titleFormat, const ExportDxfParm& parm)
{
    std::vector<subPlate*> lists[3];
    classifyTcPanels(floor, lists[0], lists[1], lists[2]);
    TcPanelSheetContext context{sheet, titleFormat, &parm, 0};
    static const char* const titles[3] = {"TC非标板表", "TC标准矩形板", "TC标准有缺口板"};
    for (int c : {1, 2, 0}) {
        if (lists[c].empty())
            continue;
        orderPanelsByWidth(lists[c]);
        writeTcPanelSheetTable(context, titles[c], lists[c]);
        // context.row still stands on the total row, so a total in row 5 puts the next title in
        // row 15.
        if (c != 0)
            context.row += 10;
    }
    // A cell that could not be written drops the sheet from the context.
    return context.sheet == sheet;
}

}  // namespace zel
