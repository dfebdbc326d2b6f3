// Whole column sheets are readers of their columns: sheets of two columns drawn on two threads
// into one document, while this thread keeps reading both columns, leave every bar group, the
// hoop's shape and its line group numbers as they were.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../../column/bars/ColumnStackFixture.h"
#include "../column/ColumnBarDigest.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/dx_data.h"
#include "layout/LayoutSet_Column.h"
#include "layout/LayoutSet_Contents.h"

namespace zel {
namespace {

using testing::ColumnStack;
using testing::columnBarDigest;
using VORN::Vector3;

// Does all the writing to a column on the calling thread, before any drawing starts. The
// statistics run last, over a group that holds just this column, so the digests taken afterwards
// describe its finished state.
std::shared_ptr<Column2> preparedColumn(ColumnStack& stack, int floor)
{
    auto column = stack.column(floor, 0, 0);
    column->setSixFlags(1);
    column->regenerate();
    column->groupedObjects = {column.get()};
    column->collectRebarStatistics();
    return column;
}

TEST(ColumnSheetThreads, SheetsOfTwoColumnsLeaveBothAsTheyWere)
{
    ColumnStack stack;
    auto a = preparedColumn(stack, 0), b = preparedColumn(stack, 1);
    // The hoop group and its first bar are used without further checks below, so the test stops
    // here if either is missing.
    ASSERT_NE(a->hoops, nullptr);
    ASSERT_FALSE(a->hoops->copyRebarList(false).empty());
    const std::string digestA = columnBarDigest(*a), digestB = columnBarDigest(*b);
    const size_t hoopLegs = a->hoops->copyRebarList(false).front()->shape.lines.size();

    auto layout = std::make_shared<LayoutSet_Column>("C", LayoutRect(0, 0.42f, 0.594f, 0), 30.0f);
    auto contents = std::make_shared<LayoutSet_Contents>();
    auto doc = std::make_shared<DXF_IO>();
    doc->newDocument("unused.dxf", false);
    doc->exportOptions = std::make_shared<ExportDxfParm>();
    doc->loadSheetTemplates({layout.get()}, *contents);

    // Starts at two before the threads exist, so the loop below cannot see zero before both sheets
    // are drawn.
    std::atomic<int> running{2};
    std::atomic<bool> changedMeanwhile{false};
    auto sheet = [&](Column2* column, float x) {
        column->drawDetailSheet(nullptr, doc, Vector3(x, 0, 0), layout, contents, 0, {column}, "", 0, false);
        --running;
    };
    std::thread first(sheet, a.get(), 0.0f), second(sheet, b.get(), 20.0f);
    // Reads without a pause so that the reads overlap the drawing. If both sheets finish first the
    // loop may not run at all, and the comparisons after the joins still hold the test.
    while (running.load() > 0) {
        if (columnBarDigest(*a) != digestA || columnBarDigest(*b) != digestB)
            changedMeanwhile = true;
        // Works on a copy of the list and tests for empty first, since front() needs an element.
        const auto hoopsNow = a->hoops->copyRebarList(false);
        if (hoopsNow.empty() || hoopsNow.front()->shape.lines.size() != hoopLegs)
            changedMeanwhile = true;
    }
    // Both joins come before the final checks, so nothing is still drawing when the columns and
    // the document are read.
    first.join();
    second.join();
    EXPECT_FALSE(changedMeanwhile);
    EXPECT_EQ(columnBarDigest(*a), digestA);
    EXPECT_EQ(columnBarDigest(*b), digestB);
    // Two sheets drawn at once into one document must each close the blocks they open.
    EXPECT_EQ(doc->openBlockCount(), 0u);
    EXPECT_EQ(doc->droppedEntities(), 0);
    EXPECT_GT(doc->data->blocks.size(), 40u);
}

}  // namespace
}  // namespace zel
