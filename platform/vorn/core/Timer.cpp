/*
 * Subtracts a stored start from the steady clock, so changes to the system's wall clock do not
 * disturb the result.
 */
#include "vorn/core/Timer.h"

#include <chrono>

namespace VORN {

namespace {

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

Timer::Timer() : mStartNs(nowNs())
{
}

void Timer::reset()
{
    mStartNs = nowNs();
}

uint64_t Timer::getMilliseconds() const
{
    // Whole milliseconds, rounded down: 1999999 ns gives 1.
    return static_cast<uint64_t>(nowNs() - mStartNs) / 1000000u;
}

uint64_t Timer::getMicroseconds() const
{
    return static_cast<uint64_t>(nowNs() - mStartNs) / 1000u;
}

}  // namespace VORN
