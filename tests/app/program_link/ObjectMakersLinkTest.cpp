// The object factory in a program linked like kvta: after the program's start-up registration,
// every kind the factory makes comes out as its own class with its creation defaults. The code
// here names no model class (classes are told apart by their record names), so nothing but the
// registration pulls their code into the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/ObjectMakers.h"
#include "model/BaseObject.h"
#include "model/ObjectFactory.h"

using namespace zel;

namespace {

struct Kind {
    uint32_t flag;
    const char* className;
    int32_t layer;
    uint32_t baseQueryMask;
    uint8_t collisionEnabled;
    int32_t colourClass;  // low four bits of the line style
};

// The defaults a loader later overwrites; what a kind holds beyond them is its class's own
// construction (a bar group starts on layer 12, a column on 4, their own defaults).
constexpr uint32_t kQuery = 0x48000000;
const Kind kKinds[] = {
    {0x1, "Shape3D", 1, kQuery, 1, 0},
    {0x2, "RebarBatch", 12, kQuery, 1, 0},
    {0x10, "FloorLayer", 1, kQuery, 1, 0},
    {0x20, "MergedDuplicateLayer", 1, kQuery, 1, 0},
    {0x80, "LiftPoint", 11, kQuery, 1, 0},
    {0x100, "Stair", 1, kQuery, 1, 0},
    {0x200, "Beam2", 3, kQuery, 1, 0},     // a beam starts on layer 3
    {0x2000, "Column2", 4, kQuery, 1, 0},  // a column starts on layer 4
    {0x4000, "Wall", 5, kQuery, 1, 0},
    {0x8000, "Wall_prefab3D", 1, kQuery, 1, 0},
    {0x10000, "Wall2D", 5, kQuery, 1, 10},
    {0x40000, "Mark_Area", 1, kQuery, 0, 0},
    {0x80000, "Plate", 2, kQuery, 1, 0},
    {0x100000, "subPlate", 2, kQuery, 1, 0},
    {0x200000, "DimBatch", 1, kQuery, 1, 0},
};

}  // namespace

TEST(ObjectMakersLinkTest, EveryKindIsMadeAsItsClassWithItsDefaults)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.className);
        std::shared_ptr<BaseObject> o = makeObjectByType(k.flag);
        ASSERT_TRUE(o) << std::hex << k.flag;
        EXPECT_EQ(o->className(), k.className);
        EXPECT_EQ(o->getTypeFlag(), k.flag);
        EXPECT_EQ(o->shared_from_this(), o);
        EXPECT_EQ(o->layerIndex, k.layer);
        EXPECT_EQ(o->queryMask, 0x40000000u);
        EXPECT_EQ(o->baseQueryMask, k.baseQueryMask);
        EXPECT_EQ(o->collisionEnabled, k.collisionEnabled);
        EXPECT_EQ(o->displayFlags, 0x14Fu);
        EXPECT_EQ(o->stateFlags, 0x3u);
        EXPECT_TRUE(o->getOwner().expired());
        if (k.colourClass) {
            EXPECT_EQ(o->lineStyle & 0xF, k.colourClass);
        }
    }
}

TEST(ObjectMakersLinkTest, KindsTheirOwnersMakeAndOtherFlagsGiveNothing)
{
    for (uint32_t flag : {0x0u, 0x4u, 0x8u, 0x400u, 0x1000u, 0x20000u, 0x400000u, 0x800000u, 0x10000000u,
                          0x200u | 0x2000u, 0x80000000u})
        EXPECT_FALSE(makeObjectByType(flag)) << std::hex << flag;
}

int main(int argc, char** argv)
{
    // As the program's start-up does, before anything loads a project.
    registerObjectMakers();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
