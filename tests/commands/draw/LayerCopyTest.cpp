// The floor copy: typed floor numbers filtered, the selection or the whole floor copied.
#include "DrawFixture.h"
#include "column/Column2.h"
#include "commands/Command_LayerCopy.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"

using namespace zel;
using drawtest::DrawTest;

namespace {

// Five floors, the third current, with two columns on it.
class LayerCopyTest : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        objects.currentBuilding().floors.clear();
        for (int i = 0; i < 5; ++i) {
            floors.push_back(objects.currentBuilding().addFloor(1));
            floors.back()->displayFlags &= ~BaseObject::kDrawable;
            floors.back()->mainReferenceDrawing = std::make_shared<StrReferenceGraph>();
        }
        floor = floors[2];
        floor->displayFlags |= BaseObject::kVisible | BaseObject::kDrawable;
        addMember(1, 0, 0, 0.5f, 0.5f);
        addMember(1, 2, 0, 2.5f, 0.5f);
        auto entity = makeShape3D();
        floor->mainReferenceDrawing->entityLayerMap["A"].push_back(entity);
    }
    static size_t columnsOn(const FloorLayer& f) { return f.childrenOfType<Column2>().size(); }
    std::vector<std::shared_ptr<FloorLayer>> floors;
};

}  // namespace

TEST_F(LayerCopyTest, RefusedNumbersAreListedAndTheSelectionCopied)
{
    host.mainSelection.objects = {floor->getChildren().back()};
    ASSERT_EQ(host.mainSelection.objects.front()->getTypeFlag(), Column2::kTypeFlag);
    type("cc");
    EXPECT_EQ(activeKeyword(), "layercopy");
    EXPECT_EQ(host.prompts.back(),
              "请输入标准层序号（ 当前楼层序号  3  ) , (  如要复制到多个标准层，可以用“逗号”分割，输入多层  )：  ");
    type("1,3,9");
    EXPECT_TRUE(printed(" 已滤除 2  个无效标准层 （ 3 ，9  ) "));
    EXPECT_TRUE(printed(" 共复制 1  个物体到目标层  "));
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_EQ(columnsOn(*floors[0]), 1u);
    for (size_t i : {1u, 3u, 4u})
        EXPECT_EQ(columnsOn(*floors[i]), 0u) << i;
    EXPECT_EQ(undoCount(), 0u);  // not undoable
}

TEST_F(LayerCopyTest, ARepeatedNumberCopiesTwice)
{
    host.mainSelection.objects = {floor->getChildren().back()};
    type("cc");
    type("2,2");
    EXPECT_EQ(columnsOn(*floors[1]), 2u);
}

TEST_F(LayerCopyTest, WholeFloorWithAndWithoutTheDrawing)
{
    struct Case {
        const char* mode;
        size_t target;
        size_t entities;
    };
    for (const Case& c : {Case{"b", 3, 0}, Case{"a", 4, 1}}) {
        SCOPED_TRACE(c.mode);
        type("cc");
        type(c.mode);
        type(std::to_string(c.target + 1));
        EXPECT_EQ(columnsOn(*floors[c.target]), 2u);
        EXPECT_EQ(floors[c.target]->mainReferenceDrawing->entityLayerMap["A"].size(), c.entities);
    }
}

TEST_F(LayerCopyTest, NoTargetLeftAsksAgainAndAWholeFloorNeedsACurrentFloor)
{
    type("cc");
    type("b");
    type("3");  // the current floor only
    EXPECT_TRUE(printed("参数错误，请重新输入......"));
    EXPECT_EQ(activeKeyword(), "layercopy");
    manager->cancelAll();
    floor->displayFlags &= ~BaseObject::kDrawable;
    type("cc");
    type("b");
    type("1");
    EXPECT_TRUE(printed("没有当前楼层，请切换至想要操作的楼层"));
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_EQ(columnsOn(*floors[0]), 0u);
}
