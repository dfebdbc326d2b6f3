// What the stair settings panel does to the model and to its step table, without its windows:
// the stairs and flights a selection reaches, a settings change applied to all of them in one undo
// step, the step table's row edits and the caption of a flight's block.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stair/stairSetting.h"

namespace zel {

class BaseObject;
class Stair;
class subStairSetting;
class subStairStair;
class UndoBase;

// The flights the objects reach, in the objects' order without duplicates: a stair gives its
// flights (Stair::collectFlights), a flight itself, a landing its stair's flights.
std::vector<std::shared_ptr<subStairStair>> collectFlightsOf(const std::vector<std::shared_ptr<BaseObject>>& objects);
// The stairs the objects reach: a stair itself, a stair part its owning stair.
std::vector<std::shared_ptr<Stair>> collectStairsOf(const std::vector<std::shared_ptr<BaseObject>>& objects);
// The same for the main window's current selection.
std::vector<std::shared_ptr<subStairStair>> collectSelectedFlights();
std::vector<std::shared_ptr<Stair>> collectSelectedStairs();

// Runs the setter on a copy of each stair's record and hands every accepted copy back through
// Stair::applySetting, with a state record of the stair's setting in the gesture's group (the
// first record pushed, the later ones its children). True when some stair refused. With at most
// five targets each is queued with its parts for refresh.
bool applyStairSetting(const std::vector<std::shared_ptr<Stair>>& stairs, UndoBase*& group,
                       const std::function<bool(stairSetting&)>& set);
// The same for the record that governs each flight (its own or its leader's, which a following
// flight shares): the setter sees the flight's owning stair setting (null without a stair).
bool applyFlightSetting(const std::vector<std::shared_ptr<subStairStair>>& flights, UndoBase*& group,
                        const std::function<bool(subStairSetting&, const stairSetting*)>& set);

// ---- step table ------------------------------------------------------------------------------------
// One shown row of a block as read from its boxes (whether it passes the row test or not).
struct StepTableRow {
    float width = 0;   // m
    float height = 0;  // m
    int32_t count = 0;
};
using StepTableBlock = std::vector<StepTableRow>;

// Whether a row counts when the table is applied: width and height above 0.001 m, count above 0.
bool isValidStepRow(const StepTableRow& row);
// The table as applied: the valid rows of every block, in order (a block may end up empty).
std::vector<StepCompList> validStepRows(const std::vector<StepTableBlock>& blocks);
// The add button of block k: a row with the last row's tread and riser and count 1, or 0.26 x
// 0.16 x 1 in an empty block. Nothing for a block index outside the table.
void addStepTableRow(std::vector<StepTableBlock>& blocks, size_t k);
// The delete button of row r of block k removes that very row, valid or not (the rows shown keep
// their positions until the table is applied). Nothing for a position outside the table.
void deleteStepTableRow(std::vector<StepTableBlock>& blocks, size_t k, size_t r);
// The caption of block k from entry k of the stair's step lists: "梯板(k+1) 长*宽*高 L*W*H" with
// the flight's plan length, slab width and rise in whole millimetres (halves away from zero).
std::string stepBlockCaption(const stairSetting& setting, size_t k);

}  // namespace zel
