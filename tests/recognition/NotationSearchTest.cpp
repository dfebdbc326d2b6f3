// Notation texts, labels and leaders of a floor's plan, and the notation search over a floor's
// results: stacking, joining, leaders tied to beams, columns and labels, labels beside beams,
// records and column names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSearch.h"
#include "recognition/NotationLabels.h"
#include "recognition/SearchResult.h"
#include "recognition/UniformSetting.h"
#include "NotationChannelDescription.h"

namespace zel {
namespace {

using VORN::Vector3;
using notationtest::channelDescription;
using notationtest::plainText;

std::vector<std::u16string> firstLines(const NotationChannel& channel)
{
    std::vector<std::u16string> out;
    for (const auto& t : channel.texts)
        out.push_back(t->lines.empty() ? u"" : t->lines.front());
    return out;
}

std::shared_ptr<SearchResult> rectResult(BPCSearch& search, int32_t kind, float x0, float z0, float x1, float z1)
{
    auto r = search.createResult(kind);
    r->recognisedOutline = {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)};
    return r;
}

const NotationTolerances kBeamTolerances{0.05234, 0.002};
const NotationTolerances kColumnTolerances{0.0034906601, 0.001};

TEST(NotationTexts, LinesOfOneTextAreSpacedOneLineHeightApartTheLastAtTheAnchor)
{
    NotationChannel channel;
    collectNotationTexts({plainText(u"A\nB\nC", 2, 5, 1.0, 0.4)}, {}, kBeamTolerances, channel);
    ASSERT_EQ(channel.texts.size(), 3u);
    EXPECT_EQ(firstLines(channel), (std::vector<std::u16string>{u"A", u"B", u"C"}));
    const double z[] = {4.2, 4.6, 5.0};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(channel.texts[i]->position[0], 2.0, 1e-9);
        EXPECT_NEAR(channel.texts[i]->position[1], z[i], 1e-9) << i;
        EXPECT_NEAR(channel.texts[i]->lineHeight, 0.4, 1e-9);
        EXPECT_EQ(channel.texts[i]->lines.size(), 1u);
    }
}

TEST(NotationTexts, DirectionsSnapAndHalfTurnedTextsShareTheGroup)
{
    NotationChannel channel;
    auto upright = plainText(u"KL1(2) 300x600", 0, 0, 2.0, 0.4);
    upright.dirX = 1 - 1e-9;
    upright.dirZ = 1e-5;
    auto turned = plainText(u"KL2(1) 250x500", 5, 0, 2.5, 0.4);
    turned.dirX = -1;
    turned.dirZ = 0;
    auto across = plainText(u"KL3(1) 250x500", 9, 0, 2.5, 0.4);
    across.dirX = 0;
    across.dirZ = 1;
    collectNotationTexts({upright, turned, across}, {}, kBeamTolerances, channel);
    EXPECT_EQ(channel.texts[0]->unitDirection, (PlanPoint{1, 0}));
    EXPECT_EQ(channel.texts[1]->unitDirection, (PlanPoint{1, 0}));
    EXPECT_EQ(channel.texts[2]->unitDirection, (PlanPoint{0, 1}));
    buildNotationLabels(channel, kBeamTolerances, true, {}, {});
    EXPECT_EQ(channel.labelGroups.size(), 2u);
}

TEST(NotationTexts, PiecesOfOneLineJoinWithinOneLineHeight)
{
    struct Case {
        double gap;
        bool joined;
    };
    for (const Case c : {Case{0.3, true}, Case{0.39, true}, Case{0.44, false}}) {
        SCOPED_TRACE(c.gap);
        NotationChannel channel;
        collectNotationTexts({plainText(u"2\u008225", 0, 0, 1.0, 0.4), plainText(u"4\u008225", 1.0 + c.gap, 0, 1.0, 0.4)},
                             {}, kBeamTolerances, channel);
        buildNotationLabels(channel, kBeamTolerances, true, {}, {});
        size_t texts = 0;
        std::u16string joined;
        for (const auto& group : channel.labelGroups)
            for (const auto& label : group)
                for (const auto& t : label->texts) {
                    ++texts;
                    joined = t->lines.front();
                }
        EXPECT_EQ(texts, c.joined ? 1u : 2u);
        if (c.joined)
            EXPECT_EQ(joined, u"2\u008225 4\u008225");
    }
}

// Lines read once serve every later text of the same line; a line holding a line feed is left
// as its record was (the reading takes one line at a time), so it is read afresh for each text,
// and texts with the same words but other records get what their own reading gives.
TEST(NotationTexts, RepeatedLinesReadAsEachTextOnItsOwn)
{
    const std::u16string lines[] = {u"2\u008225", u"KL1(2) 300x600", u"2\u008225\n4\u008222", u"2\u008225 4\u008225"};
    const auto channelOf = [&] {
        NotationChannel channel;
        for (int k = 0; k < 12; ++k) {
            auto t = std::make_shared<NotationText>();
            t->lines = {lines[k % 4]};
            t->position = {double(k % 3) * 5, double(k / 3) * 3};
            t->width = 1.5;
            t->lineHeight = 0.4;
            t->direction = t->unitDirection = {1, 0};
            t->notation->flags = k % 5 == 0 ? UniformSetting::hasName : 0;  // left by an earlier reading
            t->notation->spanCount = 1 + k % 2;
            channel.texts.push_back(t);
        }
        return channel;
    };
    NotationChannel swept = channelOf(), literal = channelOf();
    buildNotationLabels(swept, kBeamTolerances, true, {}, {}, NotationScan::sweep);
    buildNotationLabels(literal, kBeamTolerances, true, {}, {}, NotationScan::literal);
    ASSERT_EQ(swept.texts.size(), literal.texts.size());
    for (size_t i = 0; i < swept.texts.size(); ++i) {
        SCOPED_TRACE(i);
        const UniformSetting& a = *swept.texts[i]->notation;
        const UniformSetting& b = *literal.texts[i]->notation;
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(a.spanCount, b.spanCount);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.top.values, b.top.values);
        EXPECT_EQ(a.bottom.values, b.bottom.values);
        EXPECT_EQ(std::string(a.name.asUTF8()), std::string(b.name.asUTF8()));
    }
}

TEST(NotationTexts, ABlockOfNameSectionStirrupsAndBarsStacksIntoOneLabel)
{
    NotationChannel channel;
    collectNotationTexts({plainText(u"KL1(2) 300x600", 1, -1.9, 2.0, 0.4),
                          plainText(u"\u00828@100/200(2)", 1, -1.4, 2.0, 0.4),
                          plainText(u"2\u008225;4\u008225", 1, -0.9, 1.8, 0.4),
                          // A second section far below never joins the first block.
                          plainText(u"KL2(1) 250x500", 1, 3.0, 2.0, 0.4), plainText(u"300x700", 1, 3.5, 2.0, 0.4)},
                         {}, kBeamTolerances, channel);
    buildNotationLabels(channel, kBeamTolerances, true, {}, {});
    ASSERT_EQ(channel.labelGroups.size(), 1u);
    const auto& labels = channel.labelGroups[0];
    const NotationLabel* block = nullptr;
    for (const auto& l : labels)
        if (l->texts.size() == 3)
            block = l.get();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->texts[0]->lines.front(), u"KL1(2) 300x600");
    EXPECT_EQ(block->texts[2]->lines.front(), u"2\u008225;4\u008225");
    EXPECT_NEAR(block->alongMin(), 1.0f, 1e-6f);
    EXPECT_NEAR(block->alongMax(), 3.0f, 1e-6f);
    EXPECT_NEAR(block->perpMin(), -1.9f, 1e-6f);
    EXPECT_NEAR(block->perpMax(), -0.5f, 1e-6f);
    // Two lines that both carry a section are two labels.
    for (const auto& l : labels)
        if (l.get() != block) {
            uint32_t sections = 0;
            for (const auto& t : l->texts)
                sections += (t->notation->flags & UniformSetting::hasSection) != 0;
            EXPECT_LE(sections, 1u);
        }
}

TEST(NotationTexts, ColumnNamesNeverStack)
{
    NotationChannel channel;
    collectNotationTexts({plainText(u"KZ1", 0, 0, 0.6, 0.3), plainText(u"KZ2", 0, 0.35, 0.6, 0.3),
                          plainText(u"KZ3", 0, 0.7, 0.6, 0.3)},
                         {}, kColumnTolerances, channel);
    buildNotationLabels(channel, kColumnTolerances, false, {}, {});
    ASSERT_EQ(channel.labelGroups.size(), 1u);
    ASSERT_EQ(channel.labelGroups[0].size(), 3u);
    for (const auto& label : channel.labelGroups[0]) {
        EXPECT_EQ(label->texts.size(), 1u);
        EXPECT_EQ(label->texts[0]->notation->flags, UniformSetting::isColumnName);
    }
}

TEST(NotationLeaders, SegmentsMeetingEndToEndChainWithTheSharedPointBetween)
{
    NotationChannel channel;
    collectNotationTexts({}, {{0, 0, 1, 0}, {1, 0, 1, 1}, {-1, -1, 0, 0}}, kBeamTolerances, channel);
    ASSERT_EQ(channel.leaders.size(), 1u);
    const auto& p = channel.leaders[0]->points;
    ASSERT_EQ(p.size(), 4u);
    // One end to the other through the shared corners, whichever way round.
    const bool forward = std::fabs(p.front()[0] + 1) < 1e-9;
    const std::vector<PlanPoint> expected{{-1, -1}, {0, 0}, {1, 0}, {1, 1}};
    for (size_t i = 0; i < 4; ++i) {
        const PlanPoint& e = expected[forward ? i : 3 - i];
        EXPECT_NEAR(p[i][0], e[0], 1e-9);
        EXPECT_NEAR(p[i][1], e[1], 1e-9);
    }
}

// The block of the stacking test with a leader from its top down beside it into a beam.
struct BlockOverBeam {
    BlockOverBeam(double leaderX, double topZ)
    {
        beam = rectResult(search, kResultBeam, 0, 0, 6, 0.3f);
        other = rectResult(search, kResultBeam, 0, 5, 6, 5.3f);
        collectNotationTexts({plainText(u"KL1(2) 300x600", 1, -1.9, 2.0, 0.4),
                              plainText(u"\u00828@100/200(2)", 1, -1.4, 2.0, 0.4),
                              plainText(u"2\u008225;4\u008225", 1, -0.9, 1.8, 0.4)},
                             {{leaderX, topZ, leaderX, 0.15}, {4, 1, 5, 1}}, kBeamTolerances, channel);
        buildNotationLabels(channel, kBeamTolerances, true, {}, {});
        assignLeadersToGroups(channel, {1, 0});
        linkLeadersToResults(channel, search.list(4), false);
        linkLeadersToLabels(channel, true);
    }
    BPCSearch search;
    std::shared_ptr<SearchResult> beam, other;
    NotationChannel channel;
};

TEST(NotationLeaders, ALeaderAcrossTheTextsTiesTheBlockToTheBeamItEndsIn)
{
    BlockOverBeam b(0.9, -2.0);
    ASSERT_EQ(b.channel.leaders.size(), 2u);
    ASSERT_EQ(b.channel.leaderGroups.size(), 1u);
    ASSERT_EQ(b.channel.leaderGroups[0].size(), 1u);  // the leader along the texts is not given
    const NotationLeader& leader = *b.channel.leaderGroups[0][0];
    EXPECT_EQ(leader.beam.lock(), b.beam);
    ASSERT_TRUE(leader.label);
    EXPECT_EQ(leader.label->texts.size(), 3u);
    EXPECT_NEAR(leader.points.front()[1], -2.0, 1e-9);  // first point at the label
    // A leader starting too far above the block is tied to no label.
    BlockOverBeam far(0.9, -3.0);
    EXPECT_FALSE(far.channel.leaderGroups[0][0]->label);
}

TEST(NotationLeaders, ALeaderWithBothEndsInOneBeamTriesTheNextBeam)
{
    BPCSearch search;
    auto wide = rectResult(search, kResultBeam, 0, -1, 6, 1);
    auto beside = rectResult(search, kResultBeam, 0, 1.5f, 6, 1.8f);
    NotationLeader leader;
    leader.points = {{1, -0.5}, {1, 0.5}};
    linkLeaderToResult({&leader}, search.list(4), false);
    EXPECT_TRUE(leader.beam.expired());
    NotationLeader into;
    into.points = {{1, 0.5}, {1, 1.6}};
    linkLeaderToResult({&into}, search.list(4), false);
    EXPECT_EQ(into.beam.lock(), wide);  // the first end inside: reversed and taken
    EXPECT_NEAR(into.points.front()[1], 1.6, 1e-9);
}

TEST(NotationLeaders, BarsBesideABeamMatchWithinTwoLineHeightsAndHalfTheWidth)
{
    struct Case {
        double distance;
        bool matched;
    };
    for (const Case c : {Case{0.3, true}, Case{0.9, false}}) {
        SCOPED_TRACE(c.distance);
        BPCSearch search;
        auto beam = rectResult(search, kResultBeam, 0, 0, 6, 0.3f);
        NotationChannel channel;
        // The label's near edge lies `distance` beyond the beam's axis (z = 0.15).
        collectNotationTexts({plainText(u"2\u008225", 2, 0.15 + c.distance, 1.5, 0.35)}, {}, kBeamTolerances, channel);
        buildNotationLabels(channel, kBeamTolerances, true, {}, {});
        matchLabelsToBeams(channel, search.list(4));
        ASSERT_EQ(channel.labelGroups.at(0).size(), 1u);
        const NotationLabel& label = *channel.labelGroups[0][0];
        EXPECT_EQ(label.beam.lock() == beam, c.matched);
        if (c.matched)  // below the axis: the bars are the bottom bars
            EXPECT_TRUE(label.texts[0]->notation->flags & UniformSetting::hasBottomBars);
    }
}

TEST(NotationLeaders, OfTwoLabelsWithASectionTheOneWithMoreOverlapIsChosen)
{
    BPCSearch search;
    auto beam = rectResult(search, kResultBeam, 0, 0, 6, 0.3f);
    NotationChannel channel;
    collectNotationTexts({plainText(u"300x600", 0.5, 0.5, 5.0, 0.3), plainText(u"300x650", 4.5, -0.7, 3.0, 0.3)}, {},
                         kBeamTolerances, channel);
    buildNotationLabels(channel, kBeamTolerances, true, {}, {});
    matchLabelsToBeams(channel, search.list(4));
    int matched = 0;
    for (const auto& label : channel.labelGroups.at(0))
        if (label->beam.lock() == beam) {
            ++matched;
            EXPECT_EQ(label->texts[0]->lines.front(), u"300x600");
        }
    EXPECT_EQ(matched, 1);
}

TEST(NotationSearch, ABlockWithALeaderBecomesTheBeamsRecordAndTheLibrarySetting)
{
    BeamNotationSearch::rangeTextOfFloor = [](const FloorLayer*) { return std::string("3"); };
    static int floorTag = 0;
    BeamNotationSearch notation(reinterpret_cast<FloorLayer*>(&floorTag));
    BPCSearch search;
    auto beam = rectResult(search, kResultBeam, 0, 0, 6, 0.3f);
    auto bare = rectResult(search, kResultBeam, 0, 5, 6, 5.3f);
    notation.snapshot[0].texts = {plainText(u"KL1(2) 300x600", 1, -1.9, 2.0, 0.4),
                                  plainText(u"\u00828@100/200(2)", 1, -1.4, 2.0, 0.4),
                                  plainText(u"2\u008225;4\u008225", 1, -0.9, 1.8, 0.4)};
    notation.snapshot[0].leaderSegments = {{0.9, -2.0, 0.9, 0.15}};
    notation.searchBeams(search, {}, {});
    BeamNotationSearch::rangeTextOfFloor = nullptr;

    EXPECT_EQ(beam->getBeamSettingName(), "3F_KL1");
    EXPECT_EQ(bare->getBeamSettingName(), "");
    EXPECT_TRUE(search.beamLabelsDirty);
    EXPECT_TRUE(notation.recordsPending);
    ASSERT_EQ(notation.savedDirectionsX.size(), 1u);
    EXPECT_EQ(notation.savedDirectionsX[0], VORN::Vector2(1, 0));
    EXPECT_TRUE(notation.savedDirectionsY.empty());

    getPropertyLibrary(kPropertyBeamSection).purgeUnused();
    storeRecognizedBeamSettings(notation);
    EXPECT_FALSE(notation.recordsPending);
    const std::string stored = beam->getBeamSettingName();
    EXPECT_EQ(stored.rfind("3F_KL1_", 0), 0u) << stored;
    const auto setting = getBeam2DData(stored);
    ASSERT_TRUE(setting);
    EXPECT_NEAR(setting->width, 0.3f, 1e-6f);
    EXPECT_NEAR(setting->height, 0.6f, 1e-6f);
    EXPECT_NEAR(setting->rebarSpaceDensty_Hoop, 0.1f, 1e-6f);
    EXPECT_NEAR(setting->rebarSpace_Hoop, 0.2f, 1e-6f);
    EXPECT_EQ(setting->rebarCount_Top, 2);
    EXPECT_EQ(setting->rebarCount_Bottom, 4);
}

TEST(NotationSearch, ColumnsTakeTheNamesTheirLeadersPointTo)
{
    BeamNotationSearch notation;
    BPCSearch search;
    auto named = rectResult(search, kResultColumn, 0, 0, 0.5f, 0.5f);
    auto unnamed = rectResult(search, kResultColumn, 3, 0, 3.5f, 0.5f);
    unnamed->setColumnSettingName("OLD");
    // "KZ1" underlined by a leader that turns down into the first column.
    notation.snapshot[2].texts = {plainText(u" KZ1 ", 1, -1, 0.6, 0.3)};
    notation.snapshot[2].leaderSegments = {{1.7, -0.65, 0.25, -0.65}, {0.25, -0.65, 0.25, 0.25}};
    notation.searchColumnNames(search);
    EXPECT_EQ(named->getColumnSettingName(), "KZ1");
    EXPECT_EQ(unnamed->getColumnSettingName(), "");
    EXPECT_TRUE(search.columnLabelsDirty);
}

TEST(NotationSearch, NewSearchShowsTheXNotationOnly)
{
    BeamNotationSearch notation;
    EXPECT_EQ(notation.displayFlags, BeamNotationSearch::kShowX);
    EXPECT_TRUE(notation.showsX());
    EXPECT_FALSE(notation.showsY());
    ASSERT_EQ(notation.savedDirectionsX.size(), 1u);
    EXPECT_EQ(notation.savedDirectionsY[0], VORN::Vector2(0, 1));
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// Three collinear spans of one beam line between four columns; a KL1(n) block tied by its leader
// to the middle span.
struct ThreeSpans {
    explicit ThreeSpans(const std::u16string& name)
    {
        for (int i = 0; i < 4; ++i)
            columns.push_back(rectResult(search, kResultColumn, float(i) * 6.5f - 0.5f, -0.1f, float(i) * 6.5f, 0.4f));
        for (int i = 0; i < 3; ++i) {
            spans.push_back(rectResult(search, kResultBeam, float(i) * 6.5f, 0, float(i) * 6.5f + 6.0f, 0.3f));
            spans.back()->addLink(columns[size_t(i)]);
            spans.back()->addLink(columns[size_t(i) + 1]);
        }
        collectNotationTexts({plainText(name, 8, -1.9, 2.0, 0.4), plainText(u"\u00828@100/200(2)", 8, -1.4, 2.0, 0.4)},
                             {{7.9, -2.0, 7.9, 0.15}}, kBeamTolerances, channel);
        buildNotationLabels(channel, kBeamTolerances, true, {}, {});
        assignLeadersToGroups(channel, {1, 0});
        linkLeadersToResults(channel, search.list(4), false);
        linkLeadersToLabels(channel, true);
        splitLeaderLabels(channel);
        matchLabelsToBeams(channel, search.list(4));
        extendLabelsAlongSpans(channel, search.list(4));
    }
    const NotationLeader& leader() const { return *channel.leaderGroups.at(0).at(0); }
    BPCSearch search;
    std::vector<std::shared_ptr<SearchResult>> columns, spans;
    NotationChannel channel;
};

TEST(NotationLeaders, ANamedBlockPassesToTheOuterSpansOfItsLine)
{
    ThreeSpans three(u"KL1(3) 300x600");
    ASSERT_EQ(three.leader().beam.lock(), three.spans[1]);
    ASSERT_TRUE(three.leader().label);
    std::vector<std::shared_ptr<SearchResult>> took;
    for (const auto& weak : three.leader().beams)
        took.push_back(weak.lock());
    EXPECT_EQ(took.size(), 2u);
    for (const size_t outer : {size_t(0), size_t(2)})
        EXPECT_NE(std::find(took.begin(), took.end(), three.spans[outer]), took.end()) << outer;
    // Three spans named, one span labelled and two decrements: the counts add up.
    for (const auto& span : three.spans)
        EXPECT_TRUE(span->notationConsistent);
    EXPECT_EQ(three.leader().label->texts.front()->notation->spanCount, 1);

    // KL1(2) over the same three spans: the counts do not add up.
    ThreeSpans two(u"KL1(2) 300x600");
    for (const auto& span : two.spans)
        EXPECT_FALSE(span->notationConsistent);
}

}  // namespace
}  // namespace zel

#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

namespace zel {
namespace {

bool shown(const BaseObject& o)
{
    return (o.displayFlags & BaseObject::kVisible) != 0;
}

TEST(NotationSearch, DisplayDrawsTheMatchesAndFollowsTheSwitches)
{
    StrReferenceGraph drawing;
    auto xLayer = makeShape3D();
    auto nameLayer = makeShape3D();
    drawing.entityCategory(13).push_back(xLayer);
    drawing.entityCategory(15).push_back(nameLayer);
    auto xTexts = TextBatch::create();
    auto element = xTexts->addText();
    element->setFontSize(0.35f);
    drawing.textCategories[1].push_back(xTexts);

    BeamNotationSearch notation;
    BPCSearch search;
    rectResult(search, kResultBeam, 0, 0, 6, 0.3f);
    notation.snapshot[0].texts = {plainText(u"KL1(2) 300x600", 1, -1.9, 2.0, 0.4),
                                  plainText(u"\u00828@100/200(2)", 1, -1.4, 2.0, 0.4),
                                  plainText(u"2\u008225", 1, 0.6, 1.0, 0.35)};
    notation.snapshot[0].leaderSegments = {{0.9, -2.0, 0.9, 0.15}};
    notation.searchBeams(search, {}, {});
    notation.refreshDisplay(&drawing);
    ASSERT_TRUE(notation.leaderBoxShape && notation.proximityBoxShape && notation.connectorShape);
    // The block with its leader, the bars beside the beam with their connector.
    EXPECT_EQ(notation.leaderBoxShape->outline->lines.size(), 1u);
    EXPECT_EQ(notation.proximityBoxShape->outline->lines.size(), 1u);
    EXPECT_EQ(notation.connectorShape->outline->lines.size(), 4u);  // leader, connector, two arrows
    EXPECT_TRUE(notation.leaderBoxShape->outline->lines[0].closed);
    EXPECT_EQ(notation.leaderBoxShape->outline->lines[0].vertices.size(), 4u);
    EXPECT_TRUE(shown(*notation.connectorShape));
    EXPECT_TRUE(shown(*xLayer));
    EXPECT_TRUE(xTexts->visible);

    notation.displayFlags = 0;
    notation.refreshDisplay(&drawing);
    EXPECT_FALSE(shown(*notation.leaderBoxShape) || shown(*notation.proximityBoxShape) ||
                 shown(*notation.connectorShape));
    EXPECT_FALSE(shown(*xLayer));
    EXPECT_TRUE(shown(*nameLayer));  // the column-name layer stays
    EXPECT_FALSE(xTexts->visible);

    // The switches reach the floor's drawing: Y on (always drawn at once) shows the shapes
    // again but not the X layer; X on with refresh shows it, X off without refresh leaves it.
    // The key is no floor: the hook reading a floor's results must not follow it.
    FloorLayer* const floorKey = reinterpret_cast<FloorLayer*>(&drawing);
    notation.floor = floorKey;
    const auto savedDrawingOf = BeamNotationSearch::drawingOfFloor;
    const auto savedResultsOf = BeamNotationSearch::resultsOfFloor;
    BeamNotationSearch::resultsOfFloor = nullptr;
    static StrReferenceGraph* switchDrawing;
    switchDrawing = &drawing;
    BeamNotationSearch::drawingOfFloor = [](FloorLayer*) { return switchDrawing; };
    notation.setShowY(true);
    EXPECT_EQ(notation.displayFlags, BeamNotationSearch::kShowY);
    EXPECT_TRUE(shown(*notation.connectorShape));
    EXPECT_FALSE(shown(*xLayer));
    EXPECT_FALSE(xTexts->visible);
    notation.setShowX(true, true);
    EXPECT_TRUE(shown(*xLayer));
    EXPECT_TRUE(xTexts->visible);
    notation.setShowX(false);
    EXPECT_FALSE(notation.showsX());
    EXPECT_TRUE(shown(*xLayer));  // no refresh asked: the drawing waits
    notation.setShowX(false, true);
    EXPECT_FALSE(shown(*xLayer));
    BeamNotationSearch::drawingOfFloor = savedDrawingOf;
    BeamNotationSearch::resultsOfFloor = savedResultsOf;
    notation.floor = nullptr;

    BeamNotationSearch::scaleTexts(&drawing, 0.0005f);
    EXPECT_FLOAT_EQ(element->fontSize, 0.35f);
    BeamNotationSearch::scaleTexts(&drawing, 1.1f);
    EXPECT_FLOAT_EQ(element->fontSize, 0.385f);
    BeamNotationSearch::scaleTexts(nullptr, 1.1f);

    xTexts->setPosition(VORN::Vector3(1, 2, 3));
    BeamNotationSearch::liftTexts(drawing);
    EXPECT_EQ(xTexts->getPosition(), VORN::Vector3(1, 0.01f, 3));
}

}  // namespace
}  // namespace zel

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

namespace zel {
namespace {

TEST(NotationSearch, SavedDirectionsBlockAndItsCutOffPrefixes)
{
    BeamNotationSearch notation;
    notation.savedDirectionsX = {VORN::Vector2(1, 0), VORN::Vector2(0.6f, 0.8f)};
    notation.savedDirectionsY = {};
    ArchiveWriter w;
    notation.saveDirections(w);
    // Per list a count, then the 32-bit patterns of x and z as varints.
    ArchiveWriter expected;
    expected.writeInt(int64_t(2));
    for (float v : {1.0f, 0.0f, 0.6f, 0.8f})
        expected.writeFloat(v);
    expected.writeInt(int64_t(0));
    EXPECT_EQ(w.bytes(), expected.bytes());

    BeamNotationSearch back;
    Loader l(w.bytes());
    back.loadDirections(l, 197);
    EXPECT_TRUE(l.atEnd());
    EXPECT_EQ(back.savedDirectionsX, notation.savedDirectionsX);
    ASSERT_EQ(back.savedDirectionsY.size(), 1u);  // an empty list reads as its axis
    EXPECT_EQ(back.savedDirectionsY[0], VORN::Vector2(0, 1));

    // The same block byte for byte: count 2, then 1.0f (0x3F800000), 0.0f, 0.6f (0x3F19999A),
    // 0.8f (0x3F4CCCCD), count 0; after the writer's leading zero.
    const std::string golden{"\x00"
                             "\x02"
                             "\x80\x80\x80\xF8\x07"
                             "\x00"
                             "\x9A\xE6\xCC\xF1\x07"
                             "\x8D\xB3\xE6\xF4\x07"
                             "\x00",
                             19};
    EXPECT_EQ(w.bytes(), golden);

    for (size_t cut = 0; cut < w.bytes().size(); ++cut) {
        BeamNotationSearch shortRead;
        Loader prefix(w.bytes().substr(0, cut));
        EXPECT_THROW(shortRead.loadDirections(prefix, 197), LoaderError) << cut;
    }
    // Before version 197 there is no block: nothing is read.
    BeamNotationSearch older;
    older.savedDirectionsX.clear();
    Loader none(w.bytes());
    older.loadDirections(none, 196);
    EXPECT_FALSE(none.atEnd());
    ASSERT_EQ(older.savedDirectionsX.size(), 1u);
    EXPECT_EQ(older.savedDirectionsX[0], VORN::Vector2(1, 0));
}

}  // namespace
}  // namespace zel

#include <algorithm>
#include <limits>
#include <random>

namespace zel {
namespace {

// Polylines cut into segments and shuffled, some segments turned round, a piece starting on the
// end of the one before or a little beside it (within the sharing distance or just beyond it,
// at places all over the cells of the index): the indexed chaining joins exactly what the literal
// scan of every later leader joins.
TEST(NotationLeaders, IndexedChainingJoinsAsTheLiteralScan)
{
    std::mt19937 random(1587);
    std::uniform_real_distribution<double> step(-1.0, 1.0);
    const std::array<double, 2> gaps[] = {{0, 0},           {1.5e-4, 0},   {0, -1.9e-4}, {1.2e-4, 1.2e-4},
                                          {-1.4e-4, 1.3e-4}, {-1.99e-4, 0}, {2.1e-4, 0},  {1.5e-4, -1.5e-4}};
    std::vector<std::array<double, 4>> segments;
    for (int line = 0; line < 80; ++line) {
        double x = line * 3.0 + line * 1.37e-5, z = line % 7 * 0.731e-4;
        const int pieces = 1 + line % 6;
        for (int k = 0; k < pieces; ++k) {
            const auto& gap = gaps[random() % 8];
            x += gap[0];
            z += gap[1];
            // Turning pieces (collinear ones would merge in the line set first).
            const double nx = x + (k % 2 ? 0.0 : 1.0 + 0.1 * step(random)), nz = z + (k % 2 ? 1.0 : 0.0);
            if (random() % 2)
                segments.push_back({x, z, nx, nz});
            else
                segments.push_back({nx, nz, x, z});
            x = nx;
            z = nz;
        }
    }
    segments.push_back({1e300, 0, 1e300, 1});  // far out: one cell for all such ends
    std::shuffle(segments.begin(), segments.end(), random);
    NotationChannel literal, indexed;
    collectNotationTexts({}, segments, kBeamTolerances, literal, NotationScan::literal);
    collectNotationTexts({}, segments, kBeamTolerances, indexed, NotationScan::sweep);
    ASSERT_EQ(literal.leaders.size(), indexed.leaders.size());
    EXPECT_LT(literal.leaders.size(), segments.size());
    for (size_t i = 0; i < literal.leaders.size(); ++i)
        EXPECT_EQ(literal.leaders[i]->points, indexed.leaders[i]->points) << i;
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// A floor of scattered notation blocks and leaders in all directions, in beam and column mode:
// the indexed leader-to-label ties are those of the literal scan of every label, the leader
// turned round alike.
TEST(NotationLeaders, IndexedLabelTiesAsTheLiteralScan)
{
    std::mt19937 random(8714);
    std::uniform_real_distribution<double> across(0, 60), offset(-3, 3), height(0.25, 0.6);
    const std::u16string lines[] = {u"KL1(2) 300x600", u"\u00828@100/200(2)", u"2\u008225;4\u008225", u"2\u008220", u"KZ1"};
    std::vector<NotationTextSource> texts;
    std::vector<std::array<double, 4>> segments;
    for (int i = 0; i < 300; ++i) {
        const double x = across(random), z = across(random), h = height(random);
        texts.push_back(plainText(lines[random() % 5], x, z, 1.0 + double(random() % 20) / 10, h));
        if (i % 2 == 0)
            texts.push_back(plainText(lines[random() % 5], x, z + h, 1.5, h));
        const double sx = x + offset(random) / 3, sz = z + offset(random) / 3;
        segments.push_back({sx, sz, sx + offset(random) / 10, sz + offset(random)});
        if (i % 3 == 0)
            segments.push_back({sx, sz, sx + offset(random), sz + offset(random) / 10});
    }
    // Broken drawing values take part too: a text far out, a leader with an infinite end and one
    // with a NaN end.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    texts.push_back(plainText(lines[0], 1e30, 5, 2, 0.4));
    segments.push_back({10, 10, 10, kInf});
    segments.push_back({20, 20, std::nan(""), 21});
    segments.push_back({-kInf, 30, 12, 30});
    for (const bool beamMode : {true, false}) {
        const NotationTolerances& tol = beamMode ? kBeamTolerances : kColumnTolerances;
        NotationChannel indexed, literal;
        for (NotationChannel* channel : {&indexed, &literal}) {
            collectNotationTexts(texts, segments, tol, *channel);
            buildNotationLabels(*channel, tol, beamMode, {}, {});
            assignLeadersToGroups(*channel, beamMode ? PlanPoint{1, 0} : PlanPoint{0, 1});
        }
        linkLeadersToLabels(indexed, beamMode, NotationScan::sweep);
        linkLeadersToLabels(literal, beamMode, NotationScan::literal);
        ASSERT_EQ(indexed.leaders.size(), literal.leaders.size());
        size_t tied = 0;
        for (size_t i = 0; i < literal.leaders.size(); ++i) {
            const NotationLeader& a = *indexed.leaders[i];
            const NotationLeader& b = *literal.leaders[i];
            EXPECT_EQ(a.points, b.points) << i;
            ASSERT_EQ(a.label == nullptr, b.label == nullptr) << i;
            if (!b.label)
                continue;
            ++tied;
            // The same label: the same first text at the same place.
            EXPECT_EQ(a.label->texts.front()->position, b.label->texts.front()->position) << i;
            EXPECT_EQ(a.label->texts.size(), b.label->texts.size()) << i;
        }
        EXPECT_GT(tied, 10u) << beamMode;
    }
}

}  // namespace
}  // namespace zel

#include "../../bench/recognition/NotationLiteralReference.h"

namespace zel {
namespace {

// The channel's sweeps, in the order a search runs them.
void sweepChannel(const std::vector<NotationTextSource>& texts, const std::vector<std::array<double, 4>>& segments,
                  const std::vector<std::shared_ptr<SearchResult>>& beams, NotationChannel& channel)
{
    collectNotationTexts(texts, segments, kBeamTolerances, channel);
    buildNotationLabels(channel, kBeamTolerances, true, {}, {});
    assignLeadersToGroups(channel, {1, 0});
    linkLeadersToResults(channel, beams, false);
    linkLeadersToLabels(channel, true);
    splitLeaderLabels(channel);
    matchLabelsToBeams(channel, beams);
    extendLabelsAlongSpans(channel, beams);
}

// Floors of notation as drawings carry it: lines of spans with a name, stirrups and bars block
// beside each span (the name sometimes in two pieces of one line, sometimes one text of three
// lines), a leader from most blocks into their span, loose bar texts over supports and beside
// spans, stray leader pieces, some Y beams and texts, and a few duplicates at the same place.
// The channel as the search runs it finds exactly what its literal form finds.
TEST(NotationSearch, ChannelSweepsFindWhatTheLiteralFormFinds)
{
    const std::u16string names[] = {u"KL1(1) 300x600", u"KL2(2) 250x500", u"L3(3A) 200x400", u"WKL4(1) 300x700"};
    const std::u16string stirrups[] = {u"\u00828@100/200(2)", u"\u008210@100(4)", u"\u00828@150(2)"};
    const std::u16string bars[] = {u"2\u008225;4\u008225", u"2\u008220", u"4\u008222 2/2", u"2\u008218+(2\u008212)"};
    // Seeds from 6 on move the floor far off the origin, to both sides (keys of many digits,
    // rows across zero).
    const double shifts[] = {-48123.375, 261409.5, -3.0625};
    for (int seed = 0; seed < 9; ++seed) {
        std::mt19937 random(4200 + seed);
        const double shift = seed < 6 ? 0.0 : shifts[seed - 6];
        std::uniform_real_distribution<double> jitter(-0.05, 0.05), unit(0, 1);
        BPCSearch search;
        std::vector<NotationTextSource> texts;
        std::vector<std::array<double, 4>> segments;
        const int lines = 3 + seed % 4, spans = 4 + seed % 5;
        const double pitch = 5.5 + unit(random) * 2, across = 6 + unit(random) * 3;
        for (int line = 0; line < lines; ++line)
            for (int span = 0; span < spans; ++span) {
                const float x0 = float(span * pitch), z0 = float(line * across);
                const float length = float(pitch - 0.5 - unit(random));
                rectResult(search, kResultBeam, x0, z0, x0 + length, z0 + 0.3f);
                if (random() % 5 == 0)
                    continue;  // a span without its own block
                const double bx = x0 + 0.5 + unit(random), bz = z0 - 1.9 + jitter(random);
                const double h = 0.35 + 0.1 * unit(random);
                const auto& name = names[random() % 4];
                const auto& stirrup = stirrups[random() % 3];
                const auto& bar = bars[random() % 4];
                switch (random() % 4) {
                case 0:  // one text of three lines
                    texts.push_back(plainText(name + u"\n" + stirrup + u"\n" + bar, bx, bz + 2 * h, 2.0, h));
                    break;
                case 1: {  // the name in two pieces of one line
                    const size_t cut = name.find(u' ');
                    texts.push_back(plainText(name.substr(0, cut), bx, bz, 0.8, h));
                    texts.push_back(plainText(name.substr(cut + 1), bx + 0.8 + 0.3 * h, bz, 1.0, h));
                    texts.push_back(plainText(stirrup, bx, bz + 1.2 * h, 2.0, h));
                    texts.push_back(plainText(bar, bx, bz + 2.4 * h, 1.8, h));
                    break;
                }
                default:
                    texts.push_back(plainText(name, bx, bz, 2.0, h));
                    texts.push_back(plainText(stirrup, bx, bz + 1.25 * h, 2.0, h));
                    texts.push_back(plainText(bar, bx, bz + 2.5 * h, 1.8, h));
                }
                if (random() % 4 != 0) {  // the leader, sometimes in two pieces
                    const double lx = bx - 0.1, ly0 = bz - 0.1, ly1 = z0 + 0.15;
                    if (random() % 3 == 0) {
                        const double mid = (ly0 + ly1) / 2;
                        segments.push_back({lx, ly0, lx + 0.2, mid});
                        segments.push_back({lx + 0.2, mid, lx, ly1});
                    } else {
                        segments.push_back({lx, ly0, lx, ly1});
                    }
                }
            }
        for (int k = 0; k < 40 * lines; ++k) {
            const int line = k % lines, span = (k / lines) % spans;
            const double x = span * pitch + 0.5 + 4.0 * unit(random), z = line * across + (k % 2 ? 0.5 : -0.6) + jitter(random);
            texts.push_back(plainText(bars[random() % 4], x, z, 1.0, 0.3 + 0.1 * unit(random)));
            if (k % 9 == 0)
                texts.push_back(texts.back());  // a duplicate at the same place
        }
        for (int k = 0; k < 6; ++k) {  // Y beams and their texts
            const float x = float(spans * pitch + 2 + k * 3);
            rectResult(search, kResultBeam, x, 0, x + 0.3f, float(across * 2));
            NotationTextSource t = plainText(names[k % 4], x - 0.5, across, 2.0, 0.4);
            t.dirX = 0;
            t.dirZ = 1;
            texts.push_back(t);
        }
        for (int k = 0; k < 80; ++k) {
            const double x = unit(random) * spans * pitch, z = unit(random) * lines * across - 2;
            segments.push_back({x, z, x + 0.4 * unit(random), z + 0.3 * unit(random)});
        }
        if (shift != 0) {
            for (NotationTextSource& t : texts)
                t.x += shift, t.z -= shift / 3;
            for (auto& segment : segments)
                segment = {segment[0] + shift, segment[1] - shift / 3, segment[2] + shift, segment[3] - shift / 3};
            for (const auto& beam : search.list(4))
                for (Vector3& p : beam->recognisedOutline)
                    p = Vector3(float(p.x + shift), p.y, float(p.z - shift / 3));
        }
        std::shuffle(texts.begin(), texts.end(), random);
        const auto& beams = search.list(4);
        NotationChannel swept, literal;
        sweepChannel(texts, segments, beams, swept);
        const std::vector<std::string> found = channelDescription(swept, beams);
        notation_reference::runBeamChannelLiterally(texts, segments, kBeamTolerances, beams, literal);
        const std::vector<std::string> expected = channelDescription(literal, beams);
        ASSERT_EQ(found.size(), expected.size()) << seed;
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(found[i], expected[i]) << seed << " " << i;
        size_t matched = 0, tied = 0;
        for (const auto& group : literal.labelGroups)
            for (const auto& label : group) {
                matched += !label->beam.expired();
                tied += label->leader != nullptr;
            }
        EXPECT_GT(matched, 2u) << seed;
        EXPECT_GT(tied, 2u) << seed;
    }
}

// Floors of blocks and loose bars in which some texts carry what drawings may: widths of zero,
// below zero or not a number, places far out, line heights of zero, below zero or not a number,
// texts turned a little that share the widest width (the group's frame is the last of them in
// width order), and leader pieces with ends not a number or infinite. The channel as the search
// runs it still finds exactly what its literal form finds.
TEST(NotationSearch, ChannelSweepsFindWhatTheLiteralFormFindsOnOddTexts)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    const std::u16string lines[] = {u"KL1(2) 300x600", u"\u00828@100/200(2)", u"2\u008225;4\u008225", u"2\u008220",
                                    u"4\u008222 2/2", u"L3(3A) 200x400"};
    // What the odd texts take instead of their width, x, z or line height.
    const double oddWidths[] = {0.0, -0.5, nan, 2.0, 2.0};
    const double oddPlaces[] = {3.0e7, -1.0e12, -4.0e9, 2.5e5, inf};
    const double oddHeights[] = {0.0, -0.3, nan, 1.0e-9};
    for (int seed = 0; seed < 12; ++seed) {
        std::mt19937 random(5100 + seed);
        std::uniform_real_distribution<double> unit(0, 1);
        BPCSearch search;
        std::vector<NotationTextSource> texts;
        std::vector<std::array<double, 4>> segments;
        for (int line = 0; line < 3; ++line)
            for (int span = 0; span < 4; ++span) {
                const float x0 = float(span * 6.5), z0 = float(line * 7.0);
                rectResult(search, kResultBeam, x0, z0, x0 + 6.0f, z0 + 0.3f);
                const double bx = x0 + 0.5 + unit(random), bz = z0 - 1.9;
                texts.push_back(plainText(lines[0], bx, bz, 2.0, 0.4));
                texts.push_back(plainText(lines[1], bx, bz + 0.5, 2.0, 0.4));
                texts.push_back(plainText(lines[2 + random() % 3], bx, bz + 1.0, 1.8, 0.4));
                segments.push_back({bx - 0.1, bz - 0.1, bx - 0.1, z0 + 0.15});
            }
        for (int k = 0; k < 160; ++k) {
            const double x = unit(random) * 26, z = (k % 3) * 7.0 + (k % 2 ? 0.5 : -0.6) + 0.05 * unit(random);
            const double width = 0.5 + unit(random) * 2, lineHeight = 0.3 + 0.1 * unit(random);
            NotationTextSource t = plainText(lines[random() % 6], x, z, width, lineHeight);
            // Odd line heights on the even floors, texts turned a little on the odd ones.
            unsigned odd = unsigned(random() % 12);
            if ((odd == 2 && seed % 2 == 1) || (odd == 4 && seed % 2 == 0))
                odd = 5;  // a plain text
            switch (odd) {
            case 0: t.width = oddWidths[random() % 5]; break;
            case 1: (random() % 2 ? t.x : t.z) = oddPlaces[random() % 4]; break;
            case 2: t.height = oddHeights[random() % 4]; break;
            case 3: texts.push_back(t); break;  // a duplicate
            case 4: {  // turned a little, of the widest width of the floor (one of many)
                const double turn = (unit(random) - 0.5) * 0.04;
                t.dirX = std::cos(turn);
                t.dirZ = std::sin(turn);
                t.width = 2.6;
                break;
            }
            default: break;
            }
            texts.push_back(t);
        }
        for (int k = 0; k < 40; ++k) {
            const double x = unit(random) * 26, z = unit(random) * 21 - 2;
            std::array<double, 4> piece{x, z, x + 0.4 * unit(random), z + 0.3 * unit(random)};
            if (k % 9 == 0)
                piece[random() % 4] = k % 2 ? nan : oddPlaces[random() % 5];
            segments.push_back(piece);
        }
        std::shuffle(texts.begin(), texts.end(), random);
        const auto& beams = search.list(4);
        NotationChannel swept, literal;
        sweepChannel(texts, segments, beams, swept);
        const std::vector<std::string> found = channelDescription(swept, beams);
        notation_reference::runBeamChannelLiterally(texts, segments, kBeamTolerances, beams, literal);
        const std::vector<std::string> expected = channelDescription(literal, beams);
        ASSERT_EQ(found.size(), expected.size()) << seed;
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(found[i], expected[i]) << seed << " " << i;
        size_t matched = 0, tied = 0;
        for (const auto& group : literal.labelGroups)
            for (const auto& label : group) {
                matched += !label->beam.expired();
                tied += label->leader != nullptr;
            }
        EXPECT_GT(matched, 2u) << seed;
        EXPECT_GT(tied, 2u) << seed;
    }
}

// Groups whose texts share a few widths, with zeros of both signs, infinite widths and the
// smallest widths there are, texts piled on one place in pairs whose widths compare equal (their
// order then decides which joins into which), and groups of more widths than a few or of a few
// widths and one or more that are not a number: the texts are ordered by width as the literal
// form orders them.
TEST(NotationSearch, WidthOrderOfAGroupIsTheLiteralFormsWhateverTheWidths)
{
    const double nan = std::nan(""), inf = HUGE_VAL, tiny = 4.9e-324;
    const std::u16string lines[] = {u"KL1(2) 300x600", u"\u00828@100/200(2)", u"2\u008225", u"2\u008220", u"4\u008222 2/2"};
    struct Case {
        std::vector<double> widths;  // the widths the texts take, at random
        int distinct;                // further widths, each its own, when above zero
        int nans = 0;                // texts then given a width that is not a number
    };
    const Case cases[] = {
        {{0.0, -0.0}, 0},
        {{-0.0, 0.0, 1.5, -1.5, tiny, -tiny}, 0},
        {{inf, -inf, 2.0, 0.0, -0.0, 1.0}, 0},
        {{1.0, 1.8, 2.0}, 16},  // more widths than the counting takes
        {{1.0, -0.0, 0.0}, 14},  // as many as the counting takes
        {{1.0, nan, 2.0, -0.0, 0.0}, 0},
        {{1.0, 2.0, 0.0, 1.8}, 0, 1},
        {{1.0, 2.0, -0.0, 1.8}, 0, 3},
    };
    for (size_t c = 0; c < std::size(cases); ++c)
        for (int seed = 0; seed < 4; ++seed) {
            std::mt19937 random(6300 + unsigned(seed) + 10 * unsigned(c));
            std::uniform_real_distribution<double> unit(0, 1);
            const Case& k = cases[c];
            std::vector<NotationTextSource> texts;
            int extra = 0;
            const auto width = [&] {
                if (k.distinct > 0 && random() % 3 == 0 && extra < k.distinct)
                    return 3.0 + 0.125 * ++extra;
                return k.widths[random() % k.widths.size()];
            };
            for (int n = 0; n < 120; ++n) {
                const double x = std::floor(unit(random) * 12) * 0.5, z = std::floor(unit(random) * 8) * 0.5;
                texts.push_back(plainText(lines[random() % 5], x, z, width(), 0.4));
                if (n % 3 == 0)  // a second text on the same place, of a width that compares equal
                    texts.push_back(plainText(lines[random() % 5], x, z, texts.back().width == 0 ? -texts.back().width
                                                                                               : texts.back().width,
                                              0.4));
            }
            for (int n = 0; n < k.nans; ++n)
                texts[random() % texts.size()].width = nan;
            const std::vector<std::shared_ptr<SearchResult>> noBeams;
            NotationChannel swept, literal;
            sweepChannel(texts, {}, noBeams, swept);
            notation_reference::runBeamChannelLiterally(texts, {}, kBeamTolerances, noBeams, literal);
            const std::vector<std::string> found = channelDescription(swept, noBeams);
            const std::vector<std::string> expected = channelDescription(literal, noBeams);
            ASSERT_GT(found.size(), 1u) << c << " " << seed;
            ASSERT_EQ(found.size(), expected.size()) << c << " " << seed;
            for (size_t i = 0; i < found.size(); ++i)
                EXPECT_EQ(found[i], expected[i]) << c << " " << seed << " " << i;
        }
}

// Pieces of lines far out along, beyond the last key step (their keys all alike along, so the
// group orders them across only and their places along go up and down in that order), or near
// the origin, many in reach of one another across, on most floors some at places along that are
// not finite (keyed as if at zero), beside a few rows of pieces at the origin: every later piece
// of a group out of along order is looked at as the literal form looks at it, and the texts,
// lines and labels are the literal form's.
TEST(NotationSearch, PiecesFarOutAlongJoinAsTheLiteralForm)
{
    const std::u16string lines[] = {u"2\u008220", u"KL1(2)", u"300x600", u"\u00828@100/200(2)", u"2\u008225;4\u008225"};
    const double farOut[] = {3.0e7, -2.5e7, 5.0e6, 9.0e15, 0.0};
    for (int seed = 0; seed < 20; ++seed) {
        std::mt19937 random(8800 + seed);
        std::uniform_real_distribution<double> unit(0, 1);
        std::vector<NotationTextSource> texts;
        const double base = farOut[seed % 5];
        const int count = 30 + 10 * (seed % 5);
        for (int k = 0; k < count; ++k) {
            // Pieces along a few rows, a piece's length apart or a little more, some piled up.
            const double x = base + (seed % 2 ? unit(random) * 12 : double(k % 8) * 1.05 + 0.1 * unit(random));
            const double z = double(random() % 3) * 0.25 + 0.05 * unit(random);
            texts.push_back(plainText(lines[random() % std::size(lines)], x, z, 0.6 + unit(random), 0.4));
            if (k % 11 == 0 && seed % 3 != 0)
                texts.push_back(plainText(lines[0], k % 2 ? HUGE_VAL : std::nan(""), z, 1.0, 0.4));
        }
        for (int k = 0; k < 20; ++k)
            texts.push_back(plainText(lines[random() % std::size(lines)], double(k % 5) * 1.05, double(k / 5) * 0.3,
                                      1.0, 0.4));
        std::shuffle(texts.begin(), texts.end(), random);
        NotationChannel swept, literal;
        sweepChannel(texts, {}, {}, swept);
        notation_reference::runBeamChannelLiterally(texts, {}, kBeamTolerances, {}, literal);
        const std::vector<std::string> found = channelDescription(swept, {});
        const std::vector<std::string> expected = channelDescription(literal, {});
        EXPECT_EQ(found, expected) << seed;
        size_t joined = 0;  // lines made of pieces (no piece holds a space of its own)
        for (const auto& text : literal.texts)
            joined += !text->lines.empty() && text->lines.front().find(u' ') != std::u16string::npos;
        EXPECT_GT(joined, 0u) << seed;
    }
}

// Texts of one line (short ones that fit in a string itself and longer ones), and of several
// lines with line feeds anywhere: leading, trailing, doubled, a text of line feeds only and an
// empty text, lines of one character, a line feed as the fourth or fifth unit: the texts, their
// lines, places and records and the labels made of them are the literal form's.
TEST(NotationSearch, TextsOfLineFeedsAnywhereSplitAsTheLiteralForm)
{
    const std::u16string pieces[] = {u"KL1(2) 300x600", u"\u00828@100/200(2)", u"2\u008225", u"2\u008220",
                                     u"4\u008222 2/2", u"L", u"", u"2\u00822", u"KL3(1) 250x500 ",
                                     u"abc", u"\u00828@150(2)"};
    for (int seed = 0; seed < 10; ++seed) {
        std::mt19937 random(7100 + seed);
        std::uniform_real_distribution<double> unit(0, 1);
        BPCSearch search;
        std::vector<NotationTextSource> texts;
        for (int span = 0; span < 6; ++span)
            rectResult(search, kResultBeam, float(span * 6.5), 0, float(span * 6.5 + 6), 0.3f);
        for (int n = 0; n < 150; ++n) {
            std::u16string text = pieces[random() % std::size(pieces)];
            // Up to four further lines; now and then a feed without a line after it or two feeds.
            for (unsigned more = random() % 5; more > 0; --more) {
                text += random() % 6 == 0 ? u"\n\n" : u"\n";
                text += pieces[random() % std::size(pieces)];
            }
            if (random() % 8 == 0)
                text = random() % 2 ? u"\n" + text : text + u"\n";
            if (n % 37 == 0)
                text = n % 2 ? u"\n\n\n" : u"";
            const double x = std::floor(unit(random) * 70) * 0.5, z = -2.5 + std::floor(unit(random) * 8) * 0.45;
            texts.push_back(plainText(text, x, z, 0.8 + unit(random) * 1.4, 0.35 + 0.1 * unit(random)));
        }
        const auto& beams = search.list(4);
        NotationChannel swept, literal;
        sweepChannel(texts, {}, beams, swept);
        notation_reference::runBeamChannelLiterally(texts, {}, kBeamTolerances, beams, literal);
        ASSERT_EQ(swept.texts.size(), literal.texts.size()) << seed;
        EXPECT_GT(swept.texts.size(), texts.size() + 100) << seed;
        for (size_t i = 0; i < swept.texts.size(); ++i) {
            const NotationText& a = *swept.texts[i];
            const NotationText& b = *literal.texts[i];
            ASSERT_EQ(a.lines.size(), b.lines.size()) << seed << " " << i;
            for (size_t l = 0; l < a.lines.size(); ++l)
                EXPECT_EQ(a.lines[l], b.lines[l]) << seed << " " << i;
            EXPECT_EQ(a.position, b.position) << seed << " " << i;
            EXPECT_EQ(a.lineHeight, b.lineHeight) << seed << " " << i;
            EXPECT_EQ(a.used, b.used) << seed << " " << i;
            EXPECT_EQ(a.notation->flags, b.notation->flags) << seed << " " << i;
        }
        const std::vector<std::string> found = channelDescription(swept, beams);
        const std::vector<std::string> expected = channelDescription(literal, beams);
        ASSERT_EQ(found.size(), expected.size()) << seed;
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(found[i], expected[i]) << seed << " " << i;
    }
}

// Blocks whose lines are of different heights (a tall name over smaller stirrups and bars, or the
// other way round) stacked above and below one another at random gaps, with loose bars among
// them: each line's reach across is its own height's, and the labels are the literal form's.
TEST(NotationSearch, BlocksOfLinesOfDifferentHeightsStackAsTheLiteralForm)
{
    const std::u16string lines[] = {u"KL1(2) 300x600", u"\u00828@100/200(2)", u"2\u008225;4\u008225", u"2\u008220"};
    // Line heights of name, stirrups and bars in one block.
    const std::array<double, 3> heights[] = {{0.6, 0.3, 0.2}, {0.2, 0.35, 0.6}, {0.4, 0.15, 0.4}, {0.25, 0.5, 0.25}};
    for (size_t c = 0; c < std::size(heights); ++c)
        for (int seed = 0; seed < 4; ++seed) {
            std::mt19937 random(7100 + unsigned(seed) + 10 * unsigned(c));
            std::uniform_real_distribution<double> unit(0, 1);
            const auto& h = heights[c];
            std::vector<NotationTextSource> texts;
            for (int b = 0; b < 24; ++b) {
                const double x = double(b % 6) * 3.0 + 0.3 * unit(random), z = double(b / 6) * 2.5;
                double top = z;
                for (int k = 0; k < 3; ++k) {
                    texts.push_back(plainText(lines[k == 2 ? 2 + random() % 2 : size_t(k)], x + 0.1 * unit(random),
                                              top, 2.0 - 0.2 * k, h[size_t(k)]));
                    // The next line below, at a gap between none and about two of this line's heights.
                    top += h[size_t(k)] * (1.0 + 2.2 * unit(random));
                }
            }
            for (int n = 0; n < 40; ++n)
                texts.push_back(plainText(lines[3], unit(random) * 18, unit(random) * 10, 1.0, h[random() % 3]));
            std::shuffle(texts.begin(), texts.end(), random);
            const std::vector<std::shared_ptr<SearchResult>> noBeams;
            NotationChannel swept, literal;
            sweepChannel(texts, {}, noBeams, swept);
            notation_reference::runBeamChannelLiterally(texts, {}, kBeamTolerances, noBeams, literal);
            const std::vector<std::string> found = channelDescription(swept, noBeams);
            const std::vector<std::string> expected = channelDescription(literal, noBeams);
            ASSERT_EQ(found.size(), expected.size()) << c << " " << seed;
            for (size_t i = 0; i < found.size(); ++i)
                EXPECT_EQ(found[i], expected[i]) << c << " " << seed << " " << i;
            size_t stacked = 0;
            for (const auto& group : literal.labelGroups)
                for (const auto& label : group)
                    stacked += label->texts.size() > 1;
            EXPECT_GT(stacked, 5u) << c << " " << seed;
        }
}

// Leader ends on, just inside and just outside the box of an outline (within and beyond the
// point test's tolerance), at its corners, far off and not numbers, against plain and column
// outlines: every end is tied, turned and left as the test of every end against every outline
// does it.
TEST(NotationLeaders, LeaderEndsNearAnOutlinesBoxTieAsTheirTestAgainstEveryOutline)
{
    BPCSearch search;
    rectResult(search, kResultBeam, 0, 0, 6, 0.3f);
    rectResult(search, kResultBeam, 0, 0.3f, 6, 0.6f);  // shares an edge with the first
    auto slanted = search.createResult(kResultBeam);
    slanted->recognisedOutline = {Vector3(8, 0, 0), Vector3(12, 0, 2), Vector3(11.8f, 0, 2.4f), Vector3(7.8f, 0, 0.4f)};
    rectResult(search, kResultBeam, 0, 0, 0, 0)->recognisedOutline.resize(2);  // too few points
    const float tol = kPointTolerance;
    const double nan = std::nan("");
    const std::vector<double> xs = {-1,         0,       double(-tol), double(-tol) * 0.5, double(-tol) * 1.5, 3, 6,
                                    6 + tol / 2, 6 + tol, 6 + 2 * tol, 7.8,                8,                  12, 12 + tol / 2,
                                    1e30,        nan};
    const std::vector<double> zs = {-1, 0, -tol / 2, -tol * 1.5, 0.15, 0.3, 0.3 + tol / 2, 0.6, 0.6 + tol * 1.5, 2, 2.4, nan};
    std::vector<PlanPoint> ends;
    for (double x : xs)
        for (double z : zs)
            ends.push_back({x, z});
    for (const bool columnMode : {false, true}) {
        std::vector<NotationLeader> indexed, literal;
        for (size_t a = 0; a < ends.size(); a += 3)
            for (size_t b = 1; b < ends.size(); b += 7) {
                NotationLeader l;
                l.points = {ends[a], {0.5 * (ends[a][0] + ends[b][0]), ends[a][1]}, ends[b]};
                indexed.push_back(l);
                literal.push_back(l);
            }
        std::vector<NotationLeader*> a, b;
        for (size_t i = 0; i < indexed.size(); ++i)
            a.push_back(&indexed[i]), b.push_back(&literal[i]);
        linkLeaderToResult(a, search.list(4), columnMode);
        notation_reference::linkLeaderToResultLiterally(b, search.list(4), columnMode);
        size_t tied = 0;
        for (size_t i = 0; i < indexed.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "leader " << i << " column mode " << columnMode);
            EXPECT_EQ(indexed[i].beam.lock(), literal[i].beam.lock());
            ASSERT_EQ(indexed[i].points.size(), literal[i].points.size());
            for (size_t k = 0; k < indexed[i].points.size(); ++k)
                for (int c = 0; c < 2; ++c) {
                    const double p = indexed[i].points[k][c], q = literal[i].points[k][c];
                    EXPECT_TRUE(p == q || (std::isnan(p) && std::isnan(q)));
                }
            tied += !literal[i].beam.expired();
        }
        EXPECT_GT(tied, 20u);
    }
}


// A text's line list against the vector of lines it stands for: the same lines in the same
// order after every change a text's lines take (lines added, the list cut or grown, lines
// rewritten or appended to in place, the list replaced, copied or moved).
TEST(NotationTexts, LineListsKeepWhatAVectorOfTheLinesKeeps)
{
    const std::u16string pool[] = {u"", u"KL1", u"2\u008220", u"KL1(2) 300x600", u"\u00828@100/200(2)"};
    for (int seed = 0; seed < 20; ++seed) {
        std::mt19937 random(700 + seed);
        NotationLines lines;
        std::vector<std::u16string> model;
        for (int step = 0; step < 200; ++step) {
            const std::u16string& line = pool[random() % 5];
            switch (random() % 10) {
            case 0: case 1: lines.push_back(line); model.push_back(line); break;
            case 2: {
                const size_t from = line.empty() ? 0 : random() % line.size();
                lines.emplace_back(line, from);
                model.emplace_back(line, from);
                break;
            }
            case 3: { const size_t n = random() % 4; lines.resize(n); model.resize(n); break; }
            case 4: { const size_t n = random() % 5; lines.reserve(n); model.reserve(n); break; }
            case 5:
                if (!model.empty()) {
                    lines.back().append(u" ").append(line);
                    model.back().append(u" ").append(line);
                }
                break;
            case 6:
                if (!model.empty()) {
                    const size_t i = random() % model.size();
                    lines[i] = line;
                    model[i] = line;
                }
                break;
            case 7: {
                std::vector<std::u16string> replaced(random() % 3, line);
                lines = replaced;
                model = replaced;
                break;
            }
            case 8: { NotationLines copy = lines; lines = std::move(copy); break; }
            default: lines = {line}; model = {line}; break;
            }
            ASSERT_EQ(lines.size(), model.size()) << seed << " " << step;
            ASSERT_EQ(lines.empty(), model.empty());
            const std::vector<std::u16string> read(lines.begin(), lines.end());
            ASSERT_EQ(read, model) << seed << " " << step;
            if (!model.empty()) {
                EXPECT_EQ(lines.front(), model.front());
                EXPECT_EQ(lines.back(), model.back());
            }
            const NotationLines copied = lines;
            EXPECT_TRUE(copied == lines);
        }
    }
}

// A leader's frame place list against the vector of places it stands for: places added (among
// them one of its own, as the list grows past the places it holds itself), the list reserved,
// emptied, copied, moved and turned round.
TEST(NotationLeaders, FramePlaceListsKeepWhatAVectorOfThePlacesKeeps)
{
    for (int seed = 0; seed < 20; ++seed) {
        std::mt19937 random(900 + seed);
        std::uniform_real_distribution<double> place(-50, 50);
        PlanPointList list;
        std::vector<PlanPoint> model;
        for (int step = 0; step < 300; ++step) {
            switch (random() % 8) {
            case 0: case 1: case 2: {
                const PlanPoint p{place(random), place(random)};
                list.push_back(p);
                model.push_back(p);
                break;
            }
            case 3:
                if (!model.empty()) {  // a place of the list itself
                    const size_t i = random() % model.size();
                    list.push_back(list[i]);
                    model.push_back(model[i]);
                }
                break;
            case 4: { const size_t n = random() % 6; list.reserve(n); model.reserve(n); break; }
            case 5:
                if (random() % 4 == 0) {
                    list.clear();
                    model.clear();
                }
                break;
            case 6: {
                PlanPointList copy = list;
                PlanPointList moved = std::move(copy);
                list = moved;
                break;
            }
            default: std::reverse(list.begin(), list.end()); std::reverse(model.begin(), model.end()); break;
            }
            ASSERT_EQ(list.size(), model.size()) << seed << " " << step;
            ASSERT_EQ(std::vector<PlanPoint>(list.begin(), list.end()), model) << seed << " " << step;
            if (!model.empty()) {
                EXPECT_EQ(list.front(), model.front());
                EXPECT_EQ(list.back(), model.back());
            }
        }
    }
}

}  // namespace
}  // namespace zel
