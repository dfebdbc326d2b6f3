// The tables of a slab panel detail sheet (subPlate::drawSheetTables stacks them): parameters,
// bars, trusses, embedded parts, component counts, the hole legend and the closing note. Every
// table is 3175 drawing units wide, its origin the cursor x 1000 when it starts; the cursor (sheet
// metres) moves below each table drawn.
#pragma once

#include <string>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class DXF_IO;
class subPlate;
struct SlabSheetData;

// The names of a run of the sheet's panels: "详见表 " + drawing number + "底板编号" in one line for
// ten or more with the separate table asked for, else the names wrapped to the width.
struct SlabNamesText {
    std::string text;
    int lines = 1;
};
SlabNamesText slabGroupNamesText(const std::vector<BaseObject*>& group, size_t first, size_t end,
                                 const std::string& drawingNumber, bool extraTableBeyond9, float width = 1175.0f,
                                 float charWidth = 60.0f);

// The height of a table's heading row of the given cells and column widths: 125, or more where a
// heading takes several lines at the sheet's smallest table text, so that its lines print clear
// of the row's borders.
float slabHeadingRowHeight(const std::vector<std::string>& headings, const std::vector<float>& widths,
                           const SlabSheetData& sheet);

// The piece sizes of a TC panel, e.g. "1200mm+1200mm+600mm".
std::string slabPieceSizesText(const subPlate& panel);

void drawSlabParameterTable(subPlate& panel, DXF_IO& document, VORN::Vector3& cursor, const std::string& drawingNumber,
                            const SlabSheetData& sheet);
void drawSlabBarTable(const subPlate& panel, DXF_IO& document, VORN::Vector3& cursor, const SlabSheetData& sheet);
void drawSlabTrussTable(const subPlate& panel, DXF_IO& document, VORN::Vector3& cursor, const SlabSheetData& sheet);
// Nothing (and no gap) when the panel has no cable box, water stop or lifting-ring row.
void drawSlabPartsTable(const subPlate& panel, DXF_IO& document, VORN::Vector3& cursor, const SlabSheetData& sheet);
void drawSlabCountTable(const subPlate& panel, DXF_IO& document, VORN::Vector3& cursor,
                        const std::string& drawingNumber, const SlabSheetData& sheet);
// Nothing when the panel has no opening of more than three vertices.
void drawSlabHoleLegend(const subPlate& panel, DXF_IO& document, VORN::Vector3& cursor, const SlabSheetData& sheet);
void drawSlabSheetNote(const subPlate& panel, DXF_IO& document, VORN::Vector3& cursor, const SlabSheetData& sheet);

// The remark of the lifting-ring row: "H:" .. " R:" .. " D:" .. " B:" .. [" , " second width].
std::string liftingRingRemark(const class RingRebarProperty& record);
// x scaled by k and truncated toward zero, x read as the decimal it was written as (0.21 x 1000
// is 210, not 209).
long truncScaledDecimal(float x, double k);

}  // namespace zel
