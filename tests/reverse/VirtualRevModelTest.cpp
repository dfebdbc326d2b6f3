// The reverse model: its solid by kind and size, its layer and colours, its record (written by
// hand, read back, cut short) and the drawing identity of objects carrying sheet tables.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "HandVarint.h"
#include "catalogue/ComponentNumbering.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "foundation/RebarGrades.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactory.h"
#include "model/ObjectRecordText.h"
#include "reverse/TabPhaseResoult.h"
#include "reverse/VirtualRevModel.h"

using namespace zel;

namespace {

// Builds through the object factory, so a type flag that yields another class gives null here. The
// check reports that but does not stop the test, and callers use the result without testing it.
std::shared_ptr<VirtualRevModel> makeModel()
{
    auto made = std::dynamic_pointer_cast<VirtualRevModel>(makeObjectByType(VirtualRevModel::kTypeFlag));
    EXPECT_TRUE(made);
    return made;
}

// The profile's extents along its first and second side and the path's end point.
struct Solid {
    float a = 0, b = 0;
    VORN::Vector3 pathEnd;
};

// Measures the solid as the largest x and y over the profile's vertices, starting from 0. These
// equal the side lengths only for a profile that starts at the origin and runs in the positive
// direction. Without exactly one profile or a sweep path the checks fail, and the early return
// keeps the missing parts from being dereferenced.
Solid solidOf(const VirtualRevModel& m)
{
    Solid s;
    EXPECT_EQ(m.profiles.size(), 1u);
    EXPECT_TRUE(m.sweepPath);
    if (m.profiles.empty() || !m.sweepPath)
        return s;
    const MultiLine& profile = *m.profiles.begin()->second;
    for (const SingleLine& line : profile.lines)
        for (const SingleLine::Vertex& v : line.vertices) {
            s.a = std::max(s.a, v.position().x);
            s.b = std::max(s.b, v.position().y);
        }
    const SingleLine& path = m.sweepPath->lines.front();
    EXPECT_EQ(path.vertices.size(), 2u);
    s.pathEnd = path.vertices.back().position();
    return s;
}

}  // namespace

TEST(VirtualRevModelTest, SizesByKind)
{
    struct Case {
        int32_t kind;
        VORN::Vector3 size;
        float a, b;
        VORN::Vector3 end;
    };
    // Sides below a kind's minimum are raised: the slab {0.1, 0.01, 0.2} gets 0.035 for its
    // smallest side and 0.4 for both others. Kinds without a shape still carry one profile and a
    // two-point path, with all extents zero, because solidOf expects both for them too.
    const Case cases[] = {
        // slab panel 3.0 x 1.2 x 0.06: profile long x short, swept by the thickness along +Y
        {0x100000, {3.0f, 0.06f, 1.2f}, 3.0f, 1.2f, {0, 0.06f, 0}},
        {0x100000, {1.2f, 3.0f, 0.06f}, 3.0f, 1.2f, {0, 0.06f, 0}},  // any order, same solid
        {0x100000, {3.0f, 0.02f, 1.2f}, 3.0f, 1.2f, {0, 0.035f, 0}},
        {0x100000, {0.1f, 0.01f, 0.2f}, 0.4f, 0.4f, {0, 0.035f, 0}},
        {0x200, {0.5f, 0.2f, 0.05f}, 0.6f, 0.1f, {0, 0.3f, 0}},      // beam
        {0x2000, {0.4f, 0.4f, 1.0f}, 0.4f, 0.4f, {0, 2.0f, 0}},      // column
        {0x8000, {2.5f, 2.9f, 0.2f}, 2.5f, 2.9f, {0, 0, 0.2f}},      // wall along +Z
        {0x80000, {3.0f, 0.06f, 1.2f}, 0, 0, {0, 0, 0}},             // region: no shape
        {0x100, {3.0f, 0.06f, 1.2f}, 0, 0, {0, 0, 0}},               // stair: no shape
        {0x12345, {3.0f, 0.06f, 1.2f}, 0, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto m = makeModel();
        // The solid depends on both values: {3.0, 0.06, 1.2} is a panel under 0x100000 and has no
        // extent under 0x80000. The tests here set the kind first, then the size.
        m->setKind(c.kind);
        m->setSize(c.size);
        const Solid s = solidOf(*m);
        EXPECT_NEAR(s.a, c.a, 1e-6);
        EXPECT_NEAR(s.b, c.b, 1e-6);
        EXPECT_NEAR(s.pathEnd.x, c.end.x, 1e-6);
        EXPECT_NEAR(s.pathEnd.y, c.end.y, 1e-6);
        EXPECT_NEAR(s.pathEnd.z, c.end.z, 1e-6);
        EXPECT_TRUE(m->dirtyFlags[2]);
    }
}

// Only the sweep length, the closed outline and a minimum of three corners are fixed here; the
// exact outline may change without failing this test.
TEST(VirtualRevModelTest, FlightGetsAClosedSideProfileAlongZ)
{
    auto m = makeModel();
    m->setKind(0x400);
    m->setSize({3.0f, 1.5f, 1.2f});
    const Solid s = solidOf(*m);
    EXPECT_NEAR(s.pathEnd.z, 1.2f, 1e-6);
    const SingleLine& profile = m->profiles.begin()->second->lines.front();
    EXPECT_TRUE(profile.closed);
    EXPECT_GE(profile.vertices.size(), 3u);
}

TEST(VirtualRevModelTest, KindSetsLayerAndHalfColours)
{
    initSceneColours();
    const struct {
        int32_t kind;
        int32_t layer;
    } cases[] = {{0x100000, 2}, {0x80000, 2}, {0x8000, 6}, {0x200, 3}, {0x2000, 4}, {0x100, 7}, {0x400, 7}, {0x77, 1}};
    // 0x77 stands for a kind outside the known ones and must fall to layer 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto m = makeModel();
        m->setKind(c.kind);
        EXPECT_EQ(m->layerIndex, c.layer);
        EXPECT_EQ(m->kind(), c.kind);
        EXPECT_TRUE(m->colourFlags & 0x1);
        const SceneColour& lc = SceneColours[size_t(c.layer)];
        // The weights add up to 1, so a grey layer colour stays as it is. Pure red (1, 0, 0) has L
        // = 0.299 and becomes (0.6495, 0.1495, 0.1495), and customColour is half of that again.
        const float L = 0.299f * lc.r + 0.587f * lc.g + 0.114f * lc.b;
        EXPECT_NEAR(m->secondCustomColour[0], (lc.r + L) / 2, 1e-6);
        EXPECT_NEAR(m->secondCustomColour[1], (lc.g + L) / 2, 1e-6);
        EXPECT_NEAR(m->secondCustomColour[2], (lc.b + L) / 2, 1e-6);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(m->customColour[size_t(i)], m->secondCustomColour[size_t(i)] / 2, 1e-7);
    }
}

TEST(VirtualRevModelTest, RecordIsTheMeshPartThenTheKind)
{
    auto m = makeModel();
    m->setKind(0x100000);
    m->setSize({3.0f, 0.06f, 1.2f});

    // Expected bytes: the object part as the object record writes it, then the mesh part and
    // the kind put together here.
    ArchiveWriter objectPart;
    // The qualified call bypasses the override, so only the object part is written, with the
    // format flag that opens the whole record.
    m->BaseObject::save(objectPart);
    std::string expected = objectPart.bytes();
    // The float's bits are taken as a signed 32-bit integer and then widened, so a negative float
    // becomes a negative number; 1.0f gives 1065353216.
    const auto floatBits = [](float f) { return int64_t(std::bit_cast<int32_t>(f)); };
    handVarint(expected, floatBits(m->thickness));
    ArchiveWriter path;
    m->sweepPath->save(path);
    expected += path.bytes().substr(1);  // without the writer's leading format flag
    handVarint(expected, 1);             // one profile
    handVarint(expected, 0);             // from path vertex 0
    handVarint(expected, 1);             // a profile of its own
    ArchiveWriter profile;
    m->profiles.at(0)->save(profile);
    expected += profile.bytes().substr(1);
    handVarint(expected, 1);  // a sweep path ...
    handVarint(expected, 0);  // ... that is the main line
    handVarint(expected, 0x100000);

    EXPECT_EQ(saveObjectToString(*m), expected);
}

TEST(VirtualRevModelTest, SaveLoadSaveIsIdenticalAndKeepsTheKind)
{
    initSceneColours();
    for (int32_t kind : {0x100000, 0x200, 0x2000, 0x8000, 0x400, 0x80000}) {
        SCOPED_TRACE(kind);
        auto m = makeModel();
        m->setKind(kind);
        m->setSize({2.5f, 0.2f, 0.9f});
        const std::string first = saveObjectToString(*m);
        // The second model gets no kind or size of its own, so its kind, layer and colours can
        // only come from the record.
        auto back = makeModel();
        Loader reader(first);
        EXPECT_TRUE(back->load(reader, 516));
        EXPECT_EQ(back->kind(), kind);
        EXPECT_EQ(back->layerIndex, m->layerIndex);
        EXPECT_EQ(back->secondCustomColour, m->secondCustomColour);
        back->runtimeId = m->runtimeId;  // the running number of this process, not of the record
        EXPECT_EQ(saveObjectToString(*back), first);
    }
}

TEST(VirtualRevModelTest, EveryCutOffRecordIsALoaderError)
{
    auto m = makeModel();
    m->setKind(0x200);
    m->setSize({4.0f, 0.5f, 0.3f});
    const std::string bytes = saveObjectToString(*m);
    // Tries each proper prefix from one byte up, with a new model each time so that nothing half
    // read carries over. An exception of another type is not caught here and ends the test.
    for (size_t n = 1; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        auto back = makeModel();
        Loader reader(bytes.substr(0, n));
        try {
            back->load(reader, 516);
            ADD_FAILURE() << "a record cut after " << n << " bytes was read";
        } catch (const LoaderError& e) {
            EXPECT_STREQ(e.what(), "Loader error");
        }
    }
}

TEST(VirtualRevModelTest, KindOfMoreThanSixBytesIsALoaderError)
{
    auto m = makeModel();
    m->setKind(0x200);
    m->setSize({4.0f, 0.5f, 0.3f});
    std::string bytes = saveObjectToString(*m);
    bytes.resize(bytes.size() - 3);  // the kind 0x200 takes three bytes
    // The kind is the last value in the record, so it can be swapped at the tail. 2^50 needs 51
    // bits, which is seven bytes, one over the limit.
    handVarint(bytes, int64_t(1) << 50);
    auto back = makeModel();
    Loader reader(bytes);
    EXPECT_THROW(back->load(reader, 516), LoaderError);
}

TEST(VirtualRevModelTest, CopyTakesShapeAndKind)
{
    auto a = makeModel();
    a->setKind(0x2000);
    // The height 3.0 lies above the column minimum of 2, so finding it in the copy shows that the
    // size was taken over, not a default.
    a->setSize({0.5f, 0.5f, 3.0f});
    auto b = makeModel();
    b->copyFrom(*a);
    EXPECT_EQ(b->kind(), 0x2000);
    EXPECT_NEAR(solidOf(*b).pathEnd.y, 3.0f, 1e-6);
}

TEST(VirtualRevModelTest, DrawingIdentityCodes)
{
    struct Case {
        float length, width, thickness;
        std::vector<uint32_t> first, second;
    };
    // Each code is 32000 plus the side in millimetres, rounded: width 0.5996 gives 32600, where
    // cutting off would give 32599. The first list runs width, length, thickness; the second swaps
    // the first two.
    const Case cases[] = {
        {3.0f, 1.2f, 0.06f, {33200, 35000, 32060}, {35000, 33200, 32060}},
        {2.4004f, 0.5996f, 0.2f, {32600, 34400, 32200}, {34400, 32600, 32200}},
    };
    for (const Case& c : cases) {
        auto m = makeModel();
        m->record = makeAttachedDataRecord();
        m->record->plate->length = c.length;
        m->record->plate->width = c.width;
        m->record->plate->thickness = c.thickness;
        EXPECT_EQ(m->drawingResult, m->record);
        const std::shared_ptr<IDData> id = makeDrawingIdData(*m);
        // The merged record pairs the two lists value by value: second in the high half.
        ASSERT_EQ(id->lists[0].size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            // Codes stay below 65536, so two fit one value: 35000 over 33200 makes 2293793200,
            // which needs the unsigned type.
            EXPECT_EQ(id->lists[0][i] & 0xFFFFu, c.first[i]);
            EXPECT_EQ(id->lists[0][i] >> 16, c.second[i]);
        }
        for (size_t k = 1; k < id->lists.size(); ++k)
            EXPECT_TRUE(id->lists[k].empty());
    }
    // Without tables: the merge of two empty records.
    auto bare = makeModel();
    const std::shared_ptr<IDData> bareId = makeDrawingIdData(*bare);
    for (const auto& list : bareId->lists)
        EXPECT_TRUE(list.empty());
}
