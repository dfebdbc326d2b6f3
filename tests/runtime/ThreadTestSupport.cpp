/*
 * Captures each delivered message together with its surrounding record bytes, and polls for
 * conditions under a shared 30-second deadline. dispatchUntil runs the system's incoming messages
 * between checks, whereas waitUntil only sleeps, so it suits conditions that other threads fulfil.
 */
#include "ThreadTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "os/SystemInfo.h"

namespace threadtest {

namespace {
constexpr auto kDeadline = std::chrono::seconds(30);
}

void RecordingSystem::handleMessage(uint32_t word, const void* payload, uint32_t length)
{
    if (onMessage)
        onMessage(word);
    Message message;
    message.word = word;
    // The payload must point into a full record, since the header is read at negative offsets from
    // it.
    const auto* bytes = static_cast<const uint8_t*>(payload);
    message.payload.assign(bytes, bytes + length);
    // The header lies just before the payload, inside the same record.
    std::memcpy(&message.recordSize, bytes - zel::kMessageHeaderSize, 4);
    std::memcpy(&message.headerLength, bytes - zel::kMessageHeaderSize + 8, 4);
    // Without this check a smaller recordSize would put the range's end before its start; an equal
    // one leaves padding empty.
    if (message.recordSize >= zel::kMessageHeaderSize + length)
        message.padding.assign(bytes + length, bytes + (message.recordSize - zel::kMessageHeaderSize));
    messages.push_back(std::move(message));
}

RecordingSystem& mainThreadSystem()
{
    // Never deleted, so the registered pointer stays valid through static destruction.
    static RecordingSystem* system = [] {
        auto* created = new RecordingSystem;
        zel::registerThreadMessageSystem(created);
        return created;
    }();
    return *system;
}

bool dispatchUntil(zel::MessageQueueSystem& system, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (true) {
        system.processIncoming();
        // Tested before the deadline, so a condition met by a late pass still counts.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool waitUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

uint64_t handOverAtOnceClock()
{
    static std::atomic<uint64_t> now{os::tickCountMs() + 1000000};
    // Returns the value before the addition: start, start + 50, start + 100, with no reading
    // repeated across threads.
    return now.fetch_add(50);
}

}  // namespace threadtest
