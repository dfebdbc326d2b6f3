// The wall's reinforcement cut sections: the concrete cut, every bar group of the cut parts as bar
// lines (bars in the cut plane) or bar sections (bars piercing it), grout sleeves, labels,
// dimension rows and the caption "n-n".
#include <cmath>

#include "drawing/wall/WallViewHelpers.h"
#include "dxf/BarViews.h"
#include "dxf/DXF_IO.h"
#include "dxf/ObjectViews.h"
#include "layout/DimProcessor.h"
#include "layout/ViewMatrices.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "vorn/core/Matrix4.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

// Says how a group's bars run, which together with the kind of cut decides their look. Horizontal
// bars are lines in a plan cut and sections in an upright one, Vertical bars the reverse. Line
// groups are drawn as lines in both and get no dimensions.
enum class CutMode { Horizontal, Vertical, Line };

// Sides on which a group is dimensioned. The values are filled by position throughout, so the
// order left, top, right, bottom must not change; an empty {} means no dimensions.
struct CutSides {
    bool left = false, top = false, right = false, bottom = false;
};

// A copy of the group holding only its bar nearest the cut plane (smallest |view z|, then nearest
// the view origin); the group itself is never changed. Null when the group has no bar.
std::shared_ptr<RebarBatch> nearestBarCopy(const RebarBatch& group, const VORN::Matrix4& worldView)
{
    // Takes points from the group's own space to the view. The view origin lies on the cut line,
    // so z in view space is the distance from the cut plane.
    const VORN::Matrix4 M = worldView * wallWorldMatrix(group);
    std::shared_ptr<RebarData> best;
    float bestZ = 0, bestD = 0;
    for (const auto& bar : group.copyRebarList(true)) {
        // A bar without vertices has no point to measure and cannot be chosen.
        if (bar->shape.lines.empty() || bar->shape.lines.front().vertices.empty())
            continue;
        // Only the first vertex of the first line, moved by the bar's offset, stands for the whole
        // bar.
        const VORN::Vector3 p = M.transformAffine(bar->shape.lines.front().vertices.front().position() + bar->offset);
        const float z = std::fabs(p.z), d = std::sqrt(p.x * p.x + p.y * p.y);
        // Depths within 0.0005 count as equal, so rounding noise does not decide the choice. After
        // a bar with z 0.1000 and d 2.0, one with z 0.1003 and d 1.5 wins on d, while one with z
        // 0.1010 loses however near it is.
        if (!best || z < bestZ - 0.0005f || (std::fabs(z - bestZ) <= 0.0005f && d < bestD)) {
            best = bar;
            bestZ = z;
            bestD = d;
        }
    }
    if (!best)
        return nullptr;
    auto copy = std::make_shared<RebarBatch>();
    VORN::Vector3 gp = VORN::Vector3::ZERO, gs(1, 1, 1);
    VORN::Quaternion gq = VORN::Quaternion::IDENTITY;
    group.worldTransform(gp, gq, gs);
    // The copy has no parent node, so it takes the group's world transform as its own; otherwise
    // its bar would appear in another place than in the group. The qualified calls run the base
    // class setters directly, without virtual dispatch.
    copy->MultiThreadSceneNodePack::setPosition(gp);
    copy->MultiThreadSceneNodePack::setOrientation(gq);
    copy->MultiThreadSceneNodePack::setScale(gs);
    copy->addRebar(best->kindFlag)->copyFrom(*best);
    return copy;
}

}  // namespace

// Finds the parts the cut meets, sets the frame from them, then draws each part's bar groups slot
// by slot according to its kind. Bit 0x100 of flags makes it a plan cut; the other bits switch
// single groups on or off. Dimensions and labels gather in D and are written last, so nothing may
// be added after that. Without a document it returns a zero vector.
VORN::Vector2 Wall_prefab3D::drawCutSection(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& position,
                                            const VORN::Vector3& start, const VORN::Vector3& end, int number,
                                            int flags, bool align) const
{
    if (!document)
        return {0, 0};
    DXF_IO& doc = *document;
    const subwall_mainSetting* m = mainSetting.get();
    // Without a main setting the wall is treated as type 0, which follows the branches for types
    // other than 1 and 2.
    const int type = m ? m->wallPrefabType : 0;
    const bool plan = (flags & 0x100) != 0;
    const WallStatistics& s = statistics;
    const VORN::Vector3 c = (start + end) * 0.5f;
    // Alignment shifts the view along one axis only, by the distance of the cut's midpoint from
    // the body centre. A plan cut with its midpoint at x = 1.2 and a body centre at x = 1.0 gets
    // an offset of (0.2, 0).
    const VORN::Vector2 offset = !align ? VORN::Vector2(0, 0)
                                 : plan ? VORN::Vector2(c.x - s.bodyCentre.x, 0)
                                        : VORN::Vector2(0, c.y - s.bodyCentre.y);
    const VORN::Matrix4 V = makeViewMatrix(viewRotationForKind(plan ? 1 : 4), c, offset, 0.0f, true);
    const VORN::Matrix4 worldView = worldViewOf(*this, V);
    const VORN::Vector3 O = position * 1000.0f;
    const float h = drawingScaleB;

    std::vector<subwall_base*> parts = partsAtCut({start.x, start.y}, {end.x, end.y}, plan);
    DimProcessor D;
    D.textHeight = h;
    D.widthFactor = 0.85f;
    D.labelCharCount = 2;
    D.rowSpacing = {2.5f, 2.5f, 2.5f, 2.5f, 3.0f};
    D.sideOptions = {19, 19, 19, 19};
    D.mergeTolerance = 0.0161f;
    // A cut that meets no part gets a zero extent at the wall's centre: no dimensions, the caption
    // still placed.
    setViewExtents(V, D, parts, false);

    // Concrete cut and the working boxes around the cut line.
    const VORN::Vector3 A(start.x, start.y, -1000), B(end.x, end.y, 1000);
    drawPartSectionBlock(V, doc, "墙主体", O, mergedPart, &A, &B);
    // The boxes grow little along the cut and more across it, to take in bars just beside the
    // plane. For an upright cut at x = 2 from y = 0 to 3, box1 covers x 1.75 to 2.25 and box2 only
    // 1.9 to 2.1, both with y from -0.05 to 3.05. In a plan cut the two are equal.
    const VORN::Vector3 grow1 = plan ? VORN::Vector3(0.05f, 0.25f, 0) : VORN::Vector3(0.25f, 0.05f, 0);
    const VORN::Vector3 grow2 = plan ? VORN::Vector3(0.05f, 0.25f, 0) : VORN::Vector3(0.1f, 0.05f, 0);
    ViewClipBox box1, box2, none;
    // Start and end become minimum and maximum unsorted, so start must hold the smaller coordinate
    // along the cut. The z range of -1000 to 1000 set above keeps the wall's thickness from being
    // clipped.
    box1.min = A - grow1, box1.max = B + grow1;
    box2.min = A - grow2, box2.max = B + grow2;

    // Label lanes.
    const auto& e = D.frameExtent;
    LabelLines rows, columns;
    // The label row sits 2h above the frame in a plan cut and 4.5h above it in an upright one.
    const float y0 = e[1] + 2 * h + (plan ? 0.0f : 2.5f * h);
    rows.push_back({{e[0], y0}, {e[2], y0 + 1.5f * h}});
    columns.push_back({{e[0] - 5.5f * h, e[3]}, {e[0] - 5.5f * h, e[1]}});
    columns.push_back({{e[2] + 5.5f * h, e[3]}, {e[2] + 5.5f * h, e[1]}});

    // Dimension sides: A away from where the bars reach past the cut's end.
    bool swapped = false;
    if (plan) {
        std::vector<subwall_base*> carriers;
        for (subwall_base* p : parts)
            if (p->kind == subwall_base::kEndpoint || p->kind == subwall_base::kFlat)
                carriers.push_back(p);
        const RebarBox bars = partsRebarBox(carriers, false);
        // For a cut from x = 0 to 3, bars from 0.1 to 2.98 leave 0.02 at the end and 0.1 at the
        // start, so the sides stay. Bars from 0.02 to 2.9 swap them, as the gap at the end is
        // larger, and bars reaching 3.2 swap them at once for passing the end.
        if (!bars.isEmpty())
            swapped = bars.max.x > end.x || std::fabs(bars.max.x - end.x) > std::fabs(bars.min.x - start.x);
    }
    // Side A is the right in a plan cut, or the left when swapped, and the left in an upright cut.
    // Side B is the opposite one in each case, which keeps hoop dimensions apart from those of the
    // main bars.
    const CutSides sideA = plan ? (swapped ? CutSides{true, false, false, false} : CutSides{false, false, true, false})
                                : CutSides{true, false, false, false};
    const CutSides sideB = plan ? (swapped ? CutSides{false, false, true, false} : CutSides{true, false, false, false})
                                : CutSides{false, false, true, false};
    // Used for groups that get the side A dimension only in plan cuts; in upright cuts it adds no
    // side.
    const CutSides sideA2 = plan ? sideA : CutSides{};
    const CutSides bottom{false, false, false, true};
    const auto join = [](CutSides a, CutSides b) {
        return CutSides{a.left || b.left, a.top || b.top, a.right || b.right, a.bottom || b.bottom};
    };

    // One group in its mode: lines or sections, dimensions and labels.
    const auto draw = [&](RebarBatch* group, CutMode mode, const char* layer, CutSides sides, const ViewClipBox& clip,
                          bool withLabels, int endMode) {
        // Empty slots end here, which lets the calls below pass a slot without testing it first.
        if (!group)
            return;
        // Bars lying in the cut plane show as lines: Horizontal with plan true, or Vertical with
        // plan false, where both comparisons yield false and so match. The other two pairings
        // pierce the plane and become sections.
        const bool asLines = mode == CutMode::Line || (mode == CutMode::Horizontal) == plan;
        if (asLines) {
            drawProjectedLinesView(worldView, doc, layer, O, group, nullptr, 0, 0, clip, "BYLAYER");
            if (mode != CutMode::Line && (sides.left || sides.top || sides.right || sides.bottom))
                addRebarBatchDims(worldView, D, *group, sides.left, sides.top, sides.right, sides.bottom, clip, endMode,
                                  false, true, 4);
            if (withLabels)
                addRebarBatchLabels(worldView, D, *group, rows, columns, false, drawingScaleA, 0, clip, true);
        } else {
            // Sections are never labelled, so withLabels has an effect only for groups drawn as
            // lines.
            drawProjectedOutlineView(worldView, doc, layer, O, group, clip, "BYLAYER");
            if (sides.left || sides.top || sides.right || sides.bottom)
                addRebarPierceDims(worldView, D, *group, sides.left, sides.top, sides.right, sides.bottom, clip, endMode,
                                   true);
        }
    };
    // Either bit turns the sleeves on. They differ further down, where 0x8000 also replaces the
    // usual hoop and tie groups.
    const bool sleevesOn = (flags & 0x200) || (flags & 0x8000);
    const auto sleeves = [&](RebarBatch* group, bool dims) {
        if (!group || !sleevesOn)
            return;
        drawObjectView(worldView, doc, "灌浆套筒", O, group, nullptr, true, false, none, true);
        if (!dims)
            return;
        if (plan)
            addAnchorPlateDims(worldView, D, *group, false, !swapped, true, swapped, none);
        else
            addAnchorPlateDims(worldView, D, *group, false, false, false, true, none);
    };

    // Top and bottom link parts share one case, and only the first one met in the list is drawn.
    bool linkDrawn = false;
    for (subwall_base* part : parts) {
        const auto slot = [&](int n) { return barGroupInSlot(*part, n); };
        switch (part->kind) {
        case subwall_base::kBeam: {
            const ViewClipBox& clip = plan ? none : box1;
            // Beam hoops stand upright: a plan cut pierces them and dimensions them at the bottom,
            // an upright cut shows them as lines with dimensions at the top. End mode 0 is passed
            // just where hoops are pierced, here and for the endpoint and flat parts.
            const CutSides hoops = plan ? bottom : CutSides{false, true, false, false};
            draw(slot(1), CutMode::Horizontal, "PC-下部钢筋", sideA, none, true, -1);
            draw(slot(5), CutMode::Line, "PC-拉筋", {}, clip, true, -1);
            if (!plan)
                draw(slot(2), CutMode::Horizontal, "PC-扭筋", sideA, none, true, -1);
            if (!plan && (flags & 0x400)) {
                draw(slot(6), CutMode::Horizontal, "PC-下部钢筋", sideA, none, true, -1);
                draw(slot(7), CutMode::Horizontal, "PC-构造筋", sideA, none, true, -1);
            }
            draw(slot(3), CutMode::Vertical, "PC-箍筋", hoops, clip, true, plan ? 0 : -1);
            draw(slot(4), CutMode::Vertical, "PC-箍筋", hoops, clip, true, plan ? 0 : -1);
            break;
        }
        case subwall_base::kEndpoint: {
            // The condition reads as (type == 2 || !plan), so bars stay unclipped only in plan
            // cuts of walls of another type.
            const ViewClipBox& clip = type == 2 || !plan ? box2 : none;
            const bool sleeveBars = plan || (flags & 4);
            // A top floor wall leaves out slot 6, both its sleeves and its bars, while slot 5 is
            // still drawn.
            const bool omitSecond = m && m->isTopFloorWall;
            if (sleeveBars) {
                sleeves(slot(5), true);
                if (!omitSecond)
                    sleeves(slot(6), true);
                draw(slot(5), CutMode::Vertical, "PC-纵筋", join(sideA, bottom), clip, type != 2, -1);
                // In a plan cut these bars get neither dimensions nor labels and leave both to
                // slot 5; in an upright cut they are dimensioned on side A.
                if (!omitSecond)
                    draw(slot(6), CutMode::Vertical, "PC-纵筋", plan ? CutSides{} : sideA, clip, !plan, -1);
            }
            if (plan || (flags & 1))
                draw(slot(7), CutMode::Vertical, "PC-纵筋", bottom, clip, true, -1);
            const int hoopEnd = plan ? -1 : 0;
            if (type == 2) {
                // The bit counts only when the wall has a beam part; without one, the nearest hoop
                // and its ties are still drawn.
                const bool skipNearest = (flags & 0x2000) && beamPart;
                if (plan && !skipNearest)
                    if (RebarBatch* hoop = slot(8))
                        if (auto nearest = nearestBarCopy(*hoop, worldView))
                            draw(nearest.get(), CutMode::Horizontal, "PC-箍筋", sideB, clip, true, hoopEnd);
                if (plan && !skipNearest)
                    draw(slot(11), CutMode::Line, "PC-拉筋", {}, clip, true, -1);
                // Here the hoop groups are drawn whole but unlabelled, so a plan cut does not
                // label each hoop; the single nearest hoop drawn before carries the label.
                if (flags & 0x200) {
                    draw(slot(10), CutMode::Horizontal, "PC-箍筋", sideB, clip, false, hoopEnd);
                    draw(slot(12), CutMode::Line, "PC-拉筋", {}, clip, true, -1);
                    draw(slot(8), CutMode::Horizontal, "PC-箍筋", sideB, clip, false, hoopEnd);
                    draw(slot(11), CutMode::Line, "PC-拉筋", {}, clip, true, -1);
                }
            } else {
                // Traced for type 0: flags without 0x200 and 0x8000 draw slots 9 and 11; 0x8000
                // alone draws 10 and 12 in their place; 0x200 alone draws 9 and 11, then 10 and
                // 12, then 8.
                if (!(flags & 0x8000)) {
                    draw(slot(9), CutMode::Horizontal, "PC-箍筋", sideB, clip, true, hoopEnd);
                    draw(slot(11), CutMode::Line, "PC-拉筋", {}, clip, true, -1);
                }
                if (sleevesOn) {
                    draw(slot(type == 1 ? 8 : 10), CutMode::Horizontal, "PC-箍筋", sideB, clip, true, hoopEnd);
                    draw(slot(type == 1 ? 11 : 12), CutMode::Line, "PC-拉筋", {}, clip, true, -1);
                }
                if (flags & 0x200)
                    draw(slot(8), CutMode::Horizontal, "PC-箍筋", sideB, clip, true, hoopEnd);
            }
            break;
        }
        case subwall_base::kFlat: {
            const ViewClipBox& clip = plan ? none : box2;
            const int hoopEnd = plan ? -1 : 0;
            if (plan || (flags & 2)) {
                sleeves(slot(2), false);
                // In an upright cut slot 1 is dimensioned at the bottom only and slot 2 on the
                // left as well; in a plan cut both use side A and the bottom.
                draw(slot(1), CutMode::Vertical, "PC-纵筋", join(sideA2, bottom), clip, true, -1);
                draw(slot(2), CutMode::Vertical, "PC-纵筋", join(sideA, bottom), clip, true, -1);
            }
            // Unlike slot 7 of an endpoint part, which each plan cut shows, this group needs bit 1
            // in plan cuts too.
            if (flags & 1)
                draw(slot(3), CutMode::Vertical, "PC-纵筋", bottom, clip, true, -1);
            if (!(flags & 0x8000)) {
                draw(slot(4), CutMode::Horizontal, "PC-箍筋", sideB, clip, true, hoopEnd);
                draw(slot(7), CutMode::Line, "PC-拉筋", {}, clip, true, -1);
                draw(slot(5), CutMode::Horizontal, "PC-箍筋", sideB, clip, true, hoopEnd);
            } else {
                // With 0x8000, one hoop group and the ties of slot 8 replace slots 4, 7 and 5;
                // type 1 walls keep slot 4 and the others use slot 6.
                draw(slot(type == 1 ? 4 : 6), CutMode::Horizontal, "PC-箍筋", sideB, clip, true, hoopEnd);
                draw(slot(8), CutMode::Line, "PC-拉筋", {}, clip, true, -1);
            }
            break;
        }
        case subwall_base::kLinkTop:
        case subwall_base::kLinkBottom: {
            if (linkDrawn)
                break;
            linkDrawn = true;
            // Returns shared ownership in both cases, since a nearest-bar copy belongs to nobody
            // else and must live until it is drawn. Plan cuts use the group itself, upright cuts
            // only its nearest bar.
            const auto pick = [&](int n) -> std::shared_ptr<RebarBatch> {
                RebarBatch* g = slot(n);
                if (!g)
                    return nullptr;
                // The lock yields null for a group not held by a shared pointer, where
                // shared_from_this would throw; the loops below then skip that slot.
                if (plan)
                    return std::dynamic_pointer_cast<RebarBatch>(g->weak_from_this().lock());
                return nearestBarCopy(*g, worldView);
            };
            for (int n : {1, 2})
                if (auto g = pick(n))
                    draw(g.get(), CutMode::Vertical, "PC-构造筋", join(sideA2, bottom), box1, true, -1);
            for (int n : {3, 4, 5})
                if (auto g = pick(n))
                    draw(g.get(), CutMode::Horizontal, "PC-构造筋", plan ? CutSides{} : CutSides{false, false, true, false},
                         box1, false, -1);
            draw(slot(6), CutMode::Line, "PC-构造筋", {}, box2, true, -1);
            break;
        }
        case subwall_base::kWindowPlateBottom:
        case subwall_base::kWindowPlateTop:
        case subwall_base::kWindowPlateSide:
            draw(slot(1), CutMode::Horizontal, "PC-构造筋", plan ? CutSides{} : bottom, none, true, -1);
            // Written out in full, the plan sides equal side A, including the swap; an upright cut
            // dimensions these bars at the top instead.
            draw(slot(2), CutMode::Vertical, "PC-构造筋",
                 plan ? (swapped ? CutSides{true, false, false, false} : CutSides{false, false, true, false})
                      : CutSides{false, true, false, false},
                 none, true, -1);
            draw(slot(3), CutMode::Line, "PC-构造筋", {}, none, true, -1);
            draw(slot(4), CutMode::Horizontal, "PC-构造筋", {}, none, false, -1);
            break;
        default:
            break;
        }
    }
    // The wall's own inner hoops.
    draw(barGroupE, CutMode::Line, "PC-拉筋", {}, box2, true, -1);

    // The closing order matters: D must already hold the dimensions and labels of all groups,
    // including the wall's own hoops drawn just above.
    buildDimensionEntities(D, doc, "PC-dim1", position);
    writeTexts(D, doc, "PC-dim1", position);
    writeLabels(D, doc, position);
    // The caption repeats the cut number, so number 3 gives "3-3".
    return writeViewTitle(D, doc, position, std::to_string(number) + "-" + std::to_string(number));
}

}  // namespace zel
