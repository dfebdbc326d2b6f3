// The settings entries a polyline names (its cable box and water stop) live in the catalogue's
// settings libraries, above geometry; the records reach them through these lookups, set once at
// start-up. Unset, a loaded name finds no entry and a saved entry has no name.
#pragma once

#include <memory>
#include <string>

namespace zel {

class propertyBase;

struct PolylineSettingLookup {
    // The cable box of that name, made when the library has none.
    std::shared_ptr<propertyBase> (*cableBox)(const std::string& name) = nullptr;
    // The water stop of that name; null when the library has none.
    std::shared_ptr<propertyBase> (*waterStop)(const std::string& name) = nullptr;
    // The name an entry is saved under.
    const std::string& (*nameOf)(const propertyBase& entry) = nullptr;
};

PolylineSettingLookup& polylineSettingLookup();

}  // namespace zel
