// The prefabricated wall tables of the building's overview drawing: the statistics table
// ("墙统计一览表") and the batching list ("构件配料单导出", one block of rows per wall with bar
// sketches drawn into the document). Both only read the walls (a cable-box name missing from the
// library is added to it with default values); the walls' statistics step
// (Wall_prefab3D::collectRebarStatistics) must have run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class AnchorPlate;
class DXF_IO;
class RebarBatch;
class RebarSketchCache;
class Wall_prefab3D;
struct DxfTable;
struct MaterialListRowContext;
struct RebarGroupRecord;
struct baseExportDataSet;

// One row per group of identical walls (the first member stands for it), 30 groups a table (a
// last remainder of up to 31 in one), numbers and totals running across tables, "总计" on the
// last. Nothing for no groups.
void makeWallStatisticsTables(const std::vector<baseExportDataSet>& groups,
                              std::vector<std::shared_ptr<DxfTable>>& tables, const std::string& suffix);

// Tables side by side from the position (metres; x grows by 20 per table); a table closes after
// the wall with which its data rows pass 24. Each wall's rows are built under its mutex. The
// list is released at the end. Nothing for no walls.
void makeWallBatchingListTables(std::vector<Wall_prefab3D*> walls, std::vector<std::shared_ptr<DxfTable>>& tables,
                                DXF_IO& document, VORN::Vector3& position, const std::string& suffix);

// One wall's rows: bar positions, lifting items, through-holes, demoulding supports, opening
// reinforcement, grout sleeves, cable boxes and built-in items, the total row and the name cell
// over them. rowsInTable and wallStartRow grow by the rows added. The caller holds the wall's mutex.
// Bar sketches come from sketches when given (a sketch drawn once is placed again, the same
// entities); without, each is drawn afresh.
void addWallBatchingRows(Wall_prefab3D& wall, DxfTable& table, DXF_IO& document, int32_t& rowsInTable,
                         int32_t rowBase, int32_t& wallStartRow, RebarSketchCache* sketches = nullptr);

// The order of bar positions by number text: the digit run at the first digit, then the digit run
// after the last non-digit character (none after every value), then the text between them, byte
// by byte. Digit runs compare as numbers of any length; texts without a digit come after all
// others, by their whole text. A strict weak order.
bool compareRebarNumbers(const std::string& a, const std::string& b);
bool compareRebarNumbers(const RebarGroupRecord& a, const RebarGroupRecord& b);

// A part row ("个") of the items of the group when it holds at least one live item.
void addEmbeddedBatchRow(MaterialListRowContext& context, RebarBatch* group, const std::string& name,
                         const std::string& code, const std::string& remark);

// "外径:" + outer diameter + "mm,总高度" + height + "mm" of a grout sleeve, whole millimetres.
std::string sleeveRemarkText(const AnchorPlate& plate);

}  // namespace zel
