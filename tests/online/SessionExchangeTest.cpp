// Synchronous exchanges against the loopback session stub (tests/online/session_stub.py), which
// speaks the wire format from its own reading of the tables: python3-cryptography for the
// cipher, its own framing. 127.0.0.1 only.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "RecordingConsole.h"
#include "StubProcess.h"
#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/CurrentUser.h"
#include "foundation/Loader.h"
#include "foundation/Settings.h"
#include "online/session.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using onlinetest::StubProcess;

const std::string kExchangePass = "Shared-pass-phrase-of-33-chars!!x";
const std::string kNewPass = "session-pass-from-the-greeting-42";
const std::string kPassword = "Secret-Pw-7731";

std::map<std::string, std::string> stubEnv()
{
    return {{"STUB_PASS", kExchangePass}, {"STUB_NEW_PASS", kNewPass}};
}

std::string requestBody(const std::string& extra = {})
{
    ArchiveWriter w;
    writeUserHeader(w);
    if (!extra.empty())
        w.writeString(extra);
    return w.takeBytes();
}

std::string fileRequest(const std::string& name)
{
    ArchiveWriter w;
    writeUserHeader(w);
    w.writeString(name);
    w.writeVarint(0);
    return w.takeBytes();
}

class SessionExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        globalSettings["SessionPassPhrase"] = kExchangePass;
        setCurrentUserName("tester");
        setAccountPassword(kPassword);
        sessionLimits().readMs = 3000;
        sessionLimits().connectMs = 3000;
        sessionLimits().retryPauseMs = 10;
        const char* cache = std::getenv("XDG_CACHE_HOME");
        if (cache)
            savedCache = cache;
        ::setenv("XDG_CACHE_HOME", dir.str().c_str(), 1);
    }
    void TearDown() override
    {
        sessionLimits() = SessionLimits{};
        globalSettings.erase("SessionPassPhrase");
        resetAccountRecord();
        if (savedCache.empty())
            ::unsetenv("XDG_CACHE_HOME");
        else
            ::setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
    }

    std::unique_ptr<StubProcess> stub(std::vector<std::string> args, int connections = 1)
    {
        args.push_back("--connections");
        args.push_back(std::to_string(connections));
        auto p = std::make_unique<StubProcess>("session_stub.py", args, stubEnv());
        EXPECT_TRUE(p->started());
        return p;
    }

    // One exchange of message 38 (ask for the ticket).
    Reply exchange38(StubProcess& server, std::shared_ptr<session>* keep = nullptr)
    {
        auto s = makeSession(context);
        EXPECT_TRUE(s->connect("127.0.0.1", server.port()));
        EXPECT_TRUE(s->sendMessage(38, requestBody()));
        Reply r = s->receiveReply();
        if (keep)
            *keep = s;
        else
            s->close();
        return r;
    }

    boost::asio::io_context context;
    testsupport::TempDir dir;
    std::string savedCache;
};

TEST_F(SessionExchangeTest, AFullExchangeTakesTheGreetingsPassPhraseAndReadsTheReply)
{
    auto server = stub({"--reply-body-hex", "01024f4b"});  // bool 1, string "OK"
    std::shared_ptr<session> s;
    const Reply r = exchange38(*server, &s);
    EXPECT_EQ(s->passPhrase(), kNewPass);
    s->close();
    EXPECT_EQ(r.id, 0xC026u);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.succeeded(38));
    Loader reader(r.body);
    std::string text;
    reader.readStringOrThrow(text);
    EXPECT_EQ(text, "OK");
    EXPECT_TRUE(reader.streamFormatFlag());

    const auto records = server->records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].find("\"deciphered\": true"), std::string::npos);
    EXPECT_EQ(onlinetest::recordNumber(records[0], "id"), 38);
    // The deciphered request opens with 00 AF 0F and carries the user header.
    EXPECT_EQ(onlinetest::recordField(records[0], "body").substr(0, 6), "00af0f");
    EXPECT_EQ(onlinetest::recordField(records[0], "body"), onlinetest::plainHex(requestBody()));
}

TEST_F(SessionExchangeTest, RefusalsAndOddRepliesKeepTheirStatus)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        uint32_t id;
        int status;
    };
    const Case cases[] = {
        {"refused 0x8026 comes back as 0xC026, status -1", {"--reply-id", "0x8026"}, 0xC026, -1},
        {"a notice without the reply flag has status 0", {"--reply-id", "0x0026"}, 0xC026, 0},
        {"L 0: a fragment with no id", {"--fault", "len0"}, 0xC000, 0},
        {"L 1: one id byte", {"--fault", "len1"}, 0xC000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto server = stub(c.args);
        const Reply r = exchange38(*server);
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.status, c.status);
        EXPECT_FALSE(r.succeeded(38));
    }
}

TEST_F(SessionExchangeTest, BrokenRepliesAreFailedWaitsNeverHangs)
{
    const char* faults[] = {"close-mid", "len2044", "count-max", "count-differs", "id-differs"};
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        auto server = stub({"--fault", fault});
        const auto start = std::chrono::steady_clock::now();
        const Reply r = exchange38(*server);
        EXPECT_EQ(r.id, 0u);
        EXPECT_TRUE(r.body.empty());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
}

TEST_F(SessionExchangeTest, ASilentServerIsBoundedByTheReadLimit)
{
    sessionLimits().readMs = 300;
    auto server = stub({"--fault", "silence"});
    auto s = makeSession(context);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(s->connect("127.0.0.1", server->port()));  // the greeting wait ends, the socket stays
    EXPECT_EQ(s->passPhrase(), kExchangePass);
    EXPECT_TRUE(s->sendMessage(38, requestBody()));
    EXPECT_EQ(s->receiveReply().id, 0u);
    EXPECT_EQ(s->receiveFile().id, 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Connected already: true at once, nothing read.
    EXPECT_TRUE(s->connect("127.0.0.1", server->port()));
    s->close();
    EXPECT_FALSE(s->isOpen());
}

TEST_F(SessionExchangeTest, AGreetingUnderAnotherPassPhraseKeepsTheDefault)
{
    auto server = stub({"--fault", "wrong-pass"});
    std::shared_ptr<session> s;
    const Reply r = exchange38(*server, &s);
    EXPECT_EQ(s->passPhrase(), kExchangePass);
    EXPECT_TRUE(r.succeeded(38));
}

TEST_F(SessionExchangeTest, NoServerNoConnection)
{
    // A port nobody listens on (taken from a stub that has ended).
    std::string port;
    {
        auto server = stub({});
        port = server->port();
    }
    auto s = makeSession(context);
    EXPECT_FALSE(s->connect("127.0.0.1", port));
    EXPECT_FALSE(s->isOpen());
    EXPECT_FALSE(s->sendMessage(38, requestBody()));
}

class SessionFileTest : public SessionExchangeTest {
protected:
    fs::path makeSource(const std::string& name, size_t size)
    {
        fs::create_directories(dir.path() / "served");
        std::string data(size, '\0');
        for (size_t i = 0; i < size; ++i)
            data[i] = char((i * 7919) % 253);
        testsupport::writeFileBytes(dir.path() / "served" / name, data);
        return dir.path() / "served" / name;
    }
    std::vector<std::string> serving(std::vector<std::string> extra = {})
    {
        std::vector<std::string> a{"--files", (dir.path() / "served").string()};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    bool sameFile(const fs::path& a, const fs::path& b)
    {
        return testsupport::runProgram({"cmp", "-s", a.string(), b.string()}) == 0;
    }
};

TEST_F(SessionFileTest, AThreeChunkDownloadReportsProgressAndReturnsTheFinalPath)
{
    const fs::path source = makeSource("updater.exe", 25000);
    auto server = stub(serving({"--chunk", "10000"}));
    const fs::path target = dir.path() / "got" / "updater.exe";
    auto s = makeSession(context);
    ASSERT_TRUE(s->connect("127.0.0.1", server->port()));
    std::vector<float> reports;
    const Reply r = s->requestFile(fileRequest("updater.exe"), target.string(), [&](float f) { reports.push_back(f); });
    s->close();
    EXPECT_EQ(r.id, 0xC010u);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.body, target.string());
    ASSERT_EQ(reports.size(), 3u);
    float sum = 0;
    for (float f : reports)
        sum += f;
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
    EXPECT_TRUE(sameFile(source, target));
    EXPECT_FALSE(fs::exists(target.string() + ".pie"));
}

TEST_F(SessionFileTest, WithoutAWantedPathFilesGoToThePrivateCacheFolder)
{
    const fs::path source = makeSource("request.update", 3000);
    auto server = stub(serving());
    auto s = makeSession(context);
    ASSERT_TRUE(s->connect("127.0.0.1", server->port()));
    const Reply r = s->requestFile(fileRequest("request.update"), "");
    const fs::path folder = dir.path() / "kvta" / "tempFiles";
    EXPECT_EQ(r.body, (folder / "request.update").string());
    EXPECT_TRUE(sameFile(source, folder / "request.update"));
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SessionFileTest, AStalePartFileIsStartedAfresh)
{
    const fs::path source = makeSource("static.update", 5000);
    const fs::path target = dir.path() / "static.update";
    testsupport::writeFileBytes(target.string() + ".pie", std::string(4000, 'z'));
    auto server = stub(serving());
    auto s = makeSession(context);
    ASSERT_TRUE(s->connect("127.0.0.1", server->port()));
    const Reply r = s->requestFile(fileRequest("static.update"), target.string());
    EXPECT_EQ(r.body, target.string());
    EXPECT_TRUE(sameFile(source, target));
}

TEST_F(SessionFileTest, RefusedAndHostileTransfersFailAndWriteNothingOutside)
{
    makeSource("f.bin", 3000);
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    const std::string longName(256, 'n');
    const Case cases[] = {
        {"refused 0x8010", {"--fault", "refuse-file"}},
        {"a file the server lacks", {}},
        {"name with ../", {"--fault", "hostile-name", "--hostile-name", "../escape.bin"}},
        {"absolute name", {"--fault", "hostile-name", "--hostile-name", "/tmp/escape.bin"}},
        {"name ..", {"--fault", "hostile-name", "--hostile-name", ".."}},
        {"name .", {"--fault", "hostile-name", "--hostile-name", "."}},
        {"control character", {"--fault", "hostile-name", "--hostile-name", "a\tb"}},
        {"empty name, no wanted path", {"--fault", "hostile-name", "--hostile-name", ""}},
        {"256-byte name", {"--fault", "hostile-name", "--hostile-name", longName}},
        {"size 0x40000000", {"--hostile-size", "0x40000000"}},
        {"first chunk of 12 bytes", {"--fault", "short-header"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto server = stub(serving(c.args));
        auto s = makeSession(context);
        ASSERT_TRUE(s->connect("127.0.0.1", server->port()));
        const std::string wanted = std::string(c.what) == "a file the server lacks" ? "missing.bin" : "f.bin";
        const Reply r = s->requestFile(fileRequest(wanted), "");
        EXPECT_EQ(r.id, 0u);
        EXPECT_TRUE(r.body.empty());
        EXPECT_EQ(s->transfer() == nullptr || !s->transfer()->isOpen(), true);
        s->close();
    }
    EXPECT_FALSE(fs::exists(dir.path() / "kvta" / "escape.bin"));
    EXPECT_FALSE(fs::exists(dir.path() / "escape.bin"));
    // Nothing completed in the cache folder.
    EXPECT_FALSE(fs::exists(dir.path() / "kvta" / "tempFiles" / "f.bin"));
}

TEST_F(SessionFileTest, APartFileGrownBeyondItsSizeIsDeleted)
{
    makeSource("f.bin", 5000);
    auto server = stub(serving({"--fault", "too-long", "--chunk", "3000"}));
    const fs::path target = dir.path() / "f.bin";
    auto s = makeSession(context);
    ASSERT_TRUE(s->connect("127.0.0.1", server->port()));
    EXPECT_EQ(s->requestFile(fileRequest("f.bin"), target.string()).id, 0u);
    EXPECT_FALSE(fs::exists(target.string() + ".pie"));
    EXPECT_FALSE(fs::exists(target));
}

// A server that keeps a transfer alive with a few bytes now and then, each message well within
// the read limit, is cut off by the limits of the whole transfer; a transfer that fails in any
// way leaves no part file behind.
TEST_F(SessionFileTest, ATransferEndsWithinItsLimitsAndAFailedOneLeavesNoPartFile)
{
    makeSource("f.bin", 40);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int transferMs;
        int bytesPerSecond;
    };
    // Dripping: 2 bytes a message, one message every 150 ms, 3 s for the whole file.
    const Case cases[] = {
        {"connection cut after the first chunk", {"--fault", "cut-file", "--chunk", "30"}, 60000, 0},
        {"dripping past the whole-transfer limit", {"--chunk", "2", "--drip-ms", "150"}, 600, 0},
        {"dripping below the minimum rate", {"--chunk", "2", "--drip-ms", "150"}, 60000, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sessionLimits().readMs = 500;
        sessionLimits().transferMs = c.transferMs;
        sessionLimits().transferBytesPerSecond = c.bytesPerSecond;
        auto server = stub(serving(c.args));
        const fs::path target = dir.path() / "drip" / "f.bin";
        auto s = makeSession(context);
        ASSERT_TRUE(s->connect("127.0.0.1", server->port()));
        const Reply r = s->requestFile(fileRequest("f.bin"), target.string());
        EXPECT_EQ(r.id, 0u);
        EXPECT_TRUE(r.body.empty());
        EXPECT_FALSE(fs::exists(target.string() + ".pie"));
        EXPECT_FALSE(fs::exists(target));
        s->close();
    }
}

TEST_F(SessionFileTest, PartFilesNeverFollowLinks)
{
    makeSource("f.bin", 2000);
    const fs::path victim = dir.path() / "victim.txt";
    testsupport::writeFileBytes(victim, "keep me");
    const fs::path target = dir.path() / "f.bin";
    fs::create_symlink(victim, target.string() + ".pie");
    auto server = stub(serving());
    auto s = makeSession(context);
    ASSERT_TRUE(s->connect("127.0.0.1", server->port()));
    EXPECT_EQ(s->requestFile(fileRequest("f.bin"), target.string()).id, 0u);
    EXPECT_EQ(testsupport::readFileBytes(victim), "keep me");
}

// A file chunk is taken only while requestFile waits for it. One that comes in place of the
// greeting or of a reply is dropped with a console error and ends the exchange: an earlier
// download of the same name stays as it was.
TEST_F(SessionFileTest, AFileNobodyAskedForIsDroppedAndEndsTheExchange)
{
    const fs::path source = makeSource("updater.exe", 3000);
    const fs::path earlier = dir.path() / "kvta" / "tempFiles" / "updater.exe";
    {
        auto server = stub(serving());
        auto s = makeSession(context);
        ASSERT_TRUE(s->connect("127.0.0.1", server->port()));
        ASSERT_EQ(s->requestFile(fileRequest("updater.exe"), "").body, earlier.string());
        s->close();
    }
    ASSERT_TRUE(sameFile(source, earlier));
    struct Case {
        const char* what;
        const char* fault;
    };
    const Case cases[] = {
        {"in place of the greeting", "unasked-file-greeting"},
        {"in place of the reply to message 38", "unasked-file-reply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::RecordingConsole console;
        auto server = stub({"--fault", c.fault});
        auto s = makeSession(context);
        const bool connected = s->connect("127.0.0.1", server->port());
        Reply r;
        if (connected && s->sendMessage(38, requestBody()))
            r = s->receiveReply();
        EXPECT_EQ(r.id, 0u);
        EXPECT_TRUE(r.body.empty());
        EXPECT_FALSE(s->isOpen());
        EXPECT_EQ(s->transfer(), nullptr);
        EXPECT_EQ(console.count(kConsoleError), 1);
        s->close();
        EXPECT_TRUE(sameFile(source, earlier));
        EXPECT_FALSE(fs::exists(earlier.string() + ".pie"));
    }
}

TEST_F(SessionFileTest, NoSecretReachesTheOutput)
{
    makeSource("updater.exe", 4000);
    auto server = stub(serving({"--chunk", "1500"}), 2);
    // Everything this process prints during two exchanges goes to a file we then search.
    const fs::path captured = dir.path() / "output.txt";
    fflush(stdout);
    fflush(stderr);
    const int savedOut = ::dup(1), savedErr = ::dup(2);
    const int fd = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    {
        auto s = makeSession(context);
        s->connect("127.0.0.1", server->port());
        s->requestFile(fileRequest("updater.exe"), (dir.path() / "u.exe").string());
        s->close();
        Reply r = exchange38(*server);
        (void)r;
    }
    fflush(stdout);
    fflush(stderr);
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    ::close(savedOut);
    ::close(savedErr);
    ::close(fd);
    const std::string output = testsupport::readFileBytes(captured);
    const auto records = server->records();
    EXPECT_EQ(records.size(), 2u);
    for (const std::string& secret : {kExchangePass, kNewPass, kPassword})
        EXPECT_EQ(output.find(secret), std::string::npos);
    EXPECT_EQ(testsupport::readFileBytes(server->stderrPath()).find(kExchangePass), std::string::npos);
}

}  // namespace
}  // namespace zel
