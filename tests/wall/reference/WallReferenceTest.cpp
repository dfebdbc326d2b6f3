// A wall's reference drawing: where it is placed and shown for either face and with the layers on
// the -z side, and the holes and cable boxes taken from the closed regions drawn on its layers
// (type matching, new types, blocks of cable boxes, a region touching the wall's box, lines drawn
// in pieces or short of each other, broken coordinates). The region search is checked against
// Shapely's polygonize on the same segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>

#include "RecordingConsole.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/WallBuildInProperty.h"
#include "dxf/DXF_IO.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "recognition/StrReferenceGraph.h"
#include "wall/WallBuildIn_base.h"
#include "wall/WallReferenceRegions.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using VORN::Quaternion;
using VORN::Vector2;
using VORN::Vector3;

namespace {

// Built-in and cable-box types of the libraries for the test's lifetime.
struct LibraryTypes {
    ~LibraryTypes()
    {
        getPropertyLibrary(kPropertyWallBuildIn).clear();
        getPropertyLibrary(kPropertyCableBox).clear();
    }
    void add(const std::string& name, int32_t type, float a, float b)
    {
        auto record = std::dynamic_pointer_cast<WallBuildInProperty>(getPropertyLibrary(kPropertyWallBuildIn).getOrCreate(name));
        record->type = type;
        record->halfSize_x = a;
        record->halfSize_y = b;
        record->lineFlags = 0;
    }
    // A cable-box type: the box sizes and the wall built-in record of type 0 of the same name.
    std::shared_ptr<propertyBase> cableBox(const std::string& name, int w, int l, int h)
    {
        auto box = std::dynamic_pointer_cast<CableBoxProperty2>(getPropertyLibrary(kPropertyCableBox).getOrCreate(name));
        box->width = w;
        box->length = l;
        box->height = h;
        add(name, 0, float(w) * 0.0005f, float(l) * 0.0005f);
        return box;
    }
};

std::shared_ptr<Wall_prefab3D> laidOutWall(float length = 3.0f, float height = 2.9f, float thickness = 0.2f)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {length, height, thickness};
    wall->layoutSegments(true);
    return wall;
}

using Ring = std::vector<Vector2>;  // drawing points (x, z)

// The drawing point that lands on wall point (x, y) of the face the wall's flag chooses (drawing
// x runs along the wall on the front face and against it on the back; drawing -z is up).
Vector2 drawingPoint(const Wall_prefab3D& wall, float x, float y)
{
    const Vector3& b = wall.auxVector;
    const float along = wall.autoHoleFlag ? x - wall.size.x / 2 : wall.size.x / 2 - x;
    return {b.x + along, b.z - y};
}

Ring wallRect(const Wall_prefab3D& wall, float x, float y, float hx, float hy)
{
    return {drawingPoint(wall, x - hx, y - hy), drawingPoint(wall, x + hx, y - hy), drawingPoint(wall, x + hx, y + hy),
            drawingPoint(wall, x - hx, y + hy)};
}

Ring wallCircle(const Wall_prefab3D& wall, float x, float y, float r, int n = 24)
{
    Ring ring;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        ring.push_back(drawingPoint(wall, x + r * float(std::cos(a)), y + r * float(std::sin(a))));
    }
    return ring;
}

SingleLine lineOf(const Ring& ring, bool closed = true)
{
    SingleLine line;
    for (const Vector2& p : ring)
        line.addPoint(Vector3(p.x, 0, p.y));
    line.closed = closed;
    return line;
}

std::shared_ptr<Shape3D> entityOf(const SingleLineList& lines, std::shared_ptr<propertyBase> cableBox = nullptr)
{
    auto entity = makeShape3D();
    entity->outline = std::make_shared<MultiLine>();
    entity->outline->lines = lines;
    entity->outline->cableBox = std::move(cableBox);
    return entity;
}

std::shared_ptr<StrReferenceGraph> drawingWith(int category, std::vector<std::shared_ptr<BaseObject>> entities)
{
    auto drawing = std::make_shared<StrReferenceGraph>();
    for (const auto& e : entities)
        drawing->entityLayerMap["L" + std::to_string(category)].push_back(e);
    drawing->entityCategory(category) = std::move(entities);
    return drawing;
}

struct Placed {
    std::string name;
    float x, y;
    int face;
};

std::vector<Placed> placedItems(const Wall_prefab3D& wall)
{
    std::vector<Placed> out;
    for (const auto& item : wall.buildIns)
        out.push_back({item->name, item->position.x, item->position.y, item->onFrontFace});
    std::sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) { return a.x < b.x; });
    return out;
}

void expectItems(const Wall_prefab3D& wall, const std::vector<Placed>& want, const std::string& what)
{
    const auto got = placedItems(wall);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].name, want[i].name) << what << " item " << i;
        EXPECT_NEAR(got[i].x, want[i].x, 2e-4f) << what << " item " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 2e-4f) << what << " item " << i;
        EXPECT_EQ(got[i].face, want[i].face) << what << " item " << i;
    }
}

std::shared_ptr<WallBuildInProperty> wallType(const std::string& name)
{
    return std::dynamic_pointer_cast<WallBuildInProperty>(getPropertyLibrary(kPropertyWallBuildIn).find(name));
}

}  // namespace

// ---- Placement ---------------------------------------------------------------------------------

// A drawing point 0.3 right of the base point and 1.0 above it, on a wall turned a quarter about y
// and moved to (10, 0, 5): worked by hand for each face and layer choice.
TEST(WallReferenceTest, DrawingLandsOnTheChosenFaceBeyondTheLayersOnTheBack)
{
    struct Case {
        const char* what;
        bool front;
        bool warm, outside;
        Vector3 world;  // of the drawing point
    };
    // Wall-local (x, 1, z) goes to (10 + z, 1, 5 - x).
    const Case cases[] = {
        {"front face", true, false, false, {10.1f, 1.0f, 5.0f - 1.8f}},
        {"front face, layers ignored", true, true, true, {10.1f, 1.0f, 5.0f - 1.8f}},
        {"back face, mirrored", false, false, false, {9.9f, 1.0f, 5.0f - 1.2f}},
        {"back beyond the insulation", false, true, false, {10.0f - 0.17f, 1.0f, 5.0f - 1.2f}},
        {"back beyond both layers", false, true, true, {10.0f - 0.23f, 1.0f, 5.0f - 1.2f}},
    };
    for (const Case& c : cases) {
        auto wall = laidOutWall();
        wall->setPosition(Vector3(10, 0, 5), false, false);
        wall->setOrientation(Quaternion(VORN::Radian(float(std::numbers::pi / 2)), Vector3::UNIT_Y), false);
        wall->mainSetting->haveWarmComponent = c.warm;
        wall->mainSetting->warmComponentWidth = 0.07f;
        wall->mainSetting->haveOutsideComponent = c.outside;
        wall->mainSetting->outsideComponentWidth = 0.06f;
        wall->autoHoleFlag = c.front;
        wall->auxVector = Vector3(2, 0, 5);
        const Vector3 p(2.3f, 0, 4.0f);
        const Vector3 world = wall->referenceOrigin() + wall->referenceOrientation(c.front) * p;
        EXPECT_NEAR(world.x, c.world.x, 1e-5f) << c.what;
        EXPECT_NEAR(world.y, c.world.y, 1e-5f) << c.what;
        EXPECT_NEAR(world.z, c.world.z, 1e-5f) << c.what;
        // The base point itself lands on the bottom middle of the face.
        const Vector3 base = wall->referenceOrigin() + wall->referenceOrientation(c.front) * wall->auxVector;
        EXPECT_NEAR(base.y, 0.0f, 1e-5f) << c.what;
        EXPECT_NEAR(base.z, 5.0f - 1.5f, 1e-5f) << c.what;
    }
}

TEST(WallReferenceTest, ShownDrawingSitsOnTheWallAndHidesWhenTheWallIsMarked)
{
    auto wall = laidOutWall();
    wall->showReference(false);  // no drawing: nothing
    wall->setMarkedAndRefresh(false);

    auto hole = entityOf({lineOf(wallRect(*wall, 1.0f, 1.0f, 0.1f, 0.05f))});
    auto loose = entityOf({lineOf({{0, 0}, {1, 0}}, false)});
    auto drawing = drawingWith(2, {hole});
    drawing->entityLayerMap["TEXT"] = {loose};
    wall->referenceDrawing = drawing;
    wall->autoHoleFlag = false;
    wall->auxVector = Vector3(1, 0, 2);
    wall->showReference(false);
    for (const auto& entity : {std::shared_ptr<Shape3D>(hole), loose}) {
        EXPECT_TRUE(entity->isDisplayed());
        const Quaternion q = entity->getOrientation();
        const Quaternion want = wall->referenceOrientation(false);
        EXPECT_NEAR(std::fabs(q.Dot(want)), 1.0f, 1e-6f);
        const Vector3 at = entity->getPosition();
        const Vector3 origin = wall->referenceOrigin();
        EXPECT_NEAR((at - origin).length(), 0.0f, 1e-6f);
    }
    wall->showReference(true);
    EXPECT_FALSE(hole->isDisplayed());
    wall->setMarkedAndRefresh(false);
    EXPECT_TRUE(hole->isDisplayed()) << "an unmarked wall shows its drawing";
    wall->setMarkedAndRefresh(true);
    EXPECT_FALSE(hole->isDisplayed()) << "a marked wall hides it";
}

// ---- Holes and cable boxes ---------------------------------------------------------------------

TEST(WallReferenceTest, HolesMatchLibraryTypesWithinAMillimetreOrMakeNewOnes)
{
    struct Case {
        const char* what;
        bool front;
        std::vector<Ring> rings;  // wall-local drawing made by the lambda below
        std::vector<Placed> want;
    };
    LibraryTypes types;
    types.add("R 0.1x0.08", 3, 0.1f, 0.08f);
    types.add("R 0.1x0.05", 3, 0.1f, 0.05f);
    types.add("C 0.05", 2, 0.05f, 0.3f);
    types.add("C as rect", 3, 0.05f, 0.05f);

    auto front = laidOutWall();
    front->autoHoleFlag = true;
    front->auxVector = Vector3(-4, 0, 7);
    auto back = laidOutWall();
    back->autoHoleFlag = false;
    back->auxVector = Vector3(3, 0, -1);
    for (auto* wall : {front.get(), back.get()}) {
        const bool f = wall->autoHoleFlag;
        const int face = f ? 1 : 0;
        SingleLineList lines{
            lineOf(wallRect(*wall, 0.6f, 1.0f, 0.1f, 0.05f)),   // 0.2 x 0.1
            lineOf(wallCircle(*wall, 1.4f, 1.5f, 0.05f)),       // diameter 0.1, 24 sides
            lineOf(wallRect(*wall, 2.2f, 0.8f, 0.1004f, 0.0496f)),  // within a millimetre
            lineOf(wallRect(*wall, 2.6f, 1.8f, 0.15f, 0.15f)),  // no such type
        };
        wall->referenceDrawing = drawingWith(2, {entityOf(lines)});
        ::testsupport::RecordingConsole console;
        EXPECT_EQ(wall->importHolesFromReference(), 4u);
        EXPECT_TRUE(console.lines.empty()) << "nothing refused, nothing dropped";
        expectItems(*wall,
                    {{"R 0.1x0.05", 0.6f, 1.0f, face},
                     {"C 0.05", 1.4f, 1.5f, face},
                     {"R 0.1x0.05", 2.2f, 0.8f, face},
                     {"auto_wallHole_1", 2.6f, 1.8f, face}},
                    f ? "front" : "back");
    }
    // The new type has the shape and size it was made for, and the second wall found it.
    const auto made = wallType("auto_wallHole_1");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->type, 3);
    EXPECT_NEAR(made->halfSize_x, 0.15f, 1e-5f);
    EXPECT_NEAR(made->halfSize_y, 0.15f, 1e-5f);
    EXPECT_FALSE(wallType("auto_wallHole_2"));
}

TEST(WallReferenceTest, LinesDrawnInPiecesOrShortOfEachOtherStillCloseAHole)
{
    LibraryTypes types;
    types.add("R 0.2x0.1", 3, 0.2f, 0.1f);
    auto wall = laidOutWall();
    wall->autoHoleFlag = true;
    const Ring r = wallRect(*wall, 1.5f, 1.2f, 0.2f, 0.1f);
    // The bottom in two overlapping collinear pieces, the right side stopping 4 mm short of the
    // top, the top drawn past the left corner by 5 mm, and a stray piece lying on the left side.
    const Vector2 up(0, -1), right(1, 0);
    const Vector2 mid = (r[0] + r[1]) * 0.5f;
    SingleLineList lines{
        lineOf({r[0], mid + right * 0.01f}, false),
        lineOf({mid - right * 0.02f, r[1]}, false),
        lineOf({r[1], r[2] - up * 0.004f}, false),
        lineOf({r[2], r[3] - right * 0.005f}, false),
        lineOf({r[3], r[0]}, false),
        lineOf({r[0] + up * 0.05f, r[0] + up * 0.15f}, false),
    };
    wall->referenceDrawing = drawingWith(3, {entityOf(lines)});
    EXPECT_EQ(wall->importHolesFromReference(), 1u);
    expectItems(*wall, {{"R 0.2x0.1", 1.5f, 1.2f, 1}}, "pieces");
}

TEST(WallReferenceTest, CableBoxesTakeTheTypeTheirEntitiesCarry)
{
    LibraryTypes types;
    const auto box86 = types.cableBox("86H", 86, 86, 50);
    auto wall = laidOutWall();
    wall->autoHoleFlag = true;
    // Two boxes of one cable-box type (two inserts of one block), one box of none.
    auto typed = entityOf({lineOf(wallRect(*wall, 0.8f, 1.2f, 0.043f, 0.043f)),
                           lineOf(wallRect(*wall, 2.0f, 1.2f, 0.043f, 0.043f))},
                          box86);
    auto untyped = entityOf({lineOf(wallRect(*wall, 1.4f, 0.6f, 0.043f, 0.043f))});
    wall->referenceDrawing = drawingWith(5, {typed, untyped});
    ::testsupport::RecordingConsole console;
    EXPECT_EQ(wall->importHolesFromReference(), 2u);
    expectItems(*wall, {{"86H", 0.8f, 1.2f, 1}, {"86H", 2.0f, 1.2f, 1}}, "boxes");
    for (const auto& item : wall->buildIns)
        EXPECT_EQ(item->typeCode, WallBuildIn_CableBox::kTypeCode);
    // The untyped box got a new cable-box type, which no wall built-in type names: it is refused,
    // and said so.
    EXPECT_GE(getPropertyLibrary(kPropertyCableBox).indexOf("XH_1"), 0);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].text.find("1 个孔洞或线盒未能布置"), std::string::npos) << console.lines[0].text;
}

TEST(WallReferenceTest, ARegionTouchingTheWallBoxJoinsItsOutlineAndIsRefused)
{
    LibraryTypes types;
    types.add("R", 3, 0.1f, 0.05f);
    auto wall = laidOutWall();
    wall->autoHoleFlag = true;
    // The margin of the default main settings: 0.01 + 0.27 + 0.02 + 0.005. The second region
    // crosses that box and becomes a notch of the face's outer loop, which then is no rectangle:
    // it is taken as a region of the whole box, which the wall refuses.
    const float d = 0.305f;
    SingleLineList lines{lineOf(wallRect(*wall, 1.5f, 1.0f, 0.1f, 0.05f)),
                                  lineOf({drawingPoint(*wall, -d - 0.05f, 2.0f), drawingPoint(*wall, 0.4f, 2.0f),
                                          drawingPoint(*wall, 0.4f, 2.2f), drawingPoint(*wall, -d - 0.05f, 2.2f)})};
    wall->referenceDrawing = drawingWith(2, {entityOf(lines)});
    ::testsupport::RecordingConsole console;
    EXPECT_EQ(wall->importHolesFromReference(), 1u);
    expectItems(*wall, {{"R", 1.5f, 1.0f, 1}}, "touching");
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].text.find("1 个孔洞或线盒未能布置"), std::string::npos);
}

TEST(WallReferenceTest, NothingWithoutADrawingOrWithEmptySets)
{
    LibraryTypes types;
    auto wall = laidOutWall();
    EXPECT_EQ(wall->importHolesFromReference(), 0u);
    EXPECT_FALSE(wall->buildFromWallDrawing());
    wall->referenceDrawing = std::make_shared<StrReferenceGraph>();
    wall->referenceDrawing->entityCategory(2);
    wall->referenceDrawing->entityCategory(5);
    EXPECT_TRUE(wall->buildFromWallDrawing());
    // One open line: no closed region.
    wall->referenceDrawing->entityCategory(3) = {entityOf({lineOf({{0, -1}, {0.3f, -1}}, false)})};
    EXPECT_EQ(wall->importHolesFromReference(), 0u);
    EXPECT_TRUE(wall->buildIns.empty());
    EXPECT_EQ(getPropertyLibrary(kPropertyWallBuildIn).size(), 0u);
    EXPECT_EQ(getPropertyLibrary(kPropertyCableBox).size(), 0u);
}

// Lines of a drawing read from outside may carry coordinates that are no numbers or lie absurdly
// far away: they are left out with one hint, and the rest of the drawing still gives its holes.
TEST(WallReferenceTest, BrokenCoordinatesAreDroppedWithOneHint)
{
    LibraryTypes types;
    types.add("R", 3, 0.1f, 0.05f);
    auto wall = laidOutWall();
    wall->autoHoleFlag = true;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    SingleLineList lines{lineOf(wallRect(*wall, 1.5f, 1.0f, 0.1f, 0.05f)),
                                  lineOf({{nan, 0}, {1, -1}}, false),
                                  lineOf({{0, -1}, {inf, -1}}, false),
                                  lineOf({{-3e7f, -1}, {3e7f, -1.2f}}, false)};
    wall->referenceDrawing = drawingWith(2, {entityOf(lines)});
    ::testsupport::RecordingConsole console;
    EXPECT_EQ(wall->importHolesFromReference(), 1u);
    expectItems(*wall, {{"R", 1.5f, 1.0f, 1}}, "broken");
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].text.find("3 条线段坐标无效或超出范围"), std::string::npos) << console.lines[0].text;
}

// ---- The region search against Shapely ---------------------------------------------------------

namespace {

double ringArea(const std::vector<Vector2>& ring)
{
    double a = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Vector2& p = ring[i];
        const Vector2& q = ring[(i + 1) % ring.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return std::fabs(a) / 2;
}

Vector2 ringCentroid(const std::vector<Vector2>& ring)
{
    double a = 0, cx = 0, cy = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Vector2& p = ring[i];
        const Vector2& q = ring[(i + 1) % ring.size()];
        const double c = double(p.x) * q.y - double(q.x) * p.y;
        a += c;
        cx += (double(p.x) + q.x) * c;
        cy += (double(p.y) + q.y) * c;
    }
    return {float(cx / (3 * a)), float(cy / (3 * a))};
}

}  // namespace

TEST(WallReferenceTest, RegionsAgreeWithShapelyPolygonize)
{
    auto wall = laidOutWall();
    wall->autoHoleFlag = true;
    const Vector2 up(0, -1), right(1, 0);
    const Ring r = wallRect(*wall, 0.5f, 1.0f, 0.15f, 0.1f);
    const Ring t = wallRect(*wall, 1.2f, 2.0f, 0.2f, 0.2f);
    const Ring g = wallRect(*wall, 2.4f, 0.7f, 0.1f, 0.1f);
    SingleLineList lines{
        // A plain rectangle with a line sticking out of it into the wall.
        lineOf(r), lineOf({r[1], r[1] + right * 0.2f}, false),
        // A square cut in two by a line across, and an L of six corners.
        lineOf(t), lineOf({(t[0] + t[1]) * 0.5f, (t[2] + t[3]) * 0.5f}, false),
        lineOf({drawingPoint(*wall, 1.8f, 0.4f), drawingPoint(*wall, 2.1f, 0.4f), drawingPoint(*wall, 2.1f, 0.6f),
                drawingPoint(*wall, 1.95f, 0.6f), drawingPoint(*wall, 1.95f, 1.0f), drawingPoint(*wall, 1.8f, 1.0f)}),
        // Four sides stopping short of each other by 3 to 8 mm.
        lineOf({g[0], g[1] - right * 0.003f}, false), lineOf({g[1], g[2] - up * 0.008f}, false),
        lineOf({g[2], g[3] + right * 0.005f}, false), lineOf({g[3], g[0] + up * 0.006f}, false),
        // A drawn circle and a polygon of 40 sides.
        lineOf(wallCircle(*wall, 1.0f, 2.4f, 0.06f)), lineOf(wallCircle(*wall, 2.6f, 2.0f, 0.12f, 40)),
    };
    const auto entities = std::vector<std::shared_ptr<BaseObject>>{entityOf(lines)};
    const Vector2 c0 = drawingPoint(*wall, -0.305f, -0.305f), c1 = drawingPoint(*wall, 3.305f, 3.205f);
    const auto segments = referenceSegments(entities, c0, c1);
    const auto regions = referenceRegions(segments, c0, c1);

    ::testsupport::TempDir dir;
    const std::string path = (dir.path() / "segments.txt").string();
    {
        std::ofstream out(path);
        out.precision(9);
        out << c0.x << ' ' << c0.y << ' ' << c1.x << ' ' << c1.y << '\n';
        for (const auto& s : segments)
            out << s.a.x << ' ' << s.a.y << ' ' << s.b.x << ' ' << s.b.y << '\n';
    }
    // The face of the first sample point whose polygon has holes; its holes are the regions.
    const std::string script =
        "import sys\n"
        "from shapely.geometry import LineString, Point, box\n"
        "from shapely.ops import unary_union, polygonize\n"
        "rows = [list(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]\n"
        "x0, y0, x1, y1 = rows[0]\n"
        "lines = [LineString([(r[0], r[1]), (r[2], r[3])]) for r in rows[1:]]\n"
        "lines.append(box(min(x0, x1), min(y0, y1), max(x0, x1), max(y0, y1)).exterior)\n"
        "faces = list(polygonize(unary_union(lines)))\n"
        "for i in range(1, 10):\n"
        "    p = Point(x0 + i * (x1 - x0) / 10, y0 + i * (y1 - y0) / 10)\n"
        "    face = [f for f in faces if f.contains(p)]\n"
        "    if face and face[0].interiors:\n"
        "        for ring in face[0].interiors:\n"
        "            h = LineString(ring.coords)\n"
        "            from shapely.geometry import Polygon\n"
        "            q = Polygon(ring.coords)\n"
        "            print('%.6f %.6f %.6f %.6f %.6f %.6f %.6f' % ((q.area, q.centroid.x, q.centroid.y) + q.bounds))\n"
        "        break\n";
    std::string out;
    ASSERT_EQ(::testsupport::runProgram({::testsupport::debianPython(), "-c", script, path}, &out), 0) << out;
    struct Face {
        double area, cx, cy, minX, minY, maxX, maxY;
    };
    std::vector<Face> want;
    std::istringstream in(out);
    Face f{};
    while (in >> f.area >> f.cx >> f.cy >> f.minX >> f.minY >> f.maxX >> f.maxY)
        want.push_back(f);
    ASSERT_EQ(want.size(), 6u) << out;
    ASSERT_EQ(regions.size(), want.size());
    std::vector<Face> got;
    for (const auto& ring : regions) {
        Face h{ringArea(ring), ringCentroid(ring).x, ringCentroid(ring).y, 1e9, 1e9, -1e9, -1e9};
        for (const Vector2& p : ring) {
            h.minX = std::min(h.minX, double(p.x));
            h.maxX = std::max(h.maxX, double(p.x));
            h.minY = std::min(h.minY, double(p.y));
            h.maxY = std::max(h.maxY, double(p.y));
        }
        got.push_back(h);
    }
    const auto byCentre = [](const Face& a, const Face& b) { return a.cx < b.cx; };
    std::sort(got.begin(), got.end(), byCentre);
    std::sort(want.begin(), want.end(), byCentre);
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].area, want[i].area, 1e-6) << "region " << i;
        EXPECT_NEAR(got[i].cx, want[i].cx, 1e-5) << "region " << i;
        EXPECT_NEAR(got[i].cy, want[i].cy, 1e-5) << "region " << i;
        EXPECT_NEAR(got[i].minX, want[i].minX, 1e-5) << "region " << i;
        EXPECT_NEAR(got[i].maxX, want[i].maxX, 1e-5) << "region " << i;
        EXPECT_NEAR(got[i].minY, want[i].minY, 1e-5) << "region " << i;
        EXPECT_NEAR(got[i].maxY, want[i].maxY, 1e-5) << "region " << i;
    }
    // The drawn circle's region is a clean 24-gon: its sides meet end to end and are not
    // lengthened, so no spikes stick out of it.
    const auto circle = std::find_if(regions.begin(), regions.end(), [](const auto& ring) { return ring.size() == 24; });
    EXPECT_NE(circle, regions.end());
}

// ---- An elevation drawing written by ezdxf ---------------------------------------------------

TEST(WallReferenceTest, ElevationWrittenByEzdxfGivesItsHolesAndBoxesThroughTheDxfImport)
{
    ::testsupport::TempDir dir;
    const std::string path = (dir.path() / "elevation.dxf").string();
    std::string out;
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/wall/reference/wall_elevation.py";
    ASSERT_EQ(::testsupport::runProgram({::testsupport::debianPython(), script, path}, &out), 0) << out;
    std::istringstream in(out);
    std::string word;
    double baseX = 0, baseY = 0, arcX = 0, arcY = 0;
    in >> word >> baseX >> baseY >> word >> arcX >> arcY;
    struct Expected {
        std::string kind;
        double cx, cy, hx, hy;
    };
    std::vector<Expected> expected;
    Expected e;
    while (in >> e.kind >> e.cx >> e.cy >> e.hx >> e.hy)
        expected.push_back(e);
    ASSERT_EQ(expected.size(), 4u) << out;

    LibraryTypes types;
    types.add("R200x100", 3, 0.1f, 0.05f);
    types.add("D100", 2, 0.05f, 0.0f);
    types.cableBox("XH86", 86, 86, 50);
    UndoStack undo;
    auto drawing = std::make_shared<StrReferenceGraph>();
    DXF_IO document;
    ASSERT_TRUE(document.importDrawing(false, *drawing, &path));
    ASSERT_TRUE(drawing->entityLayerMap.count("HOLE") && drawing->entityLayerMap.count("BOX"));
    // A circle or an arc of two vertices is drawn in the floor plane: the arc's points lie on its
    // circle, and its middle where ezdxf has it.
    {
        const auto* arc = dynamic_cast<const Shape3D*>(drawing->entityLayerMap.at("ARC").front().get());
        ASSERT_TRUE(arc && arc->outline && arc->outline->lines.size() == 1);
        SingleLine line = arc->outline->lines[0];
        line.buildArcCaches();
        const auto points = line.getTessellatedPoints(32);
        ASSERT_GT(points.size(), 3u);
        const Vector3 centre(float((2600 - document.pointSum[0]) / 1000), 0, float((document.pointSum[1] - 400) / 1000));
        for (const Vector3& p : points)
            EXPECT_NEAR((p - centre).length(), 0.1f, 1e-4f);
        const Vector3 mid(float((arcX - document.pointSum[0]) / 1000), 0, float((document.pointSum[1] - arcY) / 1000));
        float nearest = 1;
        for (const Vector3& p : points)
            nearest = std::min(nearest, (p - mid).length());
        EXPECT_LT(nearest, 0.006f) << "the arc bulges towards its middle point";
    }
    // The layers sorted as the wall settings dialog does; the cable-box layer takes the library's
    // only cable-box type.
    UndoBase* group = nullptr;
    drawing->assignLayersToCategory(drawing->entityLayerMap["HOLE"], 2, group);
    drawing->assignLayersToCategory(drawing->entityLayerMap["BOX"], 5, group);

    auto wall = laidOutWall(3.0f, 2.9f, 0.2f);
    wall->referenceDrawing = drawing;
    wall->autoHoleFlag = true;
    // Drawing millimetres (x, y) are read as ((x - sx), 0, (sy - y)) / 1000 about the mean point.
    wall->auxVector = Vector3(float((baseX - document.pointSum[0]) / 1000), 0, float((document.pointSum[1] - baseY) / 1000));
    ::testsupport::RecordingConsole console;
    EXPECT_EQ(wall->importHolesFromReference(), 4u);
    EXPECT_TRUE(console.lines.empty());
    std::vector<Placed> want;
    for (const Expected& x : expected)
        want.push_back({x.kind == "rect" ? "R200x100" : x.kind == "circle" ? "D100" : "XH86",
                        float(1.5 + (x.cx - baseX) / 1000), float((x.cy - baseY) / 1000), 1});
    std::sort(want.begin(), want.end(), [](const Placed& a, const Placed& b) { return a.x < b.x; });
    expectItems(*wall, want, "ezdxf elevation");
}
