/*
 * Posting appends a record to the sender's own buffer for one destination, so the receiver sees
 * nothing until flushOutgoing copies that buffer into its incoming bytes. processIncoming later
 * walks those bytes, running task callbacks itself and passing other records to handleMessage.
 * Records from one sender to one destination keep their posting order. Ownership of a finished
 * task moves with its record, which is why the destructor searches the buffers for tasks before
 * freeing them. Separately, a process-wide registry with its own lock maps thread ids to systems.
 */
#include "runtime/MessageQueueSystem.h"

#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "runtime/ThreadTaskBase.h"
#include "vorn/core/Threads.h"

namespace zel {

std::atomic<uint8_t> quitFlag{0};

void requestQuit()
{
    quitFlag.store(1);
}

namespace {

struct ThreadRegistry {
    VORN::LightweightMutex lock;
    std::map<uint32_t, MessageQueueSystem*> systems;
};

// Never destroyed: systems that outlive static destruction may still unregister.
ThreadRegistry& threadRegistry()
{
    static ThreadRegistry* registry = new ThreadRegistry;
    return *registry;
}

void unregisterSystem(MessageQueueSystem* system)
{
    ThreadRegistry& registry = threadRegistry();
    std::lock_guard<VORN::LightweightMutex> guard(registry.lock);
    // Searches by value because the key is a thread id: the system may be registered under several
    // ids, and its destructor may run on yet another thread.
    for (auto it = registry.systems.begin(); it != registry.systems.end();) {
        if (it->second == system)
            it = registry.systems.erase(it);
        else
            ++it;
    }
}

void putU32(uint8_t* at, uint32_t value)
{
    std::memcpy(at, &value, 4);  // little-endian on every target of the program
}

uint32_t getU32(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// A finished task travels as an 8002 record and is owned by it until the receiver dispatches it.
// Records that can no longer be delivered (their sender or receiver is going away) free their
// tasks here, without callbacks.
void deleteUndeliveredTasks(const uint8_t* data, uint64_t size)
{
    uint64_t pos = 0;
    while (data && size - pos >= kMessageHeaderSize) {
        const uint8_t* record = data + pos;
        const uint32_t recordBytes = getU32(record);
        const uint32_t length = getU32(record + 8);
        // The first test keeps the last subtraction from wrapping, the second keeps pos within
        // size. A 20-byte record may thus hold a length of up to 20 - 12 = 8.
        if (recordBytes < kMessageHeaderSize || recordBytes > size - pos || length > recordBytes - kMessageHeaderSize)
            break;
        pos += recordBytes;
        if ((getU32(record + 4) & kMessageIdMask) != kMessageTaskFinished || length < 8)
            continue;
        // Copied bytewise because the payload starts 12 bytes into the record, which need not be
        // aligned for a 64-bit read.
        uint64_t pointer;
        std::memcpy(&pointer, record + kMessageHeaderSize, 8);
        delete reinterpret_cast<ThreadTaskBase*>(static_cast<uintptr_t>(pointer));
    }
}

}  // namespace

void registerThreadMessageSystem(MessageQueueSystem* system)
{
    ThreadRegistry& registry = threadRegistry();
    std::lock_guard<VORN::LightweightMutex> guard(registry.lock);
    registry.systems.emplace(VORN::Threads::currentThreadId(), system);
}

MessageQueueSystem* currentThreadMessageSystem()
{
    ThreadRegistry& registry = threadRegistry();
    std::lock_guard<VORN::LightweightMutex> guard(registry.lock);
    const auto it = registry.systems.find(VORN::Threads::currentThreadId());
    // The lock covers the lookup alone; it does not keep the returned system alive.
    return it == registry.systems.end() ? nullptr : it->second;
}

MessageQueueSystem::MessageQueueSystem() = default;

MessageQueueSystem::~MessageQueueSystem()
{
    unregisterSystem(this);
    // The spare buffer needs no such scan, since it is given back with size 0.
    deleteUndeliveredTasks(incoming_.data, incoming_.size);
    for (auto& [destination, pending] : outgoing_)
        deleteUndeliveredTasks(pending.data(), pending.size());
    freeBuffer(incoming_);
    freeBuffer(processing_);
}

void MessageQueueSystem::freeBuffer(ByteBuffer& buffer)
{
    ::operator delete(buffer.data);
    buffer = ByteBuffer{};
}

void MessageQueueSystem::postMessage(MessageQueueSystem* destination, uint32_t word, const void* payload,
                                     uint32_t length)
{
    if (!destination)
        return;
    // Keeps 12 + length + 3 in recordSize from wrapping around 32 bits.
    if (length > UINT32_MAX - kMessageHeaderSize - 3)
        throw std::length_error("message payload too large");
    std::vector<uint8_t>& pending = outgoing_[destination];
    // A length of 5 gives (12 + 5 + 3) & ~3 = 20: the header, 5 payload bytes and 3 of padding.
    // The exact length is stored separately, so the receiver can ignore the padding.
    const uint32_t size = recordSize(length);
    const size_t at = pending.size();
    // May move the buffer, so the record's address is taken afterwards.
    pending.resize(at + size, 0);
    uint8_t* record = pending.data() + at;
    putU32(record, size);
    putU32(record + 4, word);
    putU32(record + 8, length);
    if (payload && length)
        std::memcpy(record + kMessageHeaderSize, payload, length);
}

bool MessageQueueSystem::pendingBytes(const MessageQueueSystem* destination, std::size_t& bytes) const
{
    const auto it = outgoing_.find(const_cast<MessageQueueSystem*>(destination));
    if (it == outgoing_.end())
        return false;
    bytes = it->second.size();
    // Also true with 0 bytes after a flush, which empties a destination's buffer but keeps its
    // entry.
    return true;
}

void MessageQueueSystem::appendIncoming(const uint8_t* bytes, uint64_t count)
{
    if (incoming_.size + count > incoming_.capacity) {
        // Grows by half, or straight to the needed size if that is larger: capacity 100 becomes
        // 151 when 110 bytes are needed, while capacity 0 becomes exactly the first count.
        uint64_t capacity = incoming_.capacity + incoming_.capacity / 2 + 1;
        if (capacity < incoming_.size + count)
            capacity = incoming_.size + count;
        auto* data = static_cast<uint8_t*>(::operator new(capacity));
        if (incoming_.size)
            std::memcpy(data, incoming_.data, incoming_.size);
        ::operator delete(incoming_.data);
        incoming_.data = data;
        incoming_.capacity = capacity;
    }
    std::memcpy(incoming_.data + incoming_.size, bytes, count);
    incoming_.size += count;
}

void MessageQueueSystem::flushOutgoing()
{
    for (auto& [destination, pending] : outgoing_) {
        if (pending.empty())
            continue;
        {
            std::lock_guard<VORN::LightweightMutex> guard(destination->lock_);
            // If the allocation in here throws, the receiver's buffer is unchanged and the records
            // stay pending with the sender, because the clear comes after.
            destination->appendIncoming(pending.data(), pending.size());
        }
        pending.clear();  // keeps the capacity for the next round
    }
}

void MessageQueueSystem::processIncoming()
{
    // Take the received records and leave the spare buffer in their place. The records are
    // walked from a local buffer, so a handler that dispatches again (a nested frame loop)
    // takes only what arrived since.
    ByteBuffer records;
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock_);
        records = incoming_;
        incoming_ = processing_;
        // Emptied so that a nested call cannot take the same spare block; it leaves a null
        // incoming buffer instead, which the next append allocates.
        processing_ = ByteBuffer{};
    }
    struct GiveBack {
        MessageQueueSystem* self;
        ByteBuffer& buffer;
        ~GiveBack()
        {
            buffer.size = 0;
            // Runs on every exit, including an exception from a handler. After a nested call has
            // already returned its buffer as the spare, the outer one is freed here.
            if (!self->processing_.data)
                self->processing_ = buffer;
            else
                freeBuffer(buffer);
        }
    } giveBack{this, records};

    uint64_t pos = 0;
    while (records.size - pos >= kMessageHeaderSize) {
        const uint8_t* record = records.data + pos;
        const uint32_t size = getU32(record);
        const uint32_t word = getU32(record + 4);
        const uint32_t length = getU32(record + 8);
        // Records are written by this program only; a broken one ends the walk rather than
        // reading past the buffer.
        if (size < kMessageHeaderSize || size > records.size - pos || length > size - kMessageHeaderSize)
            break;
        // Advanced before dispatch, so a break inside the switch skips just this record.
        pos += size;
        const uint8_t* payload = record + kMessageHeaderSize;
        // Flags do not affect the choice: 0x5F41 & 0x3FFF is 0x1F41, which is 8001.
        switch (word & kMessageIdMask) {
        case kMessageTaskProgress: {
            TaskProgressRecord progress;
            if (!parseTaskProgressPayload(payload, length, progress) || !progress.task)
                break;
            // Progress of work from before a pool stop is dropped: it belongs to another project.
            if (!progress.task->isStale())
                progress.task->onProgress(progress.fraction, progress.caption);
            break;
        }
        case kMessageTaskFinished: {
            if (length < 8)
                break;
            uint64_t pointer;
            std::memcpy(&pointer, payload, 8);
            auto* task = reinterpret_cast<ThreadTaskBase*>(static_cast<uintptr_t>(pointer));
            if (!task)
                break;
            // A stale task gets no finish callback but is still deleted, as its record was the
            // owner.
            if (!task->isStale())
                task->onFinished();
            delete task;
            break;
        }
        default:
            // The handler receives the word with its flags, and a payload pointer into the local
            // buffer that must not be kept after the call.
            handleMessage(word, payload, length);
            break;
        }
    }
}

}  // namespace zel
