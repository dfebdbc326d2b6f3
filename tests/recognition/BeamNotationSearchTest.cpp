#include "recognition/BeamNotationSearch.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLibraryUsers.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationParser.h"
#include "recognition/SearchResult.h"
#include "recognition/UniformSetting.h"

namespace zel {
namespace {

std::vector<std::string> namesOf(const std::vector<std::shared_ptr<Beam2D_Data>>& records)
{
    std::vector<std::string> out;
    for (const auto& r : records)
        out.push_back(r->name);
    return out;
}

TEST(BeamNotationSearch, RecognisedRecordNames)
{
    BeamNotationSearch search;
    EXPECT_EQ(search.makeUniqueRecognizedName("KL1"), "KL1_1");
    EXPECT_EQ(search.makeUniqueRecognizedName("UNDefindKL"), "UNDefindKL_1");
    const auto base = search.findOrAddRecognized("KL1");
    EXPECT_EQ(search.findOrAddRecognized("KL1"), base);
    // The base record counts for the suffix: the variants are KL1_2, KL1_3.
    EXPECT_EQ(search.findOrAddRecognized(search.makeUniqueRecognizedName("KL1"))->name, "KL1_2");
    EXPECT_EQ(search.findOrAddRecognized(search.makeUniqueRecognizedName("KL1"))->name, "KL1_3");
    EXPECT_EQ(search.makeUniqueRecognizedName("KL1_2"), "KL1_4");
    search.findOrAddRecognized("WKL1");
    search.findOrAddRecognized("L10");
    EXPECT_EQ(search.recognizedIndex("KL1_3"), 2);
    EXPECT_EQ(search.recognizedIndex("kl1"), -1);
    EXPECT_EQ(search.findRecognized("KL9"), nullptr);
    EXPECT_EQ(namesOf(search.findRecognizedContaining("kl1")),
              (std::vector<std::string>{"KL1", "KL1_2", "KL1_3", "WKL1"}));
    EXPECT_EQ(namesOf(search.findRecognizedContaining("L1")).size(), 5u);
}

// Recognised records become library records under free names, in the order they were made;
// records no beam uses stay out.
TEST(BeamNotationSearch, StoringIntoTheLibrary)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyBeamSection);
    const auto run = [&library]() {
        library.clear();
        library.getOrCreate("3F_UNDefindKL_1");
        BeamNotationSearch search;
        std::vector<std::shared_ptr<SearchResult>> beams;
        for (int i = 0; i < 4; ++i)
            beams.push_back(std::make_shared<SearchResult>(3));
        const auto kl1 = search.findOrAddRecognized("KL1");
        kl1->width = 0.3f;
        kl1->height = 0.65f;
        const auto kl1b = search.findOrAddRecognized(search.makeUniqueRecognizedName("KL1"));
        kl1b->width = 0.25f;
        search.findOrAddRecognized("L1");  // no beam uses it
        const auto unnamed = search.findOrAddRecognized(search.makeUniqueRecognizedName("UNDefindKL"));
        search.assignBeam(kl1, beams[0]);
        search.assignBeam(kl1b, beams[1]);
        search.assignBeam(kl1b, beams[2]);
        search.assignBeam(unnamed, beams[3]);
        const auto imported = search.findOrAddRecognized(search.makeUniqueRecognizedName("WKL2"));
        const auto notation = std::make_shared<UniformSetting>();
        search.assignItem(imported, notation);
        EXPECT_EQ(notation->name.asUTF8(), "WKL2_1");
        EXPECT_EQ(beams[1]->getBeamSettingName(), "KL1_2");
        EXPECT_TRUE(beams[1]->labelsDirty);

        search.prefixFloorNames("3");
        EXPECT_EQ(kl1->name, "3F_KL1");
        EXPECT_EQ(beams[3]->getBeamSettingName(), "3F_UNDefindKL_1");
        EXPECT_EQ(search.findRecognized("L1")->name, "L1");

        EXPECT_EQ(notation->name.asUTF8(), "3F_WKL2_1");

        storeRecognizedBeamSettings(search);
        EXPECT_TRUE(search.recognized.empty());
        EXPECT_EQ(notation->name.asUTF8(), "3F_WKL2_1");  // the stem is free in the library: _1
        std::vector<std::string> names;
        for (const auto& b : beams)
            names.push_back(b->getBeamSettingName());
        return names;
    };
    const std::vector<std::string> names = run();
    EXPECT_EQ(names, (std::vector<std::string>{"3F_KL1_1", "3F_KL1_2", "3F_KL1_2", "3F_UNDefindKL_2"}));
    const auto stored = std::dynamic_pointer_cast<Beam2D_Data>(library.find("3F_KL1_1"));
    ASSERT_TRUE(stored);
    EXPECT_FLOAT_EQ(stored->width, 0.3f);
    EXPECT_FLOAT_EQ(stored->height, 0.65f);
    EXPECT_EQ(library.indexOf("L1"), -1);
    EXPECT_EQ(library.indexOf("3F_L1_1"), -1);
    EXPECT_EQ(library.size(), 5u);
    EXPECT_EQ(run(), names);  // the same names on every run
    library.clear();
}

// Members of the model use the names a test gives; nothing else is asked of the model.
class NamesInUse : public PropertyLibraryUsers {
public:
    std::set<std::string> used;
    bool isNameInUse(int kind, const std::string& name) override
    {
        return kind == kPropertyBeamSection && used.count(name) != 0;
    }
    void refreshUsers(int, const std::string&) override {}
    void renameReferences(int, const std::string&, const std::string&) override {}
};

class BeamSettingsOfSearches : public ::testing::Test {
protected:
    void SetUp() override
    {
        library.clear();
        saved = propertyLibraryUsers();
        setPropertyLibraryUsers(users);
    }
    void TearDown() override
    {
        setPropertyLibraryUsers(saved);
        library.clear();
    }
    // One finished search of floor 3: KL1 (0.3 wide) on one beam, waiting to be stored.
    void search(BeamNotationSearch& s, std::shared_ptr<SearchResult>& beam, float width = 0.3f)
    {
        beam = std::make_shared<SearchResult>(3);
        const auto kl1 = s.findOrAddRecognized("KL1");
        kl1->width = width;
        s.assignBeam(kl1, beam);
        s.prefixFloorNames("3");
        s.recordsPending = true;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& r : library.snapshot())
            out.push_back(r->name);
        return out;
    }
    PropertyLibrary& library = getPropertyLibrary(kPropertyBeamSection);
    std::shared_ptr<NamesInUse> users = std::make_shared<NamesInUse>();
    std::shared_ptr<PropertyLibraryUsers> saved;
};

// A finished search drops only what earlier searches made and nothing uses: the settings the
// user made stay, used or not.
TEST_F(BeamSettingsOfSearches, AFinishedSearchKeepsTheUsersSettings)
{
    library.getOrCreate("3F_KL9");  // made by the user for members to come
    std::static_pointer_cast<Beam2D_Data>(library.getOrCreate("3F_L5_1"))->madeBySearch = true;  // an old search's, unused
    BeamNotationSearch s;
    std::shared_ptr<SearchResult> beam;
    search(s, beam);
    storePendingBeamSettings({&s}, true);
    EXPECT_EQ(names(), (std::vector<std::string>{"3F_KL9", "3F_KL1_1"}));
    EXPECT_EQ(beam->getBeamSettingName(), "3F_KL1_1");
    const auto stored = std::static_pointer_cast<Beam2D_Data>(library.find("3F_KL1_1"));
    const auto users = std::static_pointer_cast<Beam2D_Data>(library.find("3F_KL9"));
    ASSERT_TRUE(stored && users);
    EXPECT_TRUE(stored->madeBySearch);
    EXPECT_FALSE(users->madeBySearch);
}

// Each return to recognition runs the search again. Its record stays in use by the members built
// from it, and the next run takes it over instead of adding 3F_KL1_2, 3F_KL1_3, ... beside it; the
// values are those of the last run. A user's record of the same stem is never taken over.
TEST_F(BeamSettingsOfSearches, ASearchRunAgainTakesOverTheRecordItMadeBefore)
{
    library.getOrCreate("3F_KL1");  // the user's
    std::shared_ptr<SearchResult> beam;
    for (float width : {0.3f, 0.3f, 0.35f}) {
        BeamNotationSearch s;
        search(s, beam, width);
        storePendingBeamSettings({&s}, true);
        users->used.insert(beam->getBeamSettingName());  // members built from it
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"3F_KL1", "3F_KL1_2"}));
    EXPECT_EQ(beam->getBeamSettingName(), "3F_KL1_2");
    const auto taken = std::static_pointer_cast<Beam2D_Data>(library.find("3F_KL1_2"));
    const auto users = std::static_pointer_cast<Beam2D_Data>(library.find("3F_KL1"));
    ASSERT_TRUE(taken && users);
    EXPECT_FLOAT_EQ(taken->width, 0.35f);
    EXPECT_FLOAT_EQ(users->width, 0.0f);
}

// A label from its lines, grade glyphs written as ③ (grade 2).
std::vector<std::shared_ptr<UniformSetting>> label(const std::vector<std::u16string>& lines)
{
    std::vector<std::shared_ptr<UniformSetting>> out;
    for (std::u16string line : lines) {
        for (char16_t& c : line)
            if (c == u'\u2462')
                c = u'\uE532';
        out.push_back(std::make_shared<UniformSetting>());
        EXPECT_TRUE(parseNotationLine(line, {}, {}, *out.back()));
    }
    return out;
}

TEST(BeamNotationSearch, ClearingBeamNamesSparesHiddenBeams)
{
    BPCSearch results;
    for (int i = 0; i < 3; ++i) {
        auto beam = std::make_shared<SearchResult>(3);
        beam->setBeamSettingName("3F_KL1_1");
        beam->labelsDirty = false;
        results.list(4).push_back(beam);
    }
    results.list(4)[1]->hidden = true;
    clearBeamSettingNames(results);
    EXPECT_EQ(results.list(4)[0]->getBeamSettingName(), "");
    EXPECT_TRUE(results.list(4)[0]->labelsDirty);
    EXPECT_EQ(results.list(4)[1]->getBeamSettingName(), "3F_KL1_1");
    EXPECT_EQ(results.list(4)[2]->getBeamSettingName(), "");
}

// A beam along x from (0, 0) to (6, 0); texts of bars of unknown side around it.
TEST(BeamNotationSearch, SideOfUnplacedBars)
{
    struct Text {
        double x, z, width;
    };
    struct Case {
        const char* what;
        std::vector<Text> texts;
        int bottom;  // index of the text that holds the bottom bars, -1 for none
    };
    const Case cases[] = {
        {"one text on each side of the axis: the lower one", {{3.0, 0.4, 2.0}, {3.0, -0.4, 2.0}}, 1},
        {"both below, beside the middle: the nearer along", {{2.0, -0.4, 2.0}, {3.2, -0.8, 2.0}}, 1},
        {"none beside the middle: the lower one nearest along", {{0.2, -0.4, 0.5}, {1.0, -0.4, 0.5}, {5.0, 0.4, 0.5}}, 1},
        {"none beside the middle and none below", {{0.2, 0.4, 0.5}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PlacedNotationText> texts;
        for (const Text& t : c.texts) {
            PlacedNotationText p;
            p.record = label({u"2③25"}).front();
            p.x = t.x;
            p.z = t.z;
            p.widthEstimate = t.width;
            texts.push_back(p);
        }
        placeUnplacedBars(texts, 0, 0, 6, 0);
        for (size_t i = 0; i < texts.size(); ++i) {
            const bool isBottom = static_cast<int>(i) == c.bottom;
            EXPECT_EQ(texts[i].record->flags, isBottom ? UniformSetting::hasBottomBars : UniformSetting::hasTopBars) << i;
            EXPECT_EQ((isBottom ? texts[i].record->bottom : texts[i].record->top).values[0], 2) << i;
        }
    }
}

TEST(BeamNotationSearch, GroupingLabelsIntoRecords)
{
    struct Case {
        const char* what;
        std::vector<std::vector<std::vector<std::u16string>>> beamLabels;  // per beam its labels
        std::vector<std::u16string> leaderNames;
        std::vector<std::string> beamSettings;  // the name each beam ends with
        std::vector<std::string> records;       // the recognised list
    };
    const Case cases[] = {
        {"identical labels make one record",
         {{{u"KL1(2) 300x600", u"③8@100/200(2)"}}, {{u"KL1(2) 300x600", u"③8@100/200(2)"}}},
         {},
         {"3F_KL1", "3F_KL1"},
         {"3F_KL1"}},
        {"variants count from 2",
         {{{u"KL1(2) 300x600"}}, {{u"KL1(2) 300x700"}}, {{u"KL1(2) 300x800"}}},
         {},
         {"3F_KL1", "3F_KL1_2", "3F_KL1_3"},
         {"3F_KL1", "3F_KL1_2", "3F_KL1_3"}},
        {"no name and no leader",
         {{{u"③8@100/200(2)"}}},
         {},
         {"3F_UNDefindKL_1"},
         {"3F_UNDefindKL_1"}},
        {"a leader's name",
         {{{u"③8@100/200(2)"}}},
         {u"KL2"},
         {"3F_KL2_1"},
         {"3F_KL2_1"}},
        // A beam whose own label gives only the name starts from the record of that name.
        {"a name-only label uses the named record",
         {{{u"KL1(2) 300x600", u"2③25;4③25"}}, {{u"KL1(2)"}}},
         {},
         {"3F_KL1", "3F_KL1"},
         {"3F_KL1"}},
        // L1 has no record of its own: it borrows bar values from KL1 but not its grades, so
        // it differs from KL1 and gets a record of its own.
        {"borrowing from a record containing the name",
         {{{u"KL1(2) 300x600", u"2③25;4③25"}}, {{u"L1"}}},
         {},
         {"3F_KL1", "3F_L1_1"},
         {"3F_KL1", "3F_L1_1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BeamLabels> beams;
        for (size_t i = 0; i < c.beamLabels.size(); ++i) {
            BeamLabels b;
            b.beam = std::make_shared<SearchResult>(3);
            for (const auto& lines : c.beamLabels[i])
                b.labels.push_back(label(lines));
            if (i < c.leaderNames.size())
                b.leaderName = c.leaderNames[i];
            beams.push_back(b);
        }
        BeamNotationSearch search;
        search.buildBeamSettings(beams, "3");
        std::vector<std::string> names;
        for (const auto& b : beams)
            names.push_back(b.beam->getBeamSettingName());
        EXPECT_EQ(names, c.beamSettings);
        EXPECT_EQ(namesOf(search.recognized), c.records);
    }

    // What the borrowing record holds: KL1's top and bottom bars without their grades.
    std::vector<BeamLabels> beams(2);
    beams[0].beam = std::make_shared<SearchResult>(3);
    beams[0].labels.push_back(label({u"KL1(2) 300x600", u"2③25;3③22"}));
    beams[1].beam = std::make_shared<SearchResult>(3);
    beams[1].labels.push_back(label({u"L1"}));
    BeamNotationSearch search;
    search.buildBeamSettings(beams, "3");
    const auto l1 = search.findRecognized("3F_L1_1");
    ASSERT_TRUE(l1);
    EXPECT_EQ(l1->rebarCount_Top, 2);
    EXPECT_FLOAT_EQ(l1->rebarRadius_Top, 0.0125f);
    EXPECT_EQ(l1->rebarCount_Bottom, 3);
    EXPECT_FLOAT_EQ(l1->rebarRadius_Bottom, 0.011f);
    EXPECT_EQ(l1->rebarIntensity_Top, 4);
    EXPECT_FLOAT_EQ(l1->width, 0.0f);
}

}  // namespace
}  // namespace zel
