// The recognition build of a floor: members from the search results directly or as task stages,
// slab regions with recognised settings, and the reference import with the search.
#include <gtest/gtest.h>

#include <atomic>

#include "beam/Beam2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/TextElement.h"
#include "runtime/ThreadPool.h"
#include "runtime/ThreadTasks.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"
#include "wall/Wall_prefab3D.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Adds a result of the given kind with an axis-aligned rectangle as its outline. The corners lie
// at y = 0 and run round the rectangle without repeating the first. The search keeps its own
// reference to the result, so callers may drop the returned pointer, as most of fill() does.
std::shared_ptr<SearchResult> addSearchResult(BPCSearch& search, int32_t kind, float x0, float z0, float x1, float z1)
{
    auto r = search.createResult(kind);
    for (Vector3 p : {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)})
        r->recognisedOutline.push_back(p);
    return r;
}

// Gives a test its own floor and search, so results added in one test or loop pass cannot reach
// another. The storey height is set because the build places the floor by it.
struct RecognitionBuildFixture {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    RecognitionBuildFixture()
    {
        floor->search = std::make_shared<BPCSearch>();
        floor->storeyHeight = 3.0f;
    }
    // Counts direct children with exactly this type flag, leaving out those marked as removed. The
    // comparison adds 0 or 1 per child.
    size_t count(uint32_t typeFlag) const
    {
        size_t n = 0;
        for (const auto& c : floor->getChildren())
            n += c->getTypeFlag() == typeFlag && !c->isRemoved();
        return n;
    }
    // A typical floor: two beams (one hidden, one skipped among them), a column, two walls of
    // each kind and two slab regions.
    std::shared_ptr<FloorLayer::SplitDataList> fill()
    {
        BPCSearch& s = *floor->search;
        // Kind 3 becomes a beam. Of the four results here the hidden and the excluded one give no
        // member, which leaves the two that the tests count.
        addSearchResult(s, 3, 0, 0, 6, 0.3f);
        addSearchResult(s, 3, 0, 6, 6, 6.3f);
        addSearchResult(s, 3, 0, 9, 6, 9.3f)->hidden = true;
        addSearchResult(s, 3, 0, 12, 6, 12.3f)->excluded = true;
        addSearchResult(s, 1, 0, 0, 0.5f, 0.5f);
        addSearchResult(s, 8, 10, 0, 14, 0.2f);
        addSearchResult(s, 8, 20, 0, 24, 0.2f);
        addSearchResult(s, 2, 10, 5, 14, 5.2f);
        // The excluded flag leaves one usable result of kind 2, counted by the tests under the
        // flag 0x4000. The two of kind 8 above become Wall_prefab3D.
        addSearchResult(s, 2, 30, 5, 30.2f, 9)->excluded = true;
        auto splits = std::make_shared<FloorLayer::SplitDataList>();
        // Two regions side by side, x from 0 to 6 and from 6 to 12, sharing the edge at x = 6. The
        // split data does not keep its result alive, so the regions stay usable because the search
        // holds the results.
        for (float x : {0.0f, 6.0f})
            splits->push_back(std::make_shared<plateSplitData>(addSearchResult(s, 4, x, 0.3f, x + 6, 6)));
        return splits;
    }
};

}  // namespace

TEST(RecognitionBuildTest, DirectBuildMakesEveryUsableResultsMember)
{
    RecognitionBuildFixture f;
    auto splits = f.fill();
    // Without a task the members are made and attached within the call, so attachRecognitionBuild
    // is not needed before counting.
    EXPECT_EQ(f.floor->buildFromRecognition(nullptr, splits), 0);
    EXPECT_EQ(f.count(Beam2::kTypeFlag), 2u);
    EXPECT_EQ(f.count(Column2::kTypeFlag), 1u);
    EXPECT_EQ(f.count(Plate::kTypeFlag), 2u);
    EXPECT_EQ(f.count(Wall_prefab3D::kTypeFlag), 2u);
    EXPECT_EQ(f.count(0x4000), 1u);
    EXPECT_FLOAT_EQ(f.floor->getPosition().y, f.floor->placementHeight());
}

TEST(RecognitionBuildTest, EmptyBuildStillPlacesTheFloor)
{
    RecognitionBuildFixture f;
    f.floor->storeyHeight = 2.8f;
    // A null split list is accepted and means no slab regions. The search holds no results either,
    // yet the call succeeds and still sets the height.
    EXPECT_EQ(f.floor->buildFromRecognition(nullptr, nullptr), 0);
    EXPECT_FLOAT_EQ(f.floor->getPosition().y, 2.8f);
    EXPECT_TRUE(f.floor->getChildren().empty());
}

TEST(RecognitionBuildTest, BeamLinesMergedForTheHaunchSearch)
{
    RecognitionBuildFixture f;
    // Without a main reference drawing the result is an empty list, not a failure.
    EXPECT_TRUE(f.floor->mergedBeamLinePoints().empty());
    // Two touching collinear pieces, a piece continuing them within a millimetre, a short line,
    // a line of another category, and one turned by a third of a degree that ends 2 cm off.
    f.floor->mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
    // Files a line through the given points under one category of the drawing. The drawing must
    // already be set, as the lambda goes through the floor's pointer.
    const auto line = [&](int category, std::initializer_list<Vector3> points) {
        auto item = makeObject<Shape3D>();
        for (Vector3 p : points)
            item->outline->addPoint(p);
        item->outline->closeCurrentLine(false);
        f.floor->mainReferenceDrawing->objectLists[category].push_back(item);
    };
    // The inner point at x = 2 splits this into two collinear pieces. With the next line, which
    // ends 0.5 mm off in z, they merge into one line from x = 0 to x = 8.
    line(1, {Vector3(0, 0, 1), Vector3(2, 0, 1), Vector3(5, 0, 1)});
    line(1, {Vector3(5, 0, 1), Vector3(8, 0, 1.0005f)});
    // Only 0.15 long, so it is dropped and adds no points.
    line(1, {Vector3(7, 0, 3), Vector3(7, 0, 3.15f)});
    line(4, {Vector3(0, 0, 9), Vector3(9, 0, 9)});
    line(1, {Vector3(0, 0, 5), Vector3(3, 0, 5)});
    // Rises 0.02 over a length of 3, which is too much of a turn to merge with the line before it,
    // although the two touch at x = 3.
    line(1, {Vector3(3, 0, 5), Vector3(6, 0, 5.02f)});
    const std::vector<Vector3> points = f.floor->mergedBeamLinePoints();
    // Two end points per merged line: 0 to 8 at z = 1, then 0 to 3 and 3 to 6 near z = 5, so three
    // lines give six points.
    ASSERT_EQ(points.size(), 6u);
    // The two ends of a line may come in either order, hence min and max. The checks do rely on
    // the merged line being the first in the list.
    EXPECT_NEAR(std::min(points[0].x, points[1].x), 0.0f, 1e-5f);
    EXPECT_NEAR(std::max(points[0].x, points[1].x), 8.0f, 1e-5f);
    for (const Vector3& p : points)
        EXPECT_EQ(p.y, 0.0f);
    // The tolerance of 1 mm leaves room for the 0.5 mm offset of the second piece, wherever the
    // merged line settles between the two.
    EXPECT_NEAR(points[0].z, 1.0f, 1e-3f);
    EXPECT_NEAR(points[1].z, 1.0f, 1e-3f);
}

TEST(RecognitionBuildTest, DirectBuildClearsTheDetailOfBeamsWithoutAKnownType)
{
    // The build looks sections up by name in this shared library, so the entry has to exist before
    // the floor is built. The names meant to be unknown must not be created anywhere.
    auto known = std::dynamic_pointer_cast<Beam2D_Data>(getPropertyLibrary(kPropertyBeamSection).getOrCreate("KL-known"));
    ASSERT_TRUE(known);
    known->height = 0.6f;  // a section of height 0 would make the beam plain
    struct Case {
        const char* name;
        bool prefabricated, withDrawing;
        // Whether the prefabricated flag and the layer colours survive. That takes both a name
        // found in the library and prefabEnabled: the last case has the known name but no drawing,
        // and loses them.
        bool keeps;
    };
    for (const Case& c : {Case{"KL-known", true, true, true}, Case{"KL-unknown", true, true, false},
                          Case{"", true, true, false}, Case{"KL-known", true, false, false}}) {
        SCOPED_TRACE(c.name);
        RecognitionBuildFixture f;
        auto r = addSearchResult(*f.floor->search, 3, 0, 0, 5, 0.3f);
        r->name = c.name;
        r->beamSettingName = c.name;
        r->prefab = c.prefabricated;
        r->prefabEnabled = c.withDrawing;
        // The result stores a raw pointer, so this local owner has to live until the build and the
        // checks on the shape are done.
        auto shown = makeObject<Shape3D>();
        r->modelObject = shown.get();
        f.floor->buildFromRecognition(nullptr, nullptr);
        EXPECT_EQ(r->prefab, c.keeps && c.prefabricated);
        EXPECT_EQ(shown->layerColours, c.keeps ? 1 : 0);
        auto beams = f.floor->childrenOfType<Beam2>();
        // The beam is made in all four cases; an unknown type costs it the detail, not its
        // existence.
        ASSERT_EQ(beams.size(), 1u);
        EXPECT_EQ(beams[0]->layerColours, c.keeps ? 1 : 0);
    }
}

namespace {

// The staged build as a floor task of a group, waited for; then the completion step attaches
// the members, as the application thread does.
void runStagedBuild(ThreadPool& pool, FloorLayer& floor, std::shared_ptr<const FloorLayer::SplitDataList> splits)
{
    auto* group = new ThreadGroupTask_NonePecentNoneEnd(&pool);
    // Starts at -2, which differs from the expected 0, so a task that never ran fails the check
    // below. It is atomic because the task may write it on a pool thread.
    std::atomic<int> built{-2};
    // The lambda holds references to locals and parameters of this function. That is sound because
    // runAndWait does not return before the task has finished.
    group->addChildTask([&](ThreadTaskBase* t) {
        built = floor.buildFromRecognition(t, splits);
        return built.load();
    });
    group->runAndWait();
    EXPECT_EQ(built.load(), 0);
    // Has to follow the wait: the stages prepare the members, and this call makes them children of
    // the floor. Counting before it would miss them.
    floor.attachRecognitionBuild();
}

}  // namespace

TEST(RecognitionBuildTest, StagedBuildMakesTheSameMembersAndKeepsTheResultsFlags)
{
    RecognitionBuildFixture f;
    auto splits = f.fill();
    auto untyped = addSearchResult(*f.floor->search, 3, 0, 20, 5, 20.3f);
    // The same state that makes the direct build clear the flag: prefabricated, with a drawing,
    // and a name absent from the library.
    untyped->prefab = untyped->prefabEnabled = true;
    untyped->name = "KL-none";
    auto pool = std::make_unique<ThreadPool>(3);
    runStagedBuild(*pool, *f.floor, splits);
    pool.reset();
    // Two beams from fill() and the untyped one, which is built like the others.
    EXPECT_EQ(f.count(Beam2::kTypeFlag), 3u);
    EXPECT_EQ(f.count(Column2::kTypeFlag), 1u);
    EXPECT_EQ(f.count(Plate::kTypeFlag), 2u);
    EXPECT_EQ(f.count(Wall_prefab3D::kTypeFlag), 2u);
    EXPECT_EQ(f.count(0x4000), 1u);
    // Here the staged build differs from the direct one: the flag on the search result is left as
    // it was.
    EXPECT_TRUE(untyped->prefab);
}

TEST(RecognitionBuildTest, AGoneSplitResultFailsOnlyItsTaskInTheStagedBuild)
{
    RecognitionBuildFixture f;
    auto splits = f.fill();
    // The temporary result is destroyed at the end of this statement, so the split data refers to
    // something already gone. It stands first in the list, so the failing region comes before the
    // two good ones, which must still be built. runStagedBuild also expects the whole build to
    // return 0.
    splits->insert(splits->begin(), std::make_shared<plateSplitData>(std::make_shared<SearchResult>(4)));
    auto pool = std::make_unique<ThreadPool>(2);
    runStagedBuild(*pool, *f.floor, splits);
    pool.reset();
    EXPECT_EQ(f.count(Plate::kTypeFlag), 2u);
    EXPECT_EQ(f.count(Wall_prefab3D::kTypeFlag), 2u);
}

TEST(RecognitionBuildTest, SlabRegionSettingsFromTheRecognisedRecords)
{
    using Bar = SearchResult::GfcRbSetting;
    using Slab = SearchResult::GfcCommentSetting;
    // One row of the table: the project's slab type, the records attached to the result, and the
    // checks on the setting the plate ends up with. An empty optional means the result carries no
    // such record.
    struct Case {
        const char* name;
        int32_t slabType;
        std::optional<Bar> bar;
        std::optional<Slab> slab;
        std::function<void(const plateSetting&)> check;
    };
    // The untouched defaults, against which rejected values are compared. Some check lambdas hold
    // a reference to it, so it must be declared before the table and outlive it.
    const plateSetting d;
    const Case cases[] = {
        {"bar record taken", 0, Bar{10, 0, 3, 150, 12, 8, 3, 180}, std::nullopt,
         [](const plateSetting& s) {
             // The record holds four values for x and then four for z: first diameter, second
             // diameter, grade, spacing. Lengths are in millimetres and the setting is in metres,
             // so 10 becomes 0.01 and 150 becomes 0.15.
             EXPECT_FLOAT_EQ(s.bottomBarDiameterX, 0.01f);
             EXPECT_FLOAT_EQ(s.bottomBarDiameterX2, 0.0f);
             EXPECT_FLOAT_EQ(s.bottomBarDiameterZ, 0.012f);
             EXPECT_FLOAT_EQ(s.bottomBarDiameterZ2, 0.008f);
             EXPECT_EQ(s.steelGradeIndex, 3);
             EXPECT_FLOAT_EQ(s.bottomBarSpacingX, 0.15f);
             EXPECT_FLOAT_EQ(s.bottomBarSpacingZ, 0.18f);
             EXPECT_EQ(s.groupIndex, -1);
         }},
        {"first diameter 0 ignored, second 0 clears", 0, Bar{0, 0, 2, 200, 33, 10, 2, 40},
         std::nullopt,
         [&d](const plateSetting& s) {
             EXPECT_FLOAT_EQ(s.bottomBarDiameterX, d.bottomBarDiameterX);
             EXPECT_FLOAT_EQ(s.bottomBarDiameterZ, d.bottomBarDiameterZ);  // 33 mm is too thick
             // The second diameter is judged on its own: 10 mm is taken although the first, 33 mm,
             // was refused.
             EXPECT_FLOAT_EQ(s.bottomBarDiameterZ2, 0.01f);
             EXPECT_FLOAT_EQ(s.bottomBarSpacingZ, d.bottomBarSpacingZ);  // 40 mm below 49.5
         }},
        {"PK3 spacings may be 20 mm", 1, Bar{8, 0, 2, 20, 8, 0, 2, 19}, std::nullopt,
         [&d](const plateSetting& s) {
             // For slab type 1 the limit lies between the two values: 20 mm is taken, while 19 mm
             // leaves the default.
             EXPECT_FLOAT_EQ(s.bottomBarSpacingX, 0.02f);
             EXPECT_FLOAT_EQ(s.bottomBarSpacingZ, d.bottomBarSpacingZ);
         }},
        {"TC spacings are free", 2, Bar{8, 0, 2, 400, 8, 0, 2, 10}, std::nullopt,
         [](const plateSetting& s) {
             EXPECT_FLOAT_EQ(s.bottomBarSpacingX, 0.4f);
             // 10 mm would be refused for types 0 and 1, but type 2 applies no lower limit that
             // stops it.
             EXPECT_FLOAT_EQ(s.bottomBarSpacingZ, 0.01f);
         }},
        {"slab record", 0, std::nullopt, Slab{20, 140, 4, 5},
         [](const plateSetting& s) {
             EXPECT_FLOAT_EQ(s.coverThickness, 0.02f);
             EXPECT_EQ(s.concreteGradeIndex, 4);
             // The index is one less than the recorded class, as 1 gives 0 and 3 gives 2 in the
             // rows below, but it stops at 3, so 5 does not give 4.
             EXPECT_EQ(s.seismicClassIndex, 3);
             // The topping is the recorded thickness less 60 mm: 140 - 60 = 80, or 0.08 m. The
             // comparison allows for rounding in the subtraction.
             EXPECT_NEAR(s.toppingThickness, 0.08f, 1e-6f);
         }},
        {"rejected cover keeps the grades and thickness", 0, std::nullopt, Slab{60, 130, 1, 1},
         [&d](const plateSetting& s) {
             // A cover of 60 mm is out of range for type 0. Refusing it does not discard the rest
             // of the record, so the grades are still taken.
             EXPECT_FLOAT_EQ(s.coverThickness, d.coverThickness);
             EXPECT_EQ(s.concreteGradeIndex, 1);
             EXPECT_EQ(s.seismicClassIndex, 0);
             EXPECT_FLOAT_EQ(s.toppingThickness, d.toppingThickness);  // 130 - 60 = 70: unchanged
         }},
        {"99 mm leaves the topping", 0, std::nullopt, Slab{15, 99, 2, 2},
         [&d](const plateSetting& s) {
             EXPECT_FLOAT_EQ(s.toppingThickness, d.toppingThickness);
             EXPECT_EQ(s.seismicClassIndex, 1);
         }},
        {"PK3 cover range", 1, std::nullopt, Slab{14, 0, 2, 3},
         [&d](const plateSetting& s) {
             // 14 mm is refused for type 1, and the seismic class from the same record still
             // applies.
             EXPECT_FLOAT_EQ(s.coverThickness, d.coverThickness);
             EXPECT_EQ(s.seismicClassIndex, 2);
         }},
        {"TC takes any cover", 2, std::nullopt, Slab{80, 0, 2, 0},
         [](const plateSetting& s) { EXPECT_FLOAT_EQ(s.coverThickness, 0.08f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecognitionBuildFixture f;
        auto r = addSearchResult(*f.floor->search, 4, 0, 0, 4, 3);
        r->rbSetting = c.bar ? std::make_shared<Bar>(*c.bar) : nullptr;
        r->commentSetting = c.slab ? std::make_shared<Slab>(*c.slab) : nullptr;
        r->prefab = r->prefabEnabled = true;  // split into panels
        // The default setting is shared by the whole process and the build reads the slab type
        // from it. It is changed for this one call and put back before any ASSERT can leave the
        // test, otherwise later tests would run with the wrong type.
        const auto before = projectDefaultPlateSetting()->slabType;
        projectDefaultPlateSetting()->slabType = c.slabType;
        EXPECT_EQ(f.floor->createPlateFromSplitData(plateSplitData(r)), 0);
        projectDefaultPlateSetting()->slabType = before;
        auto plates = f.floor->childrenOfType<Plate>();
        ASSERT_EQ(plates.size(), 1u);
        ASSERT_TRUE(plates[0]->ownSetting);
        // The plate needs a setting object of its own. Writing recognised values into the shared
        // default would change the slabs that rely on it.
        EXPECT_NE(plates[0]->ownSetting, projectDefaultPlateSetting());
        c.check(*plates[0]->ownSetting);
        EXPECT_EQ(plates[0]->getSearchResult(), r.get());
        EXPECT_EQ(plates[0]->childrenOfType<subPlate>().size(), 1u);
    }
}

TEST(RecognitionBuildTest, SlabRegionEntryTests)
{
    RecognitionBuildFixture f;
    auto plain = addSearchResult(*f.floor->search, 4, 0, 0, 4, 3);
    f.floor->createPlateFromSplitData(plateSplitData(plain));
    auto plates = f.floor->childrenOfType<Plate>();
    ASSERT_EQ(plates.size(), 1u);
    EXPECT_FALSE(plates[0]->ownSetting);  // no recognised records: the default stays in force

    auto hidden = addSearchResult(*f.floor->search, 4, 0, 0, 4, 3);
    hidden->hidden = true;
    // Three points are too few for a region, so this result is refused like the hidden one.
    auto triangle = f.floor->search->createResult(4);
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)})
        triangle->recognisedOutline.push_back(p);
    f.floor->createPlateFromSplitData(plateSplitData(hidden));
    f.floor->createPlateFromSplitData(plateSplitData(triangle));
    // Still just the first plate: the refused results leave no empty plate behind.
    EXPECT_EQ(f.floor->getChildren().size(), 1u);

    plateSplitData gone(std::make_shared<SearchResult>(4));
    // A direct call lets the exception out to the caller. In the staged build the same condition
    // ends one task and the other regions go on.
    EXPECT_THROW(f.floor->createPlateFromSplitData(gone), std::bad_weak_ptr);
}

TEST(RecognitionBuildTest, ReferenceImportNeedsABasePointAndARange)
{
    StrReferenceGraph drawing;
    // Adds a line of length 1 along x to category 0 and to the layer COLU, so the same object
    // stands in both places, as the import expects to find it.
    const auto item = [&](Vector3 at) {
        auto s = makeObject<Shape3D>();
        s->outline->addPoint(at);
        s->outline->addPoint(at + Vector3(1, 0, 0));
        s->outline->closeCurrentLine(false);
        drawing.objectLists[0].push_back(s);
        drawing.entityLayerMap["COLU"].push_back(s);
        return s;
    };
    item(Vector3(105, 0, 52));
    // Outside the range, which runs from x = 100 to 120, so it must be missing from the copy.
    item(Vector3(300, 0, 52));
    auto beamLine = item(Vector3(110, 0, 55));
    // The helper has just filed the beam line last under category 0 and COLU. Taking the last
    // entry off both lists and adding it to category 1 and BEAM moves it.
    drawing.objectLists[0].pop_back();
    drawing.entityLayerMap["COLU"].pop_back();
    drawing.objectLists[1].push_back(beamLine);
    drawing.entityLayerMap["BEAM"].push_back(beamLine);
    auto texts = TextBatch::create();
    // B1 at x = 108 lies inside the range and B2 at x = 130 outside. Both share one batch, so the
    // import has to choose text by text, not by batch.
    for (const auto& [label, at] : {std::pair{"B1", Vector3(108, 0, 53)}, std::pair{"B2", Vector3(130, 0, 53)}}) {
        auto t = texts->addText();
        t->setText(VORN::UTFString(label));
        t->position = at;
    }
    drawing.textCategories[4].push_back(texts);
    drawing.textLayerMap["TEXT"].push_back(texts);
    RecognitionBuildFixture noBase;
    // The range is valid here, so the refusal comes from the base point, which is neither
    // confirmed nor provisional.
    noBase.floor->setReferenceRange(Vector3(100, 0, 50), Vector3(120, 0, 60), false);
    EXPECT_EQ(noBase.floor->importReferenceAndSearch(nullptr, drawing), 1);

    RecognitionBuildFixture flat;
    flat.floor->basePointConfirmed = true;
    // Both corners have x = 100, so the range has no width and is refused although the base point
    // is confirmed.
    flat.floor->setReferenceRange(Vector3(100, 0, 50), Vector3(100, 0, 60), false);
    EXPECT_EQ(flat.floor->importReferenceAndSearch(nullptr, drawing), 1);
    EXPECT_FALSE(noBase.floor->search->changed);
    EXPECT_FALSE(flat.floor->search->changed);

    RecognitionBuildFixture f;
    // A provisional base point is enough for the import; it need not be confirmed.
    f.floor->basePointProvisional = true;
    f.floor->basePoint = Vector3(100, 0, 50);
    f.floor->setReferenceRange(Vector3(100, 0, 50), Vector3(120, 0, 60), false);
    EXPECT_FALSE(f.floor->search->changed);
    EXPECT_EQ(f.floor->importReferenceAndSearch(nullptr, drawing), 0);
    // The search ran over the floor's own copy of the drawing.
    EXPECT_TRUE(f.floor->search->changed);
    EXPECT_EQ(f.floor->search->drawing, f.floor->mainReferenceDrawing.get());
    EXPECT_FALSE(f.floor->search->isRunning());
    ASSERT_TRUE(f.floor->mainReferenceDrawing);
    const auto& copied = f.floor->mainReferenceDrawing->objectLists[0];
    ASSERT_EQ(copied.size(), 1u);
    // The lines are moved to the base point and snapped to 0.1 mm.
    const auto& copiedLine = static_cast<Shape3D&>(*copied[0]).outline->lines.at(0);
    // The base point (100, 0, 50) is subtracted: 105 - 100 = 5 and 52 - 50 = 2.
    EXPECT_EQ(copiedLine.vertices.at(0).position(), Vector3(5, 0, 2));
    EXPECT_EQ(copiedLine.vertices.at(1).position(), Vector3(6, 0, 2));
    EXPECT_EQ(copied[0]->getOwner().lock(), f.floor);
    // The copy is a separate object, so moving it to the base point leaves the source drawing as
    // it was.
    EXPECT_NE(copied[0], drawing.objectLists[0][0]);

    // An item standing in a layer and a category is copied once.
    const auto& layered = f.floor->mainReferenceDrawing->entityLayerMap["BEAM"];
    ASSERT_EQ(layered.size(), 1u);
    // Compares pointers, not contents: the layer and the category of the copy must share one
    // object, as they do in the source.
    EXPECT_EQ(layered[0], f.floor->mainReferenceDrawing->objectLists[1].at(0));
    // Texts inside the range, in a group of their own.
    const auto& labels = f.floor->mainReferenceDrawing->textCategories[4];
    ASSERT_EQ(labels.size(), 1u);
    const auto copiedTexts = labels[0]->snapshot();
    ASSERT_EQ(copiedTexts.size(), 1u);
    EXPECT_EQ(copiedTexts[0]->text.asUTF8(), "B1");
    EXPECT_EQ(copiedTexts[0]->position, Vector3(8, 0, 3));
    EXPECT_EQ(f.floor->mainReferenceDrawing->textLayerMap["TEXT"].at(0), labels[0]);

    // A floor without a search object cannot search.
    f.floor->search.reset();
    // The base point and range are still valid, so the missing search alone causes the refusal.
    EXPECT_EQ(f.floor->importReferenceAndSearch(nullptr, drawing), 1);
}

TEST(RecognitionBuildTest, LoadingTaskReadsTheSharedBytes)
{
    RecognitionBuildFixture source;
    source.floor->prepareForLoad(nullptr, 0, 1);
    source.floor->storeyHeight = 3.3f;
    ArchiveWriter w;
    source.floor->saveContents(w);
    // The loading task receives shared ownership of constant bytes, so several tasks can read one
    // buffer without copying it.
    const auto bytes = std::make_shared<const std::string>(w.bytes());

    auto target = makeObject<FloorLayer>();
    target->prepareForLoad(nullptr, 0, 1);
    EXPECT_EQ(FloorLayer::loadTask(*target, nullptr, bytes, 516), 0);
    // 3.3 differs from the fixture's 3.0, so the value must have travelled through the saved
    // bytes.
    EXPECT_FLOAT_EQ(target->storeyHeight, 3.3f);

    auto cut = makeObject<FloorLayer>();
    cut->prepareForLoad(nullptr, 0, 1);
    // Data that ends after 20 bytes is reported as -1, and so is a null buffer below. Neither may
    // throw out of the task.
    EXPECT_EQ(FloorLayer::loadTask(*cut, nullptr, std::make_shared<const std::string>(bytes->substr(0, 20)), 516), -1);
    EXPECT_EQ(FloorLayer::loadTask(*cut, nullptr, nullptr, 516), -1);
}
