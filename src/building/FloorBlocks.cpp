#include "building/FloorBlocks.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace zel {

namespace {

// A string field of the stream as offset and length in it, with the checks of
// Loader::readStringOrThrow, copying nothing.
void skipStringOrThrow(Loader& l, uint64_t& offset, uint64_t& length)
{
    int64_t n = 0;
    if (l.atEnd() || !l.readVarint(n))
        throw LoaderError();
    const uint64_t size = static_cast<uint64_t>(n);
    if (n < 0 || size > l.size() || size > l.bytesLeft())
        throw LoaderError();
    offset = l.position();
    length = size;
    l.seekTag(std::string_view{}, offset + size);
}

// The format flag and the two numbers at the head of a block take at most 3 + 6 + 6 bytes: read
// from this many leading bytes, they read exactly as from the whole block.
constexpr uint64_t kBlockHeadBytes = 16;

}  // namespace

Loader& FloorBlock::open()
{
    if (!body) {
        body = std::make_shared<Loader>(source->bytes().substr(size_t(offset), size_t(length)));
        body->seekTag(std::string_view{}, bodyStart);
    }
    return *body;
}

void readFloorBlocks(Loader& l, std::vector<FloorBlock>& blocks, const std::shared_ptr<const Loader>& keep)
{
    int32_t count = 0;
    l.readCountOrThrow(count, 1);
    for (int32_t i = 0; i < count; ++i) {
        FloorBlock block;
        block.keep = keep;
        block.source = &l;
        skipStringOrThrow(l, block.offset, block.length);
        Loader head(l.bytes().substr(size_t(block.offset), size_t(std::min(block.length, kBlockHeadBytes))));
        head.readIntOrThrow(block.floorNumber).readIntOrThrow(block.storeyCount);
        block.bodyStart = head.position();
        blocks.push_back(std::move(block));
    }
}

void readFloorBlocksCopied(Loader& l, std::vector<FloorBlock>& blocks)
{
    int32_t count = 0;
    l.readCountOrThrow(count, 1);
    for (int32_t i = 0; i < count; ++i) {
        std::string bytes;
        l.readStringOrThrow(bytes);
        FloorBlock block;
        block.body = std::make_shared<Loader>(std::move(bytes));
        block.body->readIntOrThrow(block.floorNumber).readIntOrThrow(block.storeyCount);
        blocks.push_back(std::move(block));
    }
}

}  // namespace zel
