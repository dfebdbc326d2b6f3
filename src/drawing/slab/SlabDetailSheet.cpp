// The slab panel detail sheet: the frame, both plan views, the two sections, the tables, the floor
// texts of a TC panel and the location plan, each at its area of the slab panel layout. The sheet
// runs on an export worker: it reads the panel and the model and writes only into the document
// and the sheet's own data.
#include <algorithm>
#include <cmath>
#include <string>

#include "catalogue/ComponentNumbering.h"
#include "drawing/MemberFloorOrder.h"
#include "drawing/SheetFrame.h"
#include "drawing/SheetViewFit.h"
#include "drawing/slab/SlabSheetData.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxfrw/DRW_Entities.h"
#include "floor/FloorLayer.h"
#include "floor/NameLabels.h"
#include "foundation/LogBase.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubPlate.h"
#include "layout/ProjectionReuseScope.h"
#include "layout/SheetElementLists.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector3;

namespace {

DrawAreaSet slabSheetArea(const LayoutSet_SubPlate& layout, int index)
{
    return index >= 0 && size_t(index) < layout.drawAreas.size() ? layout.drawAreas[size_t(index)] : DrawAreaSet{};
}

// The location plan's fit: the content box of the floor scaled into the inner box; an axis
// without extent is fitted by the other alone. 0 when the box is null or has no extent.
float locationPlanScale(const VORN::Aabb& box, const LayoutRect& inner)
{
    if (box.isNull())
        return 0.0f;
    const Vector3 half = box.getHalfSize();
    const bool useX = std::isfinite(half.x) && half.x > 0, useZ = std::isfinite(half.z) && half.z > 0;
    const float gx = useX ? layoutRectWidth(inner) / (2 * half.x) : 0.0f;
    const float gz = useZ ? layoutRectHeight(inner) / (2 * half.z) : 0.0f;
    if (useX && useZ)
        return std::min(gx, gz);
    return useX ? gx : gz;
}

}  // namespace

int32_t subPlate::identicalPanelsOnFloor() const
{
    const FloorLayer* floor = owningFloorLayer(*this);
    if (!floor)
        return 1;
    const std::shared_ptr<IDData> own = makeIdData(true);
    int32_t count = 0;
    for (const Plate* region : floor->childrenOfType<Plate>())
        for (const subPlate* panel : region->childrenOfType<subPlate>()) {
            if (panel == this) {
                ++count;
                continue;
            }
            const std::shared_ptr<IDData> other = panel->makeIdData(true);
            if (own && other && own->matches(*other, 2, 0))
                ++count;
        }
    return std::max(count, 1);
}

int subPlate::drawDetailSheet(ThreadTaskBase* /*task*/, const std::shared_ptr<DXF_IO>& documentPointer,
                              const Vector3& origin, const std::shared_ptr<LayoutSet_SubPlate>& layoutPointer,
                              const std::shared_ptr<LayoutSet_Contents>& contents, int sheetNumber,
                              const std::vector<BaseObject*>& panels, const std::string& planBlock, int floorIndex,
                              bool duplicate, int32_t holeDimOption, int32_t panelDimOption,
                              const LayoutExportCopy* exportCopy) const
{
    if (!documentPointer || !layoutPointer)
        return 0;
    DXF_IO& document = *documentPointer;
    const LayoutSet_SubPlate& layout = *layoutPointer;
    const auto inner = [&](int index) {
        const DrawAreaSet area = slabSheetArea(layout, index);
        return exportCopy ? exportCopy->drawAreaInnerRect(layout, area) : layout.drawAreaInnerRect(area);
    };
    const auto centre = [&](int index) {
        const LayoutRect r = inner(index);
        return Vector3((r.left + r.right) / 2 + origin.x, (r.top + r.bottom) / 2 + origin.y, origin.z);
    };
    const ExportDxfParm* options = document.exportOptions.get();

    // The sheet's own data: the group list, the switches, the bar statistics.
    SlabSheetData sheet;
    sheet.switches = exportCopy ? exportCopy->switches.slab : slabSheetOptions;
    sheet.group = sortObjectPointers(panels);
    if (sheet.group.empty())
        sheet.group.push_back(const_cast<subPlate*>(this));
    PanelDrawingChoice choice;
    if (options)
        choice.hideHandRingRow = options->bottomRebarTableHidesRings;
    PanelRebarStatistics statistics = rebarStatistics(layout.vertical, options ? &choice : nullptr, false);
    sheet.statistics = std::move(statistics.rows);
    sheet.frame = statistics.frame;

    const std::shared_ptr<plateSetting> setting = effectivePlateSetting();
    const int32_t slabKind = setting ? setting->slabType : 0;
    const bool vertical = layout.vertical;
    const float scale = layout.scale;
    const bool mainExtend = options && options->mainViewExtendedDims;
    const bool sectionExtend = options && options->sectionExtendedDims;

    // Frame and title block.
    std::string drawingNumber;
    if (contents)
        drawSheetFrame(document, origin, layout, *contents, sheetNumber, floorIndex, duplicate,
                       collectQualifiedNames(sheet.group, 0, int(sheet.group.size())), sheet.switches[7] != 0,
                       sheet.switches[8] != 0, sheet.switches[9] != 0, sheet.switches[12] != 0, drawingNumber, 0,
                       mouldName, exportCopy ? &exportCopy->layouts : nullptr);

    // Plan views and sections, each at the sheet's scale in its area, or at the next standard
    // scale that fits it; the outline view leaves its box in the sheet's data.
    // The areas stand a unit of the layout (a fortieth of the sheet's height) apart: each view may
    // take two fifths of that round its area, so that a fifth stays clear between two views
    // whatever a reader adds round their texts.
    const double roomAround = 0.4 * 0.025 * double(layoutRectHeight(layout.sheetRect)) * 1000.0;
    // A view drawn again at another scale takes its bar projections from its first drawing.
    const auto inArea = [&](int index, auto&& draw) {
        ProjectionReuseScope reuse;
        drawViewAtStandardScale(document, slabSheetArea(layout, index).rect, origin, scale, draw, roomAround);
    };
    inArea(LayoutSet_SubPlate::FormworkPlan, [&](float at) {
        drawPlanViews(documentPointer, centre(LayoutSet_SubPlate::FormworkPlan), 0, at, vertical, holeDimOption,
                      true, panelDimOption, mainExtend, sheet);
    });
    inArea(LayoutSet_SubPlate::Section1, [&](float at) {
        drawSections(documentPointer, centre(LayoutSet_SubPlate::Section1), 2, 0, at, vertical, sectionExtend);
    });
    inArea(LayoutSet_SubPlate::RebarPlan, [&](float at) {
        drawPlanViews(documentPointer, centre(LayoutSet_SubPlate::RebarPlan), 0, at, vertical, holeDimOption,
                      false, 0, true, sheet);
    });
    inArea(LayoutSet_SubPlate::Section2, [&](float at) {
        drawSections(documentPointer, centre(LayoutSet_SubPlate::Section2), 4, 0, at, vertical, sectionExtend);
    });

    if (sheet.switches[10] != 0)
        inArea(LayoutSet_SubPlate::AxonometricView, [&](float at) {
            drawAxonometricView(document, vertical, at, layout.axonometricScale,
                                centre(LayoutSet_SubPlate::AxonometricView), sheet);
        });

    if (sheet.switches[11] != 0)
        inArea(LayoutSet_SubPlate::WaterElectricPlan, [&](float at) {
            drawEmbeddedPartsView(documentPointer, vertical, holeDimOption, options ? options->roundHoleDimStyle : 1,
                                  at, layout.embedViewScale, centre(LayoutSet_SubPlate::WaterElectricPlan));
        });

    // A PK3 panel shows its truss type right of the section 1-1 area.
    // They have no area of their own: they are kept in the band right of section 1-1, under the
    // section 2-2 area and above the electrical and plumbing view's area.
    if (slabKind == 1) {
        const LayoutRect section = inner(LayoutSet_SubPlate::Section1);
        const LayoutRect above = slabSheetArea(layout, LayoutSet_SubPlate::Section2).rect;
        const LayoutRect below = slabSheetArea(layout, LayoutSet_SubPlate::WaterElectricPlan).rect;
        const LayoutRect band(section.right, above.bottom, std::max(above.right, section.right), below.top);
        drawViewInArea(document, band, band, origin, [&] {
            drawTrussViews(document, Vector3(section.right + 1.0f + origin.x, section.top + origin.y, origin.z),
                           scale);
        }, scale);
    }

    // Tables, in a block at the tables' corner scaled with the layout.
    const LayoutRect tables = inner(LayoutSet_SubPlate::Tables);
    const float f = layout.tableTextFactor;
    // The block prints a unit as f / 25 mm on paper (its scale is the sheet's / 25 x f).
    if (f > 0 && std::isfinite(f))
        sheet.tableTextMinimum = 1.875f * 25.0f / f;
    const Vector3 tableAt((tables.right - layoutRectWidth(tables) * f + origin.x) * 1000.0f,
                          (tables.top + origin.y) * 1000.0f, origin.z * 1000.0f);
    {
        DXF_IO::BlockScope block = document.beginBlock({}, tableAt, "PC-符号", true);
        if (DRW_Insert* insert = block.insert()) {
            insert->xscale = double(scale) / 25.0 * double(f);
            insert->yscale = insert->xscale;
        }
        Vector3 cursor = Vector3::ZERO;
        drawSheetTables(document, cursor, drawingNumber, sheet);
    }

    // A TC panel names its storeys and its count on the floor under the tables.
    if (slabKind == 2 && document.hasDrawing()) {
        const FloorLayer* floor = owningFloorLayer(*this);
        const std::string storeys = floor ? floor->storeyText() : std::string();
        const auto floorText = [&](const std::string& text, float dy) {
            document.addText(text, Vector3(tableAt.x + 2000.0f, tableAt.y - dy, tableAt.z), 125.0f, "0", 256, 1.0f);
        };
        floorText("所在楼层:" + storeys, 1150.0f);
        floorText("构件数量:" + std::to_string(identicalPanelsOnFloor()), 1300.0f);
    }

    // Location plan: the floor's plan block fitted into its area, the group's panels marked on it.
    if (sheet.switches[6] != 0) {
        const FloorLayer* floor = owningFloorLayer(*this);
        const LayoutRect area = inner(LayoutSet_SubPlate::LocationSketch);
        const VORN::Aabb box = floor ? floor->contentBounds() : VORN::Aabb();
        const float g = floor ? locationPlanScale(box, area) : 0.0f;
        if (g > 0 && std::isfinite(g)) {
            if (!document.findBlock(planBlock)) {
                // An insert of a missing block makes the file invalid: no plan, one message per
                // document.
                if (document.missingPlanBlockReports.fetch_add(1) == 0)
                    consolePrint("定位图块 " + escapeConsoleMarkup(planBlock) + " 不存在，未绘制定位图",
                                 kConsoleError);
            } else {
                const Vector3 minimum = box.getMinimum();
                const Vector3 at((area.left - minimum.x * g + origin.x) * 1000.0f,
                                 (area.top + minimum.z * g + origin.y) * 1000.0f, origin.z * 1000.0f);
                DXF_IO::BlockScope block = document.beginBlock({}, at, "PC-方位指示", true);
                document.addInsert(Vector3::ZERO, "PC-dim1", planBlock, g, 0.0f, Vector3(0, 0, 1));
                for (BaseObject* object : sheet.group) {
                    const auto* panel = dynamic_cast<const subPlate*>(object);
                    if (panel && owningFloorLayer(*panel) == floor)
                        panel->drawLocationMark(document, g);
                }
            }
        }
    }
    return 0;
}

}  // namespace zel
