/*
 * Turns a selection into the stairs or flights it reaches, applies a settings change to them and
 * edits the step table shown for them. The collecting functions give lists without duplicates,
 * which the two apply functions walk. Each target's record is copied, offered to the setter, and
 * on acceptance an undo record joins the caller's group before the copy is applied. The step table
 * functions work on plain rows and don't touch a stair; validStepRows gives the step lists that a
 * stair setting holds.
 */
#include "dialogs/StairSettingEdits.h"

#include <algorithm>
#include <cmath>

#include "model/ObjectRefresh.h"
#include "model/UndoRecords.h"
#include "dialogs/DialogHelpers.h"
#include "stair/Stair.h"
#include "stair/subStairBase.h"
#include "stair/subStairSetting.h"
#include "stair/subStairStair.h"
#include "ui/GUI_Main.h"

namespace zel {

namespace {

// Ignores null and keeps the first occurrence, so the result follows the order of the selection.
// The search is linear, which suits the short lists of a selection.
template <typename T>
void appendUnique(std::vector<std::shared_ptr<T>>& out, const std::shared_ptr<T>& item)
{
    if (item && std::find(out.begin(), out.end(), item) == out.end())
        out.push_back(item);
}

// collectFlights gives plain pointers; shared_from_this turns them into owners, which requires
// that each flight is already held by a shared pointer.
void appendFlightsOfStair(std::vector<std::shared_ptr<subStairStair>>& out, const Stair& stair)
{
    for (subStairStair* flight : stair.collectFlights(false))
        appendUnique(out, std::static_pointer_cast<subStairStair>(flight->shared_from_this()));
}

// At most this many targets are queued for refresh at once; larger edits leave it to the dirty
// marks the setters raise.
constexpr size_t kStairRefreshQueueLimit = 5;

}  // namespace

std::vector<std::shared_ptr<subStairStair>> collectFlightsOf(const std::vector<std::shared_ptr<BaseObject>>& objects)
{
    std::vector<std::shared_ptr<subStairStair>> out;
    for (const auto& object : objects) {
        if (!object)
            continue;
        if (object->getTypeFlag() == Stair::kTypeFlag) {
            if (auto stair = std::dynamic_pointer_cast<Stair>(object))
                appendFlightsOfStair(out, *stair);
        } else if (object->getTypeFlag() == subStairBase::kTypeFlag) {
            auto part = std::dynamic_pointer_cast<subStairBase>(object);
            if (!part)
                continue;
            // Sub kind 1 is a flight and stands for itself. Another part reaches all flights of
            // its stair, so a landing selected with one of those flights still gives each flight
            // once, with the order set by whichever came first.
            if (part->subKind == 1) {
                appendUnique(out, std::dynamic_pointer_cast<subStairStair>(part));
            } else if (auto stair = part->getStair()) {
                appendFlightsOfStair(out, *stair);
            }
        }
    }
    return out;
}

std::vector<std::shared_ptr<Stair>> collectStairsOf(const std::vector<std::shared_ptr<BaseObject>>& objects)
{
    std::vector<std::shared_ptr<Stair>> out;
    for (const auto& object : objects) {
        if (!object)
            continue;
        if (object->getTypeFlag() == Stair::kTypeFlag)
            appendUnique(out, std::dynamic_pointer_cast<Stair>(object));
        else if (object->getTypeFlag() == subStairBase::kTypeFlag)
            if (auto part = std::dynamic_pointer_cast<subStairBase>(object))
                appendUnique(out, part->getStair());
    }
    return out;
}

std::vector<std::shared_ptr<subStairStair>> collectSelectedFlights()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    return main ? collectFlightsOf(main->selection.objects) : std::vector<std::shared_ptr<subStairStair>>{};
}

std::vector<std::shared_ptr<Stair>> collectSelectedStairs()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    return main ? collectStairsOf(main->selection.objects) : std::vector<std::shared_ptr<Stair>>{};
}

bool applyStairSetting(const std::vector<std::shared_ptr<Stair>>& stairs, UndoBase*& group,
                       const std::function<bool(stairSetting&)>& set)
{
    bool refused = false;
    for (const auto& stair : stairs) {
        if (!stair)
            continue;
        stairSetting copy = stair->getSetting();
        // The setter works on a copy, so a refusal halfway through leaves the stair as it was. The
        // loop goes on: the other stairs still take the change, and the result reports that at
        // least one refused.
        if (!set(copy)) {
            refused = true;
            continue;
        }
        // The undo setter captures this plain pointer while the getter captures the shared one, so
        // the setter relies on another owner, such as the getter, to keep the stair alive.
        Stair* plain = stair.get();
        // The record is made while the stair still has its old setting. Made after applySetting,
        // its getter would find the new values.
        addToGestureUndo(group, ModifyUndo2<stairSetting>::make([stair] { return stair->getSetting(); },
                                                                [plain](const stairSetting& v) { plain->applySetting(v); },
                                                                stairSetting(plain)));
        stair->applySetting(copy);
    }
    // The limit counts list entries, null ones included: five are queued, six are not. Stairs that
    // refused are queued as well.
    if (stairs.size() <= kStairRefreshQueueLimit)
        for (const auto& stair : stairs)
            if (stair)
                queueRefreshRecursive(stair.get());
    return refused;
}

bool applyFlightSetting(const std::vector<std::shared_ptr<subStairStair>>& flights, UndoBase*& group,
                        const std::function<bool(subStairSetting&, const stairSetting*)>& set)
{
    bool refused = false;
    for (const auto& flight : flights) {
        if (!flight)
            continue;
        const std::shared_ptr<subStairSetting> active = flight->getActiveSetting();
        // A flight without a governing record has nothing to copy, and is reported like a refusal
        // by the setter.
        if (!active) {
            refused = true;
            continue;
        }
        subStairSetting copy = *active;
        if (!set(copy, flight->getStairSetting())) {
            refused = true;
            continue;
        }
        // A following flight shares its leader's record: the change reaches the leader too.
        addToGestureUndo(group, ModifyUndo2<subStairSetting>::make(
                                    [flight] {
                                        // The record is looked up again on each call, because the
                                        // flight's governing record may be another one by then or
                                        // be gone; in that case a default setting stands in for
                                        // it.
                                        const auto s = flight->getActiveSetting();
                                        return s ? *s : subStairSetting();
                                    },
                                    [flight](const subStairSetting& v) { flight->setActiveSetting(v); },
                                    subStairSetting()));
        flight->setActiveSetting(copy);
    }
    if (flights.size() <= kStairRefreshQueueLimit)
        for (const auto& flight : flights)
            if (flight)
                queueRefreshRecursive(flight.get());
    return refused;
}

// ---- step table ------------------------------------------------------------------------------------

bool isValidStepRow(const StepTableRow& row)
{
    // The compare runs in double. The float nearest to 0.001 widens to about 0.00100000005, so a
    // box of exactly 0.001 still passes, while 0 and negative values fail.
    return double(row.width) > 0.001 && double(row.height) > 0.001 && row.count > 0;
}

std::vector<StepCompList> validStepRows(const std::vector<StepTableBlock>& blocks)
{
    std::vector<StepCompList> out;
    for (const StepTableBlock& block : blocks) {
        StepCompList list;
        for (const StepTableRow& row : block)
            if (isValidStepRow(row))
                list.push_back({row.width, row.height, row.count});
        // Pushed even when no row was valid, so that block k of the table remains entry k of the
        // step lists.
        out.push_back(std::move(list));
    }
    return out;
}

void addStepTableRow(std::vector<StepTableBlock>& blocks, size_t k)
{
    if (k >= blocks.size())
        return;
    StepTableBlock& block = blocks[k];
    // The new row copies the block's last valid row: an invalid one ("0*150*10") would only be
    // copied into another row that cannot be applied. Without a valid row, the default row.
    const auto last = std::find_if(block.rbegin(), block.rend(), isValidStepRow);
    // The search runs from the end. With the rows 0.28 x 0.15 x 9 and 0 x 0.15 x 10 the second is
    // invalid, so the new row becomes 0.28 x 0.15 x 1.
    if (last == block.rend())
        block.push_back({0.26f, 0.16f, 1});
    else
        block.push_back({last->width, last->height, 1});
}

void deleteStepTableRow(std::vector<StepTableBlock>& blocks, size_t k, size_t r)
{
    if (k < blocks.size() && r < blocks[k].size())
        blocks[k].erase(blocks[k].begin() + std::ptrdiff_t(r));
}

// Works from the setting alone. An index without a step list, or with an empty one, leaves run and
// rise at 0, and the length is then made of the platforms only.
std::string stepBlockCaption(const stairSetting& s, size_t k)
{
    float run = 0, rise = 0;
    if (k < s.steps.size() && !s.steps[k].empty()) {
        for (const StepComp& row : s.steps[k]) {
            run += float(row.count) * row.width;
            rise += float(row.count) * row.height;
        }
        // One tread less than there are risers counts towards the length. Ten steps of 0.26 x 0.16
        // give a run of 2.6 - 0.26 = 2.34 and a rise of 1.6.
        run -= s.steps[k].front().width;
    }
    float length = s.bottomPlatformLength + run + s.topPlatformLength;
    // A revise value lengthens the platform only when positive; 0 or a negative one is left out of
    // the sum.
    if (s.topPlatformLengthRevise > 0)
        length += s.topPlatformLengthRevise;
    if (s.bottomPlatformLengthRevise > 0)
        length += s.bottomPlatformLengthRevise;
    // The shaft offset widens the blocks with even index and narrows the odd ones by the same
    // amount.
    const float side = k % 2 == 0 ? 1.0f : -1.0f;
    // At least one piece, so the division below can't meet a zero count.
    const int32_t pieces = std::max<int32_t>(s.cutFlightNum, 1);
    // Half the width beside the shaft, less gap and cuts. With width 2.6, shaft 0.1, gap 0.02 and
    // no offset this is 1.25 - 0.02 = 1.23; cut into two pieces with a span of 0.01, each is (1.23
    // - 0.01) / 2 = 0.61.
    const float width = ((s.width - s.shaftWidth) * 0.5f - s.stairGapZ + side * s.shaftOffset -
                         float(pieces - 1) * s.cutFlightSpan) /
                        float(pieces);
    // Rounded before the cast, which alone would cut 1229.9999 down to 1229.
    auto mm = [](float metres) { return std::to_string(int64_t(std::round(metres * 1000.0f))); };
    return "梯板(" + std::to_string(k + 1) + ") 长*宽*高 " + mm(length) + "*" + mm(width) + "*" + mm(rise);
}

}  // namespace zel
