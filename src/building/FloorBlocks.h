// The floor blocks of a project section: one string per floor, read and checked before the
// model changes, each opened by the reader of its floor.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Loader.h"

namespace zel {

// One floor block of the section. The block's bytes stay where they are in the stream that
// holds them until the floor's reader copies them out (on a worker when floors are read in
// parallel).
struct FloorBlock {
    int32_t floorNumber = 0;
    int32_t storeyCount = 1;
    // The stream holding the block, kept alive here when it is a nested one; the block's bytes
    // in it; where the floor's own data begins in the block (behind the two numbers).
    std::shared_ptr<const Loader> keep;
    const Loader* source = nullptr;
    uint64_t offset = 0, length = 0, bodyStart = 0;
    // The reader over the block once opened.
    std::shared_ptr<Loader> body;

    // The reader over the block, placed at the floor's own data (opened once).
    Loader& open();
};

// The floor count and the blocks: each a string field holding the format value, the floor
// number, the storey count and the floor's own data. Raises LoaderError where a block or its two
// numbers do not read. The blocks refer into the stream l, which keep (when given) holds alive.
void readFloorBlocks(Loader& l, std::vector<FloorBlock>& blocks, const std::shared_ptr<const Loader>& keep = nullptr);

// The same, every block copied out of the stream and opened at once.
void readFloorBlocksCopied(Loader& l, std::vector<FloorBlock>& blocks);

}  // namespace zel
