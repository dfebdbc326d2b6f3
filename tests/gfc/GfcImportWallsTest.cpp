// The wall step of the GFC import: wall outlines joined, columns cut out, straight wall pieces
// along pairs of parallel faces.
#include "gfc/GFC_IO_Import.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace zel;

ElementSection wallRect(float x0, float y0, float x1, float y1, const char16_t* id = u"W")
{
    ElementSection s;
    s.outline = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    s.height = 3.0f;
    s.elevation = 0.0f;
    s.width = std::min(x1 - x0, y1 - y0);
    s.id = id;
    s.commentSetting = std::make_shared<SearchResult::GfcCommentSetting>();
    return s;
}

struct WallRun {
    GFC_IO_Import importer;
    std::shared_ptr<GFC_IO_Import::ThreadRunResource> resource = std::make_shared<GFC_IO_Import::ThreadRunResource>();
    std::vector<ElementSection> pieces;
    std::vector<std::u16string> dropped;

    WallRun(std::vector<ElementSection> walls, std::vector<ElementSection> columns = {})
    {
        importer.floors.emplace_back();
        importer.floors[0].wallSections = std::move(walls);
        importer.floors[0].columnSections = std::move(columns);
        auto groups = groupSectionsByBounds(importer.floors[0].wallSections);
        auto out = std::make_shared<std::vector<std::vector<ElementSection>>>(groups->size());
        resource->droppedWalls = std::make_shared<std::vector<std::vector<std::u16string>>>(groups->size());
        for (size_t i = 0; i < groups->size(); ++i)
            EXPECT_EQ(importer.runWallGroupTask(nullptr, resource, i, groups, out), 0);
        for (auto& slot : *out)
            for (auto& s : slot)
                pieces.push_back(std::move(s));
        for (auto& ids : *resource->droppedWalls)
            dropped.insert(dropped.end(), ids.begin(), ids.end());
    }
};

float stripWidth(const ElementSection& s)
{
    // Outline corners: start and end on one side, then end and start on the other.
    const VORN::Vector2 a = s.outline[0], d = s.outline[3];
    return (a - d).length();
}

float pieceLength(const ElementSection& s) { return (s.end - s.start).length(); }

TEST(GfcImportWalls, LOfTwoWallsGivesOnePiecePerLeg)
{
    // Legs 0.2 thick: x from 0 to 6 along y in [0, 0.2], and y from 0 to 4 along x in [5.8, 6].
    WallRun run({wallRect(0, 0, 6, 0.2f, u"A"), wallRect(5.8f, 0, 6, 4, u"B")});
    ASSERT_EQ(run.pieces.size(), 2u);
    for (const ElementSection& s : run.pieces) {
        EXPECT_NEAR(stripWidth(s), 0.2f, 1e-4);
        EXPECT_EQ(s.outline.size(), 4u);
        EXPECT_FLOAT_EQ(s.height, 3.0f);
        EXPECT_TRUE(s.commentSetting);
    }
    // Each leg runs on its own centre line up to the corner.
    const auto alongX = std::fabs(run.pieces[0].end.x - run.pieces[0].start.x) > 1 ? 0 : 1;
    const ElementSection& x = run.pieces[size_t(alongX)];
    const ElementSection& y = run.pieces[size_t(1 - alongX)];
    EXPECT_NEAR(x.start.z, 0.1f, 1e-4);
    EXPECT_NEAR(y.start.x, 5.9f, 1e-4);
    EXPECT_GT(std::max(x.start.x, x.end.x), 5.75f);
    EXPECT_NEAR(std::max(y.start.z, y.end.z), 4.0f, 0.011f);
    EXPECT_TRUE(run.dropped.empty());
}

TEST(GfcImportWalls, ColumnCutsTheWallInTwo)
{
    ElementSection column = wallRect(2.7f, -0.2f, 3.3f, 0.4f, u"C");
    WallRun run({wallRect(0, 0, 6, 0.2f, u"A")}, {column});
    ASSERT_EQ(run.pieces.size(), 2u);
    for (const ElementSection& s : run.pieces) {
        EXPECT_NEAR(pieceLength(s), 2.7f, 0.021f);
        EXPECT_NEAR(stripWidth(s), 0.2f, 1e-4);
    }
    // A column that only touches the wall's box along an edge is not cut out.
    WallRun touching({wallRect(0, 0, 6, 0.2f, u"A")}, {wallRect(2.7f, 0.2f, 3.3f, 0.8f, u"C")});
    ASSERT_EQ(touching.pieces.size(), 1u);
    EXPECT_NEAR(pieceLength(touching.pieces[0]), 6.0f, 0.021f);
}

TEST(GfcImportWalls, ThicknessBounds)
{
    struct Case {
        float thickness;
        size_t pieces;
    } cases[] = {{0.1f, 0}, {0.2f, 1}, {0.59f, 1}, {0.61f, 0}};
    for (const Case& c : cases) {
        WallRun run({wallRect(0, 0, 6, c.thickness, u"A")});
        EXPECT_EQ(run.pieces.size(), c.pieces) << c.thickness;
        // A wall that gives no piece is named for the closing hint.
        EXPECT_EQ(run.dropped.size(), c.pieces == 0 ? 1u : 0u) << c.thickness;
    }
}

TEST(GfcImportWalls, OpeningsFollowThePieceThatHoldsThem)
{
    ElementSection wall = wallRect(0, 0, 6, 0.2f, u"A");
    wall.pointPairs.push_back({VORN::Vector3(1, 0, 0.0f), VORN::Vector3(2, 2.1f, 0.2f)});  // in the left piece
    wall.pointPairs.push_back({VORN::Vector3(3, 0, 0.1f), VORN::Vector3(3.1f, 2, 0.1f)});  // inside the column
    ElementSection column = wallRect(2.7f, -0.2f, 3.3f, 0.4f, u"C");
    WallRun run({wall}, {column});
    ASSERT_EQ(run.pieces.size(), 2u);
    size_t pairs = 0;
    for (const ElementSection& s : run.pieces)
        pairs += s.pointPairs.size();
    EXPECT_EQ(pairs, 1u);
}

TEST(GfcImportWalls, RejectedOutlinePassesThrough)
{
    // A bow tie crosses itself: the exact kernel takes no such polygon, so it goes on as it is.
    ElementSection bowTie;
    bowTie.outline = {{0, 0}, {6, 0.2f}, {6, 0}, {0, 0.2f}};
    bowTie.id = u"X";
    WallRun run({bowTie, wallRect(0, 3, 6, 3.2f, u"A")});
    EXPECT_EQ(run.pieces.size(), 1u);  // the good wall; the bow tie has no parallel faces
}

}  // namespace
