// A floor for the drawing-command tests: the command framework of the command tests over a
// building with one current floor, and helpers that put members on it from plan rectangles.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../../command/CommandFixture.h"
#include "commands/AddObjectDialog.h"
#include "commands/BoundaryEdits.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "floor/FloorLayer.h"
#include "model/BaseObject.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"

namespace drawtest {

using V = VORN::Vector3;

inline std::vector<V> rectangle(float x0, float z0, float x1, float z1)
{
    return {V(x0, 0, z0), V(x1, 0, z0), V(x1, 0, z1), V(x0, 0, z1)};
}

// A boundary marker placed on the segment a-b seen in the plan view (looking down).
inline std::shared_ptr<zel::Shape3D> boundaryMarkerOn(const V& a, const V& b)
{
    auto marker = zel::makeShape3D();
    for (const V& c : {V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0)})
        marker->outline->addPoint(c);
    marker->outline->closeCurrentLine(true);
    if (const auto pose = zel::boundaryMarkerPose(a, b, V(0, -1, 0))) {
        marker->setOrientation(pose->orientation, false);
        marker->setPosition(pose->position, false, false);
        marker->setScale(pose->scale);
    }
    return marker;
}

// The plan extent of points: x and z of 3D points, x and y of plan points.
struct Extent {
    float minX, maxX, minZ, maxZ;
};
inline VORN::Vector2 planOf(const V& p) { return VORN::Vector2(p.x, p.z); }
inline VORN::Vector2 planOf(const VORN::Vector2& p) { return p; }
template <class Points>
Extent extentOf(const Points& points)
{
    const VORN::Vector2 first = planOf(points[0]);
    Extent e{first.x, first.x, first.y, first.y};
    for (const auto& p : points) {
        const VORN::Vector2 q = planOf(p);
        e = {std::min(e.minX, q.x), std::max(e.maxX, q.x), std::min(e.minZ, q.y), std::max(e.maxZ, q.y)};
    }
    return e;
}

class DrawTest : public cmdtest::CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        objects.workPhase = [this] { return host.phase; };
        freshFloor();
    }
    // An empty current floor in place of the building's floors.
    void freshFloor()
    {
        objects.currentBuilding().floors.clear();
        floor = objects.currentBuilding().addFloor(1);
        floor->displayFlags |= zel::BaseObject::kVisible | zel::BaseObject::kDrawable;
    }
    void TearDown() override
    {
        // The built-in manager is one dialog for the whole program: a command that showed it
        // leaves it shown, with the undo stack's second list active. It is closed here, while
        // this test's stack still exists, so the next test starts with it hidden.
        zel::builtInDialog()->setVisible(false);
        undo.clear();
        CommandTest::TearDown();
    }

    // A member of the kind over the plan rectangle, made the way the floor makes drawn members.
    void addMember(int32_t kind, float x0, float z0, float x1, float z1)
    {
        zel::UndoBase* group = nullptr;
        floor->addReferenceLines(rectangle(x0, z0, x1, z1), kind, false, group);
        undo.clear();
    }
    // Beams around two bays side by side: the frame 0..6 by 0..4 m with 0.3 m beams and one
    // beam between the bays at x = 3. The bays are x 0.3..2.85 and 3.15..5.7, z 0.3..3.7.
    void addTwoBays()
    {
        addMember(3, 0, 0, 6, 0.3f);
        addMember(3, 0, 3.7f, 6, 4);
        addMember(3, 0, 0, 0.3f, 4);
        addMember(3, 5.7f, 0, 6, 4);
        addMember(3, 2.85f, 0.3f, 3.15f, 3.7f);
    }
    std::vector<zel::Plate*> regions() const { return floor->childrenOfType<zel::Plate>(); }
    size_t records(int32_t kind) const
    {
        const auto found = floor->search->results.find(kind);
        if (found == floor->search->results.end())
            return 0;
        size_t n = 0;
        for (const auto& r : found->second)
            n += r && !r->hidden ? 1 : 0;
        return n;
    }
    bool printedLevel(const std::string& text, int level) const
    {
        for (const auto& line : console.lines)
            if (line.text == text && line.level == level)
                return true;
        return false;
    }
    size_t undoCount() const { return undo.activeRecords().size(); }
    void type(const std::string& text) { manager->executeText(text); }
    void hover(float x, float y, float z)
    {
        host.cursor = VORN::Vector3(x, y, z);
        manager->onMouseMove();
    }

    std::shared_ptr<zel::FloorLayer> floor;
};

}  // namespace drawtest
