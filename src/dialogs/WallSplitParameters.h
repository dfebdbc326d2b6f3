// The nine lengths of the wall split panel (metres) and the rule for a typed value: each field's
// range, and combinations that contradict each other (a joint no shorter than the longest piece,
// a shortest piece above the longest) refused as well.
#pragma once

#include <array>
#include <string_view>

namespace zel {

struct WallSplitParameters {
    float endpointLengthD1 = 0.2f;     // setback at a corner end of a line mainly along plan x
    float endpointLengthD3 = 0.2f;     // setback at a corner end of a line mainly along plan y
    float endpointLengthDE = 0.3f;     // setback at a free end
    float middlepointLengthM1 = 0.2f;  // joint before an abutting wall on the through line
    float middlepointLengthM2 = 0.2f;  // joint after an abutting wall on the through line
    float middlepointLengthM3 = 0.2f;  // setback of the abutting line's end
    float maxWallLength = 5.0f;        // longest prefabricated piece
    float minWallLength = 0.5f;        // shortest prefabricated piece and shortest usable line
    float linkPointLength = 0.4f;      // joint between the pieces of a divided long piece

    static constexpr int kCount = 9;
    // The number boxes in field order.
    static constexpr std::array<std::string_view, kCount> kBoxes = {
        "mEndpointLength_D1",    "mEndpointLength_D3",    "mEndpointLength_DE",
        "mMiddlepointLength_M1", "mMiddlepointLength_M2", "mMiddlepointLength_M3",
        "mMaxWallLength_LMax",   "mMinWallLength_LMin",   "mLinkPointLength_C"};
    // The longest piece a factory table takes.
    static constexpr float kMaxWallLengthLimit = 15.0f;

    float& field(int index);
    float field(int index) const;
    // The field index of a box name; -1 for another name.
    static int indexOfBox(std::string_view box);

    // Stores the value in the field when it lies in the field's range, differs from the stored
    // value by 0.0001 or more and leaves the joint shorter than the longest piece and the
    // shortest piece no longer than the longest; otherwise false and nothing changes.
    // Example: maxWallLength 0.4 with the default joint 0.4 is refused.
    bool set(int index, float value);
};

}  // namespace zel
