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

    // Type; from version 355 the anchor size; then the ten lengths.
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;
    std::shared_ptr<propertyBase> clone() const override { return std::make_shared<RingRebarProperty>(*this); }

    // Bounded setters of the lengths, numbered in record order (1 heightTotal ... 10 lengthL4).
    // Each stores the value and returns true only when it lies in the field's range and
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
    bool setType(int32_t newType);

    // Comment, type, anchor size and all ten lengths; the name stays.
    void copyValuesFrom(const RingRebarProperty& other);

    // Rated load of one lifting item in kilograms: for an anchor (type 3) the rated load of its
    // size × 1000 (0 for a size outside the table); for a ring 0.785 × d² × 13 with d the bar
    // diameter in millimetres (worked in double precision).
    float liftingCapacity() const;

    int32_t type = 0;        // 0-2 lifting ring shapes, 3 lifting anchor
    int32_t anchorSize = 0;  // anchor size index (type 3)
    float heightTotal = 0.11f;
    float heightH1 = 0.075f;
    float heightH3 = 0.075f;
    float rebarRadius = 0.007f;
    float rebarRadius2 = 0.005f;
    float ringDiameterD1 = 0.08f;
    float widthL1 = 0.25f;
    float lengthL2 = 0.6f;
    float lengthL3 = 0.05f;
    float lengthL4 = 0.05f;
};

// The ten lengths in record order, for code that walks them all.
inline constexpr float RingRebarProperty::* kRingRebarLengths[10] = {
    &RingRebarProperty::heightTotal, &RingRebarProperty::heightH1,       &RingRebarProperty::heightH3,
    &RingRebarProperty::rebarRadius, &RingRebarProperty::rebarRadius2,   &RingRebarProperty::ringDiameterD1,
    &RingRebarProperty::widthL1,     &RingRebarProperty::lengthL2,       &RingRebarProperty::lengthL3,
    &RingRebarProperty::lengthL4,
};

// Number of lifting-anchor sizes; a stored anchor size is an index below it.
inline constexpr int32_t kAnchorSizeCount = 9;
// Display name of an anchor size ("KK1.3*120 (1.3T)" ...); empty for an index out of range.
std::string anchorSizeName(int32_t index);
// Rated load of an anchor size in tonnes (1.3 ... 32.0); 0 for an index out of range.
float anchorRatedLoad(int32_t index);

// The ring-bar record of that name in library kind 5, created when absent.
std::shared_ptr<RingRebarProperty> getOrCreateRingRebarProperty(const std::string& name);
// The same, a record created here having that shape type (set before other threads can see it).
// A record already present is returned as it is.
std::shared_ptr<RingRebarProperty> getOrCreateRingRebarProperty(const std::string& name, int32_t typeWhenCreated);
// The ring-bar record of that name; empty when absent.
std::shared_ptr<RingRebarProperty> getRingRebarProperty(const std::string& name);

}  // namespace zel
