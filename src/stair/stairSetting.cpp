#include "stair/stairSetting.h"

#include <utility>

namespace zel {

stairSetting::stairSetting(stairSetting&& other) noexcept
{
    *this = std::move(other);
}

stairSetting& stairSetting::operator=(stairSetting&& other) noexcept
{
    if (this == &other) return *this;
    std::vector<StairFlightSteps> taken = std::move(other.flights);
    other.flights.clear();
    *this = static_cast<const stairSetting&>(other);
    flights = std::move(taken);
    return *this;
}

}  // namespace zel
