// A beam front view and a slab truss view written through the real DXF document and read back
// by ezdxf: clean audits, and every dimension, text and label as written.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "geometry/SingleLine.h"
#include "layout/DimProcessor.h"

namespace {

using namespace zel;
using VORN::Vector2;
using VORN::Vector3;

// What the script printed, one entry per output line in its original order, with the entity kind
// as first field. `auditErrors` stays -1 until an AUDIT line is parsed, so output without one
// fails the comparison with 0 instead of passing as clean.
struct Readback {
    int auditErrors = -1;
    std::vector<std::vector<std::string>> rows;
    // Keeps the order of the output, which `compare` needs to pair rows with dimensions by
    // position. Blank output lines leave rows without fields, hence the empty test before `r[0]`.
    std::vector<std::vector<std::string>> of(const std::string& kind) const
    {
        std::vector<std::vector<std::string>> out;
        for (const auto& r : rows)
            if (!r.empty() && r[0] == kind) out.push_back(r);
        return out;
    }
};

Readback readBack(const std::string& path)
{
    Readback rb;
    std::string out;
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/layout/dim_readback.py";
    // Not fatal, since an ASSERT cannot be used in a function that returns a value. After a failed
    // run, the parsing continues on whatever was printed.
    EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(), script, path}, &out), 0) << out;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream ls(line);
        for (std::string f; std::getline(ls, f, '\t');) fields.push_back(f);
        // `getline` yields nothing after a final tab: "a\tb\t" gives two fields. The empty third
        // is put back here so that the field count and the column indices hold.
        if (!line.empty() && line.back() == '\t') fields.emplace_back();
        if (fields.size() >= 2 && fields[0] == "AUDIT") rb.auditErrors = std::stoi(fields[1]);
        rb.rows.push_back(fields);
    }
    return rb;
}

// What a view expects to find in the file. The pointers are not freed here and `compare` reads
// through them after the save, so the document has to stay alive until then.
struct Written {
    std::vector<DRW_DimAligned*> dims;
    double textHeight = 0;
};

// A 6 m beam in front view: stirrups every 200 mm, two bottom bars with one mark, a hole.
Written beamFrontView(DXF_IO& doc, const Vector3& offset)
{
    DimProcessor p;
    p.textHeight = 0.1f;
    p.widthFactor = 0.85f;
    p.frameExtent = p.memberExtent = {0, 0.5f, 6, 0};
    p.rowSpacing = {4.2f, 4.2f, 4.2f, 3.0f, 2.0f};
    p.sideOptions = {3, 2, 2, 2};
    // Seven positions from 0.4 to 1.6 m make six equal gaps of 200 mm, which the row joins into
    // one dimension reading "200x6".
    for (int i = 0; i <= 6; ++i) p.addOuterDim(0, {0.4f + 0.2f * float(i), 0}, {0.4f + 0.2f * float(i), 0.5f}, 0.02f, 4, 0);
    p.addOuterDim(0, {3, 0}, {3, 0.5f}, 0.02f, 4, 0);
    p.addOuterDim(0, {0, 0.05f}, {6, 0.05f}, 0.02f, 4, 0);
    p.addOuterDim(0, {0, 0.45f}, {6, 0.45f}, 0.02f, 4, 0);
    p.addInnerPointDim(0, {4.5f, 0.25f}, 0.1f, 0.1f, 4);
    p.setGroupLayer(0x100, "PC-dim2");
    // Both bars carry mark "1" and merge into one label: one text and one circle, but two ticks.
    for (float y : {0.05f, 0.1f}) {
        SingleLine bar;
        bar.addPoint(Vector3(0.05f, y, 0));
        bar.addPoint(Vector3(5.95f, y, 0));
        p.addLineLabel(makeLineLabel(bar, {2, y}, {0.05f, 0}, {5.95f, 0.2f}, u"1", 0.1f, 0.7f, 0, {0, 0}));
    }
    p.leaderLabels.push_back(std::make_unique<DimLabel>(
        makeLeaderLabel({4.5f, 0.25f, 0}, {5, 0.8f}, {4.6f, 0.6f}, {5.6f, 1.0f}, u"洞口", 0.1f, 0.7f, 3, {0, 0})));
    p.addText({3, 0.25f}, {2.5f, 0.1f}, {3.5f, 0.4f}, "KL1 250x500", 0, 0, 0, 0, false);
    Written w;
    // The processor ignores inputs added once its rows are laid out, so everything above is added
    // before the first output call.
    w.dims = buildDimensionEntities(p, doc, "PC-dim1", offset);
    w.textHeight = p.textHeight;
    writeTexts(p, doc, "PC-标注文字", offset);
    writeLabels(p, doc, offset);
    writeViewTitle(p, doc, offset, "正视图");
    return w;
}

// A slab truss view: trusses every 600 mm, options 26 on the bottom and the left.
Written slabTrussView(DXF_IO& doc, const Vector3& offset)
{
    DimProcessor p;
    p.textHeight = 0.15f;
    p.widthFactor = 0.85f;
    p.frameExtent = p.memberExtent = {0, 2.4f, 3.6f, 0};
    p.sideOptions = {26, 0, 26, 0};
    // A factor other than 1 is written as a style override, so this view supplies the "0.5" the
    // test looks for.
    p.linearFactor = 0.5f;
    for (int i = 0; i < 5; ++i) {
        const float y = 0.3f + 0.6f * float(i);
        p.addOuterDim(0, {0, y}, {3.6f, y}, 0.02f, 4, 0);
    }
    for (float x : {0.2f, 1.8f, 3.4f}) p.addOuterDim(0, {x, 0}, {x, 2.4f}, 0.02f, 4, 0);
    Written w;
    w.dims = buildDimensionEntities(p, doc, "PC-dim1", offset);
    w.textHeight = p.textHeight;
    writeViewTitle(p, doc, offset, "桁架布置");
    return w;
}

// Pairs rows with dimensions by a running index across the views, so `views` must be in the order
// they were written. A failed ASSERT leaves only this function; the caller's checks still run.
void compare(const Readback& rb, const std::vector<Written>& views)
{
    ASSERT_EQ(rb.auditErrors, 0);
    const auto dims = rb.of("DIM");
    size_t total = 0;
    for (const Written& w : views) total += w.dims.size();
    ASSERT_EQ(dims.size(), total);
    size_t k = 0;
    for (const Written& w : views)
        for (const DRW_DimAligned* d : w.dims) {
            const auto& r = dims[k++];
            ASSERT_EQ(r.size(), 12u);
            EXPECT_EQ(r[1], d->layer);
            EXPECT_EQ(r[2], "JZ_25");
            const double angle = std::stod(r[3]);
            EXPECT_TRUE(angle == 0 || angle == 90) << angle;
            // The measurement: the extension origins' distance along the rotation.
            const DRW_Coord a = d->getDef1Point(), b = d->getDef2Point();
            // A rotation of 0 measures in x, 90 in y. For the repeated stirrup span, x runs from
            // 400 to 1600, so 1200 is expected although its text reads "200x6". The linear factor
            // does not enter.
            const double along = angle == 0 ? std::fabs(b.x - a.x) : std::fabs(b.y - a.y);
            EXPECT_NEAR(std::stod(r[4]), along, 1e-6);
            EXPECT_EQ(r[5], d->getText());
            // Equals text height / 0.0625: 1.6 for the beam's 0.1 and 2.4 for the slab's 0.15.
            EXPECT_NEAR(std::stod(r[6]), 1.0 / (0.0625 / w.textHeight), 1e-6);
            if (r[7] != "None") {
                EXPECT_NE(std::stod(r[7]), 1.0);
            }
            EXPECT_NEAR(std::stod(r[8]), a.x, 1e-6);
            EXPECT_NEAR(std::stod(r[10]), b.x, 1e-6);
        }
}

TEST(DimReadbackTest, BeamAndSlabViewsComeBackFromEzdxf)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "views.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    std::vector<Written> views;
    views.push_back(beamFrontView(doc, {0, 0, 0}));
    // The 10 m shift puts the slab clear of the 6 m beam.
    views.push_back(slabTrussView(doc, {10, 0, 0}));
    ASSERT_TRUE(doc.save()) << doc.lastError();
    const Readback rb = readBack(path);
    compare(rb, views);

    const auto dims = rb.of("DIM");
    bool repeated = false, factor = false;
    for (const auto& r : dims) {
        if (r[5] == "200x6") repeated = true;
        if (r[7] == "0.5") factor = true;
    }
    EXPECT_TRUE(repeated);
    EXPECT_TRUE(factor);
    // Texts: the beam text, the two labels and the titles on their layers.
    std::map<std::string, int> mtextLayers;
    for (const auto& r : rb.of("MTEXT")) {
        ++mtextLayers[r[1]];
        if (r[4] == "洞口") {
            EXPECT_EQ(r[2], "7");  // a raised text right of its point
        }
        if (r[4] == "1") {
            EXPECT_EQ(r[2], "5");
            EXPECT_NEAR(std::stod(r[3]), 100.0, 1e-6);
        }
        // 1.5 times the beam's text height of 100 mm. The slab's title has other text and a larger
        // height, so it is not checked here.
        if (r[4] == "正视图") {
            EXPECT_EQ(r[1], "PC-图名");
            EXPECT_NEAR(std::stod(r[3]), 150.0, 1e-6);
        }
    }
    EXPECT_EQ(mtextLayers["PC-图名"], 2);
    // The beam text, the merged bar label and the leader label. A layer that never occurred reads
    // as 0 through `operator[]` and fails the count.
    EXPECT_EQ(mtextLayers["PC-标注文字"], 3);
    int underlines = 0, leaders = 0;
    for (const auto& r : rb.of("LINE")) {
        underlines += r[1] == "PC-图名下划线";
        leaders += r[1] == "PC-dim1";
    }
    EXPECT_EQ(underlines, 2);
    EXPECT_GT(leaders, 0);
    // One tick per bar the merged label's leader crosses.
    const auto inserts = rb.of("INSERT");
    ASSERT_EQ(inserts.size(), 2u);
    for (const auto& r : inserts) {
        EXPECT_EQ(r[1], "PC-dim1");
        EXPECT_EQ(r[2], "tag_point");
    }
    const auto circles = rb.of("CIRCLE");
    // Only the merged bar label draws a circle; the beam text is added without one.
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0][1], "PC-表格线");
}

}  // namespace
