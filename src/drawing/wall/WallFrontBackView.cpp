// The wall's front and back views "正视图" and "背视图": concrete outlines, built-in items with
// their labels (dashed on the back-embedded layer when on the face turned away), hand holes, free
// tubes, position limiters, grout sleeves, lifting and embedded parts, openings, face marks,
// section marks, dimension rows and the view-extent record.
#include <cmath>

#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/WallBuildInProperty.h"
#include "drawing/SheetFrame.h"
#include "drawing/wall/WallViewHelpers.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/ObjectViews.h"
#include "dxfrw/DRW_Entities.h"
#include "layout/DimLabel.h"
#include "layout/DimProcessor.h"
#include "layout/ViewMatrices.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/UTFString.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallPartBarSlots.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_warm.h"

namespace zel {

namespace {

// Point dimensions, an avoid box and a leader label of one item of the elevation.
void addElevationItemLabel(DimProcessor& processor, float t, const VORN::Vector2& anchor, const VORN::Vector2& size,
                           bool dimensionX, bool dimensionY, const std::string& text, uint32_t flags)
{
    // Half the item's width is the clearance used in both directions, for the dimension offset as
    // well as for the label boxes above and below.
    const float hw = size.x * 0.5f;
    if (dimensionX)
        processor.addInnerPointDim(0, anchor, t + hw, 0, flags);
    if (dimensionY)
        processor.addInnerPointDim(1, anchor, t + hw, 0, flags);
    // The width is a difference of two transformed corners and turns negative where a view
    // reverses the axis, so the box takes magnitudes.
    processor.addAvoidBox(anchor, std::fabs(size.x), std::fabs(size.y), 2);
    if (text.empty())
        return;
    // Box widths count characters (code points), not UTF-8 bytes.
    const float n = float(countCodePoints(text));
    // The box reaches left by the estimated text length, 0.7 text heights per character plus two,
    // and right by a fixed margin. With t = 0.1, five characters and hw = 0.05 it runs from 0.6
    // left of the anchor to 0.25 right of it.
    const float left = anchor.x - (t * (0.7f * n + 2) + hw), right = anchor.x + hw + 2 * t;
    // The preferred place is a band two text heights tall under the item, and the alternative
    // mirrors it above. With the same numbers the lower band lies 0.07 to 0.27 below the anchor.
    const VORN::Vector2 belowLow(left, anchor.y - 0.2f * t - hw - 2 * t), belowHigh(right, anchor.y - 0.2f * t - hw);
    DimLabelAlternative above;
    above.rangeLow = VORN::Vector2(left, anchor.y + 0.2f * t + hw);
    above.rangeHigh = VORN::Vector2(right, anchor.y + 0.2f * t + hw + 2 * t);
    above.position = (above.rangeLow + above.rangeHigh) * 0.5f;
    DimLabel label = makeLeaderLabel(VORN::Vector3(anchor.x, anchor.y, 0), (belowLow + belowHigh) * 0.5f, belowLow,
                                     belowHigh, VORN::UTFString(text).asWStr(), t, 0.7f, 0, VORN::Vector2(0, 0), &above);
    label.mergeable = 0;
    processor.leaderLabels.push_back(std::make_unique<DimLabel>(std::move(label)));
}

}  // namespace

// Symbols and outlines go straight into the document, while dimensions, avoid boxes, texts and
// labels collect in D and are written together near the end. The sheet calls this once per face
// with drawingLock held and the drawing scales set. That lock matters although the method is
// const, because the view extent is appended to the wall at the end.
VORN::Vector2 Wall_prefab3D::drawFrontBackView(const std::shared_ptr<DXF_IO>& document, const VORN::Vector3& position,
                                               bool front) const
{
    if (!document)
        return {0, 0};
    DXF_IO& doc = *document;
    const subwall_mainSetting* m = mainSetting.get();
    const WallStatistics& s = statistics;
    // The view is built around the body centre in x and y, so position is where that centre lands
    // on the sheet. The two faces differ in the rotation kind, and V takes points given in the
    // wall's own frame.
    const VORN::Matrix4 V = makeViewMatrix(viewRotationForKind(front ? 2 : 9),
                                           VORN::Vector3(s.bodyCentre.x, s.bodyCentre.y, 0), VORN::Vector2(0, 0), 0.0f,
                                           true);
    // V suits points in the wall's frame, worldView suits points in world placement. Bar groups
    // carry their own placement, so they go through worldView times the group's world matrix;
    // using V for them would misplace them.
    const VORN::Matrix4 worldView = worldViewOf(*this, V);
    // View coordinates and position are in metres, O and the drawn entities in millimetres. The
    // helpers below differ in which of the two they are given, and swapping them would shift a
    // block by a factor of 1000.
    const VORN::Vector3 O = position * 1000.0f;
    // The text height in model metres, which keeps its size on paper: at scale 50 it is 50 *
    // 0.0025 = 0.125 m, printed 2.5 mm high.
    const float t = drawingScaleB;
    DimProcessor D;
    D.textHeight = t;
    D.widthFactor = 0.85f;
    D.rowSpacing = {3.57f, 4.57f, 3.5f, 4.57f, 3.0f};
    D.sideOptions = {23, 17, 19, 17};
    // The extents in D are read further down by the face marks, the embedded-part dimension lines
    // and the view-extent record, so this call precedes them.
    setWallViewExtents(V, D, false, true, false, !front);
    const VORN::Vector3 normal(0, 0, 1);
    const auto toView = [&V](const VORN::Vector3& p) { return V.transformAffine(p); };
    // Flattens a view point onto the sheet plane: its own z is dropped and O.z used.
    const auto at = [&O](const VORN::Vector3& q) { return VORN::Vector3(q.x * 1000.0f + O.x, q.y * 1000.0f + O.y, O.z); };

    // B. Concrete parts.
    drawPartOutlineBlock(V, doc, "墙主体", O, mergedPart, 2, true, m && m->wallPrefabType == 1);
    drawPartOutlineBlock(V, doc, "外墙", O, outerLeafPart, 0, false, false);
    drawPartOutlineBlock(V, doc, "墙保温层", O, insulationPart, 0, false, false);
    if (front)
        drawWeightReductionBlocks(V, doc, "减重块", O, false, D, false);

    // C. Catalogue built-in items.
    for (const auto& item : buildIns) {
        if (!item || item->removed)
            continue;
        const std::shared_ptr<WallBuildInProperty> record = getWallBuildInProperty(item->name);
        // Items without a catalogue record are not drawn by this loop. Hand holes sit in the same
        // list and are picked out by class in step F.
        if (!record)
            continue;
        // An item is hidden when its face is not the one being viewed, so each item with a known
        // face is plain in one view and hidden in the other.
        const bool hidden = front ? !item->onFrontFace : item->onFrontFace;
        const ItemBox box = buildInBox(*item);
        // a and b are the images of the box's minimum and maximum corners, not sorted afterwards.
        // If the view reverses x, then a.x exceeds b.x and w is negative, while the centre c is
        // unaffected.
        const VORN::Vector3 a = toView(box.min), b = toView(box.max);
        const float w = b.x - a.x, h = b.y - a.y;
        const VORN::Vector3 c((a.x + b.x) / 2, (a.y + b.y) / 2, 0);
        // A non-finite box would put invalid coordinates into the drawing, so the item is skipped
        // with its label and dimensions.
        if (!std::isfinite(w) || !std::isfinite(h))
            continue;
        switch (record->type) {
        case 0: {
            const int index = getPropertyLibrary(kPropertyCableBox).indexOf(record->name);
            // This break leaves only the switch: a box absent from the library gets no symbol but
            // still receives its label below.
            if (index < 0)
                break;
            const std::shared_ptr<CableBoxProperty2> cable = getCableBoxProperty(record->name);
            if (DRW_Insert* insert = doc.addCableBoxMark(at(c), hidden ? "PC-背面预埋" : "PC-线盒", index, 1.0f)) {
                // The inserted mark has scale 1, and a found record stretches it by its size over
                // 100, so a width of 86 gives 0.86. Without the record the mark keeps scale 1.
                if (cable) {
                    insert->xscale = cable->width / 100.0;
                    insert->yscale = cable->height / 100.0;
                }
                if (hidden)
                    insert->lineType = std::string("DASHED");
            }
            break;
        }
        case 1:
        case 2:
        case 3: {
            // Indexed directly by type. Entry 0 is a filler that is never used, because only types
            // 1 to 3 reach this case.
            static const char* const blocks[4] = {nullptr, "dd_point", "mj_CircleHole", "mj_RectHole"};
            doc.addInsert(at(c), "预埋件", blocks[record->type], w * 1000.0f, 0.0f, normal);
            break;
        }
        case 7: {
            // Either of these two flag bits keeps the symbol upright; otherwise it is turned a
            // quarter.
            const bool keeps = (record->lineFlags & 0x2) || (record->lineFlags & 0x8);
            if (DRW_Insert* insert = doc.addInsert(at(c), "预埋件", "wbt_LinkHolder", 1.0f,
                                                   keeps ? 0.0f : float(M_PI / 2), normal)) {
                // An insert is scaled before it is rotated, so the turned symbol needs width and
                // height exchanged. With w = 0.4 and h = 0.2 the turned block gets scales 0.1 and
                // 0.2, and its x axis then runs along the item's height.
                insert->xscale = (keeps ? w : h) * 0.5;
                insert->yscale = (keeps ? h : w) * 0.5;
                insert->lineType = std::string("DASHED");
            }
            break;
        }
        default: {
            // Four corners are enough, since the closing flag joins the last one to the first.
            // Colour 256 means by layer, so the chosen layer decides how the outline looks.
            std::vector<VORN::Vector3> points{at({a.x, a.y, 0}), at({b.x, a.y, 0}), at({b.x, b.y, 0}), at({a.x, b.y, 0})};
            if (DRW_LWPolyline* outline =
                    doc.addPolyline(points, hidden ? "PC-背面预埋" : "预埋件", 0.0f, hidden ? "DASHED" : "BYLAYER", 256))
                outline->flags |= 1;  // closed
            break;
        }
        }
        VORN::Vector2 anchor(c.x, c.y);
        // Visible grooves are dimensioned at an end rather than at their middle: type 4 at the
        // edge of minimum y, types 5 and 6 at the edge of maximum y. Hidden items get no
        // dimensions and keep the centre.
        if (!hidden && record->type == 4)
            anchor.y = a.y;
        if (!hidden && (record->type == 5 || record->type == 6))
            anchor.y = b.y;
        const int type = record->type;
        // The suffix marks only cable boxes and grooves seen from behind. The other types carry
        // the same text in both views.
        const std::string text =
            record->name + (hidden && (type == 0 || type == 4 || type == 5 || type == 6) ? "(背面)" : "");
        // A hidden item is labelled without dimensions, so its position is dimensioned in the view
        // of its own face.
        addElevationItemLabel(D, t, anchor, VORN::Vector2(w, h), !hidden, !hidden, text, 258);
    }

    // D. Position limiters.
    if (front)
        for (const auto& limiter : derivedRecords)
            if (limiter)
                doc.addInsert(at(toView({limiter->position.x, limiter->position.y, 0})), "预埋件", "wbt_PositionLimiter",
                              0.015f, float(M_PI / 4), normal);

    // F. Hand holes.
    for (const auto& item : buildIns) {
        // The cast yields null for other kinds of item and for an empty entry alike, so one test
        // covers both.
        const auto* hole = dynamic_cast<const WallBuildIn_HandHole*>(item.get());
        if (!hole || hole->removed)
            continue;
        const bool onFace = front ? hole->onFrontFace : !hole->onFrontFace;
        const VORN::Vector3 q = toView({hole->position.x, hole->position.y, 0});
        // A hand hole gets at most the first of the two point dimensions, and only on the viewed
        // face. The label appears in both views, for example SK3 or SK3(背面).
        addElevationItemLabel(D, t, {q.x, q.y}, {hole->size.x, hole->size.y}, onFace, false,
                              "SK" + std::to_string(hole->number) + (onFace ? "" : "(背面)"), 514);
    }

    // H. Embedded-item lines.
    drawBuiltInItemLines(*this, V, doc, O);

    // I. Free tubes.
    for (const auto& item : tubes) {
        const auto* tube = dynamic_cast<const WallBuildIn_FreeTube*>(item.get());
        if (!tube || tube->removed)
            continue;
        const VORN::Vector3 s3 = toView({tube->position.x, tube->position.y, 0}), e3 = toView({tube->end.x, tube->end.y, 0});
        const float d = 2 * tube->radius;
        const bool onFace = front ? tube->onFrontFace : !tube->onFrontFace;
        // The nominal size is the full diameter in whole millimetres: a radius of 0.01 gives DN20.
        const std::string text = "DN" + std::to_string(std::lround(double(d) * 1000.0)) + "PVC管" + (onFace ? "" : "(背面)");
        // Ends within 1 mm of each other across an axis count as aligned. The test uses wall
        // coordinates, so both views decide alike.
        const bool vertical = std::fabs(tube->position.x - tube->end.x) <= 0.001f;
        const bool horizontal = std::fabs(tube->position.y - tube->end.y) <= 0.001f;
        // An upright tube drops the dimension on axis 0 and a level one that on axis 1, while a
        // slanted tube gets both. Unlike the built-in items, a tube is dimensioned in both views.
        addElevationItemLabel(D, t, {s3.x, s3.y}, {d, d}, !vertical, !horizontal, text, 770);
        // The empty text gives the far end its dimensions and avoid box without labelling the tube
        // a second time.
        addElevationItemLabel(D, t, {e3.x, e3.y}, {d, d}, !vertical, !horizontal, "", 770);
        // Only a tube parallel to an axis also gets a dimension from end to end.
        if (vertical || horizontal)
            D.addInnerDim({s3.x, s3.y}, {e3.x, e3.y}, d, 770);
    }

    // M. Face marks by the export's face-mark option bits.
    {
        const float top = D.memberExtent[1] - (m ? m->onsiteHeight_upper_main : 0.0f);
        const float bottom = D.memberExtent[3] + (m ? m->onsiteHeight_bottom_main : 0.0f);
        // Without export options the bits are 0 and no face mark is switched on. The four switches
        // below take bits 4, 1, 8 and 2 in that order, not in numeric order.
        const int bits = doc.exportOptions ? doc.exportOptions->wallSides : 0;
        drawFaceMarks({D.memberExtent[0], top, D.memberExtent[2], bottom}, doc, O, {"c", "c", "c", "c"},
                      {(bits & 4) != 0, (bits & 1) != 0, (bits & 8) != 0, (bits & 2) != 0}, drawingScaleC, D);
    }

    // N. Grout sleeves (front only).
    if (front) {
        const auto sleeves = [&](const subwall_base* part, int slot) {
            RebarBatch* group = barGroupInSlot(*part, slot);
            if (!group)
                return;
            // Leads from the group's own frame to the world and from there into the view.
            const VORN::Matrix4 M = worldView * wallWorldMatrix(*group);
            for (const auto& plate : group->collectAnchorPlates()) {
                // A plate without shape lines gets no symbol.
                if (!plate->getShapeRecord() || plate->getShapeRecord()->lines.empty())
                    continue;
                const VORN::Vector3 p = M.transformAffine(plate->position);
                const float size = plate->getSize();
                // The symbol is set below the plate's position by its size less dimension 16: with
                // p.y = 1.0, size 0.3 and dimension 0.05 it stands at 0.75. Type 4, the blind
                // hole, has its own block, and both blocks are scaled by the size in millimetres.
                doc.addInsert(VORN::Vector3(p.x * 1000.0f, (p.y - (size - plate->getDimension16())) * 1000.0f, 0) + O,
                              "灌浆套筒", plate->type == 4 ? "ap_screw" : "ap_rect", size * 1000.0f, 0.0f, normal);
            }
        };
        // The slots are the ones collectWallSleeves reads, 5 and 6 on edge members and 2 on flat
        // parts. Changing them in one place only would make this view disagree with the part list.
        for (const subwall_base* part : subWallsOfKind(subwall_base::kEndpoint)) {
            sleeves(part, 5);
            sleeves(part, 6);
        }
        for (const subwall_base* part : subWallsOfKind(subwall_base::kFlat))
            sleeves(part, 2);
    }

    // O. Bars.
    if (doc.exportOptions && doc.exportOptions->drawRebarAtWallMain)
        drawWallRebars(V, doc, position, true, false);

    // P. Lifting parts (front only).
    if (front && m && m->createHoisting && barGroupA) {
        drawProjectedLinesView(worldView, doc, "PC-吊点", O, barGroupA, nullptr, 0, 0, ViewClipBox{}, "DASHED");
        const VORN::Matrix4 M = worldView * wallWorldMatrix(*barGroupA);
        const VORN::UTFString code(embeddedPartCode());
        for (const auto& bar : barGroupA->copyRebarList(true)) {
            const VORN::Vector3 q = M.transformAffine(bar->offset);
            if (!std::isfinite(q.x) || !std::isfinite(q.y))
                continue;
            // The code stands 0.6 text heights above the lifting point, and the box given with it
            // reaches one text height to each side of the point.
            D.addText({q.x, q.y + 0.6f * t}, {q.x - t, q.y - t}, {q.x + t, q.y + t}, code, t, 0.85f, 2, 0.0f, false);
            // Hoisting type 0 adds the lower half of a circle, from 180 to 360 degrees, with three
            // times the bar radius: 0.006 gives 18 mm.
            if (m->wall_Hoisting_Type == 0)
                doc.addArc(at({q.x, q.y, 0}), 3.0f * bar->radius * 1000.0f, float(M_PI), float(2 * M_PI), "PC-吊点",
                           "DASHED", 256);
        }
    }

    // Q. Embedded-part bars.
    const auto embedded = [&](RebarBatch* group, const std::string& text, bool labelAll, const char* block) {
        if (!group)
            return;
        drawProjectedLinesView(worldView, doc, "PC-吊点", O, group, nullptr, 0, 0, ViewClipBox{}, "BYLAYER");
        const VORN::Matrix4 M = worldView * wallWorldMatrix(*group);
        const auto bars = group->copyRebarList(true);
        const size_t n = bars.size();
        for (size_t i = 0; i < n; ++i) {
            const VORN::Vector3 q = M.transformAffine(bars[i]->offset);
            const float r = bars[i]->radius;
            if (!std::isfinite(q.x) || !std::isfinite(q.y))
                continue;
            const auto& e = D.frameExtent;
            // Both dimension lines cross the whole frame through the bar, one level and one
            // upright, so each bar feeds a row in either direction.
            D.addOuterDim(0, {e[0], q.y}, {e[2], q.y}, 0.0f, 4, 0);
            D.addOuterDim(0, {q.x, e[3]}, {q.x, e[1]}, 0.0f, 4, 0);
            D.addAvoidBox({q.x, q.y}, r, r, 2);
            // Unless every bar is to be labelled, only the bars a quarter of the way in from each
            // end are. For n = 8 these are indices 2 and 5, and for n = 1 both tests meet on index
            // 0. The second test is written as a sum, so the unsigned index cannot wrap.
            if (labelAll || i == n / 4 || i + n / 4 + 1 == n)
                addElevationItemLabel(D, t, {q.x, q.y}, {r, r}, false, false, text, 0);
            doc.addInsert(at(q), "PC-洞", block, r * 1000.0f, 0.0f, normal);
        }
    };
    // Through holes are drawn in both views, the supports and opening reinforcement below only in
    // the front one. Any one of the four side switches brings in the whole group.
    if (m && (m->createPierce_left || m->createPierce_right || m->createPierce_top || m->createPierce_bottom))
        embedded(barGroupPE, "KDC", false, "mj_Pierce");
    if (front && m && m->createBracePart)
        embedded(barGroupB, "MJ2", true, "mj_support");
    if (front && m && m->createConPart)
        embedded(barGroupC, "MJ3", true, "dd_point");

    // R. Openings.
    drawOpeningOutlines(V, doc, position, false, false, true, false, true, D, true, false, false, false, true);
    drawOpeningOutlines(V, doc, position, false, false, true, false, true, D, false, true, true, true, false);

    // S. Marker points.
    addOuterDimsAtPoint(V, D, true, true, true, true, s.bodyMin);
    // Only the back view moves the upper corner, by the height difference of the outside panel,
    // and only when settings exist.
    addOuterDimsAtPoint(V, D, true, true, true, true,
                        s.bodyMax + VORN::Vector3(0, front || !m ? 0.0f : m->outSidePanelHeightDifference, 0));
    addLayerOuterDims(V, D, true, true, true, true, s);

    // T. Dimension output.
    buildDimensionEntities(D, doc, "PC-dim1", position);
    // These calls write what D holds by now, so dimensions, texts and labels for this view must be
    // added before them.
    writeTexts(D, doc, "PC-dim1", position);
    writeLabels(D, doc, position);

    // U. Section marks (front only).
    if (front) {
        // Numbers start at 1 and follow the order of centreLines, the same list the sheet uses to
        // place the section views, so reordering it renumbers the marks.
        int number = 0;
        for (const auto& [p1, p2] : s.centreLines) {
            ++number;
            VORN::Vector3 a = toView(p1), b = toView(p2);
            a.z = b.z = 0;
            // The choice is made in view coordinates with a tolerance of half a millimetre.
            const bool vertical = std::fabs(a.x - b.x) <= 0.0005f;
            const float k = 1.2f * t;
            if (vertical) {
                // Both ends move outward by 1.2 text heights whichever way the line was stored.
                // With t = 0.125, ends at 0 and 3 become -0.15 and 3.15.
                const float dir = b.y >= a.y ? 1.0f : -1.0f;
                a.y -= dir * k, b.y += dir * k;
            } else {
                const float dir = b.x >= a.x ? 1.0f : -1.0f;
                a.x -= dir * k, b.x += dir * k;
            }
            for (const VORN::Vector3& p : {a, b}) {
                D.addAvoidBox({p.x, p.y}, 1.5f * t, 1.5f * t, 1);
                // Both terms are in metres here, so the sum is scaled once.
                const VORN::Vector3 mark = (p + position) * 1000.0f;
                if (vertical)
                    doc.addSectionMarkLeft(mark, "PC-符号", number, drawingScaleC);
                else
                    doc.addSectionMarkDown(mark, "PC-符号", number, drawingScaleC);
            }
        }
    }

    // V. View extent; W. caption.
    const std::array<float, 4> E = D.getExtent(false);
    const float b = D.memberExtent[3] - (m ? m->onsiteHeight_bottom_main : 0.0f);
    // Recorded in sheet metres as left, top, right, bottom and symbol scale. The sheet may later
    // shorten the right edge to keep level lines off the tables, so the record must exist before
    // the level marks are drawn. The cast is needed because the method is const.
    const_cast<Wall_prefab3D*>(this)->appendViewExtent(
        {position.x + E[0], b + size.y + position.y, position.x + E[2], b + position.y, drawingScaleC});
    return writeViewTitle(D, doc, position, front ? "正视图" : "背视图");
}

}  // namespace zel
