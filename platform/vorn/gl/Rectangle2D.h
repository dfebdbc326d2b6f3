// A screen-space rectangle (or, without the quad flag, one triangle that covers the whole
// screen): positions already in clip space, texture coordinates with (0, 0) at the top-left.
// Drawn with identity world, view and projection, for full-screen passes such as composites.
// On a texture target (stored top row first) the material system flips y as it does for
// projections.
#pragma once

#include "vorn/core/MovableObject.h"
#include "vorn/core/Renderable.h"

namespace VORN {

class IndexBufferPacked;
class VaoManager;
class VertexArrayObject;
class VertexBufferPacked;

class Rectangle2D : public MovableObject, public Renderable {
public:
    // vaoManager gives the buffers (null: the root's render system's); the geometry is made at
    // once. The scene manager may be null.
    Rectangle2D(bool bQuad, IdType id, ObjectMemoryManager* objectMemoryManager, SceneManager* manager,
                VaoManager* vaoManager = nullptr);
    ~Rectangle2D() override;

    const std::string& getMovableType() const override;
    // The quad's corners in clip space (left, top, width, height, y up); ignored for the
    // full-screen triangle.
    void setCorners(float left, float top, float width, float height);
    bool isQuad() const { return mQuad; }

    void getWorldTransforms(Matrix4* xform) const override;
    bool getUseIdentityWorldMatrix() const override { return true; }
    bool getUseIdentityProjection() const override { return true; }

private:
    void writeGeometry();

    bool mQuad;
    VaoManager* mVaoManager;
    VertexBufferPacked* mVertices = nullptr;
    VertexArrayObject* mVao = nullptr;
    float mCorners[4] = {-1.0f, 1.0f, 2.0f, 2.0f};
};

}  // namespace VORN
