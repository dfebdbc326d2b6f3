// The column settings panel's gesture over many columns as it was first written: each column's
// setting applied with undo one column after the other, its state records written through a
// writer of their own. Kept to check the batched form against.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "model/ObjectRecordText.h"
#include "model/UndoRecords.h"

namespace zel::former {

// The record works on the object's whole saved text, not on single fields. Both lambdas hold a
// bare pointer, so the object must outlive the record.
inline UndoBase* columnStateRecord(BaseObject* object)
{
    return ModifyUndo2<std::string>::make([object] { return saveObjectToString(*object); },
                                          [object](const std::string& text) { loadObjectFromString(*object, text); },
                                          std::string());
}

// The first record becomes the group itself and later ones become its children, which is why the
// group is passed by reference and carried from column to column.
inline void addToColumnGroup(UndoBase*& group, UndoBase* record)
{
    // A null record leaves the group as it was.
    if (!record)
        return;
    if (group) {
        group->addChild(record);
        return;
    }
    group = pushIfAsked(record, true);
}

// Needs a non-null column.setting. An equal value leaves no record and no dirty mark.
inline void applyColumnSettingWithUndo(Column2& column, const ColumnSetting2& value, UndoBase*& group)
{
    if (value == *column.setting)
        return;
    // This refers to the live setting, so both comparisons below must be finished before the
    // assignment; after it old and new would be equal.
    const ColumnSetting2& old = *column.setting;
    const bool dependent =
        std::fabs(value.mMaxBendDistanceWhenLinkTopAndBottomTp2 - old.mMaxBendDistanceWhenLinkTopAndBottomTp2) >
            0.0001f ||
        value.mIsTopColumn != old.mIsTopColumn || value.mLinkTopAndBottomType != old.mLinkTopAndBottomType;
    const bool groutCheckTurnedOn = value.mAutoCheckGrountOut && !old.mAutoCheckGrountOut;
    // Records are made before anything changes, the column's own first and then its neighbour's.
    addToColumnGroup(group, columnStateRecord(&column));
    if (dependent)
        if (Column2* above = column.findAdjacentColumn(false))
            addToColumnGroup(group, columnStateRecord(above));
    *column.setting = value;
    // Runs only when the switch goes from off to on, and after the assignment, so that detection
    // sees the new setting.
    if (groutCheckTurnedOn)
        column.autoDetectGroutFaces(false);
    column.markRenderDataDirty();
    column.setSixFlags(1);
}

// Returns true if the setter refused at least one column; the others are still changed.
inline bool applySettingToColumns(const std::vector<std::shared_ptr<Column2>>& columns, UndoBase*& group,
                                  const std::function<bool(ColumnSetting2&)>& set)
{
    bool refused = false;
    const ColumnNeighbourScope neighbours;
    for (const auto& column : columns) {
        if (!column || !column->setting)
            continue;
        // The setter edits a copy, so a refusal leaves the column untouched. A column listed twice
        // starts its second turn from the result of the first.
        ColumnSetting2 copy = *column->setting;
        if (set(copy))
            applyColumnSettingWithUndo(*column, copy, group);
        else
            refused = true;
    }
    return refused;
}

}  // namespace zel::former
