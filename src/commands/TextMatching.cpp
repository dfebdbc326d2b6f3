#include "commands/TextMatching.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

PlanSegmentHit pointToSegmentPlan(float px, float pz, float ax, float az, float bx, float bz)
{
    const double dx = double(bx) - ax, dz = double(bz) - az;
    const double length2 = dx * dx + dz * dz;
    const double qx = double(px) - ax, qz = double(pz) - az;
    PlanSegmentHit hit;
    if (length2 < 0.00004 * 0.00004) {
        hit.distance = static_cast<float>(std::sqrt(qx * qx + qz * qz));
        return hit;
    }
    const double t = (qx * dx + qz * dz) / length2;
    if (t >= 0.0 && t <= 1.0) {
        hit.inside = true;
        hit.distance = static_cast<float>(std::fabs(qx * dz - qz * dx) / std::sqrt(length2));
        return hit;
    }
    const double ex = t < 0.0 ? qx : double(px) - bx, ez = t < 0.0 ? qz : double(pz) - bz;
    hit.distance = static_cast<float>(std::sqrt(ex * ex + ez * ez));
    return hit;
}

bool textReachesAxis(const PlanTextPoint& text, const PlanMatchAxis& axis, float& distance)
{
    const PlanSegmentHit hit = pointToSegmentPlan(text.x, text.z, axis.ax, axis.az, axis.bx, axis.bz);
    distance = hit.distance;
    if (axis.slab)
        return hit.inside && hit.distance < axis.halfWidth - 0.1f * text.height;
    return hit.distance < axis.halfWidth + 3.0f * text.height;
}

void sortByDistance(std::vector<std::pair<float, uint32_t>>& found)
{
    auto before = [](const std::pair<float, uint32_t>& a, const std::pair<float, uint32_t>& b) {
        return a.first < b.first || (a.first == b.first && a.second < b.second);
    };
    // A member finds a handful of texts: an insertion sort beats the general one there.
    if (found.size() > 32) {
        std::sort(found.begin(), found.end(), before);
        return;
    }
    std::pair<float, uint32_t>* f = found.data();
    for (size_t i = 1; i < found.size(); ++i) {
        const std::pair<float, uint32_t> item = f[i];
        size_t j = i;
        for (; j > 0 && before(item, f[j - 1]); --j)
            f[j] = f[j - 1];
        f[j] = item;
    }
}

namespace {

bool textMatchFinite(float v) { return v > -std::numeric_limits<float>::max() && v < std::numeric_limits<float>::max(); }

}  // namespace

PlanTextGrid::PlanTextGrid(std::vector<PlanTextPoint> texts) : points(std::move(texts))
{
    float maxX = -std::numeric_limits<float>::max(), maxZ = maxX;
    minX = minZ = std::numeric_limits<float>::max();
    size_t placed = 0;
    for (const PlanTextPoint& p : points) {
        if (!textMatchFinite(p.x) || !textMatchFinite(p.z))
            continue;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        if (textMatchFinite(p.height))
            maxHeight = std::max(maxHeight, p.height);
        ++placed;
    }
    if (placed == 0) {
        cellStart.assign(1, 0);
        return;
    }
    // About one text per cell, at most 1024 cells a side.
    const double width = std::max(double(maxX) - minX, 1e-3), depth = std::max(double(maxZ) - minZ, 1e-3);
    double size = std::sqrt(width * depth / double(placed));
    size = std::max({size, width / 1024.0, depth / 1024.0, 1e-3});
    cell = static_cast<float>(size);
    columns = static_cast<int32_t>(std::min(1024.0, std::floor(width / size) + 1));
    rows = static_cast<int32_t>(std::min(1024.0, std::floor(depth / size) + 1));
    // Counting sort of the texts by cell; a text off the plan (not finite) goes into none.
    constexpr uint32_t kNoCell = std::numeric_limits<uint32_t>::max();
    const double inverse = 1.0 / size;
    std::vector<uint32_t> cellOfText(points.size(), kNoCell);
    cellStart.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows) + 1, 0);
    uint32_t* counts = cellStart.data() + 1;
    for (size_t i = 0; i < points.size(); ++i) {
        const PlanTextPoint& p = points[i];
        if (!textMatchFinite(p.x) || !textMatchFinite(p.z))
            continue;
        int32_t c = static_cast<int32_t>((double(p.x) - minX) * inverse);
        int32_t r = static_cast<int32_t>((double(p.z) - minZ) * inverse);
        c = c < columns ? c : columns - 1;
        r = r < rows ? r : rows - 1;
        const uint32_t at = static_cast<uint32_t>(r) * static_cast<uint32_t>(columns) + static_cast<uint32_t>(c);
        cellOfText[i] = at;
        ++counts[at];
    }
    uint32_t* start = cellStart.data();
    for (size_t i = 1; i < cellStart.size(); ++i)
        start[i] += start[i - 1];
    cellTexts.resize(placed);
    std::vector<uint32_t> fill(cellStart.begin(), cellStart.end() - 1);
    for (uint32_t i = 0; i < points.size(); ++i)
        if (cellOfText[i] != kNoCell)
            cellTexts[fill[cellOfText[i]]++] = i;
}

void PlanTextGrid::candidates(const PlanMatchAxis& axis, std::vector<std::pair<float, uint32_t>>& found) const
{
    found.clear();
    if (columns == 0)
        return;
    const float reach = axis.halfWidth + (axis.slab ? 0.0f : 3.0f * maxHeight);
    const float x0 = std::min(axis.ax, axis.bx) - reach, x1 = std::max(axis.ax, axis.bx) + reach;
    const float z0 = std::min(axis.az, axis.bz) - reach, z1 = std::max(axis.az, axis.bz) + reach;
    if (!(reach >= 0.0f) || !std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(z0) || !std::isfinite(z1)) {
        // No usable box (a negative or broken reach): no text can count.
        return;
    }
    auto index = [this](float v, float origin, int32_t count) {
        const double at = std::floor((double(v) - origin) / cell);
        return static_cast<int32_t>(std::clamp(at, 0.0, double(count - 1)));
    };
    const int32_t c0 = index(x0, minX, columns), c1 = index(x1, minX, columns);
    const int32_t r0 = index(z0, minZ, rows), r1 = index(z1, minZ, rows);
    // Plain pointers: this loop runs for every member of every floor.
    const uint32_t* start = cellStart.data();
    const uint32_t* indices = cellTexts.data();
    const PlanTextPoint* texts = points.data();
    float distance = 0;
    for (int32_t r = r0; r <= r1; ++r) {
        const size_t row = static_cast<size_t>(r) * static_cast<size_t>(columns);
        for (uint32_t k = start[row + static_cast<size_t>(c0)], end = start[row + static_cast<size_t>(c1) + 1]; k < end;
             ++k) {
            const uint32_t i = indices[k];
            // A text that counts lies within the reach of the axis, so inside its widened box.
            const PlanTextPoint& p = texts[i];
            if (p.x < x0 || p.x > x1 || p.z < z0 || p.z > z1)
                continue;
            if (textReachesAxis(p, axis, distance))
                found.emplace_back(distance, i);
        }
    }
    sortByDistance(found);
}

}  // namespace zel
