// The column sheet's shared view helpers and its items that are not body views (legend,
// key-slot details, location plan, placement at the layout's areas), checked on the document's
// own records.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "../../column/bars/ColumnStackFixture.h"
#include "catalogue/CableBoxProperty2.h"
#include "RecordingConsole.h"
#include "drawing/column/ColumnViewContext.h"
#include "dxf/BarViews.h"
#include "geometry/MoveableMesh.h"
#include "layout/RebarViewProjection.h"
#include "model/ObjectRotation.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"
#include "layout/DimProcessor.h"
#include "layout/LayoutSet_Column.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace zel {
namespace {

using testing::ColumnStack;
using VORN::Vector2;
using VORN::Vector3;

// Every entity of the document: model space first, then the blocks in order.
std::vector<DRW_Entity*> allEntities(DXF_IO& doc)
{
    // The result holds plain pointers to entities the document keeps, so use it only while the
    // document lives, and take it again after further drawing.
    std::vector<DRW_Entity*> out(doc.data->modelSpace->entities.begin(), doc.data->modelSpace->entities.end());
    // Blocks are walked once each, whatever the number of INSERTs that name them, so an entity in
    // a block counts once and in the block's own coordinates.
    for (dx_ifaceBlock* block : doc.data->blocks)
        out.insert(out.end(), block->entities.begin(), block->entities.end());
    return out;
}

// Filters by dynamic type, so objects of classes derived from T pass too. The order is kept, which
// lets callers take back() as the entity drawn last.
template <class T>
std::vector<T*> entitiesOf(const std::vector<DRW_Entity*>& entities)
{
    std::vector<T*> out;
    for (DRW_Entity* e : entities)
        if (auto* t = dynamic_cast<T*>(e))
            out.push_back(t);
    return out;
}

// The entities of the block that the last INSERT of model space names.
std::vector<DRW_Entity*> lastInsertedBlock(DXF_IO& doc, DRW_Insert** insert = nullptr)
{
    const auto inserts = entitiesOf<DRW_Insert>(
        std::vector<DRW_Entity*>(doc.data->modelSpace->entities.begin(), doc.data->modelSpace->entities.end()));
    // With no INSERT in model space the out pointer is left untouched. Callers therefore start it
    // at nullptr and assert on it before use.
    if (inserts.empty())
        return {};
    if (insert)
        *insert = inserts.back();
    // A name without a block gives an empty list although the INSERT has already been handed out,
    // so a found INSERT alone does not prove that there is content.
    dx_ifaceBlock* block = doc.findBlock(inserts.back()->name);
    return block ? block->entities : std::vector<DRW_Entity*>{};
}

struct NewDocument {
    DXF_IO doc;
    NewDocument() { doc.newDocument("unused.dxf", false); }
    std::vector<DRW_Entity*> modelSpace() const
    {
        // This is a snapshot, not a view: entities drawn afterwards are missing from it, so the
        // tests call it again after each draw.
        return {doc.data->modelSpace->entities.begin(), doc.data->modelSpace->entities.end()};
    }
};

TEST(ColumnSheetHelpers, CageLineOfAHollowColumn)
{
    // The three points are offsets in metres from the base point. The base point itself is passed
    // in millimetres, so an x of -0.14 at base 1000 is expected at 860.
    struct Case {
        int32_t mode;
        Vector2 p0, p1, p2;
    };
    // 400 x 600 with cover 0.06: x = 0.14, y = 0.24; mode 1 takes the smaller of both x 0.7071.
    const Case cases[] = {
        {1, {-0.0990f, -0.0990f}, {0.0010f, -0.0010f}, {0.0990f, 0.0990f}},
        {0, {-0.14f, -0.24f}, {-0.04f, 0.14f}, {0.14f, 0.24f}},
    };
    // The middle point follows from the other two: 0.1 right of the first and 0.1 below the last.
    // Mode 0 gives -0.14 + 0.1 = -0.04 and 0.24 - 0.1 = 0.14; mode 1 gives -0.099 + 0.1 = 0.001
    // and 0.099 - 0.1 = -0.001.
    for (const Case& c : cases) {
        ColumnStack stack;
        stack.detail("Z46", 0.4f, 0.6f, 0.011f, 0.01f);
        auto column = stack.column(0, 0, 0, "Z46");
        // The settings are changed after the column is built, so the test relies on drawCageLine
        // reading them when it is called.
        column->setting->mColumnType = 1;
        column->setting->mOutSideThickness = 0.06f;
        column->setting->mCavityHoleType = c.mode;
        NewDocument d;
        column->drawCageLine(d.doc, Vector3(1000, 2000, 0));
        const auto lines = entitiesOf<DRW_LWPolyline>(d.modelSpace());
        ASSERT_EQ(lines.size(), 1u) << "mode " << c.mode;
        ASSERT_EQ(lines[0]->vertlist.size(), 3u);
        EXPECT_EQ(lines[0]->layer.str(), "PC-柱");
        const Vector2 expected[3] = {c.p0, c.p1, c.p2};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(lines[0]->vertlist[size_t(i)].x, 1000 + expected[i].x * 1000, 0.06) << c.mode << " " << i;
            EXPECT_NEAR(lines[0]->vertlist[size_t(i)].y, 2000 + expected[i].y * 1000, 0.06) << c.mode << " " << i;
        }

        // A column of another type draws no cage line.
        column->setting->mColumnType = 0;
        // A fresh document is needed here, because the first one already holds the polyline and
        // could not show that nothing was drawn.
        NewDocument other;
        column->drawCageLine(other.doc, Vector3::ZERO);
        EXPECT_TRUE(other.modelSpace().empty());
    }
}

TEST(ColumnSheetHelpers, FaceTagWidthCountsCharacters)
{
    ColumnStack stack;
    auto column = stack.column(0, 0, 0);
    column->drawingUnit = 0.075f;
    NewDocument d;
    // The document is a member of a stack object, so the shared pointer gets a deleter that does
    // nothing; the default one would delete memory it does not own. The context is declared after
    // the document and so is destroyed before it.
    ColumnViewContext context{column.get(), std::shared_ptr<DXF_IO>(&d.doc, [](DXF_IO*) {}), Vector3(100, 0, 0)};
    // One letter, two letters, and one letter outside the basic plane (two UTF-16 units).
    const std::u16string letters[] = {u"B", u"BH", u"\U00020000"};
    // One character takes 1.8 text heights, 1.8 x 75 = 135 mm, and two take 270. The surrogate
    // pair must give 135 again; counting UTF-16 units would give 270.
    const double s = 1.8 * 75;
    const double widths[] = {s, 2 * s, s};
    for (size_t i = 0; i < 3; ++i) {
        context.drawFaceTag(letters[i], Vector3(0, 0.5f, 0));
        const auto boxes = entitiesOf<DRW_LWPolyline>(d.modelSpace());
        // All three tags go into the same document, so pass i must leave i + 1 boxes and texts,
        // and back() is the one just drawn.
        ASSERT_EQ(boxes.size(), i + 1);
        double lo = 1e9, hi = -1e9;
        for (const auto& v : boxes.back()->vertlist)
            lo = std::min(lo, v.x), hi = std::max(hi, v.x);
        EXPECT_NEAR(hi - lo, widths[i], 1e-3) << i;
        EXPECT_NEAR((hi + lo) / 2, 100, 1e-3);
        const auto texts = entitiesOf<DRW_MText>(d.modelSpace());
        ASSERT_EQ(texts.size(), i + 1);
        // The tag position is in metres relative to an anchor in millimetres: 0.5 becomes y = 500,
        // while x stays at the anchor's 100.
        EXPECT_NEAR(texts.back()->basePoint.y, 500, 1e-3);
        EXPECT_NEAR(texts.back()->height, 75, 1e-3);
    }
}

TEST(ColumnSheetHelpers, RectangleDimensions)
{
    // View box centred at the origin; the rectangles sit in its low half.
    struct Case {
        Vector2 lo, hi;
        size_t leftItems, bottomItems;
        // Where a rectangle has no horizontal spans this value is not looked at, since the loop
        // that compares it has nothing to visit.
        float rightEnd;  // x end of the horizontal spans
    };
    // The flat case has edges 0.005 apart, so its two horizontal spans collapse into one. In the
    // narrow case the real width is 0.05, and the span is stretched from -0.3 to -0.3 + 0.1 =
    // -0.2.
    const Case cases[] = {
        {{-0.3f, -0.3f}, {0.3f, 0.3f}, 2, 2, 0.3f},      // square: both y and both x
        {{-0.3f, -0.3f}, {0.3f, -0.295f}, 1, 2, 0.3f},   // flat: one horizontal span
        {{-0.3f, -0.3f}, {-0.25f, 0.3f}, 2, 2, -0.2f},   // narrow: spans at least 0.1 long
        {{0.1f, 0.1f}, {0.3f, 0.3f}, 0, 0, 0.0f},        // upper right quarter: no dimensions
    };
    for (const Case& c : cases) {
        DimProcessor processor;
        // The extent is stored as left, top, right, bottom, so the upper edge comes before the
        // right one.
        processor.frameExtent = {-0.5f, 0.5f, 0.5f, -0.5f};
        addRectangleDims(processor, c.lo, c.hi);
        EXPECT_EQ(processor.outerItems[2].size(), c.leftItems) << c.lo.x << "," << c.hi.y;
        EXPECT_EQ(processor.outerItems[0].size(), c.bottomItems) << c.lo.x << "," << c.hi.y;
        // Horizontal spans sit in the left-hand list, one per y, with their x range as start and
        // end. Taking the larger end makes the check independent of the direction of the span.
        for (const auto& item : processor.outerItems[2])
            EXPECT_NEAR(std::max(item->rangeStart, item->rangeEnd), c.rightEnd, 1e-5);
    }
}

TEST(ColumnSheetHelpers, SetupAndLabelGuides)
{
    ColumnStack stack;
    auto column = stack.column(0, 0, 0);
    column->drawingUnit = 0.1f;
    column->drawingBounds = VORN::Aabb(Vector3(0, 1.2f, 0), Vector3(0.3f, 1.2f, 0.3f));
    DimProcessor processor;
    // The box is passed as low x, low y, high x, high y, but the processor keeps left, top, right,
    // bottom. The expected array below therefore has 2.4 second and 0 last.
    column->setupViewDimensions(VORN::Matrix4::IDENTITY, processor, {-0.3f, 0.0f, 0.3f, 2.4f});
    EXPECT_FLOAT_EQ(processor.textHeight, 0.1f);
    EXPECT_FLOAT_EQ(processor.widthFactor, 0.85f);
    EXPECT_EQ(processor.labelCharCount, 2);
    EXPECT_FLOAT_EQ(processor.rowSpacing[4], 3.0f);
    const std::array<float, 4> box{-0.3f, 2.4f, 0.3f, 0.0f};
    EXPECT_EQ(processor.frameExtent, box);
    EXPECT_EQ(processor.memberExtent, box);

    // These spacings replace the ones set above, so the expected guide positions depend on numbers
    // known here, together with the drawing unit of 0.1.
    processor.rowSpacing = {1, 2, 3, 4, 3};
    std::vector<LabelLine> bands, lines;
    column->addLabelGuides(processor, bands, lines, false);
    ASSERT_EQ(bands.size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(bands[0].start.x, -0.3f, 1e-6);
    EXPECT_NEAR(bands[0].start.y, 2.4f + 0.6f, 1e-5);
    EXPECT_NEAR(bands[0].end.y, 2.4f + 0.75f, 1e-5);
    EXPECT_NEAR(lines[0].start.x, 0.3f + 0.48f, 1e-5);
    // The call appends and does not clear: entry 0 is still from the first call. The flag adds
    // guides on the left and below, so two more bands and two more lines make three of each.
    column->addLabelGuides(processor, bands, lines, true);
    ASSERT_EQ(bands.size(), 3u);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NEAR(bands[1].start.x, -0.6f, 1e-5);
    // For the band below the box the end is nearer to it than the start: -0.5 against -0.65. The
    // depth is 0.15, the same as for the band above.
    EXPECT_NEAR(bands[2].end.y, -0.5f, 1e-5);
    EXPECT_NEAR(bands[2].start.y, -0.65f, 1e-5);
    EXPECT_NEAR(lines[2].start.x, -0.3f - 0.38f, 1e-5);
}

TEST(ColumnSheetLegend, RowsAtScale30)
{
    // Row positions grow with this factor: 65 x 1.2 = 78 for the title and 425 x 1.2 = 510 for the
    // last row without a part.
    const float M = 1.2f;
    for (bool withPart : {false, true}) {
        ColumnStack stack;
        auto column = stack.column(0, 0, 0);
        column->drawingUnit = 0.075f;
        column->drawingTextSize = M;
        if (withPart) {
            // The slot needs its batch before bars can be counted into it. One bar with a 0.05
            // long line is enough for the legend to gain its extra row.
            column->ensureRebarBatch(ColumnBarSlot::Mj3Parts, true);
            auto bars = column->ensureBarCount(ColumnBarSlot::Mj3Parts, 1,
                                               columnBarSlotInfo(ColumnBarSlot::Mj3Parts).barKind);
            SingleLine piece;
            piece.vertices.push_back(SingleLine::Vertex(Vector3(0, 0, 0)));
            piece.vertices.push_back(SingleLine::Vertex(Vector3(0, 0, 0.05f)));
            bars.at(0)->editShape().lines.push_back(piece);
        }
        NewDocument d;
        const Vector2 size = column->drawLegend(d.doc, Vector3(50, 60, 0));
        DRW_Insert* insert = nullptr;
        const auto block = lastInsertedBlock(d.doc, &insert);
        ASSERT_NE(insert, nullptr);
        EXPECT_EQ(insert->layer.str(), "详细标注");
        EXPECT_NEAR(insert->basePoint.x, 50, 1e-6);
        // The y values are relative to the block, not to the insertion point at 50, 60. A text
        // that is missing reads as 0 from the map and so fails against the negative values
        // expected.
        std::map<std::string, double> textY;
        for (DRW_MText* t : entitiesOf<DRW_MText>(block))
            textY[t->text] = t->basePoint.y;
        EXPECT_NEAR(textY["图例："], -78, 1e-3);
        EXPECT_NEAR(textY["模板面"], -510, 1e-3);
        std::map<std::string, DRW_Insert*> symbols;
        for (DRW_Insert* s : entitiesOf<DRW_Insert>(block))
            symbols[s->name] = s;
        ASSERT_TRUE(symbols.count("mian_c_2"));
        EXPECT_NEAR(symbols["mian_c_2"]->basePoint.y, -216, 1e-3);
        EXPECT_NEAR(symbols["mian_m_2"]->basePoint.y, -432, 1e-3);
        EXPECT_NEAR(symbols["mian_m_2"]->xscale, M, 1e-6);
        if (!withPart) {
            EXPECT_EQ(symbols.size(), 2u);
            // The height ends at the text of the last row: 425 x 1.2 = 510 mm, or 0.51 m. With the
            // part row it becomes 605 x 1.2 = 726 mm, or 0.726 m.
            EXPECT_NEAR(size.y, 425 * M / 1000, 1e-6);
        } else {
            ASSERT_TRUE(symbols.count("B_CB2"));
            EXPECT_NEAR(symbols["B_CB2"]->basePoint.y, -540 * M - 50, 1e-3);
            EXPECT_NEAR(textY["模板用埋件"], -605 * M, 1e-3);
            EXPECT_FALSE(textY.count("支撑埋件"));
            EXPECT_NEAR(size.y, 605 * M / 1000, 1e-6);
        }
        // The part row changes the height only. The width is 90 + 56.25 + 675 = 821.25 mm in both
        // runs, returned in metres.
        EXPECT_NEAR(size.x, (75 * M + 0.5 * 112.5 + 6 * 112.5) / 1000, 1e-6);
    }
}

TEST(ColumnSheetKeySlots, DepthNoteAndRightAngles)
{
    struct Case {
        float depth, angle;
        const char* note;  // null: nothing drawn
    };
    const float a = std::numbers::pi_v<float> / 8;
    // The depth is rounded to whole millimetres, so 50.4 reads 50 and 50.6 reads 51. Angles from 0
    // up to, but not including, a right angle are drawn; a right angle, 2.0 (beyond 1.571) and
    // negative values give nothing.
    const Case cases[] = {
        {0.05f, a, "内凹50mm"},
        {0.0504f, a, "内凹50mm"},
        {0.0506f, a, "内凹51mm"},
        {0.05f, 0.0f, "内凹50mm"},  // no slope: both squares coincide, still drawn
        {0.05f, std::numbers::pi_v<float> / 2, nullptr},
        {0.05f, 2.0f, nullptr},
        {0.05f, -0.1f, nullptr},
    };
    for (const Case& c : cases) {
        ColumnStack stack;
        auto column = stack.column(0, 0, 0);
        column->setting->mKeyHole_Depth_Bottom = c.depth;
        column->setting->mKeyHole_EdgeAngle_Bottom = c.angle;
        NewDocument d;
        // The count is compared with that of the new document rather than with zero, so entities
        // the document may start with do not matter.
        const size_t before = allEntities(d.doc).size();
        const Vector2 size = column->drawBottomKeySlotDetail(d.doc, Vector3(1, 2, 0));
        const auto all = allEntities(d.doc);
        if (!c.note) {
            EXPECT_EQ(all.size(), before) << c.angle;
            EXPECT_EQ(size.x, 0.0f);
            continue;
        }
        std::vector<std::string> notes;
        for (DRW_Text* t : entitiesOf<DRW_Text>(all))
            if (t->text.rfind("内凹", 0) == 0)
                notes.push_back(t->text);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0], c.note);
        size_t lines = 0;
        // Comparing the type code counts plain lines alone, whereas a cast would also accept
        // classes derived from the line. The 14 must hold for zero slope too, where lines lie on
        // top of each other.
        for (DRW_Entity* e : lastInsertedBlock(d.doc))
            lines += e->eType == DRW::LINE ? 1 : 0;
        EXPECT_EQ(lines, 14u);
        // The dimensions are looked up in model space, while the lines above are counted inside
        // the inserted block.
        EXPECT_EQ(entitiesOf<DRW_DimAligned>(d.modelSpace()).size(), 4u);
        for (const DRW_Entity* e : all)
            EXPECT_TRUE(entityIsFinite(e));
        EXPECT_GT(size.x, 0.0f);
    }
}

TEST(ColumnSheetLocationPlan, ScaleMarkersAndMissingPlans)
{
    // The number follows the direction around the four axes, starting at (0, -1) and going through
    // (1, 0) and (0, 1) to (-1, 0).
    EXPECT_EQ(locationMarkerBlock(0, -1), "mian_hach_0");
    EXPECT_EQ(locationMarkerBlock(1, 0), "mian_hach_1");
    EXPECT_EQ(locationMarkerBlock(0, 1), "mian_hach_2");
    EXPECT_EQ(locationMarkerBlock(-1, 0), "mian_hach_3");
    EXPECT_EQ(locationMarkerBlock(1, 1), "mian_hach_1");  // a diagonal goes to x

    struct Case {
        std::vector<Vector3> outline;  // recognised outline of the floor
        bool blockDefined;
        double scale;  // 0: no plan
    };
    // The plan is fitted into 3.5 x 2.5, and the smaller scale wins: 3.5 / 40 = 0.0875 against 2.5
    // / 20 = 0.125. An axis without extent is left out, which avoids a division by zero.
    const Case cases[] = {
        {{{0, 0, 0}, {40, 0, 20}}, true, 0.0875},
        {{{0, 0, 0}, {40, 0, 0}}, true, 3.5 / 40},  // no depth: fitted by the width alone
        {{{0, 0, 0}, {0, 0, 10}}, true, 2.5 / 10},  // no width: fitted by the depth alone
        {{{5, 0, 5}, {5, 0, 5}}, true, 0},          // a point: nothing
        {{}, true, 0},                              // no extent at all
        {{{0, 0, 0}, {40, 0, 20}}, false, 0},       // no plan block in the document
    };
    for (const Case& c : cases) {
        ColumnStack stack;
        auto column = stack.column(0, 3, 4);
        auto other = stack.column(0, 10, 4);
        // The quarter turn carries the facing direction from (0, 1) to (-1, 0) in plan, so this
        // column should get marker 3 while the unturned one gets marker 2.
        other->setOrientation(VORN::Quaternion(VORN::Radian(-std::numbers::pi_v<float> / 2), Vector3::UNIT_Y), false);
        auto result = stack.search(0).createResult(2);
        for (const Vector3& p : c.outline)
            result->recognisedOutline.push_back(p);
        column->groupedObjects = {column.get(), other.get()};
        column->drawingTextSize = 1.2f;
        column->drawingBounds = VORN::Aabb(Vector3(0, 1.2f, 0), Vector3(0.3f, 1.2f, 0.3f));
        testsupport::RecordingConsole console;
        NewDocument d;
        if (c.blockDefined) {
            // The plan is drawn in millimetres, 40000 for an outline 40 wide, so the scale of
            // 0.0875 makes it 3500 mm on the sheet.
            d.doc.beginBlock("FloorPlan1", DRW_Coord(0, 0, 0), "0", false);
            d.doc.addLine(Vector3(0, 0, 0), Vector3(40000, 0, 0), "0", "BYLAYER", 256);
            d.doc.endBlock();
        }
        // Drawing twice shows that a second call still works in a document that already has a
        // location plan. It must add one more plan INSERT, not reuse or lose the first.
        for (int repeat = 0; repeat < 2; ++repeat)
            column->drawLocationPlan(d.doc, Vector3(100, 200, 0), "FloorPlan1");
        std::vector<DRW_Insert*> plans;
        for (DRW_Insert* i : entitiesOf<DRW_Insert>(allEntities(d.doc)))
            if (i->name == "FloorPlan1")
                plans.push_back(i);
        if (c.scale == 0) {
            EXPECT_TRUE(plans.empty());
            // An outline without extent is passed over silently. A missing plan block is reported,
            // and the two draws together are expected to leave one error.
            EXPECT_EQ(console.count(kConsoleError), c.blockDefined ? 0 : 1);
            continue;
        }
        ASSERT_EQ(plans.size(), 2u);
        EXPECT_NEAR(plans[0]->xscale, c.scale, 1e-6);
        DRW_Insert* insert = nullptr;
        const auto block = lastInsertedBlock(d.doc, &insert);
        ASSERT_NE(insert, nullptr);
        EXPECT_EQ(insert->layer.str(), "PC-方位指示");
        // The floor's low corner lands on the anchor.
        const Vector3 low = c.outline.front();
        EXPECT_NEAR(insert->basePoint.x, 100 - low.x * c.scale * 1000, 1e-2);
        std::vector<std::string> markers;
        for (DRW_Insert* i : entitiesOf<DRW_Insert>(block))
            if (i->name.rfind("mian_hach_", 0) == 0) {
                markers.push_back(i->name);
                EXPECT_NEAR(i->xscale, 1.2 * 0.7, 1e-6);
            }
        // The markers are taken from the block inserted last, so they belong to the second draw
        // alone: one for each grouped column, in the order of the group.
        ASSERT_EQ(markers.size(), 2u);
        EXPECT_EQ(markers[0], "mian_hach_2");
        EXPECT_EQ(markers[1], "mian_hach_3");
        for (const DRW_Entity* e : block)
            EXPECT_TRUE(entityIsFinite(e));
    }
}

TEST(ColumnSheetAxonometric, GroupsLayersAndScale)
{
    ColumnStack stack;
    auto column = stack.column(0, 3, 4);
    // The flags come first, then the regeneration, the group and the statistics. The tests of top
    // and bottom views, sections and elevations below prepare their column in the same order.
    column->setSixFlags(1);
    column->regenerate();
    column->groupedObjects = {column.get()};
    column->collectRebarStatistics();

    std::shared_ptr<MoveableMesh> shape, hiding;
    std::vector<RebarViewEntry> groups;
    // The stale entry proves that the lists are refilled from scratch. If it stayed, the two sizes
    // would differ and the first layer would be wrong.
    std::vector<std::string> layers{"stale"};
    column->collectAxonometricGroups(shape, hiding, groups, layers);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape, hiding);
    ASSERT_EQ(groups.size(), layers.size());
    EXPECT_EQ(layers.front(), "PC-纵筋");
    for (size_t i = 0; i < groups.size(); ++i)
        EXPECT_EQ(groups[i].endPlates != 0, layers[i] != "预埋件") << layers[i];

    // Without hoops, rings and parts only the longitudinal groups are listed.
    NewDocument full;
    // This view has to be drawn before the slots are emptied below, since its size stands for the
    // complete column.
    const Vector2 fullSize = column->drawAxonometricView(full.doc, 1.0f, Vector3(1, 1, 0));
    for (ColumnBarSlot slot : {ColumnBarSlot::Hoops, ColumnBarSlot::AddedHoops, ColumnBarSlot::AirOutlets,
                               ColumnBarSlot::LiftingRings, ColumnBarSlot::HoldingParts, ColumnBarSlot::Mj2Parts,
                               ColumnBarSlot::Mj3Parts})
        column->barSlot(slot) = nullptr;
    column->collectAxonometricGroups(shape, hiding, groups, layers);
    ASSERT_FALSE(layers.empty());
    for (const std::string& layer : layers)
        EXPECT_EQ(layer, "PC-纵筋");

    // At half scale the block is inserted at half size and the caption sits under the halved box.
    NewDocument half;
    // The anchor of this view is in metres, so 1 lands at 1000 in the document. The top view, in
    // contrast, takes its anchor in millimetres.
    const Vector2 halfSize = column->drawAxonometricView(half.doc, 0.5f, Vector3(1, 1, 0));
    DRW_Insert* insert = nullptr;
    for (DRW_Insert* i : entitiesOf<DRW_Insert>(half.modelSpace()))
        insert = i;
    ASSERT_NE(insert, nullptr);
    EXPECT_DOUBLE_EQ(insert->xscale, 0.5);
    EXPECT_DOUBLE_EQ(insert->zscale, 0.5);
    EXPECT_NEAR(insert->basePoint.x, 1000, 1e-3);
    EXPECT_FALSE(lastInsertedBlock(half.doc).empty());
    int captions = 0;
    for (DRW_MText* t : entitiesOf<DRW_MText>(half.modelSpace()))
        if (t->text == "轴测图") {
            ++captions;
            EXPECT_LT(t->basePoint.y, 1000);
        }
    EXPECT_EQ(captions, 1);
    EXPECT_GT(fullSize.y, 0.5f);
    EXPECT_LT(halfSize.y, fullSize.y);
}

TEST(ColumnSheetPlanViews, DirectionSymbolAndVentLabel)
{
    ColumnStack stack;
    auto column = stack.column(0, 3, 4);
    column->setSixFlags(1);
    column->regenerate();
    column->groupedObjects = {column.get()};
    column->collectRebarStatistics();

    // The direction symbol: 90 degrees gives rotation 0, 0 degrees three quarter turns.
    for (auto [angle, rotation] : {std::pair{90, 0.0}, std::pair{0, 1.5 * std::numbers::pi}}) {
        // Both pairs fit the angle less 90 degrees, brought into the positive range: 90 gives 0,
        // and 0 gives -90, which is 270 degrees or 1.5 pi.
        column->orientationMarkAngle = angle;
        NewDocument d;
        const Vector2 size = column->drawTopView(d.doc, Vector3(500, 500, 0));
        EXPECT_GT(size.x, 0.0f);
        int symbols = 0;
        for (DRW_Insert* i : entitiesOf<DRW_Insert>(d.modelSpace()))
            if (i->name == "plate_direction") {
                ++symbols;
                EXPECT_NEAR(i->angle, rotation, 1e-5) << angle;
                EXPECT_NEAR(i->xscale, column->drawingTextSize * 0.3, 1e-6);
                EXPECT_NEAR(i->basePoint.x, 500, 1e-2);
            }
        EXPECT_EQ(symbols, 1);
    }

    // A vent of radius 0.015 is labelled with its 30 mm diameter.
    ASSERT_NE(column->airOutlets, nullptr);
    // The list is a copy but its entries must still refer to the column's own bars; otherwise the
    // radius set below would not reach the drawing.
    auto vents = column->airOutlets->copyRebarList(false);
    ASSERT_FALSE(vents.empty());
    vents.front()->assignRadius(0.015f);
    NewDocument d;
    column->drawBottomView(d.doc, Vector3::ZERO);
    int labels = 0;
    for (DRW_MText* t : entitiesOf<DRW_MText>(d.modelSpace()))
        labels += t->text == "Φ30PVC通气管" ? 1 : 0;
    EXPECT_EQ(labels, 1);
}

TEST(ColumnSheetSections, HollowColumnHasNoSleeveSection)
{
    ColumnStack stack;
    auto column = stack.column(0, 3, 4);
    column->setSixFlags(1);
    column->regenerate();
    column->groupedObjects = {column.get()};
    column->collectRebarStatistics();
    // The type is changed only after the bars exist, so the views alone have to react to it when
    // they are drawn.
    column->setting->mColumnType = 1;

    NewDocument d;
    const size_t before = allEntities(d.doc).size();
    const Vector2 none = column->drawSectionView(d.doc, Vector3::ZERO, 1);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(allEntities(d.doc).size(), before);

    // The number counts from 0 while the caption counts from 1, so section 0 carries the caption
    // 1-1.
    const Vector2 first = column->drawSectionView(d.doc, Vector3::ZERO, 0);
    EXPECT_GT(first.x, 0.0f);
    int cageLines = 0, captions = 0;
    // The layer alone may not single out the cage line, so its three vertices are used as a second
    // mark.
    for (DRW_LWPolyline* p : entitiesOf<DRW_LWPolyline>(d.modelSpace()))
        cageLines += p->layer.str() == "PC-柱" && p->vertlist.size() == 3 ? 1 : 0;
    for (DRW_MText* t : entitiesOf<DRW_MText>(d.modelSpace()))
        captions += t->text == "1-1剖面" ? 1 : 0;
    EXPECT_EQ(cageLines, 1);
    EXPECT_EQ(captions, 1);
}

TEST(ColumnSheetPlanViews, RotationOfAColumnAboutTheDrawingAxis)
{
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        float turnAboutY;
        float angle;
    };
    // Angles are expected from 0 up to a full turn, so a quarter turn backwards comes out as 1.5
    // pi and not as -pi / 2.
    const Case cases[] = {{0, 0}, {pi / 2, pi / 2}, {-pi / 2, 1.5f * pi}, {pi, pi}};
    for (const Case& c : cases) {
        ColumnStack stack;
        auto column = stack.column(0, 3, 4);
        column->setOrientation(VORN::Quaternion(VORN::Radian(c.turnAboutY), Vector3::UNIT_Y), false);
        Vector3 axis;
        // The start value of -1 lies outside the expected range, so a call that leaves the angle
        // unset fails even in the case without a turn.
        float angle = -1;
        rotateAboutAxis(*column, axis, angle);
        EXPECT_NEAR(axis.x, 0, 1e-5) << c.turnAboutY;
        EXPECT_NEAR(axis.y, 0, 1e-5) << c.turnAboutY;
        EXPECT_NEAR(axis.z, 1, 1e-5) << c.turnAboutY;
        EXPECT_NEAR(angle, c.angle, 1e-4) << c.turnAboutY;
    }
}

TEST(ColumnSheetElevations, CableBoxesOfTheFaceLookedAt)
{
    // A box on the front face (+z, mask 2) shows in the front elevation only; one on the left
    // face (-x, mask 1) in the left elevation only.
    ColumnStack stack;
    auto column = stack.column(0, 3, 4);
    column->setSixFlags(1);
    column->regenerate();
    column->groupedObjects = {column.get()};
    column->collectRebarStatistics();
    // The property is registered before the boxes that refer to it by name.
    getOrCreateCableBoxProperty("XH");
    column->addCableBox(Vector3(0, 1.2f, 0.3f), "XH");
    column->addCableBox(Vector3(-0.3f, 1.5f, 0), "XH");
    // A visible box adds four lines. Elevation 0 sees the box on the front and 2 the one on the
    // left; 1 and 3 see neither.
    const int expectedLines[4] = {4, 0, 4, 0};
    for (int number = 0; number < 4; ++number) {
        NewDocument d;
        column->drawElevationView(d.doc, Vector3::ZERO, number);
        int boxLines = 0;
        for (DRW_Entity* e : d.modelSpace())
            boxLines += e->eType == DRW::LINE && e->layer.str() == "详细标注" ? 1 : 0;
        EXPECT_EQ(boxLines, expectedLines[number]) << number;
    }
    // The library is shared beyond this test, so it is emptied to keep the property from reaching
    // tests that run later.
    getPropertyLibrary(kPropertyCableBox).clear();
}

TEST(ColumnSheetPlacement, AnchorsOfTheAreas)
{
    LayoutSet_Column layout("C", LayoutRect(0, 0.42f, 0.594f, 0), 30);
    DrawAreaSet area;
    area.rect = LayoutRect(0.1f, 0.3f, 0.2f, 0.1f);
    area.margins = LayoutRect(2, 4, 2, 4);
    layout.setDrawArea(area, 1);
    // The placement keeps a pointer to the layout, so the layout must outlive it, and the resize
    // further down is seen without building a new placement.
    ColumnSheetPlacement place{&layout, Vector3(1, 2, 0.5f), 0.0025f};
    const Vector3 c = place.centre(1);
    // The rectangle is left, top, right, bottom in metres. Its centre is 0.15, 0.2, and with the
    // origin of 1, 2 this gives 1150 and 2200 mm; the layout's 30 does not enter.
    EXPECT_NEAR(c.x, 1150, 1e-3);
    EXPECT_NEAR(c.y, 2200, 1e-3);
    EXPECT_NEAR(c.z, 500, 1e-3);
    const Vector3 m = place.centreMetres(1);
    EXPECT_NEAR(m.x, 1.15, 1e-6);
    EXPECT_NEAR(m.z, 0.5, 1e-6);
    const Vector3 t = place.topLeft(1);
    // The margins count in units of 0.0025: 2 units are 5 mm and 4 are 10 mm. The corner moves
    // inwards, to 1000 + 100 + 5 = 1105 and 2000 + 300 - 10 = 2290.
    EXPECT_NEAR(t.x, 1105, 1e-3);
    EXPECT_NEAR(t.y, 2290, 1e-3);

    // A layout with fewer areas puts the missing ones at the origin.
    layout.drawAreas.resize(5);
    // Indexes 13 and 16 lie beyond the five areas left. The result is the bare origin, with no
    // margin added for the corner either.
    EXPECT_NEAR(place.centre(13).x, 1000, 1e-3);
    EXPECT_NEAR(place.topLeft(16).y, 2000, 1e-3);
    EXPECT_NEAR(place.centreMetres(13).y, 2, 1e-6);
}

}  // namespace
}  // namespace zel
