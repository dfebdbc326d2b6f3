/*
 * Runs compute jobs on the GPU, with buffers carved from pools that are kept between jobs. After
 * setRenderSystem, slices from allocateBuffer go into a job's inputs and outputs, and
 * setInvocationCount puts the job on the pending list. runPendingJobs dispatches it and moves it
 * to the running list; repeated calls of collectFinishedJobs then poll it until its output has
 * been read. Destroying a job gives its slices back to the pools, while the GPU buffers themselves
 * live until reset, which needs the render system's buffer manager to be still alive.
 */
#include "rebar/ComputeJobManager.h"

#include <algorithm>

#include "vorn/core/IdString.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/GL3PlusVaoManager.h"
#include "vorn/gl/HlmsCompute.h"
#include "vorn/gl/HlmsManager.h"

namespace zel {

namespace {
ComputeJobManager* gInstance = nullptr;
}

// ---- Jobs ------------------------------------------------------------------------------------------

ComputerShaderJob::ComputerShaderJob(ComputeJobManager* owner) : manager(owner) {}

// The kinds 1 and 2 must match those passed to allocateBuffer: releaseBuffer searches one pool
// only, and a slice it doesn't find there stays taken.
ComputerShaderJob::~ComputerShaderJob()
{
    if (!manager)
        return;
    for (ComputeBufferSlice* slice : inputs)
        manager->releaseBuffer(slice, 1);
    for (ComputeBufferSlice* slice : outputs)
        manager->releaseBuffer(slice, 2);
}

void ComputerShaderJob::setInvocationCount(uint64_t n)
{
    const auto& size = manager->maxGroupSize;
    // At least 1, so the rounded-up division below never divides by zero when the limits are
    // unset. With a smallest limit of 1024, 2500 invocations give 3 groups, which is 3072 threads.
    const uint32_t perGroup = static_cast<uint32_t>(std::max(1, std::min({size[0], size[1], size[2]})));
    threadsPerGroup = {perGroup, 1, 1};
    groupCount = {static_cast<uint32_t>((n + perGroup - 1) / perGroup), 1, 1};
    if (computeJob)
        computeJob->setNumThreadGroupsBasedOn(VORN::HlmsComputeJob::ThreadGroupsBasedOnNothing, 0, 1, 1, 1);
    // The job must already be owned by a shared_ptr, or shared_from_this throws.
    manager->queueJob(shared_from_this());
}

void ComputerShaderJob::dispatch()
{
    ComputeJobManager& m = *manager;
    // Created on the first dispatch and reused by later ones until reset deletes it.
    if (!m.barrier) {
        m.barrier = new VORN::ResourceTransition{0, 6, 2, 64, nullptr};
        m.renderSystem->_resourceTransitionCreated(m.barrier);
    }
    m.renderSystem->_executeResourceTransition(m.barrier);
    computeJob->setNumUavUnits(static_cast<uint8_t>(inputs.size() + outputs.size()));
    // Slots are numbered straight through: with two inputs the first output gets slot 2. The order
    // within the vectors is therefore part of the contract with the shader program.
    uint8_t slot = 0;
    for (ComputeBufferSlice* s : inputs)
        computeJob->_setUavBuffer(slot++, s->buffer, 1, s->offset, s->alignedSize);
    for (ComputeBufferSlice* s : outputs)
        computeJob->_setUavBuffer(slot++, s->buffer, 0x11, s->offset, s->alignedSize);
    computeJob->setThreadsPerGroup(threadsPerGroup[0], threadsPerGroup[1], threadsPerGroup[2]);
    computeJob->setNumThreadGroups(groupCount[0], groupCount[1], groupCount[2]);
    VORN::ShaderParams& params = computeJob->getShaderParams(VORN::IdString("default"));
    VORN::ShaderParams::Param* param = params.findParameter("max_InvocationIndex");
    if (!param) {
        params.mParams.push_back({});
        param = &params.mParams.back();
        param->name = "max_InvocationIndex";
    }
    // any_cast matches the exact type, so the caller must store the count as uint64_t; an int in
    // args[1] would leave it at 0.
    uint64_t count = 0;
    if (args.size() > 1)
        if (const auto* v = std::any_cast<uint64_t>(&args[1]))
            count = *v;
    param->setManualValue(static_cast<uint32_t>(count));
    params.setDirty();
    m.computeSystem->dispatch(computeJob, nullptr, nullptr);
}

ComputerShaderJob_AutoCallFinishFunc1::ComputerShaderJob_AutoCallFinishFunc1(ComputeJobManager* owner,
                                                                             FinishFunc func, bool waitTransfer)
    : ComputerShaderJob(owner), waitForTransfer(waitTransfer), finish(std::move(func))
{
}

ComputerShaderJob_AutoCallFinishFunc1::~ComputerShaderJob_AutoCallFinishFunc1() = default;

// The first call requests the read-back, and with waitForTransfer set the following calls return
// false until the transfer is done. A job without exactly one output counts as finished at once,
// and its finish function isn't called.
bool ComputerShaderJob_AutoCallFinishFunc1::checkFinished()
{
    if (outputs.size() != 1)
        return true;
    if (!ticket) {
        // The ticket is gone once the data was delivered, so this flag keeps a further call from
        // reading and finishing a second time.
        if (finished)
            return true;
        const ComputeBufferSlice& out = *outputs.front();
        // The request counts elements, not bytes: with the pool's 16-byte elements, offset 4096
        // becomes element 256.
        const uint64_t element = out.buffer->getBytesPerElement();
        ticket = out.buffer->readRequest(out.offset / element, out.alignedSize / element);
        if (!ticket)
            return false;
    }
    if (waitForTransfer && !ticket->queryIsTransferDone())
        return false;
    const void* data = ticket->map();
    // Drop the ticket before calling out, so a finish function that ends the run finds the job
    // done even if it releases the last reference to it.
    auto held = std::move(ticket);
    finished = true;
    // Passes the size originally asked for, without the alignment padding that was read along with
    // it. The pointer is valid only during the call, as the ticket is unmapped right after.
    if (finish)
        finish(data, outputs.front()->size, *this);
    held->unmap();
    return true;
}

// ---- Manager ---------------------------------------------------------------------------------------

ComputeJobManager::ComputeJobManager() { gInstance = this; }

ComputeJobManager::~ComputeJobManager()
{
    pendingJobs.clear();
    runningJobs.clear();
    reset();
    if (gInstance == this)
        gInstance = nullptr;
}

ComputeJobManager* ComputeJobManager::instance() { return gInstance; }

// Accepts null, which turns compute off. Blocks are later destroyed through the vaoManager stored
// here, so reset has to come before a switch to another render system.
void ComputeJobManager::setRenderSystem(VORN::GL3PlusRenderSystem* rs)
{
    renderSystem = rs;
    computeSupported = rs && rs->hasComputeSupport();
    computeSystem = rs && rs->getHlmsManager() ? rs->getHlmsManager()->getComputeHlms() : nullptr;
    vaoManager = rs ? static_cast<VORN::GL3PlusVaoManager*>(rs->getVaoManager()) : nullptr;
    blockSize = 16u << 20;
    // Cleared before the support check, so batchSize returns 0 when compute is unavailable.
    maxGroupCount = {0, 0, 0};
    maxGroupSize = {0, 0, 0};
    maxInvocations = 0;
    if (!computeSupported || !computeSystem || !vaoManager) {
        computeSupported = false;
        return;
    }
    const VORN::GLCapabilities& caps = rs->getCapabilities();
    for (int i = 0; i < 3; ++i) {
        maxGroupCount[i] = caps.maxComputeWorkGroupCount[i];
        maxGroupSize[i] = caps.maxComputeWorkGroupSize[i];
    }
    maxInvocations = caps.maxComputeWorkGroupInvocations;
}

// With a smallest group size of 128 and group count of 65535 the limits allow 8388480 tasks, but a
// 16 MiB block holds only 1048576 records of 16 bytes, so that is the result. It can rise later,
// since allocateBuffer may enlarge blockSize.
uint64_t ComputeJobManager::batchSize() const
{
    const int64_t size = std::min({maxGroupSize[0], maxGroupSize[1], maxGroupSize[2]});
    const int64_t count = std::min({maxGroupCount[0], maxGroupCount[1], maxGroupCount[2]});
    const uint64_t byLimits = static_cast<uint64_t>(std::max<int64_t>(0, size) * std::max<int64_t>(0, count));
    return std::min(byLimits, blockSize / 16);
}

// Takes the first block of that kind with enough room, or creates one. The pool owns the returned
// slice; callers give it back with releaseBuffer and don't delete it.
ComputeBufferSlice* ComputeJobManager::allocateBuffer(uint64_t bytes, int kind)
{
    const uint64_t alignment = std::max<uint64_t>(1, vaoManager->getUavBufferAlignment());
    const uint64_t maxSize = vaoManager->getUavBufferMaxSize();
    // Rounded up to the alignment: with 256, a request of 1000 bytes occupies 1024.
    const uint64_t aligned = (bytes + alignment - 1) / alignment * alignment;
    auto& blocks = blocksOf(kind);
    std::vector<ComputeBufferSlice*>* chosen = nullptr;
    for (auto& block : blocks) {
        const ComputeBufferSlice* last = block.back();
        const uint64_t total = last->buffer->getTotalSizeBytes();
        const uint64_t used = last->offset + last->alignedSize;
        if (total >= used && total - used >= aligned) {
            chosen = &block;
            break;
        }
    }
    if (!chosen) {
        uint64_t size = std::min<uint64_t>(maxSize, blockSize);
        // A 40 MiB request raises blockSize from 16 to 64 MiB if the maximum allows, and later
        // blocks start from that larger size too.
        while (size < aligned && blockSize < maxSize) {
            blockSize *= 4;
            size = std::min<uint64_t>(maxSize, blockSize);
        }
        // A block holds at least one slice, because block.back() and freeBlocks reach the buffer
        // through it. The new one is still empty and gets its sizes below.
        auto* slice = new ComputeBufferSlice;
        slice->buffer = vaoManager->createUavBuffer(size / 16, 16, 16, nullptr, false);
        blocks.push_back({slice});
        chosen = &blocks.back();
    }
    ComputeBufferSlice* last = chosen->back();
    if (last->offset == 0 && last->alignedSize == 0) {
        last->size = bytes;
        last->alignedSize = aligned;
        return last;
    }
    auto* slice = new ComputeBufferSlice{last->buffer, last->offset + last->alignedSize, bytes, aligned};
    chosen->push_back(slice);
    return slice;
}

// Null and slices not found in this pool are ignored. A slice must not be used after its release,
// since its record may be deleted here or when the rest of its block is released.
void ComputeJobManager::releaseBuffer(ComputeBufferSlice* slice, int kind)
{
    if (!slice)
        return;
    for (auto& block : blocksOf(kind)) {
        if (std::find(block.begin(), block.end(), slice) == block.end())
            continue;
        slice->offset = slice->size = slice->alignedSize = 0;
        // Records are deleted only when the whole block is free; the first stays to keep the
        // buffer for reuse.
        if (std::all_of(block.begin(), block.end(), [](const ComputeBufferSlice* s) { return s->alignedSize == 0; })) {
            for (size_t i = 1; i < block.size(); ++i)
                delete block[i];
            block.resize(1);
        }
        return;
    }
}

// A job already waiting isn't added twice, so calling setInvocationCount again before the dispatch
// only changes its layout.
void ComputeJobManager::queueJob(const std::shared_ptr<ComputerShaderJob>& job)
{
    if (std::find(pendingJobs.begin(), pendingJobs.end(), job) == pendingJobs.end())
        pendingJobs.push_back(job);
}

void ComputeJobManager::runPendingJobs()
{
    // Working on a moved-out list means that a job queued during this loop waits for the next
    // call.
    auto jobs = std::move(pendingJobs);
    pendingJobs.clear();
    for (auto& job : jobs) {
        job->dispatch();
        runningJobs.push_back(job);
    }
}

void ComputeJobManager::collectFinishedJobs()
{
    std::vector<std::shared_ptr<ComputerShaderJob>> keep;
    // Finish functions run inside checkFinished and may start new jobs; with the list moved out,
    // that can't disturb this loop.
    auto jobs = std::move(runningJobs);
    runningJobs.clear();
    for (auto& job : jobs)
        if (!job->checkFinished())
            keep.push_back(job);
    jobs.clear();  // finished jobs free their slices here
    // Appended rather than assigned, so jobs started by a finish function stay in the list.
    for (auto& job : keep)
        runningJobs.push_back(job);
}

void ComputeJobManager::freeBlocks(std::vector<std::vector<ComputeBufferSlice*>>& blocks)
{
    // The slices of a block share one buffer, so it is destroyed once, through the first slice.
    for (auto& block : blocks) {
        if (!block.empty() && vaoManager)
            vaoManager->destroyUavBuffer(block.front()->buffer);
        for (ComputeBufferSlice* s : block)
            delete s;
    }
    blocks.clear();
}

void ComputeJobManager::reset()
{
    // Jobs still holding slices must not reach into freed blocks.
    for (auto& list : {&pendingJobs, &runningJobs})
        for (auto& job : *list) {
            job->inputs.clear();
            job->outputs.clear();
        }
    pendingJobs.clear();
    runningJobs.clear();
    delete barrier;
    barrier = nullptr;
    // Dispatching needs this pointer, so setRenderSystem must be called again before further jobs
    // run.
    computeSystem = nullptr;
    freeBlocks(inputBlocks);
    freeBlocks(outputBlocks);
}

}  // namespace zel
