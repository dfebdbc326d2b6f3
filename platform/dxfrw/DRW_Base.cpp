// Small operations of the basic records, the header and the line type.
#include "DRW_Base.h"

#include <cmath>

#include "DRW_Header.h"
#include "DRW_Objects.h"

// Normalises vectors, converts line weights to and from their group-370 numbers, reads typed
// header variables and totals a line type's pattern. Both weight conversions share one table
// indexed by the enumerator's value. The header getters report a miss through their result instead
// of a default.
void DRW_Coord::unitize() {
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len > 0.0) {
        x /= len;
        y /= len;
        z /= len;
    }
}

namespace DRW_LW_Conv {

namespace {
// Must stay ascending and in enumerator order: the position is the weight's value, so entry 7 (25)
// is width07.
const int kWidths[24] = {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50,
                         53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
}

int lineWidth2dxfInt(lineWidth lw) {
    const int i = static_cast<int>(lw);
    if (i >= 0 && i < 24)
        return kWidths[i];
    if (lw == widthByLayer)
        return -1;
    if (lw == widthByBlock)
        return -2;
    return -3;
}

lineWidth dxfInt2lineWidth(int i) {
    if (i == -1)
        return widthByLayer;
    if (i == -2)
        return widthByBlock;
    // 211 is the last table entry, so 212 already gives the default instead of width23.
    if (i < 0 || i > 211)
        return widthDefault;
    int best = 0;
    // No early exit: the last match is the largest width not above i, so 52 gives entry 11 (50).
    for (int k = 0; k < 24; ++k)
        if (kWidths[k] <= i)
            best = k;
    return static_cast<lineWidth>(best);
}

}  // namespace DRW_LW_Conv

// Types are not converted: a variable stored as INTEGER returns false here and leaves *value
// untouched.
bool DRW_Header::getDouble(const std::string& key, double* value) const {
    auto it = vars.find(key);
    if (it == vars.end() || it->second.type != DRW_Variant::DOUBLE)
        return false;
    *value = it->second.ddata;
    return true;
}

bool DRW_Header::getInt(const std::string& key, int* value) const {
    auto it = vars.find(key);
    if (it == vars.end() || it->second.type != DRW_Variant::INTEGER)
        return false;
    *value = it->second.idata;
    return true;
}

bool DRW_Header::getStr(const std::string& key, std::string* value) const {
    auto it = vars.find(key);
    if (it == vars.end() || it->second.type != DRW_Variant::STRING)
        return false;
    *value = it->second.sdata;
    return true;
}

bool DRW_Header::getCoord(const std::string& key, DRW_Coord* value) const {
    auto it = vars.find(key);
    if (it == vars.end() || it->second.type != DRW_Variant::COORD)
        return false;
    *value = it->second.vdata;
    return true;
}

// Signs are dropped in the sum: a path of 0.5, -0.25 gives size 2 and length 0.75.
void DRW_LType::update() {
    size = static_cast<int>(path.size());
    length = 0.0;
    for (double d : path)
        length += std::fabs(d);
}
