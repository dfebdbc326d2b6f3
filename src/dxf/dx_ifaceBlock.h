// A block definition of a drawing with the entities it holds, in insertion order. The block owns
// its entities; the model space of a drawing is a block whose name is never written.
#pragma once

#include <cstddef>
#include <vector>

#include "dxfrw/DRW_Entities.h"

namespace zel {

class dx_ifaceBlock : public DRW_Block {
public:
    dx_ifaceBlock() = default;
    explicit dx_ifaceBlock(const DRW_Block& record) : DRW_Block(record) {}
    dx_ifaceBlock(const dx_ifaceBlock&) = delete;
    dx_ifaceBlock& operator=(const dx_ifaceBlock&) = delete;
    ~dx_ifaceBlock() override;

    std::vector<DRW_Entity*> entities;
    // The hatches among the entities that the drawing document made while the block was open on
    // the thread drawing it, for the save to complete; owned as entities, not through this list.
    std::vector<DRW_Hatch*> hatches;

    // The block's own storage for entities: the drawing document makes the records it draws into a
    // block open on the thread drawing it there, side by side in pieces of half a KiB growing to
    // 64 KiB, instead of in a heap allocation each. Only that thread asks for room. An entity held
    // there is destroyed in its place when the block goes; the pieces are freed after all of them.
    static constexpr std::size_t kEntityAlignment = 8;
    // Room for an entity of size bytes, aligned to kEntityAlignment.
    void* entityRoom(std::size_t size);
    // Whether the entity lives in the block's storage.
    bool holds(const DRW_Entity* entity) const;
    // Ends an entity that is not listed: one held by the storage is destroyed (its room taken back
    // when it was the last given out), any other deleted.
    void discardEntity(DRW_Entity* entity);

private:
    struct Piece {
        std::byte* begin;
        std::byte* end;
    };
    // The piece holding the entity, looked for from hint on (the piece of the previous entity):
    // an index into pieces_, or pieces_.size() for none.
    std::size_t pieceHolding(const DRW_Entity* entity, std::size_t hint) const;

    std::vector<Piece> pieces_;
    std::byte* next_ = nullptr;   // the free part of the last piece
    std::byte* limit_ = nullptr;
};

}  // namespace zel
