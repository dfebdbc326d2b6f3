// Beam plan notation read from drawing texts: any line and any token list either parses or is
// left alone, never reads past a text or overflows a number.
//
// Input: UTF-8 text. The whole text goes through parseNotationLine (line feeds included, so the
// two-line refusal is reached too); split at line feeds it goes through parseNotationTokens with a
// bar alias "C" (grade 2) and a stirrup alias "A" (grade 0).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "recognition/BeamNotationParser.h"
#include "recognition/UniformSetting.h"
#include "vorn/core/UTFString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = VORN::UTFString(bytes).asWStr();
    const zel::GradeAliasMap bars{{2, {VORN::UTFString("C")}}};
    const zel::GradeAliasMap stirrups{{0, {VORN::UTFString("A")}}};

    zel::UniformSetting line;
    zel::parseNotationLine(text, bars, stirrups, line);

    std::vector<std::u16string> tokens;
    size_t from = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == u'\n') {
            tokens.push_back(text.substr(from, i - from));
            from = i + 1;
        }
    const size_t given = tokens.size();
    zel::UniformSetting record;
    zel::parseNotationTokens(tokens, bars, stirrups, record);
    if (tokens.size() > given + 256)
        __builtin_trap();
    return 0;
}
