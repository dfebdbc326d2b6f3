#include "reverse/FormulaStore.h"

#include <array>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"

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

}  // namespace zel
