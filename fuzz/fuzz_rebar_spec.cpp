// Bar descriptions as they come from imported drawings and GFC files: any bytes parse without
// crashing or reading outside the text, and the grade is always a known code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/RebarGrades.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    static const zel::RebarGradeAliases aliases = {
        {1, {VORN::UTFString(u"二级"), VORN::UTFString(u"B")}}, {3, {VORN::UTFString(u"Ⅳ")}}};
    zel::BarSpec spec = zel::parseRebarSpecText(text, flags & 1, (flags & 2) ? &aliases : nullptr);
    if (spec.grade < 0 || spec.grade > 4)
        abort();
    return 0;
}
