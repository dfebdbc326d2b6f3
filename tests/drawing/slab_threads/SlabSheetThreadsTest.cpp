// Slab panel sheets are readers of the model: two export threads draw whole sheets of two panels
// of one floor into one document at the same time; the file reads back clean and every panel's
// outline, bars, shapes and truss list stay as they were.
#include <gtest/gtest.h>

#include <thread>

#include "../../dxf/EzdxfDump.h"
#include "../slab/WorkedPanel.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubPlate.h"

namespace zel {
namespace {

TEST(SlabSheetThreads, TwoPanelsDrawnOnTwoThreadsLeaveTheModelAlone)
{
    LayoutManager layouts;
    std::shared_ptr<subPlate> panels[2] = {slabtest::meshedWorkedPanel(0), slabtest::meshedWorkedPanel(2)};
    const auto floor = slabtest::onFloor(panels[0], "YB1");
    floor->addChild(pipeline::inRegion(panels[1]));
    panels[1]->name = "TB1";
    panels[1]->verbatimName = 1;
    std::string before[2];
    for (int i = 0; i < 2; ++i)
        before[i] = slabtest::panelDigest(*panels[i]);

    auto layout = std::make_shared<LayoutSet_SubPlate>("p", LayoutRect(0, 0.42f, 0.594f, 0), 25.0f);
    layout->frameName = "default_A2";
    auto contents = std::make_shared<LayoutSet_Contents>();
    contents->templateBlock = "ContentsTemplate";
    const LayoutExportCopy copy = layouts.exportCopy();
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "panels.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    doc->exportOptions = std::make_shared<ExportDxfParm>();
    ASSERT_TRUE(doc->newDocument(path, false));
    doc->loadSheetTemplates({layout.get()}, *contents);
    std::thread workers[2];
    for (int i = 0; i < 2; ++i)
        workers[i] = std::thread([&, i] {
            for (int round = 0; round < 2; ++round)
                panels[i]->drawDetailSheet(nullptr, doc, VORN::Vector3(20.0f * float(i), -12.0f * float(round), 0),
                                           layout, contents, 2 * i + round, {panels[i].get()}, "", 0, round == 1, 1,
                                           1, &copy);
        });
    for (auto& w : workers)
        w.join();
    ASSERT_TRUE(doc->save()) << doc->lastError();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(slabtest::panelDigest(*panels[i]), before[i]) << i;
    const test::EzdxfDump dump = test::readWithEzdxf(path);
    ASSERT_EQ(dump.first("audit.errors"), "0") << dump.raw.substr(0, 3000);
    EXPECT_EQ(dump.first("audit.fixes"), "0") << testing::PrintToString(dump.get("audit.fix"));
}

}  // namespace
}  // namespace zel
