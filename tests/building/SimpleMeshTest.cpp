// Shape3D and SimpleMesh: volumes of extrusions and sweeps, weights, records at the versions
// that changed them, shared outlines through save, load and copy, and the line display codes.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactory.h"
#include "model/Shape3D.h"

using namespace zel;
using VORN::Vector3;

namespace {

// The corners run in order round the rectangle at y = 0 and the first is not repeated; the closed
// flag stands for the last side.
SingleLine closedRect(float x0, float z0, float x1, float z1)
{
    SingleLine line;
    line.addPoint({x0, 0, z0});
    line.addPoint({x1, 0, z0});
    line.addPoint({x1, 0, z1});
    line.addPoint({x0, 0, z1});
    line.closed = true;
    return line;
}

std::shared_ptr<MultiLine> shape(std::initializer_list<SingleLine> lines)
{
    auto m = std::make_shared<MultiLine>();
    for (const SingleLine& l : lines) m->addLine(l);
    return m;
}

std::shared_ptr<MultiLine> openPath(std::initializer_list<Vector3> points)
{
    SingleLine line;
    for (const Vector3& p : points) line.addPoint(p);
    auto m = std::make_shared<MultiLine>();
    m->addLine(line);
    return m;
}

// SimpleMesh leaves its type flag to member classes; tests use a plain one.
class TestMesh : public SimpleMesh {
public:
    // The result is a reference, so the value needs static storage; a plain local would be gone
    // when the caller reads it.
    const uint32_t& getTypeFlag() const override
    {
        static const uint32_t f = 0x40;
        return f;
    }
};

std::string saved(const BaseObject& o)
{
    ArchiveWriter w;
    o.save(w);
    return w.bytes();
}

}  // namespace

TEST(SimpleMesh, VolumesOfExtrusionsAndSweeps)
{
    // Each setUp fills a fresh mesh. The unit square gives 1 * 1 * 0.06 from the default
    // thickness, and the 0.5 by 0.5 hole is not subtracted; doing so would give 0.045.
    struct Case {
        const char* name;
        std::function<void(SimpleMesh&)> setUp;
        float volume;
    } cases[] = {
        {"unit square 0.06 thick", [](SimpleMesh& m) { m.setOutline(*shape({closedRect(0, 0, 1, 1)})); }, 0.06f},
        {"hole does not count",
         [](SimpleMesh& m) { m.setOutline(*shape({closedRect(0, 0, 1, 1), closedRect(0.25f, 0.25f, 0.75f, 0.75f)})); },
         0.06f},
        {"one profile along 3.0",
         [](SimpleMesh& m) {
             // The area 0.2 * 0.2 = 0.04 times the path length 3 gives 0.12. Key 0 is the path
             // vertex from which the profile applies.
             m.profiles[0] = shape({closedRect(0, 0, 0.2f, 0.2f)});
             m.sweepPath = openPath({{0, 0, 0}, {0, 0, 3}});
         },
         0.12f},
        {"profile changes at vertex 1",
         [](SimpleMesh& m) {
             // The profiles at path vertices 0 and 1 have areas 0.04 and 0.08; the segment between
             // them counts with their mean, 0.06 * 3 = 0.18.
             m.profiles[0] = shape({closedRect(0, 0, 0.2f, 0.2f)});
             m.profiles[1] = shape({closedRect(0, 0, 0.2f, 0.4f)});
             m.sweepPath = openPath({{0, 0, 0}, {0, 0, 3}});
         },
         0.18f},
        {"path turning back",
         [](SimpleMesh& m) {
             // The path goes out 2 and back 1. The expected 0.04 is the area 0.04 times the net
             // distance 1, not the travelled length 3, which would give 0.12.
             m.profiles[0] = shape({closedRect(0, 0, 0.2f, 0.2f)});
             m.sweepPath = openPath({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}});
         },
         0.04f},
    };
    for (const Case& c : cases) {
        TestMesh m;
        c.setUp(m);
        // Some cases write profiles and sweepPath directly as fields, which reports no change, so
        // the mesh is marked by hand before the rebuild.
        m.markRenderDataDirty();
        ASSERT_TRUE(m.rebuildMeshFromOutlines()) << c.name;
        EXPECT_NEAR(m.volume, c.volume, 1e-5) << c.name;
        EXPECT_NEAR(m.getVolume(), c.volume, 1e-5) << c.name;
        ASSERT_TRUE(m.mesh) << c.name;
    }
}

TEST(SimpleMesh, BoxMeshWeightAndKeptMeshWithoutOutline)
{
    TestMesh m;
    m.setOutline(*shape({closedRect(0, 0, 1, 1)}));
    m.updateRenderData();
    ASSERT_TRUE(m.mesh);
    m.mesh->computeBounds();
    EXPECT_NEAR(m.mesh->bounds.getMaximum().y - m.mesh->bounds.getMinimum().y, 0.06f, 1e-6);
    // 150 for a volume of 0.06 means 2500 per unit of volume.
    EXPECT_NEAR(m.getWeight(), 150.0f, 1e-3);

    // An empty outline builds nothing; the old mesh and volume stay.
    auto kept = m.mesh;
    m.setOutline(MultiLine{});
    EXPECT_FALSE(m.rebuildMeshFromOutlines());
    EXPECT_EQ(m.mesh, kept);
    EXPECT_NEAR(m.volume, 0.06f, 1e-6);
    // The flag reads 0 although the rebuild returned false, so a refused rebuild does not leave
    // the mesh marked as pending.
    EXPECT_EQ(m.dirtyFlags[2], 0);
}

TEST(SimpleMesh, SharedOutlineSurvivesSaveLoadAndCopyMakesItIndependent)
{
    TestMesh m;
    m.setOutline(*shape({closedRect(0, 0, 0.2f, 0.2f)}));
    // Outline, profile 0 and sweep path are now one object held three times, while profile 4 is an
    // object of its own.
    m.profiles[0] = m.outline;
    m.profiles[4] = shape({closedRect(0, 0, 0.3f, 0.3f)});
    m.sweepPath = m.outline;
    m.thickness = 0.25f;
    const std::string bytes = saved(m);

    TestMesh back;
    Loader l(bytes);
    ASSERT_TRUE(back.load(l, 516));
    EXPECT_TRUE(l.atEnd());
    // Pointers are compared here, not contents: loading has to restore the sharing, or a later
    // edit of the outline would no longer reach the profile and the path.
    EXPECT_EQ(back.profiles.at(0), back.outline);
    EXPECT_NE(back.profiles.at(4), back.outline);
    EXPECT_EQ(back.sweepPath, back.outline);
    EXPECT_EQ(back.thickness, 0.25f);

    TestMesh copy;
    // Unlike save and load, copyFrom gives the profile and the path objects of their own, so
    // editing the copy's outline leaves them as they are.
    copy.copyFrom(m);
    EXPECT_NE(copy.profiles.at(0), copy.outline);
    EXPECT_EQ(copy.profiles.at(0)->lines.size(), 1u);
    EXPECT_NE(copy.sweepPath, copy.outline);
}

TEST(SimpleMesh, DamagedProfilesRaise)
{
    TestMesh m;
    m.setOutline(*shape({closedRect(0, 0, 1, 1)}));
    m.profiles[0] = shape({closedRect(0, 0, 0.2f, 0.2f)});
    m.sweepPath = openPath({{0, 0, 0}, {0, 0, 1}});
    const std::string bytes = saved(m);

    // Cut inside the profile list: "Loader error".
    for (size_t cut : {bytes.size() - 1, bytes.size() - 3}) {
        TestMesh t;
        Loader lc(bytes.substr(0, cut));
        EXPECT_THROW(t.load(lc, 516), LoaderError) << cut;
    }
}

TEST(SimpleMesh, MirrorReversesLinesAndMarksDirty)
{
    TestMesh m;
    // z runs from 0 to 2 before mirroring and from -2 to 0 after it; corners at z = 0 stay there,
    // hence the check with <=.
    m.setOutline(*shape({closedRect(0, 0, 1, 2)}));
    m.updateRenderData();
    EXPECT_TRUE(m.mirrorGeometry());
    EXPECT_EQ(m.dirtyFlags[2], 1);
    for (const auto& v : m.outline->lines[0].vertices) EXPECT_LE(v.position().z, 0.0f);
}

TEST(Shape3D, RecordBeforeAndFrom185)
{
    auto s = std::dynamic_pointer_cast<Shape3D>(makeObjectByType(0x1));
    ASSERT_TRUE(s);
    s->outline->addLine(closedRect(0, 0, 1, 1));
    const std::string bytes = saved(*s);

    // Version 185 and later: hasOutline right after the common record.
    auto back = std::make_shared<Shape3D>();
    Loader l(bytes);
    ASSERT_TRUE(back->load(l, 516));
    EXPECT_TRUE(l.atEnd());
    EXPECT_EQ(back->outline->lines.size(), 1u);
    // The new outline reports changes to the shape.
    back->dirtyFlags = {0, 0, 0, 0};
    // The flags were zeroed just above, so the 1 has to come from the outline reporting this added
    // line.
    back->outline->addLine(closedRect(0, 0, 2, 2));
    EXPECT_EQ(back->dirtyFlags[2], 1);

    // Without an outline: varint 0 and nothing else.
    auto empty = std::make_shared<Shape3D>();
    empty->outline.reset();
    const std::string e = saved(*empty);
    EXPECT_EQ(e.back(), '\0');
    // Dropping the last byte removes the zero itself, so load runs out of data at the outline
    // marker and has to raise.
    Loader le(e.substr(0, e.size() - 1));
    auto t = std::make_shared<Shape3D>();
    EXPECT_THROW(t->load(le, 516), LoaderError);
}

TEST(Shape3D, LineDisplayCodesPerBufferPoint)
{
    MultiLine m;
    m.editBuffers().linePoints = std::make_shared<VORN::FastArray<Vector3>>();
    for (int i = 0; i < 8; ++i) m.editBuffers().linePoints->push_back(Vector3(float(i), 0, 0));
    // Each entry holds a first point index and a code that applies until the next entry: points 0
    // to 4 get 256, points 5 to 7 get 259.
    m.editBuffers().lineStarts.push_back({0, 256});
    m.editBuffers().lineStarts.push_back({5, 259});
    const std::vector<int32_t> expected{256, 256, 256, 256, 256, 259, 259, 259};
    EXPECT_EQ(Shape3D::lineDisplayCodes(m), expected);
}

TEST(Shape3D, NoFaceMeshUnlessFilled)
{
    auto s = std::make_shared<Shape3D>();
    s->outline->addLine(closedRect(0, 0, 1, 1));
    // The flag is cleared although no collision mesh is made, so an unfilled shape counts as done;
    // filling it sets the flag again.
    s->dirtyFlags[1] = 1;
    s->updateCollisionDataEx();
    EXPECT_EQ(s->dirtyFlags[1], 0);
    EXPECT_FALSE(s->collisionMesh);
    s->setOutlineFilled(true);
    EXPECT_EQ(s->dirtyFlags[1], 1);
}
