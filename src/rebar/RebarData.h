// One reinforcement bar: a centre line of polylines with arcs, the bar radius, two end
// descriptions (hooks, cranks, loops, anchor plates) and the lines as drawn before hooks were
// added. The kinds (bent bar, hoop, ring, shrouding wire) add their own fields and records.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/MultiLine.h"
#include "rebar/ConflicData_Base.h"
#include "vorn/core/LightweightMutex.h"
#include "vorn/core/Vector3.h"

namespace zel {

class AnchorPlate;
class ArchiveWriter;
class BaseObject;
class Loader;
class RebarBatch;
struct BarLineSignatureCache;

// Kind flags of bars.
namespace RebarKind {
inline constexpr int32_t Plain = 1;
inline constexpr int32_t Bend = 8;
inline constexpr int32_t GroupDefault = 16;
inline constexpr int32_t ShroudingWire = 32;
inline constexpr int32_t BendStructural = 512;
inline constexpr int32_t Ring = 4096;
inline constexpr int32_t Ring2 = 8192;
inline constexpr int32_t Ring3 = 0x4000;
inline constexpr int32_t WallPart = 0x20000;
inline constexpr int32_t Hoop = 0x40000;
inline constexpr int32_t Hoop2 = 0x80000;
inline constexpr int32_t Beam = 0x200000;
}  // namespace RebarKind

// The next value of the program-wide change counter that bars and bar groups draw their change
// counts from (never 0, never repeated).
uint64_t nextChangeCount();

// Steel density (kg/m3) and weight factor used by bar weights; the object manager sets them from
// the project settings.
void setRebarSteelFactors(float density, float factor);
float rebarSteelDensity();
float rebarWeightFactor();

class RebarData : public ConflicData_Base {
public:
    // One bar end. Low byte of type: 0/1 plain, 3, 4, 6, 7, 8, 9 hook shapes; bits 0x100 and 0x200
    // plain for texts and line removal; bit 0x800 an anchor plate belongs here.
    struct EndPointProperty {
        int32_t type = 1;
        float extension = 0;
        float hookLength = 0;  // 0: 10 x radius
        VORN::Vector3 hookDirection{0, 1, 0};
        float hookParamA = 0;
        float hookParamB = 0;
        float plateSetback = 0;
        int32_t plateType = 0;
        std::string name;

        void load(Loader& loader, int32_t version);
        void save(ArchiveWriter& writer) const;
        bool operator==(const EndPointProperty&) const = default;
    };

    explicit RebarData(BaseObject* owner = nullptr, int32_t kind = RebarKind::Plain);
    RebarData(const RebarData&) = delete;
    RebarData& operator=(const RebarData&) = delete;
    ~RebarData() override;

    // Slot 0: tells the owner that its render data is stale.
    void markOwnerDirty() override;
    // The lines for writing (as editShape).
    virtual MultiLine& getShape() { return editShape(); }
    // Copies offset, lines, radius, end records, axis points, base lines and the spare values;
    // kind, owner, plates, bends and selections stay.
    virtual void copyFrom(const RebarData& other);
    // Moves the bar and its end plates; a change below 1e-4 per component does nothing.
    virtual void setOffset(const VORN::Vector3& value);
    // The bar record of the given archive version; raises LoaderError on damaged data.
    virtual void load(Loader& loader, int32_t version);
    // The current bar record; a removed bar writes nothing.
    virtual void save(ArchiveWriter& writer) const;
    virtual void rebuild() { rebuildWithHooks(true); }
    // The rebuild whose new lines always take the place of the shape's, raising the change count
    // even when they equal the former ones (the oracle of the rebuilds that keep equal lines).
    virtual void rebuildFirstForm() { rebuildWithHooks(true, false); }

    // The plain bar record; false (without rebuilding) when the record ends just before the
    // spare flag of version 151 and later.
    bool readBarRecord(Loader& loader, int32_t version);
    void writeBarRecord(ArchiveWriter& writer) const;

    void setOwner(BaseObject* newOwner);
    // The component that owns the bar (not owned; may be null).
    BaseObject* getOwner() const { return owner; }
    void setShape(const MultiLine& value);
    void setRadius(float value);
    void setRemoved(bool value, bool flagPanel);
    void setEndPointProperty(bool atStart, const EndPointProperty& value);
    void setStartTreatment(int32_t type, float hookLength, const VORN::Vector3& direction);
    void setEndTreatment(int32_t type, float hookLength, const VORN::Vector3& direction);
    void setStartExtraProperty(const EndPointProperty& value);
    void setEndExtraProperty(const EndPointProperty& value);
    void setSelectedLines(const std::vector<int32_t>& lines);
    void setHighlightedLines(const std::vector<int32_t>& lines);
    void addSelectedLines(const std::vector<int32_t>& lines);
    void removeLines(const std::vector<int32_t>& indices);
    void mirrorZ(bool reverse);
    void reset(bool dropExtras);
    void clearGeometry();
    float computeLength();
    // Weight in kilograms of one line, or of all lines for a negative index; rebuilds first when
    // a rebuild is pending.
    float computeWeight(int32_t lineIndex);
    static float computeSteelWeight(float radius, float length);
    void swapBaseShape();
    AnchorPlate* getEndAnchorPlate(bool atStart) const;
    static int32_t kindFlagFromOldKind(int32_t oldKind);

    // ---- hooks, bends and anchorage -------------------------------------------------------------
    // The lines made again from the base lines and the end records. Rebuilt lines equal to the
    // present ones leave the shape (its caches too) and the change count as they are, unless
    // keepEqualLines is false.
    void rebuildWithHooks(bool syncPlates, bool keepEqualLines = true);
    void syncEndPlates(const SingleLineList& lines);
    bool bendEnd(const VORN::Vector3& bend, bool atStart, bool rebuildAfter);
    void undoEndBend(bool atStart);
    bool bendEndForBeam(float y, float z, bool atStart, bool beamRule);
    // Offsets one end of a straight bar by a plan vector through a sloped crank of run 6 x the
    // offset, starting at the axis point of that end (axisStart / axisEnd). False, with the bar
    // unchanged, when the offset equals the stored one within 0.001, exceeds 1/12 of the bar or
    // the bar has no usable line.
    bool crankEnd(const VORN::Vector3& offset, bool atStart, bool rebuildAfter)
    {
        return bendEnd(offset, atStart, rebuildAfter);
    }
    // Anchorage length in bar diameters: concrete grade 0-8 ("C20" .. ">=60"), steel grade
    // (0 HPB300, 1 HRB335, 2 HRB400, 3 HRB500), seismic class, bar diameter in metres.
    static int32_t anchorageLengthFactor(int32_t concrete, int32_t steel, int32_t seismic, float diameter);
    // Whether this bar's plan segment meets the plan segment of any bar of the list: the test of
    // barCrossesList (rebar/BarCrossesList.h).
    bool crossesBarsInPlan(const std::vector<std::shared_ptr<RebarData>>& bars) const;

    // Picked lines of the main window (sorted sets); empty until one is set. Reading makes
    // nothing; the edit forms make the sets.
    const std::vector<int32_t>& selectedLines() const;
    const std::vector<int32_t>& highlightedLines() const;
    std::vector<int32_t>& editSelectedLines();
    std::vector<int32_t>& editHighlightedLines();

    // ---- change count ----------------------------------------------------------------------------
    // Raised by every edit of the lines, the radius or the removed flag (editShape, assignRadius,
    // assignRemoved and the writers built on them) and of the counted fields below; each value is drawn from one counter of the
    // whole program, so a bar never shows a value another bar (or an earlier bar at the same
    // address) showed. A result kept from these fields stays valid while the counts it read
    // before it was computed are unchanged. Safe to read from any thread.
    uint64_t changeCount() const { return changeCount_.load(std::memory_order_acquire); }
    // The lines for writing: raises the count (and the owning group's) first.
    MultiLine& editShape()
    {
        noteChanged();
        return shape_;
    }
    // The lines for the calls that only fill their derived caches (arc points, lengths, areas)
    // and leave the vertices, arcs and line list as they are: the count stays.
    MultiLine& shapeCaches() const { return shape_; }
    // The radius and removed flag alone, without the dirty marks of setRadius and setRemoved.
    void assignRadius(float value)
    {
        noteChanged();
        radius_ = value;
    }
    void assignRemoved(bool value)
    {
        noteChanged();
        removed_ = value;
    }
    // Raises the count of the bar and of the group that owns it.
    void noteChanged();

    // Read-only views of the fields below (bound to them for the bar's life); they are written
    // through the writers above.
    const bool& removed{removed_};
    const float& radius{radius_};
    const MultiLine& shape{shape_};
    // The same fields read without going through the views: their addresses follow from the
    // bar's alone, so the passes that ask for a bar's fields ahead of reading them (prefetches)
    // and their inner loops need no load of a view first.
    const MultiLine& shapeView() const { return shape_; }
    float radiusValue() const { return radius_; }
    bool isRemoved() const { return removed_; }

private:
    // What the passes over every bar of a building read (the line groupings, cut records and
    // statistics): whether the bar is removed, its radius, its lock and its lines, kept together
    // at the front of the record, after the kind flag, so that a bar is read from two or three
    // neighbouring cache lines rather than from five spread over its 640 bytes.
    bool removed_ = false;  // deleted but kept for undo
    float radius_ = 0.004f;
    std::atomic<uint64_t> changeCount_;

public:
    mutable VORN::LightweightMutex mutex;

private:
    mutable MultiLine shape_;

public:
    // The lines' signatures as the line groupings of the statistics read them (BarLineRecords.h),
    // with the change count they were read at; owned by the bar (null until first signed), made
    // once and refilled under the bar's lock by those groupings alone, read as the record tells.
    // Not saved, not copied.
    mutable std::atomic<BarLineSignatureCache*> lineSignatures{nullptr};

    // The bar table the bar is listed in (a wall lists all its bars in table 10).
    int32_t tableGroup = 0;
    std::vector<int32_t> auxListB;
    int32_t activeLine = -1;
    BaseObject* owner = nullptr;  // not owned
    bool spareFlag = false;
    bool rebuildPending = true;  // the displayed shape must be rebuilt before the next weight
    bool auxFlag = false;
    // Set when a slab panel's bar fitting extended an end beyond the panel edge; not saved.
    uint8_t barExtensionMark = 0;
    bool axisSet = false;
    bool baseSwapped = false;  // shape holds the lines without hooks
    float startPlateRadius = 0, endPlateRadius = 0;  // 0: radius
    float bendFactor = 5.0f;
    VORN::Vector3 axisStart{1, 1, 1}, axisEnd{1, 1, 1};
    VORN::Vector3 startBend = VORN::Vector3::ZERO, endBend = VORN::Vector3::ZERO;
    EndPointProperty endPoints[2];
    // The overridden end records (null: the end as laid). Read here; set through setExtraEnd,
    // clearExtraEnds and swapExtraEnds, which keep the count of overriddenBarCount().
    class ExtraEnds {
    public:
        const std::shared_ptr<EndPointProperty>& operator[](size_t i) const { return ends_[i]; }
        const std::shared_ptr<EndPointProperty>* begin() const { return ends_; }
        const std::shared_ptr<EndPointProperty>* end() const { return ends_ + 2; }
        bool any() const { return ends_[0] || ends_[1]; }

    private:
        friend class RebarData;
        std::shared_ptr<EndPointProperty> ends_[2];
    };
    ExtraEnds extraEndPoints;
    // Sets (or with null clears) the overridden record of end i (0 start, 1 end).
    void setExtraEnd(size_t i, std::shared_ptr<EndPointProperty> value);
    void clearExtraEnds();
    void swapExtraEnds();
    // Bars alive in the program with at least one overridden end record: 0 lets a pass that
    // looks for overrides skip its bars.
    static int64_t overriddenBarCount();
    std::vector<std::shared_ptr<AnchorPlate>> extraPlates;

    // ---- counted fields ---------------------------------------------------------------------------
    // The statistics class (column 47-56, wall 8 and 11-38), the numbers of the groups of identical
    // lines (one per shape line), the offset, the lines before hooks (empty when the bar never had
    // one) and the two end plates. Read through the views below; every writer raises the bar's
    // change count (and its group's), as the writers of the lines do. The class code and the
    // line group numbers are written by the members' statistics steps on the application thread,
    // which write them again on every run: their writers raise the count only when a value
    // changes.
    void setBarClassCode(int32_t value)
    {
        if (value == barClassCode_) return;
        noteChanged();
        barClassCode_ = value;
    }
    // The line group numbers sized to `lines` (new ones 0) with entry `line` (when inside) set to
    // `group`.
    void setLineGroupNumber(size_t lines, int32_t line, int32_t group);
    std::vector<int32_t>& editLineGroupNumbers()
    {
        noteChanged();
        return lineGroupNumbers_;
    }
    // The offset alone, without moving the end plates (setOffset moves them).
    void assignOffset(const VORN::Vector3& value)
    {
        noteChanged();
        offset_ = value;
    }
    SingleLineList& editBaseLines()
    {
        noteChanged();
        return baseLines_;
    }
    std::shared_ptr<AnchorPlate>& editStartPlate()
    {
        noteChanged();
        return startPlate_;
    }
    std::shared_ptr<AnchorPlate>& editEndPlate()
    {
        noteChanged();
        return endPlate_;
    }
    std::shared_ptr<AnchorPlate>& editEndPlate(bool atStart) { return atStart ? editStartPlate() : editEndPlate(); }

private:
    int32_t barClassCode_ = 0;
    std::vector<int32_t> lineGroupNumbers_;
    VORN::Vector3 offset_ = VORN::Vector3::ZERO;
    SingleLineList baseLines_;
    std::shared_ptr<AnchorPlate> startPlate_, endPlate_;

public:
    const int32_t& barClassCode{barClassCode_};
    const std::vector<int32_t>& lineGroupNumbers{lineGroupNumbers_};
    const VORN::Vector3& offset{offset_};
    const SingleLineList& baseLines{baseLines_};
    const std::shared_ptr<AnchorPlate>& startPlate{startPlate_};
    const std::shared_ptr<AnchorPlate>& endPlate{endPlate_};

protected:
    // Puts rebuilt lines in place of the shape's under the bar's lock, exchanged (`lines` holds
    // the former ones afterwards), with no line being drawn. With keepEqual, lines equal to the
    // present ones in every field (SingleLine::sameFieldsAs) while no line is being drawn are
    // left in place, with their caches, and the count is not raised. True when replaced.
    bool installRebuiltLines(SingleLineList& lines, bool keepEqual);

private:
    // Most bars never have a line picked: their sets are kept in a block made on the first edit.
    struct LineMarks {
        std::vector<int32_t> selected, highlighted;
    };
    std::unique_ptr<LineMarks> lineMarks_;

    void setTreatment(EndPointProperty& end, int32_t type, float hookLength, const VORN::Vector3& direction);
    void setLineSet(bool highlighted, const std::vector<int32_t>& lines);
    void attachPlate(AnchorPlate& plate);
};

// Bar end shape (low byte of the end type) and whether it counts as a hook.
inline int32_t endShapeOf(int32_t type) { return type & 0xFF; }
inline bool endHasHook(int32_t type) { return endShapeOf(type) >= 2; }

// Local points of one hook shape (cached per parameter set for the whole run).
std::vector<VORN::Vector3> hookPoints(float radius, float bendFactor, int32_t shape, float a, float s, float length,
                                      float b);

}  // namespace zel
