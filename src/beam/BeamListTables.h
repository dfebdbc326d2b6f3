// The beam statistics table ("梁统计一览表") and the beam material list ("构件配料单导出") as
// DxfTable models for the building overview drawing. Both read beam snapshots only, so they run
// in export workers; writeDxfTable writes the finished tables.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class DXF_IO;
class RebarData;
struct BeamSheetSnapshot;
struct DxfTable;
struct ExportDxfParm;
struct baseExportDataSet;

// Texts with one, three or four decimals as the tables print them: the stored value rounded half
// away from zero, then printed.
std::string formatDecimals(float value, int decimals);

// One group of identical beams: qualified names in member order (repeats allowed), the member
// count and the representative's figures.
struct BeamStatisticsGroup {
    std::vector<std::string> names;
    int32_t count = 0;
    int32_t concreteGrade = -1;
    int32_t lengthMm = 0, widthMm = 0, heightMm = 0;
    float volume = 0;
    float weight = 0;  // kilograms
};

// The member-name cell: names without repeats wrapped at 33 bytes, and the extra row height.
std::pair<std::string, float> beamStatisticsNameCell(const std::vector<std::string>& names);

// One row of a member statistics table ("梁统计一览表", "柱统计一览表", "楼梯统计一览表"):
// serial, names, the kind's own value columns, then count, volume and weight of the group.
struct MemberStatisticsRow {
    std::vector<std::string> names;   // qualified names in member order (repeats allowed)
    std::vector<std::string> values;  // the columns between the names and the count
    int32_t count = 0;
    float volume = 0;  // of one member, cubic metres
    float weight = 0;  // of one member, kilograms
};
struct MemberStatisticsLayout {
    std::string title;                  // with its suffix
    std::vector<std::string> headings;  // every column
    std::vector<float> widths;          // every column
    // Chunks of 30 rows; with this set the last chunk takes up to 31 (31 rows make one table).
    bool lastChunkUpTo31 = false;
};
// Tables of the rows in chunks, serial numbers and totals running across them, the total row
// ("总计" spanning up to the count column) on the last table; nothing for no rows. Volumes
// "%.4f", weights in tonnes "%.3f", totals "%.1f".
void buildMemberStatisticsTables(const std::vector<MemberStatisticsRow>& rows, const MemberStatisticsLayout& layout,
                                 std::vector<std::shared_ptr<DxfTable>>& tables);
// Tables of at most 30 groups each, serial numbers and totals running across them; the total
// row on the last table.
void buildBeamStatisticsTables(const std::vector<BeamStatisticsGroup>& groups,
                               std::vector<std::shared_ptr<DxfTable>>& tables, const std::string& suffix);
// The same from the export's component groups (members in floor-then-number order, the first
// standing for the group). Reads the beams; no change to them.
void buildBeamStatisticsTables(const std::vector<baseExportDataSet>& groups,
                               std::vector<std::shared_ptr<DxfTable>>& tables, const ExportDxfParm* options,
                               const std::string& suffix);

// Draws the sketch of a bar line with its top-left corner at the point (metres), fitted to
// width × height; returns the height the sketch needs (metres).
using BeamSketchDrawer = std::function<float(const VORN::Vector3& topLeft, float width, float height, RebarData* bar,
                                             int32_t lineIndex)>;
// A drawer writing what drawFramedRebarSketch draws into the document, each distinct sketch
// drawn once and placed again (RebarSketchCache).
BeamSketchDrawer documentSketchDrawer(DXF_IO& document);

// Mark order of the material list: prefix bytewise, then number, then suffix.
bool barRecordLessByMarkText(const std::string& a, const std::string& b);
// The "规格" text of a bar: grade symbol and diameter, for grades above 3 the symbol of grade 0
// with the grade's name in brackets on a second line.
std::string beamBarSizeText(int32_t grade, float radius);

// Counters of one material-list call while beams are appended.
struct MaterialListRowContext {
    DxfTable* table = nullptr;
    int32_t serialBase = 1;
    int32_t usedRows = 0;
    int32_t beamStartRow = 0;
    int32_t beamRows = 0;
    void addPartRow(const std::string& code, const std::string& name, const std::string& sizeText,
                    int32_t count, const std::string& remark);
};

// The row writer of every member kind's batching list.
using BatchingRowWriter = MaterialListRowContext;

// Opens a batching-list table of the twelve member columns ("构件配料单导出" + suffix, the
// information row and the headers) at the cursor (metres; x then grows by 20) and appends it.
std::shared_ptr<DxfTable> openMaterialListTable(std::vector<std::shared_ptr<DxfTable>>& tables, VORN::Vector3& cursor,
                                                const std::string& suffix);

// The top-left corner (metres) of a material-list row's sketch cell: the table's corner moved past
// the first ten columns and the rows above, each sum kept in whole millimetres as it grows. The
// first form sums every row above again; kept to check the other against.
VORN::Vector3 materialListSketchCornerFirstForm(const DxfTable& table, int row);
// The same corners for rows asked in rising order, the sums carried from one row to the next
// (the heights of rows above the one asked last must stay as they were; its own may grow).
class MaterialListSketchCorners {
public:
    explicit MaterialListSketchCorners(const DxfTable& table) : table_(table) {}
    VORN::Vector3 at(int row);

private:
    const DxfTable& table_;
    bool haveX_ = false;
    int64_t x_ = 0;
    int foldedRows_ = 0;
    int64_t y_ = 0;
};

// Appends one beam's bar rows (sorted by mark), part rows and name cell.
void appendBeamMaterialListRows(const BeamSheetSnapshot& beam, MaterialListRowContext& context,
                                const BeamSketchDrawer& drawSketch);
// Tables side by side from the cursor (metres; x grows by 20 per table); a table closes once it
// holds 25 data rows or more after a beam.
// With a drawer, the bars of the beams ahead are read before their sketches are drawn, so that
// the drawing does not wait for them one at a time.
void buildBeamMaterialListTables(const std::vector<const BeamSheetSnapshot*>& beams,
                                 std::vector<std::shared_ptr<DxfTable>>& tables, const BeamSketchDrawer& drawSketch,
                                 VORN::Vector3& cursor, const std::string& suffix);
// The same tables without reading ahead: the first form, kept to check the other against.
void buildBeamMaterialListTablesFirstForm(const std::vector<const BeamSheetSnapshot*>& beams,
                                          std::vector<std::shared_ptr<DxfTable>>& tables,
                                          const BeamSketchDrawer& drawSketch, VORN::Vector3& cursor,
                                          const std::string& suffix);

}  // namespace zel
