// The contents-page layout: defaults, scaling, moving, handles and its record.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "LayoutRecordBytes.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"

using namespace zel;
using layoutbytes::framed;

// Exercises the contents page first as a plain object (defaults, scaling, moving), then with a
// live manager, and last through its byte record. LayoutRect arguments run left, top, right,
// bottom, so the default sheet is 0.21 wide and 0.297 high. The five handle rectangles are kept
// apart from the table: scaling leaves them alone, moving shifts them, and applyHandles copies the
// last one into the table rectangle.
TEST(LayoutSetContents, Defaults)
{
    LayoutSet_Contents contents;
    EXPECT_EQ(contents.scale, 1.0f);
    EXPECT_EQ(contents.sheetRect, LayoutRect(0.0f, 0.297f, 0.21f, 0.0f));
    EXPECT_EQ(contents.templatePath, "resource/dwg/contents.dxf");
    EXPECT_EQ(contents.rowCount, 21);
    EXPECT_EQ(contents.columnSwitches, (std::array<bool, 4>{false, true, true, true}));
    EXPECT_EQ(contents.handleRects[4], LayoutRect(0.0678125f, 0.238132f, 0.1407694f, 0.0284471f));
}

TEST(LayoutSetContents, ScaleMovesPageTableAndAnchorsOnly)
{
    LayoutSet_Contents contents;
    const auto handles = contents.handleRects;
    contents.setScale(25.0f);
    EXPECT_NEAR(contents.sheetRect.right, 5.25f, 1e-5f);
    EXPECT_NEAR(contents.sheetRect.top, 7.425f, 1e-5f);
    EXPECT_NEAR(contents.columnAnchors[0].x, 2.5f, 1e-5f);
    EXPECT_EQ(contents.columnAnchors[0].y, 0.0f);
    EXPECT_EQ(contents.handleRects, handles);
    EXPECT_EQ(contents.columnTops, (std::array<float, 4>{}));

    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // NaN and infinity are ignored and leave 25, whereas the zero further down is taken as 1
        // and brings the width back from 5.25 to 0.21.
        contents.setScale(bad);
        EXPECT_EQ(contents.scale, 25.0f);
    }
    contents.setScale(0.0f);
    EXPECT_EQ(contents.scale, 1.0f);
    EXPECT_NEAR(contents.sheetRect.right, 0.21f, 1e-6f);
}

TEST(LayoutSetContents, MoveToOrigin)
{
    LayoutSet_Contents contents;
    contents.sheetRect = LayoutRect(1.0f, 2.297f, 1.21f, 2.0f);
    contents.columnAnchors[1] = {0.5f, 0.25f};
    contents.columnTops[0] = 0.7f;
    const LayoutRect handle = contents.handleRects[2];
    // Subtracts the sheet's lower left corner (1, 2), so anchor 1 goes from (0.5, 0.25) to (-0.5,
    // -1.75). The column tops stay put.
    contents.moveToOrigin();
    EXPECT_EQ(contents.sheetRect.left, 0.0f);
    EXPECT_EQ(contents.sheetRect.bottom, 0.0f);
    EXPECT_NEAR(contents.columnAnchors[1].x, -0.5f, 1e-6f);
    EXPECT_NEAR(contents.columnAnchors[1].y, -1.75f, 1e-6f);
    EXPECT_NEAR(contents.columnAnchors[0].y, -2.0f, 1e-6f);
    EXPECT_NEAR(contents.handleRects[2].top, handle.top - 2.0f, 1e-6f);
    EXPECT_EQ(contents.columnTops[0], 0.7f);
}

TEST(LayoutSetContents, ApplyHandlesMakesTheLayoutTheManagers)
{
    // Must exist before applyHandles runs, because that call is handed no manager and still fills
    // this one's contents.
    LayoutManager manager;
    auto contents = std::make_shared<LayoutSet_Contents>();
    contents->applyHandles(contents);
    EXPECT_EQ(manager.contents, contents);
    EXPECT_EQ(contents->tableRect, contents->handleRects[4]);
    EXPECT_NEAR(contents->columnAnchors[2].x, -0.058f, 1e-6f);
    EXPECT_NEAR(contents->columnAnchors[0].x, 0.1078569f, 1e-6f);
    for (float top : contents->columnTops)
        EXPECT_EQ(top, 0.238132f);
    // Index 5 is past the last handle and reads as an empty rectangle. The write to -1 is dropped,
    // which handle 0 shows by keeping its left edge.
    EXPECT_EQ(contents->getHandle(5), LayoutRect());
    contents->setHandle(LayoutRect(1, 1, 1, 1), -1);
    EXPECT_EQ(contents->getHandle(0).left, 0.0098125f);
}

TEST(LayoutSetContents, RecordsOfBothForms)
{
    for (int version : {120, 129, 130, 516}) {
        LayoutSet_Contents contents;
        // The nines reveal whether load wrote the tops: records before 130 carry none, so 9 must
        // survive there.
        contents.columnTops = {9, 9, 9, 9};
        Loader loader(framed(layoutbytes::contentsRecord(version)));
        contents.load(loader, version);
        EXPECT_TRUE(loader.atEnd()) << version;
        EXPECT_EQ(contents.scale, 1.5f);
        EXPECT_EQ(contents.columnAnchors[3].y, 0.04f);
        EXPECT_EQ(contents.columnTops[1], version >= 130 ? 0.21f : 9.0f) << version;
        EXPECT_EQ(contents.rowCount, 25);
        EXPECT_EQ(contents.columnSwitches, (std::array<bool, 4>{true, false, true, false}));
    }
    LayoutSet_Contents contents;
    Loader loader(framed(layoutbytes::contentsRecord(516)));
    contents.load(loader, 516);
    ArchiveWriter writer;
    contents.save(writer);
    // Saving what was read from a 516 record must give the same bytes back.
    EXPECT_TRUE(writer.bytes() == framed(layoutbytes::contentsRecord(516)));

    const std::string whole = framed(layoutbytes::contentsRecord(516));
    // Starts at one byte and stops one short of the whole, so each input is a true prefix.
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        LayoutSet_Contents partial;
        Loader short_(whole.substr(0, cut));
        EXPECT_THROW(partial.load(short_, 516), LoaderError) << cut;
    }
}
