// Byte-packed message records between systems of different threads. A system collects what it
// sends in one outgoing buffer per destination and hands them over in one step (flushOutgoing);
// the receiver swaps its incoming buffer out under its lock and dispatches on its own thread
// (processIncoming). Task progress (8001) and completion (8002) travel this way.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "vorn/core/LightweightMutex.h"

namespace zel {

// Size of a record's header: record size, message word, payload length.
inline constexpr uint32_t kMessageHeaderSize = 12;
// The id part of a message word; bits 14-31 are flags passed through unchanged.
inline constexpr uint32_t kMessageIdMask = 0x3FFF;

inline constexpr uint32_t kMessageQuit = 1;
inline constexpr uint32_t kMessageTaskProgress = 8001;
inline constexpr uint32_t kMessageTaskFinished = 8002;

class MessageQueueSystem {
public:
    MessageQueueSystem();
    virtual ~MessageQueueSystem();
    MessageQueueSystem(const MessageQueueSystem&) = delete;
    MessageQueueSystem& operator=(const MessageQueueSystem&) = delete;

    // Called by processIncoming for every record that is neither 8001 nor 8002.
    virtual void handleMessage(uint32_t word, const void* payload, uint32_t length) = 0;

    // Appends one record for the destination; a null destination posts nothing, a null payload
    // leaves the payload bytes zero. The caller holds this system's lock.
    void postMessage(MessageQueueSystem* destination, uint32_t word, const void* payload, uint32_t length);
    // Hands every pending buffer to its destination; the caller holds this system's lock.
    void flushOutgoing();
    // Swaps the incoming buffer out under the lock and dispatches its records on this thread.
    void processIncoming();

    VORN::LightweightMutex& lock() { return lock_; }

    // Pending bytes for a destination; false when nothing was ever posted to it. The caller
    // holds this system's lock.
    bool pendingBytes(const MessageQueueSystem* destination, std::size_t& bytes) const;

    // Record size for a payload: 12 + length rounded up to a multiple of 4.
    static uint32_t recordSize(uint32_t payloadLength) { return (kMessageHeaderSize + payloadLength + 3) & ~3u; }

private:
    struct ByteBuffer {
        uint8_t* data = nullptr;
        uint64_t size = 0;
        uint64_t capacity = 0;
    };

    void appendIncoming(const uint8_t* bytes, uint64_t count);
    static void freeBuffer(ByteBuffer& buffer);

    VORN::LightweightMutex lock_;
    ByteBuffer incoming_;
    // The spare buffer handed to the incoming side at the next swap, so that steady traffic
    // reuses two blocks.
    ByteBuffer processing_;
    std::map<MessageQueueSystem*, std::vector<uint8_t>> outgoing_;
};

// Registers the system for the calling thread unless the thread has one already. A system's
// destructor removes its registrations, so no thread is left with a dangling system.
void registerThreadMessageSystem(MessageQueueSystem* system);
// The system registered for the calling thread, or null.
MessageQueueSystem* currentThreadMessageSystem();

// The main loop's quit flag: read before every frame; non-zero ends the loop.
extern std::atomic<uint8_t> quitFlag;

// Sets the quit flag to 1.
void requestQuit();

}  // namespace zel
