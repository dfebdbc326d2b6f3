// The bar statistics kept between runs while another thread edits the column's bar lists (under
// the groups' locks, as the list edits are made): once the edits stop, the next run gives what a
// run that keeps nothing gives. Run again under ThreadSanitizer by ./test.
#include <gtest/gtest.h>

#include <sstream>

#include "../../column/bars/ColumnStackFixture.h"
#include "ListEditsDuringRuns.h"

namespace zel {
namespace {

using testing::ColumnStack;

std::string statisticsDigest(const Column2& c)
{
    std::ostringstream out;
    out << c.barBounds.getMinimum().x << ' ' << c.barBounds.getMaximum().x << ' ' << c.barBounds.getMaximum().y
        << '\n';
    for (const auto& r : c.rebarGroupRecords)
        out << r.legendCode << ' ' << r.barClassCode << ' ' << r.bar.get() << ' ' << r.lineIndex << ' ' << r.count
            << '\n';
    for (RebarBatch* group : c.barSlots)
        if (group)
            for (const auto& bar : group->copyRebarList(true)) {
                out << bar.get() << ' ' << bar->barClassCode;
                for (int32_t n : bar->lineGroupNumbers)
                    out << ' ' << n;
                out << '\n';
            }
    return out.str();
}

// A vertical bar of the length at plan (x, z), not listed anywhere yet.
std::shared_ptr<RebarData> verticalBar(float length, float x, float z)
{
    auto bar = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
    SingleLine line;
    line.vertices = {SingleLine::Vertex(VORN::Vector3(0, 0, 0)), SingleLine::Vertex(VORN::Vector3(0, length, 0))};
    bar->editShape().lines.push_back(line);
    bar->assignOffset(VORN::Vector3(x, 0, z));
    bar->assignRadius(0.01f);
    return bar;
}

TEST(ColumnStatisticsThreads, ListEditsDuringRunsNeverLeaveAStaleKeptResult)
{
    ColumnStack stack;
    auto c = stack.column(0, 0, 0);
    c->setSixFlags(1);
    c->regenerate();
    const std::vector<RebarBatch*> groups = {c->verticalCornerBars, c->verticalBSideBars, c->hoops};
    for (RebarBatch* group : groups)
        ASSERT_NE(group, nullptr);
    // Bars taken off the lists stay alive: a run may still read one it found listed.
    std::vector<std::shared_ptr<RebarData>> taken;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::shared_ptr<RebarData>> made;
        for (int i = 0; i < 24; ++i)
            made.push_back(verticalBar(1.0f + 0.01f * float(i % 5 + round), 0.02f * float(i), 0.01f * float(round)));
        testsupport::editListsDuringRuns(groups, made, taken, [&] { c->collectRebarStatistics(); });
        c->collectRebarStatistics();
        const std::string kept = statisticsDigest(*c);
        c->rebarStatisticsKept = false;
        c->collectRebarStatistics();
        ASSERT_EQ(kept, statisticsDigest(*c));
    }
}

}  // namespace
}  // namespace zel
