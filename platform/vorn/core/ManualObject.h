// A movable built vertex by vertex on the CPU (begin, position/colour/textureCoord, quad, end),
// in sections that each have their own primitive and material. The data stays in memory for
// the backend to draw and for tests to read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vorn/core/ColourValue.h"
#include "vorn/core/MovableObject.h"
#include "vorn/core/MovableObjectFactory.h"
#include "vorn/core/RenderSystemTypes.h"
#include "vorn/core/Renderable.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace VORN {

class ManualObject : public MovableObject {
public:
    struct Vertex {
        Vector3 position = Vector3::ZERO;
        Vector3 normal = Vector3::ZERO;
        ColourValue colour = ColourValue::White;
        Vector3 textureCoord = Vector3::ZERO;
    };

    class ManualObjectSection : public Renderable {
    public:
        ManualObjectSection(ManualObject* parent, const std::string& datablockName, OperationType opType);

        OperationType getOperationType() const { return mOperationType; }
        const std::string& getDatablockName() const { return mDatablockName; }
        const std::vector<Vertex>& getVertices() const { return mVertices; }
        const std::vector<uint32_t>& getIndices() const { return mIndices; }
        // Texture coordinate dimensions used (0 when none was given).
        unsigned getTextureCoordDimensions() const { return mTexCoordDims; }
        bool hasColours() const { return mHasColours; }
        bool hasNormals() const { return mHasNormals; }
        ManualObject* getParent() const { return mParent; }

        void getWorldTransforms(Matrix4* xform) const override;

    private:
        friend class ManualObject;
        ManualObject* mParent;
        std::string mDatablockName;
        OperationType mOperationType;
        std::vector<Vertex> mVertices;
        std::vector<uint32_t> mIndices;
        unsigned mTexCoordDims = 0;
        bool mHasColours = false;
        bool mHasNormals = false;
    };

    ManualObject(IdType id, ObjectMemoryManager* objectMemoryManager, SceneManager* manager);
    ~ManualObject() override;

    const std::string& getMovableType() const override;

    // Removes every section.
    void clear();
    // Hints only.
    void estimateVertexCount(size_t count) { mEstimatedVertices = count; }
    void estimateIndexCount(size_t count) { mEstimatedIndices = count; }

    // Starts a new section. A section already being built raises the engine exception.
    void begin(const std::string& datablockName, OperationType opType = OT_TRIANGLE_LIST);
    // Rebuilds an existing section in place (same primitive and material); an index out of
    // range raises the engine exception.
    void beginUpdate(size_t sectionIndex);

    // Each position starts a new vertex; the other attributes apply to the current one.
    void position(const Vector3& pos);
    void position(Real x, Real y, Real z) { position(Vector3(x, y, z)); }
    void normal(const Vector3& n);
    void normal(Real x, Real y, Real z) { normal(Vector3(x, y, z)); }
    void colour(const ColourValue& c);
    void colour(Real r, Real g, Real b, Real a = 1) { colour(ColourValue(r, g, b, a)); }
    void textureCoord(Real u);
    void textureCoord(Real u, Real v);
    void textureCoord(Real u, Real v, Real w);
    void textureCoord(const Vector2& uv) { textureCoord(uv.x, uv.y); }
    void textureCoord(const Vector3& uvw) { textureCoord(uvw.x, uvw.y, uvw.z); }
    void index(uint32_t idx);
    void line(uint32_t i1, uint32_t i2);
    void triangle(uint32_t i1, uint32_t i2, uint32_t i3);
    // Two triangles (i1, i2, i3) and (i3, i4, i1).
    void quad(uint32_t i1, uint32_t i2, uint32_t i3, uint32_t i4);
    // Ends the section being built and returns it (null when none is being built). A section
    // without vertices is dropped, except when it was being updated.
    ManualObjectSection* end();

    size_t getNumSections() const { return mSections.size(); }
    ManualObjectSection* getSection(size_t index) const { return mSections.at(index); }

private:
    ManualObjectSection* requireCurrent(const char* source);
    void setTextureCoord(const Vector3& uvw, unsigned dims);

    std::vector<ManualObjectSection*> mSections;
    ManualObjectSection* mCurrent = nullptr;
    bool mCurrentUpdating = false;
    size_t mEstimatedVertices = 0;
    size_t mEstimatedIndices = 0;
};

class ManualObjectFactory : public MovableObjectFactory {
public:
    static const std::string FACTORY_TYPE_NAME;

    const std::string& getType() const override { return FACTORY_TYPE_NAME; }
    void destroyInstance(MovableObject* object) override { delete object; }

protected:
    MovableObject* createInstanceImpl(IdType id, ObjectMemoryManager* objectMemoryManager, SceneManager* manager,
                                      const NameValuePairList* params) override;
};

}  // namespace VORN
