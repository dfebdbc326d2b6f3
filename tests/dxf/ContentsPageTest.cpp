// The contents page as the export writes it: the shipped template copied into the drawing with its
// grid, every row text inside the page and in the column its header names.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SheetCheck.h"
#include "TestSupport.h"
#include "drawing/SheetFrame.h"
#include "dxf/DXF_IO.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubPlate.h"

namespace zel {
namespace {

TEST(ContentsPage, RowTextsStandInTheTemplatesColumns)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "contents.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    LayoutSet_SubPlate layout("p", LayoutRect{0, 0.42f, 0.594f, 0}, 1.0f);
    layout.frameName = "default";
    LayoutSet_Contents contents;
    contents.templatePath = std::string(KVTA_SOURCE_DIR) + "/" + LayoutSet_Contents::kDefaultTemplatePath;
    contents.templateBlock = "CONTENTS";
    doc.loadSheetTemplates({&layout}, contents);
    LayoutManagerState numbering;
    std::string number;
    drawSheetFrame(doc, VORN::Vector3(0, 0, 0), layout, contents, 0, 0, false, {"YB-1"}, true, true, true, false,
                   number, 0, "", &numbering);
    ASSERT_TRUE(doc.save()) << doc.lastError();

    const testsupport::SheetCheck check = testsupport::checkSheet(path, 0.5);
    ASSERT_TRUE(check.read) << check.raw.substr(0, 2000);
    ASSERT_EQ(check.frames.size(), 2u);  // the sheet's frame and the contents page
    EXPECT_TRUE(check.outside.empty()) << check.outside.front();
    // The page lies below the sheet, 210 x 297 at scale 1; its columns (millimetres from the page's
    // left edge): serial, drawing number, name, paper size.
    const testsupport::SheetBox page = check.frames[1];
    EXPECT_NEAR(page.maxX - page.minX, 210, 0.01);
    EXPECT_NEAR(page.maxY - page.minY, 297, 0.01);
    // The template's column lines, read by ezdxf from the shipped file.
    std::string out;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c",
                                       "import sys, ezdxf\n"
                                       "m = ezdxf.readfile(sys.argv[1]).modelspace()\n"
                                       "print(' '.join(sorted({repr(e.dxf.start.x) for e in m.query('LINE')"
                                       " if abs(e.dxf.start.x - e.dxf.end.x) < 1e-6}, key=float)))",
                                       contents.templatePath},
                                      &out),
              0)
        << out;
    std::vector<double> edges;
    for (std::istringstream in(out); in;) {
        double x;
        if (in >> x)
            edges.push_back(x);
    }
    ASSERT_EQ(edges.size(), 6u) << out;  // serial | number | name | size | scale
    const auto columnOf = [&](double x) {
        for (size_t i = 0; i + 1 < edges.size(); ++i)
            if (x > edges[i] && x < edges[i + 1])
                return int(i);
        return -1;
    };
    // Each row text, by its text, starts inside its column.
    const std::map<std::string, int> expected{{"PC-textNumber", 1}, {"PC-textName", 2}};
    int rowTexts = 0;
    for (const auto& e : check.all) {
        if (e.type != "MTEXT" || !e.box.inside(page, 0.5))
            continue;
        const double left = e.box.minX - page.minX;
        ++rowTexts;
        if (e.layer == "PC-text") {
            // The serial and the paper size.
            EXPECT_TRUE(columnOf(left) == 0 || columnOf(left) == 3) << left;
            continue;
        }
        ASSERT_TRUE(expected.count(e.layer)) << e.layer;
        EXPECT_EQ(columnOf(left), expected.at(e.layer)) << e.layer << " at " << left;
    }
    EXPECT_EQ(rowTexts, 4);
}

}  // namespace
}  // namespace zel
