// A slab panel's bars, truss pieces and embedded items folded into counted rows.
#include <cmath>
#include <map>
#include <string>

#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/SubPlateRebarBatchClassify.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

// Fills the four lists in a fixed order: slot 0 takes the bar rows, slot 1 the truss rows and slot
// 2 the outline items, while slot 3 is left empty. Nothing is stored on the panel.
std::array<ClassifiedRows, 4> subPlate::classifyRebarBatches(const BarLineOptions* options) const
{
    std::array<ClassifiedRows, 4> out;
    // Groups that share a kind, such as rxBars and rxcBars with 1, are still classified one group
    // at a time, so equal bars in two groups give two rows.
    const std::pair<const RebarBatch*, int32_t> groups[] = {
        {rxBars, 1},  {rzBars, 2},           {rxcBars, 1},   {rzcBars, 2}, {cxBars, 3},
        {trusses, 4}, {czBars, 5}, {regionBars, 6}, {edgeStiffenerBars, 7}, {ccBars, 8}};
    for (const auto& [group, kind] : groups)
        if (group)
            classifyGroupBars(group, kind, options, out[0]);
    classifyTrusses(out[1]);
    // Both calls append to the same list, so the rows of kind 11 stand before those of kind 10.
    classifyOutlineItems(4, true, 11, out[2]);
    classifyOutlineItems(3, false, 10, out[2]);
    return out;
}

void subPlate::classifyGroupBars(const RebarBatch* group, int32_t kind, const BarLineOptions* options,
                                 ClassifiedRows& rows) const
{
    std::vector<std::shared_ptr<RebarData>> bars;
    for (const auto& bar : group->copyRebarList(false))
        if (bar->kindFlag != RebarKind::Hoop && !bar->shape.lines.empty())
            bars.push_back(bar);
    if (bars.empty())
        return;
    // The record sets name bars by raw pointer; this map leads back to the shared owner, so that a
    // row keeps its bars alive.
    std::map<const RebarData*, std::shared_ptr<RebarData>> owners;
    for (const auto& bar : bars)
        owners[bar.get()] = bar;
    for (const auto& set : collectRebarLineRecords(bars, options, false, 0)) {
        if (set.empty())
            continue;
        auto row = std::make_shared<SubPlateRebarBatchClassify>();
        row->kind = kind;
        // The first member stands for the whole row. The count is the number of bar and line pairs
        // in the set, not of distinct bars.
        row->firstBar = owners[set.front().first];
        row->detail = set.front().second;
        row->count = int32_t(set.size());
        for (const auto& [bar, line] : set)
            row->members.emplace_back(owners[bar], line);
        rows.push_back(std::move(row));
    }
}

// Makes one row per distinct piece length. Pieces of 2.3, 1.8 and 2.3 m give two rows, with counts
// 2 and 1, in the order in which the lengths are first met.
void subPlate::classifyTrusses(ClassifiedRows& rows) const
{
    if (!trusses)
        return;
    const auto setting = effectivePlateSetting();
    const std::string trussName = setting->trussName();
    // Holds positions in the row list rather than pointers. They stay valid while the list grows,
    // because rows are only appended.
    std::map<std::string, size_t> rowOfKey;
    for (const auto& truss : trusses->copyWalkingList()) {
        if (!truss || truss->removed)
            continue;
        const TrussPath& path = truss->alongZ ? truss->pathZ : truss->pathX;
        for (size_t j = 0; j < path.size(); ++j) {
            truss->updateGeometry();
            // Lengths to the nearest millimetre: 2.3 m gives 2300 whatever its float error.
            const std::string key = trussName + std::to_string(std::lround(double(path[j].second) * 1000.0));
            const auto chord = truss->bars[0];
            const auto it = rowOfKey.find(key);
            if (it != rowOfKey.end()) {
                auto& row = *rows[it->second];
                ++row.count;
                // Members and truss pieces grow together, so the same index in both belongs to one
                // piece. The -1 takes the place of a line index.
                row.members.emplace_back(chord, -1);
                row.trussPieces.push_back(path[j]);
                continue;
            }
            auto row = std::make_shared<SubPlateRebarBatchClassify>();
            row->kind = 9;
            row->count = 1;
            // The detail and the truss come from the first piece of this length; later matches
            // leave them alone.
            row->detail = int32_t(j);
            row->truss = truss;
            row->members.emplace_back(chord, -1);
            row->trussPieces.push_back(path[j]);
            rowOfKey.emplace(key, rows.size());
            rows.push_back(std::move(row));
        }
    }
}

// Counts the outline's lines of one kind by name. Lines without a name are left out, and a
// repeated name only raises the count of its row.
void subPlate::classifyOutlineItems(int32_t lineKind, bool waterStopName, int32_t rowKind, ClassifiedRows& rows) const
{
    SingleLineList lines;
    {
        // The lines are copied under the lock and counted after it is released. The cast is needed
        // because the method is const and locking changes the mutex.
        std::lock_guard<VORN::LightweightMutex> guard(const_cast<VORN::LightweightMutex&>(lock));
        lines = baseOutline.lines;
    }
    std::map<std::string, size_t> rowOfName;
    for (const SingleLine& line : lines) {
        if (line.kind != lineKind)
            continue;
        const std::string& name = waterStopName ? line.refName2 : line.refName;
        if (name.empty())
            continue;
        const auto it = rowOfName.find(name);
        if (it != rowOfName.end()) {
            ++rows[it->second]->count;
            continue;
        }
        auto row = std::make_shared<SubPlateRebarBatchClassify>();
        row->kind = rowKind;
        row->count = 1;
        row->name = name;
        rowOfName.emplace(name, rows.size());
        rows.push_back(std::move(row));
    }
}

}  // namespace zel
