// The command "converwktype" (转换桁架钢筋类型): switches the selected precast slab regions whose
// truss bars are long (at least the threshold) from the A series of truss types to the B series
// of the same height. It stays active after a conversion; ESC ends it.
#pragma once

#include <cstdint>
#include <string>

#include "command/Command_Base.h"

namespace zel {

class UndoBase;

class Command_ConvertWKType final : public Command_Base {
public:
    Command_ConvertWKType()
    {
        keyword = "converwktype";
        title = "转换桁架钢筋类型";
        prompts = {"", "", ""};
    }
    // At step 0 or 1: converts the selection with a fresh undo group.
    void onClick() override;
    // Start: step 0, converting at once when one precast slab region is selected. Step 0: "m"
    // asks for the threshold, the empty text converts. Step 1: the threshold, back to step 0.
    void onInput(const std::string& text) override;
    // The main window keeps its interaction mode.
    void prepareStep() override {}
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;

    // Switches the regions of the selection; the switched ones join the group (the first record
    // made is pushed and becomes it). Answers how many regions were switched.
    int convert(UndoBase*& group);

    // Truss length (mm) from which a region is switched; kept between runs.
    int32_t threshold = 3000;
};

}  // namespace zel
