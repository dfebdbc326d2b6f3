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
#include <mutex>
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

// The pieces a run handed on whole, as they came back.
struct Handed {
    size_t handed = 0;
    size_t handedBytes = 0;
    std::mutex mutex;  // given back on the writing thread, or on the caller's
    size_t back = 0;
    size_t backBytes = 0;
    bool same = true;  // every piece given back with its bytes
};

// One random run of puts into out, each op drawn from rng; the caller's direct writes go to file
// after a flush. Whole formatted pieces are handed on as they are (handed set) or put. Returns
// false when a flush failed.
bool randomRun(uint32_t seed, dxfrw::DxfOutput& out, std::FILE* file, Handed* handed = nullptr) {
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
            // Pieces up to and past the buffer's size (1 MiB), as whole formatted blocks come,
            // many of them in a row at times (as the blocks a save formatted on workers).
            const int run = pick < 90 ? 1 : 1 + int(rng() % 12);
            for (int k = 0; k < run; ++k) {
                fill(pick < 94 ? rng() % 120000 : (1u << 20) * (1 + rng() % 2) + rng() % 5000);
                if (!handed) {
                    out.put(text);
                    continue;
                }
                ++handed->handed;
                handed->handedBytes += text.size();
                out.putHanded(std::string(text), [handed, expected = text](std::string&& bytes) {
                    std::lock_guard<std::mutex> lock(handed->mutex);
                    ++handed->back;
                    handed->backBytes += bytes.size();
                    handed->same = handed->same && bytes == expected;
                });
            }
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

// The pieces handed on whole as well: written in their place among the rest, whether behind or
// on the calling thread, and each given back once with its bytes.
TEST(WriteBehind, FileBytesAsWrittenOnTheCallingThread) {
    testsupport::TempDir dir;
    struct Way {
        const char* name;
        bool behind;
        bool handed;
    };
    const Way ways[] = {{"in turn", false, false}, {"behind", true, false}, {"behind, handed whole", true, true},
                        {"in turn, handed whole", false, true}};
    for (uint32_t seed : {1u, 7u, 20270103u}) {
        std::string reference;
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + ", seed " + std::to_string(seed));
            const fs::path path = dir.path() / "out.dxf";
            std::FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            Handed handed;
            {
                dxfrw::DxfOutput out(file);
                if (way.behind)
                    out.writeBehind();
                EXPECT_TRUE(randomRun(seed, out, file, way.handed ? &handed : nullptr));
            }
            ASSERT_EQ(std::fclose(file), 0);
            const std::string bytes = fileBytes(path);
            if (!way.behind && !way.handed) {
                reference = bytes;
                ASSERT_GT(reference.size(), size_t(1) << 20) << "too little written to pass the buffer";
                continue;
            }
            EXPECT_TRUE(bytes == reference) << "other bytes (" << bytes.size() << " against " << reference.size() << ")";
            if (way.handed) {
                EXPECT_GT(handed.handed, 100u);
                EXPECT_GT(handed.handedBytes, reference.size() / 2);
                EXPECT_EQ(handed.back, handed.handed) << "pieces not given back";
                EXPECT_EQ(handed.backBytes, handed.handedBytes);
                EXPECT_TRUE(handed.same) << "a piece given back with other bytes";
            }
        }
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
            size_t back = 0;
            for (int i = 0; i < 20; ++i) {
                out.put(piece);
                // Pieces handed on whole after and among the failing writes.
                out.putHanded(std::string(piece), [&back](std::string&& bytes) { back += bytes.size(); });
            }
            EXPECT_FALSE(out.flush()) << (behind ? "behind" : "in turn");
            EXPECT_EQ(errno, ENOSPC) << (behind ? "behind" : "in turn");
            EXPECT_FALSE(out.ok());
            EXPECT_EQ(back, 20 * piece.size()) << "pieces not given back after the failure";
            // Later bytes are dropped, and the failure stays.
            out.put(piece);
            EXPECT_FALSE(out.flush());
        }
        std::fclose(file);
    }
}

}  // namespace
