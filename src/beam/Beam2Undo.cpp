// Undo of beam edits: before an edit the beam records the state of exactly what the change flags
// name, plus records that mark it dirty again when the edit is undone or redone.
//
// Flags: 0 whole beam, 1 and 12 render mesh, 2 built-in list, 3 bottom bars, 4 side bars, 5 none,
// 6 hoops (both groups), 7 shroud wires, 8 lifting rings (with the manual-layout flag), 9 erection
// bars, 10 additional erection bars, 11 haunch bars, 13 settings record, 14 mesh, side bars,
// special ends and dimensions, 15 precast flag and drawing-setting name.
#include "beam/Beam2.h"
#include "beam/Beam2Edits.h"
#include "beam/beamSetting2.h"
#include "model/ObjectRecordText.h"
#include "model/UndoRecords.h"
#include "rebar/RebarBatch.h"
#include "recognition/SearchResult.h"

namespace zel {

std::string compactStateText(const BaseObject& object)
{
    std::string text = saveObjectToString(object);
    text.shrink_to_fit();  // the writer's buffer grows by doubling; the record keeps only the bytes
    return text;
}

// The reading closure holds the shared pointer and the writing closure a plain one, so the plain
// pointer is valid only while some owner, such as the reading closure beside it, still lives.
UndoBase* objectStateRecord(const std::shared_ptr<BaseObject>& object)
{
    BaseObject* plain = object.get();
    return ModifyUndo2<std::string>::make([object] { return compactStateText(*object); },
                                          [plain](const std::string& text) { loadObjectFromString(*plain, text); },
                                          std::string());
}

// The first record to arrive becomes the group through pushIfAsked, and later ones are hung under
// it as children. A null record is dropped, so callers can pass on whatever a factory returned.
// While pushIfAsked gives back null the group stays null and the next record tries again.
void addToBeamUndoGroup(UndoBase*& group, UndoBase* record)
{
    if (!record)
        return;
    if (group) {
        group->addChild(record);
        return;
    }
    group = pushIfAsked(record, true);
}

// A bar group the beam does not have adds no record. An existing one must be owned by a shared
// pointer, or shared_from_this throws.
void pushRebarGroupSnapshotUndo(UndoBase*& group, RebarBatch* batch)
{
    if (batch)
        addToBeamUndoGroup(group, objectStateRecord(batch->shared_from_this()));
}

void Beam2::applySettingChanges(UndoBase*& group, const BeamChangeFlags& flags)
{
    // Throws std::bad_weak_ptr for a beam that is not owned by a shared pointer.
    const std::shared_ptr<Beam2> self = std::static_pointer_cast<Beam2>(shared_from_this());
    // Each closure captures self by value, so the beam cannot be destroyed while a record still
    // holds the closure.
    auto refresh = [&group](std::function<void()> call) {
        addToBeamUndoGroup(group, FillValueUndo2::createWithValue(std::move(call), false, false));
    };
    // Runs whatever the flags are, so even a call with every flag at zero asks for one record.
    refresh([self] { self->dirtyDimensions = 1; });
    // The settings are read as a whole copy, and undo assigns into the existing object instead of
    // replacing it, so pointers to the beam's setting stay valid.
    if (flags[13])
        addToBeamUndoGroup(group, ModifyUndo2<beamSetting2>::make([self] { return *self->setting; },
                                                          [self](const beamSetting2& value) { self->setting->assign(value); },
                                                          beamSetting2()));
    // Both values need a live drawing record: once the weak pointer has expired, neither the
    // precast flag nor the name is recorded.
    if (flags[15]) {
        if (std::shared_ptr<SearchResult> result = searchResult.lock()) {
            addToBeamUndoGroup(group, ModifyUndo2<bool>::make([self] { return self->layerColours != 0; },
                                                      [self](const bool& value) { self->setDetailFlag(value ? 1 : 0); },
                                                      false));
            addToBeamUndoGroup(group, ModifyUndo2<std::string>::make([result] { return result->beamSettingName; },
                                                             [result, self](const std::string& name) {
                                                                 result->beamSettingName = name;
                                                                 result->labelsDirty = true;
                                                                 self->markRenderDataDirty();
                                                             },
                                                             std::string()));
        }
    }
    // The whole state stands in for the records of single parts: after this return the flags below
    // are not looked at, while 13 and 15 have been handled above. With 0 and 3 set, for example,
    // the bottom bars get no record of their own.
    if (flags[0]) {
        refresh([self] { self->labelDirty = 1; });
        refresh([self] { self->dirtyDimensions = 1; });
        refresh([self] { self->markRenderDataDirty(); });
        addToBeamUndoGroup(group, objectStateRecord(self));
        return;
    }
    if (flags[2]) {
        refresh([self] { self->rebuildBuiltInMarkers(); });
        refresh([self] { self->dirtyDimensions = 2; });
        addToBeamUndoGroup(group, ModifyUndo2<std::string>::make([self] { return self->builtInsToText(); },
                                                         [self](const std::string& text) { self->builtInsFromText(text); },
                                                         std::string()));
    }
    if (flags[1] || flags[12])
        refresh([self] { self->markRenderDataDirty(); });
    if (flags[3])
        pushRebarGroupSnapshotUndo(group, bottomBars);
    if (flags[4])
        pushRebarGroupSnapshotUndo(group, sideBars);
    if (flags[6]) {
        pushRebarGroupSnapshotUndo(group, hoops);
        pushRebarGroupSnapshotUndo(group, additionalHoops);
    }
    if (flags[7])
        pushRebarGroupSnapshotUndo(group, shroudWires);
    if (flags[8]) {
        // The layout flag gets its record even when the beam has no lifting rings, as the null
        // check covers just the group.
        addToBeamUndoGroup(group, ModifyUndo2<bool>::make([self] { return self->manualRingLayout; },
                                                  [self](const bool& value) { self->manualRingLayout = value; }, false));
        pushRebarGroupSnapshotUndo(group, liftingRings);
    }
    if (flags[9])
        pushRebarGroupSnapshotUndo(group, erectionBars);
    if (flags[10])
        pushRebarGroupSnapshotUndo(group, additionalErectionBars);
    if (flags[11])
        pushRebarGroupSnapshotUndo(group, haunchBars);
    // No values are saved for this flag, just marks that make the beam rebuild these parts from
    // its restored state.
    if (flags[14]) {
        refresh([self] { self->markRenderDataDirty(); });
        refresh([self] { self->dirtySideBars = self->dirtySpecialEnds = self->dirtyDimensions = 1; });
    }
}

// Gives the marks and the state snapshot of flag 0, with the marks in one closure and no flags to
// fill in. It has no counterpart to flags 13 and 15.
void Beam2::recordRefreshedNeighbour(UndoBase*& group)
{
    const std::shared_ptr<Beam2> self = std::static_pointer_cast<Beam2>(shared_from_this());
    addToBeamUndoGroup(group, FillValueUndo2::createWithValue(
                                  [self] {
                                      self->labelDirty = 1;
                                      self->dirtyDimensions = 1;
                                      self->markRenderDataDirty();
                                  },
                                  false, false));
    addToBeamUndoGroup(group, objectStateRecord(self));
}

// Derives the frame-beam flag from the connections: one live link of kind 1 is enough, expired
// links are skipped, and no search result means false. With mAutoCalIsKL off the stored choice is
// returned untouched.
bool Beam2::autoDetectFrameBeam(UndoBase*& group, bool withUndo)
{
    if (!setting->mAutoCalIsKL)
        return setting->mIsKL != 0;
    bool frame = false;
    if (const SearchResult* result = getSearchResult())
        for (const auto& link : result->connections)
            if (auto linked = link.lock(); linked && linked->kind == 1)
                frame = true;
    const bool changed = (setting->mIsKL != 0) != frame;
    if (withUndo && changed) {
        // Recorded before mIsKL is written, so undo finds the old value. With mIsKL 0 and one link
        // of kind 1, frame and changed are both true: the settings record is made while the flag
        // is 0, and then it becomes 1.
        BeamChangeFlags flags{};
        flags[3] = flags[4] = flags[13] = 1;
        applySettingChanges(group, flags);
    }
    setting->mIsKL = frame ? 1 : 0;
    // The bar ends are reapplied after the flag is stored, so code reading it there sees the new
    // value. Without withUndo the flag is still written, but the bar ends are not touched here.
    if (withUndo && changed) {
        applyBottomBarEnds(0);
        applySideBarEnds(0);
    }
    return frame;
}

}  // namespace zel
