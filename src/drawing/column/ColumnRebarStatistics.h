// Steps of Column2::collectRebarStatistics that other column lists reuse: widening the bar
// bounds by one bar group, and the group records of one bar class.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel {

class Column2;
class RebarBatch;
class RebarData;

// The column's display name of a bar class ("角筋", "B面钢筋" ...); empty for other classes.
std::string columnBarDisplayName(int32_t barClassCode);

// Widens column.barBounds by the drawing lines of the group's bars (hoops and empty bars left
// out); a null group does nothing.
void mergeRebarBatchBounds(Column2& column, const RebarBatch* group);

// Groups the bars of one class into identical lines, writes each bar's line group numbers and
// appends one record per group to column.rebarGroupRecords (grades: hoops 53 and 54 take
// hoopGrade, rings 55 ringGrade, every other class mainGrade).
void appendRebarGroupRecords(Column2& column, int32_t mainGrade, int32_t hoopGrade, int32_t ringGrade,
                             const std::vector<std::shared_ptr<RebarData>>& bars);

}  // namespace zel
