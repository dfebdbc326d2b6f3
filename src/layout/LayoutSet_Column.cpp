/*
 * Lays out the seventeen drawing areas of a column sheet and stores the column switches after the
 * base record. Construction goes from beginConstruction through the margins to setupDefaultSheet,
 * while arrangeDefaultAreas turns the edges of sheetRect into area rectangles. Undo codes are area
 * indices, so the order of the enum ties together margins, placement and undo.
 */
#include "layout/LayoutSet_Column.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

LayoutSet_Column::LayoutSet_Column(const std::string& setName, const LayoutRect& sheet, float setScale)
{
    beginConstruction(setName, AreaCount);
    // The loop relies on the enum order: indices 0-13 are the views, and the three areas after
    // AxonometricView get margins of their own below.
    for (int i = FaceBLower; i <= AxonometricView; ++i)
        setMargins(i, 3, 3, 3, 3);
    setMargins(LocationPlan, 0.2f, 0.2f, 0.2f, 0.2f);
    setMargins(Legend, 0, 0, 0, 0);
    setMargins(Tables, 0.2f, 0.2f, 0.2f, 0.2f);
    setupDefaultSheet(sheet, setScale);
}

void LayoutSet_Column::arrangeDefaultAreas()
{
    const float L = sheetRect.left;
    const float T = sheetRect.top;
    const float R = sheetRect.right;
    const float B = sheetRect.bottom;
    // The sheet is 25u high, so a distance from T converts to one from B by subtracting from 25: T
    // - 13.5u is B + 11.5u.
    const float u = 0.04f * (T - B);
    auto place = [this](int i, float left, float right, float bottom, float top) {
        drawAreas[static_cast<size_t>(i)].rect = LayoutRect(left, top, right, bottom);
    };
    // A grid of 2u anchors on a 4u pitch, 3u in from the left.
    place(FaceBLower, L + 7 * u, L + 9 * u, B + 2.5f * u, B + 10.5f * u);
    place(TopView, L + 3 * u, L + 5 * u, T - 3.5f * u, T - 1.5f * u);
    place(BottomView, L + 7 * u, L + 9 * u, T - 3.5f * u, T - 1.5f * u);
    place(Section1, L + 11 * u, L + 13 * u, T - 3.5f * u, T - 1.5f * u);
    place(Section2, L + 15 * u, L + 17 * u, T - 3.5f * u, T - 1.5f * u);
    place(HoopDetail, L + 3 * u, L + 5 * u, T - 8.5f * u, T - 6.5f * u);
    place(HoopDetailSleeve, L + 7 * u, L + 9 * u, T - 8.5f * u, T - 6.5f * u);
    place(ColumnDetail, L + 11 * u, L + 13 * u, T - 8.5f * u, T - 6.5f * u);
    place(FaceBUpper, L + 15 * u, L + 17 * u, B + 2.5f * u, B + 10.5f * u);
    place(FaceHLeft, L + 3 * u, L + 5 * u, B + 2.5f * u, B + 10.5f * u);
    place(FaceHRight, L + 11 * u, L + 13 * u, B + 2.5f * u, B + 10.5f * u);
    // Section3 and Section4 end at B + 11.5u, which leaves 1u above the elevations topping out at
    // B + 10.5u.
    place(Section3, L + 15 * u, L + 17 * u, T - 13.5f * u, T - 5.5f * u);
    place(Section4, L + 19 * u, L + 21 * u, T - 13.5f * u, T - 5.5f * u);
    place(AxonometricView, L + 19 * u, L + 21 * u, B + 2.5f * u, B + 10.5f * u);
    place(LocationPlan, R - 12 * u, R - 6 * u, B + 2.5f * u, B + 8.5f * u);
    place(Legend, L + 19 * u, L + 21 * u, T - 3.5f * u, T - 1.5f * u);
    // Shares its left edge with LocationPlan but has a fixed width of 0.102 instead of one in u.
    place(Tables, R - 12 * u, R - 12 * u + 0.102f, T - 14 * u, T - 2 * u);
}

void LayoutSet_Column::load(Loader& loader, int32_t version)
{
    LayoutSet_Base::load(loader, version);
    uint8_t* switches = activeSwitches(getKind());
    if (version >= 327)
        readSwitchRun(loader, switches, {0, 1, 2, 3, 4, 5, 6, 7});
    // A record of version 400 supplies switches 0-7 and leaves switch 8 at the value it already
    // had.
    if (version >= 483)
        readSwitchRun(loader, switches, {8});
}

void LayoutSet_Column::save(ArchiveWriter& writer) const
{
    LayoutSet_Base::save(writer);
    // Must list the switches in the order in which load reads them.
    writeSwitches(writer, activeSwitches(getKind()), {0, 1, 2, 3, 4, 5, 6, 7, 8});
}

void LayoutSet_Column::recordAreaUndo(UndoBase*& group, int code)
{
    if (code >= 0 && code < AreaCount)
        recordDrawAreaUndo(group, code);
}

std::shared_ptr<LayoutSet_Base> LayoutSet_Column::clone() const
{
    return std::make_shared<LayoutSet_Column>(*this);
}

}  // namespace zel
