// Floors read on worker threads, one thread per floor record, give the same floors as reading
// them one after another.
#include <gtest/gtest.h>

#include <thread>

#include "floor/FloorLayer.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectFactories.h"
#include "model/ObjectFactory.h"
#include "model/Shape3D.h"

using namespace zel;

namespace {

// A plain wall when the wall class is not linked into this program: one number as its record.
class StandInWall : public BaseObject {
public:
    // Returns a reference, so the flag needs static storage to outlive the call.
    const uint32_t& getTypeFlag() const override
    {
        static const uint32_t flag = 0x4000;
        return flag;
    }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}
    void save(ArchiveWriter& w) const override { w.writeInt(7); }
    // Accepts only the 7 that save writes, so a stream that has got out of step is reported as a
    // failed load.
    bool load(Loader& l, int32_t) override
    {
        int32_t v = 0;
        l.readIntOrThrow(v);
        return v == 7;
    }
};

// The index varies the content: 1 to 4 walls, 0 to 2 area shapes and five storey heights. Floor 7
// has height 3.0, four walls and one shape.
std::string floorRecord(int i)
{
    auto floor = makeObject<FloorLayer>();
    floor->setFloorId(i);
    floor->storeyHeight = 2.8f + 0.1f * float(i % 5);
    floor->rebuildNamePrefixes();
    for (int k = 0; k <= i % 4; ++k)
        floor->addChild(makeObjectByType(0x4000));
    for (int k = 0; k < i % 3; ++k)
        floor->numberingAreas[k % FloorLayer::kAreaKindCount].push_back(makeShape3D());
    ArchiveWriter w;
    // readFloor must read these three parts in the same order, since they follow each other in one
    // stream.
    floor->saveOwnFields(w);
    floor->saveMembers(w);
    floor->saveNamesAndAreas(w);
    return w.bytes();
}

std::shared_ptr<FloorLayer> readFloor(const std::string& bytes)
{
    auto floor = makeObject<FloorLayer>();
    // Each call has its own loader and floor, so threads reading different records share no
    // reading position.
    Loader l(bytes);
    floor->loadOwnFields(l, 516);
    floor->loadMembers(l, 516);
    floor->loadNamesAndAreas(l, 516);
    // Leftover bytes would mean that reading and writing disagree about the record's length.
    EXPECT_TRUE(l.atEnd());
    return floor;
}

// What a floor holds, without running ids.
std::string summary(const FloorLayer& f)
{
    std::string s = f.floorName + "|" + std::to_string(f.storeyHeight);
    for (const auto& c : f.getChildren())
        s += "|" + std::to_string(c->getTypeFlag());
    for (const auto& list : f.numberingAreas)
        s += "|" + std::to_string(list.size());
    for (const auto& t : f.nameTexts)
        s += "|" + t.prefix + "," + t.suffix;
    return s;
}

}  // namespace

TEST(FloorParallelLoadTest, ParallelReadMatchesSerialRead)
{
    if (!makeObjectByType(0x4000))
        registerObjectMaker(0x4000, [] { return std::static_pointer_cast<BaseObject>(makeObject<StandInWall>()); });
    std::vector<std::string> records;
    for (int i = 0; i < 24; ++i)
        records.push_back(floorRecord(i));

    std::vector<std::string> serial;
    for (const auto& r : records)
        serial.push_back(summary(*readFloor(r)));

    // Sized in advance, so each thread writes its own element and the vector never reallocates
    // under them.
    std::vector<std::shared_ptr<FloorLayer>> parallel(records.size());
    std::vector<std::thread> workers;
    // The index is captured by value because the loop changes it while threads run; the vectors
    // outlive the joins below.
    for (size_t i = 0; i < records.size(); ++i)
        workers.emplace_back([&, i] { parallel[i] = readFloor(records[i]); });
    for (auto& t : workers)
        t.join();
    for (size_t i = 0; i < records.size(); ++i) {
        ASSERT_TRUE(parallel[i]);
        EXPECT_EQ(summary(*parallel[i]), serial[i]) << i;
    }
}
