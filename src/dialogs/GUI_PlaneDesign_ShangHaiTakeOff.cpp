// The Shanghai calculator's take-off from the model and its formulas; no windows here.
#include "dialogs/GUI_PlaneDesign_ShangHai.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "wall/Wall2D.h"

namespace zel {

namespace {

struct FloorHeights {
    float H = 0, t = 0, h = 0;
};

// The longest edge between consecutive points of the shape's lines (closing edges left out).
float longestEdge(const MultiLine& shape)
{
    // Starting from 0 means that a shape without lines, or with lines of fewer than two points,
    // has length 0.
    float best = 0;
    for (const SingleLine& line : shape.lines)
        for (size_t i = 1; i < line.vertices.size(); ++i) {
            const auto& a = line.vertices[i - 1];
            const auto& b = line.vertices[i];
            const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
            best = std::max(best, std::sqrt(dx * dx + dy * dy + dz * dz));
        }
    return best;
}

// All lines of the shape count, not just the first one, and an empty shape gives 0.
float summedLength(MultiLine& shape)
{
    float L = 0;
    for (SingleLine& line : shape.lines)
        L += line.getLength();
    return L;
}

// A recognised wall's length: the shortest edge of its outline (closing edge included) that one
// of its link points lies on in plan. A wall none of whose edges is linked adds no length (its
// volume still counts).
float linkedWallLength(const SearchResult& r)
{
    // For a 6 by 0.2 m outline with link points on a long edge only, the result is 6. If a link
    // point also lies on a short edge, that edge wins and the result is 0.2.
    const auto& pts = r.outline();
    float best = FLT_MAX;
    for (size_t i = 0; i < pts.size(); ++i) {
        const VORN::Vector3& a = pts[i];
        // The modulo joins the last point to the first, which brings the closing edge into the
        // test.
        const VORN::Vector3& b = pts[(i + 1) % pts.size()];
        const VORN::Vector2 a2(a.x, a.z), b2(b.x, b.z);
        bool linked = false;
        for (const auto& [p, q] : r.pointPairs)
            if (classifyPointToSegment2D(VORN::Vector2(p.x, p.z), a2, b2) == 0 ||
                classifyPointToSegment2D(VORN::Vector2(q.x, q.z), a2, b2) == 0) {
                linked = true;
                break;
            }
        // Links are tested in plan, but the length is taken in space, so a sloping edge counts
        // with its true length.
        if (linked)
            best = std::min(best, (b - a).length());
    }
    // FLT_MAX still in place means that no edge was linked; it must not leak into the sums.
    return best == FLT_MAX ? 0.0f : best;
}

// A member counts as prefabricated when its model object has a nonzero layerColours; without a
// model object it counts as not prefabricated.
bool resultPrefabricated(SearchResult& r)
{
    const auto model = r.madeModel();
    return model && model->layerColours != 0;
}

// The two targets are independent: with a null total, the value can still go to the prefabricated
// sum. The take-off uses this for 2D walls whose middle lies in a recognised member.
void add(float* total, float* prefab, float value, bool prefabricated)
{
    if (total)
        *total += value;
    if (prefab && prefabricated)
        *prefab += value;
}

// Surface of a room: perimeter of the first line times the storey height, plus twice its net area.
float roomSurfaceArea(SearchResult& area, float H)
{
    MultiLine shape = area.outlineShape();
    if (shape.lines.empty())
        return 0;
    float net = shape.lines[0].getArea();
    for (size_t i = 1; i < shape.lines.size(); ++i)
        net -= shape.lines[i].getArea();
    return shape.lines[0].getLength() * H + 2 * net;
}

constexpr float kCell = 4.0f;
// Boxes grow by this much, so that points on an outline (within the plan test's tolerance) stay in.
constexpr float kBoxMargin = 0.05f;
// The limit equals a square of 64 by 64 cells, 256 m a side. A larger box goes to the list that is
// tested for every point, which costs less than filing it under thousands of cells.
constexpr int64_t kMostCells = 4096;

}  // namespace

// The entries keep plain pointers to the floor's search results and own nothing, so the results
// must outlive the index. collectQuantities builds a fresh one for each floor and drops it before
// the next.
RecognisedMemberIndex::RecognisedMemberIndex(FloorLayer& floor)
{
    if (!floor.search)
        return;
    for (int32_t kind : {2, 8, 1}) {
        auto it = floor.search->results.find(kind);
        if (it == floor.search->results.end())
            continue;
        for (const auto& r : it->second) {
            if (!r || r->hidden || r->outline().empty())
                continue;
            // The box starts inside out, so the first outline point sets all four sides.
            Entry e{r.get(), FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
            for (const VORN::Vector3& v : r->outline()) {
                e.x0 = std::min(e.x0, v.x - kBoxMargin);
                e.z0 = std::min(e.z0, v.z - kBoxMargin);
                e.x1 = std::max(e.x1, v.x + kBoxMargin);
                e.z1 = std::max(e.z1, v.z + kBoxMargin);
            }
            if (!std::isfinite(e.x0) || !std::isfinite(e.z0) || !std::isfinite(e.x1) || !std::isfinite(e.z1))
                continue;
            const uint32_t index = uint32_t(entries_.size());
            entries_.push_back(e);
            // Rounding is downwards, not towards zero, so negative coordinates get cells of their
            // own: a box from -0.05 to 4.05 covers cells -1 to 1. The numbers stay in double until
            // the range check has passed, because a huge one would not fit the integer conversion.
            const double ix0 = std::floor(e.x0 / kCell), ix1 = std::floor(e.x1 / kCell);
            const double iz0 = std::floor(e.z0 / kCell), iz1 = std::floor(e.z1 / kCell);
            // The bound of 1e9 also keeps each cell number within 32 bits, which cellKey needs to
            // give two different cells two different keys.
            if ((ix1 - ix0 + 1) * (iz1 - iz0 + 1) > double(kMostCells) || std::fabs(ix0) > 1e9 ||
                std::fabs(iz0) > 1e9 || std::fabs(ix1) > 1e9 || std::fabs(iz1) > 1e9) {
                large_.push_back(index);
                continue;
            }
            // The entry is filed under every cell its box touches, so a lookup needs to open just
            // the one cell that holds the point.
            for (int64_t ix = int64_t(ix0); ix <= int64_t(ix1); ++ix)
                for (int64_t iz = int64_t(iz0); iz <= int64_t(iz1); ++iz)
                    cells_[cellKey(ix, iz)].push_back(index);
        }
    }
}

bool RecognisedMemberIndex::contains(float x, float z) const
{
    const VORN::Vector2 p(x, z);
    auto test = [&](uint32_t i) {
        const Entry& e = entries_[i];
        // The four box comparisons come first because they are cheap and spare most polygon tests.
        // A point on the outline counts as contained.
        return x >= e.x0 && x <= e.x1 && z >= e.z0 && z <= e.z1 && pointInPolygon2D(p, e.result->outline(), 1) >= 0;
    };
    for (uint32_t i : large_)
        if (test(i))
            return true;
    // This check has to come before the conversion to integers, which is undefined for a value
    // that is not finite or is out of range. The large boxes do not depend on cells and have been
    // tested by then.
    if (!std::isfinite(x) || !std::isfinite(z) || std::fabs(x) > 1e9f || std::fabs(z) > 1e9f)
        return false;
    // Cell size and rounding must match those in the constructor, or the point would be looked up
    // in a cell where its outlines were not filed.
    auto it = cells_.find(cellKey(int64_t(std::floor(x / kCell)), int64_t(std::floor(z / kCell))));
    if (it == cells_.end())
        return false;
    for (uint32_t i : it->second)
        if (test(i))
            return true;
    return false;
}

// Each floor adds to the same sums. Recognised walls are counted in full first; the 2D walls then
// add to the wall totals only where no recognised member already covers them, so that a wall
// present in both forms is not counted twice.
ShanghaiQuantities GUI_PlaneDesign_ShangHai::collectQuantities(BuildingRecord& building, int defaultPartitionType)
{
    ShanghaiQuantities q;
    const ObjectManager* manager = ObjectManager::getSingletonPtr();
    const float h = manager ? manager->defaultBeamHeight : 0.6f;
    for (const auto& object : building.floors) {
        // The flag test is what makes the static_cast below valid; objects of another type in the
        // list are passed over.
        if (!object || object->getTypeFlag() != FloorLayer::kTypeFlag)
            continue;
        FloorLayer& floor = static_cast<FloorLayer&>(*object);
        const std::shared_ptr<plateSetting> s = floor.ownSlabSettings ? floor.ownSlabSettings : projectDefaultPlateSetting();
        const float H = floor.storeyHeight;
        // t is the full slab depth, taken from the floor's own settings, else from the project's;
        // 0.13 m applies when neither exists.
        const float t = s ? s->panelThickness + s->toppingThickness : 0.13f;
        auto results = [&](int32_t kind) -> const BPCSearch::ResultList* {
            if (!floor.search)
                return nullptr;
            auto it = floor.search->results.find(kind);
            return it == floor.search->results.end() ? nullptr : &it->second;
        };
        // Columns and beams: volume over the storey less the beam height, or over the beam height
        // less the slab; length the longest outline edge.
        auto members = [&](int32_t kind, float height, float& V, float& pV, float& L, float& pL) {
            if (auto* list = results(kind))
                for (const auto& r : *list) {
                    if (!r || r->hidden)
                        continue;
                    const bool pre = resultPrefabricated(*r);
                    MultiLine shape = r->outlineShape();
                    add(&V, &pV, shape.getArea(false, false) * height, pre);
                    add(&L, &pL, longestEdge(shape), pre);
                }
        };
        // A 0.5 by 0.5 m column with H = 3 and h = 0.6 adds 0.25 * 2.4 = 0.6 to CV, and to CpV as
        // well if it is prefabricated.
        members(1, H - h, q.CV, q.CpV, q.CL, q.CpL);
        for (int32_t kind : {2, 8})
            if (auto* list = results(kind))
                for (const auto& r : *list) {
                    if (!r || r->hidden)
                        continue;
                    resultPrefabricated(*r);  // the model object is made as for every member
                    MultiLine shape = r->outlineShape();
                    const float a = shape.getArea(false, false);
                    // The wall's volume is split at the underside of the beam zone: the part below
                    // goes to the walls, the part between beam underside and slab to the beams. A
                    // 6 by 0.2 m outline with H = 3, h = 0.6 and t = 0.13 adds 1.2 * 2.4 = 2.88 to
                    // WV and 1.2 * 0.47 = 0.564 to BV. Neither part enters a prefabricated sum.
                    q.WV += a * (H - h);
                    q.BV += a * (h - t);
                    q.WL += linkedWallLength(*r);
                }
        const RecognisedMemberIndex memberIndex(floor);
        for (Wall2D* w : floor.childrenOfType<Wall2D>()) {
            if (!w || w->isRemoved() || !w->outline || w->outline->lines.empty() ||
                w->outline->lines[0].vertices.size() < 2)
                continue;
            const auto& v = w->outline->lines[0].vertices;
            // The middle of the first segment decides for the whole wall, even if its outline has
            // further points or lines.
            const VORN::Vector2 mid((v[0].x + v[1].x) * 0.5f, (v[0].z + v[1].z) * 0.5f);
            const bool inside = memberIndex.contains(mid.x, mid.y);
            const float l = summedLength(*w->outline);
            const float volume = l * w->thickness * (H - h);
            const bool pre = w->layerColours != 0;
            float* totalV = inside ? nullptr : &q.WV;
            float* totalL = inside ? nullptr : &q.WL;
            if (w->wallKind == 1) {
                add(totalV, &q.P1V, volume, pre);
                add(totalL, &q.P1L, l, pre);
            } else if (w->wallKind == 3) {
                add(totalV, &q.P3V, volume, pre);
                add(totalL, &q.P3L, l, pre);
                // L3 collects the length of kind 3 walls whether prefabricated or not; it is the
                // divisor of the share that goes with correction coefficient 1.
                add(inside ? nullptr : &q.L3, nullptr, l, pre);
            } else if (w->wallKind == 0) {
                int type = w->partitionType();
                if (type == 0)
                    type = defaultPartitionType;
                // Partitions keep their prefabricated length per type, because each type has its
                // own coefficient. A wall still of type 0 enters the totals only, and a type
                // outside 0 to 6 enters no sum.
                if (type >= 1 && type <= 6) {
                    add(totalV, nullptr, volume, pre);
                    add(totalL, &q.TL[size_t(type - 1)], l, pre);
                } else if (type == 0) {
                    add(totalV, nullptr, volume, pre);
                    add(totalL, nullptr, l, pre);
                }
            }
        }
        // BV already holds the upper parts of the recognised walls, so the beams are added on top
        // of them.
        members(3, h - t, q.BV, q.BpV, q.BL, q.BpL);
        for (Plate* plate : floor.childrenListOf<Plate>()) {
            SearchResult* area = plate ? plate->getSearchResult() : nullptr;
            if (!area)
                continue;
            // The sub-kind decides which pair of surface sums a region feeds: KI over KA and BI
            // over BA become the shares for correction coefficients 3 and 4. Sub-kinds 5 and 6,
            // and likewise 2 and 3, go into both sums of their pair, 4 and 1 into the divisor
            // only. Any sub-kind not listed is taken off as slab panels.
            switch (area->subKind) {
            case 7: break;
            case 4: q.KA += roomSurfaceArea(*area, H); break;
            case 5:
            case 6: {
                const float S = roomSurfaceArea(*area, H);
                q.KI += S;
                q.KA += S;
                break;
            }
            case 1: q.BA += roomSurfaceArea(*area, H); break;
            case 2:
            case 3: {
                const float S = roomSurfaceArea(*area, H);
                q.BI += S;
                q.BA += S;
                break;
            }
            default:
                for (subPlate* panel : plate->childrenListOf<subPlate>()) {
                    MultiLine outline = panel->activeOutline();
                    if (outline.lines.empty())
                        continue;
                    float a = outline.lines[0].getArea();
                    for (size_t i = 1; i < outline.lines.size(); ++i)
                        if (outline.lines[i].kind == 1) {
                            const float opening = outline.lines[i].getArea();
                            // Small openings are not deducted: a 12 square metre panel with
                            // openings of 1.5 and 0.8 counts as 10.5. An opening of exactly 1
                            // stays in the area too.
                            if (opening > 1.0f)
                                a -= opening;
                        }
                    const std::shared_ptr<plateSetting> ps = panel->effectivePlateSetting();
                    // Without settings the panel still counts with its area but has no volume.
                    const float thickness = ps ? std::fabs(ps->panelThickness + ps->toppingThickness) : 0.0f;
                    const bool pre = plate->layerColours != 0;
                    add(&q.SA, &q.SpA, a, pre);
                    add(&q.SV, &q.SpV, a * thickness, pre);
                }
                break;
            }
        }
    }
    return q;
}

std::optional<float> leadingNumber(const std::string& text)
{
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::nullopt;
    const char* first = text.data() + b;
    const char* last = text.data() + text.size();
    // std::from_chars does not accept a leading plus sign, so it is stepped over here.
    if (*first == '+')
        ++first;
    float v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    // The finite test is needed because from_chars also reads words such as inf and nan. "0.35 x"
    // gives 0.35, "x 0.35" gives none.
    if (ec != std::errc() || ptr == first || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Rows 0 to 3 are walls, columns, beams and slabs; row 4 receives nothing but the correction
// share. All start at 0 and not missing, so an unselected choice yields a plain 0, while a
// selected one without a number leaves its row empty.
ShanghaiResult computeShanghaiRates(const ShanghaiQuantities& q, const ShanghaiInputs& in)
{
    ShanghaiResult out;
    std::array<float, 5> rows{};
    std::array<bool, 5> missing{};
    auto lack = [&](const char* table) {
        if (std::find(out.missingTables.begin(), out.missingTables.end(), table) == out.missingTables.end())
            out.missingTables.push_back(table);
    };
    // The value, or 0 with the row marked missing and the table named.
    auto need = [&](const std::optional<float>& v, const char* table, size_t row) {
        if (v)
            return *v;
        // The returned 0 merely lets the formula run on; the mark keeps the row's result from
        // being shown.
        missing[row] = true;
        lack(table);
        return 0.0f;
    };
    auto increment = [&](size_t row) {
        if (in.incrementMissing) {
            missing[row] = true;
            lack("墙体增量表");
        }
        return in.increment;
    };
    constexpr const char* kWeights = "权重系数表";
    constexpr const char* kWalls = "墙体修正系数表";
    constexpr const char* kPartitions = "隔墙修正系数表";
    if (in.method == 0) {
        const float V = q.CV + q.WV + q.BV + q.SV;
        // The test guards the divisions below. The rows then stay 0 and are not marked missing;
        // the flag tells the caller why.
        if (V <= 0) {
            out.noVolume = true;
        } else {
            if (in.wall.selected)
                rows[0] = (increment(0) + need(in.wall.value, kWalls, 0)) * (q.P3V + q.P1V) / V;
            if (in.beam.selected)
                rows[2] = need(in.beam.value, "梁修正系数表", 2) * q.BpV / V;
            if (in.column.selected)
                rows[1] = need(in.column.value, "柱修正系数表", 1) * q.CpV / V;
            if (in.slab.selected)
                rows[3] = need(in.slab.value, "楼板修正系数表", 3) * q.SpV / V;
        }
    } else {
        // An unselected weight is 0: the row is 0 whatever the other numbers are.
        if (q.WL > 0 && in.weights[0].selected) {
            const float w0 = need(in.weights[0].value, kWeights, 0);
            // Worked through with w0 = 0.5, WL = 20, P3L + P1L = 10, cz = 1, c = 0, TL[0] = 4 and
            // fcz0 = 0.5: the sum is 0.5 + 0.1 = 0.6 and the row 0.3.
            float sum = 0;
            if (in.wall.selected)
                sum += (q.P3L + q.P1L) / q.WL * (increment(0) + need(in.wall.value, kWalls, 0));
            // A partition coefficient is asked for only when its type has prefabricated length, so
            // a gap in the table does no harm to buildings without that type. The increment
            // applies to types 1 to 3 only.
            for (size_t k = 0; k < 6; ++k)
                if (q.TL[k] > 0)
                    sum += q.TL[k] / q.WL * ((k < 3 ? increment(0) : 0.0f) + need(in.partition[k], kPartitions, 0));
            rows[0] = w0 * sum;
        }
        if (q.BL > 0 && in.beam.selected && in.weights[2].selected)
            rows[2] = need(in.beam.value, "梁修正系数表", 2) * q.BpL / q.BL * need(in.weights[2].value, kWeights, 2);
        if (q.CL > 0 && in.column.selected && in.weights[1].selected)
            rows[1] = need(in.column.value, "柱修正系数表", 1) * q.CpL / q.CL * need(in.weights[1].value, kWeights, 1);
        if (q.SA > 0 && in.slab.selected && in.weights[3].selected)
            rows[3] = need(in.slab.value, "楼板修正系数表", 3) * q.SpA / q.SA * need(in.weights[3].value, kWeights, 3);
    }
    if (in.correction) {
        constexpr const char* kCorrections = "其他修正系数表";
        bool lacking = false;
        // A missing coefficient is recorded for the correction as a whole, not for one row, since
        // the share goes into all rows.
        auto k = [&](size_t j) {
            if (in.correctionCoefficient[j])
                return *in.correctionCoefficient[j];
            lacking = true;
            lack(kCorrections);
            return 0.0f;
        };
        float s = 0;
        // These four need their toggle and a typed number. Numbers 1, 3 and 4 below are measured
        // from the model instead and apply without regard to their toggles, as long as their
        // divisor is above 0.
        for (size_t j : {size_t(0), size_t(2), size_t(5), size_t(6)})
            if (in.correctionOn[j])
                s += in.typed[j] * k(j);
        if (q.L3 > 0)
            s += q.P3L / q.L3 * k(1);
        if (q.KA > 0)
            s += q.KI / q.KA * k(3);
        if (q.BA > 0)
            s += q.BI / q.BA * k(4);
        for (size_t r = 0; r < 5; ++r) {
            // Half of the summed share goes to each row: s = 0.04 raises every one by 0.02. One
            // lacking coefficient therefore empties all five rows.
            rows[r] += s * 0.5f;
            missing[r] = missing[r] || lacking;
        }
    }
    float total = 0;
    bool complete = true;
    for (size_t r = 0; r < 5; ++r) {
        if (missing[r]) {
            complete = false;
            continue;
        }
        out.rows[r] = rows[r];
        total += rows[r];
    }
    // The total is given only when no row is missing, because a partial sum would look like a
    // valid rate.
    if (complete)
        out.total = total;
    return out;
}

}  // namespace zel
