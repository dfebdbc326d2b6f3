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
#include "recognition/UniformSetting.h"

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

// Channels built one after another on one thread, whose kept texts the collection renews in
// place, find what the same channels find on a thread that makes every text anew, while the
// channels grow past the kept blocks, shrink, or pass the most lines kept, and while a caller
// holds on to a record, a text or a copy of a text of a channel that is gone, or gave a text
// another record and kept its own: what the caller holds stays as it was.
TEST(NotationSearch, RenewedKeptTextsFindWhatTextsMadeAnewFind)
{
    const std::u16string lines[] = {u"KL1(2) 300x600", u"\u00828@100/200(2)", u"2\u008225;4\u008225", u"2\u008220",
                                    u"KL2(1) 250x500", u"4\u008222 2/2 (two lines)\n2\u008216"};
    const auto floorOf = [&](int seed, int blocks) {
        std::mt19937 random(6700 + seed);
        std::uniform_real_distribution<double> unit(0, 1);
        std::vector<NotationTextSource> texts;
        for (int k = 0; k < blocks; ++k) {
            const double x = unit(random) * 40, z = unit(random) * 30, h = 0.3 + 0.2 * unit(random);
            texts.push_back(plainText(lines[random() % 2 == 0 ? 0 : 4], x, z, 2.0, h));
            texts.push_back(plainText(lines[1], x, z + 1.25 * h, 2.0, h));
            texts.push_back(plainText(lines[2 + random() % 4], x, z + 2.5 * h, 1.8, h));
            // Bars in pieces of one line, which join into longer lines.
            for (int piece = 0; piece < int(random() % 4); ++piece)
                texts.push_back(plainText(lines[3], x + 3 + 1.1 * piece, z, 1.0, h));
        }
        std::shuffle(texts.begin(), texts.end(), random);
        return texts;
    };
    // What a caller holds of a gone channel, and what it was when taken.
    struct Held {
        std::shared_ptr<UniformSetting> record;
        std::shared_ptr<NotationText> text;
        std::vector<NotationText> copies;
        std::string was;
    };
    const auto heldNow = [](const Held& h) {
        std::string out;
        const auto recordOf = [&](const UniformSetting& r) {
            out += std::to_string(r.flags) + " " + r.name.asUTF8() + " " + std::to_string(r.top.values[0]) + " " +
                   std::to_string(r.bottom.values[1]) + ";";
        };
        if (h.record)
            recordOf(*h.record);
        if (h.text) {
            out += std::string(h.text->lines.empty() ? "-" : "+") + std::to_string(h.text->width) + ";";
            recordOf(*h.text->notation);
        }
        for (const NotationText& t : h.copies)
            recordOf(*t.notation);
        return out;
    };
    // 2,900 blocks make more lines than the thread keeps blocks for.
    const int sizes[] = {60, 90, 90, 20, 300, 300, 6, 0, 140, 141, 2900, 80, 80, 2};
    const auto buildInTurn = [&](bool renew, std::vector<std::vector<std::string>>& found, std::vector<Held>& held) {
        renewKeptNotationTexts(renew);
        for (int k = 0; k < int(std::size(sizes)); ++k) {
            NotationChannel channel;
            collectNotationTexts(floorOf(k, sizes[k]), {}, kBeamTolerances, channel);
            buildNotationLabels(channel, kBeamTolerances, true, {}, {});
            found.push_back(channelDescription(channel, {}));
            if (channel.texts.empty())
                continue;
            const size_t pick = size_t(k * 7) % channel.texts.size();
            Held h;
            switch (k % 5) {
            case 1:  // a record
                h.record = channel.texts[pick]->notation;
                break;
            case 2:  // a text
                h.text = channel.texts[pick];
                break;
            case 3:  // a copy of a text, holding its record
                h.copies.push_back(*channel.texts[pick]);
                break;
            case 4:  // a text given a record of its own, the caller keeping the one it had
                h.record = std::exchange(channel.texts[pick]->notation, std::make_shared<UniformSetting>());
                break;
            default:
                continue;
            }
            h.was = heldNow(h);
            held.push_back(std::move(h));
        }
    };
    std::vector<std::vector<std::string>> renewed, madeAnew;
    std::vector<Held> heldRenewed, heldMadeAnew;
    std::thread([&] { buildInTurn(true, renewed, heldRenewed); }).join();
    std::thread([&] { buildInTurn(false, madeAnew, heldMadeAnew); }).join();
    ASSERT_EQ(renewed.size(), madeAnew.size());
    for (size_t k = 0; k < renewed.size(); ++k) {
        EXPECT_EQ(renewed[k], madeAnew[k]) << k;
        if (sizes[k] > 10)
            EXPECT_GT(renewed[k].size(), size_t(sizes[k] / 2)) << k;
    }
    ASSERT_EQ(heldRenewed.size(), heldMadeAnew.size());
    for (size_t i = 0; i < heldRenewed.size(); ++i) {
        EXPECT_EQ(heldNow(heldRenewed[i]), heldRenewed[i].was) << i;
        EXPECT_EQ(heldRenewed[i].was, heldMadeAnew[i].was) << i;
    }
}

// Every field of a record, written out.
std::string recordFields(const UniformSetting& r)
{
    std::string out = std::to_string(r.flags) + " [" + r.name.asUTF8() + "]";
    for (const int32_t v : {r.spanCount, r.width, r.height, r.onsiteHeight0, r.onsiteHeight1, r.stirrupDiameter1,
                            r.stirrupSpacing1, r.stirrupLegs1, r.stirrupDiameter2, r.stirrupSpacing2, r.stirrupLegs2,
                            r.stirrupGrade1, r.stirrupGrade2, r.torsionCount, r.torsionDiameter, r.torsionGrade,
                            r.sideCount, r.sideDiameter, r.sideGrade})
        out += " " + std::to_string(v);
    for (const UniformSetting::BarGroup* g : {&r.top, &r.bottom}) {
        out += " |";
        for (const int32_t v : g->values)
            out += " " + std::to_string(v);
        for (const int32_t v : g->grades)
            out += " " + std::to_string(v);
    }
    return out + " " + std::to_string(r.levelDifference);
}

// Every field of a record set to something no new record holds.
void scribbleOver(UniformSetting& r, int seed)
{
    r.flags = 0xFFFFu + unsigned(seed);
    r.name = "scribbled " + std::to_string(seed);
    for (int32_t* v : {&r.spanCount, &r.width, &r.height, &r.onsiteHeight0, &r.onsiteHeight1, &r.stirrupDiameter1,
                       &r.stirrupSpacing1, &r.stirrupLegs1, &r.stirrupDiameter2, &r.stirrupSpacing2, &r.stirrupLegs2,
                       &r.stirrupGrade1, &r.stirrupGrade2, &r.torsionCount, &r.torsionDiameter, &r.torsionGrade,
                       &r.sideCount, &r.sideDiameter, &r.sideGrade})
        *v = 900 + seed;
    for (UniformSetting::BarGroup* g : {&r.top, &r.bottom}) {
        g->values.fill(-7 - seed);
        g->grades.fill(77);
    }
    r.levelDifference = 3.5f + float(seed);
}

// The collection takes the records of the block its thread kept, set to a new record's values
// where they lie: channels of growing, shrinking and too many lines built one after the other
// on one thread, every record of each scribbled over once it was built (the channel then let
// go), collect texts whose every record is a new record's, and find what the same channels
// find on a thread whose collections clear the kept block and make each record again.
TEST(NotationSearch, KeptRecordsSetInPlaceAreNewRecordsAsWhenMadeAgain)
{
    const std::u16string lines[] = {u"KL1(2) 300x600", u"\u00828@100/200(2)", u"2\u008225;4\u008225", u"2\u008220",
                                    u"WKL2(3A) 250x500", u"G4\u008212", u"N2\u008216", u"(-0.100)"};
    const auto floorOf = [&](int seed, int blocks) {
        std::mt19937 random(7300 + seed);
        std::uniform_real_distribution<double> unit(0, 1);
        std::vector<NotationTextSource> texts;
        for (int k = 0; k < blocks; ++k) {
            const double x = unit(random) * 40, z = unit(random) * 30, h = 0.3 + 0.2 * unit(random);
            for (int line = 0; line < 4; ++line)
                texts.push_back(plainText(lines[random() % std::size(lines)], x, z + 1.25 * h * line, 2.0, h));
            if (k % 3 == 0)  // a text of two lines
                texts.push_back(plainText(lines[0] + u"\n" + lines[random() % std::size(lines)], x + 4, z, 2.0, h));
        }
        std::shuffle(texts.begin(), texts.end(), random);
        return texts;
    };
    const std::string blank = recordFields(UniformSetting());
    const int sizes[] = {50, 80, 80, 10, 300, 3, 0, 120, 4000, 60, 61, 1};
    const auto buildInTurn = [&](bool remake, std::vector<std::vector<std::string>>& found) {
        remakeKeptNotationRecords(remake);
        for (int k = 0; k < int(std::size(sizes)); ++k) {
            NotationChannel channel;
            collectNotationTexts(floorOf(k, sizes[k]), {}, kBeamTolerances, channel);
            size_t stale = 0;
            for (const auto& text : channel.texts)
                stale += recordFields(*text->notation) != blank;
            EXPECT_EQ(stale, 0u) << remake << " " << k;
            buildNotationLabels(channel, kBeamTolerances, true, {}, {});
            found.push_back(channelDescription(channel, {}));
            for (size_t i = 0; i < channel.texts.size(); ++i)
                scribbleOver(*channel.texts[i]->notation, int(i % 5));
        }
    };
    std::vector<std::vector<std::string>> setInPlace, madeAgain;
    std::thread([&] { buildInTurn(false, setInPlace); }).join();
    std::thread([&] { buildInTurn(true, madeAgain); }).join();
    ASSERT_EQ(setInPlace.size(), madeAgain.size());
    for (size_t k = 0; k < setInPlace.size(); ++k) {
        EXPECT_EQ(setInPlace[k], madeAgain[k]) << k;
        if (sizes[k] > 10)
            EXPECT_GT(setInPlace[k].size(), size_t(sizes[k] / 2)) << k;
    }
}

}  // namespace
}  // namespace zel
