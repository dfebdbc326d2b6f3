// A beam of a floor. This version holds the beam's settings, its plan size and placement, the
// drawing values that may still carry the automatic mark, and its set-up from a recognised
// result; bars, drawings and the beam record come with the beam code.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "model/BaseObject.h"

namespace zel {

class beamSetting2;
class plateSetting;
class SearchResult;

class Beam2 : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x200;
    static constexpr float kAutomatic = -666666.0f;

    Beam2();
    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }

    // Length along the longer side of the result's outline, width across it, height from the
    // result's beam type (else the default beam height); placed at the start of the centre
    // line, local X along the beam. Nothing for an outline of fewer than 4 points.
    void setUpFromResult(const SearchResult& result);
    // The beam's drawing value; the automatic mark is replaced by the default of the factor 0.6
    // (0.6 x height) when the beam still holds it.
    float resolveAutoDrawingValue();
    // Depth of the slab beside the beam: panel plus topping of the beam's own slab settings (else
    // the project default), or of a linked slab region's settings when deeper.
    float adjoiningSlabDepth(const SearchResult& result) const;

    // ---- Settings edits ----
    // Makes the settings the beam's own and asks for its regeneration; with undo the settings
    // it had are recorded as an edit of their own.
    void applyBeamSetting(const std::shared_ptr<beamSetting2>& value, bool undo);

    // ---- Bar avoidance ----
    // Applies the flagged setting changes and records their undo into the group. This version
    // records the bars of the beam's bar groups when any flag is set (bytes 3, 4, 5, 9: the
    // bent-bar groups; 6, 7: the hoop group).
    void applySettingChanges(class UndoBase*& group, const std::array<uint8_t, 16>& flags);

    std::shared_ptr<beamSetting2> setting;
    std::shared_ptr<plateSetting> slabSetting;  // optional, the beam's own slab settings
    float length = 0.0f;
    float width = 0.2f;
    float height = 0.6f;
    float drawingValueA = kAutomatic;
    float drawingValueB = kAutomatic;
    int32_t level = 0;

    // Model share
    // Bar groups read by the installation order: the bottom bars and the special-end groups
    // (tongue hoops, bottom end hoops, tongue U bars, bottom U bars, hanging bars, mesh bars and
    // the two hanging-strip groups).
    std::shared_ptr<class RebarBatch> bottomBars;
    std::array<std::shared_ptr<class RebarBatch>, 8> specialEndGroups{};
    // Installation order: (number + 1) x 4 plus 1 for a conflict, then the heights in millimetres
    // of the lowest protruding bars at the start and at the end above the floor's lowest bar.
    std::array<int32_t, 3> installOrder{};
    uint8_t labelsDirty = 1;
};

}  // namespace zel
