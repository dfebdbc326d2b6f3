#include "dxf/dx_data.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "dxfrw/DRW_Entities.h"

namespace zel {

namespace {

constexpr std::size_t kFirstPiece = 512;
constexpr std::size_t kLargestPiece = 64 * 1024;

std::uintptr_t storageAddress(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

}  // namespace

static_assert(alignof(DRW_Entity) <= dx_ifaceBlock::kEntityAlignment);

void* dx_ifaceBlock::entityRoom(std::size_t size)
{
    size = (size + kEntityAlignment - 1) & ~(kEntityAlignment - 1);
    if (std::size_t(limit_ - next_) < size) {
        std::size_t pieceSize = kFirstPiece;
        if (!pieces_.empty())
            pieceSize = std::min(kLargestPiece, std::size_t(pieces_.back().end - pieces_.back().begin) * 2);
        pieceSize = std::max(pieceSize, size);  // a record larger than a piece gets one of its own
        auto* begin = static_cast<std::byte*>(::operator new(pieceSize));
        pieces_.push_back({begin, begin + pieceSize});
        next_ = begin;
        limit_ = begin + pieceSize;
    }
    void* room = next_;
    next_ += size;
    return room;
}

std::size_t dx_ifaceBlock::pieceHolding(const DRW_Entity* entity, std::size_t hint) const
{
    const std::uintptr_t at = storageAddress(entity);
    auto inPiece = [at](const Piece& p) { return at >= storageAddress(p.begin) && at < storageAddress(p.end); };
    const std::size_t n = pieces_.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (hint + k) % n;
        if (inPiece(pieces_[i]))
            return i;
    }
    return n;
}

bool dx_ifaceBlock::holds(const DRW_Entity* entity) const
{
    return !pieces_.empty() && pieceHolding(entity, pieces_.size() - 1) < pieces_.size();
}

void dx_ifaceBlock::discardEntity(DRW_Entity* entity)
{
    if (!entity)
        return;
    if (!holds(entity)) {
        delete entity;
        return;
    }
    entity->~DRW_Entity();
    // Handed out last: its room is the next one's.
    const std::uintptr_t at = storageAddress(entity);
    if (at >= storageAddress(pieces_.back().begin) && at < storageAddress(next_))
        next_ = reinterpret_cast<std::byte*>(entity);
}

dx_ifaceBlock::~dx_ifaceBlock()
{
    // The entities of a large drawing are mostly out of the cache by the time it closes: each is
    // fetched a few entities ahead of its deletion (which reads its type first).
    constexpr size_t kAhead = 8;
    const size_t n = entities.size();
    std::size_t piece = 0;  // the piece of the entity before, where the next one mostly is
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            __builtin_prefetch(entities[i + kAhead]);
        DRW_Entity* e = entities[i];
        if (!e)
            continue;
        if (!pieces_.empty()) {
            const std::size_t holding = pieceHolding(e, piece);
            if (holding < pieces_.size()) {
                piece = holding;
                e->~DRW_Entity();
                continue;
            }
        }
        delete e;
    }
    for (const Piece& p : pieces_)
        ::operator delete(p.begin);
}

dx_data::dx_data() : modelSpace(new dx_ifaceBlock) {}

dx_data::~dx_data()
{
    for (dx_ifaceBlock* b : blocks)
        delete b;
    delete modelSpace;
    for (DRW_MLineStyle* s : mlineStyles)
        delete s;
    images.clear();
}

}  // namespace zel
