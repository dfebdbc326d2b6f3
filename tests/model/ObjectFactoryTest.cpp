// Objects made from their type flags.
#include "ModelTestSupport.h"
#include "floor/FloorLayer.h"
#include "model/Mark_Area.h"
#include "model/ObjectFactory.h"

using namespace zel;

class ObjectFactoryTest : public modeltest::SceneFixture {};

TEST_F(ObjectFactoryTest, RegisteredFlagsMakeTheirClassReadyForSharing)
{
    for (uint32_t flag : {FloorLayer::kTypeFlag, Mark_Area::kTypeFlag}) {
        auto o = makeObjectByType(flag);
        ASSERT_TRUE(o) << flag;
        EXPECT_EQ(o->getTypeFlag(), flag);
        EXPECT_EQ(o->shared_from_this(), o);
        EXPECT_TRUE(o->getOwner().expired());
        EXPECT_EQ(o->sceneNode(), nullptr);
    }
}

TEST_F(ObjectFactoryTest, OtherFlagsMakeNothing)
{
    // No flag, several bits, and bits that no class of the program carries. The single-bit flags
    // of the factory's kinds are checked one by one in the program-link test.
    for (uint32_t flag : {0u, 0x200u | 0x2000u, 0x2u | 0x100000u, 0xFFFFFFFFu, 0x10000000u, 0x40000000u})
        EXPECT_FALSE(makeObjectByType(flag)) << std::hex << flag;
}

TEST_F(ObjectFactoryTest, EveryMakerMakesItsOwnFlag)
{
    for (int bit = 0; bit < 32; ++bit) {
        const uint32_t flag = 1u << bit;
        if (auto o = makeObjectByType(flag)) {
            EXPECT_EQ(o->getTypeFlag(), flag) << std::hex << flag;
        }
    }
}

TEST_F(ObjectFactoryTest, AClassRegistersItsOwnFlagOnly)
{
    EXPECT_FALSE(registerObjectMaker(0x300, [] { return std::shared_ptr<BaseObject>(); }));
    // A maker registered for one factory flag (here standing in for the one the program has)
    // makes objects of that flag; the program's maker comes back afterwards.
    const ObjectMaker previous = registeredObjectMaker(0x800);
    ASSERT_TRUE(registerObjectMaker(0x800, [] { return std::static_pointer_cast<BaseObject>(modeltest::probe(0x800)); }));
    auto made = makeObjectByType(0x800);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getTypeFlag(), 0x800u);
    EXPECT_TRUE(dynamic_cast<modeltest::Probe*>(made.get()));
    registerObjectMaker(0x800, previous);
}

TEST_F(ObjectFactoryTest, AddNewChildOfTypeIgnoresUnknownFlags)
{
    auto floor = makeObject<FloorLayer>();
    EXPECT_FALSE(floor->addNewChildOfType(0x8));
    EXPECT_TRUE(floor->getChildren().empty());
    auto area = floor->addNewChildOfType(Mark_Area::kTypeFlag);
    ASSERT_TRUE(area);
    EXPECT_TRUE(floor->hasChild(area.get()));
}
