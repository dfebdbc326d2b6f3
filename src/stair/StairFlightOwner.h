// What a flight's settings read of the flight that holds them and of its stair, until the stair
// classes exist.
#pragma once

namespace zel {

class stairSetting;

class StairFlightOwner {
public:
    virtual ~StairFlightOwner() = default;
    // The flight's index within its stair.
    virtual int flightIndex() const = 0;
    // The owning stair's settings; null when the flight has no stair.
    virtual const stairSetting* stairSettings() const = 0;
    // Whether the stair holds a flight with that index.
    virtual bool stairHasFlight(int index) const = 0;
};

}  // namespace zel
