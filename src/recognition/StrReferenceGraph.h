// A reference drawing: an imported CAD drawing kept with the project as a tracing base. This
// version keeps the drawing's settings, layer names and range rectangles; the line work and
// text groups of the layers are not held yet.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "recognition/DrawingSplitItem.h"
#include "render/LoadableIDObject.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/Vector3.h"

namespace zel {

class ArchiveWriter;
class BaseObject;
class EntityBoxIndex;
class Loader;
class TextBatch;
class UndoBase;

class StrReferenceGraph : public LoadableIDObject {
public:
    static constexpr int kLayerCategoryCount = 25;
    static constexpr int kTextCategoryCount = 6;
    static constexpr int kRangeKindCount = 7;

    // A rectangle in the drawing plane: minimum and maximum corner.
    struct Range {
        float min[3] = {0.0f, 0.0f, 0.0f};
        float max[3] = {0.0f, 0.0f, 0.0f};
    };

    StrReferenceGraph() = default;

    // Writes the drawing's ids, the tag "[ReferenceGraph]" and its block.
    void save(ArchiveWriter& writer) const;
    // Reads a block written by any version from the oldest on. A block whose tag differs is
    // left unread and the drawing unchanged. Raises LoaderError when short or damaged, and for
    // blocks whose layers hold entities or text groups, which cannot be read here.
    void load(Loader& loader, int32_t version);

    std::set<std::string> entityLayers;  // byte order, as the drawing keeps them
    std::set<std::string> textLayers;
    std::string sourcePath;
    bool shown = true;
    float fadeFactor = 0.0f;
    bool onlyPlateOutline = false;
    std::array<std::vector<Range>, kRangeKindCount> ranges;
    // Model objects made from the drawing's entities, by layer category; the object holding
    // the drawing keeps them as children.
    std::map<int32_t, std::vector<std::shared_ptr<BaseObject>>> objectLists;

    // Takes the other drawing's layers, ranges and object lists in.
    void merge(const StrReferenceGraph& other);

    // ---- Items by layer and by category (second import of a drawing) ----------------------------
    // The entity category map is `objectLists`; entities are model objects, texts text groups.
    // Copies of a drawing share its items.
    std::map<std::string, std::vector<std::shared_ptr<BaseObject>>> entityLayerMap;
    std::map<std::string, std::vector<std::shared_ptr<TextBatch>>> textLayerMap;
    std::array<std::vector<std::shared_ptr<TextBatch>>, kTextCategoryCount> textCategories;
    std::string name;
    // Colour of each entity category and the colour it is shown with (faded by fadeFactor).
    using Colour = std::array<float, 3>;
    std::array<Colour, kLayerCategoryCount> categoryColours = defaultCategoryColours();
    std::array<Colour, kLayerCategoryCount> displayColours = defaultCategoryColours();
    static std::array<Colour, kLayerCategoryCount> defaultCategoryColours();
    static std::array<Colour, kTextCategoryCount> textCategoryColours();

    // The entity list of a category (created empty on first use).
    std::vector<std::shared_ptr<BaseObject>>& entityCategory(int32_t category) { return objectLists[category]; }
    // The name of the first layer, in name order, that holds the item (by identity): entity
    // layers first, then text layers; empty when no layer holds it.
    static std::string layerNameOf(const StrReferenceGraph& drawing, const BaseObject* item);
    static std::string layerNameOf(const StrReferenceGraph& drawing, const TextBatch* item);
    // Drops every item, layer, category list and range; entities leave their owners (or are
    // marked removed), text groups are hidden and leave the overlay.
    void clear();
    // Empties every category list and range kind, keeping the keys.
    void resetCategories();
    // Uncategorised content grey (0.3) and pickable; each category colour c shown as
    // c + (g - c) x fade, g its luma 0.299 r + 0.587 g + 0.114 b, not pickable. An entity in two
    // categories ends with the colour of the higher one.
    void refreshDisplay();
    // Shows or hides every entity and text group of the drawing.
    void setVisible(bool value);
    void setPickable(bool value);
    // Shows everything, then hides what sits in a category.
    void hideCategorised();
    // The box of every entity's vertices and every text anchor; BOX_NULL when empty.
    VORN::Aabb boundingBox() const;
    // Appends the other drawing's layers, categories and ranges (sharing its objects).
    void append(const StrReferenceGraph& other);
    void setHighlighted(bool value);

    // ---- Splitting an imported drawing -----------------------------------------------------------
    // Cuts entities of more than 5000 edges and text groups of more than 100 texts into pieces,
    // first along the gaps between the occupied bands of the sheet, then by halving; categories
    // take the pieces in the place of the item; duplicate texts of a group are dropped. The boxes
    // of the lines measured for the bands serve the cuts too, and each halving fills its halves
    // in one pass that sums what their own halvings need; measureLinesAgain measures the lines
    // again for the cuts and sums every node's items again, letting the lists grow as their items
    // come, as the first form did (the same pieces).
    void splitImported(bool measureLinesAgain = false);
    // The same with the lines of outlines measured as they were made: an outline with an item for
    // each of its lines takes them (moved out of the list) in place of measuring its lines, which
    // must be as they were measured. Ignored with measureLinesAgain.
    void splitImported(bool measureLinesAgain, drawingsplit::MeasuredLines* measured);
    // The cut grid and the pieces of every item split so far.
    struct SplitGrid;
    // The entity's pieces (the entity itself when it stays whole), recorded in the grid.
    static std::vector<std::shared_ptr<BaseObject>> splitEntity(SplitGrid& grid, const std::shared_ptr<BaseObject>& entity);
    // The group's pieces (the group itself when it stays whole, none when it is empty).
    static std::vector<std::shared_ptr<TextBatch>> splitTextGroup(SplitGrid& grid, const std::shared_ptr<TextBatch>& group);

    // ---- Category and range assignment (one undoable edit each, in the caller's group) -----------
    // Every entity of the CAD layers of the selected entities joins category c (before its present
    // content); cable boxes (5) and water stops (6) get the library entry chosen in the custom
    // built-in manager. Prints "已添加  " with the layer names and the category's name.
    void assignLayersToCategory(const std::vector<std::shared_ptr<BaseObject>>& selection, int c, UndoBase*& group);
    void assignTextLayersToCategory(const std::vector<std::shared_ptr<TextBatch>>& selection, int t, UndoBase*& group);
    void assignRange(const Range& r, int k, UndoBase*& group);
    void clearRange(int k, UndoBase*& group);
    void clearCategory(int c, UndoBase*& group);
    void clearSlabNameTexts(UndoBase*& group);
    // The layers popup: the list becomes the content, the removed entities lose their link; an
    // undo entry of its own.
    void replaceCategory(int c, std::vector<std::shared_ptr<BaseObject>>& list,
                         const std::vector<std::shared_ptr<BaseObject>>& content,
                         const std::vector<std::shared_ptr<BaseObject>>& removed);
    void replaceTextCategory(std::vector<std::shared_ptr<TextBatch>>& list,
                             const std::vector<std::shared_ptr<TextBatch>>& content,
                             const std::vector<std::shared_ptr<TextBatch>>& removed);
    // The console name of a layer category ("" for 16 and 24).
    static const char* categoryName(int category);
    // The entry of the settings library kind (2 cable boxes, 3 water stops) chosen in the custom
    // built-in manager; installed by the window layer (the first entry without it).
    static inline int32_t (*chosenBuiltInEntry)(int kind) = nullptr;

    // ---- Extraction and copies ---------------------------------------------------------------------
    // The source's entity lines inside the open range (m, M) moved to the base point b: a line
    // wholly inside as it is, otherwise each edge with both ends inside as an open line; each
    // source entity with something inside gives one new entity in the layer of the same name and
    // in the categories of its source. With display the copies get their display state at once
    // (render data, not pickable, display layer 20) and the drawing refreshes; without, the
    // caller applies applyCopyDisplay on the application thread. With the boxes of the (unchanged)
    // source, entities wholly inside or outside the range skip the vertex test; the copies are
    // the same. Returns the new entities.
    std::vector<std::shared_ptr<BaseObject>> mergeEntities(const StrReferenceGraph& source, const VORN::Vector3& b,
                                                           const VORN::Vector3& m, const VORN::Vector3& M,
                                                           bool display = true, const EntityBoxIndex* boxes = nullptr);
    // The texts whose anchor lies inside the open range, in a new group per source group.
    std::vector<std::shared_ptr<TextBatch>> mergeTexts(const StrReferenceGraph& source, const VORN::Vector3& b,
                                                       const VORN::Vector3& m, const VORN::Vector3& M,
                                                       bool display = true);
    // The display state of freshly copied entities and text groups.
    static void applyCopyDisplay(const std::vector<std::shared_ptr<BaseObject>>& entities,
                                 const std::vector<std::shared_ptr<TextBatch>>& groups);
    std::vector<std::shared_ptr<BaseObject>> copyEntitiesFrom(const StrReferenceGraph& source);
    std::vector<std::shared_ptr<TextBatch>> copyTextsFrom(const StrReferenceGraph& source);
    // Every line and text a second time, moved right by the drawing's width.
    void duplicateSideBySide();

    // ---- The display kept in step (neither saved nor copied) --------------------------------------
    // Forgets what the last display pass left on the entities: the next refresh and hiding pass
    // over every entity again.
    void forgetDisplay();
    // The same for every drawing (their entities' display changed elsewhere).
    static void forgetDisplays();
    // Whether the entities show exactly what refreshDisplay would give them now: no display pass
    // of any drawing (copies share entities) and no change of the lists, layers, fade or colours
    // since this drawing's last pass.
    bool displayInStep() const;

    // What the last display pass of this drawing left on its entities, so that an assignment
    // recolours and hides only the entities whose category it changed. A copy starts empty.
    struct DisplayRecord {
        DisplayRecord() = default;
        DisplayRecord(const DisplayRecord&) {}
        DisplayRecord& operator=(const DisplayRecord&)
        {
            *this = DisplayRecord{};
            return *this;
        }
        DisplayRecord(DisplayRecord&&) = default;
        DisplayRecord& operator=(DisplayRecord&&) = default;

        uint64_t epoch = 0;  // the display epoch after the pass; 0: nothing recorded
        float fade = 0.0f;
        std::array<Colour, kLayerCategoryCount> colours{};
        // Buffer, size, first and last item of every layer and category list at the pass.
        std::vector<std::array<const void*, 4>> lists;
        // The category each categorised entity is shown with (the highest holding it).
        std::unordered_map<const BaseObject*, int32_t> shown;
        // The categorised entities are hidden and everything else shown (hideCategorised), but
        // for those categorised since, which wait in toHide.
        bool hidden = false;
        std::vector<std::shared_ptr<BaseObject>> toHide;
        // The first layer (in name order) of every entity and its place there, for the layers
        // as `layerPrint` describes them.
        std::vector<std::array<const void*, 4>> layerPrint;
        struct LayerPlace {
            const BaseObject* item;
            const std::pair<const std::string, std::vector<std::shared_ptr<BaseObject>>>* layer;
            size_t index;
            bool shape;  // a Shape3D (the kind an assignment takes)
        };
        std::vector<LayerPlace> firstLayer;  // by item address
    };
    DisplayRecord displayRecord;

private:
    // The names of the first layers holding the selected entities.
    std::set<std::string> layersOfEntities(const std::vector<std::shared_ptr<BaseObject>>& selection);
    // Shows the entities that joined category c with it, given a display in step before.
    void refreshJoined(std::span<const std::shared_ptr<BaseObject>> joined, int c);
    std::vector<std::array<const void*, 4>> listPrint() const;
    std::vector<std::array<const void*, 4>> layerPrint() const;
    void recordDisplay(bool hidden);

public:
    // The block's entities and text groups by the ids they were written with (reading only).
    struct IdMaps;

private:
    void loadCurrentLayout(Loader& loader, int32_t version, const IdMaps& ids);
    void loadOldLayout(Loader& loader, int32_t version, const IdMaps& ids);
};

}  // namespace zel
