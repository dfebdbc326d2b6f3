// Vertex and index images of the renderable builders, compared as digests. The digests were
// taken from the builders before they were rewritten for speed: the GPU reads these bytes as
// they are, so any change of layout or value (not only a wrong count) must show up here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GeometryDigest.h"
#include "render/DynamicRenderable.h"

using namespace zel;
using VORN::Vector3;

namespace {

using testsupport::Digest;

std::string digestOf(const GeometryBuffers& g)
{
    return testsupport::geometryDigest(g);
}

// Reproducible coordinates with fractions, signs and magnitudes that differ per vertex.
float wobble(uint32_t i, uint32_t salt)
{
    // Unsigned products wrap modulo 2^32 by definition, so the values repeat from run to run;
    // overflow in a signed product would be undefined.
    const uint32_t x = (i * 2654435761u) ^ (salt * 40503u);
    // The remainder is made signed before 10005 is taken away, otherwise small ones would wrap to
    // huge values. Results lie between about -270.4 and 270.4. Index 0 with salt 1 gives 40503 %
    // 20011 = 481, then -9524 / 37, about -257.4.
    return static_cast<float>(static_cast<int32_t>(x % 20011u) - 10005) / 37.0f;
}

// The components take salt, salt + 1 and salt + 2, so lists with neighbouring salts overlap: y
// under salt 20 equals x under salt 21. A change to the salts or to wobble changes the inputs and
// with them the stored digests.
Vector3Array positions(size_t n, uint32_t salt = 1)
{
    Vector3Array p;
    for (size_t i = 0; i < n; ++i) {
        const auto k = static_cast<uint32_t>(i);
        p.push_back(Vector3(wobble(k, salt), wobble(k, salt + 1), wobble(k, salt + 2)));
    }
    return p;
}

IndexArray indices(std::initializer_list<int32_t> list) { return IndexArray(list.begin(), list.end()); }

// A chain 0-1, 1-2, ... over n positions.
IndexArray chain(size_t n)
{
    IndexArray out;
    // Testing i + 1 < n instead of i < n - 1 keeps n = 0 from wrapping round; zero or one position
    // gives an empty chain, four give 0 1 1 2 2 3.
    for (size_t i = 0; i + 1 < n; ++i) {
        out.push_back(static_cast<int32_t>(i));
        out.push_back(static_cast<int32_t>(i + 1));
    }
    return out;
}

std::vector<BarFrame> digestFrames(size_t n)
{
    // Nine values per frame from salts 50 to 58, clear of those used for positions and colours.
    // They are not unit axes, which is enough here: the digest pins the arithmetic, not a
    // plausible bar.
    std::vector<BarFrame> f(n);
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 9; ++k)
            f[i].v[k] = wobble(static_cast<uint32_t>(i), 50u + static_cast<uint32_t>(k));
    return f;
}

// Bits 0, 1 and 2 of a corner number are its x, y and z, so corner 5 is (1, 0, 1). Each face loop
// is split into its corners 0 1 2 and 0 2 3; the first face, 0 2 3 1, becomes 0 2 3 and 0 3 1.
// That makes 36 corners over 8 positions and 6 normals, with 24 distinct pairs.
void digestCube(Vector3Array& p, Vector3Array& n, IndexArray& pi, IndexArray& ni)
{
    for (int i = 0; i < 8; ++i)
        p.push_back(Vector3(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)));
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; ++f) {
        // Not a true face normal: a different x per face keeps the pairs of adjoining faces apart.
        n.push_back(Vector3(float(f) * 0.25f, -1.5f, 0.125f));
        for (int c : {0, 1, 2, 0, 2, 3}) {
            pi.push_back(faces[f][c]);
            ni.push_back(f);
        }
    }
}

struct DigestCase {
    const char* name;
    // Runs twice on the same renderable, so it makes its inputs afresh and must not depend on
    // being the first call.
    std::function<bool(DynamicRenderable&)> build;
    const char* digest;
};

// The wobble coordinates stay below 271 in size and so fit well inside.
const VORN::Aabb kDigestBox = VORN::Aabb::newFromExtents(Vector3(-1000, -1000, -1000), Vector3(1000, 1000, 1000));

}  // namespace

TEST(VertexImage, BuildersKeepTheirBytes)
{
    const std::vector<DigestCase> cases = {
        {"lines with codes",
         [](DynamicRenderable& r) {
             auto p = std::make_shared<Vector3Array>(positions(7));
             // The values include a negative one, the largest int32 and 256, the first that needs
             // more than eight bits, so storing them in a narrower field would change the digest.
             const CodeArray codes = indices({300, -5, 0x7FFFFFFF, 256, 1, 2});  // one short
             return r.setLines(p, std::make_shared<IndexArray>(chain(7)), kDigestBox, nullptr, &codes);
         },
         "d7cb273c127ea181"},
        {"lines without codes",
         [](DynamicRenderable& r) {
             return r.setLines(std::make_shared<Vector3Array>(positions(4, 9)),
                               std::make_shared<IndexArray>(indices({3, 0, 1, 2, 2, 3})), kDigestBox);
         },
         "c21294960a8b3880"},
        {"split lines",
         [](DynamicRenderable& r) {
             const CodeArray codes = indices({11, 12, 13, 14, 15});
             // Position 4 is shared by two segments and the last segment runs from 3 to 3, so a
             // shared end and a zero length are both part of the fixed image.
             return r.setLinesLowShader(std::make_shared<Vector3Array>(positions(5, 3)),
                                        std::make_shared<IndexArray>(indices({0, 4, 4, 2, 1, 3, 3, 3})), kDigestBox,
                                        nullptr, &codes);
         },
         "1e4194e6b8d428eb"},
        {"triangles, cube with face normals",
         [](DynamicRenderable& r) {
             auto p = std::make_shared<Vector3Array>();
             auto n = std::make_shared<Vector3Array>();
             auto pi = std::make_shared<IndexArray>();
             auto ni = std::make_shared<IndexArray>();
             digestCube(*p, *n, *pi, *ni);
             return r.setTriangles(p, n, pi, ni, kDigestBox);
         },
         "c327adb16b8e744f"},
        {"bar lines with runs and extra vertices",
         [](DynamicRenderable& r) {
             const IndexArray extra = indices({1, 3, 5});
             return r.setBarLines(positions(6, 4), digestFrames(6), {{2, 0x12345, 7}, {1, 400, -9}, {2, 0x1FFFF, 3}},
                                  chain(6), &extra, kDigestBox);
         },
         "e64c947ef13f64e1"},
        {"bar lines, runs shorter than the positions",
         [](DynamicRenderable& r) {
             // Five frames meet four positions here and no extra list is passed, so lists of
             // unequal length are part of the fixed result.
             return r.setBarLines(positions(4, 5), digestFrames(5), {{1, 77, 1}}, chain(4), nullptr, kDigestBox);
         },
         "b8edea31c0a2e1c9"},
        {"bar tubes solid, even ring",
         [](DynamicRenderable& r) {
             // The packed argument carries 8 in its top byte here, 5 in the odd-ring case, 6 for
             // the lines and 2 for the case without rings.
             return r.setBarTubes(positions(4, 6), digestFrames(4), {{2, 256, 1}, {2, 513, 2}}, indices({0, 1, 1, 2, 2, 3}),
                                  indices({0, 1, 3}), (8u << 24) | 0x100, kDigestBox, 1);
         },
         "a3818d176c3c9be5"},
        {"bar tubes solid, odd ring, two bars",
         [](DynamicRenderable& r) {
             // Segment 2-3 is left out, so 0-1-2 and 3-4 are two separate bars, and the second
             // list names their four ends.
             return r.setBarTubes(positions(5, 7), digestFrames(5), {{5, 1000, 4}}, indices({0, 1, 1, 2, 3, 4}),
                                  indices({0, 2, 3, 4}), (5u << 24) | 0x20, kDigestBox, 1);
         },
         "a6386cc4e68ee7f0"},
        {"bar tubes as lines",
         [](DynamicRenderable& r) {
             // The final argument is 0 here and 1 in the other tube cases.
             return r.setBarTubes(positions(3, 8), digestFrames(3), {{3, 256, 0}}, indices({0, 1, 1, 2}), indices({0, 2}),
                                  6u << 24, kDigestBox, 0);
         },
         "a1dce4901e67d060"},
        {"bar tubes without rings",
         [](DynamicRenderable& r) {
             // No runs at all, and a single entry in the second list: the sparse input must be
             // accepted and give a fixed image too.
             return r.setBarTubes(positions(3, 10), digestFrames(3), {}, indices({0, 1, 1, 2}), indices({1}), 2u << 24, kDigestBox,
                                  1);
         },
         "3da91905f7691a4f"},
        {"points with partial colours and codes",
         [](DynamicRenderable& r) {
             // Two colours and three codes for four points: what the points past the end of either
             // list receive is pinned by the digest. The code 0x80000001 uses the top bit, so all
             // 32 bits have to be carried.
             auto colours = std::make_shared<Vector3Array>(positions(2, 11));
             auto codes = std::make_shared<VORN::FastArray<uint32_t>>();
             codes->push_back(5);
             codes->push_back(0x80000001u);
             codes->push_back(9);
             return r.setPoints(std::make_shared<Vector3Array>(positions(4, 12)), colours, codes, kDigestBox, false);
         },
         "3b31ff7780d50c15"},
        {"markers of every shape",
         [](DynamicRenderable& r) {
             auto codes = std::make_shared<VORN::FastArray<uint32_t>>();
             // The low bits hold the shape, bit 7 is set for multiples of three, and the shape is
             // repeated from bit 8 up. Shapes end at 19, below 0x80, so the fields do not overlap:
             // 3 gives 0x383 and 19 gives 0x1313.
             for (uint32_t shape = 0; shape <= 19; ++shape)
                 codes->push_back(shape | (shape % 3 == 0 ? 0x80u : 0u) | (shape << 8));
             return r.setPoints(std::make_shared<Vector3Array>(positions(20, 13)),
                                std::make_shared<Vector3Array>(positions(20, 14)), codes, kDigestBox, true);
         },
         "cc694ee9ea6527ef"},
        {"markers without colours or codes",
         [](DynamicRenderable& r) {
             return r.setPoints(std::make_shared<Vector3Array>(positions(3, 15)), nullptr, nullptr, kDigestBox, true);
         },
         "b5b36adc938645cc"},
        {"many markers, 32-bit indices",
         [](DynamicRenderable& r) {
             auto codes = std::make_shared<VORN::FastArray<uint32_t>>(3000, 12u);
             return r.setPoints(std::make_shared<Vector3Array>(positions(3000, 16)), nullptr, codes, kDigestBox, true);
         },
         "23918e170fd9a016"},
    };
    for (const DigestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new renderable per case, so no buffers carry over from one case to the next; the two
        // null arguments mean that the builders run without a scene.
        DynamicRenderable r(1, nullptr, nullptr);
        // A refused build ends the test, but a wrong digest does not, so one run can list several
        // changed images.
        ASSERT_TRUE(c.build(r));
        ASSERT_TRUE(r.buffers());
        EXPECT_EQ(digestOf(*r.buffers()), c.digest);
        // Rebuilding into the same buffers gives the same image.
        ASSERT_TRUE(c.build(r));
        // Catches state kept from the first build, such as data appended instead of replaced.
        EXPECT_EQ(digestOf(*r.buffers()), c.digest);
    }
}

TEST(VertexImage, TexturedTrianglesKeepTheirBytes)
{
    const Vector3Array p = positions(8, 20);
    const Vector3Array uv = positions(8, 21);
    std::vector<std::array<float, 4>> colours;
    for (uint32_t i = 0; i < 8; ++i)
        colours.push_back({wobble(i, 22), wobble(i, 23), wobble(i, 24), wobble(i, 25)});
    const IndexArray quads = indices({0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
    // Three colours for eight positions. The case using this list expects the write to be
    // accepted, not refused.
    const std::vector<std::array<float, 4>> shortColours(3);
    // A null pointer leaves that list out; the others point at the locals above.
    struct Case {
        const char* name;
        const Vector3Array* uv;
        const std::vector<std::array<float, 4>>* colours;
        const char* digest;
    };
    const Case cases[] = {
        {"uv and colour", &uv, &colours, "a62d979cb2ce1e22"},
        {"colour only", nullptr, &colours, "1b59a3fd1ddfd47d"},
        {"uv only, colours too short", &uv, &shortColours, "643d3a90985f7150"},
        {"positions only", nullptr, nullptr, "d750f0672d7a289c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynamicRenderable r(1, nullptr, nullptr);
        // The writer sits on the sub-renderable, which has to exist before subRenderable() is
        // dereferenced.
        r.ensureSubRenderable();
        ASSERT_TRUE(r.subRenderable()->writeTexturedTriangles(p, c.uv, c.colours, quads));
        EXPECT_EQ(digestOf(*r.buffers()), c.digest);
    }
}

// The quad writer gives the image of the list-based builder, also past the 16-bit index limit,
// and leaves no stale bytes when fewer corners come than announced.
TEST(VertexImage, QuadWriterMatchesTexturedTriangles)
{
    // 11000 quads have 44000 vertices, which 16 bits could still number, but 66000 indices; the
    // test expects 32-bit indices at that size.
    for (size_t quads : {size_t(1), size_t(3), size_t(11000)}) {
        SCOPED_TRACE(quads);
        const Vector3Array p = positions(4 * quads, 30);
        const Vector3Array cells = positions(4 * quads, 31);
        std::vector<std::array<float, 4>> colours;
        IndexArray order;
        // i / 4 is the quad number, so the four corners of a quad share one colour.
        for (uint32_t i = 0; i < 4 * quads; ++i)
            colours.push_back({wobble(i / 4, 32), wobble(i / 4, 33), wobble(i / 4, 34), wobble(i / 4, 35)});
        for (int32_t q = 0; q < static_cast<int32_t>(quads); ++q)
            for (int32_t k : {0, 1, 2, 0, 2, 3})
                order.push_back(4 * q + k);

        DynamicRenderable lists(1, nullptr, nullptr), direct(2, nullptr, nullptr);
        lists.ensureSubRenderable();
        ASSERT_TRUE(lists.subRenderable()->writeTexturedTriangles(p, &cells, &colours, order));
        direct.ensureSubRenderable();
        // The number of quads is announced up front, then the corners come one by one, and
        // finish() closes the image. No index list is handed over: the writer has to produce 0 1 2
        // 0 2 3 per quad by itself to match the lists.
        QuadImageWriter w(*direct.subRenderable(), quads);
        for (size_t v = 0; v < 4 * quads; ++v)
            w.corner(p[v], colours[v].data(), cells[v]);
        w.finish();
        EXPECT_EQ(digestOf(*direct.buffers()), digestOf(*lists.buffers()));
        EXPECT_EQ(direct.buffers()->index32, quads == 11000);
    }

    DynamicRenderable r(1, nullptr, nullptr);
    r.ensureSubRenderable();
    const float colour[4] = {1, 2, 3, 4};
    // The first pass fills both quads and offers a ninth corner; the second announces two quads
    // again over the same sub-renderable but brings four corners, one quad.
    for (int pass = 0; pass < 2; ++pass) {
        QuadImageWriter w(*r.subRenderable(), 2);
        for (int k = 0; k < (pass == 0 ? 9 : 4); ++k)  // one corner too many, then half
            w.corner(Vector3(1, 1, 1), colour, Vector3(5, 5, 5));
        w.finish();
    }
    const GeometryBuffers& g = *r.buffers();
    // The size follows the eight announced vertices, not the number of corners that came in either
    // pass.
    ASSERT_EQ(g.vertexBytes.size(), 8u * QuadImageWriter::kQuadVertexSize);
    EXPECT_FLOAT_EQ(g.floatAt(3, 0), 1.0f);
    // Vertices 4 to 7 were filled in the first pass, so zeros here mean that nothing of it is
    // left. The words are read as integers, which demands zero bits whatever the type of the
    // field.
    for (size_t v = 4; v < 8; ++v)
        for (size_t offset = 0; offset < QuadImageWriter::kQuadVertexSize; offset += 4)
            EXPECT_EQ(g.intAt(v, offset), 0) << v << " " << offset;
}
