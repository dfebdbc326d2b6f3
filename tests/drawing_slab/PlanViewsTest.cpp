// The plan views of a slab panel sheet: both views of the worked panel written, read back by
// ezdxf (clean audit, every insert naming a defined block, the titles) and printed by LibreCAD;
// a panel without mesh data draws nothing.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zel
