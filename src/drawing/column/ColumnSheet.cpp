// The column detail sheet: frame and title block, then every view, detail and table of the
// column at its area of the column layout, in a fixed order.
#include "column/Column2.h"

#include <mutex>
#include <string>
#include <vector>

#include "drawing/SheetFrame.h"
#include "drawing/column/ColumnViewContext.h"
#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "floor/NameLabels.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Column.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/SheetElementLists.h"

namespace zel {

using VORN::Vector3;

int Column2::drawDetailSheet(ThreadTaskBase* /*task*/, const std::shared_ptr<DXF_IO>& documentPointer,
                             const Vector3& origin, const std::shared_ptr<LayoutSet_Column>& layout,
                             const std::shared_ptr<LayoutSet_Contents>& contents, int drawingIndex,
                             const std::vector<BaseObject*>& group, const std::string& planBlock, int contentsSection,
                             bool repeated)
{
    if ((stateFlags & kRemoved) || !documentPointer || !layout)
        return 0;
    DXF_IO& document = *documentPointer;
    const std::array<SheetElementSwitch, 9> switches = columnSheetOptions;
    const LayoutManager* manager = LayoutManager::getSingletonPtr();
    const ColumnSheetPlacement place{layout.get(), origin,
                                     manager ? manager->tableTextHeight : kDefaultTableTextHeight};

    // The same-number list and the sheet sizes are the column's drawing state, which sibling
    // tasks may read: written under the column's lock, held to the sheet's last item.
    std::lock_guard guard(lock);
    groupedObjects = sortObjectPointers(group);
    if (groupedObjects.empty())
        groupedObjects.push_back(this);
    drawingScale = layout->scale;
    drawingUnit = drawingScale * 0.0025f;
    drawingTextSize = drawingUnit * 16;

    const std::vector<std::string> names = collectQualifiedNames(groupedObjects, 0, int(groupedObjects.size()));
    std::string drawingNumber;
    static const LayoutManagerState kDefaultNumbering;
    if (contents)
        drawSheetFrame(document, origin, *layout, *contents, drawingIndex, contentsSection, repeated, names,
                       switches[5] != 0, switches[6] != 0, switches[7] != 0, false, drawingNumber, 0, "",
                       manager ? manager : &kDefaultNumbering);

    drawLegend(document, place.topLeft(LayoutSet_Column::Legend));
    drawTopView(document, place.centre(LayoutSet_Column::TopView));
    drawBottomView(document, place.centre(LayoutSet_Column::BottomView));
    drawSectionView(document, place.centre(LayoutSet_Column::Section1), 0);
    drawSectionView(document, place.centre(LayoutSet_Column::Section2), 1);
    drawHoopDetail(document, place.centre(LayoutSet_Column::HoopDetail), 0);
    drawHoopDetail(document, place.centre(LayoutSet_Column::HoopDetailSleeve), 1);
    drawColumnDetail(document, place.centre(LayoutSet_Column::ColumnDetail));

    // The tables in a block scaled by the sheet scale and the table text factor, its right edge
    // kept at the area's inner right edge.
    {
        double l, t, r, b;
        place.innerBox(LayoutSet_Column::Tables, l, t, r, b);
        const double w = r - l, factor = layout->tableTextFactor;
        const Vector3 at(float((r + origin.x - w * factor) * 1000.0), float((t + origin.y) * 1000.0),
                         origin.z * 1000.0f);
        DXF_IO::BlockScope block = document.beginBlock({}, at, "PC-符号", true);
        if (DRW_Insert* insert = block.insert()) {
            const double s = double(layout->scale) / 30.0 * factor;
            insert->xscale = s;
            insert->yscale = s;
        }
        drawSheetTables(document, Vector3::ZERO);
        block.end();
    }

    static constexpr int kElevationAreas[6] = {LayoutSet_Column::FaceBLower, LayoutSet_Column::FaceBUpper,
                                               LayoutSet_Column::FaceHLeft,  LayoutSet_Column::FaceHRight,
                                               LayoutSet_Column::Section3,   LayoutSet_Column::Section4};
    for (int i = 0; i < 6; ++i)
        drawElevationView(document, place.centre(kElevationAreas[i]), i);

    const Vector3 c13 = place.centreMetres(LayoutSet_Column::AxonometricView);
    if (switches[3])
        drawAxonometricView(document, layout->axonometricScale, c13);
    drawBottomKeySlotDetail(document, Vector3(c13.x, c13.y - 3, c13.z));
    drawTopKeySlotDetail(document, Vector3(c13.x + 3, c13.y - 3, c13.z));
    if (switches[4])
        drawLocationPlan(document, place.topLeft(LayoutSet_Column::LocationPlan), planBlock);
    return 0;
}

}  // namespace zel
