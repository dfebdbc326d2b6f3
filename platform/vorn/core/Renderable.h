// One drawable piece of a movable object: its vertex array objects per pass, its material
// (datablock) and the values the program binds to it for its shaders.
#pragma once

#include <cstdint>
#include <vector>

#include "vorn/core/UserObjectBindings.h"

namespace VORN {

class HlmsDatablock;
class Matrix4;
class VertexArrayObject;

enum VertexPass {
    VpNormal = 0,
    VpShadow = 1,
    NumVertexPass
};

class Renderable {
public:
    using VertexArrayObjectArray = std::vector<VertexArrayObject*>;
    // Told when a renderable takes another material (either side may be null), so that the
    // material system links it and chooses its shaders. Installed by the material-system
    // manager of a backend; without one a datablock is only a pointer.
    using DatablockChangeHook = void (*)(Renderable* renderable, HlmsDatablock* oldDatablock,
                                         HlmsDatablock* newDatablock);
    static DatablockChangeHook sDatablockChangeHook;

    Renderable() = default;
    virtual ~Renderable();
    Renderable(const Renderable&) = delete;
    Renderable& operator=(const Renderable&) = delete;

    // The material. The renderable does not own it.
    virtual void setDatablock(HlmsDatablock* datablock);
    // Forgets the material without telling it (the material is going away).
    void _setNullDatablock()
    {
        mDatablock = nullptr;
        mHlmsHash = 0;
        mHlmsCasterHash = 0;
    }
    HlmsDatablock* getDatablock() const { return mDatablock; }

    // Shader-cache keys the material system chose for the normal and the shadow-caster pass.
    void _setHlmsHashes(uint32_t hash, uint32_t casterHash)
    {
        mHlmsHash = hash;
        mHlmsCasterHash = casterHash;
    }
    uint32_t getHlmsHash() const { return mHlmsHash; }
    uint32_t getHlmsCasterHash() const { return mHlmsCasterHash; }
    // Screen-space renderables (full-screen quads) are drawn without world or view matrices.
    virtual bool getUseIdentityWorldMatrix() const { return false; }
    virtual bool getUseIdentityProjection() const { return false; }

    // The world matrices to draw with (usually one: the owner node's full transform).
    virtual void getWorldTransforms(Matrix4* xform) const = 0;
    virtual unsigned short getNumWorldTransforms() const { return 1; }
    virtual bool getCastsShadows() const { return false; }

    const VertexArrayObjectArray& getVaos(VertexPass pass) const { return mVaoPerLod[pass]; }
    VertexArrayObjectArray& _getVaos(VertexPass pass) { return mVaoPerLod[pass]; }

    UserObjectBindings& getUserObjectBindings() { return mUserObjectBindings; }
    const UserObjectBindings& getUserObjectBindings() const { return mUserObjectBindings; }

protected:
    VertexArrayObjectArray mVaoPerLod[NumVertexPass];

private:
    HlmsDatablock* mDatablock = nullptr;
    uint32_t mHlmsHash = 0;
    uint32_t mHlmsCasterHash = 0;
    UserObjectBindings mUserObjectBindings;
};

}  // namespace VORN
