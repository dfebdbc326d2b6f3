// Reinforcing bars of the IFC export: tube sweeps (points and faces by formula, closed lines
// joined without caps), measures, the names and parents of a group's bars, anchor heads and
// truss members, and the size counts against what is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ifcpp/IFC4/include/IfcAreaMeasure.h>
#include <ifcpp/IFC4/include/IfcAxis2Placement3D.h>
#include <ifcpp/IFC4/include/IfcBeam.h>
#include <ifcpp/IFC4/include/IfcBoundingBox.h>
#include <ifcpp/IFC4/include/IfcCartesianPoint.h>
#include <ifcpp/IFC4/include/IfcFace.h>
#include <ifcpp/IFC4/include/IfcLabel.h>
#include <ifcpp/IFC4/include/IfcLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcPolyLoop.h>
#include <ifcpp/IFC4/include/IfcPositiveLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcProductDefinitionShape.h>
#include <ifcpp/IFC4/include/IfcElementAssembly.h>
#include <ifcpp/IFC4/include/IfcElementAssemblyTypeEnum.h>
#include <ifcpp/IFC4/include/IfcReinforcingBar.h>
#include <ifcpp/IFC4/include/IfcReinforcingBarTypeEnum.h>
#include <ifcpp/IFC4/include/IfcRelAggregates.h>
#include <ifcpp/IFC4/include/IfcShapeRepresentation.h>
#include <map>

#include "IfcEntityCounts.h"
#include "exchange/IFC_IO.h"
#include "exchange/IfcEntitySink.h"
#include "foundation/Utf8Text.h"
#include "geometry/MultiLine.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Replaces the shape's lines as a whole, so one bar can carry several separate lines, each keeping
// its own closed flag and arc values; an empty list gives a bar without any line. The bar is
// created by the group and belongs to it, so the group has to be alive while the returned bar is
// exported. The last argument is a radius, not a diameter.
std::shared_ptr<RebarData> rebarWith(RebarBatch& group, int32_t kind, const SingleLineList& lines, float r)
{
    auto bar = group.addRebar(kind);
    MultiLine shape;
    shape.lines = lines;
    bar->setShape(shape);
    bar->setRadius(r);
    return bar;
}

// Arc values pair with points by index, and points past the end of arcs get 0. With arcs {0, 0,
// 0.5} the third point carries 0.5; with the default empty list all segments are straight.
SingleLine lineOf(const std::vector<Vector3>& points, bool closed = false, const std::vector<float>& arcs = {})
{
    SingleLine line;
    for (size_t i = 0; i < points.size(); ++i)
        line.addPoint(points[i], i < arcs.size() ? arcs[i] : 0.0f);
    line.closed = closed;
    return line;
}

// A null product and a product without a name both give an empty string. A failed cast or a
// missing name therefore shows up as a mismatch in the comparison, not as a crash.
std::string nameOf(const std::shared_ptr<IfcProduct>& bar)
{
    return bar && bar->m_Name ? toUtf8(std::u16string(bar->m_Name->m_value.begin(), bar->m_Name->m_value.end()))
                              : std::string();
}

// Receives what one export produces. It is declared ahead of the sink that writes into it, so it
// outlives the sink, and each case starts with a fresh one so that counts do not add up across
// cases.
struct Written {
    IfcEntityList entities;
    std::vector<std::shared_ptr<IfcProduct>> contained;
};

}  // namespace

// A tube of N section points along a line of A path points: N·A points; an open line N(A − 1)
// quads and two caps, a closed line N·A quads (its last ring joined to its first) and no caps.
TEST(IfcRebarTest, SweepPointsAndFacesFollowTheFormula)
{
    // One bar per case. A case may mix lines of different lengths but holds at most one closed
    // line, which the count of open lines below relies on.
    struct Case {
        const char* name;
        SingleLineList lines;
    };
    // Worked for 6 section points: straight has 2 path points, so 12 points and 6·1 + 2 = 8 faces;
    // the hoop has 4, so 24 points and 24 faces. The two lines have 2 + 3 path points, so 30
    // points and 6·(5 − 2) + 2·2 = 22 faces.
    const Case cases[] = {
        {"straight", {lineOf({{0, 0, 0}, {1, 0, 0}})}},
        {"bent", {lineOf({{0, 0, 0}, {1, 0, 0}, {1, 0.5f, 0}})}},
        {"closed hoop", {lineOf({{0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0.5f, 0}, {0, 0.5f, 0}}, true)}},
        {"arc", {lineOf({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, false, {0, 0, 0.5f})}},
        {"two lines", {lineOf({{0, 0, 0}, {1, 0, 0}}), lineOf({{0, 1, 0}, {1, 1, 0}, {1, 1, 1}})}},
    };
    // The section level changes only the points around the bar: 6 at level 5, 24 at level 0. The
    // subdivision of arcs along the path stays the same for both.
    for (int level : {5, 0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at section level " + std::to_string(level));
            auto io = std::make_shared<IFC_IO>();
            io->sectionLevel = level;
            auto group = makeObject<RebarBatch>();
            auto bar = rebarWith(*group, RebarKind::Plain, c.lines, 0.006f);
            const int n = level == 5 ? 6 : 24;
            // Sums over the lines of this bar: a is path points, l is lines, closedPoints is the
            // share of a that lies on closed lines.
            int32_t a = 0, l = 0, closedPoints = 0;
            for (SingleLine& line : bar->getShape().lines) {
                // The loop takes the lines by reference, so the caches are built on the bar's own
                // shape, and before the line is asked for its point count.
                line.buildArcCaches();
                const int32_t points = line.getTessellatedPointCount(SingleLine::kLevelSegments[4]);
                a += points;
                ++l;
                closedPoints += line.closed ? points : 0;
            }
            Written w;
            IfcEntitySink sink{w.entities, w.contained};
            {
                // The inner block closes the scope before anything is counted, so the facets
                // compared are those of this one shape.
                IfcEntitySink::Scope scope(sink);
                ASSERT_NE(io->makeRebarShape(bar.get()), nullptr);
            }
            const testsupport::IfcFacetCounts written = testsupport::countFacets(w.entities);
            const int32_t openA = a - closedPoints;
            // Takes off one line whenever closed points exist, which is exact for at most one
            // closed line per case. A case with two hoops would need the closed lines counted in
            // the loop above.
            const int32_t openL = l - (closedPoints > 0 ? 1 : 0);
            EXPECT_EQ(written.points, n * a);
            EXPECT_EQ(written.faces, n * (openA - openL) + 2 * openL + n * closedPoints);
            // Checked for the hoop alone, whose bar has no open line beside it. In a bar mixing
            // both kinds the open line's two caps would be counted here too.
            if (closedPoints > 0) {
                EXPECT_EQ(written.capFaces, 0);
            }
            // Asked for after the written facets were taken. All three figures must match exactly,
            // since the count is made from the bar and not from the written entities.
            const IfcSizeCounts counted = io->countRebar(bar.get());
            EXPECT_EQ(counted.faces, written.faces);
            EXPECT_EQ(counted.loopPoints, written.loopPoints);
            EXPECT_EQ(counted.points, written.points);
        }
    }
}

// Area π r² against the nominal areas of GB/T 1499.2; the box is the body grown by the radius.
TEST(IfcRebarTest, MeasuresBoxAndEmptyBars)
{
    // Diameter in metres against area in mm². For 0.008 the area is π · 0.004² = 5.027e-5 m²,
    // which times 1e6 gives 50.27. The tolerance is relative, 2e-4 of the area, because the table
    // values are rounded.
    const std::pair<float, double> nominal[] = {{0.008f, 50.27}, {0.012f, 113.1}, {0.025f, 490.9}};
    for (const auto& [diameter, area] : nominal) {
        auto io = std::make_shared<IFC_IO>();
        auto group = makeObject<RebarBatch>();
        auto bar = rebarWith(*group, RebarKind::Plain, {lineOf({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}})}, diameter / 2);
        Written w;
        IfcEntitySink sink{w.entities, w.contained};
        IfcEntitySink::Scope scope(sink);
        auto parent = std::make_shared<IfcBeam>();
        auto entity = io->exportRebar(bar.get(), u"纵筋-1", parent, nullptr);
        ASSERT_TRUE(entity->m_CrossSectionArea);
        EXPECT_NEAR(entity->m_CrossSectionArea->m_value * 1e6, area, area * 2e-4);
        EXPECT_NEAR(entity->m_NominalDiameter->m_value, diameter, 1e-7);
        // The two legs, 2 + 1, measured along the line's points with nothing taken off at the
        // corner.
        EXPECT_NEAR(entity->m_BarLength->m_value, 3.0, 1e-6);
        EXPECT_EQ(entity->m_PredefinedType->m_enum, IfcReinforcingBarTypeEnum::ENUM_EDGE);
        auto shape = std::dynamic_pointer_cast<IfcProductDefinitionShape>(entity->m_Representation);
        ASSERT_TRUE(shape);
        // The order matters: the bounding box is read from the second representation.
        ASSERT_EQ(shape->m_Representations.size(), 2u);
        auto boxItem = std::dynamic_pointer_cast<IfcBoundingBox>(shape->m_Representations[1]->m_Items.at(0));
        ASSERT_TRUE(boxItem);
        // The box is the extent of the tube's points grown by the radius on every side.
        double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
        // The extent is rebuilt from the face loops in the sink, independently of the box item.
        // The bar has no anchor heads, so the loops come from its tube alone.
        for (const auto& e : w.entities)
            if (auto loop = std::dynamic_pointer_cast<IfcPolyLoop>(e))
                for (const auto& p : loop->m_Polygon)
                    for (int k = 0; k < 3; ++k) {
                        lo[k] = std::min(lo[k], p->m_Coordinates[size_t(k)]->m_value);
                        hi[k] = std::max(hi[k], p->m_Coordinates[size_t(k)]->m_value);
                    }
        const double dims[3] = {boxItem->m_XDim->m_value, boxItem->m_YDim->m_value, boxItem->m_ZDim->m_value};
        for (int k = 0; k < 3; ++k) {
            // The size grows by the radius on both sides, hence a whole diameter, while the corner
            // moves by one radius only. For diameter 0.008 each dimension is 0.008 more than the
            // tube's extent and the corner lies 0.004 below its lowest point.
            EXPECT_NEAR(dims[k], hi[k] - lo[k] + diameter, 1e-5) << k;
            EXPECT_NEAR(boxItem->m_Corner->m_Coordinates[size_t(k)]->m_value, lo[k] - diameter / 2, 1e-5) << k;
        }
    }
    // A bar without lines, or with a line of one point, has no body (not an empty shell).
    for (const SingleLineList& lines : {SingleLineList{}, {lineOf({{1, 1, 1}})}}) {
        auto io = std::make_shared<IFC_IO>();
        auto group = makeObject<RebarBatch>();
        auto bar = rebarWith(*group, RebarKind::Plain, lines, 0.004f);
        Written w;
        IfcEntitySink sink{w.entities, w.contained};
        IfcEntitySink::Scope scope(sink);
        // The entity itself is still returned for such a bar; only its body and length are left
        // unset, and the count agrees with zero faces.
        auto entity = io->exportRebar(bar.get(), u"x", std::make_shared<IfcBeam>(), nullptr);
        EXPECT_FALSE(entity->m_Representation);
        EXPECT_FALSE(entity->m_BarLength);
        EXPECT_EQ(io->countRebar(bar.get()).faces, 0);
    }
}

// Running numbers through plain bars, bent bars and trusses; the group entity only for more than
// one bar or more than one truss; anchor heads under their bent bar; truss members by role.
TEST(IfcRebarTest, GroupNamesParentsAndTypes)
{
    // What goes into the group, and the names expected from it in order: plain bars, then bent
    // ones, then trusses.
    struct Case {
        int plain, bent, trusses;
        bool groupEntity;
        std::vector<std::string> names;  // bars and trusses directly under the group's owner
    };
    // The second case is the boundary: one bar and one truss are not added together, so no group
    // entity appears. In the last case plain bars take 1 to 3, the bent bar 4 and the truss 5, all
    // from one running number.
    const Case cases[] = {
        {1, 0, 0, false, {"纵筋-1"}},
        {1, 0, 1, false, {"纵筋-1", "纵筋-A_70-2"}},
        {2, 0, 0, true, {"纵筋-1", "纵筋-2"}},
        {3, 1, 1, true, {"纵筋-1", "纵筋-2", "纵筋-3", "纵筋-4", "纵筋-A_70-5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.plain) + " plain, " + std::to_string(c.bent) + " bent, " +
                     std::to_string(c.trusses) + " trusses");
        auto io = std::make_shared<IFC_IO>();
        auto group = makeObject<RebarBatch>();
        group->setPosition(Vector3(0.5f, 0, 0), false, false);
        for (int k = 0; k < c.bent; ++k) {
            // Listed first: bent bars still come after the plain ones.
            auto bent = rebarWith(*group, RebarKind::Bend, {lineOf({{0, 0, 0}, {1, 0, 0}, {1, 0.3f, 0}})}, 0.008f);
            // Both ends get a head, with the bar's own radius; the check further down expects two
            // heads under a bent bar. The plate refers to its owner by raw pointer, so the group
            // must outlive the export.
            for (auto* plate : {&bent->editStartPlate(), &bent->editEndPlate()}) {
                *plate = makeAnchorPlate();
                (*plate)->type = 4;
                (*plate)->barRadius = 0.008f;
                (*plate)->owner = group.get();
            }
        }
        for (int k = 0; k < c.plain; ++k)
            rebarWith(*group, RebarKind::Plain, {lineOf({{0, 0, float(k) * 0.1f}, {1, 0, float(k) * 0.1f}})}, 0.006f);
        for (int k = 0; k < c.trusses; ++k) {
            auto truss = group->addWalkingReinforcement();
            truss->setPathPoints({{Vector3(0.1f, 0, 0.4f), 1.0f}, {Vector3(1.5f, 0, 0.4f), 1.0f}});
        }
        // Done once, ahead of both the export and the later count, so that the two work on the
        // same prepared group.
        IFC_IO::prepareBarGroup(group.get());
        Written w;
        IfcEntitySink sink{w.entities, w.contained};
        auto element = std::make_shared<IfcBeam>();
        {
            IfcEntitySink::Scope scope(sink);
            io->exportRebarBatch(group.get(), u"纵筋", element, nullptr);
        }
        // Children by parent, in the order of their relations.
        std::map<const void*, std::vector<std::shared_ptr<IfcProduct>>> children;
        // Keys are addresses, used only for lookup; the entities themselves stay alive in the
        // sink's list.
        for (const auto& e : w.entities)
            if (auto rel = std::dynamic_pointer_cast<IfcRelAggregates>(e)) {
                // One child per relation is what lets the order of relations stand for the order
                // of children.
                ASSERT_EQ(rel->m_RelatedObjects.size(), 1u);
                children[rel->m_RelatingObject.get()].push_back(
                    std::dynamic_pointer_cast<IfcProduct>(rel->m_RelatedObjects[0]));
            }
        // Groups and trusses are assemblies of bars, not bars: a bar schedule of the file counts
        // real bars only, each with its diameter, length and body.
        const auto expectUnit = [](const std::shared_ptr<IfcProduct>& product) {
            // A failed ASSERT leaves only this lambda, so the rest of the case still runs.
            auto unit = std::dynamic_pointer_cast<IfcElementAssembly>(product);
            ASSERT_TRUE(unit) << nameOf(product);
            ASSERT_TRUE(unit->m_PredefinedType);
            EXPECT_EQ(unit->m_PredefinedType->m_enum, IfcElementAssemblyTypeEnum::ENUM_REINFORCEMENT_UNIT);
            EXPECT_FALSE(unit->m_Representation);
        };
        // Covers all bars in the output, so truss members and anchor heads must also carry a body,
        // a diameter and a length.
        for (const auto& e : w.entities)
            if (auto bar = std::dynamic_pointer_cast<IfcReinforcingBar>(e)) {
                EXPECT_TRUE(bar->m_Representation) << nameOf(bar);
                EXPECT_TRUE(bar->m_NominalDiameter && bar->m_NominalDiameter->m_value > 0) << nameOf(bar);
                EXPECT_TRUE(bar->m_BarLength && bar->m_BarLength->m_value > 0) << nameOf(bar);
            }
        // The parent to search under: the element itself, or the group entity when one is
        // expected, which must then be the element's only child.
        const void* owner = element.get();
        if (c.groupEntity) {
            ASSERT_EQ(children[element.get()].size(), 1u);
            EXPECT_EQ(nameOf(children[element.get()][0]), "纵筋-组");
            expectUnit(children[element.get()][0]);
            owner = children[element.get()][0].get();
        }
        // This reference stays valid although later lookups with [] may insert entries, because a
        // std::map does not move its elements.
        const auto& direct = children[owner];
        ASSERT_EQ(direct.size(), c.names.size());
        for (size_t i = 0; i < direct.size(); ++i) {
            EXPECT_EQ(nameOf(direct[i]), c.names[i]);
            const bool truss = c.names[i].find("A_70") != std::string::npos;
            // Plain bars come first, so with three of them index 3 is the bent bar; index 4 is the
            // truss and is ruled out by its name.
            const bool bent = !truss && int(i) >= c.plain;
            if (truss) {
                expectUnit(direct[i]);
                // A truss is written as one top bar, two web bars and two bottom bars. Their names
                // start with the dash and do not repeat the truss's name.
                const auto& members = children[direct[i].get()];
                ASSERT_EQ(members.size(), 5u);
                const char* roles[] = {"-上部筋", "-腹筋1", "-下部筋1", "-腹筋2", "-下部筋2"};
                for (size_t k = 0; k < 5; ++k) {
                    EXPECT_EQ(nameOf(members[k]), roles[k]);
                    auto member = std::dynamic_pointer_cast<IfcReinforcingBar>(members[k]);
                    ASSERT_TRUE(member);
                    EXPECT_EQ(member->m_PredefinedType->m_enum, IfcReinforcingBarTypeEnum::ENUM_MAIN);
                }
            } else {
                auto bar = std::dynamic_pointer_cast<IfcReinforcingBar>(direct[i]);
                ASSERT_TRUE(bar);
                EXPECT_EQ(bar->m_PredefinedType->m_enum, bent ? IfcReinforcingBarTypeEnum::ENUM_MAIN
                                                              : IfcReinforcingBarTypeEnum::ENUM_EDGE);
                // A bar without heads has no entry yet; the lookup then creates an empty list,
                // whose size 0 is what a plain bar must have.
                const auto& heads = children[direct[i].get()];
                ASSERT_EQ(heads.size(), bent ? 2u : 0u);
                for (size_t k = 0; k < heads.size(); ++k) {
                    EXPECT_EQ(nameOf(heads[k]), k == 0 ? "锚固头1" : "锚固头2");
                    auto head = std::dynamic_pointer_cast<IfcReinforcingBar>(heads[k]);
                    ASSERT_TRUE(head);
                    EXPECT_EQ(head->m_PredefinedType->m_enum, IfcReinforcingBarTypeEnum::ENUM_ANCHORING);
                    EXPECT_TRUE(head->m_Representation);
                    EXPECT_NEAR(head->m_BarLength->m_value, 0.15, 1e-6);
                }
            }
        }
        // What the counts say of the group equals what was written, but for the heads of the
        // plain bars (none here): every bent bar's two heads are counted.
        const testsupport::IfcFacetCounts written = testsupport::countFacets(w.entities);
        // The written side takes in everything in the sink, so the group's count has to include
        // truss members and anchor heads besides the bars themselves.
        const IfcSizeCounts counted = io->countRebarBatch(group.get());
        EXPECT_EQ(counted.faces, written.faces);
        EXPECT_EQ(counted.loopPoints, written.loopPoints);
        EXPECT_EQ(counted.points, written.points);
    }
}
