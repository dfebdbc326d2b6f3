/*
 * Arranges the eight areas of a slab panel sheet, for a horizontal or a vertical member, and
 * stores its switches behind the base record. One routine, arrange, computes the rectangles:
 * arrangeDefaultAreas calls it at scale 1 in the horizontal form, and arrangeForOrientation calls
 * it with the current scale and the vertical flag after renewing the margins. The plan setters
 * then adjust linked areas through the shared length and width rules.
 */
#include "layout/LayoutSet_SubPlate.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "layout/LinkedExtents.h"

namespace zel {

LayoutSet_SubPlate::LayoutSet_SubPlate(const std::string& setName, const LayoutRect& sheet, float setScale)
{
    reserved = 0;
    beginConstruction(setName, AreaCount);
    setConstructedMargins();
    for (int i = LocationSketch; i <= WaterElectricPlan; ++i)
        setMargins(i, 0.2f, 0.2f, 0.2f, 0.2f);
    drawAreas[Section2].orientation = 1;
    setupDefaultSheet(sheet, setScale);
}

void LayoutSet_SubPlate::setConstructedMargins()
{
    // These four rows equal the horizontal branch of arrangeForOrientation at scale 1; a change to
    // one belongs in the other too.
    setMargins(FormworkPlan, 9.8f, 5.2f, 7.5f, 15);
    setMargins(RebarPlan, 9.8f, 8.2f, 7.5f, 7.8f);
    setMargins(Section1, 9.8f, 7.8f, 7.5f, 8);
    setMargins(Section2, 7.5f, 5.2f, 5, 15);
}

void LayoutSet_SubPlate::arrange(float s, bool verticalPlans)
{
    const float L = sheetRect.left;
    const float T = sheetRect.top;
    const float B = sheetRect.bottom;
    const float W = layoutRectWidth(sheetRect);
    const float H = layoutRectHeight(sheetRect);
    const float u = 0.025f * H;
    const float c = 0.042f * s;          // section band
    const float b = 0.163f * s;          // right-hand column allowance
    const float tableWidth = 0.1336f * s;
    const float tableHeight = 0.2f * s;
    // Two plans, the section band and 6u of gaps fill the sheet height exactly. With H = 0.297 and
    // s = 1, u is 0.007425 and h is (0.297 - 0.042 - 0.04455) / 2 = 0.105225.
    const float h = (H - c - 6 * u) / 2;  // plan height
    const float across = W - c - b - 14 * u;
    // The vertical form turns the plan's proportions: width to height becomes h to across, plus
    // half a section band. For a sheet 0.42 by 0.297 at s = 1, across is 0.11105, which is the
    // horizontal width, and the vertical one is about 0.0997 + 0.021 = 0.1207. The division needs
    // W to exceed c + b + 14u.
    const float D = verticalPlans ? h * h / across + c / 2 : across;
    const float P = L + 4 * u + D;
    auto place = [this](int i, float left, float right, float bottom, float top) {
        drawAreas[static_cast<size_t>(i)].rect = LayoutRect(left, top, right, bottom);
    };
    place(FormworkPlan, L + 4 * u, P, T - 2 * u - h, T - 2 * u);
    const float bottom0 = T - 2 * u - h;
    place(Section1, L + 4 * u, P, bottom0 - u - c, bottom0 - u);
    // The top follows from the areas above and the bottom from B, yet the height comes out as h
    // again because of how h was chosen.
    place(RebarPlan, L + 4 * u, P, B + 2 * u, bottom0 - u - c - u);
    place(Section2, P + u, P + u + c, bottom0, T - 2 * u);
    drawAreas[Section2].orientation = 1;
    const float tableLeft = P + 3 * u + c;
    const float tableRight = tableLeft + tableWidth;
    place(Tables, tableLeft, tableRight, T - 2 * u - tableHeight, T - 2 * u);
    const float sketchTop = B + 2 * u + 0.5f * b;
    place(LocationSketch, tableRight - 0.7f * b, tableRight, B + 2 * u, sketchTop);
    const float viewBottom = sketchTop + u;
    const float viewTop = T - 2 * u - tableHeight - u;
    place(AxonometricView, tableRight - 0.5f * b, tableRight, viewBottom, viewTop);
    // Takes the width left between the plans and AxonometricView, with a gap of u on either side.
    place(WaterElectricPlan, P + u, tableRight - 0.5f * b - u, viewBottom, viewTop);
}

void LayoutSet_SubPlate::arrangeDefaultAreas()
{
    arrange(1.0f, false);
}

void LayoutSet_SubPlate::arrangeForOrientation()
{
    // Margins are set from constants times the scale, not multiplied in place, so repeated calls
    // do not accumulate. Areas 4-7 keep their margins.
    const float s = scale;
    if (vertical) {
        setMargins(FormworkPlan, 8.2f * s, 7.5f * s, 13 * s, 10 * s);
        setMargins(RebarPlan, 8.2f * s, 8.2f * s, 13 * s, 10 * s);
        setMargins(Section1, 8.2f * s, 7.8f * s, 13 * s, 10 * s);
        setMargins(Section2, 7.5f * s, 7.5f * s, 5 * s, 10 * s);
    } else {
        setMargins(FormworkPlan, 9.8f * s, 5.2f * s, 7.5f * s, 15 * s);
        setMargins(RebarPlan, 9.8f * s, 8.2f * s, 7.5f * s, 7.8f * s);
        setMargins(Section1, 9.8f * s, 7.8f * s, 7.5f * s, 8 * s);
        setMargins(Section2, 7.5f * s, 5.2f * s, 5 * s, 15 * s);
    }
    arrange(s, vertical);
}

void LayoutSet_SubPlate::load(Loader& loader, int32_t version)
{
    LayoutSet_Base::load(loader, version);
    uint8_t* switches = activeSwitches(getKind());
    // Stands before the first return, since otherwise records below 198 would leave without
    // switching 10 and 11 off.
    if (version < 375) {
        switches[10] = 0;
        switches[11] = 0;
    }
    if (version < 198)
        return;
    readSwitchRun(loader, switches, {0, 1, 2, 3, 4});
    if (version < 200)
        return;
    readSwitchRun(loader, switches, {6, 7, 8, 9});
    if (version < 245)
        return;
    // Switch 5 follows 6-9 because it joined the record at a later version. A record of version
    // 220 stops just above and keeps the switch 5 already held.
    readSwitchRun(loader, switches, {5});
    if (version < 375)
        return;
    readSwitchRun(loader, switches, {10, 11});
    if (version < 483)
        return;
    readSwitchRun(loader, switches, {12});
}

void LayoutSet_SubPlate::save(ArchiveWriter& writer) const
{
    LayoutSet_Base::save(writer);
    // The order mirrors the successive reads in load, not the numbering.
    writeSwitches(writer, activeSwitches(getKind()), {0, 1, 2, 3, 4, 6, 7, 8, 9, 5, 10, 11, 12});
}

void LayoutSet_SubPlate::recordAreaUndo(UndoBase*& group, int code)
{
    if (code >= 0 && code < AreaCount)
        recordDrawAreaUndo(group, code);
}

std::shared_ptr<LayoutSet_Base> LayoutSet_SubPlate::clone() const
{
    return std::make_shared<LayoutSet_SubPlate>(*this);
}

float LayoutSet_SubPlate::setPlanLength(float x)
{
    return applyLengthRule(drawAreas, {FormworkPlan, RebarPlan, Section1}, x);
}

float LayoutSet_SubPlate::setPlanWidth(float x)
{
    applyWidthRule(drawAreas, {FormworkPlan, RebarPlan}, x);
    // The result returned is the one for Section2; the one from the two plans is dropped.
    return applyLengthRule(drawAreas, {Section2}, x);
}

}  // namespace zel
