// The asynchronous mode against the loopback session stub, with the network context run by the
// test on its own thread, in bounded slices.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <filesystem>

#include "StubProcess.h"
#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "online/session.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using onlinetest::StubProcess;

const std::string kPass = "Shared-pass-phrase-of-33-chars!!x";

struct Heard {
    uint32_t id;
    std::string body;
};

class RecordingSession : public session {
public:
    using session::session;
    void onMessage(uint32_t id, const char* body, size_t size) override { heard.push_back({id, std::string(body ? body : "", size)}); }
    void onFragment(uint32_t id) override { ++fragments; }
    std::string localPathFor(const std::string&) override { return folder; }
    std::vector<Heard> heard;
    int fragments = 0;
    std::string folder;
};

class SessionAsyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        globalSettings["SessionPassPhrase"] = kPass;
        setCurrentUserName("tester");
        sessionLimits().readMs = 200;  // the stub sends no greeting here: connect's wait ends soon
        sessionLimits().retryPauseMs = 10;
    }
    void TearDown() override
    {
        sessionLimits() = SessionLimits{};
        globalSettings.erase("SessionPassPhrase");
        resetAccountRecord();
    }
    std::shared_ptr<RecordingSession> connect(StubProcess& server)
    {
        auto s = std::make_shared<RecordingSession>(context);
        EXPECT_TRUE(s->connect("127.0.0.1", server.port()));
        s->startAsync();
        return s;
    }
    // Runs the context in slices until the condition holds; at most 10 s.
    template <class Pred>
    bool runUntil(Pred done)
    {
        for (int i = 0; i < 500 && !done(); ++i) {
            context.restart();
            context.run_for(std::chrono::milliseconds(20));
        }
        return done();
    }
    // After a close every pending operation ends at once; run their handlers (bounded).
    void drain()
    {
        context.restart();
        context.run_for(std::chrono::seconds(2));
    }
    boost::asio::io_context context;
    testsupport::TempDir dir;
};

std::string request38()
{
    ArchiveWriter w;
    writeUserHeader(w);
    return w.takeBytes();
}

TEST_F(SessionAsyncTest, AQueuedRequestsReplyReachesTheHookFragmentByFragment)
{
    // A reply of 5000 bytes: three fragments, one message.
    const std::string replyBody(5000, 'r');
    std::string hex;
    for (unsigned char c : replyBody) {
        static const char* d = "0123456789abcdef";
        hex.push_back(d[c >> 4]);
        hex.push_back(d[c & 15]);
    }
    StubProcess server("session_stub.py", {"--no-greeting", "--reply-body-hex", hex},
                       {{"STUB_PASS", kPass}});
    ASSERT_TRUE(server.started());
    auto s = connect(server);
    auto job = std::make_shared<SendJob>();
    const std::string body = request38();
    job->fragments = s->encodeMessage(38, body.data(), body.size());
    job->id = 38;
    s->queueSend(job);
    ASSERT_TRUE(runUntil([&] { return !s->heard.empty(); }));
    EXPECT_EQ(s->heard[0].id, 0xC026u);
    EXPECT_EQ(s->heard[0].body, replyBody);
    EXPECT_EQ(s->fragments, 3);
    EXPECT_EQ(s->heard.size(), 1u);
    EXPECT_EQ(s->pendingJobs(), 0u);
    s->close();
    drain();
}

TEST_F(SessionAsyncTest, AnUploadIsSentAsChunksAndAFailedOneIsRetired)
{
    const fs::path file = dir.path() / "up.bin";
    testsupport::writeFileBytes(file, std::string(5000000, 'u'));
    StubProcess server("session_stub.py", {"--no-greeting"}, {{"STUB_PASS", kPass}});
    ASSERT_TRUE(server.started());
    auto s = connect(server);

    TransferFile missing;
    missing.path = (dir.path() / "absent.bin").string();
    missing.remoteName = "absent.bin";
    auto failing = std::make_shared<SendJob>();
    failing->id = kFileChunkId;
    failing->upload = &missing;

    TransferFile upload;
    upload.path = file.string();
    upload.remoteName = "nine.name";
    auto job = std::make_shared<SendJob>();
    job->id = kFileChunkId;
    job->upload = &upload;

    s->queueSend(failing);
    s->queueSend(job);
    ASSERT_TRUE(runUntil([&] { return s->pendingJobs() == 0; }));
    s->close();
    drain();
    EXPECT_TRUE(server.waitExit(5000));  // the stub has read everything and ended

    // The failed upload is reported with the reply flag alone, then the next job runs.
    ASSERT_FALSE(s->heard.empty());
    EXPECT_EQ(s->heard[0].id, 0x8010u);
    EXPECT_EQ(s->heard[0].body, "absent.bin");
    std::vector<std::string> progress;
    for (const Heard& h : s->heard)
        if (h.id == kProgressId)
            progress.push_back(h.body);
    EXPECT_EQ(progress, (std::vector<std::string>{"0.417992", "0.835989", "1.000000"}));

    const auto records = server.records();
    ASSERT_EQ(records.size(), 3u);
    const long long sizes[] = {2089984, 2089984, 820054};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(onlinetest::recordNumber(records[i], "id"), 0xC010);
        EXPECT_EQ(onlinetest::recordNumber(records[i], "size"), sizes[i]);
    }
    EXPECT_EQ(onlinetest::recordField(records[0], "head").substr(0, 20), "6e696e652e6e616d650a");  // "nine.name\n"
}

TEST_F(SessionAsyncTest, AFileArrivesWithProgressAndItsPath)
{
    fs::create_directories(dir.path() / "served");
    testsupport::writeFileBytes(dir.path() / "served" / "static.update", std::string(25000, 's'));
    StubProcess server("session_stub.py",
                       {"--no-greeting", "--files", (dir.path() / "served").string(), "--chunk", "10000"},
                       {{"STUB_PASS", kPass}});
    ASSERT_TRUE(server.started());
    auto s = connect(server);
    s->folder = (dir.path() / "in").string();
    ArchiveWriter w;
    writeUserHeader(w);
    w.writeString("static.update");
    w.writeVarint(0);
    auto job = std::make_shared<SendJob>();
    job->fragments = s->encodeMessage(16, w.bytes().data(), w.size());
    job->id = 16;
    s->queueSend(job);
    const std::string target = (dir.path() / "in" / "static.update").string();
    ASSERT_TRUE(runUntil([&] { return !s->heard.empty() && s->heard.back().id == kFileChunkId; }));
    s->close();
    EXPECT_EQ(s->heard.back().body, target);
    EXPECT_EQ(testsupport::readFileBytes(target), std::string(25000, 's'));
    int progress = 0;
    for (const Heard& h : s->heard)
        progress += h.id == kProgressId;
    EXPECT_EQ(progress, 3);
    drain();
}

TEST_F(SessionAsyncTest, BytesTheGreetingReadTookAlongReachTheAsynchronousReader)
{
    StubProcess server("session_stub.py", {"--fault", "notice-after-greeting"}, {{"STUB_PASS", kPass}});
    ASSERT_TRUE(server.started());
    auto s = connect(server);
    ASSERT_TRUE(runUntil([&] { return !s->heard.empty(); }));
    EXPECT_EQ(s->heard[0].id, 0x0005u);
    EXPECT_EQ(s->heard[0].body, "notice");
    s->close();
    drain();
}

TEST_F(SessionAsyncTest, BrokenHeadersAndIdleSessionsClose)
{
    {
        StubProcess server("session_stub.py", {"--no-greeting", "--fault", "len2044"}, {{"STUB_PASS", kPass}});
        ASSERT_TRUE(server.started());
        auto s = connect(server);
        auto job = std::make_shared<SendJob>();
        const std::string body = request38();
        job->fragments = s->encodeMessage(38, body.data(), body.size());
        job->id = 38;
        s->queueSend(job);
        EXPECT_TRUE(runUntil([&] { return !s->isOpen(); }));
        EXPECT_TRUE(s->heard.empty());
        drain();
    }
    {
        sessionLimits().idleSeconds = 1;
        StubProcess server("session_stub.py", {"--fault", "silence"}, {{"STUB_PASS", kPass}});
        ASSERT_TRUE(server.started());
        auto s = connect(server);
        EXPECT_TRUE(runUntil([&] { return !s->isOpen(); }));  // "session time out"
        EXPECT_EQ(s->lastActivity(), 0);
        drain();
    }
}

}  // namespace
}  // namespace zel
