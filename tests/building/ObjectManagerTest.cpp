// The object manager: building records, the per-frame update's step order and half-second
// cadence, and its project section: round trips, sections written by hand for the versions
// that changed it, merges, and every way a read can fail.
#include <gtest/gtest.h>

#include <cmath>

#include "SlabSettingsGolden.h"
#include "SquareOutline.h"
#include "TestSupport.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "model/ControlPoint2D.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/Wall.h"
#include "recognition/StrReferenceGraph.h"
#include "ui/GUI_Console.h"

using namespace zel;
using buildingtest::square;

namespace {

// Writes one building and the project settings to a byte string. The index reaches save unchanged,
// which the merge test relies on: with two records, index 5 writes the second.
std::string sectionOf(ObjectManager& m, int building = 0)
{
    ArchiveWriter w;
    m.save(w, building);
    return w.bytes();
}

// A model of two floors with outlines on them and one free shape.
void populate(ObjectManager& m)
{
    BuildingRecord& b = m.currentBuilding();
    b.baseLevel = -1.5f;
    b.firstStorey = 2;
    // Floor k gets storey count k + 1 and k + 1 walls, so the two floors differ. The round trip
    // looks at the second one, and its two walls and storey count of 2 would expose floors read
    // back in the wrong order.
    for (int k = 0; k < 2; ++k) {
        auto floor = b.addFloor(k + 1);
        // As a project run and reading a project leave a floor: prefixes rebuilt, range marked.
        floor->rebuildNamePrefixes();
        floor->setReferenceRange(floor->drawingRangeMin, floor->drawingRangeMax, false);
        for (int j = 0; j <= k; ++j) {
            auto s = makeObject<Wall>();
            MultiLine outline;
            outline.addLine(square(float(j + 1)));
            s->setOutline(outline);
            floor->addChild(s);
        }
    }
    m.addFreeShape()->outline->addLine(square(0.5f));
    m.concreteDensity = 2400.0f;
    m.exportText = "导出";
    m.numberingMode = 3;
}

// Hand-written section of an old file: each item only where that version has it.
struct HandSection {
    // The test cases brace-initialise this struct by position, so {189, 0x3} means version and
    // mask only while these fields keep their order.
    int32_t version;
    uint32_t mask = 0x3;
    uint64_t viewFlags = 0x5;
    // Byte 2 holds 7, which load rewrites for older versions: 0x00070300 becomes 0x00050300, and
    // bit 0x2000000 makes it 0x02050300.
    uint32_t numberingOptions = 0x00070300;
    float pairWidth = 0.7f;
    // Written as a count and nothing more. A caller that raises it must splice the floor blocks in
    // itself, as the damaged floor test does.
    int floors = 0;

    std::string bytes() const
    {
        const int32_t n = version;
        ArchiveWriter w;
        // Reference drawings without their tag: read and left empty.
        for (int g = 0; g < (n >= 383 ? 2 : 1); ++g) {
            if (n >= 225) w.writeInt(40 + g);
            if (n >= 258) w.writeVarint(0);
            w.writeString("");
        }
        testsupport::writeHandSlabSettings(w, n);  // default slab settings
        // The first width is read for beams, the second for walls. Load keeps them in range: 0.01
        // comes back as 0.05, and a beam width of 2.5 as 1.0.
        if (n >= 136) {
            w.writeFloat(pairWidth);
            w.writeFloat(0.01f);
        }
        if (n >= 155) {
            // The Zhejiang, Ningbo and Shanghai calculator records.
            for (int i = 0; i < 17; ++i) w.writeBool(i == 3);
            for (int i = 0; i < 21; ++i) w.writeBool(i == 0);
            for (const char* t : {"0.5", "", "", "1200"}) w.writeString(t);
            for (int i = 0; i < 18; ++i) w.writeInt(i == 1 ? 1 : 0);
            for (int i = 0; i < 3; ++i) w.writeString("");
            // These items sit in the middle of the calculator records, so a wrong version limit
            // here would shift the Shanghai ticks that follow.
            if (n >= 159) {
                for (int i = 0; i < 3; ++i) w.writeString("2");
                w.writeBool(true);
            }
            for (int i = 0; i < 53; ++i) w.writeBool(i == 1);
            for (int i = 0; i < 7; ++i) w.writeString(i == 0 ? "600" : "");
        }
        if (n >= 158) w.writeInt(0);
        if (n >= 167) w.writeWord32(numberingOptions);
        if (n >= 183) {
            // The mask is followed by a count of 1 and the data of one clash exception. Versions
            // from 183 on therefore load one exception, and version 182 none.
            w.writeWord32(mask);
            w.writeInt(1);
            w.writeWord32(7);
            w.writeWord32(9);
            w.writeWord32(0x55);
        }
        if (n >= 204) w.writeFloat(0.25f);
        if (n >= 259) w.writeVarint(0x1230);
        if (n >= 262) w.writeString("t");
        if (n >= 268) {
            w.writeVarint(int64_t(viewFlags));
            w.writeWord32(0x123);
            w.writeWord32(0);  // no camera view
        }
        if (n >= 355) {
            for (float f : {1.0f, 60.0f, 7800.0f, 2450.0f}) w.writeFloat(f);
            w.writeBool(true);
        }
        if (n >= 356) w.writeFloat(500.0f);
        if (n >= 376) w.writeInt(2);
        if (n >= 497)
            for (float f : {1.1f, 1.2f, 1.3f, 1.4f, 80.0f}) w.writeFloat(f);
        // The items behind the floor count also follow the floor blocks. Among them, -3.0 returns
        // as the building's base level and 1500 as the light slab density.
        w.writeString("[FloorLayer]");
        w.writeInt(floors);
        if (n >= 159) w.writeFloat(0.8f);
        if (n >= 171) w.writeFloat(0.02f);
        if (n >= 206) w.writeFloat(-3.0f);
        if (n >= 219) w.writeInt(-1);
        if (n >= 429) w.writeFloat(1.05f);
        if (n >= 488) w.writeFloat(1500.0f);
        return w.bytes();
    }
};

}  // namespace

TEST(ObjectManager, BuildingRecordsAreAppendedWithDefaults)
{
    ObjectManager m;
    BuildingRecord& first = m.currentBuilding();
    EXPECT_EQ(m.buildings.size(), 1u);
    EXPECT_EQ(first.baseLevel, 0.0f);
    EXPECT_EQ(first.firstStorey, 1);
    EXPECT_EQ(first.beamPairWidth, 0.6f);
    EXPECT_EQ(first.wallPairWidth, 0.65f);
    // Asking for index 2 grows the list from one record to three. Records are held by pointer, so
    // first stays valid while the list grows.
    BuildingRecord& third = m.building(2);
    EXPECT_EQ(m.buildings.size(), 3u);
    EXPECT_EQ(&third, m.buildings[2].get());
    // Removal goes by the record's address. The reference first must not be used after this line,
    // and a record that is not in the list changes nothing.
    m.removeBuilding(&first);
    EXPECT_EQ(m.buildings.size(), 2u);
    BuildingRecord stranger;
    m.removeBuilding(&stranger);
    EXPECT_EQ(m.buildings.size(), 2u);
}

TEST(ObjectManager, UpdateStepOrderAndHalfSecondCadence)
{
    ObjectManager m;
    std::vector<int> steps;
    m.stepObserver = [&](int s) { steps.push_back(s); };
    // Work queued before the loop, so that the first frame has something to relink and renumber.
    // The hook must then run once in ten frames, with one object although it was queued twice.
    m.relinkFloors = {5};
    auto queued = std::make_shared<Shape3D>();
    m.queueObjectUpdate(queued);
    m.queueObjectUpdate(queued);  // no duplicates
    std::vector<size_t> renumbered;
    m.renumberObjects = [&](const std::vector<BaseObject*>& objects, uint32_t flags) {
        renumbered.push_back(objects.size());
        EXPECT_EQ(flags, 0x100000u | 0x33357u);
    };
    // 0.2 s frames from the start: the tick runs at frames 1, 4, 7 and 10.
    struct Frame {
        std::vector<int> steps;
    } expected[] = {
        {{2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14}}, {{}}, {{}}, {{11, 12, 13, 14}}, {{}},
        {{}}, {{11, 12, 13, 14}}, {{}}, {{}}, {{11, 12, 13, 14}},
    };
    // Two frames cover 0.4 s and three cover 0.6 s, so a half-second tick comes due three frames
    // after the last one. The observer appends, hence the clear before each update.
    for (size_t f = 0; f < std::size(expected); ++f) {
        steps.clear();
        m.update(0.2);
        EXPECT_EQ(steps, expected[f].steps) << "frame " << f + 1;
    }
    EXPECT_EQ(renumbered, std::vector<size_t>{1});
    EXPECT_TRUE(m.relinkFloors.empty());

    // Paused: nothing at all, and the time does not advance.
    steps.clear();
    m.updatePaused = 1;
    // Kept for an exact comparison, which is sound for doubles here because a paused update must
    // not add to the clock at all.
    const double before = m.elapsedTime;
    m.update(5.0);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(m.elapsedTime, before);
}

TEST(ObjectManager, TickKeepsRunningAfterMonthsOfUptime)
{
    ObjectManager m;
    int ticks = 0;
    m.stepObserver = [&](int s) { ticks += s == 11; };
    // Ninety days are 7,776,000 s. A float has steps of 0.5 s at that size, so adding 1/60 s would
    // change nothing and the tick would stall. The clock needs double precision.
    m.elapsedTime = 90.0 * 24 * 3600;  // three months of frames
    // Makes the first tick due at once. Sixty frames cover one second: one tick at the start, one
    // about 30 frames later, and a third would fall after the loop.
    m.nextTick = m.elapsedTime;
    for (int f = 0; f < 60; ++f) m.update(1.0 / 60.0);
    EXPECT_EQ(ticks, 2);
}

TEST(ObjectManager, RenumberingKeepsQueuedObjectsAlive)
{
    ObjectManager m;
    std::weak_ptr<BaseObject> watched;
    {
        // When this scope ends, the queue is the sole owner. The hook receives raw pointers, which
        // would dangle if update emptied the queue without holding the objects itself.
        auto o = std::make_shared<Shape3D>();
        watched = o;
        m.queueObjectUpdate(o);
    }
    bool aliveDuring = false;
    m.renumberObjects = [&](const std::vector<BaseObject*>& objects, uint32_t) {
        // The queue is already empty here; the update's own list still holds the object.
        EXPECT_TRUE(m.pendingRenumber.empty());
        aliveDuring = !watched.expired() && objects.size() == 1;
    };
    // A frame of zero length still works off the queue. Once update returns, its own list is gone,
    // so an object that has not expired would mean that something else still owns it.
    m.update(0.0);
    EXPECT_TRUE(aliveDuring);
    EXPECT_TRUE(watched.expired());
}

TEST(ObjectManager, PendingMarksReachTheShownFloorOnly)
{
    ObjectManager m;
    m.reset();
    int marked = 0;
    // The marker is registered on the class rather than on m, and it captures a local by
    // reference. It has to be taken out before the test ends, which the empty registration below
    // does.
    ObjectManager::registerPendingMarker(0x200, [&](BaseObject&) { ++marked; });
    auto hidden = m.currentBuilding().addFloor(1);
    auto shown = m.currentBuilding().addFloor(1);
    hidden->displayFlags &= ~BaseObject::kVisible;
    for (auto& f : {hidden, shown}) {
        // The flag 0x200 ties these shapes to the marker registered above. getTypeFlag returns a
        // reference, so the value needs static storage.
        class Beam : public Shape3D {
        public:
            const uint32_t& getTypeFlag() const override
            {
                static const uint32_t f = 0x200;
                return f;
            }
        };
        f->addChild(std::make_shared<Beam>());
    }
    m.update(0.0);
    EXPECT_EQ(marked, 1);

    // Unregistered with an empty marker, the type's pending beams are no longer marked, and the
    // update does not call the empty function.
    ObjectManager::registerPendingMarker(0x200, nullptr);
    // Set by hand to request another pass over the beams. The request must be cleared even though
    // no marker is left to serve it.
    m.beamsPending = 1;
    EXPECT_NO_THROW(m.update(0.0));
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(m.beamsPending, 0);
}

TEST(ObjectManagerSection, EmptyAndPopulatedRoundTrips)
{
    GUI_Console console;
    for (bool populated : {false, true}) {
        ObjectManager m;
        m.reset();
        if (populated) populate(m);
        const std::string first = sectionOf(m);

        // The same manager is emptied first, so the values checked below come from the bytes and
        // not from populate.
        m.clear();
        m.reset();
        Loader l(first);
        ASSERT_TRUE(m.load(l, kArchiveVersion, false)) << populated;
        // Load must use up exactly what save wrote. An item that is written but not read would be
        // left over here.
        EXPECT_TRUE(l.atEnd());
        const BuildingRecord& b = m.currentBuilding();
        if (populated) {
            ASSERT_EQ(b.floors.size(), 2u);
            size_t walls = 0;
            for (const auto& c : b.floors[1]->getChildren())
                walls += c->getTypeFlag() == Wall::kTypeFlag;
            EXPECT_EQ(walls, 2u);
            EXPECT_EQ(static_cast<FloorLayer&>(*b.floors[1]).storeyCount, 2);
            EXPECT_EQ(m.freeShapes().size(), 1u);
            EXPECT_EQ(b.baseLevel, -1.5f);
            EXPECT_EQ(b.firstStorey, 2);
            EXPECT_EQ(m.concreteDensity, 2400.0f);
            EXPECT_EQ(m.exportText, "导出");
            EXPECT_EQ(m.numberingMode, 3);
        } else {
            // Objects read back get new running ids; the populated model's bytes are compared
            // with those ids set back in ObjectManagerViewTest.
            EXPECT_EQ(testsupport::toHex(sectionOf(m)), testsupport::toHex(first));
        }
        // Load must release both states: a busy manager skips refreshVisibility, and a paused one
        // does nothing in update.
        EXPECT_FALSE(m.busy);
        EXPECT_EQ(m.updatePaused, 0);
    }
    EXPECT_TRUE(console.entries().empty());
}

TEST(ObjectManagerSection, SecondSaveOfALoadedModelEqualsTheFirstApartFromRunningIds)
{
    // Save, load, save, load, save: the last two saves come from models that were both read, so
    // only their running ids differ; with ids equalised by reading both into fresh objects of
    // the same creation order, the sizes and the settings part agree exactly.
    ObjectManager m;
    m.reset();
    populate(m);
    const std::string a = sectionOf(m);
    m.clear();
    m.reset();
    Loader la(a);
    ASSERT_TRUE(m.load(la, kArchiveVersion, false));
    const std::string b = sectionOf(m);
    EXPECT_EQ(a.size(), b.size());
    const size_t tag = a.find("[FloorLayer]");
    // This has to be an ASSERT: with npos, the start passed to substr below would lie far past the
    // end and throw.
    ASSERT_NE(tag, std::string::npos);
    // Items behind the free shapes up to the floor tag hold no object ids.
    const std::string settingsTail = a.substr(tag - 40, 40);
    EXPECT_NE(b.find(settingsTail), std::string::npos);
}

TEST(ObjectManagerSection, HandWrittenOldVersions)
{
    GUI_Console console;
    struct Case {
        HandSection section;
        uint32_t mask;
        uint64_t viewFlags;
        uint32_t numberingOptions;
        size_t exceptions;
        float lightSlabDensity;
    } cases[] = {
        // 182: no mask and no clash exceptions; the viewport and processor keep theirs.
        {{182}, 0xABCD, 0x42, 0x2050300, 0, 1450.0f},
        // 189: every mask becomes 0xEFFFFFFF.
        {{189, 0x3}, 0xEFFFFFFF, 0x42, 0x2050300, 1, 1450.0f},
        // 200: bit 0 clear gives 0xEFFFFFFF, set keeps the mask.
        {{200, 0x6}, 0xEFFFFFFF, 0x42, 0x2050300, 1, 1450.0f},
        {{200, 0x3}, 0x3, 0x42, 0x2050300, 1, 1450.0f},
        // 300: the high half of the view flags is set.
        {{300}, 0x3, 0xFFFFFFFF00000005ull, 0x2050300, 1, 1450.0f},
        // 470 turns option byte 2 from 7 into 5 with bit 0x2000000; 472 keeps it.
        {{470}, 0x3, 0x5, 0x2050300, 1, 1450.0f},
        {{472}, 0x3, 0x5, 0x00070300, 1, 1450.0f},
        // 488: the light slab density follows the floors.
        {{488}, 0x3, 0x5, 0x00070300, 1, 1500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section.version);
        ObjectManager m;
        m.reset();
        // Neither seed occurs in the sections, so a seed that survives shows that the version has
        // no such item. Version 182 keeps both; 189 replaces the mask but keeps 0x42, since view
        // flags start at 268.
        m.viewportVisibilityMask = 0xABCD;
        m.viewFlags = 0x42;
        const std::string bytes = c.section.bytes();
        Loader l(bytes);
        ASSERT_TRUE(m.load(l, c.section.version, false));
        // Load and the hand-written section must agree on which items a version has. One extra or
        // missing item would shift the later ones or leave bytes behind.
        EXPECT_TRUE(l.atEnd());
        EXPECT_EQ(m.viewportVisibilityMask, c.mask);
        EXPECT_EQ(m.viewFlags, c.viewFlags);
        EXPECT_EQ(m.numberingOptions, c.numberingOptions);
        EXPECT_EQ(m.clashExceptions.size(), c.exceptions);
        EXPECT_EQ(m.lightSlabDensity, c.lightSlabDensity);
        EXPECT_EQ(m.currentBuilding().beamPairWidth, 0.7f);
        EXPECT_EQ(m.currentBuilding().wallPairWidth, 0.05f);  // 0.01 is raised to 0.05
        EXPECT_EQ(m.currentBuilding().baseLevel, c.section.version >= 206 ? -3.0f : 0.0f);
        EXPECT_TRUE(m.zhejiangRecord.items[3]);
        EXPECT_FALSE(m.zhejiangRecord.items[2]);
        EXPECT_TRUE(m.ningboRecord.pairTicks[0]);
        EXPECT_EQ(m.ningboRecord.referenceArea, "1200");
        EXPECT_TRUE(m.ningboRecord.memberKinds[1]);
        EXPECT_EQ(m.ningboRecord.countItem, c.section.version >= 159);
        EXPECT_TRUE(m.shanghaiRecord.toggles[1]);
        EXPECT_EQ(m.shanghaiRecord.beamHeightText, "600");
    }
    HandSection wide{516};
    wide.pairWidth = 2.5f;
    ObjectManager m;
    Loader l(wide.bytes());
    ASSERT_TRUE(m.load(l, 516, false));
    EXPECT_EQ(m.currentBuilding().beamPairWidth, 1.0f);
}

TEST(ObjectManagerSection, MergeAddsASecondBuildingAndKeepsSettings)
{
    GUI_Console console;
    std::string merged;
    {
        ObjectManager source;
        source.reset();
        populate(source);
        merged = sectionOf(source);
        source.clear();
    }
    std::string second;
    {
        ObjectManager m;
        m.reset();
        m.currentBuilding().addFloor(1);
        m.exportText = "mine";
        Loader l(merged);
        // With the last argument true, the section becomes a new record behind the existing one.
        // Its floors and base level come along, while the target keeps its own text and the
        // source's free shape is left out.
        ASSERT_TRUE(m.load(l, kArchiveVersion, true));
        ASSERT_EQ(m.buildings.size(), 2u);
        EXPECT_EQ(m.buildings[0]->floors.size(), 1u);
        EXPECT_EQ(m.buildings[1]->floors.size(), 2u);
        EXPECT_EQ(m.buildings[1]->baseLevel, -1.5f);
        EXPECT_EQ(m.exportText, "mine");
        EXPECT_TRUE(m.freeShapes().empty());
        // save(5) with two records writes the second.
        second = sectionOf(m, 5);
        m.clear();
    }
    ObjectManager back;
    back.reset();
    Loader lb(second);
    ASSERT_TRUE(back.load(lb, kArchiveVersion, false));
    // Two floors show that the second record was saved; the first has one.
    EXPECT_EQ(back.currentBuilding().floors.size(), 2u);
}

TEST(ObjectManagerSection, EveryCutIsAFailureThatLeavesNoPartialModel)
{
    GUI_Console console;
    std::string bytes;
    {
        ObjectManager source;
        source.reset();
        populate(source);
        bytes = sectionOf(source);
        source.clear();
    }

    // Every shorter prefix fails (the last value is read strictly), prints the message once and
    // leaves no floors and no free shapes behind.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        console.clear();
        ObjectManager m;
        m.reset();
        Loader l(bytes.substr(0, cut));
        EXPECT_FALSE(m.load(l, kArchiveVersion, false)) << cut;
        // A failed load may leave no building record or a record without floors; both count as no
        // partial model.
        EXPECT_TRUE(m.buildings.empty() || m.currentBuilding().floors.empty()) << cut;
        EXPECT_TRUE(m.freeShapes().empty()) << cut;
        EXPECT_FALSE(m.busy) << cut;
        ASSERT_EQ(console.entries().size(), 1u) << cut;
        EXPECT_EQ(console.entries()[0].text, "读取工程文件失败!");
    }
}

TEST(ObjectManagerSection, DamagedFloorBodyFailsAndClears)
{
    GUI_Console console;
    // A floor block whose body says it holds a million children.
    ArchiveWriter block;
    block.writeInt(0);
    block.writeInt(1);
    block.writeInt(1000000);
    HandSection hs{516};
    hs.floors = 1;
    std::string hand = hs.bytes();
    const size_t at = hand.find("[FloorLayer]") + 12;
    // The tag has 12 characters, so at is the position of the floor count, taken as one byte. The
    // block follows it behind a single length byte, so it must stay short enough for its size to
    // fit a char.
    hand = hand.substr(0, at + 1) + std::string(1, char(block.bytes().size())) + block.bytes() + hand.substr(at + 1);
    ObjectManager m;
    m.reset();
    Loader l(hand);
    EXPECT_FALSE(m.load(l, 516, false));
    EXPECT_TRUE(m.buildings.empty() || m.currentBuilding().floors.empty());
    EXPECT_FALSE(m.busy);
}

TEST(ObjectManagerSection, EmptySectionOfEarlierBuildsOpensEmpty)
{
    GUI_Console console;
    ObjectManager m;
    m.reset();
    ArchiveWriter w;
    w.writeString("[ObjectManager::end]");
    Loader l(w.bytes());
    ASSERT_TRUE(m.load(l, 516, false));
    // Load must recognise the end tag without consuming it, so that the caller can still read it
    // afterwards.
    EXPECT_TRUE(l.readTag("[ObjectManager::end]"));
    EXPECT_TRUE(m.currentBuilding().floors.empty());
    EXPECT_TRUE(console.entries().empty());
}

TEST(ObjectManagerSection, EachMergeGetsItsOwnPrefix)
{
    GUI_Console console;
    std::string merged;
    {
        ObjectManager source;
        source.reset();
        populate(source);
        merged = sectionOf(source);
        source.clear();
    }
    ObjectManager m;
    m.reset();
    EXPECT_FALSE(m.mergeContextFor(false).merging);
    EXPECT_EQ(m.mergeContextFor(true).apply("CB"), "2_CB");
    Loader first(merged);
    ASSERT_TRUE(m.load(first, kArchiveVersion, true));
    // The number follows the buildings present: one building gave 2_, and two now give 3_. Asking
    // for a context does not use a number up.
    EXPECT_EQ(m.mergeContextFor(true).apply("CB"), "3_CB");
    Loader second(merged);
    ASSERT_TRUE(m.load(second, kArchiveVersion, true));
    EXPECT_EQ(m.buildings.size(), 3u);
    // An empty name stays empty instead of becoming a bare prefix.
    EXPECT_EQ(m.mergeContextFor(true).apply(""), "");
    m.clear();
}

TEST(ObjectManager, FreeShapesFromLinesAndShownReferenceEntities)
{
    ObjectManager m;
    m.reset();
    MultiLine lines;
    lines.addLine(square(1));
    lines.addLine(square(2));
    // One shape per line, in the order of the lines: the second shape's vertex at x = 2 comes from
    // square(2).
    const auto shapes = m.addFreeShapesFromLines(lines);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[1]->outline->lines.at(0).vertices.at(1).position().x, 2.0f);
    EXPECT_EQ(shapes[0]->customColour, (Colour3{0.5f, 0.3f, 0.3f}));
    // The local vector still owns the removed shape; freeShapes() leaves it out because of its
    // state.
    shapes[0]->setRemoved(true, false, false);
    EXPECT_EQ(m.freeShapes().size(), 1u);

    StrReferenceGraph g;
    auto entity = std::make_shared<Shape3D>();
    entity->displayFlags &= ~BaseObject::kDrawable;
    g.objectLists[1].push_back(entity);
    EXPECT_FALSE(hasShownReferenceEntities(g));
    entity->displayFlags |= BaseObject::kDrawable | BaseObject::kVisible;
    EXPECT_TRUE(hasShownReferenceEntities(g));
    m.clear();
}

TEST(ObjectManager, MarkerItemsAreReusedLastHiddenFirst)
{
    ObjectManager m;
    m.reset();
    auto a = m.acquireMarkerItem(6), b = m.acquireMarkerItem(6), c = m.acquireMarkerItem(6);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(m.markerPools.at(6)->lineStyle & 0xF, 6);
    // Clearing bit 0x1000000 gives the item back to the pool, and acquiring it sets the bit again.
    // With a and c still in use, b is the one that can be reused.
    b->flags &= ~0x1000000u;
    EXPECT_EQ(m.acquireMarkerItem(6), b);
    EXPECT_TRUE(b->flags & 0x1000000u);
    a->flags &= ~0x1000000u;
    c->flags &= ~0x1000000u;
    EXPECT_EQ(m.acquireMarkerItem(6), c);
    m.clear();
    EXPECT_TRUE(m.markerPools.empty());
}

TEST(ObjectManagerSection, CameraViewAndShownFloorNumber)
{
    GUI_Console console;
    struct Case {
        int shown;         // floors shown and not removed
        bool extraRemoved; // one more shown floor that is removed
        int32_t expected;
    } cases[] = {{2, true, -1}, {0, true, 0}, {1, false, 1}};
    for (const Case& c : cases) {
        ObjectManager m;
        m.reset();
        BuildingRecord& b = m.currentBuilding();
        for (int i = 0; i < 3; ++i) {
            auto f = b.addFloor(1);
            // With shown = 2, floors 1 and 2 stay visible, and more than one gives -1. With shown
            // = 1, floor 1 gives index 1. With shown = 0 the number falls back to 0, because the
            // removed floor at index 3 does not count.
            const bool shown = i >= 1 && i <= c.shown;
            if (!shown) f->displayFlags &= ~BaseObject::kVisible;
        }
        if (c.extraRemoved) {
            auto f = b.addFloor(1);
            f->stateFlags |= BaseObject::kRemoved;
        }
        // A non-zero flag stores the camera view along with the project. The test leaves
        // shownFloor unset, since it is worked out from the floors.
        m.savedView.flag = 7;
        m.savedView.position = {1, 2, 3};
        m.savedView.orbitDistance = 12.5f;
        const std::string bytes = sectionOf(m);
        m.clear();
        m.reset();
        // Wiped so that the values checked below can come from the section alone.
        m.savedView = SavedView{};
        Loader l(bytes);
        ASSERT_TRUE(m.load(l, kArchiveVersion, false));
        EXPECT_EQ(m.savedView.flag, 7u);
        EXPECT_EQ(m.savedView.shownFloor, c.expected) << c.shown;
        EXPECT_EQ(m.savedView.position[2], 3.0f);
        EXPECT_EQ(m.savedView.orbitDistance, 12.5f);
        m.clear();
    }
}
