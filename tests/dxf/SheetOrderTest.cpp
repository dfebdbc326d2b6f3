// Sheets drawn into one document by several threads at once are saved in the order of their
// places, whichever thread delivers first: the file, read back by ezdxf
// (tests/support/drawing_contents.py), holds what the same sheets drawn one after another on one
// thread give, block for block and entity for entity.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "drawing/SheetFrame.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubPlate.h"

namespace zel {
namespace {

using VORN::Vector3;

// One sheet at its place: a title in model space, a view block inserted there holding a line, a
// dimension (its geometry block is numbered by the writer in the file's order) and an insert of
// a label block that the sheets share (defined once, by the first sheet needing it), and a second
// view nested in the first.
void drawSheet(DXF_IO& doc, int index)
{
    const float x = 10000.0f * float(index);
    doc.addMText("sheet " + std::to_string(index), Vector3(x, -500, 0), 3000, 400, 300, "PC-text", 0, 256, 5);
    auto view = doc.beginBlock({}, Vector3(x, 0, 0), "PC-板", true);
    doc.addLine(Vector3(0, 0, 0), Vector3(2000.0f + float(index), 0, 0), "PC-板", "BYLAYER", 256);
    doc.addLinearDimension(Vector3(0, 300, 0), Vector3(1000, 300, 0), Vector3(0, 0, 0),
                           Vector3(2000.0f + float(index), 0, 0), "PC-dim1", 0, 0.0);
    const std::string label = doc.defineLabelBlock("PC-dim1", "L1");
    doc.addInsert(Vector3(500, 800, 0), "PC-dim1", label, 1.0f, 0.0f, Vector3(0, 0, 1));
    {
        auto section = doc.beginBlock({}, Vector3(0, -2000, 0), "PC-板", true);
        doc.addCircle(Vector3(100.0f * float(index), 0, 0), 50.0f, "PC-板", "BYLAYER", 256);
    }
    doc.addMText("view " + std::to_string(index), Vector3(0, -200, 0), 2000, 300, 250, "PC-text", 0, 256, 5);
}

// The comparison of every file with the reference: one "same" line each.
void expectSameContents(const std::string& reference, const std::vector<std::string>& files)
{
    std::vector<std::string> command = {testsupport::debianPython(),
                                        std::string(KVTA_SOURCE_DIR) + "/tests/support/drawing_contents.py", reference};
    command.insert(command.end(), files.begin(), files.end());
    std::string read;
    ASSERT_EQ(testsupport::runProgram(command, &read), 0) << read;
    std::istringstream lines(read);
    size_t compared = 0;
    for (std::string line; std::getline(lines, line); ++compared) {
        SCOPED_TRACE("finish order " + std::to_string(compared));
        EXPECT_EQ(line.rfind("same\t", 0), 0u) << line;
    }
    EXPECT_EQ(compared, files.size()) << read;
}

// Draws the sheets 0 .. sheets - 1 in turn into a reference drawing, then once for each finish
// order, each sheet on a thread of its own in that order, and compares every file with it.
// newDrawing opens a document on a file.
void expectSheetsOnThreadsSavedAsInTurn(int sheets, const std::vector<std::vector<int>>& finishOrders,
                                        const std::function<void(DXF_IO&, const std::string&)>& newDrawing,
                                        const std::function<void(DXF_IO&, int)>& draw)
{
    testsupport::TempDir dir;
    const std::string reference = (dir.path() / "in_turn.dxf").string();
    {
        DXF_IO doc;
        ASSERT_NO_FATAL_FAILURE(newDrawing(doc, reference));
        for (int index = 0; index < sheets; ++index)
            draw(doc, index);
        ASSERT_TRUE(doc.save());
    }
    std::vector<std::string> files;
    for (size_t i = 0; i < finishOrders.size(); ++i) {
        files.push_back((dir.path() / ("threads_" + std::to_string(i) + ".dxf")).string());
        DXF_IO doc;
        ASSERT_NO_FATAL_FAILURE(newDrawing(doc, files.back()));
        for (int index : finishOrders[i])
            std::thread([&doc, &draw, index] {
                auto sheet = doc.beginSheet(uint64_t(index));
                draw(doc, index);
            }).join();
        doc.putSheetsInOrder();
        ASSERT_TRUE(doc.save());
    }
    expectSameContents(reference, files);
}

TEST(SheetOrder, SheetsDrawnOnThreadsAreSavedAsDrawnOneAfterAnother)
{
    expectSheetsOnThreadsSavedAsInTurn(
        3, {{2, 0, 1}, {1, 2, 0}, {2, 1, 0}, {0, 1, 2}},
        [](DXF_IO& doc, const std::string& file) { ASSERT_TRUE(doc.newDocument(file, false)); },
        [](DXF_IO& doc, int index) { drawSheet(doc, index); });
}

// The frames of five sheets of ten or more names each (a names table beside each, with the
// option for it) in two rows of sheets, with two contents rows a page: pages 0, 1 and 2 get their
// templates once each, and the names tables stand side by side along their row in the sheets'
// order, whichever sheet finishes first. The first sheet to finish once decided which page got the
// first template (a sheet of page 1 finishing first left page 0 without one and gave page 1 two)
// and where each names table stood (a row's tables met those of the other row's cursor).
TEST(SheetOrder, FramesDrawnOnThreadsNumberTheirContentsPagesAndNameTablesAsDrawnInTurn)
{
    LayoutSet_SubPlate layout("p", LayoutRect{0, 0.42f, 0.594f, 0}, 1.0f);
    layout.frameName = "default";
    LayoutSet_Contents contents;
    contents.templatePath = std::string(KVTA_SOURCE_DIR) + "/" + LayoutSet_Contents::kDefaultTemplatePath;
    contents.templateBlock = "CONTENTS";
    LayoutManagerState numbering;
    numbering.contentsRowCount = 2;
    auto options = std::make_shared<ExportDxfParm>();
    options->extraTableBeyond9 = true;
    std::vector<std::string> names;
    for (int i = 1; i <= 11; ++i)
        names.push_back("YB-" + std::to_string(i));
    // Sheets 0-2 in the upper row of sheets, 3 and 4 in the lower one.
    const auto drawFrame = [&](DXF_IO& doc, int index) {
        const VORN::Vector3 origin(0.7f * float(index % 3), index < 3 ? 0.5f : 0.0f, 0);
        std::string number;
        drawSheetFrame(doc, origin, layout, contents, index, 0, false, names, true, true, true, false, number, 0, "",
                       &numbering);
    };
    const auto newDrawing = [&](DXF_IO& doc, const std::string& file) {
        doc.exportOptions = options;
        ASSERT_TRUE(doc.newDocument(file, false));
        doc.loadSheetTemplates({&layout}, contents);
    };
    expectSheetsOnThreadsSavedAsInTurn(
        5, {{2, 0, 1, 3, 4}, {3, 4, 0, 1, 2}, {4, 3, 2, 1, 0}, {1, 3, 0, 4, 2}, {0, 1, 2, 3, 4}}, newDrawing, drawFrame);
}

}  // namespace
}  // namespace zel
