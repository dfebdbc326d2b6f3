// The common base of every object of the building model that lives in the scene: identities,
// display, state and option bits, layer and colours, name and number, owner and children,
// scene node and renderables, collision mesh, recognised-component link and check marks.
// BaseObject.cpp holds construction, destruction and ownership; BaseObjectRecord.cpp the record;
// BaseObjectState.cpp the state operations; BaseObjectRender.cpp the render state;
// ObjectRefresh.cpp the object lists and the refresh pass; BaseObjectLinks.cpp the owner walks.
#pragma once

#include <any>
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "geometry/DiryRenderDataListener.h"
#include "render/LoadableIDObject.h"
#include "render/MeshArrays.h"
#include "render/MultiThreadSceneNodePack.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/LightweightMutex.h"

namespace VORN {
class Plane;
}

namespace zel {

class CollisionData3;
class DynamicRenderable;
class SearchResult;
class StrReferenceGraph;
class TabPhaseResoult;
struct GeoMeshData;

using Colour3 = std::array<float, 3>;

// Answer of the hooks of requests that climb the owner chain.
// The four dirty bytes of a model object (collision data, extended collision data, render data,
// spare). Worker threads that regenerate a member and the frame's refresh pass both write and
// read them, so each byte is atomic; whole copies and comparisons go byte by byte.
class DirtyBytes {
public:
    DirtyBytes() { assign({1, 1, 1, 1}); }
    DirtyBytes(const DirtyBytes& other) { assign(other.values()); }
    DirtyBytes& operator=(const DirtyBytes& other)
    {
        assign(other.values());
        return *this;
    }
    DirtyBytes& operator=(const std::array<uint8_t, 4>& values)
    {
        assign(values);
        return *this;
    }
    std::atomic<uint8_t>& operator[](size_t i) { return bytes[i]; }
    const std::atomic<uint8_t>& operator[](size_t i) const { return bytes[i]; }
    std::array<uint8_t, 4> values() const
    {
        return {bytes[0].load(), bytes[1].load(), bytes[2].load(), bytes[3].load()};
    }
    bool operator==(const std::array<uint8_t, 4>& values) const { return this->values() == values; }
    auto begin() { return bytes.begin(); }
    auto end() { return bytes.end(); }
    auto begin() const { return bytes.begin(); }
    auto end() const { return bytes.end(); }
    static constexpr size_t size() { return 4; }

private:
    void assign(const std::array<uint8_t, 4>& values)
    {
        for (size_t i = 0; i < 4; ++i)
            bytes[i].store(values[i]);
    }
    std::array<std::atomic<uint8_t>, 4> bytes;
};

struct HookAnswer {
    bool handled = false;
    uint8_t result = 1;
};

class BaseObject : public LoadableIDObject,
                   public DiryRenderDataListener,
                   public std::enable_shared_from_this<BaseObject>,
                   public MultiThreadSceneNodePack {
public:
    // State bits.
    static constexpr uint32_t kMarked = 0x1, kListsChildren = 0x2, kGhosted = 0x4, kRemoved = 0x10,
                              kHighlighted = 0x100, kFlag400 = 0x400, kLocked = 0x10000;
    static constexpr uint32_t kStateClearedOnLoad = 0x70C;
    // Display bits.
    static constexpr uint32_t kVisible = 0x1, kShowLines = 0x2, kShowFaces = 0x4, kShowSeeThroughFaces = 0x8,
                              kShowHighlightLines = 0x10, kSeeThroughFaces = 0x20, kColourOverride = 0x40,
                              kDrawable = 0x100;

    BaseObject();
    ~BaseObject() override;
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;

    // Puts a shared-owned object into reach of the refresh pass (done by makeObject). Objects
    // made on worker threads are left out until the application thread queues them.
    void publish();

    // ---- Ownership ---------------------------------------------------------------------------
    // Moves the child here from its former owner; a child that is already here is left alone;
    // an empty pointer is ignored. Raises std::bad_weak_ptr when this object is not shared-owned.
    void addChild(const std::shared_ptr<BaseObject>& child);
    // addChild for a child whose query flags the caller sets next (updateQueryFlags(false) right
    // after, which the caller must make): a child just made, with no owner, parts, node or
    // renderables, is placed without the query flag and visibility updates addChild gives it,
    // since for such a child they leave nothing that call does not set again. Any other child
    // gets addChild.
    void addChildQueryFlagsNext(const std::shared_ptr<BaseObject>& child);
    // Takes the child out (it is marked removed either way).
    void removeChild(BaseObject* child, bool tellLink);
    std::vector<std::shared_ptr<BaseObject>> getChildren() const;
    // Calls visit with each direct child (removed ones too) under the child lock, without copying
    // the list. visit must not add or remove children of this object.
    template <class F>
    void forEachChild(F&& visit) const
    {
        std::lock_guard<VORN::LightweightMutex> lock(childLock);
        for (const auto& c : children)
            visit(c);
    }
    bool hasChild(const BaseObject* child) const;
    std::shared_ptr<BaseObject> addNewChildOfType(uint32_t typeFlag);
    // The live direct children of class T (type flag equal to T::kTypeFlag, of class T, removed bit clear), in
    // child order; nothing for a node that is itself removed or whose owner chain is. Counted and
    // filled under the child lock, so a child added or removed by another thread meanwhile cannot
    // make the count and the list disagree. The pointers do not own: callers rely on removed
    // objects staying alive while an undo record holds them.
    template <class T>
    std::vector<T*> childrenOfType() const
    {
        std::vector<T*> out;
        if (isRemoved())
            return out;
        std::lock_guard<VORN::LightweightMutex> lock(childLock);
        size_t count = 0;
        for (const auto& c : children)
            if (collectedAs<T>(c.get()))
                ++count;
        out.reserve(count);
        for (const auto& c : children)
            if (T* typed = collectedAs<T>(c.get()))
                out.push_back(typed);
        return out;
    }
    // A child the typed collectors return, as a T: a collected child of T's type flag that is of
    // class T. The class is checked, not inferred from the flag: an object of another class that
    // carries T's flag (a proxy, a test's stand-in member) cast to T would have its memory read
    // as T's fields, past its own end.
    template <class T>
    static T* collectedAs(BaseObject* child)
    {
        if (!isCollectedChild(child, T::kTypeFlag))
            return nullptr;
        // Almost every child is exactly of the class asked for: comparing the class first spares
        // the search of a dynamic_cast.
        if (typeid(*child) == typeid(T))
            return static_cast<T*>(child);
        return dynamic_cast<T*>(child);
    }
    // The same pointers in an independent list whose capacity equals its size.
    template <class T>
    std::vector<T*> childrenListOf() const
    {
        std::vector<T*> collected = childrenOfType<T>();
        return std::vector<T*>(collected.begin(), collected.end());
    }
    // A child the typed collectors return: its own removed bit clear (the owner chain is tested
    // once for the node) and its type flag equal to the flag asked for.
    static bool isCollectedChild(const BaseObject* child, uint32_t typeFlag)
    {
        return child && !(child->stateFlags & kRemoved) && child->getTypeFlag() == typeFlag;
    }
    // Visible, shown, not removed objects with a usable line mesh.
    static std::vector<std::shared_ptr<BaseObject>> collectPickableObjects();

    // ---- Virtual interface -------------------------------------------------------------------
    void markRenderDataDirty() override;
    virtual void setVisible(bool value);
    virtual void copyFrom(BaseObject& source);
    virtual bool mirror(const VORN::Plane& plane);
    virtual bool mirrorGeometry() { return false; }
    virtual void reservedSlot() {}
    virtual void regenerate() {}
    virtual void setDetailFlag(uint8_t value) { layerColours = value; }
    virtual void setLayerIndex(int value);
    virtual void setOptionBits5(bool value);
    virtual void setPosition(const VORN::Vector3& position, bool moveLink, bool notify);
    virtual void setOrientation(const VORN::Quaternion& orientation, bool notify);
    virtual std::vector<float> getLiftingCapacities() { return {}; }
    virtual float getWeight() { return 0.0f; }
    virtual float getVolume() { return 0.0f; }
    virtual void refreshIfDirty() { needsRefresh = 0; }
    virtual std::string getName() const { return name; }
    virtual void setMarkedAndRefresh(bool value);
    virtual bool hasChildren() const;
    virtual void setHighlighted(bool value);
    virtual void setGhosted(bool value, bool recursive);
    virtual void setRemoved(bool value, bool tellLink, bool record);
    virtual const uint32_t& getTypeFlag() const = 0;
    virtual int getKindParameter() const { return 0; }
    virtual void updateCollisionData() = 0;
    virtual void updateCollisionDataEx() = 0;
    virtual void updateRenderData() {}
    virtual void updateRenderDataNow() {}
    virtual void attachToScene();
    virtual void updateAll();
    virtual std::weak_ptr<BaseObject> getOwner() const { return owner; }
    virtual bool onControlPointMoved(BaseObject* /*origin*/, BaseObject* /*child*/, const VORN::Vector3& /*old*/)
    {
        return false;
    }
    virtual bool onControlPointRotated(BaseObject* /*origin*/, BaseObject* /*child*/,
                                       const VORN::Quaternion& /*old*/)
    {
        return false;
    }
    virtual bool onControlPointDeleted(BaseObject* /*origin*/, BaseObject* /*child*/, bool /*restored*/)
    {
        return false;
    }
    virtual HookAnswer applyControlPointEdit(BaseObject* /*a*/, BaseObject* /*b*/, BaseObject* /*child*/)
    {
        return {};
    }
    virtual HookAnswer queryControlPoint(BaseObject* /*object*/, BaseObject* /*child*/) { return {}; }
    virtual void updateQueryFlags(bool recurse);
    virtual uint32_t updateVisibilityMask(uint32_t viewMask, bool recurse);
    virtual uint32_t getOverlayVisibilityFlags() const;
    virtual uint32_t getMainVisibilityFlags() const;
    virtual void updateLevelOfDetail(uint32_t viewMask, float detail, bool recurse);
    virtual uint8_t isCollisionDataDirty() const { return dirtyFlags[0]; }
    virtual uint8_t isRenderDataDirty() const { return dirtyFlags[2]; }
    virtual void setVisibilityFlags(uint32_t flags);
    virtual void save(ArchiveWriter& writer) const;
    virtual bool load(Loader& loader, int32_t version);
    virtual void setCollisionMesh(const VORN::Aabb& bounds, SharedVector3Array positions, SharedIndexArray indices,
                                  SharedVector3Array colours);
    virtual void setCollisionMeshEx(const VORN::Aabb& bounds, SharedVector3Array positions,
                                    SharedVector3Array normals, SharedIndexArray positionIndices,
                                    SharedIndexArray normalIndices);
    virtual void updateVisibility();
    virtual uint32_t updateMaterials();
    virtual void updateColours();
    // The scene is about to be destroyed with everything in it: the object forgets its node and
    // renderables without touching them, so that whoever still holds it past a project
    // replacement drops or shows it later without reaching the old scene. Kinds with scene
    // objects of their own forget those too.
    virtual void forgetSceneObjects();

    // ---- Record --------------------------------------------------------------------------------
    // The class name written into the record tag: the most derived class without namespace.
    virtual std::string className() const;
    void copyByRecord(BaseObject& source);
    // Id kept across runs; assigned on first request.
    int64_t getUniqueId();

    // ---- State operations ----------------------------------------------------------------------
    void hideRecursive();
    void setDrawable(bool value);
    void setShowHighlightLines(bool value);
    void setSeeThroughFacesRecursive(bool value);
    void clearColourOverrideRecursive();
    bool isShownInHierarchy() const;
    bool isDisplayed() const { return (displayFlags & (kVisible | kDrawable)) == (kVisible | kDrawable); }
    bool isOptionBit1() const { return optionMask & 0x1; }
    bool isPickEnabled() const;
    // The pick and snap flags the collision record carries, from the option and state flags.
    int32_t collisionPickFlags() const;
    void setRebarFlag10Recursive(bool value);
    void setRebarFlag10OfChildren(bool value);
    void setCustomColour(const Colour3& colour);
    void setSecondCustomColour(const Colour3& colour);
    void setColourFlags(uint32_t flags);
    void addColourFlags(uint32_t bits, bool propagate);
    // addColourFlags(bits, false), setSecondCustomColour(second), setCustomColour(custom), with
    // this object's colours brought up to date once at the end instead of after each.
    void addColourFlagsAndCustomColours(uint32_t bits, const Colour3& second, const Colour3& custom);
    // setColourFlags(flags) then setCustomColour(colour), with this object's colours brought up to
    // date once at the end instead of after each.
    void setColourFlagsAndCustomColour(uint32_t flags, const Colour3& colour);
    void removeColourFlags(uint32_t bits, bool propagate);
    void setMarkedRecursive(bool value, bool recursive);
    bool isMarked() const { return stateFlags & kMarked; }
    bool isGhosted() const { return stateFlags & kGhosted; }
    bool isHighlightedInHierarchy() const;
    bool isFlag400InHierarchy() const;
    void setRemovedAndTellLink(bool value) { setRemoved(value, true, false); }
    bool isRemoved() const;
    void setFlag10000Recursive(bool value, bool recursive);
    void setLockedIfComponent(bool value, bool recursive);
    bool isLockedInHierarchy() const;
    std::shared_ptr<BaseObject> getSelectionTarget();
    void setPositionPlain(const VORN::Vector3& position) { setPosition(position, false, false); }
    void setOrientationAndNotify(const VORN::Quaternion& orientation) { setOrientation(orientation, true); }
    void rotateAbout(const VORN::Vector3& centre, const VORN::Quaternion& rotation, bool moveLink, bool notify);
    VORN::Vector3 getWorldXAxis() const;
    VORN::Vector3 getWorldZAxis() const;
    VORN::Aabb getWorldBounds(bool shownOnly, uint32_t typeMask) const;
    BaseObject* findFloorLayer();
    void mergeReferenceGraph(const std::shared_ptr<StrReferenceGraph>& graph);
    // The transform of a node-less chain composed up to the top owner (or the node's derived one).
    void worldTransform(VORN::Vector3& position, VORN::Quaternion& orientation, VORN::Vector3& scale) const;
    // Without a scene node: the local matrices composed up to the top owner, the matrix whose
    // decomposition worldTransform returns. False (m untouched) for an object with a node.
    bool composedWorldMatrix(VORN::Matrix4& m) const;
    using MultiThreadSceneNodePack::getPosition;
    using MultiThreadSceneNodePack::getOrientation;

    // ---- Render state helpers ------------------------------------------------------------------
    void applyColourClassRenderQueue();
    uint32_t computeQueryFlags() const;
    const BaseObject* findQueryRoot() const;
    void setAlwaysShownQueryBit(bool on, bool recurse);
    void updateMaterialsRecursive();

    // ---- Refresh queue and collision data --------------------------------------------------------
    void setMeshPending(bool value);
    static void accumulateWorldBounds(const BaseObject& object, VORN::Aabb& bounds, bool shownOnly,
                                      uint32_t typeMask);
    std::shared_ptr<CollisionData3> getCollisionObject();

    // ---- Owner notifications and links -----------------------------------------------------------
    void notifyPositionChanged(BaseObject* origin, const VORN::Vector3& old);
    void notifyTransformChanged(BaseObject* origin, const VORN::Quaternion& old);
    void notifyRemovedChanged(BaseObject* origin, bool restored);
    uint8_t applyControlPointEditUpwards(BaseObject* a, BaseObject* b);
    uint8_t queryControlPointUpwards(BaseObject* object);
    // Whether the owners of the object let it be operated on: the nearest owner that answers
    // decides; true without owners or answers.
    static bool ownerAllowsOperation(BaseObject& object) { return object.queryControlPointUpwards(&object) != 0; }
    void linkReference(const std::shared_ptr<SearchResult>& result);
    SearchResult* getSearchResult() const;
    void setProperty(const std::string& key, const std::any& value);

    // Process-wide switch of the simplified drawing of bars and shapes.
    static void setUseLowShaderForRebar(bool value);
    static bool useLowShaderForRebar();

    // ---- Fields (in the order of the record tables) ------------------------------------------------
    int32_t layerIndex = 1;
    int32_t displayMode = 0;
    int32_t lineStyle = 0;
    uint32_t displayFlags = 0x14F;
    uint32_t colourFlags = 0;
    uint32_t stateFlags = 0x3;
    uint32_t queryMask = 0x40000000;
    uint32_t baseQueryMask = 0x48000000;
    uint8_t collisionEnabled = 1;
    Colour3 customColour{1.0f, 1.0f, 1.0f};
    Colour3 secondCustomColour{1.0f, 1.0f, 1.0f};
    std::vector<std::shared_ptr<BaseObject>> children;
    std::weak_ptr<BaseObject> owner;
    DirtyBytes dirtyFlags;
    uint32_t optionMask = 0xFFFFFFFF;
    uint8_t layerColours = 1;
    uint8_t fromDrawing = 0;
    uint8_t spareFlag = 0;
    std::shared_ptr<TabPhaseResoult> drawingResult;
    std::shared_ptr<StrReferenceGraph> referenceGraph;
    int32_t orientationMarkAnchor = 5;
    int32_t orientationMarkAngle = 90;
    VORN::Aabb localBounds = VORN::Aabb::BOX_ZERO;
    DynamicRenderable* lineRenderable = nullptr;
    DynamicRenderable* highlightLineRenderable = nullptr;
    DynamicRenderable* faceRenderable = nullptr;
    DynamicRenderable* seeThroughFaceRenderable = nullptr;
    std::shared_ptr<CollisionData3> collisionRecord;
    std::shared_ptr<GeoMeshData> collisionMesh;
    std::weak_ptr<SearchResult> searchResult;
    uint32_t storedSearchResultId = 0;
    std::string mouldName;
    std::map<std::string, std::any> properties;
    int64_t number = -1;
    uint8_t crossFloorNumbering = 0;
    std::string name;
    uint8_t verbatimName = 0;
    uint8_t labelDirty = 1;
    uint8_t autoNumbered = 0;
    uint8_t labelRebuilding = 0;
    uint8_t needsRefresh = 1;
    uint32_t auxWord = 0;
    uint32_t auxCode = 0;
    std::map<int32_t, std::vector<VORN::Aabb>> checkMarks;
    // Link groups: point lists by key in the object's own frame (1: outlines of touching slab
    // panels, 128: recognised elements meeting the outline). Edited under childLock.
    std::map<int32_t, std::vector<VORN::Vector3>> linkGroups;
    // Appends points given in floor coordinates to the group, brought into this object's frame
    // through the owners up to the floor (type 0x10).
    void addLinkPoints(int32_t key, const std::vector<VORN::Vector3>& floorPoints);
    void removeLinkGroup(int32_t key);
    int64_t auxNumber = -1;
    int32_t auxCount = 0;
    std::vector<BaseObject*> groupedObjects;
    mutable VORN::LightweightMutex childLock;
    VORN::LightweightMutex spareLock;
    uint8_t meshPending = 1;
    uint8_t refreshMark = 0;

protected:
    // The two line renderables, or the two face renderables, on first use (needs a node).
    void createLineRenderables();
    void createFaceRenderables();

private:
    friend struct ObjectLists;
    // The ghosted flag with its colours and materials, over the subtree when recursive.
    void applyGhosted(bool value, bool recursive);
    // Query flags of this object and its subtree, given the highest query root above it.
    void updateQueryFlagsBelow(const BaseObject* rootAbove);
    // Reachable by the refresh pass: set once, on the application thread, without the lists'
    // lock (making objects must not meet on it); read by the pass under that lock.
    std::atomic<bool> published_{false};
    // Guarded by the object lists' locks: the positions in the refresh queue, the new-objects
    // list and the all-objects list (-1: absent), which make removal constant-time.
    int64_t listIndex_[3] = {-1, -1, -1};
    // The shard of the new-objects and all-objects lists this object sits in (fixed when it is
    // made, by the making thread), and whether it is in the refresh queue or the mesh-pending
    // set: a dying object looks at these to take the shared lists' lock only when it must.
    uint8_t listShard_ = 0;
    std::atomic<bool> inRefreshQueue_{false};
    std::atomic<bool> inPendingSet_{false};
};

// The children of owner with that type flag that are not removed, in child order.
std::vector<std::shared_ptr<BaseObject>> liveChildrenOfType(const BaseObject& owner, uint32_t typeFlag);

// Makes an object shared-owned and, on the application thread, published to the refresh pass.
template <class T, class... Args>
std::shared_ptr<T> makeObject(Args&&... args)
{
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    object->publish();
    return object;
}

// A new 64-bit object id: the calendar seconds in the high word, a process-wide running counter
// shifted left by 8 (kept to 32 bits) in the low word; what getUniqueId gives an object without one.
int64_t newUniqueId();
inline int64_t makeObjectId() { return newUniqueId(); }

}  // namespace zel
