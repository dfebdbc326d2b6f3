// Clearances between the vertical bars of different wall parts over a table of synthetic walls
// (types 0-3, openings, doors, short bodies, top floor on and off), measured with CGAL's
// squared distance of two segments: crossing bars of different parts keep at least the sum of
// their radii apart, the loops cranked around a coupling beam's bars included.
#include <gtest/gtest.h>

#include <cmath>

#include "../SyntheticWalls.h"
#include "CgalOracle.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_flat.h"

using namespace zel;

namespace {

// One straight stretch of a bar's axis in the wall's coordinates. The part pointer is borrowed and
// serves only to tell whether two pieces belong to the same part, so the wall must outlive the
// pieces.
struct BarPiece {
    const subwall_base* part;
    cgaloracle::Segment segment;
    float radius;
    std::string name;
};

// Flattens the vertical bars of the wall's parts into straight pieces for pairwise distance
// checks. It reads whatever batches the parts hold at that moment, so generateRebars must have run
// on them before.
std::vector<BarPiece> verticalPieces(const Wall_prefab3D& wall)
{
    std::vector<BarPiece> out;
    for (const auto& segment : wall.segments)
        for (subwall_base* part : segment->parts) {
            std::vector<std::pair<RebarBatch*, const char*>> groups;
            if (part->kind == subwall_base::kFlat) {
                auto* b = static_cast<subwall_flat*>(part);
                groups = {{b->ve, "ve"}, {b->veb, "veb"}, {b->vee, "vee"}};
            } else {
                // The cast is unchecked: a part that is not kFlat is read as a subwall_endpoint,
                // so the wall's segments may hold only these two kinds.
                auto* m = static_cast<subwall_endpoint*>(part);
                groups = {{m->verticalBars, "ba"}, {m->edgeBars, "hoi"}};
            }
            for (const auto& [group, name] : groups) {
                // A part that laid no bars of a group leaves its batch pointer null.
                if (!group)
                    continue;
                for (const auto& bar : group->copyRebarList(false)) {
                    // baseLines holds the axis before end hooks were added and is empty when there
                    // is no such copy, so hooks are left out of the measurement where both forms
                    // exist.
                    const auto& lines = bar->baseLines.empty() ? bar->shape.lines : bar->baseLines;
                    for (const SingleLine& line : lines)
                        for (size_t i = 0; i + 1 < line.vertices.size(); ++i) {
                            // Vertices are relative to the bar's offset and the offset is relative
                            // to the part, so both are added to make pieces of different parts
                            // comparable. Only translations are applied.
                            const VORN::Vector3 a = line.vertices[i].position() + bar->offset + part->getPosition();
                            const VORN::Vector3 b = line.vertices[i + 1].position() + bar->offset + part->getPosition();
                            // Repeated vertices give a stretch without direction; it adds nothing
                            // that its neighbours do not already cover.
                            if ((a - b).length() < 1e-6f)
                                continue;
                            out.push_back({part, cgaloracle::Segment{{a.x, a.y, a.z}, {b.x, b.y, b.z}},
                                           bar->radius, name});
                        }
                }
            }
        }
    return out;
}

}  // namespace

TEST(WallBarClearance, BarsOfDifferentPartsKeepClear)
{
    for (int type = 0; type < 4; ++type)
        for (const char* layout : {"EBE", "EBWBE", "ESE", "BDBE", "EBEBE"})
            for (bool top : {false, true}) {
                wallfixture::SyntheticWallOptions o;
                o.type = type;
                o.layout = layout;
                o.topFloor = top;
                o.seed = 5;
                auto wall = wallfixture::makeSyntheticWall(o);
                // The bars of the whole wall are laid before any piece is collected, since each
                // check needs the finished bars of two parts.
                for (const auto& s : wall->segments)
                    for (subwall_base* p : s->parts)
                        p->generateRebars();
                const std::vector<BarPiece> pieces = verticalPieces(*wall);
                for (size_t i = 0; i < pieces.size(); ++i)
                    for (size_t j = i + 1; j < pieces.size(); ++j) {
                        // Pieces of one part may touch by design: consecutive stretches of one bar
                        // share a vertex and have distance 0.
                        if (pieces[i].part == pieces[j].part)
                            continue;
                        // The distance is between axes, so surfaces touch at the sum of the radii.
                        // Radii of 0.008 and 0.005 need 0.013, lowered to 0.0129 to absorb float
                        // rounding in the coordinates.
                        const double need = double(pieces[i].radius + pieces[j].radius) - 1e-4;
                        const double d2 = cgaloracle::exactSquaredSegmentDistance(pieces[i].segment, pieces[j].segment);
                        EXPECT_GE(std::sqrt(d2), need)
                            << "type " << type << " " << layout << (top ? " top" : "") << ": " << pieces[i].name
                            << " / " << pieces[j].name;
                    }
            }
}

// Loops of a non-load-bearing edge member cranked around a coupling beam's bars put in by hand.
TEST(WallBarClearance, CrankedLoopsClearTheBeamBars)
{
    wallfixture::SyntheticWallOptions o;
    o.type = 2;
    o.layout = "E";
    auto wall = wallfixture::makeSyntheticWall(o);
    auto* m = static_cast<subwall_endpoint*>(wall->segments[0]->parts[0]);
    m->setSize(VORN::Vector3(1.0f, 2.8f, 0.2f));
    auto beam = makeObject<subwall_beam>();
    wall->addChild(beam);
    // beamPart takes a plain pointer, so the local shared pointer also keeps the beam alive until
    // the test ends.
    wall->beamPart = beam.get();
    beam->setPositionPlain(VORN::Vector3(0, 2.8f, 0));
    beam->setSize(VORN::Vector3(1.0f, 0.4f, 0.2f));
    RebarBatch* bottom = beam->ensureRebarBatch(beam->bottomBars, 1, true);
    for (float z : {-0.06f, 0.06f}) {
        auto bar = bottom->addRebar(RebarKind::Plain);
        MultiLine shape;
        SingleLine line;
        line.addPoint(VORN::Vector3(0, 0, 0));
        line.addPoint(VORN::Vector3(1.0f, 0, 0));
        shape.addLine(line);
        bar->setShape(shape);
        bar->setRadius(0.008f);
        bar->setOffset(VORN::Vector3(0, 0.05f, z));  // 2.85 above the member's foot
        bar->rebuild();
    }
    // The beam's bars must already be in place here, because the loops are cranked around the bars
    // they find.
    m->generateRebars();
    ASSERT_NE(m->verticalBars, nullptr);
    std::vector<BarPiece> beamPieces;
    for (const auto& bar : bottom->copyRebarList(false)) {
        // The hand-made bars start at the origin of their own line and run 1.0 along x, so offset
        // plus beam position is the start point and the end follows without reading the shape.
        const VORN::Vector3 a = bar->offset + beam->getPosition();
        const VORN::Vector3 b = a + VORN::Vector3(1.0f, 0, 0);
        beamPieces.push_back({beam.get(), cgaloracle::Segment{{a.x, a.y, a.z}, {b.x, b.y, b.z}},
                              bar->radius, "bo"});
    }
    // Guards against an empty success: loops that never had to bend could keep clear by chance. A
    // line of more than four vertices counts as cranked.
    bool cranked = false;
    for (const auto& bar : m->verticalBars->copyRebarList(false))
        for (const SingleLine& line : bar->shape.lines) {
            cranked = cranked || line.vertices.size() > 4;
            for (size_t i = 0; i + 1 < line.vertices.size(); ++i) {
                const VORN::Vector3 a = line.vertices[i].position() + bar->offset + m->getPosition();
                const VORN::Vector3 b = line.vertices[i + 1].position() + bar->offset + m->getPosition();
                const cgaloracle::Segment s{{a.x, a.y, a.z}, {b.x, b.y, b.z}};
                for (const BarPiece& p : beamPieces) {
                    const double d = cgaloracle::exactSegmentDistance(s, p.segment);
                    EXPECT_GE(d, double(bar->radius + p.radius) - 1e-4);
                }
            }
        }
    EXPECT_TRUE(cranked);
}
