// Vertex layouts, counts and index data of the renderable builders, buffer reuse and sharing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "render/DynamicRenderable.h"

using namespace zel;
using VORN::Vector3;

namespace {

Vector3Array positionsOf(std::initializer_list<Vector3> list) { return Vector3Array(list.begin(), list.end()); }
IndexArray indicesOf(std::initializer_list<int32_t> list) { return IndexArray(list.begin(), list.end()); }
std::vector<uint32_t> u32(std::initializer_list<uint32_t> list) { return list; }

// The box handed to the setters. The tests below pass points that do not fill it and still read it
// back, so the bounds come from the caller and are not computed from the positions.
const VORN::Aabb kBox = VORN::Aabb::newFromExtents(Vector3(0, 0, 0), Vector3(1, 1, 1));

// Cube corners, with each face's four corners using the face's own normal.
void cube(Vector3Array& p, Vector3Array& n, IndexArray& pi, IndexArray& ni)
{
    // The three bits of i are the corner's x, y and z: corner 5 (binary 101) is (1, 0, 1).
    for (int i = 0; i < 8; ++i)
        p.push_back(Vector3(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)));
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Every face has a normal value of its own, so a corner shared by three faces needs three
    // vertices. Merging equal position and normal pairs leaves 6 × 4 = 24 vertices for the 6 × 6 =
    // 36 indices.
    for (int f = 0; f < 6; ++f) {
        n.push_back(Vector3(float(f), 0, 0));
        for (int c : {0, 1, 2, 0, 2, 3}) {
            pi.push_back(faces[f][c]);
            ni.push_back(f);
        }
    }
}

// Component k of frame i is i + 0.1k, so a value read back from a buffer tells which frame and
// component it came from.
std::vector<BarFrame> frames(size_t n)
{
    std::vector<BarFrame> f(n);
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 9; ++k)
            f[i].v[k] = float(i) + 0.1f * float(k);
    return f;
}

// One row of the table: a write call and the buffer layout it must leave behind. An empty
// firstIndices skips the comparison of index values, and a shorter list checks only the start of
// the index data.
struct BuilderCase {
    const char* name;
    std::function<bool(SubDynamicRenderable&)> build;
    size_t vertexSize, vertexCount, indexCount;
    VORN::OperationType primitive;
    std::vector<uint32_t> firstIndices;  // checked when given
};

}  // namespace

TEST(SubDynamicRenderable, BuildersLayOutVerticesAndIndices)
{
    const Vector3Array two = positionsOf({Vector3(0, 0, 0), Vector3(2, 0, 0)});
    // Split lines add a midpoint after the two ends and draw from it to each of them, hence 3
    // vertices and the indices 2, 0, 2, 1. In the marker rows shape 0 gives 3 vertices and 6
    // indices, shape 6 gives 16 and 32, and shape 7 gives 4 and 4; shape 20 leaves no gap, so the
    // indices of the shape after it still start at 0.
    const std::vector<BuilderCase> cases = {
        {"lines", [&](SubDynamicRenderable& s) { return s.writeLines(two, indicesOf({0, 1}), nullptr); }, 16, 2, 2,
         VORN::OT_LINE_LIST, u32({0, 1})},
        {"split lines", [&](SubDynamicRenderable& s) { return s.writeSplitLines(two, indicesOf({0, 1}), nullptr); },
         24, 3, 4, VORN::OT_LINE_LIST, u32({2, 0, 2, 1})},
        {"cube",
         [](SubDynamicRenderable& s) {
             Vector3Array p, n;
             IndexArray pi, ni;
             cube(p, n, pi, ni);
             return s.writeTriangles(p, n, pi, ni);
         },
         28, 24, 36, VORN::OT_TRIANGLE_LIST, {}},
        {"bar lines with extra pair",
         [](SubDynamicRenderable& s) {
             // The extra pair does not reuse vertices 1 and 3 but gets copies at the end: 5 + 2 =
             // 7 vertices and 6 + 2 = 8 indices, the last two being 5 and 6. The runs of 2 and 3
             // cover the five points.
             const Vector3Array p(5, Vector3(1, 2, 3));
             const IndexArray extra = indicesOf({1, 3});
             return s.writeBarLines(p, frames(5), {{2, 300, 7}, {3, 400, 9}}, indicesOf({0, 1, 2, 3, 3, 4}), &extra);
         },
         56, 7, 8, VORN::OT_LINE_LIST, u32({0, 1, 2, 3, 3, 4, 5, 6})},
        {"bar tubes solid, one bar of two segments",
         [](SubDynamicRenderable& s) {
             // The top byte of the tube word is the number of sides, here 8. Two segments of 4
             // vertices and two end rings of 8 make 24. The indices are 2 × 6 for the segments, 6
             // for the joint that links vertices 1 and 3 to 4 and 6, and 2 × 18 for the ends,
             // since an eight-sided cap takes 6 triangles: 54 in all.
             const Vector3Array p = positionsOf({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)});
             return s.writeBarTubes(p, frames(3), {{3, 256, 0}}, indicesOf({0, 1, 1, 2}), indicesOf({0, 2}), 8u << 24,
                                    true);
         },
         72, 24, 54, VORN::OT_TRIANGLE_LIST, u32({0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 1, 4, 6, 1, 6, 3})},
        {"bar tubes as lines",
         [](SubDynamicRenderable& s) {
             // The same vertices as the solid tube with other indices: two lines per segment (8
             // indices) and eight edges per ring (2 × 16). Each ring starts with its closing edge,
             // 8 to 15. The joint adds no lines.
             const Vector3Array p = positionsOf({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)});
             return s.writeBarTubes(p, frames(3), {{3, 256, 0}}, indicesOf({0, 1, 1, 2}), indicesOf({0, 2}), 8u << 24,
                                    false);
         },
         72, 24, 8 + 32, VORN::OT_LINE_LIST, u32({0, 1, 3, 2, 4, 5, 7, 6, 8, 15, 9, 8})},
        {"points", [&](SubDynamicRenderable& s) { return s.writePoints(two, two, nullptr); }, 28, 2, 2,
         VORN::OT_POINT_LIST, u32({0, 1})},
        {"markers: triangle and circle",
         [&](SubDynamicRenderable& s) { return s.writeMarkers(two, two, indicesOf({0, 6})); }, 28, 3 + 16, 6 + 32,
         VORN::OT_LINE_LIST, u32({0, 2, 1, 0, 2, 1, 3, 18, 4, 3})},
        {"markers: unknown shape adds nothing",
         [&](SubDynamicRenderable& s) { return s.writeMarkers(two, two, indicesOf({20, 7})); }, 28, 4, 4,
         VORN::OT_LINE_LIST, u32({0, 1, 2, 3})},
        {"textured triangles with colours",
         [&](SubDynamicRenderable& s) {
             const Vector3Array p(3, Vector3(0, 0, 0));
             const std::vector<std::array<float, 4>> c(3, {1, 0, 0, 1});
             return s.writeTexturedTriangles(p, &p, &c, indicesOf({0, 1, 2}));
         },
         40, 3, 3, VORN::OT_TRIANGLE_LIST, u32({0, 1, 2})},
    };
    for (const BuilderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new owner per row, so no row can pass on buffers left by the one before. The
        // sub-renderable has to be made before it is fetched.
        DynamicRenderable owner(1, nullptr, nullptr);
        owner.ensureSubRenderable();
        SubDynamicRenderable& s = *owner.subRenderable();
        ASSERT_TRUE(c.build(s));
        const GeometryBuffers& g = *s.buffers();
        EXPECT_EQ(g.vertexSize, c.vertexSize);
        EXPECT_EQ(g.vertexCount, c.vertexCount);
        EXPECT_EQ(g.vertexBytes.size(), c.vertexSize * c.vertexCount);
        EXPECT_EQ(g.indexCount, c.indexCount);
        EXPECT_EQ(g.indices.size(), c.indexCount);
        EXPECT_EQ(g.primitive, c.primitive);
        EXPECT_FALSE(g.index32);
        for (size_t k = 0; k < c.firstIndices.size(); ++k)
            EXPECT_EQ(g.indices[k], c.firstIndices[k]) << k;
        // Checks the indices past firstIndices too, at least for range.
        for (uint32_t i : g.indices)
            EXPECT_LT(i, g.vertexCount);
        // The strict comparison also rules out a semantic that occurs twice.
        for (size_t k = 1; k < g.elements.size(); ++k)
            EXPECT_LT(g.elements[k - 1].mSemantic, g.elements[k].mSemantic);
    }
}

TEST(SubDynamicRenderable, VertexContents)
{
    DynamicRenderable owner(1, nullptr, nullptr);
    owner.ensureSubRenderable();
    SubDynamicRenderable& s = *owner.subRenderable();

    // Without codes every vertex carries 256; the split midpoint has u = 1 and a's code.
    const Vector3Array two = positionsOf({Vector3(0, 0, 0), Vector3(2, 4, 0)});
    const CodeArray codes = indicesOf({300, 301});
    ASSERT_TRUE(s.writeSplitLines(two, indicesOf({0, 1}), &codes));
    const GeometryBuffers* g = s.buffers().get();
    // The midpoint follows the two ends as vertex 2, and halfway from (0, 0, 0) to (2, 4, 0) is
    // (1, 2, 0).
    EXPECT_FLOAT_EQ(g->floatAt(2, 0), 1.0f);
    EXPECT_FLOAT_EQ(g->floatAt(2, 4), 2.0f);
    EXPECT_EQ(g->intAt(2, 12), 300);
    EXPECT_FLOAT_EQ(g->floatAt(2, 16), 1.0f);
    EXPECT_FLOAT_EQ(g->floatAt(0, 16), 0.0f);
    ASSERT_TRUE(s.writeLines(two, indicesOf({0, 1}), nullptr));
    EXPECT_EQ(s.buffers()->intAt(0, 12), 256);
    EXPECT_EQ(s.buffers()->intAt(1, 12), 256);

    // Runs of 2 and 3: the first run's code on vertices 0-1, the second's on 2-4; the extra
    // copy of vertex 3 keeps its low 16 bits and adds 0x10000.
    const Vector3Array five(5, Vector3(1, 2, 3));
    const IndexArray extra = indicesOf({3, 4});
    // A vertex takes 56 bytes here: position at 0, code at 12, nine frame floats from 16 and the
    // run's third value at 52. The code 0x12345 needs more than 16 bits, which shows that the
    // ordinary vertices keep it whole.
    ASSERT_TRUE(s.writeBarLines(five, frames(5), {{2, 0x12345, 7}, {3, 400, 9}}, indicesOf({0, 1}), &extra));
    // Fetched again after the write, because a write with other counts replaces the buffers and
    // the old raw pointer would no longer be valid.
    g = s.buffers().get();
    for (size_t v : {0u, 1u})
        EXPECT_EQ(g->intAt(v, 12), 0x12345);
    for (size_t v : {2u, 3u, 4u}) {
        EXPECT_EQ(g->intAt(v, 12), 400);
        EXPECT_EQ(g->intAt(v, 52), 9);
    }
    // Vertex 5 is the first extra copy, behind the five originals.
    EXPECT_EQ(g->intAt(5, 12), 400 + 0x10000);
    EXPECT_FLOAT_EQ(g->floatAt(5, 16), 3.0f);  // frame of vertex 3
    // Component 8 of frame 1, which is 1 + 0.8.
    EXPECT_FLOAT_EQ(g->floatAt(1, 16 + 8 * 4), 1.8f);

    // Marker corners differ only in bits 16 and up.
    ASSERT_TRUE(s.writeMarkers(positionsOf({Vector3(0, 0, 0)}), positionsOf({Vector3(1, 0, 0)}), indicesOf({0x86})));
    g = s.buffers().get();
    ASSERT_EQ(g->vertexCount, 16u);
    for (size_t k = 0; k < 16; ++k)
        EXPECT_EQ(g->intAt(k, 12), int32_t(0x86 + (k << 16)));

    // Tubes: segment vertex roles 0-3 and ring vertices from role 4, all with the tube word.
    const Vector3Array bar = positionsOf({Vector3(0, 0, 0), Vector3(0, 0, 5)});
    // Six sides this time: one segment of 4 vertices and two rings of 6. Each cap is 4 triangles,
    // so 6 + 24 = 30 indices. The direction lies at byte 56 and the tube word at 68. An empty run
    // list is accepted.
    ASSERT_TRUE(s.writeBarTubes(bar, frames(2), {}, indicesOf({0, 1}), indicesOf({0, 1}), (6u << 24) | 0x100, true));
    g = s.buffers().get();
    EXPECT_EQ(g->vertexCount, 4u + 12u);
    EXPECT_EQ(g->indexCount, 6u + 2u * 3u * 4u);
    EXPECT_FLOAT_EQ(g->floatAt(0, 56), 0.0f);
    EXPECT_FLOAT_EQ(g->floatAt(0, 64), 1.0f);  // direction z
    EXPECT_EQ(g->intAt(3, 68), int32_t((6u << 24) | 0x100) + 3);
    EXPECT_EQ(g->intAt(4, 68), int32_t((6u << 24) | 0x100) + 4);
    // The first ring takes vertices 4 to 9 and the second starts at 10.
    EXPECT_FLOAT_EQ(g->floatAt(10, 64), -1.0f);  // ring at the far end points back
}

TEST(SubDynamicRenderable, IndexWidthFollowsCountsAndNeverTruncates)
{
    // The arguments are the vertex count and then the index count. The switch by index count lies
    // between 65534 and 65535.
    EXPECT_FALSE(needs32BitIndices(100, 65534));
    EXPECT_TRUE(needs32BitIndices(100, 65535));
    // Few indices but more vertices than 16 bits address: 32-bit, so no index is cut.
    EXPECT_TRUE(needs32BitIndices(70000, 2));
    // With 65535 vertices the highest index is 65534, which 16 bits still hold.
    EXPECT_FALSE(needs32BitIndices(65535, 2));

    DynamicRenderable r(1, nullptr, nullptr);
    auto p = std::make_shared<Vector3Array>(70000, Vector3(0, 0, 0));
    // Cut to 16 bits, 69999 would become 4463, still a valid vertex, so the range check alone
    // would not notice.
    auto i = std::make_shared<IndexArray>(indicesOf({0, 69999}));
    ASSERT_TRUE(r.setLines(p, i, kBox));
    EXPECT_TRUE(r.buffers()->index32);
    EXPECT_EQ(r.buffers()->indices[1], 69999u);

    auto many = std::make_shared<IndexArray>(65534, 0);
    // The points shrink to two, so from here on only the index count can decide the width.
    ASSERT_TRUE(r.setLines(p = std::make_shared<Vector3Array>(2, Vector3(0, 0, 0)), many, kBox));
    EXPECT_FALSE(r.buffers()->index32);
    many = std::make_shared<IndexArray>(65535, 1);
    ASSERT_TRUE(r.setLines(p, many, kBox));
    EXPECT_TRUE(r.buffers()->index32);
}

TEST(SubDynamicRenderable, IndicesOutsideTheVerticesAreRefused)
{
    DynamicRenderable r(1, nullptr, nullptr);
    auto p = std::make_shared<Vector3Array>(3, Vector3(0, 0, 0));
    // Three points allow the indices 0 to 2, so 3 is the first one refused.
    EXPECT_FALSE(r.setLines(p, std::make_shared<IndexArray>(indicesOf({0, 3})), kBox));
    EXPECT_FALSE(r.hasGeometry());
    EXPECT_FALSE(r.setLines(p, std::make_shared<IndexArray>(indicesOf({-1, 0})), kBox));
    EXPECT_FALSE(r.setLinesLowShader(p, std::make_shared<IndexArray>(indicesOf({0, 1, 2})), kBox));  // odd count
    auto n = std::make_shared<Vector3Array>(1, Vector3(0, 1, 0));
    // The position indices are fine here, but the normal index 1 points past the single normal.
    // Both lists are checked, each against its own array.
    EXPECT_FALSE(r.setTriangles(p, n, std::make_shared<IndexArray>(indicesOf({0, 1, 2})),
                                std::make_shared<IndexArray>(indicesOf({0, 0, 1})), kBox));
    // The segment indices are valid; the refusal comes from the bar end index 5, with only three
    // points.
    EXPECT_FALSE(r.setBarTubes(*p, frames(3), {}, indicesOf({0, 1}), indicesOf({5}), 8u << 24, kBox, 1));
    EXPECT_FALSE(r.setBarLines(*p, frames(2), {}, indicesOf({0, 1}), nullptr, kBox));  // frames short
    // Each refused call was given kBox, yet the bounds are still null: a box is taken over only
    // along with accepted geometry.
    EXPECT_TRUE(r.getLocalAabb().isNull());
    EXPECT_EQ(r.getLocalRadius(), 0.0f);
}

TEST(DynamicRenderable, BuffersReusedForSameCountsAndRemadeOtherwise)
{
    DynamicRenderable r(1, nullptr, nullptr);
    auto p = std::make_shared<Vector3Array>(positionsOf({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)}));
    ASSERT_TRUE(r.setLines(p, std::make_shared<IndexArray>(indicesOf({0, 1})), kBox));
    const GeometryBuffers* first = r.buffers().get();
    // Again 3 vertices and 2 indices, so the new indices are written into the existing buffers and
    // the address stays the same.
    ASSERT_TRUE(r.setLines(p, std::make_shared<IndexArray>(indicesOf({1, 2})), kBox));
    EXPECT_EQ(r.buffers().get(), first);
    EXPECT_EQ(r.buffers()->indices[0], 1u);
    ASSERT_TRUE(r.setLines(p, std::make_shared<IndexArray>(indicesOf({0, 1, 1, 2})), kBox));
    // Four indices no longer fit the old counts. The creation number is compared instead of the
    // address, because a new allocation could land where the old one was.
    EXPECT_EQ(r.buffers()->creation, 2u);
}

TEST(DynamicRenderable, EmptyInputClearsAndNewGeometryRebindsValues)
{
    DynamicRenderable r(1, nullptr, nullptr);
    auto p = std::make_shared<Vector3Array>(2, Vector3(0, 0, 0));
    ASSERT_TRUE(r.setLines(p, std::make_shared<IndexArray>(indicesOf({0, 1})), kBox));
    ASSERT_EQ(r.getRenderables().size(), 1u);
    EXPECT_EQ(r.getLocalAabb(), kBox);
    // An empty index list returns false like a refusal, but it also removes the geometry and
    // bounds that were there.
    EXPECT_FALSE(r.setLines(p, std::make_shared<IndexArray>(), kBox));
    EXPECT_FALSE(r.hasSubRenderable());
    EXPECT_TRUE(r.getRenderables().empty());
    EXPECT_TRUE(r.getLocalAabb().isNull());
    // Set while no sub-renderable exists, so the value can reach the shader bindings only if the
    // next setLines binds it to the new one.
    r.scValue = {0.5f, 0.25f, 0, 1};
    ASSERT_TRUE(r.setLines(p, std::make_shared<IndexArray>(indicesOf({0, 1})), kBox));
    VORN::UserObjectBindings& b = r.subRenderable()->getUserObjectBindings();
    // The binding stores a pointer to the array, and get returns a pointer to that stored pointer:
    // the first star reaches the binding, the second the array. The type asked for must match the
    // stored one exactly, or get yields null.
    auto* sc = b.getUserAny("SC").get<std::array<float, 4>*>();
    ASSERT_TRUE(sc);
    EXPECT_EQ((**sc)[1], 0.25f);
    ASSERT_TRUE(b.getUserAny("EC").get<bool*>());
    ASSERT_TRUE(b.getUserAny("LS").get<float*>());
    EXPECT_EQ(**b.getUserAny("LS").get<float*>(), 1.0f);
}

TEST(DynamicRenderable, CopiedGeometryIsSharedAndOutlivesTheSource)
{
    DynamicRenderable empty(1, nullptr, nullptr);
    // Held by a unique_ptr so that it can be destroyed in the middle of the test.
    auto source = std::make_unique<DynamicRenderable>(2, nullptr, nullptr);
    DynamicRenderable copy(3, nullptr, nullptr);
    auto p = std::make_shared<Vector3Array>(2, Vector3(0, 0, 0));
    ASSERT_TRUE(source->setLines(p, std::make_shared<IndexArray>(indicesOf({0, 1})), kBox));
    copy.copyGeometryFrom(*source);
    // Equal shared pointers mean one set of buffers with two holders, not two sets with the same
    // content.
    EXPECT_EQ(copy.buffers(), source->buffers());
    EXPECT_FALSE(copy.subRenderable()->ownsBuffers());
    EXPECT_EQ(copy.getLocalAabb(), kBox);

    // Clearing the copy leaves the source intact.
    copy.clearGeometry();
    ASSERT_TRUE(source->buffers());
    EXPECT_EQ(source->buffers()->vertexCount, 2u);

    // The source going away leaves the copy's geometry alive.
    copy.copyGeometryFrom(*source);
    // A weak pointer watches the buffers without keeping them alive. After the source is gone the
    // copy is the last owner, so clearing the copy must free them.
    std::weak_ptr<GeometryBuffers> shared = copy.buffers();
    source.reset();
    ASSERT_FALSE(shared.expired());
    EXPECT_EQ(copy.buffers()->indices[1], 1u);
    copy.clearGeometry();
    EXPECT_TRUE(shared.expired());

    // A source without geometry is accepted and leaves the target without any.
    copy.copyGeometryFrom(empty);
    EXPECT_FALSE(copy.hasGeometry());
}
