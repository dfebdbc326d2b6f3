// Entities drawn with extrusion (0, 0, -1) turned into +z: ezdxf finds them where they were.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "TestSupport.h"
#include "dxf/DXF_IO.h"
#include "dxf/dx_data.h"
#include "dxf/dx_iface.h"
#include "dxfrw/DRW_Entities.h"
#include "dxfrw/dxfRW.h"

namespace zel {
namespace {

// Runs a script on the file and splits its output into one row per line and one field per tab.
// Field 0 serves as the label of an entity and fields 1 to 4 are the numbers compared by the test.
std::vector<std::vector<std::string>> boxes(const std::string& path)
{
    std::string out;
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/dxf/entity_boxes.py";
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. After a failure the
    // rows hold whatever was printed.
    EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(), script, path}, &out), 0) << out;
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream ls(line);
        for (std::string x; std::getline(ls, x, '\t');)
            f.push_back(x);
        rows.push_back(f);
    }
    return rows;
}

// Writes the data as it stands to a path of the caller's choice, so the test can write the same
// entities before and after they are turned. The adapter borrows the data and the writer through
// raw pointers; all of them have to live until write() returns.
bool writeData(dx_data& data, const std::string& path)
{
    dx_iface adapter;
    adapter.data = &data;
    adapter.currentBlock = data.modelSpace;
    dxfRW writer(path.c_str());
    adapter.writer = &writer;
    return writer.write(&adapter, DRW::AC1021, false);
}

TEST(NormaliseExtrusion, EveryObjectKindKeepsItsPlace)
{
    testsupport::TempDir dir;
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument((dir.path() / "unused.dxf").string(), false));
    dx_data& data = *doc.data;
    // With this extrusion the x axis of the entity's own coordinates points along world -x, while
    // y stays. A circle stored at x = -40 is therefore seen at x = 40, and turning it to +z must
    // store 40.
    const DRW_Coord down(0, 0, -1);
    {
        // Legs of unequal length, 300 and 100, so a mirrored or wrongly turned insert has a
        // different box.
        auto b = doc.beginBlock("L", VORN::Vector3(), "0", false);
        doc.addLine(VORN::Vector3(0, 0, 0), VORN::Vector3(300, 0, 0), "0", "BYLAYER", 256);
        doc.addLine(VORN::Vector3(0, 0, 0), VORN::Vector3(0, 100, 0), "0", "BYLAYER", 256);
    }
    auto* arc = new DRW_Arc;
    arc->basePoint = DRW_Coord(100, 50, 0);
    arc->radious = 30;
    arc->staangle = 0.3;
    arc->endangle = 2.0;
    auto* circle = new DRW_Circle;
    circle->basePoint = DRW_Coord(-40, 10, 0);
    circle->radious = 5;
    auto* insert = new DRW_Insert;
    insert->name = "L";
    insert->basePoint = DRW_Coord(1000, 200, 0);
    insert->xscale = 2;
    insert->yscale = 1.5;
    insert->angle = 0.5;
    auto* poly = new DRW_LWPolyline;
    // Bulges of opposite sign: mirroring reverses the sense of each arc, so a turn that moved the
    // points but kept the signs would make the segments bow out on the wrong side.
    poly->addVertex(DRW_Vertex2D(0, 0, 0.4));
    poly->addVertex(DRW_Vertex2D(50, 10, -0.7));
    poly->addVertex(DRW_Vertex2D(80, 60, 0));
    auto* text = new DRW_Text;
    text->text = "mirrored";
    text->basePoint = DRW_Coord(300, 40, 0);
    text->secPoint = text->basePoint;
    text->height = 10;
    text->angle = 30;
    auto* solid = new DRW_Solid;
    solid->basePoint = DRW_Coord(0, 0, 0);
    solid->secPoint = DRW_Coord(20, 0, 0);
    solid->thirdPoint = DRW_Coord(0, 15, 0);
    solid->fourPoint = DRW_Coord(25, 18, 0);
    auto* hatch = new DRW_Hatch;
    auto loop = std::make_shared<DRW_HatchLoop>(1);
    auto e1 = std::make_shared<DRW_Line>();
    e1->basePoint = DRW_Coord(200, 0, 0);
    e1->secPoint = DRW_Coord(260, 0, 0);
    auto e2 = std::make_shared<DRW_Arc>();
    // Centre 230 and radius 30 put the ends of the half circle at 260 and 200, the ends of the
    // line above, so the two edges form a closed loop.
    e2->basePoint = DRW_Coord(230, 0, 0);
    e2->radious = 30;
    e2->staangle = 0;
    e2->endangle = M_PI;
    loop->objlist = {e1, e2};
    // Called once the list is complete, as it takes the number of edges from it.
    loop->update();
    hatch->appendLoop(loop);
    std::vector<DRW_Entity*> all = {arc, circle, insert, poly, text, solid, hatch};
    for (DRW_Entity* e : all) {
        // The extrusion sits in two places: the other kinds inherit it from DRW_Point, while a
        // polyline has an extPoint of its own.
        if (auto* p = dynamic_cast<DRW_Point*>(e))
            p->setExtPoint(down);
        else if (auto* l = dynamic_cast<DRW_LWPolyline*>(e))
            l->extPoint = down;
        data.modelSpace->entities.push_back(e);
    }
    const std::string before = (dir.path() / "before.dxf").string();
    const std::string after = (dir.path() / "after.dxf").string();
    // Has to run before the turn, because normaliseExtrusion changes the entities in place.
    ASSERT_TRUE(writeData(data, before));
    for (DRW_Entity* e : all)
        normaliseExtrusion(e);
    for (DRW_Entity* e : all) {
        const DRW_Coord ext = dynamic_cast<DRW_Point*>(e) ? static_cast<DRW_Point*>(e)->extPoint()
                                                          : static_cast<DRW_LWPolyline*>(e)->extPoint;
        EXPECT_EQ(ext, DRW_Coord(0, 0, 1)) << e->eType;
    }
    ASSERT_TRUE(writeData(data, after));
    const auto a = boxes(before), b = boxes(after);
    // One row for each of the seven entities, in the same order in both files, so that rows can be
    // paired by index.
    ASSERT_EQ(a.size(), all.size());
    ASSERT_EQ(b.size(), all.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i][0]);
        ASSERT_EQ(a[i].size(), 5u);
        ASSERT_EQ(b[i].size(), 5u);
        // The tolerance works out at 0.001 drawing units.
        for (size_t k = 1; k < 5; ++k)
            EXPECT_NEAR(std::stod(a[i][k]), std::stod(b[i][k]), 1e-6 * 1000) << k;
    }
    // A second pass changes nothing; an entity not drawn along -z is left alone.
    const double x = circle->basePoint.x;
    // The circle already points along +z here. A pass that mirrored without looking at the
    // extrusion would send x from 40 back to -40.
    normaliseExtrusion(circle);
    EXPECT_EQ(circle->basePoint.x, x);
}

}  // namespace
}  // namespace zel
