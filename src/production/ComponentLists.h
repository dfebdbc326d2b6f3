// The component list: the one sheet "计算书" of the component-list book. One row per precast
// member of a kind on the chosen floors (member number, type, building, floor, quantity, volume,
// weight, three sizes, concrete grade, totals), then the components the floors' reverse models
// read from existing drawings. The slab list adds the panels' openings, their volume and the
// counts of cable boxes and water stops by type name.
#pragma once

#include <string>
#include <utility>

namespace xl {
class Format;
class Sheet;
}  // namespace xl

namespace zel {

class SingleLine;
struct ExportDxfParm;
class TabPhaseResoult;

void writeSlabPanelComponentList(const ExportDxfParm& parm, xl::Sheet* sheet, xl::Format* centreFormat);
void writeBeamComponentList(const ExportDxfParm& parm, xl::Sheet* sheet, xl::Format* centreFormat);
void writeColumnComponentList(const ExportDxfParm& parm, xl::Sheet* sheet, xl::Format* centreFormat);
void writeWallComponentList(const ExportDxfParm& parm, xl::Sheet* sheet, xl::Format* centreFormat);
void writeStairComponentList(const ExportDxfParm& parm, xl::Sheet* sheet, xl::Format* centreFormat);

// The rows of the record's main entry (at row) and of its further entries below; row ends on the
// last row written.
void writeRevModelComponentRows(const TabPhaseResoult& record, xl::Sheet& sheet, int& row, const std::string& kind,
                                xl::Format* centreFormat);

// The extents of the line's vertices along X and Z in whole millimetres, the larger first (X first
// when equal); arcs are not followed.
std::pair<int, int> lineExtentsMillimetres(const SingleLine& line);

// The concrete grade text of slab panels and reverse models: "C20" ... "C55", ">=60" (8),
// "未设置" (9); the empty text for any other index.
std::string concreteGradeLabel(int index);

}  // namespace zel
