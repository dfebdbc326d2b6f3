// Writing one file from several threads at once: each thread copies its own stretch of bytes into
// a shared mapping of the file, so the page cache is filled in parallel instead of by one stream
// of write calls under the file's lock. The space is reserved (posix_fallocate) before any byte
// of it is mapped or written: a full disk or a file size limit fails the reservation with its
// error number, and no write into the mapping can fault for want of space. Where the file cannot
// be mapped (a file system without shared mappings, no address space left) the same bytes go in
// by pwrite; where the space cannot be reserved because the file system has no such call, pwrite
// as well, and the file grows as an ordinary write would grow it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace os {

class SpreadFileWriter {
public:
    enum class Mode {
        Mapped,  // a shared mapping where the file allows it, pwrite where it does not
        Pwrite,  // pwrite throughout (the same bytes; for comparing the two)
    };

    // fd: a regular file open for reading and writing (a shared writable mapping needs both);
    // start: where the bytes written through here begin (the file holds what lies before). The
    // descriptor stays the caller's. stretchBytes: the size of one mapping (a whole number of
    // pages; the file is mapped stretch by stretch as the writes reach it).
    explicit SpreadFileWriter(int fd, uint64_t start, Mode mode = Mode::Mapped,
                              uint64_t stretchBytes = uint64_t(64) << 20);
    // Unmaps what is mapped; the file keeps what was written, and its reserved tail.
    ~SpreadFileWriter();
    SpreadFileWriter(const SpreadFileWriter&) = delete;
    SpreadFileWriter& operator=(const SpreadFileWriter&) = delete;

    // Makes [start, end) writable, reserving more than asked for while the disk allows it, so
    // that a growing file reserves seldom. One thread at a time (the one that hands out the
    // ranges); other threads may write meanwhile. False with the error number (ENOSPC, EFBIG,
    // EIO ...) when the space could not be had: nothing past the last reservation may be written.
    bool reserve(uint64_t end, int* error = nullptr);
    // Copies bytes to [offset, offset + size) of the file, which must lie in what reserve made
    // writable; threads may write disjoint ranges at the same time. False (with the error
    // number) when the range was never reserved or a pwrite failed.
    bool write(uint64_t offset, const char* bytes, size_t size, int* error = nullptr);
    // Unmaps everything. The file is as long as the reservations made it: the caller cuts it to
    // its length (ftruncate) once the last byte is in.
    void close();

    // How many stretches are mapped (for the tests that compare the two ways).
    size_t mappedStretches() const;

private:
    // The mapped window of stretch k: [base_ + k * stretch_, base_ + (k + 1) * stretch_).
    char* stretch(size_t k);

    // What a reservation asks for beyond the end it needs, while the disk has room.
    static constexpr uint64_t kSlack = uint64_t(32) << 20;

    int fd_;
    uint64_t stretch_;
    uint64_t start_;
    uint64_t base_;      // start_ rounded down to the page size (mappings start on a page)
    uint64_t reserved_;  // [start_, reserved_) may be written
    bool map_;
    bool allocate_ = true;  // false once the file system said it cannot reserve space
    mutable std::mutex mutex_;
    // One entry per stretch reached so far: its mapping, or nullptr (not yet mapped), or
    // kUnmappable once mapping it failed.
    std::vector<char*> stretches_;
};

}  // namespace os
