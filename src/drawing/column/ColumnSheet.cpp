// The column detail sheet: frame and title block, then every view, detail and table of the
// column at its area of the column layout, in a fixed order.
#include "column/Column2.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "drawing/SheetFrame.h"
#include "drawing/SheetViewFit.h"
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

namespace {

// The key-slot details hang 3 m below the axonometric view's centre, the top one 3 m right of the
// bottom one, whatever the scale. Where they reach out of the free part of the axonometric
// view's area below that view (the band reaching right up to the next area), the two are set side
// by side in that band at the first standard scale at which both fit, drawn for it so that their
// texts keep their size on paper, and each is marked with its scale. The scale is found on drafts
// in a scratch document, so that the sheet holds only the details drawn.
void drawKeySlotDetails(Column2& column, DXF_IO& document, const LayoutSet_Column& layout,
                        const ColumnSheetPlacement& place, const Vector3& c13, const VORN::Vector2& axonometric)
{
    const Vector3 bottomAt(c13.x, c13.y - 3, c13.z), topAt(c13.x + 3, c13.y - 3, c13.z);
    const float sheetScale = layout.scale > 0 ? layout.scale : 1.0f;
    const auto draw = [&](DXF_IO& into, float n, DrawnView& bottom, DrawnView& top) {
        bottom = drawViewBlock(into, [&] { column.drawBottomKeySlotDetail(into, bottomAt, n); });
        top = drawViewBlock(into, [&] { column.drawTopKeySlotDetail(into, topAt, n); });
        return bottom.measured && top.measured;
    };
    double l, t, r, b;
    place.innerBox(LayoutSet_Column::AxonometricView, l, t, r, b);
    if (!(r > l && t > b)) {
        DrawnView bottom, top;
        draw(document, sheetScale, bottom, top);
        return;  // no area to keep them in
    }
    const double below = double(c13.y - place.origin.y) - double(axonometric.y) / 2;
    if (below > b && below < t)
        t = below;
    double right = r;
    double nearest = INFINITY;
    for (size_t i = 0; i < layout.drawAreas.size(); ++i) {
        const LayoutRect& other = layout.drawAreas[i].rect;
        if (i == size_t(LayoutSet_Column::AxonometricView) || other.left < r || other.bottom >= t || other.top <= b)
            continue;
        nearest = std::min(nearest, double(other.left));
    }
    if (std::isfinite(nearest))
        right = nearest;
    const SheetBox band = sheetBoxOf(LayoutRect(float(l), float(t), float(right), float(b)), place.origin);

    float chosen = sheetScale;
    bool moved = false;
    {
        DXF_IO scratch;
        scratch.newDocument("key-slot-draft.dxf", false);
        for (float n : standardViewScales()) {
            if (n < sheetScale)
                continue;
            DrawnView bottom, top;
            if (!draw(scratch, n, bottom, top))
                break;
            if (n == sheetScale) {
                const SheetBox both{std::min(bottom.box.left, top.box.left), std::min(bottom.box.bottom, top.box.bottom),
                                    std::max(bottom.box.right, top.box.right), std::max(bottom.box.top, top.box.top)};
                if (band.holds(both, 1.0))
                    break;  // where they hang, they fit
            }
            chosen = n;
            moved = true;
            const double k = double(sheetScale) / double(n);
            const double gap = 0.1 * std::max(bottom.box.width(), top.box.width());
            if (k * (bottom.box.width() + gap + top.box.width()) <= band.width() &&
                k * std::max(bottom.box.height(), top.box.height()) <= band.height())
                break;
        }
    }
    DrawnView bottomSlot, topSlot;
    if (!draw(document, chosen, bottomSlot, topSlot) || !moved)
        return;
    const double k = double(sheetScale) / double(chosen);
    const double gap = 0.1 * std::max(bottomSlot.box.width(), topSlot.box.width());
    const double width = bottomSlot.box.width() + gap + topSlot.box.width();
    const double start = (band.left + band.right) / 2 - k * width / 2, middle = (band.bottom + band.top) / 2;
    const double step = k * (bottomSlot.box.width() + gap);
    placeDrawnView(bottomSlot, bottomSlot.box.left, (bottomSlot.box.bottom + bottomSlot.box.top) / 2, start, middle, k);
    placeDrawnView(topSlot, topSlot.box.left, (topSlot.box.bottom + topSlot.box.top) / 2, start + step, middle, k);
    markScaledView(document, bottomSlot, k, sheetScale);
    markScaledView(document, topSlot, k, sheetScale);
}

}  // namespace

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
    // A precast column that holds no bar is drawn bare: its sheet says so.
    if (layerColours && !hasDetailBars())
        drawNoBarsNote(document, origin, *layout, names);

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
        const double s = double(layout->scale) / 30.0 * factor;
        if (DRW_Insert* insert = block.insert()) {
            insert->xscale = s;
            insert->yscale = s;
        }
        // Texts of at least 1.85 mm on paper (the tables' 60 at 1:30 and factor 1 are 2 mm).
        const float charHeight =
            s > 0 && std::isfinite(s) ? std::max(60.0f, float(1.85 * double(layout->scale) / s)) : 60.0f;
        drawSheetTables(document, Vector3::ZERO, charHeight);
        block.end();
        // Tables wider or longer than their area take the free band around it; only what does
        // not fit even there is scaled down.
        // The legend's texts run past its area to the right: the tables keep the left edge the
        // table factor gives them and spread to the right.
        LayoutRect room = sheetTableRoom(*layout, LayoutSet_Column::Tables,
                                         manager ? manager->tableTextHeight : kDefaultTableTextHeight);
        room.left = std::min(layout->getDrawArea(LayoutSet_Column::Tables).rect.left, float(r - w * factor));
        fitInsertedBlock(document, block.insert(), block.block(), room, room, origin);
    }

    static constexpr int kElevationAreas[6] = {LayoutSet_Column::FaceBLower, LayoutSet_Column::FaceBUpper,
                                               LayoutSet_Column::FaceHLeft,  LayoutSet_Column::FaceHRight,
                                               LayoutSet_Column::Section3,   LayoutSet_Column::Section4};
    for (int i = 0; i < 6; ++i)
        drawElevationView(document, place.centre(kElevationAreas[i]), i);

    const Vector3 c13 = place.centreMetres(LayoutSet_Column::AxonometricView);
    VORN::Vector2 axonometric(0, 0);
    if (switches[3])
        axonometric = drawAxonometricView(document, layout->axonometricScale, c13);
    drawKeySlotDetails(*this, document, *layout, place, c13, axonometric);
    if (switches[4])
        drawLocationPlan(document, place.topLeft(LayoutSet_Column::LocationPlan), planBlock);
    return 0;
}

}  // namespace zel
