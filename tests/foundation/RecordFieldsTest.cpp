// FieldReader and writeTextField against the Loader and ArchiveWriter calls they stand for: the
// same values, the same errors and the same reader position over random streams, short ones,
// cut-off varints, overlong ones and both format flags.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/RecordFields.h"

namespace zel {
namespace {

enum class Op { Int, Float, Bool, Count, String, TryInt };

// A read's outcome: the value as bit pattern or text, or nothing when it raised.
struct Outcome {
    std::optional<std::string> value;
    uint64_t position = 0;
    bool operator==(const Outcome&) const = default;
};

std::string bitsOf(int64_t v) { return std::to_string(v); }

Outcome throughLoader(Loader& l, Op op, size_t minBytes, std::string& text)
{
    Outcome out;
    try {
        switch (op) {
        case Op::Int: {
            int32_t v = -7;
            l.readIntOrThrow(v);
            out.value = bitsOf(v);
            break;
        }
        case Op::Float: {
            float v = -7;
            l.readFloatOrThrow(v);
            out.value = bitsOf(std::bit_cast<uint32_t>(v));
            break;
        }
        case Op::Bool: {
            bool v = false;
            l.readBoolOrThrow(v);
            out.value = bitsOf(v);
            break;
        }
        case Op::Count: {
            int32_t v = -7;
            l.readCountOrThrow(v, minBytes);
            out.value = bitsOf(v);
            break;
        }
        case Op::String:
            l.readStringOrThrow(text);
            out.value = "s" + text;
            break;
        case Op::TryInt: {
            int32_t v = -7;
            const bool read = l.readInt(v);
            out.value = (read ? "t" : "f") + bitsOf(v);
            break;
        }
        }
    } catch (const LoaderError&) {
        out.value.reset();
    }
    out.position = l.position();
    return out;
}

Outcome throughReader(FieldReader& in, Op op, size_t minBytes, std::string& text)
{
    Outcome out;
    try {
        switch (op) {
        case Op::Int: out.value = bitsOf(in.readInt()); break;
        case Op::Float: out.value = bitsOf(std::bit_cast<uint32_t>(in.readFloat())); break;
        case Op::Bool: out.value = bitsOf(in.readBool()); break;
        case Op::Count: out.value = bitsOf(in.readCount(minBytes)); break;
        case Op::String:
            in.readString(text);
            out.value = "s" + text;
            break;
        case Op::TryInt: {
            int32_t v = -7;
            const bool read = in.tryReadInt(v);
            out.value = (read ? "t" : "f") + bitsOf(v);
            break;
        }
        }
    } catch (const LoaderError&) {
        out.value.reset();
        // The error left the loader where the reader stood.
        out.position = in.loader().position();
        EXPECT_EQ(in.loader().position(), in.position());
        return out;
    }
    out.position = in.position();
    return out;
}

// A stream of random varints, runs of continuation bytes, random bytes and strings.
std::string randomStream(std::mt19937& random)
{
    std::uniform_int_distribution<int> pick(0, 9);
    std::string bytes(1, char(random() % 4 == 0 ? 1 : 0));  // the format flag
    const int parts = int(random() % 12);
    for (int i = 0; i < parts; ++i) {
        char buffer[kMaxVarintBytes];
        switch (pick(random)) {
        case 0: bytes.push_back(char(random() % 256)); break;
        case 1: bytes.append(size_t(1 + random() % 11), char(0x80 | (random() % 128))); break;
        case 2: {
            const int64_t v = int64_t(random()) - int64_t(random());
            bytes.append(buffer, encodeVarint(buffer, v));
            break;
        }
        case 3: {
            const int64_t v = std::bit_cast<int32_t>(float(random() % 1000) / 7.0f);
            bytes.append(buffer, encodeVarint(buffer, v));
            break;
        }
        case 4: {
            const int64_t v = int64_t(uint64_t(random()) << 32 | random());
            bytes.append(buffer, encodeVarint(buffer, v));
            break;
        }
        case 5: {
            const size_t n = random() % 6;
            bytes.append(buffer, encodeVarint(buffer, int64_t(n)));
            for (size_t k = 0; k < n; ++k)
                bytes.push_back(char('a' + random() % 26));
            break;
        }
        case 6: bytes.append(buffer, encodeVarint(buffer, int64_t(random() % 40) - 5)); break;
        case 7: bytes.push_back(0); break;
        default: bytes.append(buffer, encodeVarint(buffer, int64_t(random() % 300))); break;
        }
    }
    return bytes;
}

TEST(RecordFields, FieldReaderReadsAsTheLoaderCallsDo)
{
    std::mt19937 random(517);
    for (int round = 0; round < 20000; ++round) {
        const std::string bytes = randomStream(random);
        Loader expected(bytes);
        Loader actual(bytes);
        // Sometimes the reader starts inside the stream.
        if (random() % 3 == 0) {
            const uint64_t at = random() % (bytes.size() + 1);
            expected.seekTag(std::string_view(), at);
            actual.seekTag(std::string_view(), at);
        }
        FieldReader in(actual);
        std::string textA = "old", textB = "old";
        const int reads = int(1 + random() % 10);
        for (int k = 0; k < reads; ++k) {
            const Op op = Op(random() % 6);
            const size_t minBytes = random() % 6;
            const Outcome a = throughLoader(expected, op, minBytes, textA);
            const Outcome b = throughReader(in, op, minBytes, textB);
            ASSERT_EQ(a, b) << "round " << round << " read " << k;
            ASSERT_EQ(textA, textB);
            if (!a.value)
                break;
        }
        in.commit();
        EXPECT_EQ(expected.position(), actual.position());
    }
}

TEST(RecordFields, ReaderTakesTheLoaderBackAfterDirectReads)
{
    ArchiveWriter w;
    w.writeInt(5);
    w.writeFloat(2.5f);
    w.writeString("ab");
    w.writeInt(-9);
    Loader l(w.takeBytes());
    FieldReader in(l);
    EXPECT_EQ(in.readInt(), 5);
    in.commit();
    float f = 0;
    l.readFloatOrThrow(f);
    EXPECT_EQ(f, 2.5f);
    in.resync();
    std::string s;
    in.readString(s);
    EXPECT_EQ(s, "ab");
    EXPECT_EQ(in.readInt(), -9);
    EXPECT_TRUE(in.atEnd());
    EXPECT_THROW(in.readInt(), LoaderError);
    EXPECT_EQ(l.position(), l.size());
}

TEST(RecordFields, TextFieldWritesTheBytesOfWriteString)
{
    std::mt19937 random(4);
    for (int round = 0; round < 2000; ++round) {
        ArchiveWriter a, b;
        const int fields = int(random() % 5);
        for (int k = 0; k < fields; ++k) {
            std::string text(size_t(random() % 3 == 0 ? 0 : random() % 300), 'x');
            for (char& ch : text)
                ch = char(random() % 256);
            a.writeString(text);
            writeTextField(b, text);
            a.writeInt(k);
            b.writeInt(k);
        }
        ASSERT_EQ(a.view(), b.view());
    }
}

}  // namespace
}  // namespace zel
