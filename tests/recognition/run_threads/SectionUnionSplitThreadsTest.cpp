// The wall merge's unions on the pool, a few jobs each taking the next group, against the former
// one job per group and the calling thread alone: seeded runs of wall groups of mixed sizes, with
// outlines the union refuses; every group's pieces and every section's merge mark the same. Run
// under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "recognition/ElementSection.h"
#include "runtime/ThreadPool.h"

using zel::ElementSection;

namespace {

// Groups of overlapping wall rectangles along zigzag runs, some groups long, some a single wall;
// now and then a crossed outline (refused by the union) or a ring of four walls (a piece with a hole).
std::vector<ElementSection> randomSections(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<ElementSection> sections;
    const int groups = 1 + int(random() % 24);
    for (int g = 0; g < groups; ++g) {
        const float ox = float(g % 6) * 40.0f, oz = float(g / 6) * 40.0f;
        auto rect = [&sections](float x0, float z0, float x1, float z1, bool clockwise) {
            ElementSection s;
            s.outline = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
            if (clockwise)
                std::reverse(s.outline.begin(), s.outline.end());
            s.height = 2.9f;
            sections.push_back(std::move(s));
        };
        switch (random() % 5) {
        case 0: {  // a ring enclosing a room
            rect(ox, oz, ox + 5, oz + 0.2f, false);
            rect(ox + 4.8f, oz, ox + 5, oz + 4, true);
            rect(ox, oz + 3.8f, ox + 5, oz + 4, false);
            rect(ox, oz, ox + 0.2f, oz + 4, false);
            break;
        }
        case 1: {  // a crossed outline next to a wall
            ElementSection crossed;
            crossed.outline = {{ox, oz}, {ox + 2, oz + 2}, {ox + 2, oz}, {ox, oz + 2}};
            sections.push_back(std::move(crossed));
            rect(ox + 1, oz, ox + 4, oz + 0.2f, false);
            break;
        }
        default: {
            float x = ox, z = oz;
            const int walls = 1 + int(random() % 12);
            for (int w = 0; w < walls; ++w) {
                const float l = 2.0f + 3.0f * unit(random);
                if (w % 2 == 0) {
                    rect(x, z, x + l, z + 0.2f, random() % 2 == 0);
                    x += l - 0.2f;
                } else {
                    rect(x, z, x + 0.2f, z + l, random() % 2 == 0);
                    z += l - 0.2f;
                }
            }
        }
        }
    }
    std::shuffle(sections.begin(), sections.end(), random);
    return sections;
}

// One run on a fresh copy of the sections: every group's pieces as text, then the merge marks.
template <class Unite>
std::vector<std::string> unitedText(const std::vector<ElementSection>& source, Unite unite)
{
    std::vector<ElementSection> sections = source;
    const auto groups = zel::groupSectionsByBounds(sections);
    const std::vector<std::vector<ElementSection>> results = unite(groups);
    std::vector<std::string> out;
    EXPECT_EQ(results.size(), groups->size());
    for (const auto& list : results) {
        std::string text;
        for (const ElementSection& piece : list) {
            text += "piece h" + std::to_string(piece.height) + ":";
            for (const auto& p : piece.outline)
                text += " " + std::to_string(p.x) + "," + std::to_string(p.y);
            for (const auto& hole : piece.holes) {
                text += " | hole";
                for (const auto& p : hole)
                    text += " " + std::to_string(p.x) + "," + std::to_string(p.y);
            }
            text += ";";
        }
        out.push_back(std::move(text));
    }
    std::string marks;
    for (const ElementSection& s : sections)
        marks += char('0' + s.mergeMark);
    out.push_back(marks);
    return out;
}

}  // namespace

TEST(SectionUnionSplit, JobsTakingTheNextGroupGiveWhatAJobPerGroupAndOneThreadGave)
{
    zel::ThreadPool pool(4);
    size_t holes = 0, refused = 0, groups = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const std::vector<ElementSection> sections = randomSections(random);
        const auto alone = unitedText(sections, [](const auto& g) { return zel::uniteSectionGroupsJobEach(g, nullptr); });
        const auto jobEach = unitedText(sections, [&pool](const auto& g) { return zel::uniteSectionGroupsJobEach(g, &pool); });
        const auto split = unitedText(sections, [&pool](const auto& g) { return zel::uniteSectionGroups(g, &pool); });
        ASSERT_EQ(alone, jobEach);
        ASSERT_EQ(alone, split);
        for (size_t g = 0; g + 1 < split.size(); ++g)
            holes += split[g].find("hole") != std::string::npos;
        refused += std::count(split.back().begin(), split.back().end(), '0');
        groups += split.size() - 1;
    }
    // The cases the seeds are meant to reach.
    EXPECT_GT(holes, 0u);
    EXPECT_GT(refused, 0u);
    EXPECT_GT(groups, 300u);
}

TEST(SectionUnionSplit, OneGroupOrNoPoolRunsOnTheCallingThread)
{
    zel::ThreadPool pool(3);
    std::vector<ElementSection> one;
    for (int w = 0; w < 3; ++w) {
        ElementSection s;
        s.outline = {{float(w), 0}, {float(w) + 1.5f, 0}, {float(w) + 1.5f, 0.2f}, {float(w), 0.2f}};
        one.push_back(std::move(s));
    }
    const auto oracle = unitedText(one, [](const auto& g) { return zel::uniteSectionGroupsJobEach(g, nullptr); });
    EXPECT_EQ(oracle, unitedText(one, [&pool](const auto& g) { return zel::uniteSectionGroups(g, &pool); }));
    EXPECT_EQ(oracle, unitedText(one, [](const auto& g) { return zel::uniteSectionGroups(g, nullptr); }));
    EXPECT_EQ(oracle.size(), 2u);  // one group and the marks
    std::vector<ElementSection> none;
    EXPECT_EQ(unitedText(none, [&pool](const auto& g) { return zel::uniteSectionGroups(g, &pool); }).size(), 1u);
}
