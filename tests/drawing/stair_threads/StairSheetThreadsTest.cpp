// Eight stair sheets drawn into one document from eight threads: each thread on its own block
// stack, the flights untouched, the file clean for ezdxf.
#include <gtest/gtest.h>

#include <thread>

#include "../stair/StairSheetFixtures.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubStair.h"

using namespace zel;
using namespace zel::stairsheet;

// Preparation, template loading and saving stay on the main thread; only drawDetailSheet runs in
// parallel, with the document, layout, contents and numbering shared by all eight calls.
TEST(StairSheetThreads, EightSheetsOnEightThreadsIntoOneDocument)
{
    constexpr int kSheets = 8;
    std::vector<FlightFixture> fixtures;
    std::vector<std::vector<double>> before;
    for (int i = 0; i < kSheets; ++i) {
        fixtures.push_back(makeFlightFixture(i % 2 ? FixtureFlight::Notched : FixtureFlight::Plain));
        // Prepared before the snapshot, so changes made by the preparation do not count as changes
        // made by drawing.
        fixtures.back().flight->prepareDrawingData();
        before.push_back(barGroupState(*fixtures.back().flight));
    }
    auto layout = std::make_shared<LayoutSet_SubStair>("s", LayoutRect(0.0f, 0.42f, 0.594f, 0.0f), 40.0f);
    layout->frameName = "default";
    auto contents = std::make_shared<LayoutSet_Contents>();
    contents->templatePath = "default";
    contents->templateBlock = "tz_template";
    LayoutManagerState numbering;
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "stairs.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    doc.exportOptions = std::make_shared<ExportDxfParm>();
    doc.loadSheetTemplates({layout.get()}, *contents);

    std::vector<std::thread> workers;
    // The index is captured by value because the loop goes on changing it while threads start; the
    // rest is captured by reference and must outlive the joins.
    for (int i = 0; i < kSheets; ++i)
        workers.emplace_back([&, i] {
            fixtures[size_t(i)].flight->drawDetailSheet(nullptr, doc, VORN::Vector3(30.0f * float(i), 0, 0), layout,
                                                        contents, i, {}, "", 0, false, &numbering);
        });
    // Saving has to wait until no thread writes to the document any more.
    for (std::thread& t : workers)
        t.join();
    ASSERT_TRUE(doc.save()) << doc.lastError();
    for (int i = 0; i < kSheets; ++i)
        EXPECT_EQ(barGroupState(*fixtures[size_t(i)].flight), before[size_t(i)]) << i;

    std::string raw;
    const DxfRows rows = readStairDxf(path, raw);
    ASSERT_FALSE(rows.empty()) << raw;
    EXPECT_EQ(rows.find("audit")->second, (std::vector<std::string>{"0", "0"})) << raw.substr(0, 2000);
    // Every sheet has its 13 view blocks on "楼梯" in model space, within its own sheet.
    std::vector<int> views(kSheets, 0);
    for (auto [it, end] = rows.equal_range("insert"); it != end; ++it) {
        const auto& f = it->second;
        if (f[0] != "*model" || f[5] != "楼梯")
            continue;
        // Sheets start 30 apart in drawing calls, which is 30000 in the file: an insert at x =
        // 61200 gives 2.04 and so belongs to sheet 2.
        const int sheet = int(std::stod(f[2]) / 30000.0);
        // These stop the test before a stray position could index outside views.
        ASSERT_GE(sheet, 0);
        ASSERT_LT(sheet, kSheets);
        ++views[size_t(sheet)];
    }
    for (int i = 0; i < kSheets; ++i)
        EXPECT_EQ(views[size_t(i)], 13) << i;
}
