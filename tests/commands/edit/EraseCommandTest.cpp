#include <memory>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/UndoRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/subPlate.h"

using namespace zel;
using edittest::EditTest;
using edittest::make;
using VORN::Vector3;

namespace {

SingleLine segment(float z)
{
    SingleLine line;
    line.addPoint(Vector3(0, 0, z));
    line.addPoint(Vector3(1, 0, z));
    return line;
}

// A host that tells the outline control points of the test apart.
class PointHost : public cmdtest::RecordingHost {
public:
    bool isOutlineControlPoint(const BaseObject* object) const override
    {
        for (const auto& p : points)
            if (p.get() == object)
                return true;
        return false;
    }
    std::vector<std::shared_ptr<BaseObject>> points;
};

TEST_F(EditTest, EraseRegionWithItsPanelAndOneUndoRestoresBoth)
{
    auto floor = make(0x10);
    auto plate = make(0x80000, floor);
    auto panel = make(0x100000, plate);
    select({plate, panel});
    type("erase");
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_TRUE(printed(" 已删除  2  个物体"));
    EXPECT_TRUE(plate->isRemoved());
    EXPECT_TRUE(panel->stateFlags & BaseObject::kRemoved);
    ASSERT_EQ(undoCount(), 1u);
    undo.undo();
    EXPECT_FALSE(plate->isRemoved());
    EXPECT_FALSE(panel->isRemoved());
    undo.redo();
    EXPECT_TRUE(plate->isRemoved());
}

struct BarEraseCase {
    const char* what;
    std::vector<int> picked;
    size_t linesLeft;
    bool removed;
    int startType;
};

TEST_F(EditTest, ErasingLinesOfABarAndUndoingThem)
{
    const BarEraseCase cases[] = {
        {"two middle lines", {1, 2}, 2, false, 4},
        {"the first line turns its end plain", {0}, 3, false, 1},
        {"all four lines", {0, 1, 2, 3}, 4, true, 4},
    };
    for (const BarEraseCase& k : cases) {
        SCOPED_TRACE(k.what);
        auto floor = make(0x10);
        auto holder = make(0x200, floor);
        auto batch = makeObject<RebarBatch>();
        holder->addChild(batch);
        auto bar = batch->addRebar(RebarKind::Plain);
        for (float z : {0.0f, 1.0f, 2.0f, 3.0f})
            bar->getShape().addLine(segment(z));
        bar->endPoints[0].type = 4;
        host.mainSelection.rebarParts[bar] = k.picked;
        type("erase");
        EXPECT_TRUE(printed(" 已删除  " + std::to_string(k.picked.size()) + "  个物体"));
        EXPECT_EQ(bar->removed, k.removed);
        EXPECT_EQ(bar->getShape().lines.size(), k.linesLeft);
        EXPECT_EQ(bar->endPoints[0].type, k.startType);
        undo.undo();
        EXPECT_FALSE(bar->removed);
        EXPECT_EQ(bar->getShape().lines.size(), 4u);
        EXPECT_EQ(bar->endPoints[0].type, 4);
        undo.clear();
        host.mainSelection.clear();
        console.lines.clear();
    }
}

TEST_F(EditTest, EraseAnOpeningThroughItsControlPointButNeverTheBoundary)
{
    PointHost points;
    manager->setHost(&points);
    auto floor = make(0x10);
    auto plate = make(0x80000, floor);
    auto panel = makeObject<subPlate>();
    plate->addChild(panel);
    panel->outline->addLine(segment(0));
    panel->outline->addLine(segment(0.5f));
    panel->outline->addLine(segment(0.7f));
    auto boundaryPoint = make(0x1), openingPoint = make(0x1);
    boundaryPoint->properties["SP"] = std::shared_ptr<BaseObject>(panel);
    boundaryPoint->properties["SLI"] = int32_t(0);
    openingPoint->properties["SP"] = std::shared_ptr<BaseObject>(panel);
    openingPoint->properties["SLI"] = int32_t(2);
    points.points = {boundaryPoint, openingPoint};
    points.mainSelection.objects = {boundaryPoint, openingPoint};
    type("erase");
    EXPECT_FALSE(manager->hasActiveCommand());
    ASSERT_EQ(panel->outline->lines.size(), 2u);
    EXPECT_EQ(panel->outline->lines[1].vertices[0].z, 0.5f);
    undo.undo();
    EXPECT_EQ(panel->outline->lines.size(), 3u);
    manager->setHost(&host);
}

TEST_F(EditTest, OnlyWallPartsSelectedErasesNothing)
{
    auto floor = make(0x10);
    select({make(0x1000, floor)});
    type("erase");
    EXPECT_TRUE(manager->hasActiveCommand());
    EXPECT_EQ(undoCount(), 0u);
    type("");
    EXPECT_TRUE(printed("没有选择物体，请重新选择"));
    manager->cancelAll();
}

}  // namespace
