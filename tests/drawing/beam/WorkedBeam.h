// The worked beam of the sheet tests, built through the real beam code (6 m, 300 x 600, two
// notches with their consolidation plates, a haunch, shear keys, side bars and two bottom rows,
// lifting rings, built-ins of kinds 0, 1 and 2, vertical and not), a digest of everything of a
// beam that drawing must leave alone, and every view of a sheet drawn side by side.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "../../beam/BeamFixture.h"
#include "beam/Beam2.h"
#include "beam/BeamSheetSnapshot.h"
#include "beam/beamSetting2.h"
#include "catalogue/BeamBuildInProperty.h"
#include "drawing/beam/BeamSheetViews.h"
#include "dxf/DXF_IO.h"
#include "foundation/ArchiveWriter.h"
#include "model/ConsolidatePlateBatch.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"

namespace zel::test::beam {

inline std::shared_ptr<Beam2> workedSheetBeam(BeamFloor& f)
{
    auto hole = [](const std::string& name, int32_t type, float r) {
        auto p = std::dynamic_pointer_cast<BeamBuildInProperty>(
            getPropertyLibrary(kPropertyBeamBuildIn).getOrCreate(name));
        p->type = type;
        p->halfSize_x = r;
        p->halfSize_y = r;
    };
    hole("sheet-round", 0, 0.05f);
    hole("sheet-square", 1, 0.06f);
    hole("sheet-tie", 2, 0.015f);
    // Side bars and two rows of bottom bars give several bar layers.
    auto type = defineBeamType("B-worked");
    type->rebarCount_Twist = 4;
    type->rebarCount_Bottom2 = 2;
    type->rebarCount2_Bottom = 2;
    auto beam = f.beam(0, 0, 6, 0.3f, "B-worked");
    // Two notches (with their consolidation plates) and a vertical haunch.
    beam->breaks = {{-1.0f, 0.15f, 0.4f, {}}, {1.0f, 0.15f, 0.4f, {}}};
    if (beam->setting)
        beam->setting->haunches[2].AxillData_Create = 1;
    beam->markAllStepsDirty();
    beam->regenerate();
    beam->tryAddBuiltIn(-1.5f, 0.3f, "sheet-round", false);
    beam->tryAddBuiltIn(0.0f, 0.3f, "sheet-square", false);
    beam->tryAddBuiltIn(1.5f, 0.3f, "sheet-tie", false);
    beam->tryAddBuiltIn(2.2f, 0.0f, "sheet-tie", true);
    return beam;
}

// A plain regenerated beam of the default section, 6 m long.
inline std::shared_ptr<Beam2> plainSheetBeam(BeamFloor& f)
{
    defineBeamType("B-test");
    auto beam = f.beam(0, 0, 6, 0.3f);
    beam->regenerate();
    return beam;
}

// The beam's record as it saves it, every bar of every group (placement, lines, hoop kind), the
// consolidation plates, the built-ins and the sheet values the beam keeps.
inline std::string sheetBeamDigest(Beam2& beam)
{
    std::ostringstream out;
    {
        ArchiveWriter w;
        beam.save(w);
        out << w.bytes().size() << ":" << std::hash<std::string>{}(w.bytes()) << "|";
    }
    if (beam.setting) {
        ArchiveWriter w;
        beam.setting->save(w);
        out << std::hash<std::string>{}(w.bytes()) << "|";
    }
    for (int slot = 0; slot < kBeamBarSlotCount; ++slot) {
        const RebarBatch* group = beam.barSlots[size_t(slot)];
        out << "[" << slot << ":";
        if (group)
            for (const auto& bar : group->copyRebarList(true)) {
                out << bar.get() << "," << bar->removed << "," << bar->offset.x << "," << bar->offset.y << ","
                    << bar->offset.z << "," << bar->shape.lines.size();
                for (const auto& line : bar->shape.lines)
                    out << "/" << line.vertices.size();
                if (const auto* hoop = dynamic_cast<const RebarData_Hooping*>(bar.get()))
                    out << ",t" << hoop->hoopType;
                out << ";";
            }
        out << "]";
    }
    if (beam.consolidatePlates)
        for (const auto& plate : beam.consolidatePlates->copyConsolidateData())
            out << "P" << plate->groupNumber << "," << plate->removed << "," << plate->position.x << ","
                << plate->position.y << "," << plate->position.z << "," << plate->sectionIndex << ";";
    out << beam.drawingScale << "," << beam.drawingTextHeight << "," << beam.drawingRowSpacing << ","
        << beam.groupedObjects.size() << "," << beam.builtIns.size() << "," << beam.keyIndices.size();
    return out.str();
}

// Sets every hoop of the beam's two hoop groups to kind 6 (the sheet draws them as kind 4).
inline void makeHoopsKindSix(Beam2& beam)
{
    for (RebarBatch* group : {beam.hoops, beam.additionalHoops})
        if (group)
            for (const auto& bar : group->copyRebarList(false))
                if (auto* hoop = dynamic_cast<RebarData_Hooping*>(bar.get()))
                    hoop->hoopType = 6;
}

// The legend, every view and section, the tie-hole layout, the axonometric view, the keyway
// detail and the tables of a sheet, each at a place of its own (no layout).
inline void drawEveryBeamSheetView(const BeamSheetContext& context, DXF_IO& doc)
{
    if (!context.snapshot)
        return;
    const BeamSheetSnapshot& snapshot = *context.snapshot;
    using VORN::Vector3;
    drawSheetLegend(context, doc, Vector3(-4000, 0, 0));
    drawFrontView(context, doc, Vector3(0, 0, 0));
    drawReinforcementFrontView(context, doc, Vector3(0, -3000, 0));
    drawPlanView(context, doc, Vector3(0, -6000, 0));
    for (size_t i = 0; i < snapshot.layerSections.size(); ++i)
        drawLayerSection(context, doc, Vector3(8000, -2000 * float(i), 0), i);
    for (size_t i = 0; i < snapshot.crossSections.size(); ++i)
        drawCrossSection(context, doc, Vector3(12000, -2000 * float(i), 0), i);
    drawSideView(context, doc, Vector3(16000, 0, 0), 0);
    drawSideView(context, doc, Vector3(18000, 0, 0), 1);
    if (beamSheetHasTieHoleLayout(context))
        drawTieHoleLayoutView(context, doc, Vector3(0, -9000, 0));
    drawAxonometricView(context, doc, 0.5f, Vector3(20, 0, 0));
    drawEndKeywayDetail(context, doc, Vector3(22, 0, 0));
    drawSheetTables(context, doc, Vector3(24000, 0, 0));
}

}  // namespace zel::test::beam
