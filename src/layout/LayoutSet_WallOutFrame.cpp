/*
 * Arranges a wall sheet as two halves, each with its own title block, and stores the wall's
 * switches after the base record. arrangeDefaultAreas first reshapes the title rectangles for the
 * right half, then copies them to the left half, and finally places the drawings from the left
 * edge or from the middle of the sheet. The linked setters resize groups of views that start with
 * equal widths or heights, so the placement and the index lists depend on each other.
 */
#include "layout/LayoutSet_WallOutFrame.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "layout/LinkedExtents.h"

namespace zel {

LayoutSet_WallOutFrame::LayoutSet_WallOutFrame(const std::string& setName, const LayoutRect& sheet, float setScale)
{
    beginConstruction(setName, AreaCount);
    for (int i = 0; i < AreaCount; ++i) {
        // Two index ranges count as views and get margins of 3; the remaining areas get 0.2. A new
        // area takes its margin from its position in the enum.
        const bool view = i <= LocationPlan || (i >= MainRebarView && i <= OuterLeafRebar);
        const float m = view ? 3.0f : 0.2f;
        setMargins(i, m, m, m, m);
    }
    setupDefaultSheet(sheet, setScale);
}

void LayoutSet_WallOutFrame::arrangeDefaultAreas()
{
    const float L = sheetRect.left;
    const float T = sheetRect.top;
    const float B = sheetRect.bottom;
    const float W = layoutRectWidth(sheetRect);
    const float u = 0.03f * layoutRectHeight(sheetRect);
    // The middle of the sheet, where the right half begins; areas placed from M belong to it.
    const float M = (sheetRect.left + sheetRect.right) / 2;
    auto place = [this](int i, float left, float right, float bottom, float top) {
        drawAreas[static_cast<size_t>(i)].rect = LayoutRect(left, top, right, bottom);
    };

    // The title texts of the right half, narrowed and shifted by their own widths.
    const float titleWidth = layoutRectWidth(titleArea.rect);
    // These shifts are relative, so the title rectangles must hold their starting positions when
    // this runs; a second run on the same rectangles would move them further. A title 0.04 wide
    // loses 0.025 on the left and keeps 0.015.
    titleArea.rect.left += 0.625f * titleWidth;
    const float scaleWidth = layoutRectWidth(scaleArea.rect);
    // The width was measured beforehand, as both edges move by fractions of it. A rectangle from
    // 0.10 to 0.14 becomes 0.145 to 0.165, half as wide.
    scaleArea.rect.left += 1.125f * scaleWidth;
    scaleArea.rect.right += 0.625f * scaleWidth;
    const float numberWidth = layoutRectWidth(numberArea.rect);
    numberArea.rect.left += 0.625f * numberWidth;
    numberArea.rect.right += 0.125f * numberWidth;
    // Copied after the scale rectangle has moved, so that the two stay aligned; top and bottom are
    // left as they are.
    mouldNumberArea.rect.left = scaleArea.rect.left;
    mouldNumberArea.rect.right = scaleArea.rect.right;

    // The same title block on the left half.
    auto shifted = [W](LayoutRect r) {
        // The rectangle is passed by value, so the right half's title block stays in place.
        r.left -= W / 2;
        r.right -= W / 2;
        return r;
    };
    // Must come after the changes above, because the left half copies the final rectangles.
    drawAreas[LeftTitle].rect = shifted(titleArea.rect);
    drawAreas[LeftScale].rect = shifted(scaleArea.rect);
    drawAreas[LeftNumber].rect = shifted(numberArea.rect);
    drawAreas[LeftMouldNumber].rect = shifted(mouldNumberArea.rect);

    // MainView, BackView and ConnectorLayout are all 13u by 11u, which lets them share both a
    // length and a height rule.
    place(MainView, L + 8.4f * u, L + 21.4f * u, T - 16.3f * u, T - 5.3f * u);
    place(LeftView, L + 3 * u, L + 5.8f * u, T - 16.3f * u, T - 5.3f * u);
    place(TopView, L + 8.4f * u, L + 21.4f * u, T - 4.8f * u, T - 2 * u);
    place(BottomView, L + 8.4f * u, L + 21.4f * u, T - 19.4f * u, T - 17.8f * u);
    place(RightView, L + 24 * u, L + 26.8f * u, T - 16.3f * u, T - 5.3f * u);
    place(SectionView, L + 27.4f * u, L + 31.4f * u, T - 16.3f * u, T - 5.3f * u);
    place(BackView, L + 8.4f * u, L + 21.4f * u, T - 31.9f * u, T - 20.9f * u);
    place(ConnectorLayout, L + 24 * u, L + 37 * u, T - 31.9f * u, T - 20.9f * u);
    place(LocationPlan, L + 31.9f * u, L + 39.4f * u, T - 20.4f * u, T - 16.9f * u);
    place(AxonometricView, L + 24 * u, L + 31.5f * u, T - 20.4f * u, T - 16.9f * u);
    // The rightmost edge of the left half: 40.4u is 1.212 sheet heights, so it stays left of M
    // only when the sheet is at least 2.424 times as wide as high.
    place(EmbeddedPartList, L + 34 * u, L + 40.4f * u, T - 4.8f * u, T - 2 * u);
    place(Legend, L + 2.5f * u, L + 6 * u, T - 4 * u, T - 1.6f * u);
    place(MainRebarView, M + 3 * u, M + 16 * u, T - 12.5f * u, T - 1.5f * u);
    place(LargeSectionX, M + 3 * u, M + 16 * u, T - 16.7f * u, T - 13.7f * u);
    place(SmallSectionX, M + 3 * u, M + 16 * u, T - 24.7f * u, T - 21.7f * u);
    place(LargeSectionY, M + 16.8f * u, M + 20.8f * u, T - 12.5f * u, T - 1.5f * u);
    place(SmallSectionY, M + 16.8f * u, M + 20.8f * u, T - 24.7f * u, T - 13.7f * u);
    // Placed from the bottom edge, unlike the other drawings, but with the same 13u by 11u as
    // MainRebarView.
    place(OuterLeafRebar, M + 24.2f * u, M + 37.2f * u, B + 2 * u, B + 13 * u);
    // The width is fixed at 0.12, while its position and height follow u.
    place(RebarTable, M + 31.4f * u, M + 31.4f * u + 0.12f, T - 8.5f * u, T - 1.5f * u);
}

void LayoutSet_WallOutFrame::load(Loader& loader, int32_t version)
{
    LayoutSet_Base::load(loader, version);
    uint8_t* switches = activeSwitches(getKind());
    if (version >= 319)
        readSwitchRun(loader, switches, {0, 1, 2, 3, 4, 5});
    // Version 350 reads 0-5, turns 6 off and leaves 7 untouched; from 483 on the record holds all
    // eight.
    if (version >= 375)
        readSwitchRun(loader, switches, {6});
    else
        switches[6] = 0;
    if (version >= 483)
        readSwitchRun(loader, switches, {7});
}

void LayoutSet_WallOutFrame::save(ArchiveWriter& writer) const
{
    LayoutSet_Base::save(writer);
    writeSwitches(writer, activeSwitches(getKind()), {0, 1, 2, 3, 4, 5, 6, 7});
}

void LayoutSet_WallOutFrame::recordAreaUndo(UndoBase*& group, int code)
{
    if (code >= 0 && code < AreaCount)
        recordDrawAreaUndo(group, code);
}

std::shared_ptr<LayoutSet_Base> LayoutSet_WallOutFrame::clone() const
{
    return std::make_shared<LayoutSet_WallOutFrame>(*this);
}

float LayoutSet_WallOutFrame::setFrontViewLength(float x)
{
    // These five start 13u wide, and the rule keeps their lengths common.
    return applyLengthRule(drawAreas, {TopView, MainView, BottomView, BackView, ConnectorLayout}, x);
}

float LayoutSet_WallOutFrame::setFrontViewHeight(float x)
{
    // The height goes through the width rule, which sets the extent the length rule does not. The
    // six views listed start 11u high; TopView and BottomView are absent because they share only
    // the length.
    return applyWidthRule(drawAreas, {LeftView, MainView, RightView, SectionView, BackView, ConnectorLayout}, x);
}

float LayoutSet_WallOutFrame::setOuterViewLength(float x)
{
    return applyLengthRule(drawAreas, {MainRebarView, LargeSectionX, SmallSectionX, OuterLeafRebar}, x);
}

float LayoutSet_WallOutFrame::setOuterViewHeight(float x)
{
    // Takes the Y sections where setOuterViewLength takes the X sections; MainRebarView and
    // OuterLeafRebar are in both lists.
    return applyWidthRule(drawAreas, {MainRebarView, LargeSectionY, SmallSectionY, OuterLeafRebar}, x);
}

}  // namespace zel
