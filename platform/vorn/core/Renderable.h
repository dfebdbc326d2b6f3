// One drawable piece of a movable object: its vertex array objects per pass, its material
// (datablock) and the values the program binds to it for its shaders.
#pragma once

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

    Renderable() = default;
    virtual ~Renderable() = default;
    Renderable(const Renderable&) = delete;
    Renderable& operator=(const Renderable&) = delete;

    // The material. The renderable does not own it.
    virtual void setDatablock(HlmsDatablock* datablock) { mDatablock = datablock; }
    void _setNullDatablock() { mDatablock = nullptr; }
    HlmsDatablock* getDatablock() const { return mDatablock; }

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
    UserObjectBindings mUserObjectBindings;
};

}  // namespace VORN
