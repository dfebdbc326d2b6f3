// What the bar code asks of the members that own bar groups and trusses. Slab panels (subPlate),
// beams and columns sit above the bars; the members install their answers at start-up. The
// defaults know no member: no object is a slab panel, every beam lies on level 0 and no member
// has bar slots.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class MultiLine;
class RebarBatch;

// Type flag of a slab panel (subPlate); see isSlabPanel for what makes an object one.
inline constexpr uint32_t kSlabPanelType = 0x100000;

// The truss-end settings of the slab settings in force for a panel.
struct PanelTrussEnds {
    bool bottomExtension = false;      // trussBottomExtension
    int32_t enhanceType = 0;           // trussEnhanceType
    int32_t bottomExtensionType = 0;   // trussBottomExtensionType: 1 a fixed length
    float bottomExtensionLength = 0.2f;
};

class BarOwnerServices {
public:
    virtual ~BarOwnerServices() = default;

    // ---- slab panels ----
    // Whether the object is a slab panel; the panel type flag alone does not make one.
    virtual bool isSlabPanel(const BaseObject& /*object*/) const { return false; }
    // The panel's outline in force (edited, else base); null for no panel.
    virtual const MultiLine* activeOutline(const BaseObject& /*panel*/) const { return nullptr; }
    // Marks the panel's reinforcement for a rebuild on its next regeneration.
    virtual void requestBarRefresh(BaseObject& /*panel*/) {}
    // The panel's queries for truss ends (panel coordinates; the obstacle ray in world XZ).
    virtual float outlineDistance(const BaseObject& /*panel*/, const VORN::Vector3& /*point*/,
                                  const VORN::Vector3& /*direction*/) const
    {
        return 0;
    }
    virtual float supportQuery(const BaseObject& /*panel*/, const VORN::Vector3& /*point*/,
                               const VORN::Vector3& /*direction*/) const
    {
        return 0;
    }
    virtual bool findObstacleAlong(const BaseObject& /*panel*/, const VORN::Vector2& /*point*/,
                                   const VORN::Vector2& /*direction*/, float /*distance*/) const
    {
        return false;
    }
    virtual PanelTrussEnds trussEnds(const BaseObject& /*panel*/) const { return {}; }

    // ---- beams and columns ----
    // The beam's level; 0 for any other member.
    virtual int32_t beamLevel(const BaseObject& /*member*/) const { return 0; }
    // A column's (slots 0 to 3) or beam's (0 to 2) bar group by avoidance slot, null when the slot
    // is empty or out of range; false, leaving group alone, for any other member.
    virtual bool slotBarGroup(const BaseObject& /*member*/, int /*index*/, RebarBatch*& /*group*/) const
    {
        return false;
    }
    // The column's outline points (X, Z in the column group's frame); empty for no column.
    virtual std::vector<VORN::Vector3> columnOutline(BaseObject& /*column*/) const { return {}; }
};

// The services in force; the defaults until the members install theirs (null: the defaults).
BarOwnerServices& barOwnerServices();
void setBarOwnerServices(std::shared_ptr<BarOwnerServices> services);
// Whether the members installed their services.
bool barOwnerServicesInstalled();

}  // namespace zel
