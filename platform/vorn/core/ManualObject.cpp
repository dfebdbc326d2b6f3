/*
 * Builds geometry on the CPU one section at a time, with mCurrent as the cursor the vertex and
 * index calls write through. begin() opens a new section and beginUpdate() reopens a finished one;
 * attributes then go to the last vertex added, and end() closes it. A new section joins mSections
 * and mRenderables only in end(), so until then mCurrent alone holds it. The object owns its
 * sections and deletes them through clear(), which the destructor also runs.
 */
#include "vorn/core/ManualObject.h"

#include <algorithm>

#include "vorn/core/Exception.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/SceneNode.h"

namespace VORN {

const std::string ManualObjectFactory::FACTORY_TYPE_NAME = "ManualObject";

MovableObject* ManualObjectFactory::createInstanceImpl(IdType id, ObjectMemoryManager* objectMemoryManager,
                                                       SceneManager* manager, const NameValuePairList* /*params*/)
{
    return new ManualObject(id, objectMemoryManager, manager);
}

ManualObject::ManualObjectSection::ManualObjectSection(ManualObject* parent, const std::string& datablockName,
                                                       OperationType opType)
    : mParent(parent), mDatablockName(datablockName), mOperationType(opType)
{
}

// The node is looked up on each call, so a section follows its parent's current node. A detached
// object yields the identity, which leaves its vertices in world space as given.
void ManualObject::ManualObjectSection::getWorldTransforms(Matrix4* xform) const
{
    SceneNode* node = mParent->getParentSceneNode();
    *xform = node ? node->_getFullTransform() : Matrix4::IDENTITY;
}

ManualObject::ManualObject(IdType id, ObjectMemoryManager* objectMemoryManager, SceneManager* manager)
    : MovableObject(id, objectMemoryManager, manager, 0)
{
}

ManualObject::~ManualObject()
{
    clear();
}

const std::string& ManualObject::getMovableType() const
{
    return ManualObjectFactory::FACTORY_TYPE_NAME;
}

void ManualObject::clear()
{
    // A section being updated is still listed in mSections, so deleting it here as well would free
    // it twice in the loop below.
    if (mCurrent && !mCurrentUpdating)
        delete mCurrent;
    mCurrent = nullptr;
    mCurrentUpdating = false;
    for (ManualObjectSection* section : mSections)
        delete section;
    mSections.clear();
    // These are the same pointers as in mSections, already deleted above, so they must go too.
    mRenderables.clear();
}

void ManualObject::begin(const std::string& datablockName, OperationType opType)
{
    if (mCurrent)
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "You cannot call begin() again until after you call end()",
                    "ManualObject::begin");
    mCurrent = new ManualObjectSection(this, datablockName, opType);
    mCurrentUpdating = false;
    mCurrent->mVertices.reserve(mEstimatedVertices);
    mCurrent->mIndices.reserve(mEstimatedIndices);
}

void ManualObject::beginUpdate(size_t sectionIndex)
{
    if (mCurrent)
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "You cannot call beginUpdate() again until after you call end()",
                    "ManualObject::beginUpdate");
    if (sectionIndex >= mSections.size())
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "Index out of bounds", "ManualObject::beginUpdate");
    // The section object is reused, so pointers handed out earlier by end() or getSection() stay
    // valid.
    mCurrent = mSections[sectionIndex];
    mCurrentUpdating = true;
    mCurrent->mVertices.clear();
    mCurrent->mIndices.clear();
    // The attribute record restarts with the data; otherwise the section would go on reporting
    // attributes the new vertices may not have.
    mCurrent->mTexCoordDims = 0;
    mCurrent->mHasColours = false;
    mCurrent->mHasNormals = false;
}

ManualObject::ManualObjectSection* ManualObject::requireCurrent(const char* source)
{
    if (!mCurrent)
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "You must call begin() before this method", source);
    return mCurrent;
}

void ManualObject::position(const Vector3& pos)
{
    ManualObjectSection* s = requireCurrent("ManualObject::position");
    // Each vertex starts from the defaults (zero normal, white, zero texture coordinate); nothing
    // carries over from the previous one.
    Vertex v;
    v.position = pos;
    s->mVertices.push_back(v);
}

void ManualObject::normal(const Vector3& n)
{
    ManualObjectSection* s = requireCurrent("ManualObject::normal");
    if (s->mVertices.empty())
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "Vertex position must come first", "ManualObject::normal");
    s->mVertices.back().normal = n;
    s->mHasNormals = true;
}

void ManualObject::colour(const ColourValue& c)
{
    ManualObjectSection* s = requireCurrent("ManualObject::colour");
    if (s->mVertices.empty())
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "Vertex position must come first", "ManualObject::colour");
    s->mVertices.back().colour = c;
    s->mHasColours = true;
}

void ManualObject::setTextureCoord(const Vector3& uvw, unsigned dims)
{
    ManualObjectSection* s = requireCurrent("ManualObject::textureCoord");
    if (s->mVertices.empty())
        VORN_EXCEPT(Exception::ERR_INVALIDPARAMS, "Vertex position must come first", "ManualObject::textureCoord");
    s->mVertices.back().textureCoord = uvw;
    // The section keeps the widest count used: one vertex with (u, v) and a later one with only u
    // leave it at 2.
    s->mTexCoordDims = std::max(s->mTexCoordDims, dims);
}

void ManualObject::textureCoord(Real u)
{
    setTextureCoord(Vector3(u, 0, 0), 1);
}

void ManualObject::textureCoord(Real u, Real v)
{
    setTextureCoord(Vector3(u, v, 0), 2);
}

void ManualObject::textureCoord(Real u, Real v, Real w)
{
    setTextureCoord(Vector3(u, v, w), 3);
}

// Indices refer to the section's own vertices, counted from 0, and are stored as given without a
// range check.
void ManualObject::index(uint32_t idx)
{
    requireCurrent("ManualObject::index")->mIndices.push_back(idx);
}

void ManualObject::line(uint32_t i1, uint32_t i2)
{
    index(i1);
    index(i2);
}

void ManualObject::triangle(uint32_t i1, uint32_t i2, uint32_t i3)
{
    index(i1);
    index(i2);
    index(i3);
}

void ManualObject::quad(uint32_t i1, uint32_t i2, uint32_t i3, uint32_t i4)
{
    // The corners must run in order around the outline so that both halves wind the same way:
    // quad(0, 1, 2, 3) appends 0, 1, 2, 2, 3, 0.
    triangle(i1, i2, i3);
    triangle(i3, i4, i1);
}

ManualObject::ManualObjectSection* ManualObject::end()
{
    if (!mCurrent)
        return nullptr;
    ManualObjectSection* section = mCurrent;
    const bool updating = mCurrentUpdating;
    // The cursor is reset before any of the returns below, so begin() works again whatever the
    // outcome.
    mCurrent = nullptr;
    mCurrentUpdating = false;
    // An updated section is already in both lists; adding it again would make clear() delete it
    // twice.
    if (updating)
        return section;
    if (section->mVertices.empty()) {
        delete section;
        return nullptr;
    }
    mSections.push_back(section);
    mRenderables.push_back(section);
    return section;
}

}  // namespace VORN
