// Settings record of a lifting ring or lifting anchor (library kind 5): a shape type, an anchor
// size and ten lengths in metres, with bounded setters through which old archives feed it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/propertyBase.h"

namespace zel {

class RingRebarProperty : public propertyBase {
public:
    explicit RingRebarProperty(std::string name = {});

    // Type word; from version 355 the anchor size; then the ten parameters.
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;
    std::shared_ptr<propertyBase> clone() const override { return std::make_shared<RingRebarProperty>(*this); }

    // Each stores the value and returns true only when it lies in the parameter's range and
    // differs from the present value by more than 0.0001; otherwise nothing changes.
    // Example: on a fresh record setParam4(0.015f) succeeds, setParam4(0.025f) fails.
    bool setParam1(float value);
    bool setParam4(float value);
    bool setParam5(float value);
    bool setParam6(float value);
    bool setParam7(float value);
    bool setParam8(float value);
    bool setParam9(float value);
    bool setParam10(float value);

    // Stores a new shape type and applies its presets (types 0-2; other types keep the lengths).
    // False, with nothing changed, when the type is the present one.
    bool setType(int32_t type);

    // Second text, both words and all ten parameters; the name stays.
    void copyValuesFrom(const RingRebarProperty& other);

    int32_t typeWord = 0;    // 0-2 lifting ring shapes, 3 lifting anchor
    int32_t secondWord = 0;  // anchor size index (type 3)
    // params[0] is parameter 1: total height, H1, H3, bar radius, second bar radius, ring
    // diameter D1, width L1, lengths L2, L3, L4.
    float params[10] = {0.11f, 0.075f, 0.075f, 0.007f, 0.005f, 0.08f, 0.25f, 0.6f, 0.05f, 0.05f};
};

// Number of lifting-anchor sizes; a stored anchor size is an index below it.
inline constexpr int32_t kAnchorSizeCount = 9;
// Display name of an anchor size ("KK1.3*120 (1.3T)" ...); empty for an index out of range.
std::string anchorSizeName(int32_t index);

// The ring-bar record of that name in library kind 5, created when absent.
std::shared_ptr<RingRebarProperty> getOrCreateRingRebarProperty(const std::string& name);
// The ring-bar record of that name; empty when absent.
std::shared_ptr<RingRebarProperty> getRingRebarProperty(const std::string& name);

}  // namespace zel
