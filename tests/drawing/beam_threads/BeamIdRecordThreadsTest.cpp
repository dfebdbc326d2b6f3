// Beams' identification records read on several threads at once, the same beams on every thread,
// while the beams' bar lists are kept from one record to the next: each record is the one every
// group read again gives, read on this thread before.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "../../beam/BeamFixture.h"
#include "beam/Beam2.h"
#include "beam/BeamIdRecordKeeping.h"
#include "catalogue/ComponentNumbering.h"

namespace zel {
namespace {

TEST(BeamIdRecordThreads, RecordsOnFourThreadsAreThoseOfEveryGroupReadAgain)
{
    test::beam::defineBeamType("B-test");
    test::beam::BeamFloor f;
    std::vector<std::shared_ptr<Beam2>> beams;
    for (int i = 0; i < 24; ++i) {
        auto beam = f.beam(0, 1.0f * float(i), 3.0f + 0.25f * float(i), 1.0f * float(i) + 0.3f);
        beam->regenerate();
        beams.push_back(beam);
    }
    std::vector<std::shared_ptr<IDData>> expected;
    keepBeamIdRecords(false);
    for (const auto& beam : beams)
        expected.push_back(beam->makeIdData());
    keepBeamIdRecords(true);
    std::vector<std::vector<std::shared_ptr<IDData>>> got(4, std::vector<std::shared_ptr<IDData>>(beams.size()));
    std::vector<std::thread> threads;
    for (size_t t = 0; t < got.size(); ++t)
        threads.emplace_back([&, t] {
            // Each thread starts at another beam, so that threads meet on one beam's record.
            for (int round = 0; round < 6; ++round)
                for (size_t k = 0; k < beams.size(); ++k) {
                    const size_t b = (k + 5 * t) % beams.size();
                    got[t][b] = beams[b]->makeIdData();
                }
        });
    for (auto& thread : threads)
        thread.join();
    for (size_t t = 0; t < got.size(); ++t) {
        for (size_t b = 0; b < beams.size(); ++b)
            for (size_t k = 0; k < expected[b]->lists.size(); ++k)
                EXPECT_EQ(expected[b]->lists[k], got[t][b]->lists[k]) << "thread " << t << " beam " << b << " list " << k;
    }
    size_t hoops = 0;
    for (const auto& record : expected)
        hoops += record->lists[14].size();
    EXPECT_GT(hoops, 200u);
}

}  // namespace
}  // namespace zel
