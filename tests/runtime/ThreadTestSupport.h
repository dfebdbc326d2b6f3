// Stand-ins for the application thread's message system, shared by the thread tests.
// Tests make their systems and pools on the heap: the standard mutexes inside are never
// explicitly destroyed, so ThreadSanitizer would take two tests' locks that share a stack
// address for one lock taken in both orders.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/MessageQueueSystem.h"

namespace threadtest {

// Records every message that reaches handleMessage, with the record's bytes around it.
class RecordingSystem : public zel::MessageQueueSystem {
public:
    struct Message {
        uint32_t word = 0;
        std::vector<uint8_t> payload;
        uint32_t recordSize = 0;       // from the record header
        uint32_t headerLength = 0;     // payload length from the record header
        std::vector<uint8_t> padding;  // bytes between the payload and the record's end
    };

    void handleMessage(uint32_t word, const void* payload, uint32_t length) override;

    std::vector<Message> messages;
    // Runs inside handleMessage before the message is recorded.
    std::function<void(uint32_t word)> onMessage;
};

// The main test thread's system: registered once, lives for the whole run.
RecordingSystem& mainThreadSystem();

// Dispatches the system's messages until done() holds or a generous deadline passes (a safety
// net against a hang, not a measure of speed). Returns done().
bool dispatchUntil(zel::MessageQueueSystem& system, const std::function<bool()>& done);

// Waits on the calling thread until done() holds, with the same deadline.
bool waitUntil(const std::function<bool()>& done);

// A pump-gate clock (ThreadPool::setClockForTesting) whose every reading lies 50 ms past the one
// before: every pump hands over what is pending at once, so a test of many rounds that each
// wait for a finish message waits for the message rather than for the next 50 ms gate. Starts
// far past the real clock, so a gate a worker set before the switch is open.
uint64_t handOverAtOnceClock();

// Progress and finish callbacks collected on the target thread.
struct TaskEvents {
    std::vector<float> fractions;
    std::vector<std::string> captions;
    int finishCount = 0;
    int cancelled = -2;
    int result = -2;
    std::vector<std::string> order;  // "progress", "finish", and what tests add
    std::mutex mutex;                // guards order when workers add to it

    void note(const std::string& what)
    {
        std::lock_guard<std::mutex> guard(mutex);
        order.push_back(what);
    }
};

}  // namespace threadtest
