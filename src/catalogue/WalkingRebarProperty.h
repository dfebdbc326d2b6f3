// Walking-bar settings record (library kind 4) and the walking-bar type of old archives that
// converts into it.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/propertyBase.h"

namespace zel {

// Walking-bar type as old archives hold it: eight integers (millimetres) and a name.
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

    void assign(const propertyBase& other) override;
    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;

    // Takes the old type's values, lengths converted from millimetres to metres.
    void takeOver(const WalkingReinforceType& type);

    int32_t counts[3] = {1, 0, 0};
    float diameters[3] = {0.01f, 0.01f, 0.01f};
    float lengths[2] = {0.08f, 0.1f};
};

}  // namespace zel
