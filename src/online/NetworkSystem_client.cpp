/*
 * Turns a quit message into a quit request and keeps two timers, bound to the I/O context given at
 * construction, which cancelTimers stops on demand and the destructor stops once more.
 */
#include "online/NetworkSystem_client.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

namespace zel {

struct NetworkSystem_client::Timers {
    explicit Timers(boost::asio::io_context& context) : heartbeat(context), reconnect(context) {}
    boost::asio::steady_timer heartbeat;
    boost::asio::steady_timer reconnect;
};

NetworkSystem_client::NetworkSystem_client(boost::asio::io_context& context)
    : timers_(std::make_unique<Timers>(context))
{
}

NetworkSystem_client::~NetworkSystem_client() { cancelTimers(); }

void NetworkSystem_client::handleMessage(uint32_t word, const void*, uint32_t)
{
    // The word is masked down to its id bits, so other bits set in it do not hide a quit message.
    if ((word & kMessageIdMask) == kMessageQuit)
        requestQuit();
}

void NetworkSystem_client::cancelTimers()
{
    timers_->heartbeat.cancel();
    timers_->reconnect.cancel();
}

}  // namespace zel
