#include "building/NumberingState.h"

#include <any>

#include "building/NumberingChecks.h"
#include "model/BaseObject.h"

namespace zel {

namespace {

constexpr const char* kEnabledKey = "numbering.enabled";
constexpr const char* kGroupKey = "numbering.identityGroup";
constexpr const char* kChangedKey = "numbering.changed";

template <class T>
T propertyOr(const BaseObject& object, const char* key, T fallback)
{
    auto it = object.properties.find(key);
    if (it == object.properties.end())
        return fallback;
    if (const T* value = std::any_cast<T>(&it->second))
        return *value;
    return fallback;
}

}  // namespace

bool numberingEnabled(const BaseObject& object) { return propertyOr<bool>(object, kEnabledKey, true); }

void setNumberingEnabled(BaseObject& object, bool value) { object.properties[kEnabledKey] = value; }

int64_t identityGroup(const BaseObject& object) { return propertyOr<int64_t>(object, kGroupKey, -1); }

void setIdentityGroup(BaseObject& object, int64_t group) { object.properties[kGroupKey] = group; }

bool numberChanged(const BaseObject& object) { return propertyOr<bool>(object, kChangedKey, false); }

void setNumberChanged(BaseObject& object, bool value) { object.properties[kChangedKey] = value; }

int64_t effectiveNumber(const BaseObject& object) { return effectiveNumber(object.name, object.number); }

bool takesPartInNumbering(const BaseObject& object) { return !object.isRemoved() && numberingEnabled(object); }

}  // namespace zel
