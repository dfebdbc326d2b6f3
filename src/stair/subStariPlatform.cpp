/*
 * Builds a stair landing by sweeping an eight-point outline along the platform's width. A change
 * of size marks the render data dirty, and updateRenderData then rebuilds the mesh from the
 * outlines of buildProfiles. Those depend on the stair's settings, on seatThickness and on the end
 * offsets of the neighbouring flights, so the landing's shape follows more than its own fields.
 * Saving and loading put the size after the base record.
 */
#include "stair/subStariPlatform.h"

#include <algorithm>
#include <cmath>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "stair/Stair.h"
#include "stair/StairMirror.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"

namespace zel {

using VORN::Vector3;

subStariPlatform::subStariPlatform()
{
    subKind = 0;
}

void subStariPlatform::copyFrom(BaseObject& source)
{
    subStairBase::copyFrom(source);
    // A source of another type leaves the size as it is.
    if (auto* landing = dynamic_cast<subStariPlatform*>(&source))
        platformSize = landing->platformSize;
}

void subStariPlatform::setPlatformSize(const Vector3& size)
{
    // The comparison is with the last accepted size, so a series of tiny steps still gets through
    // once their sum passes the tolerance. A NaN fails these tests, is stored, and is caught by
    // the finite check in updateRenderData.
    if (std::abs(size.x - platformSize.x) <= 1e-4f && std::abs(size.y - platformSize.y) <= 1e-4f &&
        std::abs(size.z - platformSize.z) <= 1e-4f)
        return;
    platformSize = size;
    markRenderDataDirty();
}

void subStariPlatform::save(ArchiveWriter& w) const
{
    subStairBase::save(w);
    w.writeFloat(platformSize.x);
    w.writeFloat(platformSize.y);
    w.writeFloat(platformSize.z);
}

bool subStariPlatform::load(Loader& l, int32_t version)
{
    const bool result = version < 278 ? BaseObject::load(l, version) : subStairBase::load(l, version);
    float x = 0, y = 0, z = 0;
    // The order of the reads must match the writes in save.
    l.readFloatOrThrow(x).readFloatOrThrow(y).readFloatOrThrow(z);
    platformSize = Vector3(x, y, z);
    markRenderDataDirty();
    return result;
}

float subStariPlatform::seatThickness() const
{
    // Used when there is no stair or no flight supplies a setting.
    float t = 0.18f;
    const std::shared_ptr<Stair> stair = getStair();
    if (!stair)
        return t;
    const std::vector<subStairStair*> flights = stair->collectFlights(false);
    for (subStairStair* f : flights)
        if (f->flightIndex == flightIndex)
            if (auto s = f->getActiveSetting())
                t = s->mEditBoxPlatformUperThickness;
    // The landing at the last flight has no next one. Otherwise the thicker seat wins: 0.20 here
    // and 0.25 on the next flight give 0.25, while 0.15 there leaves 0.20.
    if (flightIndex + 1 != stair->setting.flightCount)
        for (subStairStair* f : flights)
            if (f->flightIndex == flightIndex + 1) {
                if (auto s = f->getActiveSetting(); s && s->mEditBoxPlatformDownThickness > t)
                    t = s->mEditBoxPlatformDownThickness;
                break;
            }
    return t;
}

std::vector<std::vector<Vector3>> subStariPlatform::buildProfiles() const
{
    const stairSetting* s = getStairSetting();
    if (!s)
        return {};
    // The slab's top lies at y = -D: a drop of 0.05 and a raise of 0.02 put it at -0.03.
    const float D = s->platformTopDrop - s->platformTopRaise;
    const float L = platformSize.x, b = platformSize.y;
    const float t = seatThickness();
    std::vector<Vector3> first{{0, -D, 0},
                               {L, -D, 0},
                               {L, -D - 0.12f, 0},
                               {0.2f, -D - 0.12f, 0},
                               {0.2f, b - 0.52f, 0},
                               {-0.22f, b - 0.52f, 0},
                               {-0.22f, -t - s->platformSeatGap, 0},
                               {0, -t - s->platformSeatGap, 0}};
    std::vector<std::vector<Vector3>> out;
    // All vertices except 1 and 2, which form the far edge at x = L. Moving just these lengthens
    // or shortens the slab while that edge stays in place.
    constexpr int kEndVertices[] = {0, 3, 4, 5, 6, 7};
    if (std::abs(bottomOffsetEdge - bottomOffsetShaft) > 1e-4f) {
        std::vector<Vector3> second = first;
        for (int k : kEndVertices)
            second[size_t(k)].x += bottomOffsetShaft;
        out.push_back(first);
        out.push_back(std::move(second));
        if (bottomOffsetEdge != 0)
            for (int k : kEndVertices)
                out[0][size_t(k)].x += bottomOffsetEdge;
    } else {
        out.push_back(std::move(first));
    }
    // The notch follows the ends of the flights beside the landing.
    const std::shared_ptr<Stair> stair = getStair();
    std::vector<subStairStair*> sorted = stair ? stair->collectFlights(true) : std::vector<subStairStair*>{};
    // The values -100 and 100 mean that no flight was found. An even flight with top 0.1 and
    // bottom 0.2 gives J = 0.1, K = 0.2; an odd one with bottom 0.3 and top 0.05 gives J = -0.3, K
    // = -0.05. Together they leave G = 0.1 and H = -0.05.
    float G = -100, H = 100;
    for (int at : {flightIndex, flightIndex + 1}) {
        if (at < 0 || size_t(at) >= sorted.size())
            continue;
        const subStairStair* f = sorted[size_t(at)];
        const bool odd = (f->flightIndex % 2) != 0;
        const float J = odd ? -f->bottomEndOffset : f->topEndOffset;
        const float K = odd ? -f->topEndOffset : f->bottomEndOffset;
        G = std::max(G, J);
        H = std::min(H, K);
    }
    if (!sorted.empty() && (G != -100 || H != 100)) {
        // With those numbers, a landing at a greater x than the first flight moves its near
        // vertices by +0.1, any other landing by +0.05.
        const float shift = getPosition().x > sorted.front()->getPosition().x ? -G : H;
        for (auto& p : out)
            for (size_t k = 0; k < p.size(); ++k)
                if (k != 1 && k != 2)
                    p[k].x -= shift;
    }
    return out;
}

void subStariPlatform::updateRenderData()
{
    if (!dirtyFlags[2])
        return;
    dirtyFlags[2] = 0;
    if (!getStair())
        return;
    setDetailFlag(0);
    const std::vector<std::vector<Vector3>> sections = buildProfiles();
    bool finite = std::isfinite(platformSize.z) && std::abs(platformSize.z) > 1e-6f;
    for (const auto& section : sections)
        for (const Vector3& p : section)
            finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
    profile->clear();
    if (!finite || sections.empty()) {
        // Values no solid can be made of (from a damaged file): no landing mesh.
        meshData = std::make_shared<MoveableMesh>();
        return;
    }
    // Sized before the loop because the map keeps pointers to the elements; growing the vector
    // later would leave them dangling.
    std::vector<MultiLine> lines(sections.size());
    SectionMap map;
    for (size_t k = 0; k < sections.size(); ++k) {
        for (const Vector3& p : sections[k])
            lines[k].addPoint(p);
        lines[k].closeCurrentLine(true);
        map[int(k)] = &lines[k];
    }
    if (!sections.empty()) {
        *profile = lines[0];
        if (sections.size() > 1)
            profile->addLine(lines[1].lines.front());
    }
    sweepPath->clear();
    sweepPath->addPoint(Vector3(0, 0, 0));
    sweepPath->addPoint(Vector3(0, 0, platformSize.z));
    meshData = std::shared_ptr<MoveableMesh>(buildSweptMesh(map, *sweepPath, 3, true, 24).release());
    meshData->orientPolygonsOutward();
    updateMeshNormals(meshData.get());
    cutOuts = computeCutOuts();
    cutOutRectangles(*meshData, cutOuts);
    dirtyFlags[0] = 1;
    dirtyFlags[1] = 1;
}

}  // namespace zel
