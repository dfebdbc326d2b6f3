/*
 * Fills a GLCapabilities from the context that is current on the calling thread. The version is
 * read first and lowered to the requested one when the driver gave more, because the feature flags
 * and the compute limits further down are decided from the version in the struct, not from the
 * driver's real one.
 */
#include <epoxy/gl.h>

#include "vorn/gl/GLContext.h"

namespace VORN {

GLCapabilities GLCapabilities::query(int requestedMajor, int requestedMinor)
{
    GLCapabilities caps;
    glGetIntegerv(GL_MAJOR_VERSION, &caps.major);
    glGetIntegerv(GL_MINOR_VERSION, &caps.minor);
    // A 4.6 context requested as 3.3 is recorded as 3.3, so compute stays false; a 3.3 context
    // requested as 4.5 stays 3.3. The default request of 99.0 leaves the driver's version as it
    // is.
    if (caps.atLeast(requestedMajor, requestedMinor) &&
        !(caps.major == requestedMajor && caps.minor == requestedMinor)) {
        caps.major = requestedMajor;
        caps.minor = requestedMinor;
    }
    if (const auto* text = glGetString(GL_RENDERER))
        caps.renderer = reinterpret_cast<const char*>(text);
    if (const auto* text = glGetString(GL_VERSION))
        caps.version = reinterpret_cast<const char*>(text);
    glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, caps.lineWidthRange);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &caps.maxTextureSize);
    glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &caps.maxArrayTextureLayers);
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &caps.maxColourAttachments);
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &caps.maxDrawBuffers);
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &caps.uniformBufferOffsetAlignment);
    glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &caps.maxUniformBlockSize);
    glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &caps.maxTextureBufferSize);
    glGetIntegerv(GL_TEXTURE_BUFFER_OFFSET_ALIGNMENT, &caps.textureBufferOffsetAlignment);
    caps.textureGather = caps.atLeast(4, 0);
    caps.signedIntTextures = caps.atLeast(3, 0);
    caps.hardwareGamma = caps.atLeast(3, 0);
    caps.compute = caps.atLeast(4, 3);
    // Below 4.3 these enums are not core, so the queries are skipped and the limits keep their
    // defaults, such as 0 invocations.
    if (caps.compute) {
        for (GLuint i = 0; i < 3; ++i) {
            glGetIntegeri_v(GL_MAX_COMPUTE_WORK_GROUP_COUNT, i, &caps.maxComputeWorkGroupCount[i]);
            glGetIntegeri_v(GL_MAX_COMPUTE_WORK_GROUP_SIZE, i, &caps.maxComputeWorkGroupSize[i]);
        }
        glGetIntegerv(GL_MAX_COMPUTE_WORK_GROUP_INVOCATIONS, &caps.maxComputeWorkGroupInvocations);
        glGetIntegerv(GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT, &caps.shaderStorageBufferOffsetAlignment);
        GLint64 size = 0;
        glGetInteger64v(GL_MAX_SHADER_STORAGE_BLOCK_SIZE, &size);
        caps.maxShaderStorageBlockSize = size;
    }
    // Empties the error queue, so that a query the context refused does not show up at a later,
    // unrelated glGetError.
    while (glGetError() != GL_NO_ERROR) {
    }
    return caps;
}

}  // namespace VORN
