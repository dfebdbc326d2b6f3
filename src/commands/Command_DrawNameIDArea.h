// The command "DrawNameIDArea" (添加编号区域): a numbering area of one member kind (slab regions,
// prefabricated walls, beams, columns or stairs) on the current floor, drawn as a closed outline
// or copied with all areas of that kind from another floor. The raw steps 0 to 2 are the
// command's own choices; steps 3 and 4 are the outline input's two steps.
#pragma once

#include <cstdint>
#include <string>

#include "commands/Command_Closedline.h"

namespace zel {

class Command_DrawNameIDArea final : public Command_Closedline {
public:
    Command_DrawNameIDArea();

    void onClick() override;
    void onInput(const std::string& text) override;
    // A completed outline of more than two vertices becomes the area.
    void end(bool completed) override;
    bool acceptsInput(const std::string& text) override;
    std::string prompt() override;

    // The member kind's type flag: 0x80000 slab regions, 0x8000 prefabricated walls, 512 beams,
    // 8192 columns, 256 stairs.
    uint32_t targetKind = 0x80000;
};

}  // namespace zel
