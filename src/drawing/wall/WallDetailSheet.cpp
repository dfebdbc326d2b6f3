// The wall detail sheet: frame, legend, every view at its area of the wall layout, the cut
// sections in rows and columns, the tables, the axonometric view and the level marks.
#include <algorithm>
#include <mutex>

#include "drawing/MemberFloorOrder.h"
#include "drawing/SheetFrame.h"
#include "drawing/SheetViewFit.h"
#include "drawing/wall/WallRebarTables.h"
#include "drawing/wall/WallSheetPlacement.h"
#include "drawing/wall/WallSheetTables.h"
#include "dxf/DXF_IO.h"
#include "floor/NameLabels.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_WallOutFrame.h"
#include "layout/SheetElementLists.h"
#include "dxfrw/DRW_Entities.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

DrawAreaSet areaAt(const LayoutSet_Base& layout, int index)
{
    return index >= 0 && size_t(index) < layout.drawAreas.size() ? layout.drawAreas[size_t(index)] : DrawAreaSet{};
}

}  // namespace

int Wall_prefab3D::drawDetailSheet(ThreadTaskBase* /*task*/, const std::shared_ptr<DXF_IO>& document,
                                   const VORN::Vector3& origin, const std::shared_ptr<LayoutSet_WallOutFrame>& layout,
                                   const std::shared_ptr<LayoutSet_Contents>& contents, int sheetNumber,
                                   const std::vector<BaseObject*>& group, const std::string& floorPlanBlock,
                                   int contentsIndex, bool repeated, const LayoutExportCopy* exportCopy)
{
    if (!layerColours || !document || !layout || !contents)
        return 0;
    DXF_IO& doc = *document;
    const std::array<SheetElementSwitch, 8> switches = exportCopy ? exportCopy->switches.wall : wallSheetOptions;
    const auto inner = [&](int index) {
        const DrawAreaSet area = areaAt(*layout, index);
        return exportCopy ? layout->drawAreaInnerRect(area, exportCopy->layouts.tableTextHeight)
                          : layout->drawAreaInnerRect(area);
    };
    const auto centre = [&](int index) {
        const LayoutRect r = inner(index);
        return VORN::Vector3((r.left + r.right) / 2 + origin.x, (r.top + r.bottom) / 2 + origin.y, origin.z);
    };
    const auto topLeft = [&](int index) {
        const LayoutRect r = inner(index);
        return VORN::Vector3(r.left + origin.x, r.top + origin.y, origin.z);
    };

    // The same-number list, the sheet sizes and the view extents are this wall's drawing state:
    // written under its lock, so that two sheets of one wall never interleave.
    std::unique_lock lock(drawingLock);
    drawingCache.clear();
    std::vector<BaseObject*> members = group;
    sortMembersByFloor(members);
    if (members.empty())
        members.push_back(this);
    groupedObjects = members;
    drawingScaleA = layout->scale;
    drawingScaleB = drawingScaleA * 0.0025f;
    drawingScaleC = drawingScaleB * 16.0f;

    std::string drawingNumber;
    drawSheetFrame(doc, origin, *layout, *contents, sheetNumber, contentsIndex, repeated,
                   collectQualifiedNames(members, 0, int(members.size())), switches[3] != 0, switches[4] != 0,
                   switches[5] != 0, false, drawingNumber, 1, std::string(),
                   exportCopy ? &exportCopy->layouts : nullptr);

    // Legend.
    {
        const float k = drawingScaleC, A = drawingScaleB * 1.5f * 1000.0f;
        auto scope = doc.beginBlock("", topLeft(LayoutSet_WallOutFrame::Legend) * 1000.0f, "详细标注", true);
        const VORN::Vector3 normal(0, 0, 1);
        const auto text = [&](const char* t, float x, float y, float width) {
            doc.addMText(t, VORN::Vector3(x, y, 0), width, A, A, "详细标注", 0.0f, 256, 4);
        };
        text("图例：", 0, -65 * k, 3 * A);
        doc.addInsert(VORN::Vector3(0, -180 * k, 0), "详细标注", "mian_c_2", k, 0.0f, normal);
        text("粗糙面", 75 * k + A / 2, -245 * k, 3 * A);
        doc.addInsert(VORN::Vector3(0, -360 * k, 0), "详细标注", "mian_m_2", k, 0.0f, normal);
        text("模板面", 75 * k + A / 2, -425 * k, 3 * A);
        doc.addInsert(VORN::Vector3(0, -540 * k, 0), "详细标注", "mian_hach_2", k, 0.0f, normal);
        // On two lines from the top of the one it would take: as LibreCAD prints ideographs, the
        // note on one line reaches into the view beside the legend.
        doc.addMText("装配方向/内面\\P（正视图方向）", VORN::Vector3(75 * k + A / 2, -605 * k + A / 2, 0), 8 * A, A, A,
                     "详细标注", 0.0f, 256, 1);
    }

    const subwall_mainSetting* m = mainSetting.get();
    VORN::Vector2 lastSize(0, 0), elevationSize(0, 0);
    lastSize = drawSideView(document, centre(LayoutSet_WallOutFrame::LeftView), true);
    drawTopView(document, centre(LayoutSet_WallOutFrame::TopView));
    elevationSize = drawFrontBackView(document, centre(LayoutSet_WallOutFrame::MainView), true);
    elevationSize = drawFrontBackView(document, centre(LayoutSet_WallOutFrame::BackView), false);
    drawBottomView(document, centre(LayoutSet_WallOutFrame::BottomView));
    lastSize = drawSideView(document, centre(LayoutSet_WallOutFrame::RightView), false);

    lastSize = placeWallSectionViews(
        statistics.centreLines, centre(LayoutSet_WallOutFrame::SectionView), lastSize,
        [&](const VORN::Vector3& at, const VORN::Vector3& middle, int j) { return drawSectionView(document, at, middle, j); });
    if (m && (m->haveWarmComponent || m->haveOutsideComponent))
        lastSize = drawConnectorLayoutView(document, centre(LayoutSet_WallOutFrame::ConnectorLayout));
    if (switches[6])
        drawAxonometricView(document, layout->axonometricScale, centre(LayoutSet_WallOutFrame::AxonometricView));
    if (switches[1])
        drawPositioningView(document, topLeft(LayoutSet_WallOutFrame::LocationPlan), floorPlanBlock);
    // The tables' box (millimetres), for the level marks to keep off: a wall with many embedded
    // parts has a long parts table that runs down beside the views' top level line.
    double tablesBox[4] = {0, 0, 0, 0};
    bool tablesMeasured = false;
    // The tables of both halves print their texts at 1.875 mm on paper: a block scale of the
    // sheet's / 40, times the table text factor, times this enlargement of their 60-unit texts.
    const float tableBlockScale = layout->scale / 40.0f * layout->tableTextFactor * kWallTableEnlargement;
    if (switches[0]) {
        // From the top-left corner of their area, narrow enough to end short of the title block.
        const LayoutRect area = inner(LayoutSet_WallOutFrame::EmbeddedPartList);
        const VORN::Vector3 at((area.left + origin.x) * 1000.0f, (area.top + origin.y) * 1000.0f, origin.z * 1000.0f);
        DXF_IO::BlockScope tables = doc.beginBlock("", at, "PC-表格线", true);
        if (DRW_Insert* insert = tables.insert())
            insert->xscale = insert->yscale = double(tableBlockScale);
        drawSheetTables(document, VORN::Vector3::ZERO);
        tables.end();
        tablesMeasured = doc.blockContentBox(tables.block(), tablesBox, 1.0);
        if (tablesMeasured)
            for (int k = 0; k < 4; ++k)
                tablesBox[k] = double(k % 2 ? at.y : at.x) + double(tableBlockScale) * tablesBox[k];
    }
    // The reinforcement view's labels and dimension rows reach out to both sides: where they run
    // out of its area, the view is drawn again at the next standard scale that fits, its texts
    // sized for that scale, and the scale written under its title.
    drawViewAtStandardScale(doc, areaAt(*layout, LayoutSet_WallOutFrame::MainRebarView).rect, origin, layout->scale,
                            [&](float viewScale) {
                                drawingScaleA = viewScale;
                                drawingScaleB = viewScale * 0.0025f;
                                drawingScaleC = drawingScaleB * 16.0f;
                                elevationSize = drawFrontReinforcementView(
                                    document, centre(LayoutSet_WallOutFrame::MainRebarView));
                            });
    drawingScaleA = layout->scale;
    drawingScaleB = drawingScaleA * 0.0025f;
    drawingScaleC = drawingScaleB * 16.0f;

    // Cut sections, numbered across the four lists.
    WallCutAreas areas;
    areas.largeHorizontal = centre(LayoutSet_WallOutFrame::LargeSectionX);
    areas.smallHorizontalY = centre(LayoutSet_WallOutFrame::SmallSectionX).y;
    areas.largeVertical = centre(LayoutSet_WallOutFrame::LargeSectionY);
    areas.smallVerticalX = centre(LayoutSet_WallOutFrame::SmallSectionY).x;
    areas.smallVerticalTop = topLeft(LayoutSet_WallOutFrame::SmallSectionY).y;
    areas.origin = origin;
    areas.windowPlateDrop = statistics.hasWindowPlates && m ? m->windowPlateBulgWidth : 0.0f;
    lastSize = placeWallCutSections(statistics.edgeDimLines, statistics.solidDimLines, statistics.barMarkLines,
                                    statistics.heightMarkLines, areas, elevationSize, lastSize,
                                    [&](const VORN::Vector3& at, const VORN::Vector3& a, const VORN::Vector3& b,
                                        int number, int flags, bool large) {
                                        return drawCutSection(document, at, a, b, number, flags, large);
                                    });
    const VORN::Vector3 outerLeafAt = centre(LayoutSet_WallOutFrame::OuterLeafRebar);
    if (outerLeafPart)
        drawOuterLeafRebarView(document, outerLeafAt);

    if (switches[2]) {
        // The schedule's right edge on its area's; it runs down to the outer leaf's area where
        // that view is drawn, else to two layout units over the sheet's bottom, and continues
        // in columns to its left.
        const LayoutRect R = inner(LayoutSet_WallOutFrame::RebarTable);
        const VORN::Vector3 blockAt((R.right + origin.x) * 1000.0f - kRebarScheduleWidth * 1000.0f * tableBlockScale,
                                    (R.top + origin.y) * 1000.0f, origin.z * 1000.0f);
        const float unit = 0.03f * layoutRectHeight(layout->sheetRect);
        const float floorY = outerLeafPart ? areaAt(*layout, LayoutSet_WallOutFrame::OuterLeafRebar).rect.top + unit / 2
                                           : layout->sheetRect.bottom + 2 * unit;
        auto scope = doc.beginBlock("", blockAt, "PC-符号", true);
        if (DRW_Insert* insert = scope.insert()) {
            insert->xscale = double(tableBlockScale);
            insert->yscale = insert->xscale;
        }
        drawWallRebarTables(*this, doc, VORN::Vector3::ZERO,
                            ((floorY + origin.y) * 1000.0f - blockAt.y) / tableBlockScale / 1000.0f);
    }
    // A level line that would run into the tables stops short of them, its marks with it (the
    // views' extents are this sheet's drawing state, used only by the marks from here on).
    if (tablesMeasured)
        for (std::shared_ptr<void>& entry : drawingCache) {
            if (!entry) continue;
            auto& r = *std::static_pointer_cast<ViewExtentRecord>(entry);
            const double top = std::max(r.top, r.bottom) * 1000.0, bottom = std::min(r.top, r.bottom) * 1000.0;
            const double reach = (double(r.right) + 0.5) * 1000.0 + 60.0 * double(r.size) * 3.0;
            if (top + 300.0 * double(r.size) >= tablesBox[1] && bottom <= tablesBox[3] && reach > tablesBox[0] &&
                double(r.left) * 1000.0 < tablesBox[0])
                r.right = std::max(r.left, float((tablesBox[0] - 60.0 * double(r.size) * 3.0) / 1000.0 - 0.5));
        }
    drawLevelMarks(document);
    return 0;
}

}  // namespace zel
