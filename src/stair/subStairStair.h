// One precast stair flight: the stepped slab between two landings with a seat at each end, its
// own editable values, its settings record (own or shared by the pieces of a cut flight), its
// ten bar groups, meshes and label. subStairStair.cpp holds the object, the record and the
// setters; subStairStairMesh.cpp the concrete; the bar steps and the label have files of their
// own.
#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "stair/subStairBase.h"
#include "vorn/core/LightweightMutex.h"

namespace zel {

class RebarBatch;
class subStairSetting;

class subStairStair : public subStairBase {
public:
    // Slots of the ten bar groups, in the order of their save tags.
    enum GroupSlot : int { TPL = 0, TPH, FTL, FTLT, FTH, KH, ER, LP, LS, LSS, kGroupCount };
    static constexpr std::array<std::string_view, kGroupCount> kGroupTags{
        "[TPL]", "[TPH]", "[FTL]", "[FTLT]", "[FTH]", "[KH]", "[ER]", "[LP]", "[LS]", "[LSS]"};

    subStairStair();
    ~subStairStair() override;

    // ---- Object slots --------------------------------------------------------------------------
    void copyFrom(BaseObject& source) override;
    // Mesh, then each bar step whose flag is set, then the label, then updateAll.
    void regenerate() override;
    std::vector<float> getLiftingCapacities() override;
    float getWeight() override;
    float getVolume() override { return concreteVolume; }
    void updateRenderData() override;
    void save(ArchiveWriter& writer) const override;
    // Every version from the oldest; raises LoaderError on a short read.
    bool load(Loader& loader, int32_t version) override;

    // ---- Settings --------------------------------------------------------------------------------
    // The record that governs this flight: its own, or that of piece 0 of its index.
    std::shared_ptr<subStairSetting> getActiveSetting() const;
    // Link 0 gives a fresh default record owned by this flight; another value shares the record
    // of the first flight of this index with link 0 (or keeps the present one when none).
    void setSettingLink(int32_t link);
    // Replaces the values of the shared record and marks what the differences require on every
    // piece of this index.
    void setActiveSetting(const subStairSetting& value);

    // ---- Editable values (false / no change when equal within 1e-4) -----------------------------
    // True when the value was already equal (the undo records rely on that answer).
    bool setStepShift(float value);
    void setSupportLengthA(float value);
    void setSupportLengthB(float value);
    void setSideExtensionFlags(int32_t value);
    float getStepShift() const { return stepShift; }
    float getSupportLengthA() const { return bottomEndOffset; }
    float getSupportLengthB() const { return topEndOffset; }
    int32_t getSideExtensionFlags() const { return sideExtensionFlags; }
    // Sets the five bar-generation flags.
    void markAllBarsForRebuild();

    // ---- Geometry ---------------------------------------------------------------------------------
    // Flight width from the stair's setting; 0 without a stair.
    float flightWidth() const;
    // Mirrors the flight across the stair's width: position, meshes, bar groups.
    void mirrorAcrossWidth();
    // The flight's concrete (main solid) from its settings; see subStairStairMesh.cpp. With
    // storeProfile the flight's profile, concreteVolume and (when it cannot apply) stepShift
    // are written. An empty mesh when the flight cannot be outlined.
    std::shared_ptr<MoveableMesh> buildFlightMesh(bool detailed, bool keyHoles, bool sidePockets,
                                                  MoveableMesh* groovedTarget, MoveableMesh* stepHoleTarget,
                                                  MoveableMesh* cutTarget, bool storeProfile);
    // Whether the steps may move by x and leave both seat undersides at least 0.1 long.
    bool canShiftSteps(float x) const;
    // The group in a slot, made (as a child) when missing.
    RebarBatch* ensureGroup(int slot);
    RebarBatch* group(int slot) const { return groups[size_t(slot)].get(); }

    float drawingScale = 40.0f;
    float drawingUnit = 0.1f;
    float drawingTextSize = 1.6f;
    float stepShift = 0;
    float bottomEndOffset = 0;
    float topEndOffset = 0;
    int32_t sideExtensionFlags = 1;
    float concreteVolume = 0;
    uint8_t endBlockBarsDirty = 1;
    uint8_t flightBarsDirty = 1;
    uint8_t keyHoleBarsDirty = 1;
    uint8_t edgeBarsDirty = 1;
    uint8_t liftPointBarsDirty = 1;
    std::array<std::shared_ptr<RebarBatch>, kGroupCount> groups;
    std::shared_ptr<MoveableMesh> detailMesh;
    std::shared_ptr<MoveableMesh> stepHoleMesh;
    // Held by the label step while it fills the label and by drawings while they read the flight.
    mutable VORN::LightweightMutex mutex;
    std::shared_ptr<subStairSetting> ownSetting;
    int32_t settingLink = 0;

private:
    void setFiveFlags(uint8_t value);
    // Old [FTL] groups held the two-point top bars too.
    void splitOldFlightBars();
};

}  // namespace zel
