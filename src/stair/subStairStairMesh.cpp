// The flight's concrete: side profile with its end offsets, skewed ends and step shift, swept
// across the flight's width; the volume; the regeneration driver.
#include <algorithm>
#include <cmath>

#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "stair/Stair.h"
#include "stair/StairMirror.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"
#include "ui/LogBase.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr int kPathSegments = 12;

SingleLine closedLine(const std::vector<Vector3>& points)
{
    SingleLine line;
    line.vertices.reserve(points.size());
    for (const Vector3& p : points) {
        SingleLine::Vertex v;
        v.x = p.x;
        v.y = p.y;
        v.z = 0;
        v.arcValue = p.z;
        line.vertices.push_back(v);
    }
    line.closed = true;
    line.cacheStale = true;
    return line;
}

void addX(SingleLine& line, std::initializer_list<int> vertices, float dx)
{
    if (dx == 0)
        return;
    for (int k : vertices)
        line.vertices[size_t(k)].x += dx;
    line.cacheStale = true;
}

// Moves the soffit ends and every step; the end faces stay.
void applyStepShift(SingleLine& line, float shift)
{
    if (shift == 0 || line.vertices.size() < 6)
        return;
    line.vertices[2].x += shift;
    line.vertices[3].x += shift;
    for (size_t k = 6; k < line.vertices.size(); ++k)
        line.vertices[k].x += shift;
    line.cacheStale = true;
}

}  // namespace

std::shared_ptr<MoveableMesh> subStairStair::buildFlightMesh(bool detailed, bool /*keyHoles*/, bool /*sidePockets*/,
                                                             MoveableMesh* groovedTarget, MoveableMesh* stepHoleTarget,
                                                             MoveableMesh* cutTarget, bool storeProfile)
{
    auto mesh = std::make_shared<MoveableMesh>();
    const stairSetting* s = getStairSetting();
    const std::shared_ptr<subStairSetting> own = getActiveSetting();
    if (!s || !own)
        return mesh;
    const float width = flightWidth();

    // 1. Profile. A flight without width, or with values no solid can be made of (from a
    // damaged file), stays empty.
    const std::vector<Vector3> points = s->buildFlightProfile(flightIndex, !detailed, own.get());
    const bool finite = std::all_of(points.begin(), points.end(), [](const Vector3& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    });
    if (points.size() < 6 || !finite || !std::isfinite(width) || !(std::abs(width) > 1e-6f) ||
        !std::isfinite(bottomEndOffset + topEndOffset + stepShift + bottomOffsetEdge + bottomOffsetShaft +
                       topOffsetEdge + topOffsetShaft)) {
        consolePrint("楼梯 " + name + " 的第 " + std::to_string(flightIndex + 1) + " 跑梯段无法生成截面，梯段为空",
                     kConsoleError);
        if (storeProfile) {
            profile->clear();
            concreteVolume = 0;
        }
        return mesh;
    }
    SingleLine edge = closedLine(points);
    // 2. End offsets.
    addX(edge, {0, 1}, bottomEndOffset);
    addX(edge, {4, 5}, topEndOffset);
    // 3. Skewed ends.
    const bool skewed = std::abs(bottomOffsetEdge - bottomOffsetShaft) > 1e-4f ||
                        std::abs(topOffsetEdge - topOffsetShaft) > 1e-4f;
    SingleLine shaft;
    if (skewed) {
        shaft = edge;
        addX(shaft, {0, 1}, -bottomOffsetShaft);
        addX(shaft, {4, 5}, topOffsetShaft);
    }
    addX(edge, {0, 1}, -bottomOffsetEdge);
    addX(edge, {4, 5}, topOffsetEdge);
    if (storeProfile) {
        profile->clear();
        profile->addLine(edge);
    }
    // 4. Step shift.
    if (stepShift != 0 && storeProfile && !canShiftSteps(stepShift))
        stepShift = 0;
    if (stepShift != 0) {
        applyStepShift(edge, stepShift);
        if (skewed)
            applyStepShift(shaft, stepShift);
        if (storeProfile)
            profile->setLine(edge, 0);
    }
    // 5. Main sweep.
    MultiLine edgeSection, shaftSection;
    edgeSection.addLine(edge);
    SectionMap sections{{0, &edgeSection}};
    if (skewed) {
        shaftSection.addLine(shaft);
        sections[1] = &shaftSection;
    }
    sweepPath->clear();
    sweepPath->addPoint(Vector3(0, 0, 0));
    sweepPath->addPoint(Vector3(0, 0, width));
    mesh = std::shared_ptr<MoveableMesh>(buildSweptMesh(sections, *sweepPath, 3, true, kPathSegments).release());
    // The sweep lists both caps in section order; the solid's faces are turned outwards here.
    mesh->orientPolygonsOutward();
    updateMeshNormals(mesh.get());
    if (storeProfile) {
        const float a = edge.getArea();
        const float b = skewed ? shaft.getArea() : a;
        concreteVolume = (a + b) / 2 * width;
    }
    // Grooves, holes and plates come with the detailed concrete; the targets start as copies.
    if (groovedTarget)
        groovedTarget->assign(*mesh);
    if (stepHoleTarget)
        stepHoleTarget->clear();
    if (cutTarget)
        cutTarget->assign(groovedTarget ? *groovedTarget : *mesh);
    // 12. Mirror for a flipped stair.
    if (s->flipStartFlight) {
        mirrorMeshZ(mesh.get());
        mirrorMeshZ(groovedTarget);
        mirrorMeshZ(cutTarget);
        mirrorMeshZ(stepHoleTarget);
    }
    return mesh;
}

void subStairStair::updateRenderData()
{
    if (!dirtyFlags[2])
        return;
    dirtyFlags[2] = 0;
    if (!getStair())
        return;
    if (!detailMesh)
        detailMesh = std::make_shared<MoveableMesh>();
    if (!stepHoleMesh)
        stepHoleMesh = std::make_shared<MoveableMesh>();
    if (!meshData) {
        cutOuts.clear();
        meshData = buildFlightMesh(false, false, false, nullptr, nullptr, nullptr, false);
    }
    cutOuts = computeCutOuts();
    meshData = buildFlightMesh(true, true, true, detailMesh.get(), stepHoleMesh.get(), nullptr, true);
    if (settingLink != 0 || !stepHoleMesh->positions || stepHoleMesh->positions->empty())
        stepHoleMesh.reset();
    dirtyFlags[0] = 1;
    dirtyFlags[1] = 1;
}

void subStairStair::regenerate()
{
    updateRenderData();
    updateAll();
}

}  // namespace zel
