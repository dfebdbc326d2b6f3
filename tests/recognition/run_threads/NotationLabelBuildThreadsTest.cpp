// The notation collection and label build keep their blocks and working lists on their thread
// from call to call: what a build finds on a thread that built others before is what a build on a
// thread of its own, with new blocks and lists, finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../NotationChannelDescription.h"
#include "recognition/NotationLabels.h"

namespace zel {
namespace {

using notationtest::channelDescription;
using notationtest::plainText;

const NotationTolerances kBeamTolerances{0.05234, 0.002};

// The collection and the label build keep their blocks and working lists on their thread from
// call to call: channels of many and of few texts built one after the other on one thread (some
// kept by their callers meanwhile, one collected into again) find what each finds on a thread of
// its own, whose blocks and lists are new, and the kept ones keep what they found.
TEST(NotationSearch, LabelBuildsOneAfterAnotherFindWhatABuildOnANewThreadFinds)
{
    const std::u16string lines[] = {u"KL1(2) 300x600", u"\u00828@100/200(2)", u"2\u008225;4\u008225", u"2\u008220",
                                    u"KL2(1) 250x500", u"4\u008222 2/2"};
    const auto floorOf = [&](int seed, int blocks) {
        std::mt19937 random(6100 + seed);
        std::uniform_real_distribution<double> unit(0, 1);
        std::vector<NotationTextSource> texts;
        for (int k = 0; k < blocks; ++k) {
            const double x = unit(random) * 40, z = unit(random) * 30, h = 0.3 + 0.2 * unit(random);
            texts.push_back(plainText(lines[random() % 2 == 0 ? 0 : 4], x, z, 2.0, h));
            texts.push_back(plainText(lines[1], x, z + 1.25 * h, 2.0, h));
            texts.push_back(plainText(lines[2 + random() % 2], x, z + 2.5 * h, 1.8, h));
            // The name in two pieces of one line, and loose bars around.
            texts.push_back(plainText(u"KL3(1)", x + 3, z, 0.8, h));
            texts.push_back(plainText(u"200x400", x + 3.9, z + 0.02, 1.0, h));
            texts.push_back(plainText(lines[3 + random() % 3], x + unit(random) * 4, z - 1 + unit(random), 1.0 + unit(random), h));
            // Texts far out along, beyond the last key step, whose sorted order then no longer
            // follows their places (the joining's range look answers for them).
            if (k % 5 == 0)
                for (const double far : {HUGE_VAL, 3.0e7 + 10 * unit(random), 2.0e7})
                    texts.push_back(plainText(lines[3], far, z + unit(random), 1.0, h));
        }
        std::shuffle(texts.begin(), texts.end(), random);
        return texts;
    };
    const auto describe = [&](const std::vector<NotationTextSource>& texts) {
        NotationChannel channel;
        collectNotationTexts(texts, {}, kBeamTolerances, channel);
        buildNotationLabels(channel, kBeamTolerances, true, {}, {});
        return channelDescription(channel, {});
    };
    // 2,800 blocks make more lines than the thread keeps blocks for.
    const int sizes[] = {300, 4, 120, 1, 0, 2800, 300, 37, 2};
    std::vector<std::vector<std::string>> inTurn;
    // Some channels stay with their caller while the next are built, one is cleared by the
    // collection of the next into it: what a kept channel holds stays as it was found.
    std::vector<std::pair<std::shared_ptr<NotationChannel>, std::vector<std::string>>> kept;
    auto reused = std::make_shared<NotationChannel>();
    for (int k = 0; k < int(std::size(sizes)); ++k) {
        const std::vector<NotationTextSource> texts = floorOf(k, sizes[k]);
        auto channel = k % 3 == 1 ? reused : std::make_shared<NotationChannel>();
        collectNotationTexts(texts, {}, kBeamTolerances, *channel);
        buildNotationLabels(*channel, kBeamTolerances, true, {}, {});
        inTurn.push_back(channelDescription(*channel, {}));
        if (k % 3 == 0)
            kept.emplace_back(channel, inTurn.back());
    }
    for (const auto& [channel, found] : kept)
        EXPECT_EQ(channelDescription(*channel, {}), found);
    for (int k = 0; k < int(std::size(sizes)); ++k) {
        std::vector<std::string> alone;
        std::thread([&] { alone = describe(floorOf(k, sizes[k])); }).join();
        EXPECT_EQ(inTurn[size_t(k)], alone) << k;
        if (sizes[k] > 10)
            EXPECT_GT(alone.size(), size_t(sizes[k] / 2)) << k;
    }
}

}  // namespace
}  // namespace zel
