// Writing one file from several threads: threads copy disjoint ranges in (handed out in file
// order as each range's size becomes known, as the drawing save does) and the file holds exactly
// the bytes in order, through the mapping, through pwrite, and across the stretches' borders; a
// reservation past the file size limit fails with its error number and nothing beyond the last
// reservation can be written. Built for ThreadSanitizer as well.
#include "os/SpreadFileWriter.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using os::SpreadFileWriter;

struct Case {
    SpreadFileWriter::Mode mode;
    uint64_t stretch;  // bytes of one mapping
    size_t headBytes;  // written by the stream before the spread part (not on a page border)
    int threads;
    uint32_t seed;
};

// Random pieces of 0 to maxPiece bytes; each thread makes its pieces, a sequencer gives each its
// offset in order once it is made, and the maker copies it in.
std::string writeSpread(const fs::path& path, const Case& c, size_t pieces, size_t maxPiece)
{
    std::mt19937 rng(c.seed);
    std::vector<std::string> content(pieces);
    std::string expected(c.headBytes, 'h');
    for (size_t i = 0; i < pieces; ++i) {
        content[i].resize(std::uniform_int_distribution<size_t>(0, maxPiece)(rng));
        for (char& ch : content[i])
            ch = char('a' + rng() % 26);
        expected += content[i];
    }

    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, expected.data(), c.headBytes), ssize_t(c.headBytes));
    SpreadFileWriter writer(fd, c.headBytes, c.mode, c.stretch);

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> state(pieces, 0);  // 0 waiting, 1 made, 2 placed
    std::vector<uint64_t> offsets(pieces, 0);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < c.threads; ++t)
        threads.emplace_back([&] {
            for (size_t i = next++; i < pieces; i = next++) {
                std::unique_lock<std::mutex> lock(mutex);
                state[i] = 1;
                changed.notify_all();
                changed.wait(lock, [&] { return state[i] == 2; });
                const uint64_t at = offsets[i];
                lock.unlock();
                if (!writer.write(at, content[i].data(), content[i].size()))
                    failed = true;
            }
        });
    uint64_t cursor = c.headBytes;
    for (size_t i = 0; i < pieces; ++i) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return state[i] == 1; });
        lock.unlock();
        EXPECT_TRUE(writer.reserve(cursor + content[i].size()));
        lock.lock();
        offsets[i] = cursor;
        state[i] = 2;
        changed.notify_all();
        cursor += content[i].size();
    }
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(failed.load());
    if (c.mode == SpreadFileWriter::Mode::Mapped)
        EXPECT_GE(writer.mappedStretches(), 1u);
    else
        EXPECT_EQ(writer.mappedStretches(), 0u);
    writer.close();
    // The reservation runs past the last byte: cut, as the caller does.
    EXPECT_EQ(::ftruncate(fd, off_t(cursor)), 0);
    ::close(fd);
    return expected;
}

TEST(SpreadFileWriter, ThreadsWritingTheirPiecesGiveTheBytesInOrder)
{
    testsupport::TempDir dir;
    const long page = ::sysconf(_SC_PAGESIZE);
    const Case cases[] = {
        {SpreadFileWriter::Mode::Mapped, uint64_t(page) * 4, 1000, 4, 1},  // many stretch borders
        {SpreadFileWriter::Mode::Mapped, uint64_t(64) << 20, 3, 8, 2},     // one stretch
        {SpreadFileWriter::Mode::Pwrite, uint64_t(page) * 4, 777, 4, 3},   // the same without a mapping
        {SpreadFileWriter::Mode::Mapped, uint64_t(page), 0, 1, 4},         // one thread, from the start
        {SpreadFileWriter::Mode::Mapped, uint64_t(page) * 3, size_t(page), 3, 5},  // head on a border
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const fs::path path = dir.path() / ("spread" + std::to_string(c.seed));
        const std::string expected = writeSpread(path, c, 300, size_t(page) * 3);
        EXPECT_TRUE(testsupport::readFileBytes(path) == expected) << "the file holds other bytes";
    }
}

TEST(SpreadFileWriter, ReservingPastTheFileSizeLimitFailsAndNothingBeyondIsWritten)
{
    testsupport::TempDir dir;
    const fs::path path = dir.path() / "limited";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // Past the limit a write raises SIGXFSZ, which would end the program: ignored, as a full disk
    // gives the call its error number.
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
    rlimit limit {}, saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    limit = saved;
    limit.rlim_cur = 1 << 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    {
        SpreadFileWriter writer(fd, 0);
        EXPECT_TRUE(writer.reserve(1000));  // the slack is refused, the exact size is not
        const std::string bytes(1000, 'x');
        EXPECT_TRUE(writer.write(0, bytes.data(), bytes.size()));
        int error = 0;
        EXPECT_FALSE(writer.reserve(2 << 20, &error));
        EXPECT_EQ(error, EFBIG);
        EXPECT_FALSE(writer.write(1000, bytes.data(), bytes.size(), &error));
        EXPECT_EQ(error, EINVAL);
    }
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    ::sigaction(SIGXFSZ, &old, nullptr);
    ::close(fd);
    EXPECT_EQ(testsupport::readFileBytes(path).substr(0, 1000), std::string(1000, 'x'));
}

}  // namespace
