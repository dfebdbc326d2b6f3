// Walks over many lines of a drawing wait on memory once per line: each line's vertices have
// storage of their own, scattered over the heap. Asking for the vertices of the lines a few steps
// ahead early lets the loads overlap.
#pragma once

#include <cstddef>

#include "geometry/SingleLine.h"

namespace zel {

// How far ahead of the line being read the walks ask for vertices.
inline constexpr size_t kPrefetchLines = 8;

// Asks for the cache line at p. On x86-64 the instruction is written out: GCC drops a
// __builtin_prefetch of an address read from a container inside a larger loop.
inline void prefetchLine(const char* p)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    asm volatile("prefetcht0 %0" : : "m"(*p));
#else
    __builtin_prefetch(p);
#endif
}

// Asks for the first 256 bytes of the line's vertices (five vertices) to be loaded. A prefetch
// never faults, so the bytes past a short list's storage may be named too.
inline void prefetchVertices(const SingleLine& line)
{
    if (line.vertices.empty())
        return;
    const char* p = reinterpret_cast<const char*>(line.vertices.data());
    prefetchLine(p);
    prefetchLine(p + 64);
    prefetchLine(p + 128);
    prefetchLine(p + 192);
}

}  // namespace zel
