// A throwaway fuzz target that fails on purpose, to show that a replay or a fuzz run stops on each
// kind of failure: "crash" aborts, "ub" converts a NaN to int (undefined behaviour, fatal in the
// sanitizer builds), "stall" runs for ten seconds (past the replay's time limit); anything else
// passes.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

bool is(const uint8_t* data, size_t size, const char* word)
{
    return size == std::strlen(word) && std::memcmp(data, word, size) == 0;
}

volatile double sink = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (is(data, size, "crash"))
        std::abort();
    if (is(data, size, "ub")) {
        volatile double value = std::nan("");
        sink = static_cast<int>(value);
    }
    if (is(data, size, "stall"))
        std::this_thread::sleep_for(std::chrono::seconds(10));
    return 0;
}
