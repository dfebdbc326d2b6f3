// Recognised members in the IFC export: each kind's entity, name, predefined type, placement
// height and extruded body; hidden results and short outlines; the storeys they go to; their
// size counts and the estimate, which counts the last floor's slabs and beams once more.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <cstdlib>
#include <ifcpp/IFC4/include/IfcAxis2Placement3D.h>
#include <ifcpp/IFC4/include/IfcBeam.h>
#include <ifcpp/IFC4/include/IfcBeamTypeEnum.h>
#include <ifcpp/IFC4/include/IfcBoundingBox.h>
#include <ifcpp/IFC4/include/IfcBuildingStorey.h>
#include <ifcpp/IFC4/include/IfcCartesianPoint.h>
#include <ifcpp/IFC4/include/IfcClosedShell.h>
#include <ifcpp/IFC4/include/IfcColumn.h>
#include <ifcpp/IFC4/include/IfcColumnTypeEnum.h>
#include <ifcpp/IFC4/include/IfcFacetedBrep.h>
#include <ifcpp/IFC4/include/IfcLabel.h>
#include <ifcpp/IFC4/include/IfcLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcLocalPlacement.h>
#include <ifcpp/IFC4/include/IfcPositiveLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcProductDefinitionShape.h>
#include <ifcpp/IFC4/include/IfcShapeRepresentation.h>
#include <ifcpp/IFC4/include/IfcSlab.h>
#include <ifcpp/IFC4/include/IfcSlabTypeEnum.h>
#include <ifcpp/IFC4/include/IfcWall.h>
#include <ifcpp/IFC4/include/IfcWallTypeEnum.h>

#include "IfcFixture.h"
#include "RecordingConsole.h"
#include "TestPaths.h"
#include "TestRegex.h"
#include "exchange/IFC_IO.h"
#include "exchange/IfcEntitySink.h"
#include "floor/FloorLayer.h"
#include "foundation/Utf8Text.h"
#include "model/ObjectManager.h"
#include "os/Process.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Makes a result of the given kind inside the search and gives it a rectangular outline at y = 0.
// The search keeps the result in its list for that kind, so a caller that only fills a floor can
// drop the returned pointer and read it again through search->results.
std::shared_ptr<SearchResult> recognisedBox(BPCSearch& search, int32_t kind, float x0, float z0, float x1, float z1)
{
    auto r = search.createResult(kind);
    // The corners run once round the rectangle and the first is not repeated at the end, so a box
    // counts as four outline points, the number the size counts below are built on.
    for (Vector3 p : {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)})
        r->recognisedOutline.push_back(p);
    return r;
}

// Turns a label into UTF-8 so that it can be compared with a plain literal. A missing label gives
// an empty string, which then fails the name comparison instead of crashing.
std::string labelText(const std::shared_ptr<IfcLabel>& label)
{
    if (!label)
        return {};
    std::u16string text;
    // Each wchar_t becomes one UTF-16 unit, which holds for characters up to U+FFFF; the member
    // names compared here stay within that range.
    for (wchar_t c : label->m_value)
        text.push_back(char16_t(c));
    return toUtf8(text);
}

// What one writer call made: its element, placement height and body box height (-1: no body).
struct WrittenElement {
    // Stays null when the writer made no element, as for a hidden result. The shared pointer keeps
    // the element alive after the lists it was written into are gone.
    std::shared_ptr<IfcProduct> element;
    double offset = 0;
    double bodyHeight = -1;
};

// Picks the first IfcElement out of the entities one call made and reads its height and body from
// the objects it points to. With no element the defaults come back. An element must carry a local
// placement with 3D axes, since both casts are used without a check.
WrittenElement writtenElement(const IfcEntityList& entities)
{
    WrittenElement out;
    for (const auto& e : entities)
        if (auto product = std::dynamic_pointer_cast<IfcElement>(e)) {
            out.element = product;
            break;
        }
    if (!out.element)
        return out;
    auto placement = std::dynamic_pointer_cast<IfcLocalPlacement>(out.element->m_ObjectPlacement);
    auto axes = std::dynamic_pointer_cast<IfcAxis2Placement3D>(placement->m_RelativePlacement);
    // Index 1 is the y coordinate, the upward axis of the model. It is read from the relative
    // placement, so it is the height above the storey placement and not above the whole building.
    out.offset = axes->m_Location->m_Coordinates[1]->m_value;
    // The body is known by its bounding box, whose y size is the extrusion height. An element
    // without a representation skips the loop and leaves bodyHeight at -1, so a missing body
    // cannot be taken for one of height 0.
    if (out.element->m_Representation)
        for (const auto& representation : out.element->m_Representation->m_Representations)
            for (const auto& item : representation->m_Items)
                if (auto box = std::dynamic_pointer_cast<IfcBoundingBox>(item))
                    out.bodyHeight = box->m_YDim->m_value;
    return out;
}

// Gives each test a floor, an exporter, a storey and a placement to hand to single writer calls.
// GoogleTest builds a new fixture object for every test, so options and results set in one do not
// reach the next.
class IfcRecognisedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 3 m appear again in the expected values: walls and columns on this floor are 3 high,
        // and beams and slabs hang down from 3.
        floor->storeyHeight = 3.0f;
        // The tests dereference floor->search directly, so it has to exist before a test body
        // starts.
        floor->search = std::make_shared<BPCSearch>();
        io->createProjectFrame();
        storey = std::make_shared<IfcBuildingStorey>();
        placement = io->createLocalPlacement(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1), nullptr);
    }
    // Calls the writer into lists of its own.
    template <class Write>
    WrittenElement write(Write call, IfcEntityList* all = nullptr)
    {
        IfcEntityList entities;
        std::vector<std::shared_ptr<IfcProduct>> contained;
        IfcEntitySink sink{entities, contained};
        {
            // The scope lives only for the call, and the inner braces end it before the entities
            // are copied and read.
            IfcEntitySink::Scope scope(sink);
            call(*io);
        }
        if (all)
            *all = entities;
        return writtenElement(entities);
    }

    // The floor is handed to the writers as a raw pointer; this member keeps it alive for the
    // whole test.
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<IFC_IO> io = std::make_shared<IFC_IO>();
    std::shared_ptr<IfcBuildingStorey> storey;
    std::shared_ptr<IfcLocalPlacement> placement;
};

// Runs one outline through the four writers, with and without a floor, and compares name, height
// of placement and body height. Then it checks the entity class and predefined type each writer
// gives.
TEST_F(IfcRecognisedTest, EachKindIsPlacedAndExtrudedAsItsTableRowSays)
{
    BPCSearch& s = *floor->search;
    const float slab = recognisedSlabThickness(floor.get());
    // With a thickness of 0 the slab row would expect an offset of 3 and a body of height 0, and
    // would prove little about the extrusion.
    ASSERT_GT(slab, 0.0f);
    using Writer = void (IFC_IO::*)(SearchResult*, IfcNumbering, const std::shared_ptr<IfcObjectDefinition>&,
                                    const std::shared_ptr<IfcLocalPlacement>&, const FloorLayer*);
    // The rows show where the sizes come from. A beam is 0.65 high with or without a floor, so it
    // sits at 3 - 0.65 = 2.35. A wall or column takes the storey height of 3 from its floor and
    // falls back to 0.65 without one. A slab takes its thickness from the floor, or 0.65, and its
    // top stays at 3. The wall rows use kinds 2 and 8, which share one writer.
    const struct Case {
        const char* what;
        int32_t kind;
        Writer writer;
        bool withFloor;
        const char* name;
        double offset, height;
    } cases[] = {
        {"beam without a name", 3, &IFC_IO::exportRecognizedBeam, true, "梁-2F-4", 3 - 0.65, 0.65},
        {"beam without a floor", 3, &IFC_IO::exportRecognizedBeam, false, "梁-2F-4", 3 - 0.65, 0.65},
        {"wall", 2, &IFC_IO::exportRecognizedWall, true, "剪力墙-2F-4", 0, 3},
        {"wall without a floor", 8, &IFC_IO::exportRecognizedWall, false, "剪力墙-2F-4", 0, 0.65},
        {"column", 1, &IFC_IO::exportRecognizedColumn, true, "柱-2F-4", 0, 3},
        {"column without a floor", 1, &IFC_IO::exportRecognizedColumn, false, "柱-2F-4", 0, 0.65},
        {"slab", 4, &IFC_IO::exportRecognizedSlab, true, "板-2F-4", 3 - slab, slab},
        {"slab without a floor", 4, &IFC_IO::exportRecognizedSlab, false, "板-2F-4", 3 - 0.65, 0.65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new result for each row, 1 by 0.5 in plan, so no row sees what an earlier one did to
        // its outline.
        auto r = recognisedBox(s, c.kind, 1, 1, 2, 1.5f);
        const FloorLayer* layer = c.withFloor ? floor.get() : nullptr;
        // The numbering {4, 2} gives the ending "-2F-4": the member's index comes first in the
        // braces but last in the name, and the storey number second.
        const WrittenElement w =
            write([&](IFC_IO& x) { (x.*c.writer)(r.get(), {4, 2}, storey, placement, layer); });
        // A fatal check, because the next line dereferences the element. It ends the whole test,
        // so the rows after a failing one are not run.
        ASSERT_TRUE(w.element);
        EXPECT_EQ(labelText(w.element->m_Name), c.name);
        EXPECT_NEAR(w.offset, c.offset, 1e-5);
        EXPECT_NEAR(w.bodyHeight, c.height, 1e-5);
    }
    // The entity kinds and predefined types.
    auto beam = recognisedBox(s, 3, 0, 0, 1, 1);
    auto wall = recognisedBox(s, 8, 0, 0, 1, 1);
    auto column = recognisedBox(s, 1, 0, 0, 1, 1);
    auto slabResult = recognisedBox(s, 4, 0, 0, 1, 1);
    // The cast gives null when the writer made another class of element, so the joint check below
    // tests the entity kinds before any predefined type is read.
    auto b = std::dynamic_pointer_cast<IfcBeam>(
        write([&](IFC_IO& x) { x.exportRecognizedBeam(beam.get(), {1, 1}, storey, placement, floor.get()); }).element);
    auto w = std::dynamic_pointer_cast<IfcWall>(
        write([&](IFC_IO& x) { x.exportRecognizedWall(wall.get(), {1, 1}, storey, placement, floor.get()); }).element);
    auto k = std::dynamic_pointer_cast<IfcColumn>(
        write([&](IFC_IO& x) { x.exportRecognizedColumn(column.get(), {1, 1}, storey, placement, floor.get()); })
            .element);
    auto f = std::dynamic_pointer_cast<IfcSlab>(
        write([&](IFC_IO& x) { x.exportRecognizedSlab(slabResult.get(), {1, 1}, storey, placement, floor.get()); })
            .element);
    ASSERT_TRUE(b && w && k && f);
    EXPECT_EQ(b->m_PredefinedType->m_enum, IfcBeamTypeEnum::ENUM_BEAM);
    EXPECT_EQ(w->m_PredefinedType->m_enum, IfcWallTypeEnum::ENUM_SHEAR);
    EXPECT_EQ(k->m_PredefinedType->m_enum, IfcColumnTypeEnum::ENUM_COLUMN);
    EXPECT_EQ(f->m_PredefinedType->m_enum, IfcSlabTypeEnum::ENUM_FLOOR);
}

// Covers the outlines that change what is written: a hidden result, one too short for a body, and
// a slab whose profile takes in a linked member. The size counts are checked beside the writers
// because the estimate is summed from them.
TEST_F(IfcRecognisedTest, HiddenShortAndLinkedOutlines)
{
    BPCSearch& s = *floor->search;
    auto hidden = recognisedBox(s, 1, 0, 0, 1, 1);
    hidden->hidden = true;
    // Takes the whole list of the call: a hidden result must leave no entity behind, not even a
    // placement or a point that nothing refers to.
    IfcEntityList made;
    EXPECT_FALSE(write([&](IFC_IO& x) { x.exportRecognizedColumn(hidden.get(), {1, 1}, storey, placement, floor.get()); },
                       &made)
                     .element);
    EXPECT_TRUE(made.empty());
    // The count has to leave out hidden results as the writer does, or the estimate would include
    // faces that are not in the file.
    EXPECT_EQ(io->countRecognized(hidden.get()).faces, 0);

    // Two points: the element without a body.
    auto two = s.createResult(3);
    two->recognisedOutline.push_back(Vector3(0, 0, 0));
    two->recognisedOutline.push_back(Vector3(1, 0, 0));
    const WrittenElement w =
        write([&](IFC_IO& x) { x.exportRecognizedBeam(two.get(), {1, 1}, storey, placement, floor.get()); });
    ASSERT_TRUE(w.element);
    EXPECT_FALSE(w.element->m_Representation);

    // A slab linked to a column (its outline joins the profile) and to a wall of kind 2 (left
    // out); the edited outline replaces the recognised one of the slab itself.
    auto slab = recognisedBox(s, 4, 0, 0, 4, 4);
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(5, 0, 0), Vector3(5, 0, 4), Vector3(0, 0, 4)})
        slab->editedOutline.push_back(p);
    // The column lies at x = 6 to 6.5, beyond both slab outlines, so the right edge of the box
    // tells which outlines were used: 4 for the recognised one, 5 for the edited one, 6.5 when the
    // column has joined.
    auto column = recognisedBox(s, 1, 6, 0, 6.5f, 0.5f);
    // The wall reaches only x = 4 and would not show in the box's right edge. The count below
    // shows that it is left out: with its four points a would be 12 and the faces 14.
    auto wall = recognisedBox(s, 2, 0, 5, 4, 5.2f);
    slab->addLink(column);
    slab->addLink(wall);
    IfcEntityList entities;
    write([&](IFC_IO& x) { x.exportRecognizedSlab(slab.get(), {1, 1}, storey, placement, floor.get()); }, &entities);
    double xMax = 0;
    for (const auto& e : entities)
        if (auto box = std::dynamic_pointer_cast<IfcBoundingBox>(e))
            xMax = box->m_Corner->m_Coordinates[0]->m_value + box->m_XDim->m_value;
    EXPECT_NEAR(xMax, 6.5, 1e-5);
    // The count: a = 4 + 4 outline points, faces a + 2, loop points 6a, points 2a.
    const IfcSizeCounts counted = io->countRecognized(slab.get());
    // With a = 8 the faces are 8 + 2 = 10, the loop points 6 * 8 = 48 and the points 2 * 8 = 16.
    EXPECT_EQ(counted.faces, 10);
    EXPECT_EQ(counted.loopPoints, 48);
    EXPECT_EQ(counted.points, 16);
}

// Exports a building of two floors to a file, reads names and storeys back from its text, and then
// checks the size estimate, first computed directly and then through the kept counts.
TEST_F(IfcRecognisedTest, StoreysWallIndicesAndTheEstimateCountingTheLastFloorTwice)
{
    testsupport::RecordingConsole console;
    ifctest::TempFolder folder("ifcr");
    BuildingRecord building;
    building.firstStorey = 1;
    std::vector<int32_t> ids;
    for (int f = 0; f < 2; ++f) {
        // The second floor stands for three storeys, so two floor records make 1 + 3 = 4 storeys
        // in the file.
        auto layer = building.addFloor(f == 0 ? 1 : 3);
        layer->storeyHeight = 3.0f;
        layer->search = std::make_shared<BPCSearch>();
        ids.push_back(layer->floorId);
        // Each floor gets one result of each of four kinds, with outlines apart in z. Kinds 2 and
        // 8 are both walls and share one numbering, hence wall indices 1 and 2 on a floor.
        recognisedBox(*layer->search, 2, 0, 0, 4, 0.2f);
        recognisedBox(*layer->search, 8, 0, 1, 4, 1.2f);
        recognisedBox(*layer->search, 4, 0, 2, 4, 6);
        recognisedBox(*layer->search, 3, 0, 6, 4, 6.3f);
    }
    building.restackFloors();

    // Recognised mode with bodies on copies clear: the repeated floor's copies stay empty.
    io->options = IFC_IO::kRecognised | IFC_IO::kBarsOnCopies | IFC_IO::kWallBodies | IFC_IO::kSlabBodies |
                  IFC_IO::kBeamBodies;
    const std::string path = (folder.path / "r.ifc").string();
    io->exportBuilding(fromUtf8(path), building, ids);
    ASSERT_EQ(io->lastResult, 0);
    const std::vector<std::string> lines = ifctest::dataLines(ifctest::readAll(path));
    std::vector<std::string> names;
    size_t storeys = 0, containments = 0;
    for (const std::string& line : lines) {
        // The opening bracket belongs to the search text, so that a longer entity name with the
        // same beginning is not counted.
        storeys += line.find("IFCBUILDINGSTOREY(") != std::string::npos;
        containments += line.find("IFCRELCONTAINEDINSPATIALSTRUCTURE(") != std::string::npos;
        // A line reads like IFCWALL('id',#n,'name',...). The id follows the bracket and not a
        // comma, so the first ,' in the line opens the name. Type and name are joined by a space
        // for the comparison.
        for (const char* type : {"IFCWALL(", "IFCSLAB(", "IFCBEAM("})
            if (line.find(type) != std::string::npos)
                names.push_back(line.substr(line.find(type), line.find('(') - line.find(type)) + " " +
                                line.substr(line.find(",'") + 2, line.find("',", line.find(",'") + 2) - line.find(",'") - 2));
    }
    EXPECT_EQ(storeys, 4u);
    // Four storeys but two containment relations: the two further copies of the repeated floor
    // hold no members and get none.
    EXPECT_EQ(containments, 2u);
    const std::vector<std::string> expected = {
        "IFCWALL \\X2\\526A529B5899\\X0\\-1F-1", "IFCWALL \\X2\\526A529B5899\\X0\\-1F-2",
        "IFCBEAM \\X2\\6881\\X0\\-1F-1",         "IFCSLAB \\X2\\677F\\X0\\-1F-1",
        "IFCWALL \\X2\\526A529B5899\\X0\\-2F-1", "IFCWALL \\X2\\526A529B5899\\X0\\-2F-2",
        "IFCBEAM \\X2\\6881\\X0\\-2F-1",         "IFCSLAB \\X2\\677F\\X0\\-2F-1"};
    EXPECT_EQ(names, expected);

    // web-ifc reads the file: attribute counts, mandatory attributes, and the slab of the first
    // floor as a box 4 x 4 (the outline) by the slab thickness (model y up is file z).
    if (std::system("command -v node > /dev/null 2>&1") == 0 &&
        boost::filesystem::exists(std::string(testsupport::sourceDir()) + "/tests/node_modules/web-ifc")) {
        std::string out;
        const int status = os::runProgramCapture(
            "/usr/bin/node", {std::string(testsupport::sourceDir()) + "/tests/scripts/ifc/check_ifc.js", path}, &out);
        ASSERT_EQ(status, 0) << out;
        // Two walls on each of two floors make four; walls written for the copies would raise the
        // number.
        EXPECT_NE(out.find("\"IfcWall\":4"), std::string::npos) << out;
        const float thickness = recognisedSlabThickness(static_cast<FloorLayer*>(building.floors[0].get()));
        // Captures 1 to 3 are the lowest corner and 4 to 6 the highest, so the size along an axis
        // is capture k + 3 minus capture k.
        const testsupport::Regex box("\"板-1F-1\":\\{\"min\":\\[([^,]+),([^,]+),([^\\]]+)\\],\"max\":\\[([^,]+),([^,]+),([^\\]]+)\\]");
        const auto m = box.search(out);
        ASSERT_TRUE(m.has_value()) << out;
        EXPECT_NEAR(std::stod((*m)[4]) - std::stod((*m)[1]), 4.0, 1e-4);
        EXPECT_NEAR(std::stod((*m)[5]) - std::stod((*m)[2]), 4.0, 1e-4);
        EXPECT_NEAR(std::stod((*m)[6]) - std::stod((*m)[3]), thickness, 1e-4);
        // The slab's top lies at the storey height of 3 and its thickness goes down from there.
        EXPECT_NEAR(std::stod((*m)[6]), 3.0, 1e-4);
    }

    // The estimate: every floor once, the last floor's slabs and beams once more.
    IfcSizeCounts sum;
    const auto& first = static_cast<FloorLayer&>(*building.floors[0]);
    const auto& last = static_cast<FloorLayer&>(*building.floors[1]);
    // The repeated floor enters the sum once, although it stands for three storeys.
    for (const FloorLayer* layer : {&first, &last})
        for (int32_t kind : {2, 8, 4, 3})
            for (const auto& r : layer->search->results.at(kind))
                sum += io->countRecognized(r.get());
    // One result of each kind on a floor makes front() the whole share of that kind. Walls are not
    // in this second round.
    for (int32_t kind : {4, 3})
        sum += io->countRecognized(last.search->results.at(kind).front().get());
    // The raw counts are added up first and turned into figures once, the same way on both sides.
    EXPECT_EQ(io->estimateSize(building, ids), IFC_IO::figuresFromSums(sum.faces, sum.loopPoints, sum.points));
    // Without the last floor selected nothing is counted twice.
    IfcSizeCounts firstOnly;
    for (int32_t kind : {2, 8, 4, 3})
        firstOnly += io->countRecognized(first.search->results.at(kind).front().get());
    EXPECT_EQ(io->estimateSize(building, {ids[0]}),
              IFC_IO::figuresFromSums(firstOnly.faces, firstOnly.loopPoints, firstOnly.points));

    // The kept per-floor counts give the same figures for every choice of floors, in any order
    // of the calls, and hold each floor's own counts; other options count anew.
    io->clearEstimateCache();
    // The first four choices are all different and the last two repeat earlier ones, so results
    // are compared both while counts are being gathered and when they are already kept. The empty
    // choice has to agree as well.
    const std::vector<std::vector<int32_t>> choices = {ids, {ids[0]}, {}, {ids[1]}, ids, {ids[0]}};
    for (const auto& chosen : choices)
        EXPECT_EQ(io->estimateSizeCached(building, chosen), io->estimateSize(building, chosen)) << chosen.size();
    // Looks up a floor by its address together with its id. A floor without an entry gives -1
    // three times, which no real count can equal.
    auto keptCounts = [&](FloorLayer& floor) {
        const auto it = io->estimateCache.floors.find({&floor, floor.floorId});
        return it == io->estimateCache.floors.end() ? std::array<int32_t, 3>{-1, -1, -1}
                                                    : std::array<int32_t, 3>{it->second.faces, it->second.loopPoints,
                                                                             it->second.points};
    };
    auto& firstFloor = static_cast<FloorLayer&>(*building.floors[0]);
    auto& lastFloor = static_cast<FloorLayer&>(*building.floors[1]);
    const IfcSizeCounts own = io->countFloorForEstimate(firstFloor);
    EXPECT_EQ(keptCounts(firstFloor), (std::array<int32_t, 3>{own.faces, own.loopPoints, own.points}));
    // Keeps the comparison above from passing with zeros on both sides.
    EXPECT_GT(own.faces, 0);
    // Three of the six choices contain the last floor, yet its extra share is kept once.
    EXPECT_EQ(io->estimateCache.lastFloorExtra.size(), 1u);
    const uint32_t before = io->options;
    io->options &= ~IFC_IO::kSlabBodies;
    // Called for its effect on the kept counts; the returned figure is not needed. The options
    // must change before this call and stay changed until the fresh count below is taken, since
    // both depend on them.
    io->estimateSizeCached(building, ids);
    const IfcSizeCounts fewer = io->countFloorForEstimate(lastFloor);
    EXPECT_EQ(keptCounts(lastFloor), (std::array<int32_t, 3>{fewer.faces, fewer.loopPoints, fewer.points}));
    EXPECT_EQ(io->estimateCache.options, io->options);
    io->options = before;
    io->clearEstimateCache();
    EXPECT_TRUE(io->estimateCache.floors.empty());
}

}  // namespace
