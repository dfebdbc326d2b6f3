// The plan views of a slab panel sheet: both views of the worked panel written, read back by
// ezdxf (clean audit, every insert naming a defined block, the titles) and printed by LibreCAD;
// a panel without mesh data draws nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "../dxf/EzdxfDump.h"
#include "../slab_pipeline/PipelineFixtures.h"
#include "TestSupport.h"
#include "drawing/slab/SlabSheetData.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "geometry/MoveableMesh.h"

namespace zel {
namespace {

using VORN::Vector3;

// The worked panel, 3.0 by 1.2 and 0.06 thick, with a square opening, four bars along x and two
// trusses. Each test gets a new one.
std::shared_ptr<subPlate> meshedPanel()
{
    plateSetting s;
    s.slabType = 0;
    auto panel = pipeline::rectangle(3.0f, 1.2f, s);
    panel->baseOutline.lines.front().updateOrientation();
    // The opening is 0.3 by 0.3 and centred on (1.5, 0.6), the middle of the panel. It is marked
    // closed, so the first corner is not repeated.
    SingleLine opening;
    for (const Vector3& p : {Vector3(1.35f, 0, 0.45f), Vector3(1.65f, 0, 0.45f), Vector3(1.65f, 0, 0.75f),
                             Vector3(1.35f, 0, 0.75f)})
        opening.addPoint(p, 0);
    opening.closed = true;
    opening.kind = 1;
    panel->baseOutline.lines.push_back(opening);
    panel->thickness = 0.06f;
    // The mesh is rebuilt from the outlines, so this has to follow the adding of the opening and
    // the setting of the thickness.
    panel->markRenderDataDirty();
    panel->rebuildMeshFromOutlines();
    // No bar crosses the opening, which spans z 0.45 to 0.75: the nearest ones lie at 0.3 and 0.9.
    // Each bar stops 0.02 short of both panel ends.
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
    // A panel without a mesh draws nothing, so a failed rebuild is caught here and not as missing
    // titles further down.
    ASSERT_TRUE(panel->mesh && panel->mesh->positions && !panel->mesh->positions->empty());
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "plans.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    doc->exportOptions = std::make_shared<ExportDxfParm>();
    ASSERT_TRUE(doc->newDocument(path, false));
    SlabSheetData sheet;
    panel->drawPlanViews(doc, Vector3(0.2f, 0.2f, 0), 0, 1.0f, false, 1, true, 0, false, sheet);
    panel->drawPlanViews(doc, Vector3(0.2f, -2.0f, 0), 0, 1.0f, false, 1, false, 0, true, sheet);
    // The box holds left, top, right, bottom: [2] - [0] is the width of 3.0 and [1] - [3] the
    // height of 1.2. Both calls were given the same sheet, so this is its state after the second
    // view.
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
    // The two titles, formwork plan and reinforcement plan, show that each call drew its own kind
    // of view.
    EXPECT_TRUE(texts.count("板模板图")) << dump.raw.substr(0, 2000);
    EXPECT_TRUE(texts.count("板配筋图"));
    for (const char* layer : {"PC-板", "PC-桁架筋", "PC-X底筋", "PC-dim1", "PC-安装方向", "PC-符号"})
        EXPECT_TRUE(layers.count(layer)) << layer;

    if (!std::filesystem::exists("/usr/bin/librecad"))
        GTEST_SKIP() << "LibreCAD is not installed";
    const std::string pdf = (dir.path() / "plans.pdf").string();
    std::string out;
    // Here only a clean exit and an existing PDF are asked for; the page itself is not examined.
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
    // The origins matter: the first section lies at (0, 0) and the second at y = -1, and the
    // search below uses this to tell their cuts apart.
    panel->drawSections(doc, Vector3(0, 0, 0), 2, 0, 1.0f, false, false);
    panel->drawSections(doc, Vector3(0, -1, 0), 4, 0, 1.0f, false, true);
    ASSERT_TRUE(doc->save()) << doc->lastError();
    const test::EzdxfDump dump = test::readWithEzdxf(path);
    ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw;
    std::set<std::string> texts;
    std::string cutBlock;  // the cut of section 1-1: the "PC-板" insert at the origin
    // Field 6 is the insertion point as text. The first match is kept, so later inserts at the
    // origin cannot replace it.
    for (const auto& [key, f] : dump.withPrefix("model."))
        if (f[0] == "INSERT" && f[2] == "PC-板" && cutBlock.empty() && f[6].rfind("0.0,0.0", 0) == 0)
            cutBlock = f[5];
    // Starting from opposite extremes lets the first point set both limits.
    double cutMinY = 1e30, cutMaxY = -1e30;
    size_t cutLines = 0;
    for (const auto& prefix : {std::string("model."), std::string("blockent.")})
        for (const auto& [key, f] : dump.withPrefix(prefix))
            if (f[0] == "MTEXT")
                texts.insert(f[5]);
    // The dot after the name keeps out blocks whose names merely start with this one.
    for (const auto& [key, f] : dump.withPrefix("blockent." + cutBlock + "."))
        if (f[0] == "LINE") {
            ++cutLines;
            // Both end points count. Each is text with commas between the coordinates; the part
            // after the first comma is parsed and stod stops at the next one, so "12.0,60.0,0.0"
            // gives 60.
            for (const std::string& pt : {f[5], f[6]}) {
                const double y = std::stod(pt.substr(pt.find(',') + 1));
                cutMinY = std::min(cutMinY, y), cutMaxY = std::max(cutMaxY, y);
            }
        }
    ASSERT_FALSE(cutBlock.empty()) << dump.raw.substr(0, 3000);
    EXPECT_TRUE(texts.count("1-1"));
    EXPECT_TRUE(texts.count("2-2"));
    // With no lines the limits would still hold their start values, and the height below would
    // mean nothing.
    ASSERT_GT(cutLines, 0u);
    // Section 1-1 shows the thickness of 60 mm up the sheet.
    EXPECT_NEAR(cutMaxY - cutMinY, 60, 0.5);
    // The panel's bars keep their lines.
    EXPECT_EQ(panel->rxBars->rebars.front()->shape.lines.size(), 1u);
}

TEST(SlabPlanViews, NoMeshNoEntities)
{
    auto panel = pipeline::rectangle(3.0f, 1.2f);
    // Dropped explicitly, so the test does not depend on whether the fixture builds a mesh.
    panel->mesh.reset();
    testsupport::TempDir dir;
    auto doc = std::make_shared<DXF_IO>();
    ASSERT_TRUE(doc->newDocument((dir.path() / "empty.dxf").string(), false));
    // Compared after the call: leaving early must not leave a block open in the document.
    const size_t before = doc->openBlockCount();
    SlabSheetData sheet;
    panel->drawPlanViews(doc, Vector3::ZERO, 0, 1.0f, false, 1, true, 0, false, sheet);
    EXPECT_EQ(doc->openBlockCount(), before);
    // All zeros shows that the call returned without measuring the outline, which for a panel of
    // this size would give a box 3.0 by 1.2.
    EXPECT_EQ(sheet.outlineBox, (std::array<float, 4>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace zel
