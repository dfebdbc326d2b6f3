/*
 * Keeps bar-length formulas in process-wide maps, converts them to and from bytes, and finds which
 * formulas of the recognised sheets are new or changed. Collecting groups the rebar rows by shape
 * first, then computes a key for one row per group and diameter and compares its blob with store
 * 0. It only reads that store; its result has to be merged to take effect. Entries are shared
 * pointers, so merged or combined maps refer to the same reader objects.
 */
#include "reverse/FormulaStore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "catalogue/ComponentNumbering.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "online/HttpJsonClient.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/TabPhaseResoult.h"

namespace zel {

namespace {

// Built on first call, so other static initialisers can use the stores whatever their order.
std::array<FormulaStore, kFormulaStoreCount>& stores()
{
    static std::array<FormulaStore, kFormulaStoreCount> all;
    return all;
}

}  // namespace

FormulaStore& formulaStore(int index)
{
    return stores()[size_t(index >= 0 && index < kFormulaStoreCount ? index : 0)];
}

StoredFormula makeStoredFormula(const std::string& blob)
{
    return std::make_shared<Loader_includeVersion>(blob);
}

// A null formula gives an empty string, so a store holding one can still be written.
std::string storedFormulaBlob(const StoredFormula& formula)
{
    return formula ? formula->bytes() : std::string();
}

std::string storeToBlob(const FormulaStore& store)
{
    ArchiveWriter w;
    w.writeInt(kArchiveVersion);
    w.writeInt(int64_t(store.size()));
    for (const auto& [key, formula] : store) {
        // The key goes through a signed 64-bit value and is cast back on loading, so keys with the
        // top bit set survive.
        w.writeVarint(static_cast<int64_t>(key));
        w.writeString(storedFormulaBlob(formula));
    }
    return w.takeBytes();
}

void loadStoreBlob(const std::string& bytes, int storeIndex)
{
    FormulaStore& store = formulaStore(storeIndex);
    try {
        Loader l(bytes);
        int64_t version = 0;
        l.readInt64OrThrow(version);  // not needed to read the formulas
        int64_t count = 0;
        l.readCountOrThrow(count, 2);
        for (int64_t i = 0; i < count; ++i) {
            int64_t key = 0;
            std::string blob;
            l.readInt64OrThrow(key);
            l.readStringOrThrow(blob);
            // Reached only after key and blob were both read, so a cut-off entry leaves the store
            // untouched.
            store[uint64_t(key)] = makeStoredFormula(blob);
        }
    } catch (const LoaderError&) {
        // The formulas read before the damage stay.
    }
}

void mergeIntoOwnStore(const FormulaStore& store)
{
    for (const auto& [key, formula] : store)
        formulaStore(0)[key] = formula;
}

FormulaStore allFormulas()
{
    FormulaStore all;
    for (int i = 0; i < kFormulaStoreCount; ++i)
        for (const auto& [key, formula] : formulaStore(i))
            all.emplace(key, formula);
    // emplace keeps an existing entry, so walking the stores upwards lets the lowest index win.
    return all;
}

uint64_t formulaKey(const rebarRebuildInfo& formula, float radius)
{
    std::vector<int32_t> values(formula.shapeCodes.begin(), formula.shapeCodes.end());
    // Twice the radius in millimetres: 0.004 m gives 8. Rounding keeps a float slightly below a
    // whole number from losing a millimetre.
    values.push_back(int32_t(std::lround(double(radius) * 2000.0)));
    values.push_back(int32_t(formula.segments.size()));
    std::string bytes;
    for (int32_t v : values)
        for (int b = 0; b < 4; ++b)
            bytes.push_back(char((uint32_t(v) >> (8 * b)) & 0xFF));
    uint64_t h[2] = {0, 0};
    murmurHash3x64_128Seeded(bytes.data(), bytes.size(), kParameterHashSeed, h);
    return (h[1] * 2) ^ h[0];
}

namespace {

// The grouping's 16-bit value of a key value (values keep their differences).
uint32_t shapeKeyValue(int32_t value)
{
    // Maps -32000..33535 onto 0..65535, so 90 becomes 32090; values outside collapse onto the
    // nearer end.
    return uint32_t(std::clamp(value + 32000, 0, 0xFFFF));
}

void addShapeKeys(ComponentNumbering& grouping, const std::vector<std::vector<int32_t>>& keys)
{
    for (const auto& key : keys) {
        IDData id;
        for (int32_t value : key)
            id.lists[0].push_back(shapeKeyValue(value));
        // Empty keys are added too, so a component's index stays the index of its key, which the
        // buckets and the returned groups rely on.
        grouping.addComponent(id, nullptr, 0);
    }
}

}  // namespace

std::vector<std::vector<uint32_t>> groupShapeKeys(const std::vector<std::vector<int32_t>>& keys,
                                                  const std::vector<size_t>& exactValues)
{
    ComponentNumbering grouping;
    addShapeKeys(grouping, keys);
    std::vector<uint64_t> buckets(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        // FNV-1a over the length and the exact values; equal buckets are still compared.
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](uint64_t v) {
            h ^= v;
            h *= 1099511628211ull;
        };
        mix(keys[i].size());
        // A missing count means no exact values, and the limit to the key's length prevents
        // reading past a short key.
        const size_t exact = std::min(i < exactValues.size() ? exactValues[i] : 0, keys[i].size());
        for (size_t k = 0; k < exact; ++k)
            mix(shapeKeyValue(keys[i][k]));
        buckets[i] = h;
    }
    return groupIdenticalComponentsInBuckets(grouping, 0x1, buckets, 5);
}

std::vector<std::vector<uint32_t>> groupShapeKeysPairwise(const std::vector<std::vector<int32_t>>& keys)
{
    ComponentNumbering grouping;
    addShapeKeys(grouping, keys);
    return groupIdenticalComponentsPairwise(grouping, 0x1, ~uint64_t(0), 5);
}

FormulaStore collectNewFormulas(const std::vector<DwgDraw_SingleSubPlate*>& sheets, int32_t& newCount)
{
    newCount = 0;
    std::vector<const rebarInfo*> rows;
    std::vector<std::vector<int32_t>> keys;
    for (const DwgDraw_SingleSubPlate* sheet : sheets) {
        if (!sheet || !sheet->result)
            continue;
        for (const auto& row : sheet->result->rebars) {
            if (!row || !row->rebuild || row->rebuild->shapeCodes.empty() || row->rebuild->shapeCodes.back() >= 370)
                continue;
            const rebarRebuildInfo& f = *row->rebuild;
            std::vector<int32_t> key{f.diameterMm * 6, int32_t(f.segments.size()) * 6};
            // An 8 mm bar with 3 segments starts 48, 18; 9 mm would give 54, beyond the tolerance
            // of 5.
            key.insert(key.end(), f.shapeCodes.begin(), f.shapeCodes.end());
            keys.push_back(std::move(key));
            // Grows in step with keys, because the group indices are used on rows.
            rows.push_back(row.get());
        }
    }
    FormulaStore result;
    const FormulaStore& own = formulaStore(0);
    // Diameter and segment count are multiples of 6: only equal ones can match.
    for (const auto& group : groupShapeKeys(keys, std::vector<size_t>(keys.size(), 2))) {
        std::set<int32_t> diameters;
        for (uint32_t index : group) {
            const rebarInfo& row = *rows[index];
            if (!diameters.insert(row.rebuild->diameterMm).second)
                continue;
            const uint64_t key = formulaKey(*row.rebuild, row.radius);
            const std::string blob = formulaBlob(*row.rebuild);
            const auto held = own.find(key);
            // A key held with a null formula skips the comparison: it is collected again but not
            // counted as new.
            if (held != own.end() && held->second) {
                // Unchanged when the records (behind flag and version) are the same bytes.
                const std::string heldBlob = storedFormulaBlob(held->second);
                const Loader_includeVersion fresh(blob);
                // Leaving out the flag and version means a differing version alone doesn't make a
                // formula count as changed.
                if (heldBlob.substr(size_t(held->second->positionBehindVersion())) ==
                    blob.substr(size_t(fresh.positionBehindVersion())))
                    continue;
            }
            // Must run before the assignment below, or the key would already be in result and
            // never count. Changed formulas are returned uncounted, so newCount can be less than
            // the result's size.
            if (held == own.end() && !result.count(key))
                ++newCount;
            result[key] = makeStoredFormula(blob);
        }
    }
    return result;
}

}  // namespace zel
