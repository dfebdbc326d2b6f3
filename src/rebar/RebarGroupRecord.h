// One group of identical bar lines of a member for drawings, tables and lists: the bar class, the
// representative bar and line, the grade, the count and the texts the schedules print. Every
// member kind fills the same record; the member's statistics step owns its list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class RebarData;

struct RebarGroupRecord {
    std::vector<int32_t> list;  // left empty by the column step
    int32_t barClassCode = 0;
    // Shared so that a record never outlives its bar: a regeneration that drops the bar from its
    // group leaves the record's copy of the pointer valid until the record list is rebuilt.
    std::shared_ptr<RebarData> bar;
    int64_t wordA = 0, wordB = 0;
    int32_t gradeIndex = 2;  // index into steelGradeNames
    int32_t lineIndex = 0;
    int64_t wordC = 0;
    int32_t count = 0;
    int32_t valueA = 0, valueB = 0, valueC = 0;
    std::string legendCode;    // UTF-8, "Za1", "1G2", "通气孔"
    std::string displayName;   // UTF-8, "角筋" ...
    std::string scheduleName;  // UTF-8, from rebarScheduleName
};

// The order of bar rows by legend code: the number from the code's first digit on, then the
// number after its last non-digit character, then the text between them as bytes ("1Za2",
// "1Za10", "2Zb1"). A code without digits counts as largest in the first comparison.
inline bool rebarCodeLess(const RebarGroupRecord& a, const RebarGroupRecord& b)
{
    struct Parts {
        bool hasDigits = false;
        unsigned long long lead = 0, trail = 0;
        std::string_view middle;
    };
    const auto split = [](std::string_view code) {
        Parts p;
        const size_t first = code.find_first_of("0123456789");
        if (first == std::string_view::npos) {
            p.middle = code;
            return p;
        }
        p.hasDigits = true;
        size_t i = first;
        for (; i < code.size() && code[i] >= '0' && code[i] <= '9' && p.lead < 100000000000ULL; ++i)
            p.lead = p.lead * 10 + unsigned(code[i] - '0');
        size_t last = code.size();
        while (last > i && code[last - 1] >= '0' && code[last - 1] <= '9')
            --last;
        for (size_t k = last; k < code.size() && p.trail < 100000000000ULL; ++k)
            p.trail = p.trail * 10 + unsigned(code[k] - '0');
        p.middle = code.substr(i, last - i);
        return p;
    };
    const Parts x = split(a.legendCode), y = split(b.legendCode);
    if (x.hasDigits != y.hasDigits)
        return x.hasDigits;
    if (x.lead != y.lead)
        return x.lead < y.lead;
    if (x.trail != y.trail)
        return x.trail < y.trail;
    return x.middle < y.middle;
}

}  // namespace zel
