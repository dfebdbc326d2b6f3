// The GFC import run end to end on the object manager, without a worker pool (the chains then
// run inline): first import, import over a building, secondary import, and an unreadable file.
#include "gfc/GFC_IO_Import.h"

#include "beam/Beam2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/ObjectManagerServices.h"
#include "model/Wall.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "slab/Plate.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

#include "GfcImportModel.h"
#include "RecordingConsole.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <set>
#include <filesystem>
#include <thread>

namespace {

using namespace zel;
using gfcimporttest::ImportModel;

// The path is built without looking at the disk, so the name of a file that does not exist can be
// passed to test the failure.
std::u16string runFixture(const std::string& name)
{
    return (std::filesystem::path(KVTA_TEST_DATA_DIR) / "gfc" / (name + ".gfc")).u16string();
}

// Holds the expectations that the two storeys of the import building share, so just the index and
// the elevation vary. Call it after the run's finish, because the members it counts are not there
// before.
void expectImportedFloor(ImportModel& m, size_t index, float elevation)
{
    SCOPED_TRACE(index);
    FloorLayer& f = m.floor(index);
    EXPECT_FLOAT_EQ(f.storeyHeight, 3.0f);
    EXPECT_FLOAT_EQ(f.elevation, elevation);
    // The result lists are checked before the members made from them, which tells a failed
    // recognition from a failed member step. The numbers are 1 for columns, 2 for walls, 4 for
    // beams and 5 for slab regions.
    EXPECT_EQ(f.search->list(1).size(), 12u);
    EXPECT_EQ(f.search->list(2).size(), 5u);
    EXPECT_FALSE(f.search->list(4).empty());
    EXPECT_EQ(f.search->list(5).size(), 3u);
    EXPECT_FALSE(f.search->isRunning());
    // The members: every column, a wall per wall piece, the beams, and the slab regions with
    // their panels (the fixture's slab is precast with a cast topping).
    EXPECT_EQ(m.membersOf(f, Column2::kTypeFlag), 12u);
    // Five wall results must give five walls. The number of beams is left open and needs only to
    // be above zero.
    EXPECT_EQ(m.membersOf(f, Wall::kTypeFlag), 5u);
    EXPECT_GT(m.membersOf(f, Beam2::kTypeFlag), 0u);
    EXPECT_EQ(m.membersOf(f, Plate::kTypeFlag), 3u);
    for (const auto& c : f.getChildren())
        if (c->getTypeFlag() == Plate::kTypeFlag && !c->isRemoved()) {
            // Panels are children of their region, not of the floor, so they are counted one level
            // down. Removed children can still be in the list and are left out.
            size_t panels = 0;
            for (const auto& p : c->getChildren())
                panels += p->getTypeFlag() == subPlate::kTypeFlag && !p->isRemoved();
            EXPECT_GT(panels, 0u);
        }
}

class GfcImportRun : public ::testing::TestWithParam<std::string> {};

TEST_P(GfcImportRun, FirstImportIntoAnEmptyBuilding)
{
    ImportModel m;
    auto importer = std::make_shared<GFC_IO_Import>();
    ASSERT_TRUE(importer->runImport(runFixture(GetParam()), true));
    // The floors exist as soon as runImport returns, before the finish has run.
    ASSERT_EQ(m.building().floors.size(), 2u);
    // The finish runs on the application thread, then queues the model-generation run.
    ASSERT_EQ(m.runDeferred(), 1u);
    // runDeferred moves the queue out before it makes the calls, so a call queued by the finish is
    // kept for a later round. That is the one counted here, and this test does not run it.
    EXPECT_EQ(m.services->deferred.size(), 1u);
    // Millimetre and metre storey heights stack alike.
    expectImportedFloor(m, 0, 0.0f);
    // The upper storey stands on the lower one: 0.0 plus a storey height of 3.0.
    expectImportedFloor(m, 1, 3.0f);
    for (const auto& [text, level] : m.services->printed)
        EXPECT_EQ(text.find("GFC文件读取失败"), std::string::npos) << text;
    // The beams' bar texts ("2C25" through, "4C25" bottom) make the floors' beam settings,
    // named with their floor ("1F_", "2F_").
    const auto beams = getPropertyLibrary(7).snapshot();
    // An empty library would let the loop below pass without checking a record, so it ends the
    // test here.
    ASSERT_FALSE(beams.empty());
    std::set<std::string> prefixes;
    for (const auto& record : beams) {
        SCOPED_TRACE(record->name);
        const auto* b = dynamic_cast<const Beam2D_Data*>(record.get());
        ASSERT_TRUE(b);
        // Keeps the name up to and including its first underscore. For a name without one, npos +
        // 1 wraps to 0 and the prefix is empty, which then fails the comparison with the expected
        // set.
        prefixes.insert(record->name.substr(0, record->name.find('_') + 1));
        EXPECT_EQ(b->rebarCount_Top, 2);
        // The text gives the bar's diameter in millimetres and the record its radius in metres: 25
        // mm is 0.025 m, and half of it 0.0125.
        EXPECT_NEAR(b->rebarRadius_Top, 0.0125f, 1e-6);
        EXPECT_EQ(b->rebarCount_Bottom, 4);
        EXPECT_NEAR(b->rebarRadius_Bottom, 0.0125f, 1e-6);
    }
    EXPECT_EQ(prefixes, (std::set<std::string>{"1F_", "2F_"}));
    // The beams of a storey differ only in their names: they share one record per storey.
    EXPECT_EQ(beams.size(), 2u);
    // The check in the other direction: the setting name that each beam result carries must lead
    // to a record in the library.
    for (size_t i = 0; i < 2; ++i)
        for (const auto& beam : m.floor(i).search->list(4))
            EXPECT_TRUE(getPropertyLibrary(7).find(beam->getBeamSettingName())) << beam->getBeamSettingName();
}

INSTANTIATE_TEST_SUITE_P(Units, GfcImportRun, ::testing::Values("import_building_mm", "import_building_m"));

// The building of the whole-job window test: each storey gets the components and members its
// file holds (make_fixtures.py writes the counts beside it), the walls cast in place, the post-cast
// slabs in panels, and every beam a beam setting of the library.
TEST(GfcImportJobBuilding, EachStoreyGetsWhatItsFileHolds)
{
    Json::Value expect;
    {
        const std::string text = testsupport::readFileBytes(
            std::filesystem::path(KVTA_TEST_DATA_DIR) / "gfc" / "job_building.expect.json");
        std::string errors;
        const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
        // ASSERT is possible here because the test body returns void. An unreadable expectation
        // file ends the test before its missing values could be compared.
        ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &expect, &errors)) << errors;
    }
    ImportModel m;
    ASSERT_TRUE(std::make_shared<GFC_IO_Import>()->runImport(runFixture("job_building"), true));
    // One round is enough, as the finish creates the members. The calls it queues in turn are not
    // made.
    m.runDeferred();
    ASSERT_EQ(m.building().floors.size(), expect["floors"].size());
    for (Json::ArrayIndex i = 0; i < expect["floors"].size(); ++i) {
        SCOPED_TRACE(i);
        const Json::Value& e = expect["floors"][i];
        FloorLayer& f = m.floor(i);
        EXPECT_FLOAT_EQ(f.storeyHeight, e["storeyHeight"].asFloat());
        EXPECT_EQ(f.search->list(1).size(), e["columns"].asUInt());
        EXPECT_EQ(f.search->list(2).size(), e["walls"].asUInt());
        // List 3 has no count in the expectation file and must stay empty, so nothing of this
        // building may be filed there.
        EXPECT_TRUE(f.search->list(3).empty());
        EXPECT_EQ(f.search->list(4).size(), e["beams"].asUInt());
        EXPECT_EQ(f.search->list(5).size(), e["plates"].asUInt());
        EXPECT_EQ(f.search->list(6).size(), e["plateHoles"].asUInt());
        // The members are held to the same counts as the results above: each result must have led
        // to one member, with none lost or doubled.
        EXPECT_EQ(m.membersOf(f, Column2::kTypeFlag), e["columns"].asUInt());
        EXPECT_EQ(m.membersOf(f, Wall::kTypeFlag), e["walls"].asUInt());
        EXPECT_EQ(m.membersOf(f, Beam2::kTypeFlag), e["beams"].asUInt());
        EXPECT_EQ(m.membersOf(f, Plate::kTypeFlag), e["plates"].asUInt());
        for (const auto& c : f.getChildren())
            if (auto* region = dynamic_cast<Plate*>(c.get()); region && !c->isRemoved()) {
                // A region must both be marked for splitting and have panels to show for it. The
                // flag alone would not prove that the panels were made.
                EXPECT_TRUE(region->splitIntoPanels);
                EXPECT_FALSE(region->childrenOfType<subPlate>().empty());
            }
        for (const auto& beam : f.search->list(4))
            EXPECT_TRUE(getPropertyLibrary(7).find(beam->getBeamSettingName())) << beam->getBeamSettingName();
    }
}

TEST(GfcImportRunModes, SecondaryImportFillsTheNewFloors)
{
    ImportModel m;
    m.building().addFloor(1);
    // The reference stays valid while floors are added, since the building's list holds pointers
    // to the floors and not the floors themselves.
    FloorLayer& existing = m.floor(0);
    // With false as the second argument the run adds its floors after those present, where true
    // replaces them.
    ASSERT_TRUE(std::make_shared<GFC_IO_Import>()->runImport(runFixture("import_building_mm"), false));
    m.runDeferred();
    ASSERT_EQ(m.building().floors.size(), 3u);
    // Comparing addresses shows that the floor is the same object and not an equal replacement.
    // The checks after it show that no result or slab of the import landed on it.
    EXPECT_EQ(&m.floor(0), &existing);
    EXPECT_TRUE(existing.search->list(1).empty());
    EXPECT_TRUE(existing.search->list(5).empty());
    EXPECT_EQ(m.membersOf(existing, Plate::kTypeFlag), 0u);
    // The imported floors follow the one already there and stack on it: index 1 starts at 3.0 and
    // index 2 at 6.0.
    expectImportedFloor(m, 1, 3.0f);
    expectImportedFloor(m, 2, 6.0f);
}

TEST(GfcImportRunModes, FirstImportReplacesTheBuilding)
{
    ImportModel m;
    // The pointer is kept so that the old floor can still be asked whether it was removed once the
    // building no longer lists it.
    auto old = m.building().addFloor(1);
    ASSERT_TRUE(std::make_shared<GFC_IO_Import>()->runImport(runFixture("import_building_mm"), true));
    m.runDeferred();
    ASSERT_EQ(m.building().floors.size(), 2u);
    EXPECT_TRUE(old->isRemoved());
    expectImportedFloor(m, 0, 0.0f);
}

TEST(GfcImportRunModes, UnreadableFileLeavesTheModel)
{
    for (const char* name : {"refused_cut_entity", "model_etype", "no_such_file"}) {
        SCOPED_TRACE(name);
        ImportModel m;
        auto kept = m.building().addFloor(1);
        // Gives the floor one column result, so a failed import that cleared the results would be
        // noticed as well as one that removed the floor.
        kept->search->createResult(kResultColumn);
        EXPECT_FALSE(std::make_shared<GFC_IO_Import>()->runImport(runFixture(name), true));
        ASSERT_EQ(m.building().floors.size(), 1u);
        EXPECT_EQ(m.building().floors[0], kept);
        EXPECT_FALSE(kept->isRemoved());
        EXPECT_EQ(kept->search->list(1).size(), 1u);
        // A failed run must not queue its finish, or the finish would later work on a model that
        // was never imported.
        EXPECT_TRUE(m.services->deferred.empty());
        ASSERT_EQ(m.services->printed.size(), 1u);
        // rfind with start position 0 can match only at the beginning, so a result of 0 means that
        // the text starts with the message. What follows it may vary.
        EXPECT_EQ(m.services->printed[0].first.rfind("GFC文件读取失败，未导入任何构件", 0), 0u);
        EXPECT_EQ(m.services->printed[0].second, 2);
    }
}

// The run's start shows 0.1 in the console unless the progress last shown is within 0.05 of it;
// the value last shown moves only with what is shown, so a later value is measured from it.
TEST(GfcImportRunModes, StartProgressIsShownOnlyWhenItMovedFromWhatWasLastShown)
{
    // The first two fields set the state and say whether the start's 0.1 then appears, the last
    // two do the same for one later value. With 0.12 last shown, 0.1 is 0.02 away and stays
    // hidden. Measured from 0.12, 0.165 is 0.045 away and hidden too, while 0.175 is 0.055 away
    // and shown.
    struct Case {
        float lastShown;
        bool startShown;
        float next;
        bool nextShown;
    } cases[] = {
        {1.0f, true, 0.13f, false},    // the end of an earlier run
        {0.0f, true, 0.13f, false},    // a bar just started
        {0.2f, true, 0.13f, false},
        {0.12f, false, 0.165f, false},  // still 0.12: measured from 0.1 it would have moved
        {0.07f, false, 0.115f, false},
        {0.12f, false, 0.175f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastShown);
        SCOPED_TRACE(c.next);
        ImportModel m;
        testsupport::RecordingConsole console;
        // Sets the value last shown, which is kept across importers. The case before ended with
        // 1.0, so a starting value between 0.0 and 0.2 is far enough from it to be taken. The
        // recorded output is then cleared, so that just the run's own progress is compared.
        GFC_IO_Import::showProgress(c.lastShown);
        console.progress.clear();
        ASSERT_TRUE(std::make_shared<GFC_IO_Import>()->runImport(runFixture("import_building_mm"), true));
        m.runDeferred();
        std::vector<float> expected;
        if (c.startShown)
            expected.push_back(0.1f);
        // The whole list is compared, so further progress from the inline run would fail as well.
        EXPECT_EQ(console.progress, expected);
        GFC_IO_Import::showProgress(c.next);
        if (c.nextShown)
            expected.push_back(c.next);
        // The end is shown whatever was shown before.
        GFC_IO_Import::showProgress(1.0f);
        // 1.0 is expected in every case and also leaves a known state for the next one.
        expected.push_back(1.0f);
        EXPECT_EQ(console.progress, expected);
    }
}

// The application thread's message system of this test program (task progress and finish).
class ImportTestSystem : public MessageQueueSystem {
public:
    // Other messages are accepted and dropped, as this program has no use for them.
    void handleMessage(uint32_t, const void*, uint32_t) override {}
    static ImportTestSystem& instance()
    {
        // Made and registered once, at the first call, and deliberately not destroyed.
        // Registration is per thread, so the first call must come from the thread that later calls
        // processIncoming.
        static ImportTestSystem* system = [] {
            auto* made = new ImportTestSystem;
            registerThreadMessageSystem(made);
            return made;
        }();
        return *system;
    }
};

// Every result of the floor's five member lists and holes: kind, outline and names, in order.
std::vector<std::string> resultDigest(FloorLayer& f)
{
    // The lists are visited in a fixed order and the results in list order, so two digests are
    // equal only if the order of the results is too.
    std::vector<std::string> out;
    for (int list : {1, 2, 4, 5, 6})
        for (const auto& r : f.search->list(list)) {
            std::string line = std::to_string(list) + ":" + r->getBeamSettingName() + "|" + r->getColumnSettingName();
            // std::to_string writes six decimals, so coordinates that differ by less than that can
            // still compare equal.
            for (const auto& p : r->recognisedOutline)
                line += " " + std::to_string(p.x) + "," + std::to_string(p.z);
            line += " holes " + std::to_string(r->holes.size());
            out.push_back(line);
        }
    return out;
}

TEST(GfcImportRunModes, GroupTaskMatchesTheInlineRun)
{
    // The inline run comes first, while no pool exists. Its model lives in an inner scope, so its
    // destructor clears the property libraries before the second run starts.
    std::vector<std::vector<std::string>> inlineDigest;
    {
        ImportModel m;
        ASSERT_TRUE(std::make_shared<GFC_IO_Import>()->runImport(runFixture("import_building_mm"), true));
        m.runDeferred();
        for (size_t i = 0; i < m.building().floors.size(); ++i)
            inlineDigest.push_back(resultDigest(m.floor(i)));
    }
    ImportTestSystem& system = ImportTestSystem::instance();
    // The pool is not handed to runImport. That it exists is what makes the run use its workers,
    // so it must be created before the import starts.
    auto pool = std::make_unique<ThreadPool>(4);
    ImportModel m;
    auto importer = std::make_shared<GFC_IO_Import>();
    ASSERT_TRUE(importer->runImport(runFixture("import_building_mm"), true));
    // The workers may finish before this line is reached. Either the run is still going or its
    // result is already queued, and both are correct.
    EXPECT_TRUE(importer->running.load() || !m.services->deferred.empty());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Progress and finish reach this thread as messages, so they have to be processed here or the
    // run would not complete. The time limit turns a hang into a failed assertion.
    while (m.services->deferred.empty() && std::chrono::steady_clock::now() < end) {
        system.processIncoming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // runDeferred is not needed in this test: the finish was handled through the messages, and the
    // floors checked below already have their members.
    ASSERT_EQ(m.services->deferred.size(), 1u) << "the run did not finish";
    EXPECT_FALSE(importer->running.load());
    // The workers are gone before the floors are read, so no thread can still be changing them.
    pool.reset();
    ASSERT_EQ(m.building().floors.size(), inlineDigest.size());
    for (size_t i = 0; i < inlineDigest.size(); ++i) {
        // The floors' stages may run in any order on the workers, yet the results must match the
        // inline run down to their order within each list.
        EXPECT_EQ(resultDigest(m.floor(i)), inlineDigest[i]) << i;
        expectImportedFloor(m, i, 3.0f * float(i));
    }
}

}  // namespace

namespace {

TEST(GfcImportFinishFloors, OpeningsTheFileSuppliesAreTakenOut)
{
    struct Case {
        // The level decides whether the water stops are taken out: at 0.0 they go, at 0.0001 they
        // stay. The cable boxes go in both cases.
        double waterStopLevel;
        bool cableBoxesGone, waterStopsGone;
    } cases[] = {{0.0001, true, false}, {0.0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waterStopLevel);
        auto floor = makeObject<FloorLayer>();
        auto region = makeObject<Plate>();
        floor->addChild(region);
        auto result = floor->search->createResult(kResultSlab);
        // The region leads to its result through this pointer, and the result holds the boxes and
        // stops. The finish needs this link to get from a floor's slab to its openings.
        region->searchResult = result;
        auto box = floor->search->createResult(kResultCableBox);
        auto stop = floor->search->createResult(kResultWaterStop);
        result->addCableBox(box);
        result->addWaterStop(stop);
        auto panel = makeObject<subPlate>();
        // The panel gets one closed triangle per kind. Kind 3 must disappear with the cable boxes
        // and kind 4 with the water stops, while kind 0 stays in both cases.
        for (int32_t kind : {0, 3, 4}) {
            SingleLine line;
            line.kind = kind;
            for (const VORN::Vector3& v : {VORN::Vector3(0, 0, 0), VORN::Vector3(1, 0, 0), VORN::Vector3(1, 0, 1)})
                line.addPoint(v);
            line.closed = true;
            panel->baseOutline.addLine(line);
        }
        region->addChild(panel);

        GFC_IO_Import importer;
        // The record at index 0 belongs to the first floor of the list passed to finishFloors. One
        // cable box and one water stop in it mark these openings as supplied by the file.
        importer.floors.emplace_back();
        importer.floors[0].cableBoxes.emplace_back();
        importer.floors[0].waterStops.emplace_back().devElev = c.waterStopLevel;
        importer.finishFloors({floor});

        EXPECT_TRUE(result->cableBoxes.empty());
        // The box is taken off the slab's result and hidden as well; the pointer held here still
        // reaches it.
        EXPECT_TRUE(box->hidden);
        EXPECT_EQ(result->waterStops.empty(), c.waterStopsGone);
        EXPECT_EQ(stop->hidden, c.waterStopsGone);
        std::vector<int32_t> kinds;
        for (const SingleLine& l : panel->baseOutline.lines)
            kinds.push_back(l.kind);
        EXPECT_EQ(kinds, c.waterStopsGone ? std::vector<int32_t>{0} : std::vector<int32_t>({0, 4}));
    }
}

}  // namespace

namespace {

TEST(GfcImportPostCast, PostCastRegionsAreLaidAsOnePanel)
{
    // Only a post-cast region without a direction of its own gets the single panel. A given
    // direction keeps the group list empty, and so does a region that is not post-cast.
    struct Case {
        bool postCast;
        bool withDirection;
        size_t groups;
    } cases[] = {{true, false, 1}, {true, true, 0}, {false, false, 0}};
    for (const Case& c : cases) {
        auto result = std::make_shared<SearchResult>(nullptr, kResultSlab);
        for (const VORN::Vector3& v : {VORN::Vector3(0, 0, 0), VORN::Vector3(3, 0, 0), VORN::Vector3(3, 0, 1.2f),
                                       VORN::Vector3(0, 0, 1.2f)})
            result->recognisedOutline.push_back(v);
        result->commentSetting = std::make_shared<SearchResult::GfcCommentSetting>();
        result->commentSetting->postCast = c.postCast;
        result->prefab = false;
        if (c.withDirection) {
            // Two points make up one direction segment, here along the 3 m side.
            result->directionSegments.push_back(VORN::Vector3(0, 0, 0));
            result->directionSegments.push_back(VORN::Vector3(3, 0, 0));
        }
        auto record = std::make_shared<plateSplitData>(result);
        GFC_IO_Import::applyPostCastDefaults({record});
        // The prefab flag starts as false and follows postCast alone, so it is also set in the
        // case where the direction prevents the panel group.
        EXPECT_EQ(result->isPrefab(), c.postCast);
        ASSERT_EQ(record->panelGroups.size(), c.groups);
        if (c.groups) {
            const PanelGroup& g = record->panelGroups[0];
            EXPECT_EQ(g.count, 1);
            // The outline is 3 by 1.2 m, so the key is 1200 x 10000 + 3000 = 12003000. The sides
            // can be read back by division and remainder as long as the longer one is below 10000
            // mm.
            EXPECT_EQ(g.sizeKey, 1200 * 10000 + 3000);  // millimetres, shorter side first
            EXPECT_TRUE(g.planned);
        }
    }
}

}  // namespace

namespace {

TEST(GfcImportRunModes, SkippedElementsAreNamedAfterTheRun)
{
    // The geometry fixture's storey holds a column, a beam along a composite curve with an arc,
    // a slab with an arc edge, a wall with only a B-rep and one without a path, and grid lines.
    ImportModel m;
    // The import still succeeds when elements are skipped, in contrast to an unreadable file,
    // which returns false and changes nothing.
    ASSERT_TRUE(std::make_shared<GFC_IO_Import>()->runImport(runFixture("model_geometry"), true));
    m.runDeferred();
    bool named = false;
    for (const auto& [text, level] : m.services->printed)
        if (text.find("墙 2 个") != std::string::npos && text.find("W1") != std::string::npos) {
            named = true;
            // The notice is printed at level 3, apart from the level 2 of a failed read.
            EXPECT_EQ(level, 3);
        }
    EXPECT_TRUE(named);
    EXPECT_EQ(m.services->deferred.size(), 1u);  // the model-generation run follows
}

}  // namespace
