// The wall-command tests: the headless command framework over a current floor holding one
// prefabricated wall 3.0 x 2.9 x 0.2 m along +x from the origin, selected; the camera looks
// at the wall's +z face unless a test turns it. Helpers click and hover at points of the wall
// face and read the console.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../draw/DrawFixture.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/WallBuildInProperty.h"
#include "commands/Command_Wall3D_CheckInterSectionPointAtWall.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

namespace walltest {

using V = VORN::Vector3;

class WallCommandTest : public drawtest::DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        wall = addWall(V(0, 0, 0), V(3, 0, 0));
        select({wall});
        lookAtFace(+1);
    }
    void TearDown() override
    {
        zel::getPropertyLibrary(zel::kPropertyWallBuildIn).clear();
        zel::getPropertyLibrary(zel::kPropertyCableBox).clear();
        DrawTest::TearDown();
    }

    // A wall 2.9 m high and 0.2 m thick from a to b (plan points) on the floor.
    std::shared_ptr<zel::Wall_prefab3D> addWall(const V& a, const V& b)
    {
        auto w = zel::makeObject<zel::Wall_prefab3D>();
        floor->addChild(w);
        w->setSize(V(0, 2.9f, 0.2f), true, 0);
        w->placeBetween(a, b);
        w->regenerate();
        return w;
    }
    void select(const std::vector<std::shared_ptr<zel::Wall_prefab3D>>& walls)
    {
        host.mainSelection.objects.assign(walls.begin(), walls.end());
    }

    zel::MemberFrame frame() const { return zel::memberFrameOf(*wall); }
    // The camera looks at the wall's +z face (side +1) or its -z face (-1), straight on.
    void lookAtFace(int side) { host.view = frame().orientation * V(0, 0, side > 0 ? -1.0f : 1.0f); }
    void lookDown() { host.view = V(0, -1, 0); }
    // The world point of a face point (x, y) of the wall on the face the camera looks at.
    V facePoint(float x, float y) const
    {
        const float z = (frame().orientation.Inverse() * host.view).z > 0 ? -0.1f : 0.1f;
        return frame().toWorld(V(x, y, z));
    }
    void clickFace(float x, float y)
    {
        const V p = facePoint(x, y);
        click(p.x, p.y, p.z);
    }
    void hoverFace(float x, float y)
    {
        const V p = facePoint(x, y);
        hover(p.x, p.y, p.z);
    }
    // A plan click beside the wall's axis at x along it, dz across.
    void clickPlan(float x, float dz = 0.05f)
    {
        const V p = frame().toWorld(V(x, 0, dz));
        click(p.x, p.y, p.z);
    }

    // A cable-box type of the wall built-in library (box sizes in millimetres).
    std::shared_ptr<zel::WallBuildInProperty> cableBoxType(const std::string& name, int w, int l, int h, int32_t flags = 0)
    {
        auto box = std::dynamic_pointer_cast<zel::CableBoxProperty2>(
            zel::getPropertyLibrary(zel::kPropertyCableBox).getOrCreate(name));
        box->width = w;
        box->length = l;
        box->height = h;
        return builtInType(name, 0, float(w) * 0.0005f, float(l) * 0.0005f, flags);
    }
    std::shared_ptr<zel::WallBuildInProperty> builtInType(const std::string& name, int32_t type, float a, float b,
                                                          int32_t flags = 0)
    {
        auto record = std::dynamic_pointer_cast<zel::WallBuildInProperty>(
            zel::getPropertyLibrary(zel::kPropertyWallBuildIn).getOrCreate(name));
        record->type = type;
        record->halfSize_x = a;
        record->halfSize_y = b;
        record->lineFlags = flags;
        return record;
    }

    std::shared_ptr<zel::Wall_prefab3D> wall;
};

}  // namespace walltest
