// The typed reads of Loader decode inline; the decoder they first went through, a byte at a time,
// is kept here. Both must agree on every value, failure and position over random streams.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "foundation/Loader.h"

using namespace zel;

namespace {

// The first form of the decoder, and the typed reads written over it as they first were.
class OracleLoader : public Loader {
public:
    using Loader::Loader;
    bool limited(int64_t& out, unsigned maxBytes)
    {
        if (atEnd())
            return false;
        const uint64_t left = buffer_.size() - position_;
        const uint64_t limit = std::min<uint64_t>({maxBytes, left, 10});
        const auto* p = reinterpret_cast<const uint8_t*>(buffer_.data()) + position_;
        uint8_t byte = p[0];
        uint64_t magnitude = byte & 0x3F;
        const bool negative = (byte & 0x40) != 0;
        unsigned shift = 6;
        uint64_t count = 1;
        while (byte & 0x80) {
            if (count >= limit)
                return false;
            byte = p[count];
            magnitude |= static_cast<uint64_t>(byte & 0x7F) << shift;
            shift += 7;
            ++count;
        }
        out = static_cast<int64_t>(negative ? uint64_t{0} - magnitude : magnitude);
        position_ += count;
        return true;
    }

    bool int32(int32_t& out)
    {
        int64_t v;
        if (!limited(v, 6))
            return false;
        out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
        return true;
    }
    bool boolean(bool& out)
    {
        int64_t v;
        if (!limited(v, 3))
            return false;
        out = v != 0;
        return true;
    }
    bool word(uint32_t& out)
    {
        int64_t v;
        if (!limited(v, 6))
            return false;
        out = streamFlag_ == readerFlag_ ? static_cast<uint32_t>(static_cast<uint64_t>(v)) : 0u;
        return true;
    }
    bool real(float& out)
    {
        uint32_t w;
        if (!word(w))
            return false;
        out = std::bit_cast<float>(w);
        return true;
    }
    bool text(std::string& out)
    {
        int64_t length;
        if (!limited(length, 10))
            return false;
        const uint64_t n = static_cast<uint64_t>(length);
        if (length < 0 || n > buffer_.size() || n > bytesLeft())
            return false;
        out.assign(buffer_, static_cast<size_t>(position_), static_cast<size_t>(n));
        position_ += n;
        return true;
    }
    template <class T, class F>
    bool orThrow(T& out, F read, bool needsFlag)
    {
        return !(atEnd() || (needsFlag && streamFlag_ != readerFlag_) || !read(out));
    }
};

// Random bytes where continuation bits are common, so that values of every length, overlong
// values, values cut by the end of the stream and empty streams all occur.
std::string randomStream(std::mt19937& rng)
{
    std::uniform_int_distribution<int> length(0, 40), kind(0, 3), any(0, 255);
    std::string bytes(size_t(length(rng)), '\0');
    for (char& c : bytes) {
        int b = any(rng);
        switch (kind(rng)) {
        case 0: b |= 0x80; break;   // continues
        case 1: b &= 0x7F; break;   // ends
        default: break;
        }
        c = char(b);
    }
    return bytes;
}

template <class T, class New, class Old>
void expectSame(const std::string& bytes, std::mt19937& rng, New readNew, Old readOld)
{
    Loader fast(bytes);
    OracleLoader slow(bytes);
    for (int step = 0; step < 64; ++step) {
        T a{}, b{};
        const bool okA = readNew(fast, a, rng);
        const bool okB = readOld(slow, b);
        ASSERT_EQ(okA, okB);
        ASSERT_EQ(fast.position(), slow.position());
        if (okA) {
            if constexpr (std::is_same_v<T, float>)
                ASSERT_EQ(std::bit_cast<uint32_t>(a), std::bit_cast<uint32_t>(b));
            else
                ASSERT_EQ(a, b);
        }
        if (!okA)
            break;
    }
}

TEST(LoaderTypedReads, InlineDecodingMatchesTheOutOfLineDecoder)
{
    std::mt19937 rng(20261231);
    for (int round = 0; round < 4000; ++round) {
        const std::string bytes = randomStream(rng);
        // Widths the typed reads use, the varint's, and the edge widths 1 and 0.
        for (unsigned maxBytes : {0u, 1u, 3u, 6u, 10u}) {
            struct Probe : Loader {
                using Loader::Loader;
                bool fast(int64_t& v, unsigned n) { return decodeLimited(v, n); }
            };
            Probe fast(bytes);
            OracleLoader slow(bytes);
            for (int step = 0; step < 64; ++step) {
                int64_t a = 7, b = 7;
                const bool okA = fast.fast(a, maxBytes), okB = slow.limited(b, maxBytes);
                ASSERT_EQ(okA, okB) << round << " " << maxBytes;
                ASSERT_EQ(fast.position(), slow.position());
                ASSERT_EQ(a, b);
                if (!okA)
                    break;
            }
        }
    }
}

TEST(LoaderTypedReads, TypedReadsMatchTheirFirstForm)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 3000; ++round) {
        const std::string bytes = randomStream(rng);
        expectSame<int32_t>(
            bytes, rng, [](Loader& l, int32_t& v, std::mt19937&) { return l.readInt(v); },
            [](OracleLoader& l, int32_t& v) { return l.int32(v); });
        expectSame<bool>(
            bytes, rng, [](Loader& l, bool& v, std::mt19937&) { return l.readBool(v); },
            [](OracleLoader& l, bool& v) { return l.boolean(v); });
        expectSame<uint32_t>(
            bytes, rng, [](Loader& l, uint32_t& v, std::mt19937&) { return l.readWord32(v); },
            [](OracleLoader& l, uint32_t& v) { return l.word(v); });
        expectSame<float>(
            bytes, rng, [](Loader& l, float& v, std::mt19937&) { return l.readFloat(v); },
            [](OracleLoader& l, float& v) { return l.real(v); });
        // Strings: the previous contents of the target must not matter.
        expectSame<std::string>(
            bytes, rng,
            [](Loader& l, std::string& v, std::mt19937& r) {
                v = (r() & 1) ? std::string(40, 'x') : std::string();
                return l.readString(v);
            },
            [](OracleLoader& l, std::string& v) { return l.text(v); });
        // The raising forms: a raise stands for a failed read.
        auto raises = [](auto read) {
            try {
                read();
                return true;
            } catch (const LoaderError&) {
                return false;
            }
        };
        expectSame<int32_t>(
            bytes, rng, [&](Loader& l, int32_t& v, std::mt19937&) { return raises([&] { l.readIntOrThrow(v); }); },
            [](OracleLoader& l, int32_t& v) { return l.orThrow(v, [&](int32_t& o) { return l.int32(o); }, false); });
        expectSame<bool>(
            bytes, rng, [&](Loader& l, bool& v, std::mt19937&) { return raises([&] { l.readBoolOrThrow(v); }); },
            [](OracleLoader& l, bool& v) { return l.orThrow(v, [&](bool& o) { return l.boolean(o); }, false); });
        expectSame<uint32_t>(
            bytes, rng, [&](Loader& l, uint32_t& v, std::mt19937&) { return raises([&] { l.readWord32OrThrow(v); }); },
            [](OracleLoader& l, uint32_t& v) { return l.orThrow(v, [&](uint32_t& o) { return l.word(o); }, true); });
        expectSame<float>(
            bytes, rng, [&](Loader& l, float& v, std::mt19937&) { return raises([&] { l.readFloatOrThrow(v); }); },
            [](OracleLoader& l, float& v) { return l.orThrow(v, [&](float& o) { return l.real(o); }, true); });
        // Mixed widths in one stream, chosen at random per value.
        {
            Loader fast(bytes);
            OracleLoader slow(bytes);
            std::uniform_int_distribution<int> pick(0, 3);
            for (int step = 0; step < 64; ++step) {
                const int k = pick(rng);
                int64_t a = 0, b = 0;
                bool okA = false, okB = false;
                if (k == 0) {
                    int32_t x = 0, y = 0;
                    okA = fast.readInt(x), okB = slow.int32(y), a = x, b = y;
                } else if (k == 1) {
                    bool x = false, y = false;
                    okA = fast.readBool(x), okB = slow.boolean(y), a = x, b = y;
                } else if (k == 2) {
                    uint32_t x = 0, y = 0;
                    okA = fast.readWord32(x), okB = slow.word(y), a = x, b = y;
                } else {
                    okA = fast.readVarint(a), okB = slow.limited(b, 10);
                }
                ASSERT_EQ(okA, okB);
                ASSERT_EQ(fast.position(), slow.position());
                ASSERT_EQ(a, b);
                if (!okA)
                    break;
            }
        }
    }
}

TEST(LoaderTypedReads, MoveToGoesWhereSeekingAnEmptyTextGoes)
{
    std::mt19937 random(88);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(size_t(random() % 40), '\0');
        for (char& c : bytes)
            c = char(random() % 256);
        Loader sought(bytes), moved(bytes);
        const uint64_t start = random() % (bytes.size() + 1);
        sought.seekTag(std::string_view(), start);
        moved.moveTo(start);
        for (const uint64_t at : {uint64_t(0), uint64_t(random() % (bytes.size() + 5)), uint64_t(bytes.size()),
                                  uint64_t(bytes.size() + 1), ~uint64_t(0)}) {
            sought.seekTag(std::string_view(), at);
            moved.moveTo(at);
            ASSERT_EQ(moved.position(), sought.position()) << "round " << round << " at " << at;
            int64_t a = 0, b = 0;
            ASSERT_EQ(moved.readVarint(a), sought.readVarint(b));
            ASSERT_EQ(a, b);
            ASSERT_EQ(moved.position(), sought.position());
        }
    }
}

}  // namespace

// A value never takes more than ten bytes: a longer run of continued bytes fails whatever limit is
// asked for (a wider one, or none), leaves the position where it was, and the bytes after it are
// read as before.
TEST(LoaderTypedReads, ARunOfContinuedBytesBeyondTenFailsUnderEveryLimit)
{
    struct Probe : Loader {
        using Loader::Loader;
        using Loader::readLimited;
    };
    for (unsigned continued : {10u, 11u, 20u}) {
        std::string bytes(continued, char(0x81));
        bytes += char(0x01);
        bytes += char(0x05);  // a value of its own after the run
        for (unsigned maxBytes : {0u, 10u, 11u, 16u, 64u}) {
            SCOPED_TRACE(::testing::Message() << continued << " continued bytes, limit " << maxBytes);
            Probe l(bytes);
            int64_t v = 7;
            EXPECT_FALSE(l.readLimited(v, maxBytes));
            EXPECT_EQ(v, 7);
            EXPECT_EQ(l.bytesLeft(), bytes.size());
        }
    }
    // Ten bytes, the longest value, still read under a limit of ten or more.
    std::string ten(9, char(0x80));
    ten += char(0x01);
    for (unsigned maxBytes : {10u, 16u}) {
        Probe l(ten);
        int64_t v = 0;
        EXPECT_TRUE(l.readLimited(v, maxBytes)) << maxBytes;
        EXPECT_EQ(v, int64_t(uint64_t(1) << 62));
        EXPECT_TRUE(l.atEnd());
    }
}
