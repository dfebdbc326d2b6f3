// The statistics and material-list tables written into a drawing and read back by ezdxf
// (tests/dxf/sheet_readback.py): a clean audit, the texts of the cells, and the bar sketches. And
// material lists that read the bars ahead of their sketches against the first form.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "../dxf/EzdxfDump.h"
#include "ScriptRows.h"
#include "TestSupport.h"
#include "beam/BeamListTables.h"
#include "beam/BeamSheetSnapshot.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "dxf/RebarSketch.h"
#include "foundation/DxfTable.h"
#include "geometry/SingleLine.h"
#include "rebar/RebarData.h"

using namespace zel;

namespace {

// Rows are keyed by kind, and a kind such as "mtext" comes once per text, hence the multimap. The
// script's raw output goes to raw, for use in failure messages.
std::multimap<std::string, std::vector<std::string>> readSheet(const std::string& path, std::string& raw)
{
    return testsupport::readScriptRows("tests/dxf/sheet_readback.py", path, raw);
}

// One line of two points along x, 16 mm in diameter.
std::shared_ptr<RebarData> straightBar(float length)
{
    auto bar = std::make_shared<RebarData>();
    SingleLine line;
    line.vertices.resize(2);
    line.vertices[1].x = length;
    bar->editShape().lines.push_back(line);
    bar->assignRadius(0.008f);
    return bar;
}

// A bar of legs along x and y: lengths in metres, the first along x.
std::shared_ptr<RebarData> bentBar(const std::vector<float>& legs, float radius)
{
    auto bar = std::make_shared<RebarData>();
    SingleLine line;
    // The bar starts away from the origin, so a sketch that used absolute coordinates would show
    // up.
    VORN::Vector3 at(0.3f, 1.2f, 0.7f);
    line.addPoint(at);
    bool alongX = true;
    // Each leg turns by a right angle and its sign gives the direction. Legs 0.25, 3.6, -0.25 lead
    // from (0.3, 1.2) over (0.55, 1.2) and (0.55, 4.8) to (0.3, 4.8), a U shape; n legs give n + 1
    // points.
    for (float leg : legs) {
        at += alongX ? VORN::Vector3(leg, 0, 0) : VORN::Vector3(0, leg, 0);
        line.addPoint(at);
        alongX = !alongX;
    }
    bar->editShape().lines.push_back(line);
    bar->assignRadius(radius);
    return bar;
}

// Material lists of many beams repeating a few bar shapes, saved with the given drawer.
void saveMaterialLists(const std::string& path, bool cachedSketches)
{
    // The ASSERT macros return from this helper only, and the calling test goes on after a
    // failure.
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    const std::vector<std::shared_ptr<RebarData>> shapes{
        straightBar(3.0f), straightBar(4.25f), bentBar({0.25f, 3.6f, -0.25f}, 0.011f),
        bentBar({2.4f, 0.35f}, 0.008f), bentBar({0.26f, 0.55f, -0.26f, -0.55f}, 0.004f),
        bentBar({0.12f, -0.4f, 5.1f, 0.4f, 0.12f}, 0.0125f)};
    // 90 beams of 4 rows make 360 bar rows, the number the test of the kept sketches counts on.
    std::vector<BeamSheetSnapshot> beams(90);
    for (size_t i = 0; i < beams.size(); ++i) {
        beams[i].qualifiedName = "KL" + std::to_string(i + 1);
        for (size_t k = 0; k < 4; ++k) {
            BeamRebarTableRow row;
            row.category = 57;
            // With six shapes the step of 3 gives each beam two shapes, twice each: beam 0 takes
            // 0, 3, 0, 3. Over all beams every shape comes up 60 times, which gives a drawer that
            // keeps sketches plenty to reuse.
            row.firstBar = shapes[(i + 3 * k) % shapes.size()];
            row.mark = "Z" + std::to_string(k + 1);
            row.scheduleName = "纵筋";
            row.radius = row.firstBar->radius;
            row.lineLength = 3.0f;
            row.count = int32_t(2 + k);
            beams[i].barRows.push_back(row);
        }
    }
    // The list points into beams, which must not grow from here on.
    std::vector<const BeamSheetSnapshot*> list;
    for (const auto& b : beams)
        list.push_back(&b);
    // Draws the whole sketch again on every call and returns the height that the table uses for
    // the row.
    const BeamSketchDrawer afresh = [&doc](const VORN::Vector3& topLeft, float width, float height, RebarData* bar,
                                           int32_t line) {
        RebarSketchResult result{0, 0};
        drawFramedRebarSketch(result, topLeft, width, height, 0, bar, line, doc, {}, true, false);
        return result.first;
    };
    std::vector<std::shared_ptr<DxfTable>> lists;
    VORN::Vector3 cursor(10, 0, 0);
    // Sketches enter the document while the tables are being built, the tables themselves only
    // afterwards. Both drawers go through the same order, so their entities can be compared one by
    // one.
    buildBeamMaterialListTables(list, lists, cachedSketches ? documentSketchDrawer(doc) : afresh, cursor, "");
    ASSERT_GT(lists.size(), 3u);
    for (const auto& t : lists)
        writeDxfTable(*t, doc);
    ASSERT_TRUE(doc.save());
}

// The saved drawing of the material lists of the beams, sketches drawn by documentSketchDrawer,
// built by the current form or the first form; the cursor after them is appended.
std::string savedMaterialLists(const std::string& path, const std::vector<const BeamSheetSnapshot*>& beams,
                               bool firstForm)
{
    // EXPECT is used throughout because the ASSERT macros cannot be used in a function that
    // returns a value.
    DXF_IO doc;
    EXPECT_TRUE(doc.newDocument(path, false));
    std::vector<std::shared_ptr<DxfTable>> lists;
    VORN::Vector3 cursor(10, 0, 0);
    (firstForm ? buildBeamMaterialListTablesFirstForm : buildBeamMaterialListTables)(
        beams, lists, documentSketchDrawer(doc), cursor, "");
    for (const auto& t : lists)
        writeDxfTable(*t, doc);
    EXPECT_TRUE(doc.save());
    std::ostringstream out;
    // Nine significant digits tell any two different floats apart, so the cursor is compared
    // exactly.
    out.precision(9);
    // The file is read back into the string before returning, so the next call may write to the
    // same path.
    out << testsupport::readFileBytes(path) << "\ncursor " << cursor.x << ' ' << cursor.y << ' ' << cursor.z
        << " tables " << lists.size();
    return out.str();
}

}  // namespace

TEST(BeamListTablesDxf, ReadingBarsAheadDrawsWhatTheFirstFormDraws)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "lists.dxf").string();
    std::mt19937 rng(5301);
    // Gives 0 to n - 1; n must not be 0.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    int rowsDrawn = 0;
    for (int round = 0; round < 40; ++round) {
        // A few shapes the rows share (a bar with two lines, one without lines among them).
        std::vector<std::shared_ptr<RebarData>> shapes;
        // At least one shape is made, so the pick among the shapes further down never gets 0.
        for (int s = 1 + pick(6); s > 0; --s) {
            // Kind 0 is straight, 1 has no lines at all, 2 to 4 are bent, and 4 also gets a second
            // copy of its line.
            const int kind = pick(5);
            if (kind == 0) {
                shapes.push_back(straightBar(0.5f + float(pick(60)) / 10.0f));
            } else if (kind == 1) {
                shapes.push_back(std::make_shared<RebarData>());
            } else {
                std::vector<float> legs;
                for (int l = 1 + pick(4); l > 0; --l)
                    legs.push_back(float(pick(2) ? 1 : -1) * (0.1f + float(pick(40)) / 10.0f));
                auto bar = bentBar(legs, 0.004f + float(pick(10)) / 1000.0f);
                if (kind == 4)
                    bar->editShape().lines.push_back(bar->editShape().lines[0]);
                shapes.push_back(bar);
            }
        }
        // 0 to 44 beams, so a round may also have an empty list.
        std::vector<BeamSheetSnapshot> beams(size_t(pick(45)));
        for (size_t i = 0; i < beams.size(); ++i) {
            beams[i].qualifiedName = "KL" + std::to_string(i + 1);
            for (int k = pick(7); k > 0; --k) {
                BeamRebarTableRow row;
                row.category = pick(8) == 0 ? 74 : 57;
                // About one row in eight stays without a bar and takes the fixed radius below.
                if (pick(8) != 0)
                    row.firstBar = shapes[size_t(pick(int(shapes.size())))];
                row.lineIndex = pick(6) == 0 ? pick(4) - 1 : 0;  // -1 and lines the bar lacks too
                row.mark = "Z" + std::to_string(pick(5));
                row.scheduleName = "纵筋";
                row.radius = row.firstBar ? row.firstBar->radius : 0.008f;
                row.lineLength = 3.0f;
                row.count = pick(6);
                beams[i].barRows.push_back(row);
            }
            if (pick(4) == 0)
                beams[i].parts.push_back({"LDT_1", "吊环", "直径12", pick(3)});
        }
        // Pointers are taken only now that beams is complete.
        std::vector<const BeamSheetSnapshot*> list;
        for (const auto& b : beams) {
            // Null entries must be handled alike by both forms. The pick for listing a beam again
            // is separate, so a beam replaced by null can still follow once.
            list.push_back(pick(10) == 0 ? nullptr : &b);
            if (pick(10) == 0)
                list.push_back(&b);  // a beam listed twice
            // Counts the rows generated, including those of beams replaced by null.
            rowsDrawn += int(b.barRows.size());
        }
        const std::string first = savedMaterialLists(path, list, true);
        const std::string current = savedMaterialLists(path, list, false);
        ASSERT_EQ(current.size(), first.size()) << "round " << round;
        // Compared inside ASSERT_TRUE so that a difference does not print two whole drawings.
        ASSERT_TRUE(current == first) << "round " << round;
    }
    // Guards against rounds that compare next to nothing: about 22 beams of 3 rows over 40 rounds
    // make some 2640 rows on average.
    EXPECT_GT(rowsDrawn, 1000);
}

TEST(BeamListTablesDxf, KeptSketchesWriteTheEntitiesOfSketchesDrawnAfresh)
{
    testsupport::TempDir dir;
    const std::string cached = (dir.path() / "cached.dxf").string(), fresh = (dir.path() / "fresh.dxf").string();
    saveMaterialLists(cached, true);
    saveMaterialLists(fresh, false);
    // The two drawings are compared by the entities ezdxf reads from them, not byte by byte.
    const auto a = test::readWithEzdxf(cached), b = test::readWithEzdxf(fresh);
    ASSERT_EQ(a.first("audit.errors"), "0") << a.raw;
    const auto x = a.withPrefix("model."), y = b.withPrefix("model.");
    // More than three entities per bar row; this keeps the comparison below from passing on nearly
    // empty drawings.
    ASSERT_GT(x.size(), 360u * 3u) << a.raw.substr(0, 2000);
    ASSERT_EQ(x.size(), y.size());
    size_t texts = 0, polylines = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        ASSERT_EQ(x[i], y[i]) << "entity " << x[i].first;
        // The comparison yields 0 or 1, so the sum counts the entities of that type.
        texts += x[i].second.at(0) == "TEXT";
        polylines += x[i].second.at(0) == "LWPOLYLINE";
    }
    // Every bar row has its sketch and its length labels.
    EXPECT_GE(polylines, 360u);
    EXPECT_GE(texts, 360u);
    EXPECT_EQ(a.first("extents"), b.first("extents"));
}

TEST(BeamListTablesDxf, StatisticsAndMaterialListOpenCleanInEzdxf)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "lists.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));

    BeamStatisticsGroup g;
    g.names = {"KL1", "KL2", "KL3"};
    g.count = 3;
    g.concreteGrade = 2;
    // Volume and weight are per beam: 3 x 0.1234 gives the 0.3702 expected below, and 3 x 2480 kg
    // gives 7.440 t.
    g.volume = 0.1234f;
    g.weight = 2480;
    std::vector<std::shared_ptr<DxfTable>> stats;
    buildBeamStatisticsTables({g}, stats, "");

    BeamSheetSnapshot beam;
    beam.qualifiedName = "KL7";
    BeamRebarTableRow row;
    row.category = 57;
    row.firstBar = straightBar(3.0f);
    row.mark = "Z1";
    row.scheduleName = "纵筋";
    row.radius = 0.008f;
    // Metres here; the length cell shows 3000, in millimetres.
    row.lineLength = 3.0f;
    row.count = 4;
    beam.barRows.push_back(row);
    beam.parts.push_back({"LDT_1", "吊环", "直径12", 2});
    std::vector<std::shared_ptr<DxfTable>> lists;
    VORN::Vector3 cursor(10, 0, 0);
    // The sketches go into the same document that the tables are written to below.
    buildBeamMaterialListTables({&beam}, lists, documentSketchDrawer(doc), cursor, "");

    // Both sizes are asserted because the first table of each is dereferenced next.
    ASSERT_EQ(stats.size(), 1u);
    ASSERT_EQ(lists.size(), 1u);
    writeDxfTable(*stats[0], doc);
    writeDxfTable(*lists[0], doc);
    ASSERT_TRUE(doc.save());

    std::string raw;
    const auto rows = readSheet(path, raw);
    ASSERT_FALSE(rows.empty()) << raw;
    auto audit = rows.find("audit");
    ASSERT_NE(audit, rows.end());
    EXPECT_EQ(audit->second.at(0), "0") << raw;
    // A set keeps one copy of each text, so the count of 1 below means that the text occurs at
    // least once.
    std::set<std::string> texts;
    for (auto [it, end] = rows.equal_range("mtext"); it != end; ++it)
        texts.insert(it->second.at(0));
    // Whole cell texts are looked up, so the three names must stand in one cell, separated by
    // single spaces. "根" is the unit of the bar row and "个" that of the part row.
    for (const char* t : {"梁统计一览表", "总计", "KL1 KL2 KL3", "0.3702", "7.440", "构件配料单导出", "KL7", "Z1",
                          "3000", "根", "个", "直径12", "LDT_1"})
        EXPECT_EQ(texts.count(t), 1u) << t << "\n" << raw;
}
