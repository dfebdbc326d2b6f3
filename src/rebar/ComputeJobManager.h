// A small job layer over the engine's compute jobs: a job names an engine compute program,
// carries its arguments, its input and output buffers carved from pooled UAV buffer blocks and
// its work-group layout. The manager dispatches pending jobs and polls running ones until their
// output is read back, then hands the mapped bytes to the job's finish function. Application
// thread only.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace VORN {
class AsyncTicket;
class GL3PlusRenderSystem;
class GL3PlusVaoManager;
class HlmsCompute;
class HlmsComputeJob;
class UavBufferPacked;
struct ResourceTransition;
}  // namespace VORN

namespace zel {

class ComputeJobManager;

// A byte range of one pooled UAV buffer; offset 0 and aligned size 0 mark a free slice.
struct ComputeBufferSlice {
    VORN::UavBufferPacked* buffer = nullptr;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint64_t alignedSize = 0;
};

class ComputerShaderJob : public std::enable_shared_from_this<ComputerShaderJob> {
public:
    explicit ComputerShaderJob(ComputeJobManager* owner);
    virtual ~ComputerShaderJob();
    ComputerShaderJob(const ComputerShaderJob&) = delete;
    ComputerShaderJob& operator=(const ComputerShaderJob&) = delete;

    virtual bool checkFinished() { return true; }
    // Work-group layout for n invocations (groups of the smallest maximum group size) and queues
    // the job for the next dispatch.
    void setInvocationCount(uint64_t n);
    // Binds the buffers (inputs first), the layout and "max_InvocationIndex" (the second
    // argument), then dispatches. Raises the engine exception when the program cannot run.
    void dispatch();

    std::vector<std::any> args;
    ComputeJobManager* manager = nullptr;
    VORN::HlmsComputeJob* computeJob = nullptr;
    std::vector<ComputeBufferSlice*> inputs, outputs;
    std::array<uint32_t, 3> threadsPerGroup{128, 1, 1};
    std::array<uint32_t, 3> groupCount{1024, 1, 1};
};

// A job that reads its single output back and then calls finish(data, bytes, job).
class ComputerShaderJob_AutoCallFinishFunc1 : public ComputerShaderJob {
public:
    using FinishFunc = std::function<void(const void*, uint64_t, ComputerShaderJob&)>;
    ComputerShaderJob_AutoCallFinishFunc1(ComputeJobManager* owner, FinishFunc func, bool waitTransfer);
    ~ComputerShaderJob_AutoCallFinishFunc1() override;

    bool checkFinished() override;

    bool waitForTransfer = false;
    bool finished = false;
    FinishFunc finish;
    std::shared_ptr<VORN::AsyncTicket> ticket;
};

class ComputeJobManager {
public:
    ComputeJobManager();
    ~ComputeJobManager();
    ComputeJobManager(const ComputeJobManager&) = delete;
    ComputeJobManager& operator=(const ComputeJobManager&) = delete;

    // The process-wide manager (the last one constructed that still lives), or null.
    static ComputeJobManager* instance();

    // Takes the render system's compute system, buffer manager and limits; compute stays off
    // on a context without compute shaders.
    void setRenderSystem(VORN::GL3PlusRenderSystem* rs);

    ComputeBufferSlice* allocateBuffer(uint64_t bytes, int kind);
    void releaseBuffer(ComputeBufferSlice* slice, int kind);
    void runPendingJobs();
    void collectFinishedJobs();
    // Frees the transition record and every block; the render system is going away.
    void reset();
    void queueJob(const std::shared_ptr<ComputerShaderJob>& job);
    bool hasPendingJobs() const { return !pendingJobs.empty(); }
    bool hasRunningJobs() const { return !runningJobs.empty(); }
    // Tasks per clash batch: the group-size and group-count limits, and the block size.
    uint64_t batchSize() const;

    VORN::HlmsCompute* computeSystem = nullptr;
    VORN::GL3PlusRenderSystem* renderSystem = nullptr;
    VORN::GL3PlusVaoManager* vaoManager = nullptr;
    std::vector<std::vector<ComputeBufferSlice*>> inputBlocks, outputBlocks;
    std::vector<std::shared_ptr<ComputerShaderJob>> pendingJobs;
    std::vector<std::shared_ptr<ComputerShaderJob>> runningJobs;
    VORN::ResourceTransition* barrier = nullptr;
    uint64_t blockSize = 16u << 20;
    bool computeSupported = false;
    std::array<int32_t, 3> maxGroupCount{0, 0, 0};
    std::array<int32_t, 3> maxGroupSize{0, 0, 0};
    int32_t maxInvocations = 0;

private:
    std::vector<std::vector<ComputeBufferSlice*>>& blocksOf(int kind) { return kind == 1 ? inputBlocks : outputBlocks; }
    void freeBlocks(std::vector<std::vector<ComputeBufferSlice*>>& blocks);
};

}  // namespace zel
