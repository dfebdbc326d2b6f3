/*
 * Lays out the eleven drawing areas of a beam sheet and stores the switches that follow the base
 * record. The constructor runs beginConstruction, then the margins, then setupDefaultSheet.
 * arrangeDefaultAreas derives its rectangles from sheetRect, which must therefore be set first.
 * load and save take their switches from activeSwitches for this kind and have to keep the same
 * order.
 */
#include "layout/LayoutSet_Beam.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {

LayoutSet_Beam::LayoutSet_Beam(const std::string& setName, const LayoutRect& sheet, float setScale)
{
    beginConstruction(setName, AreaCount);
    for (int i : {FrontView, FrontRebarView})
        setMargins(i, 3, 5, 3, 8);
    setMargins(TopView, 3, 3, 3, 8);
    for (int i : {LeftView, RightView, CrossSections, LongitudinalSection})
        setMargins(i, 3, 3, 3, 3);
    setMargins(Legend, 0, 0, 0, 0);
    for (int i : {Tables, LocationPlan, AxonometricView})
        setMargins(i, 0.2f, 0.2f, 0.2f, 0.2f);
    setupDefaultSheet(sheet, setScale);
}

void LayoutSet_Beam::arrangeDefaultAreas()
{
    const float L = sheetRect.left;
    const float T = sheetRect.top;
    const float R = sheetRect.right;
    const float B = sheetRect.bottom;
    // One unit is 3% of the sheet height. On a sheet 0.594 high u is 0.01782, so FrontView becomes
    // 19u = 0.3386 wide and 5u = 0.0891 high.
    const float u = 0.03f * (T - B);
    auto place = [this](int i, float left, float right, float bottom, float top) {
        drawAreas[static_cast<size_t>(i)].rect = LayoutRect(left, top, right, bottom);
    };
    place(FrontView, L + 3 * u, L + 22 * u, T - 6 * u, T - u);
    place(FrontRebarView, L + 3 * u, L + 22 * u, T - 12.5f * u, T - 7.5f * u);
    place(TopView, L + 3 * u, L + 22 * u, T - 17.5f * u, T - 13.5f * u);
    place(LeftView, L + 23.5f * u, L + 26 * u, T - 5 * u, T - u);
    place(RightView, L + 27 * u, L + 29.5f * u, T - 5 * u, T - u);
    place(CrossSections, L + 3 * u, L + 22 * u, T - 32.5f * u, T - 18.5f * u);
    place(LongitudinalSection, L + 23 * u, L + 31 * u, T - 18 * u, T - 7 * u);
    place(Legend, L + 30.5f * u, L + 32.5f * u, T - 4 * u, T - 2 * u);
    // The width stays 0.0765 on any sheet; the right edge follows R and the height follows u.
    place(Tables, R - 8 * u - 0.0765f, R - 8 * u, T - 9.5f * u, T - 1.5f * u);
    place(LocationPlan, R - 18 * u, R - 8 * u, B + 2 * u, B + 8 * u);
    place(AxonometricView, R - 18 * u, R - 8 * u, B + 9 * u, B + 15 * u);
}

void LayoutSet_Beam::load(Loader& loader, int32_t version)
{
    LayoutSet_Base::load(loader, version);
    uint8_t* switches = activeSwitches(getKind());
    if (version >= 337)
        readSwitchRun(loader, switches, {0, 1, 2, 3, 4, 5, 6});
    // A record of version 340 fills switches 0-6, turns 7 off and leaves 8 as it was.
    if (version >= 375)
        readSwitchRun(loader, switches, {7});
    else
        switches[7] = 0;
    if (version >= 483)
        readSwitchRun(loader, switches, {8});
}

void LayoutSet_Beam::save(ArchiveWriter& writer) const
{
    LayoutSet_Base::save(writer);
    writeSwitches(writer, activeSwitches(getKind()), {0, 1, 2, 3, 4, 5, 6, 7, 8});
}

void LayoutSet_Beam::recordAreaUndo(UndoBase*& group, int code)
{
    // The code is the area index itself, so 0-10 are recorded and other codes leave group alone.
    if (code >= 0 && code < AreaCount)
        recordDrawAreaUndo(group, code);
}

std::shared_ptr<LayoutSet_Base> LayoutSet_Beam::clone() const
{
    return std::make_shared<LayoutSet_Beam>(*this);
}

}  // namespace zel
