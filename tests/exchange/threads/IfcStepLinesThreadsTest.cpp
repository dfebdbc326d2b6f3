// The exporter's STEP writer against the plain form kept in IfcStepReference.h: random floors
// (beams, columns and slab panels with straight, hooked, bent and headed bars and trusses, odd
// names) exported into the exporter's own list, plus hand-made entities with the values a body
// line may hold (empty and missing list members, negative zero, huge, tiny, infinite and
// non-numbers, false orientations), written on one to eight threads: the same bytes each time.
// Run again under ThreadSanitizer by ./test.
#include <gtest/gtest.h>

#include <cmath>
#include <ifcpp/IFC4/include/IfcBoolean.h>
#include <ifcpp/IFC4/include/IfcBuilding.h>
#include <ifcpp/IFC4/include/IfcBuildingStorey.h>
#include <ifcpp/IFC4/include/IfcCartesianPoint.h>
#include <ifcpp/IFC4/include/IfcDirection.h>
#include <ifcpp/IFC4/include/IfcFace.h>
#include <ifcpp/IFC4/include/IfcFaceOuterBound.h>
#include <ifcpp/IFC4/include/IfcLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcLocalPlacement.h>
#include <ifcpp/IFC4/include/IfcPolyLoop.h>
#include <ifcpp/IFC4/include/IfcReal.h>
#include <limits>
#include <random>

#include "../IfcFixture.h"
#include "../IfcStepReference.h"
#include "RecordingConsole.h"
#include "exchange/IFC_IO.h"

namespace zel {
namespace {

using namespace ifctest;

// One building with a single random floor, ready to export. The building is held by value and owns
// the floor, so the raw pointer is good for as long as this object lives.
struct RandomFloor {
    BuildingRecord building;
    FloorLayer* floor = nullptr;

    // The generator comes in by reference and moves on, so trials built one after the other get
    // different floors, while a fixed seed repeats the whole series.
    explicit RandomFloor(std::mt19937& random)
    {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const auto span = [&](float lo, float hi) { return lo + (hi - lo) * unit(random); };
        // Gives 0 to n - 1, so n must be above zero; pick(2) serves as a coin toss.
        const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
        // Quotes, a backslash, a line break, an empty name and characters outside ASCII, one of
        // them beyond 16 bits, all of which a STEP string has to carry or escape. The picks below
        // use 6, the length of this list.
        const char* const names[] = {"KL1", "梁'甲'", "a\\b", "DB-𠀋", "", "WQ\r\n2"};
        auto layer = building.addFloor(1);
        layer->storeyHeight = span(2.8f, 4.2f);
        building.restackFloors();
        floor = layer.get();
        // A bar of 2 to 5 points, some corners rounded, now and then closed, with heads.
        const auto randomBar = [&](RebarBatch& group, int32_t kind) {
            auto bar = group.addRebar(kind);
            MultiLine shape;
            const int n = 2 + pick(4);
            Vector3 p(span(-1, 1), span(-1, 1), span(-1, 1));
            for (int k = 0; k < n; ++k) {
                // Only inner points can get a radius, as an end has no corner to round: a bar of 2
                // points gets none, one of 5 points up to three.
                shape.addPoint(p, k > 0 && k + 1 < n && pick(2) ? span(0.01f, 0.08f) : 0.0f);
                // x grows by at least 0.1 at each step, so neighbouring points don't coincide and
                // no segment has zero length.
                p += Vector3(span(0.1f, 2), span(-0.3f, 0.3f), span(-1, 1));
            }
            // Closing needs at least 4 points, and then happens about one time in six.
            shape.closeCurrentLine(n > 3 && pick(6) == 0);
            bar->setShape(shape);
            bar->setRadius(span(0.003f, 0.016f));
            // One toss decides for both ends, so a bar has two heads or none. The radius must be
            // set before this, since the plates copy it.
            if (kind == RebarKind::Bend && pick(2))
                for (auto* plate : {&bar->editStartPlate(), &bar->editEndPlate()}) {
                    *plate = makeAnchorPlate();
                    (*plate)->type = 4;
                    (*plate)->barRadius = bar->radius;
                    (*plate)->owner = &group;
                }
        };
        // The count is drawn once in the loop's initializer; in the condition it would be drawn
        // again on every pass.
        for (int b = 0, beams = 1 + pick(3); b < beams; ++b) {
            auto beam = makeObject<Beam2>();
            floor->addChild(beam);
            beam->setPosition(Vector3(span(-50, 50), span(-1, 0), span(-50, 50)), false, false);
            beam->mesh = boxBody(span(0.2f, 0.5f), span(0.3f, 0.9f), span(1, 9));
            beam->name = names[pick(6)];
            RebarBatch* bottom = beam->ensureBarBatch(BeamBarSlot::BottomBars, false);
            // About a third of the bars are of the Bend kind and half of those get heads, so
            // roughly one beam bar in six is headed.
            for (int i = 0, bars = 1 + pick(4); i < bars; ++i)
                randomBar(*bottom, pick(3) ? RebarKind::Plain : RebarKind::Bend);
        }
        // The count may be 0, so some floors are exported without a column.
        for (int c = 0, columns = pick(3); c < columns; ++c) {
            auto column = makeObject<Column2>();
            floor->addChild(column);
            column->setPosition(Vector3(span(-50, 50), -3, span(-50, 50)), false, false);
            column->mesh = boxBody(span(0.3f, 0.8f), 3.0f, span(0.3f, 0.8f));
            RebarBatch* vertical = column->ensureRebarBatch(ColumnBarSlot::VerticalCornerBars, false);
            for (int i = 0, bars = 1 + pick(3); i < bars; ++i)
                randomBar(*vertical, RebarKind::Plain);
        }
        // The slabs supply the bulk of the entities: at least 2 slabs x 2 panels x 20 bars = 80
        // bars, at most 3 x 4 x 39 = 468. Lower counts could miss the minimum list size the test
        // asserts.
        for (int s = 0, slabs = 2 + pick(2); s < slabs; ++s) {
            auto slab = makeObject<Plate>();
            floor->addChild(slab);
            slab->setPosition(Vector3(span(-20, 20), -0.1f, span(-20, 20)), false, false);
            for (int k = 0, panels = 2 + pick(3); k < panels; ++k) {
                auto panel = makeObject<subPlate>();
                slab->addChild(panel);
                panel->setPosition(Vector3(span(0, 10), 0, span(0, 10)), false, false);
                panel->mesh = boxBody(span(1, 3), 0.06f, span(1, 4));
                panel->name = names[pick(6)];
                // Must come before the loop, which dereferences rxBars.
                panel->ensureBarGroup(panel->rxBars);
                for (int i = 0, bars = 20 + pick(20); i < bars; ++i)
                    randomBar(*panel->rxBars, RebarKind::Plain);
                // Made even when no truss follows, so an empty group also reaches the exporter.
                panel->ensureBarGroup(panel->trusses);
                for (int t = 0, trusses = pick(3); t < trusses; ++t) {
                    auto truss = panel->trusses->addWalkingReinforcement();
                    truss->setPathPoints({{Vector3(span(0, 1), 0, span(0, 1)), span(0.5f, 3)}});
                }
            }
        }
    }
};

template <typename Measure>
std::shared_ptr<Measure> measure(double value)
{
    return std::make_shared<Measure>(value);
}

// Body entities with every value their lines may hold, each added to the exporter's list.
void addHandMadeEntities(IFC_IO& io, std::mt19937& random)
{
    // Values whose text form is easy to get wrong: the sign of zero, a float widened to double
    // (0.3f is not 0.3), the smallest subnormal, long integers, infinities and a non-number.
    const double specials[] = {0.0,
                               -0.0,
                               1.0,
                               -1.0,
                               0.1,
                               double(0.3f),
                               1e-300,
                               -1e300,
                               4.9e-324,
                               123456789.0,
                               1234567890123.0,
                               0.000123456789,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    std::uniform_int_distribution<int> which(0, int(std::size(specials)) - 1);
    std::uniform_real_distribution<double> any(-1e4, 1e4);
    // About two values in three are ordinary ones, the rest come from the list above.
    const auto value = [&] { return random() % 3 ? any(random) : specials[which(random)]; };
    std::vector<std::shared_ptr<IfcCartesianPoint>> points;
    for (int k = 0; k < 40; ++k) {
        auto point = std::make_shared<IfcCartesianPoint>();
        // The first point and the first direction stay empty; the others have 1 to 3 members.
        const int n = k == 0 ? 0 : 1 + int(random() % 3);
        for (int i = 0; i < n; ++i)
            point->m_Coordinates.push_back(measure<IfcLengthMeasure>(value()));
        io.addEntity(point);
        points.push_back(point);
        auto direction = std::make_shared<IfcDirection>();
        for (int i = 0; i < n; ++i)
            direction->m_DirectionRatios.push_back(measure<IfcReal>(value()));
        io.addEntity(direction);
    }
    for (int k = 0; k < 20; ++k) {
        auto loop = std::make_shared<IfcPolyLoop>();
        // The first loop is empty. The others draw from the shared points with repeats, so one
        // point may be referred to by several loops or twice by the same one, and about one member
        // in eight is null.
        for (int i = 0, n = k == 0 ? 0 : 1 + int(random() % 6); i < n; ++i)
            loop->m_Polygon.push_back(random() % 8 ? points[random() % points.size()] : nullptr);
        io.addEntity(loop);
        auto face = std::make_shared<IfcFace>();
        for (int i = 0, n = k == 0 ? 0 : 1 + int(random() % 3); i < n; ++i) {
            // Both kinds sit behind the same base pointer, so only the object's dynamic type tells
            // an outer bound from a plain one.
            std::shared_ptr<IfcFaceBound> bound =
                random() % 2 ? std::make_shared<IfcFaceOuterBound>() : std::make_shared<IfcFaceBound>();
            // Loop and orientation are left out independently, so a bound may lack either one or
            // both.
            if (random() % 6)
                bound->m_Bound = loop;
            if (random() % 6)
                bound->m_Orientation = std::make_shared<IfcBoolean>(random() % 2 == 0);
            // The bound is listed even if the face then takes a null in its place, which leaves
            // some bounds that no face refers to.
            io.addEntity(bound);
            face->m_Bounds.push_back(random() % 8 ? bound : nullptr);
        }
        io.addEntity(face);
    }
}

// Each trial fills one exporter and writes it four times, with 1, 2, 3 and 8 workers, comparing
// each text with the reference made from the same entity list.
TEST(IfcStepLinesThreads, RandomFloorsWriteThePlainFormsBytesOnOneToEightThreads)
{
    testsupport::RecordingConsole console;
    std::mt19937 random(0x1fc5u);
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(trial);
        RandomFloor made(random);
        auto io = std::make_shared<IFC_IO>();
        // Comes first, because the storey below is tied to the building and the building placement
        // of this frame.
        io->createProjectFrame();
        // Runs over the whole floor before any member is exported.
        io->prepareBars(*made.floor);
        auto storey = std::make_shared<IfcBuildingStorey>();
        io->addEntity(storey);
        auto placement =
            io->createLocalPlacement(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1), io->buildingPlacement);
        storey->m_ObjectPlacement = placement;
        io->createAggregation(io->building, storey);
        // Numbers count from 1 within each kind of member, hence the resets before columns and
        // slabs.
        int32_t i = 0;
        for (Beam2* m : made.floor->childrenOfType<Beam2>())
            io->exportBeam(m, {++i, 1}, storey, placement, true);
        i = 0;
        for (Column2* m : made.floor->childrenOfType<Column2>())
            io->exportColumn(m, {++i, 1}, storey, placement, true);
        i = 0;
        for (Plate* m : made.floor->childrenOfType<Plate>())
            io->exportSlab(m, {++i, 1}, storey, placement, true);
        // Even trials add the odd values, odd trials hold only what the exporter itself builds.
        // The draws come from the same generator, so changing them also changes the floors of
        // later trials.
        if (trial % 2 == 0)
            addHandMadeEntities(*io, random);
        // Several runs of lines, so that the threads share the file.
        ASSERT_GT(io->entities.size(), 25000u);
        // The first text gives the roots their global ids; every later one keeps them.
        io->stepWorkers = 1;
        const std::string first = stepDataOf(io->stepText(u"随机'1'.ifc"));
        // Taken after the first text, when the roots already have their ids; the check below keeps
        // two empty texts from passing as equal.
        const std::string reference = referenceStepData(*io);
        ASSERT_FALSE(reference.empty());
        EXPECT_EQ(firstDifferentLine(first, reference), "");
        // The entity list and title stay the same, so a difference here can only come from how the
        // lines are shared out and joined.
        for (int workers : {2, 3, 8}) {
            io->stepWorkers = workers;
            EXPECT_EQ(firstDifferentLine(stepDataOf(io->stepText(u"随机'1'.ifc")), reference), "") << workers << " workers";
        }
    }
}

}  // namespace
}  // namespace zel
