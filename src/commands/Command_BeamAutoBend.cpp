/*
 * Gathers three answers and turns them into one call of the object manager's bar avoidance. The
 * steps only fill avoidanceKinds, minimumDistance and wholeModel; the avoidance itself is started
 * in end, and only for a completed run. The last step can be answered in two ways: text picks the
 * whole model, while a click that finishes a box in the view picks that box.
 */
#include "commands/Command_BeamAutoBend.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "model/ObjectManager.h"
#include "rebar/RebarConflictProcessor.h"
#include "vorn/core/Plane.h"

namespace zel {

namespace {

constexpr uint32_t kAutoBendBoxMode = 0x4000;

bool autoBendHasLetter(const std::string& text, char letter)
{
    return text.find(letter) != std::string::npos;
}

// The first run of digits of the text as a number; false when it has none.
bool autoBendFirstNumber(const std::string& text, int64_t& value)
{
    // Text before the digits is skipped and a second number is not read: "a12b7" gives 12 and
    // "5.8" gives 5.
    const auto first = std::find_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (first == text.end())
        return false;
    // The value is capped after every digit, so a long row of digits ends at 1000000 instead of
    // overflowing.
    value = 0;
    for (auto it = first; it != text.end() && *it >= '0' && *it <= '9'; ++it)
        value = std::min<int64_t>(value * 10 + (*it - '0'), 1000000);
    return true;
}

}  // namespace

Command_BeamAutoBend::Command_BeamAutoBend()
{
    keyword = "BeamAutoBend";
    title = "梁柱钢筋自动避让";
    prompts = {"请选择需要避让的构件 [ L(弯折梁底筋避让柱纵筋), B(弯折板底筋避让梁箍筋和墙纵筋), G(移动梁箍筋避让板底筋), "
               "A(梁梁水平避让)，C(梁梁竖向避让)，D(梁柱水平避让) ] ： < LBACD >",
               "请输入钢筋间的最小安全距离（单位mm） ： ",
               "请框选需要自动避让的范围（范围内的梁柱子钢筋执行自动避让）或者 [ A(全部) ] ： < A >"};
}

int32_t Command_BeamAutoBend::avoidanceKindsFor(const std::string& text)
{
    if (text.empty())
        return 3;
    // k is 3 with L and 2 without it, which is already the result for B. G adds 2 to trade the B
    // bit for the G bit: "lg" gives 5, "g" gives 4, and "gac" gives 4 + 8 + 16 = 28. With neither
    // B nor G the start value 3 stays, so "a" gives 11.
    const int32_t k = autoBendHasLetter(text, 'l') ? 3 : 2;
    int32_t kinds = 3;
    if (autoBendHasLetter(text, 'b'))
        kinds = k;
    else if (autoBendHasLetter(text, 'g'))
        kinds = k + 2;
    if (autoBendHasLetter(text, 'a'))
        kinds += 0x8;
    if (autoBendHasLetter(text, 'c'))
        kinds += 0x10;
    if (autoBendHasLetter(text, 'd'))
        kinds += 0x20;
    return kinds;
}

bool Command_BeamAutoBend::acceptsInput(const std::string& text)
{
    int64_t number = 0;
    switch (step) {
    // One known lower-case letter anywhere in the text is enough.
    case 0: return text.find_first_of("lbgacd") != std::string::npos;
    case 1: return autoBendFirstNumber(text, number);
    case 2: return text == "a";
    default: return false;
    }
}

void Command_BeamAutoBend::onInput(const std::string& text)
{
    switch (step) {
    case -1:
        nextStep();
        break;
    case 0:
        avoidanceKinds = avoidanceKindsFor(text);
        nextStep();
        break;
    case 1: {
        // Remains 10 for a text without digits, because the helper writes its output only once it
        // has found one.
        int64_t number = 10;
        autoBendFirstNumber(text, number);
        minimumDistance = static_cast<int32_t>(std::clamp<int64_t>(number, 0, 100));
        nextStep();
        // prepareStep does nothing for step 2, so the view is made ready for drawing the box here.
        if (CommandManager* manager = commandManager())
            manager->busy = false;
        if (CommandHost* host = commandHost())
            host->restoreIdleState();
        break;
    }
    case 2:
        if (text == "a" || text.empty()) {
            wholeModel = true;
            nextStep();
        } else {
            reportInvalidInput();
        }
        break;
    default:
        break;
    }
}

void Command_BeamAutoBend::onClick()
{
    CommandHost* host = commandHost();
    if (step != 2 || !host || host->previousInteractionMode() != kAutoBendBoxMode)
        return;
    wholeModel = false;
    nextStep();
}

void Command_BeamAutoBend::prepareStep()
{
    if (step != 0 && step != 1)
        return;
    if (CommandHost* host = commandHost()) {
        host->restoreIdleState();
        host->setInteractionMode(0x200);
    }
}

std::string Command_BeamAutoBend::prompt()
{
    if (step == 1)
        return prompts[1] + "< " + std::to_string(std::lround(getRebarAvoidDistance() * 1000.0f)) + " > ";
    return Command_Base::prompt();
}

void Command_BeamAutoBend::end(bool completed)
{
    Command_Base::end(completed);
    // Copied and reset before the completed test, so a cancelled run does not leave its choice to
    // the next one.
    const bool overAll = wholeModel;
    wholeModel = false;
    if (!completed)
        return;
    CommandHost* host = commandHost();
    if (host)
        host->clearSelection(false);
    std::array<VORN::Plane, 6> planes;
    // The planes are handed on only when they were really filled; otherwise a null pointer goes to
    // the avoidance. The clearance changes from millimetres to metres, so 25 becomes 0.025.
    const bool boxed = !overAll && host && host->boxSelectionPlanes(planes);
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        objects->resolveRebarAvoidance(true, avoidanceKinds, boxed ? &planes : nullptr,
                                       static_cast<float>(minimumDistance) * 0.001f);
}

}  // namespace zel
