// A two-floor structural drawing written by ezdxf, imported by the program and taken apart by the
// reference panel: each floor's new reference drawing holds exactly the entities that ezdxf.bbox
// finds inside the floor's range, moved by the floor's base point.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <sstream>

#include "GuiTestFixture.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_AppointReference.h"
#include "dxf/DXF_IO.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "recognition/StrReferenceGraph.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/Plane.h"

namespace zel {
namespace {

using VORN::Vector3;

struct EzdxfRange {
    double x0, y0, x1, y1;
    size_t count;
    double minX, minY, maxX, maxY;
};

class ReferencePanelDxf : public testsupport::GuiTestFixture {};

TEST_F(ReferencePanelDxf, EachFloorGetsTheEntitiesEzdxfFindsInItsRange)
{
    ::testsupport::TempDir dir;
    const std::string path = (dir.path() / "two_floors.dxf").string();
    std::string out;
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/dialogs/reference/two_floor_drawing.py";
    ASSERT_EQ(::testsupport::runProgram({::testsupport::debianPython(), script, path}, &out), 0) << out;
    std::vector<EzdxfRange> ranges;
    std::istringstream lines(out);
    EzdxfRange r{};
    while (lines >> r.x0 >> r.y0 >> r.x1 >> r.y1 >> r.count >> r.minX >> r.minY >> r.maxX >> r.maxY)
        ranges.push_back(r);
    ASSERT_EQ(ranges.size(), 2u) << out;

    GraphicsSystem graphics;
    graphics.workPhase = 5;
    UndoStack undo;
    ObjectManager objects;
    objects.reset();
    std::vector<std::shared_ptr<FloorLayer>> floors{objects.currentBuilding().addFloor(1),
                                                    objects.currentBuilding().addFloor(1)};
    GUI_AppointReference dialog;
    ASSERT_NE(dialog.rootWindow(), nullptr);
    mRoot->addChild(dialog.rootWindow());
    // The import centres the drawing on the mean of its points.
    double cx = 0, cy = 0;
    dialog.importDrawing = [&](StrReferenceGraph& drawing) {
        DXF_IO document;
        const bool read = document.importDrawing(false, drawing, &path);
        cx = document.pointSum[0];
        cy = document.pointSum[1];
        return read;
    };
    dialog.setVisible(true);
    dialog.pressButton("AddReference");
    ASSERT_TRUE(dialog.temporaryReference);
    // Drawing millimetres (x, y) lie at (x - cx, 0, cy - y) / 1000 on the floor plane.
    for (EzdxfRange& e : ranges) {
        for (double* x : {&e.x0, &e.x1, &e.minX, &e.maxX})
            *x -= cx;
        for (double* y : {&e.y0, &e.y1, &e.minY, &e.maxY})
            *y -= cy;
    }
    for (size_t i = 0; i < 2; ++i) {
        const EzdxfRange& e = ranges[i];
        dialog.selectedFloor = int(i);
        std::array<VORN::Plane, 6> v;
        v[VORN::FRUSTUM_PLANE_LEFT] = VORN::Plane(Vector3(1, 0, 0), float(-e.x0 / 1000));
        v[VORN::FRUSTUM_PLANE_RIGHT] = VORN::Plane(Vector3(-1, 0, 0), float(e.x1 / 1000));
        v[VORN::FRUSTUM_PLANE_TOP] = VORN::Plane(Vector3(0, 0, 1), float(e.y1 / 1000));
        v[VORN::FRUSTUM_PLANE_BOTTOM] = VORN::Plane(Vector3(0, 0, -1), float(-e.y0 / 1000));
        ASSERT_TRUE(dialog.pickRay(v));
        ASSERT_TRUE(dialog.pickPoint(Vector3(float(e.x0 / 1000), 0, float(-e.y0 / 1000))));
    }
    dialog.pressButton("Determine");
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const EzdxfRange& e = ranges[i];
        ASSERT_EQ(floors[i]->furtherReferenceDrawings.size(), 1u);
        const StrReferenceGraph& part = *floors[i]->furtherReferenceDrawings[0];
        // The import keeps one model entity per layer; each drawing entity is one of its lines.
        size_t count = 0;
        VORN::Aabb box = VORN::Aabb::BOX_NULL;
        for (const auto& [layer, items] : part.entityLayerMap)
            for (const auto& item : items)
                for (const SingleLine& line : static_cast<const Shape3D&>(*item).outline->lines) {
                    ++count;
                    for (const auto& v : line.vertices)
                        box.merge(v.position());
                }
        EXPECT_EQ(count, e.count);
        // Moved so that the floor's base point (the range's corner) is the origin.
        const float tolerance = 0.002f;
        EXPECT_NEAR(box.getMinimum().x, (e.minX - e.x0) / 1000, tolerance);
        EXPECT_NEAR(box.getMaximum().x, (e.maxX - e.x0) / 1000, tolerance);
        EXPECT_NEAR(box.getMinimum().z, -(e.maxY - e.y0) / 1000, tolerance);
        EXPECT_NEAR(box.getMaximum().z, -(e.minY - e.y0) / 1000, tolerance);
    }
}

}  // namespace
}  // namespace zel
