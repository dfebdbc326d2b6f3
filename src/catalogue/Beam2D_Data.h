// Beam section settings record (library kind 7): sizes, bar radii, counts and grades.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/propertyBase.h"

namespace zel {

class Beam2D_Data : public propertyBase {
public:
    explicit Beam2D_Data(std::string name = {});

    // Fields arrived over versions 394-496; records up to 495 carry two obsolete counts.
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;
    std::shared_ptr<propertyBase> clone() const override { return std::make_shared<Beam2D_Data>(*this); }
    void takeFieldsOutsideBytes(const propertyBase& other) override;

    // The annotation in flat notation: size line (optional), hoop line, top ; bottom bars, side
    // bars, top offset. With `colour` every segment starts with a colour tag: black for set
    // data, red for an undefined grade or a missing size.
    std::string annotationText(bool colour, bool sizeLine) const;
    // Same reinforcement: lengths within 4e-4, counts, side-bar flag and grades equal.
    bool sameParameters(const Beam2D_Data& other) const;
    // Torsion (true) or structural side bars; the beams using this setting take the matching
    // side-bar extension. False, touching no beam, when the flag is unchanged.
    bool setTwistMatchTwist(bool torsion);
    // The same switch as setTwistMatchTwist, under the name the recognition and the imports use:
    // false when unchanged, else the beams using this setting follow.
    bool setTorsionFlag(bool torsion) { return setTwistMatchTwist(torsion); }

    float width = 0.0f;
    float height = 0.0f;
    float offset_y = 0.0f;
    float rebarRadius_Top = 0.011f;
    float rebarRadius_Bottom = 0.011f;
    float rebarRadius_Twist = 0.008f;
    float rebarRadius_Hoop = 0.004f;
    float rebarSpace_Hoop = 0.2f;
    float rebarSpaceDensty_Hoop = 0.1f;
    int32_t rebarCount_Top = 4;
    int32_t rebarCount_Top_UnExtended = 0;
    int32_t rebarCount_Bottom = 4;
    int32_t rebarCount_Bottom_UnExtended = 0;
    int32_t rebarCount_Twist = 0;
    int32_t rebarCount_HoopLimb = 2;
    int32_t rebarIntensity_Top = 4;
    int32_t rebarIntensity_Bottom = 4;
    int32_t rebarIntensity_Twist = 4;
    int32_t rebarIntensity_Hoop = 4;
    bool isTwistMatchTwist = false;
    float heightOnsite_0 = 0.0f;
    float heightOnsite_1 = 0.0f;
    float rebarRadius2_Bottom = 0.0f;
    int32_t rebarCount_Bottom2 = 0;
    int32_t rebarCount2_Bottom = 0;
    int32_t rebarCount2_Bottom2 = 0;
    int32_t rebarCount2_Bottom_UnExtended = 0;
    float rebarRadius_Bottom2 = 0.0f;
    float rebarRadius2_Bottom2 = 0.0f;
    int32_t rebarCount_Top2 = 0;
    int32_t rebarCount2_Top = 0;
    int32_t rebarCount2_Top2 = 0;
    int32_t rebarCount2_Top_UnExtended = 0;
    float rebarRadius2_Top = 0.0f;
    float rebarRadius_Top2 = 0.0f;
    float rebarRadius2_Top2 = 0.0f;
    // Made by a recognition search from a drawing's notation (not by the user): a later search
    // may take it over or drop it once nothing uses it; the user's records it never touches.
    // Not in the record's bytes: the project keeps it after its libraries (ModelArchive).
    bool madeBySearch = false;
};

}  // namespace zel
