// A drawing set written from eight threads with every entity kind, symbol block and coded symbol:
// ezdxf opens it without errors or fixes and reads every sheet back as it was drawn.
#include <gtest/gtest.h>

#include <thread>

#include "EzdxfDump.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/PolarDimensions.h"
#include "dxf/dx_data.h"
#include "dxfrw/DRW_Entities.h"

namespace zel {
namespace {

using VORN::Vector3;

// One sheet: a block holding a view block with one entity of every kind.
void drawSheet(const std::shared_ptr<DXF_IO>& doc, int thread, int sheet)
{
    // Unique for each thread and sheet, so no two threads write the same sheet block, and the test
    // can rebuild the name to find it again.
    const std::string name = "sheet_" + std::to_string(thread) + "_" + std::to_string(sheet);
    // Held until the function returns. Locals are destroyed in reverse order, so the inner view
    // goes before the sheet that contains it. Sheets stand 50000 apart: thread 3, sheet 2 lies at
    // (100000, 150000).
    auto sheetBlock = doc->beginBlock(name, Vector3(float(sheet) * 50000, float(thread) * 50000, 0), "PC-图框", true);
    auto view = doc->beginBlock("", Vector3(100, 100, 0), "0", true);
    // Different for each pair as long as the sheet number stays below 1000: thread 3, sheet 2
    // draws at 3002. An entity that lands in another thread's block can be told by it.
    const float x = float(thread * 1000 + sheet);
    doc->addLine(Vector3(x, 0, 0), Vector3(x, 100, 0), "PC-板", "DASHED", 3);
    doc->addCircle(Vector3(x, 0, 0), 25.0f, "PC-洞", "BYLAYER", 256);
    doc->addArc(Vector3(x, 0, 0), 40.0f, 0.0f, 1.5f, "PC-洞", "BYLAYER", 256);
    doc->addEllipse(DRW_Coord(x, 50, 0), DRW_Coord(30, 0, 0), 0.5, "PC-洞", "BYLAYER");
    doc->addText("T" + std::to_string(thread), Vector3(x, 10, 0), 60, "PC-text", 256, 0.7f);
    doc->addMText("line 1\nline 2", Vector3(x, 20, 0), 500, 200, 60, "PC-标注文字", 0, 256, 5);
    // The pointer is kept because the hatch below takes this outline as its boundary.
    DRW_LWPolyline* box =
        doc->addPolyline({Vector3(x, 0, 0), Vector3(x + 100, 0, 0), Vector3(x + 100, 80, 0)}, "PC-填充", 0, "BYLAYER", 256);
    // Bit 1 closes the polyline, so the three vertices bound a triangle; the other flag bits stay
    // as they were.
    box->flags |= 1;
    DXF_IO::addHatchBoundary(doc->addHatch(Vector3(), "PC-填充", "SOLID"), box);
    doc->addInsert(Vector3(x, 300, 0), "PC-吊点", "mj_Lift", 50, 0, Vector3(0, 0, 1));
    doc->addInsert(Vector3(x, 400, 0), "PC-安装方向", "plate_direction", 1, 0.7f, Vector3(0, 0, 1));
    DRW_DimAligned* dim = doc->addLinearDimension(Vector3(x, 500, 0), Vector3(x + 50, 520, 0), Vector3(x, 450, 0),
                                                  Vector3(x + 1200, 450, 0), "PC-dim1", 0, 0);
    DXF_IO::setDimScaleOverride(dim, 20.0);
    DXF_IO::setDimLinearFactorOverride(dim, 0.5);
    // Threads 0, 3 and 6 all ask for code 1, so several threads may need the same symbol
    // definition at the same time.
    doc->addSectionMarkUp(Vector3(x, 600, 0), "PC-符号", 1 + thread % 3, 1.0f);
    doc->addSectionMarkLeft(Vector3(x, 700, 0), "PC-符号", 2, 1.0f);
    doc->addCableBoxMark(Vector3(x, 800, 0), "PC-线盒", sheet % 21, 1.0f);
    doc->addWaterStopMark(Vector3(x, 900, 0), thread % 2, 1.0f);
    doc->addPartLegendMark(Vector3(x, 1000, 0), sheet % 10, 0.05f);
    // Sheets 0 and 4 of every thread share the label K0. The insert uses the returned block name
    // instead of building its own.
    const std::string label = doc->defineLabelBlock("PC-符号", "K" + std::to_string(sheet % 4));
    doc->addInsert(Vector3(x, 1100, 0), "PC-符号", label, 1, 0, Vector3(0, 0, 1));
    PolarPointMap points;
    points[polarPointKey(1, 0)] = VORN::Vector2(1, 0);
    points[polarPointKey(0, 1)] = VORN::Vector2(0, 1);
    // Writes the last seven entries of the kinds list in the test; the calls above write the first
    // seventeen.
    writePolarDimensions(doc, Vector3(x, 2000, 0), Vector3(0, 0, 0), points, 1.0f, 1.0f, false);
}

// All threads draw into one document, which is saved once they are done. The check then goes from
// each sheet's block to its only insert, from there to the view's name, and on to the view's
// entities.
TEST(DrawingSet, EightThreadsEveryKindReadBackByEzdxf)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "set.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    ASSERT_TRUE(doc->newDocument(path, false));
    constexpr int kThreads = 8, kSheets = 6;
    std::vector<std::thread> threads;
    // Each thread gets its own copy of the shared pointer and of t; a reference to t would see the
    // loop change it.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([doc, t] {
            for (int s = 0; s < kSheets; ++s)
                drawSheet(doc, t, s);
        });
    // Saving must wait for the last drawing call. A thread still joinable when destroyed would end
    // the program, so no fatal assertion stands between start and join.
    for (auto& th : threads)
        th.join();
    ASSERT_TRUE(doc->save()) << doc->lastError();
    EXPECT_EQ(doc->nonFiniteValues(), 0);
    EXPECT_EQ(doc->droppedEntities(), 0);

    const test::EzdxfDump d = test::readWithEzdxf(path);
    // After a failed run the dump has no rows, so first() returns an empty string and the test
    // stops here, showing the start of the output.
    ASSERT_EQ(d.first("audit.errors"), "0") << d.raw.substr(0, 3000);
    ASSERT_EQ(d.first("audit.fixes"), "0") << d.first("audit.fix");
    std::string out;
    EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(), "-m", "ezdxf", "audit", path}, &out), 0) << out;

    // Every sheet holds one insert of its view; every view the kinds drawn into it, in order.
    const std::vector<std::string> kinds = {"LINE",   "CIRCLE", "ARC",       "ELLIPSE", "TEXT",   "MTEXT",
                                            "LWPOLYLINE", "HATCH", "INSERT",  "INSERT",  "DIMENSION", "INSERT",
                                            "INSERT", "INSERT", "INSERT",    "INSERT",  "INSERT", "DIMENSION",
                                            "CIRCLE", "DIMENSION", "LINE",   "DIMENSION", "LINE", "DIMENSION"};
    for (int t = 0; t < kThreads; ++t)
        for (int s = 0; s < kSheets; ++s) {
            const std::string sheet = "sheet_" + std::to_string(t) + "_" + std::to_string(s);
            SCOPED_TRACE(sheet);
            const auto rows = d.get("block." + sheet);
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[0], "1");
            const auto insert = d.get("blockent." + sheet + ".0");
            // The view was opened without a name, so its name has to come from the sixth value of
            // the insert's row.
            ASSERT_GE(insert.size(), 6u);
            const std::string viewName = insert[5];
            std::vector<std::string> seen;
            // Entity rows are numbered from 0, so the first empty result marks the end of the
            // block.
            for (size_t i = 0;; ++i) {
                const auto row = d.get("blockent." + viewName + "." + std::to_string(i));
                if (row.empty())
                    break;
                seen.push_back(row[0]);
                if (i == 0) {  // the line keeps this thread's and sheet's x
                    EXPECT_EQ(std::stod(row[5].substr(0, row[5].find(','))), double(t * 1000 + s));
                    EXPECT_EQ(row[4], "DASHED");
                    EXPECT_EQ(row[3], "3");
                }
            }
            EXPECT_EQ(seen, kinds);
        }
    // Coded symbols were defined once each.
    for (const char* name : {"1-1_xu", "2-2_xu", "3-3_xu", "2-2_yl", "B_XH0", "B_XH5", "B_ZSJ0", "B_ZSJ1", "B_CB0",
                             "B_CB5"})
        EXPECT_EQ(d.get(std::string("block.") + name).size(), 2u) << name;
    // Every hatch loop names an existing boundary entity.
    for (const auto& [key, row] : d.withPrefix("hatch.")) {
        ASSERT_EQ(row.size(), 2u) << key;
        EXPECT_EQ(row[1].find("MISSING"), std::string::npos) << key;
        EXPECT_NE(row[1].find(':'), std::string::npos) << key;
    }
}

}  // namespace
}  // namespace zel
