#include "building/NumberingState.h"

#include <any>
#include <string>

#include "building/NumberingChecks.h"
#include "model/BaseObject.h"

namespace zel {

namespace {

// Made once, on first use: the property map's keys are strings, and each of these is too long to
// be held without an allocation, which a lookup by a character pointer would make and free every
// time.
const std::string& enabledKey()
{
    static const std::string key = "numbering.enabled";
    return key;
}
const std::string& groupKey()
{
    static const std::string key = "numbering.identityGroup";
    return key;
}
const std::string& changedKey()
{
    static const std::string key = "numbering.changed";
    return key;
}

template <class T>
T propertyOr(const BaseObject& object, const std::string& key, T fallback)
{
    auto it = object.properties.find(key);
    if (it == object.properties.end())
        return fallback;
    if (const T* value = std::any_cast<T>(&it->second))
        return *value;
    return fallback;
}

}  // namespace

bool numberingEnabled(const BaseObject& object) { return propertyOr<bool>(object, enabledKey(), true); }

void setNumberingEnabled(BaseObject& object, bool value) { object.properties[enabledKey()] = value; }

int64_t identityGroup(const BaseObject& object) { return propertyOr<int64_t>(object, groupKey(), -1); }

void setIdentityGroup(BaseObject& object, int64_t group) { object.properties[groupKey()] = group; }

bool numberChanged(const BaseObject& object) { return propertyOr<bool>(object, changedKey(), false); }

void setNumberChanged(BaseObject& object, bool value) { object.properties[changedKey()] = value; }

int64_t effectiveNumber(const BaseObject& object) { return effectiveNumber(object.name, object.number); }

bool takesPartInNumbering(const BaseObject& object) { return !object.isRemoved() && numberingEnabled(object); }

}  // namespace zel
