// Compute jobs on GL 4.3+ compute shaders: a job names a program (our GLSL file, read from the
// compute system's archive or else from the resource groups), its thread-group layout, the
// buffers it reads and writes (shader storage buffers at binding slots) and uint/float
// parameters; HlmsCompute compiles it once per property set and dispatches it. Results come
// back through an AsyncTicket of a buffer read. Without compute support (a 3.3 context)
// dispatch refuses with the engine exception and callers take their CPU path.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vorn/gl/HlmsCommon.h"

namespace VORN {

class Archive;
class Camera;
class HlmsManager;
class RenderSystem;
class SceneManager;
class UavBufferPacked;

namespace ResourceAccess {
enum ResourceAccess {
    Undefined = 0x00,
    Read = 0x01,
    Write = 0x02,
    ReadWrite = Read | Write
};
}

// A shader's named manual parameters ("default" is the set a job's program reads).
class ShaderParams {
public:
    struct Param {
        std::string name;
        bool isDirty = true;
        enum Kind {
            UInt,
            Int,
            Float
        } kind = UInt;
        uint32_t u = 0;
        int32_t i = 0;
        float f = 0;
        void setManualValue(uint32_t value)
        {
            kind = UInt;
            u = value;
            isDirty = true;
        }
        void setManualValue(int32_t value)
        {
            kind = Int;
            i = value;
            isDirty = true;
        }
        void setManualValue(float value)
        {
            kind = Float;
            f = value;
            isDirty = true;
        }
    };
    std::vector<Param> mParams;

    Param* findParameter(const std::string& name);
    void setDirty()
    {
        for (Param& p : mParams)
            p.isDirty = true;
    }
    // Sets the uniforms of program.
    void updateParameters(GLuint program);
};

// A read-back of buffer bytes that completes on the GPU's time.
class AsyncTicket {
public:
    AsyncTicket(GLuint sourceBuffer, size_t byteOffset, size_t byteCount);
    ~AsyncTicket();
    AsyncTicket(const AsyncTicket&) = delete;
    AsyncTicket& operator=(const AsyncTicket&) = delete;

    bool queryIsTransferDone();
    // The bytes (waits for the transfer when it is not done); valid until unmap.
    const void* map();
    void unmap();
    size_t getSize() const { return mSize; }

private:
    GLuint mStaging = 0;
    GLsync mFence = nullptr;
    size_t mSize;
    std::vector<uint8_t> mData;
    bool mMapped = false;
};
using AsyncTicketPtr = std::shared_ptr<AsyncTicket>;

class HlmsComputeJob {
public:
    enum ThreadGroupsBasedOn {
        ThreadGroupsBasedOnNothing,
        ThreadGroupsBasedOnTexture,
        ThreadGroupsBasedOnUav
    };

    HlmsComputeJob(IdString name, class HlmsCompute* creator, const std::string& sourceFilename,
                   const std::vector<std::string>& includedPieceFiles);

    IdString getName() const { return mName; }
    const std::string& getSourceFilename() const { return mSourceFilename; }

    void setThreadsPerGroup(uint32_t x, uint32_t y, uint32_t z);
    void setNumThreadGroups(uint32_t x, uint32_t y, uint32_t z);
    // Only explicit counts (source ThreadGroupsBasedOnNothing) are supported here.
    void setNumThreadGroupsBasedOn(ThreadGroupsBasedOn source, uint8_t slot, uint8_t divisorX, uint8_t divisorY,
                                   uint8_t divisorZ);
    const uint32_t* getThreadsPerGroup() const { return mThreadsPerGroup; }
    const uint32_t* getNumThreadGroups() const { return mNumThreadGroups; }

    void setNumUavUnits(uint8_t numSlots);
    uint8_t getNumUavUnits() const { return static_cast<uint8_t>(mUavSlots.size()); }
    // Binds bytes [offset, offset + sizeBytes) of buffer at shader-storage binding slot
    // (sizeBytes 0: to the end of the buffer).
    void _setUavBuffer(uint8_t slot, UavBufferPacked* buffer, uint32_t access, size_t offset = 0, size_t sizeBytes = 0);

    ShaderParams& getShaderParams(IdString key);
    void setProperty(const std::string& key, int32_t value);
    const HlmsPropertyVec& getProperties() const { return mProperties; }

private:
    friend class HlmsCompute;
    struct UavSlot {
        UavBufferPacked* buffer = nullptr;
        uint32_t access = 0;
        size_t offset = 0;
        size_t sizeBytes = 0;
    };

    IdString mName;
    HlmsCompute* mCreator;
    std::string mSourceFilename;
    std::vector<std::string> mIncludedPieceFiles;
    uint32_t mThreadsPerGroup[3] = {1, 1, 1};
    uint32_t mNumThreadGroups[3] = {1, 1, 1};
    std::vector<UavSlot> mUavSlots;
    std::map<IdString, ShaderParams> mShaderParams;
    HlmsPropertyVec mProperties;
};

class HlmsCompute {
public:
    HlmsCompute() = default;
    ~HlmsCompute();
    HlmsCompute(const HlmsCompute&) = delete;
    HlmsCompute& operator=(const HlmsCompute&) = delete;

    // Compute programs are read from this archive when set, else from the resource groups.
    void setDataFolder(Archive* dataFolder) { mDataFolder = dataFolder; }
    void _notifyManager(HlmsManager* manager) { mHlmsManager = manager; }
    void _changeRenderSystem(RenderSystem* newRs);

    // The program file is sourceFilename followed by ".glsl". A taken name raises the engine
    // exception.
    HlmsComputeJob* createComputeJob(IdString datablockName, const std::string& refName,
                                     const std::string& sourceFilename,
                                     const std::vector<std::string>& includedPieceFiles);
    HlmsComputeJob* findComputeJobNoThrow(IdString name) const;
    HlmsComputeJob* findComputeJob(IdString name) const;
    void destroyComputeJob(IdString name);
    size_t getNumComputeJobs() const { return mJobs.size(); }

    // Runs the job now (binding its buffers and parameters). Raises the engine exception
    // without compute support or when its program does not compile.
    void dispatch(HlmsComputeJob* job, SceneManager* sceneManager, Camera* camera);
    void frameEnded() {}
    void clearShaderCache();

private:
    GLuint getProgram(HlmsComputeJob* job);
    std::string readSource(const std::string& fileName) const;

    HlmsManager* mHlmsManager = nullptr;
    RenderSystem* mRenderSystem = nullptr;
    Archive* mDataFolder = nullptr;
    std::map<IdString, std::unique_ptr<HlmsComputeJob>> mJobs;
    std::map<std::string, GLuint> mPrograms;
};

}  // namespace VORN
