// Floor plans: outlines of beams and axis lines, and the axis numbers in their bubbles.
#include <cmath>
#include <mutex>
#include <tuple>

#include "dxf/DXF_IO.h"
#include "dxf/DocumentLock.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/AxisBubble.h"
#include "model/Shape3D.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

namespace zel {

using VORN::Vector3;

namespace {

// addAxisLabels finds, defines and inserts the bubble block by this one name, so a block already
// found under it is reused rather than redefined.
constexpr std::string_view kAxisBlock = "__AXIS";
constexpr std::string_view kAxisLayer = "PC-轴号";

}  // namespace

// Estimates how much of the bubble's diameter a number should span: the mean character weight
// times a factor that grows with length. "1" gives 0.68 * 0.3 = 0.204; "A1" gives (1.0 + 0.68) / 2
// = 0.84, times 0.5 = 0.42. From five bytes on, the factor stays at 0.65.
float axisLabelWidthFactor(std::string_view text)
{
    const size_t n = text.size();
    if (n == 0)
        return 0.0f;
    float sum = 0;
    for (unsigned char c : text)
        sum += ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) ? 1.0f : 0.68f;
    const float a = sum / static_cast<float>(n);
    static constexpr float kByLength[] = {0.0f, 0.3f, 0.5f, 0.55f, 0.6f};
    return a * (n < 5 ? kByLength[n] : 0.65f);
}

void DXF_IO::addOutline(const Shape3D& object, std::string_view layer, const VORN::Matrix4& transform, int option)
{
    if (!object.outline)
        return;
    // Work on a copy: moving the object's own vertices would shift its outline again on every
    // export.
    MultiLine copy(*object.outline);
    for (SingleLine& line : copy.lines) {
        for (auto& v : line.vertices)
            v.setPosition(transform * v.position());
        // Arc data derived from the old vertices no longer fits the moved ones.
        line.markArcsStale();
    }
    addMultiLine(copy, Vector3(0, 0, 0), layer, 1.0f, option != 0);
}

void DXF_IO::addAxisLabels(TextBatch& holder, const VORN::Matrix4& transform,
                           std::vector<std::shared_ptr<BaseObject>> axisObjects)
{
    if (!data)
        return;
    dx_ifaceBlock* block = nullptr;
    {
        // Floor plans written at once by several threads define the block once.
        std::lock_guard guard(axisMutex_);
        block = findBlock(kAxisBlock);
        if (block)
            shareBlockWithSheet(kAxisBlock);
        if (!block) {
            beginBlock(kAxisBlock, DRW_Coord(0, 0, 0), "0", false);
            // Radius 1 lets an insert's scale serve directly as the bubble's radius.
            addCircle(DRW_Coord(0, 0, 0), 1.0, kAxisLayer, "BYLAYER", 256);
            endBlock();
            block = findBlock(kAxisBlock);
            if (block) {
                auto definition = std::make_shared<DRW_Attrib>();
                definition->layer = kAxisLayer;
                definition->tag = "A";
                definition->text = "A";
                definition->basePoint = DRW_Coord(-0.4f, -0.4f, 0);
                definition->secPoint = DRW_Coord(-0.4f, -0.4f, 0);
                definition->height = 0.9f;
                DocumentLock lock(mutex);
                block->attdefs.push_back(std::move(definition));
            }
        }
    }

    const Vector3 scale = holder.getScale();
    const VORN::Quaternion orientation = holder.getOrientation();
    for (const auto& label : holder.snapshot()) {
        if (!label)
            continue;
        const std::string text = label->text.asUTF8();
        if (text.empty())
            continue;  // an empty number has no width factor and nothing to show
        // The holder's rotation comes first, then its scale per axis, then the caller's transform;
        // with uneven scales, swapping the first two gives a different point.
        Vector3 p = orientation * label->position;
        p = Vector3(p.x * scale.x, p.y * scale.y, p.z * scale.z);
        p = transform * p;
        // The glyphs must be built before the bounds are read, because the text height t comes
        // from them.
        label->buildGlyphs();
        const float t = std::fabs(label->bounds[3] - label->bounds[1]);
        p.y += t / 2;
        auto [centre, diameter] = findAxisBubble(p, t, axisObjects, transform, 1.0f);
        // A diameter of -1 means no bubble was found; one more search with 3 in place of 1 runs
        // before the label falls back to plain text.
        if (diameter == -1.0)
            std::tie(centre, diameter) = findAxisBubble(p, t, axisObjects, transform, 3.0f);
        // The search takes p unscaled, so the factor of 1000 for the drawing is applied only after
        // it.
        p = p * 1000.0f;
        if (diameter != -1.0 && block) {
            const float D = static_cast<float>(diameter);
            auto* insert = new DRW_Insert;
            insert->name = std::string(kAxisBlock);
            insert->layer = kAxisLayer;
            insert->basePoint = DRW_Coord(centre.x * 1000.0, centre.y * 1000.0, centre.z * 1000.0);
            insert->xscale = insert->yscale = D * 0.5 * 1000.0;
            insert->zscale = 1.0;
            // Half the text width. For "1" and D = 0.8, g = 0.204 * 0.4 = 0.0816, so the two fit
            // points end up 163.2 drawing units apart, 240 below the centre, with a text height of
            // 480.
            const float g = axisLabelWidthFactor(text) * 0.5f * D;
            for (const auto& definition : block->attdefs) {
                // Each insert gets its own copy; writing the number through the shared definition
                // would change the block itself.
                auto value = std::make_shared<DRW_Attrib>(*definition);
                value->eType = DRW::ATTRIB;
                value->text = text;
                value->positionFinal = true;
                value->heightFinal = true;
                value->basePoint = DRW_Coord((centre.x - g) * 1000.0, (centre.y - 0.3 * D) * 1000.0, 0);
                value->secPoint = DRW_Coord((centre.x + g) * 1000.0, (centre.y - 0.3 * D) * 1000.0, 0);
                value->height = D * 1000.0 * 0.6;
                value->alignH = DRW_Text::HFit;
                insert->attlist.push_back(std::move(value));
            }
            addEntity(insert);
        } else {
            addText(text, p, t * 1000.0f, kAxisLayer, 256, label->charWidth);
        }
    }
    axisObjects.clear();
}

}  // namespace zel
