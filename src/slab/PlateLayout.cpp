// Layout of a slab region into precast panels: size limits, 5 mm snapping of sizes and later-pour
// joints, panel frames, edge flags and the first regeneration.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>

#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/PlateSplitPlanner.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

namespace {

constexpr float kAxisSine = 0.0174524f;  // an edge along an axis within one degree
constexpr float kSame = 1.1920929e-7f;

// The nearest multiple of 5 mm (ties and near ties as the layout rounds them).
float snap5(float x)
{
    const float down = roundDownTo5mm(x);
    if (std::fabs(down - x) <= 0.0025f)
        return down;
    return std::ceil((x - 0.0005f) / 0.005f) * 0.005f;
}

bool same(float a, float b) { return std::fabs(a - b) <= kSame; }

void outlineExtents(const MultiLine& q, float& minX, float& maxX, float& minZ, float& maxZ)
{
    minX = minZ = FLT_MAX;
    maxX = maxZ = -FLT_MAX;
    if (q.lines.empty())
        return;
    for (const SingleLine::Vertex& v : q.lines.front().vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z);
        maxZ = std::max(maxZ, v.z);
    }
}

// Net area of an outline: its outer loop minus its inner loops.
float netArea(const MultiLine& q)
{
    const auto loopArea = [](const SingleLine& line) {
        const auto& v = line.vertices;
        double sum = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            const auto& a = v[i];
            const auto& b = v[(i + 1) % v.size()];
            sum += double(a.x) * b.z - double(b.x) * a.z;
        }
        return float(std::fabs(sum) / 2);
    };
    if (q.lines.empty())
        return 0.0f;
    float area = loopArea(q.lines.front());
    for (size_t i = 1; i < q.lines.size(); ++i)
        area -= loopArea(q.lines[i]);
    return area;
}

// A Z-parallel panel edge that the snap moved (+1 right side, -1 left side) or left (0).
struct SideRecord {
    int side = 0;
    MultiLine* outline = nullptr;
    int first = 0, second = 0;  // vertex indices of the edge in the outer loop
    float x() const { return outline->lines.front().vertices[size_t(first)].x; }
    void move(float dx) const
    {
        auto& v = outline->lines.front().vertices;
        v[size_t(first)].x += dx;
        v[size_t(second)].x += dx;
    }
};

struct Joint {
    std::vector<SideRecord> left, right;
    float width() const { return right.front().x() - left.front().x(); }
};

// Snaps an accepted outline: straightens its X edges, rounds its span (later-pour joints) and
// its depth to 5 mm and records the Z edges at its sides.
void snapOutline(MultiLine& q, bool firstInRow, bool laterPour, std::vector<SideRecord>& records)
{
    float minX, maxX, minZ, maxZ;
    outlineExtents(q, minX, maxX, minZ, maxZ);
    auto& v = q.lines.front().vertices;
    const size_t n = v.size();
    const auto edgeAlongX = [&](size_t i) {
        const auto& a = v[i];
        const auto& b = v[(i + 1) % n];
        const float dx = b.x - a.x, dz = b.z - a.z, len = std::sqrt(dx * dx + dz * dz);
        return len > 0 && std::fabs(dz / len) <= kAxisSine;
    };
    const auto edgeAlongZ = [&](size_t i) {
        const auto& a = v[i];
        const auto& b = v[(i + 1) % n];
        const float dx = b.x - a.x, dz = b.z - a.z, len = std::sqrt(dx * dx + dz * dz);
        return len > 0 && std::fabs(dx / len) <= kAxisSine;
    };
    for (size_t i = 0; i < n; ++i) {
        if (!edgeAlongX(i))
            continue;
        auto& a = v[i];
        auto& b = v[(i + 1) % n];
        if (same(a.z, minZ) || same(b.z, minZ))
            a.z = b.z = minZ;
        if (same(a.z, maxZ) || same(b.z, maxZ))
            a.z = b.z = maxZ;
    }
    if (laterPour) {
        const float span = maxX - minX;
        const float N = snap5(span) - span;
        for (size_t i = 0; i < n; ++i) {
            if (!edgeAlongZ(i))
                continue;
            auto& a = v[i];
            auto& b = v[(i + 1) % n];
            const int j = int((i + 1) % n);
            if (firstInRow && same(a.x, maxX)) {
                a.x += N;
                b.x += N;
                records.push_back({+1, &q, int(i), j});
            } else if (!firstInRow && same(a.x, minX)) {
                a.x -= N;
                b.x -= N;
                records.push_back({-1, &q, int(i), j});
            } else if (same(a.x, minX) || same(a.x, maxX)) {
                records.push_back({0, &q, int(i), j});
            }
        }
    }
    const float depth = maxZ - minZ;
    const float N = snap5(depth);
    if (std::fabs(N - depth) > 0.0001f) {
        const float O = (N - depth) / 2;
        for (size_t i = 0; i < n; ++i)
            if (edgeAlongX(i)) {
                auto& a = v[i];
                auto& b = v[(i + 1) % n];
                if (same(a.z, minZ) || same(b.z, minZ))
                    a.z = b.z = a.z - O;
            }
        for (size_t i = 0; i < n; ++i)
            if (edgeAlongX(i)) {
                auto& a = v[i];
                auto& b = v[(i + 1) % n];
                if (same(a.z, maxZ) || same(b.z, maxZ))
                    a.z = b.z = a.z + O;
            }
    }
}

// Puts the later-pour joints of a row on the 5 mm grid: joints narrower than K widen by 5 mm,
// and the panel between two joints whose widths sum to a grid value shifts so both land on it.
void normaliseJoints(std::vector<SideRecord> records, float K)
{
    std::sort(records.begin(), records.end(), [](const SideRecord& a, const SideRecord& b) { return a.x() < b.x(); });
    std::vector<Joint> joints;
    size_t r = 0;
    while (r < records.size()) {
        size_t p = r + 1;
        while (p < records.size() && records[p].x() - records[r].x() < K - 0.003f)
            ++p;
        if (p >= records.size())
            break;
        const float gap = records[p].x() - records[r].x();
        if (gap <= K + 0.003f) {
            Joint joint;
            const float mid = (records[r].x() + records[p].x()) / 2;
            for (size_t k = r; k <= p; ++k)
                (records[k].x() < mid ? joint.left : joint.right).push_back(records[k]);
            if (!joint.left.empty() && !joint.right.empty())
                joints.push_back(std::move(joint));
            ++r;
        } else {
            r = p;
        }
    }
    for (Joint& joint : joints) {
        if (!(joint.width() < K - 0.0005f))
            continue;
        const std::vector<SideRecord>& list = joint.left.front().side != 0 ? joint.left : joint.right;
        const float dx = list.front().side == -1 ? 0.005f : list.front().side == 1 ? -0.005f : 0.0f;
        for (const SideRecord& rec : list)
            rec.move(dx);
    }
    for (size_t i = 0; i + 1 < joints.size(); ++i) {
        const float w1 = joints[i].width(), w2 = joints[i + 1].width();
        const float down = roundDownTo5mm(w1 + w2) - w1;
        const float up = std::ceil((w1 + w2 - 0.0005f) / 0.005f) * 0.005f - w1;
        if (std::fabs(down - w2) > 0.0001f && std::fabs(up - w2) > 0.0001f)
            continue;
        const float rest = w1 - roundDownTo5mm(w1);
        for (const SideRecord& rec : joints[i].right)
            rec.move(-rest);
        for (const SideRecord& rec : joints[i + 1].left)
            rec.move(-rest);
    }
}

}  // namespace

bool Plate::layoutPanels(const plateSplitData& split, bool fromRecognition)
{
    return layoutPanels(std::make_shared<plateSplitData>(split), fromRecognition);
}

bool Plate::layoutPanels(const std::shared_ptr<plateSplitData>& D, bool fromRecognition)
{
    if (!splitIntoPanels)
        return true;
    if (!D || (D->panelGroups.empty() && D->directionMarks.empty() && D->presetPieceOutlines.empty()))
        return false;
    clearPanels();
    splitData = D;
    std::shared_ptr<plateSetting> S = effectivePlateSetting();

    Vector3 position = D->origin;
    position.y -= S->panelThickness + S->toppingThickness;
    setPosition(position, false, false);
    setOrientationAndNotify(D->toWorld);

    if (D->extentX > 1.5f * S->maxPanelLength && D->extentZ > 1.5f * S->maxPanelLength) {
        splitIntoPanels = 0;
        return true;
    }
    std::vector<std::vector<MultiLine>> rows;
    // The panels the cut lays out; fewer made means an area of the region was left uncovered.
    int32_t panelsCut = 0;
    const bool ok = D->cutPanelOutlines(rows, *S, !fromRecognition,
                                        S->forceRectangle ? S->forceRectIgnoreEdgeLength : 0.0f, this, &panelsCut);
    if (rows.empty()) {
        splitIntoPanels = 0;
        return true;
    }

    // Recognised panels lying close together: the region takes close joints.
    if (ok && fromRecognition && S->jointMode != 0) {
        const float H = S->laterPourWidthMin + 0.1f;
        bool tight = false;
        for (const auto& row : rows) {
            if (row.size() < 2)
                continue;
            struct Box {
                float minX, maxZ, maxX, minZ;
            };
            std::vector<Box> boxes;
            for (const MultiLine& q : row) {
                float minX, maxX, minZ, maxZ;
                outlineExtents(q, minX, maxX, minZ, maxZ);
                if (maxX - minX > H && maxZ - minZ > H)
                    boxes.push_back({minX, maxZ, maxX, minZ});
            }
            std::stable_sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
                return a.maxZ < b.minZ || (!(b.maxZ < a.minZ) && a.minX < b.minX);
            });
            if (boxes.size() < 2)
                continue;
            float gap = 100.0f;
            for (size_t i = 0; i + 1 < boxes.size(); ++i)
                gap = std::min(gap, std::min(std::fabs(boxes[i + 1].minX - boxes[i].maxX),
                                             std::fabs(boxes[i + 1].maxX - boxes[i].minX)));
            if (gap < 0.1f) {
                tight = true;
                break;
            }
        }
        if (tight) {
            setOwnSetting(*S);
            S = ownSetting;
            if (S->jointMode != 0) {
                S->jointMode = 0;
                S->groupIndex = -1;
            }
        }
    }

    const int A = int(signedAngleDegrees(getOrientation()));
    const bool shortEdge = S->trussAlongShortEdge;
    const bool wide = D->extentZ + 0.0004f > D->extentX;
    const bool turnAlways = shortEdge && !wide;
    const bool noShapeTurn = shortEdge && wide;
    const bool laterPour = S->jointMode == 1;
    const float smallestWidth =
        std::max(laterPour ? S->minPanelWidthLaterPour : S->minPanelWidthClose, S->minPanelWidth) - 0.0001f;
    const float smallestLength = S->minPanelLength - 0.0001f;

    bool rejected = false;
    std::vector<std::shared_ptr<subPlate>> made;
    for (auto& row : rows) {
        std::vector<MultiLine*> accepted;
        std::vector<SideRecord> records;
        for (MultiLine& q : row) {
            if (netArea(q) < S->minPanelWidth * S->minPanelLength || q.lines.empty() ||
                q.lines.front().vertices.size() <= 2)
                continue;
            float minX, maxX, minZ, maxZ;
            outlineExtents(q, minX, maxX, minZ, maxZ);
            const float span = maxX - minX, depth = maxZ - minZ;
            if (std::max(span, depth) < std::max(smallestWidth, smallestLength) ||
                std::min(span, depth) < std::min(smallestWidth, smallestLength)) {
                rejected = true;
                continue;
            }
            if (S->sizeSnapHalf)
                snapOutline(q, accepted.empty(), laterPour, records);
            accepted.push_back(&q);
        }
        if (S->sizeSnapHalf && laterPour)
            normaliseJoints(records, S->laterPourWidthMin);

        const size_t count = accepted.size();
        for (size_t k = 0; k < count; ++k) {
            MultiLine q = *accepted[k];
            float minX, maxX, minZ, maxZ;
            outlineExtents(q, minX, maxX, minZ, maxZ);
            auto panel = std::dynamic_pointer_cast<subPlate>(makeObjectByType(subPlate::kTypeFlag));
            if (!panel)
                continue;
            addChild(panel);
            panel->setThickness(S->panelThickness);
            panel->markRenderDataDirty();

            const float span = maxX - minX, depth = maxZ - minZ;
            const Vector3 minP(minX, 0, minZ), maxP(maxX, 0, maxZ);
            bool turned = true;
            float angle = 0.0f;
            Vector3 H = minP, I = Vector3::ZERO;
            if (turnAlways || S->slabType == 2 || (depth > span && !noShapeTurn)) {
                const bool plus = float((A + 3690) % 360) < 179.5f;
                angle = plus ? 90.0f : -90.0f;
                H = plus ? minP : maxP;
                I = Vector3(0, 0, minZ - maxZ);
            } else if (float((A + 3600) % 360) >= 179.5f) {
                angle = 180.0f;
                H = maxP;
            } else {
                turned = false;
            }
            std::array<uint8_t, 4> flags{1, 1, 1, 1};
            if (turned) {
                const Quaternion R(VORN::Radian(VORN::Degree(angle)), Vector3::NEGATIVE_UNIT_Y);
                const Vector3 shift = R * I;
                for (SingleLine& line : q.lines)
                    for (SingleLine::Vertex& v : line.vertices) {
                        const Vector3 p = R * (Vector3(v.x, v.y, v.z) - H) + shift;
                        v.x = p.x, v.y = p.y, v.z = p.z;
                    }
                // The panel's transform is the inverse: p = R^-1 (local - R I) + H.
                const Quaternion inverse = R.Inverse();
                panel->setPosition(H - I, false, false);
                if (panel->getOrientation() != inverse)
                    panel->setOrientationAndNotify(inverse);
                const Vector3 u = R * Vector3::UNIT_X;
                int a = 0, b = 1;
                if (std::fabs(u.x) > std::fabs(u.z))
                    u.x > 0.5f ? (a = 0, b = 1) : (a = 1, b = 0);
                else
                    u.z > 0.5f ? (a = 2, b = 3) : (a = 3, b = 2);
                if (count > 1) {
                    if (k == 0)
                        flags[size_t(b)] = 0;
                    else if (k + 1 == count)
                        flags[size_t(a)] = 0;
                    else
                        flags[size_t(a)] = flags[size_t(b)] = 0;
                }
            } else {
                for (SingleLine& line : q.lines)
                    for (SingleLine::Vertex& v : line.vertices) {
                        v.x -= minX;
                        v.z -= minZ;
                    }
                panel->setPosition(minP, false, false);
                if (count > 1) {
                    if (k == 0)
                        flags[1] = 0;
                    else if (k + 1 == count)
                        flags[0] = 0;
                    else
                        flags[0] = flags[1] = 0;
                }
            }
            panel->children.clear();
            {
                std::lock_guard<VORN::LightweightMutex> guard(panel->lock);
                panel->baseOutline.assign(q);
                for (SingleLine& line : panel->baseOutline.lines)
                    if (line.kind == 3)
                        line.updateCentre();
            }
            panel->markRenderDataDirty();
            panel->rebuildHoleRectangles();
            panel->edgeSupportFlags = flags;
            panel->classifyOutlineEdges();
            panel->barShiftSide = k % 2 == 0;
            made.push_back(panel);
        }
    }
    findSupportWidths();
    assignBarShiftSides();
    splitDisplayDirty = 1;
    for (const auto& panel : made) {
        for (SingleLine& line : panel->baseOutline.lines)
            line.convertToCircle();
        panel->updateRenderData();
    }
    // The leftover-area markers are rebuilt: first cleared, so that the markers a regeneration
    // leaves for a dropped panel survive.
    removeLinkGroup(64);
    const auto leftoverMarks = [this] {
        std::lock_guard<VORN::LightweightMutex> guard(childLock);
        const auto it = checkMarks.find(64);
        return it == checkMarks.end() ? size_t(0) : it->second.size();
    };
    // The region's markers each panel took over while it regenerated.
    std::vector<size_t> taken;
    for (const auto& panel : made) {
        panel->regenerateOrDiscard();
        taken.push_back(leftoverMarks());
    }

    const auto reference = searchResult.lock();
    if ((splitIncomplete != 0 || rejected || int32_t(made.size()) != panelsCut) && reference) {
        std::vector<Vector3> points(reference->outline().begin(), reference->outline().end());
        addLinkPoints(64, points);
    }
    // A panel dropped later in the loop, or an incomplete split, marks the region after the
    // panels before took its markers: those panels rebuild theirs.
    const size_t marks = leftoverMarks();
    for (size_t i = 0; i < made.size(); ++i)
        if (taken[i] != marks && !made[i]->isRemoved() && made[i]->region().get() == this) {
            made[i]->needsRefresh = 1;
            made[i]->refreshIfDirty();
        }
    return true;
}

namespace {

// A panel's plan rectangle in the region frame, from its outline's bounds and its placement;
// the same before and after a layout.
Plate::SavedPanelId panelRectangle(const subPlate& panel)
{
    Plate::SavedPanelId id;
    id.minX = id.minZ = FLT_MAX;
    id.maxX = id.maxZ = -FLT_MAX;
    const Vector3 at = panel.getPosition();
    for (const SingleLine& line : panel.activeOutline().lines)
        for (const auto& v : line.vertices) {
            id.minX = std::min(id.minX, v.x + at.x);
            id.maxX = std::max(id.maxX, v.x + at.x);
            id.minZ = std::min(id.minZ, v.z + at.z);
            id.maxZ = std::max(id.maxZ, v.z + at.z);
        }
    if (id.minX > id.maxX)
        id.minX = id.maxX = id.minZ = id.maxZ = 0;
    return id;
}

bool beforeInRows(const Plate::SavedPanelId& a, const Plate::SavedPanelId& b)
{
    if (std::fabs(a.minX - b.minX) > 0.01f)
        return a.minX < b.minX;
    return a.minZ < b.minZ;
}

}  // namespace

void Plate::savePanelIds()
{
    savedPanelIds.clear();
    for (subPlate* panel : panels()) {
        SavedPanelId id = panelRectangle(*panel);
        id.verbatimName = panel->verbatimName;
        id.autoNumbered = panel->autoNumbered;
        id.name = panel->name;
        id.number = panel->number;
        savedPanelIds.push_back(std::move(id));
    }
    std::stable_sort(savedPanelIds.begin(), savedPanelIds.end(), beforeInRows);
}

void Plate::restorePanelIds()
{
    if (savedPanelIds.empty())
        return;
    std::vector<std::pair<SavedPanelId, subPlate*>> fresh;
    for (subPlate* panel : panels()) {
        SavedPanelId r = panelRectangle(*panel);
        r.minX -= 0.001f;
        r.minZ -= 0.001f;
        r.maxX += 0.001f;
        r.maxZ += 0.001f;
        fresh.emplace_back(r, panel);
    }
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const auto& a, const auto& b) { return beforeInRows(a.first, b.first); });
    const auto take = [](subPlate& panel, const SavedPanelId& id) {
        if (panel.number != id.number)
            panel.regenerateRequested = 1;
        panel.number = id.number;
        panel.name = id.name;
        panel.verbatimName = id.verbatimName;
        panel.autoNumbered = id.autoNumbered;
    };
    if (fresh.size() == 1) {
        const SavedPanelId* chosen = &savedPanelIds.front();
        for (const SavedPanelId& id : savedPanelIds)
            if (id.number != -1 && !id.name.empty()) {
                chosen = &id;
                break;
            }
        take(*fresh.front().second, *chosen);
    } else {
        for (auto& [r, panel] : fresh) {
            SavedPanelId* found = nullptr;
            for (SavedPanelId& id : savedPanelIds)
                if (id.number != -1 && id.minX <= r.maxX && r.minX <= id.maxX && id.minZ <= r.maxZ && r.minZ <= id.maxZ) {
                    found = &id;
                    break;
                }
            if (found) {
                take(*panel, *found);
                found->number = -1;
            } else {
                if (panel->number != -1)
                    panel->regenerateRequested = 1;
                panel->number = -1;
            }
        }
    }
    savedPanelIds.clear();
}

void Plate::relayout(const std::shared_ptr<plateSplitData>& split)
{
    savePanelIds();
    layoutPanels(split, false);
    restorePanelIds();
    if (const auto floor = std::dynamic_pointer_cast<FloorLayer>(getOwner().lock()))
        if (auto* manager = ObjectManager::getSingletonPtr())
            manager->relinkFloors.insert(floor->floorId);
}

}  // namespace zel
