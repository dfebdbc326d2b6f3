/*
 * Converts the contents table's column rectangles to fractions of the sheet and back. columnFrame
 * gives the fractions, and the two release functions turn dragged fractions into sheet
 * coordinates, recording undo before they write a handle and calling applyHandles last.
 * rebuildFromAnchors writes the same handles from stored anchors, without undo or applyHandles.
 */
#include "dialogs/ContentsColumns.h"

#include <cmath>

#include "layout/LayoutSet_Contents.h"

namespace zel::contentscolumns {

namespace {

float ratio(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

bool headerColumn(int column) { return column >= 0 && column < kNameColumn; }

// The header column's rectangle with its top on `top` (the rectangle keeps its x).
void putOnHeaderRow(LayoutRect& r, float top)
{
    // Sheet values grow upwards, so a bottom larger than the top places the header above the
    // table: top 0.25 gives bottom 0.2796849. The absolute differences in columnFrame cope with
    // this reversed order.
    r.top = top;
    r.bottom = top + kHeaderHeight;
}

}  // namespace

bool templateWidthAccepted(float width)
{
    // NaN makes both range tests below false and would be accepted without this check. The
    // tolerances let 0.0095 and 10.05 through and refuse 0.008 and 10.2.
    if (!std::isfinite(width))
        return false;
    if (width < 0.01f && std::fabs(width - 0.01f) > 0.001f)
        return false;
    if (width > 10.0f && std::fabs(width - 10.0f) > 0.1f)
        return false;
    return true;
}

layoutsheet::FrameRelative columnFrame(const LayoutSet_Contents& contents, int column)
{
    const LayoutRect& t = contents.sheetRect;
    const LayoutRect r = contents.getHandle(column);
    const float w = std::fabs(t.right - t.left);
    const float h = std::fabs(t.top - t.bottom);
    return {ratio(std::fabs(r.right - r.left), w), ratio(std::fabs(r.top - r.bottom), h),
            ratio(std::fabs(r.left - t.left), w), ratio(std::fabs(r.top - t.top), h)};
}

layoutsheet::FrameRelative outlineOnOverlay(float minX, float maxX, float minZ, float maxZ,
                                            const std::array<float, 4>& view)
{
    const float w = view[2] - view[0];
    const float h = view[3] - view[1];
    return {ratio(maxX - minX, w), ratio(maxZ - minZ, h), ratio(minX - view[0], w), ratio(minZ - view[1], h)};
}

void releaseHeaderColumn(const std::shared_ptr<LayoutSet_Contents>& contents, int column, float relativeX,
                         float relativeWidth, UndoBase*& group)
{
    if (!contents || !headerColumn(column))
        return;
    const LayoutRect& t = contents->sheetRect;
    LayoutRect r = contents->getHandle(column);
    contents->recordUndo(group, 8 + column);
    r.left = t.left + (t.right - t.left) * relativeX;
    r.right = r.left + (t.right - t.left) * relativeWidth;
    contents->setHandle(r, column);
    contents->applyHandles(contents);
}

void releaseNameColumn(const std::shared_ptr<LayoutSet_Contents>& contents, const layoutsheet::FrameRelative& f,
                       UndoBase*& group)
{
    if (!contents)
        return;
    // Every handle is recorded before the first write, because moving the body moves the four
    // headers too.
    for (int code = 8; code <= 12; ++code)
        contents->recordUndo(group, code);
    const LayoutRect& t = contents->sheetRect;
    LayoutRect body;
    body.left = t.left + (t.right - t.left) * f.x;
    // f.y counts down from the sheet's top: with top 0.3, bottom 0, f.y = 0.2 and f.height = 0.5
    // the body runs from 0.24 down to 0.09.
    body.top = t.top - (t.top - t.bottom) * f.y;
    body.right = body.left + (t.right - t.left) * f.width;
    body.bottom = body.top - (t.top - t.bottom) * f.height;
    contents->setHandle(body, kNameColumn);
    for (int column = 0; column < kNameColumn; ++column) {
        LayoutRect header = contents->getHandle(column);
        putOnHeaderRow(header, body.top);
        contents->setHandle(header, column);
    }
    contents->applyHandles(contents);
}

void rebuildFromAnchors(LayoutSet_Contents& contents)
{
    const LayoutRect body = contents.tableRect;
    contents.setHandle(body, kNameColumn);
    // The anchors are stored in column-switch order; each names the handle it belongs to.
    for (size_t i = 0; i < contents.columnAnchors.size(); ++i) {
        const int handle = LayoutSet_Contents::kColumnHandle[i];
        LayoutRect header;
        // The anchor's x is an offset from the table's left edge: with the table at 0.05 and an
        // anchor at 0.03 the column runs from 0.08 to 0.094.
        header.left = body.left + contents.columnAnchors[i].x;
        header.right = header.left + kRebuiltHeaderWidth;
        putOnHeaderRow(header, body.top);
        contents.setHandle(header, handle);
    }
}

}  // namespace zel::contentscolumns
