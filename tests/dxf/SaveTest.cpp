// Saving: the viewport over the drawing's extents, handles, hatch boundaries, failures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <random>

#include "EzdxfDump.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Objects.h"

namespace zel {
namespace {

using VORN::Vector3;

constexpr double kPiForTest() { return 3.14159265358979323846; }

// Reads the first viewport as save() left it, so a check calls this after the save. The document
// must have data and at least one viewport, because front() of an empty list is undefined.
double viewHeight(const DXF_IO& doc) { return doc.data->viewports.front().height; }
DRW_Coord viewCentre(const DXF_IO& doc) { return doc.data->viewports.front().center; }

// One drawing and the viewport expected for it. The drawing is built by a function so that each
// case starts from a fresh document and leaves nothing for the next one to measure.
struct ExtentCase {
    const char* name;
    std::function<void(DXF_IO&)> draw;
    double height;
    double cx, cy;
};

TEST(SaveExtents, ViewportFollowsTheDrawing)
{
    // The expected height is the larger of 0.7 times the drawing's width and its own height, and
    // the centre is the middle of its extents. So 1000 x 100 gives max(700, 100) = 700 about (500,
    // 50), while 100 x 1000 gives max(70, 1000) = 1000. A drawing with nothing that counts towards
    // the extents falls back to 13360.900390625 about the origin, and a text alone does not count.
    const ExtentCase cases[] = {
        {"empty", [](DXF_IO&) {}, 13360.900390625, 0, 0},
        {"wide", [](DXF_IO& d) { d.addLine(Vector3(0, 0, 0), Vector3(1000, 100, 0), "0", "BYLAYER", 256); }, 700,
         500, 50},
        {"tall", [](DXF_IO& d) { d.addLine(Vector3(0, 0, 0), Vector3(100, 1000, 0), "0", "BYLAYER", 256); }, 1000,
         50, 500},
        {"text only", [](DXF_IO& d) { d.addText("x", Vector3(5000, 5000, 0), 100, "0", 256, 1); }, 13360.900390625,
         0, 0},
        {"block inserted twice",
         [](DXF_IO& d) {
             {
                 // The block stays open as long as b lives, and the line goes into it. The inner
                 // braces close it before the inserts, which would otherwise land inside the block
                 // they refer to.
                 auto b = d.beginBlock("sq", Vector3(), "0", false);
                 d.addLine(Vector3(0, 0, 0), Vector3(100, 100, 0), "0", "BYLAYER", 256);
             }
             d.addInsert(Vector3(0, 0, 0), "0", "sq", 1, 0, Vector3(0, 0, 1));
             // At scale 2 the square covers x 1000 to 1200 and y 0 to 200. With the first copy the
             // drawing is 1200 x 200, so the height is 1200 x 0.7 = 840 and the centre (600, 100).
             d.addInsert(Vector3(1000, 0, 0), "0", "sq", 2, 0, Vector3(0, 0, 1));
         },
         840, 600, 100},
        {"unused block",
         [](DXF_IO& d) {
             // Here b lives to the end of the function, so the line belongs to "far". No insert
             // refers to that block, and its size of a million units must not reach the viewport.
             auto b = d.beginBlock("far", Vector3(), "0", false);
             d.addLine(Vector3(0, 0, 0), Vector3(1e6, 1e6, 0), "0", "BYLAYER", 256);
         },
         13360.900390625, 0, 0},
        {"mirrored circle",
         [](DXF_IO& d) {
             DRW_Circle* c = d.addCircle(Vector3(5000, 0, 0), 1000.0f, "0", "BYLAYER", 256);
             // With this extrusion the circle's x is mirrored: its centre is at -5000 in the world
             // and it covers x -6000 to -4000. Together with the line at x 0 the width is 6000 and
             // the centre -3000. Taking the stored centre as it stands would give +3000.
             c->setExtPoint(DRW_Coord(0, 0, -1));
             d.addLine(Vector3(0, 0, 0), Vector3(0, 500, 0), "0", "BYLAYER", 256);
         },
         std::max(double(float(6000 * 0.7)), 2000.0), -3000, 0},
    };
    testsupport::TempDir dir;
    for (const ExtentCase& c : cases) {
        SCOPED_TRACE(c.name);
        DXF_IO doc;
        ASSERT_TRUE(doc.newDocument((dir.path() / "e.dxf").string(), false));
        c.draw(doc);
        ASSERT_TRUE(doc.save()) << doc.lastError();
        // An exact comparison, without a tolerance: the expected numbers have to be written the
        // way the save rounds them, which is why the last case passes its height through float.
        EXPECT_EQ(viewHeight(doc), c.height);
        EXPECT_EQ(viewCentre(doc), DRW_Coord(c.cx, c.cy, 0));
        const test::EzdxfDump d = test::readWithEzdxf((dir.path() / "e.dxf").string());
        EXPECT_EQ(d.first("audit.errors"), "0") << d.raw;
        EXPECT_EQ(d.first("audit.fixes"), "0") << d.raw;
    }
}

// Extrusion (0, 0, -1) turned into +z: the file read by ezdxf shows the same drawing.
TEST(SaveExtents, MirroredEntitiesKeepTheirPlace)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "m.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    {
        auto b = doc.beginBlock("L", Vector3(), "0", false);
        doc.addLine(Vector3(0, 0, 0), Vector3(300, 0, 0), "0", "BYLAYER", 256);
        doc.addLine(Vector3(0, 0, 0), Vector3(0, 100, 0), "0", "BYLAYER", 256);
    }
    // The mirrored placement combines a scale of 2, a turn of 0.5 radians and a base point off the
    // origin, so a step left out or done in the wrong order moves the ends of the legs.
    DRW_Insert* ins = doc.addInsert(Vector3(1000, 200, 0), "0", "L", 2, 0.5f, Vector3(0, 0, -1));
    ASSERT_TRUE(ins);
    // Shows that the insert really starts with the mirrored extrusion. Without this, the check for
    // +z after the save would also pass if addInsert had dropped the direction.
    ASSERT_EQ(ins->extPoint(), DRW_Coord(0, 0, -1));
    DRW_Arc* arc = doc.addArc(Vector3(-500, 0, 0), 100.0f, 0.0f, 1.0f, "0", "BYLAYER", 256);
    arc->setExtPoint(DRW_Coord(0, 0, -1));
    // In world coordinates (object x is world -x): the insert's L starts at (-1000, 200).
    ASSERT_TRUE(doc.save());
    EXPECT_EQ(ins->extPoint(), DRW_Coord(0, 0, 1));
    const test::EzdxfDump d = test::readWithEzdxf(path);
    EXPECT_EQ(d.first("audit.errors"), "0") << d.raw;
    const auto ext = d.get("extents");
    ASSERT_EQ(ext.size(), 4u) << d.raw;
    // Our walk and ezdxf's agree on the mirrored insert: ends of both legs, turned and scaled.
    const double a = 0.5;
    // The shared corner comes first, then the ends of the two legs; equal indices in xs and ys are
    // one point. Scaled by 2, turned and mirrored, the 300 leg ends near (-1526.6, 487.7) and the
    // 100 leg near (-904.1, 375.5).
    const double xs[] = {-1000.0, -1000.0 - 600 * std::cos(a), -1000.0 + 200 * std::sin(a)};
    const double ys[] = {200.0, 200.0 + 600 * std::sin(a), 200.0 + 200 * std::cos(a)};
    double minX = *std::min_element(std::begin(xs), std::end(xs)), maxX = *std::max_element(std::begin(xs), std::end(xs));
    double minY = *std::min_element(std::begin(ys), std::end(ys)), maxY = *std::max_element(std::begin(ys), std::end(ys));
    // The arc: centre (500, 0) in the world, end points at angles pi - 1 and pi.
    minX = std::min({minX, 500 + 100 * std::cos(kPiForTest() - 1.0), 400.0});
    // The arc gives the right side of the box: 500 + 100 cos(pi - 1) is about 446, against -904
    // for the insert. Between its two end points the arc passes no quadrant point, so the ends
    // alone give its true box.
    maxX = std::max({maxX, 500 + 100 * std::cos(kPiForTest() - 1.0), 400.0});
    minY = std::min({minY, 100 * std::sin(kPiForTest() - 1.0), 0.0});
    maxY = std::max({maxY, 100 * std::sin(kPiForTest() - 1.0), 0.0});
    EXPECT_NEAR(doc.extentsMin[0], minX, 1e-3);
    EXPECT_NEAR(doc.extentsMax[0], maxX, 1e-3);
    EXPECT_NEAR(doc.extentsMin[1], minY, 1e-3);
    EXPECT_NEAR(doc.extentsMax[1], maxY, 1e-3);
    // ezdxf's box of the insert (the arc is boxed by its curve there, so compare x of the insert side).
    EXPECT_NEAR(std::stod(ext[0]), minX, 1e-3);
}

// Random documents: every hatch loop names its own boundary, every handle is below the seed,
// ezdxf's box of lines and polylines equals our walk.
TEST(SaveHandles, RandomDocumentsNameTheirBoundaries)
{
    testsupport::TempDir dir;
    // The fixed seed makes a failing round repeatable. The order in which a call's arguments are
    // evaluated is up to the compiler, so another compiler may swap x and y and draw different
    // coordinates from the same seed.
    std::mt19937 rng(43);
    std::uniform_real_distribution<float> coord(-5000, 5000);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::string path = (dir.path() / ("r" + std::to_string(round) + ".dxf")).string();
        DXF_IO doc;
        // The last round writes the binary form, the first two write text.
        ASSERT_TRUE(doc.newDocument(path, round == 2));
        // Keeps the entities rather than their handles, because the handles to compare are the
        // ones the entities hold after the save. The pointers must stay valid until then.
        std::map<DRW_Hatch*, DRW_Entity*> expected;
        for (int b = 0; b < 20; ++b) {
            auto scope = doc.beginBlock("", Vector3(coord(rng), coord(rng), 0), "0", true);
            const int lines = int(rng() % 50);
            for (int i = 0; i < lines; ++i)
                doc.addLine(Vector3(coord(rng), coord(rng), 0), Vector3(coord(rng), coord(rng), 0), "0", "BYLAYER",
                            256);
            DRW_LWPolyline* p = doc.addPolyline({Vector3(coord(rng), coord(rng), 0), Vector3(coord(rng), coord(rng), 0),
                                                 Vector3(coord(rng), coord(rng), 0)},
                                                "PC-填充", 0, "BYLAYER", 256);
            // Bit 1 closes the polyline, so that three points enclose an area the hatch can fill.
            p->flags |= 1;
            DRW_Hatch* h = doc.addHatch(Vector3(), "PC-填充", "SOLID");
            DXF_IO::addHatchBoundary(h, p);
            expected[h] = p;
            // About half of the blocks get an insert with an attribute. In DXF an attribute and
            // the record that ends the attribute list have handles of their own, so these inserts
            // shift the numbers that follow, and a boundary reference numbered without them would
            // point at the wrong entity.
            if (rng() % 2) {
                auto* ins = doc.addInsert(Vector3(coord(rng), coord(rng), 0), "0", "dd_point", 1, 0, Vector3(0, 0, 1));
                auto att = std::make_shared<DRW_Attrib>();
                att->tag = "A";
                att->text = "v";
                att->height = 10;
                ins->attlist.push_back(att);
            }
        }
        // 10000, 5000 and 3333 lines. They stand between the blocks and the last hatch, whose
        // boundary is a circle in model space instead of a polyline in a block.
        for (int i = 0; i < 10000 / (round + 1); ++i)
            doc.addLine(Vector3(coord(rng), coord(rng), 0), Vector3(coord(rng), coord(rng), 0), "0", "BYLAYER", 256);
        DRW_Circle* c = doc.addCircle(Vector3(0, 0, 0), 50.0f, "0", "BYLAYER", 256);
        DRW_Hatch* h = doc.addHatch(Vector3(), "0", "SOLID");
        DXF_IO::addHatchBoundary(h, c);
        expected[h] = c;
        ASSERT_TRUE(doc.save()) << doc.lastError();
        EXPECT_EQ(doc.nonFiniteValues(), 0);
        const test::EzdxfDump d = test::readWithEzdxf(path);
        ASSERT_EQ(d.first("audit.errors"), "0") << d.raw.substr(0, 3000);
        ASSERT_EQ(d.first("audit.fixes"), "0") << d.first("audit.fix");
        for (const auto& [hatch, boundary] : expected) {
            char key[32];
            // The dump names a hatch by its handle in upper-case hexadecimal without leading
            // zeros, followed by the loop's index. Each hatch here was given one boundary, so the
            // index is 0. The row's second field is the boundary's handle and type, for example
            // "1A3:CIRCLE".
            std::snprintf(key, sizeof key, "hatch.%X.0", hatch->handle);
            const auto row = d.get(key);
            ASSERT_EQ(row.size(), 2u) << key;
            char want[48];
            std::snprintf(want, sizeof want, "%X:%s", boundary->handle,
                          boundary->eType == DRW::CIRCLE ? "CIRCLE" : "LWPOLYLINE");
            EXPECT_EQ(row[1], want);
        }
        if (round != 2) {
            // The seed is the next free handle, so it has to lie above the largest one in use.
            // Both fields are read as decimal numbers, unlike the handles in the hatch keys.
            EXPECT_GT(std::stol(d.first("header.$HANDSEED")), std::stol(d.first("handles.max")));
        }
        const auto ext = d.get("extents");
        ASSERT_EQ(ext.size(), 4u);
        // The dump lists min x, min y, max x and max y, while the document keeps two corners,
        // hence the crossed indices. The tolerance comes to 0.005 units.
        EXPECT_NEAR(std::stod(ext[0]), doc.extentsMin[0], 1e-6 * 5000);
        EXPECT_NEAR(std::stod(ext[1]), doc.extentsMin[1], 1e-6 * 5000);
        EXPECT_NEAR(std::stod(ext[2]), doc.extentsMax[0], 1e-6 * 5000);
        EXPECT_NEAR(std::stod(ext[3]), doc.extentsMax[1], 1e-6 * 5000);
    }
}

TEST(Save, SavingAgainKeepsOneSeedPointPerHatch)
{
    testsupport::TempDir dir;
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument((dir.path() / "seed.dxf").string(), false));
    DRW_Circle* c = doc.addCircle(Vector3(0, 0, 0), 50.0f, "0", "BYLAYER", 256);
    DRW_Hatch* h = doc.addHatch(Vector3(), "0", "SOLID");
    DXF_IO::addHatchBoundary(h, c);
    // The save works on the document's own hatch, so a seed point appended at every save would
    // show here as a list of 2 and then 3. The count has to agree with the list after each of the
    // three.
    for (int save = 0; save < 3; ++save) {
        ASSERT_TRUE(doc.save()) << doc.lastError();
        EXPECT_EQ(h->seedlist.size(), 1u) << save;
        EXPECT_EQ(h->seednum, 1) << save;
    }
}

TEST(Save, NoDataWritesNothing)
{
    testsupport::TempDir dir;
    DXF_IO doc;
    // newDocument was not called, so there is no drawing to write and the save has to report
    // failure.
    EXPECT_FALSE(doc.save());
}

TEST(Save, MissingFolderFails)
{
    testsupport::TempDir dir;
    DXF_IO doc;
    // Starting a document under a folder that does not exist succeeds; the path matters first at
    // the save. The save must then fail without creating the folder.
    ASSERT_TRUE(doc.newDocument((dir.path() / "no" / "such.dxf").string(), false));
    EXPECT_FALSE(doc.save());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "no"));
}

TEST(Save, ReadOnlyFolderKeepsTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes everywhere";
    testsupport::TempDir dir;
    const auto folder = dir.path() / "ro";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "old.dxf").string();
    // The old file itself stays writable; the folder's mode 0555 is what forbids new or renamed
    // entries. The failure expected below therefore depends on a save that needs a new entry in
    // the folder instead of overwriting the old file in place.
    testsupport::writeFileBytes(path, "0\nEOF\n");
    ::chmod(folder.c_str(), 0555);
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    doc.addLine(Vector3(0, 0, 0), Vector3(1, 1, 0), "0", "BYLAYER", 256);
    // EXPECT and not ASSERT: a fatal check would leave the function here, before the folder's mode
    // is set back.
    EXPECT_FALSE(doc.save());
    EXPECT_FALSE(doc.lastError().empty());
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(testsupport::readFileBytes(path), "0\nEOF\n");
}

TEST(Save, DimensionStyleKeepsAnUnknownArrowBlock)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "s.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    DRW_Dimstyle odd;
    odd.name = "ODD";
    odd.dimblk = "no_such_block";
    // The style names an arrow block that the document does not define. The save has to keep the
    // name in memory and still write a file that opens without errors.
    doc.data->dimStyles.push_back(odd);
    ASSERT_TRUE(doc.save());
    // back() is the style added above as long as the save appends no styles of its own.
    EXPECT_EQ(doc.data->dimStyles.back().dimblk, "no_such_block");
    const test::EzdxfDump d = test::readWithEzdxf(path);
    EXPECT_EQ(d.first("dimstyle.JZ_25.dimblk"), "_ArchTick");
    EXPECT_EQ(d.first("audit.errors"), "0") << d.raw;
}

// The prediction is the writer's own numbering: the handles it stores are the file's.
TEST(Save, PredictedHandlesAreTheWrittenOnes)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "p.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    {
        auto b1 = doc.beginBlock("B1", Vector3(), "0", false);
        doc.addLine(Vector3(0, 0, 0), Vector3(1, 0, 0), "0", "BYLAYER", 256);
    }
    {
        auto b2 = doc.beginBlock("B2", Vector3(), "0", false);
        doc.addCircle(Vector3(0, 0, 0), 1.0f, "0", "BYLAYER", 256);
    }
    // The lookup is guarded so that a missing block fails the next assertion instead of
    // dereferencing null.
    DRW_Line* line = doc.findBlock("B1") ? static_cast<DRW_Line*>(doc.findBlock("B1")->entities[0]) : nullptr;
    ASSERT_TRUE(line);
    std::map<std::string, uint32_t> records;
    // Numbers the drawing without writing it: entities receive their handles, records receives the
    // block records' handles by block name, and the result is the seed the file's header will
    // carry.
    const uint32_t seed = doc.predictHandles(*doc.data, records);
    EXPECT_EQ(records.at("B2"), records.at("B1") + 3);
    // Copied before the save, because the save sets the same field again and the two numberings
    // could not be compared afterwards.
    const uint32_t predicted = line->handle;
    EXPECT_GT(predicted, 0u);
    ASSERT_TRUE(doc.save());
    EXPECT_EQ(line->handle, predicted);
    const test::EzdxfDump d = test::readWithEzdxf(path);
    EXPECT_EQ(std::stoul(d.first("header.$HANDSEED")), seed);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", predicted);
    bool found = false;
    // The place of an entity in the dump is not assumed. Among the entities of B1, one must have
    // the predicted handle, in upper-case hexadecimal, as its second field.
    for (const auto& [key, row] : d.withPrefix("blockent.B1."))
        found = found || (row.size() > 1 && row[1] == hex);
    EXPECT_TRUE(found) << hex;
}

}  // namespace
}  // namespace zel
