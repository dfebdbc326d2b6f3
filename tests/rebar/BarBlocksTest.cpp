// Bars a group's record makes share blocks of storage; made one by one (readBarsInBlocks off)
// they must come out the same: the same classes, values, lines, results and saved bytes, over
// random groups, damaged records and reloads into groups that already hold bars.
#include <algorithm>
#include <bit>
#include <cstring>
#include <random>
#include <thread>
#include <typeinfo>

#include <gtest/gtest.h>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarData_Ring.h"
#include "rebar/RebarKinds.h"
#include "rebar/walkingReinforcement.h"

using namespace zel;
using VORN::Vector3;

namespace {

constexpr int32_t kKinds[] = {1, 16, 8, 512, 32, 4096, 8192, 0x40000, 0x80000, 0x20000};

std::string groupBytes(const RebarBatch& group)
{
    ArchiveWriter w;
    group.save(w);
    return w.bytes();
}

std::string barBytes(const RebarData& bar)
{
    ArchiveWriter w;
    bar.writeBarRecord(w);
    return w.bytes();
}

// Every field of the lines, bit for bit (the saved record leaves some out).
std::string lineBits(const SingleLineList& lines)
{
    std::string out;
    auto put = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    for (const SingleLine& line : lines) {
        const size_t n = line.vertices.size();
        put(&n, sizeof n);
        for (const SingleLine::Vertex& v : line.vertices)
            put(&v, sizeof v);
        put(&line.orientation, sizeof line.orientation);
        put(&line.closed, 1);
        put(&line.isCircle, 1);
        put(&line.kind, sizeof line.kind);
        put(&line.centre, sizeof line.centre);
        put(&line.displayFlags, sizeof line.displayFlags);
        put(&line.arcMode, 1);
        put(&line.sweepRadius, sizeof line.sweepRadius);
        out += line.refName + '\0' + line.refName2 + '\0';
    }
    return out;
}

std::string barState(const RebarData& bar)
{
    std::string out = typeid(bar).name();
    out += '|' + std::to_string(bar.kindFlag) + '|' + std::to_string(bar.removed) + '|' +
           std::to_string(bar.rebuildPending) + '|' + std::to_string(bar.baseSwapped) + '|';
    out += barBytes(bar) + '|' + lineBits(bar.shape.lines) + '|' + lineBits(bar.baseLines);
    out += bar.owner ? "owned" : "free";
    return out;
}

std::string groupState(const RebarBatch& group)
{
    // The group's own object record holds its identity, which differs between any two groups.
    ArchiveWriter object;
    group.BaseObject::save(object);
    std::string out = groupBytes(group).substr(object.size());
    for (const auto& bar : group.copyRebarList(true))
        out += '#' + barState(*bar);
    out += '#' + std::to_string(group.copyWalkingList().size());
    return out;
}

void randomBar(RebarBatch& group, std::mt19937& random)
{
    std::uniform_int_distribution<int> kindPick(0, int(std::size(kKinds)) - 1), vertices(0, 5), lines(0, 3),
        coin(0, 3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const int32_t kind = kKinds[size_t(kindPick(random))];
    auto bar = group.addRebar(kind);
    bar->kindFlag = kind;
    bar->assignRadius(0.004f + 0.01f * std::fabs(unit(random)));
    bar->assignOffset(Vector3(unit(random), unit(random), coin(random) == 0 ? 0.0f : unit(random)));
    bar->endPoints[0].type = coin(random) == 0 ? 4 : 1;
    bar->endPoints[1].name = coin(random) == 0 ? "端" : "";
    if (coin(random) == 0) {
        bar->setEndExtraProperty({});
        bar->extraEndPoints[1]->extension = unit(random);
    }
    const int n = lines(random);
    for (int k = 0; k < n; ++k) {
        SingleLine line;
        const int m = vertices(random);
        Vector3 p(unit(random), unit(random), unit(random));
        for (int i = 0; i < m; ++i) {
            // Repeated points now and then: lines with zero-length edges.
            if (coin(random) != 0)
                p = Vector3(unit(random), coin(random) == 0 ? 0.0f : unit(random), unit(random));
            line.addPoint(p, coin(random) == 0 ? 0.2f : 0.0f);
        }
        line.closed = coin(random) == 0;
        bar->editShape().lines.push_back(line);
    }
    if (coin(random) == 0)
        bar->setRemoved(true, false);
}

struct Loaded {
    bool ok = false;
    uint64_t position = 0;
    std::string state;
    bool operator==(const Loaded&) const = default;
};

Loaded loadInto(RebarBatch& group, const std::string& bytes)
{
    Loaded out;
    Loader l(bytes);
    out.ok = group.load(l, kArchiveVersion);
    out.position = l.position();
    out.state = groupState(group);
    return out;
}

void expectSame(const Loaded& got, const Loaded& expected)
{
    EXPECT_EQ(got.ok, expected.ok);
    EXPECT_EQ(got.position, expected.position);
    EXPECT_EQ(got.state.size(), expected.state.size());
    if (got.state != expected.state) {
        const auto at = std::mismatch(got.state.begin(), got.state.end(), expected.state.begin(), expected.state.end());
        ADD_FAILURE() << "states differ from byte " << (at.first - got.state.begin()) << " of " << got.state.size();
    }
}

}  // namespace

TEST(BarBlocks, RecordsReadInBlocksEqualBarsMadeOneByOne)
{
    std::mt19937 random(1231);
    std::uniform_int_distribution<int> sizes(0, 12), big(0, 9), coin(0, 3);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        RebarBatch writer;
        // Empty, single, small and (now and then) groups larger than one block.
        const int bars = big(random) == 0 ? RebarBatch::kBarsPerBlock + 1 + sizes(random) * 20 : sizes(random);
        for (int i = 0; i < bars; ++i)
            randomBar(writer, random);
        if (coin(random) == 0)
            writer.addWalkingReinforcement()->setPathPoints({{Vector3(0, 0, 0), 1.0f}});
        std::string bytes = groupBytes(writer);
        // Damaged records: cut short or with a byte changed.
        if (coin(random) == 0 && bytes.size() > 2)
            bytes.resize(std::uniform_int_distribution<size_t>(1, bytes.size() - 1)(random));
        else if (coin(random) == 0 && bytes.size() > 2)
            bytes[std::uniform_int_distribution<size_t>(1, bytes.size() - 1)(random)] ^= char(1 << coin(random));

        RebarBatch one, blocks;
        one.readBarsInBlocks = false;
        // Half the time the groups already hold bars the reader reuses.
        if (coin(random) < 2) {
            std::mt19937 again{unsigned(round)};
            for (int i = 0, n = sizes(again); i < n; ++i) {
                std::mt19937 a{unsigned(round * 31 + i)}, b{unsigned(round * 31 + i)};
                randomBar(one, a);
                randomBar(blocks, b);
            }
        }
        expectSame(loadInto(blocks, bytes), loadInto(one, bytes));
        // Read again into the same groups: the reuse of their own bars must agree as well.
        expectSame(loadInto(blocks, bytes), loadInto(one, bytes));
        if (HasFatalFailure() || HasNonfatalFailure())
            return;
    }
}

// A reused bar that still has a line of one point after its record is put back among the
// group's spare bars, and the run's next record takes it again: whether the group had spare bars
// of the run's kind before the read or not, both readers end with the same bars.
TEST(BarBlocks, BarsPutBackDuringARunAreTakenAgainAsByTheFirstForm)
{
    struct Case {
        const char* name;
        int32_t recordKind;                 // the kind of the bars the record holds
        std::vector<int32_t> heldKinds;     // the bars the groups hold before the read
        bool shortLines;                    // whether the held bars have a line of one point
    };
    const Case cases[] = {
        {"hoops over hoops with short lines", 0x40000, {0x40000, 0x40000}, true},
        {"hoops over rings with short lines", 0x40000, {4096, 4096}, true},
        {"rings over hoops and rings", 4096, {0x40000, 4096, 4096}, true},
        {"hoops over plain bars", 0x40000, {1, 1, 1}, false},
        {"hoops into empty groups", 0x40000, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RebarBatch writer;
        for (int i = 0; i < 4; ++i) {
            auto bar = writer.addRebar(c.recordKind);
            bar->assignOffset(Vector3(float(i), 0, 0));
            bar->editShape().addPoint(Vector3(float(i), 0, 0));
            bar->editShape().addPoint(Vector3(float(i), 1, 0));
        }
        const std::string bytes = groupBytes(writer);
        RebarBatch one, blocks;
        one.readBarsInBlocks = false;
        for (RebarBatch* group : {&one, &blocks})
            for (size_t i = 0; i < c.heldKinds.size(); ++i) {
                auto bar = group->addRebar(c.heldKinds[i]);
                bar->kindFlag = c.heldKinds[i];
                bar->editShape().addPoint(Vector3(0, float(i), 0));
                if (!c.shortLines)
                    bar->editShape().addPoint(Vector3(1, float(i), 0));
            }
        expectSame(loadInto(blocks, bytes), loadInto(one, bytes));
        expectSame(loadInto(blocks, bytes), loadInto(one, bytes));
    }
}

TEST(BarBlocks, BarsOutliveTheirGroupAndEachOther)
{
    RebarBatch writer;
    for (int i = 0; i < RebarBatch::kBarsPerBlock + 3; ++i) {
        auto bar = writer.addRebar(i % 2 ? 0x40000 : 1);
        bar->editShape().addPoint(Vector3(float(i), 0, 0));
        bar->editShape().addPoint(Vector3(float(i), 1, 0));
    }
    const std::string bytes = groupBytes(writer);
    std::shared_ptr<RebarData> first, last;
    std::weak_ptr<RebarData> middle;
    {
        auto group = std::make_shared<RebarBatch>();
        Loader l(bytes);
        ASSERT_TRUE(group->load(l, kArchiveVersion));
        const auto bars = group->copyRebarList(true);
        ASSERT_EQ(bars.size(), size_t(RebarBatch::kBarsPerBlock + 3));
        first = bars.front();
        last = bars.back();
        middle = bars[bars.size() / 2];
    }
    EXPECT_TRUE(middle.expired());
    EXPECT_EQ(barBytes(*first), barBytes(*writer.rebars.front()));
    first.reset();
    EXPECT_EQ(barBytes(*last), barBytes(*writer.rebars.back()));
    EXPECT_EQ(last->shape.lines.size(), 1u);
}

TEST(BarBlocks, LinesTakenFromBarsOfARecordOutliveTheBarsAndTheirPool)
{
    std::mt19937 random(5150);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        RebarBatch writer;
        const int bars = 1 + int(random() % 40);
        for (int i = 0; i < bars; ++i)
            randomBar(writer, random);
        const std::string bytes = groupBytes(writer);

        // What each bar's lines are when the bars are made one by one (the first form).
        std::vector<std::string> wantShape, wantBase;
        {
            RebarBatch one;
            one.readBarsInBlocks = false;
            Loader l(bytes);
            one.load(l, kArchiveVersion);
            for (const auto& bar : one.copyRebarList(true)) {
                wantShape.push_back(lineBits(bar->shape.lines));
                wantBase.push_back(lineBits(bar->baseLines));
            }
        }
        std::vector<SingleLineList> copied, moved;
        std::vector<std::shared_ptr<RebarData>> kept;
        {
            auto group = std::make_shared<RebarBatch>();
            Loader l(bytes);
            group->load(l, kArchiveVersion);
            const auto all = group->copyRebarList(true);
            ASSERT_EQ(all.size(), wantShape.size());
            for (size_t i = 0; i < all.size(); ++i) {
                RebarData& bar = *all[i];
                copied.push_back(bar.shape.lines);
                // Self-assignment leaves the lines as they are.
                const SingleLineList& self = bar.shape.lines;
                bar.editShape().lines = self;
                if (i % 3 == 0) {
                    // The bar's base lines move out and back in through a plain list.
                    SingleLineList base(std::move(bar.baseLines));
                    bar.editBaseLines() = std::move(base);
                }
                if (i % 2 == 0)
                    kept.push_back(all[i]);
            }
            for (size_t i = 0; i < all.size(); ++i)
                moved.push_back(std::move(all[i]->shape.lines));
            for (size_t i = 0; i < all.size(); ++i)
                all[i]->editShape().lines = moved[i];
        }
        // The group, its pool and every other bar are gone.
        for (size_t i = 0; i < wantShape.size(); ++i) {
            EXPECT_EQ(lineBits(copied[i]), wantShape[i]) << i;
            EXPECT_EQ(lineBits(moved[i]), wantShape[i]) << i;
        }
        // Kept bars are dropped on another thread, the lines taken from them on this one.
        std::thread other([&] {
            for (size_t k = 0; k < kept.size(); ++k) {
                EXPECT_EQ(lineBits(kept[k]->shape.lines), wantShape[2 * k]) << k;
                EXPECT_EQ(lineBits(kept[k]->baseLines), wantBase[2 * k]) << k;
            }
            kept.clear();
        });
        other.join();
        copied.clear();
        moved.clear();
    }
}
