#include <gtest/gtest.h>

#include "TestSupport.h"
#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectFactory.h"

using namespace zel;
using testsupport::hexBytes;
using testsupport::toHex;

namespace {

// A member of a kind whose own class is not linked here. Its record is one number and the same
// in every file version, so that records of old versions can be put together here.
class StandInMember : public BaseObject {
public:
    explicit StandInMember(uint32_t flag) : flag_(flag) {}
    const uint32_t& getTypeFlag() const override { return flag_; }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}
    void save(ArchiveWriter& w) const override { w.writeInt(value); }
    bool load(Loader& l, int32_t /*version*/) override
    {
        l.readIntOrThrow(value);
        return true;
    }
    int32_t value = 1000;

private:
    uint32_t flag_;
};

constexpr uint32_t kKinds[] = {0x2000, 0x200, 0x80000, 0x4000, 0x8000, 0x10000, 0x100, 0x40};

// The member classes' own records change with the file version; these tests put records of old
// versions together, so every kind is the stand-in while they run and gets its maker back after.
class FloorMembersRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (uint32_t flag : kKinds) {
            saved.push_back(registeredObjectMaker(flag));
            registerObjectMaker(flag, [flag] { return std::static_pointer_cast<BaseObject>(makeObject<StandInMember>(flag)); });
        }
    }
    void TearDown() override
    {
        for (size_t i = 0; i < saved.size(); ++i)
            registerObjectMaker(kKinds[i], saved[i]);
    }
    std::vector<ObjectMaker> saved;
};

// A string as the archive writes it, after a space: its length, then its bytes.
std::string spacedHexText(const std::string& s)
{
    std::string out = " " + toHex(std::string(1, char(s.size())));
    if (!s.empty())
        out += " " + toHex(s);
    return out;
}

std::string emptyListsAt(int32_t v)
{
    std::string hex = "00" + spacedHexText("[columns]") + " 00" + spacedHexText("[beams]") + " 00" +
                      spacedHexText("[plates]") + " 00" + spacedHexText("[walls]") + " 00";
    if (v >= 224)
        hex += spacedHexText("[Wall_prefab3Ds]") + " 00";
    if (v >= 132)
        hex += spacedHexText("[walls_prefab]") + " 00" + spacedHexText("[wall2Ds]") + " 00";
    if (v >= 269)
        hex += spacedHexText("[stairs]") + " 00";
    if (v >= 385)
        hex += spacedHexText("[VirtualRev]") + " 00";
    return hexBytes(hex);
}

std::vector<uint32_t> childKinds(const BaseObject& floor)
{
    std::vector<uint32_t> kinds;
    for (const auto& c : floor.getChildren())
        kinds.push_back(c->getTypeFlag());
    return kinds;
}

TEST_F(FloorMembersRecordTest, EmptyFloorWritesEveryListUnderItsTag)
{
    FloorLayer floor;
    ArchiveWriter w;
    floor.saveMembers(w);
    EXPECT_EQ(toHex(w.bytes()), toHex(emptyListsAt(516)));
}

TEST_F(FloorMembersRecordTest, ListsReadAtEachVersionThreshold)
{
    for (int32_t v : {131, 132, 223, 224, 268, 269, 384, 385, 516}) {
        FloorLayer floor;
        Loader l(emptyListsAt(v));
        ASSERT_NO_THROW(floor.loadMembers(l, v)) << v;
        EXPECT_TRUE(l.atEnd()) << v;
        EXPECT_TRUE(floor.getChildren().empty());
    }
}

TEST_F(FloorMembersRecordTest, LiveMembersRoundTripByKindInRecordOrder)
{
    auto floor = makeObject<FloorLayer>();
    // Added in an order unlike the record's, two of a kind, and one removed.
    for (uint32_t flag : {0x40u, 0x100u, 0x2000u, 0x200u, 0x2000u, 0x10000u, 0x8000u, 0x80000u, 0x4000u})
        floor->addChild(makeObjectByType(flag));
    auto removed = makeObjectByType(0x200);
    floor->addChild(removed);
    removed->setRemoved(true, false, false);

    ArchiveWriter w;
    floor->saveMembers(w);
    auto copy = makeObject<FloorLayer>();
    Loader l(w.bytes());
    copy->loadMembers(l, 516);
    EXPECT_TRUE(l.atEnd());
    const std::vector<uint32_t> expected = {0x2000, 0x2000, 0x200, 0x80000, 0x4000, 0x8000, 0x10000, 0x100, 0x40};
    EXPECT_EQ(childKinds(*copy), expected);
    for (const auto& c : copy->getChildren())
        EXPECT_EQ(c->getOwner().lock(), copy);
}

TEST_F(FloorMembersRecordTest, BeamsOfMiddleVersionsAreFoundByTheirTag)
{
    auto beam = makeObjectByType(0x200);
    ArchiveWriter record;
    beam->save(record);
    const std::string body = record.bytes().substr(1);  // without the stream's format flag
    for (int32_t v : {236, 300, 327}) {
        // Bytes that are no record lie before and between the two beams.
        std::string bytes = hexBytes("00" + spacedHexText("[columns]") + " 00" + spacedHexText("[beams]") +
                                     " 02 7f 7f" + spacedHexText("x")) +
                            "[be]" + body + hexBytes("01 02 03") + "[be]" + body +
                            hexBytes("11 22" + spacedHexText("[plates]") + " 00" + spacedHexText("[walls]") + " 00" +
                                     spacedHexText("[Wall_prefab3Ds]") + " 00" + spacedHexText("[walls_prefab]") +
                                     " 00" + spacedHexText("[wall2Ds]") + " 00");
        if (v >= 269)
            bytes += hexBytes(spacedHexText("[stairs]") + " 00");
        auto floor = makeObject<FloorLayer>();
        Loader l(bytes);
        ASSERT_NO_THROW(floor->loadMembers(l, v)) << v;
        EXPECT_TRUE(l.atEnd()) << v;
        EXPECT_EQ(childKinds(*floor), (std::vector<uint32_t>{0x200, 0x200})) << v;
    }
}

TEST_F(FloorMembersRecordTest, EveryCutIsALoaderError)
{
    auto floor = makeObject<FloorLayer>();
    for (uint32_t flag : kKinds)
        floor->addChild(makeObjectByType(flag));
    ArchiveWriter w;
    floor->saveMembers(w);
    const std::string whole = w.bytes();
    for (size_t n = 1; n < whole.size(); ++n) {
        auto target = makeObject<FloorLayer>();
        Loader l(whole.substr(0, n));
        EXPECT_THROW(target->loadMembers(l, 516), LoaderError) << "cut at " << n;
    }
}

TEST_F(FloorMembersRecordTest, CountsBeyondTheBytesLeftAreRefused)
{
    auto floor = makeObject<FloorLayer>();
    Loader l(hexBytes("00" + spacedHexText("[columns]") + " 88 7f"));
    EXPECT_THROW(floor->loadMembers(l, 516), LoaderError);
    EXPECT_TRUE(floor->getChildren().empty());
}

}  // namespace
