// Many overlay labels drawn through three movables on one scene node: glyphs, frames and
// backgrounds, cursor and selection rectangles. The batch owns its text elements, lays them out
// when they change, builds the meshes and a pick mesh with one rectangle per text line, and maps
// a picked rectangle back to its element.
//
// Elements may be added or removed from any thread; the list and the dirty flags change only
// under the batch's mutex, and every pass works on a copy of the list.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/LoadableIDObject.h"
#include "render/MultiThreadSceneNodePack.h"
#include "render/overlay/OverlayEvents.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/ColourValue.h"
#include "vorn/core/LightweightMutex.h"
#include "vorn/core/Ray.h"

namespace VORN {
class SceneNode;
}

namespace zel {

class ArchiveWriter;
class CollisionData3;
class DynamicRenderable;
class Loader;
class TextElement;
struct GeoMeshData;

class TextBatch : public EventMaintainer,
                  public std::enable_shared_from_this<TextBatch>,
                  public MultiThreadSceneNodePack,
                  public LoadableIDObject {
    struct Token {};

public:
    // One element's part of the pick mesh, from its first pick index on.
    struct PickEntry {
        int32_t first = 0;  // first pick index of the element
        std::weak_ptr<TextElement> element;
    };

    static std::shared_ptr<TextBatch> create();
    explicit TextBatch(Token);
    ~TextBatch() override;
    TextBatch(const TextBatch&) = delete;
    TextBatch& operator=(const TextBatch&) = delete;

    // Every living batch forgets its node and movables without touching them (the scene is
    // about to be destroyed with them); a batch shown again takes new ones from the scene then
    // current and rebuilds its mesh.
    static void forgetSceneObjectsOfAll();

    // ---- elements ----------------------------------------------------------------------------
    // A new world-space element without scene objects of its own, linked to this batch.
    std::shared_ptr<TextElement> addText();
    // Links and appends the given elements; the vector is emptied.
    void adoptElements(std::vector<std::shared_ptr<TextElement>>& adopted);
    void clear();
    // A copy of the element list taken under the mutex.
    std::vector<std::shared_ptr<TextElement>> snapshot() const;
    size_t elementCount() const;
    // Sets both dirty flags under the mutex (elements call it when they change).
    void markDirty();

    void setMirrorX(bool value);
    void setMirrorY(bool value);
    // Shows or hides the three movables.
    void setVisible(bool value);
    // The movables take the visibility mask 1 << (layer - 1).
    void setLayerIndex(int32_t value);

    // ---- scene -------------------------------------------------------------------------------
    // Hangs the batch's node under the given node and registers the batch with the GUI manager.
    // False for a null node, when the batch has no node, or when it hangs there already.
    bool attachToNode(VORN::SceneNode* parent);
    // The node (from the scene's node pool) and the three movables, once.
    void createRenderables();

    // ---- per-frame passes (application thread) -------------------------------------------------
    // Lays out the visible elements when the list changed; stops as soon as it changes again.
    void rebuildDirty();
    void buildGlyphMesh();
    void buildFrames();
    void buildCursorRects();
    // Centres every label and drops labels with equal text at the same place (0.005 tolerance).
    void removeDuplicates();

    // ---- picking -----------------------------------------------------------------------------
    VORN::Ray toLocalRay(const VORN::Ray& ray) const;
    std::shared_ptr<CollisionData3> getCollisionData();
    // The living elements whose pick rectangles hold the given index positions, each once,
    // ordered by address.
    std::vector<std::shared_ptr<TextElement>> elementsForPickIndices(const std::vector<int32_t>& indices) const;
    const std::vector<PickEntry>& pickEntries() const { return pickTable; }
    const std::shared_ptr<GeoMeshData>& pickGeometry() const { return geometry; }

    // ---- record ------------------------------------------------------------------------------
    // Raises LoaderError when short.
    void load(Loader& loader, int32_t fileVersion);
    void save(ArchiveWriter& writer) const;

    // Glyph colour of a hovered or marked batch: dark colours are inverted first, then tinted.
    static VORN::ColourValue hoverTint(const VORN::ColourValue& c);

    DynamicRenderable* textRenderable() const { return textMovable; }
    DynamicRenderable* frameRenderable() const { return frameMovable; }
    DynamicRenderable* cursorRenderable() const { return cursorMovable; }

    bool mirrorX = false;
    bool mirrorY = false;
    bool pickable = true;
    bool collisionEnabled = true;
    bool hovered = false;
    bool marked = false;
    int32_t layerIndex = 14;
    bool visible = true;
    std::atomic<bool> layoutDirty{true};
    std::atomic<bool> meshDirty{true};
    mutable VORN::LightweightMutex mutex;  // elements and the dirty flags

private:
    void link(const std::shared_ptr<TextElement>& element);
    uint32_t visibilityFlags() const;

    DynamicRenderable* textMovable = nullptr;
    DynamicRenderable* frameMovable = nullptr;
    DynamicRenderable* cursorMovable = nullptr;
    std::shared_ptr<CollisionData3> collisionData;
    std::shared_ptr<GeoMeshData> geometry;
    std::vector<PickEntry> pickTable;
    std::vector<std::shared_ptr<TextElement>> elements;
};

// Keys for sorting positions whose coordinates count as equal within a tolerance: each value is
// replaced by the number of its band. Bands are formed over the sorted values, each starting at
// its smallest value and holding the values up to that plus the tolerance, so comparing band
// numbers is a strict weak order (comparing the values with the tolerance is not: a ~ b and
// b ~ c do not give a ~ c).
std::vector<int32_t> toleranceBands(const std::vector<float>& values, float tolerance);

}  // namespace zel
