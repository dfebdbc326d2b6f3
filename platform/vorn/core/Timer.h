// Elapsed time on the monotonic clock since the timer was made or last reset.
#pragma once

#include <cstdint>

namespace VORN {

class Timer {
public:
    Timer();

    void reset();
    uint64_t getMilliseconds() const;
    uint64_t getMicroseconds() const;

private:
    int64_t mStartNs;
};

}  // namespace VORN
