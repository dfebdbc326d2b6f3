#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Ciphers.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "online/session.h"

namespace zel {
namespace {

using testsupport::hexBytes;
using testsupport::toHex;

const std::string kWirePass = "0123456789abcdefghijABCDEFGHIJ-_!";  // 33 characters, as the server's

std::string wireOf(const FragmentQueue& q)
{
    std::string out;
    for (const Fragment& f : q)
        out.append(reinterpret_cast<const char*>(f.bytes), f.wireSize());
    return out;
}

// Reads fragments from a byte string as the socket reader would.
DecodeStatus decodeBytes(const std::string& bytes, FragmentQueue& out)
{
    size_t pos = 0;
    return decodeFragments(
        [&](void* dst, size_t n) {
            if (bytes.size() - pos < n)
                return false;
            std::memcpy(dst, bytes.data() + pos, n);
            pos += n;
            return true;
        },
        out);
}

class SessionWireTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        globalSettings["SessionPassPhrase"] = kWirePass;
        s = makeSession(context);
    }
    void TearDown() override { globalSettings.erase("SessionPassPhrase"); }
    boost::asio::io_context context;
    std::shared_ptr<session> s;
};

TEST_F(SessionWireTest, EncodingSplitsTheEncipheredBodyByTheTable)
{
    struct Case {
        const char* what;
        size_t bodySize;
        std::vector<uint32_t> lengths;  // L of every fragment
        uint32_t count;
    };
    const Case cases[] = {
        {"empty body: one fragment, count 0", 0, {2}, 0},
        {"2041 bytes encipher to 2048: L 2043 then L 9", 2041, {2043, 9}, 2},
        {"2041 x 16 enciphered bytes: 16 full fragments", 32650, std::vector<uint32_t>(16, 2043), 16},
        {"one byte: one block", 1, {18}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string body(c.bodySize, 'b');
        const auto q = s->encodeMessage(0x0026, body.data(), body.size());
        ASSERT_EQ(q->size(), c.lengths.size());
        for (size_t i = 0; i < q->size(); ++i) {
            EXPECT_EQ((*q)[i].length, c.lengths[i]);
            EXPECT_EQ((*q)[i].headerLength(), c.lengths[i]);
            EXPECT_EQ((*q)[i].headerCount(), c.count);
            EXPECT_EQ((*q)[i].id(), 0x0026u);
        }
        EXPECT_EQ(s->lastMessageId(), 0x26u);
        // Read back and assembled, the body is what went in.
        FragmentQueue back;
        ASSERT_EQ(decodeBytes(wireOf(*q), back), DecodeStatus::Ok);
        EXPECT_EQ(back.size(), q->size());
        EXPECT_EQ(s->assembleBody(back).str(), body);
    }
    const auto empty = s->encodeMessage(0x8010, nullptr, 0);
    EXPECT_EQ(toHex(wireOf(*empty)), "00 02 00 00 00 80 10");
}

TEST_F(SessionWireTest, EnciphermentMatchesOpensslsCommandLine)
{
    const std::string body = "a known body of the online session";
    const auto q = s->encodeMessage(0x26, body.data(), body.size());
    const std::string payload = joinPayloads(*q);
    auto hexOf = [](const std::string& bytes) {
        std::string t = toHex(bytes);
        t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
        return t;
    };
    // Key and vector by the session's rule, computed with openssl's own digest.
    std::string keyHex, ivHex;
    testsupport::TempDir dir;
    testsupport::writeFileBytes(dir.path() / "p", kWirePass);
    testsupport::writeFileBytes(dir.path() / "zp", "0" + kWirePass);
    testsupport::writeFileBytes(dir.path() / "body", body);
    ASSERT_EQ(testsupport::runProgram({"openssl", "dgst", "-md5", "-r", (dir.path() / "p").string()}, &keyHex), 0);
    ASSERT_EQ(testsupport::runProgram({"openssl", "dgst", "-md5", "-r", (dir.path() / "zp").string()}, &ivHex), 0);
    std::string cipher;
    ASSERT_EQ(testsupport::runProgram({"openssl", "enc", "-aes-128-cbc", "-K", keyHex.substr(0, 32), "-iv",
                                       ivHex.substr(0, 32), "-in", (dir.path() / "body").string()},
                                      &cipher),
              0);
    EXPECT_EQ(hexOf(payload), hexOf(cipher));
}

TEST_F(SessionWireTest, RequestBodiesOpenWithTheUserHeader)
{
    setCurrentUserName("tester");
    setAccountPassword("pw");
    ArchiveWriter w;
    writeUserHeader(w);
    w.writeString("updater.exe");
    w.writeVarint(0);
    const std::string body = w.bytes();
    EXPECT_EQ(toHex(body.substr(0, 3)), "00 AF 0F");
    EXPECT_EQ(body.substr(body.size() - 13), hexBytes("0B") + "updater.exe" + std::string(1, '\0'));
    resetAccountRecord();
}

TEST_F(SessionWireTest, ReaderRefusesWhatTheFormatForbids)
{
    auto header = [](uint32_t length, uint32_t count, uint32_t id) {
        std::string h;
        h.push_back(char(length >> 8));
        h.push_back(char(length));
        h.push_back(char(count >> 16));
        h.push_back(char(count >> 8));
        h.push_back(char(count));
        h.push_back(char(id >> 8));
        h.push_back(char(id));
        return h;
    };
    const std::string full(2041, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        DecodeStatus expected;
        size_t fragments;
    };
    const Case cases[] = {
        {"L 2044 refused before the payload", header(2044, 1, 0xC026), DecodeStatus::LengthTooLarge, 1},
        {"L 2043 accepted", header(2043, 1, 0xC026) + full, DecodeStatus::Ok, 1},
        {"L 0: no payload, no id", header(0, 1, 0).substr(0, 5), DecodeStatus::Ok, 1},
        {"L 1: one id byte", header(1, 1, 0xC000).substr(0, 6), DecodeStatus::Ok, 1},
        {"count 2^24 - 1 refused", header(2043, 0xFFFFFF, 0xC026) + full, DecodeStatus::CountTooLarge, 1},
        {"count 32768 accepted as a bound", header(2, 32768, 0xC026), DecodeStatus::ShortRead, 2},
        {"a chunk message of 1025 fragments refused", header(2043, 1025, 0xC010) + full,
         DecodeStatus::CountTooLarge, 1},
        {"count differs between fragments", header(2043, 2, 0xC026) + full + header(9, 3, 0xC026) + "1234567",
         DecodeStatus::CountChanged, 2},
        {"id differs between fragments", header(2043, 2, 0xC026) + full + header(9, 2, 0xC027) + "1234567",
         DecodeStatus::IdChanged, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FragmentQueue q;
        EXPECT_EQ(decodeBytes(c.bytes, q), c.expected);
        EXPECT_EQ(q.size(), c.fragments);
    }
    FragmentQueue zero;
    ASSERT_EQ(decodeBytes(header(0, 1, 0).substr(0, 5), zero), DecodeStatus::Ok);
    EXPECT_EQ(zero.front().id(), 0u);
    EXPECT_EQ(zero.front().payloadSize(), 0u);
}

TEST_F(SessionWireTest, EveryPrefixOfAMessageIsAFailedRead)
{
    const std::string body(5000, 'q');
    const std::string wire = wireOf(*s->encodeMessage(0xC026, body.data(), body.size()));
    for (size_t n = 0; n < wire.size(); ++n) {
        FragmentQueue q;
        ASSERT_EQ(decodeBytes(wire.substr(0, n), q), DecodeStatus::ShortRead) << n;
    }
    FragmentQueue q;
    EXPECT_EQ(decodeBytes(wire, q), DecodeStatus::Ok);
}

TEST_F(SessionWireTest, ChunkHeadersAreBoundedAndNamesPlain)
{
    auto chunk = [](const std::string& name, uint32_t total, const std::string& data = {}) {
        std::string c = name + "\n";
        for (int i = 3; i >= 0; --i)
            c.push_back(char(total >> (8 * i)));
        c += std::string(7, '\0') + "\x05";
        return c + data;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
    };
    const Case cases[] = {
        {"12 bytes refused", chunk("", 0).substr(0, 12), false},
        {"13 bytes, empty name, no data: a header", chunk("", 0), true},
        {"size 0x3FFFFFFF accepted", chunk("f", 0x3FFFFFFF), true},
        {"size 0x40000000 refused", chunk("f", 0x40000000), false},
        {"a 255-byte name accepted", chunk(std::string(255, 'n'), 3), true},
        {"a 256-byte name refused", chunk(std::string(256, 'n'), 3), false},
        {"no newline refused", std::string(40, 'n'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferFile record;
        size_t headerLength = 0;
        EXPECT_EQ(parseChunkHeader(c.bytes, record, &headerLength), c.ok);
    }
    TransferFile record;
    size_t headerLength = 0;
    std::string name;
    ASSERT_TRUE(parseChunkHeader(chunk("a.bin", 9, "xyz"), record, &headerLength, &name));
    EXPECT_EQ(name, "a.bin");
    EXPECT_EQ(headerLength, 18u);
    EXPECT_EQ(record.totalSize, 9);
    EXPECT_EQ(record.modificationTime, 5u);

    const std::pair<std::string, bool> names[] = {{"updater.exe", true}, {"", false}, {".", false}, {"..", false},
                                                  {"a/b", false},        {"a\\b", false}, {"a\x01" "b", false},
                                                  {"a\x7f", false},      {"数据.update", true}};
    for (const auto& [n, ok] : names)
        EXPECT_EQ(isPlainFileName(n, false), ok) << n;
    EXPECT_TRUE(isPlainFileName("", true));
}

TEST_F(SessionWireTest, BodiesOfFileChunksAreNotDeciphered)
{
    const std::string raw = "plain chunk bytes";
    FragmentQueue q;
    splitIntoFragments(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(), kFileChunkId, q);
    s->encodeMessage(kFileChunkId, nullptr, 0);  // last id 0xC010
    EXPECT_EQ(s->assembleBody(q).str(), raw);
    s->encodeMessage(0xC026, nullptr, 0);
    EXPECT_TRUE(s->assembleBody(q).empty());  // not a cipher text: fails to decipher, empty
    EXPECT_TRUE(s->assembleBody(FragmentQueue{}).empty());
}

TEST_F(SessionWireTest, ReplyStatusFollowsTheFlags)
{
    EXPECT_EQ(replyStatus(0xC026), 1);
    EXPECT_EQ(replyStatus(0x8026), -1);
    EXPECT_EQ(replyStatus(0x4026), 0);
    EXPECT_EQ(replyStatus(0x0026), 0);
    Reply r{0xC026, "", -1};
    EXPECT_FALSE(r.succeeded(38));
    r.status = 1;
    EXPECT_TRUE(r.succeeded(38));
    EXPECT_FALSE(r.succeeded(37));
}

TEST_F(SessionWireTest, UploadsAreCutIntoChunksWithProgress)
{
    testsupport::TempDir dir;
    const auto file = dir.path() / "big.bin";
    std::string data(5000000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 131 % 251);
    testsupport::writeFileBytes(file, data);

    TransferFile upload;
    upload.path = file.string();
    upload.remoteName = "dir/nine.name";  // the last component, 9 bytes, goes into the header
    SendJob job;
    job.upload = &upload;
    const size_t expected[] = {2089984, 2089984, 820054};
    const float fractions[] = {0.418f, 0.836f, 1.0f};
    std::string sent;
    for (int i = 0; i < 3; ++i) {
        job.fragments.reset();
        const float f = upload.readNextChunk(job, kFileChunkId);
        EXPECT_NEAR(f, fractions[i], 0.001f);
        const std::string chunk = joinPayloads(*job.fragments);
        EXPECT_EQ(chunk.size(), expected[i]);
        EXPECT_EQ((*job.fragments)[0].id(), kFileChunkId);
        sent += i == 0 ? chunk.substr(22) : chunk;
        if (i == 0) {
            EXPECT_EQ(chunk.substr(0, 10), "nine.name\n");
            EXPECT_EQ(job.fragments->size(), 1024u);
        }
    }
    EXPECT_FALSE(upload.isOpen());
    EXPECT_EQ(sent, data);

    // A start offset at the end starts two bytes before it.
    TransferFile tail;
    tail.path = file.string();
    tail.remoteName = "t";
    tail.startOffset = 5000000;
    SendJob tailJob;
    EXPECT_FLOAT_EQ(tail.readNextChunk(tailJob, kFileChunkId), 1.0f);
    EXPECT_EQ(joinPayloads(*tailJob.fragments).substr(14), data.substr(data.size() - 2));
}

TEST_F(SessionWireTest, UploadsThatCannotBeSentAreRefusedBeforeSending)
{
    testsupport::TempDir dir;
    const auto huge = dir.path() / "huge.bin";
    {
        const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(1) << 30), 0);  // sparse: 1 GiB costs nothing
        ::close(fd);
    }
    sessionLimits().retryPauseMs = 1;
    struct Case {
        const char* what;
        std::string path;
    };
    for (const Case& c : {Case{"1 GiB", huge.string()}, Case{"missing", (dir.path() / "none").string()}}) {
        SCOPED_TRACE(c.what);
        TransferFile upload;
        upload.path = c.path;
        upload.remoteName = "x";
        SendJob job;
        EXPECT_LT(upload.readNextChunk(job, kFileChunkId), 0.0f);
        EXPECT_FALSE(upload.isOpen());
        EXPECT_TRUE(!job.fragments || job.fragments->empty());
    }
    sessionLimits() = SessionLimits{};
}

TEST_F(SessionWireTest, ClosedSessionsNeitherSendNorWait)
{
    EXPECT_FALSE(s->isOpen());
    EXPECT_FALSE(s->sendMessage(38, "x"));
    const Reply r = s->receiveReply();
    EXPECT_EQ(r.id, 0u);
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(s->receiveFile().id, 0u);
    // Without an address or a pass phrase nothing is even tried.
    EXPECT_FALSE(s->connect("", "2002"));
    globalSettings.erase("SessionPassPhrase");
    auto noPass = makeSession(context);
    EXPECT_FALSE(noPass->connect("127.0.0.1", "1"));
    EXPECT_FALSE(noPass->isOpen());
}

}  // namespace
}  // namespace zel
