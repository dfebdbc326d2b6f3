/*
 * Checks how messages travel between systems: a sender collects records per receiver under its
 * lock, a flush hands them over, and the receiver dispatches them in processIncoming. The helpers
 * post and flush take the lock, while RecordingSystem keeps what its handler receives for
 * comparison. Task messages carry a pointer to a ThreadTaskBase and go to that task's callbacks
 * instead of the handler, and the finish message also decides when the task is deleted. Further
 * tests cover the registry of systems per thread, the quit flag, the start folder and number text
 * under another locale.
 */
#include "runtime/MessageQueueSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "TestSupport.h"
#include "ThreadTestSupport.h"
#include "foundation/StartupFolder.h"
#include "runtime/BaseSystem.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTaskBase.h"

using namespace zel;
using threadtest::RecordingSystem;

namespace {

// Posting requires the sender's lock, which is held here for one record only. The record stays on
// the sender's side until flush is called.
void post(MessageQueueSystem& from, MessageQueueSystem* to, uint32_t word, const void* payload, uint32_t length)
{
    std::lock_guard<VORN::LightweightMutex> guard(from.lock());
    from.postMessage(to, word, payload, length);
}

// Takes the same lock as post, so the handover cannot run in the middle of a record being added.
// Do not call it with the lock already held by post's guard or another one.
void flush(MessageQueueSystem& from)
{
    std::lock_guard<VORN::LightweightMutex> guard(from.lock());
    from.flushOutgoing();
}

// The payload is a byte vector, so the number is copied out instead of read through a cast
// pointer. The message must hold at least four bytes.
uint32_t payloadU32(const RecordingSystem::Message& message)
{
    uint32_t value = 0;
    std::memcpy(&value, message.payload.data(), 4);
    return value;
}

// Counts its callbacks and its destruction.
class ProbeTask : public ThreadTaskBase {
public:
    // The counters and the list belong to the test and must outlive the task. They are reached
    // through pointers because dispatch may delete the task before the test looks at the results.
    ProbeTask(MessageQueueSystem* target, int* finished, int* destroyed, std::vector<std::string>* progress)
        : ThreadTaskBase(TopLevel, target, nullptr), finished_(finished), destroyed_(destroyed), progress_(progress)
    {
    }
    ~ProbeTask() override { ++*destroyed_; }
    void onFinished() override { ++*finished_; }
    void onProgress(float fraction, const std::string& caption) override
    {
        // to_string prints six decimals, so a fraction of 0.25 with the caption "hello" is
        // recorded as "0.250000 hello".
        progress_->push_back(std::to_string(fraction) + " " + caption);
    }

private:
    int* finished_;
    int* destroyed_;
    std::vector<std::string>* progress_;
};

}  // namespace

TEST(MessageQueueSystemTest, RecordSizeIsHeaderPlusPayloadRoundedToFour)
{
    struct Case {
        uint32_t length;
        uint32_t recordSize;
    };
    // With a 12-byte header, 5 bytes of payload make 17, rounded up to 20, and 25 make 37, rounded
    // up to 40. A length that is already a multiple of four gets no padding, and an empty payload
    // leaves the bare header.
    const Case cases[] = {{0, 12}, {1, 16}, {3, 16}, {4, 16}, {5, 20}, {8, 20}, {25, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        auto senderOwner = std::make_unique<RecordingSystem>();
        RecordingSystem& sender = *senderOwner;
        auto receiverOwner = std::make_unique<RecordingSystem>();
        RecordingSystem& receiver = *receiverOwner;
        std::vector<uint8_t> payload(c.length, 0xAB);
        post(sender, &receiver, 77, payload.data(), c.length);
        std::size_t pending = 0;
        // Before the flush the sender alone knows the record, and its pending size must already
        // include header and padding.
        ASSERT_TRUE(sender.pendingBytes(&receiver, pending));
        EXPECT_EQ(pending, c.recordSize);
        flush(sender);
        receiver.processIncoming();
        ASSERT_EQ(receiver.messages.size(), 1u);
        const auto& got = receiver.messages[0];
        EXPECT_EQ(got.word, 77u);
        EXPECT_EQ(got.recordSize, c.recordSize);
        EXPECT_EQ(got.headerLength, c.length);
        EXPECT_EQ(got.payload, payload);
        // The rounding bytes must be zero and not leftovers of the buffer. For a length of 25
        // there are three of them, 40 - 12 - 25.
        EXPECT_EQ(got.padding, std::vector<uint8_t>(c.recordSize - 12 - c.length, 0));
    }
}

TEST(MessageQueueSystemTest, NullPayloadLeavesPayloadBytesZero)
{
    auto senderOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& sender = *senderOwner;
    auto receiverOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& receiver = *receiverOwner;
    // A null pointer with a length reserves that many bytes and zeroes them, so the record still
    // has 12 + 8 = 20 bytes.
    post(sender, &receiver, 9, nullptr, 8);
    flush(sender);
    receiver.processIncoming();
    ASSERT_EQ(receiver.messages.size(), 1u);
    EXPECT_EQ(receiver.messages[0].payload, std::vector<uint8_t>(8, 0));
    EXPECT_EQ(receiver.messages[0].recordSize, 20u);
}

TEST(MessageQueueSystemTest, FlagBitsPassThroughToTheHandler)
{
    auto senderOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& sender = *senderOwner;
    auto receiverOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& receiver = *receiverOwner;
    // The queue hands over the whole 32-bit word with its upper bits untouched. A handler that
    // compares ids therefore has to apply kMessageIdMask first, as the check of the quit message
    // does.
    for (uint32_t word : {0xC001u, 0xFFFFC000u | 5u, 0x4000u | 16383u})
        post(sender, &receiver, word, nullptr, 0);
    flush(sender);
    receiver.processIncoming();
    ASSERT_EQ(receiver.messages.size(), 3u);
    EXPECT_EQ(receiver.messages[0].word, 0xC001u);
    EXPECT_EQ(receiver.messages[0].word & kMessageIdMask, kMessageQuit);
    EXPECT_EQ(receiver.messages[1].word, 0xFFFFC005u);
    EXPECT_EQ(receiver.messages[2].word, 0x7FFFu);
}

TEST(MessageQueueSystemTest, TaskMessagesAreDispatchedByIdEvenWithFlagBits)
{
    auto senderOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& sender = *senderOwner;
    auto receiverOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& receiver = *receiverOwner;
    int finished = 0, destroyed = 0;
    std::vector<std::string> progress;
    // Made with new because the finish message passes the task to the receiver, which deletes it
    // after the callback. The test must not touch it after the dispatch.
    auto* task = new ProbeTask(&receiver, &finished, &destroyed, &progress);

    // The payload is an 8-byte pointer, a 12-byte text field for the fraction and the caption
    // without a terminator: 8 + 12 + 5 = 25 bytes, which make a 40-byte record.
    const auto payload = makeTaskProgressPayload(task, 0.25, "hello");
    ASSERT_EQ(payload.size(), 25u);
    post(sender, &receiver, 0x8000u | kMessageTaskProgress, payload.data(), 25);
    std::size_t pending = 0;
    ASSERT_TRUE(sender.pendingBytes(&receiver, pending));
    EXPECT_EQ(pending, 40u);
    const uint64_t pointer = reinterpret_cast<uintptr_t>(task);
    // Posted after the progress record, since dispatching this one ends the task's life and a
    // later progress record would point to freed memory.
    post(sender, &receiver, 0xFFFFC000u | kMessageTaskFinished, &pointer, 8);
    flush(sender);
    receiver.processIncoming();

    // Task messages are recognised by their masked id and never reach the system's own handler.
    EXPECT_TRUE(receiver.messages.empty());
    EXPECT_EQ(progress, std::vector<std::string>{"0.250000 hello"});
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(destroyed, 1);
}

TEST(MessageQueueSystemTest, ProgressPayloadHoldsPointerFractionTextAndCaption)
{
    int finished = 0, destroyed = 0;
    std::vector<std::string> progress;
    {
        ProbeTask task(nullptr, &finished, &destroyed, &progress);
        struct Case {
            double fraction;
            const char* text;
            float parsed;
        };
        // The fraction travels as text with six decimals, so 0.123456789 arrives rounded as
        // 0.123457. Values with a short decimal form come back exactly.
        const Case cases[] = {{0.25, "0.250000", 0.25f},
                              {1.0, "1.000000", 1.0f},
                              {0.0, "0.000000", 0.0f},
                              {0.123456789, "0.123457", 0.123457f}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            const auto payload = makeTaskProgressPayload(&task, c.fraction, "\xE8\xBF\x9B\xE5\xBA\xA6");
            // The caption is counted in bytes, not characters: its six bytes of UTF-8 give 8 + 12
            // + 6 = 26.
            ASSERT_EQ(payload.size(), 26u);
            uint64_t pointer = 0;
            std::memcpy(&pointer, payload.data(), 8);
            EXPECT_EQ(pointer, reinterpret_cast<uintptr_t>(&task));
            // The text takes 8 of the field's 12 bytes. The comparison covers all 12, so the
            // remaining four have to be zero.
            char field[12] = {};
            std::memcpy(field, c.text, std::min(std::strlen(c.text), sizeof field));
            EXPECT_EQ(0, std::memcmp(payload.data() + 8, field, 12));
            EXPECT_EQ(std::string(payload.begin() + 20, payload.end()), "\xE8\xBF\x9B\xE5\xBA\xA6");

            TaskProgressRecord parsed;
            ASSERT_TRUE(parseTaskProgressPayload(payload.data(), static_cast<uint32_t>(payload.size()), parsed));
            EXPECT_EQ(parsed.task, &task);
            EXPECT_EQ(parsed.fraction, c.parsed);
            EXPECT_EQ(parsed.caption, "\xE8\xBF\x9B\xE5\xBA\xA6");
        }
        TaskProgressRecord parsed;
        // Pointer and fraction field need 20 bytes. With 19 the parser must refuse, although the
        // buffer behind the pointer is long enough; it has to go by the given length.
        EXPECT_FALSE(parseTaskProgressPayload(makeTaskProgressPayload(&task, 0.5, "").data(), 19, parsed));
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(MessageQueueSystemTest, TwoFlushesArriveInOneDispatchInFlushOrder)
{
    auto firstOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& first = *firstOwner;
    auto secondOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& second = *secondOwner;
    auto receiverOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& receiver = *receiverOwner;
    // The values count up in the order of the flushes, with both senders taking turns: 1 and 2 in
    // one flush, 3 from the other sender, then 4. One dispatch must deliver all of them in that
    // order.
    for (uint32_t value : {1u, 2u})
        post(first, &receiver, 100, &value, 4);
    flush(first);
    const uint32_t three = 3;
    post(second, &receiver, 100, &three, 4);
    flush(second);
    const uint32_t four = 4;
    post(first, &receiver, 100, &four, 4);
    flush(first);

    int handlerCalls = 0;
    receiver.onMessage = [&](uint32_t) { ++handlerCalls; };
    receiver.processIncoming();
    ASSERT_EQ(receiver.messages.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(payloadU32(receiver.messages[i]), i + 1);
    // A second dispatch must find nothing, so the handler count stays at four.
    receiver.processIncoming();
    EXPECT_EQ(handlerCalls, 4);
}

TEST(MessageQueueSystemTest, OutgoingEntryIsCreatedOnFirstPostAndKeptAfterFlush)
{
    auto senderOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& sender = *senderOwner;
    auto receiverOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& receiver = *receiverOwner;
    std::size_t pending = 0;
    // pendingBytes returns false when the sender has no entry for the receiver, which differs from
    // an entry with zero bytes. After a flush the entry remains and reports 0.
    EXPECT_FALSE(sender.pendingBytes(&receiver, pending));
    post(sender, &receiver, 3, nullptr, 0);
    ASSERT_TRUE(sender.pendingBytes(&receiver, pending));
    EXPECT_EQ(pending, 12u);
    flush(sender);
    ASSERT_TRUE(sender.pendingBytes(&receiver, pending));
    EXPECT_EQ(pending, 0u);

    // A post without a receiver is dropped and must not create an entry under the null key.
    post(sender, nullptr, 3, nullptr, 0);
    EXPECT_FALSE(sender.pendingBytes(nullptr, pending));
}

TEST(MessageQueueSystemTest, EmptyDispatchCallsNoHandler)
{
    auto receiverOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& receiver = *receiverOwner;
    int calls = 0;
    receiver.onMessage = [&](uint32_t) { ++calls; };
    receiver.processIncoming();
    receiver.processIncoming();
    EXPECT_EQ(calls, 0);
}

TEST(MessageQueueSystemTest, NestedDispatchDeliversEveryRecordOnce)
{
    auto senderOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& sender = *senderOwner;
    auto receiverOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& receiver = *receiverOwner;
    // The hook runs a second dispatch from within the first. The inner call may take only the
    // newly arrived record, as 51 and 52 still belong to the outer loop.
    receiver.onMessage = [&](uint32_t word) {
        if (word == 50) {
            // A handler that runs a frame of its own: new records arrive and are dispatched.
            post(sender, &receiver, 60, nullptr, 0);
            flush(sender);
            receiver.processIncoming();
        }
    };
    for (uint32_t word : {50u, 51u, 52u})
        post(sender, &receiver, word, nullptr, 0);
    flush(sender);
    receiver.processIncoming();
    // Another dispatch would deliver again any record that the nested call had left in the buffer.
    receiver.processIncoming();

    std::vector<uint32_t> words;
    for (const auto& message : receiver.messages)
        words.push_back(message.word);
    // 60 stands first because the inner dispatch completes while 50 is still being handled, and 50
    // enters the list only after its hook returns.
    EXPECT_EQ(words, (std::vector<uint32_t>{60, 50, 51, 52}));
}

// Order is promised per sender and not across senders. Each record carries the sender's index and
// a running number, so the receiver can check both loss and order.
TEST(MessageQueueSystemTest, ConcurrentSendersKeepTheirOwnOrder)
{
    constexpr int kSenders = 4;
    constexpr uint32_t kPerSender = 2000;
    auto receiverOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& receiver = *receiverOwner;
    std::atomic<int> sendersDone{0};
    std::vector<std::thread> threads;
    for (int s = 0; s < kSenders; ++s) {
        threads.emplace_back([&, s] {
            auto senderOwner = std::make_unique<RecordingSystem>();
            RecordingSystem& sender = *senderOwner;
            for (uint32_t i = 0; i < kPerSender; ++i) {
                const uint32_t value[2] = {static_cast<uint32_t>(s), i};
                // Varying lengths exercise the padding and the growth of the incoming buffer.
                std::vector<uint8_t> payload(8 + i % 5, 0x5A);
                std::memcpy(payload.data(), value, 8);
                post(sender, &receiver, 200, payload.data(), static_cast<uint32_t>(payload.size()));
                // Flushing every 16 records makes the handovers of the four threads interleave
                // with the dispatch on the test's thread.
                if (i % 16 == 15)
                    flush(sender);
            }
            flush(sender);
            sendersDone.fetch_add(1);
        });
    }
    // Dispatching goes on while the senders still work, until all 8000 records have arrived. The
    // message list is touched by this thread alone, so it needs no lock.
    ASSERT_TRUE(threadtest::dispatchUntil(receiver, [&] {
        return sendersDone.load() == kSenders && receiver.messages.size() == kSenders * kPerSender;
    }));
    for (auto& thread : threads)
        thread.join();

    std::vector<uint32_t> next(kSenders, 0);
    for (const auto& message : receiver.messages) {
        uint32_t value[2];
        std::memcpy(value, message.payload.data(), 8);
        ASSERT_LT(value[0], static_cast<uint32_t>(kSenders));
        // next holds the number expected from each sender. A lost, repeated or swapped record
        // breaks the sequence of its own sender without disturbing the others.
        EXPECT_EQ(value[1], next[value[0]]++);
        EXPECT_EQ(message.payload.size(), 8 + value[1] % 5);
    }
}

TEST(MessageQueueSystemTest, RegistryKeepsTheFirstSystemOfAThread)
{
    RecordingSystem& main = threadtest::mainThreadSystem();
    auto secondOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& second = *secondOwner;
    registerThreadMessageSystem(&second);
    EXPECT_EQ(currentThreadMessageSystem(), &main);

    // The start values are the opposite of what is expected later, so an assignment that never ran
    // would fail the checks.
    MessageQueueSystem* seenByFreshThread = &main;
    MessageQueueSystem* seenAfterRegistering = nullptr;
    MessageQueueSystem* seenAfterDestroying = &main;
    std::thread([&] {
        seenByFreshThread = currentThreadMessageSystem();
        {
            auto ownOwner = std::make_unique<RecordingSystem>();
            RecordingSystem& own = *ownOwner;
            // The first registration on this thread wins and the one after it is ignored.
            // Destroying the registered system at the end of the scope clears the thread's entry,
            // so no dangling pointer stays behind.
            registerThreadMessageSystem(&own);
            registerThreadMessageSystem(&second);
            seenAfterRegistering = currentThreadMessageSystem();
            EXPECT_EQ(seenAfterRegistering, &own);
        }
        seenAfterDestroying = currentThreadMessageSystem();
    }).join();
    EXPECT_EQ(seenByFreshThread, nullptr);
    EXPECT_NE(seenAfterRegistering, nullptr);
    EXPECT_EQ(seenAfterDestroying, nullptr);
    // Neither the other thread's registrations nor its cleanup may change the entry of this
    // thread.
    EXPECT_EQ(currentThreadMessageSystem(), &main);
}

TEST(MessageQueueSystemTest, StaleTaskMessagesReachNoCallbackButFreeTheTask)
{
    auto senderOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& sender = *senderOwner;
    auto receiverOwner = std::make_unique<RecordingSystem>();
    RecordingSystem& receiver = *receiverOwner;
    int finished = 0, destroyed = 0;
    std::vector<std::string> progress;
    auto* task = new ProbeTask(&receiver, &finished, &destroyed, &progress);
    const auto payload = makeTaskProgressPayload(task, 0.5, "old");
    post(sender, &receiver, kMessageTaskProgress, payload.data(), static_cast<uint32_t>(payload.size()));
    const uint64_t pointer = reinterpret_cast<uintptr_t>(task);
    post(sender, &receiver, kMessageTaskFinished, &pointer, 8);
    flush(sender);
    {
        // The task was never given to this pool. Stopping a pool makes every task created before
        // the stop stale, and a stale task's messages only free it.
        auto poolOwner = std::make_unique<ThreadPool>(1);
        ThreadPool& pool = *poolOwner;
        pool.stop();  // the task above now belongs to stopped work
    }
    receiver.processIncoming();
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(finished, 0);
    // The finish record still owns the task, so skipping the callback must not skip the deletion.
    EXPECT_EQ(destroyed, 1);
}

TEST(MessageQueueSystemTest, RequestQuitSetsTheQuitFlag)
{
    // The flag is global, so it is cleared before the test and again after it; otherwise the
    // request would stay visible to later tests.
    quitFlag.store(0);
    requestQuit();
    EXPECT_EQ(quitFlag.load(), 1);
    quitFlag.store(0);
}

TEST(MessageQueueSystemTest, BaseSystemFixesTheStartFolder)
{
    struct System : BaseSystem {
        void handleMessage(uint32_t, const void*, uint32_t) override {}
    };
    System first;
    // A copy of the text, so that a change made by the second system's constructor would be
    // noticed.
    const std::string folder = startupFolder;
    EXPECT_EQ(std::filesystem::path(folder), std::filesystem::current_path());
    EXPECT_FALSE(startupFolderW.empty());
    System second;
    EXPECT_EQ(startupFolder, folder);
}

TEST(MessageQueueSystemTest, FractionTextIgnoresTheLocale)
{
    // A locale whose decimal separator is a comma, compiled by glibc's own localedef.
    testsupport::TempDir dir;
    // The directory name has to equal the name passed to setlocale below, because glibc looks for
    // it under LOCPATH.
    const std::string compiled = (dir.path() / "de_DE.UTF-8").string();
    if (testsupport::runProgram({"localedef", "-i", "de_DE", "-f", "UTF-8", compiled}) != 0)
        GTEST_SKIP() << "localedef cannot build de_DE here (package locales missing)";
    const char* oldPath = std::getenv("LOCPATH");
    // Copied at once, since the pointer from getenv may become invalid when setenv replaces the
    // variable.
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("LOCPATH", dir.str().c_str(), 1);
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    char printed[16] = {};
    // Ordinary printf output serves as the control: it must show the comma, or the test would pass
    // without the locale having any effect.
    std::snprintf(printed, sizeof printed, "%.6f", 0.25);

    int finished = 0, destroyed = 0;
    std::vector<std::string> progress;
    ProbeTask task(nullptr, &finished, &destroyed, &progress);
    const auto payload = makeTaskProgressPayload(&task, 0.25, "");
    TaskProgressRecord parsed;
    const bool ok = parseTaskProgressPayload(payload.data(), static_cast<uint32_t>(payload.size()), parsed);

    // Locale and variable are restored before the first ASSERT, which leaves the function on
    // failure and would otherwise pass the comma on to the tests that follow.
    std::setlocale(LC_NUMERIC, "C");
    if (oldPath)
        ::setenv("LOCPATH", savedPath.c_str(), 1);
    else
        ::unsetenv("LOCPATH");

    ASSERT_TRUE(switched);
    EXPECT_STREQ(printed, "0,250000");  // the locale is in force
    // Reading as a C string works because zero bytes follow the eight characters in the 12-byte
    // field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(payload.data() + 8)), "0.250000");
    ASSERT_TRUE(ok);
    // Parsing must ignore the locale too; a reader expecting a comma would stop at the point and
    // return 0.
    EXPECT_EQ(parsed.fraction, 0.25f);
}

// A completion owns its task until it is dispatched; one that can no longer be delivered, because
// its sender or its receiver goes away first, frees the task without calling back.
TEST(MessageQueueSystemTest, UndeliveredCompletionsFreeTheirTasks)
{
    // The two rounds place the records on either side of the flush: still held by the sender, or
    // already in the receiver's incoming buffer. Whichever side holds them is destroyed first and
    // has to free the task.
    for (const bool flushed : {false, true}) {
        SCOPED_TRACE(flushed ? "received, never dispatched" : "never flushed");
        auto sender = std::make_unique<RecordingSystem>();
        auto receiver = std::make_unique<RecordingSystem>();
        int finished = 0, destroyed = 0;
        std::vector<std::string> progress;
        auto* task = new ProbeTask(receiver.get(), &finished, &destroyed, &progress);
        const auto payload = makeTaskProgressPayload(task, 0.5, "half");
        // This record names the same task but does not own it. If it freed the task as well, the
        // count would reach 2.
        post(*sender, receiver.get(), kMessageTaskProgress, payload.data(), static_cast<uint32_t>(payload.size()));
        const uint64_t pointer = reinterpret_cast<uintptr_t>(task);
        post(*sender, receiver.get(), kMessageTaskFinished, &pointer, 8);
        if (flushed) {
            flush(*sender);
            receiver.reset();
            EXPECT_EQ(destroyed, 1);
            sender.reset();
        } else {
            sender.reset();
            EXPECT_EQ(destroyed, 1);
            receiver.reset();
        }
        // Destroying the other system must not free the task a second time, as nothing of the
        // record may remain on its side.
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(finished, 0);
        EXPECT_TRUE(progress.empty());
    }
}
