// The output of a drawing file written by a thread of its own: random puts of every size (lines,
// single bytes, lines formatted in place, pieces larger than the buffer), flushes between them
// and the caller's own writes to the file after a flush, give the bytes of the output written on
// the calling thread; a failing write is reported by flush with the same error.
// Built for ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "../../support/TempDir.h"
#include "dxfrw/DxfGroupWriters.h"

namespace {

namespace fs = std::filesystem;

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(fs::file_size(path), '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

// One random run of puts into out, each op drawn from rng; the caller's direct writes go to file
// after a flush. Returns false when a flush failed.
bool randomRun(uint32_t seed, dxfrw::DxfOutput& out, std::FILE* file) {
    std::mt19937 rng(seed);
    std::string text;
    bool ok = true;
    for (int op = 0; op < 1200; ++op) {
        const uint32_t pick = rng() % 100;
        // Bytes of a cheap sequence seeded from rng, so that every piece differs.
        const auto fill = [&](size_t n) {
            text.resize(n);
            uint32_t x = rng();
            for (char& c : text) {
                x = x * 1103515245u + 12345u;
                c = char('!' + (x >> 24) % 90);
            }
        };
        if (pick < 40) {
            fill(rng() % 300);
            out.putLine(std::string_view(text).substr(0, text.size() / 3), std::string_view(text).substr(text.size() / 3));
        } else if (pick < 60) {
            out.put(char('A' + rng() % 26));
        } else if (pick < 80) {
            // A line formatted in place, of up to 60 bytes.
            const size_t n = 1 + rng() % 60;
            char* p = out.claim(n);
            for (size_t i = 0; i < n; ++i)
                p[i] = char('a' + (op + i) % 26);
            out.commit(n);
        } else if (pick < 95) {
            // Pieces up to and past the buffer's size (1 MiB), as whole formatted blocks come.
            fill(pick < 94 ? rng() % 40000 : (1u << 20) * (1 + rng() % 2) + rng() % 5000);
            out.put(text);
        } else if (pick < 98) {
            ok = out.flush() && ok;
        } else {
            ok = out.flush() && ok;
            fill(rng() % 5000);
            ok = std::fwrite(text.data(), 1, text.size(), file) == text.size() && ok;
        }
    }
    return out.flush() && ok;
}

TEST(WriteBehind, FileBytesAsWrittenOnTheCallingThread) {
    testsupport::TempDir dir;
    for (uint32_t seed : {1u, 7u, 20270103u}) {
        std::string bytes[2];
        for (int behind = 0; behind < 2; ++behind) {
            const fs::path path = dir.path() / ("out" + std::to_string(behind) + ".dxf");
            std::FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            {
                dxfrw::DxfOutput out(file);
                if (behind)
                    out.writeBehind();
                EXPECT_TRUE(randomRun(seed, out, file)) << "seed " << seed;
            }
            ASSERT_EQ(std::fclose(file), 0);
            bytes[behind] = fileBytes(path);
        }
        ASSERT_GT(bytes[0].size(), size_t(1) << 20) << "seed " << seed << ": too little written to pass the buffer";
        EXPECT_TRUE(bytes[0] == bytes[1]) << "seed " << seed << ": the writing thread wrote other bytes ("
                                          << bytes[0].size() << " against " << bytes[1].size() << ")";
    }
}

TEST(WriteBehind, FailedWriteReportedByFlushWithItsError) {
    for (const bool behind : {false, true}) {
        std::FILE* file = std::fopen("/dev/full", "wb");
        ASSERT_NE(file, nullptr);
        {
            dxfrw::DxfOutput out(file);
            if (behind)
                out.writeBehind();
            const std::string piece(300000, 'x');
            for (int i = 0; i < 20; ++i)
                out.put(piece);
            EXPECT_FALSE(out.flush()) << (behind ? "behind" : "in turn");
            EXPECT_EQ(errno, ENOSPC) << (behind ? "behind" : "in turn");
            EXPECT_FALSE(out.ok());
            // Later bytes are dropped, and the failure stays.
            out.put(piece);
            EXPECT_FALSE(out.flush());
        }
        std::fclose(file);
    }
}

}  // namespace
