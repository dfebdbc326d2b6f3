// Quantities of a beam: the steel volume of its bars, split at its full mesh, and the upper limit
// of the line-bar height.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "layout/HiddenLineMesh.h"
#include "rebar/RebarBatch.h"

namespace zel {

// Every bar is cut at the beam's mesh, and the lengths of its outside and inside pieces are
// multiplied by the round section's area and summed. The line-height limit is computed separately,
// from the precast height and the spans.
float Beam2::steelVolume()
{
    const std::shared_ptr<MoveableMesh>& full = bodyMesh ? bodyMesh : mesh;
    HiddenLineMesh body;
    if (full && full->positions && full->triangles)
        body.setMesh(full->positions.get(), full->triangles.get());
    double volume = 0;
    for (RebarBatch* group : barSlots) {
        if (!group)
            continue;
        for (const auto& bar : group->copyRebarList(true)) {
            MultiLine outside, inside;
            float radius = 0;
            {
                // The lock covers only reading and splitting the bar; the pieces are local, so
                // summing needs no lock.
                std::lock_guard guard(bar->mutex);
                // A radius below 0.0001 counts as unset and takes the group's largest.
                radius = bar->radius < 1e-4f ? group->maxBarRadius : bar->radius;
                if (body.hasMesh()) {
                    body.splitLinesAtMesh(bar->editShape(), bar->offset, outside, inside);
                } else {
                    outside = bar->shape;
                }
            }
            for (MultiLine* pieces : {&outside, &inside})
                for (SingleLine& piece : pieces->lines)
                    volume += double(piece.getLength()) * M_PI * double(radius) * double(radius);
        }
    }
    return float(volume);
}

float Beam2::maxLineHeight() const
{
    const beamSetting2& s = *setting;
    if (s.NotThrough && spans.size() >= 2)
        return precastHeight - 0.05f - s.EditBoxLapHeight;
    float smallest = precastHeight - 0.05f;
    // The first span's step is ignored, as are steps of zero or less. With precastHeight 0.5 and a
    // later step of 0.3, the limit drops from 0.45 to 0.3.
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].startStep > 0)
            smallest = std::min(smallest, spans[i].startStep);
    return smallest;
}

}  // namespace zel
