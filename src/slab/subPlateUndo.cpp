// The panel's undo record: before an edit changes a panel, the edit names in a PanelUndoScope the
// parts it is about to change; the records made here put those parts back on undo (and forward
// again on redo) and ask for the rebuild steps and the regeneration that follow.
#include <memory>
#include <mutex>
#include <utility>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/UndoRecords.h"
#include "rebar/RebarBatch.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector3;

// The bytes written here are what restoreBarGroupState reads back, so the two must stay in step,
// including the leading flag.
std::string subPlate::barGroupStateText(const RebarBatch& group)
{
    ArchiveWriter w;  // starts with the flag 0
    group.save(w);
    return w.takeBytes();
}

void subPlate::restoreBarGroupState(RebarBatch& group, const std::string& text)
{
    // A group that no shared_ptr owns is left untouched. Records from barGroupRecord hold a
    // shared_ptr to their group, so they get past this test.
    if (group.weak_from_this().expired())
        return;
    Loader l(text);  // reads the leading flag
    group.load(l, 516);
    group.markRenderDataDirty();
}

namespace {

// Adds records to the edit's group: the first record becomes the group (and goes onto the undo
// stack when there is one), later ones its children.
class ScopeRecorder {
public:
    // slot is taken by reference because the first record is written back to the caller's pointer.
    // If the caller already has a group, target_ starts there and every record added becomes its
    // child.
    explicit ScopeRecorder(UndoBase*& slot) : slot_(slot), target_(slot) {}

    UndoBase* add(UndoBase* record)
    {
        // A null record is skipped, so callers can pass the result of barGroupRecord without
        // testing whether the panel has that bar group.
        if (!record)
            return last_;
        if (!target_) {
            if (UndoStack* stack = UndoStack::getSingletonPtr()) {
                // After a refusal slot_ and target_ stay null, so the next record is again offered
                // to the stack as the first one.
                if (!stack->push(record))
                    return last_;  // refused and destroyed by the stack
            }
            slot_ = record;
            target_ = record;
        } else {
            target_->addChild(record);
        }
        last_ = record;
        return record;
    }
    // Later records become children of this one.
    void descendInto(UndoBase* record)
    {
        // Only target_ moves; slot_ still points at the head of the group.
        if (record)
            target_ = record;
    }
    UndoBase* last() const { return last_; }

private:
    UndoBase*& slot_;
    UndoBase* target_;
    UndoBase* last_ = nullptr;
};

UndoBase* call(std::function<void()> f) { return FillValueUndo2::create(std::move(f), false); }

UndoBase* barGroupRecord(RebarBatch* group)
{
    if (!group)
        return nullptr;
    // The shared pointer captured by both lambdas keeps the group alive as long as the record
    // exists, even if the panel drops it meanwhile. The group must already be owned by a
    // shared_ptr.
    auto held = std::static_pointer_cast<RebarBatch>(group->shared_from_this());
    return ModifyUndo2<std::string>::create([held] { return subPlate::barGroupStateText(*held); },
                                            [held](const std::string& text) {
                                                subPlate::restoreBarGroupState(*held, text);
                                            },
                                            std::string(), nullptr, false);
}

}  // namespace

// Returns the last record added, or null when the scope asks for nothing. The rebuild requests are
// added first, then the records that hold panel state.
UndoBase* subPlate::recordStateUndo(UndoBase*& group, const PanelUndoScope& s)
{
    auto self = std::static_pointer_cast<subPlate>(shared_from_this());
    ScopeRecorder out(group);

    // Tested before the ensureBarGroup calls below can fill these fields. A scope with only
    // openingBars set, on a panel with neither group, therefore leaves at the early return with no
    // record and no group created.
    const bool withOpeningBars = s.openingBars && (cxBars || czBars);
    const bool withRegionBars = s.regionBars && regionBars;
    const bool common = s.trusses || s.xBottomBars || s.zBottomBars || withOpeningBars || withRegionBars || s.ccBars;
    // finishPass counts as a bar change but not as a structural one: it requests bar heights and
    // regeneration without setting userEdited or dimensionsDirty.
    const bool anyBars = common || s.finishPass;
    const bool structural = common || s.outline;

    if (s.liftingDirty && !s.trussLiftPoints)
        out.add(call([self] { self->steps.liftingBarsDirty = 1; }));
    if (s.spacerPads)
        out.add(call([self] { self->steps.spacerPadsDirty = 1; }));
    // A scope with only spacerPads set ends here, with its flag record alone and no regeneration
    // request.
    if (!(s.placement || structural || anyBars || s.refresh || s.liftingDirty || s.trussLiftPoints || s.liftingBars ||
          s.edgeStiffenerBars || s.liftPointBars))
        return out.last();

    // With outline set this is left out, since the outline record marks the render data dirty
    // itself.
    if (s.refresh && !s.outline)
        out.add(call([self] { self->markRenderDataDirty(); }));
    out.add(call([self] { queueObjectUpdate(*self); }));
    if (s.placement || structural || s.liftingDirty || s.trussLiftPoints || s.liftingBars)
        out.add(call([self] {
            self->steps.dimensionsDirty = 1;
            self->needsRefresh = 1;
        }));
    out.add(call([self] {
        self->regenerateRequested = 1;
        self->clashPending = 1;
    }));
    if (structural)
        out.add(call([self] { self->steps.userEdited = 1; }));
    if (anyBars)
        out.add(call([self] { self->steps.barHeightsDirty = 1; }));

    if (s.placement) {
        UndoBase* thickness = ModifyUndo2<float>::create([self] { return self->getThickness(); },
                                                         [self](const float& v) { self->setThickness(v); }, 0.0f,
                                                         nullptr, false);
        // Position is a child of the thickness record, so the two travel as one unit.
        thickness->addChild(ModifyUndo2<Vector3>::create([self] { return self->getPosition(); },
                                                         [self](const Vector3& v) { self->setPosition(v, false, false); },
                                                         Vector3(0, 0, 0), nullptr, false));
        out.add(thickness);
    }
    if (s.trussLiftPoints)
        out.add(ModifyUndo2<std::string>::create([self] { return self->trussLiftPointText(); },
                                                 [self](const std::string& t) { self->restoreTrussLiftPoints(t); },
                                                 std::string(), nullptr, false));
    if (s.trusses) {
        // barGroupRecord yields nothing for a null group, so the optional groups are ensured
        // before they are recorded, here and below.
        ensureBarGroup(trussAuxBars);
        out.add(barGroupRecord(trusses));
        out.add(barGroupRecord(trussAuxBars));
    }
    // A truss change records the x bottom bars too, even if the scope doesn't name them.
    if (s.xBottomBars || s.trusses) {
        out.add(barGroupRecord(rxBars));
        out.add(barGroupRecord(rxcBars));
    }
    if (s.zBottomBars) {
        out.add(barGroupRecord(rzBars));
        out.add(barGroupRecord(rzcBars));
    }
    if (s.openingBars) {
        ensureBarGroup(czBars);
        ensureBarGroup(cxBars);
        out.add(barGroupRecord(cxBars));
        out.add(barGroupRecord(czBars));
    }
    if (s.regionBars) {
        ensureBarGroup(regionBars);
        out.add(barGroupRecord(regionBars));
    }
    if (s.edgeStiffenerBars) {
        ensureBarGroup(edgeStiffenerBars);
        out.add(barGroupRecord(edgeStiffenerBars));
    }
    if (s.liftPointBars) {
        ensureBarGroup(liftPointBars);
        out.add(barGroupRecord(liftPointBars));
    }
    if (s.ccBars) {
        // Without a group there is no state to store, so the record requests the column bar and
        // edge geometry steps instead.
        if (ccBars)
            out.add(barGroupRecord(ccBars));
        else
            out.add(call([self] {
                self->steps.columnBarsDirty = 1;
                self->steps.edgeGeometryDirty = 1;
                self->needsRefresh = 1;
            }));
    }
    if (s.outline) {
        // From here on, records become children of the hole rectangle record, including the linked
        // objects and lifting bars further down.
        out.descendInto(out.add(call([self] { self->rebuildHoleRectangles(); })));
        using Outlines = std::pair<MultiLine, MultiLine>;
        out.add(ModifyUndo2<Outlines>::create(
            [self] {
                std::lock_guard<VORN::LightweightMutex> guard(self->lock);
                return Outlines(self->baseOutline, self->editedOutline);
            },
            [self](const Outlines& v) {
                {
                    // Both outlines are swapped under one lock, so a reader taking the same lock
                    // never sees a mixed pair. The inner block releases it before the render data
                    // is marked.
                    std::lock_guard<VORN::LightweightMutex> guard(self->lock);
                    self->baseOutline = v.first;
                    self->editedOutline = v.second;
                }
                self->markRenderDataDirty();
            },
            Outlines(), nullptr, false));
    }
    if (s.liftPointBars)
        out.add(ModifyUndo2<std::string>::create([self] { return self->linkedObjectsText(); },
                                                 [self](const std::string& t) { self->restoreLinkedObjects(t); },
                                                 std::string(), nullptr, false));
    if (s.liftingBars) {
        if (liftingBars)
            out.add(barGroupRecord(liftingBars));
        else
            out.add(call([self] { self->steps.liftingBarsDirty = 1; }));
    }
    return out.last();
}

// Turns one bar group into a scope. Passing rxcBars with no open group sets xBottomBars and
// liftingBars, giving up to eight records: five rebuild requests, rxBars, rxcBars and one for the
// lifting bars.
void subPlate::recordBarGroupUndo(UndoBase*& group, const RebarBatch* barGroup)
{
    PanelUndoScope scope;
    // The null test matters: without it a null barGroup would match every field that is itself
    // null.
    const auto is = [barGroup](const RebarBatch* field) { return barGroup && barGroup == field; };
    scope.trusses = is(trusses) || is(trussAuxBars);
    scope.xBottomBars = is(rxBars) || is(rxcBars);
    scope.zBottomBars = is(rzBars) || is(rzcBars);
    scope.openingBars = is(cxBars) || is(czBars);
    scope.ccBars = is(ccBars);
    scope.regionBars = is(regionBars);
    scope.edgeStiffenerBars = is(edgeStiffenerBars);
    // Set whichever group is passed, so recordStateUndo never takes its early return from here.
    scope.liftingBars = 1;
    scope.spacerPads = scope.zBottomBars && effectivePlateSetting()->slabType == 2;
    recordStateUndo(group, scope);
}

}  // namespace zel
