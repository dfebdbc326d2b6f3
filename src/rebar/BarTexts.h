// Texts and identities of bars for drawings and lists: the hook description of a bar and the
// identity of one bar line (its hash for keys, its exact values for deciding equality).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class RebarData;

// "无弯钩", "左侧弯钩(l)", "右侧弯钩(l)" (l in whole mm) or both joined by a line break; an end has a hook unless
// its type has bit 0x100 or 0x200 or its low byte is 1. Hook length: hookLength, or 10 x radius
// when 0, rounded to 2 decimals and printed with "%f".
std::wstring hookDescription(const RebarData& bar);

// The first and second name strings of a bar's shape, for editing tables.
std::string& barShapeFirstName(RebarData& bar);
std::string& barShapeSecondName(RebarData& bar);

// Name of a steel grade index ("HPB300", "HRB335", "HRB400", "HRB500", ...); empty beyond the list.
std::string steelGradeName(int32_t gradeIndex);

// Exact values that make two bar lines identical for counting: radius and segment lengths in
// whole millimetres, grade and flag. Segments are kept in the direction that reads smaller, so a
// line and its reverse have equal identities.
struct BarLineIdentity {
    int32_t radiusMm = 0;
    std::string grade;
    bool flag = false;
    std::vector<int32_t> segmentsMm;

    bool operator==(const BarLineIdentity&) const = default;
};
struct BarLineIdentityHash {
    size_t operator()(const BarLineIdentity& id) const;
};

// Identity of line lineIndex of the bar's shape; segment lengths through the line's tessellation.
// An index past the lines gives an identity without segments.
BarLineIdentity barLineIdentity(const RebarData& bar, int32_t gradeIndex, int32_t lineIndex, bool flag);

// 32-bit key of one line (MurmurHash3 x86 32-bit, seed 982448743, folded over radius, grade name,
// the segment lengths read both ways, and "TRUE"/"FALSE" for the flag). Equal lines give equal
// keys; equal keys alone do not prove equal lines. The byte hash can be replaced for tests.
uint32_t lineIdentityHash(const RebarData& bar, int32_t gradeIndex, int32_t lineIndex, bool flag);
uint32_t lineIdentityHash(const RebarData& bar, int32_t gradeIndex, int32_t lineIndex, bool flag,
                          const std::function<uint32_t(std::string_view)>& byteHash);

}  // namespace zel
