// Sections "1-1剖面" (at the drawing origin's height: cut bars, hoops) and "2-2剖面" (0.1 above
// the concrete foot: grout sleeves and sleeve hoops) of the column sheet.
#include "column/Column2.h"

#include <string>
#include <vector>

#include "catalogue/Column2D_Data.h"
#include "column/ColumnSetting2.h"
#include "drawing/column/ColumnViewSteps.h"
#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "dxf/PolarDimensions.h"
#include "geometry/MoveableMesh.h"
#include "layout/DimProcessor.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

using VORN::Matrix4;
using VORN::Vector2;
using VORN::Vector3;

Vector2 Column2::drawSectionView(DXF_IO& document, const Vector3& anchor, int sectionNumber)
{
    const ColumnSetting2& s = *setting;
    if (sectionNumber == 1 && s.mColumnType == 1)
        return Vector2(0, 0);
    const float t = drawingUnit;
    const Vector3 R = drawingOrigin;
    float footY = R.y;
    if (mesh)
        footY = mesh->getBounds().getMinimum().y + 0.1f;
    const Vector3 camera = sectionNumber == 0 ? R : Vector3(R.x, footY, R.z);
    const Matrix4 view = columnViewMatrix(*this, 1, camera);
    const std::array<float, 4> outline = drawColumnOutline(*this, document, view, anchor);
    DimProcessor processor;
    setupViewDimensions(view, processor, outline);
    processor.rowSpacing[0] = processor.rowSpacing[1] = processor.rowSpacing[2] = processor.rowSpacing[3] = 2.5f;
    processor.sideOptions = {2, 2, 18, 1};

    const auto& box = processor.frameExtent;  // min x, max y, max x, min y
    const LabelLines hoopBands{LabelLine{Vector2(box[0], box[1] + 4.5f * t), Vector2(box[2], box[1] + 6 * t)}};
    const float hoopX = box[2] + 5.3f * t;
    const LabelLines hoopLines{LabelLine{Vector2(hoopX, box[3]), Vector2(hoopX, box[1])}};
    LabelLines bands, lines;
    addLabelGuides(processor, bands, lines, true);

    const std::shared_ptr<Column2D_Data> section = findDrawingSetting();
    const bool rectangular = section && !section->isCycle;

    if (sectionNumber == 0) {
        PolarPointMap keys;
        const std::pair<const RebarBatch*, int> cut[3] = {
            {verticalCornerBars, 0}, {verticalBSideBars, 1}, {verticalHSideBars, 2}};
        for (const auto& [group, which] : cut) {
            const auto copy = detachedGroup(group);
            if (!copy)
                continue;
            drawProjectedOutlineView(view, document, "PC-纵筋", anchor, copy.get(), ViewClipBox{}, "BYLAYER");
            const LabelLines none;
            if (which == 0)
                addRebarSectionLabels(view, processor, *copy, {bands[0]}, none, drawingScale);
            else if (which == 1)
                addRebarSectionLabels(view, processor, *copy, {bands[1]}, none, drawingScale);
            else
                addRebarSectionLabels(view, processor, *copy, none, {lines[1]}, drawingScale);
            if (rectangular)
                addRebarSectionDims(view, processor, *copy, true, false, false, true, ViewClipBox{}, -1, false);
            else
                collectBarPositions(view, copy.get(), keys);
        }
        if (const auto hoopCopy = detachedGroup(hoops)) {
            drawProjectedLinesView(view, document, "PC-箍筋", anchor, hoopCopy.get(), nullptr, 0, 0, ViewClipBox{},
                                   "BYLAYER");
            addRebarBatchDims(view, processor, *hoopCopy, false, true, true, false, ViewClipBox{}, -1, true, true, 0);
            addRebarBatchLabels(view, processor, *hoopCopy, hoopBands, hoopLines, false, drawingScale, 0,
                                ViewClipBox{}, true);
        }
        if (!keys.empty() && section) {
            std::shared_ptr<DXF_IO> shared(&document, [](DXF_IO*) {});
            writePolarDimensions(shared, anchor, Vector3::ZERO, keys, section->size_x * 0.5f, t, false);
        }
    } else {
        const Vector3 lo = drawingBounds.getMinimum(), hi = drawingBounds.getMaximum();
        ViewClipBox lower;
        lower.min = Vector3(lo.x, lo.y - 0.1f, lo.z);
        lower.max = Vector3(hi.x, drawingBounds.getCenter().y, hi.z);
        std::vector<std::shared_ptr<RebarData>> sleeveBars;
        for (const RebarBatch* group : {verticalCornerBars, verticalBSideBars, verticalHSideBars})
            if (group) {
                const auto bars = group->copyRebarList(true);
                sleeveBars.insert(sleeveBars.end(), bars.begin(), bars.end());
            }
        if (const auto all = detachedGroup(sleeveBars)) {
            drawObjectView(view, document, "灌浆套筒", anchor, all.get(), nullptr, false, false, lower, false);
            if (rectangular)
                addAnchorPlateDims(view, processor, *all, true, false, false, true, lower);
            std::vector<std::shared_ptr<RebarData>> pipes;
            for (const auto& plate : all->collectAnchorPlates())
                for (const auto& pipe : {plate->nearPipe, plate->farPipe})
                    if (pipe)
                        pipes.push_back(pipe);
            if (const auto pipeGroup = detachedGroup(pipes))
                drawProjectedLinesView(view, document, "灌浆套筒", anchor, pipeGroup.get(), nullptr, 0, 0,
                                       ViewClipBox{}, "BYLAYER");
        }
        if (const auto hoopCopy = detachedGroup(addedHoops)) {
            drawProjectedLinesView(view, document, "PC-箍筋", anchor, hoopCopy.get(), nullptr, 0, 0, ViewClipBox{},
                                   "BYLAYER");
            addRebarBatchDims(view, processor, *hoopCopy, false, true, true, false, ViewClipBox{}, -1, true, true, 0);
            addRebarBatchLabels(view, processor, *hoopCopy, hoopBands, hoopLines, false, drawingScale, 0,
                                ViewClipBox{}, true);
        }
    }

    drawCageLine(document, anchor);
    return closeColumnView(processor, document, anchor, sectionNumber == 0 ? "1-1剖面" : "2-2剖面");
}

}  // namespace zel
