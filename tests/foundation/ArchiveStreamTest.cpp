/*
 * Pins down the exact bytes of the archive stream and how Loader reads them back, down to where
 * its position and the caller's variable stand after a failed read. Expected bytes are written as
 * hex text: hexBytes turns them into input for a Loader, and toHex turns written bytes back into
 * text for comparison. A stream opens with a one-byte format flag, so the first value sits at
 * position 1. Reads come in two forms, one that returns false and one that throws LoaderError, and
 * several tests run both on the same broken input.
 */
#include <bit>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "vorn/core/UTFString.h"

using namespace zel;
using testsupport::hexBytes;
using testsupport::toHex;

namespace {

// Gives the bare varint with no format flag in front, so it compares directly with the table's
// hex.
std::string varintBytes(int64_t v)
{
    std::string out;
    appendVarint(out, v);
    return out;
}

// A loader over bytes that follow a format flag of 0.
Loader loaderOver(const std::string& hex)
{
    return Loader(hexBytes("00 " + hex));
}

// The hex must be upper case with single spaces, since it is compared as text with the output of
// toHex. It leaves out the format flag, which loaderOver adds.
struct VarintCase {
    int64_t value;
    const char* hex;
};

// The first byte holds six bits of the magnitude, with 0x40 as the sign and 0x80 as the mark that
// more follows; later bytes hold seven bits each, lowest first. For example, -1000 has the
// magnitude 15 * 64 + 40, so it gives 0x28 with both marks, E8, then 0F. The smallest int64 needs
// its tenth byte for bit 63.
const VarintCase kVarintCases[] = {
    {0, "00"},
    {1, "01"},
    {-1, "41"},
    {63, "3F"},
    {64, "80 01"},
    {-64, "C0 01"},
    {128, "80 02"},
    {516, "84 08"},
    {1007, "AF 0F"},
    {2600, "A8 28"},
    {-1000, "E8 0F"},
    {8192, "80 80 01"},
    {std::numeric_limits<int32_t>::max(), "BF FF FF FF 0F"},
    {std::numeric_limits<int32_t>::min(), "C0 80 80 80 10"},
    {std::numeric_limits<int64_t>::max(), "BF FF FF FF FF FF FF FF FF 01"},
    {std::numeric_limits<int64_t>::min(), "C0 80 80 80 80 80 80 80 80 02"},
};

}  // namespace

TEST(ArchiveStream, VarintExamplesWriteAndReadBack)
{
    for (const auto& c : kVarintCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(toHex(varintBytes(c.value)), c.hex);
        Loader loader = loaderOver(c.hex);
        // A start value that is not in the table, so a read that succeeds without storing anything
        // is noticed.
        int64_t back = 12345;
        ASSERT_TRUE(loader.readVarint(back));
        EXPECT_EQ(back, c.value);
        EXPECT_TRUE(loader.atEnd());
    }
}

// The float's 32 bits are taken as a signed integer: 1.0f is 0x3F800000 and goes out as a positive
// number, while -1.0f has the top bit set and goes out with the sign mark, hence C0.
TEST(ArchiveStream, FloatsAreSignExtendedBitPatterns)
{
    ArchiveWriter w;
    w.writeFloat(1.0f);
    w.writeFloat(-1.0f);
    EXPECT_EQ(toHex(w.bytes()), "00 80 80 80 F8 07 C0 80 80 88 08");
    Loader loader(w.bytes());
    float a = 0, b = 0;
    loader.readFloatOrThrow(a).readFloatOrThrow(b);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, -1.0f);
}

TEST(ArchiveStream, MinusZeroReadsAsZero)
{
    // The sign mark with a zero magnitude, a form the writer's table does not produce for 0.
    Loader loader = loaderOver("40");
    int64_t v = 7;
    ASSERT_TRUE(loader.readVarint(v));
    EXPECT_EQ(v, 0);
}

TEST(ArchiveStream, UnterminatedVarintsFailWithoutMoving)
{
    {
        Loader loader = loaderOver("80 80 80");
        int64_t v = 7;
        EXPECT_FALSE(loader.readVarint(v));
        EXPECT_EQ(v, 7);
        EXPECT_EQ(loader.position(), 1u);
    }
    {
        // Terminated, but eleven bytes long, one more than the longest 64-bit value takes.
        Loader loader = loaderOver("80 80 80 80 80 80 80 80 80 80 01");
        int64_t v = 7;
        EXPECT_FALSE(loader.readVarint(v));
        EXPECT_EQ(loader.position(), 1u);
        EXPECT_THROW(loader.readInt64OrThrow(v), LoaderError);
    }
}

TEST(ArchiveStream, NarrowReadsRefuseLongVarints)
{
    // Seven bytes encode 2 to the power 41, too large for an int32, whose limits take five bytes.
    Loader loader = loaderOver("80 80 80 80 80 80 01");
    int32_t i = 7;
    EXPECT_FALSE(loader.readInt(i));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(loader.position(), 1u);
    try {
        loader.readIntOrThrow(i);
        FAIL() << "no error raised";
    } catch (const LoaderError& e) {
        EXPECT_STREQ(e.what(), "Loader error");
    }

    // Four bytes are already too long for a bool, although the value, 2 to the power 20, would fit
    // an int.
    Loader boolLoader = loaderOver("80 80 80 01");
    bool b = false;
    EXPECT_FALSE(boolLoader.readBool(b));
    EXPECT_EQ(boolLoader.position(), 1u);
    EXPECT_THROW(boolLoader.readBoolOrThrow(b), LoaderError);
}

TEST(ArchiveStream, ShortStringFailsBehindItsLength)
{
    Loader loader = loaderOver("05 61 62 63");
    std::string s = "keep";
    EXPECT_FALSE(loader.readString(s));
    EXPECT_EQ(s, "keep");
    // Unlike a failed varint, a failed string leaves its length consumed: flag and length are
    // behind the position, the three text bytes are not.
    EXPECT_EQ(loader.position(), 2u);
    Loader again = loaderOver("05 61 62 63");
    EXPECT_THROW(again.readStringOrThrow(s), LoaderError);

    Loader negative = loaderOver("41 61");
    EXPECT_FALSE(negative.readString(s));
}

TEST(ArchiveStream, FormatFlagOneZeroesWords)
{
    ArchiveWriter w;
    w.writeFloat(1.0f);
    std::string bytes = w.bytes();
    // Overwrites the format flag in place, which works because it is exactly one byte.
    bytes[0] = 0x01;
    Loader words(bytes);
    EXPECT_TRUE(words.streamFormatFlag());
    uint32_t word = 99;
    ASSERT_TRUE(words.readWord32(word));
    EXPECT_EQ(word, 0u);

    // The same bytes read as an integer still give 0x3F800000, so the flag affects the word read
    // and not the data.
    Loader ints(bytes);
    int32_t i = 0;
    ASSERT_TRUE(ints.readInt(i));
    EXPECT_EQ(i, 1065353216);
}

TEST(ArchiveStream, SeekTagAndReadTag)
{
    ArchiveWriter w;
    w.writeInt(42);
    w.writeString("[ObjectManager::start]");
    w.writeInt(7);
    w.writeString("[Other]");
    {
        Loader loader(w.bytes());
        // Skips the 42 in front and stops right behind the tag, so the next read gives the 7.
        ASSERT_TRUE(loader.seekTag("[ObjectManager::start]"));
        int32_t v = 0;
        loader.readIntOrThrow(v);
        EXPECT_EQ(v, 7);
        EXPECT_FALSE(loader.readTag("[Wrong]"));  // consumed though it differs
        EXPECT_TRUE(loader.atEnd());
    }
    {
        Loader loader(w.bytes());
        EXPECT_FALSE(loader.seekTag("[Missing]"));
        EXPECT_TRUE(loader.atEnd());
        int32_t v = 0;
        EXPECT_THROW(loader.readIntOrThrow(v), LoaderError);
        EXPECT_TRUE(loader.readTag(""));  // a string that cannot be read counts as empty
    }
}

TEST(ArchiveStream, ThrowingReadsAtTheEndRaise)
{
    // Only the format flag, so the loader is at its end from the start and each read below finds
    // no bytes.
    Loader loader(hexBytes("00"));
    int32_t i;
    bool b;
    uint32_t w;
    std::string s;
    int64_t l;
    float f;
    EXPECT_THROW(loader.readIntOrThrow(i), LoaderError);
    EXPECT_THROW(loader.readBoolOrThrow(b), LoaderError);
    EXPECT_THROW(loader.readWord32OrThrow(w), LoaderError);
    EXPECT_THROW(loader.readStringOrThrow(s), LoaderError);
    EXPECT_THROW(loader.readInt64OrThrow(l), LoaderError);
    EXPECT_THROW(loader.readFloatOrThrow(f), LoaderError);
    struct Q {
        float x, y, z, w;
    } q;
    EXPECT_THROW(loader.readQuaternion(q), LoaderError);
}

TEST(ArchiveStream, CountsBeyondTheBytesLeftRaise)
{
    ArchiveWriter w;
    w.writeInt(1000000);
    w.writeInt(1);
    Loader loader(w.bytes());
    int32_t count = -1;
    // A count is checked against the bytes left before it is stored: a million elements cannot fit
    // in the single byte that follows.
    EXPECT_THROW(loader.readCountOrThrow(count), LoaderError);
    EXPECT_EQ(count, -1);

    ArchiveWriter ok;
    ok.writeInt(2);
    ok.writeInt(1);
    ok.writeInt(2);
    // Two elements of one byte each are left, just enough for a count of 2.
    Loader fine(ok.bytes());
    fine.readCountOrThrow(count);
    EXPECT_EQ(count, 2);

    ArchiveWriter neg;
    neg.writeInt(-1);
    Loader negative(neg.bytes());
    EXPECT_THROW(negative.readCountOrThrow(count), LoaderError);
}

TEST(ArchiveStream, NestedBlocksAndQuaternions)
{
    ArchiveWriter inner;
    inner.writeInt(kArchiveVersion);
    inner.writeString("body");
    struct Q {
        float x = 1, y = 2, z = 3, w = 4;
    } q;
    inner.writeQuaternion(q);
    ArchiveWriter outer;
    outer.writeBlock(inner);

    Loader loader(outer.bytes());
    std::string block;
    loader.readStringOrThrow(block);
    // The block carries its own format flag, so it can be opened as a stream of its own. The
    // version 516 takes two bytes, 84 08, which puts the position at 3.
    Loader_includeVersion nested(block);
    EXPECT_EQ(nested.version(), 516);
    EXPECT_EQ(nested.positionBehindVersion(), 3u);
    std::string body;
    nested.readStringOrThrow(body);
    EXPECT_EQ(body, "body");
    // Zeroed explicitly, because the default members 1 to 4 would satisfy the checks even if
    // nothing were read.
    Q back{0, 0, 0, 0};
    nested.readQuaternion(back);
    EXPECT_EQ(back.x, 1);
    EXPECT_EQ(back.w, 4);
}

TEST(ArchiveStream, IncludeVersionWithoutVersion)
{
    Loader_includeVersion loader(hexBytes("00"));
    EXPECT_EQ(loader.version(), 0);
    EXPECT_EQ(loader.positionBehindVersion(), 1u);
}

TEST(ArchiveStream, UtfStringsDecodeAsUtf8AndRaiseWhenShort)
{
    ArchiveWriter writer;
    writer.writeString("钢筋 \xF0\x9F\x98\x80");
    // The literal is split because the hex escape would otherwise take in the letter a as another
    // digit. The lone FF is not valid UTF-8 and decodes to the replacement character.
    writer.writeString("\xFF" "a");
    Loader loader(writer.bytes());
    VORN::UTFString text;
    loader.readUtfString(text);
    EXPECT_EQ(text.asWStr(), u"钢筋 \U0001F600");
    loader.readUtfString(text);
    EXPECT_EQ(text.asWStr(), u"\uFFFDa");
    EXPECT_THROW(loader.readUtfString(text), LoaderError);

    Loader cut = loaderOver("05 61 62 63");
    VORN::UTFString keep(u"keep");
    EXPECT_THROW(cut.readUtfString(keep), LoaderError);
    EXPECT_EQ(keep.asWStr(), u"keep");
}
