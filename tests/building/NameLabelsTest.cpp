// Label placement, orientation marks, name lists, wrapping and sorting by floor and number.
#include <gtest/gtest.h>

#include <cmath>

#include "floor/FloorLayer.h"
#include "floor/NameLabels.h"
#include "geometry/SingleLine.h"
#include "model/Shape3D.h"

using namespace zel;
using VORN::Vector3;

namespace {
SingleLine rect()
{
    SingleLine l;
    l.addPoint({0, 0, 0});
    l.addPoint({4, 0, 0});
    l.addPoint({4, 0, 2});
    l.addPoint({0, 0, 2});
    l.closed = true;
    return l;
}
}  // namespace

TEST(NameLabels, PlacementTurnsWithTheObjectAxis)
{
    const LabelPlacement plain = placeTextLabel(rect(), Vector3(1, 0, 0), 0.2f, true);
    EXPECT_FALSE(plain.rotated);
    EXPECT_NEAR(plain.anchor.x, 0.1f, 1e-6);
    EXPECT_NEAR(plain.anchor.z, 0.1f, 1e-6);

    const LabelPlacement half = placeTextLabel(rect(), Vector3(0, 0, 1), 0.2f, false);
    EXPECT_TRUE(half.rotated);
    EXPECT_NEAR(half.frameAngle, -3.14159265f, 1e-5);
    // The vertex nearest (maxX, maxZ) = (4, 0, 2), turned by pi: (-4, 0, -2), plus h/2.
    EXPECT_NEAR(half.anchor.x, -3.9f, 1e-4);
    EXPECT_NEAR(half.anchor.z, -1.9f, 1e-4);

    const LabelPlacement quarter = placeTextLabel(rect(), Vector3(0, 0, 1), 0.2f, true);
    EXPECT_NEAR(quarter.frameAngle, 3.14159265f / 2, 1e-5);
}

TEST(NameLabels, OrientationMarkAnchors)
{
    const Vector3 x(1, 0, 0), z(0, 0, -1);
    EXPECT_EQ(orientationMarkPosition(0, 0, 4, 2, 1, x, z), Vector3(0.25f, -0.05f, 1.75f));
    EXPECT_EQ(orientationMarkPosition(0, 0, 4, 2, 5, x, z), Vector3(2, 0.005f, 1));
    EXPECT_EQ(orientationMarkPosition(0, 0, 4, 2, 9, x, z), Vector3(3.75f, -0.05f, 0.25f));
    EXPECT_EQ(orientationMarkPosition(0, 0, 4, 2, 1, Vector3(-1, 0, 0), z), Vector3(3.75f, -0.05f, 1.75f));
}

TEST(NameLabels, ListsWrappingAndSorting)
{
    auto f0 = makeObject<FloorLayer>();
    auto f1 = makeObject<FloorLayer>();
    f1->floorId = 1;
    std::vector<std::shared_ptr<Shape3D>> keep;
    auto add = [&](std::shared_ptr<FloorLayer>& f, const char* name) {
        keep.push_back(makeObject<Shape3D>());
        keep.back()->name = name;
        f->addChild(keep.back());
        return keep.back().get();
    };
    BaseObject* a = add(f0, "A");
    BaseObject* b = add(f0, "B");
    EXPECT_EQ(collectQualifiedNames({a, b, a}, 0, 3), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(collectQualifiedNames({a, b}, 1, 1).empty());

    const auto [text, lines] = wrapTextToWidth({"AAAA", "BBBB", "CCCC", "DDDD", "EEEE"}, 20, 1, 1);
    EXPECT_EQ(text, "AAAA BBBB\\PCCCC DDDD EEEE");
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(wrapTextToWidth({}, 20, 1, 1), (std::pair<std::string, int>{"", 1}));

    BaseObject* n3 = add(f1, "3");
    BaseObject* n1 = add(f1, "1");
    BaseObject* n7 = add(f0, "7");
    const auto sorted = sortObjectPointers({n3, n1, n7});
    EXPECT_EQ(sorted, (std::vector<BaseObject*>{n7, n1, n3}));
}
