#include "wallpart/WeightReduceLayout.h"

#include <algorithm>
#include <cmath>

namespace zel {

namespace {

float total(const std::vector<float>& row)
{
    float t = 0.0f;
    for (float l : row)
        t += l;
    return t;
}

// While r > g + Lmax: the first length from index k on with r >= l - 0.0001 is appended.
void fill(float r, size_t k, const float* sorted, float g, std::vector<float>& row)
{
    const float lmax = sorted[3];
    while (r > g + lmax) {
        size_t i = k;
        while (i < 4 && !(r >= sorted[i] - 0.0001f))
            ++i;
        if (i == 4)
            return;
        row.push_back(sorted[i]);
        r -= sorted[i] + g;
    }
}

}  // namespace

int weightReduceKindOfLength(float length)
{
    int kind = 0;
    for (int i = 0; i < 4; ++i)
        if (std::fabs(length - kWeightReduceLengths[i]) <= 0.0001f)
            kind = i + 1;
    return kind;
}

WeightReduceRow layoutWeightReduceRow(float L, float H, float s, float b, float g)
{
    WeightReduceRow out;
    float sorted[4];
    std::copy(std::begin(kWeightReduceLengths), std::end(kWeightReduceLengths), sorted);
    std::sort(sorted, sorted + 4);
    // Each step of the filling takes at least sorted[0] + g off the remaining length: a step
    // that takes nothing (or almost nothing) would never end, and one so small that the row
    // would hold more blocks than any wall could is damage too.
    const float step = sorted[0] + g;
    if (!std::isfinite(L) || !std::isfinite(H) || !std::isfinite(s) || !std::isfinite(b) || !std::isfinite(g) ||
        step <= 1e-4f || double(L) / double(step) > double(kMaxWeightReduceBlocks)) {
        out.refused = true;
        return out;
    }
    std::vector<float> bestA;
    for (size_t k = 0; k < 4; ++k) {
        std::vector<float> half;
        fill((L - g) / 2 - s, k, sorted, g, half);
        if (total(half) > total(bestA))
            bestA = half;
    }
    std::vector<float> rowA(bestA.rbegin(), bestA.rend());
    rowA.insert(rowA.end(), bestA.begin(), bestA.end());

    std::vector<float> bestB;
    for (size_t k = 0; k < 4; ++k) {
        const float r = (L - sorted[k]) / 2 - g - s;
        if (r < 0)
            continue;
        std::vector<float> half{sorted[k]};
        fill(r, k, sorted, g, half);
        if (total(half) > total(bestB))
            bestB = half;
    }
    std::vector<float> rowB(bestB.rbegin(), bestB.rend());
    if (!bestB.empty())
        rowB.insert(rowB.end(), bestB.begin() + 1, bestB.end());

    out.lengths = total(rowA) > total(rowB) ? rowA : rowB;
    const size_t n = out.lengths.size();
    out.x = (L - total(out.lengths) - float(n > 0 ? n - 1 : 0) * g) / 2;
    out.y = std::max((H - kWeightReduceBlockHeight) / 2, b);
    return out;
}

}  // namespace zel
