// Reverse models linked to their places in the structural model by command: the start checks,
// the floors of the reverse-model building, pair picks with their undo, the wrong pairs, the
// unlink picks, the reset of every link and the automatic matching.
#include "DrawFixture.h"
#include "commands/Command_RevModelPositionMatch.h"
#include "floor/ObjectNames.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactory.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/TabPhaseResoult.h"
#include "reverse/VirtualRevModel.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

using namespace zel;
using drawtest::DrawTest;
using drawtest::V;

namespace {

const char* const kPickPrompt =
    "请同时选择一个反向建模构件（也可通过识别结果列表选择）和一个位置参照构件，或者 [ A(自动匹配) / E(全部重置) / "
    "D(取消匹配)] ，ESC退出 ： ";
const char* const kUnlinkPrompt =
    "请选择一个要取消匹配的构件（也可通过识别结果列表选择），或者 [ A(自动匹配) / E(全部重置) / D(取消匹配)] "
    "，ESC退出 ： ";

class RevModelMatchTest : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        processor = std::make_shared<ParmTabSearchProssor>();
        floor->slabDrawingProcessor = processor;
        objects.building(1).floors.clear();
        reverseFloor = objects.building(1).addFloor(1);
    }
    void TearDown() override
    {
        processor->clearDrawings();
        DrawTest::TearDown();
    }
    DwgDraw_SingleSubPlate* addSheet(const std::string& number, float length, float width)
    {
        DwgDraw_SingleSubPlate* s = newDrawingRecord();
        s->result = makeAttachedDataRecord();
        PlateInfo& p = *s->result->plate;
        p.number = number;
        p.length = length;
        p.width = width;
        p.thickness = 0.06f;
        p.totalCount = 1;
        processor->sheets.push_back(s);
        return s;
    }
    // The sheet's reverse model on the given floor, at its generated pose.
    std::shared_ptr<VirtualRevModel> addModel(DwgDraw_SingleSubPlate& sheet, const V& at, BaseObject* on = nullptr)
    {
        auto m = std::dynamic_pointer_cast<VirtualRevModel>(makeObjectByType(VirtualRevModel::kTypeFlag));
        (on ? on : reverseFloor.get())->addChild(m);
        m->setKind(0x100000);
        const PlateInfo& p = *sheet.result->plate;
        m->setSize(V(p.length, p.thickness, p.width));
        m->drawingResult = sheet.result;
        m->setPosition(at, false, true);
        sheet.revModel = m;
        sheet.revModelPosition = at;
        return m;
    }
    // A slab region of the structural floor with one named panel of that plan rectangle.
    std::shared_ptr<subPlate> addPanel(float x0, float z0, float x1, float z1, const std::string& name)
    {
        auto region = std::dynamic_pointer_cast<Plate>(makeObjectByType(Plate::kTypeFlag));
        floor->addChild(region);
        auto panel = std::dynamic_pointer_cast<subPlate>(makeObjectByType(subPlate::kTypeFlag));
        region->addChild(panel);
        SingleLine line;
        for (const V& p : drawtest::rectangle(x0, z0, x1, z1))
            line.addPoint(p, 0);
        line.closed = true;
        MultiLine outline;
        outline.addLine(line);
        panel->setOutline(outline);
        setObjectName(*panel, name);
        return panel;
    }
    Command_RevModelPositionMatch& command()
    {
        return *dynamic_cast<Command_RevModelPositionMatch*>(manager->findCommand("RevModelMatch"));
    }
    void pick(std::vector<std::shared_ptr<BaseObject>> chosen)
    {
        host.mainSelection.clear();
        host.mainSelection.objects = std::move(chosen);
        manager->onClick();
    }

    std::shared_ptr<ParmTabSearchProssor> processor;
    std::shared_ptr<FloorLayer> reverseFloor;
};

}  // namespace

TEST_F(RevModelMatchTest, StartIsRefusedWithoutDataModelsOrPlaces)
{
    struct Case {
        const char* name;
        const char* message;
        bool sheet, model, place;
    };
    const Case cases[] = {
        {"no parsed sheets", "没有找到详图解析数据，请先解析", false, false, false},
        {"sheets without reverse models", "没有找到反向模型数据，请先创建反向模型", true, false, true},
        {"no structural member of the kind",
         "没有找到参照模型，请先导入平面位置图，按普通方法创建正向模型（可用默认参数）", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        processor->clearDrawings();
        freshFloor();
        floor->slabDrawingProcessor = processor;
        if (c.sheet) {
            DwgDraw_SingleSubPlate* s = addSheet("B1", 3.6f, 2.4f);
            if (c.model)
                addModel(*s, V(0, 0, 30));
        }
        if (c.place)
            addPanel(0, 0, 3.6f, 2.4f, "B1");
        console.lines.clear();
        type("rpa");
        EXPECT_TRUE(printedLevel(c.message, kConsoleHint));
        EXPECT_FALSE(manager->hasActiveCommand());
    }
    // A first building without floors has no data either.
    objects.currentBuilding().floors.clear();
    console.lines.clear();
    type("RevModelMatch");
    EXPECT_TRUE(printedLevel("没有找到详图解析数据，请先解析", kConsoleHint));
    EXPECT_FALSE(manager->hasActiveCommand());
}

TEST_F(RevModelMatchTest, StartMirrorsTheFloorsGathersTheModelsAndGreysTheMembers)
{
    // The structural building holds floors 0, 1 and 2; the reverse-model building none.
    objects.currentBuilding().addFloor(1);
    objects.currentBuilding().addFloor(1);
    objects.building(1).floors.clear();
    auto elsewhere = objects.building(1).addFloor(1);  // made first, then emptied again below
    DwgDraw_SingleSubPlate* s = addSheet("B1", 3.6f, 2.4f);
    auto model = addModel(*s, V(0, 0, 30), elsewhere.get());
    objects.building(1).floors.clear();
    auto panel = addPanel(0, 0, 3.6f, 2.4f, "B1");
    type("rpa");
    ASSERT_TRUE(manager->hasActiveCommand());
    EXPECT_EQ(command().step, 0);
    EXPECT_EQ(command().prompt(), kPickPrompt);
    ASSERT_EQ(objects.building(1).floors.size(), 3u);
    // The unlinked model now stands on the reverse-model building's current floor.
    EXPECT_EQ(model->getOwner().lock(), objects.building(1).floors.front());
    EXPECT_TRUE(panel->colourFlags & 0x1);
    EXPECT_EQ(panel->customColour, (Colour3{0.35f, 0.35f, 0.35f}));
    manager->cancelAll();
    EXPECT_FALSE(panel->colourFlags & 0x1);
}

TEST_F(RevModelMatchTest, PairPickLinksAndOneUndoTakesTheLinkBack)
{
    DwgDraw_SingleSubPlate* s = addSheet("B1", 3.6f, 2.4f);
    auto model = addModel(*s, V(0, 0, 30));
    auto panel = addPanel(0, 0, 3.6f, 2.4f, "B1");
    type("rpa");
    pick({panel, model});
    EXPECT_EQ(s->matchedObject, panel);
    EXPECT_TRUE(host.mainSelection.objects.empty());
    EXPECT_EQ(command().step, 0);
    EXPECT_EQ(undoCount(), 1u);
    const V placed = model->getPosition();
    EXPECT_GT((placed - V(0, 0, 30)).length(), 1.0f);
    manager->cancelAll();
    undo.undo();
    EXPECT_FALSE(s->matchedObject);
    EXPECT_EQ(model->getPosition(), V(0, 0, 30));
    undo.redo();
    EXPECT_EQ(s->matchedObject, panel);
    EXPECT_LT((model->getPosition() - placed).length(), 1e-5f);
}

TEST_F(RevModelMatchTest, WrongPicksAreExplained)
{
    DwgDraw_SingleSubPlate* a = addSheet("B1", 3.6f, 2.4f);
    DwgDraw_SingleSubPlate* b = addSheet("B2", 3.0f, 1.2f);
    auto first = addModel(*a, V(0, 0, 30));
    auto second = addModel(*b, V(5, 0, 30));
    auto panel = addPanel(0, 0, 3.6f, 2.4f, "B1");
    type("rpa");
    console.lines.clear();
    pick({first, second});
    EXPECT_TRUE(printedLevel("请只选取一个反向模型，一个普通模型", kConsoleError));
    ASSERT_EQ(host.mainSelection.objects.size(), 1u);
    EXPECT_EQ(host.mainSelection.objects.front(), first);
    EXPECT_FALSE(a->matchedObject);
    pick({first});
    EXPECT_TRUE(printedLevel("请选择要对位的普通模型", kConsoleHint));
    pick({panel});
    EXPECT_TRUE(printedLevel("请选择要对位的反向模型", kConsoleHint));
    EXPECT_EQ(undoCount(), 0u);
    EXPECT_TRUE(manager->hasActiveCommand());
}

TEST_F(RevModelMatchTest, ResetTakesEveryLinkBackInOneUndoStep)
{
    std::vector<DwgDraw_SingleSubPlate*> sheets;
    std::vector<std::shared_ptr<subPlate>> panels;
    for (int i = 0; i < 3; ++i) {
        sheets.push_back(addSheet("B" + std::to_string(i), 3.0f, 1.2f));
        addModel(*sheets.back(), V(4.0f * i, 0, 30));
        panels.push_back(addPanel(4.0f * i, 0, 4.0f * i + 3, 1.2f, "B" + std::to_string(i)));
    }
    type("rpa");
    for (int i = 0; i < 3; ++i)
        pick({sheets[i]->revModel, panels[i]});
    EXPECT_EQ(undoCount(), 3u);
    type("e");
    EXPECT_FALSE(manager->hasActiveCommand());
    for (auto* s : sheets) {
        EXPECT_FALSE(s->matchedObject);
        EXPECT_EQ(s->revModel->getPosition(), s->revModelPosition);
    }
    EXPECT_EQ(undoCount(), 4u);
    undo.undo();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sheets[i]->matchedObject, panels[i]);
    undo.redo();
    for (auto* s : sheets)
        EXPECT_FALSE(s->matchedObject);
}

TEST_F(RevModelMatchTest, UnlinkPicksAfterD)
{
    DwgDraw_SingleSubPlate* s = addSheet("B1", 3.6f, 2.4f);
    auto model = addModel(*s, V(0, 0, 30));
    auto panel = addPanel(0, 0, 3.6f, 2.4f, "B1");
    type("rpa");
    pick({model, panel});
    ASSERT_EQ(s->matchedObject, panel);
    EXPECT_FALSE(command().acceptsInput("x"));
    EXPECT_TRUE(command().acceptsInput("d"));
    type("d");
    EXPECT_EQ(command().unmatchMode, 1);
    EXPECT_EQ(command().prompt(), kUnlinkPrompt);
    pick({model});
    EXPECT_FALSE(s->matchedObject);
    EXPECT_EQ(model->getPosition(), V(0, 0, 30));
    EXPECT_EQ(undoCount(), 2u);
    EXPECT_TRUE(host.mainSelection.objects.empty());
    undo.undo();
    EXPECT_EQ(s->matchedObject, panel);
    manager->cancelAll();
    EXPECT_EQ(command().unmatchMode, 0);
    EXPECT_TRUE(model->stateFlags & 0x10000);  // linked models show their link again
}

TEST_F(RevModelMatchTest, AutomaticMatchingEndsTheCommandInOneUndoStep)
{
    DwgDraw_SingleSubPlate* a = addSheet("B1", 3.6f, 2.4f);
    DwgDraw_SingleSubPlate* b = addSheet("B2", 3.0f, 1.2f);
    addModel(*a, V(0, 0, 30));
    addModel(*b, V(5, 0, 30));
    auto p1 = addPanel(0, 0, 3.6f, 2.4f, "B1");
    auto p2 = addPanel(5, 0, 8, 1.2f, "B2");
    type("rpa");
    type("a");
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_EQ(a->matchedObject, p1);
    EXPECT_EQ(b->matchedObject, p2);
    EXPECT_TRUE(printedLevel("共匹配成功 2 个，匹配失败 0 个", kConsoleHint));
    EXPECT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_FALSE(a->matchedObject);
    EXPECT_FALSE(b->matchedObject);
}

TEST_F(RevModelMatchTest, SheetsReadWithAProjectFindTheirModelsAndUnlinkToWhereTheyStood)
{
    // A sheet as a project read leaves it: its model's id stored, the model not held, no pose.
    DwgDraw_SingleSubPlate* s = addSheet("B1", 3.6f, 2.4f);
    auto model = addModel(*s, V(2, 0, 30));
    s->uniqueId = 0x5A5A;
    model->uniqueId = 0x5A5A;
    s->revModel.reset();
    s->revModelPosition = V(0, 0, 0);
    auto panel = addPanel(0, 0, 3.6f, 2.4f, "B1");
    type("rpa");
    ASSERT_TRUE(manager->hasActiveCommand());
    ASSERT_EQ(s->revModel, model);
    EXPECT_EQ(s->revModelPosition, V(2, 0, 30));  // where it stood when read
    pick({model, panel});
    ASSERT_EQ(s->matchedObject, panel);
    undo.undo();
    EXPECT_FALSE(s->matchedObject);
    EXPECT_EQ(model->getPosition(), V(2, 0, 30));
}

TEST_F(RevModelMatchTest, AReverseSlabPanelLinksThroughItsRegion)
{
    DwgDraw_SingleSubPlate* s = addSheet("B1", 3.6f, 2.4f);
    // The sheet's model: a slab region of one panel on the reverse-model floor.
    auto region = std::dynamic_pointer_cast<Plate>(makeObjectByType(Plate::kTypeFlag));
    reverseFloor->addChild(region);
    auto modelPanel = std::dynamic_pointer_cast<subPlate>(makeObjectByType(subPlate::kTypeFlag));
    region->addChild(modelPanel);
    SingleLine line;
    for (const V& p : drawtest::rectangle(0, 30, 3.6f, 32.4f))
        line.addPoint(p, 0);
    line.closed = true;
    MultiLine outline;
    outline.addLine(line);
    modelPanel->setOutline(outline);
    s->revModel = region;
    s->revModelPosition = region->getPosition();
    auto position = addPanel(0, 0, 3.6f, 2.4f, "B1");
    type("rpa");
    ASSERT_TRUE(manager->hasActiveCommand());
    pick({modelPanel, position});
    EXPECT_EQ(s->matchedObject, position);
    EXPECT_EQ(undoCount(), 1u);
}
