// Blocks of one size kept by the thread that freed them, for the engine objects a refresh pass
// makes and drops by the hundreds (renderables, geometry shells): taking a kept block skips the
// general allocator, whose bins a few hundred frees of the same size leave to be sorted again
// on the next allocations. Objects are still constructed and destroyed as before; only their
// memory is reused.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace zel {

// Whether kept blocks and geometry lists are reused (true unless switched off, as the
// tests do to compare with plain allocation). Application thread setting.
bool renderRecyclingEnabled();
void setRenderRecyclingEnabled(bool enabled);

template <class Owner>
class RecycledBlocks {
public:
    // Blocks of another size (derived classes) go to the general allocator. A pass makes at
    // most 600 new objects of four renderables each: that many blocks are kept, and some more.
    static constexpr size_t kKeep = 4096;

    static void* take(size_t size)
    {
        if (size == sizeof(Owner) && !tGone && renderRecyclingEnabled()) {
            std::vector<void*>& kept = list().blocks;
            if (!kept.empty()) {
                void* p = kept.back();
                kept.pop_back();
                return p;
            }
        }
        return ::operator new(size);
    }

    static void give(void* p, size_t size) noexcept
    {
        if (!p)
            return;
        if (size == sizeof(Owner) && !tGone && renderRecyclingEnabled()) {
            std::vector<void*>& kept = list().blocks;
            if (kept.size() < kKeep) {
                try {
                    kept.push_back(p);
                    return;
                } catch (...) {
                }
            }
        }
        ::operator delete(p);
    }

private:
    struct List {
        std::vector<void*> blocks;
        ~List()
        {
            tGone = true;
            for (void* p : blocks)
                ::operator delete(p);
        }
    };
    static List& list()
    {
        thread_local List kept;
        return kept;
    }
    // Set once the thread's list is destroyed (thread exit): later frees go to the allocator.
    static inline thread_local bool tGone = false;
};

// An allocator for allocate_shared whose single objects (with their counts) come from the kept
// blocks of their control block's size.
template <class T>
struct RecyclingAllocator {
    using value_type = T;
    RecyclingAllocator() = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&)
    {
    }
    T* allocate(size_t n)
    {
        return static_cast<T*>(n == 1 ? RecycledBlocks<T>::take(sizeof(T)) : ::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (n == 1)
            RecycledBlocks<T>::give(p, sizeof(T));
        else
            ::operator delete(p);
    }
    template <class U>
    bool operator==(const RecyclingAllocator<U>&) const
    {
        return true;
    }
};

}  // namespace zel
