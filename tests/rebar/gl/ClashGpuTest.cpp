// The clash check as a GPU compute job on a headless OpenGL 4.5 context (Mesa's llvmpipe over
// EGL surfaceless): the compute program gives bit-identical results to the CPU test, a generated
// building gives the same clash entries on both paths, and the job layer's buffer pool carves
// and reuses its blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "../ClashSignature.h"
#include "TestSupport.h"
#include "foundation/StartupFolder.h"
#include "rebar/ComputeJobManager.h"
#include "vorn/core/FileSystemArchive.h"
#include "vorn/core/Root.h"
#include "vorn/gl/EglSurfacelessContext.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/GL3PlusVaoManager.h"
#include "vorn/gl/HlmsCompute.h"
#include "vorn/gl/HlmsManager.h"

namespace zel {
namespace {

using namespace clashtest;
using V = VORN::Vector3;

// Each test gets a context, root, render system and job manager of its own, so buffer blocks and
// compiled programs from one test are not seen by the next.
class ClashGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        auto context = VORN::EglSurfacelessContext::create(4, 5, &why);
        // Skipping here leaves root_ null, and TearDown, which still runs after a skip, takes that
        // as the sign that nothing was set up.
        if (!context)
            GTEST_SKIP() << "No headless OpenGL 4.5 here: " << why;
        root_ = std::make_unique<VORN::Root>();
        rs_ = new VORN::GL3PlusRenderSystem();
        rs_->setGLContext(std::move(context));
        root_->addRenderSystem(rs_);
        root_->setRenderSystem(rs_);
        root_->initialise(false);
        archive_ = std::make_unique<VORN::FileSystemArchive>(
            (std::filesystem::path(KVTA_SOURCE_DIR) / "resource" / "Hlms" / "Compute").string());
        archive_->load();
        rs_->getHlmsManager()->getComputeHlms()->setDataFolder(archive_.get());
        jobs_ = std::make_unique<ComputeJobManager>();
        jobs_->setRenderSystem(rs_);
        ASSERT_TRUE(jobs_->computeSupported);
        saved_ = startupFolder;
        setStartupFolderForTesting(dir_.str());
        setRebarAvoidDistance(0.010f);
    }
    void TearDown() override
    {
        if (!root_)
            return;
        // The job manager was given the root's render system, so it goes before the root. The
        // archive is a plain member and lasts until the fixture itself is destroyed, so the
        // compute system's data folder outlives the root.
        setStartupFolderForTesting(saved_);
        jobs_.reset();
        root_.reset();
    }

    // Runs the tasks through the processor's GPU batches and returns the results.
    std::vector<ClashResult> gpuResults(const std::vector<ClashVertex>& v, const std::vector<ClashTask>& t)
    {
        RebarConflictProcessor p;
        p.computeJobs = jobs_.get();
        p.vertices = v;
        p.tasks = t;
        std::vector<ClashResult> out(t.size());
        const uint64_t s = jobs_->batchSize();
        // Walks the tasks in runs of at most one batch. If a batch held 1000 tasks, 2500 of them
        // would go as 1000, 1000 and 500, with start at 0, 1000 and 2000.
        for (uint64_t start = 0; start < t.size(); start += s) {
            const uint64_t count = std::min<uint64_t>(s, t.size() - start);
            // The finish function holds start, count and out by reference. That works only because
            // each pass of the loop waits for its job to finish before these locals go away.
            auto job = std::make_shared<ComputerShaderJob_AutoCallFinishFunc1>(
                jobs_.get(),
                [&](const void* data, uint64_t bytes, ComputerShaderJob&) {
                    // Copies no more than this batch's 16 bytes per task, so a longer readback
                    // cannot run into the results of the next batch or past the end of out.
                    std::memcpy(out.data() + start, data, std::min<uint64_t>(bytes, count * 16));
                },
                false);
            const VORN::IdString name("CS_CollisionTest");
            auto* compute = jobs_->computeSystem;
            // The program is created by the first batch that needs it and found by name
            // afterwards.
            job->computeJob = compute->findComputeJobNoThrow(name);
            if (!job->computeJob)
                job->computeJob = compute->createComputeJob(name, "CS_CollisionTest", "CS_CollisionTest", {});
            job->args = {std::any(start), std::any(count)};
            ComputeBufferSlice* in = jobs_->allocateBuffer(v.size() * 16, 1);
            in->buffer->uploadBytes(v.data(), in->offset, v.size() * 16);
            job->inputs.push_back(in);
            ComputeBufferSlice* o = jobs_->allocateBuffer(count * 16, 2);
            // The tasks go into the output slice, not into an input. Task and result both take 16
            // bytes, so the finish function gets its results back at the positions of their tasks.
            o->buffer->uploadBytes(t.data() + start, o->offset, count * 16);
            job->outputs.push_back(o);
            job->setInvocationCount(count);
            // The job got the manager in its constructor and is not handed over again. The local
            // reference has to be dropped before the pending jobs are run.
            job.reset();
            jobs_->runPendingJobs();
            // Polls until the finish function has run, since out is not filled before that.
            while (jobs_->hasRunningJobs())
                jobs_->collectFinishedJobs();
        }
        return out;
    }

    testsupport::TempDir dir_;
    std::string saved_;
    std::unique_ptr<VORN::Root> root_;
    VORN::GL3PlusRenderSystem* rs_ = nullptr;
    std::unique_ptr<VORN::FileSystemArchive> archive_;
    std::unique_ptr<ComputeJobManager> jobs_;
};

TEST_F(ClashGpuTest, ComputeProgramMatchesTheCpuTestBitForBit)
{
    // Random ranges of a few segments, some flat (plan tests), near each other so that many hit.
    std::mt19937 rng(4242);
    std::uniform_real_distribution<float> coord(-0.25f, 0.25f);
    std::uniform_int_distribution<int> radius(4, 40), points(2, 5), clear(0, 20);
    std::vector<ClashVertex> v;
    std::vector<ClashTask> t;
    for (int i = 0; i < 30000; ++i) {
        ClashTask task;
        // Appends one range of 2 to 5 points to the shared vertex list and returns its first index
        // and its length. A flat range carries its radius negated in the code. The first point has
        // edge number 0 and the later ones count from 4, so three points get 0, 4 and 5.
        auto range = [&](bool flat) {
            const uint32_t first = static_cast<uint32_t>(v.size());
            const int n = points(rng);
            const int r = radius(rng) * (flat ? -1 : 1);
            for (int k = 0; k < n; ++k)
                v.push_back({coord(rng), coord(rng), coord(rng), makeClashCode(r, k == 0 ? 0u : static_cast<uint32_t>(k + 3))});
            return std::make_pair(first, static_cast<uint32_t>(n));
        };
        // Only range A is ever flat, in every seventh task, so flat against flat does not occur
        // here.
        const auto [fa, na] = range(i % 7 == 0);
        const auto [fb, nb] = range(false);
        task.firstA = fa;
        task.countA = na;
        task.firstB = fb;
        // The point count sits in the low bits and the clearance in the top eight. Three points
        // with a clearance of 10 give 0x0A000003. Four tasks of five have no clearance.
        task.countAndClearance = nb | (static_cast<uint32_t>(i % 5 ? 0 : clear(rng)) << 24);
        t.push_back(task);
    }
    const auto gpu = gpuResults(v, t);
    size_t hits = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const ClashResult cpu = clashTestTask(v.data(), t[i]);
        // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different, and
        // a NaN matches only the same NaN.
        ASSERT_EQ(std::memcmp(&cpu, &gpu[i], sizeof cpu), 0)
            << "task " << i << ": cpu " << cpu.edgeB << "/" << cpu.edgeA << " " << cpu.x << "," << cpu.y << "," << cpu.z
            << " gpu " << gpu[i].edgeB << "/" << gpu[i].edgeA << " " << gpu[i].x << "," << gpu[i].y << "," << gpu[i].z;
        hits += cpu.edgeB != 0;
    }
    // Guards the comparison itself: more than a tenth of the 30000 tasks must hit and at least one
    // must miss, otherwise equal results would prove little.
    EXPECT_GT(hits, 3000u);
    EXPECT_LT(hits, t.size());
}

TEST_F(ClashGpuTest, GeneratedBuildingGivesTheSameEntriesOnBothPaths)
{
    // Builds the building afresh for each path, because the signature is taken from the building
    // after the run. The fixed seed makes both start from the same bars.
    auto check = [&](int32_t mode, bool* usedGpu) {
        BuildingSpec spec;
        spec.floors = 3;
        spec.baysX = 2;
        spec.baysZ = 2;
        spec.seed = 29;
        Building b = makeBuilding(spec);
        RebarConflictProcessor p;
        p.computeJobs = jobs_.get();
        p.setWorkerCount(4);
        for (int i = 0; i < 6; ++i)
            p.setTypePair(true, i);
        p.checkWithinGroup = true;
        b.queue(p);
        p.run(true, mode);
        *usedGpu = p.usedGpu;
        EXPECT_EQ(p.pendingGpuBatches, 0);
        return signature(b);
    };
    // Both flags start at the opposite of what is expected, so a run that failed to report its
    // path would not pass.
    bool cpuUsedGpu = true, gpuUsedGpu = false;
    const auto cpu = check(1, &cpuUsedGpu);
    const auto gpu = check(2, &gpuUsedGpu);
    EXPECT_FALSE(cpuUsedGpu);
    EXPECT_TRUE(gpuUsedGpu);
    // Rules out that the two signatures agree merely because both are nearly empty.
    EXPECT_GT(entryCount(cpu), 100u);
    EXPECT_EQ(gpu, cpu);
    EXPECT_FALSE(jobs_->hasRunningJobs());
    EXPECT_FALSE(jobs_->hasPendingJobs());
}

TEST_F(ClashGpuTest, BufferPoolGrowsByFourAndReusesEmptiedBlocks)
{
    // Slices have to start on the alignment the driver asks for; 256 stands in when there is no
    // buffer manager.
    const uint64_t align = rs_->getVaoManager() ? static_cast<VORN::GL3PlusVaoManager*>(rs_->getVaoManager())->getUavBufferAlignment() : 256;
    ComputeBufferSlice* a = jobs_->allocateBuffer(100, 1);
    ComputeBufferSlice* b = jobs_->allocateBuffer(300, 1);
    EXPECT_EQ(a->offset, 0u);
    EXPECT_EQ(a->alignedSize % align, 0u);
    // The second slice follows directly after the padded size of the first, not after its 100
    // requested bytes.
    EXPECT_EQ(b->offset, a->alignedSize);
    EXPECT_EQ(b->buffer, a->buffer);
    jobs_->releaseBuffer(a, 1);
    jobs_->releaseBuffer(b, 1);
    // With both slices released the block is empty, so a new request starts at offset 0 again and
    // no second input block is made.
    ComputeBufferSlice* c = jobs_->allocateBuffer(64, 1);
    EXPECT_EQ(c->offset, 0u);
    EXPECT_EQ(jobs_->inputBlocks.size(), 1u);
    // A request of 20 MiB leaves the block size at 64 MiB, and the buffer made for it has that
    // full size, not just the size asked for.
    ComputeBufferSlice* big = jobs_->allocateBuffer(20u << 20, 2);
    EXPECT_EQ(jobs_->blockSize, 64u << 20);
    EXPECT_EQ(big->buffer->getTotalSizeBytes(), 64u << 20);
    jobs_->releaseBuffer(big, 2);
    jobs_->releaseBuffer(c, 1);
}

TEST_F(ClashGpuTest, BatchOfNoClashesGivesZeroResults)
{
    std::vector<ClashVertex> v = {{0, 0, 0, makeClashCode(8, 0)}, {1, 0, 0, makeClashCode(8, 1)},
                                  {0, 1, 0, makeClashCode(8, 0)}, {1, 1, 0, makeClashCode(8, 1)}};
    // Five equal tasks, each pairing the two points from index 0 with the two from index 2. These
    // are parallel segments a full unit apart, so none may report an edge or a position.
    std::vector<ClashTask> t(5, ClashTask{2, 0, 2, 2});
    for (const ClashResult& r : gpuResults(v, t)) {
        EXPECT_EQ(r.edgeB, 0);
        EXPECT_EQ(r.x, 0.0f);
    }
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

TEST_F(ClashGpuTest, MissingComputeProgramFallsBackToTheCpuAndClearsTheBusyState)
{
    testsupport::TempDir empty;
    VORN::FileSystemArchive nothing(empty.str());
    nothing.load();
    jobs_->computeSystem->setDataFolder(&nothing);
    // A program already compiled would still be found without its source, so the cache is emptied
    // after the folder is switched.
    jobs_->computeSystem->clearShaderCache();
    auto check = [&](int32_t mode, bool* usedGpu, std::vector<bool>* busy) {
        BuildingSpec spec;
        spec.floors = 1;
        spec.seed = 5;
        Building b = makeBuilding(spec);
        RebarConflictProcessor p;
        p.computeJobs = jobs_.get();
        p.busyHook = [busy](bool on) { busy->push_back(on); };
        for (int i = 0; i < 6; ++i)
            p.setTypePair(true, i);
        b.queue(p);
        p.run(true, mode);
        *usedGpu = p.usedGpu;
        return signature(b);
    };
    bool used = true;
    std::vector<bool> busy;
    const auto viaGpu = check(2, &used, &busy);
    EXPECT_FALSE(used);
    // The busy state is raised once and cleared once, even though the GPU path was asked for and
    // given up.
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_FALSE(jobs_->hasRunningJobs());
    busy.clear();
    const auto cpu = check(1, &used, &busy);
    EXPECT_EQ(viaGpu, cpu);
    EXPECT_GT(entryCount(cpu), 10u);
    // The empty archive is a local of this test and dies before TearDown destroys the root, so the
    // compute system must not be left pointing at it.
    jobs_->computeSystem->setDataFolder(archive_.get());
}

}  // namespace
}  // namespace zel
