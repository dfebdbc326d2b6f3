// Clearances between the horizontal bars of coupling beams and link runs and the vertical bars of
// the wall bodies and edge members they cross, over a table of synthetic walls (types 0, 1 and 3,
// windows and doors), measured with CGAL's squared distance of two segments: the cranked bars
// keep at least the sum of the radii apart along their whole path, and no piece of a cranked bar
// runs across the thickness steeper than 1 in 6.
#include <gtest/gtest.h>

#include <cmath>

#include "../SyntheticBeamParts.h"
#include "CgalOracle.h"
#include "../SyntheticWalls.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_link_base.h"

using namespace zel;

namespace {

struct LinkPiece {
    cgaloracle::Segment segment;
    float radius;
    const char* name = "";
};

// The straight pieces of the group's bars (before end hooks), moved by `shift` into the wall.
void piecesOf(const RebarBatch* group, const VORN::Vector3& shift, std::vector<LinkPiece>& out, const char* name)
{
    if (!group)
        return;
    for (const auto& bar : group->copyRebarList(false)) {
        const auto& lines = bar->baseLines.empty() ? bar->shape.lines : bar->baseLines;
        for (const SingleLine& line : lines)
            for (size_t i = 0; i + 1 < line.vertices.size(); ++i) {
                const VORN::Vector3 a = line.vertices[i].position() + bar->offset + shift;
                const VORN::Vector3 b = line.vertices[i + 1].position() + bar->offset + shift;
                if ((a - b).length() < 1e-6f)
                    continue;
                out.push_back({cgaloracle::Segment{{a.x, a.y, a.z}, {b.x, b.y, b.z}}, bar->radius, name});
            }
    }
}

}  // namespace

TEST(BeamLinkClearance, CrankedBarsClearTheBodyBars)
{
    for (int type : {0, 1, 3})
        for (const char* layout : {"EBWBE", "EBDBE", "EWWE"}) {
            wallfixture::SyntheticWallOptions o;
            o.type = type;
            o.layout = layout;
            o.seed = 11;
            auto wall = wallfixture::makeSyntheticWall(o);
            wallfixture::addBeamParts(*wall);
            std::vector<LinkPiece> upright, across;
            for (const auto& s : wall->segments)
                for (subwall_base* p : s->parts) {
                    if (p->kind == subwall_base::kFlat) {
                        auto* b = static_cast<subwall_flat*>(p);
                        b->generateRebars();
                        for (RebarBatch* g : {b->ve, b->veb, b->vee})
                            piecesOf(g, p->getPosition(), upright, "body");
                    } else if (p->kind == subwall_base::kEndpoint) {
                        auto* m = static_cast<subwall_endpoint*>(p);
                        m->generateRebars();
                        piecesOf(m->verticalBars, p->getPosition(), upright, "edge member");
                        piecesOf(m->edgeBars, p->getPosition(), upright, "edge bars");
                    }
                }
            ASSERT_NE(wall->beamPart, nullptr);
            subwall_beam& beam = *wall->beamPart;
            beam.generateRebars();
            piecesOf(beam.bottomBars, beam.getPosition(), across, "beam bottom");
            piecesOf(beam.topAndWaistBars, beam.getPosition(), across, "beam top");
            for (const auto& s : wall->segments)
                for (subwall_base* p : s->parts)
                    if (isLinkKind(p->kind)) {
                        auto* link = static_cast<subwall_link_base*>(p);
                        link->generateRebars();
                        piecesOf(link->horizontalBars, VORN::Vector3::ZERO, across, "link horizontal");
                        piecesOf(link->conBars, VORN::Vector3::ZERO, across, "link sill");
                    }
            for (const LinkPiece& a : across) {
                const double dx = std::fabs(a.segment.target[0] - a.segment.source[0]);
                const double dz = std::fabs(a.segment.target[2] - a.segment.source[2]);
                if (dx > 1e-6) {
                    EXPECT_LE(6 * dz, dx + 1e-5)
                        << "type " << type << " " << layout << ": " << a.name << " " << a.segment;
                }
            }
            for (const LinkPiece& a : across)
                for (const LinkPiece& u : upright) {
                    const double need = double(a.radius + u.radius) - 1e-4;
                    const double d = cgaloracle::exactSegmentDistance(a.segment, u.segment);
                    EXPECT_GE(d, need) << "type " << type << " " << layout << ": " << a.name << " / " << u.name << " " << a.segment << " | " << u.segment;
                }
        }
}
