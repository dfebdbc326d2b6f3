// The slab panel in the location plan (marker corner, direction symbol, outline filled around the
// marker, read back by ezdxf) and the panel's bar groups in plan views (one block per present
// group on its layer, lifting rings always, clipping by outline and holes).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "../../dxf/EzdxfDump.h"
#include "../../dxf/RecordingDocument.h"
#include "../../slab/pipeline/PipelineFixtures.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "layout/ViewMatrices.h"

namespace zel {
namespace {

using VORN::Matrix4;
using VORN::Vector3;

// Checks what two panel drawing calls put into a document, the location mark and the bar-group
// views. The mark test saves a DXF file in a temporary directory, reads it back through ezdxf and
// picks out each entity by its text fields. The other tests draw into an in-memory recording
// document and inspect the recorded blocks and lines, so they need no file. Model input is in
// metres and drawn lengths are in millimetres, hence the factor of 1000 between them. The box
// starts inverted, so the first vertex folded in sets all four limits.
struct Box {
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
};

// Each row varies corner, direction angle and scale together. Corner 0 leaves the marker at the
// centre of the outline, and 2, 3 and 4 put it at the low-low, high-high and high-x low-y corners.
TEST(LocationMark, MarkerCornerDirectionAndFilledOutline)
{
    struct Case {
        int corner;
        int angle;
        // In these rows it equals the panel's angle minus 90, brought into 0 to 360: 0 gives 270,
        // 180 gives 90 and -90 gives 180.
        double rotation;  // degrees, as ezdxf reads the insert
        float scale;
    };
    const Case cases[] = {{0, 90, 0, 1.0f}, {3, 0, 270, 1.0f}, {2, 180, 90, 0.5f}, {4, -90, 180, 1.0f}};
    for (const Case& c : cases) {
        auto panel = pipeline::rectangle(3.0f, 1.2f);
        panel->orientationMarkAngle = c.angle;
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "location.dxf").string();
        DXF_IO doc;
        doc.exportOptions = std::make_shared<ExportDxfParm>();
        // The corner reaches the drawing through the document's export options, while the angle
        // comes from the panel and the scale is an argument.
        doc.exportOptions->liftPosition = c.corner;
        ASSERT_TRUE(doc.newDocument(path, false));
        // The scan below reads only entities inside blocks, so the mark has to be drawn between
        // beginBlock and endBlock.
        doc.beginBlock({}, DRW_Coord(0, 0, 0), "PC-方位指示", true);
        panel->drawLocationMark(doc, c.scale);
        doc.endBlock();
        ASSERT_TRUE(doc.save()) << doc.lastError();

        const test::EzdxfDump dump = test::readWithEzdxf(path);
        ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw;
        EXPECT_EQ(dump.first("audit.fixes"), "0") << dump.raw;
        std::vector<std::string> polyline, circle, insert, hatch;
        // The symbol is recognised by the name of the block it inserts, the other three by entity
        // type and layer.
        for (const auto& [key, f] : dump.withPrefix("blockent.")) {
            if (f[0] == "LWPOLYLINE" && f[2] == "PC-板")
                polyline = f;
            else if (f[0] == "CIRCLE" && f[2] == "PC-板")
                circle = f;
            else if (f[0] == "INSERT" && f[5] == "plate_direction")
                insert = f;
            else if (f[0] == "HATCH" && f[2] == "PC-方位指示")
                hatch = f;
        }
        // These must stop the test, because the checks below index into the field lists and an
        // empty one has no such fields.
        ASSERT_FALSE(polyline.empty()) << dump.raw;
        ASSERT_FALSE(circle.empty());
        ASSERT_FALSE(insert.empty());
        ASSERT_FALSE(hatch.empty());
        Box box;
        // Vertices begin at field 7 as "x,y" text. The first stod stops at the comma and yields x;
        // y is parsed from what follows it.
        for (size_t i = 7; i < polyline.size(); ++i) {
            const double x = std::stod(polyline[i]);
            const double y = std::stod(polyline[i].substr(polyline[i].find(',') + 1));
            box = {std::min(box.minX, x), std::min(box.minY, y), std::max(box.maxX, x), std::max(box.maxY, y)};
        }
        // The plan is 3000 x 1200 mm times the scale.
        EXPECT_NEAR(box.maxX - box.minX, 3000 * c.scale, 0.5);
        EXPECT_NEAR(box.maxY - box.minY, 1200 * c.scale, 0.5);
        // The inset is a fixed sheet distance that does not follow the scale. In the row with
        // scale 0.5 the outline shrinks to 1500 x 600, yet the marker still sits 120 in from both
        // edges.
        const double inset = 120;
        double ex = (box.minX + box.maxX) / 2, ey = (box.minY + box.maxY) / 2;
        if (c.corner == 3)
            ex = box.maxX - inset, ey = box.maxY - inset;
        if (c.corner == 2)
            ex = box.minX + inset, ey = box.minY + inset;
        if (c.corner == 4)
            ex = box.maxX - inset, ey = box.minY + inset;
        const double cx = std::stod(circle[5]), cy = std::stod(circle[5].substr(circle[5].find(',') + 1));
        EXPECT_NEAR(cx, ex, 0.5) << c.corner;
        EXPECT_NEAR(cy, ey, 0.5) << c.corner;
        EXPECT_NEAR(std::stod(circle[6]), 240 * c.scale, 1e-3);
        EXPECT_EQ(insert[2], "PC-安装方向");
        // Compared as text, so the symbol must stand at exactly the circle's centre, without a
        // tolerance.
        EXPECT_EQ(insert[6], circle[5]);
        EXPECT_NEAR(std::stod(insert[7]), 2 * c.scale, 1e-6);
        EXPECT_NEAR(std::stod(insert[9]), c.rotation, 1e-3) << c.angle;
        // SOLID, two boundary loops: the outline and the marker circle.
        EXPECT_EQ(hatch[5], "SOLID");
        EXPECT_EQ(hatch[7], "2");
    }
}

TEST(LocationMark, EmptyOutlineWritesNothing)
{
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    // The line itself stays in the outline list; only its points go, so this is the case of a line
    // without vertices.
    panel->baseOutline.lines.front().vertices.clear();
    test::RecordingDocument doc;
    panel->drawLocationMark(doc, 1.0f);
    EXPECT_TRUE(doc.entities.empty());
}

// Keeps recording order and repeats, so comparing the result checks the sequence of blocks as well
// as how many share a layer.
std::vector<std::string> blockLayers(const test::RecordingDocument& doc)
{
    std::vector<std::string> out;
    for (const auto* e : doc.ofKind("BEGIN"))
        out.push_back(e->layer);
    return out;
}

TEST(BarGroupViews, OneBlockPerPresentGroupAndRingsAlways)
{
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    pipeline::xBar(pipeline::group(*panel, panel->rxBars), 0.3f, 0.1f, 2.9f);
    pipeline::bar(pipeline::group(*panel, panel->rzBars), Vector3(1, 0, 0), Vector3(0, 0, 0.1f), Vector3(0, 0, 1.1f));
    pipeline::xBar(pipeline::group(*panel, panel->cxBars), 0.6f, 1.0f, 2.0f);
    pipeline::trussX(pipeline::group(*panel, panel->trusses), 0.1f, 0.4f, 2.8f);
    // Neither ring group gets a bar here, yet every row below expects at least one ring block.
    pipeline::group(*panel, panel->liftingBars);
    pipeline::group(*panel, panel->liftPointBars);
    const Matrix4 plan = makeViewMatrix(viewRotationForKind(1), Vector3::ZERO, {0, 0}, 0, true);

    struct Case {
        bool rings, trusses, bars;
        std::vector<std::string> layers;
    };
    // The bars flag governs the X, Y and strengthening layers together, the truss flag only the
    // truss layer. The rings flag adds a second ring block, whatever the other two say.
    const Case cases[] = {
        {false, true, true, {"PC-桁架筋", "PC-X底筋", "PC-Y底筋", "PC-加强筋", "PC-吊环"}},
        {false, false, false, {"PC-吊环"}},
        {true, false, false, {"PC-吊环", "PC-吊环"}},
        {true, false, true, {"PC-X底筋", "PC-Y底筋", "PC-加强筋", "PC-吊环", "PC-吊环"}},
    };
    const size_t barsBefore = panel->rxBars->rebars.size() + panel->trusses->walkingRebars.size();
    for (const Case& c : cases) {
        // All rows reuse one panel, so a draw that left something behind would show up in a later
        // row.
        panel->ownSetting->createHandRings = c.rings;
        test::RecordingDocument doc;
        panel->drawBarGroupViews(doc, plan, Vector3(10, 20, 0), c.trusses, c.bars, nullptr, nullptr);
        EXPECT_EQ(blockLayers(doc), c.layers) << c.rings << c.trusses << c.bars;
        for (const auto* e : doc.ofKind("BEGIN")) {
            // The insertion point comes back just as it was passed in, without the factor of 1000
            // applied to model coordinates.
            EXPECT_EQ(e->a.x, 10);
            EXPECT_EQ(e->a.y, 20);
        }
        for (const auto* e : doc.ofKind("LINE"))
            EXPECT_NE(e->layer, "PC-板");
    }
    EXPECT_EQ(panel->rxBars->rebars.size() + panel->trusses->walkingRebars.size(), barsBefore);
}

TEST(BarGroupViews, ClipOutlineAndHoles)
{
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    pipeline::xBar(pipeline::group(*panel, panel->rxBars), 0.3f, 0.1f, 2.9f);
    // A front view (identity): the bar runs along x at y 0; a clip square around x 0..1 and a
    // hole over x 0.4..0.6.
    const auto square = [](float x0, float x1) {
        // The square spans y -1 to 1, well past the bar at y 0, so only its x limits can cut the
        // lines.
        SingleLine line;
        for (const Vector3& p : {Vector3(x0, -1, 0), Vector3(x1, -1, 0), Vector3(x1, 1, 0), Vector3(x0, 1, 0)})
            line.addPoint(p, 0);
        line.closed = true;
        return line;
    };
    const SingleLine outline = square(0, 1);
    const auto lineXs = [&](const SingleLineList* holes, bool withOutline) {
        test::RecordingDocument doc;
        panel->drawBarGroupViews(doc, Matrix4::IDENTITY, Vector3::ZERO, false, true, withOutline ? &outline : nullptr,
                                 holes);
        // Stays at -1 when no line is recorded, which fails the expectations below.
        double maxX = -1;
        size_t count = 0;
        for (const auto* e : doc.ofKind("LINE")) {
            maxX = std::max({maxX, e->a.x, e->b.x});
            ++count;
        }
        return std::pair{maxX, count};
    };
    // An empty hole list differs from a null one: together with the outline it turns clipping on,
    // with no holes to cut.
    const SingleLineList none;
    const SingleLineList hole{square(0.4f, 0.6f)};
    EXPECT_NEAR(lineXs(nullptr, false).first, 2900, 1);
    // An outline without its hole list does not clip.
    EXPECT_NEAR(lineXs(nullptr, true).first, 2900, 1);
    // Cut at the outline: the silhouettes end at x 1000 mm.
    const auto clipped = lineXs(&none, true);
    EXPECT_NEAR(clipped.first, 1000, 1e-3);
    // The hole splits each silhouette in two.
    const auto holed = lineXs(&hole, true);
    EXPECT_NEAR(holed.first, 1000, 1e-3);
    // Each silhouette from 100 to 1000 mm becomes 100 to 400 and 600 to 1000. The far end stays
    // put and the count rises by one per silhouette, two in all.
    EXPECT_EQ(holed.second, clipped.second + 2);
}

}  // namespace
}  // namespace zel
