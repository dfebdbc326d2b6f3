/*
 * Gives the chosen stair flights one ear setting as a single undoable edit. Step 0 hands clicks
 * and text to the shared stair selection helpers, which work on the command object itself. Step 1
 * turns the typed option into a mode with earModeFor and passes it to applyEarMode. That method
 * reads plainObjects, gathers the flights, records and changes them, and then moves the command
 * on.
 */
#include "commands/Command_StairShaft.h"

#include <algorithm>
#include <vector>

#include "commands/Command_ColumWallConvert.h"
#include "commands/EditUndoRun.h"
#include "commands/StairSelection.h"
#include "foundation/LogBase.h"
#include "model/UndoRecords.h"
#include "stair/Stair.h"
#include "stair/subStairStair.h"

namespace zel {

Command_StairShaft::Command_StairShaft()
{
    keyword = "StairShaft";
    title = "设置楼梯挑耳";
    prompts = {"请选择要设置挑耳的楼梯  ",
               "请选择挑耳设置 [ 上下都设（A） / 上下都不设置（N） / 只设置上部（T） / 只设置下部（B） ] ： <T>"};
    acceptKinds = 0x500;
}

int32_t Command_StairShaft::earModeFor(const std::string& text)
{
    if (text == "a")
        return 3;
    if (text == "n")
        return 0;
    if (text == "b")
        return 2;
    return 1;
}

bool Command_StairShaft::acceptsInput(const std::string& text)
{
    // Narrows the text before it is used, since earModeFor turns everything except "a", "n" and
    // "b" into mode 1.
    return step == 1 && (text == "a" || text == "n" || text == "t" || text == "b" || text.empty());
}

void Command_StairShaft::prepareStep() { Command_ColumWallConvert::preparePlainSelection(); }

void Command_StairShaft::onClick() { takeStairSelectionClick(*this); }

void Command_StairShaft::onInput(const std::string& text)
{
    if (step == 1)
        applyEarMode(earModeFor(text));
    else
        takeStairSelectionInput(*this, text);
}

void Command_StairShaft::applyEarMode(int32_t mode)
{
    std::vector<subStairStair*> flights;
    // Keeps each flight once: a stair with two flights, selected together with one of those
    // flights, gives 2 entries and not 3. A repeated entry would be recorded twice and would
    // inflate the count in the message.
    auto addFlight = [&flights](subStairStair* flight) {
        if (flight && std::find(flights.begin(), flights.end(), flight) == flights.end())
            flights.push_back(flight);
    };
    for (const auto& object : plainObjects) {
        if (!object)
            continue;
        if (object->getTypeFlag() == Stair::kTypeFlag) {
            if (auto* stair = dynamic_cast<Stair*>(object.get()))
                for (subStairStair* flight : stair->collectFlights(false))
                    addFlight(flight);
        } else if (object->getTypeFlag() == Stair::kPartTypeFlag) {
            auto* flight = dynamic_cast<subStairStair*>(object.get());
            if (flight && flight->subKind == 1)
                addFlight(flight);
        }
    }
    EditUndoRun run;
    EditUndoGuard guard(run);
    for (subStairStair* flight : flights) {
        // The undo records capture this shared pointer, so the flight stays alive for as long as
        // they may call it.
        auto shared = std::static_pointer_cast<subStairStair>(flight->shared_from_this());
        run.place(FillValueUndo2::create([shared] { shared->markRenderDataDirty(); }, false));
        run.place(FillValueUndo2::create([shared] { shared->markAllBarsForRebuild(); }, false));
        run.place(ModifyUndo2<int32_t>::create(shared, &subStairStair::getSideExtensionFlags,
                                                &subStairStair::setSideExtensionFlags, false));
        // A flight that already has the mode skips the setter but is still recorded, marked for
        // rebuild and counted.
        if (flight->getSideExtensionFlags() != mode)
            flight->setSideExtensionFlags(mode);
        flight->markAllBarsForRebuild();
        flight->markRenderDataDirty();
    }
    guard.commit();
    consolePrint(" 已设置  " + std::to_string(flights.size()) + "  个梯段", kConsoleHint, kConsoleBlack);
    nextStep();
}

}  // namespace zel
