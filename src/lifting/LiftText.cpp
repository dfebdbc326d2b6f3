/*
 * Formats a stored pattern and its numbers into the final text when it is read; `str` and the
 * stream operator both rely on `appendTo`.
 */
#include "lifting/LiftText.h"

#include <ostream>

#include "lifting/LiftCheckRules.h"

namespace zel {

void LiftText::appendTo(std::string& out) const
{
    // Without numbers the pattern is literal text, so braces in it are copied unchanged.
    if (count_ == 0) {
        out += pattern_;
        return;
    }
    // The pattern was checked when it was compiled (liftPatternFits): every brace opens a placeholder.
    int next = 0;
    for (const char* p = pattern_; *p; ++p) {
        if (*p != '{') {
            out += *p;
            continue;
        }
        const bool spaced = p[1] == ' ';
        const char code = spaced ? p[2] : p[1];
        // Entries past `count_` were never written and must not be read.
        const double value = next < count_ ? numbers_[next] : 0.0;
        ++next;
        if (code == 'i')
            out += std::to_string(static_cast<long long>(value));
        else if (spaced)
            out += liftFixedSpaced(value, code - '0');
        else
            out += liftFixed(value, code - '0');
        // This stops on the closing brace and the loop's increment steps over it: "{2}" advances
        // by 2 + 1, "{ 2}" by 3 + 1.
        p += spaced ? 3 : 2;
    }
}

std::string LiftText::str() const
{
    if (count_ == 0)
        return pattern_;
    std::string out;
    appendTo(out);
    return out;
}

std::ostream& operator<<(std::ostream& out, const LiftText& text)
{
    return out << text.str();
}

}  // namespace zel
