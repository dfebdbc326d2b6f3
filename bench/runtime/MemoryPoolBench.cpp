// The buddy pool against malloc/free: one block at a time, and a batch held then freed in a
// scattered order, as the view's picking and render data come and go.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "runtime/MemoryPool.h"

namespace {

// Compares the pool with malloc and free in three patterns, each written once for either allocator
// with the same sizes and loop. The first frees every block at once, the second holds 1024 blocks
// and frees them in shuffled order, and the third has several threads allocate at the same time.
// Blocks go back to the pool they came from, before that pool is destroyed.
void BM_Pool_AllocFree(benchmark::State& state)
{
    zel::MemoryPool_Base pool;
    const auto size = static_cast<uint64_t>(state.range(0));
    for (auto _ : state) {
        void* block = pool.allocate(size);
        benchmark::DoNotOptimize(block);
        pool.deallocate(block);
    }
}

void BM_Malloc_AllocFree(benchmark::State& state)
{
    const auto size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* block = std::malloc(size);
        // Makes the pointer count as used; otherwise the compiler may remove a malloc and free
        // pair whose block nobody reads.
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}

// Returns each index from 0 to count - 1 exactly once, so a batch is freed completely and no block
// twice. The fixed seed gives the pool and malloc the same order.
std::vector<size_t> scatteredOrder(size_t count)
{
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    return order;
}

void BM_Pool_Batch(benchmark::State& state)
{
    zel::MemoryPool_Base pool;
    const auto size = static_cast<uint64_t>(state.range(0));
    constexpr size_t kBatch = 1024;
    const auto order = scatteredOrder(kBatch);
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (auto& block : blocks)
            block = pool.allocate(size);
        // Forces the stored pointers to be treated as written to memory before the freeing starts.
        benchmark::ClobberMemory();
        for (size_t i : order)
            pool.deallocate(blocks[i]);
    }
    // One item is one block allocated and freed, so an iteration counts as 1024 items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBatch));
}

void BM_Malloc_Batch(benchmark::State& state)
{
    const auto size = static_cast<size_t>(state.range(0));
    constexpr size_t kBatch = 1024;
    const auto order = scatteredOrder(kBatch);
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (auto& block : blocks)
            block = std::malloc(size);
        benchmark::ClobberMemory();
        for (size_t i : order)
            std::free(blocks[i]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBatch));
}

// All threads share the pool through the static pointer. Thread 0 creates it before the loop and
// deletes it afterwards. This works because the library holds the threads at the start of the loop
// until all have arrived, and again at its end, so none uses the pool too early or too late.
void BM_Pool_Threads(benchmark::State& state)
{
    static zel::MemoryPool_Base* pool = nullptr;
    if (state.thread_index() == 0)
        pool = new zel::MemoryPool_Base;
    for (auto _ : state) {
        void* block = pool->allocate(96);
        benchmark::DoNotOptimize(block);
        pool->deallocate(block);
    }
    if (state.thread_index() == 0) {
        delete pool;
        pool = nullptr;
    }
}

void BM_Malloc_Threads(benchmark::State& state)
{
    for (auto _ : state) {
        void* block = std::malloc(96);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}

}  // namespace

BENCHMARK(BM_Pool_AllocFree)->Arg(16)->Arg(128)->Arg(4096)->Arg(65536);
BENCHMARK(BM_Malloc_AllocFree)->Arg(16)->Arg(128)->Arg(4096)->Arg(65536);
BENCHMARK(BM_Pool_Batch)->Arg(16)->Arg(128)->Arg(4096);
BENCHMARK(BM_Malloc_Batch)->Arg(16)->Arg(128)->Arg(4096);
// The run with one thread is the base against which the cost of sharing among four shows.
BENCHMARK(BM_Pool_Threads)->Threads(1)->Threads(4);
BENCHMARK(BM_Malloc_Threads)->Threads(1)->Threads(4);

BENCHMARK_MAIN();
