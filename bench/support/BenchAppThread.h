// The application thread's message system of a benchmark program: registered once, it takes the
// workers' messages when the benchmark calls processIncoming(), as the program's frame does.
#pragma once

#include "runtime/MessageQueueSystem.h"

namespace benchsupport {

class BenchAppThread : public zel::MessageQueueSystem {
public:
    void handleMessage(uint32_t, const void*, uint32_t) override {}
};

inline zel::MessageQueueSystem& appThread()
{
    static zel::MessageQueueSystem* system = [] {
        auto* made = new BenchAppThread;
        zel::registerThreadMessageSystem(made);
        return made;
    }();
    return *system;
}

}  // namespace benchsupport
