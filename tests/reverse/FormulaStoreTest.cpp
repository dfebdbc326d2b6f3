// The three formula stores: the store blob written and read back, damaged blobs, merging and the
// order of the stores.
#include <gtest/gtest.h>

#include <murmurhash.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "TestPaths.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "online/CloudFormulas.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/FormulaStore.h"
#include "reverse/TabPhaseResoult.h"

namespace zel {
namespace {

// A formula blob: flag, version 516, then a record of a few values.
std::string formulaBlobOf(int64_t marker)
{
    ArchiveWriter w;
    w.writeInt(kArchiveVersion);
    w.writeVarint(marker);
    w.writeVarint(marker * 3);
    return w.takeBytes();
}

class FormulaStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < kFormulaStoreCount; ++i)
            formulaStore(i).clear();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(FormulaStoreTest, AStoreBlobReadsBackIntoAnyStore)
{
    FormulaStore store;
    const uint64_t keys[] = {1, 0x7fffffffffffffffULL, 0xfedcba9876543210ULL};
    for (uint64_t key : keys)
        store[key] = makeStoredFormula(formulaBlobOf(int64_t(key & 0xffff)));
    const std::string blob = storeToBlob(store);
    loadStoreBlob(blob, 2);
    ASSERT_EQ(formulaStore(2).size(), 3u);
    for (uint64_t key : keys) {
        ASSERT_TRUE(formulaStore(2).count(key)) << key;
        EXPECT_EQ(storedFormulaBlob(formulaStore(2)[key]), storedFormulaBlob(store[key]));
        // The stored formula has read its flag and version: the record comes next.
        Loader_includeVersion& reader = *formulaStore(2)[key];
        EXPECT_EQ(reader.version(), kArchiveVersion);
        int64_t marker = 0;
        ASSERT_TRUE(reader.readVarint(marker));
        EXPECT_EQ(marker, int64_t(key & 0xffff));
    }
    EXPECT_EQ(storeToBlob(formulaStore(2)), blob);
}

TEST_F(FormulaStoreTest, ADamagedBlobKeepsWhatWasReadBefore)
{
    FormulaStore store;
    for (uint64_t key : {10, 20, 30})
        store[key] = makeStoredFormula(formulaBlobOf(int64_t(key)));
    const std::string blob = storeToBlob(store);
    for (size_t cut = 0; cut < blob.size(); ++cut) {
        formulaStore(1).clear();
        loadStoreBlob(blob.substr(0, cut), 1);
        EXPECT_LT(formulaStore(1).size(), 3u) << cut;
    }
    // A count beyond the bytes reads nothing more than is there.
    ArchiveWriter w;
    w.writeInt(kArchiveVersion);
    w.writeVarint(int64_t(1) << 40);
    formulaStore(1).clear();
    loadStoreBlob(w.takeBytes(), 1);
    EXPECT_TRUE(formulaStore(1).empty());
}

TEST_F(FormulaStoreTest, MergingReplacesAndTheLowerStoreWins)
{
    formulaStore(0)[1] = makeStoredFormula(formulaBlobOf(100));
    formulaStore(1)[1] = makeStoredFormula(formulaBlobOf(101));
    formulaStore(1)[2] = makeStoredFormula(formulaBlobOf(102));
    formulaStore(2)[3] = makeStoredFormula(formulaBlobOf(103));
    FormulaStore all = allFormulas();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(storedFormulaBlob(all[1]), formulaBlobOf(100));
    FormulaStore saved;
    saved[1] = makeStoredFormula(formulaBlobOf(200));
    saved[4] = makeStoredFormula(formulaBlobOf(204));
    mergeIntoOwnStore(saved);
    EXPECT_EQ(formulaStore(0).size(), 2u);
    EXPECT_EQ(storedFormulaBlob(formulaStore(0)[1]), formulaBlobOf(200));
    EXPECT_EQ(allFormulas().size(), 4u);
}

// A rebar row with a formula of the shape codes and segment count, for a bar of that diameter.
std::shared_ptr<rebarInfo> formulaRow(int32_t diameterMm, std::vector<int32_t> codes, size_t segments, float multiD = 6.25f)
{
    auto row = std::make_shared<rebarInfo>();
    row->radius = float(diameterMm) * 0.0005f;
    row->rebuild = std::make_shared<rebarRebuildInfo>();
    row->rebuild->diameterMm = diameterMm;
    row->rebuild->multiD = multiD;
    row->rebuild->shapeCodes = std::move(codes);
    for (size_t i = 0; i < segments; ++i)
        row->rebuild->segments.push_back({int32_t(1000 + i), 100});
    return row;
}

TEST_F(FormulaStoreTest, TheKeyIsDebiansMurmurHashOfShapeDiameterAndSegments)
{
    rebarRebuildInfo f;
    f.shapeCodes = {110, 230, 95};
    f.segments.resize(3);
    const uint32_t words[] = {110, 230, 95, 12, 3};
    uint64_t h[2] = {0, 0};
    lmmh_x64_128(words, sizeof words, 982448743u, h);
    EXPECT_EQ(formulaKey(f, 0.006f), (h[1] * 2) ^ h[0]);
    // 0.0125 m rounds to 25 mm, not 24.
    const uint32_t wide[] = {110, 230, 95, 25, 3};
    lmmh_x64_128(wide, sizeof wide, 982448743u, h);
    EXPECT_EQ(formulaKey(f, 0.0125f), (h[1] * 2) ^ h[0]);
}

TEST_F(FormulaStoreTest, CollectingTakesOneFormulaPerShapeAndDiameter)
{
    DwgDraw_SingleSubPlate* sheet = newDrawingRecord();
    std::unique_ptr<DwgDraw_SingleSubPlate> owner(sheet);
    sheet->result = makeAttachedDataRecord();
    auto& rows = sheet->result->rebars;
    rows.push_back(formulaRow(10, {110, 200}, 2));
    rows.push_back(formulaRow(10, {110, 200}, 2, 7.0f));  // same shape and diameter: not taken
    rows.push_back(formulaRow(12, {110, 200}, 2));
    rows.push_back(formulaRow(10, {110, 370}, 2));        // last code 370: never collected
    rows.push_back(std::make_shared<rebarInfo>());        // no formula
    int32_t added = -1;
    FormulaStore first = collectNewFormulas({sheet}, added);
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(added, 2);
    EXPECT_TRUE(first.count(formulaKey(*rows[0]->rebuild, rows[0]->radius)));
    EXPECT_TRUE(first.count(formulaKey(*rows[2]->rebuild, rows[2]->radius)));
    EXPECT_EQ(storedFormulaBlob(first.begin()->second).substr(0, 1), std::string(1, '\0')) << "flag first";

    // Once merged nothing is new; a changed formula counts as changed, not new.
    mergeIntoOwnStore(first);
    EXPECT_TRUE(collectNewFormulas({sheet}, added).empty());
    EXPECT_EQ(added, 0);
    rows[2]->rebuild->additionalLength = 50;
    FormulaStore changed = collectNewFormulas({sheet}, added);
    EXPECT_EQ(changed.size(), 1u);
    EXPECT_EQ(added, 0);
    // A stored formula read back through a store blob still counts as unchanged.
    formulaStore(0).clear();
    loadStoreBlob(storeToBlob(first), 0);
    rows[2]->rebuild->additionalLength = 0;
    EXPECT_TRUE(collectNewFormulas({sheet}, added).empty());
}

// Bytes written by a Python varint writer of our archive form (fuzz/seeds/formula_stores): three
// formulas under the keys 1, 77 and -5, and a download reply with the owners 5, -1, -2, -3 and 0.
std::string formulaSeed(const std::string& name)
{
    std::ifstream in(std::string(KVTA_SOURCE_DIR) + "/fuzz/seeds/formula_stores/" + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.empty() ? bytes : bytes.substr(1);  // the first byte picks the fuzzed reader
}

TEST_F(FormulaStoreTest, GoldenBytesOfAStoreAndOfADownloadReply)
{
    const std::string three = formulaSeed("store_three");
    ASSERT_FALSE(three.empty());
    loadStoreBlob(three, 1);
    ASSERT_EQ(formulaStore(1).size(), 3u);
    EXPECT_TRUE(formulaStore(1).count(uint64_t(int64_t(-5))));
    EXPECT_EQ(storeToBlob(formulaStore(1)), three);
    loadStoreBlob(formulaSeed("store_empty"), 2);
    EXPECT_TRUE(formulaStore(2).empty());
    // Cut short: the two whole entries before the cut stay.
    loadStoreBlob(formulaSeed("store_cut"), 2);
    EXPECT_EQ(formulaStore(2).size(), 2u);

    const auto blocks = readFormulaDownloadReply(formulaSeed("reply_owners"));
    ASSERT_EQ(blocks.size(), 4u) << "owner -3 names no store";
    EXPECT_EQ(blocks[0].first, 0);
    EXPECT_EQ(blocks[1].first, 1);
    EXPECT_EQ(blocks[2].first, 2);
    EXPECT_EQ(blocks[3].first, 0);
    EXPECT_EQ(blocks[0].second, three);
    EXPECT_LT(readFormulaDownloadReply(formulaSeed("reply_cut")).size(), 4u);
}

// Shape keys as the bar types and the formula collection build them: 6 x diameter, 6 x every
// multiplier, then shape codes.
std::vector<std::vector<int32_t>> sampleShapeKeys(size_t count, std::vector<size_t>& exact)
{
    std::vector<std::vector<int32_t>> keys;
    uint32_t state = 12345;
    auto next = [&state](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    for (size_t i = 0; i < count; ++i) {
        std::vector<int32_t> key{6 * int32_t(6 + 2 * next(5))};
        const uint32_t segments = 1 + next(3);
        for (uint32_t s = 0; s < segments; ++s)
            key.push_back(6 * int32_t(100 + 5 * next(2)));
        const uint32_t codes = next(2);
        for (uint32_t c = 0; c < codes; ++c)
            key.push_back(int32_t(90 * next(2) + next(8)));
        keys.push_back(std::move(key));
        exact.push_back(1 + segments);
    }
    return keys;
}

TEST(ShapeKeyGrouping, BucketsGiveThePairwiseGroups)
{
    // Tolerance 5 on the codes: 120 and 124 meet, 126 does not meet 120 but may meet 124 when
    // 124 seeds; the first member decides.
    const std::vector<std::vector<int32_t>> table = {
        {60, 600, 120}, {66, 600, 120}, {60, 600, 124}, {60, 606, 120}, {60, 600, 126}, {60, 600}, {60, 600, 120},
    };
    const std::vector<size_t> exact(table.size(), 2);
    EXPECT_EQ(groupShapeKeys(table, exact),
              (std::vector<std::vector<uint32_t>>{{0, 2, 6}, {1}, {3}, {4}, {5}}));
    EXPECT_EQ(groupShapeKeys(table, exact), groupShapeKeysPairwise(table));

    std::vector<size_t> sampleExact;
    const auto keys = sampleShapeKeys(3000, sampleExact);
    const auto pairwise = groupShapeKeysPairwise(keys);
    EXPECT_EQ(groupShapeKeys(keys, sampleExact), pairwise);
    EXPECT_EQ(groupShapeKeys(keys, std::vector<size_t>(keys.size(), 0)), pairwise) << "length buckets only";
    EXPECT_GT(pairwise.size(), 50u);
    EXPECT_LT(pairwise.size(), keys.size() / 4);
}

}  // namespace
}  // namespace zel
