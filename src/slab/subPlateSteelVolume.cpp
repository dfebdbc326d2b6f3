// The steel volume of a slab panel's bar groups, summed piece by piece where the bars cross the
// panel's concrete mesh.
#include <cmath>

#include "geometry/MoveableMesh.h"
#include "layout/HiddenLineMesh.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "vorn/core/Math.h"

namespace zel {

namespace {

// Lifting-ring bars do not count themselves when the lifting points sit at the trusses: the
// lifting-point stiffener bars stand for them (no settings field switches this).
constexpr bool kLiftAtTruss = false;

float linesVolume(MultiLine& lines, float barRadius)
{
    float volume = 0;
    for (SingleLine& line : lines.lines) {
        const float r = line.sweepRadius >= 0.0001f ? line.sweepRadius : barRadius;
        volume += line.getLength() * VORN::Math::PI * r * r;
    }
    return volume;
}

// The bar's lines split where they cross the mesh; every piece counts, inside or not. Without a
// mesh the lines count whole.
float barVolume(const HiddenLineMesh& mesh, RebarData& bar)
{
    MultiLine shape;
    {
        std::lock_guard<VORN::LightweightMutex> guard(bar.mutex);
        shape = bar.shape;
    }
    if (!mesh.hasMesh())
        return linesVolume(shape, bar.radius);
    MultiLine outside, inside;
    mesh.splitLinesAtMesh(shape, bar.offset, outside, inside);
    return linesVolume(outside, bar.radius) + linesVolume(inside, bar.radius);
}

}  // namespace

float subPlate::embeddedSteelVolume() const
{
    // The concrete's search mesh is built when the first bar needs it: a panel without bars
    // (most panels of a bare model) never pays for it.
    HiddenLineMesh concrete;
    bool concreteBuilt = false;
    const auto concreteMesh = [&]() -> const HiddenLineMesh& {
        if (!concreteBuilt) {
            concreteBuilt = true;
            if (mesh && mesh->positions && mesh->triangles && !mesh->triangles->empty())
                concrete.setMesh(mesh->positions.get(), mesh->triangles.get());
        }
        return concrete;
    };
    float volume = 0;
    const auto sumGroup = [&](const RebarBatch* group) {
        if (!group)
            return;
        for (const auto& bar : group->copyRebarList(false))
            volume += barVolume(concreteMesh(), *bar);
    };
    for (const RebarBatch* group :
         {rxBars, rzBars, cxBars, czBars, trussAuxBars, rxcBars, rzcBars, regionBars, edgeStiffenerBars, liftPointBars, ccBars})
        sumGroup(group);
    if (trusses) {
        for (const auto& truss : trusses->copyWalkingList()) {
            for (const auto& holder : truss->getChordShape())
                if (holder)
                    volume += barVolume(concreteMesh(), *holder);
        }
    }
    if (kLiftAtTruss) {
        // Two stiffener bars per truss line.
        const auto s = effectivePlateSetting();
        const size_t trussLines = trusses ? trusses->copyWalkingList().size() : 0;
        const float r = s->stiffenerRadius;
        volume += 2.0f * float(trussLines) * s->stiffenerLength * VORN::Math::PI * r * r;
    } else {
        sumGroup(liftingBars);
    }
    return volume;
}

}  // namespace zel
