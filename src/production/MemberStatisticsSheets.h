// The member sheets of the statistics workbook for beams, columns, walls and stairs: the
// component statistics "统计一览", floor by floor over the export's chosen floors. Each per-floor
// block is a title merged over two rows, a header row, one row per member (members are not
// grouped: each counts 1), the floor's reverse models of the kind, and ten blank rows. The
// writers only read the model; a missing sheet writes nothing.
#pragma once

#include <functional>
#include <vector>

#include "rebar/RebarGroupRecord.h"
#include "statistics/StairWorkbookRows.h"

namespace xl {
class Book;
class Format;
class Sheet;
}  // namespace xl

namespace zel {

class BaseObject;
class FloorLayer;
class TabPhaseResoult;
class VirtualRevModel;
class Wall_prefab3D;
class subStairStair;
struct ExportDxfParm;

// Member kinds of the member books.
enum class MemberBookKind { Beam = 1, Column = 2, Wall = 3, Stair = 4 };

// Where the wall and stair rows take the bar lists of their members: the wall's bar records in
// their stored order, and the flight's figures with its bar schedule and embedded parts. Unset,
// walls list no bars and flights their name, volume, weight and concrete grade only.
struct MemberRowSources {
    std::function<std::vector<RebarGroupRecord>(Wall_prefab3D&)> wallRecords;
    std::function<StairRowsInput(subStairStair&)> stairInput;
};

// The flight's figures without bar schedule and parts: name, volume, weight, concrete grade.
StairRowsInput basicStairRowsInput(subStairStair& flight);

// The floor's members of the kind in export order: floor, numbering area (none first), then the
// qualified names in natural order. Beams and columns only when prefabricated; stairs by their
// flights.
std::vector<BaseObject*> floorMembersOfKind(const FloorLayer& floor, MemberBookKind kind);
// The floor's reverse models of the kind, in the order collected: those of its stairs (stair
// kind), then its own by the kind they stand for. Models without table data are left out.
std::vector<VirtualRevModel*> memberReverseModels(const FloorLayer& floor, MemberBookKind kind);

// Returns the number of entries listed (members and reverse models).
int writeComponentStatisticsSheet(const ExportDxfParm& parm, MemberBookKind kind, xl::Sheet* sheet,
                                  xl::Format* centreFormat, xl::Format* centreWrapFormat, xl::Format* leftFormat,
                                  const MemberRowSources& sources = {});
// One row per component entry of the model, all with the serial; row is left on the last row
// written. Entry weights are tonnes as the drawing states them.
void writeRevModelStatisticsRows(const TabPhaseResoult& record, xl::Sheet& sheet, int& row, int serial,
                                 xl::Format* centreFormat, xl::Format* centreWrapFormat);

}  // namespace zel
