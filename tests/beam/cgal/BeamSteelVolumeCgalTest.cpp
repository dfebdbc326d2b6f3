// The steel volume of a beam against CGAL's AABB tree over the same body triangles: every bar's
// tessellated line split where it crosses the body, pi r^2 times the length of every piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CgalOracle.h"
#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

using namespace zel;

namespace {

double referenceVolume(Beam2& beam)
{
    const std::shared_ptr<MoveableMesh>& m = beam.bodyMesh ? beam.bodyMesh : beam.mesh;
    std::vector<cgaloracle::Triangle> triangles;
    // A beam without a usable mesh leaves the list empty; its bars are then measured unsplit.
    if (m && m->positions && m->triangles) {
        const auto& p = *m->positions;
        const auto& t = *m->triangles;
        for (size_t k = 0; k + 2 < t.size(); k += 3) {
            const auto& a = p[size_t(t[k])];
            const auto& b = p[size_t(t[k + 1])];
            const auto& c = p[size_t(t[k + 2])];
            triangles.push_back({{{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}}});
        }
    }
    // Asked before the move below, after which the content of the vector can no longer be relied
    // on.
    const bool noTriangles = triangles.empty();
    const cgaloracle::TriangleTree tree(std::move(triangles));
    double volume = 0;
    for (RebarBatch* group : beam.barSlots) {
        if (!group)
            continue;
        for (const auto& bar : group->copyRebarList(true)) {
            // A radius under 0.1 mm counts as not set and the group's largest radius stands in for
            // it; a hoop of 0.004 keeps its own.
            const double r = bar->radius < 1e-4f ? group->maxBarRadius : bar->radius;
            for (const SingleLine& line : bar->shape.lines) {
                const std::vector<VORN::Vector3> points = line.getTessellatedPoints(6);
                for (size_t k = 0; k + 1 < points.size(); ++k) {
                    const VORN::Vector3 p0 = points[k] + bar->offset, p1 = points[k + 1] + bar->offset;
                    const cgaloracle::Point a{p0.x, p0.y, p0.z}, e{p1.x, p1.y, p1.z};
                    // A segment of no length adds no steel and would make the division by length
                    // below a division by zero.
                    if (a == e)
                        continue;
                    // Cuts are fractions of the segment, with both ends always present. A crossing
                    // at 0.5 on a segment of length 2 adds 0.25, giving pieces of 0.25 and 0.75,
                    // and both count whether inside the body or out.
                    std::vector<double> cuts{0.0, 1.0};
                    const double length = cgaloracle::segmentLength(a, e);
                    if (!noTriangles) {
                        for (double d : tree.segmentCrossingDistances(a, e))
                            cuts.push_back(d / length);
                    }
                    // The end 1.0 was put in before the crossings, so without sorting some pieces
                    // would come out negative. Equal cuts, as from an edge shared by two
                    // triangles, give pieces of zero length.
                    std::sort(cuts.begin(), cuts.end());
                    for (size_t j = 0; j + 1 < cuts.size(); ++j)
                        volume += (cuts[j + 1] - cuts[j]) * length * M_PI * r * r;
                }
            }
        }
    }
    return volume;
}

}  // namespace

TEST(BeamSteelVolumeCgalTest, SteelVolumeMatchesTheAabbTreeSplit)
{
    // The name ties this type to the search result below, which carries the same beamSettingName,
    // so the dimensions are filled in before the beam is made.
    auto type = std::dynamic_pointer_cast<Beam2D_Data>(getPropertyLibrary(kPropertyBeamSection).getOrCreate("B-cgal"));
    type->width = 0.3f;
    type->height = 0.6f;
    type->rebarRadius_Bottom = 0.011f;
    type->rebarCount_Bottom = 4;
    type->rebarRadius_Hoop = 0.004f;
    type->rebarSpace_Hoop = 0.2f;
    type->rebarSpaceDensty_Hoop = 0.1f;
    type->rebarCount_HoopLimb = 2;
    auto floor = makeObject<FloorLayer>();
    floor->storeyHeight = 3.0f;
    if (!floor->search)
        floor->search = std::make_shared<BPCSearch>();
    auto r = floor->search->createResult(3);
    for (VORN::Vector3 p : {VORN::Vector3(0, 0, 0), VORN::Vector3(6, 0, 0), VORN::Vector3(6, 0, 0.3f),
                            VORN::Vector3(0, 0, 0.3f)})
        r->recognisedOutline.push_back(p);
    r->beamSettingName = "B-cgal";
    r->prefab = r->prefabEnabled = true;
    auto beam = floor->makeBeamFromResult(r);
    ASSERT_TRUE(beam);
    beam->setting->UseSpecialEnd = 1;  // bars reaching out of the body too
    // The special end is switched on after the beam was made, so the beam is regenerated before
    // either volume is taken; both then measure the same bars.
    beam->regenerate();
    const double expected = referenceVolume(*beam);
    // The margin below is a thousandth of the expected volume. Without this check, a beam with no
    // bars would compare zero with zero and pass.
    ASSERT_GT(expected, 0.0);
    EXPECT_NEAR(beam->steelVolume(), expected, expected * 1e-3);
}
