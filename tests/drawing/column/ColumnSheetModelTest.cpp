// The column detail's annotation, and the hoop details, which leave the hoop's shape and line
// group numbers as they were (the whole sheets on two threads: tests/drawing/column_threads).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../../column/bars/ColumnStackFixture.h"
#include "ColumnBarDigest.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxf/dx_ifaceBlock.h"
#include "dxfrw/DRW_Entities.h"
#include "foundation/RebarGrades.h"

namespace zel {
namespace {

using testing::ColumnStack;
using testing::columnBarDigest;
using VORN::Vector3;

// Draws the column detail and the hoop details into a DXF document held in memory and checks the
// entities left in its model space. Each test takes a column from a fresh ColumnStack and passes
// it through PreparedColumn, which regenerates it and collects its bar statistics before any
// drawing call. The document is never saved; the checks walk the entity list, so a text or
// dimension counts as soon as the draw call has added it.
struct PreparedColumn {
    std::shared_ptr<Column2> column;
    explicit PreparedColumn(std::shared_ptr<Column2> c) : column(std::move(c))
    {
        column->setSixFlags(1);
        column->regenerate();
        // The group holds raw pointers; the shared pointer above keeps this sole member alive.
        column->groupedObjects = {column.get()};
        column->collectRebarStatistics();
    }
};

TEST(ColumnSheetModel, ColumnDetailAnnotation)
{
    struct Case {
        float sizeY, spacing1, spacing2;
        bool circular;
        std::string sizeLine, hoopTail;
    };
    // Sizes are given in metres and printed in millimetres, so 0.5 becomes 500. Two equal spacings
    // shrink to one number, and a circular section prints its first size twice: size_y is 0.5 in
    // the third case, yet the text reads 600*600.
    const Case cases[] = {
        {0.5f, 0.1f, 0.2f, false, "600*500", "@100/200"},
        {0.5f, 0.1f, 0.1f, false, "600*500", "@100"},
        {0.5f, 0.1f, 0.2f, true, "600*600", "@100/200"},
    };
    for (const Case& c : cases) {
        ColumnStack stack;
        PreparedColumn p(stack.column(0, 0, 0));
        auto section = p.column->findDrawingSetting();
        ASSERT_TRUE(section);
        section->size_y = c.sizeY;
        section->isCycle = c.circular;
        section->hoopSpace1 = c.spacing1;
        section->hoopSpace2 = c.spacing2;
        DXF_IO doc;
        doc.newDocument("unused.dxf", false);
        p.column->drawColumnDetail(doc, Vector3::ZERO);
        std::string annotation;
        // The annotation is recognised by its beginning, "Z600"; if several texts matched, the
        // last would be kept.
        for (DRW_Entity* e : doc.data->modelSpace->entities)
            if (auto* m = dynamic_cast<DRW_MText*>(e); m && m->text.rfind("Z600", 0) == 0)
                annotation = m->text;
        ASSERT_FALSE(annotation.empty());
        const std::string grade = rebarGradeSymbolCad(section->rebarIntensity_vertical);
        const size_t corners = p.column->verticalCornerBars->copyBendRebarList().size();
        // Radii are in metres, so a factor of 2000 gives the diameter in millimetres: 0.01 becomes
        // 20.
        const long cornerDiameter =
            std::lround(double(p.column->verticalCornerBars->copyBendRebarList().front()->radius) * 2000.0);
        const std::string cornerLine = std::to_string(corners) + grade + std::to_string(cornerDiameter);
        EXPECT_NE(annotation.find(c.sizeLine), std::string::npos) << annotation;
        EXPECT_NE(annotation.find(cornerLine), std::string::npos) << annotation;
        // Comparing from the last '@' to the end of the text tells the cases apart: a plain search
        // for "@100" would also succeed in "@100/200".
        const size_t at = annotation.rfind('@');
        ASSERT_NE(at, std::string::npos) << annotation;
        EXPECT_EQ(annotation.substr(at), c.hoopTail) << annotation;
        // 0xEE is the first UTF-8 byte of U+E000 to U+EFFF, which lies in the private use area.
        EXPECT_EQ(annotation.find('\xee'), std::string::npos) << "scene glyphs in a DXF text";
    }
}

TEST(ColumnSheetModel, ColumnDetailDimensionsTheCageOfAHollowColumnOnly)
{
    // Type 1 adds the cage rectangle's spans to the outline's; the square cage of mode 1 is
    // 0.06 inside the smaller side, so its spans are the section less twice the cover.
    auto dimensions = [](int32_t type, std::vector<double>* measured) {
        // Each call builds its own stack, so the column type set for one count cannot reach the
        // other.
        ColumnStack stack;
        PreparedColumn p(stack.column(0, 0, 0));
        p.column->setting->mColumnType = type;
        DXF_IO doc;
        doc.newDocument("unused.dxf", false);
        p.column->drawColumnDetail(doc, Vector3::ZERO);
        size_t n = 0;
        for (DRW_Entity* e : doc.data->modelSpace->entities)
            if (auto* d = dynamic_cast<DRW_DimAligned*>(e)) {
                ++n;
                if (measured) {
                    const DRW_Coord a = d->getDef1Point(), b = d->getDef2Point();
                    // The larger of the two axis differences is the span of a horizontal or a
                    // vertical dimension alike.
                    measured->push_back(std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)));
                }
            }
        return n;
    };
    std::vector<double> hollow;
    const size_t plain = dimensions(0, nullptr), withCage = dimensions(1, &hollow);
    EXPECT_GT(withCage, plain);
    // 600 - 2 x 60 = 480 in drawing units; the tolerance absorbs float rounding.
    EXPECT_TRUE(std::any_of(hollow.begin(), hollow.end(), [](double v) { return std::fabs(v - 480) < 0.6; }));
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
    // Counted after the first detail, whose entities are already in this document.
    const size_t entities = doc.data->modelSpace->entities.size();
    const VORN::Vector2 none = p.column->drawHoopDetail(doc, Vector3::ZERO, 1);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(doc.data->modelSpace->entities.size(), entities);
}

}  // namespace
}  // namespace zel
