// The plan views of a slab panel sheet: both views of the worked panel written, read back by
// ezdxf (clean audit, every insert naming a defined block, the titles) and printed by LibreCAD;
// a panel without mesh data draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <set>
#include <string>

#include "../../dxf/EzdxfDump.h"
#include "../../slab/pipeline/PipelineFixtures.h"
#include "SheetCheck.h"
#include "TestSupport.h"
#include "drawing/slab/SlabPlanViews.h"
#include "drawing/slab/SlabSheetData.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "geometry/MoveableMesh.h"
#include "model/ConsolidatePlateBatch.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"

namespace zel {
namespace {

using VORN::Vector3;

// The length of the LINEs of a block and of the blocks it inserts, as ezdxf read them.
double blockLineLength(const test::EzdxfDump& dump, const std::string& block)
{
    double sum = 0;
    std::vector<std::string> pending = {block};
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        for (const auto& [key, f] : dump.withPrefix("blockent." + name + ".")) {
            if (f[0] == "INSERT")
                pending.push_back(f[5]);
            if (f[0] != "LINE")
                continue;
            const double ax = std::stod(f[5]), ay = std::stod(f[5].substr(f[5].find(',') + 1));
            const double bx = std::stod(f[6]), by = std::stod(f[6].substr(f[6].find(',') + 1));
            sum += std::hypot(bx - ax, by - ay);
        }
    }
    return sum;
}

std::shared_ptr<subPlate> meshedPanel()
{
    plateSetting s;
    s.slabType = 0;
    auto panel = pipeline::rectangle(3.0f, 1.2f, s);
    panel->baseOutline.lines.front().updateOrientation();
    SingleLine opening;
    for (const Vector3& p : {Vector3(1.35f, 0, 0.45f), Vector3(1.65f, 0, 0.45f), Vector3(1.65f, 0, 0.75f),
                             Vector3(1.35f, 0, 0.75f)})
        opening.addPoint(p, 0);
    opening.closed = true;
    opening.kind = 1;
    panel->baseOutline.lines.push_back(opening);
    panel->thickness = 0.06f;
    panel->markRenderDataDirty();
    panel->rebuildMeshFromOutlines();
    auto& rx = pipeline::group(*panel, panel->rxBars);
    for (float z : {0.1f, 0.3f, 0.9f, 1.1f})
        pipeline::xBar(rx, z, 0.02f, 2.98f);
    auto& trusses = pipeline::group(*panel, panel->trusses);
    pipeline::trussX(trusses, 0.1f, 0.2f, 2.8f);
    pipeline::trussX(trusses, 0.1f, 1.0f, 2.8f);
    return panel;
}

TEST(SlabPlanViews, BothViewsReadBackByEzdxfAndPrinted)
{
    auto panel = meshedPanel();
    ASSERT_TRUE(panel->mesh && panel->mesh->positions && !panel->mesh->positions->empty());
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "plans.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    doc->exportOptions = std::make_shared<ExportDxfParm>();
    ASSERT_TRUE(doc->newDocument(path, false));
    SlabSheetData sheet;
    panel->drawPlanViews(doc, Vector3(0.2f, 0.2f, 0), 0, 1.0f, false, 1, true, 0, false, sheet);
    panel->drawPlanViews(doc, Vector3(0.2f, -2.0f, 0), 0, 1.0f, false, 1, false, 0, true, sheet);
    EXPECT_NEAR(sheet.outlineBox[2] - sheet.outlineBox[0], 3.0f, 1e-4);
    EXPECT_NEAR(sheet.outlineBox[1] - sheet.outlineBox[3], 1.2f, 1e-4);
    ASSERT_TRUE(doc->save()) << doc->lastError();

    const test::EzdxfDump dump = test::readWithEzdxf(path);
    ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw;
    EXPECT_EQ(dump.first("audit.fixes"), "0") << dump.raw;
    std::set<std::string> texts, layers;
    for (const auto& prefix : {std::string("model."), std::string("blockent.")})
        for (const auto& [key, f] : dump.withPrefix(prefix)) {
            layers.insert(f[2]);
            if (f[0] == "TEXT" || f[0] == "MTEXT")
                texts.insert(f[5]);
            if (f[0] == "INSERT")
                EXPECT_FALSE(dump.get("block." + f[5]).empty()) << f[5];
        }
    EXPECT_TRUE(texts.count("板模板图")) << dump.raw.substr(0, 2000);
    EXPECT_TRUE(texts.count("板配筋图"));
    for (const char* layer : {"PC-板", "PC-桁架筋", "PC-X底筋", "PC-dim1", "PC-安装方向", "PC-符号"})
        EXPECT_TRUE(layers.count(layer)) << layer;

    if (!std::filesystem::exists("/usr/bin/librecad"))
        GTEST_SKIP() << "LibreCAD is not installed";
    const std::string pdf = (dir.path() / "plans.pdf").string();
    std::string out;
    ASSERT_EQ(testsupport::runProgram(
                  {"/usr/bin/env", "QT_QPA_PLATFORM=offscreen", "librecad", "dxf2pdf", "-a", "-o", pdf, path}, &out),
              0)
        << out;
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

TEST(SlabSections, BothSectionsReadBackByEzdxf)
{
    auto panel = meshedPanel();
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "sections.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    ASSERT_TRUE(doc->newDocument(path, false));
    panel->drawSections(doc, Vector3(0, 0, 0), 2, 0, 1.0f, false, false);
    panel->drawSections(doc, Vector3(0, -1, 0), 4, 0, 1.0f, false, true);
    ASSERT_TRUE(doc->save()) << doc->lastError();
    const test::EzdxfDump dump = test::readWithEzdxf(path);
    ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw;
    std::set<std::string> texts;
    std::string cutBlock;  // the cut of section 1-1: the "PC-板" insert at the origin
    for (const auto& [key, f] : dump.withPrefix("model."))
        if (f[0] == "INSERT" && f[2] == "PC-板" && cutBlock.empty() && f[6].rfind("0.0,0.0", 0) == 0)
            cutBlock = f[5];
    double cutMinY = 1e30, cutMaxY = -1e30;
    size_t cutLines = 0;
    for (const auto& prefix : {std::string("model."), std::string("blockent.")})
        for (const auto& [key, f] : dump.withPrefix(prefix))
            if (f[0] == "MTEXT")
                texts.insert(f[5]);
    for (const auto& [key, f] : dump.withPrefix("blockent." + cutBlock + "."))
        if (f[0] == "LINE") {
            ++cutLines;
            for (const std::string& pt : {f[5], f[6]}) {
                const double y = std::stod(pt.substr(pt.find(',') + 1));
                cutMinY = std::min(cutMinY, y), cutMaxY = std::max(cutMaxY, y);
            }
        }
    ASSERT_FALSE(cutBlock.empty()) << dump.raw.substr(0, 3000);
    EXPECT_TRUE(texts.count("1-1"));
    EXPECT_TRUE(texts.count("2-2"));
    ASSERT_GT(cutLines, 0u);
    // Section 1-1 shows the thickness of 60 mm up the sheet.
    EXPECT_NEAR(cutMaxY - cutMinY, 60, 0.5);
    // The panel's bars keep their lines.
    EXPECT_EQ(panel->rxBars->rebars.front()->shape.lines.size(), 1u);
}

// The sections stack their outer dimension rows outside the cut: every dimension line of section
// 1-1 and of section 2-2 (read back by ezdxf) lies beyond the cut's edge on its side.
TEST(SlabSections, OuterRowsStandOutsideTheCut)
{
    auto panel = meshedPanel();
    for (const int32_t kind : {2, 4}) {
        SCOPED_TRACE(kind);
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "section.dxf").string();
        auto doc = std::make_shared<DXF_IO>();
        ASSERT_TRUE(doc->newDocument(path, false));
        panel->drawSections(doc, Vector3(0, 0, 0), kind, 0, 25.0f, false, false);
        ASSERT_TRUE(doc->save()) << doc->lastError();
        const test::EzdxfDump dump = test::readWithEzdxf(path);
        ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
        const auto at = [](const std::string& point, int i) {
            const size_t comma = point.find(',');
            return std::stod(i == 0 ? point.substr(0, comma) : point.substr(comma + 1));
        };
        // The cut: the lines of the "PC-板" blocks.
        double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
        for (const auto& [key, insert] : dump.withPrefix("model."))
            if (insert[0] == "INSERT" && insert[2] == "PC-板")
                for (const auto& [k, f] : dump.withPrefix("blockent." + insert[5] + "."))
                    if (f[0] == "LINE")
                        for (const std::string& pt : {f[5], f[6]})
                            for (int i : {0, 1})
                                lo[i] = std::min(lo[i], at(pt, i)), hi[i] = std::max(hi[i], at(pt, i));
        ASSERT_LT(lo[0], hi[0]);
        int rows = 0;
        for (const auto& [key, f] : dump.withPrefix("model.")) {
            if (f[0] != "DIMENSION" || f[2] != "PC-dim1")
                continue;
            const bool alongY = std::fabs(at(f[9], 0) - at(f[10], 0)) < 0.5;
            const int across = alongY ? 0 : 1;
            const double line = at(f[7], across);
            ++rows;
            EXPECT_TRUE(line < lo[across] - 1.0 || line > hi[across] + 1.0)
                << f[1] << " at " << line << " within " << lo[across] << " .. " << hi[across];
        }
        EXPECT_GT(rows, 0);
    }
}

// The built-in boxes of the outline view: a cable box turned by 30 degrees in the model (looking
// down, +Z of the model runs down the sheet: -30 degrees on it), one given by three points only
// (the plain box, not turned) and a water stop, each mark 10 x its sides in metres (the symbols
// are 100 mm squares).
TEST(SlabPlanViews, BuiltInBoxesTurnedAndSizedToTheirOutlines)
{
    auto panel = meshedPanel();
    const float a = std::numbers::pi_v<float> / 6;
    const Vector3 centre(0.8f, 0, 0.8f), u(std::cos(a), 0, std::sin(a)), v(-std::sin(a), 0, std::cos(a));
    SingleLine turned, triangle, stop;
    for (const Vector3& p : {centre - u * 0.06f - v * 0.03f, centre + u * 0.06f - v * 0.03f,
                             centre + u * 0.06f + v * 0.03f, centre - u * 0.06f + v * 0.03f})
        turned.addPoint(p, 0);
    for (const Vector3& p : {Vector3(2.0f, 0, 0.3f), Vector3(2.1f, 0, 0.3f), Vector3(2.1f, 0, 0.35f)})
        triangle.addPoint(p, 0);
    for (const Vector3& p : {Vector3(2.5f, 0, 0.8f), Vector3(2.6f, 0, 0.8f), Vector3(2.6f, 0, 1.0f),
                             Vector3(2.5f, 0, 1.0f)})
        stop.addPoint(p, 0);
    for (SingleLine* line : {&turned, &triangle, &stop}) {
        line->closed = true;
        line->kind = line == &stop ? 4 : 3;
        panel->baseOutline.lines.push_back(*line);
    }
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "boxes.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    doc->exportOptions = std::make_shared<ExportDxfParm>();
    ASSERT_TRUE(doc->newDocument(path, false));
    SlabSheetData sheet;
    panel->drawPlanViews(doc, Vector3(0.2f, 0.2f, 0), 0, 1.0f, false, 1, true, 0, false, sheet);
    ASSERT_TRUE(doc->save()) << doc->lastError();
    const test::EzdxfDump dump = test::readWithEzdxf(path);
    ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);

    struct Expected {
        const char* layer;
        double angle, xscale, yscale;
    };
    std::vector<std::vector<std::string>> marks;
    for (const auto& [key, f] : dump.withPrefix("blockent."))
        if (f[0] == "INSERT" && (f[2] == "PC-线盒" || f[2] == "PC-止水节"))
            marks.push_back(f);
    ASSERT_EQ(marks.size(), 3u) << dump.raw.substr(0, 3000);
    for (const Expected& e : {Expected{"PC-线盒", -30, 1.2, 0.6}, Expected{"PC-线盒", 0, 1.0, 0.5},
                              Expected{"PC-止水节", 0, 1.0, 2.0}}) {
        bool found = false;
        for (const auto& f : marks)
            if (f[2] == e.layer && std::fabs(std::remainder(std::stod(f[9]) - e.angle, 180.0)) < 0.01 &&
                std::fabs(std::stod(f[7]) - e.xscale) < 1e-3 && std::fabs(std::stod(f[8]) - e.yscale) < 1e-3)
                found = true;
        EXPECT_TRUE(found) << e.layer << " " << e.angle << " " << e.xscale << " x " << e.yscale << "\n"
                           << testing::PrintToString(marks);
    }
}

// The truss bars of the outline view are hidden by the panel's body, those of the reinforcement
// view by nothing: the outline view's truss lines are shorter in all, for the panel's own mesh (an
// opening whose bars are drawn) and for the extruded outline (a cable box), and neither panel
// changes.
TEST(SlabPlanViews, OutlineViewTrussesHiddenByTheBody)
{
    for (const bool cableBox : {false, true}) {
        SCOPED_TRACE(cableBox);
        auto panel = meshedPanel();
        if (cableBox) {
            SingleLine box;
            for (const Vector3& p : {Vector3(0.5f, 0, 0.5f), Vector3(0.6f, 0, 0.5f), Vector3(0.6f, 0, 0.6f),
                                     Vector3(0.5f, 0, 0.6f)})
                box.addPoint(p, 0);
            box.closed = true;
            box.kind = 3;
            panel->baseOutline.lines.push_back(box);
        }
        const size_t outlineLines = panel->baseOutline.lines.size();
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "trusses.dxf").string();
        auto doc = std::make_shared<DXF_IO>();
        doc->exportOptions = std::make_shared<ExportDxfParm>();
        doc->exportOptions->drawRebarInHole = true;
        ASSERT_TRUE(doc->newDocument(path, false));
        SlabSheetData sheet;
        panel->drawPlanViews(doc, Vector3(0, 0, 0), 0, 1.0f, false, 1, true, 0, false, sheet);
        panel->drawPlanViews(doc, Vector3(0, -3, 0), 0, 1.0f, false, 1, false, 0, true, sheet);
        ASSERT_TRUE(doc->save()) << doc->lastError();
        EXPECT_EQ(panel->baseOutline.lines.size(), outlineLines);
        const test::EzdxfDump dump = test::readWithEzdxf(path);
        ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
        // The truss blocks in the order of the views; the length of their lines.
        std::vector<std::string> blocks;
        for (const auto& [key, f] : dump.withPrefix("model."))
            if (f[0] == "INSERT" && f[2] == "PC-桁架筋")
                blocks.push_back(f[5]);
        ASSERT_EQ(blocks.size(), 2u);
        const double outlineView = blockLineLength(dump, blocks[0]), barView = blockLineLength(dump, blocks[1]);
        EXPECT_GT(barView, 0.0);
        EXPECT_GT(outlineView, 0.0);
        EXPECT_LT(outlineView, barView - 100.0) << dump.raw.substr(0, 3000);
    }
}

// The settings' truss-dimension flag puts both x ends of every truss bar's chords on the row
// below the reinforcement view; its counter-flag keeps them off. Read back by ezdxf: the
// dimension points with the flag include the chords' ends, those without it do not.
TEST(SlabPlanViews, TrussDimensionFlagMeasuresTheTrussEnds)
{
    struct Case {
        const char* name;
        bool flag, counterFlag, measured;
    };
    for (const Case& c : {Case{"neither", false, false, false}, Case{"flag", true, false, true},
                          Case{"flag and counter-flag", true, true, false}}) {
        SCOPED_TRACE(c.name);
        plateSetting s;
        s.slabType = 0;
        s.auxFlagA = c.flag;
        s.auxFlagB = c.counterFlag;
        auto panel = pipeline::rectangle(3.0f, 1.2f, s);
        panel->baseOutline.lines.front().updateOrientation();
        panel->thickness = 0.06f;
        panel->markRenderDataDirty();
        panel->rebuildMeshFromOutlines();
        auto& trusses = pipeline::group(*panel, panel->trusses);
        auto truss = pipeline::trussX(trusses, 0.45f, 0.6f, 1.7f);
        // The chords' x extent, the view centred on the panel (x 1.5 m at the sheet's 0).
        double lo = 1e9, hi = -1e9;
        {
            walkingReinforcement copy;
            copy.copyFrom(*truss);
            for (const auto& chord : copy.getChordShape())
                if (chord && !chord->removed)
                    for (const SingleLine& line : chord->shape.lines)
                        for (const auto& v : line.vertices)
                            lo = std::min(lo, double(v.x + chord->offset.x)), hi = std::max(hi, double(v.x + chord->offset.x));
        }
        ASSERT_LT(lo, hi);
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "ends.dxf").string();
        auto doc = std::make_shared<DXF_IO>();
        doc->exportOptions = std::make_shared<ExportDxfParm>();
        ASSERT_TRUE(doc->newDocument(path, false));
        SlabSheetData sheet;
        panel->drawPlanViews(doc, Vector3(0, 0, 0), 0, 1.0f, false, 1, false, 0, true, sheet);
        ASSERT_TRUE(doc->save()) << doc->lastError();
        const test::EzdxfDump dump = test::readWithEzdxf(path);
        ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
        std::vector<double> xs;
        for (const auto& prefix : {std::string("model."), std::string("blockent.")})
            for (const auto& [key, f] : dump.withPrefix(prefix))
                if (f[0] == "DIMENSION")
                    for (size_t i : {9u, 10u})
                        xs.push_back(std::stod(f[i]));
        for (double end : {lo, hi}) {
            const double expected = (end - 1.5) * 1000.0;
            EXPECT_EQ(std::any_of(xs.begin(), xs.end(), [&](double x) { return std::fabs(x - expected) < 0.5; }),
                      c.measured)
                << expected << " " << testing::PrintToString(xs);
        }
    }
}

// A chamfer of the settings hides the outline view's truss bars behind the extruded outline, not
// behind the panel's own body: with that body moved away nothing hides them unless a chamfer is
// set.
TEST(SlabPlanViews, ChamferHidesTheTrussesBehindTheExtrudedOutline)
{
    const auto trussLineLength = [](bool chamfer) {
        auto panel = meshedPanel();
        panel->ownSetting->chamferTop = chamfer;
        for (Vector3& p : *panel->mesh->positions)
            p += Vector3(100, 0, 100);
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "chamfer.dxf").string();
        auto doc = std::make_shared<DXF_IO>();
        doc->exportOptions = std::make_shared<ExportDxfParm>();
        doc->exportOptions->drawRebarInHole = true;
        EXPECT_TRUE(doc->newDocument(path, false));
        SlabSheetData sheet;
        panel->drawPlanViews(doc, Vector3(0, 0, 0), 0, 1.0f, false, 1, true, 0, false, sheet);
        EXPECT_TRUE(doc->save()) << doc->lastError();
        const test::EzdxfDump dump = test::readWithEzdxf(path);
        EXPECT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
        double sum = 0;
        for (const auto& [key, insert] : dump.withPrefix("model."))
            if (insert[0] == "INSERT" && insert[2] == "PC-桁架筋")
                sum += blockLineLength(dump, insert[5]);
        return sum;
    };
    const double open = trussLineLength(false), hidden = trussLineLength(true);
    EXPECT_GT(open, 0.0);
    EXPECT_LT(hidden, open - 100.0);
}

// The installation-direction symbol keeps clear of the view's texts: a cable box at the panel's
// centre, where the symbol starts, is labelled there, and the symbol moves off its label. Read
// back by ezdxf with the insert expanded: one symbol, its box over no text.
TEST(SlabPlanViews, DirectionSymbolKeepsClearOfTheTexts)
{
    plateSetting s;
    s.slabType = 0;
    auto panel = pipeline::rectangle(3.0f, 1.2f, s);
    panel->baseOutline.lines.front().updateOrientation();
    SingleLine box;
    for (const Vector3& p : {Vector3(1.45f, 0, 0.55f), Vector3(1.55f, 0, 0.55f), Vector3(1.55f, 0, 0.65f),
                             Vector3(1.45f, 0, 0.65f)})
        box.addPoint(p, 0);
    box.closed = true;
    box.kind = 3;
    panel->baseOutline.lines.push_back(box);
    panel->thickness = 0.06f;
    panel->markRenderDataDirty();
    panel->rebuildMeshFromOutlines();
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "symbol.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    doc->exportOptions = std::make_shared<ExportDxfParm>();
    ASSERT_TRUE(doc->newDocument(path, false));
    SlabSheetData sheet;
    panel->drawPlanViews(doc, Vector3(0, 0, 0), 0, 25.0f, false, 1, true, 0, false, sheet);
    ASSERT_TRUE(doc->save()) << doc->lastError();
    const testsupport::SheetCheck check = testsupport::checkSheet(path);
    ASSERT_TRUE(check.read) << check.raw.substr(0, 2000);
    std::vector<testsupport::SheetBox> symbols, texts;
    for (const auto& e : check.all) {
        if (e.type == "INSERT" && e.layer == "PC-安装方向")
            symbols.push_back(e.box);
        if (e.type == "TEXT" || e.type == "MTEXT")
            texts.push_back(e.box);
    }
    ASSERT_EQ(symbols.size(), 1u) << check.raw.substr(0, 3000);
    ASSERT_FALSE(texts.empty());
    for (const auto& t : texts)
        EXPECT_FALSE(symbols.front().overlaps(t)) << t.minX << "," << t.minY << " - " << t.maxX << "," << t.maxY;
}

// Both plan views stack their outer dimension rows outside the panel on all four sides: every
// dimension line of the rows (read back by ezdxf) lies beyond the outline's edge on its side.
TEST(SlabPlanViews, OuterRowsStandOutsideThePanel)
{
    plateSetting s;
    s.slabType = 0;
    auto panel = pipeline::rectangle(3.0f, 1.2f, s);
    panel->baseOutline.lines.front().updateOrientation();
    panel->thickness = 0.06f;
    panel->markRenderDataDirty();
    panel->rebuildMeshFromOutlines();
    auto& rx = pipeline::group(*panel, panel->rxBars);
    for (float z : {0.1f, 0.6f, 1.1f})
        pipeline::xBar(rx, z, 0.02f, 2.98f);
    for (const bool outlineView : {true, false}) {
        SCOPED_TRACE(outlineView ? "outline view" : "reinforcement view");
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "rows.dxf").string();
        auto doc = std::make_shared<DXF_IO>();
        doc->exportOptions = std::make_shared<ExportDxfParm>();
        ASSERT_TRUE(doc->newDocument(path, false));
        SlabSheetData sheet;
        panel->drawPlanViews(doc, Vector3(0, 0, 0), 0, 25.0f, false, 1, outlineView, outlineView ? 1 : 0,
                             !outlineView, sheet);
        ASSERT_TRUE(doc->save()) << doc->lastError();
        const test::EzdxfDump dump = test::readWithEzdxf(path);
        ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
        const auto at = [](const std::string& point, int i) {
            const size_t comma = point.find(',');
            return std::stod(i == 0 ? point.substr(0, comma) : point.substr(comma + 1));
        };
        int rows = 0;
        for (const auto& [key, f] : dump.withPrefix("model.")) {
            if (f[0] != "DIMENSION" || f[2] != "PC-dim1")
                continue;
            ++rows;
            // The view is centred on the panel: its edges at x = -+1500 and y = -+600.
            const bool alongY = std::fabs(at(f[9], 0) - at(f[10], 0)) < 0.5;
            if (alongY)
                EXPECT_GT(std::fabs(at(f[7], 0)), 1500.0 + 1.0) << f[1] << " " << f[7];
            else
                EXPECT_GT(std::fabs(at(f[7], 1)), 600.0 + 1.0) << f[1] << " " << f[7];
        }
        EXPECT_GT(rows, 0);
    }
}

// A TC panel's reinforcement view draws its boundary 50 mm inside the outline and the split lines
// between its pieces, each split measured below the view; the outline view keeps the boundary.
TEST(SlabPlanViews, TcReinforcementViewInsetBoundaryAndPieceSplits)
{
    plateSetting s;
    s.slabType = 2;
    auto panel = pipeline::rectangle(5.4f, 1.2f, s);  // modules of 2.4 and 3.0 m
    panel->baseOutline.lines.front().updateOrientation();
    panel->thickness = 0.06f;
    panel->markRenderDataDirty();
    panel->rebuildMeshFromOutlines();
    const auto splits = panel->pieceSplitLines();
    ASSERT_FALSE(splits.empty());
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "pieces.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    doc->exportOptions = std::make_shared<ExportDxfParm>();
    ASSERT_TRUE(doc->newDocument(path, false));
    SlabSheetData sheet;
    panel->drawPlanViews(doc, Vector3(0, 0, 0), 0, 1.0f, false, 1, true, 0, false, sheet);
    panel->drawPlanViews(doc, Vector3(0, -3, 0), 0, 1.0f, false, 1, false, 0, true, sheet);
    ASSERT_TRUE(doc->save()) << doc->lastError();
    const test::EzdxfDump dump = test::readWithEzdxf(path);
    ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
    // The first outline block of each view: its boundary's x extent and its lines' x positions.
    std::vector<std::string> blocks;
    for (const auto& [key, f] : dump.withPrefix("model."))
        if (f[0] == "INSERT" && f[2] == "PC-板")
            blocks.push_back(f[5]);
    ASSERT_GE(blocks.size(), 4u);  // outline and built-in boxes of both views
    const auto boundaryWidth = [&](const std::string& block) {
        double lo = 1e9, hi = -1e9;
        for (const auto& [key, f] : dump.withPrefix("blockent." + block + "."))
            if (f[0] == "LWPOLYLINE")
                for (size_t i = 5; i < f.size(); ++i)
                    if (f[i].find(',') != std::string::npos) {
                        const double x = std::stod(f[i]);
                        lo = std::min(lo, x), hi = std::max(hi, x);
                    }
        return hi - lo;
    };
    EXPECT_NEAR(boundaryWidth(blocks[0]), 5400.0, 0.5) << dump.raw.substr(0, 3000);
    EXPECT_NEAR(boundaryWidth(blocks[2]), 5300.0, 0.5) << dump.raw.substr(0, 3000);
    std::vector<double> lineXs, dimXs;
    for (const auto& [key, f] : dump.withPrefix("blockent." + blocks[2] + "."))
        if (f[0] == "LINE")
            lineXs.push_back(std::stod(f[5]));
    for (const auto& prefix : {std::string("model."), std::string("blockent.")})
        for (const auto& [key, f] : dump.withPrefix(prefix))
            if (f[0] == "DIMENSION" && std::stod(f[9].substr(f[9].find(',') + 1)) < -1500)
                for (size_t i : {9u, 10u})
                    dimXs.push_back(std::stod(f[i]));
    EXPECT_EQ(lineXs.size(), splits.size()) << testing::PrintToString(lineXs);
    for (const auto& [a, b] : splits) {
        const double expected = (a.x - 2.7) * 1000.0;  // the view centred on the panel
        const auto near = [&](const std::vector<double>& xs) {
            return std::any_of(xs.begin(), xs.end(), [&](double x) { return std::fabs(x - expected) < 0.5; });
        };
        EXPECT_TRUE(near(lineXs)) << expected << " " << testing::PrintToString(lineXs);
        EXPECT_TRUE(near(dimXs)) << expected << " " << testing::PrintToString(dimXs);
    }
}

// A TC panel's reinforcement view places its truss bars (those along X) on the row left of the
// view: the left row's dimension points include each truss bar's place across the panel.
TEST(SlabPlanViews, TcTrussPositionsOnTheLeftRow)
{
    plateSetting s;
    s.slabType = 2;
    auto panel = pipeline::rectangle(3.0f, 1.2f, s);
    panel->baseOutline.lines.front().updateOrientation();
    panel->thickness = 0.06f;
    panel->markRenderDataDirty();
    panel->rebuildMeshFromOutlines();
    auto& trusses = pipeline::group(*panel, panel->trusses);
    pipeline::trussX(trusses, 0.1f, 0.25f, 2.8f);
    pipeline::trussX(trusses, 0.1f, 0.85f, 2.8f);
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "left.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    doc->exportOptions = std::make_shared<ExportDxfParm>();
    ASSERT_TRUE(doc->newDocument(path, false));
    SlabSheetData sheet;
    panel->drawPlanViews(doc, Vector3(0, 0, 0), 0, 25.0f, false, 1, false, 0, true, sheet);
    ASSERT_TRUE(doc->save()) << doc->lastError();
    const test::EzdxfDump dump = test::readWithEzdxf(path);
    ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
    const auto second = [](const std::string& point) { return std::stod(point.substr(point.find(',') + 1)); };
    std::vector<double> leftYs;
    for (const auto& prefix : {std::string("model."), std::string("blockent.")})
        for (const auto& [key, f] : dump.withPrefix(prefix))
            if (f[0] == "DIMENSION" && std::stod(f[7]) < -1500.0)
                for (size_t i : {9u, 10u})
                    leftYs.push_back(second(f[i]));
    // The view is centred on the panel (z 0.6 m at the sheet's 0, z running down the sheet).
    for (double y : {350.0, -250.0})
        EXPECT_TRUE(std::any_of(leftYs.begin(), leftYs.end(), [&](double v) { return std::fabs(v - y) < 0.5; }))
            << y << " " << testing::PrintToString(leftYs);
}

// A TC panel's reinforcement view measures the ends of its truss bars along the sheet's
// horizontal when they do not all start and end alike: the dimension points include the shorter
// truss bar's chord ends; trusses alike add none.
TEST(SlabPlanViews, TcTrussEndsMeasuredWhenTheyDiffer)
{
    const auto dimensionXs = [](bool differ, size_t& count, std::vector<double>& chordEnds) {
        plateSetting s;
        s.slabType = 2;
        auto panel = pipeline::rectangle(3.0f, 1.2f, s);
        panel->baseOutline.lines.front().updateOrientation();
        panel->thickness = 0.06f;
        panel->markRenderDataDirty();
        panel->rebuildMeshFromOutlines();
        auto& trusses = pipeline::group(*panel, panel->trusses);
        pipeline::trussX(trusses, 0.1f, 0.2f, 2.8f);
        auto second = pipeline::trussX(trusses, differ ? 0.6f : 0.1f, 1.0f, differ ? 1.8f : 2.8f);
        {
            walkingReinforcement copy;
            copy.copyFrom(*second);
            const auto& chord = copy.getChordShape()[0];
            chordEnds = {chord->shape.lines.front().vertices.front().x + chord->offset.x,
                         chord->shape.lines.back().vertices.back().x + chord->offset.x};
        }
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "tc.dxf").string();
        auto doc = std::make_shared<DXF_IO>();
        doc->exportOptions = std::make_shared<ExportDxfParm>();
        EXPECT_TRUE(doc->newDocument(path, false));
        SlabSheetData sheet;
        panel->drawPlanViews(doc, Vector3(0, 0, 0), 0, 1.0f, false, 1, false, 0, true, sheet);
        EXPECT_TRUE(doc->save()) << doc->lastError();
        const test::EzdxfDump dump = test::readWithEzdxf(path);
        EXPECT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
        std::vector<double> xs;
        count = 0;
        for (const auto& prefix : {std::string("model."), std::string("blockent.")})
            for (const auto& [key, f] : dump.withPrefix(prefix))
                if (f[0] == "DIMENSION") {
                    ++count;
                    for (size_t i : {9u, 10u})
                        xs.push_back(std::stod(f[i]));
                }
        return xs;
    };
    size_t alike = 0, differ = 0;
    std::vector<double> ends;
    dimensionXs(false, alike, ends);
    const std::vector<double> xs = dimensionXs(true, differ, ends);
    EXPECT_GT(differ, alike);
    // The view is centred on the panel (x 1.5 m at the sheet's 0).
    for (double end : ends) {
        const double expected = (end - 1.5) * 1000.0;
        EXPECT_TRUE(std::any_of(xs.begin(), xs.end(), [&](double x) { return std::fabs(x - expected) < 0.5; }))
            << expected << " " << testing::PrintToString(xs);
    }
}

// The sections measure the truss bars: each section, upright and turned, gets more dimension
// points with the panel's two trusses than without them.
TEST(SlabSections, TrussPositionsMeasured)
{
    struct Case {
        int32_t kind;
        bool vertical;
    };
    for (const Case c : {Case{2, false}, Case{4, false}, Case{2, true}, Case{4, true}}) {
        SCOPED_TRACE(testing::Message() << c.kind << (c.vertical ? " vertical" : ""));
        std::array<std::set<std::pair<long, long>>, 2> points;
        for (const bool withTrusses : {false, true}) {
            auto panel = meshedPanel();
            if (!withTrusses)
                panel->trusses->editWalkingRebars().clear();
            testsupport::TempDir dir;
            const std::string path = (dir.path() / "section.dxf").string();
            auto doc = std::make_shared<DXF_IO>();
            ASSERT_TRUE(doc->newDocument(path, false));
            panel->drawSections(doc, Vector3(0, 0, 0), c.kind, 0, 1.0f, c.vertical, false);
            ASSERT_TRUE(doc->save()) << doc->lastError();
            const test::EzdxfDump dump = test::readWithEzdxf(path);
            ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
            for (const auto& prefix : {std::string("model."), std::string("blockent.")})
                for (const auto& [key, f] : dump.withPrefix(prefix))
                    if (f[0] == "DIMENSION")
                        for (size_t i : {9u, 10u}) {
                            const size_t comma = f[i].find(',');
                            points[withTrusses].emplace(std::lround(std::stod(f[i].substr(0, comma))),
                                                        std::lround(std::stod(f[i].substr(comma + 1))));
                        }
        }
        EXPECT_GT(points[1].size(), points[0].size()) << testing::PrintToString(points[1]);
    }
}

// A TC panel's consolidated pieces are drawn on "预埋件" in its reinforcement view and in both
// sections, from copies: the piece record keeps its (empty) cached mesh. Another slab kind draws
// none.
TEST(SlabPlanViews, ConsolidatedPiecesOfATcPanel)
{
    for (const int32_t slabKind : {2, 0}) {
        SCOPED_TRACE(slabKind);
        plateSetting s;
        s.slabType = slabKind;
        auto panel = pipeline::rectangle(3.0f, 1.2f, s);
        panel->baseOutline.lines.front().updateOrientation();
        panel->thickness = 0.06f;
        panel->markRenderDataDirty();
        panel->rebuildMeshFromOutlines();
        auto pads = makeObject<ConsolidatePlateBatch>();
        panel->spacerPads = pads.get();
        auto piece = pads->addConsolidateData();
        piece->sectionIndex = 28;  // a plain block
        piece->length = 0.3f;
        piece->width = 0.05f;
        piece->height = 0.02f;
        piece->position = Vector3(1.0f, 0.07f, 0.6f);
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "pieces.dxf").string();
        auto doc = std::make_shared<DXF_IO>();
        doc->exportOptions = std::make_shared<ExportDxfParm>();
        ASSERT_TRUE(doc->newDocument(path, false));
        SlabSheetData sheet;
        panel->drawPlanViews(doc, Vector3(0, 0, 0), 0, 1.0f, false, 1, false, 0, true, sheet);
        panel->drawSections(doc, Vector3(0, -2, 0), 2, 0, 1.0f, false, false);
        panel->drawSections(doc, Vector3(0, -3, 0), 4, 0, 1.0f, false, false);
        panel->spacerPads = nullptr;
        ASSERT_TRUE(doc->save()) << doc->lastError();
        EXPECT_EQ(piece->mesh, nullptr);
        const test::EzdxfDump dump = test::readWithEzdxf(path);
        ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
        std::set<std::string> blocks;
        for (const auto& [key, f] : dump.withPrefix("blockent."))
            if (f[0] == "LINE" && f[2] == "预埋件")
                blocks.insert(key.substr(0, key.rfind('.')));
        EXPECT_EQ(blocks.size(), slabKind == 2 ? 3u : 0u) << dump.raw.substr(0, 3000);
    }
}

// Section 2-2 of a TC panel chains the height of its consolidated piece to that of its truss bar
// beside the piece: one vertical dimension more than without the piece.
TEST(SlabSections, TcPiecesChainedToTheTrusses)
{
    std::array<size_t, 2> dimensions{0, 0};
    for (const bool withPiece : {false, true}) {
        plateSetting s;
        s.slabType = 2;
        auto panel = pipeline::rectangle(3.0f, 1.2f, s);
        panel->baseOutline.lines.front().updateOrientation();
        panel->thickness = 0.06f;
        panel->markRenderDataDirty();
        panel->rebuildMeshFromOutlines();
        auto& trusses = pipeline::group(*panel, panel->trusses);
        pipeline::trussX(trusses, 0.1f, 0.2f, 2.8f);
        auto pads = makeObject<ConsolidatePlateBatch>();
        if (withPiece) {
            panel->spacerPads = pads.get();
            auto piece = pads->addConsolidateData();
            piece->sectionIndex = 28;
            piece->length = 0.3f;
            piece->width = 0.05f;
            piece->height = 0.02f;
            piece->position = Vector3(1.0f, 0.07f, 0.8f);
        }
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "chain.dxf").string();
        auto doc = std::make_shared<DXF_IO>();
        ASSERT_TRUE(doc->newDocument(path, false));
        panel->drawSections(doc, Vector3(0, 0, 0), 4, 0, 1.0f, false, false);
        panel->spacerPads = nullptr;
        ASSERT_TRUE(doc->save()) << doc->lastError();
        const test::EzdxfDump dump = test::readWithEzdxf(path);
        ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
        for (const auto& prefix : {std::string("model."), std::string("blockent.")})
            for (const auto& [key, f] : dump.withPrefix(prefix))
                dimensions[withPiece] += f[0] == "DIMENSION" ? 1 : 0;
    }
    EXPECT_EQ(dimensions[1], dimensions[0] + 1);
}

TEST(SlabPlanViews, NoMeshNoEntities)
{
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    panel->mesh.reset();
    testsupport::TempDir dir;
    auto doc = std::make_shared<DXF_IO>();
    ASSERT_TRUE(doc->newDocument((dir.path() / "empty.dxf").string(), false));
    const size_t before = doc->openBlockCount();
    SlabSheetData sheet;
    panel->drawPlanViews(doc, Vector3::ZERO, 0, 1.0f, false, 1, true, 0, false, sheet);
    EXPECT_EQ(doc->openBlockCount(), before);
    EXPECT_EQ(sheet.outlineBox, (std::array<float, 4>{0, 0, 0, 0}));
}

// The section along the trusses shows the truss just before its cut: by the trusses' reference
// points in group order, removed ones left out.
TEST(SlabSections, TrussIndexAtTheCut)
{
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    auto& trusses = pipeline::group(*panel, panel->trusses);
    EXPECT_EQ(sectionTrussIndex(trusses, 0.6f), -1);
    for (float z : {0.2f, 0.6f, 1.0f})
        pipeline::trussX(trusses, 0.1f, z, 2.8f)->moveTo(Vector3(0.1f, 0, z));
    pipeline::trussX(trusses, 0.1f, 0.4f, 2.8f)->setRemoved(true);
    struct Case {
        float cut;
        int32_t index;
    };
    for (const Case c : {Case{0.1f, 0}, Case{0.2f, 0}, Case{0.55f, 0}, Case{0.6f, 0}, Case{0.62f, 1}, Case{0.99f, 1},
                         Case{1.2f, 2}})
        EXPECT_EQ(sectionTrussIndex(trusses, c.cut), c.index) << c.cut;
}

// Section 2-2 of a TC panel measures the heights of its X-bottom bars beside those of its
// trusses; another slab kind does not.
TEST(SlabSections, TcBottomBarHeights)
{
    for (const int32_t slabKind : {2, 0}) {
        SCOPED_TRACE(slabKind);
        std::array<std::set<long>, 2> heights;
        for (const bool withBars : {false, true}) {
            plateSetting s;
            s.slabType = slabKind;
            auto panel = pipeline::rectangle(3.0f, 1.2f, s);
            panel->baseOutline.lines.front().updateOrientation();
            panel->thickness = 0.06f;
            panel->markRenderDataDirty();
            panel->rebuildMeshFromOutlines();
            auto& trusses = pipeline::group(*panel, panel->trusses);
            pipeline::trussX(trusses, 0.1f, 0.2f, 2.8f);
            if (withBars) {
                auto& rx = pipeline::group(*panel, panel->rxBars);
                for (float z : {0.35f, 0.85f})
                    pipeline::xBar(rx, z, 0.02f, 2.98f);
            }
            testsupport::TempDir dir;
            const std::string path = (dir.path() / "bars.dxf").string();
            auto doc = std::make_shared<DXF_IO>();
            ASSERT_TRUE(doc->newDocument(path, false));
            panel->drawSections(doc, Vector3(0, 0, 0), 4, 0, 1.0f, false, false);
            ASSERT_TRUE(doc->save()) << doc->lastError();
            const test::EzdxfDump dump = test::readWithEzdxf(path);
            ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
            for (const auto& prefix : {std::string("model."), std::string("blockent.")})
                for (const auto& [key, f] : dump.withPrefix(prefix))
                    if (f[0] == "DIMENSION")
                        for (size_t i : {9u, 10u}) {
                            const size_t comma = f[i].find(',');
                            heights[withBars].insert(std::lround(std::stod(f[i].substr(comma + 1))));
                        }
        }
        if (slabKind == 2)
            EXPECT_GT(heights[1].size(), heights[0].size()) << testing::PrintToString(heights[1]);
        else
            EXPECT_EQ(heights[1], heights[0]);
    }
}

// Section 2-2 of a TC panel measures the depth of its form, the panel thickness and the heel
// height above the bottom face: with the cut's faces at x = +30 (bottom) and -30 mm, a position at
// 30 - (60 + 15) = -45 mm across the section; another slab kind has none there.
TEST(SlabSections, TcFormDepth)
{
    struct Case {
        int32_t slabKind;
        bool vertical;
    };
    for (const Case c : {Case{2, false}, Case{0, false}, Case{2, true}}) {
        SCOPED_TRACE(testing::Message() << c.slabKind << (c.vertical ? " vertical" : ""));
        plateSetting s;
        s.slabType = c.slabKind;
        s.panelThickness = 0.06f;
        s.tcHeelHeight = 0.015f;
        auto panel = pipeline::rectangle(3.0f, 1.2f, s);
        panel->baseOutline.lines.front().updateOrientation();
        panel->thickness = 0.06f;
        panel->markRenderDataDirty();
        panel->rebuildMeshFromOutlines();
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "form.dxf").string();
        auto doc = std::make_shared<DXF_IO>();
        ASSERT_TRUE(doc->newDocument(path, false));
        panel->drawSections(doc, Vector3(0, 0, 0), 4, 0, 1.0f, c.vertical, false);
        ASSERT_TRUE(doc->save()) << doc->lastError();
        const test::EzdxfDump dump = test::readWithEzdxf(path);
        ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
        std::set<long> xs;
        for (const auto& prefix : {std::string("model."), std::string("blockent.")})
            for (const auto& [key, f] : dump.withPrefix(prefix))
                if (f[0] == "DIMENSION")
                    for (size_t i : {9u, 10u}) {
                        xs.insert(std::lround(std::stod(f[i].substr(0, f[i].find(',')))));
                    }
        ASSERT_TRUE(xs.count(30) && xs.count(-30)) << testing::PrintToString(xs);
        EXPECT_EQ(xs.count(-45), c.slabKind == 2 ? 1u : 0u) << testing::PrintToString(xs);
    }
}

// A panel chamfered at its bottom shows its bottom outline in the outline view too, each corner
// joined to the top outline's by a line; an unchamfered panel has no joining lines.
TEST(SlabPlanViews, ChamferedBottomOutlineJoinedAtItsCorners)
{
    for (const bool chamfered : {false, true}) {
        SCOPED_TRACE(chamfered);
        plateSetting s;
        s.chamferBottom = chamfered;
        s.chamferWidthBottom = 0.02f;
        auto panel = pipeline::rectangle(3.0f, 1.2f, s);
        panel->baseOutline.lines.front().updateOrientation();
        panel->thickness = 0.06f;
        panel->updateOutlineLayers(false);
        panel->markRenderDataDirty();
        panel->rebuildMeshFromOutlines();
        testsupport::TempDir dir;
        const std::string path = (dir.path() / "chamfer.dxf").string();
        auto doc = std::make_shared<DXF_IO>();
        doc->exportOptions = std::make_shared<ExportDxfParm>();
        ASSERT_TRUE(doc->newDocument(path, false));
        SlabSheetData sheet;
        panel->drawPlanViews(doc, Vector3(0, 0, 0), 0, 1.0f, false, 1, true, 0, false, sheet);
        ASSERT_TRUE(doc->save()) << doc->lastError();
        const test::EzdxfDump dump = test::readWithEzdxf(path);
        ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 2000);
        size_t joins = 0, outlines = 0;
        for (const auto& [key, f] : dump.withPrefix("blockent.")) {
            joins += f[0] == "LINE" && f[2] == "PC-板" ? 1 : 0;
            outlines += (f[0] == "LWPOLYLINE" || f[0] == "POLYLINE") && f[2] == "PC-板" ? 1 : 0;
        }
        EXPECT_EQ(joins, chamfered ? 4u : 0u);
        EXPECT_EQ(outlines, chamfered ? 2u : 1u);
    }
}

}  // namespace
}  // namespace zel
