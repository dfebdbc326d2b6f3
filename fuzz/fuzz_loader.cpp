// The archive stream's reader on outside bytes: every read kind, in an order the input chooses,
// must either deliver a value, fail leaving the position as its contract says, or raise
// "Loader error"; and a value written by the writer must read back unchanged.
//
// Input: byte 0 = number k of operation bytes (mod 32), bytes 1..k = operations, the rest = the
// stream the Loader reads.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace {

using zel::Loader;
using zel::LoaderError;

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 0;
};

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// A non-raising read that fails must leave the position where it began.
template <class Read>
void nonRaising(Loader& loader, Read read)
{
    const uint64_t before = loader.position();
    if (!read())
        check(loader.position() == before);
    check(loader.position() <= loader.size());
}

void runOperation(Loader& loader, uint8_t op)
{
    int32_t i32 = 0;
    int64_t i64 = 0;
    uint32_t u32 = 0;
    bool flag = false;
    float f = 0;
    std::string text;
    switch (op % 18) {
    case 0: nonRaising(loader, [&] { return loader.readVarint(i64); }); break;
    case 1: nonRaising(loader, [&] { return loader.readInt(i32); }); break;
    case 2: nonRaising(loader, [&] { return loader.readBool(flag); }); break;
    case 3: nonRaising(loader, [&] { return loader.readWord32(u32); }); break;
    case 4: nonRaising(loader, [&] { return loader.readFloat(f); }); break;
    case 5: {
        const uint64_t before = loader.position();
        // On failure the position may stay behind the length; on success it passed length and bytes.
        if (loader.readString(text))
            check(loader.position() > before + text.size());
        break;
    }
    case 6: loader.readIntOrThrow(i32); break;
    case 7: loader.readBoolOrThrow(flag); break;
    case 8: loader.readWord32OrThrow(u32); break;
    case 9: loader.readFloatOrThrow(f); break;
    case 10: loader.readStringOrThrow(text); break;
    case 11: loader.readInt64OrThrow(i64); break;
    case 12: {
        const size_t per = 1 + op / 18;
        loader.readCountOrThrow(i32, per);
        check(i32 >= 0 && static_cast<uint64_t>(i32) * per <= loader.bytesLeft());
        break;
    }
    case 13: {
        const size_t per = 1 + op / 18;
        loader.readCountOrThrow(i64, per);
        check(i64 >= 0 && static_cast<uint64_t>(i64) <= loader.bytesLeft() / per);
        break;
    }
    case 14: {
        Quaternion q;
        loader.readQuaternion(q);
        break;
    }
    case 15: loader.readTag("[ObjectManager::end]"); break;
    case 16: loader.seekTag("[LayeroutManager::end]"); break;
    case 17: loader.seekTag(std::string_view("\x00", 1), loader.position() + op / 18); break;
    }
    check(loader.position() <= loader.size());
}

void roundTrip(const uint8_t* data, size_t size)
{
    if (size < 8)
        return;
    int64_t value;
    std::memcpy(&value, data, sizeof value);
    zel::ArchiveWriter writer;
    writer.writeVarint(value);
    writer.writeInt(static_cast<int32_t>(value));
    writer.writeFloat(std::bit_cast<float>(static_cast<uint32_t>(value)));
    writer.writeString(std::string_view(reinterpret_cast<const char*>(data), size));
    Loader loader(writer.bytes());
    int64_t back = 0;
    int32_t narrow = 0;
    uint32_t word = 0;
    std::string text;
    check(loader.readVarint(back) && back == value);
    check(loader.readInt(narrow) && narrow == static_cast<int32_t>(value));
    check(loader.readWord32(word) && word == static_cast<uint32_t>(value));
    check(loader.readString(text) && text.size() == size && std::memcmp(text.data(), data, size) == 0);
    check(loader.atEnd());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t opCount = std::min<size_t>(data[0] % 32, size - 1);
    const uint8_t* ops = data + 1;
    const uint8_t* stream = data + 1 + opCount;
    const size_t streamSize = size - 1 - opCount;

    for (int kind = 0; kind < 2; ++kind) {
        Loader plain(stream, streamSize);
        zel::Loader_includeVersion versioned(stream, streamSize);
        Loader& loader = kind == 0 ? plain : static_cast<Loader&>(versioned);
        if (kind == 1)
            check(versioned.positionBehindVersion() <= versioned.size());
        // Cycle through the operations until the stream is used up or the steps run out.
        for (size_t step = 0; opCount > 0 && step < 512 && !loader.atEnd(); ++step) {
            try {
                runOperation(loader, ops[step % opCount]);
            } catch (const LoaderError&) {
            }
        }
        // At the end every raising read raises.
        if (loader.atEnd()) {
            int32_t v = 0;
            bool raised = false;
            try {
                loader.readIntOrThrow(v);
            } catch (const LoaderError&) {
                raised = true;
            }
            check(raised);
        }
    }
    roundTrip(data, size);
    return 0;
}
