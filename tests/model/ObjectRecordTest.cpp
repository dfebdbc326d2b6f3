// The per-object record: golden bytes written by hand for each version threshold (field by
// field, in the encoding of the archive stream), the record's own round trip, name cleaning,
// check marks, class tags, copies and the transform record.
#include <cstring>
#include <random>

#include "ModelTestSupport.h"
#include "TestSupport.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectRecordText.h"
#include "recognition/StrReferenceGraph.h"

using namespace zel;
using modeltest::Probe;
using modeltest::probe;
using testsupport::hexBytes;
using testsupport::toHex;

namespace {

struct Golden {
    int version;
    const char* hex;
};

// One record per version, a leading stream flag 0. Its fields: tag "[BO]Probe", id 7, unique
// id 0x12345600, state 0x1070F, linked result 3, no transform, muted colours, from drawing,
// spare flag, angle 45, number 12, verbatim, name "  A[]12[]  ", auto-numbered, aux number -5,
// no drawing result or reference drawing, one kind-64 mark (1, 2, 3 | 0.5, 0.5, 0.5), mould
// "M1", aux code 9, cross-floor numbering - each only from the version that introduced it.
const Golden kGolden[] = {
    {251, "00 "
          "07 "  // fileId 7
          "8f 9c 08 "  // state 0x1070F
          "03 "  // search id 3
          "00 "  // transform absent
          "00 "  // layerColours 0
          "2d "  // angle 45
    },
    {252, "00 "
          "09 5b 42 4f 5d 50 72 6f 62 65 "  // tag
          "07 "  // fileId 7
          "8f 9c 08 "  // state 0x1070F
          "03 "  // search id 3
          "00 "  // transform absent
          "00 "  // layerColours 0
          "2d "  // angle 45
    },
    {257, "00 "
          "09 5b 42 4f 5d 50 72 6f 62 65 "  // tag
          "07 "  // fileId 7
          "8f 9c 08 "  // state 0x1070F
          "03 "  // search id 3
          "00 "  // transform absent
          "00 "  // layerColours 0
          "2d "  // angle 45
    },
    {258, "00 "
          "09 5b 42 4f 5d 50 72 6f 62 65 "  // tag
          "07 "  // fileId 7
          "80 d8 a2 a3 02 "  // uniqueId 0x12345600
          "8f 9c 08 "  // state 0x1070F
          "03 "  // search id 3
          "00 "  // transform absent
          "00 "  // layerColours 0
          "2d "  // angle 45
    },
    {275, "00 "
          "09 5b 42 4f 5d 50 72 6f 62 65 "  // tag
          "07 "  // fileId 7
          "80 d8 a2 a3 02 "  // uniqueId 0x12345600
          "8f 9c 08 "  // state 0x1070F
          "03 "  // search id 3
          "00 "  // transform absent
          "00 "  // layerColours 0
          "2d "  // angle 45
    },
    {276, "00 "
          "09 5b 42 4f 5d 50 72 6f 62 65 "  // tag
          "07 "  // fileId 7
          "80 d8 a2 a3 02 "  // uniqueId 0x12345600
          "8f 9c 08 "  // state 0x1070F
          "03 "  // search id 3
          "00 "  // transform absent
          "00 "  // layerColours 0
          "2d "  // angle 45
          "0c "  // number 12
          "01 "  // verbatim 1
          "0b 20 20 41 5b 5d 31 32 5b 5d 20 20 "  // name
          "01 "  // auto 1
          "45 "  // auxNumber -5
    },
    {383, "00 "
          "09 5b 42 4f 5d 50 72 6f 62 65 "  // tag
          "07 "  // fileId 7
          "80 d8 a2 a3 02 "  // uniqueId 0x12345600
          "8f 9c 08 "  // state 0x1070F
          "03 "  // search id 3
          "00 "  // transform absent
          "00 "  // layerColours 0
          "01 "  // fromDrawing 1
          "01 "  // spareFlag 1
          "2d "  // angle 45
          "0c "  // number 12
          "01 "  // verbatim 1
          "0b 20 20 41 5b 5d 31 32 5b 5d 20 20 "  // name
          "01 "  // auto 1
          "45 "  // auxNumber -5
    },
    {384, "00 "
          "09 5b 42 4f 5d 50 72 6f 62 65 "  // tag
          "07 "  // fileId 7
          "80 d8 a2 a3 02 "  // uniqueId 0x12345600
          "8f 9c 08 "  // state 0x1070F
          "03 "  // search id 3
          "00 "  // transform absent
          "00 "  // layerColours 0
          "01 "  // fromDrawing 1
          "01 "  // spareFlag 1
          "2d "  // angle 45
          "0c "  // number 12
          "01 "  // verbatim 1
          "0b 20 20 41 5b 5d 31 32 5b 5d 20 20 "  // name
          "01 "  // auto 1
          "45 "  // auxNumber -5
          "00 "  // drawing result absent
          "00 "  // graph absent
    },
    {406, "00 "
          "09 5b 42 4f 5d 50 72 6f 62 65 "  // tag
          "07 "  // fileId 7
          "80 d8 a2 a3 02 "  // uniqueId 0x12345600
          "8f 9c 08 "  // state 0x1070F
          "03 "  // search id 3
          "00 "  // transform absent
          "00 "  // layerColours 0
          "01 "  // fromDrawing 1
          "01 "  // spareFlag 1
          "2d "  // angle 45
          "0c "  // number 12
          "01 "  // verbatim 1
          "0b 20 20 41 5b 5d 31 32 5b 5d 20 20 "  // name
          "01 "  // auto 1
          "45 "  // auxNumber -5
          "00 "  // drawing result absent
          "00 "  // graph absent
    },
    {407, "00 "
          "09 5b 42 4f 5d 50 72 6f 62 65 "  // tag
          "07 "  // fileId 7
          "80 d8 a2 a3 02 "  // uniqueId 0x12345600
          "8f 9c 08 "  // state 0x1070F
          "03 "  // search id 3
          "00 "  // transform absent
          "00 "  // layerColours 0
          "01 "  // fromDrawing 1
          "01 "  // spareFlag 1
          "2d "  // angle 45
          "0c "  // number 12
          "01 "  // verbatim 1
          "0b 20 20 41 5b 5d 31 32 5b 5d 20 20 "  // name
          "01 "  // auto 1
          "45 "  // auxNumber -5
          "00 "  // drawing result absent
          "00 "  // graph absent
          "01 "  // one kind-64 mark
          "80 80 80 f8 07 80 80 80 80 08 80 80 80 84 08 80 80 80 f0 07 80 80 80 f0 07 80 80 80 f0 07 "  // centre 1 2 3, half 0.5 0.5 0.5
    },
    {430, "00 "
          "09 5b 42 4f 5d 50 72 6f 62 65 "  // tag
          "07 "  // fileId 7
          "80 d8 a2 a3 02 "  // uniqueId 0x12345600
          "8f 9c 08 "  // state 0x1070F
          "03 "  // search id 3
          "00 "  // transform absent
          "00 "  // layerColours 0
          "01 "  // fromDrawing 1
          "01 "  // spareFlag 1
          "2d "  // angle 45
          "0c "  // number 12
          "01 "  // verbatim 1
          "0b 20 20 41 5b 5d 31 32 5b 5d 20 20 "  // name
          "01 "  // auto 1
          "45 "  // auxNumber -5
          "00 "  // drawing result absent
          "00 "  // graph absent
          "01 "  // one kind-64 mark
          "80 80 80 f8 07 80 80 80 80 08 80 80 80 84 08 80 80 80 f0 07 80 80 80 f0 07 80 80 80 f0 07 "  // centre 1 2 3, half 0.5 0.5 0.5
    },
    {431, "00 "
          "09 5b 42 4f 5d 50 72 6f 62 65 "  // tag
          "07 "  // fileId 7
          "80 d8 a2 a3 02 "  // uniqueId 0x12345600
          "8f 9c 08 "  // state 0x1070F
          "03 "  // search id 3
          "00 "  // transform absent
          "00 "  // layerColours 0
          "01 "  // fromDrawing 1
          "01 "  // spareFlag 1
          "2d "  // angle 45
          "0c "  // number 12
          "01 "  // verbatim 1
          "0b 20 20 41 5b 5d 31 32 5b 5d 20 20 "  // name
          "01 "  // auto 1
          "45 "  // auxNumber -5
          "00 "  // drawing result absent
          "00 "  // graph absent
          "01 "  // one kind-64 mark
          "80 80 80 f8 07 80 80 80 80 08 80 80 80 84 08 80 80 80 f0 07 80 80 80 f0 07 80 80 80 f0 07 "  // centre 1 2 3, half 0.5 0.5 0.5
          "02 4d 31 "  // mould
    },
    {434, "00 "
          "09 5b 42 4f 5d 50 72 6f 62 65 "  // tag
          "07 "  // fileId 7
          "80 d8 a2 a3 02 "  // uniqueId 0x12345600
          "8f 9c 08 "  // state 0x1070F
          "03 "  // search id 3
          "00 "  // transform absent
          "00 "  // layerColours 0
          "01 "  // fromDrawing 1
          "01 "  // spareFlag 1
          "2d "  // angle 45
          "0c "  // number 12
          "01 "  // verbatim 1
          "0b 20 20 41 5b 5d 31 32 5b 5d 20 20 "  // name
          "01 "  // auto 1
          "45 "  // auxNumber -5
          "00 "  // drawing result absent
          "00 "  // graph absent
          "01 "  // one kind-64 mark
          "80 80 80 f8 07 80 80 80 80 08 80 80 80 84 08 80 80 80 f0 07 80 80 80 f0 07 80 80 80 f0 07 "  // centre 1 2 3, half 0.5 0.5 0.5
          "02 4d 31 "  // mould
    },
    {435, "00 "
          "09 5b 42 4f 5d 50 72 6f 62 65 "  // tag
          "07 "  // fileId 7
          "80 d8 a2 a3 02 "  // uniqueId 0x12345600
          "8f 9c 08 "  // state 0x1070F
          "03 "  // search id 3
          "00 "  // transform absent
          "00 "  // layerColours 0
          "01 "  // fromDrawing 1
          "01 "  // spareFlag 1
          "2d "  // angle 45
          "0c "  // number 12
          "01 "  // verbatim 1
          "0b 20 20 41 5b 5d 31 32 5b 5d 20 20 "  // name
          "01 "  // auto 1
          "45 "  // auxNumber -5
          "00 "  // drawing result absent
          "00 "  // graph absent
          "01 "  // one kind-64 mark
          "80 80 80 f8 07 80 80 80 80 08 80 80 80 84 08 80 80 80 f0 07 80 80 80 f0 07 80 80 80 f0 07 "  // centre 1 2 3, half 0.5 0.5 0.5
          "02 4d 31 "  // mould
          "09 "  // auxCode 9
    },
    {462, "00 "
          "09 5b 42 4f 5d 50 72 6f 62 65 "  // tag
          "07 "  // fileId 7
          "80 d8 a2 a3 02 "  // uniqueId 0x12345600
          "8f 9c 08 "  // state 0x1070F
          "03 "  // search id 3
          "00 "  // transform absent
          "00 "  // layerColours 0
          "01 "  // fromDrawing 1
          "01 "  // spareFlag 1
          "2d "  // angle 45
          "0c "  // number 12
          "01 "  // verbatim 1
          "0b 20 20 41 5b 5d 31 32 5b 5d 20 20 "  // name
          "01 "  // auto 1
          "45 "  // auxNumber -5
          "00 "  // drawing result absent
          "00 "  // graph absent
          "01 "  // one kind-64 mark
          "80 80 80 f8 07 80 80 80 80 08 80 80 80 84 08 80 80 80 f0 07 80 80 80 f0 07 80 80 80 f0 07 "  // centre 1 2 3, half 0.5 0.5 0.5
          "02 4d 31 "  // mould
          "09 "  // auxCode 9
    },
    {463, "00 "
          "09 5b 42 4f 5d 50 72 6f 62 65 "  // tag
          "07 "  // fileId 7
          "80 d8 a2 a3 02 "  // uniqueId 0x12345600
          "8f 9c 08 "  // state 0x1070F
          "03 "  // search id 3
          "00 "  // transform absent
          "00 "  // layerColours 0
          "01 "  // fromDrawing 1
          "01 "  // spareFlag 1
          "2d "  // angle 45
          "0c "  // number 12
          "01 "  // verbatim 1
          "0b 20 20 41 5b 5d 31 32 5b 5d 20 20 "  // name
          "01 "  // auto 1
          "45 "  // auxNumber -5
          "00 "  // drawing result absent
          "00 "  // graph absent
          "01 "  // one kind-64 mark
          "80 80 80 f8 07 80 80 80 80 08 80 80 80 84 08 80 80 80 f0 07 80 80 80 f0 07 80 80 80 f0 07 "  // centre 1 2 3, half 0.5 0.5 0.5
          "02 4d 31 "  // mould
          "09 "  // auxCode 9
          "01 "  // crossFloor 1
    },
    {516, "00 "
          "09 5b 42 4f 5d 50 72 6f 62 65 "  // tag
          "07 "  // fileId 7
          "80 d8 a2 a3 02 "  // uniqueId 0x12345600
          "8f 9c 08 "  // state 0x1070F
          "03 "  // search id 3
          "00 "  // transform absent
          "00 "  // layerColours 0
          "01 "  // fromDrawing 1
          "01 "  // spareFlag 1
          "2d "  // angle 45
          "0c "  // number 12
          "01 "  // verbatim 1
          "0b 20 20 41 5b 5d 31 32 5b 5d 20 20 "  // name
          "01 "  // auto 1
          "45 "  // auxNumber -5
          "00 "  // drawing result absent
          "00 "  // graph absent
          "01 "  // one kind-64 mark
          "80 80 80 f8 07 80 80 80 80 08 80 80 80 84 08 80 80 80 f0 07 80 80 80 f0 07 80 80 80 f0 07 "  // centre 1 2 3, half 0.5 0.5 0.5
          "02 4d 31 "  // mould
          "09 "  // auxCode 9
          "01 "  // crossFloor 1
    },
};

std::string bytesOf(const char* hex) { return hexBytes(hex); }

}  // namespace

class ObjectRecordTest : public modeltest::SceneFixture {};

TEST_F(ObjectRecordTest, GoldenRecordsReadEachFieldFromItsVersion)
{
    for (const Golden& g : kGolden) {
        SCOPED_TRACE(g.version);
        auto o = probe();
        o->orientationMarkAngle = 90;
        Loader loader(bytesOf(g.hex));
        EXPECT_TRUE(o->load(loader, g.version));
        EXPECT_TRUE(loader.atEnd()) << "bytes left: " << loader.bytesLeft();
        const int v = g.version;
        EXPECT_EQ(o->fileId, 7u);
        EXPECT_EQ(o->uniqueId, v >= 258 ? 0x12345600 : 0);
        EXPECT_EQ(o->stateFlags, 0x10003u);  // 0x70C cleared
        EXPECT_EQ(o->storedSearchResultId, 3u);
        EXPECT_EQ(o->detachedTransform(), nullptr);
        EXPECT_EQ(o->layerColours, 0);
        EXPECT_EQ(o->fromDrawing, v >= 352 ? 1 : 0);
        EXPECT_EQ(o->spareFlag, v >= 369 ? 1 : 0);
        EXPECT_EQ(o->orientationMarkAngle, 45);
        EXPECT_EQ(o->number, v >= 276 ? 12 : -1);
        EXPECT_EQ(o->name, v >= 276 ? "A12" : "");
        EXPECT_EQ(o->verbatimName, v >= 276 ? 1 : 0);
        EXPECT_EQ(o->autoNumbered, v >= 276 ? 1 : 0);
        EXPECT_EQ(o->auxNumber, v >= 276 ? -5 : -1);
        EXPECT_EQ(o->checkMarks.count(64), v >= 407 ? 1u : 0u);
        if (v >= 407) {
            ASSERT_EQ(o->checkMarks[64].size(), 1u);
            EXPECT_EQ(o->checkMarks[64][0], VORN::Aabb(VORN::Vector3(1, 2, 3), VORN::Vector3(0.5f, 0.5f, 0.5f)));
        }
        EXPECT_EQ(o->mouldName, v >= 431 ? "M1" : "");
        EXPECT_EQ(o->auxCode, v >= 435 ? 9u : 0u);
        EXPECT_EQ(o->crossFloorNumbering, v >= 463 ? 1 : 0);
        if (v < 258) {
            EXPECT_NE(o->getUniqueId(), 0);  // assigned on first request
        }
    }
}

TEST_F(ObjectRecordTest, EveryCutOffRecordRaisesTheLoaderError)
{
    const Golden& g = kGolden[sizeof(kGolden) / sizeof(kGolden[0]) - 1];
    const std::string bytes = bytesOf(g.hex);
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        auto o = probe();
        Loader loader(bytes.substr(0, cut));
        try {
            o->load(loader, g.version);
            ADD_FAILURE() << "no error at " << cut;
        } catch (const LoaderError& e) {
            EXPECT_STREQ(e.what(), "Loader error");
        }
    }
}

TEST_F(ObjectRecordTest, OwnRecordRoundTripsAndTheBaseTagLoadsFalse)
{
    auto o = probe();
    o->stateFlags = 0x10715;
    o->layerColours = 0;
    o->number = 1234567890123;
    o->name = "KL-1";
    o->mouldName = "模具";
    o->auxCode = 77;
    o->crossFloorNumbering = 1;
    o->checkMarks[64] = {VORN::Aabb(VORN::Vector3(1, 1, 1), VORN::Vector3(2, 2, 2))};
    o->setPositionPlain(VORN::Vector3(1.5f, -2, 3));
    const int64_t unique = o->getUniqueId();
    auto copy = probe();
    Loader loader(saveObjectToString(*o));
    EXPECT_TRUE(copy->load(loader, kArchiveVersion));
    EXPECT_TRUE(loader.atEnd());
    EXPECT_EQ(copy->fileId, o->runtimeId);
    EXPECT_EQ(copy->uniqueId, unique);
    EXPECT_EQ(copy->stateFlags, 0x10011u);
    EXPECT_EQ(copy->number, o->number);
    EXPECT_EQ(copy->name, "KL-1");
    EXPECT_EQ(copy->mouldName, "模具");
    EXPECT_EQ(copy->auxCode, 77u);
    EXPECT_EQ(copy->checkMarks, o->checkMarks);
    EXPECT_EQ(copy->getPosition(), VORN::Vector3(1.5f, -2, 3));

    // A record tagged as a plain BaseObject loads, but says so.
    std::string bytes = saveObjectToString(*o);
    const std::string tag = "[BO]Probe";
    const size_t at = bytes.find(tag);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at - 1, tag.size() + 1, std::string(1, char(14)) + "[BO]BaseObject");
    Loader base(bytes);
    EXPECT_FALSE(copy->load(base, kArchiveVersion));
}

namespace qualified {
class subwall_flat : public Probe {};
}  // namespace qualified

TEST_F(ObjectRecordTest, TagIsTheClassNameAfterTheFirstScope)
{
    auto o = makeObject<qualified::subwall_flat>();
    const std::string bytes = saveObjectToString(*o);
    Loader loader(bytes);
    std::string tag;
    loader.readStringOrThrow(tag);
    // The test class lives in ::qualified, so its first scope is cut like zel:: would be.
    EXPECT_EQ(tag, "[BO]subwall_flat");
}

TEST_F(ObjectRecordTest, NamesAreCleanedOfBracketPairsAndBlanks)
{
    const struct {
        const char* stored;
        const char* loaded;
    } cases[] = {{"  A[]12[]  ", "A12"}, {"[[]]x", "x"}, {" \t ", ""}, {"\tB 1\t", "B 1"}, {"[]", ""}};
    for (const auto& c : cases) {
        auto o = probe();
        o->name = c.stored;
        auto copy = probe();
        loadObjectFromString(*copy, saveObjectToString(*o));
        EXPECT_EQ(copy->name, c.loaded) << c.stored;
    }
}

TEST_F(ObjectRecordTest, KindSixtyFourCountSetsTheMarkList)
{
    auto source = probe();
    auto target = probe();
    target->checkMarks[64] = {VORN::Aabb::BOX_ZERO, VORN::Aabb::BOX_ZERO};
    target->checkMarks[5] = {VORN::Aabb::BOX_ZERO};
    loadObjectFromString(*target, saveObjectToString(*source));
    EXPECT_EQ(target->checkMarks.count(64), 0u);
    EXPECT_EQ(target->checkMarks.count(5), 1u);
    source->checkMarks[64].assign(3, VORN::Aabb(VORN::Vector3(1, 2, 3), VORN::Vector3(1, 1, 1)));
    loadObjectFromString(*target, saveObjectToString(*source));
    EXPECT_EQ(target->checkMarks[64].size(), 3u);
}

TEST_F(ObjectRecordTest, MarkCountBeyondTheBytesLeftIsRefused)
{
    auto o = probe();
    std::string bytes = saveObjectToString(*o);
    // The record ends: mark count 0, mould "", aux code 0, cross-floor 0.
    ASSERT_EQ(bytes.substr(bytes.size() - 4), std::string("\x00\x00\x00\x00", 4));
    bytes[bytes.size() - 4] = 0x3F;  // 63 marks announced, none there
    Loader loader(bytes);
    EXPECT_THROW(o->load(loader, kArchiveVersion), LoaderError);
}

TEST_F(ObjectRecordTest, TransformRecordIsAbsentUntilSomethingIsSet)
{
    auto o = probe();
    ArchiveWriter empty;
    o->saveTransform(empty);
    EXPECT_EQ(toHex(empty.bytes()), "00 00");
    o->setPositionPlain(VORN::Vector3(1, 0, 0));
    ArchiveWriter one;
    o->saveTransform(one);
    // present, position 1 0 0, scale 1 1 1, orientation x y z w = 0 0 0 1
    EXPECT_EQ(one.bytes(), hexBytes("00 01 80 80 80 f8 07 00 00 80 80 80 f8 07 80 80 80 f8 07 80 80 80 f8 07 00 00 00 80 80 80 f8 07"));
}

TEST_F(ObjectRecordTest, TransformRecordWithoutPresenceOneChangesNothing)
{
    for (const char* hex : {"00 00", "00 02"}) {
        auto o = probe();
        o->setPositionPlain(VORN::Vector3(4, 5, 6));
        Loader loader(hexBytes(hex));
        o->loadTransform(loader);
        EXPECT_TRUE(loader.atEnd());
        EXPECT_EQ(o->getPosition(), VORN::Vector3(4, 5, 6));
    }
    auto o = probe();
    Loader cut(hexBytes("00 01 80 80 80 f8 07 00"));
    EXPECT_THROW(o->loadTransform(cut), LoaderError);
    EXPECT_EQ(o->detachedTransform(), nullptr);  // nothing applied
}

TEST_F(ObjectRecordTest, AttachingMovesTheDetachedValuesIntoTheNode)
{
    auto o = probe();
    o->setPositionPlain(VORN::Vector3(1, 2, 3));
    o->setScale(VORN::Vector3(2, 2, 2));
    ASSERT_NE(o->detachedTransform(), nullptr);
    o->attachToScene();
    EXPECT_EQ(o->detachedTransform(), nullptr);
    ASSERT_NE(o->sceneNode(), nullptr);
    EXPECT_EQ(o->sceneNode()->getPosition(), VORN::Vector3(1, 2, 3));
    EXPECT_EQ(o->sceneNode()->getScale(), VORN::Vector3(2, 2, 2));
    redrawCounter = 0;
    o->setScaleIfChanged(VORN::Vector3(2, 2, 2));
    EXPECT_EQ(redrawCounter.load(), 0);
    o->setScaleIfChanged(VORN::Vector3(3, 2, 2));
    EXPECT_EQ(redrawCounter.load(), 2);
}

TEST_F(ObjectRecordTest, CopyByRecordGivesANewIdentity)
{
    auto source = probe();
    source->name = "B1";
    source->setPositionPlain(VORN::Vector3(7, 0, 0));
    const int64_t sourceId = source->getUniqueId();
    auto copy = probe();
    copy->copyByRecord(*source);
    EXPECT_EQ(copy->name, "B1");
    EXPECT_NE(copy->uniqueId, sourceId);
    EXPECT_NE(copy->uniqueId, 0);
    ASSERT_NE(copy->detachedTransform(), nullptr);
    EXPECT_EQ(copy->detachedTransform()->position, VORN::Vector3(7, 0, 0));
}

TEST_F(ObjectRecordTest, UniqueIdsOfOneSecondDifferInTheCounterBits)
{
    auto a = probe(), b = probe();
    const int64_t x = a->getUniqueId(), y = b->getUniqueId();
    EXPECT_EQ(x & 0xFF, 0);
    EXPECT_NE(x, y);
    if ((x >> 32) == (y >> 32)) {
        EXPECT_NE(x & 0xFFFFFF00, y & 0xFFFFFF00);
    }
    EXPECT_EQ(a->getUniqueId(), x);  // kept
}

// Reloading a record into a live object (as undo and redo do) replaces the children of its
// reference drawing instead of adding a new set each time.
TEST_F(ObjectRecordTest, ReloadingDoesNotPileUpReferenceDrawingChildren)
{
    auto o = probe();
    auto graph = std::make_shared<StrReferenceGraph>();
    graph->objectLists[0] = {probe(), probe()};
    o->mergeReferenceGraph(graph);
    ASSERT_EQ(o->getChildren().size(), 2u);
    auto own = probe();
    o->addChild(own);
    const std::string state = saveObjectToString(*o);
    for (int i = 0; i < 3; ++i) {
        // Each reload brings a drawing; give it objects as a full drawing would.
        loadObjectFromString(*o, state);
        ASSERT_TRUE(o->referenceGraph);
        o->referenceGraph->objectLists[0] = {probe(), probe()};
        for (const auto& child : o->referenceGraph->objectLists[0])
            o->addChild(child);
        EXPECT_EQ(o->getChildren().size(), 3u) << "reload " << i;
        EXPECT_TRUE(o->hasChild(own.get()));
    }
}

namespace {
// An object whose record holds the kept text of another object: the kept writer is asked again
// while it writes.
class NestingProbe : public Probe {
public:
    std::shared_ptr<BaseObject> inner;
    void save(ArchiveWriter& writer) const override
    {
        Probe::save(writer);
        writer.writeString(inner ? saveObjectToKeptString(*inner) : std::string());
    }
};
}  // namespace

TEST_F(ObjectRecordTest, KeptTextsAreThoseOfThePlainSave)
{
    std::mt19937 random(5);
    // Records of every size, small after large (the reused buffer grown past its limit and given
    // back), and records that keep other records.
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        auto o = makeObject<NestingProbe>();
        const size_t lengths[] = {0, 3, 200, 600, 5000, 70000, 300000};
        o->name = std::string(lengths[random() % 7], char('a' + random() % 26));
        o->mouldName = std::to_string(random());
        o->number = int32_t(random() % 1000) - 500;
        if (random() % 3 == 0) {
            auto inner = makeObject<NestingProbe>();
            inner->name = std::string(lengths[random() % 7], 'q');
            if (random() % 2 == 0) {
                inner->inner = probe();
                inner->inner->name = "深";
            }
            o->inner = inner;
        }
        const std::string plain = saveObjectToString(*o);
        EXPECT_TRUE(saveObjectToKeptString(*o) == plain);
        EXPECT_TRUE(saveObjectToKeptString(*o) == plain) << "again";
    }
}
