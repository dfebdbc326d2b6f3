// The client of the online server: one TCP connection per exchange, messages framed into
// fragments of at most 2048 bytes, bodies enciphered under the session's pass phrase, files
// received (and, in the asynchronous mode, sent) as chunk messages.
//
// Synchronous use (every feature): makeSession, connect, sendMessage + receiveReply (or
// requestFile), close. Every wait is bounded, measured on the session's own socket, because
// nothing runs the shared network context: the connect (connection and greeting together) by
// SessionLimits::connectMs, each message read and each message sent by SessionLimits::readMs,
// and a file transfer as a whole by SessionLimits::transferMs and a minimum rate. A transfer that
// fails removes its part file. Name resolution of a host that is not a numeric address is left
// to the system resolver and its own time-outs. The asynchronous mode (startAsync, queueSend) runs only while something
// runs that context on one thread.
//
// Nothing here logs or prints a body, a user header, a pass phrase or a ticket.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Ciphers.h"

namespace boost::asio {
class io_context;
}
namespace boost::system {
class error_code;
}

namespace zel {

// --- wire format -------------------------------------------------------------------------------

inline constexpr uint32_t kFragmentSize = 2048;
inline constexpr uint32_t kFragmentHeaderSize = 5;
inline constexpr uint32_t kMaxFragmentLength = 2043;  // L: id + payload
inline constexpr uint32_t kFragmentPayload = 2041;
// Fragment counts a reader accepts: a file chunk is at most 1024 fragments, anything else 32768.
inline constexpr uint32_t kMaxChunkFragments = 1024;
inline constexpr uint32_t kMaxMessageFragments = 32768;
inline constexpr uint32_t kMaxChunkBytes = kMaxChunkFragments * kFragmentPayload;  // 2,089,984
inline constexpr uint32_t kMaxTransferSize = 0x3FFFFFFF;
inline constexpr uint32_t kChunkHeaderFixed = 13;  // "\n" + size (4) + time (8)
inline constexpr size_t kMaxChunkName = 255;

inline constexpr uint32_t kMessageNumberMask = 0x3FFF;
inline constexpr uint32_t kOkFlag = 0x4000;
inline constexpr uint32_t kReplyFlag = 0x8000;
inline constexpr uint32_t kFileChunkId = 0xC010;
inline constexpr uint32_t kFileRefusedId = 0x8010;
inline constexpr uint32_t kProgressId = 0xC091;
inline constexpr uint32_t kPassPhraseMessage = 2;
inline constexpr uint32_t kFileRequestMessage = 16;

// +1 reply flag and OK flag, -1 reply flag alone, 0 no reply flag.
int replyStatus(uint32_t id);

// One fragment as it travels: header (L, N), id, payload; length = L, count = N.
struct Fragment {
    uint8_t bytes[kFragmentSize] = {};
    uint32_t length = 0;
    uint32_t count = 0;

    uint32_t wireSize() const { return kFragmentHeaderSize + length; }
    uint32_t headerLength() const { return (uint32_t(bytes[0]) << 8) | bytes[1]; }
    uint32_t headerCount() const { return (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 8) | bytes[4]; }
    uint32_t id() const { return (uint32_t(bytes[5]) << 8) | bytes[6]; }
    uint32_t payloadSize() const { return length < 2 ? 0 : length - 2; }
};
using FragmentQueue = std::deque<Fragment>;
using SharedFragments = std::shared_ptr<FragmentQueue>;

// Why a fragment read stopped; Ok when the whole message was read.
enum class DecodeStatus { Ok, ShortRead, LengthTooLarge, CountTooLarge, CountChanged, IdChanged };

// Checks the header of a fragment just read against the message so far (the first fragment of
// the queue, or none when this is the first): length, count bound, same count and id. The id is
// checked by checkFragmentId once the id bytes are in.
DecodeStatus checkFragmentHeader(const Fragment& fragment, const Fragment* first);
DecodeStatus checkFragmentId(const Fragment& fragment, const Fragment* first);

// Reads one message's fragments through readExact (which must deliver exactly n bytes or fail)
// into out. Shared by the socket reader and the fuzz target.
DecodeStatus decodeFragments(const std::function<bool(void*, size_t)>& readExact, FragmentQueue& out);

// The joined payloads of a queue (no deciphering).
std::string joinPayloads(const FragmentQueue& fragments);

// Splits an already enciphered (or plain, for file chunks) body into fragments with the given id.
void splitIntoFragments(const uint8_t* data, size_t size, uint32_t id, FragmentQueue& out);

// --- transfers ---------------------------------------------------------------------------------

class session;
struct SendJob;

// The file of a transfer: received (part file being written) or sent (local file being read).
struct TransferFile {
    TransferFile() = default;
    ~TransferFile();
    TransferFile(const TransferFile&) = delete;
    TransferFile& operator=(const TransferFile&) = delete;

    int32_t totalSize = 0;
    int32_t startOffset = 0;
    uint64_t modificationTime = 0;
    std::string path;        // receiving: part file, then the final path; sending: the local file
    std::string remoteName;  // sending: the name written into the file header
    std::string targetPath;  // receiving: where the part file is renamed to when complete
    int fd = -1;             // the open file (part file or upload), -1 when closed
    int64_t position = 0;    // receiving: bytes in the part file; sending: bytes read
    std::deque<std::string> wantedPaths;
    // receiving: the header name each requested file must carry (empty: any plain name), in the
    // order of wantedPaths
    std::deque<std::string> expectedNames;

    bool isOpen() const { return fd >= 0; }
    void closeFile();
    // Reads the upload's next chunk into the job's fragments (the first chunk with the file
    // header); the fraction sent so far, or -1 when the file cannot be sent (it does not open,
    // it is 1 GiB or larger, or its name does not fit a header).
    float readNextChunk(SendJob& job, uint32_t id);
};

// Reads the file header of a first chunk: name, total size, modification time. False on a short
// chunk, a name longer than 255 bytes or without "\n", or a size above 0x3FFFFFFF.
bool parseChunkHeader(const std::string& data, TransferFile& record, size_t* headerLength = nullptr, std::string* name = nullptr);

// A header name fit for use as a plain file name: no separator, no control character, not "."
// nor "..", and not empty unless a wanted path replaces it.
bool isPlainFileName(const std::string& name, bool emptyAllowed);

// The folder for received files without a wanted path: the user's cache folder kvta/tempFiles
// (created with mode 0700; empty when it cannot be made a private folder of ours).
std::string defaultReceiveFolder();

struct ReadResult {
    SharedFragments fragments;  // null when the read failed
    bool more = false;          // a file chunk was stored and its file is not complete
};

struct Reply {
    uint32_t id = 0;   // (number of the message read) | 0xC000, 0 when nothing was received
    std::string body;  // deciphered body, or the path of the received file
    int status = 0;    // +1 success, -1 refused by the server, 0 not a reply (or nothing)

    // The reply a caller wants: that number, marked a success by the server.
    bool succeeded(uint32_t number) const { return id == ((number & kMessageNumberMask) | 0xC000) && status == 1; }
};

struct SendJob {
    SharedFragments fragments;
    uint32_t id = 0;
    TransferFile* upload = nullptr;  // not owned; the caller keeps it alive until the job retires
};

// Wait limits of every session, in milliseconds (tests shorten them).
struct SessionLimits {
    int connectMs = 10000;  // the connection and the greeting together
    int readMs = 60000;     // one message
    // A file transfer as a whole (requestFile, receiveFile and a reply that brings a file): it
    // ends within transferMs, and within readMs plus the time its announced size takes at
    // transferBytesPerSecond (no rate bound when that is 0 or less).
    int transferMs = 2 * 60 * 60 * 1000;
    int transferBytesPerSecond = 32 * 1024;
    int retryPauseMs = 500;  // between attempts to open a part file or upload
    int idleSeconds = 60;    // the asynchronous mode closes an idle session after this
};
SessionLimits& sessionLimits();

// The default pass phrase: the global setting "SessionPassPhrase" (nothing built in).
std::string defaultPassPhrase();

class session : public std::enable_shared_from_this<session> {
public:
    explicit session(boost::asio::io_context& context);
    virtual ~session();
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    // --- virtual interface ----------------------------------------------------------------
    virtual void startAsync();
    virtual void close(const std::string& reason = {});
    virtual void onMessage(uint32_t id, const char* body, size_t size) {}
    virtual std::string localPathFor(const std::string& name) { return {}; }
    virtual void onFragment(uint32_t id) {}
    virtual void asyncWrite(std::shared_ptr<SendJob> job);

    // --- synchronous exchange ------------------------------------------------------------
    // False (nothing sent) when the host or the default pass phrase is empty, when the host
    // does not resolve or the connection is not made within the connect limit.
    bool connect(const std::string& host, const std::string& port);
    bool sendMessage(uint32_t id, const std::string& body);
    ReadResult readMessage();
    Reply receiveReply();
    // The only wait that takes file chunks: a chunk at any other time (the greeting, a reply) is
    // dropped with a console error and closes the session. expectedName, when not empty, is the
    // name the file's header must carry: a file under any other name is refused (nothing stored).
    Reply requestFile(const std::string& body, const std::string& localPath,
                      const std::function<void(float)>& progress = {}, const std::string& expectedName = {});
    Reply receiveFile(const std::function<void(float)>& progress = {});
    bool isOpen() const;

    // --- wire format ---------------------------------------------------------------------
    SharedFragments encodeMessage(uint32_t id, const void* data, size_t size);
    SharedBytes assembleBody(const FragmentQueue& fragments);

    // --- asynchronous mode ---------------------------------------------------------------
    void queueSend(std::shared_ptr<SendJob> job);

    uint32_t lastMessageId() const { return lastMessageId_; }
    int64_t lastActivity() const { return lastActivity_; }
    const std::string& passPhrase() const { return passPhrase_; }
    TransferFile* transfer() const { return transfer_.get(); }
    size_t pendingJobs() const;

protected:
    // Stores a received chunk (id 0xC010) by the receiving rules; false when refused. complete
    // is set when the file was just completed (renamed to its target).
    bool storeChunk(const std::string& body, bool& complete);

private:
    struct Impl;
    void asyncReadHeader(SharedFragments fragments);
    void onAsyncHeader(SharedFragments fragments, const boost::system::error_code& error, size_t bytes);
    void onAsyncBody(SharedFragments fragments, const boost::system::error_code& error, size_t bytes);
    void writeNext(std::shared_ptr<SendJob> job);
    void onAsyncWrite(std::shared_ptr<SendJob> job, const boost::system::error_code& error, size_t bytes);
    void finishSend();
    void retireFailedJob(std::shared_ptr<SendJob> job);
    void armIdleTimer(int seconds);
    void onIdleTimer();
    void touch();
    // One message, all of it read by the deadline (steady clock, milliseconds).
    ReadResult readMessageBy(int64_t deadlineMs);
    // The part file of a failed transfer: closed and removed; the record stays.
    void discardPartFile();
    bool readExact(void* out, size_t size, int64_t deadlineMs);
    void asyncReadExact(uint8_t* out, size_t size,
                        std::function<void(const boost::system::error_code&, size_t)> handler);

    std::unique_ptr<Impl> impl_;
    uint32_t lastMessageId_ = 0;
    boost::asio::io_context& context_;
    std::unique_ptr<TransferFile> transfer_;
    std::deque<std::shared_ptr<SendJob>> sendQueue_;
    mutable std::atomic<uint8_t> spinLock_{0};
    std::atomic<uint8_t> writing_{0};
    std::string defaultPassPhrase_;
    std::string passPhrase_;
    int64_t lastActivity_ = 0;
    bool readFailed_ = false;
    bool fileAwaited_ = false;  // requestFile waits for the chunks of its file
};

// The only way a session is made: on the network context, held by a shared pointer.
std::shared_ptr<session> makeSession(boost::asio::io_context& context);

}  // namespace zel
