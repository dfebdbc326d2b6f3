// Closed-outline input of the drawing commands: a polyline that closes on its first vertex (a
// click within 1 mm of it, or an empty line). Not registered; hands nothing to the model, its
// owners read the outline from the drawing shape before calling its end.
#pragma once

#include <string>

#include "commands/Command_PLine.h"

namespace zel {

class Command_Closedline : public Command_PLine {
public:
    Command_Closedline() = default;

    void onClick() override;
    void onInput(const std::string& text) override;
    void end(bool completed) override;
    std::string prompt() override;
};

}  // namespace zel
