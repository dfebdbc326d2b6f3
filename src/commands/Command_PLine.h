// Polyline input: one open or closed polyline, handed on as one auxiliary line object.
#pragma once

#include <string>

#include "commands/Command_Line.h"

namespace zel {

class Command_PLine : public Command_Line {
public:
    Command_PLine();

    void onInput(const std::string& text) override;
    void cancel() override;
    std::string prompt() override;
    void nextStep() override;

    size_t vertexCount() const;

protected:
    // Removes the last vertex; with none left the first vertex is entered again.
    void removeLastVertex();
    // Closes the polyline (closed flag set, current line ended).
    void closePolyline();
};

}  // namespace zel
