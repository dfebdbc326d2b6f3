// The online session on loopback against bare sockets moving the same bytes: one exchange
// (connect, greeting, request, reply, close), a large download into a file, and the encoding
// and encipherment of a large body against Botan's AES-128/CBC over the contiguous body.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <botan/cipher_mode.h>
#include <botan/hash.h>

#include "foundation/ArchiveWriter.h"
#include "foundation/Settings.h"
#include "online/session.h"
#include "../../tests/support/TempDir.h"

namespace {

// One phrase serves the session settings, the greeting of the servers and the key and iv of the
// Botan baseline, so the two encoding benchmarks work from the same input.
const std::string kPass = "bench-pass-phrase-of-33-characte";

// Joins the fragments in queue order, taking only wireSize() bytes of each, to get the message as
// one run of bytes for a bare socket.
std::string wireOf(const zel::FragmentQueue& q)
{
    std::string out;
    for (const zel::Fragment& f : q)
        out.append(reinterpret_cast<const char*>(f.bytes), f.wireSize());
    return out;
}

// A stream socket may return fewer bytes than asked for, so it reads on until n are there. End of
// stream and errors both give false, with out possibly filled in part; n = 0 succeeds without
// reading.
bool readExact(int fd, char* out, size_t n)
{
    while (n > 0) {
        const ssize_t r = ::read(fd, out, n);
        if (r <= 0)
            return false;
        out += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool writeAll(int fd, const char* data, size_t n)
{
    while (n > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the whole benchmark by default.
        const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// A loopback server on 127.0.0.1: per connection it sends the greeting, reads one message and
// sends the answer bytes, then closes.
class LoopbackServer {
public:
    // Binding with port 0 lets the system choose a free port, which is read back for the clients.
    // The thread starts last, when the members it uses are set.
    LoopbackServer(std::string greeting, std::string answer) : greeting_(std::move(greeting)), answer_(std::move(answer))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 64);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    // The shutdown wakes a blocked accept4 on Linux, which then fails and ends run(). The
    // descriptor is closed only after the join, so its number cannot be reused while the thread
    // may still pass it to accept4.
    ~LoopbackServer()
    {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    std::string port() const { return std::to_string(port_); }
    uint16_t portNumber() const { return port_; }

private:
    void run()
    {
        while (!stop_) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            // The greeting goes out before anything is read, since the client waits for it before
            // sending its request.
            writeAll(fd, greeting_.data(), greeting_.size());
            // One message: fragments until the count is reached.
            char head[2048];
            // count starts at 1 so that the first fragment is read at all; its header then
            // supplies the real number. A header with 0 is treated like 1.
            uint32_t read = 0, count = 1;
            while (read < std::max<uint32_t>(count, 1) && readExact(fd, head, 5)) {
                // The five header bytes are big-endian: two for the payload length, three for the
                // number of fragments. For example 07 FB 00 00 02 means 2043 bytes of payload in a
                // message of 2 fragments.
                const uint32_t l = (uint8_t(head[0]) << 8) | uint8_t(head[1]);
                count = (uint8_t(head[2]) << 16) | (uint8_t(head[3]) << 8) | uint8_t(head[4]);
                // 2043 is what remains of the 2048-byte buffer after the header. A longer payload
                // would overrun it, so reading stops there. Payloads overwrite one another, as
                // only their number matters here.
                if (l > 2043 || !readExact(fd, head + 5, l))
                    break;
                ++read;
            }
            // Sent whatever the request contained, and also when reading it broke off.
            writeAll(fd, answer_.data(), answer_.size());
            ::close(fd);
        }
    }
    std::string greeting_, answer_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Constructed first in the benchmarks that make sessions, so the phrase is in the settings before
// a session or an encoded message is made.
struct Fixture {
    Fixture() { zel::globalSettings["SessionPassPhrase"] = kPass; }
    boost::asio::io_context context;
};

// The order of the writes is the layout of the body: the number first, then the three strings.
// Exchange and download share it.
std::string requestBody()
{
    zel::ArchiveWriter w;
    w.writeVarint(1007);
    w.writeString("bench");
    w.writeString("x");
    w.writeString("static.update");
    return w.takeBytes();
}

// Uses a session and a context of its own just for encoding, without connecting. The benchmarks
// call it ahead of their loops, so this work is not timed.
std::string encoded(uint32_t id, const std::string& body)
{
    boost::asio::io_context context;
    auto s = zel::makeSession(context);
    return wireOf(*s->encodeMessage(id, body.data(), body.size()));
}

// Returns a connected descriptor that the caller has to close, or -1 after closing the socket
// itself.
int connectTo(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void BM_Session_Exchange(benchmark::State& state)
{
    Fixture f;
    // The explicit length of 4 makes the body the bytes 1 and 2 followed by the letters OK.
    LoopbackServer server(encoded(0xC002, kPass), encoded(0xC026, std::string("\x01\x02OK", 4)));
    const std::string body = requestBody();
    for (auto _ : state) {
        // A new session per iteration, so the connection and the handling of the greeting are part
        // of the measured exchange.
        auto s = zel::makeSession(f.context);
        s->connect("127.0.0.1", server.port());
        s->sendMessage(38, body);
        const zel::Reply r = s->receiveReply();
        s->close();
        // 38 is 0x26, so the expected id is that of the request plus 0xC000.
        if (r.id != 0xC026)
            state.SkipWithError("no reply");
    }
}

void BM_BareSocket_Exchange(benchmark::State& state)
{
    Fixture f;
    const std::string greeting = encoded(0xC002, kPass);
    const std::string answer = encoded(0xC026, std::string("\x01\x02OK", 4));
    // The request is encoded once and replayed, so the loop moves the same kind of traffic without
    // any encoding or decoding. The distance to the session benchmark is thus the cost of the
    // session itself.
    const std::string request = encoded(38, requestBody());
    LoopbackServer server(greeting, answer);
    // Greeting and answer are read into the same buffer in turn, so it has to hold the longer one.
    std::string buffer(std::max(greeting.size(), answer.size()), '\0');
    for (auto _ : state) {
        const int fd = connectTo(server.portNumber());
        readExact(fd, buffer.data(), greeting.size());
        writeAll(fd, request.data(), request.size());
        readExact(fd, buffer.data(), answer.size());
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

// The chunk messages of a file of the given size, as the server sends them.
std::string fileChunks(size_t size)
{
    std::string data(size, '\0');
    // Keeps the low byte of i * 31, a pattern that repeats after 256 bytes: i = 9 gives 279,
    // stored as 23.
    for (size_t i = 0; i < size; ++i)
        data[i] = char(i * 31);
    std::string header = "static.update\n";
    // Appends the size as four big-endian bytes, so it must stay below 4 GiB. 200 MiB is
    // 0x0C800000 and becomes 0C 80 00 00. With the name line before and the eight zero bytes
    // after, the header takes 14 + 4 + 8 = 26 bytes.
    for (int i = 3; i >= 0; --i)
        header.push_back(char(uint32_t(size) >> (8 * i)));
    header.append(8, '\0');
    std::string wire;
    size_t pos = 0;
    bool first = true;
    // The test of first lets an empty file still produce one chunk, which then holds just the
    // header.
    while (first || pos < size) {
        std::string chunk = first ? header : std::string();
        // The header counts towards the chunk limit, so the first chunk carries 26 file bytes
        // fewer than a full later one.
        const size_t n = std::min(size - pos, zel::kMaxChunkBytes - chunk.size());
        chunk.append(data, pos, n);
        pos += n;
        first = false;
        // A fresh queue for each chunk, so each is split as a message of its own.
        zel::FragmentQueue q;
        zel::splitIntoFragments(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(), zel::kFileChunkId, q);
        wire += wireOf(q);
    }
    return wire;
}

void BM_Session_Download(benchmark::State& state)
{
    Fixture f;
    // The argument is in MiB: 200 becomes 209,715,200 bytes.
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    LoopbackServer server(encoded(0xC002, kPass), fileChunks(size));
    const std::string body = requestBody();
    const auto target = testsupport::programTempDir() / "kvta_bench_download.bin";
    for (auto _ : state) {
        auto s = zel::makeSession(f.context);
        s->connect("127.0.0.1", server.port());
        const zel::Reply r = s->requestFile(body, target.string());
        s->close();
        // On success the reply's body is the path of the written file; anything else is counted as
        // a failure.
        if (r.body != target.string())
            state.SkipWithError("download failed");
    }
    std::filesystem::remove(target);
    // Counts the bytes of the file, not those on the wire. The bare download does the same, which
    // keeps the two rates comparable.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_BareSocket_Download(benchmark::State& state)
{
    Fixture f;
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    const std::string greeting = encoded(0xC002, kPass);
    const std::string wire = fileChunks(size);
    const std::string request = encoded(16, requestBody());
    LoopbackServer server(greeting, wire);
    const auto target = testsupport::programTempDir() / "kvta_bench_download_bare.bin";
    std::string buffer(64 * 1024, '\0');
    for (auto _ : state) {
        const int fd = connectTo(server.portNumber());
        readExact(fd, buffer.data(), greeting.size());
        writeAll(fd, request.data(), request.size());
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // The length of the wire data is known in advance, so the loop counts down instead of
        // waiting for the close. The fragment headers are written to the file too, as nothing is
        // unpacked here.
        size_t left = wire.size();
        while (left > 0) {
            const ssize_t r = ::read(fd, buffer.data(), std::min(left, buffer.size()));
            if (r <= 0)
                break;
            if (::write(out, buffer.data(), static_cast<size_t>(r)) != r)
                break;
            left -= static_cast<size_t>(r);
        }
        ::close(out);
        ::close(fd);
    }
    std::filesystem::remove(target);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// glibc reports blocks it maps separately in hblkhd and not in uordblks. Bodies of many megabytes
// usually land there, so the sum of both is needed.
size_t heapInUse()
{
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_Session_Encode(benchmark::State& state)
{
    Fixture f;
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    const std::string body(size, 'e');
    // One unconnected session serves the whole loop, so only the encoding is measured and no
    // socket is involved.
    auto s = zel::makeSession(f.context);
    double extra = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        auto q = s->encodeMessage(39, body.data(), body.size());
        // Read while q is alive, so it shows what the finished message holds on the heap; buffers
        // already freed during encoding do not appear. A value of 1.0 means as many bytes as the
        // body. The last iteration's value is reported.
        extra = double(heapInUse() - before) / double(size);
        benchmark::DoNotOptimize(q);
    }
    state.counters["extra_memory_per_body"] = extra;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_Botan_Aes128Cbc(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    const std::string body(size, 'e');
    auto md5 = Botan::HashFunction::create_or_throw("MD5");
    // An MD5 digest has 16 bytes, which fits both the AES-128 key and the CBC iv. process() leaves
    // the hash reset, so the iv is the digest of "0" followed by the phrase alone.
    const auto key = md5->process(kPass);
    md5->update("0");
    md5->update(kPass);
    const auto iv = md5->final();
    double extra = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        auto cipher = Botan::Cipher_Mode::create_or_throw("AES-128/CBC", Botan::ENCRYPTION);
        cipher->set_key(key);
        cipher->start(iv);
        // finish() enciphers in place and appends the padding, so the body is copied first. The
        // copy is part of both the time and the memory figure.
        Botan::secure_vector<uint8_t> buffer(body.begin(), body.end());
        cipher->finish(buffer);
        extra = double(heapInUse() - before) / double(size);
        benchmark::DoNotOptimize(buffer);
    }
    state.counters["extra_memory_per_body"] = extra;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

}  // namespace

BENCHMARK(BM_Session_Exchange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSocket_Exchange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Session_Download)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSocket_Download)->Arg(200)->Unit(benchmark::kMillisecond);
// 60 MiB here and in the Botan baseline, so their times and memory figures can be set side by
// side.
BENCHMARK(BM_Session_Encode)->Arg(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Botan_Aes128Cbc)->Arg(60)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
