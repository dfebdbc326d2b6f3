// Reading a panel's bar group bounded by the next section's tag: the form that looks for the tag
// only after a failed group against the form that looked for it first, over random and damaged
// group records.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/SingleLine.h"
#include "model/BaseObject.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/BoundedGroupRead.h"

using namespace zel;

namespace {

std::string savedGroup(const RebarBatch& group)
{
    ArchiveWriter w;
    group.save(w);
    return w.bytes();
}

// The bytes of an archive written by w without its leading format flag (to follow other bytes).
std::string tail(const ArchiveWriter& w) { return w.bytes().substr(1); }

std::string randomGroupRecord(std::mt19937& rng)
{
    RebarBatch group;
    const int bars = std::uniform_int_distribution<int>(0, 4)(rng);
    for (int b = 0; b < bars; ++b) {
        auto bar = group.addRebar(std::uniform_int_distribution<int>(1, 2)(rng));
        if (!bar)
            continue;
        SingleLine line;
        const int vertices = std::uniform_int_distribution<int>(0, 4)(rng);
        for (int i = 0; i < vertices; ++i)
            line.addPoint(VORN::Vector3(float(b), float(i) * 0.5f, float(rng() % 3)));
        bar->editShape().lines = {line};
    }
    return savedGroup(group);
}

struct Outcome {
    bool threw = false;
    bool ok = false;
    uint64_t position = 0;
    std::string group;
    bool operator==(const Outcome&) const = default;
};

template <class Read>
Outcome run(const std::string& bytes, bool withGroup, std::string_view tag, int32_t version, Read read)
{
    Outcome o;
    Loader l(bytes);
    std::shared_ptr<RebarBatch> group = withGroup ? makeObject<RebarBatch>() : nullptr;
    // The running number a fresh group takes, the same for both forms' groups (it is saved).
    if (group)
        group->runtimeId = 1;
    try {
        o.ok = read(l, version, group.get(), tag);
    } catch (const LoaderError&) {
        o.threw = true;
    }
    o.position = l.position();
    if (group)
        o.group = savedGroup(*group);
    return o;
}

}  // namespace

TEST(BoundedGroupRead, MatchesTheScanFirstFormOverRandomRecords)
{
    std::mt19937 rng(20261231);
    const std::string tags[] = {"[rx]", "[rz]", "[cx]", "[cc]"};
    int failures = 0, reads = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string record = randomGroupRecord(rng);
        const int damage = int(rng() % 5);
        if (damage == 1 && record.size() > 1)  // cut short
            record.resize(1 + rng() % (record.size() - 1));
        if (damage == 2)  // bytes changed
            for (int k = 0, n = 1 + int(rng() % 4); k < n && record.size() > 1; ++k)
                record[1 + rng() % (record.size() - 1)] = char(rng());
        if (damage == 3 && record.size() > 1) {  // a tag inside the group's bytes
            ArchiveWriter t;
            t.writeString(tags[rng() % 4]);
            record.insert(1 + rng() % (record.size() - 1), tail(t));
        }
        if (damage == 4)  // nothing but the flag
            record.resize(std::min<size_t>(record.size(), rng() % 2));
        // What follows in the panel's record: the next section (or another one, or nothing).
        std::string bytes = record;
        const std::string_view tag = tags[rng() % 4];
        const int follows = int(rng() % 3);
        if (follows > 0) {
            ArchiveWriter next;
            next.writeString(follows == 1 ? std::string(tag) : tags[rng() % 4]);
            next.writeInt(int32_t(rng() % 100));
            bytes += tail(next);
        }
        const bool withGroup = rng() % 8 != 0;
        const std::string_view bound = rng() % 10 == 0 ? std::string_view{} : tag;
        const int32_t version = rng() % 4 == 0 ? 300 : kArchiveVersion;
        const Outcome now = run(bytes, withGroup, bound, version, readGroupBoundedByTag);
        const Outcome first = run(bytes, withGroup, bound, version, readGroupBoundedByTagScanFirst);
        ASSERT_EQ(now, first) << "round " << round;
        (now.ok ? reads : failures)++;
    }
    // Both outcomes occur among the records.
    EXPECT_GT(reads, 0);
    EXPECT_GT(failures, 0);
}

TEST(BoundedGroupRead, DamagedGroupStopsBeforeTheNextSection)
{
    RebarBatch writer;
    auto bar = writer.addRebar(1);
    ASSERT_TRUE(bar);
    SingleLine line;
    line.addPoint(VORN::Vector3(0, 0, 0));
    line.addPoint(VORN::Vector3(0, 1, 0));
    bar->editShape().lines = {line};
    std::string bytes = savedGroup(writer);
    bytes.resize(bytes.size() - 12);
    ArchiveWriter next;
    next.writeString("[rx]");
    next.writeInt(77);
    bytes += tail(next);
    Loader l(bytes);
    auto group = makeObject<RebarBatch>();
    EXPECT_FALSE(readGroupBoundedByTag(l, kArchiveVersion, group.get(), "[rx]"));
    EXPECT_TRUE(l.readTag("[rx]"));
    int32_t after = 0;
    EXPECT_TRUE(l.readInt(after));
    EXPECT_EQ(after, 77);
}
