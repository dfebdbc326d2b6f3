/*
 * Runs compute shaders and copies their results back to the CPU. A job only records settings;
 * dispatch turns them into GL calls: it finds or builds the program, sets uniforms, binds storage
 * buffers, runs the thread groups and issues a barrier. Thread sizes and properties are written as
 * defines and so select the program, while uniforms, buffers and group counts can change without a
 * new compile. A ticket copies a buffer range into a staging buffer, and its fence tells when the
 * copy can be read.
 */
#include "vorn/gl/HlmsCompute.h"

#include <algorithm>
#include <charconv>

#include "vorn/core/Archive.h"
#include "vorn/core/DataStream.h"
#include "vorn/core/Exception.h"
#include "vorn/core/ResourceGroupManager.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/GL3PlusVaoManager.h"
#include "vorn/gl/Hlms.h"

namespace VORN {

// ---- Parameters ---------------------------------------------------------------------------------

ShaderParams::Param* ShaderParams::findParameter(const std::string& name)
{
    for (Param& p : mParams) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

// The program must be in use, since glUniform writes to the current one. Values are sent whatever
// isDirty says, because jobs with the same source and defines share a program and may have left
// other values in it. Names the program does not use have location -1 and are skipped.
void ShaderParams::updateParameters(GLuint program)
{
    for (Param& p : mParams) {
        const GLint location = glGetUniformLocation(program, p.name.c_str());
        if (location >= 0) {
            if (p.kind == Param::UInt)
                glUniform1ui(location, p.u);
            else if (p.kind == Param::Int)
                glUniform1i(location, p.i);
            else
                glUniform1f(location, p.f);
        }
        p.isDirty = false;
    }
}

// ---- Read-back tickets ----------------------------------------------------------------------------

AsyncTicket::AsyncTicket(GLuint sourceBuffer, size_t byteOffset, size_t byteCount) : mSize(byteCount)
{
    // Writes of earlier dispatches must land before the copy reads them.
    if (epoxy_gl_version() >= 42)
        glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT | GL_SHADER_STORAGE_BARRIER_BIT);
    glGenBuffers(1, &mStaging);
    glBindBuffer(GL_COPY_WRITE_BUFFER, mStaging);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(byteCount, 1)), nullptr, GL_STREAM_READ);
    glBindBuffer(GL_COPY_READ_BUFFER, sourceBuffer);
    if (byteCount)
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(byteOffset), 0,
                            static_cast<GLsizeiptr>(byteCount));
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    mFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Sends the fence to the GPU now; queryIsTransferDone polls without flushing and might
    // otherwise never see it signalled.
    glFlush();
}

AsyncTicket::~AsyncTicket()
{
    if (mFence)
        glDeleteSync(mFence);
    glDeleteBuffers(1, &mStaging);
}

bool AsyncTicket::queryIsTransferDone()
{
    if (!mFence)
        return true;
    const GLenum status = glClientWaitSync(mFence, 0, 0);
    return status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED;
}

const void* AsyncTicket::map()
{
    if (mFence) {
        // Each wait lasts up to one second (1000000000 ns) and is repeated on timeout, so a slow
        // copy blocks the caller here.
        while (glClientWaitSync(mFence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull) == GL_TIMEOUT_EXPIRED) {
        }
        glDeleteSync(mFence);
        mFence = nullptr;
    }
    // The caller gets a CPU copy owned by the ticket; unmap leaves it in place, and the next map
    // fills it again.
    mData.resize(mSize);
    if (mSize) {
        glBindBuffer(GL_COPY_READ_BUFFER, mStaging);
        glGetBufferSubData(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(mSize), mData.data());
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
    }
    mMapped = true;
    return mData.data();
}

void AsyncTicket::unmap()
{
    mMapped = false;
}

// ---- Jobs -----------------------------------------------------------------------------------------

HlmsComputeJob::HlmsComputeJob(IdString name, HlmsCompute* creator, const std::string& sourceFilename,
                               const std::vector<std::string>& includedPieceFiles)
    : mName(name), mCreator(creator), mSourceFilename(sourceFilename), mIncludedPieceFiles(includedPieceFiles)
{
}

void HlmsComputeJob::setThreadsPerGroup(uint32_t x, uint32_t y, uint32_t z)
{
    // GLSL rejects a local size of zero, hence the lower bound of 1. The values become defines in
    // getProgram, so a new size means another program.
    mThreadsPerGroup[0] = std::max(1u, x);
    mThreadsPerGroup[1] = std::max(1u, y);
    mThreadsPerGroup[2] = std::max(1u, z);
}

void HlmsComputeJob::setNumThreadGroups(uint32_t x, uint32_t y, uint32_t z)
{
    mNumThreadGroups[0] = x;
    mNumThreadGroups[1] = y;
    mNumThreadGroups[2] = z;
}

void HlmsComputeJob::setNumThreadGroupsBasedOn(ThreadGroupsBasedOn source, uint8_t /*slot*/, uint8_t /*divisorX*/,
                                               uint8_t /*divisorY*/, uint8_t /*divisorZ*/)
{
    if (source != ThreadGroupsBasedOnNothing)
        VORN_EXCEPT(Exception::ERR_NOT_IMPLEMENTED, "Thread groups are only given explicitly",
                    "HlmsComputeJob::setNumThreadGroupsBasedOn");
}

// Call this before _setUavBuffer, which refuses slots beyond this count. Shrinking drops the
// bindings of the highest slots.
void HlmsComputeJob::setNumUavUnits(uint8_t numSlots)
{
    mUavSlots.resize(numSlots);
}

// Only the pointer is kept, so the buffer must outlive the job's dispatches or be replaced in its
// slot. The range is fitted to the buffer in dispatch, where a sizeBytes of 0 means up to the end.
void HlmsComputeJob::_setUavBuffer(uint8_t slot, UavBufferPacked* buffer, uint32_t access, size_t offset,
                                   size_t sizeBytes)
{
    if (slot >= mUavSlots.size())
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "UAV slot " + std::to_string(slot) + " is outside the job's units",
                    "HlmsComputeJob::_setUavBuffer");
    mUavSlots[slot] = {buffer, access, offset, sizeBytes};
}

// An unknown key creates an empty set; dispatch sends every set of the job, whatever its key.
ShaderParams& HlmsComputeJob::getShaderParams(IdString key)
{
    return mShaderParams[key];
}

void HlmsComputeJob::setProperty(const std::string& key, int32_t value)
{
    // Registering the name lets getProgram find its text again; a property without one cannot be
    // written as a define.
    Hlms::setProperty(mProperties, HlmsPropertyNames::add(key), value);
}

// ---- Compute system ---------------------------------------------------------------------------------

HlmsCompute::~HlmsCompute()
{
    clearShaderCache();
}

void HlmsCompute::_changeRenderSystem(RenderSystem* newRs)
{
    clearShaderCache();
    mRenderSystem = newRs;
}

// Needs the GL context the programs were made in. Jobs are untouched and get their programs again
// at the next dispatch.
void HlmsCompute::clearShaderCache()
{
    for (auto& [key, program] : mPrograms)
        glDeleteProgram(program);
    mPrograms.clear();
}

HlmsComputeJob* HlmsCompute::createComputeJob(IdString datablockName, const std::string& refName,
                                              const std::string& sourceFilename,
                                              const std::vector<std::string>& includedPieceFiles)
{
    if (mJobs.count(datablockName))
        VORN_EXCEPT(Exception::ERR_DUPLICATE_ITEM, "Compute job " + refName + " already exists",
                    "HlmsCompute::createComputeJob");
    auto job = std::make_unique<HlmsComputeJob>(datablockName, this, sourceFilename, includedPieceFiles);
    // Taken before the move, which empties job; the map then owns the object until
    // destroyComputeJob.
    HlmsComputeJob* result = job.get();
    mJobs[datablockName] = std::move(job);
    return result;
}

HlmsComputeJob* HlmsCompute::findComputeJobNoThrow(IdString name) const
{
    auto it = mJobs.find(name);
    return it == mJobs.end() ? nullptr : it->second.get();
}

HlmsComputeJob* HlmsCompute::findComputeJob(IdString name) const
{
    HlmsComputeJob* job = findComputeJobNoThrow(name);
    if (!job)
        VORN_EXCEPT(Exception::ERR_ITEM_NOT_FOUND, "No compute job " + name.getFriendlyText(),
                    "HlmsCompute::findComputeJob");
    return job;
}

// Unknown names are ignored. The job's program stays cached, as other jobs may share it.
void HlmsCompute::destroyComputeJob(IdString name)
{
    mJobs.erase(name);
}

std::string HlmsCompute::readSource(const std::string& fileName) const
{
    if (mDataFolder && mDataFolder->exists(fileName))
        return mDataFolder->open(fileName)->getAsString();
    if (auto* groups = ResourceGroupManager::getSingletonPtr()) {
        if (groups->resourceExistsInAnyGroup(fileName))
            return groups->openResource(fileName, "General", true)->getAsString();
    }
    VORN_EXCEPT(Exception::ERR_FILE_NOT_FOUND, "Compute program " + fileName + " is not in any archive",
                "HlmsCompute::readSource");
}

GLuint HlmsCompute::getProgram(HlmsComputeJob* job)
{
    std::string header = "#version 430 core\n";
    auto define = [&header](const std::string& name, int64_t value) {
        // Room for any 64-bit value: the longest, -9223372036854775808, has 20 characters.
        // to_chars writes no terminator, so the text ends at the returned pointer.
        char text[24];
        auto [end, ec] = std::to_chars(text, text + sizeof(text), value);
        header += "#define " + name + " " + std::string(text, end) + "\n";
    };
    define("threads_per_group_x", job->mThreadsPerGroup[0]);
    define("threads_per_group_y", job->mThreadsPerGroup[1]);
    define("threads_per_group_z", job->mThreadsPerGroup[2]);
    for (const HlmsProperty& property : job->mProperties) {
        const std::string name = HlmsPropertyNames::lookup(property.keyName);
        if (!name.empty())
            define(name, property.value);
    }
    // Properties are kept sorted by key, so the order in which a job set them does not change the
    // header. A hit returns before any file is read.
    const std::string key = job->mSourceFilename + "\n" + header;
    auto it = mPrograms.find(key);
    if (it != mPrograms.end())
        return it->second;

    std::string source = header;
    for (const std::string& piece : job->mIncludedPieceFiles)
        source += readSource(piece) + "\n";
    // The #line directive restarts the numbering, so compile messages count lines from the job's
    // own file and not from the defines and pieces before it.
    source += "#line 1\n" + readSource(job->mSourceFilename + Hlms::kShaderExtension);

    GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    std::string log;
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        log.assign(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        glDeleteShader(shader);
        VORN_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR, "Compute program " + job->mSourceFilename + " does not compile: " + log,
                    "HlmsCompute::dispatch");
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    glDetachShader(program, shader);
    glDeleteShader(shader);
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        log.assign(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        glDeleteProgram(program);
        VORN_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR, "Compute program " + job->mSourceFilename + " does not link: " + log,
                    "HlmsCompute::dispatch");
    }
    mPrograms[key] = program;
    return program;
}

void HlmsCompute::dispatch(HlmsComputeJob* job, SceneManager* /*sceneManager*/, Camera* /*camera*/)
{
    auto* rs = dynamic_cast<GL3PlusRenderSystem*>(mRenderSystem);
    if (!rs || !rs->hasComputeSupport())
        VORN_EXCEPT(Exception::ERR_NOT_IMPLEMENTED, "no compute support", "HlmsCompute::dispatch");
    rs->_flushPendingDraws();
    const GLuint program = getProgram(job);
    glUseProgram(program);
    for (auto& [key, params] : job->mShaderParams)
        params.updateParameters(program);
    for (size_t slot = 0; slot < job->mUavSlots.size(); ++slot) {
        const auto& uav = job->mUavSlots[slot];
        if (!uav.buffer) {
            // Unbinds whatever an earlier dispatch left at this binding point.
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(slot), 0);
            continue;
        }
        auto* gl = static_cast<GL3PlusBufferInterface*>(uav.buffer->getBufferInterface());
        const size_t total = uav.buffer->getTotalSizeBytes();
        const size_t offset = std::min(uav.offset, total);
        // In a buffer of 1024 bytes with offset 256, a size of 0 gives 768 and a size of 1000 is
        // cut to 768. glBindBufferRange rejects a size of zero, hence the lower bound of 1 in the
        // call.
        const size_t size = uav.sizeBytes ? std::min(uav.sizeBytes, total - offset) : total - offset;
        glBindBufferRange(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(slot), gl->getVboName(),
                          static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(std::max<size_t>(size, 1)));
    }
    glDispatchCompute(job->mNumThreadGroups[0], job->mNumThreadGroups[1], job->mNumThreadGroups[2]);
    // Makes the shader's writes visible to later dispatches and to buffer copies such as a
    // ticket's.
    glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT);
    glUseProgram(0);
    // The program was changed through GL directly, so the render system must not rely on the one
    // it last set.
    rs->_invalidateProgram();
}

}  // namespace VORN
