// A text of a lifting-check record kept as the numbers it shows until something reads it. A run
// checks thousands of members and fills about a hundred texts for each, and only the Word reports,
// written later and only when asked for, read them: the check stores the numbers and the pattern
// of each text, and the report formats them when it reads the text, with exactly the bytes that
// liftFixed and the formula's literal parts give.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

namespace zel {

// Checks a text pattern against the numbers given with it, while the program compiles: "{N}" a
// number with N decimals (N 0-9, printf's "%.Nf", as liftFixed), "{ N}" the same with a blank
// before a number that is not negative (as liftFixedSpaced), "{i}" a whole number in decimal digits
// (given as an integer); one placeholder per number, in order. Any other brace is an error.
// `whole` tells for each number whether it is an integer.
consteval void liftPatternFits(std::string_view pattern, const bool* whole, size_t numbers)
{
    size_t slot = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '}')
            throw "a '}' outside a placeholder";
        if (pattern[i] != '{')
            continue;
        size_t j = i + 1;
        const bool spaced = j < pattern.size() && pattern[j] == ' ';
        if (spaced)
            ++j;
        const bool digit = j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9';
        const bool integer = !spaced && j < pattern.size() && pattern[j] == 'i';
        if (!digit && !integer)
            throw "a placeholder is {N}, { N} or {i}";
        ++j;
        if (j >= pattern.size() || pattern[j] != '}')
            throw "a placeholder is {N}, { N} or {i}";
        if (slot >= numbers)
            throw "more placeholders than numbers";
        if (integer && !whole[slot])
            throw "{i} shows an integer";
        ++slot;
        i = j;
    }
    if (slot != numbers)
        throw "more numbers than placeholders";
}

// A pattern literal that fits the numbers given with it.
template <class... Number>
struct LiftPattern {
    template <size_t N>
    consteval LiftPattern(const char (&literal)[N]) : text(literal)
    {
        constexpr bool whole[] = {std::is_integral_v<Number>..., false};
        liftPatternFits(std::string_view(literal, N - 1), whole, sizeof...(Number));
    }
    const char* text;
};

class LiftText {
public:
    static constexpr int kMaxNumbers = 8;

    LiftText() = default;
    // A fixed text, shown as it is (a string literal: the text keeps a pointer to it).
    template <size_t N>
    LiftText(const char (&literal)[N]) : pattern_(literal)
    {
    }
    // Copies take the numbers that are set (the others were never written).
    LiftText(const LiftText& other) : pattern_(other.pattern_), count_(other.count_)
    {
        for (int32_t i = 0; i < count_; ++i)
            numbers_[i] = other.numbers_[i];
    }
    LiftText& operator=(const LiftText& other)
    {
        pattern_ = other.pattern_;
        count_ = other.count_;
        for (int32_t i = 0; i < count_; ++i)
            numbers_[i] = other.numbers_[i];
        return *this;
    }

    // The text of the pattern with the numbers in its placeholders, in order: a float is shown as
    // the double it converts to, as liftFixed shows it.
    template <class... Number>
    static LiftText of(std::type_identity_t<LiftPattern<Number...>> pattern, Number... numbers)
    {
        static_assert(sizeof...(Number) <= kMaxNumbers, "a text holds at most kMaxNumbers numbers");
        static_assert((std::is_arithmetic_v<Number> && ...), "the numbers of a text are numbers");
        LiftText text;
        text.pattern_ = pattern.text;
        text.count_ = int32_t(sizeof...(Number));
        int i = 0;
        ((text.numbers_[i++] = double(numbers)), ...);
        return text;
    }
    // The text liftFixed(value, decimals) gives (decimals 0-9), or liftFixedSpaced's.
    static LiftText fixed(double value, int decimals, bool spaced = false)
    {
        static constexpr const char* kFixed[] = {"{0}", "{1}", "{2}", "{3}", "{4}", "{5}", "{6}", "{7}", "{8}", "{9}"};
        static constexpr const char* kSpaced[] = {"{ 0}", "{ 1}", "{ 2}", "{ 3}", "{ 4}",
                                                  "{ 5}", "{ 6}", "{ 7}", "{ 8}", "{ 9}"};
        const size_t row = size_t(std::clamp(decimals, 0, 9));
        LiftText text;
        text.pattern_ = spaced ? kSpaced[row] : kFixed[row];
        text.count_ = 1;
        text.numbers_[0] = value;
        return text;
    }

    // The text as a report shows it.
    std::string str() const;
    operator std::string() const { return str(); }
    void appendTo(std::string& out) const;

    // Texts compare by what they show.
    friend bool operator==(const LiftText& text, std::string_view other)
    {
        return text.count_ == 0 ? std::string_view(text.pattern_) == other : text.str() == other;
    }
    template <size_t N>
    friend bool operator==(const LiftText& text, const char (&literal)[N])
    {
        return text == std::string_view(literal, N - 1);
    }
    friend bool operator==(const LiftText& a, const LiftText& b) { return a == std::string_view(b.str()); }
    friend std::ostream& operator<<(std::ostream& out, const LiftText& text);

private:
    const char* pattern_ = "";  // a fixed text when count_ is 0
    int32_t count_ = 0;
    double numbers_[kMaxNumbers];  // the first count_ are set
};

// The text liftFixed(value, decimals) gives (decimals 0-9), formatted when it is read.
inline LiftText liftFixedText(double value, int decimals)
{
    return LiftText::fixed(value, decimals);
}
// The text liftFixedSpaced(value, decimals) gives (decimals 0-9), formatted when it is read.
inline LiftText liftFixedSpacedText(double value, int decimals)
{
    return LiftText::fixed(value, decimals, true);
}

}  // namespace zel
