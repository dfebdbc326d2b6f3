#include "reverse/FormulaStore.h"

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
    return all;
}

uint64_t formulaKey(const rebarRebuildInfo& formula, float radius)
{
    std::vector<int32_t> values(formula.shapeCodes.begin(), formula.shapeCodes.end());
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

FormulaStore collectNewFormulas(const std::vector<DwgDraw_SingleSubPlate*>& sheets, int32_t& newCount)
{
    newCount = 0;
    std::vector<const rebarInfo*> rows;
    ComponentNumbering grouping;
    for (const DwgDraw_SingleSubPlate* sheet : sheets) {
        if (!sheet || !sheet->result)
            continue;
        for (const auto& row : sheet->result->rebars) {
            if (!row || !row->rebuild || row->rebuild->shapeCodes.empty() || row->rebuild->shapeCodes.back() >= 370)
                continue;
            const rebarRebuildInfo& f = *row->rebuild;
            IDData id;
            id.lists[0].push_back(uint32_t(f.diameterMm * 6));
            id.lists[0].push_back(uint32_t(f.segments.size() * 6));
            for (int32_t code : f.shapeCodes)
                id.lists[0].push_back(uint32_t(code));
            grouping.addComponent(id, nullptr, 0);
            rows.push_back(row.get());
        }
    }
    FormulaStore result;
    const FormulaStore& own = formulaStore(0);
    for (const auto& group : groupIdenticalComponents(grouping, kNumberAllLists, ~uint64_t(0), 5)) {
        std::set<int32_t> diameters;
        for (uint32_t index : group) {
            const rebarInfo& row = *rows[index];
            if (!diameters.insert(row.rebuild->diameterMm).second)
                continue;
            const uint64_t key = formulaKey(*row.rebuild, row.radius);
            const std::string blob = formulaBlob(*row.rebuild);
            const auto held = own.find(key);
            if (held != own.end() && held->second) {
                // Unchanged when the records (behind flag and version) are the same bytes.
                const std::string heldBlob = storedFormulaBlob(held->second);
                const Loader_includeVersion fresh(blob);
                if (heldBlob.substr(size_t(held->second->positionBehindVersion())) ==
                    blob.substr(size_t(fresh.positionBehindVersion())))
                    continue;
            }
            if (held == own.end() && !result.count(key))
                ++newCount;
            result[key] = makeStoredFormula(blob);
        }
    }
    return result;
}

}  // namespace zel
