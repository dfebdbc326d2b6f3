// The elements of the detail drawing sheets of each member kind (tables, views, title-block
// texts): a name list of captions for the layout editors and a program-wide switch list that the
// editors and loaded layouts set and the sheet generators read. An element is its position.
// Switches start all on; they change only on the application thread (layout editor, layout
// load), while no sheet is being generated.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/FixedText.h"
#include "vorn/core/UTFString.h"

namespace zel {

using SheetElementSwitch = uint8_t;  // 1 on, 0 off

// --- beams ----------------------------------------------------------------------------------
inline const std::array<VORN::UTFString, 9> BeamSheetElementNames = {
    fixedText(u"梁参数表"), fixedText(u"梁配筋表"), fixedText(u"预埋件明细表"),
    fixedText(u"定位图"),   fixedText(u"图名"),     fixedText(u"比例"),
    fixedText(u"图纸编号"), fixedText(u"轴测图"),   fixedText(u"模具号")};
inline std::array<SheetElementSwitch, 9> BeamSheetElementSwitches = {1, 1, 1, 1, 1, 1, 1, 1, 1};

// --- columns --------------------------------------------------------------------------------
inline const std::array<VORN::UTFString, 9> ColumnSheetElementNames = {
    fixedText(u"柱参数表"), fixedText(u"柱配筋表"), fixedText(u"预埋配件明细表"),
    fixedText(u"轴测图"),   fixedText(u"定位图"),   fixedText(u"图名"),
    fixedText(u"比例"),     fixedText(u"图纸编号"), fixedText(u"模具号")};
inline std::array<SheetElementSwitch, 9> ColumnSheetElementSwitches = {1, 1, 1, 1, 1, 1, 1, 1, 1};

// --- stair flights --------------------------------------------------------------------------
inline const std::array<VORN::UTFString, 7> StairSheetElementNames = {
    fixedText(u"钢筋明细表"), fixedText(u"预埋件明细表"), fixedText(u"总体参数表"), fixedText(u"图名"),
    fixedText(u"比例"),       fixedText(u"图纸编号"),     fixedText(u"模具号")};
inline std::array<SheetElementSwitch, 7> StairSheetElementSwitches = {1, 1, 1, 1, 1, 1, 1};

// --- walls ----------------------------------------------------------------------------------
inline const std::array<VORN::UTFString, 8> WallSheetElementNames = {
    fixedText(u"埋件明细表"), fixedText(u"定位图"),   fixedText(u"配筋表"), fixedText(u"图名"),
    fixedText(u"比例"),       fixedText(u"图纸编号"), fixedText(u"轴测图"), fixedText(u"模具号")};
inline std::array<SheetElementSwitch, 8> WallSheetElementSwitches = {1, 1, 1, 1, 1, 1, 1, 1};

// --- slab panels ----------------------------------------------------------------------------
inline const std::array<VORN::UTFString, 13> SlabSheetElementNames = {
    fixedText(u"底板参数表"),     fixedText(u"底板钢筋表"),     fixedText(u"桁架钢筋表"),
    fixedText(u"预埋配件明细表"), fixedText(u"构件数量统计表"), fixedText(u"洞口"),
    fixedText(u"定位图"),         fixedText(u"图名"),           fixedText(u"比例"),
    fixedText(u"图纸编号"),       fixedText(u"轴测图"),         fixedText(u"水电预埋图"),
    fixedText(u"模具号")};
inline std::array<SheetElementSwitch, 13> SlabSheetElementSwitches = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// The same arrays under the names the layout sets use.
inline std::array<SheetElementSwitch, 13>& slabSheetOptions = SlabSheetElementSwitches;
inline std::array<SheetElementSwitch, 9>& beamSheetOptions = BeamSheetElementSwitches;
inline std::array<SheetElementSwitch, 9>& columnSheetOptions = ColumnSheetElementSwitches;
inline std::array<SheetElementSwitch, 8>& wallSheetOptions = WallSheetElementSwitches;
inline std::array<SheetElementSwitch, 7>& stairSheetOptions = StairSheetElementSwitches;

// The process-wide switch array of a kind (0 slab panel ... 4 stair flight); null for others.
SheetElementSwitch* sheetSwitchesOfKind(int kind);

// A copy of all five switch arrays: what an export reads, or what a layout read collects before
// it is known to be complete.
struct SheetSwitchSet {
    std::array<SheetElementSwitch, 13> slab{};
    std::array<SheetElementSwitch, 9> beam{};
    std::array<SheetElementSwitch, 9> column{};
    std::array<SheetElementSwitch, 8> wall{};
    std::array<SheetElementSwitch, 7> stair{};

    // The process-wide switches now.
    static SheetSwitchSet current();
    // Makes these the process-wide switches.
    void makeCurrent() const;
    // The array of a kind (0 slab panel ... 4 stair flight); null for any other kind.
    SheetElementSwitch* forKind(int kind);

    bool operator==(const SheetSwitchSet&) const = default;
};

// While one lives, layout-set loads on this thread write their switches into the given set
// instead of the process-wide arrays (a read that may still fail collects them aside).
class ScopedSheetSwitchTarget {
public:
    explicit ScopedSheetSwitchTarget(SheetSwitchSet& target);
    ~ScopedSheetSwitchTarget();
    ScopedSheetSwitchTarget(const ScopedSheetSwitchTarget&) = delete;
    ScopedSheetSwitchTarget& operator=(const ScopedSheetSwitchTarget&) = delete;

    // The redirected set of this thread, or null.
    static SheetSwitchSet* active();

private:
    SheetSwitchSet* previous_;
};

}  // namespace zel
