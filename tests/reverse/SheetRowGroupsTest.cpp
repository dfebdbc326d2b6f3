// Identical rows numbered alike across sheets, keys recomputed with Debian's libmurmurhash, and
// the truss type links applied with the truss bars' weights.
#include <gtest/gtest.h>

#include <murmurhash.h>

#include <cmath>

#include "geometry/SingleLine.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/ParmTabSearchProssor.h"

namespace zel {
namespace {

// Checks that identical rows get the same group number across sheets, and that truss rows get
// their type and weights. The reference functions rebuild the row key with an independent murmur
// hash: each value is hashed alone, then chained onto the key so far as eight little-endian bytes.
// The first test compares group numbers for equality and then their order against these keys. The
// second runs the truss steps on one named row and compares the row with the bar made from it.
uint32_t referenceChain(uint32_t k, uint32_t x)
{
    unsigned char b[8];
    for (int i = 0; i < 4; ++i) {
        b[i] = static_cast<unsigned char>(k >> (8 * i));
        b[4 + i] = static_cast<unsigned char>(x >> (8 * i));
    }
    uint32_t out = 0;
    lmmh_x86_32(b, 8, 982448743u, &out);
    return out;
}

// Hashes one value as four little-endian bytes, with the seed used for chaining. The cast to
// unsigned keeps the shifts well defined for negative values.
uint32_t referenceInt(int32_t v)
{
    unsigned char b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<unsigned char>(uint32_t(v) >> (8 * i));
    uint32_t out = 0;
    lmmh_x86_32(b, 4, 982448743u, &out);
    return out;
}

// Each row gets the same single sketch line, so rows differ only in length, radius, grade and
// labels. A label's x matters, since labels are put in order by it.
std::shared_ptr<rebarInfo> barRow(float length, float radius, int32_t grade, std::vector<std::pair<std::string, float>> labels)
{
    auto r = std::make_shared<rebarInfo>();
    r->unitLength = length, r->radius = radius, r->grade = grade;
    SingleLine l;
    l.addPoint(VORN::Vector3(0, 0, 0));
    l.addPoint(VORN::Vector3(1, 0, 0));
    r->sketchLines.push_back(l);
    for (const auto& [text, x] : labels) {
        auto t = std::make_shared<textItem>();
        t->text = text, t->x = x;
        r->sketchTexts.push_back(t);
    }
    return r;
}

TEST(SheetRowGroups, IdenticalRowsShareNumbers)
{
    ParmTabSearchProssor p;
    for (int i = 0; i < 2; ++i) {
        p.sheets.push_back(newDrawingRecord());
        p.sheets.back()->result = makeAttachedDataRecord();
    }
    // References into the two results, so the rows assigned below are the ones the processor
    // numbers.
    auto& a = p.sheets[0]->result->rebars;
    auto& b = p.sheets[1]->result->rebars;
    a = {barRow(2.0f, 0.005f, 2, {{"1500", 0.1f}, {"500", 0.5f}}), barRow(2.0f, 0.005f, 2, {{"1500", 0.1f}, {"400", 0.5f}})};
    // Labels drawn in the other order; the same bar in HPB300; one label fewer.
    b = {barRow(2.0f, 0.005f, 2, {{"500", 0.5f}, {"1500", 0.1f}}), barRow(2.0f, 0.005f, 0, {{"1500", 0.1f}, {"500", 0.5f}}),
         barRow(2.0f, 0.005f, 2, {{"1500", 0.1f}})};
    auto& t = p.sheets[0]->result->trusses;
    // Without a spec the type separates the rows: types 1 and 1 share a number, 2 does not. With
    // the spec A80S the type does not count, so 1 and 5 share one.
    for (const auto& [spec, type] : {std::pair{"", 1}, std::pair{"", 1}, std::pair{"", 2}, std::pair{"A80S", 1}, std::pair{"A80S", 5}}) {
        t.push_back(std::make_shared<rebarInfo>());
        t.back()->unitLength = 2.7f, t.back()->trussSpec = spec, t.back()->trussType = type;
    }
    p.numberIdenticalRows();
    EXPECT_EQ(a[0]->groupNo, b[0]->groupNo);
    EXPECT_NE(a[0]->groupNo, a[1]->groupNo);
    EXPECT_NE(a[0]->groupNo, b[1]->groupNo);  // another grade is another bar
    EXPECT_NE(a[0]->groupNo, b[2]->groupNo);
    // Ordering the labels for the key must not reorder the row's own list, where "500" was put
    // first.
    EXPECT_EQ(b[0]->sketchTexts[0]->text, "500");  // the row keeps its label order
    EXPECT_EQ(t[0]->groupNo, t[1]->groupNo);
    EXPECT_NE(t[0]->groupNo, t[2]->groupNo);
    EXPECT_EQ(t[3]->groupNo, t[4]->groupNo);
    // Numbers follow the ascending (signed) keys, recomputed here with libmurmurhash.
    const auto keyOf = [](const rebarInfo& r) {
        // Lengths enter the key as rounded thousandths plus 32000: 2.0 gives 34000 and a radius of
        // 0.005 gives 32005. Rounding keeps float noise from splitting equal rows.
        uint32_t k = referenceChain(0, referenceInt(int32_t(std::lround(r.unitLength * 1000.0)) + 32000));
        k = referenceChain(k, referenceInt(int32_t(std::lround(r.radius * 1000.0)) + 32000));
        // This term is fixed and reads nothing from the row, so the lambda cannot tell grades
        // apart; the three rows it is used on all have grade 2.
        k = referenceChain(k, referenceInt(2000 + 32000));
        k = referenceChain(k, referenceInt(int32_t(r.sketchTexts.size()) * 1000 + 32000));
        std::vector<std::string> labels;
        for (const auto& l : r.sketchTexts)
            labels.push_back(l->text);
        // Orders the labels from left to right by looking each text up again in the row. This
        // needs distinct texts within a row, since a repeated text would find the first label's x
        // both times.
        std::sort(labels.begin(), labels.end(), [&](const std::string& x, const std::string& y) {
            const auto xs = std::find_if(r.sketchTexts.begin(), r.sketchTexts.end(), [&](auto& s) { return s->text == x; });
            const auto ys = std::find_if(r.sketchTexts.begin(), r.sketchTexts.end(), [&](auto& s) { return s->text == y; });
            return (*xs)->x < (*ys)->x;
        });
        for (const std::string& l : labels) {
            uint32_t h = 0;
            lmmh_x86_32(l.data(), unsigned(l.size()), 982448743u, &h);
            k = referenceChain(k, h);
        }
        // The signed cast decides the order: a key of 0x80000000 or more becomes negative and
        // sorts before the small ones.
        return int32_t(k);
    };
    // One row from each of three different groups. The double loop visits both orders of a pair,
    // and the condition lets through the one with the smaller key first.
    const std::vector<const rebarInfo*> distinct = {a[0].get(), a[1].get(), b[2].get()};
    for (const rebarInfo* x : distinct)
        for (const rebarInfo* y : distinct)
            if (keyOf(*x) < keyOf(*y)) {
                EXPECT_LT(x->groupNo, y->groupNo);
            }
}

TEST(SheetRowGroups, TrussTypeLinksAndTrussBars)
{
    rebarInfo shortRow;
    shortRow.unitLength = 0.04f;
    EXPECT_FALSE(trussBarOfSetting(shortRow));
    ParmTabSearchProssor p;
    p.sheets.push_back(newDrawingRecord());
    p.sheets.back()->result = makeAttachedDataRecord();
    auto row = std::make_shared<rebarInfo>();
    // Only the name, length and count are given. The type 2 expected below comes out of the next
    // two calls.
    row->name = "A90-2700";
    row->unitLength = 2.7f;
    row->count = 6;
    p.sheets.back()->result->trusses.push_back(row);
    p.refreshTrussCodes();
    p.applyTrussTypeLinks();
    EXPECT_EQ(row->trussType, 2);
    const auto bar = trussBarOfSetting(*row);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar, trussBarOfSetting(*row));
    // Rules out zero first, as the comparison with the bar's weight would also hold if both were
    // 0.
    EXPECT_GT(row->unitWeight, 0.0f);
    EXPECT_FLOAT_EQ(row->unitWeight, bar->computeWeight(-1));
    // The totals are the unit values times the count of 6; the length comes to 16.2 m.
    EXPECT_FLOAT_EQ(row->totalWeight, 6 * row->unitWeight);
    EXPECT_FLOAT_EQ(row->totalLength, 6 * 2.7f);
}

}  // namespace
}  // namespace zel
