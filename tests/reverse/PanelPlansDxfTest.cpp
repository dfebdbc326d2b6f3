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
#include "foundation/ArchiveWriter.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "os/MessageBox.h"
#include "rebar/RebarBatch.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

struct DrawnPlans {
    std::string kind;
    double v[4];
};

// The fixture sheet written by the script and read through the reference-drawing import, with
// the layer categories, the naming ranges and the text boxes the run needs, and what the script
// says it drew.
struct PanelPlans {
    testsupport::TempDir dir;
    std::string dxf = (dir.path() / "panel.dxf").string();
    std::string listing;
    DXF_IO doc;
    StrReferenceGraph drawing;
    double cx = 0, cy = 0;
    std::vector<DrawnPlans> drawn;
    std::vector<std::array<std::string, 3>> embed;  // name, type, count
    std::string name;                                // the sheet's name under the naming range

    float planX(double x) const { return float((x - cx) / 1000.0); }
    float planZ(double y) const { return float(-(y - cy) / 1000.0); }

    void load()
    {
        ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(),
                                           std::string(KVTA_SOURCE_DIR) + "/tests/reverse/panel_plans_fixture.py", dxf},
                                          &listing),
                  0)
            << listing;
        ASSERT_TRUE(doc.importDrawing(false, drawing, &dxf));
        cx = doc.pointSum[0];
        cy = doc.pointSum[1];
        const std::map<std::string, int> categories = {{"图框", 19}, {"表格", 20}, {"轮廓", 21}, {"桁架", 22}, {"底筋", 23}};
        for (const auto& [layer, category] : categories)
            drawing.entityCategory(category) = drawing.entityLayerMap[layer];
        drawing.textCategories[5] = drawing.textLayerMap["引注"];
        std::istringstream in(listing);
        for (std::string line; std::getline(in, line);) {
            std::istringstream l(line);
            DrawnPlans d;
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

        // Text boxes as the frame's layout gives them: without a font here, every glyph 0.7 of
        // the character height wide.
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
    }
};

TEST(PanelPlansDxf, RunOverFormworkAndReinforcementPlans)
{
    testsupport::RecordingConsole console;
    PanelPlans f;
    f.load();
    if (HasFatalFailure())
        return;
    const std::string& dxf = f.dxf;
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
    StrReferenceGraph& drawing = f.drawing;
    const auto planX = [&](double x) { return f.planX(x); };
    const auto planZ = [&](double y) { return f.planZ(y); };
    const std::vector<DrawnPlans>& drawn = f.drawn;
    const auto& embed = f.embed;
    const std::string& name = f.name;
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
    for (const DrawnPlans& d : drawn) {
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
    for (const DrawnPlans& d : drawn)
        if (d.kind == "LIFT") {
            EXPECT_NEAR(R.liftingPoints[0].x, planX(d.v[0]), 1e-3);
            EXPECT_NEAR(R.liftingPoints[0].z, planZ(d.v[1] - 6000), 1e-3);
        }
    // Overlay over the drawing and sketch-free rows without pictures.
    ASSERT_TRUE(p.rebarOverlay);
    EXPECT_EQ(p.rebarOverlay->outline->lines.size(), 4u);
    EXPECT_EQ(r.rebars[0]->serial, 1);
}

// The fixture sheet through the run and the generation: its slab region holds one panel with
// the drawn outline and opening, truss bars and the bars' settings as drawn.
TEST(PanelPlansDxf, GenerationBuildsTheDrawnSlabPanel)
{
    testsupport::RecordingConsole console;
    PanelPlans f;
    f.load();
    if (HasFatalFailure())
        return;
    ObjectManager manager;
    manager.reset();
    manager.currentBuilding().addFloor(1);
    UndoStack undo;
    ParmTabSearchProssor p;
    p.refGraph = &f.drawing;
    ASSERT_TRUE(p.startSearch(SearchParams()));
    ASSERT_EQ(p.sheets.size(), 1u);
    DwgDraw_SingleSubPlate& sheet = *p.sheets[0];
    const std::string before = [&] {
        ArchiveWriter w;
        f.drawing.save(w);
        return w.bytes();
    }();
    ASSERT_TRUE(p.generateReverseModels());
    {
        ArchiveWriter w;
        f.drawing.save(w);
        EXPECT_EQ(w.bytes(), before);  // the reference drawing is left as it was
    }
    ASSERT_TRUE(sheet.revModel);
    // The fixture draws its truss girders but no truss table: without truss rows the sheet is no
    // complete slab panel and gets a placeholder model. With the row of its girders (as a truss
    // table would give it) the next generation builds the panel.
    ASSERT_TRUE(sheet.result->trusses.empty());
    EXPECT_EQ(sheet.revModel->getTypeFlag(), 0x40u);
    sheet.result->trusses.push_back(std::make_shared<rebarInfo>());
    sheet.result->trusses.back()->name = "A80";
    p.trussCodes["A80"] = {1, "A80"};
    os::ScriptedMessageBoxes boxes;
    boxes.answers = {os::MessageBoxAnswer::Ok};
    os::setMessageBoxBackend(&boxes);
    const bool again = p.generateReverseModels();
    os::setMessageBoxBackend(nullptr);
    ASSERT_TRUE(again);
    ASSERT_EQ(sheet.revModel->getTypeFlag(), Plate::kTypeFlag);
    const std::vector<subPlate*> panels = sheet.revModel->childrenOfType<subPlate>();
    ASSERT_EQ(panels.size(), 1u);
    const subPlate& panel = *panels.front();
    const MultiLine& outline = panel.getOutline();
    ASSERT_EQ(outline.lines.size(), 2u);  // the slab and its opening
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const SingleLine::Vertex& v : outline.lines[0].vertices) {
        minX = std::min(minX, v.position().x);
        maxX = std::max(maxX, v.position().x);
        minZ = std::min(minZ, v.position().z);
        maxZ = std::max(maxZ, v.position().z);
    }
    // 3600 x 2000 as drawn, in either turn of the panel.
    EXPECT_NEAR(std::max(maxX - minX, maxZ - minZ), 3.6f, 1e-3);
    EXPECT_NEAR(std::min(maxX - minX, maxZ - minZ), 2.0f, 1e-3);
    EXPECT_NE(outline.lines[1].kind, outline.lines[0].kind);
    ASSERT_TRUE(panel.trusses);
    EXPECT_FALSE(panel.trusses->copyWalkingList().empty());
    const auto s = static_cast<Plate&>(*sheet.revModel).effectivePlateSetting();
    EXPECT_NEAR(s->panelThickness, 0.06f, 1e-4);
    EXPECT_NEAR(s->toppingThickness, 0.07f, 1e-4);
    EXPECT_EQ(s->trussTypeIndex, 1);  // A80
    // The drawn lifting symbol became a lifting point of the panel.
    size_t lifts = 0;
    for (const auto& child : panel.children)
        lifts += child && child->getTypeFlag() == 0x80 ? 1 : 0;
    EXPECT_EQ(lifts, 1u);
}

}  // namespace
}  // namespace zel
