/*
 * Hands message ids straight to the client's handler without running the context, to show that id
 * 1 raises the shared quitFlag while id 2 leaves it at zero. The timers are then cancelled twice,
 * after which the context must have no handler to run.
 */
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include "online/NetworkSystem_client.h"
#include "runtime/MessageQueueSystem.h"

namespace zel {
namespace {

TEST(NetworkSystemClientTest, QuitMessageEndsTheProgramOtherMessagesDoNot)
{
    boost::asio::io_context context;
    NetworkSystem_client client(context);
    quitFlag = 0;
    client.handleMessage(2, nullptr, 0);
    EXPECT_EQ(quitFlag.load(), 0);
    client.handleMessage(1, nullptr, 0);
    EXPECT_NE(quitFlag.load(), 0);
    quitFlag = 0;
    client.cancelTimers();
    client.cancelTimers();
    EXPECT_EQ(context.run(), 0u);  // nothing left to run
}

}  // namespace
}  // namespace zel
