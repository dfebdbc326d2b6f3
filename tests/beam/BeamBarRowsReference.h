// The bar rows of the beam snapshots in their first form: the full snapshot's row loop and the
// statistics snapshot's own copy of it, each over the beam's categories gathered as the snapshot
// gathers them. The reference the shared row loop is compared with.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "beam/Beam2.h"
#include "beam/BeamSheetSnapshot.h"
#include "catalogue/RingRebarProperty.h"
#include "dxf/RebarLegend.h"
#include "rebar/BarLineRecords.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarData_Ring.h"

namespace zel::reference {

// Gathers a beam's bars by category code and turns each category's groups of line records into
// table rows, in a full and a statistics variant. Both variants return no rows without a drawing
// setting; otherwise they take the gathered categories, pass each list to collectRebarLineRecords
// and describe every non-empty group by its front record. The full one includes rings and adds a
// bar copy, names, grade and sketch id, while the statistics one leaves rings out and fills fewer
// fields. The categories sit in an ordered map, so rows come out by ascending code, then by group
// index.
inline std::map<int32_t, std::vector<std::shared_ptr<RebarData>>> beamBarCategoriesFirstForm(Beam2& beam,
                                                                                               bool withRings)
{
    const int32_t torsionCode = beam.resolveIsTwistMatchTwist() != 0 ? 58 : 59;
    std::map<int32_t, std::vector<std::shared_ptr<RebarData>>> categories;
    for (int slot = 0; slot < kBeamBarSlotCount; ++slot) {
        RebarBatch* group = beam.barSlots[slot];
        int32_t code = beamBarSlotCategory(slot);
        if (!group || code == 0)
            continue;
        // Only code 59 is swapped: with a nonzero torsion answer a slot of category 59 joins list
        // 58, otherwise it stays in 59.
        if (code == 59)
            code = torsionCode;
        if (code == 74) {
            if (!withRings)
                continue;
            // The first ring decides for the whole slot: no ring, an empty name, an unknown
            // property or type 3 drops it. The raw pointer is kept alive by this local list.
            const auto rings = group->copyRingRebarList();
            const auto* first = rings.empty() ? nullptr : dynamic_cast<const RebarData_Ring*>(rings.front().get());
            if (!first || first->ringName.empty())
                continue;
            auto ring = getRingRebarProperty(first->ringName);
            if (!ring || ring->type == 3)
                continue;
        }
        auto bars = group->copyRebarList(true);
        // The entry is made before any bar passes the filter, so a category can map to an empty
        // list. Slots with the same code append to one list in slot order.
        auto& list = categories[code];
        for (auto& bar : bars)
            if (bar && !bar->removed)
                list.push_back(std::move(bar));
    }
    return categories;
}

// The full snapshot's bar rows (empty for a beam without a drawing setting).
inline std::vector<BeamRebarTableRow> fullBeamBarRowsFirstForm(Beam2& beam)
{
    std::vector<BeamRebarTableRow> out;
    if (!beam.findDrawingSetting())
        return out;
    const auto categories = beamBarCategoriesFirstForm(beam, true);
    const int32_t bottomGrade = beam.resolveRebarIntensity_Bottom();
    const int32_t sideGrade = beam.resolveRebarIntensity_Twist();
    const int32_t hoopGrade = beam.resolveRebarIntensity_Hoop();
    for (const auto& [code, bars] : categories) {
        const BarLineGroups groups = collectRebarLineRecords(bars, nullptr, false, 0);
        // The group index goes into the mark, so a skipped empty group still uses up its number:
        // with groups 0 and 2 filled, the marks are those of 0 and 2.
        for (size_t i = 0; i < groups.size(); ++i) {
            if (groups[i].empty())
                continue;
            const auto& [bar, line] = groups[i].front();
            BeamRebarTableRow row;
            row.category = code;
            // The row gets a bar object of its own, and editShape() below is called on that copy,
            // not on the beam's bar.
            row.firstBar = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
            row.firstBar->copyFrom(*bar);
            row.lineIndex = line;
            row.count = static_cast<int32_t>(groups[i].size());
            row.mark = rebarLegendCode(code, static_cast<int>(i)).asUTF8();
            row.scheduleName = rebarScheduleName(code, true).asUTF8();
            row.categoryName = beamCategoryWord(code);
            row.grade = code == 57 ? bottomGrade : (code == 58 || code == 59) ? sideGrade : code == 74 ? 6 : hoopGrade;
            row.radius = bar->radius;
            // A line index outside the shape leaves length and sketch id at the row's defaults;
            // the row is still added.
            if (line >= 0 && line < static_cast<int32_t>(row.firstBar->shape.lines.size())) {
                SingleLine& shapeLine = row.firstBar->editShape().lines[line];
                row.lineLength = shapeLine.getLength();
                row.sketchId = shapeLine.sketchId;
            }
            out.push_back(std::move(row));
        }
    }
    return out;
}

// The statistics snapshot's bar rows (empty for a beam without a drawing setting).
inline std::vector<BeamRebarTableRow> statisticsBeamBarRowsFirstForm(Beam2& beam)
{
    std::vector<BeamRebarTableRow> out;
    if (!beam.findDrawingSetting())
        return out;
    for (const auto& [code, bars] : beamBarCategoriesFirstForm(beam, false)) {
        const BarLineGroups groups = collectRebarLineRecords(bars, nullptr, false, 0);
        for (size_t i = 0; i < groups.size(); ++i) {
            if (groups[i].empty())
                continue;
            const auto& [bar, line] = groups[i].front();
            BeamRebarTableRow row;
            row.category = code;
            row.lineIndex = line;
            row.count = static_cast<int32_t>(groups[i].size());
            row.mark = rebarLegendCode(code, static_cast<int>(i)).asUTF8();
            row.radius = bar->radius;
            // The length is measured on the beam's own bar, without a copy, and an index out of
            // range leaves the default.
            if (line >= 0 && line < static_cast<int32_t>(bar->shape.lines.size()))
                row.lineLength = bar->shape.lines[size_t(line)].measureLength();
            out.push_back(std::move(row));
        }
    }
    return out;
}

}  // namespace zel::reference
