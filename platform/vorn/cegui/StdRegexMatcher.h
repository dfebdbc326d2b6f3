// Edit-box validation with std::regex. Debian's CEGUI is built without a regular-expression
// library, so without this an edit box takes any text. The whole text must match for a valid
// state; a text that some continuation could make valid (a prefix of the pattern's language) is
// partial, so a field such as "[1-9]+[0-9]*" can be emptied and typed again.
#pragma once

#include <CEGUI/RegexMatcher.h>

#include <memory>
#include <regex>
#include <string>

namespace VORN {

class StdRegexMatcher : public CEGUI::RegexMatcher {
public:
    StdRegexMatcher();
    ~StdRegexMatcher() override;

    // Throws CEGUI::InvalidRequestException for a pattern std::regex does not take. The matcher
    // then takes no text but the empty one: a field whose pattern is broken must not let
    // anything through (CEGUI's layout loader logs the exception and carries on).
    void setRegexString(const CEGUI::String& regex) override;
    const CEGUI::String& getRegexString() const override { return mPattern; }
    MatchState getMatchStateOfString(const CEGUI::String& text) const override;

    // The pattern whose full matches are the prefixes of the pattern's language (tests show it).
    static bool prefixPattern(const std::string& pattern, std::string* out);

private:
    CEGUI::String mPattern;
    // Compiled once per pattern text and shared by every box using it (a settings panel has
    // hundreds of boxes on a handful of patterns, and compiling a std::regex is slow).
    std::shared_ptr<const std::regex> mFull;
    std::shared_ptr<const std::regex> mPrefix;  // null when the pattern uses syntax the prefix builder lacks
    bool mBroken = false;
};

}  // namespace VORN
