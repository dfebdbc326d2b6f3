// The tables of a column's detail sheet as table models: the parameter and floor-count table,
// the bar schedule with a sketch per bar group and the embedded-part table with the part
// inventory behind it (shared with the batching list and the embedded-part lists).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vorn/core/Vector3.h"

class DRW_Entity;

namespace zel {

class BaseObject;
class Column2;
class DXF_IO;
class RebarBatch;
class RebarData;
struct DxfTable;

// Height of a row holding a names text of n lines: 180 for one line, else (0.5 n + 1) x 180.
float columnNameRowHeight(int lines);
// Storeys first .. first + count - 1 without storey 0, "4" or "4-6"; with a negative end the
// range is written with "~" ("-1~2", "-3~-1") so that a minus sign never reads as the dash.
std::string storeyRangeText(int32_t first, int32_t count);
// Elevations "%.3f" of the first storey top and of the last, joined the same way.
std::string elevationRangeText(float top, float storeyHeight, int32_t count);
// The count block of a member sheet's parameter table from row 3 on: a blank row, the caption
// "构件数量统计表", the headings (the first one names the member, "柱编号" or "墙编号") and one row
// per run of consecutive members on one floor: names wrapped to nameWidth, storeys, storey count,
// count, elevations. namesOf(first, end) gives the names of members [first, end). Members without
// a floor layer get empty floor cells; returns how many there are.
int addMemberCountRows(DxfTable& table, const std::vector<BaseObject*>& members, const char* memberHeading,
                       float nameWidth, const std::function<std::vector<std::string>(int, int)>& namesOf);

// Table A: parameters of the column and one row per run of same-number columns on one floor.
// Columns without a floor layer get empty floor cells; missingFloors counts them.
DxfTable buildColumnParameterTable(Column2& column, int* missingFloors = nullptr);

// Draws the sketch of a bar line with its top-left corner at the point (metres), fitted to
// width x height; returns the height the sketch needs (metres).
using ColumnSketchDrawer = std::function<float(const VORN::Vector3& topLeft, float width, float height,
                                               RebarData* bar, int32_t lineIndex)>;
// Table B: the bar schedule from the column's records (vent holes left out). Without data rows
// it has no total cell. With a document and a character height above 0 the columns are widened
// to their texts at that height and the sketches' labels drawn as high (drawEnlargedSketch).
DxfTable buildColumnBarScheduleTable(const Column2& column, const ColumnSketchDrawer& drawSketch,
                                     DXF_IO* document = nullptr, float charHeight = 0.0f);

// The embedded parts of a column, one entry per row, in the order the tables list them.
enum class ColumnPartKind { LiftingPart, SupportPart, DemouldSupportPart, FormworkPart, AnchorHead, GroutSleeve,
                            Coupler, VentHole, CableBox };
struct ColumnPartRow {
    ColumnPartKind kind = ColumnPartKind::LiftingPart;
    int32_t diameterMm = 0;  // anchor heads, sleeves, couplers and vent holes
    std::string number;
    std::string name;
    int32_t count = 0;
    std::string specText;
    std::string remark;
    // The legend symbol: 0 lifting ring, 1..3 support parts (kind index + 1), 4 sleeve or coupler,
    // -1 none.
    int32_t legend = -1;
};
std::vector<ColumnPartRow> collectColumnPartRows(const Column2& column);

// The six parallel lists of the embedded-part table while it is filled; legends are inserts
// written into the open block at their cell-relative positions.
struct ColumnPartRowLists {
    std::vector<std::string> numbers, names, counts, specTexts, remarks;
    std::vector<DRW_Entity*> legends;
    DXF_IO* document = nullptr;
    float legendSize = 180.0f;
    void addRow(const ColumnPartRow& row);
    // The row of one support-part batch (kind index 0, 1 or 2); nothing for a batch without bars.
    void addSupportPartRow(const RebarBatch* batch, const std::string& number, const std::string& name,
                           int32_t kindIndex);
};

// Size text of a support-part batch's first bar: "螺纹套筒 " for demoulding supports, then
// "直径", the diameter, "，埋深" and the length of all its lines, in millimetres.
std::string supportPartSpecText(const RebarData& bar, const std::string& name);
// "86X86，高度100，接Φ4X20锁母" from a cable-box record's seven integers.
std::string cableBoxSpecText(const std::string& boxName);

// Table C: the embedded-part table; legend inserts go into the calling thread's open block.
DxfTable buildColumnPartTable(const Column2& column, DXF_IO& document);

}  // namespace zel
