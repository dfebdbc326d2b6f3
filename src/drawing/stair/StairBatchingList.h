// The stair batching list of the building's overview drawing ("构件配料单导出"): one block of
// rows per flight with its scheduled bars and embedded parts, the bar sketches drawn into the
// document at their cells.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class DXF_IO;
class subStairStair;
struct DxfTable;

// MTEXT cell text: backslashes and braces escaped so that a name prints as it is.
std::string escapeTableCellText(const std::string& text);

// Tables side by side from the position (metres; x grows by 20 per table made). A table closes
// after the flight with which its data rows pass 24. Each flight's schedule must have been
// prepared (prepareDrawingData); the flights are only read. Nothing for no flights.
void makeStairBatchingTables(std::vector<subStairStair*> flights, std::vector<std::shared_ptr<DxfTable>>& tables,
                             DXF_IO& document, VORN::Vector3& position, const std::string& suffix);

// One flight's rows: its bar rows in number order (sketches drawn into the document from private
// copies of the bars; none without a document), then its embedded parts, then the name cell over
// them (left out for a flight without rows). rowsUsed and flightFirstRow grow by the rows added.
void addStairBatchingRows(subStairStair& flight, DxfTable& table, DXF_IO* document, int32_t serialStart,
                          int32_t& rowsUsed, int32_t& flightFirstRow);

}  // namespace zel
