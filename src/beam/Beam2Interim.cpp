// Interim bodies of beam operations whose full versions are written with the beam body, the
// resolvers, the bar-group slots, labels and dimensions; each goes when its full version lands.
#include <cmath>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/RingRebarProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"

namespace zel {

void Beam2::buildBodyMesh() { rebuildMeshFromOutlines(); }
void Beam2::updateLabels() { labelDirty = 0; }
void Beam2::updateDimensions() { dirtyDimensions = 0; }
int Beam2::gapTypeAt(float) const { return -1; }
std::vector<VORN::Vector2> Beam2::haunchLine(int, float, float) const { return {}; }

RebarBatch* Beam2::ensureBarBatch(BeamBarSlot slot, bool clear)
{
    RebarBatch*& group = barSlot(slot);
    if (!group) {
        auto made = std::dynamic_pointer_cast<RebarBatch>(makeObjectByType(2));
        if (!made)
            made = std::make_shared<RebarBatch>();
        addChild(made);
        group = made.get();
    }
    if (clear)
        group->clear();
    return group;
}

void Beam2::setBarCount(BeamBarSlot slot, int n, int32_t kind)
{
    RebarBatch* group = ensureBarBatch(slot, false);
    int counted = 0;
    for (const auto& bar : group->copyRebarList(true)) {
        if (bar->kindFlag == kind) {
            bar->setRemoved(false, false);
            ++counted;
        } else {
            bar->setRemoved(true, false);
        }
    }
    for (; counted < n; ++counted)
        group->addRebar(kind);
    const auto live = group->copyRebarList(false);
    for (size_t i = size_t(std::max(n, 0)); i < live.size(); ++i)
        live[i]->setRemoved(true, false);
}

std::vector<std::shared_ptr<RebarData>> Beam2::barsOfBatch(BeamBarSlot slot, int n, int32_t kind)
{
    setBarCount(slot, n, kind);
    return barSlot(slot)->copyRebarList(false);
}

void Beam2::loadBarBatch(BeamBarSlot slot, Loader& l, int32_t v)
{
    if (v >= 335) {
        std::string tag;
        l.readStringOrThrow(tag);
    }
    int32_t present = 0;
    l.readIntOrThrow(present);
    if (present && !ensureBarBatch(slot, true)->load(l, v))
        throw LoaderError();
}

void Beam2::setLongitudinalBarEnds(RebarData& bar, const RebarData::EndPointProperty& startTemplate,
                                   const RebarData::EndPointProperty& endTemplate, bool useFirstLengths, bool,
                                   bool seatedEnds)
{
    const beamSetting2& s = *setting;
    const float x0 = -length * 0.5f - s.mExtension_Into_Support_Length;
    const float x1 = length * 0.5f + s.mExtension_Into_Support_Length_right;
    RebarData::EndPointProperty a = startTemplate, b = endTemplate;
    if (bar.extraEndPoints[0] && bar.extraEndPoints[0]->extension != 0)
        a = *bar.extraEndPoints[0];
    if (bar.extraEndPoints[1] && bar.extraEndPoints[1]->extension != 0)
        b = *bar.extraEndPoints[1];
    for (RebarData::EndPointProperty* end : {&a, &b}) {
        if (end->type & 0x100) {
            const bool keep = seatedEnds && s.mSpaceEndPointLenghtWhenNotExtend_01;
            const float support = end == &a ? s.mExtension_Into_Support_Length : s.mExtension_Into_Support_Length_right;
            end->extension = keep ? -(0.1f * length + support) : -s.mProtection_Layer_Thickness;
            end->type = 1;
        } else {
            end->hookLength = end == &a ? (useFirstLengths ? bottomBarEndLengthLeft() : sideBarEndLengthLeft())
                                        : (useFirstLengths ? bottomBarEndLengthRight() : sideBarEndLengthRight());
        }
    }
    if (bar.shape.lines.empty() || bar.shape.lines.front().vertices.size() < 2) {
        bar.shape.lines.clear();
        bar.shape.currentLine = -1;
        bar.shape.addPoint(VORN::Vector3(x0, 0, 0));
        bar.shape.addPoint(VORN::Vector3(x1, 0, 0));
        bar.shape.currentLine = -1;
    }
    SingleLine& line = bar.shape.lines.front();
    line.vertices.front().x = x0 - a.extension;
    line.vertices.back().x = x1 + b.extension;
    bar.setEndPointProperty(true, a);
    bar.setEndPointProperty(false, b);
}

}  // namespace zel

namespace zel {

}  // namespace zel
