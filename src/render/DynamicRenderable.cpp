/*
 * Turns arrays of lines, triangles, points or bars into the drawable geometry of one movable. Each
 * geometry setter checks its input, makes sure the sub-renderable exists, lets it write the
 * buffers, and only then records the kind, the arrays and the bounds; a refusal at either point
 * clears what was there. The datablock is remembered by name, so it can be applied again whenever
 * a new sub-renderable is made. A process-wide switch selects the first forms of several steps,
 * and dying renderables leave their list and name storage to a per-thread store that the
 * constructor draws from.
 */
#include "render/DynamicRenderable.h"

#include <atomic>
#include <limits>
#include <new>
#include <utility>

#include "render/HlmsDR.h"
#include "render/RecycledBlocks.h"
#include "render/RenderManager.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

namespace zel {

// Both the factory's getType and the movable's getMovableType return this one string, so the two
// agree.
const std::string DynamicRenderableFactory::FACTORY_TYPE_NAME = "DynamicRenderable";

// The new expression uses the class's own operator new and so takes a recycled block.
// destroyInstance deletes through the base pointer, and the virtual destructor leads to the
// matching operator delete. The parameter list is ignored.
VORN::MovableObject* DynamicRenderableFactory::createInstanceImpl(VORN::IdType id, VORN::ObjectMemoryManager* memory,
                                                                  VORN::SceneManager* manager,
                                                                  const VORN::NameValuePairList* /*params*/)
{
    return new DynamicRenderable(id, memory, manager);
}

namespace {

// The renderable list and datablock-name room of renderables that died, kept by that thread
// (empty, with their room) for the renderables made next, which would otherwise allocate both
// again: a pass makes four renderables for each new object.
struct KeptParts {
    VORN::MovableObject::RenderableArray renderables;
    std::string datablock;
};
// Upper limit of kept parts per thread. Once it is reached, a dying renderable frees its list and
// name in the ordinary way.
constexpr size_t kKeptParts = 4096;
// Set when the thread's store is destroyed. A plain bool has no destructor, so it can still be
// read by renderables that die later during thread exit.
thread_local bool tPartsGone = false;
struct KeptPartsOfThread {
    std::vector<KeptParts> parts;
    ~KeptPartsOfThread() { tPartsGone = true; }
};
// The store is created on a thread's first call. Check keepingParts before calling: after the
// store's destructor has run, the reference would lead to a dead vector.
std::vector<KeptParts>& keptParts()
{
    thread_local KeptPartsOfThread kept;
    return kept.parts;
}

bool keepingParts() { return renderRecyclingEnabled() && !tPartsGone; }

}  // namespace

DynamicRenderable::DynamicRenderable(VORN::IdType id, VORN::ObjectMemoryManager* memory, VORN::SceneManager* manager)
    : VORN::MovableObject(id, memory, manager, 0)
{
    // The radius setLocalAabb derives from the null box (the length of its negative infinite
    // half size) is infinite.
    if (renderFirstFormsEnabled())
        setLocalAabb(VORN::Aabb::BOX_NULL);
    else
        setLocalBounds(VORN::Aabb::BOX_NULL, std::numeric_limits<VORN::Real>::infinity());
    if (keepingParts()) {
        std::vector<KeptParts>& kept = keptParts();
        if (!kept.empty()) {
            // The swap hands over the kept room without allocating, and pop_back then destroys
            // only what was left in exchange.
            mRenderables.swap(kept.back().renderables);
            // Moved, not swapped as first made: the name here is empty, and so is the one left.
            if (renderFirstFormsEnabled())
                datablock_.swap(kept.back().datablock);
            else
                datablock_ = std::move(kept.back().datablock);
            kept.pop_back();
        }
    }
}

DynamicRenderable::~DynamicRenderable()
{
    // The list holds a plain pointer to the sub-renderable, so it is emptied before that object's
    // life ends. This also leaves it empty for the renderable that takes it over.
    _getRenderables().clear();
    destroySub();
    // A short name usually sits inside the string object itself, where the capacity equals that of
    // an empty string. Parts are kept only if the list or the name has room beyond that.
    if (keepingParts() && (mRenderables.capacity() > 0 || datablock_.capacity() > std::string().capacity())) {
        std::vector<KeptParts>& kept = keptParts();
        if (kept.size() < kKeptParts) {
            datablock_.clear();
            // Growing the store can throw, and an exception must not leave a destructor. If it
            // does throw, the parts are simply freed with the members.
            try {
                kept.emplace_back();
                kept.back().renderables.swap(mRenderables);
                if (renderFirstFormsEnabled())
                    kept.back().datablock.swap(datablock_);
                else
                    kept.back().datablock = std::move(datablock_);
            } catch (...) {
            }
        }
    }
}

// The object was built in subStorage_, so its destructor is called directly and no memory is
// freed. Callers empty the renderable list first, because it still points here.
void DynamicRenderable::destroySub()
{
    if (!sub_)
        return;
    SubDynamicRenderable* sub = sub_;
    sub_ = nullptr;
    sub->~SubDynamicRenderable();
}

const std::string& DynamicRenderable::getMovableType() const { return DynamicRenderableFactory::FACTORY_TYPE_NAME; }

namespace {
// The flag publishes no other data, so relaxed access is enough for it.
std::atomic<bool> firstFormsOn{false};
}  // namespace

bool renderFirstFormsEnabled() { return firstFormsOn.load(std::memory_order_relaxed); }

void setRenderFirstFormsEnabled(bool enabled) { firstFormsOn.store(enabled, std::memory_order_relaxed); }

// Does nothing when a sub-renderable exists, so setting geometry repeatedly keeps the same one
// with its bindings and datablock. After clearGeometry the next setter builds a new one here.
void DynamicRenderable::ensureSubRenderable()
{
    if (sub_)
        return;
    // The global placement form is named explicitly, with a void pointer, so that the object is
    // built in the movable's own storage whatever operator new its class may declare.
    sub_ = ::new (static_cast<void*>(subStorage_)) SubDynamicRenderable(this);
    _getRenderables().push_back(sub_);
    if (renderFirstFormsEnabled()) {
        bindSubValuesFirstForm();
    } else {
        // A new sub-renderable has no bindings: the three values go in without a search.
        VORN::UserObjectBindings& b = sub_->getUserObjectBindings();
        // Addresses are bound, not values: a later setColour is visible through the binding
        // without binding again. The sub-renderable lives inside this movable, so the addresses
        // stay valid for as long as it does.
        b.bindNew("SC", &scValue);
        b.bindNew("EC", &ecValue);
        b.bindNew("LS", &lsValue);
    }
    // A name given before any geometry arrived had no sub-renderable to go to; it is applied now.
    applyDatablock();
}

void DynamicRenderable::bindSubValuesFirstForm()
{
    VORN::UserObjectBindings& b = sub_->getUserObjectBindings();
    b.clear();
    b.setUserAny("SC", VORN::Any(&scValue));
    b.setUserAny("EC", VORN::Any(&ecValue));
    b.setUserAny("LS", VORN::Any(&lsValue));
}

void DynamicRenderable::setDatablock(const std::string& name)
{
    // The display refreshes give most renderables the name they have: compared, not copied.
    if (renderFirstFormsEnabled() || datablock_ != name)
        datablock_ = name;
    // Applied even when the name is unchanged, because the lookup may have failed the last time,
    // for instance while there was no render manager.
    applyDatablock();
}

// Without a sub-renderable, a name, a manager or a known datablock this changes nothing, and the
// remembered name stays for the next try. An empty name does not remove a datablock already set.
void DynamicRenderable::applyDatablock()
{
    if (!sub_ || datablock_.empty())
        return;
    RenderManager* manager = RenderManager::getSingletonPtr();
    HlmsDR* dr = manager ? manager->hlmsDR : nullptr;
    if (HlmsDRDatablock* d = dr ? dr->getDRDatablock(datablock_) : nullptr)
        if (sub_->getDatablock() != d)
            sub_->setDatablock(d);
}

size_t DynamicRenderable::vertexCount() const
{
    const auto b = buffers();
    return b ? b->vertexCount : 0;
}

void DynamicRenderable::setBounds(const VORN::Aabb& bounds)
{
    // A box that is not finite, such as the null box from clearGeometry, gets radius 0 instead of
    // the infinite radius that would be derived from it.
    const float radius = bounds.isFinite() ? bounds.getRadiusOrigin() : 0.0f;
    // The first form let setLocalAabb derive a radius from the box, then replaced it.
    if (renderFirstFormsEnabled()) {
        setLocalAabb(bounds);
        setLocalRadius(radius);
    } else {
        setLocalBounds(bounds, radius);
    }
    reportBoundsAgain();
}

void DynamicRenderable::reportBoundsAgain()
{
    // setLocalAabb has listed the renderable for the scene's world-box update already, and the
    // scene ignores a renderable it lists: the first form reported it once more.
    if (renderFirstFormsEnabled() && getParentSceneNode() && _getManager())
        _getManager()->notifyStaticAabbDirty(this);
}

// Returns false so that a setter can end with it in one statement. The former geometry goes too:
// after a refused update the renderable shows nothing rather than its old shape.
bool DynamicRenderable::fail()
{
    clearGeometry();
    return false;
}

bool DynamicRenderable::setLines(SharedVector3Array positions, SharedIndexArray indices, const VORN::Aabb& bounds,
                                 SharedVector3Array colours, const CodeArray* codes)
{
    if (!positions || positions->empty() || !indices || indices->empty())
        return fail();
    ensureSubRenderable();
    // The arrays are read here through references and moved into the members only afterwards, so
    // this order must be kept.
    if (!sub_->writeLines(*positions, *indices, codes))
        return fail();
    kind_ = GeometryKind::Lines;
    // The arrays are shared with the caller, not copied, so a later change to their contents shows
    // through positions() and indices().
    positions_ = std::move(positions);
    indices_ = std::move(indices);
    colours_ = std::move(colours);
    setBounds(bounds);
    return true;
}

bool DynamicRenderable::setLinesLowShader(SharedVector3Array positions, SharedIndexArray indices,
                                          const VORN::Aabb& bounds, SharedVector3Array colours,
                                          const CodeArray* codes)
{
    if (!positions || positions->empty() || !indices || indices->empty())
        return fail();
    ensureSubRenderable();
    if (!sub_->writeSplitLines(*positions, *indices, codes))
        return fail();
    kind_ = GeometryKind::LinesLowShader;
    // What is kept is the caller's line list, not the halves built from it. positions() and
    // indices() therefore describe whole lines, while vertexCount() counts the built vertices.
    positions_ = std::move(positions);
    indices_ = std::move(indices);
    colours_ = std::move(colours);
    setBounds(bounds);
    return true;
}

bool DynamicRenderable::setTriangles(SharedVector3Array positions, SharedVector3Array normals,
                                     SharedIndexArray positionIndices, SharedIndexArray normalIndices,
                                     const VORN::Aabb& bounds)
{
    // The two index lists run side by side, one pair per triangle corner: 6 position indices need
    // 6 normal indices, and 5 are refused.
    if (!positions || !normals || !positionIndices || positionIndices->empty() || !normalIndices ||
        normalIndices->size() != positionIndices->size())
        return fail();
    ensureSubRenderable();
    if (!sub_->writeTriangles(*positions, *normals, *positionIndices, *normalIndices))
        return fail();
    kind_ = GeometryKind::Triangles;
    positions_ = std::move(positions);
    indices_ = std::move(positionIndices);
    // Drops colours left from earlier lines or points. The normals are not kept either; they exist
    // only in the built vertices.
    colours_.reset();
    setBounds(bounds);
    return true;
}

bool DynamicRenderable::setPoints(SharedVector3Array positions, SharedVector3Array colours,
                                  std::shared_ptr<VORN::FastArray<uint32_t>> codes, const VORN::Aabb& bounds,
                                  bool lowShader)
{
    if (!positions || positions->empty())
        return fail();
    // Missing colours draw white; missing codes the neutral code.
    Vector3Array colourList(positions->size(), VORN::Vector3(1.0f, 1.0f, 1.0f));
    // Only the common length is copied: with 5 points and 3 colours, points 3 and 4 stay white,
    // and surplus colours are ignored. The codes below follow the same rule.
    if (colours)
        for (size_t i = 0; i < std::min(colours->size(), colourList.size()); ++i)
            colourList[i] = (*colours)[i];
    CodeArray codeList(positions->size(), kNeutralVertexCode);
    if (codes)
        for (size_t i = 0; i < std::min(codes->size(), codeList.size()); ++i)
            codeList[i] = static_cast<int32_t>((*codes)[i]);
    ensureSubRenderable();
    const bool ok = lowShader ? sub_->writeMarkers(*positions, colourList, codeList)
                              : sub_->writePoints(*positions, colourList, &codeList);
    if (!ok)
        return fail();
    kind_ = lowShader ? GeometryKind::PointsLowShader : GeometryKind::Points;
    positions_ = std::move(positions);
    // The caller's own list is kept, not the filled-up one, so colours() may be null or shorter
    // than positions().
    colours_ = std::move(colours);
    indices_.reset();
    setBounds(bounds);
    return true;
}

// The arrays come as plain references and are only read for building. Empty runs are not refused
// here, and extraVertices may be null.
bool DynamicRenderable::setBarLines(const Vector3Array& positions, const std::vector<BarFrame>& frames,
                                    const std::vector<BarRun>& runs, const IndexArray& indices,
                                    const IndexArray* extraVertices, const VORN::Aabb& bounds)
{
    if (positions.empty() || frames.empty() || indices.empty())
        return fail();
    ensureSubRenderable();
    if (!sub_->writeBarLines(positions, frames, runs, indices, extraVertices))
        return fail();
    kind_ = GeometryKind::BarLines;
    // Nothing shared was handed over, so these go back to null. Code that reads positions() must
    // expect null even though hasGeometry() is true.
    positions_.reset();
    indices_.reset();
    colours_.reset();
    setBounds(bounds);
    return true;
}

bool DynamicRenderable::setBarTubes(const Vector3Array& positions, const std::vector<BarFrame>& frames,
                                    const std::vector<BarRun>& runs, const IndexArray& segmentIndices,
                                    const IndexArray& joints, uint32_t tubeWord, const VORN::Aabb& bounds,
                                    uint8_t solid)
{
    // Positions, frames and segments are required; empty runs or joints are passed on to the
    // writer.
    if (positions.empty() || frames.empty() || segmentIndices.empty())
        return fail();
    ensureSubRenderable();
    if (!sub_->writeBarTubes(positions, frames, runs, segmentIndices, joints, tubeWord, solid != 0))
        return fail();
    kind_ = GeometryKind::BarTubes;
    positions_.reset();
    indices_.reset();
    colours_.reset();
    setBounds(bounds);
    return true;
}

// The datablock name and the shader values survive, so a sub-renderable made later starts with the
// same look.
void DynamicRenderable::clearGeometry()
{
    // Emptied first, since the list points to the object that destroySub ends.
    _getRenderables().clear();
    destroySub();
    kind_ = GeometryKind::None;
    positions_.reset();
    indices_.reset();
    colours_.reset();
    setBounds(VORN::Aabb::BOX_NULL);
    setLocalRadius(0.0f);
}

void DynamicRenderable::copyGeometryFrom(const DynamicRenderable& other)
{
    if (!other.sub_ || !other.hasGeometry()) {
        clearGeometry();
        return;
    }
    ensureSubRenderable();
    // No vertex is copied: both renderables now hold the same buffers.
    sub_->shareBuffers(other.sub_->buffers());
    // Taken directly from the other sub-renderable, so it works without a lookup by name. If the
    // other has none, the one set here stays. The values behind SC, EC and LS are not copied.
    if (other.sub_->getDatablock())
        sub_->setDatablock(other.sub_->getDatablock());
    kind_ = other.kind_;
    positions_ = other.positions_;
    indices_ = other.indices_;
    colours_ = other.colours_;
    if (renderFirstFormsEnabled() || datablock_ != other.datablock_)
        datablock_ = other.datablock_;
    if (renderFirstFormsEnabled()) {
        setLocalAabb(other.getLocalAabb());
        setLocalRadius(other.getLocalRadius());
    } else {
        // The radius is copied along with the box, so the copy gets exactly the other's bounds and
        // nothing is derived again.
        setLocalBounds(other.getLocalAabb(), other.getLocalRadius());
    }
    reportBoundsAgain();
}

}  // namespace zel
