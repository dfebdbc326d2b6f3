#include <memory>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/VirtualObjectView.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"

using namespace zel;
using edittest::EditTest;
using edittest::bytesOf;
using edittest::localPosition;
using edittest::make;
using VORN::Vector3;

namespace {

std::vector<std::shared_ptr<BaseObject>> liveShapes(const BaseObject& floor)
{
    std::vector<std::shared_ptr<BaseObject>> out;
    for (const auto& child : floor.getChildren())
        if (child->getTypeFlag() == Shape3D::kTypeFlag && !child->isRemoved())
            out.push_back(child);
    return out;
}

std::shared_ptr<Shape3D> lineShape(const std::shared_ptr<BaseObject>& floor)
{
    auto shape = makeShape3D();
    floor->addChild(shape);
    SingleLine line;
    line.addPoint(Vector3(0, 0, 0));
    line.addPoint(Vector3(1, 0, 0));
    shape->outline->addLine(line);
    return shape;
}

// A member that hosts items shown through views and accepts a copied view of its own item
// only where `allowed` says; its items are its saved state.
class ItemHost : public edittest::KindObject {
public:
    ItemHost() : KindObject(0x8) {}
    HookAnswer applyControlPointEdit(BaseObject* a, BaseObject* b, BaseObject* /*child*/) override
    {
        if (!b || b->getTypeFlag() != VirtualObjectView::kTypeFlag || !a)
            return {true, 0};
        items.push_back(b->MultiThreadSceneNodePack::getPosition().x);
        const bool ok = allowed(b->MultiThreadSceneNodePack::getPosition().x);
        return {true, static_cast<uint8_t>(ok ? 1 : 0)};
    }
    void save(ArchiveWriter& writer) const override
    {
        writer.writeVarint(static_cast<int64_t>(items.size()));
        for (float x : items)
            writer.writeFloat(x);
    }
    bool load(Loader& loader, int32_t /*version*/) override
    {
        int64_t count = 0;
        loader.readVarint(count);
        items.clear();
        for (int64_t i = 0; i < count; ++i) {
            int64_t bits = 0;
            loader.readVarint(bits);
            items.push_back(std::bit_cast<float>(static_cast<int32_t>(bits)));
        }
        return true;
    }
    bool (*allowed)(float) = [](float) { return true; };
    std::vector<float> items;
};

TEST_F(EditTest, ThreeTargetsAndEnterAreOneUndoStep)
{
    auto floor = make(0x10);
    auto source = lineShape(floor);
    source->setPositionPlain(Vector3(1, 0, 0));
    select({source});
    type("copy");
    EXPECT_EQ(activeKeyword(), "copy");
    click(0, 0, 0);
    for (float x : {2.0f, 4.0f, 6.0f})
        click(x, 0, 0);
    EXPECT_TRUE(printed(" 已选择目标点 ： X=6000 , Y=0 , Z=0"));
    type("");
    EXPECT_FALSE(manager->hasActiveCommand());
    auto shapes = liveShapes(*floor);
    ASSERT_EQ(shapes.size(), 4u);
    std::vector<float> xs;
    for (const auto& s : shapes)
        xs.push_back(localPosition(*s).x);
    EXPECT_EQ(xs, (std::vector<float>{1, 3, 5, 7}));
    EXPECT_EQ(bytesOf(localPosition(*source)), bytesOf(Vector3(1, 0, 0)));
    ASSERT_EQ(undoCount(), 1u);
    EXPECT_FALSE(newestOpen());
    undo.undo();
    EXPECT_EQ(liveShapes(*floor).size(), 1u);
    undo.redo();
    shapes = liveShapes(*floor);
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_EQ(localPosition(*shapes[3]).x, 7.0f);
    // The copies carry their source's line.
    EXPECT_EQ(static_cast<Shape3D&>(*shapes[2]).outline->lines.size(), 1u);
}

// Esc while a floating copy follows the cursor, with and without placed copies before it: the
// placed ones stay as one undo step, the floating one goes, and the source keeps its exact
// position and line.
TEST_F(EditTest, EscapeWhileACopyFloatsKeepsOnlyThePlacedCopies)
{
    for (int placed : {0, 2}) {
        SCOPED_TRACE(placed);
        undo.clear();
        auto floor = make(0x10);
        auto source = lineShape(floor);
        source->setPositionPlain(Vector3(0.1f, 0.2f, 0.3f));
        const std::string position = bytesOf(localPosition(*source));
        const SingleLine::Vertex end = source->outline->lines[0].vertices[1];
        select({source});
        type("copy");
        click(0, 0, 0);
        for (int i = 0; i < placed; ++i)
            click(2.0f * float(i + 1), 0, 0);
        for (float x : {0.37f, 1.91f, -2.3f})
            hover(x, 0, 0.7f * x);
        manager->cancelAll();
        EXPECT_FALSE(manager->hasActiveCommand());
        EXPECT_EQ(liveShapes(*floor).size(), size_t(1 + placed));
        EXPECT_EQ(bytesOf(localPosition(*source)), position);
        const SingleLine::Vertex now = source->outline->lines[0].vertices[1];
        EXPECT_EQ(bytesOf(Vector3(now.x, now.y, now.z)), bytesOf(Vector3(end.x, end.y, end.z)));
        EXPECT_EQ(undoCount(), placed ? 1u : 0u);
        EXPECT_FALSE(newestOpen());
        if (placed) {
            undo.undo();
            EXPECT_EQ(liveShapes(*floor).size(), 1u);
        }
    }
}

TEST_F(EditTest, EnterRightAfterTheBasePointCopiesNothing)
{
    auto floor = make(0x10);
    auto source = lineShape(floor);
    undo.push(FillValueUndo2::create([] {}, false));
    select({source});
    type("copy");
    click(0, 0, 0);
    hover(3, 0, 0);
    type("");
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_EQ(liveShapes(*floor).size(), 1u);
    EXPECT_EQ(floor->getChildren().size(), 1u);
    EXPECT_EQ(undoCount(), 1u);
    EXPECT_FALSE(newestOpen());
}

TEST_F(EditTest, KindsTheFactoryCannotMakeLeaveTheSelectionCounted)
{
    auto floor = make(0x10);
    auto source = lineShape(floor);
    auto unknown = make(0x8, floor);  // a lifting ring: the factory makes none
    select({source, unknown});
    type("copy");
    EXPECT_TRUE(printed(" 已剔除其中的 1  个无法复制的物体（钢筋组、吊点、导入的图纸、子墙体等）")) << testing::PrintToString(takeLines());
    click(0, 0, 0);
    click(1, 0, 0);
    manager->cancelAll();
    EXPECT_EQ(liveShapes(*floor).size(), 2u);
}

TEST_F(EditTest, RefusedHostLeavesNoItemsOfTheRefusedTarget)
{
    auto floor = make(0x10);
    auto first = makeObject<ItemHost>();
    auto second = makeObject<ItemHost>();
    floor->addChild(first);
    floor->addChild(second);
    second->allowed = [](float x) { return x < 5; };
    auto viewA = VirtualObjectView::create(first, 0, Vector3(1, 1, 1), Vector3(0, 0, 0), VORN::Quaternion::IDENTITY);
    auto viewB = VirtualObjectView::create(second, 0, Vector3(1, 1, 1), Vector3(0, 0, 0), VORN::Quaternion::IDENTITY);
    select({viewA, viewB});
    type("copy");
    click(0, 0, 0);
    hover(2, 0, 0);
    click(2, 0, 0);
    EXPECT_EQ(first->items, (std::vector<float>{2}));
    EXPECT_EQ(second->items, (std::vector<float>{2}));
    hover(9, 0, 0);
    click(9, 0, 0);  // the second host refuses: the first must not keep its new item
    EXPECT_TRUE(printed(" 复制的位置不合法，请尝试其他位置..... "));
    EXPECT_EQ(first->items, (std::vector<float>{2}));
    EXPECT_EQ(second->items, (std::vector<float>{2}));
    EXPECT_EQ(manager->activeCommand()->stepPosition(), 2);
    hover(3, 0, 0);
    click(3, 0, 0);  // the next target can still be chosen
    EXPECT_EQ(first->items, (std::vector<float>{2, 3}));
    type("");
    EXPECT_EQ(undoCount(), 1u);
    EXPECT_FALSE(newestOpen());
}

}  // namespace
