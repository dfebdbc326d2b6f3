// The drawing-layout manager: numbering settings, the table text height, the contents layout and
// the layout sets of the five member kinds of the open project. Saved as one block of the project
// file and written to and merged from "*.Layout" files. One instance lives for the program; it
// is changed on the application thread only (editors, undo, project load), and export workers
// read copies taken by exportCopy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "layout/LayoutSet_Base.h"
#include "layout/SheetElementLists.h"
#include "vorn/core/Singleton.h"

namespace zel {

class ArchiveWriter;
class Loader;
class UndoBase;
class LayoutSet_Contents;
class LayoutSet_SubPlate;
class LayoutSet_Beam;
class LayoutSet_Column;
class LayoutSet_WallOutFrame;
class LayoutSet_SubStair;

// Text height of sheet tables (2.5 mm) that a table text factor of 1 stands for.
inline constexpr float kDefaultTableTextHeight = 0.0025f;

// Everything the manager's block carries, in declared order; a read fills a copy of it first and
// the manager takes it over only when the whole block was read.
struct LayoutManagerState {
    int32_t firstDrawingNumber = 1;
    int32_t spareNumber = 1;
    int32_t firstCatalogueNumber = 1;
    std::string numberPrefix = "B-10-";
    int32_t contentsRowCount = 21;
    float tableTextHeight = kDefaultTableTextHeight;
    std::vector<int32_t> floorFirstNumbers;
    std::vector<int32_t> floorFirstCatalogueNumbers;
    std::vector<std::string> floorPrefixes;
    std::vector<int32_t> floorRowCounts;
    bool numberPerFloor = false;
    std::shared_ptr<LayoutSet_Contents> contents;
    std::vector<std::shared_ptr<LayoutSet_SubPlate>> slabPanelSets;
    std::vector<std::shared_ptr<LayoutSet_Beam>> beamSets;
    std::vector<std::shared_ptr<LayoutSet_Column>> columnSets;
    std::vector<std::shared_ptr<LayoutSet_WallOutFrame>> wallSets;
    std::vector<std::shared_ptr<LayoutSet_SubStair>> stairSets;
    int32_t defaultPaper = 1;  // 0 "default_A3", 1 "default_A2", 2 "default_A1"; not stored
};

// What an export reads: deep copies of the layouts and of the five switch arrays, with the
// numbering settings and the table text height, taken on the application thread. Workers read
// only these (inner boxes through the height of layouts, never through the manager).
struct LayoutExportCopy {
    LayoutManagerState layouts;
    SheetSwitchSet switches;

    // The inner box of a draw area of one of the copied sets.
    LayoutRect drawAreaInnerRect(const LayoutSet_Base& set, const DrawAreaSet& area) const
    {
        return set.drawAreaInnerRect(area, layouts.tableTextHeight);
    }
    bool exceedsFirstArea(const LayoutSet_Base& set, float sizeX, float sizeY) const
    {
        return set.exceedsFirstArea(sizeX, sizeY, layouts.tableTextHeight);
    }

    // Drawing number and contents serial of sheet k of row r (see LayoutManager).
    std::string drawingNumber(size_t row, int32_t k) const;
    int32_t catalogueSerial(size_t row, int32_t k) const;
};

class LayoutManager : public LayoutManagerState, public VORN::Singleton<LayoutManager> {
public:
    // The size of the sheet that sets read from a block are constructed on before their record
    // brings the real one.
    static constexpr LayoutRect kReadSheet{0.0f, 0.42f, 0.594f, 0.0f};

    LayoutManager();
    ~LayoutManager();

    // --- sets -------------------------------------------------------------------------------
    // The set of that name (letter case ignored) when the kind already holds one, else a new
    // set of the kind with its default sheet; empty for a kind outside 0-4.
    std::shared_ptr<LayoutSet_Base> createSet(const std::string& name, const LayoutRect& sheet, int kind, float scale);
    // "Layout" + P/B/C/W/S + the smallest free number from 1.
    std::shared_ptr<LayoutSet_Base> createUniqueSet(const LayoutRect& sheet, int kind, float scale);
    std::shared_ptr<LayoutSet_Base> findSet(const std::string& name, int kind) const;
    // Bad indices and kinds do nothing.
    void removeSet(int index, int kind);
    std::vector<std::shared_ptr<LayoutSet_Base>> slabPanelSetList() const;
    std::vector<std::shared_ptr<LayoutSet_Base>> beamSetList() const;
    std::vector<std::shared_ptr<LayoutSet_Base>> columnSetList() const;
    std::vector<std::shared_ptr<LayoutSet_Base>> wallSetList() const;
    std::vector<std::shared_ptr<LayoutSet_Base>> stairSetList() const;
    // The list of a kind 0-4 (empty for others).
    std::vector<std::shared_ptr<LayoutSet_Base>> setList(int kind) const;

    // --- numbering --------------------------------------------------------------------------
    // Stores the height and gives every slab-panel set the factor height / 0.0025.
    void setTableTextHeight(float height);
    // Grows the four per-row lists to n rows (1, 1, "B-10-", 21); never shrinks.
    void ensureRows(int32_t n);
    // Prefix and number of sheet k of row r: the row's values when numbering per floor and the
    // row exists, else the single values.
    std::string drawingNumber(size_t row, int32_t k) const;
    int32_t catalogueSerial(size_t row, int32_t k) const;
    // The number offset (first drawing number) of a floor layer's row; 1 outside the list.
    int32_t numberOffsetOfLayer(int32_t layer) const;
    // A copy of the prefix of a floor layer's row; empty outside the list. The one prefix of
    // numbering that is not per floor is the field numberPrefix.
    std::string numberPrefixOfLayer(int32_t layer) const;

    // Drops the contents layout and every set; the first drawing number goes back to 1.
    void reset();

    // --- block and files --------------------------------------------------------------------
    // The block: version 516, numbering, contents, sets, text height.
    void save(ArchiveWriter& writer) const;
    // Reads a block. takeContents keeps the block's contents layout, takeSets its sets (names
    // already held are reported on the console and skipped); doReset clears the manager first.
    // The manager and the switches change only when the whole block was read: on a short or
    // damaged block it raises LoaderError and nothing has changed.
    void load(Loader& loader, bool takeContents, bool takeSets, bool doReset);
    // The project file's entry to save and load (all of the block is taken, after a reset).
    void saveProject(ArchiveWriter& writer) const { save(writer); }
    void loadProject(Loader& loader, bool takeContents, bool takeSets, bool clearFirst)
    {
        load(loader, takeContents, takeSets, clearFirst);
    }
    // Writes a layout file (int 0, then the block) through a temporary file beside the target;
    // false, with a console error, when any step fails (an existing file is kept).
    bool saveFile(const std::string& path) const;
    // Reads a layout file into the manager (no reset). False when the file is missing or
    // unreadable, and, with a console error, when its data is bad; nothing changes then.
    bool loadFile(const std::string& path, bool takeContents, bool takeSets);

    // --- undo and exports -------------------------------------------------------------------
    // Codes 0 contents, 2 slab-panel sets, 3 first drawing number, 4 beam, 5 column, 6 wall,
    // 7 stair sets; other codes record nothing. Grouping as for layout sets.
    void recordListUndo(UndoBase*& group, int code);
    // Deep copies for an export; call on the application thread.
    LayoutExportCopy exportCopy() const;
};

}  // namespace zel
