// Group writers: text lines, binary records and the counting writer of the numbering pass.
#include "DxfGroupWriters.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <climits>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "os/CodePage.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace dxfrw {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not valid.
size_t utf8SequenceLength(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80)
        return 1;
    size_t n = 0;
    std::uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not valid.
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

std::uint32_t decodeUtf8(std::string_view s, size_t i, size_t n) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

void appendEscape(std::string& out, std::uint32_t unit) {
    static const char digits[] = "0123456789ABCDEF";
    out += "\\U+";
    for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(digits[(unit >> shift) & 0xF]);
}

}  // namespace

std::string DxfStringEncoder::sanitize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // A "\r\n" pair becomes one space.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out.push_back(' ');
            ++i;
            continue;
        }
        if (c == '\0') {
            ++i;
            continue;
        }
        const size_t n = utf8SequenceLength(text, i);
        if (n == 0) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

namespace {

// isPlain for an encoder of UTF-8 (utf8) or of a code page.
bool plainText(std::string_view text, bool utf8) {
    // Eight bytes at a time while they are ASCII without a line break or NUL byte.
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHigh = 0x8080808080808080ull;
        const auto hasZero = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHigh) != 0; };
        if ((w & kHigh) != 0 || hasZero(w) || hasZero(w ^ (kOnes * '\n')) || hasZero(w ^ (kOnes * '\r')))
            break;
    }
    for (; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '\r' || c == '\n' || c == '\0')
                return false;
            ++i;
            continue;
        }
        if (!utf8)
            return false;
        const size_t n = utf8SequenceLength(text, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

}  // namespace

bool DxfStringEncoder::isPlain(std::string_view text) const { return plainText(text, utf8_); }

bool DxfStringEncoder::isClean(std::string_view text) { return plainText(text, true); }

std::string DxfStringEncoder::encode(std::string_view text) const {
    std::string clean = sanitize(text);
    if (utf8_)
        return clean;
    bool ascii = true;
    for (char c : clean)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return clean;
    if (auto whole = os::convertEncoding(clean, "UTF-8", codePage_))
        return *whole;
    // Some character has no place in the code page: convert piece by piece, escaping those.
    std::string out;
    for (size_t i = 0; i < clean.size();) {
        const size_t n = utf8SequenceLength(clean, i);
        const std::string_view one = std::string_view(clean).substr(i, n);
        if (n == 1) {
            out.append(one);
        } else if (auto conv = os::convertEncoding(one, "UTF-8", codePage_)) {
            out += *conv;
        } else {
            const std::uint32_t cp = decodeUtf8(clean, i, n);
            if (cp >= 0x10000) {
                appendEscape(out, 0xD800 + ((cp - 0x10000) >> 10));
                appendEscape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                appendEscape(out, cp);
            }
        }
        i += n;
    }
    return out;
}

// The writing thread of an output to a file: full buffers queued in file order, written one after
// another, and given back for the caller to fill again.
class DxfOutput::Behind {
public:
    Behind(std::FILE* file, size_t chunk) : file_(file), chunk_(chunk) {
        batch_.reserve(kMostInBatch);
        free_.reserve(kMostBuffers);
        thread_ = std::thread([this] { run(); });
    }
    ~Behind() {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
            stop_ = true;
        }
        work_.notify_one();
        thread_.join();
    }
    Behind(const Behind&) = delete;
    Behind& operator=(const Behind&) = delete;

    // Queues size bytes of buffer and returns a buffer to fill next: a written one, or a new one
    // while fewer than kMostBuffers exist (else it waits for one).
    std::unique_ptr<char[]> hand(std::unique_ptr<char[]> buffer, size_t size) {
        std::unique_lock<std::mutex> lock(mutex_);
        Item item;
        item.buffer = std::move(buffer);
        item.size = size;
        queue_.push_back(std::move(item));
        work_.notify_one();
        idle_.wait(lock, [this] { return !free_.empty() || made_ < kMostBuffers; });
        if (!free_.empty()) {
            std::unique_ptr<char[]> next = std::move(free_.back());
            free_.pop_back();
            return next;
        }
        ++made_;
        lock.unlock();
        return std::unique_ptr<char[]>(new char[chunk_]);
    }

    // Queues bytes to be written as they are, after what was queued before; done gets them back
    // once written (or dropped after a failed write). Waits while more than kMostHandedBytes
    // handed so are queued.
    void handWhole(std::string&& bytes, std::function<void(std::string&&)> done) {
        const size_t size = bytes.size();
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [&] { return handedBytes_ == 0 || handedBytes_ + size <= kMostHandedBytes; });
        try {
            queue_.emplace_back();
        } catch (const std::bad_alloc&) {
            // Not written: the save fails, as for a failed write.
            if (!failed_) {
                failed_ = true;
                error_ = ENOMEM;
            }
            lock.unlock();
            if (done)
                done(std::move(bytes));
            return;
        }
        Item& item = queue_.back();
        item.size = size;
        item.whole = std::move(bytes);
        item.done = std::move(done);
        handedBytes_ += size;
        work_.notify_one();
    }

    // Waits until every queued byte is written. False once any write has failed, with errno set
    // to that write's error.
    bool drain() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
        if (failed_)
            errno = error_;
        return !failed_;
    }

private:
    // At most this many buffers at once, the caller's own among them.
    static constexpr size_t kMostBuffers = 8;
    // Bytes handed on whole that may wait at once (as many as the buffers hold).
    static constexpr size_t kMostHandedBytes = size_t(8) << 20;
    // At most this many items written together.
    static constexpr size_t kMostInBatch = 64;

    // A full buffer, or bytes handed on whole (with what gets them back).
    struct Item {
        std::unique_ptr<char[]> buffer;
        std::string whole;
        size_t size = 0;
        std::function<void(std::string&&)> done;
    };
    // The system is asked to start writing the file to the disk every this many bytes, so that
    // the sync at the end of a save finds little left to write.
    static constexpr off_t kWriteBackStep = off_t(8) << 20;

    void run() {
        const int fd = ::fileno(file_);
        off_t writtenBack = fd >= 0 ? ::lseek(fd, 0, SEEK_CUR) : off_t(-1);
        for (;;) {
            bool failed;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (queue_.empty())
                    return;
                // A full buffer goes alone; bytes handed on whole are taken together up to a
                // buffer's worth, so that they go out in writes as large as the buffers'.
                size_t bytes = 0;
                do {
                    bytes += queue_.front().size;
                    batch_.push_back(std::move(queue_.front()));  // room reserved
                    queue_.pop_front();
                } while (!batch_.back().buffer && !queue_.empty() && !queue_.front().buffer && bytes < chunk_ &&
                         batch_.size() < kMostInBatch);
                busy_ = true;
                failed = failed_;
            }
            int error = 0;
            if (!failed && !writeBatch(fd, error))
                failed = true;
#ifdef __linux__
            if (!failed && writtenBack >= 0) {
                const off_t at = ::lseek(fd, 0, SEEK_CUR);
                if (at >= writtenBack + kWriteBackStep) {
                    // A hint only: the sync at the end of the save still writes and waits.
                    ::sync_file_range(fd, writtenBack, at - writtenBack, SYNC_FILE_RANGE_WRITE);
                    writtenBack = at;
                } else if (at < writtenBack) {
                    writtenBack = at;  // the caller moved the file's position between flushes
                }
            }
#endif
            for (Item& item : batch_)
                if (item.done)
                    item.done(std::move(item.whole));
            std::lock_guard<std::mutex> lock(mutex_);
            if (failed && !failed_) {
                failed_ = true;
                error_ = error;
            }
            for (Item& item : batch_) {
                if (item.buffer)
                    free_.push_back(std::move(item.buffer));  // room reserved
                else
                    handedBytes_ -= item.size;
            }
            batch_.clear();
            busy_ = false;
            idle_.notify_all();
        }
    }

    // Writes the batch's bytes in order: one item through the stream, several in one gathered
    // write to the file itself, the stream then set to the file's position. False (error set)
    // when a write fails.
    bool writeBatch(int fd, int& error) {
        if (batch_.size() == 1) {
            const Item& item = batch_.front();
            const char* const bytes = item.buffer ? item.buffer.get() : item.whole.data();
            if (item.size != 0 && std::fwrite(bytes, 1, item.size, file_) != item.size) {
                error = errno ? errno : EIO;
                return false;
            }
            return true;
        }
        if (fd < 0 || std::fflush(file_) != 0) {
            error = errno ? errno : EIO;
            return false;
        }
        std::array<iovec, kMostInBatch> parts;
        size_t count = 0;
        for (const Item& item : batch_)
            if (item.size != 0)
                parts[count++] = iovec{const_cast<char*>(item.whole.data()), item.size};
        for (size_t first = 0; first < count;) {
            const ssize_t n = ::writev(fd, parts.data() + first, int(std::min<size_t>(count - first, IOV_MAX)));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                return false;
            }
            if (n == 0) {
                error = EIO;
                return false;
            }
            // Steps over what was written, into the part it ended in.
            size_t left = size_t(n);
            while (first < count && left >= parts[first].iov_len)
                left -= parts[first++].iov_len;
            if (left != 0) {
                parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + left;
                parts[first].iov_len -= left;
            }
        }
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at < 0 || ::fseeko(file_, at, SEEK_SET) != 0) {
            error = errno ? errno : EIO;
            return false;
        }
        return true;
    }

    std::FILE* const file_;
    const size_t chunk_;
    std::mutex mutex_;
    std::condition_variable work_;  // the thread: a buffer queued, or the end
    std::condition_variable idle_;  // the caller: a buffer free, or everything written
    std::deque<Item> queue_;
    std::vector<Item> batch_;  // the thread's own: the items being written
    std::vector<std::unique_ptr<char[]>> free_;
    size_t made_ = 1;  // the caller's first buffer
    size_t handedBytes_ = 0;  // bytes handed on whole, queued or being written
    bool busy_ = false;
    bool stop_ = false;
    bool failed_ = false;
    int error_ = 0;
    std::thread thread_;
};

DxfOutput::DxfOutput(std::FILE* file) : file_(file), buffer_(new char[kChunk]) {}

DxfOutput::DxfOutput() : file_(nullptr), buffer_(new char[kChunk]) {}

DxfOutput::~DxfOutput() = default;

void DxfOutput::writeBehind() {
    if (!file_ || behind_ || used_ != 0)
        return;
    try {
        behind_ = std::make_unique<Behind>(file_, kChunk);
    } catch (const std::exception&) {
        // Written on the caller's thread, as without.
    }
}

void DxfOutput::emit() {
    if (!behind_) {
        flush();
        return;
    }
    if (used_ != 0)
        buffer_ = behind_->hand(std::move(buffer_), used_);
    used_ = 0;
    ++turns_;
}

bool DxfOutput::flush() {
    if (behind_) {
        emit();
        if (!behind_->drain())
            ok_ = false;
        return ok_;
    }
    if (used_ != 0 && ok_) {
        if (!file_)
            sink_->append(buffer_.get(), used_);
        else if (std::fwrite(buffer_.get(), 1, used_, file_) != used_)
            ok_ = false;
    }
    used_ = 0;
    ++turns_;
    return ok_;
}

void DxfOutput::putHanded(std::string&& bytes, std::function<void(std::string&&)> done) {
    // Below this, a copy costs less than a write of its own.
    constexpr size_t kHandedAtLeast = 16384;
    if (!behind_ || bytes.size() < kHandedAtLeast) {
        put(bytes);
        if (done)
            done(std::move(bytes));
        return;
    }
    emit();
    behind_->handWhole(std::move(bytes), std::move(done));
}

void DxfOutput::spill(std::string_view bytes) {
    emit();
    if (behind_) {
        // Copied into buffers handed on whole, the rest kept.
        while (bytes.size() >= kChunk) {
            std::memcpy(buffer_.get(), bytes.data(), kChunk);
            used_ = kChunk;
            emit();
            bytes.remove_prefix(kChunk);
        }
        std::memcpy(buffer_.get(), bytes.data(), bytes.size());
        used_ = bytes.size();
        return;
    }
    if (bytes.size() >= kChunk) {
        if (!file_ && ok_)
            sink_->append(bytes);
        else if (ok_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
            ok_ = false;
        return;
    }
    std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    used_ = bytes.size();
}

namespace {

// Two decimal digits of 0 .. 99.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839404142434445464748495051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// The eight decimal digits of n (below 10^8, leading zeros included) as eight bytes, the first
// digit in the lowest: both halves of four digits at once, each split into pairs, each pair into
// digits (the quotients by 100 and by 10 as multiplications, exact in these ranges). Always
// inlined: called, it costs about as much as the digits themselves.
__attribute__((always_inline)) inline std::uint64_t eightDigits(std::uint32_t n) {
    const std::uint64_t merged = std::uint64_t(n / 10000) | (std::uint64_t(n % 10000) << 32);
    const std::uint64_t hundreds = ((merged * 10486) >> 20) & 0x0000007F0000007Full;
    const std::uint64_t pairs = hundreds | ((merged - 100 * hundreds) << 16);
    const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
    return (tens | ((pairs - 10 * tens) << 8)) + 0x3030303030303030ull;
}

// Writes the last `count` (1 to 8) of n's eight digits at p, and 8 - count bytes behind them
// that the caller writes over or leaves past the number's end; returns the end of the digits.
__attribute__((always_inline)) inline char* lastDigits(char* p, std::uint32_t n, int count) {
    const std::uint64_t digits = eightDigits(n) >> (8 * (8 - count));
    std::memcpy(p, &digits, 8);
    return p + count;
}

// The number of decimal digits of n below 10^8 (1 for 0).
inline int digitCount(std::uint32_t n) {
    // From the bit length: bits * 1233 >> 12 is the exponent of the power of ten at or below 2^bits,
    // 0 to 8 here; one digit less where n is below that power (0 in place of 1, for the digit of 0).
    static constexpr std::uint32_t kPower[] = {0, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    const int guess = ((32 - __builtin_clz(n | 1)) * 1233) >> 12;
    return guess + 1 - (n < kPower[guess]);
}

// n's digits at p (as std::to_chars gives them), with room for 8 bytes past them. Always inlined,
// as the runs it writes.
__attribute__((always_inline)) inline char* wholeDigits(char* p, std::uint64_t n) {
    if (n < 100000000)
        return lastDigits(p, std::uint32_t(n), digitCount(std::uint32_t(n)));
    return std::to_chars(p, p + 20, n).ptr;
}

// A double's binary places, for the normal values below 2^53 (the exponent of the lowest mantissa
// bit negative): value = odd / 2^t with odd's lowest bit set (t 0 or less for a whole number), and
// the spacing of doubles there is 2^-lowExp.
struct BinaryPlaces {
    std::uint64_t bits;
    std::uint64_t odd;
    int lowExp;
    int t;
};

__attribute__((always_inline)) inline bool binaryPlacesOf(double value, BinaryPlaces& out) {
    std::memcpy(&out.bits, &value, sizeof out.bits);
    const int biased = int((out.bits >> 52) & 0x7FF);
    if (biased == 0 || biased >= 1075)
        return false;
    const std::uint64_t mantissa = (out.bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    out.lowExp = 1075 - biased;  // value = mantissa / 2^lowExp
    const int zeros = __builtin_ctzll(mantissa);
    out.t = out.lowExp - zeros;
    out.odd = mantissa >> zeros;
    return true;
}

// For t from 1 to 19: whether 5 * 10^-t is above the spacing 2^-lowExp, that is 5 * 2^lowExp
// above 10^t (always so from 2^62 on), so that the exact decimal of t places is the shortest
// (see formatDyadic).
__attribute__((always_inline)) inline bool exactDecimalIsShortest(const BinaryPlaces& places) {
    static constexpr std::uint64_t kTen[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
        10000000ull, 100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull,
        10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull,
        100000000000000000ull, 1000000000000000000ull, 10000000000000000000ull};
    return places.lowExp >= 62 || (std::uint64_t(5) << places.lowExp) > kTen[places.t];
}

// value = n / 2^t with n odd and t from 1 to 19 has exactly t decimals; every decimal with fewer
// differs from it by at least 5 * 10^-t (n * 5^t ends in 5), so when that is more than the spacing
// of doubles there, no shorter decimal reads back as value, and among those of t decimals the
// exact one is the nearest: the shortest form is the exact decimal, in fixed notation (shorter
// than the exponent form for any value of a fraction from 0.001 on). Writes it into buf and
// returns its length, or returns 0 for any other value.
size_t formatDyadic(double value, char* buf) {
    BinaryPlaces places;
    if (!binaryPlacesOf(value, places))
        return 0;
    const std::uint64_t bits = places.bits;
    const int t = places.t;
    if (t <= 0 || t > 19 || !exactDecimalIsShortest(places))
        return 0;
    static constexpr std::uint64_t kFive[] = {1ull, 5ull, 25ull, 125ull, 625ull, 3125ull, 15625ull, 78125ull,
        390625ull, 1953125ull, 9765625ull, 48828125ull, 244140625ull, 1220703125ull, 6103515625ull,
        30517578125ull, 152587890625ull, 762939453125ull, 3814697265625ull, 19073486328125ull};
    const std::uint64_t odd = places.odd;
    char* p = buf;
    if (bits >> 63)
        *p++ = '-';
    p = wholeDigits(p, odd >> t);
    *p++ = '.';
    // The fraction f / 2^t is f * 5^t / 10^t: t digits, with their leading zeros; up to 16 of
    // them in one or two runs of eight (a run ends at most 26 bytes into buf, its bytes past the
    // number's end included: sign, 16 digits, point and 8).
    std::uint64_t decimals = (odd & ((std::uint64_t(1) << t) - 1)) * kFive[t];
    if (t <= 8)
        return static_cast<size_t>(lastDigits(p, std::uint32_t(decimals), t) - buf);
    if (t <= 16) {
        p = lastDigits(p, std::uint32_t(decimals / 100000000), t - 8);
        return static_cast<size_t>(lastDigits(p, std::uint32_t(decimals % 100000000), 8) - buf);
    }
    int i = t;
    for (; i >= 2; i -= 2) {
        const auto pair = static_cast<size_t>(decimals % 100) * 2;
        decimals /= 100;
        p[i - 2] = kDigitPairs[pair];
        p[i - 1] = kDigitPairs[pair + 1];
    }
    if (i == 1)
        p[0] = static_cast<char>('0' + decimals);
    return static_cast<size_t>(p + t - buf);
}

#ifdef __SSE2__
// The eight decimal digits of n (below 10^8) as eight 16-bit lanes, the first digit in the lowest:
// n's halves of four digits (the quotient by 10^4 as a multiplication), each copied into four
// lanes, divided there by 10^3, 10^2, 10 and 1 (multiplications keeping the high half), and each
// quotient less ten times the one before it.
__attribute__((always_inline)) inline __m128i eightDigitLanes(__m128i halves) {
    // halves: the first four digits' value in the lowest lane and the last four's in the second.
    const __m128i times4 = _mm_slli_epi64(halves, 2);
    const __m128i pairs = _mm_unpacklo_epi16(times4, times4);
    const __m128i spread = _mm_unpacklo_epi32(pairs, pairs);
    const __m128i quotients = _mm_mulhi_epu16(_mm_mulhi_epu16(spread, _mm_setr_epi16(8389, 5243, 13108, -32768, 8389,
                                                                                        5243, 13108, -32768)),
                                              _mm_setr_epi16(1 << 7, 1 << 11, 1 << 13, -32768, 1 << 7, 1 << 11,
                                                             1 << 13, -32768));
    return _mm_sub_epi16(quotients, _mm_slli_epi64(_mm_mullo_epi16(quotients, _mm_set1_epi16(10)), 16));
}

// The sixteen decimal digits of n (below 10^16, leading zeros included) written at p, the first
// digit first: its two runs of eight converted side by side in one register's lanes.
__attribute__((always_inline)) inline void sixteenDigits(char* p, std::uint64_t n) {
    const __m128i runs = _mm_set_epi64x(static_cast<long long>(n % 100000000), static_cast<long long>(n / 100000000));
    const __m128i high = _mm_srli_epi64(_mm_mul_epu32(runs, _mm_set1_epi32(static_cast<int>(0xd1b71759))), 45);
    const __m128i low = _mm_sub_epi32(runs, _mm_mul_epu32(high, _mm_set1_epi32(10000)));
    // Each run's halves in the two lowest lanes: the first run's from the low words, the second's
    // from the high.
    const __m128i first = eightDigitLanes(_mm_unpacklo_epi16(high, low));
    const __m128i second = eightDigitLanes(_mm_unpackhi_epi16(high, low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                     _mm_add_epi8(_mm_packus_epi16(first, second), _mm_set1_epi8('0')));
}
#endif

// The sixteen decimal digits of n (below 10^16) at p in two runs of eight, one after the other:
// the scalar form of sixteenDigits.
__attribute__((always_inline)) inline void sixteenDigitsInRuns(char* p, std::uint64_t n) {
    const std::uint64_t high = eightDigits(std::uint32_t(n / 100000000));
    const std::uint64_t low = eightDigits(std::uint32_t(n % 100000000));
    std::memcpy(p, &high, 8);
    std::memcpy(p + 8, &low, 8);
}

// formatDyadic's characters for the values of up to 16 decimals and a whole part below 10^8 (the
// coordinates of a drawing), with no branch on the number of decimals: the fraction scaled to 16
// decimals (f / 2^t is f * 2^(16 - t) * 5^16 / 10^16), all 16 written in two runs of eight and the
// first t of them kept. The sign is written and stepped over by its bit. Any other value goes to
// formatDyadic; 0 where it gives 0. kVectorRuns: the two runs side by side in vector lanes (where
// the processor has them), else one after the other; the same characters.
template <bool kVectorRuns>
size_t formatDyadicSixteen(double value, char* buf) {
    BinaryPlaces places;
    if (!binaryPlacesOf(value, places))
        return 0;
    const std::uint64_t bits = places.bits, odd = places.odd;
    const int t = places.t;
    // A whole number (no binary places) is none of formatDyadic's either.
    if (t <= 0)
        return 0;
    // Beyond 16 decimals, or a whole part too long for one run: formatDyadic's own steps.
    if (t > 16 || (odd >> t) >= 100000000)
        return formatDyadic(value, buf);
    if (!exactDecimalIsShortest(places))
        return 0;
    const auto whole = std::uint32_t(odd >> t);
    char* p = buf;
    *p = '-';
    p += bits >> 63;
    p = lastDigits(p, whole, digitCount(whole));
    *p++ = '.';
    const std::uint64_t sixteen = ((odd & ((std::uint64_t(1) << t) - 1)) << (16 - t)) * 152587890625ull;
    // At most 26 bytes into buf, as formatDyadic's runs.
#ifdef __SSE2__
    if constexpr (kVectorRuns)
        sixteenDigits(p, sixteen);
    else
#endif
        sixteenDigitsInRuns(p, sixteen);
    return static_cast<size_t>(p + t - buf);
}

// Always inlined: the writers' lines call it in place, their finiteness kept in a register.
template <bool kVectorRuns>
__attribute__((always_inline)) inline size_t formatDoubleAs(double value, char* buf, bool& finite) {
    finite = std::isfinite(value);
    if (!finite) {
        std::memcpy(buf, "0.0", 3);
        return 3;
    }
    if (value == 0.0) {  // no "-0.0"
        std::memcpy(buf, "0.0", 3);
        return 3;
    }
    // A value of a few binary places (the coordinates a drawing mostly holds: multiples of 1/1024,
    // floats of a small fraction) from 0.001 up to 2^53: its exact decimal form, written digit by
    // digit, when that is the shortest that reads back. Tried first: a whole number has no binary
    // places, and is passed on.
    if (value >= 0.001 || value <= -0.001) {
        if (const size_t n = formatDyadicSixteen<kVectorRuns>(value, buf))
            return n;
    }
    // Whole numbers below 1e5 are written in fixed notation by the shortest form too: their
    // digits and ".0" directly.
    if (value > -1e5 && value < 1e5) {
        const auto whole = static_cast<int>(value);
        if (static_cast<double>(whole) == value) {
            char* end = buf;
            if (whole < 0)
                *end++ = '-';
            end = wholeDigits(end, std::uint64_t(whole < 0 ? -whole : whole));
            *end++ = '.';
            *end++ = '0';
            return static_cast<size_t>(end - buf);
        }
    }
    char digits[kDoubleChars];
    const auto res = std::to_chars(digits, digits + sizeof digits, value);
    const auto len = static_cast<size_t>(res.ptr - digits);
    const void* ePos = std::memchr(digits, 'e', len);
    const size_t mantLen = ePos ? static_cast<size_t>(static_cast<const char*>(ePos) - digits) : len;
    std::memcpy(buf, digits, mantLen);
    size_t n = mantLen;
    if (!std::memchr(digits, '.', mantLen)) {
        buf[n++] = '.';
        buf[n++] = '0';
    }
    if (ePos) {
        buf[n++] = 'E';
        std::memcpy(buf + n, digits + mantLen + 1, len - mantLen - 1);
        n += len - mantLen - 1;
    }
    return n;
}

}  // namespace

size_t formatDouble(double value, char* buf, bool& finite) { return formatDoubleAs<true>(value, buf, finite); }

size_t formatDoubleInScalarRuns(double value, char* buf, bool& finite) {
    return formatDoubleAs<false>(value, buf, finite);
}

bool formatDouble(double value, std::string& out) {
    char buf[kDoubleChars];
    bool finite = true;
    out.assign(buf, formatDouble(value, buf, finite));
    return finite;
}

size_t hexHandle(duint32 handle, char* buf) {
    static const char digits[] = "0123456789ABCDEF";
    char rev[8];
    size_t n = 0;
    do {
        rev[n++] = digits[handle & 0xF];
        handle >>= 4;
    } while (handle != 0);
    for (size_t i = 0; i < n; ++i)
        buf[i] = rev[n - 1 - i];
    return n;
}

std::string hexHandle(duint32 handle) {
    char buf[8];
    return std::string(buf, hexHandle(handle, buf));
}

// ------------------------------------------------------------------------------- text

namespace {

// The line of a group code: right-aligned in three places, then a line feed.
struct CodeLine {
    char text[12];
    unsigned char size;
};

CodeLine makeCodeLine(int code) {
    CodeLine line{{' ', ' ', ' '}, 0};
    char digits[12];
    const auto res = std::to_chars(digits, digits + sizeof digits, code);
    const auto len = static_cast<size_t>(res.ptr - digits);
    const size_t pad = len < 3 ? 3 - len : 0;
    std::memcpy(line.text + pad, digits, len);
    line.text[pad + len] = '\n';
    line.size = static_cast<unsigned char>(pad + len + 1);
    return line;
}

// makeCodeLine's line of a code from 0 to 1071, made at compile time.
constexpr CodeLine constantCodeLine(int code) {
    CodeLine line{{' ', ' ', ' '}, 0};
    char digits[4] = {};
    int len = 0;
    for (int rest = code;; rest /= 10) {
        digits[len++] = static_cast<char>('0' + rest % 10);
        if (rest < 10)
            break;
    }
    const int pad = len < 3 ? 3 - len : 0;
    for (int i = 0; i < len; ++i)
        line.text[pad + i] = digits[len - 1 - i];
    line.text[pad + len] = '\n';
    line.size = static_cast<unsigned char>(pad + len + 1);
    return line;
}

constexpr std::array<CodeLine, 1072> makeCodeLineTable() {
    std::array<CodeLine, 1072> table{};
    for (int code = 0; code < 1072; ++code)
        table[code] = constantCodeLine(code);
    return table;
}

// Codes 0 to 1071 (every code the format has), a constant of the program: each look-up is a load,
// without the guard of a table made on first use.
constexpr std::array<CodeLine, 1072> kCodeLines = makeCodeLineTable();

const CodeLine* codeLines() { return kCodeLines.data(); }

// The table as it was made at run time, from makeCodeLine.
const CodeLine* codeLinesMadeAtRunTime() {
    static const auto* const lines = [] {
        auto* table = new CodeLine[1072];
        for (int code = 0; code < 1072; ++code)
            table[code] = makeCodeLine(code);
        return table;
    }();
    return lines;
}

}  // namespace

std::string_view groupCodeLine(int code, bool madeAtRunTime) {
    if (code < 0 || code >= 1072)
        return {};
    const CodeLine& line = (madeAtRunTime ? codeLinesMadeAtRunTime() : codeLines())[code];
    return std::string_view(line.text, line.size);
}

void DxfTextWriter::writeRaw(int code, std::string_view value) {
    if (code >= 0 && code < 1072) {
        const CodeLine& line = codeLines()[code];
        out_.putLine8(line.text, line.size, value);
        return;
    }
    const CodeLine line = makeCodeLine(code);
    out_.putLine(std::string_view(line.text, line.size), value);
}

void DxfTextWriter::writeString(int code, std::string_view text) {
    if (enc_.isPlain(text))
        writeRaw(code, text);
    else
        writeRaw(code, enc_.encode(text));
}

void DxfTextWriter::writeInt16(int code, int value) {
    // Right-aligned in six places, as the format's own files have them.
    if (code < 0 || code >= 1072) {
        char buf[16] = {' ', ' ', ' ', ' ', ' ', ' '};
        char digits[8];
        const auto res = std::to_chars(digits, digits + sizeof digits, static_cast<dint16>(value));
        const auto len = static_cast<size_t>(res.ptr - digits);
        const size_t pad = len < 6 ? 6 - len : 0;
        std::memcpy(buf + pad, digits, len);
        writeRaw(code, std::string_view(buf, pad + len));
        return;
    }
    const CodeLine& line = codeLines()[code];
    char* p = out_.claim(8 + 8 + 1);
    std::memcpy(p, line.text, 8);
    // The six places in one word: the magnitude's last six digits, the leading zeros made spaces
    // (at least one: a 16-bit magnitude has five digits at most), the sign in the last of them,
    // then the line feed (the eighth byte is written over by the next line).
    const auto v16 = static_cast<dint16>(value);
    const auto magnitude = static_cast<std::uint32_t>(v16 < 0 ? -int(v16) : int(v16));
    const int lead = 6 - digitCount(magnitude);
    const std::uint64_t blank = (std::uint64_t(1) << (8 * lead)) - 1;
    std::uint64_t places = ((eightDigits(magnitude) >> 16) & ~blank) | (0x2020202020202020ull & blank);
    if (v16 < 0)
        places = (places & ~(std::uint64_t(0xFF) << (8 * (lead - 1)))) | (std::uint64_t('-') << (8 * (lead - 1)));
    places |= std::uint64_t('\n') << 48;
    std::memcpy(p + line.size, &places, 8);
    out_.commit(line.size + 6 + 1);
}

void DxfTextWriter::writeInt32(int code, dint32 value) {
    if (code < 0 || code >= 1072) {
        char buf[16];
        auto res = std::to_chars(buf, buf + sizeof buf, value);
        writeRaw(code, std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
        return;
    }
    const CodeLine& line = codeLines()[code];
    char* p = out_.claim(8 + 12 + 1);
    std::memcpy(p, line.text, 8);
    char* v = p + line.size;
    char* end = std::to_chars(v, v + 12, value).ptr;
    *end = '\n';
    out_.commit(static_cast<size_t>(end + 1 - p));
}

void DxfTextWriter::writeInt64(int code, dint64 value) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    writeRaw(code, std::string_view(buf, static_cast<size_t>(res.ptr - buf)));
}

void DxfTextWriter::writeDouble(int code, double value) {
    bool finite = true;
    if (code < 0 || code >= 1072) {
        char buf[kDoubleChars];
        const size_t n = formatDouble(value, buf, finite);
        writeRaw(code, std::string_view(buf, n));
    } else {
        const CodeLine& line = codeLines()[code];
        char* p = out_.claim(8 + kDoubleChars + 1);
        std::memcpy(p, line.text, 8);
        const size_t n = formatDoubleAs<true>(value, p + line.size, finite);
        p[line.size + n] = '\n';
        out_.commit(line.size + n + 1);
    }
    if (!finite)
        ++nonFinite_;
}

void DxfTextWriter::writeDoubles(int code, const double* values, int n) {
    if (code < 0 || n < 1 || n > 3 || code + 10 * (n - 1) >= 1072) {
        dxfWriter::writeDoubles(code, values, n);
        return;
    }
    // The point's lines formatted into one room of the buffer.
    constexpr size_t kLine = 8 + kDoubleChars + 1;
    char* const start = out_.claim(3 * kLine);
    char* p = start;
    const CodeLine* lines = codeLines();
    for (int i = 0; i < n; ++i) {
        const CodeLine& line = lines[code + 10 * i];
        std::memcpy(p, line.text, 8);
        bool finite = true;
        const size_t len = formatDoubleAs<true>(values[i], p + line.size, finite);
        p[line.size + len] = '\n';
        p += line.size + len + 1;
        if (!finite)
            ++nonFinite_;
    }
    out_.commit(static_cast<size_t>(p - start));
}

void DxfTextWriter::writeBool(int code, bool value) {
    writeRaw(code, value ? "     1" : "     0");
}

namespace {

// A handle's line of a code line at p (room for the line's 8 bytes, 8 digits and a line feed):
// the eight hexadecimal digits in one word, the leading zeros (but for the last) dropped: the
// handle's nibbles spread one to a byte, each made its digit, the first digit put first. Returns
// the line's end.
__attribute__((always_inline)) inline char* handleLine(char* p, const CodeLine& line, duint32 handle) {
    std::memcpy(p, line.text, 8);
    std::uint64_t x = handle;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
    x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0Full;
    const std::uint64_t letters = ((x + 0x0606060606060606ull) >> 4) & 0x0101010101010101ull;
    x = __builtin_bswap64(x + 0x3030303030303030ull + letters * 7);
    const int n = handle == 0 ? 1 : (32 - __builtin_clz(handle) + 3) / 4;
    x >>= 8 * (8 - n);
    std::memcpy(p + line.size, &x, 8);
    p[line.size + n] = '\n';
    return p + line.size + n + 1;
}

}  // namespace

void DxfTextWriter::writeHandle(int code, duint32 handle) {
    if (code < 0 || code >= 1072) {
        char buf[16];
        writeRaw(code, std::string_view(buf, hexHandle(handle, buf)));
        return;
    }
    char* p = out_.claim(8 + 8 + 1);
    out_.commit(static_cast<size_t>(handleLine(p, codeLines()[code], handle) - p));
}

void DxfTextWriter::writeEntityOpening(std::string_view kind, duint32 handle, duint32 owner) {
    // Kinds are short names; a longer text goes the way of the three calls.
    constexpr size_t kLongestKind = 64;
    if (kind.size() > kLongestKind) {
        dxfWriter::writeEntityOpening(kind, handle, owner);
        return;
    }
    const CodeLine* lines = codeLines();
    char* const start = out_.claim(8 + kLongestKind + 1 + 2 * (8 + 8 + 1));
    char* p = start;
    std::memcpy(p, lines[0].text, 8);
    p += lines[0].size;
    std::memcpy(p, kind.data(), kind.size());
    p += kind.size();
    *p++ = '\n';
    p = handleLine(p, lines[5], handle);
    p = handleLine(p, lines[330], owner);
    out_.commit(static_cast<size_t>(p - start));
}

void DxfTextWriter::writeBinary(int code, std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    scratch_.clear();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        scratch_.push_back(digits[b >> 4]);
        scratch_.push_back(digits[b & 0xF]);
    }
    writeRaw(code, scratch_);
}

// ------------------------------------------------------------------------------- binary

const char DxfBinaryWriter::kSentinel[22] = {'A', 'u', 't', 'o', 'C', 'A', 'D', ' ', 'B', 'i', 'n',
                                             'a', 'r', 'y', ' ', 'D', 'X', 'F', '\r', '\n', '\x1a', '\0'};

DxfBinaryWriter::DxfBinaryWriter(DxfOutput& out, const DxfStringEncoder& enc) : out_(out), enc_(enc) {
    out_.put(std::string_view(kSentinel, sizeof kSentinel));
}

void DxfBinaryWriter::putLE(std::uint64_t v, int bytes) {
    char buf[8];
    for (int i = 0; i < bytes; ++i)
        buf[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    out_.put(std::string_view(buf, static_cast<size_t>(bytes)));
}

void DxfBinaryWriter::writeCode(int code) {
    putLE(static_cast<std::uint16_t>(code), 2);
}

void DxfBinaryWriter::writeString(int code, std::string_view text) {
    writeCode(code);
    if (enc_.isPlain(text))
        out_.put(text);
    else
        out_.put(enc_.encode(text));
    out_.put('\0');
}

// Binary files size integers by the group code, so the method called does not matter.
void DxfBinaryWriter::writeInteger(int code, dint64 value) {
    writeCode(code);
    if ((code >= 290 && code <= 299))
        out_.put(static_cast<char>(value != 0 ? 1 : 0));
    else if ((code >= 90 && code <= 99) || (code >= 420 && code <= 429) || (code >= 440 && code <= 459) ||
             code == 1071)
        putLE(static_cast<std::uint32_t>(static_cast<dint32>(value)), 4);
    else if (code >= 160 && code <= 169)
        putLE(static_cast<std::uint64_t>(value), 8);
    else
        putLE(static_cast<std::uint16_t>(static_cast<dint16>(value)), 2);
}

void DxfBinaryWriter::writeInt16(int code, int value) {
    writeInteger(code, value);
}

void DxfBinaryWriter::writeInt32(int code, dint32 value) {
    writeInteger(code, value);
}

void DxfBinaryWriter::writeInt64(int code, dint64 value) {
    writeInteger(code, value);
}

void DxfBinaryWriter::writeDouble(int code, double value) {
    if (!std::isfinite(value)) {
        ++nonFinite_;
        value = 0.0;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeCode(code);
    putLE(bits, 8);
}

void DxfBinaryWriter::writeBool(int code, bool value) {
    writeInteger(code, value ? 1 : 0);
}

void DxfBinaryWriter::writeHandle(int code, duint32 handle) {
    writeCode(code);
    char buf[8];
    out_.put(std::string_view(buf, hexHandle(handle, buf)));
    out_.put('\0');
}

void DxfBinaryWriter::writeBinary(int code, std::string_view bytes) {
    // Chunks of at most 127 bytes, each with its length byte.
    size_t pos = 0;
    do {
        const size_t n = std::min<size_t>(127, bytes.size() - pos);
        writeCode(code);
        out_.put(static_cast<char>(n));
        out_.put(bytes.substr(pos, n));
        pos += n;
    } while (pos < bytes.size());
}

}  // namespace dxfrw
