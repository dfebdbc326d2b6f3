/*
 * Writes ranges of one file from several threads, through shared mappings or by pwrite. reserve
 * extends the writable range first; write then splits its bytes at stretch borders and, when
 * mapping, maps a stretch on first use. The mutex guards the reservation's end and the table of
 * mappings, while the copying runs outside it, so threads with disjoint ranges work in parallel.
 * Call close only after every write has returned, since it unmaps windows they may be copying
 * into.
 */
#include "os/SpreadFileWriter.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace os {

namespace {

char* const kUnmappable = reinterpret_cast<char*>(MAP_FAILED);

uint64_t pageSize()
{
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? uint64_t(page) : 4096;
}

// pwrite takes its own offset and leaves the descriptor's position alone, so threads can share fd.
// A short write continues with the rest; a result of 0 ends as EIO instead of looping.
bool pwriteAll(int fd, const char* bytes, size_t size, uint64_t offset, int* error)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, bytes, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (error)
                *error = n < 0 ? errno : EIO;
            return false;
        }
        bytes += n;
        size -= size_t(n);
        offset += uint64_t(n);
    }
    return true;
}

}  // namespace

// With 4096-byte pages, stretchBytes 10000 becomes 8192 and 100 becomes 4096. A start of 5000
// gives base_ 4096, but reserved_ begins at 5000, so nothing is writable before reserve.
SpreadFileWriter::SpreadFileWriter(int fd, uint64_t start, Mode mode, uint64_t stretchBytes)
    : fd_(fd),
      stretch_(std::max(pageSize(), stretchBytes / pageSize() * pageSize())),
      start_(start), base_(start - start % pageSize()), reserved_(start), map_(mode == Mode::Mapped)
{
}

SpreadFileWriter::~SpreadFileWriter()
{
    close();
}

void SpreadFileWriter::close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (char*& s : stretches_)
        if (s && s != kUnmappable) {
            ::munmap(s, size_t(stretch_));
            s = nullptr;
        }
    // With the table empty, a second call, such as the destructor's, finds nothing to unmap.
    stretches_.clear();
}

bool SpreadFileWriter::reserve(uint64_t end, int* error)
{
    uint64_t reserved;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reserved = reserved_;
    }
    if (end <= reserved)
        return true;
    if (allocate_) {
        // Room to grow first; when the disk has less, exactly what is asked for.
        int result = ::posix_fallocate(fd_, off_t(reserved), off_t(std::max(end, reserved + kSlack) - reserved));
        // With reserved at 0, an end of 10 MiB asks for 32 MiB and an end of 40 MiB for exactly 40
        // MiB.
        uint64_t got = std::max(end, reserved + kSlack);
        if (result == ENOSPC || result == EFBIG) {
            result = ::posix_fallocate(fd_, off_t(reserved), off_t(end - reserved));
            got = end;
        }
        if (result == EOPNOTSUPP || result == ENOSYS || result == EINVAL) {
            // No reservation on this file system: nothing may be mapped past the file's end, so
            // the rest goes in by pwrite, which grows the file (and reports a full disk itself).
            allocate_ = false;
            got = end;
        } else if (result != 0) {
            if (error)
                *error = result;
            return false;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // write reads map_ under the same mutex, so later pieces go by pwrite, even in stretches
        // already mapped.
        if (!allocate_)
            map_ = false;
        reserved_ = got;
        return true;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    reserved_ = end;
    return true;
}

char* SpreadFileWriter::stretch(size_t k)
{
    // The caller holds mutex_.
    if (stretches_.size() <= k)
        stretches_.resize(k + 1, nullptr);
    char*& s = stretches_[k];
    if (!s) {
        // The whole stretch is mapped even where the file is still shorter; write touches only its
        // reserved part.
        void* p = ::mmap(nullptr, size_t(stretch_), PROT_READ | PROT_WRITE, MAP_SHARED, fd_,
                         off_t(base_ + uint64_t(k) * stretch_));
        // A failure is remembered, so mmap is not tried again for that stretch on each write.
        s = p == MAP_FAILED ? kUnmappable : static_cast<char*>(p);
    }
    return s;
}

bool SpreadFileWriter::write(uint64_t offset, const char* bytes, size_t size, int* error)
{
    while (size > 0) {
        // With base_ 0 and stretch_ 8192, 500 bytes at offset 8000 go as 192 into stretch 0 and
        // 308 into stretch 1. A failure in a later piece leaves the earlier ones written.
        const size_t k = size_t((offset - base_) / stretch_);
        const uint64_t stretchStart = base_ + uint64_t(k) * stretch_;
        const size_t here = size_t(std::min<uint64_t>(size, stretchStart + stretch_ - offset));
        char* window = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (offset < start_ || offset + here > reserved_) {
                if (error)
                    *error = EINVAL;
                return false;
            }
            if (map_)
                window = stretch(k);
        }
        // Every byte of [start_, reserved_) is reserved and inside the file, so a copy there
        // cannot fault; a stretch that could not be mapped takes pwrite.
        if (window && window != kUnmappable)
            std::memcpy(window + (offset - stretchStart), bytes, here);
        else if (!pwriteAll(fd_, bytes, here, offset, error))
            return false;
        offset += here;
        bytes += here;
        size -= here;
    }
    return true;
}

size_t SpreadFileWriter::mappedStretches() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return size_t(std::count_if(stretches_.begin(), stretches_.end(),
                                [](char* s) { return s && s != kUnmappable; }));
}

}  // namespace os
