// One group of identical bar lines of a member for drawings, tables and lists: the bar class, the
// representative bar and line, the grade, the count and the texts the schedules print. Every
// member kind fills the same record; the member's statistics step owns its list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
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

}  // namespace zel
