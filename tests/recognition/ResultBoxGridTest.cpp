#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "HashedBoxGridReference.h"
#include "recognition/ResultBoxGrid.h"

namespace zel {
namespace {

// A list of boxes as floors give them (results close together, some large, some invalid) or
// scattered over a huge area, so that both the array of cells and the hash table are met.
std::vector<ResultPlanBox> randomBoxes(std::mt19937& random, int shape)
{
    std::uniform_real_distribution<float> unit(0, 1);
    const float area = shape == 0 ? 60.0f : shape == 1 ? 5.0f : shape == 2 ? 2e6f : 3e9f;
    const size_t count = size_t(random() % 400);
    std::vector<ResultPlanBox> boxes;
    for (size_t i = 0; i < count; ++i) {
        ResultPlanBox b;
        const unsigned kind = random() % 40;
        b.valid = kind != 0;
        b.minX = (unit(random) - 0.3f) * area;
        b.minZ = (unit(random) - 0.3f) * area;
        const float size = kind == 1 ? area : kind == 2 ? 0.0f : unit(random) * 4;
        b.maxX = b.minX + size * unit(random);
        b.maxZ = b.minZ + size * unit(random);
        if (kind == 3)
            b.maxX = std::numeric_limits<float>::infinity();
        if (kind == 4)
            b.minZ = -std::numeric_limits<float>::infinity();
        if (kind == 5)  // a box repeated: both keep their places
            b = boxes.empty() ? b : boxes[random() % boxes.size()];
        boxes.push_back(b);
    }
    return boxes;
}

TEST(ResultBoxGrid, CandidatesAreThoseOfTheHashedCells)
{
    // Random lists of every spread, queried with boxes inside, around and far outside them,
    // invalid ones and ones over more cells than a query walks: the same entries in the same
    // order as the grid keeping every cell in a hash table.
    std::mt19937 random(4711);
    std::uniform_real_distribution<float> unit(0, 1);
    size_t found = 0;
    for (int round = 0; round < 240; ++round) {
        const std::vector<ResultPlanBox> boxes = randomBoxes(random, round % 4);
        const ResultBoxGrid grid(boxes);
        const box_grid_reference::HashedBoxGrid reference(boxes);
        std::vector<size_t> got, expected;
        for (int q = 0; q < 200; ++q) {
            ResultPlanBox b;
            if (!boxes.empty() && q % 2 == 0) {
                b = boxes[random() % boxes.size()];
            } else {
                const float area = round % 4 == 0 ? 80.0f : round % 4 == 1 ? 8.0f : 3e6f;
                b.valid = q % 17 != 0;
                b.minX = (unit(random) - 0.5f) * area;
                b.minZ = (unit(random) - 0.5f) * area;
                const float size = q % 11 == 0 ? area : unit(random) * 6;
                b.maxX = b.minX + size;
                b.maxZ = b.minZ + size * unit(random);
            }
            if (q % 23 == 0)
                b.minX = std::nanf("");
            grid.candidates(b, got);
            reference.candidates(b, expected);
            ASSERT_EQ(got, expected) << "round " << round << ", query " << q;
            found += got.size();
        }
    }
    EXPECT_GT(found, 0u);
}

}  // namespace
}  // namespace zel
