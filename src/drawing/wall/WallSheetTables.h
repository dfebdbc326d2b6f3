// The wall sheet's product tables: parameters and floor counts (one table model), and the
// embedded-part table filled row by row through EmbeddedPartRowWriter.
#pragma once

#include <cstdint>
#include <string>

class DRW_Entity;

namespace zel {

class DXF_IO;
class RebarBatch;
class Wall_prefab3D;
struct DxfTable;

// Rows of the embedded-part table while it is filled: the table, the data-row height, the next
// row and the document the legend inserts go into (the calling thread's open block).
struct EmbeddedPartRowWriter {
    DxfTable* table = nullptr;
    float rowHeight = 180.0f;
    int32_t row = 2;
    DXF_IO* document = nullptr;

    // A row for the batch when it holds a bar: name, code, legend (the block inserted at (row
    // height, row height / 2) with scale row height / 5 on layer "0"; none for an empty block
    // name), count of bars and remark. Nothing for a missing or empty batch.
    void addBatchRow(const RebarBatch* batch, const std::string& name, const std::string& code,
                     const std::string& remark, const std::string& blockName);
    // One row of five cells; legend may be null (an empty text cell then).
    void addRow(const std::string& name, const std::string& code, DRW_Entity* legend, int32_t count,
                const std::string& remark);
};

// How much larger than their 60-unit texts at the sheet's scale / 40 the wall sheet's tables are
// drawn: 1.875 mm on paper.
inline constexpr float kWallTableEnlargement = 1.25f;
// The lowest character height of a wall table text (units of its table) before it takes a
// second line.
inline constexpr float kWallTableTextMinimum = 58.0f;

// Table A of a wall: parameters, then one count row per run of same-number walls on one floor.
// Walls without a floor layer get empty floor cells; missingFloors counts them.
DxfTable buildWallParameterTable(const Wall_prefab3D& wall, int* missingFloors);
// Table B, the embedded parts, with its legend inserts written into the document's open block.
DxfTable buildWallPartTable(const Wall_prefab3D& wall, DXF_IO& document);

}  // namespace zel
