// The truss line summary as it measured and hashed every entry of the list, repeated truss bars
// included: the reference the summary that measures a repeated bar once is compared with.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "foundation/NumberHelpers.h"
#include "geometry/SingleLine.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"

namespace zel::reference {

// One line of a truss bar as the former summaries recorded it.
struct TrussSummaryRecord {
    uint32_t hash;
    int32_t typeIndex;
    int32_t lengthEntry;
    std::string specName;
    std::vector<int32_t> offsets;
    float length;
    TrussLinePair pair;
    auto key() const { return std::tie(typeIndex, lengthEntry, specName, offsets); }
};

// The former summaries' last steps: the records sorted by (signed hash, key), cut into runs of
// equal keys, the runs ordered by their first record's length, longest first.
inline TrussLineGroups groupSortedTrussRecords(std::vector<TrussSummaryRecord>& records)
{
    using Record = TrussSummaryRecord;
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        const int32_t ha = int32_t(a.hash), hb = int32_t(b.hash);
        if (ha != hb) return ha < hb;
        return a.key() < b.key();
    });
    TrussLineGroups groups;
    std::vector<float> groupLength;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i == 0 || records[i].key() != records[i - 1].key()) {
            groups.emplace_back();
            groupLength.push_back(records[i].length);
        }
        groups.back().push_back(records[i].pair);
    }
    std::vector<size_t> order(groups.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return groupLength[a] > groupLength[b]; });
    TrussLineGroups out;
    out.reserve(groups.size());
    for (size_t i : order) out.push_back(std::move(groups[i]));
    return out;
}

inline TrussLineGroups summarizeTrussBarsEveryEntry(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars,
                                                    const std::function<uint32_t(std::string_view)>& H)
{
    const auto bytes = [](uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i) s[size_t(i)] = char((v >> (8 * i)) & 0xFF);
        return s;
    };
    const auto C = [&](uint32_t h, uint32_t x) { return H(bytes(h) + bytes(x)); };
    using Record = TrussSummaryRecord;
    std::vector<Record> records;
    for (const auto& truss : trussBars) {
        if (!truss || truss->removed) continue;
        truss->updateGeometry();
        const std::shared_ptr<RebarData> top = truss->bars[0];
        if (!top) continue;
        SingleLineList lines;
        {
            std::lock_guard lock(top->mutex);
            lines = top->shape.lines;
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            Record rec;
            rec.typeIndex = truss->typeIndex;
            rec.length = lines[i].getLength();
            rec.lengthEntry = static_cast<int32_t>(std::lround(double(rec.length) * 1000.0)) + 32000;
            rec.specName = truss->specName;
            rec.offsets = truss->segmentEndOffsets(int32_t(i));
            rec.pair = {truss.get(), int32_t(i)};
            uint32_t h = 0;
            h = C(h, H(bytes(uint32_t(rec.typeIndex))));
            h = C(h, H(bytes(uint32_t(rec.lengthEntry))));
            h = C(h, H(rec.specName));
            for (int32_t v : rec.offsets) {
                char buf[16];
                const auto res = std::to_chars(buf, buf + sizeof buf, v);
                h = C(h, H(std::string_view(buf, size_t(res.ptr - buf))));
            }
            rec.hash = h;
            records.push_back(std::move(rec));
        }
    }
    return groupSortedTrussRecords(records);
}

// The summary as it sorted one record per line (measured once per repeated bar) by (signed hash,
// key) and cut the sorted records into runs of equal keys: the reference of the summary that
// looks each line up among the distinct keys and hashes each key once.
inline TrussLineGroups summarizeTrussBarsSortingRecords(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars,
                                                        const std::function<uint32_t(std::string_view)>& H)
{
    using Record = TrussSummaryRecord;
    std::vector<Record> records;
    std::unordered_map<const walkingReinforcement*, std::pair<size_t, size_t>> measured;
    for (const auto& truss : trussBars) {
        if (!truss || truss->removed) continue;
        if (const auto it = measured.find(truss.get()); it != measured.end()) {
            for (size_t r = it->second.first; r < it->second.second; ++r) records.push_back(records[r]);
            continue;
        }
        const size_t firstRecord = records.size();
        truss->updateGeometry();
        const std::shared_ptr<RebarData> top = truss->bars[0];
        if (!top) continue;
        std::vector<float> lengths;
        {
            std::lock_guard lock(top->mutex);
            for (const SingleLine& line : top->shape.lines) lengths.push_back(line.measureLength());
        }
        for (size_t i = 0; i < lengths.size(); ++i) {
            Record rec;
            rec.typeIndex = truss->typeIndex;
            rec.length = lengths[i];
            rec.lengthEntry = static_cast<int32_t>(roundToLong(double(rec.length) * 1000.0)) + 32000;
            rec.specName = truss->specName;
            rec.offsets = truss->segmentEndOffsets(int32_t(i));
            rec.pair = {truss.get(), int32_t(i)};
            rec.hash = trussKeyHash(rec.typeIndex, rec.lengthEntry, rec.specName, rec.offsets, H);
            records.push_back(std::move(rec));
        }
        measured.emplace(truss.get(), std::pair(firstRecord, records.size()));
    }
    return groupSortedTrussRecords(records);
}

// The end offsets of run i as the truss bar first worked them out into a list: millimetres the
// bottom chords stick out at the start (against the web) and at the end (against the top chord).
inline std::vector<int32_t> segmentEndOffsetsAsListed(walkingReinforcement& truss, int32_t i)
{
    truss.updateGeometry();
    auto line = [&](int slot) -> const SingleLine* {
        const auto& bar = truss.bars[size_t(slot)];
        if (!bar || i < 0 || i >= int32_t(bar->shape.lines.size())) return nullptr;
        const SingleLine& l = bar->shape.lines[size_t(i)];
        return l.vertices.empty() ? nullptr : &l;
    };
    const SingleLine *top = line(0), *web = line(1), *b1 = line(2), *b2 = line(4);
    if (!top || !web || !b1 || !b2) return {0, 0, 0, 0};
    auto mm = [](float v) { return int32_t(std::lround(double(v) * 1000.0)); };
    return {mm(std::fabs(b1->vertices.front().x - web->vertices.front().x)),
            mm(std::fabs(b2->vertices.front().x - web->vertices.front().x)),
            mm(b1->vertices.back().x - top->vertices.back().x), mm(b2->vertices.back().x - top->vertices.back().x)};
}

// The summary as it looked each line up among the distinct keys met so far through a map of the
// measured truss bars and a list of end offsets per line: the reference of the summary that
// keeps the measured bars in a flat table and looks the offsets up in place.
inline TrussLineGroups summarizeTrussBarsThroughMaps(const std::vector<std::shared_ptr<walkingReinforcement>>& trussBars,
                                                     const std::function<uint32_t(std::string_view)>& H)
{
    struct Key {
        int32_t typeIndex;
        int32_t lengthEntry;
        const std::string* specName;
        std::vector<int32_t> offsets;
        uint32_t hash = 0;
        float firstLength = 0;
        std::vector<TrussLinePair> lines;
        auto key() const { return std::tie(typeIndex, lengthEntry, *specName, offsets); }
    };
    std::vector<Key> keys;
    auto keyOf = [&](int32_t typeIndex, int32_t lengthEntry, const std::string& name, std::vector<int32_t>&& offsets,
                     float length) -> int32_t {
        for (size_t id = 0; id < keys.size(); ++id) {
            const Key& k = keys[id];
            if (k.typeIndex == typeIndex && k.lengthEntry == lengthEntry && *k.specName == name && k.offsets == offsets)
                return int32_t(id);
        }
        Key k{typeIndex, lengthEntry, &name, std::move(offsets)};
        k.hash = trussKeyHash(k.typeIndex, k.lengthEntry, name, k.offsets, H);
        k.firstLength = length;
        keys.push_back(std::move(k));
        return int32_t(keys.size() - 1);
    };
    std::vector<std::pair<int32_t, int32_t>> lineKeys;
    std::unordered_map<const walkingReinforcement*, std::pair<size_t, size_t>> measured;
    for (const auto& truss : trussBars) {
        if (!truss || truss->removed) continue;
        if (const auto it = measured.find(truss.get()); it != measured.end()) {
            for (size_t r = it->second.first; r < it->second.second; ++r)
                keys[size_t(lineKeys[r].first)].lines.push_back({truss.get(), lineKeys[r].second});
            continue;
        }
        const size_t firstLine = lineKeys.size();
        truss->updateGeometry();
        const std::shared_ptr<RebarData> top = truss->bars[0];
        if (!top) continue;
        std::vector<float> lengths;
        {
            std::lock_guard lock(top->mutex);
            for (const SingleLine& line : top->shape.lines) lengths.push_back(line.measureLength());
        }
        for (size_t i = 0; i < lengths.size(); ++i) {
            const int32_t id = keyOf(truss->typeIndex, static_cast<int32_t>(roundToLong(double(lengths[i]) * 1000.0)) + 32000,
                                     truss->specName, segmentEndOffsetsAsListed(*truss, int32_t(i)), lengths[i]);
            keys[size_t(id)].lines.push_back({truss.get(), int32_t(i)});
            lineKeys.emplace_back(id, int32_t(i));
        }
        measured.emplace(truss.get(), std::pair(firstLine, lineKeys.size()));
    }
    std::vector<size_t> byHash(keys.size());
    for (size_t i = 0; i < byHash.size(); ++i) byHash[i] = i;
    std::sort(byHash.begin(), byHash.end(), [&](size_t a, size_t b) {
        const int32_t ha = int32_t(keys[a].hash), hb = int32_t(keys[b].hash);
        if (ha != hb) return ha < hb;
        return keys[a].key() < keys[b].key();
    });
    std::stable_sort(byHash.begin(), byHash.end(),
                     [&](size_t a, size_t b) { return keys[a].firstLength > keys[b].firstLength; });
    TrussLineGroups out;
    for (size_t i : byHash) out.push_back(std::move(keys[i].lines));
    return out;
}

}  // namespace zel::reference
