/*
 * Carries messages over TCP as counted fragments, enciphers their bodies and stores received
 * files. A session works either through blocking calls bounded by deadlines or, after startAsync,
 * through a chain of handlers that read header, body and next header while queueSend works off a
 * send queue. Both ways share the receive buffer, the pass phrase, the last message id and the
 * transfer record. For blocking use connect comes first, as its greeting may replace the pass
 * phrase that later messages are enciphered with. close ends either way and drops an unfinished
 * transfer.
 */
#include "online/session.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include "foundation/EngineNames.h"
#include "foundation/LogBase.h"
#include "foundation/Settings.h"

namespace zel {

namespace {

using boost::asio::ip::tcp;
namespace fs = std::filesystem;

int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int64_t steadyMs()
{
    // Deadlines use the steady clock, so a change of the system time neither cuts a wait short nor
    // stretches it.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits until the descriptor is ready for the given events or the deadline passes.
bool waitReady(int fd, short events, int64_t deadlineMs)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {  // EINTR only repeats
        // The time left is worked out anew in each round, so interrupted waits do not add up past
        // the deadline.
        const int64_t left = deadlineMs - steadyMs();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        // poll takes its time-out as an int, hence the cap of 2^30 ms, about 12 days. A negative
        // value would wait without end, but the test above has ruled that out.
        const int r = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 1 << 30)));
        // An error or hang-up on the descriptor also counts as ready; the read or write that
        // follows then reports it.
        if (r > 0)
            return true;
        if (r == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
    return false;
}

bool isChunkId(uint32_t id) { return id == kFileChunkId; }

// The bound depends on the id, which arrives with the body. Until then checkFragmentHeader applies
// kMaxMessageFragments whatever the message.
uint32_t fragmentLimitFor(uint32_t id) { return isChunkId(id) ? kMaxChunkFragments : kMaxMessageFragments; }

std::string fractionText(double fraction)
{
    char text[64];
    // "%f" writes six decimals, so a half becomes 0.500000 in the progress messages.
    std::snprintf(text, sizeof text, "%f", fraction);
    return text;
}

void putBig(uint8_t* out, uint64_t value, int bytes)
{
    // Filled from the last byte backwards: 258 in three bytes gives 0, 1, 2. Bits above the given
    // width are dropped, so the value has to fit.
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

uint64_t getBig(const uint8_t* in, int bytes)
{
    uint64_t value = 0;
    // The reverse of putBig: bytes 0, 1, 2 give (0 x 256 + 1) x 256 + 2 = 258.
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | in[i];
    return value;
}

// Opens a file, retrying up to five times with a pause after every failed attempt but the last.
int openWithRetries(const std::string& path, int flags, mode_t mode)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(sessionLimits().retryPauseMs));
        // O_CLOEXEC keeps the descriptor out of programs this process starts.
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const char* data, size_t size)
{
    // write may take fewer bytes than asked, so the loop moves on by what it took. After a false
    // return part of the data may already be in the file.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int64_t fileSize(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// The deadline of a file transfer that started at start: the whole-transfer limit, and the read
// limit plus the announced size at the minimum rate (known from the first chunk on).
int64_t transferDeadline(int64_t start, const TransferFile* record)
{
    const SessionLimits& limits = sessionLimits();
    int64_t allowed = limits.transferMs;
    if (limits.transferBytesPerSecond > 0) {
        const int64_t size = record && record->totalSize > 0 ? record->totalSize : 0;
        // With readMs 30000, a rate of 1000 bytes per second and 60000 bytes announced, 30000 +
        // 60000 = 90000 ms are allowed, or transferMs if that is less. Without a record the size
        // counts as 0, so the deadline moves out once the first chunk has told it.
        allowed = std::min<int64_t>(allowed, limits.readMs + size * 1000 / limits.transferBytesPerSecond);
    }
    return start + allowed;
}

}  // namespace

int replyStatus(uint32_t id)
{
    // A message without the reply flag gives 0, a reply with the ok flag 1, and a reply flag on
    // its own -1, the refusal.
    if ((id & kReplyFlag) == 0)
        return 0;
    return (id & kOkFlag) ? 1 : -1;
}

SessionLimits& sessionLimits()
{
    // One object for the whole process. The limits are read again at each use, so a change also
    // reaches sessions that are already running.
    static SessionLimits limits;
    return limits;
}

std::string defaultPassPhrase() { return getGlobalSettingValue(std::string(kSessionPassPhraseKey)); }

// --- fragments ---------------------------------------------------------------------------------

DecodeStatus checkFragmentHeader(const Fragment& fragment, const Fragment* first)
{
    // This test has to come before the body is read, since the body goes straight into the
    // fragment's bytes for as long as the header says.
    if (fragment.headerLength() > kMaxFragmentLength)
        return DecodeStatus::LengthTooLarge;
    // The fragments of one message repeat the same count; first is null while the message's first
    // fragment is being checked.
    if (first != nullptr && fragment.headerCount() != first->count)
        return DecodeStatus::CountChanged;
    // The id is not known yet for the first fragment; the bound that needs it is checked then.
    if (fragment.headerCount() > kMaxMessageFragments)
        return DecodeStatus::CountTooLarge;
    return DecodeStatus::Ok;
}

DecodeStatus checkFragmentId(const Fragment& fragment, const Fragment* first)
{
    // The first fragment has nothing to be compared with, whether it is passed as null or, as the
    // readers here do, as itself.
    if (first != nullptr && first != &fragment && fragment.id() != first->id())
        return DecodeStatus::IdChanged;
    if (fragment.count > fragmentLimitFor(fragment.id()))
        return DecodeStatus::CountTooLarge;
    return DecodeStatus::Ok;
}

DecodeStatus decodeFragments(const std::function<bool(void*, size_t)>& readExact, FragmentQueue& out)
{
    out.clear();
    for (;;) {
        // The fragment is built in place in the queue. After a failure out therefore still holds
        // what came so far, with an incomplete one at the end, and callers have to go by the
        // status.
        Fragment& f = out.emplace_back();
        const Fragment* first = out.size() > 1 ? &out.front() : nullptr;
        if (!readExact(f.bytes, kFragmentHeaderSize))
            return DecodeStatus::ShortRead;
        const DecodeStatus header = checkFragmentHeader(f, first);
        if (header != DecodeStatus::Ok) {
            // The refused fragment stays in the queue, marked as having no body.
            f.length = 0;
            return header;
        }
        f.length = f.headerLength();
        f.count = f.headerCount();
        if (f.length > 0 && !readExact(f.bytes + kFragmentHeaderSize, f.length))
            return DecodeStatus::ShortRead;
        const DecodeStatus idCheck = checkFragmentId(f, first ? first : &f);
        if (idCheck != DecodeStatus::Ok)
            return idCheck;
        // A count of 0, as written for an empty body, ends the message after one fragment just as
        // a count of 1 does.
        if (out.size() >= f.count)
            return DecodeStatus::Ok;
    }
}

std::string joinPayloads(const FragmentQueue& fragments)
{
    // The sizes are summed first so that the result is allocated once.
    size_t total = 0;
    for (const Fragment& f : fragments)
        total += f.payloadSize();
    std::string out;
    out.reserve(total);
    // The payload starts at byte 7, behind two bytes of length, three of count and two of id.
    for (const Fragment& f : fragments)
        out.append(reinterpret_cast<const char*>(f.bytes) + 7, f.payloadSize());
    return out;
}

void splitIntoFragments(const uint8_t* data, size_t size, uint32_t id, FragmentQueue& out)
{
    // Rounded up: one byte more than two full payloads makes three fragments. Empty data still
    // takes one slot, with a count of 0, because the id needs a fragment to travel in.
    const size_t n = (size + kFragmentPayload - 1) / kFragmentPayload;
    const size_t slots = std::max<size_t>(n, 1);
    // Fragments are appended, so what the queue already holds stays in front and keeps its own
    // count.
    for (size_t i = 0; i < slots; ++i) {
        Fragment& f = out.emplace_back();
        const size_t offset = i * kFragmentPayload;
        const size_t part = size == 0 ? 0 : std::min<size_t>(kFragmentPayload, size - offset);
        // The length on the wire includes the two id bytes: a part of 10 bytes announces 12.
        f.length = static_cast<uint32_t>(part + 2);
        f.count = static_cast<uint32_t>(n);
        putBig(f.bytes, f.length, 2);
        putBig(f.bytes + 2, f.count, 3);
        putBig(f.bytes + 5, id, 2);
        if (part > 0)
            std::memcpy(f.bytes + 7, data + offset, part);
    }
}

// --- transfers ---------------------------------------------------------------------------------

TransferFile::~TransferFile() { closeFile(); }

void TransferFile::closeFile()
{
    if (fd >= 0)
        ::close(fd);
    // -1 is also the mark by which readNextChunk knows that the file still has to be opened, and
    // it makes a second call do nothing.
    fd = -1;
}

bool parseChunkHeader(const std::string& data, TransferFile& record, size_t* headerLength, std::string* name)
{
    if (data.size() < kChunkHeaderFixed)
        return false;
    // The layout is the one readNextChunk writes: name, newline, four bytes of size, eight of
    // modification time. A name of 5 bytes thus makes a header of 5 + 1 + 12 = 18 bytes, and file
    // data follows.
    const size_t newline = data.find('\n');
    if (newline == std::string::npos || newline > kMaxChunkName || newline + kChunkHeaderFixed > data.size())
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data()) + newline + 1;
    const uint64_t total = getBig(bytes, 4);
    // Tested before the cast into a signed 32-bit field. The record is written after the last
    // check, so a bad header leaves it as it was.
    if (total > kMaxTransferSize)
        return false;
    record.totalSize = static_cast<int32_t>(total);
    record.modificationTime = getBig(bytes + 4, 8);
    if (headerLength)
        *headerLength = newline + kChunkHeaderFixed;
    if (name)
        *name = data.substr(0, newline);
    return true;
}

bool isPlainFileName(const std::string& name, bool emptyAllowed)
{
    if (name.empty())
        return emptyAllowed;
    if (name == "." || name == "..")
        return false;
    // As unsigned values the bytes of UTF-8 letters are 128 and up and pass; as signed ones they
    // would be negative and fall below 0x20.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    return true;
}

std::string defaultReceiveFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    fs::path base;
    // A relative path in either variable is passed over, because it would depend on the working
    // directory.
    if (cache && *cache == '/')
        base = cache;
    else {
        const char* home = std::getenv("HOME");
        if (!home || *home != '/')
            return {};
        base = fs::path(home) / ".cache";
    }
    const fs::path folder = base / "kvta" / "tempFiles";
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Only a real folder of ours, closed to other users, receives files.
    struct stat st {};
    // lstat does not follow links, so a symbolic link in this place is refused even when it leads
    // to a directory.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    // A wider mode is narrowed to the owner; the folder is given up when that fails.
    if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
        return {};
    return folder.string();
}

// Appends the file's next piece to the job as fragments and returns the share of the file reached
// so far, or -1 on failure. The first call, told by fd below 0, opens the file and puts the chunk
// header in front of the data. Once the last byte was read the file is closed.
float TransferFile::readNextChunk(SendJob& job, uint32_t id)
{
    std::string chunk;
    if (fd < 0) {
        struct stat st {};
        // Times before 1970 are sent as 0, as the field is unsigned. A failed stat keeps the time
        // the record had.
        if (::stat(path.c_str(), &st) == 0)
            modificationTime = static_cast<uint64_t>(std::max<int64_t>(0, st.st_mtim.tv_sec));
        fd = openWithRetries(path, O_RDONLY, 0);
        if (fd < 0)
            return -1.0f;
        const int64_t length = fileSize(fd);
        // The last path component is what goes out. A newline inside it would end the name early
        // for parseChunkHeader, so such a name is refused below.
        const std::string name = fs::path(remoteName).filename().string();
        // The header holds the size in 32 bits and the receiver takes at most 0x3FFFFFFF.
        if (length < 0 || length > kMaxTransferSize || name.size() > kMaxChunkName || name.find('\n') != std::string::npos) {
            closeFile();
            return -1.0f;
        }
        totalSize = static_cast<int32_t>(length);
        // An offset at or past the end is set back to the last two bytes, so that a file with
        // content still has data to send: 100 bytes with offset 100 start at 98. Files of one byte
        // or none start at 0.
        if (startOffset >= totalSize)
            position = std::max<int64_t>(0, int64_t(totalSize) - 2);
        else if (startOffset < 1)
            position = 0;
        else
            position = startOffset;
        if (::lseek(fd, position, SEEK_SET) < 0) {
            closeFile();
            return -1.0f;
        }
        chunk = name;
        chunk.push_back('\n');
        uint8_t fixed[12];
        putBig(fixed, static_cast<uint32_t>(totalSize), 4);
        putBig(fixed + 4, modificationTime, 8);
        chunk.append(reinterpret_cast<const char*>(fixed), sizeof fixed);
    }
    // Header and data share the limit of a chunk, so the first chunk has less room for file data
    // than the later ones.
    const size_t room = kMaxChunkBytes - chunk.size();
    const size_t n = static_cast<size_t>(std::min<int64_t>(int64_t(totalSize) - position, int64_t(room)));
    const size_t headerSize = chunk.size();
    chunk.resize(headerSize + n);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, chunk.data() + headerSize + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {  // the file shrank or failed under us
            closeFile();
            return -1.0f;
        }
        got += static_cast<size_t>(r);
    }
    position += static_cast<int64_t>(n);
    if (!job.fragments)
        job.fragments = std::make_shared<FragmentQueue>();
    // The fragment count covers this chunk alone, which makes each chunk a message of its own on
    // the wire.
    splitIntoFragments(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(), id, *job.fragments);
    if (position >= totalSize)
        closeFile();
    // An empty file counts as done at once, which also avoids a division by zero.
    return totalSize == 0 ? 1.0f : static_cast<float>(double(position) / double(totalSize));
}

// --- session -----------------------------------------------------------------------------------

struct session::Impl {
    explicit Impl(boost::asio::io_context& context) : socket(context), idleTimer(context) {}
    tcp::socket socket;
    boost::asio::steady_timer idleTimer;
    boost::system::error_code readError;
    boost::system::error_code writeError;
    // Bytes the synchronous reader took from the socket beyond what it has handed on: one
    // system call brings many fragments. The asynchronous reader drains them first.
    // Small for exchanges; a read that fills it (a download) moves to the large one.
    std::unique_ptr<uint8_t[]> received;
    size_t receivedCapacity = 0;
    // The bytes from receivedPos up to receivedEnd are still unread; equal values mean an empty
    // buffer.
    size_t receivedPos = 0;
    size_t receivedEnd = 0;
    bool socketDrained = true;  // wait before the next read (a new message, or nothing was there)
    bool lastReadFull = false;
    static constexpr size_t kSmallReceive = 16 * 1024;
    static constexpr size_t kLargeReceive = 64 * 1024;

    size_t takeReceived(uint8_t* out, size_t n)
    {
        // Gives fewer than n bytes, or none, when the buffer holds less; the caller has to fetch
        // the rest. With nothing to take the copy is skipped, which covers the time before a
        // buffer exists.
        const size_t take = std::min(n, receivedEnd - receivedPos);
        if (take > 0)
            std::memcpy(out, received.get() + receivedPos, take);
        receivedPos += take;
        return take;
    }
};

session::session(boost::asio::io_context& context)
    : impl_(std::make_unique<Impl>(context)),
      context_(context),
      defaultPassPhrase_(defaultPassPhrase()),
      passPhrase_(defaultPassPhrase_)
{
}

// Closing here removes an unfinished part file even when the owner did not close the session.
session::~session() { session::close("session destroy"); }

std::shared_ptr<session> makeSession(boost::asio::io_context& context)
{
    return std::make_shared<session>(context);
}

bool session::isOpen() const { return impl_->socket.is_open(); }

// Counted in seconds of the system clock. close puts 0 here, which onIdleTimer takes as timed out.
void session::touch() { lastActivity_ = nowSeconds(); }

size_t session::pendingJobs() const
{
    // exchange returns the old value, so the loop spins until this thread is the one that turned 0
    // into 1.
    while (spinLock_.exchange(1) != 0) {
    }
    // The job being written is counted too, since it stays at the front until finishSend removes
    // it.
    const size_t n = sendQueue_.size();
    spinLock_.store(0);
    return n;
}

bool session::connect(const std::string& host, const std::string& port)
{
    // An open session is kept as it is: no second greeting is read, and host and port are not
    // compared.
    if (isOpen())
        return true;
    // Without an address or the shared pass phrase the server cannot be reached; nothing is sent.
    if (host.empty() || port.empty() || defaultPassPhrase_.empty())
        return false;
    boost::system::error_code ec;
    tcp::endpoint endpoint;
    const auto numeric = boost::asio::ip::make_address(host, ec);
    unsigned long portNumber = 0;
    // The whole port text has to be a number. "80x" or a service name leaves end short or sets an
    // error, and the resolver takes over.
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), portNumber);
    if (!ec && error == std::errc() && end == port.data() + port.size() && portNumber > 0 && portNumber <= 65535) {
        // A numeric address and port resolve to themselves; the resolver's interface scan is skipped.
        endpoint = tcp::endpoint(numeric, static_cast<unsigned short>(portNumber));
    } else {
        ec.clear();
        tcp::resolver resolver(context_);
        const auto results = resolver.resolve(host, port, tcp::resolver::address_configured, ec);
        if (ec || results.empty())
            return false;
        endpoint = results.begin()->endpoint();
    }
    const int64_t connectStart = steadyMs();
    auto& socket = impl_->socket;
    socket.open(endpoint.protocol(), ec);
    if (ec) {
        close();
        return false;
    }
    // A bounded connect: asio's own synchronous connect would wait for ever. Linux bounds a
    // blocking connect by the send time-out; the socket turns non-blocking afterwards.
    const int fd = socket.native_handle();
    // At least 1 ms, because a send time-out of zero means no limit to the system.
    const int ms = std::max(1, sessionLimits().connectMs);
    // 1500 ms become 1 second and 500000 microseconds.
    const timeval limit{ms / 1000, (ms % 1000) * 1000};
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0 ||
        ::connect(fd, endpoint.data(), static_cast<socklen_t>(endpoint.size())) != 0) {
        close();
        return false;
    }
    // From here on reads and writes return at once with would_block, and the waiting is done by
    // waitReady, which knows the deadline.
    socket.non_blocking(true, ec);
    if (ec) {
        close();
        return false;
    }
    armIdleTimer(sessionLimits().idleSeconds);
    // The greeting (message 2 brings the pass phrase of this session) within what is left of the
    // connect limit, and never longer than one read.
    readMessageBy(std::min(connectStart + ms, steadyMs() + sessionLimits().readMs));
    // What the greeting brought is not tested. If it stays away, the session is still open with
    // its default pass phrase; false means that the socket was closed meanwhile, as happens for an
    // unrequested file.
    return isOpen();
}

// Fills out completely or returns false. Bytes beyond size wait in the buffer for the next call.
// After a failure some bytes of the message may be used up, so the message cannot be read again
// from its start.
bool session::readExact(void* out, size_t size, int64_t deadlineMs)
{
    auto& socket = impl_->socket;
    auto* bytes = static_cast<uint8_t*>(out);
    size_t got = impl_->takeReceived(bytes, size);
    while (got < size) {
        if (!socket.is_open())
            return false;
        Impl& io = *impl_;
        // The buffer can be replaced here without loss: the loop is reached only after
        // takeReceived has emptied it.
        if (!io.received || (io.lastReadFull && io.receivedCapacity < Impl::kLargeReceive)) {
            io.receivedCapacity = io.received ? Impl::kLargeReceive : Impl::kSmallReceive;
            io.received.reset(new uint8_t[io.receivedCapacity]);
        }
        // Waiting first saves a read that would only say "not yet": so at the start of a
        // message and after such a read; inside a message the bytes are likely there already.
        if (io.socketDrained && !waitReady(socket.native_handle(), POLLIN, deadlineMs)) {
            io.readError = boost::asio::error::timed_out;
            return false;
        }
        boost::system::error_code ec;
        const size_t n = socket.read_some(boost::asio::buffer(io.received.get(), io.receivedCapacity), ec);
        if (ec == boost::asio::error::would_block || ec == boost::asio::error::try_again) {
            // Nothing was there, so the next round waits in poll and does not spin on reads.
            io.socketDrained = true;
            continue;
        }
        // A connection ended by the peer arrives here too, as asio reports it as the error eof.
        if (ec) {
            io.readError = ec;
            return false;
        }
        io.socketDrained = false;
        io.lastReadFull = n == io.receivedCapacity;
        io.receivedPos = 0;
        io.receivedEnd = n;
        got += impl_->takeReceived(bytes + got, size - got);
    }
    return true;
}

void session::asyncReadExact(uint8_t* out, size_t size, std::function<void(const boost::system::error_code&, size_t)> handler)
{
    // Bytes left over from blocking reads come first, or the handlers would start in the middle of
    // the stream.
    const size_t take = impl_->takeReceived(out, size);
    if (take == size) {
        // Posted and not called directly, so the handler runs from the event loop. With many
        // fragments in the buffer, direct calls would nest one handler inside another.
        boost::asio::post(context_, [handler = std::move(handler), size] { handler({}, size); });
        return;
    }
    boost::asio::async_read(impl_->socket, boost::asio::buffer(out + take, size - take),
                            [handler = std::move(handler), take](const boost::system::error_code& e, size_t n) {
                                // The handler is told the full number of bytes, including those
                                // that came from the buffer.
                                handler(e, take + n);
                            });
}

// Writes straight to the socket, past the send queue. A queued job under way at the same time
// could have its fragments mixed with these, so the two ways of sending must not overlap.
bool session::sendMessage(uint32_t id, const std::string& body)
{
    const SharedFragments fragments = encodeMessage(id, body.data(), body.size());
    touch();
    auto& socket = impl_->socket;
    // A peer that stops reading cannot hold the sender longer than one read limit per message.
    const int64_t deadline = steadyMs() + sessionLimits().readMs;
    while (!fragments->empty()) {
        const Fragment& f = fragments->front();
        size_t sent = 0;
        // write_some may take just part of a fragment; sent keeps the place within it.
        while (sent < f.wireSize()) {
            boost::system::error_code ec;
            if (!socket.is_open())
                ec = boost::asio::error::not_connected;
            size_t n = 0;
            if (!ec)
                n = socket.write_some(boost::asio::buffer(f.bytes + sent, f.wireSize() - sent), ec);
            // A full send buffer is no failure: once the socket is writable the same bytes are
            // tried again, until the deadline.
            if (ec == boost::asio::error::would_block || ec == boost::asio::error::try_again) {
                if (!waitReady(socket.native_handle(), POLLOUT, deadline))
                    ec = boost::asio::error::timed_out;
                else
                    continue;
            }
            if (ec) {
                impl_->writeError = ec;
                return false;
            }
            sent += n;
        }
        fragments->pop_front();
    }
    return true;
}

SharedFragments session::encodeMessage(uint32_t id, const void* data, size_t size)
{
    // Sending changes this field as reading does, so it names the latest message in either
    // direction.
    lastMessageId_ = id;
    auto out = std::make_shared<FragmentQueue>();
    // The cipher text goes straight into the fragments' payloads: no copy of the whole body.
    size_t filled = kFragmentPayload;  // bytes in the last fragment's payload
    size_t total = 0;
    const bool ok = encipherAes128CbcTo(data, size, passPhrase_, [&](const uint8_t* bytes, size_t n) {
        total += n;
        while (n > 0) {
            // filled starts out at a full payload, so the first bytes open the first fragment
            // through this same branch.
            if (filled == kFragmentPayload) {
                out->emplace_back();
                filled = 0;
            }
            // The pieces of cipher text need not match the payload size; a piece is cut where a
            // fragment is full and goes on in the next.
            const size_t part = std::min(n, kFragmentPayload - filled);
            std::memcpy(out->back().bytes + 7 + filled, bytes, part);
            filled += part;
            bytes += part;
            n -= part;
        }
    });
    // When enciphering fails or yields nothing, partial output is dropped and one fragment without
    // payload remains, so the id still goes out, with a count of 0.
    if (!ok || out->empty()) {
        out->clear();
        out->emplace_back();
        filled = 0;
        total = 0;
    }
    // The headers are written last because the count is known only once the cipher text is
    // complete.
    const uint32_t count = static_cast<uint32_t>((total + kFragmentPayload - 1) / kFragmentPayload);
    for (size_t i = 0; i < out->size(); ++i) {
        Fragment& f = (*out)[i];
        // Fragments before the last one are full; the last holds what filled says. The 2 stands
        // for the id bytes.
        f.length = static_cast<uint32_t>((i + 1 == out->size() ? filled : kFragmentPayload) + 2);
        f.count = count;
        putBig(f.bytes, f.length, 2);
        putBig(f.bytes + 2, f.count, 3);
        putBig(f.bytes + 5, id, 2);
    }
    return out;
}

SharedBytes session::assembleBody(const FragmentQueue& fragments)
{
    if (fragments.empty())
        return {};
    const std::string joined = joinPayloads(fragments);
    // File chunks travel unenciphered, so the joined payloads are the body already. The choice
    // rests on lastMessageId_, which must still be the id of these fragments.
    if (lastMessageId_ == kFileChunkId)
        return SharedBytes::copyOf(joined.data(), joined.size());
    return transformAes128Cbc(joined.data(), joined.size(), passPhrase_, false);
}

ReadResult session::readMessage() { return readMessageBy(steadyMs() + sessionLimits().readMs); }

// A result without fragments means failure, and that is what the callers test. more is set while a
// file has further chunks to come. The id of the message stays in lastMessageId_.
ReadResult session::readMessageBy(int64_t deadline)
{
    ReadResult result;
    if (!isOpen())
        return result;
    auto fragments = std::make_shared<FragmentQueue>();
    impl_->readError.clear();
    // Past the deadline no message is taken, not even one whose bytes were read ahead: a
    // transfer's limits hold however the bytes arrived.
    if (steadyMs() >= deadline) {
        impl_->readError = boost::asio::error::timed_out;
        return result;
    }
    impl_->socketDrained = true;
    const DecodeStatus status =
        decodeFragments([this, deadline](void* out, size_t n) { return readExact(out, n, deadline); }, *fragments);
    if (status != DecodeStatus::Ok || fragments->empty())
        return result;
    lastMessageId_ = fragments->front().id();
    const uint32_t number = lastMessageId_ & kMessageNumberMask;
    if (number == kFileRequestMessage && replyStatus(lastMessageId_) == 1) {
        if (!fileAwaited_) {
            // A file nobody asked for (in place of the greeting or of a reply) is never stored:
            // the server could otherwise fill the receive folder or replace an earlier download.
            consolePrint("服务器发来了未请求的文件，已丢弃并断开连接", kConsoleError, kConsoleBlack);
            close();
            return result;
        }
        // A file chunk (0xC010) is not enciphered: its body is the joined payloads.
        bool complete = false;
        if (!storeChunk(joinPayloads(*fragments), complete))
            return result;
        result.fragments = fragments;
        result.more = !complete;
        return result;
    }
    // A refused file ends like a failed read, with no fragments. As the record is gone,
    // receiveFile reports a progress of 1.0 before it returns its empty reply.
    if (number == kFileRequestMessage && replyStatus(lastMessageId_) == -1) {
        discardPartFile();
        transfer_.reset();
        return result;
    }
    if (number == kPassPhraseMessage) {
        // The new pass phrase arrives enciphered with the current one, so the body is deciphered
        // before the field changes. An empty body keeps the current phrase.
        const SharedBytes body = assembleBody(*fragments);
        if (!body.empty())
            passPhrase_ = body.str();
    }
    if (!impl_->readError)
        result.fragments = fragments;
    return result;
}

// The first chunk chooses the target and opens a part file, later chunks append to it. complete
// becomes true once the announced size is reached and the file has its final name. After most
// failures the part file is still there, and the caller removes it through discardPartFile or
// close.
bool session::storeChunk(const std::string& body, bool& complete)
{
    complete = false;
    const char* data = body.data();
    size_t size = body.size();
    // An open file means that the first chunk was handled, so this body is file data without a
    // header.
    if (transfer_ && transfer_->isOpen()) {
        // A later chunk must bring data, or a peer could keep the transfer going for ever.
        if (size == 0)
            return false;
    } else {
        // requestFile prepares a record; in asynchronous use a file may arrive without one.
        if (!transfer_)
            transfer_ = std::make_unique<TransferFile>();
        TransferFile& record = *transfer_;
        size_t headerLength = 0;
        std::string name;
        if (!parseChunkHeader(body, record, &headerLength, &name))
            return false;
        // requestFile fills the two queues in pairs, so both fronts are taken together and stay
        // matched for the next file.
        std::string wanted, expected;
        if (!record.wantedPaths.empty()) {
            wanted = record.wantedPaths.front();
            record.wantedPaths.pop_front();
        }
        if (!record.expectedNames.empty()) {
            expected = record.expectedNames.front();
            record.expectedNames.pop_front();
        }
        // An empty name passes only when the caller gave a path, since the name then plays no part
        // in the target.
        if (!isPlainFileName(name, !wanted.empty()))
            return false;
        if (!expected.empty() && name != expected) {
            // Stored under the server's name, a file could replace another one of the folder.
            consolePrint("服务器发来的文件名与请求的不符，已丢弃：" + name, kConsoleError, kConsoleBlack);
            return false;
        }
        fs::path target;
        if (!wanted.empty()) {
            target = fs::path(wanted);
        } else {
            // localPathFor may choose a folder by the name. An empty answer falls back to the
            // receive folder, and the chunk is refused when that is unusable too.
            std::string folder = localPathFor(name);
            if (folder.empty())
                folder = defaultReceiveFolder();
            if (folder.empty())
                return false;
            target = fs::path(folder) / name;
        }
        std::error_code ec;
        const fs::path folder = target.parent_path();
        if (!folder.empty() && !fs::is_directory(folder, ec)) {
            fs::create_directories(folder, ec);
            if (ec)
                return false;
        }
        record.targetPath = target.string();
        // A first chunk starts the file afresh: a part file left by a broken transfer is dropped.
        // The record names the part file only once it is ours, so that a failure removes
        // nothing it did not make.
        const std::string partPath = record.targetPath + ".pie";
        // O_NOFOLLOW makes the open fail when a symbolic link sits at the part file's name, and
        // mode 0600 keeps a newly made file to its owner.
        record.fd = openWithRetries(partPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
        if (record.fd < 0)
            return false;
        record.path = partPath;
        record.position = 0;
        data += headerLength;
        size -= headerLength;
    }
    TransferFile& record = *transfer_;
    if (size > 0 && !writeAll(record.fd, data, size))
        return false;
    // The size of the file on disk serves as the count of bytes received; the file was emptied on
    // opening, so earlier content cannot count.
    record.position = fileSize(record.fd);
    // With 100 bytes announced, 60 on disk ask for more, 100 go on to the renaming and 120 delete
    // the file. An announced size of 0 is complete with its first chunk.
    if (record.position < record.totalSize)
        return true;
    record.closeFile();
    if (record.position > record.totalSize) {
        std::error_code ec;
        fs::remove(record.path, ec);
        transfer_.reset();
        return false;
    }
    // rename replaces an existing target in one step, so a reader finds the old file or the
    // complete new one, not a part.
    if (::rename(record.path.c_str(), record.targetPath.c_str()) != 0)
        return false;
    // Equal paths mark the file as finished: discardPartFile then leaves it alone, and receiveFile
    // returns this path as the reply's body.
    record.path = record.targetPath;
    complete = true;
    return true;
}

Reply session::receiveReply()
{
    if (!isOpen())
        return {};
    touch();
    const int64_t start = steadyMs();
    FragmentQueue collected;
    for (;;) {
        // A reply that brings a file is a transfer: bounded as a whole like receiveFile.
        const ReadResult r = readMessageBy(
            std::min(steadyMs() + sessionLimits().readMs, transferDeadline(start, transfer_.get())));
        if (!r.fragments) {
            discardPartFile();
            return {};
        }
        // The limit covers the messages of the reply together, since more can chain many of them.
        if (collected.size() + r.fragments->size() > kMaxMessageFragments)
            return {};
        collected.insert(collected.end(), r.fragments->begin(), r.fragments->end());
        if (!r.more)
            break;
    }
    Reply reply;
    // The id is given both top bits whatever flags came in; whether the reply was a success is
    // told by status.
    reply.id = (lastMessageId_ & kMessageNumberMask) | 0xC000;
    reply.status = replyStatus(lastMessageId_);
    reply.body = assembleBody(collected).str();
    transfer_.reset();
    return reply;
}

// An empty localPath stores the file under the server's name in a chosen folder, and an empty
// expectedName accepts any plain name. On success the reply's body is the path of the stored file,
// not its content.
Reply session::requestFile(const std::string& body, const std::string& localPath,
                           const std::function<void(float)>& progress, const std::string& expectedName)
{
    if (!transfer_)
        transfer_ = std::make_unique<TransferFile>();
    transfer_->wantedPaths.push_back(localPath);
    transfer_->expectedNames.push_back(expectedName);
    // The result is not tested: if the connection is gone, receiveFile gives an empty reply.
    sendMessage((kFileRequestMessage), body);
    // Chunks are taken only during this wait (a throwing progress callable ends it too).
    struct Awaiting {
        bool& flag;
        explicit Awaiting(bool& f) : flag(f) { flag = true; }
        ~Awaiting() { flag = false; }
    } awaiting(fileAwaited_);
    return receiveFile(progress);
}

Reply session::receiveFile(const std::function<void(float)>& progress)
{
    if (!isOpen())
        return {};
    int64_t previous = 0;
    // Each message within the read limit and the whole file within the transfer's limits: a
    // server that sends a few bytes now and then cannot hold the caller for longer.
    const int64_t start = steadyMs();
    for (;;) {
        touch();
        const ReadResult r = readMessageBy(
            std::min(steadyMs() + sessionLimits().readMs, transferDeadline(start, transfer_.get())));
        if (progress) {
            if (!transfer_) {
                progress(1.0f);
                previous = 0;
            } else if (transfer_->totalSize <= 0) {
                // A size of 0, or one not known yet, cannot be divided by, so progress jumps from
                // 0 to 1.
                progress(r.fragments && !r.more ? 1.0f : 0.0f);
            } else if (transfer_->isOpen()) {
                // progress gets the share gained since the last call: of 100 bytes, positions 40
                // and 70 are told as 0.4 and 0.3, and the completing chunk as 0.3.
                const int64_t position = transfer_->position;
                progress(static_cast<float>(double(position - previous) / transfer_->totalSize));
                previous = position;
            } else {
                progress(static_cast<float>(double(transfer_->totalSize - previous) / transfer_->totalSize));
                previous = transfer_->totalSize;
            }
        }
        // Progress was told before this test, so a failed read still makes one last call.
        if (!r.fragments) {
            discardPartFile();
            return {};
        }
        if (!r.more)
            break;
    }
    Reply reply;
    // A message with another number also ends the wait, since more is set for file chunks alone;
    // callers tell such a reply by its id.
    reply.id = (lastMessageId_ & kMessageNumberMask) | 0xC000;
    reply.status = replyStatus(lastMessageId_);
    if (transfer_) {
        reply.body = transfer_->path;
        transfer_.reset();
    }
    return reply;
}

void session::discardPartFile()
{
    if (!transfer_)
        return;
    TransferFile& record = *transfer_;
    // The record itself stays, with its queues of wanted paths; callers that are done with it
    // reset transfer_. The cleared path makes a second call remove nothing.
    record.closeFile();
    // A completed file carries its final path; only an unfinished part file is removed.
    if (!record.path.empty() && record.path != record.targetPath) {
        std::error_code ec;
        fs::remove(record.path, ec);
        record.path.clear();
    }
}

void session::close(const std::string&)
{
    boost::system::error_code ec;
    impl_->idleTimer.cancel();
    // A transfer still under way when the session ends has failed.
    discardPartFile();
    // The record goes after discardPartFile, which needs its paths to find the part file.
    transfer_.reset();
    lastActivity_ = 0;
    // Bytes read ahead belong to the connection that ends here and must not be taken for the start
    // of a later one.
    impl_->receivedPos = impl_->receivedEnd = 0;
    auto& socket = impl_->socket;
    if (socket.is_open()) {
        socket.shutdown(tcp::socket::shutdown_both, ec);
        socket.close(ec);
    }
}

// --- asynchronous mode -------------------------------------------------------------------------

void session::armIdleTimer(int seconds)
{
    // A new expiry time also cancels a wait still pending, so one timer serves the whole life of
    // the session.
    impl_->idleTimer.expires_after(std::chrono::seconds(seconds));
    // A weak link: a synchronous session must not be kept alive by a wait nobody runs.
    std::weak_ptr<session> weak = weak_from_this();
    // The error is not looked at: a wait cancelled by close also reaches onIdleTimer. There
    // lastActivity_ is 0, unless the session was used since, and the second close finds the socket
    // shut already.
    impl_->idleTimer.async_wait([weak](const boost::system::error_code&) {
        if (auto self = weak.lock())
            self->onIdleTimer();
    });
}

void session::onIdleTimer()
{
    if (lastActivity_ == 0) {
        close("session time out");
        return;
    }
    const int64_t limit = sessionLimits().idleSeconds;
    const int64_t idle = nowSeconds() - lastActivity_;
    if (idle >= limit) {
        close("session time out");
        return;
    }
    // Aims one second past the limit: with a limit of 60 and 20 seconds idle it waits 41 seconds,
    // with 59 idle it waits 2. Activity in between is noticed when the timer fires, not before.
    armIdleTimer(static_cast<int>(std::max<int64_t>(2, limit + 1 - idle)));
}

void session::startAsync()
{
    // Starts from the default pass phrase again, dropping one that an earlier greeting may have
    // set.
    passPhrase_ = defaultPassPhrase_;
    asyncReadHeader(std::make_shared<FragmentQueue>());
}

void session::asyncReadHeader(SharedFragments fragments)
{
    if (!isOpen())
        return;
    touch();
    // The handler captures both the session and the queue, so the bytes being read into stay alive
    // until it has run. shared_from_this needs a session owned by a shared_ptr, as makeSession
    // gives.
    Fragment& f = fragments->emplace_back();
    asyncReadExact(f.bytes, kFragmentHeaderSize,
                   [self = shared_from_this(), fragments](const boost::system::error_code& e, size_t n) {
                       self->onAsyncHeader(fragments, e, n);
                   });
}

void session::onAsyncHeader(SharedFragments fragments, const boost::system::error_code& error, size_t)
{
    impl_->readError = error;
    if (error || !isOpen()) {
        close("client closed");
        return;
    }
    Fragment& f = fragments->back();
    const Fragment* first = fragments->size() > 1 ? &fragments->front() : nullptr;
    // The same checks as in decodeFragments, spread over two handlers: the header here, the id in
    // onAsyncBody.
    if (checkFragmentHeader(f, first) != DecodeStatus::Ok) {
        f.length = 0;
        close("decode_header error");
        return;
    }
    f.length = f.headerLength();
    f.count = f.headerCount();
    auto handler = [self = shared_from_this(), fragments](const boost::system::error_code& e, size_t n) {
        self->onAsyncBody(fragments, e, n);
    };
    asyncReadExact(f.bytes + kFragmentHeaderSize, f.length, handler);
}

void session::onAsyncBody(SharedFragments fragments, const boost::system::error_code& error, size_t)
{
    impl_->readError = error;
    if (error) {
        close("read error");
        return;
    }
    const Fragment& f = fragments->back();
    // For the first fragment front() is f itself, so just the count limit of its id is tested.
    if (checkFragmentId(f, &fragments->front()) != DecodeStatus::Ok) {
        close("decode_header error");
        return;
    }
    lastMessageId_ = f.id();
    onFragment(lastMessageId_);
    // onFragment may have closed the session; then no further read is started.
    if (!isOpen())
        return;
    if (fragments->size() < f.count) {
        asyncReadHeader(fragments);
        return;
    }
    const SharedBytes body = assembleBody(*fragments);
    // Kept in a local, because a hook called below may send, and sending overwrites
    // lastMessageId_.
    const uint32_t id = lastMessageId_;
    const uint32_t number = id & kMessageNumberMask;
    if (number == kPassPhraseMessage)
        passPhrase_ = body.str();
    const int status = replyStatus(id);
    // A message with the file request's number but no reply flag is a plain message and goes to
    // onMessage like the rest.
    if (number != kFileRequestMessage || status == 0) {
        onMessage(id, reinterpret_cast<const char*>(body.data.get()), body.length);
    } else if (status == -1) {
        transfer_.reset();
        close("read error");
        return;
    } else {
        bool complete = false;
        if (!storeChunk(body.str(), complete)) {
            close("read error");
            return;
        }
        touch();
        if (!complete) {
            const std::string text =
                fractionText(transfer_->totalSize > 0 ? double(transfer_->position) / transfer_->totalSize : 0.0);
            onMessage(kProgressId, text.data(), text.size());
        } else {
            // Completion is told in two messages: progress 1.0 first, then the reply's id with the
            // stored file's path as its text.
            const std::string done = fractionText(1.0);
            onMessage(kProgressId, done.data(), done.size());
            // The progress hook may have closed the session and with it dropped the record, hence
            // the test.
            const std::string path = transfer_ ? transfer_->path : std::string();
            onMessage(id, path.data(), path.size());
            transfer_.reset();
        }
    }
    // A new queue for the next message; the old one is released with its last handler.
    if (isOpen())
        asyncReadHeader(std::make_shared<FragmentQueue>());
}

void session::queueSend(std::shared_ptr<SendJob> job)
{
    while (spinLock_.exchange(1) != 0) {
    }
    if (job)
        sendQueue_.push_back(std::move(job));
    uint8_t idle = 0;
    // The exchange from 0 to 1 succeeds for one caller, so one job is written at a time. A null
    // job adds nothing and just starts a waiting one.
    if (!sendQueue_.empty() && writing_.compare_exchange_strong(idle, 1))
        writeNext(sendQueue_.front());
    spinLock_.store(0);
}

void session::writeNext(std::shared_ptr<SendJob> job)
{
    if (!isOpen())
        return;
    // Called by queueSend and finishSend with the send queue's lock held, so nothing in here may
    // take that lock.
    lastMessageId_ = job->id;
    // An upload gets its fragments here, one chunk at a time, after the previous chunk has gone
    // out. The whole file is thus not held in memory.
    if (job->upload && (!job->fragments || job->fragments->empty())) {
        touch();
        job->fragments = std::make_shared<FragmentQueue>();
        const float fraction = job->upload->readNextChunk(*job, job->id);
        if (fraction < 0.0f) {
            // Retired on the loop's thread, where the send queue's lock is not held.
            boost::asio::post(context_, [self = shared_from_this(), job] { self->retireFailedJob(job); });
            return;
        }
        const std::string text = fractionText(fraction);
        // This hook can run under the send queue's lock. It must not queue a job or ask for
        // pendingJobs, as the spin would wait for its own thread.
        onMessage(kProgressId, text.data(), text.size());
    }
    // Posted, so the write starts from the event loop and not inside the caller's lock.
    boost::asio::post(context_, [self = shared_from_this(), job] { self->asyncWrite(job); });
}

void session::retireFailedJob(std::shared_ptr<SendJob> job)
{
    if (job->upload)
        job->upload->closeFile();
    // The job's number with the reply flag alone: the upload was refused here.
    const std::string name = job->upload ? job->upload->remoteName : std::string();
    onMessage((job->id & kMessageNumberMask) | kReplyFlag, name.data(), name.size());
    // Takes the failed job off the queue, or it would be started again and block the jobs behind
    // it.
    finishSend();
    queueSend(nullptr);
}

void session::asyncWrite(std::shared_ptr<SendJob> job)
{
    if (!isOpen() || !job->fragments || job->fragments->empty())
        return;
    // The write uses the fragment's own bytes without a copy. The handler holds the job, and the
    // fragment is popped in onAsyncWrite, after the write has ended.
    const Fragment& f = job->fragments->front();
    boost::asio::async_write(impl_->socket, boost::asio::buffer(f.bytes, f.wireSize()),
                             [self = shared_from_this(), job](const boost::system::error_code& e, size_t n) {
                                 self->onAsyncWrite(job, e, n);
                             });
}

void session::onAsyncWrite(std::shared_ptr<SendJob> job, const boost::system::error_code& error, size_t)
{
    impl_->writeError = error;
    if (error) {
        close("write error");
        return;
    }
    job->fragments->pop_front();
    // With fragments left writeNext reads nothing from the file and goes on to the next write.
    if (!job->fragments->empty()) {
        writeNext(job);
        return;
    }
    // The chunk is out but the file goes on, so writeNext reads the next one. After the last chunk
    // readNextChunk has closed the file, and the job falls through to its end.
    if (job->upload && job->upload->isOpen() && job->upload->position < job->upload->totalSize) {
        writeNext(job);
        return;
    }
    if (job->upload)
        job->upload->closeFile();
    finishSend();
    // Does nothing when finishSend has already started the next job, as writing_ is still 1 then.
    queueSend(nullptr);
}

void session::finishSend()
{
    while (spinLock_.exchange(1) != 0) {
    }
    if (sendQueue_.empty()) {
        writing_.store(0);
    } else {
        // The finished job leaves the queue under the lock. writing_ stays 1 when another job
        // follows, so no other thread can start one in between, and falls to 0 when the queue is
        // empty.
        sendQueue_.pop_front();
        if (sendQueue_.empty())
            writing_.store(0);
        else
            writeNext(sendQueue_.front());
    }
    spinLock_.store(0);
}

}  // namespace zel
