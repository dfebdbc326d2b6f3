#include "recognition/BeamNotationSearch.h"

#include <algorithm>
#include <cstdint>

#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "recognition/BeamNotationSettings.h"
#include "recognition/SearchResult.h"
#include "recognition/UniformSetting.h"

namespace zel {

namespace {

std::string asciiLower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

std::shared_ptr<Beam2D_Data> BeamNotationSearch::findRecognized(const std::string& name) const
{
    const int i = recognizedIndex(name);
    return i < 0 ? nullptr : recognized[static_cast<size_t>(i)];
}

int BeamNotationSearch::recognizedIndex(const std::string& name) const
{
    for (size_t i = 0; i < recognized.size(); ++i)
        if (recognized[i] && recognized[i]->name == name)
            return static_cast<int>(i);
    return -1;
}

std::shared_ptr<Beam2D_Data> BeamNotationSearch::findOrAddRecognized(const std::string& name)
{
    if (auto found = findRecognized(name))
        return found;
    recognized.push_back(std::make_shared<Beam2D_Data>(name));
    return recognized.back();
}

std::vector<std::shared_ptr<Beam2D_Data>> BeamNotationSearch::findRecognizedContaining(const std::string& text) const
{
    const std::string wanted = asciiLower(text);
    std::vector<std::shared_ptr<Beam2D_Data>> out;
    for (const auto& r : recognized)
        if (r && asciiLower(r->name).find(wanted) != std::string::npos)
            out.push_back(r);
    return out;
}

std::string BeamNotationSearch::makeUniqueRecognizedName(const std::string& name) const
{
    const std::string base = stripNumericSuffix(name);
    const bool stemTaken = std::any_of(recognized.begin(), recognized.end(), [&](const auto& r) {
        return r && stripNumericSuffix(r->name) == base;
    });
    for (uint64_t n = stemTaken ? 2 : 1;; ++n) {
        std::string candidate = base + "_" + std::to_string(n);
        if (recognizedIndex(candidate) < 0)
            return candidate;
    }
}

void BeamNotationSearch::assignBeam(const std::shared_ptr<Beam2D_Data>& record, const std::shared_ptr<SearchResult>& beam)
{
    if (!record || !beam)
        return;
    beam->setBeamSettingName(record->name);
    beamsOfRecord[record.get()].push_back(beam);
}

const std::vector<std::shared_ptr<SearchResult>>& BeamNotationSearch::beamsOf(const Beam2D_Data& record) const
{
    static const std::vector<std::shared_ptr<SearchResult>> none;
    const auto it = beamsOfRecord.find(&record);
    return it == beamsOfRecord.end() ? none : it->second;
}

void BeamNotationSearch::assignItem(const std::shared_ptr<Beam2D_Data>& record, const std::shared_ptr<UniformSetting>& item)
{
    if (!record || !item)
        return;
    item->name = VORN::UTFString(record->name);
    itemsOfRecord[record.get()].push_back(item);
}

const std::vector<std::shared_ptr<UniformSetting>>& BeamNotationSearch::itemsOf(const Beam2D_Data& record) const
{
    static const std::vector<std::shared_ptr<UniformSetting>> none;
    const auto it = itemsOfRecord.find(&record);
    return it == itemsOfRecord.end() ? none : it->second;
}

bool BeamNotationSearch::isUsed(const Beam2D_Data& record) const
{
    return !beamsOf(record).empty() || !itemsOf(record).empty();
}

void BeamNotationSearch::renameUsers(const Beam2D_Data& record)
{
    for (const auto& beam : beamsOf(record))
        beam->setBeamSettingName(record.name);
    for (const auto& item : itemsOf(record))
        item->name = VORN::UTFString(record.name);
}

void BeamNotationSearch::prefixFloorNames(const std::string& floorRangeText)
{
    for (const auto& record : recognized) {
        if (!record || !isUsed(*record))
            continue;
        record->name = floorRangeText + "F_" + record->name;
        renameUsers(*record);
    }
}

void BeamNotationSearch::clearRecognized()
{
    recognized.clear();
    beamsOfRecord.clear();
    itemsOfRecord.clear();
}

void storeRecognizedBeamSettings(BeamNotationSearch& search)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyBeamSection);
    for (const auto& record : search.recognized) {
        if (!record || (search.beamsOf(*record).empty() && search.itemsOf(*record).empty()))
            continue;
        // A finished record goes in, so no reader of the library sees it with default values.
        auto stored = std::make_shared<Beam2D_Data>(library.makeUniqueName(record->name));
        copyRecognizedValues(*stored, *record);
        const std::string name = library.insertIfAbsent(stored)->name;
        for (const auto& beam : search.beamsOf(*record))
            beam->setBeamSettingName(name);
        for (const auto& item : search.itemsOf(*record))
            item->name = VORN::UTFString(name);
    }
    search.clearRecognized();
}

}  // namespace zel
