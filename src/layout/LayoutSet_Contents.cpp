/*
 * Keeps the geometry of a contents page, stores it, rescales and moves it, and records its values
 * for undo. Editing runs through handleRects: setHandle changes one rectangle, and applyHandles
 * then derives the table, column offsets and column tops from them and hands the layout to the
 * manager. The handles are not part of the stored record, so load leaves them unchanged.
 * recordUndo needs the layout to be owned by a shared_ptr.
 */
#include "layout/LayoutSet_Contents.h"

#include <cmath>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutRecordIO.h"
#include "model/UndoRecords.h"

namespace zel {

LayoutSet_Contents::LayoutSet_Contents() = default;

void LayoutSet_Contents::load(Loader& loader, int32_t version)
{
    float readScale = 0.0f;
    loader.readFloatOrThrow(readScale);
    // Checked before any member is written, so a refused scale leaves the layout as it was; a
    // failure further down leaves the fields read so far. setScale divides by scale, which is why
    // 0 cannot be accepted here.
    if (!std::isfinite(readScale) || readScale <= 0.0f)
        throw LoaderError();
    scale = readScale;
    readLayoutRect(loader, sheetRect);
    readLayoutRect(loader, tableRect);
    for (ContentsAnchor& anchor : columnAnchors)
        loader.readFloatOrThrow(anchor.x).readFloatOrThrow(anchor.y);
    // Records below 130 carry no column tops, so the ones already held stay.
    if (version >= 130)
        for (float& top : columnTops)
            loader.readFloatOrThrow(top);
    int32_t readRows = 0;
    loader.readStringOrThrow(templatePath).readIntOrThrow(readRows);
    if (readRows >= 1)  // below 1 the table has no row height: the count held stays
        rowCount = readRows;
    for (size_t i = 0; i < columnSwitches.size(); ++i) {
        bool on = false;
        // Goes through a local, so the switch changes only once its read has succeeded.
        loader.readBoolOrThrow(on);
        columnSwitches[i] = on;
    }
}

void LayoutSet_Contents::save(ArchiveWriter& writer) const
{
    writer.writeFloat(scale);
    writeLayoutRect(writer, sheetRect);
    writeLayoutRect(writer, tableRect);
    for (const ContentsAnchor& anchor : columnAnchors) {
        writer.writeFloat(anchor.x);
        writer.writeFloat(anchor.y);
    }
    // Written without a version test, which matches what load expects from 130 on.
    for (float top : columnTops)
        writer.writeFloat(top);
    writer.writeString(templatePath);
    writer.writeInt(rowCount);
    for (bool on : columnSwitches)
        writer.writeBool(on);
}

void LayoutSet_Contents::setScale(float newScale)
{
    if (!std::isfinite(newScale))
        return;
    if (newScale == 0.0f)
        newScale = 1.0f;
    // Has to be taken before scale is overwritten. Going from 1 to 2 gives ratio 2, and a sheet
    // edge at 0.21 moves to 0.42; setting the same scale again gives 1 and changes nothing.
    const float ratio = newScale / scale;
    scale = newScale;
    for (LayoutRect* r : {&sheetRect, &tableRect}) {
        r->left *= ratio;
        r->top *= ratio;
        r->right *= ratio;
        r->bottom *= ratio;
    }
    for (ContentsAnchor& anchor : columnAnchors) {
        anchor.x *= ratio;
        anchor.y *= ratio;
    }
}

void LayoutSet_Contents::moveToOrigin()
{
    // Both offsets are fixed before sheetRect itself moves. A page with left 0.1 and bottom 0.05
    // shifts by -0.1 and -0.05; a second call then shifts by zero.
    const float dx = -sheetRect.left;
    const float dy = -sheetRect.bottom;
    auto move = [dx, dy](LayoutRect& r) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    };
    move(sheetRect);
    move(tableRect);
    for (ContentsAnchor& anchor : columnAnchors) {
        anchor.x += dx;
        anchor.y += dy;
    }
    for (LayoutRect& handle : handleRects)
        move(handle);
}

// The work is done on this object but self is what gets published, so self must point to this same
// layout.
void LayoutSet_Contents::applyHandles(const std::shared_ptr<LayoutSet_Contents>& self)
{
    const LayoutRect& table = handleRects[kTableHandle];
    tableRect = table;
    for (size_t i = 0; i < columnAnchors.size(); ++i) {
        const LayoutRect& handle = handleRects[static_cast<size_t>(kColumnHandle[i])];
        // The x offset is relative to the table's left edge, while the top below stays a sheet
        // coordinate. With the default handles, column 0 uses handle 3 and gets 0.1756694 -
        // 0.0678125 = 0.1078569; column 1 uses handle 1 and gets -0.034. The anchor's y is not
        // touched.
        columnAnchors[i].x = handle.left - table.left;
        columnTops[i] = handle.top;
    }
    if (LayoutManager* manager = LayoutManager::getSingletonPtr())
        manager->contents = self;
}

LayoutRect LayoutSet_Contents::getHandle(int index) const
{
    // A bad index yields a default rectangle here and is ignored in setHandle, so neither reaches
    // outside the array.
    if (index < 0 || static_cast<size_t>(index) >= handleRects.size())
        return LayoutRect();
    return handleRects[static_cast<size_t>(index)];
}

void LayoutSet_Contents::setHandle(const LayoutRect& rect, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= handleRects.size())
        return;
    handleRects[static_cast<size_t>(index)] = rect;
}

namespace {

template <class T, class Get, class Set>
void recordContentsValue(const std::shared_ptr<LayoutSet_Contents>& layout, UndoBase*& group, Get get, Set put)
{
    // Both closures hold the shared_ptr, so the layout lives as long as they do. The test for an
    // empty group is made before UndoBase::group is called with that pointer.
    auto* record = ModifyUndo2<T>::create([layout, get] { return get(*layout); },
                                          [layout, put](const T& value) { put(*layout, value); }, T(), nullptr,
                                          group == nullptr);
    UndoBase::group(group, record);
}

}  // namespace

void LayoutSet_Contents::recordUndo(UndoBase*& group, int code)
{
    using C = LayoutSet_Contents;
    const std::shared_ptr<LayoutSet_Contents> self = shared_from_this();
    if (code == 0) {
        // The number only: undo does not rescale the page.
        recordContentsValue<float>(self, group, [](const C& c) { return c.scale; },
                                   [](C& c, const float& v) { c.scale = v; });
    } else if (code == 1) {
        recordContentsValue<LayoutRect>(self, group, [](const C& c) { return c.sheetRect; },
                                        [](C& c, const LayoutRect& v) { c.sheetRect = v; });
    } else if (code == 2) {
        recordContentsValue<LayoutRect>(self, group, [](const C& c) { return c.tableRect; },
                                        [](C& c, const LayoutRect& v) { c.tableRect = v; });
    } else if (code >= 3 && code <= 6) {
        const size_t i = static_cast<size_t>(code - 3);
        recordContentsValue<ContentsAnchor>(self, group, [i](const C& c) { return c.columnAnchors[i]; },
                                            [i](C& c, const ContentsAnchor& v) { c.columnAnchors[i] = v; });
    } else if (code >= 8 && code <= 12) {
        // Codes 8-12 stand for handles 0-4, so code 12 is the table handle. Code 7 falls between
        // the ranges and records nothing.
        const int i = code - 8;
        recordContentsValue<LayoutRect>(self, group, [i](const C& c) { return c.getHandle(i); },
                                        [i](C& c, const LayoutRect& v) { c.setHandle(v, i); });
    } else if (code >= 13 && code <= 16) {
        // Codes 13-16 are column switches 0-3; code 14, for instance, restores columnSwitches[1].
        const size_t i = static_cast<size_t>(code - 13);
        recordContentsValue<bool>(self, group, [i](const C& c) { return c.columnSwitches[i]; },
                                  [i](C& c, const bool& v) { c.columnSwitches[i] = v; });
    }
}

}  // namespace zel
