// Notifications and requests that climb the owner chain, properties and attached records.
#include "ModelTestSupport.h"
#include "reverse/TabPhaseResoult.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

using namespace zel;
using modeltest::Probe;
using modeltest::probe;

// Exercises the requests that climb from an object to its owners, and then the data an object
// carries. Chains are built with addChild, and each Probe logs the hook calls it receives and
// reports through its handles flag whether the climb ends there. The later tests need no chain:
// they check property replacement and a save and load of an attached record.
class NotificationsTest : public modeltest::SceneFixture {};

// The climb starts at the owner, not at the object itself, so a lone object's own hook stays
// silent and a query falls back to 1.
TEST_F(NotificationsTest, WithoutOwnerNoHookIsCalled)
{
    auto o = probe();
    o->notifyPositionChanged(o.get(), VORN::Vector3::ZERO);
    EXPECT_TRUE(o->log->empty());
    EXPECT_EQ(o->queryControlPointUpwards(o.get()), 1);
}

TEST_F(NotificationsTest, WalkStopsAtTheFirstOwnerThatHandles)
{
    auto top = probe(), first = probe(), second = probe(), leaf = probe();
    top->addChild(second);
    second->addChild(first);
    first->addChild(leaf);
    // One log shared by the three owners records the order of calls across objects, which separate
    // logs could not show.
    auto log = std::make_shared<std::vector<modeltest::HookCall>>();
    top->log = second->log = first->log = log;
    second->handles = true;
    leaf->notifyTransformChanged(leaf.get(), VORN::Quaternion::IDENTITY);
    // First declines and second handles, so there are two entries; a third would mean that top was
    // asked as well.
    ASSERT_EQ(log->size(), 2u);
    EXPECT_EQ((*log)[0].at, first.get());
    EXPECT_EQ((*log)[0].child, leaf.get());
    EXPECT_EQ((*log)[1].at, second.get());
    // The child argument moves up with the climb and names the link just below the owner being
    // asked, while origin stays the leaf.
    EXPECT_EQ((*log)[1].child, first.get());
    EXPECT_EQ((*log)[1].origin, leaf.get());
}

TEST_F(NotificationsTest, RequestsAnswerWithTheHandlersResultOrOne)
{
    auto top = probe(), mid = probe(), leaf = probe();
    top->addChild(mid);
    mid->addChild(leaf);
    // Top was asked but did not handle the query, so the result is the fallback 1.
    EXPECT_EQ(leaf->queryControlPointUpwards(leaf.get()), 1);
    EXPECT_EQ(top->log->size(), 1u);
    top->handles = true;
    // An answer of 0 differs from the fallback, so the next check proves that the handler's own
    // answer comes back.
    top->answer = 0;
    EXPECT_EQ(leaf->queryControlPointUpwards(leaf.get()), 0);
    // The edit request is not covered by top's query answer, so it still ends in 1.
    EXPECT_EQ(leaf->applyControlPointEditUpwards(leaf.get(), nullptr), 1);
}

TEST_F(NotificationsTest, PropertiesReplaceTheirValue)
{
    auto o = probe();
    o->setProperty("k", 1);
    o->setProperty("k", std::string("two"));
    ASSERT_EQ(o->properties.size(), 1u);
    // The cast throws unless the stored type matches exactly, so this also shows that the type
    // changed from int to string.
    EXPECT_EQ(std::any_cast<std::string>(o->properties["k"]), "two");
}

TEST_F(NotificationsTest, AttachedRecordsStartWithTheirDefaultsAndRoundTrip)
{
    auto record = makeAttachedDataRecord();
    ASSERT_TRUE(record->plate);
    EXPECT_EQ(record->componentType, 0);
    EXPECT_EQ(record->plate->concreteGrade, 9);
    EXPECT_TRUE(record->plate->numbers.empty());
    EXPECT_EQ(record->plate->floorCount, 1);
    // These values differ from the defaults checked above, so a freshly made record could not pass
    // for a loaded one.
    record->componentType = 4;
    record->plate->number = "叠合板";
    record->plate->totalVolume = 2.5f;
    record->rebars.push_back(std::make_shared<rebarInfo>());
    record->rebars.back()->mark = "a";
    record->embeds3.push_back(std::make_shared<embedInfo>());
    record->embeds3.back()->name = "y";
    auto o = probe();
    o->drawingResult = record;
    ArchiveWriter w;
    o->save(w);
    auto copy = probe();
    Loader l(w.bytes());
    copy->load(l, kArchiveVersion);
    // Reading must use up exactly the bytes that save wrote; leftovers would mean the two disagree
    // on the layout.
    EXPECT_TRUE(l.atEnd());
    ASSERT_TRUE(copy->drawingResult);
    EXPECT_EQ(copy->drawingResult->componentType, 4);
    EXPECT_EQ(copy->drawingResult->plate->number, "叠合板");
    EXPECT_EQ(copy->drawingResult->plate->totalVolume, 2.5f);
    ASSERT_EQ(copy->drawingResult->rebars.size(), 1u);
    EXPECT_EQ(copy->drawingResult->rebars[0]->mark, "a");
    ASSERT_EQ(copy->drawingResult->embeds3.size(), 1u);
    EXPECT_EQ(copy->drawingResult->embeds3[0]->name, "y");
}
