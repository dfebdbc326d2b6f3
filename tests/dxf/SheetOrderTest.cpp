// Sheets drawn into one document by several threads at once are saved in the order of their
// places, whichever thread delivers first: the file, read back by ezdxf
// (tests/support/drawing_contents.py), holds what the same sheets drawn one after another on one
// thread give, block for block and entity for entity.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "TestSupport.h"
#include "dxf/DXF_IO.h"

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

// The three sheets drawn each on a thread of its own, one thread after another in the given order
// (the order in which the workers happen to finish), each in the scope of its sheet.
void drawOnThreadsInTurn(DXF_IO& doc, const std::vector<int>& finishOrder)
{
    for (int index : finishOrder)
        std::thread([&doc, index] {
            auto sheet = doc.beginSheet(uint64_t(index));
            drawSheet(doc, index);
        }).join();
    doc.putSheetsInOrder();
}

TEST(SheetOrder, SheetsDrawnOnThreadsAreSavedAsDrawnOneAfterAnother)
{
    testsupport::TempDir dir;
    const std::string reference = (dir.path() / "in_turn.dxf").string();
    {
        DXF_IO doc;
        ASSERT_TRUE(doc.newDocument(reference, false));
        for (int index = 0; index < 3; ++index)
            drawSheet(doc, index);
        ASSERT_TRUE(doc.save());
    }
    const std::vector<std::vector<int>> finishOrders = {{2, 0, 1}, {1, 2, 0}, {2, 1, 0}, {0, 1, 2}};
    std::vector<std::string> command = {testsupport::debianPython(),
                                        std::string(KVTA_SOURCE_DIR) + "/tests/support/drawing_contents.py", reference};
    for (size_t i = 0; i < finishOrders.size(); ++i) {
        const std::string file = (dir.path() / ("threads_" + std::to_string(i) + ".dxf")).string();
        DXF_IO doc;
        ASSERT_TRUE(doc.newDocument(file, false));
        drawOnThreadsInTurn(doc, finishOrders[i]);
        ASSERT_TRUE(doc.save());
        command.push_back(file);
    }
    std::string read;
    ASSERT_EQ(testsupport::runProgram(command, &read), 0) << read;
    std::istringstream lines(read);
    size_t compared = 0;
    for (std::string line; std::getline(lines, line); ++compared) {
        SCOPED_TRACE("finish order " + std::to_string(compared));
        EXPECT_EQ(line.rfind("same\t", 0), 0u) << line;
    }
    EXPECT_EQ(compared, finishOrders.size()) << read;
}

}  // namespace
}  // namespace zel
