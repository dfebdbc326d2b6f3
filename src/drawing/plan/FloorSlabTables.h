// The slab tables of a floor: the composite-slab bottom-plate table and the three TC panel tables
// ("TC标准矩形板", "TC标准有缺口板", "TC非标板表") beside the floor plan in DXF, and the TC panel
// tables of a workbook sheet. Only read the model: identical TC panels are grouped locally, the
// panels' numbers are left as they are.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vorn/core/Vector2.h"

namespace xl {
class Format;
class Sheet;
}  // namespace xl

namespace zel {

class BaseObject;
class DXF_IO;
struct ExportDxfParm;
class FloorLayer;
class subPlate;

using TcPanelGroup = std::vector<subPlate*>;

// Thickness and topping in whole millimetres joined by "+": 0.06 and 0.07 give "60+70". A value
// stored as a float is taken at its shortest decimal form, then truncated toward zero.
std::string panelThicknessText(float thickness, float topping);
// "线盒:<n> " when the panel has cable boxes, then "止水节:<n> " when it has water stops.
std::string bottomPlateRemark(const subPlate& panel);

// The table "叠合板预制底板表" of every panel of the floor, at (-30000, sheet y) millimetres.
void writeBottomPlateTable(DXF_IO& document, const FloorLayer& floor, const VORN::Vector2& sheetOffset);

// True when the first line of the panel's outline has four vertices whose opposite sides are
// equal within 0.001 m.
bool hasRectangularOutline(const subPlate& panel);
// Every panel of every slab region of the floor into the list of its class, in child order.
void classifyTcPanels(const FloorLayer& floor, std::vector<subPlate*>& nonStandard,
                      std::vector<subPlate*>& rectangular, std::vector<subPlate*>& notched);

// Natural order of the first panels' names (of the panels' names); ties go to the later group
// (the higher address).
bool panelGroupNameLess(const TcPanelGroup& a, size_t aIndex, const TcPanelGroup& b, size_t bIndex);
bool panelNameLess(const subPlate* a, const subPlate* b);
// The groups in ascending code, gathered into width classes (exact whole millimetres of the first
// panel), the widest class first, each class in panelGroupNameLess order.
std::vector<TcPanelGroup> orderPanelGroupsByWidth(const std::map<uint64_t, TcPanelGroup>& groups);
// The same order for single panels, in place.
void orderPanelsByWidth(std::vector<subPlate*>& panels);

// The truss type designation of a panel: the settings' name, else the standard type name.
std::string tcTrussName(const subPlate& panel);

// The live truss bars of a panel: their summed length (each rounded to whole millimetres), weight
// (kg) and count.
struct TcTrussSums {
    int64_t lengthMillimetres = 0;
    float weight = 0;
    int64_t count = 0;
};
TcTrussSums tcTrussSums(const subPlate& panel);

// Where a TC panel table goes: the document, the sheet offset (metres) and the running shift
// (drawing units) from one table to the next.
struct TcPanelTableContext {
    DXF_IO& document;
    VORN::Vector2 sheetOffset;
    float shift = 0.0f;
};
// One TC panel table: a row per group (its first panel and the group size) with size, area, truss
// bar totals per truss type, spacer blocks and the count; a total row over every panel.
void writeTcPanelTable(TcPanelTableContext& context, const std::string& title, const std::vector<TcPanelGroup>& groups);
// The floor's identical TC panels of detailed slab-type-2 regions, grouped by class without
// touching their numbers: index 0 non-standard, 1 rectangular, 2 notched.
std::array<std::map<uint64_t, TcPanelGroup>, 3> groupTcPanels(const FloorLayer& floor);
// The TC tables of the floor: rectangular, notched, non-standard, from x -40000 (-45000 for an
// odd floor id), 10000 apart.
void writeTcPanelTables(DXF_IO& document, const FloorLayer& floor, const VORN::Vector2& sheetOffset);

// The running place of the workbook tables.
struct TcPanelSheetContext {
    xl::Sheet* sheet = nullptr;  // none: rows are counted, nothing is written
    xl::Format* titleFormat = nullptr;
    const ExportDxfParm* parm = nullptr;
    int row = 0;
};
void writeTcPanelSheetTable(TcPanelSheetContext& context, const std::string& title,
                            const std::vector<subPlate*>& panels);
// The floor's three TC tables in the sheet from row 0, nine empty rows apart. False when a cell
// could not be written.
bool writeTcPanelSheet(const FloorLayer& floor, xl::Sheet* sheet, xl::Format* titleFormat, const ExportDxfParm& parm);

}  // namespace zel
