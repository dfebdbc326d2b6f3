/*
 * Keeps a flight's placement point as one entry in its named property map; setting a null record
 * erases the entry, so reading it back gives null again.
 */
#include "stair/StairFlightPlacement.h"

#include "model/BaseObject.h"

namespace zel {

namespace {
constexpr const char* kKey = "placement";
}

std::shared_ptr<const VORN::Vector3> flightPlacement(const BaseObject& flight)
{
    auto it = flight.properties.find(kKey);
    if (it == flight.properties.end())
        return nullptr;
    // The pointer form of any_cast yields null on another stored type instead of throwing.
    const auto* record = std::any_cast<std::shared_ptr<const VORN::Vector3>>(&it->second);
    return record ? *record : nullptr;
}

void setFlightPlacement(BaseObject& flight, std::shared_ptr<const VORN::Vector3> record)
{
    if (record)
        flight.properties[kKey] = std::move(record);
    else
        flight.properties.erase(kKey);
}

}  // namespace zel
