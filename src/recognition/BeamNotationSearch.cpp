#include "recognition/BeamNotationSearch.h"

#include <algorithm>
#include <cstdint>

#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibrary.h"
#include "recognition/BeamNotationSettings.h"
#include "recognition/SearchResult.h"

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

void BeamNotationSearch::prefixFloorNames(const std::string& floorRangeText)
{
    for (const auto& record : recognized) {
        const auto it = beamsOfRecord.find(record.get());
        if (it == beamsOfRecord.end())
            continue;
        record->name = floorRangeText + "F_" + record->name;
        for (const auto& beam : it->second)
            beam->setBeamSettingName(record->name);
    }
}

void BeamNotationSearch::clearRecognized()
{
    recognized.clear();
    beamsOfRecord.clear();
}

void storeRecognizedBeamSettings(BeamNotationSearch& search)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyBeamSection);
    for (const auto& record : search.recognized) {
        const auto& beams = search.beamsOf(*record);
        if (beams.empty())
            continue;
        // A finished record goes in, so no reader of the library sees it with default values.
        auto stored = std::make_shared<Beam2D_Data>(library.makeUniqueName(record->name));
        copyRecognizedValues(*stored, *record);
        const std::string name = library.insertIfAbsent(stored)->name;
        for (const auto& beam : beams)
            beam->setBeamSettingName(name);
    }
    search.clearRecognized();
}

}  // namespace zel
