// Texts read out of sheet tables and bar sketches: size texts, concrete grades, bar descriptions,
// cell numbers and sketch labels. Any bytes parse without crashing, reading outside the text or
// undefined arithmetic, and what they give stays in range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "reverse/SheetTableRows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    zel::PlateInfo plate;
    zel::parseDimensionText(plate, text, size % 2 == 0);
    for (float v : {plate.length, plate.width, plate.thickness, plate.castThickness})
        if (!std::isfinite(v) || v < 0)
            abort();
    if (zel::parseConcreteGrade(plate, text) != (plate.concreteGrade != 9) || plate.concreteGrade < 0 ||
        plate.concreteGrade > 9)
        abort();
    zel::rebarInfo row;
    row.setSpecText(text);
    if (row.grade < 0 || row.grade > 4 || !std::isfinite(row.radius) || !std::isfinite(row.radius2))
        abort();
    if (const auto n = zel::readCellNumber(text); n && !std::isfinite(*n))
        abort();
    (void)zel::readCellInteger(text);
    if (const auto v = zel::readSketchLabel(text); v && *v == 0)
        abort();
    std::string stripped = text;
    zel::stripNumberSeparators(stripped);
    if (stripped.size() > text.size())
        abort();
    return 0;
}
