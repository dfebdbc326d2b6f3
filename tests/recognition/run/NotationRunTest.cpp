// The notation search at the end of a floor's search run: a grid floor with a beam notation
// block tied by its leader to a beam and a column name tied to a column.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "RunFixtures.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLookups.h"
#include "recognition/BeamNotationSearch.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

namespace {

using namespace runtest;

zel::NotationTextSource runText(const std::u16string& text, double x, double z, double width, double lineHeight)
{
    zel::NotationTextSource s;
    s.text = text;
    s.x = x;
    s.z = z;
    s.width = width;
    s.height = lineHeight;
    return s;
}

std::map<const zel::BPCSearch*, zel::BeamNotationSearch*>& notationOf()
{
    static std::map<const zel::BPCSearch*, zel::BeamNotationSearch*> map;
    return map;
}

// The hook as the program installs it, over a notation search per search object.
struct NotationHook {
    NotationHook()
    {
        zel::BPCSearch::notationSearch = [](zel::BPCSearch& s) {
            const auto it = notationOf().find(&s);
            if (it == notationOf().end())
                return;
            it->second->searchBeams(s, {}, {});
            it->second->searchColumnNames(s);
        };
    }
    ~NotationHook()
    {
        zel::BPCSearch::notationSearch = nullptr;
        notationOf().clear();
    }
};

// Two bays along x (6 x 5): the first beam of the line z = 0 has the block KL1(2) above it.
void writeNotation(zel::BeamNotationSearch& n)
{
    n.snapshot[0].texts = {runText(u"KL1(2) 300x600", 1, -1.9, 2.0, 0.4),
                           runText(u"\u00828@100/200(2)", 1, -1.4, 2.0, 0.4),
                           runText(u"2\u008225;4\u008225", 1, -0.9, 1.8, 0.4)};
    n.snapshot[0].leaderSegments = {{0.9, -2.0, 0.9, 0.0}};
    n.snapshot[2].texts = {runText(u"KZ1", 1, -1, 0.6, 0.3)};
    n.snapshot[2].leaderSegments = {{1.7, -0.65, 0.1, -0.65}, {0.1, -0.65, 0.1, 0.1}};
}

TEST(NotationRun, TheEndOfAFloorSearchNamesBeamsAndColumns)
{
    NotationHook hook;
    PlanDrawing d;
    drawGridFloor(d, 2, 1, 6.0, 5.0);
    zel::BPCSearch search(nullptr, &d.drawing);
    zel::BeamNotationSearch notation;
    writeNotation(notation);
    notationOf()[&search] = &notation;
    ASSERT_TRUE(search.run(nullptr));

    // The block's beam and the span after it on the same line (the count 2 covers both).
    int named = 0;
    for (const auto& beam : search.list(4)) {
        const auto axis = beam->outlineAxis();
        const bool onFirstLine = std::fabs(axis.start.z) < 0.01f && std::fabs(axis.end.z) < 0.01f;
        if (onFirstLine) {
            EXPECT_EQ(beam->getBeamSettingName(), "F_KL1");
            EXPECT_TRUE(beam->notationConsistent);
            ++named;
        } else {
            EXPECT_EQ(beam->getBeamSettingName(), "");
        }
    }
    EXPECT_EQ(named, 2);
    int columns = 0;
    for (const auto& column : search.list(1))
        if (column->getColumnSettingName() == "KZ1") {
            ++columns;
            const auto b = outlineBox(column->recognisedOutline);
            EXPECT_LT(b.minX, 0.0f);
            EXPECT_GT(b.maxX, 0.0f);
        }
    EXPECT_EQ(columns, 1);

    // Stored on the application thread: both beams use one library setting with the atlas values.
    zel::storeRecognizedBeamSettings(notation);
    std::string stored;
    for (const auto& beam : search.list(4))
        if (!beam->getBeamSettingName().empty()) {
            if (stored.empty())
                stored = beam->getBeamSettingName();
            EXPECT_EQ(beam->getBeamSettingName(), stored);
        }
    EXPECT_EQ(stored.rfind("F_KL1_", 0), 0u) << stored;
    const auto setting = zel::getBeam2DData(stored);
    ASSERT_TRUE(setting);
    EXPECT_NEAR(setting->width, 0.3f, 1e-6f);
    EXPECT_NEAR(setting->height, 0.6f, 1e-6f);
    EXPECT_EQ(setting->rebarCount_Top, 2);
    EXPECT_EQ(setting->rebarCount_Bottom, 4);
    EXPECT_EQ(setting->rebarCount_HoopLimb, 2);
}

TEST(NotationRun, SnapshotCopiesTheNotationTextsAndLeaderLines)
{
    PlanDrawing d;
    d.line(13, 0, 0, 1, 0);
    d.polyline(15, {{0, 0}, {1, 0}, {1, 1}}, false);
    auto batch = zel::TextBatch::create();
    auto element = batch->addText();
    element->setText(VORN::UTFString(std::u16string(u"KL1\n300x600")));
    element->setFontSize(0.4f);
    element->setPosition(VORN::Vector3(2, 0, 3));
    d.drawing.textCategories[1].push_back(batch);
    zel::BeamNotationSearch notation;
    notation.takeSnapshot(d.drawing);
    ASSERT_EQ(notation.snapshot[0].texts.size(), 1u);
    const auto& t = notation.snapshot[0].texts[0];
    EXPECT_EQ(t.text, u"KL1\n300x600");
    EXPECT_NEAR(t.dirX, 1.0, 1e-6);
    EXPECT_NEAR(t.dirZ, 0.0, 1e-6);
    EXPECT_GT(t.width, 0.0);
    EXPECT_NEAR(t.height, 0.8, 1e-6);
    EXPECT_EQ(notation.snapshot[0].leaderSegments.size(), 1u);
    EXPECT_TRUE(notation.snapshot[1].texts.empty());
    EXPECT_EQ(notation.snapshot[2].leaderSegments.size(), 2u);
}

}  // namespace

// A notation search run again after its records were stored (showing the prefabrication panel
// runs it) names its beams after records the library does not hold: the pending step stores them
// without dropping what another floor's search stored before.
TEST(NotationRun, ARerunSearchStoresItsPendingRecordsAndKeepsTheOtherFloors)
{
    NotationHook hook;
    PlanDrawing first, second;
    drawGridFloor(first, 2, 1, 6.0, 5.0);
    drawGridFloor(second, 2, 1, 6.0, 5.0);
    zel::BPCSearch a(nullptr, &first.drawing), b(nullptr, &second.drawing);
    zel::BeamNotationSearch na, nb;
    writeNotation(na);
    writeNotation(nb);
    notationOf()[&a] = &na;
    notationOf()[&b] = &nb;
    ASSERT_TRUE(a.run(nullptr));
    ASSERT_TRUE(b.run(nullptr));
    EXPECT_EQ(zel::storePendingBeamSettings({&na, &nb}, true).size(), 2u);
    const auto names = [](const zel::BPCSearch& s) {
        std::vector<std::string> out;
        for (const auto& beam : s.list(4))
            if (!beam->getBeamSettingName().empty())
                out.push_back(beam->getBeamSettingName());
        return out;
    };
    const std::vector<std::string> storedB = names(b);
    ASSERT_FALSE(storedB.empty());

    na.searchBeams(a, {}, {});
    na.recordsPending = true;
    const std::vector<std::string> rerun = names(a);
    ASSERT_FALSE(rerun.empty());
    EXPECT_FALSE(zel::getBeam2DData(rerun.front())) << "a rerun names records the library lacks";

    EXPECT_EQ(zel::storePendingBeamSettings({&na, nullptr, &nb}, false), std::vector<zel::BeamNotationSearch*>{&na});
    EXPECT_FALSE(na.recordsPending);
    for (const std::string& name : names(a))
        EXPECT_TRUE(zel::getBeam2DData(name)) << name;
    for (const std::string& name : storedB)
        EXPECT_TRUE(zel::getBeam2DData(name)) << name;
    EXPECT_TRUE(zel::storePendingBeamSettings({&na, &nb}, false).empty()) << "nothing left pending";
}
