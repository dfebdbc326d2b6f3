// The three formula stores: the store blob written and read back, damaged blobs, merging and the
// order of the stores.
#include <gtest/gtest.h>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "reverse/FormulaStore.h"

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

}  // namespace
}  // namespace zel
