// Private to src/gfc: the texts inside GFC property values (slab ID lists, bar spacings, the
// JSON of beam spans and column bar layouts).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zel::GFCIO {

class Beam;
class Column;

// "12, 15 ,,20" -> 12, 15, 20: split at ',', pieces trimmed of blanks and tabs, empty ones left out.
std::vector<std::u16string> splitSlabIds(std::u16string_view text);
// The decimal integer at the start of the text after leading blanks ("  150" -> 150); 0 when
// there is none or it does not fit an int.
int leadingInteger(std::u16string_view text);
// The decimal number after the first "X=" (else "x=") of the text, e.g. "x=100 y=-50" -> 100 for
// 'X'; 0 when there is none.
double numberAfter(std::string_view text, char axis);

// "BeamSpansInfo": the first span's bar texts override the beam's.
void applyBeamSpans(const std::u16string& json, Beam& beam);
// "SBEInfo": the column's point bars and line bars.
void readColumnBars(const std::u16string& json, Column& column);

}  // namespace zel::GFCIO
