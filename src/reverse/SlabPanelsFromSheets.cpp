// Slab sheets whose tables and reinforcement plan are complete become real slab regions of one
// panel each: the drawn outline and openings, the slab settings read from the sheet, truss bars
// from the drawn truss boxes, lifting points on them and the bottom bars with their settings.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/PropertyLibrary.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "reverse/PanelBarsFromDrawing.h"
#include "reverse/ParmTabSearchProssor.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace zel {

// The frames a slab sheet's drawing is carried into: the slot shift, the region frame and the
// panel frame.
struct PanelFrames {
    // Set in stages by buildSlabPanels: the shift first, then Pr and Qr from the split, Qp from
    // the truss boxes and C last from the outline in region coordinates. toRegion gives meaningful
    // points once Pr and Qr are set; toPanel and drawingToPanel need all the stages.
    float dx = 0, dz = 0;
    VORN::Vector3 Pr;
    VORN::Quaternion Qr = VORN::Quaternion::IDENTITY;
    VORN::Vector3 C;
    VORN::Quaternion Qp = VORN::Quaternion::IDENTITY;

    VORN::Vector3 toRegion(const VORN::Vector3& v) const { return Qr.Inverse() * (v - Pr); }
    // Undoes the panel's offset first and its turn second, the reverse of how a panel point is
    // placed in the region. Height is dropped, so results lie in the panel's y = 0 plane.
    VORN::Vector3 toPanel(const VORN::Vector3& regionPoint) const
    {
        VORN::Vector3 p = Qp.Inverse() * (regionPoint - C);
        p.y = 0;
        return p;
    }
    VORN::Vector3 drawingToPanel(float x, float z) const { return toPanel(toRegion(VORN::Vector3(x + dx, 0, z + dz))); }
};

namespace {


// Picks the first view of kind 1 and returns null when there is none. The pointer refers into
// sheet.views, so it holds only while that container is unchanged.
const SheetView* reinforcementPlan(const DwgDraw_SingleSubPlate& sheet)
{
    for (const SheetView& v : sheet.views)
        if (v.kind == 1)
            return &v;
    return nullptr;
}

// The panel's turn about +Y in degrees from the region's angle and the truss boxes' extents.
int32_t panelTurnDegrees(int32_t regionAngle, float widthSum, float heightSum)
{
    // Equal sums count as upright boxes. With wide boxes, a region at 90 gives -90 and one at -90
    // gives 90, so the panel's turn cancels the region's; with upright boxes the same regions give
    // 0 and 180.
    if (regionAngle == 0)
        return widthSum > heightSum ? 0 : 90;
    if (regionAngle > 0)
        return widthSum > heightSum ? -regionAngle : 0;
    return widthSum > heightSum ? -regionAngle : 180;
}

int32_t regionAngleDegrees(const VORN::Quaternion& q)
{
    VORN::Radian angle;
    VORN::Vector3 axis;
    q.ToAngleAxis(angle, axis);
    double degrees = double(angle.valueDegrees());
    // The angle comes back with an axis that may point down; a turn about -Y is the opposite turn
    // about +Y, so the sign is flipped.
    if (axis.y < 0)
        degrees = -degrees;
    // The cast drops the fraction, so a turn of less than one degree either way counts as 0 in
    // panelTurnDegrees.
    return int32_t(degrees);
}

}  // namespace

// buildSlabPanels relies on these checks: it dereferences the plate, the plan view and its
// outline, and takes the first truss row, rebar row and outline line without testing for empty
// lists again.
bool sheetQualifiesForSlabPanel(const DwgDraw_SingleSubPlate& sheet)
{
    if (!sheet.result || !sheet.result->plate)
        return false;
    const float t = sheet.result->plate->thickness;
    // Written as a negated range so that a NaN thickness is refused too; both limits, 0.01 and
    // 0.2, are accepted.
    if (!(t >= 0.01f && t <= 0.2f))
        return false;
    if (sheet.result->trusses.empty() || sheet.result->rebars.empty())
        return false;
    const SheetView* view = reinforcementPlan(sheet);
    return view && view->outline && !view->outline->lines.empty() && !view->rebarMarks.empty() &&
           !view->trussBoxes.empty();
}

// Gives code outside this unit access to the turn rule, which is otherwise local to the unnamed
// namespace.
int32_t panelTurnFor(int32_t regionAngle, float widthSum, float heightSum)
{
    return panelTurnDegrees(regionAngle, widthSum, heightSum);
}

// Works in two passes over the bars: each drawn bar is first built in its batch, then the bend
// multiple found on the way is spread over the four batches. The edge treatments come last because
// they read the finished bars. The panel's frames, outline and batches must be set before the
// call.
void ParmTabSearchProssor::buildPanelBars(subPlate& panel, plateSetting& setting, const PanelFrames& f,
                                          const DrawnBarGroups& alongX, const DrawnBarGroups& alongZ)
{
    // Zero means not decided yet. The first built bar with an end of type 4 sets it, and later
    // bars skip the trial.
    float bendMultiple = 0;
    DrawnBarGroups regularX, extraX, regularZ, extraZ;
    const int32_t sX = classifyBarGroups(alongX, 0, 2, regularX, extraX);
    const int32_t sZ = classifyBarGroups(alongZ, 2, 0, regularZ, extraZ);
    // The panel's own x axis in world coordinates. The flag below is true when it lies nearer
    // world Z than world X: a combined turn of 90 degrees takes (1, 0, 0) to (0, 0, -1), which
    // gives true.
    const VORN::Vector3 worldX = f.Qr * (f.Qp * VORN::Vector3::UNIT_X);
    applyDrawnBarSettings(setting, sX, sZ, dominantBarRadius(regularX), dominantBarRadius(regularZ),
                          std::fabs(worldX.z) > std::fabs(worldX.x));
    const auto makeBars = [&](const DrawnBarGroups& groups, RebarBatch* target) {
        if (!target)
            return;
        for (const auto& [key, bars] : groups)
            for (const rebarData2D* drawn : bars) {
                // Start and end are the drawn reference points of the bar, while points3D is its
                // full drawn run; the difference between them becomes the end extensions below.
                const VORN::Vector3 s = f.drawingToPanel(drawn->startPoint[0], drawn->startPoint[1]);
                const VORN::Vector3 e = f.drawingToPanel(drawn->endPoint[0], drawn->endPoint[1]);
                SingleLine line;
                for (const VORN::Vector3& p : drawn->points3D)
                    line.addPoint(p - s, 0);
                // Empty lines are rejected before addRebar, so that no bar without a shape is left
                // in the batch.
                line.removeRedundantVertices();
                if (line.vertices.empty())
                    continue;
                std::shared_ptr<RebarData> bar = target->addRebar(1);
                if (!bar)
                    continue;
                // halfSpacing carries the bar's radius here, as its use in the diameter key of
                // buildSlabPanels also shows.
                bar->assignRadius(drawn->halfSpacing);
                bar->rebuildPending = true;
                bar->markOwnerDirty();
                // The offset holds the start point, so the axis and the shape are both stored
                // relative to it; adding s to them again would shift the bar twice.
                bar->setOffset(s);
                bar->axisStart = VORN::Vector3::ZERO;
                bar->axisEnd = e - s;
                bar->axisSet = true;
                bar->editShape().clear();
                bar->editShape().addLine(line);
                // End treatments with the extensions of the drawn ends beyond the outline.
                VORN::Vector3 u = e - s;
                // u is the unit direction in plan from start to end and gives the extensions below
                // their sign.
                u.y = 0;
                u.normalise();
                const VORN::Vector3 first = s + line.vertices.front().position();
                const VORN::Vector3 last = s + line.vertices.back().position();
                const auto planDistance = [](const VORN::Vector3& a, const VORN::Vector3& b) {
                    return std::hypot(a.x - b.x, a.z - b.z);
                };
                RebarData::EndPointProperty start, end;
                start.type = int32_t(drawn->startEnd);
                // Positive when the drawn line begins before s, negative when it begins after it.
                // With s at x = 0 and the bar running to x = 3, a first vertex at -0.1 gives +0.1
                // and one at 0.02 gives -0.02.
                start.extension = planDistance(s, first) * ((first - s).dotProduct(u) > 0 ? -1.0f : 1.0f);
                end.type = int32_t(drawn->endEnd);
                // The mirrored rule for the far end: with e at x = 3, a last vertex at 3.15 gives
                // +0.15 and one at 2.98 gives -0.02.
                end.extension = planDistance(e, last) * ((last - e).dotProduct(u) < 0 ? -1.0f : 1.0f);
                bar->setStartExtraProperty(start);
                bar->setEndExtraProperty(end);
                bar->setStartTreatment(int32_t(drawn->startEnd), 0, VORN::Vector3::UNIT_Y);
                bar->setEndTreatment(int32_t(drawn->endEnd), 0, VORN::Vector3::UNIT_Y);
                bar->rebuildPending = true;
                // The bend multiple of 45-degree hooks: the one whose rebuilt length comes
                // closer to the row's unit length (5.0 on a tie), shared by the panel.
                if (bendMultiple == 0 && (drawn->startEnd == 4 || drawn->endEnd == 4)) {
                    float misses[2] = {0, 0};
                    const float candidates[2] = {5.0f, 3.5f};
                    // Each candidate is tried on the real bar, which is rebuilt and measured. For
                    // a row length of 3.20 and rebuilt lengths of 3.22 and 3.19 the misses are
                    // 0.02 and 0.01, so 3.5 is chosen. The bar leaves the loop holding the last
                    // candidate; the pass after makeBars gives it the chosen one.
                    for (int k = 0; k < 2; ++k) {
                        bar->bendFactor = candidates[k];
                        bar->rebuild();
                        float L = 0;
                        for (SingleLine& l : bar->editShape().lines)
                            L += l.getLength();
                        misses[k] = std::fabs(drawn->rowUnitLength - L);
                    }
                    bendMultiple = misses[1] < misses[0] ? 3.5f : 5.0f;
                }
            }
    };
    makeBars(regularX, panel.rxBars);
    makeBars(regularZ, panel.rzBars);
    makeBars(extraX, panel.cxBars);
    makeBars(extraZ, panel.czBars);
    if (bendMultiple != 0) {
        // The setting and the bars get the same multiple. Bars made before the deciding one, and
        // bars without such hooks, are covered too, and are marked for rebuilding because their
        // shape may depend on it.
        setting.setBendRadiusFactor(bendMultiple);
        for (RebarBatch* group : {panel.rxBars, panel.rzBars, panel.cxBars, panel.czBars})
            if (group)
                for (const std::shared_ptr<RebarData>& bar : group->copyRebarList(true)) {
                    bar->bendFactor = bendMultiple;
                    bar->rebuildPending = true;
                    bar->markOwnerDirty();
                }
    }

    // Each edge of the panel keeps the end treatment of the bars that end on it.
    if (!panel.baseOutline.lines.empty()) {
        // Owns the bars while the raw pointers in the second list are in use. Hoops and bars
        // without a shape line are left out, as they have no end to match with an edge.
        std::vector<std::shared_ptr<RebarData>> held;
        for (RebarBatch* group : {panel.rxBars, panel.rzBars, panel.cxBars, panel.czBars})
            if (group)
                for (const std::shared_ptr<RebarData>& bar : group->copyRebarList(false))
                    if (bar->kindFlag != RebarKind::Hoop && !bar->shape.lines.empty())
                        held.push_back(bar);
        std::vector<const RebarData*> bars;
        for (const std::shared_ptr<RebarData>& bar : held)
            bars.push_back(bar.get());
        assignEdgeEndTreatments(panel.baseOutline.lines.front(), bars);
    }
}

// Each sheet is taken through outline, settings, region, trial split, panel, trusses, lifting
// points and bars, in that order, because the later steps use frames and settings filled by the
// earlier ones. A sheet that fails on the way is skipped and the next one is tried.
void ParmTabSearchProssor::buildSlabPanels(FloorLayer& floor)
{
    if (params.componentType != 0)
        return;
    // Cable-box records of the embedded-part names, each call anew.
    PropertyLibrary& cableBoxes = getPropertyLibrary(2);
    for (const std::string& name : embedNames)
        cableBoxes.getOrCreate(cableBoxes.makeUniqueName(name));
    if (!floor.search)
        floor.search = std::make_shared<BPCSearch>(&floor);
    // Summed over all sheets of the call, so that the user gets one notice at the end and not one
    // per sheet.
    int32_t droppedAlongZ = 0;
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        // revModel is set only once a sheet's panel is complete, so a finished sheet is not built
        // twice, while a skipped one is tried again on the next call.
        if (sheet->sourceSheet || sheet->revModel || !sheetQualifiesForSlabPanel(*sheet))
            continue;
        const SheetView& view = *reinforcementPlan(*sheet);
        const PlateInfo& info = *sheet->result->plate;
        PanelFrames f;
        // Moves the cluster's corner given by entries 0 and 3 onto the same corner of the slot.
        // With the slot at x = 10 and the cluster at x = 4, dx is 6 and a drawn x of 5 lands at
        // 11.
        f.dx = sheet->slotRect[0] - view.clusterRect[0];
        f.dz = sheet->slotRect[3] - view.clusterRect[3];

        // Outline and openings as recognition results of the floor.
        std::shared_ptr<SearchResult> R4 = floor.search->createResult(4);
        if (!R4)
            continue;
        for (const SingleLine::Vertex& v : view.outline->lines.front().vertices)
            R4->recognisedOutline.push_back(VORN::Vector3(v.x + f.dx, v.y, v.z + f.dz));
        // Carries the same outline as its parent result. If it can't be created, the sheet is
        // still built without it.
        if (std::shared_ptr<SearchResult> R14 = floor.search->createResult(14)) {
            R14->recognisedOutline = R4->recognisedOutline;
            R4->addOutlineItem(R14);
        }
        std::vector<int32_t> boundOpenings;
        for (const SheetMark& m : view.embedMarks)
            if (m.openingIndex != 0)
                boundOpenings.push_back(m.openingIndex);
        // Starts at 1 to pass over the outer edge. Openings tied to an embed mark are attached as
        // holes and the rest as cable boxes.
        for (size_t i = 1; i < view.outline->lines.size(); ++i) {
            const bool bound = std::count(boundOpenings.begin(), boundOpenings.end(), int32_t(i)) > 0;
            std::shared_ptr<SearchResult> opening = floor.search->createResult(bound ? 5 : 7);
            if (!opening)
                continue;
            for (const SingleLine::Vertex& v : view.outline->lines[i].vertices)
                opening->recognisedOutline.push_back(VORN::Vector3(v.x + f.dx, v.y, v.z + f.dz));
            if (bound)
                R4->addHole(opening);
            else
                R4->addCableBox(opening);
        }
        // Made after the outline and openings are attached to the result, since the split is built
        // from it and supplies the origin, rotation and extents used below.
        auto split = std::make_shared<plateSplitData>(R4);

        // The slab settings read from the sheet.
        auto setting = std::make_shared<plateSetting>();
        setting->setPanelThickness(info.thickness);
        // A cast thickness of 0 leaves the setting's initial topping thickness in place.
        if (info.castThickness != 0)
            setting->setToppingThickness(info.castThickness);
        setting->setConcreteGradeIndex(info.concreteGrade);
        setting->setCableMoveType(2);
        setting->setCableBoxMoveTrussType(2);
        setting->setBarsAvoidHoles(false);
        setting->setCableBoxRoundHalf(false);
        setting->setSizeSnapHalf(false);
        setting->groupIndex = -1;

        auto region = std::dynamic_pointer_cast<Plate>(makeObjectByType(Plate::kTypeFlag));
        if (!region)
            continue;
        // From here on the floor holds the region, so the exits before the panel exists must
        // remove it again, or an empty region would stay behind.
        floor.addChild(region);
        region->linkReference(R4);
        region->fromDrawing = 1;
        region->setDetailFlag(1);
        region->setOwnSetting(*setting);
        // Lowers the region's origin by the whole slab depth: a panel of 0.06 with a topping of
        // 0.07 puts it 0.13 below the split's origin.
        f.Pr = split->origin - VORN::Vector3(0, setting->panelThickness + setting->toppingThickness, 0);
        f.Qr = split->toWorld;
        region->setPosition(f.Pr, false, true);
        region->setOrientationAndNotify(f.Qr);
        // A separate copy, so the group added below does not change the split the frames were
        // taken from.
        auto planned = std::make_shared<plateSplitData>(*split);
        // Without panel groups, one group of the full extents is supplied, so the trial cut has a
        // single panel to lay out.
        if (planned->panelGroups.empty() && planned->extentX > 0 && planned->extentZ > 0) {
            PanelGroup whole;
            whole.count = 1;
            whole.width = planned->extentX;
            whole.length = planned->extentZ;
            whole.updateSizeKey();
            planned->panelGroups.push_back(whole);
        }
        // The slab split of the drawn outline must give exactly one panel; the panel itself is
        // then made from the drawn outline.
        region->splitData = planned;
        std::vector<std::vector<MultiLine>> rows;
        planned->cutPanelOutlines(rows, *region->effectivePlateSetting(), true, 0.0f, region.get());
        size_t splitPanels = 0;
        for (const std::vector<MultiLine>& row : rows)
            for (const MultiLine& piece : row)
                splitPanels += piece.lines.empty() ? 0 : 1;
        // Pieces without lines were not counted. With none or several left, the sheet is not a
        // one-panel slab and its region is taken back out.
        if (splitPanels != 1) {
            floor.removeChild(region.get(), true);
            continue;
        }
        auto madePanel = std::dynamic_pointer_cast<subPlate>(makeObjectByType(subPlate::kTypeFlag));
        if (!madePanel) {
            floor.removeChild(region.get(), true);
            continue;
        }
        region->addChild(madePanel);
        subPlate& panel = *madePanel;

        // Truss midlines and the panel's turn.
        struct Midline {
            float x0, z0, x1, z1;
        };
        std::vector<Midline> midlines;
        float W = 0, H = 0;
        for (const SheetRect& b : view.trussBoxes) {
            // Boxes hold low x, high z, low x's opposite, low z. The box {1, 2.1, 4, 2.0} is 3
            // wide and 0.1 high, so its midline runs from (1, 2.05) to (4, 2.05). The summed sizes
            // decide the panel's turn, so long boxes outweigh short ones.
            const float w = b[2] - b[0], h = b[1] - b[3];
            W += w;
            H += h;
            if (w > h)
                midlines.push_back({b[0], (b[1] + b[3]) / 2, b[2], (b[1] + b[3]) / 2});
            else
                midlines.push_back({(b[0] + b[2]) / 2, b[3], (b[0] + b[2]) / 2, b[1]});
        }
        const int32_t turn = panelTurnDegrees(regionAngleDegrees(f.Qr), W, H);
        f.Qp = VORN::Quaternion(VORN::Degree(float(turn)), VORN::Vector3::UNIT_Y);

        // Outline in the panel frame, with the opening kinds.
        MultiLine outline = *view.outline;
        // Two passes are needed: the corner C must be known before any point can be put in panel
        // coordinates, so the outline goes to the region frame first and the smallest x and z are
        // collected there.
        float minX = 1e30f, minZ = 1e30f;
        for (SingleLine& line : outline.lines)
            for (SingleLine::Vertex& v : line.vertices) {
                const VORN::Vector3 r = f.toRegion(VORN::Vector3(v.x + f.dx, v.y, v.z + f.dz));
                v.x = r.x;
                v.y = r.y;
                v.z = r.z;
                minX = std::min(minX, r.x);
                minZ = std::min(minZ, r.z);
            }
        // The corner is taken before the panel's turn, so panel coordinates can be negative: with
        // a turn of 90, a point 2 along x and 1 along z from C becomes (-1, 0, 2).
        f.C = VORN::Vector3(minX, 0, minZ);
        for (SingleLine& line : outline.lines)
            for (SingleLine::Vertex& v : line.vertices) {
                const VORN::Vector3 p = f.toPanel(v.position());
                v.x = p.x;
                v.y = p.y;
                v.z = p.z;
            }
        // Openings tied to a mark become kind 3 and take the mark's text as reference name. The
        // index is checked against the outline because it comes from the mark.
        for (const SheetMark& m : view.embedMarks)
            if (m.openingIndex > 0 && size_t(m.openingIndex) < outline.lines.size()) {
                SingleLine& line = outline.lines[size_t(m.openingIndex)];
                line.kind = 3;
                if (m.text)
                    line.refName = m.text->text;
            }
        for (size_t i = 1; i < outline.lines.size(); ++i)
            if (outline.lines[i].kind != 3)
                outline.lines[i].kind = 1;
        // Done after the vertices are in panel coordinates, so the centre is worked out in that
        // frame.
        for (SingleLine& line : outline.lines)
            if (line.kind == 3)
                line.updateCentre();

        panel.fromDrawing = 1;
        panel.setPosition(f.C, false, true);
        if (!(panel.getOrientation() == f.Qp))
            panel.setOrientationAndNotify(f.Qp);
        panel.setOutline(outline);
        panel.setThickness(setting->panelThickness);
        // The truss and bar steps below add to these batches, so they must exist first.
        for (RebarBatch** group : {&panel.rxBars, &panel.rzBars, &panel.trusses, &panel.cxBars, &panel.czBars})
            panel.ensureBarGroup(*group);
        setObjectName(panel, info.number);
        panel.verbatimName = 1;
        panel.setDetailFlag(1);

        // Truss type and truss bars: pieces along one line join into one bar.
        int32_t trussCode = 0;
        std::string trussText;
        // The first truss row decides for the whole panel. A name that is not in trussCodes leaves
        // code 0 and an empty text.
        const rebarInfo& firstTruss = *sheet->result->trusses.front();
        if (auto it = trussCodes.find(firstTruss.name); it != trussCodes.end()) {
            trussCode = it->second.code;
            trussText = it->second.text;
        }
        setting->setTrussTypeIndex(trussCode);
        setting->setTrussSpecName(trussText);
        struct Piece {
            float x, z, length;
        };
        std::vector<Piece> pieces;
        for (const Midline& m : midlines) {
            VORN::Vector3 a = f.drawingToPanel(m.x0, m.z0), b = f.drawingToPanel(m.x1, m.z1);
            const bool alongZ = std::fabs(a.x - b.x) <= 0.005f;
            // Orders the ends so that the length is positive: ends at x = 3.1 and x = 0.1 are
            // swapped and give a piece starting at 0.1 with length 3.0.
            if (alongZ ? a.z > b.z : a.x > b.x)
                std::swap(a, b);
            const float length = alongZ ? b.z - a.z : b.x - a.x;
            // Pieces of 0.2 or less are ignored without being counted in the notice.
            if (length <= 0.2f)
                continue;
            // Paths are built from a start and a length along the panel's x axis, so pieces
            // running along z are left out and only counted.
            if (alongZ) {
                ++droppedAlongZ;
                continue;
            }
            pieces.push_back({a.x, a.z, length});
        }
        // Brings pieces of one line next to each other, in order of x, which the joining loop
        // below depends on.
        std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& p, const Piece& q) {
            if (std::fabs(p.z - q.z) > 0.005f)
                return p.z < q.z;
            return p.x < q.x;
        });
        // Pieces within 0.005 of the run's first z join one path: z values of 0.600, 0.603 and
        // 1.200 give two bars. The first piece always matches itself, so a path is never empty and
        // the loop moves on.
        for (size_t i = 0; i < pieces.size();) {
            size_t j = i;
            TrussPath path;
            while (j < pieces.size() && std::fabs(pieces[j].z - pieces[i].z) <= 0.005f) {
                path.push_back({VORN::Vector3(pieces[j].x, 0, pieces[j].z), pieces[j].length});
                ++j;
            }
            std::shared_ptr<walkingReinforcement> bar = panel.trusses->addWalkingReinforcement();
            if (bar) {
                bar->setTypeIndex(trussCode);
                bar->setSpecName(trussText);
                bar->setPathPoints(path);
            }
            i = j;
        }

        // Lifting points on the nearest acceptable top point of a truss bar.
        if (!view.liftingPoints.empty()) {
            region->setOwnSetting(*setting);  // the truss geometry follows the region's settings
            const std::vector<std::shared_ptr<walkingReinforcement>> bars = panel.trusses->copyWalkingList();
            // Refreshes the bars before their topContactPoints are searched below.
            for (const std::shared_ptr<walkingReinforcement>& bar : bars)
                bar->updateGeometry();
            for (const LiftingPoint& lp : view.liftingPoints) {
                const VORN::Vector3 p = f.drawingToPanel(lp.x, lp.z);
                // Compared with squared distances, so a point farther than about 31.6 is never
                // taken. A lifting point without a match is skipped.
                float best = 1000;
                walkingReinforcement* winner = nullptr;
                VORN::Vector3 at;
                for (const std::shared_ptr<walkingReinforcement>& bar : bars)
                    for (const VORN::Vector3& q : bar->topContactPoints) {
                        const float d = (q - p).squaredLength();
                        if (d < best && bar->isNodeOnChord(q)) {
                            best = d;
                            winner = bar.get();
                            at = q;
                        }
                    }
                if (!winner)
                    continue;
                std::shared_ptr<BaseObject> lift = makeObjectByType(0x80);
                if (!lift)
                    continue;
                panel.addChild(lift);
                lift->setPosition(at, false, true);
                // Ties the lifting point to the truss bar it sits on, besides being a child of the
                // panel.
                winner->addLink(lift);
            }
        }

        // Bars: grade, the drawn bars by direction and diameter, the settings they give.
        if (!sheet->result->rebars.empty())
            setting->setSteelGradeIndex(sheet->result->rebars.front()->grade);
        DrawnBarGroups alongX, alongZ;
        for (const SheetMark& mark : view.rebarMarks)
            for (const MarkTarget& target : mark.targets) {
                rebarData2D* bar = target.bar.get();
                if (!bar)
                    continue;
                bar->points3D.clear();
                for (const auto& p : bar->points)
                    bar->points3D.push_back(f.drawingToPanel(p[0], p[1]));
                // A bar with fewer than two points has no direction to sort it by.
                if (bar->points3D.size() < 2)
                    continue;
                VORN::Vector3 d = bar->points3D.back() - bar->points3D.front();
                d.normalise();
                // Diameter in whole millimetres from a radius in metres: 0.004 * 2000 gives key 8.
                // Rounding keeps small float differences from splitting a group.
                const int32_t key = int32_t(std::lround(double(bar->halfSpacing) * 2000.0));
                const bool runsAlongX = std::fabs(d.x) > std::fabs(d.z);
                // Makes bars run towards positive x or z, so that start and end mean the same side
                // throughout a group.
                if (runsAlongX ? d.x < 0 : d.z < 0)
                    bar->reverse();
                (runsAlongX ? alongX : alongZ)[key].push_back(bar);
            }
        buildPanelBars(panel, *setting, f, alongX, alongZ);

        sheet->revModel = region;
        // Handed over again because the truss type, steel grade and bar settings were filled in
        // after the first call.
        region->setOwnSetting(*setting);
        panel.shapeRefresh = true;
        panel.barRefresh = true;
        // The key is made once and kept on the sheet's result; region and panel share it as their
        // id.
        if (sheet->result->sheetKey == 0)
            sheet->result->sheetKey = makeObjectId();
        region->uniqueId = sheet->result->sheetKey;
        panel.uniqueId = sheet->result->sheetKey;
    }
    if (droppedAlongZ > 0)
        consolePrint("沿板宽方向的桁架筋已忽略 " + std::to_string(droppedAlongZ) + " 段", kConsoleNotice, kConsoleBlack);
}

}  // namespace zel
