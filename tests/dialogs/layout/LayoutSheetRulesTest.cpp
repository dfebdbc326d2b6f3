// The sheet-layout editors' rules without windows: sheet <-> frame mapping, snapping, paper
// labels, the size test of frame drawings written by ezdxf, the layout list after deletes and
// undo, the boxes, the write-back of moved view frames with undo, and the undo busy mark.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "RecordingConsole.h"
#include "TestSupport.h"
#include "dialogs/BackgroundDrawingCache.h"
#include "dialogs/LayoutSheetRules.h"
#include "dialogs/SheetKindTable.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Beam.h"
#include "layout/LayoutSet_SubPlate.h"
#include "model/UndoStack.h"

using namespace zel;
using namespace zel::layoutsheet;

namespace {

// Feeds the layout editors' rule functions small worked numbers and compares what comes back.
// Rectangles are given as left, top, right, bottom with y pointing up, so this A2 sheet at scale
// 40 is 23.76 wide and 16.8 high; sheet frames are fractions counted from the sheet's left and top
// edges. The drawing tests write real DXF files into a temporary folder and load them through the
// cache. The write-back tests pass a null group pointer, which the edit sets when it records a
// step; the step lands on the fixture's UndoStack although no stack is passed in.
const LayoutRect kA2Sheet(0.0f, 0.42f * 40.0f, 0.594f * 40.0f, 0.0f);

// Compares edge by edge, so a failure names the edge that is off.
void expectRectNear(const LayoutRect& a, const LayoutRect& b, float tolerance)
{
    EXPECT_NEAR(a.left, b.left, tolerance);
    EXPECT_NEAR(a.top, b.top, tolerance);
    EXPECT_NEAR(a.right, b.right, tolerance);
    EXPECT_NEAR(a.bottom, b.bottom, tolerance);
}

// --- sheet coordinates -----------------------------------------------------------------------

TEST(SheetMapping, RandomRectanglesMapToTheFrameAndBack)
{
    // The fixed seed repeats the same sequence on each run, so a failing rectangle can be found
    // again.
    std::mt19937 random(83);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int n = 0; n < 500; ++n) {
        const float left = unit(random) * 50.0f - 25.0f;
        const float bottom = unit(random) * 50.0f - 25.0f;
        // The sheet is at least 1 unit wide and high, which keeps the division by its extent well
        // away from zero.
        const LayoutRect sheet(left, bottom + 1.0f + unit(random) * 30.0f, left + 1.0f + unit(random) * 30.0f, bottom);
        // The corner stays within the first nine tenths of the sheet, so there is room left for a
        // rectangle to its right and below it.
        const float x0 = sheet.left + unit(random) * layoutRectWidth(sheet) * 0.9f;
        const float y0 = sheet.top - unit(random) * layoutRectHeight(sheet) * 0.9f;
        // The far edges are picked between the corner and the sheet's right and bottom edges, so
        // the rectangle lies inside the sheet, though it may be very thin.
        const LayoutRect r(x0, y0, x0 + (sheet.right - x0) * unit(random), y0 - (y0 - sheet.bottom) * unit(random));
        const FrameRelative f = relativeFrame(sheet, r);
        EXPECT_GE(f.x, 0.0f);
        // The far edge may touch the sheet's edge, and float rounding can then carry the sum
        // slightly past 1.
        EXPECT_LE(f.x + f.width, 1.0001f);
        EXPECT_LE(f.y + f.height, 1.0001f);
        expectRectNear(rectFromRelative(sheet, f), r, 1e-4f);
    }
}

TEST(SheetMapping, WorkedValuesAndDegenerateSheet)
{
    // The sheet is 20 x 20. The frame is 10 wide and 5 high, giving 0.5 and 0.25; it starts 5 from
    // the left edge and 5 below the top (20 - 15), giving 0.25 for both x and y.
    const LayoutRect sheet(10.0f, 20.0f, 30.0f, 0.0f);
    const FrameRelative f = relativeFrame(sheet, LayoutRect(15.0f, 15.0f, 25.0f, 10.0f));
    EXPECT_FLOAT_EQ(f.width, 0.5f);
    EXPECT_FLOAT_EQ(f.height, 0.25f);
    EXPECT_FLOAT_EQ(f.x, 0.25f);
    EXPECT_FLOAT_EQ(f.y, 0.25f);
    // A sheet without extent places every frame at zero instead of producing NaN.
    const FrameRelative flat = relativeFrame(LayoutRect(1.0f, 1.0f, 1.0f, 1.0f), LayoutRect(0.0f, 1.0f, 1.0f, 0.0f));
    EXPECT_EQ(flat.width, 0.0f);
    EXPECT_EQ(flat.x, 0.0f);
}

TEST(SheetMapping, TableFrameScalesFromTheAreaRightEdge)
{
    // The area is 4 wide on a sheet 20 wide, so its frame takes 0.2 and starts at 10 / 20 = 0.5.
    // With factor 2 the width becomes 0.4, and as the right edge stays at 14 / 20 = 0.7, the frame
    // now starts at 0.3.
    const LayoutRect sheet(0.0f, 10.0f, 20.0f, 0.0f);
    const LayoutRect area(10.0f, 8.0f, 14.0f, 2.0f);
    const FrameRelative one = tableFrame(sheet, area, 1.0f);
    EXPECT_FLOAT_EQ(one.width, 0.2f);
    EXPECT_FLOAT_EQ(one.x, 0.5f);
    const FrameRelative twice = tableFrame(sheet, area, 2.0f);
    EXPECT_FLOAT_EQ(twice.width, 0.4f);
    EXPECT_FLOAT_EQ(twice.x, 0.3f);
    EXPECT_FLOAT_EQ(twice.x + twice.width, 0.7f);  // right edge kept
    // The factor works on the width alone; the height and the top position come from the area
    // unchanged.
    EXPECT_FLOAT_EQ(twice.height, one.height);
    EXPECT_FLOAT_EQ(twice.y, one.y);
    // The caption multiplies both arguments and turns metres into millimetres: 1.2 x 0.0025 =
    // 0.003 m, shown as 3.0 mm.
    EXPECT_EQ(tableTextCaption(1.2f, 0.0025f), "表格文字高度：\r\n3.0(mm)");
}

TEST(SheetMapping, SheetImageOverTheViewOverlay)
{
    // A 0.42 x 0.297 sheet at scale 40 over a view showing x -0.1..0.5 and z 0.0..0.4.
    const LayoutRect sheet(0.0f, 0.297f * 40.0f, 0.42f * 40.0f, 0.0f);
    // Divided by the scale, the sheet is 0.42 x 0.297 again. The view spans 0.6 x 0.4, so the
    // image covers 0.42 / 0.6 = 0.7 and 0.297 / 0.4 = 0.7425 of it. It starts 0.1 right of the
    // view's left edge, and both begin at height 0.
    const FrameRelative f = sheetOverView(sheet, 40.0f, LayoutRect(-0.1f, 0.0f, 0.5f, 0.4f));
    EXPECT_NEAR(f.width, 0.7f, 1e-5f);
    EXPECT_NEAR(f.height, 0.7425f, 1e-5f);
    EXPECT_NEAR(f.x, 0.1f / 0.6f, 1e-5f);
    EXPECT_NEAR(f.y, 0.0f, 1e-5f);
    // A scale of zero gives an empty image, so the sheet size is not divided by it.
    const FrameRelative none = sheetOverView(sheet, 0.0f, LayoutRect(-0.1f, 0.0f, 0.5f, 0.4f));
    EXPECT_EQ(none.width, 0.0f);
}

// --- snapping --------------------------------------------------------------------------------

TEST(FrameSnap, SnapsBelowFivePixels)
{
    // Offsets of the dragged corner in pixels, and for each axis whether it should snap to the
    // resting corner.
    struct Case {
        float dx, dy;
        bool snapX, snapY;
    };
    // The limit is strict: 4.9 snaps and 5.0 does not, in either direction. The axes are decided
    // separately, so an offset of (-4.9, 30) snaps in x and leaves y where it is.
    const Case cases[] = {{4.0f, 0.0f, true, true},   {5.0f, 0.0f, false, true}, {-4.9f, 30.0f, true, false},
                          {0.0f, 4.0f, true, true},   {20.0f, 5.0f, false, false}, {-5.0f, -4.0f, false, true}};
    for (const Case& c : cases) {
        // Entry 0 is the dragged frame at its offset and entry 1 the resting one at (100, 50). The
        // index passed to snapFramePosition tells which entry is being moved.
        const std::vector<PixelPoint> corners{{100.0f + c.dx, 50.0f + c.dy}, {100.0f, 50.0f}};
        const auto to = snapFramePosition(0, corners);
        ASSERT_TRUE(to);
        EXPECT_EQ(to->x, c.snapX ? 100.0f : 100.0f + c.dx) << c.dx << "," << c.dy;
        EXPECT_EQ(to->y, c.snapY ? 50.0f : 50.0f + c.dy) << c.dx << "," << c.dy;
    }
}

TEST(FrameSnap, LaterFrameWinsAndBadIndexDoesNothing)
{
    // Seen from x = 100 both other corners are in reach, 97 by 3 pixels and 102 by 2, and the
    // result is 102, the later entry. In y they are 100 and 200 pixels away, so y stays at 100.
    const std::vector<PixelPoint> corners{{100.0f, 100.0f}, {97.0f, 0.0f}, {102.0f, 300.0f}};
    EXPECT_EQ(snapFramePosition(0, corners)->x, 102.0f);
    EXPECT_EQ(snapFramePosition(0, corners)->y, 100.0f);
    // Index 3 is one past the three corners and gives an empty result instead of a position.
    EXPECT_FALSE(snapFramePosition(3, corners));
}

// --- background drawings and paper -----------------------------------------------------------

TEST(BackgroundSize, ShortSideBetweenA4AndA1)
{
    // Width and height of the drawing in metres.
    struct Case {
        float x, z;
        BackgroundCheck check;
    };
    // The shorter side decides, whichever way round the sheet lies. The limits have a small
    // tolerance: 0.20995 passes for 0.21, while 0.8412 is already too much for 0.841. A NaN side
    // counts as a wrong size, so it can't slip through the comparisons.
    const Case cases[] = {{0.2f, 0.3f, BackgroundCheck::WrongSize},      {0.21f, 0.297f, BackgroundCheck::Accepted},
                          {0.841f, 1.189f, BackgroundCheck::Accepted},   {0.20995f, 0.3f, BackgroundCheck::Accepted},
                          {1.189f, 0.8412f, BackgroundCheck::WrongSize}, {0.42f, NAN, BackgroundCheck::WrongSize}};
    for (const Case& c : cases)
        EXPECT_EQ(checkBackground(false, c.x, c.z), c.check) << c.x << " x " << c.z;
    // The first argument marks a drawing that could not be read and outweighs the size: an A2
    // sheet, which would fit, still reports Unreadable.
    EXPECT_EQ(checkBackground(true, 0.42f, 0.594f), BackgroundCheck::Unreadable);
    EXPECT_EQ(backgroundMessage(BackgroundCheck::WrongSize), kBackgroundWrongSize);
    // An accepted drawing has an empty message.
    EXPECT_EQ(backgroundMessage(BackgroundCheck::Accepted), "");
}

TEST(PaperLabel, FormatsOfTheNationalStandard)
{
    // Short x long sides in millimetres of the A series (A4 210 x 297 ... A1 594 x 841).
    struct Case {
        float w, h;
        const char* label;
    };
    // Orientation does not matter, as A3 appears both ways round. Small deviations keep the plain
    // name: a short side of 0.3 or a long side of 0.465 is still A3. A clearly longer sheet gets a
    // plus, such as 0.297 x 0.6, and a size above A1 leaves the name empty.
    const Case cases[] = {{0.21f, 0.297f, "规格：A4"},  {0.297f, 0.42f, "规格：A3"}, {0.42f, 0.297f, "规格：A3"},
                          {0.42f, 0.594f, "规格：A2"},  {0.594f, 0.841f, "规格：A1"}, {0.297f, 0.6f, "规格：A3+"},
                          {0.841f, 1.189f, "规格："},   {0.297f, 0.465f, "规格：A3"}, {0.3f, 0.42f, "规格：A3"},
                          {0.594f, 1.051f, "规格：A1+"}};
    // The size is multiplied by 25 to make a sheet rectangle, and the label function divides by
    // the same scale before it looks up the format.
    for (const Case& c : cases)
        EXPECT_EQ(paperFormatLabel(LayoutRect(0.0f, c.h * 25.0f, c.w * 25.0f, 0.0f), 25.0f), c.label)
            << c.w << " x " << c.h;
    // Without a usable scale the paper size is unknown, so only the prefix is shown.
    EXPECT_EQ(paperFormatLabel(kA2Sheet, 0.0f), "规格：");
}

TEST(NewLayouts, ScaleAndAxonometricStartPerKind)
{
    // Indexed by kind number. An entry has to stay in step with the kind order that SheetKindTable
    // and LayoutManager use.
    const float scales[] = {25.0f, 40.0f, 30.0f, 40.0f, 40.0f};
    for (int kind = 0; kind < 5; ++kind) {
        EXPECT_EQ(newLayoutScale(kind), scales[kind]);
        EXPECT_EQ(newLayoutAxonometricOne(kind), kind == 2 || kind == 4);
    }
}

TEST(NewLayouts, BeamNameTakesTheSmallestFreeNumber)
{
    // Names 1 and 3 are taken, so the new set fills the gap with 2 instead of continuing at 4. A
    // layout deleted in the middle thus frees its number.
    LayoutManager manager;
    manager.createSet("LayoutB1", kA2Sheet, 1, 40.0f);
    manager.createSet("LayoutB3", kA2Sheet, 1, 40.0f);
    const auto fresh = manager.createUniqueSet(kA2Sheet, 1, newLayoutScale(1));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->name, "LayoutB2");
}

// Frame drawings written by ezdxf and read by the program's DXF reader.
class FrameDrawings : public ::testing::Test {
protected:
    // Has the Python script write a frame of the given size and returns its path. The helper
    // returns a value, so it can only use EXPECT: gtest's ASSERT macros need a void function.
    // After a failed script the test goes on with the path, and the script's output is in the
    // message.
    std::string frame(const std::string& name, double w, double h, const char* units = "mm")
    {
        const std::string path = (dir.path() / name).string();
        std::string out;
        EXPECT_EQ(::testsupport::runProgram({::testsupport::debianPython(),
                                           std::string(KVTA_SOURCE_DIR) + "/tests/dialogs/layout/frame_fixture.py",
                                           path, std::to_string(w), std::to_string(h), units},
                                          &out),
                  0)
            << out;
        return path;
    }
    ::testsupport::RecordingConsole console;
    ::testsupport::TempDir dir;
};

TEST_F(FrameDrawings, SheetsAtOneToOneAcceptedOthersRefused)
{
    // A null paper marks a drawing that isn't accepted, for which no sheet size or label is
    // compared.
    struct Case {
        const char* name;
        double w, h;
        const char* units;
        BackgroundCheck check;
        const char* paper;
    };
    // The numbers alone don't decide. An A2 frame passes as 594 x 420 in millimetres but is
    // refused as 0.594 x 0.42 in metres. The short side of 209.95 still falls within the tolerance
    // below 210.
    const Case cases[] = {
        {"a4.dxf", 210, 297, "mm", BackgroundCheck::Accepted, "规格：A4"},
        {"a3.dxf", 420, 297, "mm", BackgroundCheck::Accepted, "规格：A3"},
        {"a2.dxf", 594, 420, "mm", BackgroundCheck::Accepted, "规格：A2"},
        {"a1.dxf", 841, 594, "mm", BackgroundCheck::Accepted, "规格：A1"},
        {"a0.dxf", 1189, 841, "mm", BackgroundCheck::Accepted, "规格："},
        {"a2_metres.dxf", 0.594, 0.42, "m", BackgroundCheck::WrongSize, nullptr},
        {"small.dxf", 200, 300, "mm", BackgroundCheck::WrongSize, nullptr},
        {"edge.dxf", 209.95, 300, "mm", BackgroundCheck::Accepted, "规格：A4"},
        {"empty.dxf", 0, 0, "empty", BackgroundCheck::Unreadable, nullptr},
    };
    for (const Case& c : cases) {
        // A new cache for each case keeps an earlier drawing from answering for a later file.
        BackgroundDrawingCache cache;
        const auto entry = cache.load(frame(c.name, c.w, c.h, c.units));
        // The editor's message: none for a sheet it takes, the size hint, or the import failure
        // (also when the reader itself refuses the empty file and gives no drawing).
        EXPECT_EQ(entry.check, c.check) << c.name;
        const char* message = c.check == BackgroundCheck::Accepted    ? ""
                              : c.check == BackgroundCheck::WrongSize ? kBackgroundWrongSize
                                                                      : kBackgroundUnreadable;
        EXPECT_EQ(backgroundMessage(entry.check), message) << c.name;
        // An unreadable file may come back with or without a drawing, and both are accepted here.
        // Without this exit the assertion below would fail for a reader that gives none.
        if (c.check == BackgroundCheck::Unreadable && !entry.drawing)
            continue;  // nothing to lay under the sheet either
        ASSERT_TRUE(entry.drawing) << c.name;
        if (c.paper) {
            // The sheet comes back in metres, a thousandth of the millimetres in the file: 420
            // becomes 0.42. That is why the label is then asked for with scale 1.
            EXPECT_NEAR(layoutRectWidth(entry.sheet), c.w / 1000.0, 1e-4) << c.name;
            EXPECT_NEAR(layoutRectHeight(entry.sheet), c.h / 1000.0, 1e-4) << c.name;
            EXPECT_EQ(paperFormatLabel(entry.sheet, 1.0f), c.paper) << c.name;
        }
    }
}

TEST_F(FrameDrawings, CacheParsesOnceUntilTheFileChanges)
{
    // parseCount is the measure here: a load answered from memory leaves it alone, and a load that
    // reads the file raises it by one.
    const std::string path = frame("a2.dxf", 594, 420);
    BackgroundDrawingCache cache;
    const auto first = cache.load(path);
    const auto again = cache.load(path);
    EXPECT_EQ(cache.parseCount(), 1);
    // Both loads hand out the same drawing, not two equal ones.
    EXPECT_EQ(first.drawing, again.drawing);
    frame("a2.dxf", 1189, 841);  // another drawing on disk (longer numbers: another file size)
    const auto changed = cache.load(path);
    EXPECT_EQ(cache.parseCount(), 2);
    EXPECT_NEAR(layoutRectWidth(changed.sheet), 1.189, 1e-4);
    // A missing file gives no drawing and isn't counted as a parse, as the count is still 2 below.
    EXPECT_FALSE(cache.load((dir.path() / "missing.dxf").string()).drawing);
    cache.load(path);
    EXPECT_EQ(cache.parseCount(), 2);  // a missing file elsewhere does not drop this one
    std::filesystem::remove(path);
    EXPECT_FALSE(cache.load(path).drawing);
    // The file returns with the content it had at the start. It still has to be parsed, because
    // the failed load in between removed its entry.
    frame("a2.dxf", 594, 420);
    cache.load(path);
    EXPECT_EQ(cache.parseCount(), 3);  // the vanished file was forgotten
}

TEST_F(FrameDrawings, CacheKeepsTheRecentDrawingsOfSeveralLayouts)
{
    BackgroundDrawingCache cache;
    std::vector<std::string> paths;
    // The loop includes kCapacity itself, so there is one file more than the cache can hold.
    for (size_t i = 0; i <= BackgroundDrawingCache::kCapacity; ++i)
        paths.push_back(frame("f" + std::to_string(i) + ".dxf", 594, 420));
    // Switching between two layouts with different frames parses each once.
    for (int round = 0; round < 3; ++round) {
        // Six loads but two parses. A cache holding a single drawing would parse again on each
        // switch.
        cache.load(paths[0]);
        cache.load(paths[1]);
    }
    EXPECT_EQ(cache.parseCount(), 2);
    for (const auto& p : paths)
        cache.load(p);  // one more than the cache keeps: the oldest goes
    // The first two files are still held and the others are parsed once, so the count equals the
    // number of files. Loading the last file pushes out the first.
    EXPECT_EQ(cache.parseCount(), static_cast<int64_t>(paths.size()));
    cache.load(paths.back());
    EXPECT_EQ(cache.parseCount(), static_cast<int64_t>(paths.size()));
    // This file was the first to be loaded and also the one unused for longest, so it is the one
    // that went and must be parsed again.
    cache.load(paths[0]);
    EXPECT_EQ(cache.parseCount(), static_cast<int64_t>(paths.size()) + 1);
}

TEST(BackgroundSearch, StoredPathThenProjectFolderThenLayoutFolder)
{
    ::testsupport::TempDir dir;
    // Creates the parent folders and a tiny file. The search only has to find it, so its content
    // is never parsed in this test.
    const auto make = [&](const std::filesystem::path& p) {
        std::filesystem::create_directories(p.parent_path());
        ::testsupport::writeFileBytes(p, "0\nEOF\n");
        return p.string();
    };
    const std::string stored = make(dir.path() / "frames" / "A2.dxf");
    // The project and layout files themselves are never created; only the folders in their paths
    // matter to the search.
    const std::string project = (dir.path() / "project" / "tower.kvtx").string();
    const std::string layouts = (dir.path() / "layouts" / "beams.layout").string();
    EXPECT_EQ(findBackgroundFile(stored, project, layouts), stored);
    // The stored path is in Windows form. The file name has to be cut off at the backslash even
    // where that is not a path separator, or A1.dxf would not be found in the other folders.
    const std::string moved = "C:\\old\\frames\\A1.dxf";
    // Neither folder holds an A1.dxf yet. The files are added one after the other below, so each
    // step shows which folder is taken.
    EXPECT_FALSE(findBackgroundFile(moved, project, layouts));
    const std::string inLayouts = make(dir.path() / "layouts" / "A1.dxf");
    EXPECT_EQ(findBackgroundFile(moved, project, layouts), inLayouts);
    const std::string inProject = make(dir.path() / "project" / "A1.dxf");
    EXPECT_EQ(findBackgroundFile(moved, project, layouts), inProject);  // the project folder first
    // An empty project path, as for a project not yet saved, skips that folder and goes on to the
    // layout folder.
    EXPECT_EQ(findBackgroundFile(moved, "", layouts), inLayouts);
    EXPECT_FALSE(findBackgroundFile(moved, "", ""));
    // Without a stored path there is no file name to look for, so nothing is found.
    EXPECT_FALSE(findBackgroundFile("", project, layouts));
    // A folder of that name is no drawing.
    std::filesystem::create_directories(dir.path() / "project" / "A3.dxf");
    EXPECT_FALSE(findBackgroundFile("/nowhere/A3.dxf", project, ""));
}

// --- layout list -----------------------------------------------------------------------------

TEST(LayoutList, CurrentAfterDelete)
{
    struct Case {
        // The remaining count is taken after the removal: deleting index 2 of three layouts leaves
        // 2, and the new last index is 1.
        int removed, current, remaining;
        int expected;
        // True when the current layout itself was deleted and another takes its place. If its
        // index merely shifts, the same layout stays open and needs no new selection.
        bool reselect;
    };
    const Case cases[] = {
        {2, 2, 2, 1, true},    // the current last layout: the new last one
        {0, 0, 3, 0, true},    // the current first: the next one moves up
        {0, 2, 3, 1, false},   // above the current: the same layout stays current
        {3, 1, 3, 1, false},   // below the current
        {0, 0, 0, -1, false},  // the list is empty
    };
    for (const Case& c : cases) {
        const CurrentAfterDelete after = currentAfterDelete(c.removed, c.current, c.remaining);
        EXPECT_EQ(after.current, c.expected) << c.removed << "/" << c.current;
        EXPECT_EQ(after.reselect, c.reselect) << c.removed << "/" << c.current;
    }
}

TEST(LayoutList, CurrentAfterUndo)
{
    // An index past the end falls back to the last layout: 4 with 3 layouts gives 2. An index in
    // range stays, and so does -1 for no selection.
    EXPECT_EQ(currentAfterUndo(4, 3), 2);
    EXPECT_EQ(currentAfterUndo(1, 3), 1);
    EXPECT_EQ(currentAfterUndo(2, 0), 2);  // empty list: unchanged, only refreshed
    EXPECT_EQ(currentAfterUndo(-1, 3), -1);
}

TEST(LayoutList, RenameRefusesAnotherLayoutsName)
{
    LayoutManager manager;
    manager.createSet("LayoutB1", kA2Sheet, 1, 40.0f);
    manager.createSet("LayoutB2", kA2Sheet, 1, 40.0f);
    const auto sets = manager.setList(1);
    // The name is compared with the other layouts only, so a layout may keep its own name. Upper
    // and lower case count as equal, which is why layoutb2 is refused too.
    EXPECT_FALSE(renameAccepted(sets, 0, "LayoutB2"));
    EXPECT_FALSE(renameAccepted(sets, 0, "layoutb2"));
    EXPECT_TRUE(renameAccepted(sets, 0, "LayoutB1"));
    EXPECT_TRUE(renameAccepted(sets, 0, "Beams A2"));
    EXPECT_FALSE(renameAccepted(sets, 0, ""));
    // An index outside the list is refused even though the name is free.
    EXPECT_FALSE(renameAccepted(sets, 5, "Other"));
}

// --- boxes -----------------------------------------------------------------------------------

TEST(Boxes, ViewScaleAndDrawingScale)
{
    // A scale below 0.1 is raised to 0.1, not refused.
    EXPECT_EQ(viewScaleFromText("0.05"), 0.1f);
    EXPECT_EQ(viewScaleFromText("1."), 1.0f);
    EXPECT_EQ(viewScaleFromText(".5"), 0.5f);
    // Refused text gives no value at all, so a caller can tell it from a number. 1e400 is beyond
    // the range of a float.
    for (const char* bad : {"", ".", "1.2.3", "-1", "1e400", "abc"})
        EXPECT_FALSE(viewScaleFromText(bad)) << bad;
    // The text 1. already reads as 1.0, yet its closing dot is to be kept, so that a user can go
    // on typing the fraction.
    EXPECT_TRUE(keepsTypedFraction("1."));
    EXPECT_FALSE(keepsTypedFraction("1.5"));
    EXPECT_FALSE(keepsTypedFraction(""));
    EXPECT_EQ(drawingScaleFromText("25"), 25.0f);
    // A drawing scale of zero gives no value, however it is written.
    EXPECT_FALSE(drawingScaleFromText("0"));
    EXPECT_FALSE(drawingScaleFromText("0.0"));
}

TEST(Boxes, ContentsRowCountRefusesZero)
{
    EXPECT_EQ(contentsRowCountFromText("21"), 21);
    EXPECT_EQ(contentsRowCountFromText("1"), 1);
    // The whole text must be a positive number: 12a is refused for its tail, 00 because it is
    // zero, and the last one because it does not fit a 32-bit int.
    for (const char* bad : {"0", "", "00", "-3", "12a", "99999999999"})
        EXPECT_FALSE(contentsRowCountFromText(bad)) << bad;
    EXPECT_FALSE(contentsRowCountValid(0));
    EXPECT_FALSE(contentsRowCountValid(-1));
}

TEST(LayoutProjectFiles, LayoutExtensionAppendedUnlessPresent)
{
    EXPECT_EQ(layoutProjectPath("/home/u/beams"), "/home/u/beams.layout");
    EXPECT_EQ(layoutProjectPath("/home/u/beams.layout"), "/home/u/beams.layout");
    // The extension counts as present anywhere in the path, so nothing is added here. The
    // comparison is case-sensitive, so .Layout below gets a second extension.
    EXPECT_EQ(layoutProjectPath("/home/u/beams.layout.bak"), "/home/u/beams.layout.bak");
    EXPECT_EQ(layoutProjectPath("/home/u/beams.Layout"), "/home/u/beams.Layout.layout");
}

// --- write-back of a moved view frame --------------------------------------------------------

class ViewFrameWriteBack : public ::testing::Test {
protected:
    void SetUp() override { stack.useSecondList(); }

    // The group is one undo step: its first record went on the stack, the later ones joined it.
    void finish(UndoBase* group)
    {
        // A group that is still null means the edit recorded nothing.
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(stack.activeRecords().size(), steps + 1);
        steps = stack.activeRecords().size();
    }
    // The number of records already accounted for, so finish can be called after each of several
    // edits.
    size_t steps = 0;
    UndoStack stack;
    LayoutManager manager;
};

TEST_F(ViewFrameWriteBack, TableViewScalesTheTextFactorKeepingTopRight)
{
    const auto set = manager.createSet("LayoutB1", kA2Sheet, 1, 40.0f);
    const ViewLinks& links = SheetKindTable::of(1)->links;
    // View 8 is the table view of a beam sheet.
    const DrawAreaSet stored = set->getDrawArea(8);
    const float factor = set->tableTextFactor;
    DrawAreaSet dragged = stored;
    const float width = layoutRectWidth(stored.rect);
    // The dragged frame is twice as wide, with its right edge moved 1 to the left. The factor is
    // therefore expected to double, and the corner to follow.
    dragged.rect.left = stored.rect.right - 2.0f * width - 1.0f;
    dragged.rect.right = stored.rect.right - 1.0f;
    dragged.rect.top = stored.rect.top + 0.5f;
    dragged.rect.bottom = stored.rect.bottom - 3.0f;  // the height of a table frame is not taken
    UndoBase* group = nullptr;
    applyViewFrame(*set, dragged, 8, links, group);
    finish(group);
    EXPECT_NEAR(set->tableTextFactor, 2.0f * factor, 1e-4f);
    const LayoutRect now = set->getDrawArea(8).rect;
    EXPECT_EQ(now.right, dragged.rect.right);
    EXPECT_EQ(now.top, dragged.rect.top);
    // The stored width stays, because the factor now carries the enlargement. Storing the wider
    // rectangle as well would count it twice when tableFrame multiplies them.
    EXPECT_NEAR(layoutRectWidth(now), width, 1e-5f);
    EXPECT_NEAR(layoutRectHeight(now), layoutRectHeight(stored.rect), 1e-5f);
    // One undo takes back both the factor and the rectangle, exactly.
    stack.undo();
    EXPECT_EQ(set->tableTextFactor, factor);
    EXPECT_EQ(set->getDrawArea(8), stored);
}

TEST_F(ViewFrameWriteBack, TableAreaOfZeroWidthKeepsAFiniteFactor)
{
    const auto set = manager.createSet("LayoutB1", kA2Sheet, 1, 40.0f);
    DrawAreaSet flat = set->getDrawArea(8);
    // With left equal to right, the ratio of new to old width would be a division by zero. The
    // factor must then stay as it is, and the dragged width of 3 goes into the area itself.
    flat.rect.right = flat.rect.left;
    set->setDrawArea(flat, 8);
    set->tableTextFactor = 1.5f;
    DrawAreaSet dragged = flat;
    dragged.rect.right = flat.rect.left + 3.0f;
    UndoBase* group = nullptr;
    applyViewFrame(*set, dragged, 8, SheetKindTable::of(1)->links, group);
    finish(group);
    EXPECT_EQ(set->tableTextFactor, 1.5f);
    EXPECT_NEAR(layoutRectWidth(set->getDrawArea(8).rect), 3.0f, 1e-5f);
    EXPECT_TRUE(std::isfinite(tableFrame(set->sheetRect, set->getDrawArea(8).rect, set->tableTextFactor).width));
}

TEST_F(ViewFrameWriteBack, ViewOutsideTheSetDoesNothing)
{
    const auto set = manager.createSet("LayoutB1", kA2Sheet, 1, 40.0f);
    const auto before = set->drawAreas;
    UndoBase* group = nullptr;
    // A beam sheet has views 0 to 10, so 11 and -1 lie just outside on either side. Neither call
    // may start a group, or an empty undo step would appear.
    applyViewFrame(*set, DrawAreaSet{}, 11, SheetKindTable::of(1)->links, group);
    applyViewFrame(*set, DrawAreaSet{}, -1, SheetKindTable::of(1)->links, group);
    EXPECT_EQ(group, nullptr);
    EXPECT_EQ(set->drawAreas, before);
}

// --- slab panel sizes ------------------------------------------------------------------------

TEST(PanelSizes, RangeRoundsToMillimetresAndShowsNoSmallestPanelAsDash)
{
    // Length and width are taken separately, so the result need not be a real panel: 5800 comes
    // from the second and 2400 from the first.
    EXPECT_EQ(panelSizeRangeText({{3.2f, 2.4f}, {5.8f, 2.0f}}), "Max：5800 X 2400，Min：3200 X 2000");
    // A 5.8 m panel between x 12.35 and 18.15 measures 5799.999 in floats.
    const float extent = 18.15f - 12.35f;
    // Cutting off the decimals instead of rounding would show 5799 here.
    EXPECT_EQ(panelSizeRangeText({{extent, 2.0f}}), "Max：5800 X 2000，Min：5800 X 2000");
    EXPECT_EQ(panelSizeRangeText({}), "Max：0 X 0，Min：- X -");
}

TEST(PanelSizes, LargestPanelOfAPlanArea)
{
    DrawAreaSet area;
    area.rect = LayoutRect(0.0f, 3.0f, 4.0f, 0.0f);
    // The margins are multiplied by the text scale: (4 + 4) x 0.0025 = 0.02 m off the width of 4
    // gives 3980, and (8 + 8) x 0.0025 = 0.04 m off the height of 3 gives 2960.
    area.margins = LayoutRect(4.0f, 8.0f, 4.0f, 8.0f);
    EXPECT_EQ(largestPanelText(area, 0.0025f), "本布局适合的最大板尺寸为：\r\n3980 X 2960（包含钢筋）");
}

// --- undo busy mark --------------------------------------------------------------------------

TEST(UndoBusy, EveryReleasePathClearsTheMark)
{
    UndoStack stack;
    {
        // The mark is not given a stack, yet it sets the flag of the one alive here. Its
        // destructor clears the flag if clear was not called.
        UndoBusyMark mark;
        mark.set();
        EXPECT_TRUE(stack.busy);
        mark.clear();  // a release outside the canvas
        EXPECT_FALSE(stack.busy);
        mark.set();
    }  // hidden or destroyed mid-drag
    EXPECT_FALSE(stack.busy);
    // A mark that was never set leaves somebody else's busy flag alone.
    stack.busy = true;
    {
        UndoBusyMark idle;
        idle.clear();
    }
    EXPECT_TRUE(stack.busy);
    stack.busy = false;
}

}  // namespace
