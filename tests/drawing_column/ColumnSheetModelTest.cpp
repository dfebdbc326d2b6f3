// The column sheet only reads the column: its bar groups, the hoop's shape and line group numbers
// are the same before and after a whole sheet, also with sheets of two columns drawn on two
// threads while the application thread reads them. The column detail's annotation.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../column_bars/ColumnStackFixture.h"
#include "GeometryDigest.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"
#include "foundation/RebarGrades.h"
#include "layout/LayoutSet_Column.h"
#include "layout/LayoutSet_Contents.h"

namespace zel {
namespace {

using testing::ColumnStack;
using VORN::Vector3;

// Every bar of every group: kind, removed flag, offset, radius, shape and line group numbers.
std::string columnBarDigest(const Column2& column)
{
    testsupport::Digest d;
    for (int slot = 0; slot < kColumnBarSlotCount; ++slot) {
        const RebarBatch* group = column.barSlots[size_t(slot)];
        // Tells a missing group from an empty one: the first adds 0, the second adds 1 and then a
        // bar count of 0.
        d.u64(group ? 1 : 0);
        if (!group)
            continue;
        // The list is copied under the group's lock, which is released before any bar is locked,
        // so the two locks are never held together. The shared pointers keep the bars alive after
        // that. This lets the digest run while sheets are being drawn.
        std::vector<std::shared_ptr<RebarData>> bars;
        {
            std::lock_guard lock(group->mutex);
            bars = group->rebars;
        }
        d.u64(bars.size());
        for (const auto& bar : bars) {
            std::lock_guard lock(bar->mutex);
            d.u64(uint64_t(bar->kindFlag));
            d.u64(bar->removed ? 1 : 0);
            // Raw bytes are hashed, so even a change in the last bit of a float counts.
            d.bytes(&bar->offset, sizeof bar->offset);
            d.bytes(&bar->radius, sizeof bar->radius);
            // The length goes in before the elements; otherwise {1},{2,3} and {1,2},{3} in
            // neighbouring lists would hash alike.
            d.u64(bar->lineGroupNumbers.size());
            for (int32_t n : bar->lineGroupNumbers)
                d.u64(uint64_t(n));
            d.u64(bar->shape.lines.size());
            for (const auto& line : bar->shape.lines) {
                d.u64(line.vertices.size());
                for (const auto& v : line.vertices) {
                    // Held in a local because the digest needs an address to read the bytes from.
                    const Vector3 p = v.position();
                    d.bytes(&p, sizeof p);
                }
            }
        }
    }
    return d.hex();
}

// A column made ready for drawing. The bars are regenerated first, then the column is made its own
// group and the statistics are collected. All this is over before a test takes its first digest,
// so nothing these steps write can pass for a change made by a sheet.
struct PreparedColumn {
    std::shared_ptr<Column2> column;
    explicit PreparedColumn(std::shared_ptr<Column2> c) : column(std::move(c))
    {
        column->setSixFlags(1);
        column->regenerate();
        column->groupedObjects = {column.get()};
        column->collectRebarStatistics();
    }
};

// The path is only a name, because these tests never save; they inspect the document in memory.
// The templates are loaded into the new document before any sheet is drawn.
std::shared_ptr<DXF_IO> sheetDocument(const LayoutSet_Column& layout, const LayoutSet_Contents& contents)
{
    auto doc = std::make_shared<DXF_IO>();
    doc->newDocument("unused.dxf", false);
    doc->exportOptions = std::make_shared<ExportDxfParm>();
    doc->loadSheetTemplates({&layout}, contents);
    return doc;
}

// Compares the columns both during and after the drawing, since a change that is undone before the
// end would escape a comparison made only afterwards.
TEST(ColumnSheetModel, SheetsLeaveTheColumnsAsTheyWere)
{
    ColumnStack stack;
    PreparedColumn a(stack.column(0, 0, 0)), b(stack.column(1, 0, 0));
    // The code below takes front() of this list, so the test has to stop here if there are no
    // hoops.
    ASSERT_NE(a.column->hoops, nullptr);
    ASSERT_FALSE(a.column->hoops->copyRebarList(false).empty());
    const std::string digestA = columnBarDigest(*a.column), digestB = columnBarDigest(*b.column);
    const size_t hoopLegs = a.column->hoops->copyRebarList(false).front()->shape.lines.size();

    auto layout = std::make_shared<LayoutSet_Column>("C", LayoutRect(0, 0.42f, 0.594f, 0), 30.0f);
    auto contents = std::make_shared<LayoutSet_Contents>();
    auto doc = sheetDocument(*layout, *contents);

    // Two sheets on two threads into one document while this thread keeps reading both columns.
    std::atomic<int> running{2};
    // Written by this thread alone, and never reset: one deviating reading is enough to fail the
    // test.
    std::atomic<bool> changedMeanwhile{false};
    // Both threads share the document, layout and contents through this lambda; only the column
    // and the x origin differ. The countdown is the last step, so the reading loop covers the
    // whole drawing.
    auto sheet = [&](Column2* column, float x) {
        column->drawDetailSheet(nullptr, doc, Vector3(x, 0, 0), layout, contents, 0, {column}, "", 0, false);
        --running;
    };
    std::thread first(sheet, a.column.get(), 0.0f), second(sheet, b.column.get(), 20.0f);
    while (running.load() > 0) {
        if (columnBarDigest(*a.column) != digestA || columnBarDigest(*b.column) != digestB)
            changedMeanwhile = true;
        const auto hoopsNow = a.column->hoops->copyRebarList(false);
        if (hoopsNow.empty() || hoopsNow.front()->shape.lines.size() != hoopLegs)
            changedMeanwhile = true;
    }
    first.join();
    second.join();
    EXPECT_FALSE(changedMeanwhile);
    EXPECT_EQ(columnBarDigest(*a.column), digestA);
    EXPECT_EQ(columnBarDigest(*b.column), digestB);
    EXPECT_EQ(doc->openBlockCount(), 0u);
    EXPECT_EQ(doc->droppedEntities(), 0);
    // A lower bound on the blocks, since a sheet that drew nothing would pass all the checks
    // above.
    EXPECT_GT(doc->data->blocks.size(), 40u);
}

TEST(ColumnSheetModel, ColumnDetailAnnotation)
{
    // Settings are in metres and the expected texts in millimetres: 0.5 becomes 500 and spacings
    // 0.1 and 0.2 become "@100/200". Equal spacings shrink to one number, "@100". A circular
    // column repeats its first size, so "600*600" appears although sizeY is 0.5.
    struct Case {
        float sizeY, spacing1, spacing2;
        bool circular;
        std::string sizeLine, hoopTail;
    };
    const Case cases[] = {
        {0.5f, 0.1f, 0.2f, false, "600*500", "@100/200"},
        {0.5f, 0.1f, 0.1f, false, "600*500", "@100"},
        {0.5f, 0.1f, 0.2f, true, "600*600", "@100/200"},
    };
    for (const Case& c : cases) {
        // A new stack for each case keeps changed settings from reaching the next one.
        ColumnStack stack;
        PreparedColumn p(stack.column(0, 0, 0));
        auto section = p.column->findDrawingSetting();
        ASSERT_TRUE(section);
        // The settings change after regenerate has run, and it is not run again, so the bars stay
        // the same in all the cases and only texts taken from the settings vary.
        section->size_y = c.sizeY;
        section->isCycle = c.circular;
        section->hoopSpace1 = c.spacing1;
        section->hoopSpace2 = c.spacing2;
        DXF_IO doc;
        doc.newDocument("unused.dxf", false);
        p.column->drawColumnDetail(doc, Vector3::ZERO);
        std::string annotation;
        // rfind with position 0 is a prefix test. Should several texts start this way, the last
        // one is kept.
        for (DRW_Entity* e : doc.data->modelSpace->entities)
            if (auto* m = dynamic_cast<DRW_MText*>(e); m && m->text.rfind("Z600", 0) == 0)
                annotation = m->text;
        ASSERT_FALSE(annotation.empty());
        const std::string grade = rebarGradeSymbolCad(section->rebarIntensity_vertical);
        const size_t corners = p.column->verticalCornerBars->copyBendRebarList().size();
        // Radius in metres to diameter in millimetres: 0.0125 x 2000 = 25. Rounding matters
        // because a float radius can give a product just under the whole number, which truncation
        // would lower by one.
        const long cornerDiameter =
            std::lround(double(p.column->verticalCornerBars->copyBendRebarList().front()->radius) * 2000.0);
        const std::string cornerLine = std::to_string(corners) + grade + std::to_string(cornerDiameter);
        EXPECT_NE(annotation.find(c.sizeLine), std::string::npos) << annotation;
        EXPECT_NE(annotation.find(cornerLine), std::string::npos) << annotation;
        // The hoop spacing closes the annotation, so everything from the last '@' is compared. A
        // plain search for "@100" would also accept "@100/200".
        const size_t at = annotation.rfind('@');
        ASSERT_NE(at, std::string::npos) << annotation;
        EXPECT_EQ(annotation.substr(at), c.hoopTail) << annotation;
        // 0xEE begins the UTF-8 form of U+E000 to U+EFFF, part of the private use area. It cannot
        // occur inside another character, so this one byte is enough to look for.
        EXPECT_EQ(annotation.find('\xee'), std::string::npos) << "scene glyphs in a DXF text";
    }
}

TEST(ColumnSheetModel, HoopDetailsNeedTheirGroups)
{
    ColumnStack stack;
    PreparedColumn p(stack.column(0, 0, 0));
    const std::string before = columnBarDigest(*p.column);
    DXF_IO doc;
    doc.newDocument("unused.dxf", false);
    const VORN::Vector2 hoopDetail = p.column->drawHoopDetail(doc, Vector3::ZERO, 0);
    EXPECT_GT(hoopDetail.x, 0.0f);
    EXPECT_EQ(columnBarDigest(*p.column), before);

    // Without sleeve hoops the sleeve detail draws nothing.
    p.column->barSlot(ColumnBarSlot::AddedHoops) = nullptr;
    // Counted after the first detail was drawn, so an equal count later shows that the second call
    // added nothing.
    const size_t entities = doc.data->modelSpace->entities.size();
    // The returned size is zero in both directions, so a caller that places details by their size
    // leaves no gap for this one.
    const VORN::Vector2 none = p.column->drawHoopDetail(doc, Vector3::ZERO, 1);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(doc.data->modelSpace->entities.size(), entities);
}

}  // namespace
}  // namespace zel
