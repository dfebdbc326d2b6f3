// The writer's own buffer against the string form of the stream: random streams of every kind
// of value, strings and nested blocks give the same bytes as appendVarint on a std::string.
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "foundation/ArchiveWriter.h"

using namespace zel;

namespace {

// Mixes several distributions, because plain 64-bit random numbers would almost always give the
// longest varints and leave the short ones untested.
int64_t randomValue(std::mt19937_64& random)
{
    switch (random() % 6) {
    case 0:
        return int64_t(random());
    case 1:
        return int64_t(random() % 256) - 128;
    case 2:
        // The right shift keeps the sign and spreads the values over all bit widths; a shift of
        // 60, for example, leaves -8 to 7.
        return int64_t(random()) >> (random() % 64);
    case 3:
        return std::bit_cast<int32_t>(std::uniform_real_distribution<float>(-1e4f, 1e4f)(random));
    case 4: {
        // Mostly values at which the encoded length changes: 63 takes one byte and 64 two, 8191
        // two and 8192 three.
        const int64_t edges[] = {0, 1, -1, 63, 64, -63, -64, 8191, 8192, -8192,
                                 std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                                 std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
        return edges[random() % std::size(edges)];
    }
    default:
        // The shift stops at 62, so the result stays clear of the sign bit.
        return int64_t(1) << (random() % 63);
    }
}

// At least a quarter of the texts are empty. The others may hold any byte, zero included, so only
// the length written in front can mark their end.
std::string randomText(std::mt19937_64& random)
{
    const size_t n = random() % 4 == 0 ? 0 : random() % 600;
    std::string s(n, '\0');
    for (char& c : s)
        c = char(random());
    return s;
}

// The first form of the stream: the format flag, then appendVarint for each value.
std::string flagged()
{
    std::string s;
    appendVarint(s, 0);
    return s;
}

}  // namespace

TEST(ArchiveWriterBuffer, EmptyWriterHoldsTheFormatFlag)
{
    ArchiveWriter w;
    EXPECT_EQ(w.bytes(), flagged());
    EXPECT_EQ(w.size(), 1u);
    EXPECT_EQ(w.view(), std::string_view(flagged()));
}

// Feeds the same values to a writer and to a plain string, then compares the two. A mismatch stops
// the test and names the round, unless it shows up in the comparison midway.
TEST(ArchiveWriterBuffer, RandomStreamsMatchTheStringForm)
{
    // The fixed seed makes the engine's sequence repeat, so a failing round can be reproduced.
    std::mt19937_64 random(20260101);
    for (int round = 0; round < 3000; ++round) {
        ArchiveWriter w;
        std::string expected = flagged();
        // Every fiftieth round, the first included, writes nothing and so compares a stream of the
        // flag alone.
        const int steps = round % 50 == 0 ? 0 : int(random() % 400);
        for (int step = 0; step < steps; ++step) {
            switch (random() % 10) {
            case 0: {
                const std::string text = randomText(random);
                w.writeString(text);
                appendVarint(expected, int64_t(text.size()));
                expected += text;
                break;
            }
            case 1: {
                ArchiveWriter block;
                std::string inner = flagged();
                for (int k = int(random() % 30); k > 0; --k) {
                    const int64_t v = randomValue(random);
                    block.writeVarint(v);
                    appendVarint(inner, v);
                }
                w.writeBlock(block);
                // The length counts the block's own format flag, so a block without values is
                // written as 01 00.
                appendVarint(expected, int64_t(inner.size()));
                expected += inner;
                break;
            }
            case 2:
                // Asking for the bytes midway changes nothing that follows.
                ASSERT_EQ(w.bytes(), expected);
                break;
            case 3: {
                const float f = std::uniform_real_distribution<float>(-1e6f, 1e6f)(random);
                w.writeFloat(f);
                appendVarint(expected, std::bit_cast<int32_t>(f));
                break;
            }
            case 4: {
                const uint32_t word = uint32_t(random());
                w.writeWord32(word);
                // Words are widened without a sign: 0xFFFFFFFF is stored as 4294967295 and not as
                // -1, unlike the bits of a float.
                appendVarint(expected, int64_t(word));
                break;
            }
            case 5: {
                const bool b = random() % 2;
                w.writeBool(b);
                appendVarint(expected, b ? 1 : 0);
                break;
            }
            default: {
                const int64_t v = randomValue(random);
                w.writeVarint(v);
                appendVarint(expected, v);
                break;
            }
            }
        }
        ASSERT_EQ(w.size(), expected.size()) << "round " << round;
        ASSERT_EQ(w.view(), std::string_view(expected)) << "round " << round;
        ASSERT_EQ(w.bytes(), expected) << "round " << round;

        ArchiveWriter copy(w);
        EXPECT_EQ(copy.bytes(), expected);
        ArchiveWriter assigned;
        assigned = copy;
        EXPECT_EQ(assigned.view(), std::string_view(expected));
        // The copy is not read again after this move; the assigned writer was filled from it
        // before.
        ArchiveWriter moved(std::move(copy));
        EXPECT_EQ(moved.bytes(), expected);
        EXPECT_EQ(moved.takeBytes(), expected);
        // Taking the bytes removes the format flag too, so the size is 0 and not the 1 of a new
        // writer.
        EXPECT_EQ(moved.size(), 0u);
        // Still the full stream, since emptying the moved writer must not touch the one it was
        // copied from.
        EXPECT_EQ(w.takeBytes(), expected);
        EXPECT_EQ(w.size(), 0u);
        EXPECT_EQ(w.bytes(), "");
    }
}

// A writer that has given up its bytes does not start a new stream: the next value follows without
// a format flag, so the second part here is the single byte 45 for -5.
TEST(ArchiveWriterBuffer, WritingGoesOnAfterTakingTheBytes)
{
    ArchiveWriter w;
    w.writeVarint(300);
    const std::string first = w.takeBytes();
    w.writeVarint(-5);
    std::string expected = flagged();
    appendVarint(expected, 300);
    EXPECT_EQ(first, expected);
    std::string second;
    appendVarint(second, -5);
    EXPECT_EQ(w.bytes(), second);
}

TEST(ArchiveWriterBuffer, BlockWrittenIntoItself)
{
    // Sizes from 0 to 294 values, each one to three bytes long, let the write into itself begin at
    // many different fill levels of the buffer.
    for (int values = 0; values < 300; values += 7) {
        ArchiveWriter w;
        std::string expected = flagged();
        for (int i = 0; i < values; ++i) {
            w.writeVarint(int64_t(i) * 977);
            appendVarint(expected, int64_t(i) * 977);
        }
        w.writeBlock(w);
        // Copied before the length is appended, because the block must hold the writer's content
        // from before the call. With no values the result is 00 01 00.
        const std::string inner = expected;
        appendVarint(expected, int64_t(inner.size()));
        expected += inner;
        EXPECT_EQ(w.bytes(), expected) << values;
    }
}
