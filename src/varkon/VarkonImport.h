// The component-list imports of the Varkon module: workbooks listing components, their bars and
// their embedded parts, read into a floor's reverse-modelling processor in two forms. The first
// form joins sheets into the processor's imported results; the second joins them in an import
// table with unique-code checks, or reads the detailed export's combined layout. An import reads
// into a processor of its own and hands the result over only when it succeeds, so a cancelled,
// refused or failed import leaves the processor as it was. Application thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace xl {
class Book;
class Sheet;
}  // namespace xl

namespace zel {

class ComponentKindChoice;
class ParmTabSearchProssor;
class TabPhaseResoult;

// ---- first form ----------------------------------------------------------------------------
// The kind of a first-form sheet: 1 component, 2 rebar, 4 embedded-part sheet, 0 unknown.
int32_t firstFormSheetKind(const xl::Sheet& sheet);
// Asks for workbooks and reads the first sheet of each by its kind. True when any was read.
bool importExcelComponentLists(ParmTabSearchProssor& processor, const ComponentKindChoice& layerSetting);

// ---- second form ---------------------------------------------------------------------------
// One component candidate of an import: its record, its unique code (codes[0]) and which sheet
// kinds (0 base information, 1 rebars, 2 embedded parts) described it.
struct ImportEntry {
    std::shared_ptr<TabPhaseResoult> record;
    std::array<std::string, 3> codes;
    std::array<int32_t, 3> seenSheets{};
    const std::string& uniqueCode() const { return codes[0]; }
};
// Key number|floor to the candidates of that key, in the order added.
struct ComponentImportTable {
    std::map<std::string, std::vector<ImportEntry>> entries;
};
void addImportEntry(ComponentImportTable& table, const std::string& key,
                    const std::shared_ptr<TabPhaseResoult>& record, int32_t sheetKind, const std::string& code);
// 1 accepted, -1 sheet kind above 2, -2 refused by the unique-code rules (an error box was shown;
// the table is unchanged).
int32_t commitImportedComponent(ComponentImportTable& table, const std::string& key,
                                const std::shared_ptr<TabPhaseResoult>& record, int32_t sheetKind,
                                const std::string& code);

// A cell as a number: a number text's leading number, a number cell's value, otherwise -1.
double readCellNumber(const xl::Sheet& sheet, int row, int col);
double readCellNumberText(const std::string& cleanedText);

// 1 read, -2 a component was refused (reading stopped there).
int32_t readBaseInfoSheet(const xl::Sheet& sheet, ComponentImportTable& table);
int32_t readEmbeddedPartSheet(const xl::Sheet& sheet, ComponentImportTable& table);
int32_t readRebarSheet(ComponentImportTable& table, ParmTabSearchProssor& processor, const xl::Book& book,
                       const xl::Sheet& sheet, int32_t kindIndex);
// The detailed export's layout straight into the processor's sheets, each of that kind.
bool readCombinedSheet(const xl::Sheet& sheet, const xl::Book& book, ParmTabSearchProssor& processor,
                       int32_t kindIndex);

// The kind of a second-form sheet: 1 base information, 2 rebars, 4 embedded parts, 7 combined;
// anything else is not read. With reuseColumnTexts, the words of a text are taken again for a
// later text of its column with the same bytes while it is among the column's last few; without,
// every text is searched anew (the same kind, kept to check the reuse against).
int32_t secondFormSheetKind(const xl::Sheet& sheet, bool reuseColumnTexts = true);
// Asks for workbooks and reads them. True when any gave a result and nothing was refused.
bool importComponentWorkbooks(ParmTabSearchProssor& processor, const ComponentKindChoice& layerSetting);

// The truss type (0..15) a truss name text ("A80", "B90", …) gives by its height and series.
int32_t trussTypeCodeOf(const std::string& spec);

}  // namespace zel
