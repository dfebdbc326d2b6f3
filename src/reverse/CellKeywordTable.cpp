/*
 * Turns the text of a drawing's table cell into a set of class bits by testing it against a fixed
 * word list. The records are independent: several can share a bit, as synonyms do, and one text
 * can collect several bits. Matching is by substring, so a short word also fires inside longer
 * ones. A caller therefore gets overlapping classes and has to decide itself which of them counts.
 */
#include "reverse/CellKeywordTable.h"

namespace zel {

// Order matters only for reading; every matching record adds its bit.
const std::array<CellKeywordRecord, kCellKeywordCount> cellKeywordTable = {{
    {1ull << 6, {"合计"}},
    {1ull << 6, {"总计"}},
    {1ull << 8, {"编号"}},
    {1ull << 9, {"型号"}},
    {1ull << 9, {"类型"}},
    {1ull << 9, {"材质"}},
    {1ull << 16, {"规格"}},
    {1ull << 16, {"牌号"}},
    {1ull << 16, {"名"}},
    {1ull << 2, {"钢筋表"}},
    {1ull << 2, {"配筋表"}},
    {1ull << 2, {"配筋", "表"}},
    {1ull << 2, {"钢筋", "表"}},
    {1ull << 3, {"桁架表"}},
    {1ull << 3, {"桁架钢筋表"}},
    {1ull << 3, {"桁架", "表"}},
    {1ull << 4, {"构件表"}},
    {1ull << 4, {"基础表"}},
    {1ull << 4, {"底板参数表"}},
    {1ull << 4, {"构件数量"}},
    {1ull << 4, {"构件信息表"}},
    {1ull << 5, {"预埋表"}},
    {1ull << 5, {"附件", "表"}},
    {1ull << 10, {"数量"}},
    {1ull << 10, {"个数"}},
    {1ull << 10, {"组数"}},
    {1ull << 10, {"道数"}},
    {1ull << 10, {"件数"}},
    {1ull << 36, {"总数"}},
    {1ull << 36, {"总件数"}},
    {1ull << 36, {"总个数"}},
    {1ull << 11, {"重"}},
    {1ull << 12, {"长"}},
    {1ull << 12, {"板跨"}},
    {1ull << 32, {"宽"}},
    {1ull << 17, {"尺寸"}},
    {1ull << 33, {"厚"}},
    {1ull << 33, {"高"}},
    {1ull << 34, {"叠合厚"}},
    {1ull << 34, {"叠合", "厚"}},
    {1ull << 26, {"总"}},
    {1ull << 13, {"体积"}},
    {1ull << 14, {"面积"}},
    {1ull << 15, {"备注"}},
    {1ull << 18, {"钢筋", "强度"}},
    {1ull << 18, {"钢筋", "等级"}},
    {1ull << 20, {"混凝土", "强度"}},
    {1ull << 20, {"混凝土", "等级"}},
    {1ull << 20, {"砼", "强度"}},
    {1ull << 20, {"砼", "等级"}},
    {1ull << 20, {"杦", "等级"}},
    {1ull << 22, {"线盒"}},
    {1ull << 22, {"盒"}},
    {1ull << 23, {"止水"}},
    {1ull << 25, {"加工尺寸"}},
    {1ull << 25, {"简图"}},
    {1ull << 25, {"图形"}},
    {1ull << 25, {"形状"}},
    {1ull << 35, {"桁架", "加强"}},
    {1ull << 37, {"直径"}},
    {1ull << 38, {"半径"}},
    {1ull << 24, {"桁架"}},
    {1ull << 24, {"韲架"}},
    {1ull << 28, {"层数"}},
    {1ull << 29, {"标高"}},
    {1ull << 30, {"楼层"}},
    {1ull << 31, {"每层"}},
    {1ull << 31, {"/层"}},
}};

// Traced for "桁架钢筋表": "钢筋表" gives bit 2, "桁架钢筋表" bit 3 and "桁架" bit 24, so the result holds all
// three.
uint64_t classifyCellText(std::string_view text, std::span<const CellKeywordRecord> table)
{
    uint64_t bits = 0;
    // No early exit, since a later record may add a different bit. A record whose words are both
    // empty would match every text, so each record needs at least one word.
    for (const CellKeywordRecord& record : table)
        if (record.matches(text))
            bits |= record.classBits;
    return bits;
}

}  // namespace zel
