// The members' answers to the layers below them: what the bar code asks of the slab panels,
// beams and columns that own bar groups.
#include "app/LayerServices.h"

#include <mutex>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "geometry/MultiLine.h"
#include "rebar/BarOwnerServices.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

namespace {

class MemberBarOwners final : public BarOwnerServices {
public:
    bool isSlabPanel(const BaseObject& object) const override { return panelOf(object) != nullptr; }

    const MultiLine* activeOutline(const BaseObject& panel) const override
    {
        const subPlate* p = panelOf(panel);
        return p ? &p->activeOutline() : nullptr;
    }

    void requestBarRefresh(BaseObject& panel) override
    {
        if (auto* p = dynamic_cast<subPlate*>(&panel))
            p->requestBarRefresh();
    }

    float outlineDistance(const BaseObject& panel, const VORN::Vector3& point,
                          const VORN::Vector3& direction) const override
    {
        const subPlate* p = panelOf(panel);
        return p ? p->outlineDistance(point, direction) : 0.0f;
    }

    float supportQuery(const BaseObject& panel, const VORN::Vector3& point,
                       const VORN::Vector3& direction) const override
    {
        const subPlate* p = panelOf(panel);
        return p ? p->supportQuery(point, direction) : 0.0f;
    }

    bool findObstacleAlong(const BaseObject& panel, const VORN::Vector2& point, const VORN::Vector2& direction,
                           float distance) const override
    {
        const subPlate* p = panelOf(panel);
        return p && p->findObstacleAlong(point, direction, distance);
    }

    PanelTrussEnds trussEnds(const BaseObject& panel) const override
    {
        // A panel without settings in force reads a default record, as one without a panel does.
        static const plateSetting noPanelSetting;
        const subPlate* p = panelOf(panel);
        const std::shared_ptr<plateSetting> inForce = p ? p->effectivePlateSetting() : nullptr;
        const plateSetting& setting = inForce ? *inForce : noPanelSetting;
        return {setting.trussBottomExtension, setting.trussEnhanceType, setting.trussBottomExtensionType,
                setting.trussBottomExtensionLength};
    }

    int32_t beamLevel(const BaseObject& member) const override
    {
        const auto* beam = dynamic_cast<const Beam2*>(&member);
        return beam ? beam->level : 0;
    }

    bool slotBarGroup(const BaseObject& member, int index, RebarBatch*& group) const override
    {
        // A column's four vertical groups: corner, b side, h side, added.
        if (const auto* column = dynamic_cast<const Column2*>(&member)) {
            group = index >= 0 && index <= 3 ? column->barSlot(ColumnBarSlot(index)) : nullptr;
            return true;
        }
        // A beam's bottom bars, side bars and hoops.
        if (const auto* beam = dynamic_cast<const Beam2*>(&member)) {
            static constexpr BeamBarSlot kSlots[] = {BeamBarSlot::BottomBars, BeamBarSlot::SideBars,
                                                     BeamBarSlot::Hoops};
            group = index >= 0 && index <= 2 ? beam->barSlot(kSlots[index]) : nullptr;
            return true;
        }
        return false;
    }

    std::vector<VORN::Vector3> columnOutline(BaseObject& column) const override
    {
        std::vector<VORN::Vector3> out;
        auto* c = dynamic_cast<Column2*>(&column);
        if (!c)
            return out;
        std::lock_guard guard(c->lock);
        if (c->outline && !c->outline->lines.empty())
            for (const auto& v : c->outline->lines.front().vertices)
                out.push_back(v.position());
        return out;
    }

private:
    static const subPlate* panelOf(const BaseObject& object) { return dynamic_cast<const subPlate*>(&object); }
};

}  // namespace

void registerMemberServices()
{
    setBarOwnerServices(std::make_shared<MemberBarOwners>());
}

}  // namespace zel
