// One settings change over many columns with undo: the column settings panel's gesture.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace zel {

class Column2;
class ColumnSetting2;
class UndoBase;

// Writes the change into a copy of each column's setting through `set` (null columns and columns
// without a setting are passed over) and applies every accepted copy with undo in `group`, as
// Column2::applySettingWithUndo does column by column: the same records in the same order with
// the same texts, the same settings and flags. The state records of a run of columns are written
// one after another and then their settings taken; a run ends early where a column (or its
// setting) of the run would be read again, and after a column whose grout check turns on. True
// when `set` refused some column.
bool applySettingToColumnsWithUndo(const std::vector<std::shared_ptr<Column2>>& columns, UndoBase*& group,
                                   const std::function<bool(ColumnSetting2&)>& set);

}  // namespace zel
