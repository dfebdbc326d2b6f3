// The sheet layout of one member kind: sheet frame, drawing scale, title-block texts, the kind's
// fixed list of draw areas and a few options. The five kinds derive from LayoutSet_Base; the
// layout manager owns every set through shared pointers. Lengths are model metres at the set's
// scale, rectangles have top > bottom (y up).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/TRect.h"

namespace zel {

class ArchiveWriter;
class Loader;
class UndoBase;

using LayoutRect = VORN::TRect<float>;

// Width and height of a y-up rectangle (the engine's own height() is for y-down screens).
inline float layoutRectWidth(const LayoutRect& r) { return r.right - r.left; }
inline float layoutRectHeight(const LayoutRect& r) { return r.top - r.bottom; }

// A text of the title block or one added by the user.
struct TextAreaSet {
    std::string text;
    LayoutRect rect;
    float height = 0.0f;

    bool operator==(const TextAreaSet&) const = default;
};

// One view or table place on the sheet. The margins (left, top, right, bottom) count table text
// heights and are not stored in files; an odd orientation turns the view a quarter turn.
struct DrawAreaSet {
    LayoutRect rect;
    LayoutRect margins;
    int32_t orientation = 0;

    bool operator==(const DrawAreaSet&) const = default;
};

class LayoutSet_Base : public std::enable_shared_from_this<LayoutSet_Base> {
public:
    virtual ~LayoutSet_Base();

    // 0 slab panel, 1 beam, 2 column, 3 wall, 4 stair flight.
    virtual int getKind() const = 0;
    // The base record; kinds read their switches after it. Raises LoaderError ("Loader error")
    // when short or damaged, or when the scale is not a finite number above 0; the set is then
    // partly filled and must be dropped.
    virtual void load(Loader& loader, int32_t version);
    virtual void save(ArchiveWriter& writer) const;
    // Rescales the whole set about the origin. 0 is taken as 1; a value that is not finite is
    // refused (nothing changes).
    virtual void setScale(float scale);
    // "A4" ... "A0", "A0+" by the shorter side of the sheet on paper.
    virtual std::string getPaperName() const;
    virtual void arrangeDefaultAreas() = 0;
    virtual void arrangeForOrientation() {}
    // Records one draw area for undo; indices outside the kind's areas record nothing.
    // Raises std::bad_weak_ptr when no shared pointer owns the set.
    virtual void recordAreaUndo(UndoBase*& group, int code) = 0;
    // A deep copy of the set (the export tasks work on copies).
    virtual std::shared_ptr<LayoutSet_Base> clone() const = 0;

    // --- default sheet and geometry ---------------------------------------------------------
    void setupDefaultSheet(const LayoutRect& frame, float scale);
    // An all-zero record for a bad index; setDrawArea ignores bad indices.
    DrawAreaSet getDrawArea(int index) const;
    void setDrawArea(const DrawAreaSet& area, int index);
    // The area's rectangle shrunk by its margins times the manager's table text height. Export
    // workers pass the height of their copy (LayoutExportCopy) instead of reading the manager.
    LayoutRect drawAreaInnerRect(const DrawAreaSet& area) const;
    LayoutRect drawAreaInnerRect(const DrawAreaSet& area, float tableTextHeight) const;
    // Whether a member of the given extent (x, y in model metres) overflows area 0's inner box
    // (its width and height swapped while the set is vertical).
    bool exceedsFirstArea(float sizeX, float sizeY) const;
    bool exceedsFirstArea(float sizeX, float sizeY, float tableTextHeight) const;
    // Moves the sheet's lower-left corner to the origin, with every rectangle.
    void moveToOrigin();

    // --- undo -------------------------------------------------------------------------------
    // Codes 1000-1014 record a field of the set; every code is then passed on to
    // recordAreaUndo. An empty group takes the first record (pushed), later ones join it.
    void recordUndo(UndoBase*& group, int code);
    // Sorted, repeated codes dropped, then recordUndo for each.
    void recordUndoCodes(UndoBase*& group, std::vector<int> codes);
    // The whole set as bytes (varint 0, the record, then the draw-area margins), and back.
    // The switches of the kind are not touched by a restore.
    std::string snapshot() const;
    void restoreSnapshot(const std::string& bytes);

    std::string name;
    std::string frameName;
    std::string frameBlock;  // run time only
    LayoutRect sheetRect;
    float scale = 1.0f;
    float tableTextFactor = 1.0f;
    std::vector<DrawAreaSet> drawAreas;
    std::vector<TextAreaSet> extraTexts;
    TextAreaSet titleArea;
    TextAreaSet scaleArea;
    TextAreaSet numberArea;
    TextAreaSet mouldNumberArea;
    bool optionFlag = true;
    bool vertical = false;
    float axonometricScale = 0.5f;
    float embedViewScale = 0.5f;

protected:
    LayoutSet_Base();
    LayoutSet_Base(const LayoutSet_Base&) = default;
    LayoutSet_Base& operator=(const LayoutSet_Base&) = default;

    // Steps 2-5 of every kind's construction; the kind then writes its margins and calls
    // setupDefaultSheet.
    void beginConstruction(const std::string& setName, int areaCount);
    // Sets the four margins of an area (in table text heights).
    void setMargins(int index, float left, float top, float right, float bottom);

    // The switch array of the kind that loads write and saves read: the process-wide one,
    // unless a reader redirected it on this thread (ScopedSheetSwitchTarget).
    static uint8_t* activeSwitches(int kind);
    // Switches read as one run: tolerant integer reads, > 0 is on, a failed read takes the
    // value of the switch before it in the run (off for the first).
    static void readSwitchRun(Loader& loader, uint8_t* switches, std::initializer_list<int> indices);
    static void writeSwitches(ArchiveWriter& writer, const uint8_t* switches, std::initializer_list<int> indices);

    // The draw-area undo record of this set.
    void recordDrawAreaUndo(UndoBase*& group, int index);
};

}  // namespace zel
