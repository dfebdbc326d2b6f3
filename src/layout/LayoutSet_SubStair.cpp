/*
 * Arranges the fourteen areas of a stair sheet in two columns of views, a column of sections and a
 * last column with the axonometric view and tables. arrangeDefaultAreas works out the column edges
 * and rows from sheetRect, and the length and width setters later resize one column's views
 * together. Their index lists match the columns used in the placement, so moving an area to
 * another column means changing both.
 */
#include "layout/LayoutSet_SubStair.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "layout/LinkedExtents.h"

namespace zel {

LayoutSet_SubStair::LayoutSet_SubStair(const std::string& setName, const LayoutRect& sheet, float setScale)
{
    beginConstruction(setName, AreaCount);
    for (int i = PlanView; i <= AxonometricView; ++i)
        setMargins(i, 3, 3, 3, 3);
    setMargins(Tables, 0.2f, 0.2f, 0.2f, 0.2f);
    setupDefaultSheet(sheet, setScale);
}

void LayoutSet_SubStair::arrangeDefaultAreas()
{
    const float L = sheetRect.left;
    const float T = sheetRect.top;
    const float B = sheetRect.bottom;
    const float W = layoutRectWidth(sheetRect);
    const float H = layoutRectHeight(sheetRect);
    const float u = 0.025f * H;
    // Widths for the views come from what remains after the section column (6.7% of W) and 30u of
    // gaps. For a sheet 0.42 by 0.297, u is 0.007425 and g is 0.4 * (0.39186 - 0.22275) = 0.0676.
    // g is positive only while W is more than about 0.804 H.
    const float g = 0.4f * (0.933f * W - 30 * u);
    // Four rows and five gaps of 3u make up the height, so m is 0.15625 H.
    const float m = (H - 15 * u) / 4;
    const float s = 0.067f * W;
    const float t = 0.067f * H;
    const float x0 = L + 6 * u;
    const float x1 = x0 + g;
    const float x2 = x1 + 4 * u;
    const float x3 = x2 + g;
    const float x4 = x3 + 3 * u;
    const float x5 = x4 + s;
    struct Row {
        float bottom, top;
    };
    const Row row1{T - 3 * u - m, T - 3 * u};
    const Row row2{T - 6 * u - 2 * m, T - 6 * u - m};
    const Row row3{T - 9 * u - 3 * m, T - 9 * u - 2 * m};
    // Measured from the bottom edge, but it still lies 3u below row3, as the rows and gaps add up
    // to H.
    const Row row4{B + 3 * u, B + 3 * u + m};
    auto place = [this](int i, float left, float right, float bottom, float top) {
        drawAreas[static_cast<size_t>(i)].rect = LayoutRect(left, top, right, bottom);
    };
    place(PlanView, x0, x1, row1.bottom, row1.top);
    place(PlanRebarView, x0, x1, row2.bottom, row2.top);
    place(BottomView, x2, x3, row1.bottom, row1.top);
    place(BottomRebarView, x2, x3, row2.bottom, row2.top);
    // The five sections step down by 4u + t, or 0.167 H, each; the last one ends 0.835 H below the
    // top. They do not follow the rows of the views.
    place(Section1, x4, x5, T - 4 * u - t, T - 4 * u);
    place(Section2, x4, x5, T - 8 * u - 2 * t, T - 8 * u - t);
    place(Elevation3, x0, x1, row3.bottom, row3.top);
    place(Section4, x4, x5, T - 12 * u - 3 * t, T - 12 * u - 2 * t);
    place(Section5, x4, x5, T - 16 * u - 4 * t, T - 16 * u - 3 * t);
    place(Section6, x4, x5, T - 20 * u - 5 * t, T - 20 * u - 4 * t);
    place(MainSectionRebar1, x0, x1, row4.bottom, row4.top);
    // Sits in row3 beside Elevation3, not beside MainSectionRebar1, so the second column has
    // nothing in row4.
    place(MainSectionRebar2, x2, x3, row3.bottom, row3.top);
    place(AxonometricView, x5 + 3 * u, x5 + 3 * u + g, T - 11 * u, T - 3 * u);
    // Fixed width of 0.0927; the height of 12.4u still follows the sheet.
    place(Tables, x5 + 4 * u, x5 + 4 * u + 0.0927f, T - 28.4f * u, T - 16 * u);
}

void LayoutSet_SubStair::load(Loader& loader, int32_t version)
{
    LayoutSet_Base::load(loader, version);
    uint8_t* switches = activeSwitches(getKind());
    // Read without a version test, so a record of any version must hold these six switches.
    readSwitchRun(loader, switches, {0, 1, 2, 3, 4, 5});
    if (version >= 483)
        readSwitchRun(loader, switches, {6});
}

void LayoutSet_SubStair::save(ArchiveWriter& writer) const
{
    LayoutSet_Base::save(writer);
    writeSwitches(writer, activeSwitches(getKind()), {0, 1, 2, 3, 4, 5, 6});
}

void LayoutSet_SubStair::recordAreaUndo(UndoBase*& group, int code)
{
    if (code >= 0 && code < AreaCount)
        recordDrawAreaUndo(group, code);
}

std::shared_ptr<LayoutSet_Base> LayoutSet_SubStair::clone() const
{
    return std::make_shared<LayoutSet_SubStair>(*this);
}

float LayoutSet_SubStair::setPlanViewLength(float x)
{
    // The four views between x0 and x1. The other columns are not in the list and do not move
    // along when these grow.
    return applyLengthRule(drawAreas, {PlanView, PlanRebarView, Elevation3, MainSectionRebar1}, x);
}

float LayoutSet_SubStair::setPlanViewWidth(float x)
{
    return applyWidthRule(drawAreas, {PlanView, PlanRebarView, Elevation3, MainSectionRebar1}, x);
}

float LayoutSet_SubStair::setBottomViewLength(float x)
{
    // Only three views here, those between x2 and x3.
    return applyLengthRule(drawAreas, {BottomView, BottomRebarView, MainSectionRebar2}, x);
}

float LayoutSet_SubStair::setBottomViewWidth(float x)
{
    return applyWidthRule(drawAreas, {BottomView, BottomRebarView, MainSectionRebar2}, x);
}

float LayoutSet_SubStair::setSectionLength(float x)
{
    // Elevation3 is left out although its index lies between the sections: it stands in the first
    // plan column.
    return applyLengthRule(drawAreas, {Section1, Section2, Section4, Section5, Section6}, x);
}

float LayoutSet_SubStair::setSectionWidth(float x)
{
    return applyWidthRule(drawAreas, {Section1, Section2, Section4, Section5, Section6}, x);
}

}  // namespace zel
