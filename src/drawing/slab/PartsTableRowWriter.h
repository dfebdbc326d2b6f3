// The rows of a slab panel's embedded parts table "预埋配件明细表": cable boxes and water stops by
// catalogue record, and the lifting rings. Each row is 125 units high and moves the cursor down
// by 0.125.
#pragma once

#include <memory>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class CableBoxProperty2;
class DXF_IO;
class WaterStopProperty2;
class subPlate;
struct DxfTable;

class PartsTableRowWriter {
public:
    PartsTableRowWriter(const subPlate& panel, DXF_IO& document, VORN::Vector3& cursor, DxfTable& table, int& row,
                        std::vector<float>& heights);

    void writeCableBoxRow(const std::vector<std::shared_ptr<CableBoxProperty2>>& group);
    void writeWaterStopRow(const std::vector<std::shared_ptr<WaterStopProperty2>>& group);
    void writeLiftingRingRow();

private:
    void cell(const std::string& text, int column);
    void nextRow();

    const subPlate& panel_;
    DXF_IO& document_;
    VORN::Vector3& cursor_;
    DxfTable& table_;
    int& row_;
    std::vector<float>& heights_;
};

}  // namespace zel
