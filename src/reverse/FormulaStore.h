// The three formula stores of the program run: formulas of bar lengths by key, store 0 the
// user's own (and what the user saves), 1 and 2 the shared ones the server sends. A stored
// formula is a reader over one formula blob that has read the blob's flag and version.
// Application thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zel {

class DwgDraw_SingleSubPlate;
class Loader_includeVersion;
struct rebarRebuildInfo;

using StoredFormula = std::shared_ptr<Loader_includeVersion>;
using FormulaStore = std::map<uint64_t, StoredFormula>;

inline constexpr int kFormulaStoreCount = 3;

// Store 0, 1 or 2 (an index outside is taken as 0).
FormulaStore& formulaStore(int index);

// A stored formula over the whole blob (flag, version, record).
StoredFormula makeStoredFormula(const std::string& blob);
// The whole blob a stored formula reads.
std::string storedFormulaBlob(const StoredFormula& formula);

// The exchange form of a store: flag 0, version 516, count, then per formula its key and blob.
std::string storeToBlob(const FormulaStore& store);
// Reads a store blob into the store of that index, replacing entries with the same key. A damaged
// blob ends the reading; what was read before stays.
void loadStoreBlob(const std::string& bytes, int storeIndex);
// Copies every entry into store 0, replacing those with the same key.
void mergeIntoOwnStore(const FormulaStore& store);
// The entries of stores 0, 1 and 2; a key held by several comes from the lowest store.
FormulaStore allFormulas();

// The key of a formula for a bar of that radius (metres): MurmurHash3 x64-128 with the seed
// 982448743 over the shape codes, the diameter in millimetres and the segment count (32-bit
// little-endian each); (h1 * 2) XOR h0.
uint64_t formulaKey(const rebarRebuildInfo& formula, float radius);
// Groups bar shape keys as the identical-member grouping does (lists of equal length whose values
// match within 5), in the order of the pairwise grouping (by first member, members in order).
// Keys are compared only with keys of the same length that agree in their first exactValues[i]
// values, which the caller knows to be multiples of 6 (there within 5 means equal).
std::vector<std::vector<uint32_t>> groupShapeKeys(const std::vector<std::vector<int32_t>>& keys,
                                                  const std::vector<size_t>& exactValues);
// The same with every pair of keys compared (the reference of the benchmark and the tests).
std::vector<std::vector<uint32_t>> groupShapeKeysPairwise(const std::vector<std::vector<int32_t>>& keys);

// The formulas of the sheets' rebar rows (with shape codes, the last below 370) that store 0
// lacks or holds with other contents: one per diameter of every group of rows of the same
// diameter, segment count and shape codes. newCount is the number of keys store 0 lacks.
FormulaStore collectNewFormulas(const std::vector<DwgDraw_SingleSubPlate*>& sheets, int32_t& newCount);

}  // namespace zel
