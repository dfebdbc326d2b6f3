// The column sets of the bill-of-materials templates: grouping of identical truss bars (with and
// without the rows' name texts), the order of embedded items and the name tables they read,
// checked against the published grade and truss tables.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "BomColumnsReference.h"
#include "BomTestSupport.h"
#include "foundation/RebarGrades.h"
#include "foundation/SharedNameTables.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "statistics/BomColumnSets.h"
#include "statistics/Excel_200.h"
#include "statistics/Excel_201.h"
#include "statistics/Excel_210.h"
#include "varkon/VarkonWorkbook.h"

namespace zel {
namespace {

using bomtest::truss;

std::shared_ptr<walkingReinforcement> barOf(rebarInfo& row) { return trussBarOfSetting(row); }

TEST(BomColumnSets, IdenticalTrussBarsGroupInFirstRowOrder)
{
    auto longA = truss("A80", 1, 1, 2.4f, 1.0f);
    auto shortA = truss("A80", 1, 1, 2.0f, 1.0f);
    auto longAgain = truss("A80", 1, 1, 2.4f, 1.0f);  // another bar, identical to the first
    auto gone = truss("A80", 1, 1, 2.4f, 1.0f);
    barOf(*gone)->removed = true;
    const std::vector<TrussBarEntry> entries = {{barOf(*shortA), 0}, {barOf(*longA), 1}, {barOf(*longA), 1},
                                                {barOf(*gone), 2},   {barOf(*longAgain), 3}};
    const auto groups = Excel_200::groupIdenticalTrussLines(entries);
    ASSERT_EQ(groups.size(), 2u);
    // The short bar's key was met first (row 0).
    ASSERT_EQ(groups[0].size(), 1u);
    EXPECT_EQ(groups[0][0].first, barOf(*shortA));
    ASSERT_EQ(groups[1].size(), 3u);
    for (const auto& [bar, line] : groups[1]) {
        EXPECT_TRUE(bar == barOf(*longA) || bar == barOf(*longAgain));
        EXPECT_EQ(line, 0);
    }
    EXPECT_TRUE(Excel_200::groupIdenticalTrussLines({}).empty());
}

TEST(BomColumnSets, SpecTextsJoinBarsOfDifferentNames)
{
    // Two bars of one type and length whose names differ: apart by their names, together under
    // one name text.
    auto a = truss("", 1, 1, 2.4f, 1.0f);
    auto b = truss("", 1, 1, 2.4f, 1.0f);
    a->trussSpec = "HJ-A";
    b->trussSpec = "HJ-B";
    const std::vector<TrussBarEntry> entries = {{barOf(*a), 0}, {barOf(*b), 1}};
    EXPECT_EQ(Excel_200::groupIdenticalTrussLines(entries).size(), 2u);
    std::map<const walkingReinforcement*, std::string> specTexts = {{barOf(*a).get(), "桁架1"},
                                                                    {barOf(*b).get(), "桁架1"}};
    const auto named = Excel_201::groupIdenticalTrussLinesNamed(specTexts, entries);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].size(), 2u);
    // Without an entry the bar's own name counts.
    specTexts.erase(barOf(*b).get());
    EXPECT_EQ(Excel_201::groupIdenticalTrussLinesNamed(specTexts, entries).size(), 2u);
}

TEST(BomColumnSets, ShortTrussRowsGiveNoBar)
{
    auto r = bomtest::record("DBS1", 1);
    r->trusses = {truss("A80", 1, 2, 0.048f, 1.0f), truss("A80", 1, 3, 0.049f, 1.0f)};
    const auto entries = trussEntriesOf(*r);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].row, 1);
    EXPECT_EQ(r->trusses[0]->trussBar, nullptr);
    EXPECT_EQ(trussRowKeeping(*r, entries[0].bar.get()), r->trusses[1].get());
}

TEST(BomColumnSets, EmbeddedItemsOrderByKindNumberAndSpec)
{
    std::vector<embedKey> keys = {{"M2", "a", 0}, {"M1", "b", 1}, {"M1", "a", 1}, {"M10", "a", 0}, {"甲", "a", 0}};
    std::sort(keys.begin(), keys.end());
    const std::vector<std::pair<std::string, int32_t>> order = {{"M10", 0}, {"M2", 0}, {"甲", 0}, {"M1", 1}, {"M1", 1}};
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].number, order[i].first) << i;
        EXPECT_EQ(keys[i].kind, order[i].second) << i;
    }
    EXPECT_EQ(keys[3].spec, "a");

    // The last matching row counts, over the three lists in order.
    auto r = bomtest::record("DBS1", 1);
    r->embeds1 = {bomtest::item(1, "M1", "a", 2)};
    r->embeds3 = {bomtest::item(1, "M1", "a", 5), bomtest::item(0, "M1", "a", 7)};
    EXPECT_EQ(embedCountOf(*r, {"M1", "a", 1}), 5);
    EXPECT_EQ(embedCountOf(*r, {"M1", "a", 0}), 7);
    EXPECT_EQ(embedCountOf(*r, {"M1", "a", 2}), 0);
}

TEST(BomColumnSets, NameTablesMatchThePublishedGrades)
{
    // GB/T 1499.1 and 1499.2 bar grades, GB/T 700 and 1591 structural steels.
    const struct {
        int32_t index;
        const char* name;
    } grades[] = {{0, "HPB300"}, {1, "HRB335"}, {2, "HRB400"}, {3, "HRB500"}, {5, "Q195"},
                  {6, "Q235"},   {8, "Q345"},   {9, ""},       {10, ""},      {-1, ""},  {99, ""}};
    for (const auto& g : grades)
        EXPECT_EQ(tableText(SteelGradeNames, g.index), g.name) << g.index;
    EXPECT_EQ(tableText(ComponentKindNames, 4), "楼梯");
    EXPECT_EQ(tableText(ComponentKindNames, 7), "");
    EXPECT_EQ(tableText(TrussTypeNames, 9), "B_80");
    EXPECT_EQ(concreteGradeName(2), "C30");
    EXPECT_EQ(concreteGradeName(9), "");
    EXPECT_EQ(diameterMm(0.004f), 8);
    EXPECT_EQ(diameterMm(0.005f), 10);
}

TEST(BomColumnSets, TrussDiametersFollowTheAtlas)
{
    // 15G366-1: A series 8 mm chords, B series a 10 mm top chord, webs 6 mm.
    const struct {
        int32_t type;
        const char* dot;
        const char* star;
    } cases[] = {{0, "8.6.8", "8*6*8"}, {1, "8.6.8", "8*6*8"}, {7, "8.6.8", "8*6*8"}, {9, "10.6.8", "10*6*8"},
                 {15, "10.6.8", "10*6*8"}};
    for (const auto& c : cases) {
        auto row = truss("", c.type, 1, 2.4f, 1.0f);
        walkingReinforcement& bar = *barOf(*row);
        EXPECT_EQ(trussDiameterText(bar, "."), c.dot) << c.type;
        EXPECT_EQ(trussDiameterText(bar, "*"), c.star) << c.type;
    }
}

}  // namespace
}  // namespace zel

// The bar kinds the column collection gathers per grade name equal those of looking the grade's
// name up for every bar, on random records (grades in and out of the table, mixed radii, empty
// rows and records).
TEST(BomColumnSets, BarKindsPerGradeEqualALookupPerBarOnRandomRecords)
{
    std::mt19937 random(147);
    for (int round = 0; round < 40; ++round) {
        zel::BomRecords records;
        for (int d = int(random() % 30); d > 0; --d) {
            if (random() % 10 == 0) {
                records.push_back(nullptr);
                continue;
            }
            auto r = bomtest::record("R" + std::to_string(d), 1);
            for (int b = int(random() % 25); b > 0; --b) {
                if (random() % 15 == 0) {
                    r->rebars.push_back(nullptr);
                    continue;
                }
                const int32_t grade = random() % 8 == 0 ? int32_t(random() % 14) - 2 : int32_t(random() % 3);
                r->rebars.push_back(bomtest::rebar(grade, 0.003f + 0.001f * float(random() % 6), b, 2, 1.0f, 0.5f));
            }
            records.push_back(r);
        }
        std::map<std::string, std::map<zel::barKind, int32_t>> expected;
        for (const auto& c : records)
            if (c)
                for (const auto& r : c->rebars)
                    if (r)
                        expected[zel::steelGradeText(r->grade)].try_emplace(
                            zel::barKind{r->grade, zel::diameterMm(r->radius)}, 0);
        zel::BomColumnSets sets;
        zel::Excel_201::collectBomColumns201(sets, records);
        EXPECT_EQ(sets.barKinds, expected) << "round " << round;
    }
}

namespace {

// Random records of realistic shape: bar rows of grades in and out of the table, few radii,
// hundreds of marks (negative and large ones too), empty rows; further components, some empty; truss rows of
// a few designations, name texts and lengths, some sharing one row (one bar met twice apart),
// some too short to make a bar, some of several runs of their own lengths, some bars removed;
// embedded items of equal numbers and sizes in different kinds, with texts beyond U+FFFF. Narrow
// sets are a few records of few kinds and marks, mostly grades outside the table (one name for
// all).
zel::BomRecords randomBomRecords(std::mt19937& random, bool narrow)
{
    const char* names[] = {"A80", "B90", "桁架", "A80 ", "\xF0\x9F\x98\x80"};
    const char* numbers[] = {"M1", "M2", "预埋", "\xF0\x9F\x98\x80M", "M10"};
    zel::BomRecords records;
    for (int d = int(random() % (narrow ? 4 : 40)); d > 0; --d) {
        if (random() % 12 == 0) {
            records.push_back(nullptr);
            continue;
        }
        auto r = bomtest::record("R" + std::to_string(d), int32_t(random() % 4));
        for (int m = int(random() % 3); m > 0; --m) {
            if (random() % 5 == 0) {
                r->morePlates.push_back(nullptr);
                continue;
            }
            auto p = std::make_shared<zel::PlateInfo>();
            p->number = r->plate->number + char('a' + m);
            r->morePlates.push_back(p);
        }
        for (int b = int(random() % 45); b > 0; --b) {
            if (random() % 15 == 0) {
                r->rebars.push_back(nullptr);
                continue;
            }
            const int32_t grade = narrow                ? std::array{-1, 10, 11, 2}[random() % 4]
                                  : random() % 8 == 0 ? int32_t(random() % 14) - 2
                                                      : int32_t(random() % 3);
            const int32_t mark =
                random() % 20 == 0 ? -int32_t(random() % 3) - 1 : int32_t(random() % (narrow ? 60 : 400));
            const float radius = 0.003f + 0.001f * float(random() % (narrow ? 2 : 6));
            r->rebars.push_back(bomtest::rebar(grade, radius, mark,
                                               int32_t(random() % 9), 0.5f + 0.1f * float(random() % 30),
                                               0.1f * float(random() % 20)));
        }
        // Now and then a component of many truss rows.
        for (int t = int(random() % (random() % 8 == 0 ? 40 : 9)); t > 0; --t) {
            if (random() % 10 == 0 && !r->trusses.empty()) {
                r->trusses.push_back(r->trusses[random() % r->trusses.size()]);
                continue;
            }
            const float length = random() % 12 == 0 ? 0.01f : 1.8f + 0.2f * float(random() % 4);
            auto row = bomtest::truss(names[random() % std::size(names)], int32_t(random() % 16),
                                      int32_t(random() % 4), length, 5.0f);
            if (auto bar = zel::trussBarOfSetting(*row)) {
                // Runs of several lengths: chord lines of one bar whose keys one row meets first.
                if (random() % 3 == 0) {
                    zel::TrussPath runs;
                    for (int k = 1 + int(random() % 4); k > 0; --k)
                        runs.push_back({VORN::Vector3(0, 0, 0.3f * float(k)), 1.2f + 0.2f * float(random() % 5)});
                    bar->setPathPoints(runs);
                }
                if (random() % 15 == 0)
                    bar->removed = true;
            }
            r->trusses.push_back(row);
        }
        for (int e = int(random() % 12); e > 0; --e) {
            auto item = bomtest::item(int32_t(random() % 3), numbers[random() % std::size(numbers)],
                                      random() % 2 ? "86X86" : "\xF0\x9F\x98\x80", int32_t(random() % 5));
            (e % 3 == 0 ? r->embeds1 : e % 3 == 1 ? r->embeds2 : r->embeds3).push_back(item);
        }
        records.push_back(r);
    }
    return records;
}

std::vector<std::tuple<std::string, std::string, int32_t, int32_t>> embedList(const zel::BomColumnSets& s)
{
    std::vector<std::tuple<std::string, std::string, int32_t, int32_t>> out;
    for (const auto& [key, column] : s.embeds)
        out.emplace_back(key.number, key.spec, key.kind, column);
    return out;
}

std::vector<std::tuple<std::string, int32_t, int32_t, int32_t, int32_t>> trussNameList(const zel::BomColumnSets& s)
{
    std::vector<std::tuple<std::string, int32_t, int32_t, int32_t, int32_t>> out;
    for (const auto& [name, e] : s.trussNames)
        out.emplace_back(name, e.firstColumn, e.tripleCount, e.cursor, e.perComponent);
    return out;
}

void expectSameSets(const zel::BomColumnSets& got, const zel::BomColumnSets& want, const std::string& what)
{
    EXPECT_EQ(got.barKinds, want.barKinds) << what;
    EXPECT_EQ(embedList(got), embedList(want)) << what;
    EXPECT_EQ(trussNameList(got), trussNameList(want)) << what;
    EXPECT_EQ(got.trussGroups, want.trussGroups) << what;
    EXPECT_EQ(got.trussSpecTexts, want.trussSpecTexts) << what;
    EXPECT_EQ(got.specNames, want.specNames) << what;
}

}  // namespace

// Every template's column collection (templates 200 and 201, 210 under each mask) and the grouping
// by mark give, on random records, exactly what their plain forms give: the same bar kinds,
// embedded items, truss names with their column counts, truss groups in the same order with the
// same bars and lines, and per mark the same first row, sums and sources in order.
TEST(BomColumnSets, CollectionsEqualTheirPlainFormsOnRandomRecords)
{
    std::mt19937 random(4711);
    for (int round = 0; round < 90; ++round) {
        const zel::BomRecords records = randomBomRecords(random, round % 3 == 0);
        const std::string what = "round " + std::to_string(round);
        {
            zel::BomColumnSets got, want;
            zel::Excel_200::collectBomColumns(got, records);
            bomref::collectColumns(want, records, 7, false);
            expectSameSets(got, want, what + " template 200");
        }
        {
            zel::BomColumnSets got, want;
            zel::Excel_201::collectBomColumns201(got, records);
            bomref::collectColumns(want, records, 7, true);
            expectSameSets(got, want, what + " template 201");
        }
        for (int32_t mask = 0; mask < 8; ++mask) {
            zel::BomColumnSets got, want;
            zel::Excel_210::collectBomColumnsByMask(got, records, mask);
            bomref::collectColumns210(want, records, mask);
            expectSameSets(got, want, what + " template 210 mask " + std::to_string(mask));
        }
        const auto got = zel::CustomizedExcel::groupBarsByMark(records);
        const auto want = bomref::groupBarsByMark(records);
        ASSERT_EQ(got.size(), want.size()) << what;
        for (auto g = got.begin(), w = want.begin(); g != got.end(); ++g, ++w) {
            EXPECT_EQ(g->first, w->first) << what;
            EXPECT_EQ(g->second.firstRow, w->second.firstRow) << what << " mark " << g->first;
            EXPECT_EQ(g->second.barCount, w->second.barCount) << what << " mark " << g->first;
            EXPECT_EQ(g->second.barLength, w->second.barLength) << what << " mark " << g->first;
            EXPECT_EQ(g->second.barWeight, w->second.barWeight) << what << " mark " << g->first;
            EXPECT_EQ(g->second.sources, w->second.sources) << what << " mark " << g->first;
        }
    }
}
