// Truss-bar settings record (library kinds 4 and 9) and the truss type of old archives that
// converts into it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/propertyBase.h"

namespace zel {

// Truss type as old archives hold it: grades and diameters of the top, bottom and side bars,
// width and height (lengths in whole millimetres), and a name.
struct WalkingReinforceType {
    int32_t values[8] = {1, 10, 0, 10, 0, 10, 80, 100};
    std::string name = "WRT";
    // Eight 32-bit integers, then the name; raises LoaderError when short.
    void read(Loader& loader);
};

WalkingReinforceType makeWalkingReinforceType();

class WalkingRebarProperty : public propertyBase {
public:
    explicit WalkingRebarProperty(std::string name = {});

    // Records of version 367 and older get grades 2, 2 and 0 whatever they stored.
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;
    std::shared_ptr<propertyBase> clone() const override { return std::make_shared<WalkingRebarProperty>(*this); }
    void takeFieldsOutsideBytes(const propertyBase& other) override;

    // Takes the old type's values: grades as they are, the low 16 bits of each diameter and the
    // width and height converted from millimetres to metres.
    void takeOver(const WalkingReinforceType& type);
    void assignLegacy(const WalkingReinforceType& type) { takeOver(type); }

    int32_t grade_top = 2;
    float diameter_top = 0.01f;
    int32_t grade_bottom = 0;
    float diameter_bottom = 0.01f;
    int32_t grade_side = 2;
    float diameter_side = 0.01f;
    float width = 0.08f;
    float height = 0.1f;
    // How the top, side and bottom values were given in the custom built-in manager (1 for the
    // top value entered there, else 0). Not in the record's bytes: the project keeps them after
    // its libraries (ModelArchive).
    int32_t topMode = 0;
    int32_t sideMode = 0;
    int32_t bottomMode = 0;
};

}  // namespace zel
