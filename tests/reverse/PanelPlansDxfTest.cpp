// A recognition run over one slab detail sheet written by python3-ezdxf (formwork and
// reinforcement plans, a section, component, rebar and embedded-part tables): records, view
// kinds, outlines, bars bound to their rows through the mark leaders, lifting points, thickness
// and the overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "RecordingConsole.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "reverse/ParmTabSearchProssor.h"

namespace zel {
namespace {

TEST(PanelPlansDxf, RunOverFormworkAndReinforcementPlans)
{
    testsupport::RecordingConsole console;
    testsupport::TempDir dir;
    const std::string dxf = (dir.path() / "panel.dxf").string();
    std::string listing;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                       std::string(KVTA_SOURCE_DIR) + "/tests/reverse/panel_plans_fixture.py", dxf},
                                      &listing),
              0)
        << listing;
    // ezdxf's own audit finds nothing to mend in the drawing.
    std::string audit;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c",
                                       "import sys\nfrom ezdxf import recover\ndoc, a = recover.readfile(sys.argv[1])\n"
                                       "print(len(a.errors), len(doc.modelspace()))",
                                       dxf},
                                      &audit),
              0)
        << audit;
    EXPECT_EQ(audit.substr(0, 2), "0 ");
    DXF_IO doc;
    StrReferenceGraph drawing;
    ASSERT_TRUE(doc.importDrawing(false, drawing, &dxf));
    const double cx = doc.pointSum[0], cy = doc.pointSum[1];
    const auto planX = [&](double x) { return float((x - cx) / 1000.0); };
    const auto planZ = [&](double y) { return float(-(y - cy) / 1000.0); };
    const std::map<std::string, int> categories = {{"图框", 19}, {"表格", 20}, {"轮廓", 21}, {"桁架", 22}, {"底筋", 23}};
    for (const auto& [layer, category] : categories)
        drawing.entityCategory(category) = drawing.entityLayerMap[layer];
    drawing.textCategories[5] = drawing.textLayerMap["引注"];
    struct Drawn {
        std::string kind;
        double v[4];
    };
    std::vector<Drawn> drawn;
    std::vector<std::array<std::string, 3>> embed;  // name, type, count
    std::string name;                                // the sheet's name under the naming range
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        Drawn d;
        l >> d.kind;
        if (d.kind == "NAME") {
            l >> name;
            continue;
        }
        if (d.kind == "EMBED") {
            embed.emplace_back();
            l >> embed.back()[0] >> embed.back()[1] >> embed.back()[2];
            continue;
        }
        if (d.kind == "RANGE") {
            int kind = 0;
            l >> kind;
            for (double& x : d.v)
                l >> x;
            StrReferenceGraph::Range range;
            range.min[0] = planX(d.v[0]), range.max[0] = planX(d.v[2]);
            range.min[2] = planZ(d.v[3]), range.max[2] = planZ(d.v[1]);
            drawing.ranges[size_t(kind)].push_back(range);
            continue;
        }
        for (int k = 0; k < (d.kind == "LIFT" ? 2 : 4); ++k)
            l >> d.v[k];
        drawn.push_back(d);
    }

    // Text boxes as the frame's layout gives them: without a font here, every glyph 0.7 of the
    // character height wide.
    for (const auto& [layer, batches] : drawing.textLayerMap)
        for (const auto& batch : batches)
            for (const auto& e : batch->snapshot()) {
                if (e->bounds[2] != e->bounds[0])
                    continue;
                const float h = e->fontSize, w = 0.7f * h;
                TextLine line;
                for (size_t i = 0; i < e->text.size(); ++i) {
                    GlyphQuad q;
                    q.x0 = w * float(i), q.x1 = q.x0 + w, q.bottom = 0, q.top = h;
                    line.glyphs.push_back(q);
                }
                e->lines = {line};
                e->bounds = {0, 0, w * float(e->text.size()), h};
            }
    ParmTabSearchProssor p;
    p.refGraph = &drawing;
    ASSERT_TRUE(p.startSearch(SearchParams()));
    ASSERT_EQ(p.sheets.size(), 1u);
    EXPECT_EQ(console.lines.back().text, "共解析出 1 个图纸");
    const DwgDraw_SingleSubPlate& sheet = *p.sheets[0];
    const TabPhaseResoult& r = *sheet.result;
    // Named from the naming range, no longer by its table.
    EXPECT_EQ(r.plate->number, name);
    EXPECT_EQ(name, "YB-01");
    EXPECT_FLOAT_EQ(r.plate->length, 3.6f);
    EXPECT_FLOAT_EQ(r.plate->castThickness, 0.07f);
    EXPECT_NEAR(r.plate->thickness, 0.06f, 1e-6);  // the table's and the section's
    ASSERT_EQ(r.rebars.size(), 2u);
    EXPECT_EQ(r.rebars[0]->count, 18);
    EXPECT_FLOAT_EQ(r.rebars[0]->radius, 0.004f);
    EXPECT_FLOAT_EQ(r.rebars[0]->unitLength, 3.5f);
    EXPECT_NEAR(r.rebars[0]->unitWeight, 0.395f * 3.5f, 0.395f * 3.5f * 0.005f);
    EXPECT_EQ(r.rebars[1]->count, 10);
    EXPECT_FLOAT_EQ(r.rebars[1]->radius, 0.005f);
    EXPECT_FLOAT_EQ(r.rebars[1]->unitLength, 1.9f);
    EXPECT_NEAR(r.rebars[1]->unitWeight, 0.617f * 1.9f, 0.617f * 1.9f * 0.005f);
    // The embedded-part table's rows, as drawn.
    ASSERT_EQ(r.embeds3.size(), embed.size());
    EXPECT_TRUE(r.embeds1.empty() && r.embeds2.empty());
    for (size_t i = 0; i < embed.size(); ++i) {
        EXPECT_EQ(r.embeds3[i]->name, embed[i][0]);
        EXPECT_EQ(r.embeds3[i]->spec, embed[i][1]);
        EXPECT_EQ(r.embeds3[i]->count, std::stoi(embed[i][2]));
    }

    std::map<int, const SheetView*> byKind;
    for (const SheetView& v : sheet.views)
        byKind[v.kind] = &v;
    ASSERT_TRUE(byKind.count(0) && byKind.count(1) && byKind.count(2));
    // The section along the span is a wide view, the one across it a tall view.
    for (const int kind : {2, 3})
        EXPECT_EQ(std::count_if(sheet.views.begin(), sheet.views.end(), [&](const SheetView& v) { return v.kind == kind; }),
                  1)
            << kind;
    const SheetView& R = *byKind[1];
    const SheetView& F = *byKind[0];
    ASSERT_TRUE(R.outline);
    ASSERT_EQ(R.outline->lines.size(), 2u);  // the slab and its opening
    EXPECT_EQ(R.trussBoxes.size(), 2u);
    EXPECT_EQ(F.trussBoxes.size(), 2u);
    // Every bar bound through a mark, with the row's radius, along its drawn line.
    std::map<std::string, int> bound;
    for (const SheetMark& m : R.rebarMarks)
        for (const MarkTarget& t : m.targets)
            if (t.bar) {
                ++bound[m.text->text];
                EXPECT_FLOAT_EQ(t.bar->halfSpacing, m.text->text == "1" ? 0.004f : 0.005f);
            }
    EXPECT_EQ(bound["1"], 2);
    EXPECT_EQ(bound["2"], 2);
    EXPECT_TRUE(R.bars.empty());
    for (const Drawn& d : drawn) {
        if (d.kind != "BAR8" && d.kind != "BAR10")
            continue;
        bool found = false;
        for (const SheetMark& m : R.rebarMarks)
            for (const MarkTarget& t : m.targets) {
                if (!t.bar)
                    continue;
                const auto& a = t.bar->points.front();
                const auto& b = t.bar->points.back();
                const float ax = planX(d.v[0]), az = planZ(d.v[1]), bx = planX(d.v[2]), bz = planZ(d.v[3]);
                const auto near = [](float u, float w) { return std::fabs(u - w) < 2e-3f; };
                found = found || (near(a[0], std::min(ax, bx)) && near(a[1], std::min(az, bz)) &&
                                  near(b[0], std::max(ax, bx)) && near(b[1], std::max(az, bz)));
            }
        EXPECT_TRUE(found) << d.kind << " " << d.v[0] << " " << d.v[1];
    }
    // The lifting point of the formwork plan, moved into the reinforcement plan (6 m lower).
    ASSERT_EQ(R.liftingPoints.size(), 1u);
    for (const Drawn& d : drawn)
        if (d.kind == "LIFT") {
            EXPECT_NEAR(R.liftingPoints[0].x, planX(d.v[0]), 1e-3);
            EXPECT_NEAR(R.liftingPoints[0].z, planZ(d.v[1] - 6000), 1e-3);
        }
    // Overlay over the drawing and sketch-free rows without pictures.
    ASSERT_TRUE(p.rebarOverlay);
    EXPECT_EQ(p.rebarOverlay->outline->lines.size(), 4u);
    EXPECT_EQ(r.rebars[0]->serial, 1);
}

}  // namespace
}  // namespace zel
