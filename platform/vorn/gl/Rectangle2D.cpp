#include "vorn/gl/Rectangle2D.h"

#include "vorn/core/Exception.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/RenderSystem.h"
#include "vorn/core/Root.h"
#include "vorn/core/VaoManager.h"

namespace VORN {

Rectangle2D::Rectangle2D(bool bQuad, IdType id, ObjectMemoryManager* objectMemoryManager, SceneManager* manager,
                         VaoManager* vaoManager)
    : MovableObject(id, objectMemoryManager, manager, 0), mQuad(bQuad), mVaoManager(vaoManager)
{
    if (!mVaoManager) {
        RenderSystem* rs = Root::getSingletonPtr() ? Root::getSingleton().getRenderSystem() : nullptr;
        mVaoManager = rs ? rs->getVaoManager() : nullptr;
        if (!mVaoManager)
            VORN_EXCEPT(Exception::ERR_INVALID_STATE, "A screen rectangle needs a started render system",
                        "Rectangle2D::Rectangle2D");
    }
    mVertices = mVaoManager->createVertexBuffer(
        {VertexElement2(VET_FLOAT3, VES_POSITION), VertexElement2(VET_FLOAT2, VES_TEXTURE_COORDINATES)},
        mQuad ? 4 : 3, BT_DEFAULT, nullptr, false);
    mVao = mVaoManager->createVertexArrayObject({mVertices}, nullptr, mQuad ? OT_TRIANGLE_STRIP : OT_TRIANGLE_LIST);
    mVaoPerLod[VpNormal].push_back(mVao);
    mVaoPerLod[VpShadow].push_back(mVao);
    mRenderables.push_back(this);
    // Always on screen: culling must never drop it.
    setLocalAabb(Aabb(Vector3::ZERO, Vector3(1e30f, 1e30f, 1e30f)));
    writeGeometry();
}

Rectangle2D::~Rectangle2D()
{
    mVaoManager->destroyVertexArrayObject(mVao);
    mVaoManager->destroyVertexBuffer(mVertices);
}

const std::string& Rectangle2D::getMovableType() const
{
    static const std::string type = "Rectangle2D";
    return type;
}

void Rectangle2D::setCorners(float left, float top, float width, float height)
{
    mCorners[0] = left;
    mCorners[1] = top;
    mCorners[2] = width;
    mCorners[3] = height;
    writeGeometry();
}

void Rectangle2D::writeGeometry()
{
    if (mQuad) {
        const float l = mCorners[0], t = mCorners[1], r = mCorners[0] + mCorners[2], b = mCorners[1] - mCorners[3];
        const float data[20] = {l, t, 0, 0, 0, l, b, 0, 0, 1, r, t, 0, 1, 0, r, b, 0, 1, 1};
        mVertices->upload(data, 0, 4);
    } else {
        // One triangle over the whole screen; the texture coordinates are 0..1 across it.
        const float data[15] = {-1, 1, 0, 0, 0, -1, -3, 0, 0, 2, 3, 1, 0, 2, 0};
        mVertices->upload(data, 0, 3);
    }
}

void Rectangle2D::getWorldTransforms(Matrix4* xform) const
{
    *xform = Matrix4::IDENTITY;
}

}  // namespace VORN
