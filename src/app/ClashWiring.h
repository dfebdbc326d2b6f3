// The bar clash check in the running program: the compute-job manager and the clash processor
// made with the shell, the manager given the render system (and the compute programs of
// resource/Hlms/Compute) with every engine build and emptied before the engine goes, the
// processor's work run on the scene manager's worker threads, its busy state, forced frames and
// clash-mark refresh tied to the graphics system, and the compute jobs polled once a frame.
#pragma once

#include <memory>
#include <string>

namespace VORN {
class Archive;
class GL3PlusRenderSystem;
class SceneManager;
}  // namespace VORN

namespace zel {

class ComputeJobManager;
class RebarConflictProcessor;

class ClashWiring {
public:
    // Makes the manager and the processor unless the program already has them (a test may).
    ClashWiring();
    ~ClashWiring();
    ClashWiring(const ClashWiring&) = delete;
    ClashWiring& operator=(const ClashWiring&) = delete;

    // After the engine is built: the render system's compute limits, the folder the compute
    // programs are read from (startFolder + "/resource/Hlms/Compute"; without it compute stays
    // off and the check runs on the CPU), and the scene manager's workers for the CPU path.
    void engineBuilt(VORN::GL3PlusRenderSystem* renderSystem, VORN::SceneManager* scene,
                     const std::string& startFolder);
    // Before the engine goes: jobs, buffers and the transition record are let go, the workers
    // forgotten.
    void engineGoing();
    // Once a frame: finished jobs collected, then pending ones dispatched.
    void frame();

    ComputeJobManager* jobs() const;
    RebarConflictProcessor* processor() const;

private:
    // One engine frame around the dispatch of pending jobs, for the GPU path of a check.
    void forceFrame();
    void setBusy(bool on);

    std::unique_ptr<ComputeJobManager> ownJobs_;
    std::unique_ptr<RebarConflictProcessor> ownProcessor_;
    std::unique_ptr<VORN::Archive> computeFolder_;
    VORN::GL3PlusRenderSystem* renderSystem_ = nullptr;
    VORN::SceneManager* scene_ = nullptr;
    // What a check's busy state took, to give back exactly that.
    bool tookGraphicsBusy_ = false;
    bool suspendedPicking_ = false;
};

}  // namespace zel
