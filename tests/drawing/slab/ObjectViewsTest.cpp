// Object views of the member sheets: the view block at the view origin, the anchor plates of a
// clipped bar-group view (strictly inside the box, the group left as it was), a member body's
// visible edges and an outline in its line type, and a saved view read back by ezdxf.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "../../dxf/EzdxfDump.h"
#include "../../dxf/RecordingDocument.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/ObjectViews.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/Shape3D.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {
namespace {

using VORN::Matrix4;
using VORN::Vector3;

// Exercises the object view functions on small hand-made bar groups and one outlined shape. The
// helpers build straight bars and anchor plates, and a snapshot of the group taken before drawing
// is compared after each view to show that drawing only reads it. Most checks use the recording
// document, where a view appears as a BEGIN and END pair around its lines. The last test also
// saves three views to a real file and reads them back through ezdxf.
std::shared_ptr<RebarData> addStraightBar(RebarBatch& batch, const Vector3& a, const Vector3& b, float radius = 0.005f)
{
    auto bar = batch.addRebar(RebarKind::Plain);
    SingleLine line;
    line.addPoint(a, 0);
    line.addPoint(b, 0);
    bar->getShape().lines.push_back(line);
    bar->assignRadius(radius);
    return bar;
}

// The position is in the coordinates of the group that will hold the plate, so moving the group
// moves the plate in model space.
std::shared_ptr<AnchorPlate> plateAt(const Vector3& position)
{
    auto plate = std::make_shared<AnchorPlate>();
    plate->type = 4;
    plate->barRadius = 0.01f;
    plate->position = position;
    return plate;
}

// Everything a test needs to see that a group was not changed by a view.
struct GroupState {
    // Bars and plates are compared by address, so replacing one with an equal copy counts as a
    // change. The pointers own nothing and are valid only while the group lives.
    std::vector<RebarData*> bars;
    // Two entries per bar, start then end, with null kept for a missing plate, so a plate moved
    // from one end to the other is noticed.
    std::vector<AnchorPlate*> plates;
    size_t lines = 0;
    // Memberwise comparison: the order of the bars matters too.
    bool operator==(const GroupState&) const = default;
};

GroupState stateOf(const RebarBatch& batch)
{
    GroupState s;
    for (const auto& bar : batch.rebars) {
        s.bars.push_back(bar.get());
        s.plates.push_back(bar->startPlate.get());
        s.plates.push_back(bar->endPlate.get());
        s.lines += bar->shape.lines.size();
    }
    return s;
}

// Each view function gets a null object here and must return without writing.
TEST(ObjectViews, NoObjectOpensNoBlock)
{
    test::RecordingDocument doc;
    drawObjectView(Matrix4::IDENTITY, doc, "PC-梁", Vector3(5, 6, 0), nullptr, nullptr, false, false, {}, true);
    drawObjectViewNoContext(Matrix4::IDENTITY, doc, "PC-梁", Vector3::ZERO, nullptr, false, false, {}, false);
    EXPECT_EQ(drawProjectedLinesView(Matrix4::IDENTITY, doc, "PC-梁", Vector3::ZERO, nullptr, nullptr, 0, 0, {},
                                     "DASHED"),
              0);
    drawProjectedOutlineView(Matrix4::IDENTITY, doc, "PC-梁", Vector3::ZERO, nullptr, {}, "DASHED");
    // Not even an empty BEGIN and END pair may be left behind.
    EXPECT_TRUE(doc.entities.empty());
}

TEST(ObjectViews, PlatesStrictlyInsideTheClipBoxAndTheGroupUnchanged)
{
    auto batch = std::make_shared<RebarBatch>();
    auto a = addStraightBar(*batch, {0, 0, -1}, {1, 0, -1});
    auto b = addStraightBar(*batch, {0, 1, -1}, {1, 1, -1});
    a->editEndPlate() = plateAt({1, 0, -1});    // inside the box below
    b->editStartPlate() = plateAt({0, 1, -1});  // on its boundary x = 0
    b->editEndPlate() = plateAt({1, 1, -1});    // inside
    // The shift takes the plates from z -1 to z 1, inside the box's range of 0.5 to 1.5. Testing
    // them without the group's position would find none inside.
    batch->setPositionPlain(Vector3(0, 0, 2));  // the box is in model space, the plates in the group's

    const ViewClipBox box{Vector3(1.5f, 1.5f, 1.5f), Vector3(0, -0.5f, 0.5f)};  // corners in any order
    std::set<const AnchorPlate*> kept;
    for (const auto& plate : anchorPlatesInClipBox(*batch, box))
        kept.insert(plate.get());
    // The start plate of the second bar has x = 0, exactly the box's lower limit, and is left out
    // because the test is strict.
    EXPECT_EQ(kept, (std::set<const AnchorPlate*>{a->endPlate.get(), b->endPlate.get()}));
    // A default box does not clip, so all three plates come back; the first bar has no start plate
    // and adds nothing for it.
    EXPECT_EQ(anchorPlatesInClipBox(*batch, {}).size(), 3u);

    // Taken once, ahead of all three draws, so a change made by any of them stays visible in the
    // later comparisons.
    const GroupState before = stateOf(*batch);
    for (const ViewClipBox& clip : {box, ViewClipBox{Vector3(5, 5, 5), Vector3(6, 6, 6)}, ViewClipBox{}}) {
        test::RecordingDocument doc;
        drawObjectView(Matrix4::IDENTITY, doc, "PC-钢筋", Vector3(100, 200, 0), batch.get(), nullptr, false, false,
                       clip, true);
        // One view block at the origin (with the block switch off, no group blocks inside).
        ASSERT_GE(doc.entities.size(), 2u);
        EXPECT_EQ(doc.entities.front().kind, "BEGIN");
        EXPECT_TRUE(doc.entities.front().insert);
        EXPECT_EQ(doc.entities.front().a.x, 100);
        EXPECT_EQ(doc.entities.front().a.y, 200);
        EXPECT_EQ(doc.entities.back().kind, "END");
        EXPECT_EQ(doc.ofKind("BEGIN").size(), 1u);
        for (const auto* e : doc.ofKind("LINE")) {
            EXPECT_EQ(e->layer, "PC-钢筋");
            // Colour 256 means "by layer" in DXF, so the lines take the colour of the layer they
            // are on.
            EXPECT_EQ(e->colour, 256);
        }
        EXPECT_EQ(stateOf(*batch), before);
    }
}

TEST(ObjectViews, PlatesAddLinesOnlyWhenKept)
{
    auto batch = std::make_shared<RebarBatch>();
    auto a = addStraightBar(*batch, {0, 0, -1}, {1, 0, -1});
    a->editEndPlate() = plateAt({1, 0, -1});
    // Counts arcs and ellipses along with lines, since a plate's edges may be recorded as curves.
    // Comparing two counts for the same box cancels out the bar's own lines.
    const auto countLines = [&](const ViewClipBox& clip, bool withPlates) {
        test::RecordingDocument doc;
        drawObjectView(Matrix4::IDENTITY, doc, "PC-钢筋", Vector3::ZERO, batch.get(), nullptr, false, false, clip,
                       withPlates);
        return doc.ofKind("LINE").size() + doc.ofKind("ARC").size() + doc.ofKind("ELLIPSE").size();
    };
    // The group is not moved in this test, so box and plate share coordinates: x = 1 lies strictly
    // between -1 and 2, and the plate is kept.
    const ViewClipBox around{Vector3(-1, -1, -2), Vector3(2, 1, 0)};
    const ViewClipBox barOnly{Vector3(-1, -1, -2), Vector3(1, 1, 0)};  // the plate on its face x = 1
    EXPECT_GT(countLines(around, true), countLines(around, false));
    // With the plate on the box's face it is dropped, so asking for plates must make no
    // difference.
    EXPECT_EQ(countLines(barOnly, true), countLines(barOnly, false));
}

TEST(ObjectViews, OutlineViewInItsLineTypeAndReadBackByEzdxf)
{
    auto shape = std::make_shared<Shape3D>();
    shape->outline = std::make_shared<MultiLine>();
    SingleLine square;
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0.5f, 0), Vector3(0, 0.5f, 0)})
        square.addPoint(p, 0);
    // Closing the line supplies the fourth edge; the line count below relies on it.
    square.closed = true;
    shape->outline->lines.push_back(square);

    test::RecordingDocument rec;
    drawProjectedOutlineView(Matrix4::IDENTITY, rec, "PC-板", Vector3(10, 20, 0), shape.get(), {}, "DASHED");
    const auto lines = rec.ofKind("LINE");
    ASSERT_EQ(lines.size(), 4u);
    for (const auto* e : lines) {
        EXPECT_EQ(e->lineType, "DASHED");
        EXPECT_EQ(e->layer, "PC-板");
    }
    float maxX = 0, maxY = 0;
    for (const auto* e : lines) {
        maxX = std::max({maxX, float(e->a.x), float(e->b.x)});
        maxY = std::max({maxY, float(e->a.y), float(e->b.y)});
    }
    // The largest x is 1000 and not 1010: the lines are stored relative to the block, and the view
    // origin (10, 20) does not enter them.
    EXPECT_NEAR(maxX, 1000, 1e-3);
    EXPECT_NEAR(maxY, 500, 1e-3);

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "views.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    drawProjectedOutlineView(Matrix4::IDENTITY, doc, "PC-板", Vector3(10, 20, 0), shape.get(), {}, "BYLAYER");
    auto batch = std::make_shared<RebarBatch>();
    // The group keeps the new bar alive, so the plate can be set through the returned pointer
    // without storing it.
    addStraightBar(*batch, {0, 0, -1}, {1, 0, -1})->editEndPlate() = plateAt({1, 0, -1});
    drawObjectView(Matrix4::IDENTITY, doc, "PC-钢筋", Vector3(3000, 0, 0), batch.get(), nullptr, false, false, {}, true);
    drawProjectedLinesView(Matrix4::IDENTITY, doc, "PC-钢筋", Vector3(6000, 0, 0), batch.get(), nullptr, 0, 0, {},
                           "BYLAYER");
    ASSERT_TRUE(doc.save()) << doc.lastError();

    const test::EzdxfDump dump = test::readWithEzdxf(path);
    ASSERT_FALSE(dump.raw.empty());
    EXPECT_EQ(dump.first("audit.errors"), "0") << dump.raw;
    EXPECT_EQ(dump.first("audit.fixes"), "0") << dump.raw;
    // Three inserts in model space, each naming a block of its own that holds the view's lines.
    std::set<std::string> blocks;
    for (const auto& [key, f] : dump.withPrefix("model.")) {
        // Model space may hold nothing but inserts; a line drawn outside its view's block would
        // stop the test here.
        ASSERT_EQ(f[0], "INSERT");
        blocks.insert(f[5]);
        const auto content = dump.get("block." + f[5]);
        ASSERT_FALSE(content.empty()) << f[5];
        // The first field of a block's record is a count, which must be positive so that no view
        // refers to an empty block.
        EXPECT_GT(std::stoi(content[0]), 0);
    }
    // The set merges equal names, so three entries mean that no two views share a block.
    EXPECT_EQ(blocks.size(), 3u);
}

}  // namespace
}  // namespace zel
