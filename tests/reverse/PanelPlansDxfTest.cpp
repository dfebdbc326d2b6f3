// A recognition run over slab detail sheets written by python3-ezdxf (formwork and reinforcement
// plans, sections, component, rebar, truss-bar and embedded-part tables, a bar sketch with its
// length labels) against the script's sidecar: records, view kinds, outlines, bars with their ends
// bound to their rows through the mark leaders, marks in circles, dots and ticks, lifting points,
// thickness, the sheets' names and order, the overlay and the sketch images (opened by
// python3-pil).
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
#include "rebar/RebarData.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {
namespace {

// What the script says one sheet holds, in the drawing's millimetres.
struct SheetSidecar {
    struct Rebar {
        std::string mark;
        int count = 0, diameter = 0, length = 0, sketched = 0;
        std::vector<int> codes, segments;
    };
    struct Truss {
        std::string mark, name;
        int length = 0, count = 0;
    };
    struct Bar {
        int diameter = 0;
        double v[4] = {};
        int ends[2] = {};
        double crossings[4] = {};
    };
    struct Rect {
        int view = 0;
        double v[4] = {};
    };
    std::string name;
    double frame[4] = {};
    std::vector<Rebar> rebars;
    std::vector<Truss> trusses;
    std::vector<std::array<std::string, 3>> embed;  // name, type, count
    std::vector<Bar> bars;
    std::map<std::string, int> targets;
    std::vector<Rect> slabs, openings, trussBoxes;
    double lift[2] = {};
    double thickness = 0;
};

// The fixture sheets written by the script and read through the reference-drawing import, with
// the layer categories, the naming and head ranges and the text boxes the run needs, and the
// sidecar of what the script drew.
struct PanelPlans {
    testsupport::TempDir dir;
    std::string dxf = (dir.path() / "panel.dxf").string();
    std::string listing;
    DXF_IO doc;
    StrReferenceGraph drawing;
    double cx = 0, cy = 0;
    std::vector<SheetSidecar> sheets;  // in the order the run is to give them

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
            std::string kind;
            l >> kind;
            if (kind == "SHEET") {
                SheetSidecar& s = sheets.emplace_back();
                l >> s.name;
                for (double& v : s.frame)
                    l >> v;
                continue;
            }
            ASSERT_FALSE(sheets.empty()) << line;
            SheetSidecar& s = sheets.back();
            if (kind == "RANGE") {
                int rangeKind = 0;
                double v[4];
                l >> rangeKind >> v[0] >> v[1] >> v[2] >> v[3];
                StrReferenceGraph::Range range;
                range.min[0] = planX(v[0]), range.max[0] = planX(v[2]);
                range.min[2] = planZ(v[3]), range.max[2] = planZ(v[1]);
                drawing.ranges[size_t(rangeKind)].push_back(range);
            } else if (kind == "REBAR") {
                SheetSidecar::Rebar& r = s.rebars.emplace_back();
                l >> r.mark >> r.count >> r.diameter >> r.length >> r.sketched;
            } else if (kind == "SHAPE") {
                std::string mark, word;
                l >> mark;
                for (SheetSidecar::Rebar& r : s.rebars)
                    if (r.mark == mark) {
                        bool lengths = false;
                        while (l >> word)
                            if (word == ";")
                                lengths = true;
                            else
                                (lengths ? r.segments : r.codes).push_back(std::stoi(word));
                    }
            } else if (kind == "TRUSS") {
                SheetSidecar::Truss& t = s.trusses.emplace_back();
                l >> t.mark >> t.name >> t.length >> t.count;
            } else if (kind == "EMBED") {
                auto& e = s.embed.emplace_back();
                l >> e[0] >> e[1] >> e[2];
            } else if (kind == "BAR") {
                SheetSidecar::Bar& b = s.bars.emplace_back();
                l >> b.diameter >> b.v[0] >> b.v[1] >> b.v[2] >> b.v[3] >> b.ends[0] >> b.ends[1];
                for (double& c : b.crossings)
                    l >> c;
            } else if (kind == "SLAB" || kind == "OPENING" || kind == "TRUSSBOX") {
                SheetSidecar::Rect& b =
                    (kind == "SLAB" ? s.slabs : kind == "OPENING" ? s.openings : s.trussBoxes).emplace_back();
                l >> b.view >> b.v[0] >> b.v[1] >> b.v[2] >> b.v[3];
            } else if (kind == "TARGETS") {
                std::string mark;
                l >> mark;
                l >> s.targets[mark];
            } else if (kind == "LIFT") {
                l >> s.lift[0] >> s.lift[1];
            } else if (kind == "THICK") {
                l >> s.thickness;
            }
        }

        // Text boxes as the frame's layout gives them: without a font here, every glyph 0.7 of
        // the character height wide.
        for (const auto& [layer, batches] : drawing.textLayerMap)
            for (const auto& batch : batches)
                for (const auto& e : batch->snapshot()) {
                    if (e->bounds[2] != e->bounds[0])
                        continue;
                    const float h = e->fontSize, w = 0.7f * h;
                    const size_t n = e->text.asWStr().size();
                    TextLine line;
                    for (size_t i = 0; i < n; ++i) {
                        GlyphQuad q;
                        q.x0 = w * float(i), q.x1 = q.x0 + w, q.bottom = 0, q.top = h;
                        line.glyphs.push_back(q);
                    }
                    e->lines = {line};
                    e->bounds = {0, 0, w * float(n), h};
                }
    }
    const SheetSidecar* sidecarOf(const DwgDraw_SingleSubPlate& sheet) const
    {
        for (const SheetSidecar& s : sheets)
            if (sheet.result && sheet.result->plate && sheet.result->plate->number == s.name)
                return &s;
        return nullptr;
    }
};

// The picture's size and its darkest pixel, as python3-pil reads the PNG.
std::string pillowReading(const std::filesystem::path& file)
{
    std::string out;
    testsupport::runProgram({testsupport::debianPython(), "-c",
                             "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('L')\n"
                             "print(im.size[0], im.size[1], min(im.getdata()))",
                             file.string()},
                            &out);
    return out;
}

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
    const auto planX = [&](double x) { return f.planX(x); };
    const auto planZ = [&](double y) { return f.planZ(y); };
    ParmTabSearchProssor p;
    p.refGraph = &f.drawing;
    ASSERT_TRUE(p.startSearch(SearchParams()));
    ASSERT_EQ(p.sheets.size(), f.sheets.size());
    EXPECT_EQ(console.lines.back().text, "共解析出 " + std::to_string(f.sheets.size()) + " 个图纸");
    for (const auto& line : console.lines)
        EXPECT_EQ(line.text.find("无编号"), std::string::npos) << line.text;
    size_t pictures = 0;
    for (size_t s = 0; s < f.sheets.size(); ++s) {
        SCOPED_TRACE("sheet " + std::to_string(s));
        const SheetSidecar& want = f.sheets[s];
        const DwgDraw_SingleSubPlate& sheet = *p.sheets[s];
        const TabPhaseResoult& r = *sheet.result;
        // In reading order (the upper row first, though drawn second), named from the naming
        // range and no longer by the table.
        EXPECT_EQ(r.plate->number, want.name);
        const SheetRect frame = {planX(want.frame[0]), planZ(want.frame[1]), planX(want.frame[2]), planZ(want.frame[3])};
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(sheet.frameRect[k], frame[k], 1e-4);
        EXPECT_FLOAT_EQ(r.plate->length, 3.6f);
        EXPECT_FLOAT_EQ(r.plate->castThickness, 0.07f);
        EXPECT_NEAR(r.plate->thickness, want.thickness / 1000, 1e-6);  // the table's and the section's

        // Rebar rows: counts, radii and lengths as listed, the sketched row's length from its
        // labels; weights at 7850 kg/m3 against the nominal masses 0.00617 d² kg/m within 0.5 %.
        ASSERT_EQ(r.rebars.size(), want.rebars.size());
        for (size_t i = 0; i < want.rebars.size(); ++i) {
            const SheetSidecar::Rebar& w = want.rebars[i];
            const rebarInfo& row = *r.rebars[i];
            SCOPED_TRACE("rebar " + w.mark);
            EXPECT_EQ(row.mark, w.mark);
            EXPECT_EQ(row.count, w.count);
            EXPECT_EQ(row.grade, 2);
            EXPECT_FLOAT_EQ(row.radius, float(w.diameter) / 2000);
            EXPECT_NEAR(row.unitLength, float(w.length) / 1000, 1e-6);
            const double nominal = 0.00617 * w.diameter * w.diameter * w.length / 1000;
            EXPECT_NEAR(row.unitWeight, nominal, nominal * 0.005);
            EXPECT_EQ(!row.sketchLines.empty(), w.sketched != 0);
            if (!w.sketched)
                continue;
            EXPECT_EQ(row.lengthSource, 1);
            EXPECT_EQ(row.sketchTexts.size(), 2u);
            ASSERT_TRUE(row.rebuild);
            EXPECT_EQ(row.rebuild->shapeCodes, w.codes);
            std::vector<int> lengths;
            for (const auto& seg : row.rebuild->segments) {
                lengths.push_back(seg.lengthMm);
                EXPECT_EQ(seg.multiplierX100, 100);
            }
            EXPECT_EQ(lengths, w.segments);
            // The sketch image: a PNG of the size stored, with the bar drawn dark in it.
            ASSERT_FALSE(row.sketchPng.empty());
            const auto png = f.dir.path() / ("sketch" + std::to_string(++pictures) + ".png");
            testsupport::writeFileBytes(png, row.sketchPng);
            std::istringstream read(pillowReading(png));
            int width = 0, height = 0, darkest = 255;
            read >> width >> height >> darkest;
            EXPECT_EQ(width, int(row.sketchWidth));
            EXPECT_EQ(height, int(row.sketchHeight));
            EXPECT_GT(width, 0);
            EXPECT_LT(darkest, 100);
        }
        // Truss-bar rows: the size and the length out of one cell, with a blank or a full-width
        // comma between them.
        ASSERT_EQ(r.trusses.size(), want.trusses.size());
        for (size_t i = 0; i < want.trusses.size(); ++i) {
            const rebarInfo& row = *r.trusses[i];
            EXPECT_EQ(row.kind, 3);
            EXPECT_EQ(row.mark, want.trusses[i].mark);
            EXPECT_EQ(row.name, want.trusses[i].name);
            EXPECT_NEAR(row.unitLength, float(want.trusses[i].length) / 1000, 1e-6);
            EXPECT_EQ(row.count, want.trusses[i].count);
        }
        EXPECT_EQ(p.trussCodes.count("A80"), 1u);
        // The embedded-part table's rows, as drawn.
        ASSERT_EQ(r.embeds3.size(), want.embed.size());
        EXPECT_TRUE(r.embeds1.empty() && r.embeds2.empty());
        for (size_t i = 0; i < want.embed.size(); ++i) {
            EXPECT_EQ(r.embeds3[i]->name, want.embed[i][0]);
            EXPECT_EQ(r.embeds3[i]->spec, want.embed[i][1]);
            EXPECT_EQ(r.embeds3[i]->count, std::stoi(want.embed[i][2]));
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
        // Outlines of both plans (the formwork plan's copied from the reinforcement plan): the
        // slab's and the opening's corners as drawn.
        for (const auto* kinds : {&want.slabs, &want.openings})
            for (const SheetSidecar::Rect& w : *kinds) {
                const SheetView& v = *byKind[w.view];
                ASSERT_TRUE(v.outline) << "view " << w.view;
                ASSERT_EQ(v.outline->lines.size(), 2u);  // the slab and its opening
                const SingleLine& line = v.outline->lines[kinds == &want.slabs ? 0 : 1];
                std::vector<std::array<float, 2>> corners;
                for (const SingleLine::Vertex& vertex : line.vertices)
                    corners.push_back({vertex.x, vertex.z});
                std::sort(corners.begin(), corners.end());
                std::vector<std::array<float, 2>> drawnCorners = {{planX(w.v[0]), planZ(w.v[1])}, {planX(w.v[2]), planZ(w.v[1])},
                                                                  {planX(w.v[2]), planZ(w.v[3])}, {planX(w.v[0]), planZ(w.v[3])}};
                std::sort(drawnCorners.begin(), drawnCorners.end());
                ASSERT_EQ(corners.size(), 4u) << "view " << w.view;
                for (size_t k = 0; k < 4; ++k) {
                    EXPECT_NEAR(corners[k][0], drawnCorners[k][0], 1e-5) << "view " << w.view;
                    EXPECT_NEAR(corners[k][1], drawnCorners[k][1], 1e-5) << "view " << w.view;
                }
            }
        ASSERT_TRUE(R.outline);
        // Truss boxes of both plans as drawn (left, top, right, bottom in plan coordinates).
        for (const int view : {0, 1}) {
            std::vector<std::array<float, 4>> boxes, drawnBoxes;
            for (const auto& b : byKind[view]->trussBoxes)
                boxes.push_back({b[0], b[1], b[2], b[3]});
            for (const SheetSidecar::Rect& w : want.trussBoxes)
                if (w.view == view)
                    drawnBoxes.push_back({planX(w.v[0]), planZ(w.v[1]), planX(w.v[2]), planZ(w.v[3])});
            std::sort(boxes.begin(), boxes.end());
            std::sort(drawnBoxes.begin(), drawnBoxes.end());
            ASSERT_EQ(boxes.size(), drawnBoxes.size()) << "view " << view;
            for (size_t i = 0; i < boxes.size(); ++i)
                for (size_t k = 0; k < 4; ++k)
                    EXPECT_NEAR(boxes[i][k], drawnBoxes[i][k], 1e-4) << "view " << view << " box " << i;
        }
        // Marks: the one in the circle found its leader across the circle; dots mark the bars, the
        // tick nothing. Every bar is bound through a mark with the row's radius.
        std::map<std::string, int> targets, bound;
        for (const SheetMark& m : R.rebarMarks) {
            targets[m.text->text] += int(m.targets.size());
            for (const MarkTarget& t : m.targets)
                if (t.bar) {
                    ++bound[m.text->text];
                    EXPECT_FLOAT_EQ(t.bar->halfSpacing, m.text->text == "1" ? 0.004f : 0.005f);
                }
        }
        EXPECT_EQ(targets, want.targets);
        EXPECT_EQ(bound, want.targets);
        EXPECT_TRUE(R.bars.empty());
        // The bars along their drawn lines, each end with its drawn treatment: a hook end lies
        // half a bar beyond the strokes.
        for (const SheetSidecar::Bar& d : want.bars) {
            const rebarData2D* found = nullptr;
            bool reversed = false;
            const std::array<float, 2> a = {planX(d.v[0]), planZ(d.v[1])}, b = {planX(d.v[2]), planZ(d.v[3])};
            const auto near = [](const std::array<float, 2>& u, const std::array<float, 2>& w) {
                return std::fabs(u[0] - w[0]) < 5e-4f && std::fabs(u[1] - w[1]) < 5e-4f;
            };
            for (const SheetMark& m : R.rebarMarks)
                for (const MarkTarget& t : m.targets) {
                    if (!t.bar || t.bar->points.size() < 2)
                        continue;
                    const auto& first = t.bar->points.front();
                    const auto& last = t.bar->points.back();
                    if (near(first, a) && near(last, b))
                        found = t.bar.get(), reversed = false;
                    else if (near(first, b) && near(last, a))
                        found = t.bar.get(), reversed = true;
                }
            ASSERT_TRUE(found) << "bar " << d.diameter << " at " << d.v[0] << " " << d.v[1];
            EXPECT_FLOAT_EQ(found->halfSpacing, float(d.diameter) / 2000);
            EXPECT_EQ(reversed ? found->endEnd : found->startEnd, uint32_t(d.ends[0])) << d.v[0] << " " << d.v[1];
            EXPECT_EQ(reversed ? found->startEnd : found->endEnd, uint32_t(d.ends[1])) << d.v[2] << " " << d.v[3];
            // The crossings of the bar's line with the slab outline, in the bar's own direction.
            std::array<float, 2> c0 = {planX(d.crossings[0]), planZ(d.crossings[1])};
            std::array<float, 2> c1 = {planX(d.crossings[2]), planZ(d.crossings[3])};
            if (reversed)
                std::swap(c0, c1);
            EXPECT_TRUE(near(found->startPoint, c0)) << found->startPoint[0] << " " << found->startPoint[1];
            EXPECT_TRUE(near(found->endPoint, c1)) << found->endPoint[0] << " " << found->endPoint[1];
        }
        // The lifting point of the formwork plan, moved into the reinforcement plan (6 m lower).
        ASSERT_EQ(R.liftingPoints.size(), 1u);
        EXPECT_NEAR(R.liftingPoints[0].x, planX(want.lift[0]), 1e-3);
        EXPECT_NEAR(R.liftingPoints[0].z, planZ(want.lift[1] - 6000), 1e-3);
    }
    // Overlay over the drawing: the two sheets' outlines of the reinforcement plans and sections.
    ASSERT_TRUE(p.rebarOverlay);
    EXPECT_EQ(p.rebarOverlay->outline->lines.size(), 4u * f.sheets.size());
    EXPECT_EQ(p.sheets[0]->result->rebars[0]->serial, 1);
}

// The fixture sheets through the run and the generation: the slab region of a sheet holds one
// panel with the drawn outline and opening, truss bars of its truss-bar rows and the bars'
// settings as drawn.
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
    ASSERT_EQ(p.sheets.size(), f.sheets.size());
    DwgDraw_SingleSubPlate& sheet = *p.sheets[0];
    const std::string before = [&] {
        ArchiveWriter w;
        f.drawing.save(w);
        return w.bytes();
    }();
    os::ScriptedMessageBoxes boxes;
    boxes.answers = {os::MessageBoxAnswer::Ok, os::MessageBoxAnswer::Ok};
    os::setMessageBoxBackend(&boxes);
    const bool generated = p.generateReverseModels();
    os::setMessageBoxBackend(nullptr);
    ASSERT_TRUE(generated);
    {
        ArchiveWriter w;
        f.drawing.save(w);
        EXPECT_EQ(w.bytes(), before);  // the reference drawing is left as it was
    }
    ASSERT_TRUE(sheet.revModel);
    // The truss-bar rows name the drawn girders: the sheet is a complete slab panel.
    ASSERT_EQ(sheet.result->trusses.size(), 2u);
    EXPECT_EQ(p.trussCodes.at("A80").code, 1);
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
    // Each drawn bar became a bar from its first outline crossing to its last, with the drawn end
    // kinds as its extra end properties.
    size_t made = 0;
    for (RebarBatch* group : {panel.rxBars, panel.rzBars, panel.cxBars, panel.czBars})
        if (group)
            for (const std::shared_ptr<RebarData>& bar : group->copyRebarList(false)) {
                ++made;
                EXPECT_TRUE(bar->axisSet);
                EXPECT_EQ(bar->axisStart, VORN::Vector3::ZERO);
                EXPECT_GT(bar->axisEnd.length(), 1.0f);
                ASSERT_TRUE(bar->extraEndPoints[0] && bar->extraEndPoints[1]);
                for (const auto& end : bar->extraEndPoints)
                    EXPECT_TRUE(end->type == 1 || end->type == 3) << end->type;
            }
    EXPECT_EQ(made, f.sheets[0].bars.size());
    // The drawn lifting symbol became a lifting point of the panel.
    size_t lifts = 0;
    for (const auto& child : panel.children)
        lifts += child && child->getTypeFlag() == 0x80 ? 1 : 0;
    EXPECT_EQ(lifts, 1u);
}

}  // namespace
}  // namespace zel
