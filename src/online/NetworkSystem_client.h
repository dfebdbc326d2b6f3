// The online client's system: it receives messages like every system (id 1 ends the program)
// and owns two timers on the network I/O context. It holds no session: every online feature makes
// its own (makeSession in session.h) for one exchange.
#pragma once

#include <memory>

#include "runtime/BaseSystem.h"

namespace boost::asio {
class io_context;
}

namespace zel {

class NetworkSystem_client : public BaseSystem {
public:
    explicit NetworkSystem_client(boost::asio::io_context& context);
    ~NetworkSystem_client() override;

    // A message whose id is 1 ends the program.
    void handleMessage(uint32_t word, const void* payload, uint32_t length) override;
    // Cancels both timers so that no network callback fires any more; safe to call repeatedly.
    void cancelTimers();

    MessageQueueSystem* peerSystem = nullptr;  // the graphics system, not owned

private:
    struct Timers;
    std::unique_ptr<Timers> timers_;
};

}  // namespace zel
