#include "commands/TextMatching.h"

#include <cmath>

namespace zel {

namespace {

constexpr double kTextMatchPi = 3.14159265358979323846;

bool textMatchIsDigit(char c) { return c >= '0' && c <= '9'; }

// The integer of the digit run at `at`, capped so that long runs cannot overflow; `end` is set
// just after the run.
int textMatchReadInt(const std::string& text, size_t at, size_t& end)
{
    long long value = 0;
    end = at;
    while (end < text.size() && textMatchIsDigit(text[end])) {
        if (value < 100000000)
            value = value * 10 + (text[end] - '0');
        ++end;
    }
    return static_cast<int>(value);
}

size_t textMatchFirstDigit(const std::string& text, size_t from, size_t until)
{
    for (size_t i = from; i < until && i < text.size(); ++i)
        if (textMatchIsDigit(text[i]))
            return i;
    return std::string::npos;
}

// UTF-8 of a code point below U+10000.
std::string textMatchUtf8(unsigned code)
{
    std::string out;
    if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

size_t textMatchFailed(SlabBarSpec& spec)
{
    spec.grade = 4;
    return 0;
}

}  // namespace

float foldedDirectionDegrees(float dx, float dz)
{
    double angle = std::atan2(static_cast<double>(dz), static_cast<double>(dx)) * 180.0 / kTextMatchPi;
    angle = std::fmod(angle, 180.0);
    if (angle < 0)
        angle += 180.0;
    if (angle >= 180.0)
        angle -= 180.0;
    return static_cast<float>(angle);
}

int directionKey(float dx, float dz)
{
    return static_cast<int>(std::lround(foldedDirectionDegrees(dx, dz))) % 180;
}

bool directionsMatch(float dx0, float dz0, float dx1, float dz1)
{
    const float d = std::fabs(foldedDirectionDegrees(dx0, dz0) - foldedDirectionDegrees(dx1, dz1));
    return std::fmin(d, 180.0f - d) <= 1.0f;
}

std::string cutNameAtLastBracket(const std::string& text)
{
    size_t open = text.rfind('(');
    if (open == std::string::npos)
        open = text.rfind("（");
    size_t close = text.rfind(')');
    if (close == std::string::npos)
        close = text.rfind("）");
    if (open == std::string::npos || close == std::string::npos)
        return text;
    return text.substr(0, open);
}

size_t parseSlabBarSpec(const std::string& text, size_t start, bool vertical, SlabBarSpec& spec)
{
    if (start > text.size())
        return textMatchFailed(spec);
    size_t symbolAt = std::string::npos, symbolLength = 0;
    int grade = -1;
    for (int i = 0; i < 4 && grade < 0; ++i) {
        for (unsigned code : {0xE530u + i, 0x82u + i}) {
            const std::string symbol = textMatchUtf8(code);
            const size_t at = text.find(symbol, start);
            if (at != std::string::npos) {
                grade = i, symbolAt = at, symbolLength = symbol.size();
                break;
            }
        }
    }
    if (grade < 0)
        return textMatchFailed(spec);

    int direction = 0;
    for (size_t i = start; i < symbolAt; ++i) {
        if (text[i] == 'x' || text[i] == 'X')
            direction |= 1;
        if (text[i] == 'y' || text[i] == 'Y')
            direction |= 2;
    }
    if (direction == 0 && vertical)
        direction = 2;

    const size_t diameterAt = textMatchFirstDigit(text, symbolAt + symbolLength, text.size());
    if (diameterAt == std::string::npos)
        return textMatchFailed(spec);
    size_t diameterEnd = 0;
    const int diameter = textMatchReadInt(text, diameterAt, diameterEnd);

    int second = 0, spacing = 0;
    size_t end = text.size();
    const size_t at = text.find('@', diameterAt);
    if (at != std::string::npos) {
        if (diameterEnd < at) {
            const size_t secondAt = textMatchFirstDigit(text, diameterEnd, at);
            if (secondAt != std::string::npos) {
                size_t ignored = 0;
                second = textMatchReadInt(text, secondAt, ignored);
            }
        }
        const size_t spacingAt = textMatchFirstDigit(text, at + 1, text.size());
        if (spacingAt != std::string::npos)
            spacing = textMatchReadInt(text, spacingAt, end);
    }
    if (diameter == 0 || spacing == 0)
        return textMatchFailed(spec);
    spec = SlabBarSpec{spacing, second, diameter, grade, direction};
    return end;
}

}  // namespace zel
