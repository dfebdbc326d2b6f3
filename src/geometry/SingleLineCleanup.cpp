// Clean-up of open polylines for production exports: coincident and straight-through vertices are
// dropped, and small jogs between parallel runs are replaced by straight runs of the same
// developed length, so bar lengths do not change.
#include "geometry/SingleLine.h"

#include <cmath>

namespace zel {

using VORN::Vector3;

namespace {

constexpr float kKinkAngle = VORN::Math::PI / 180 * 5;

// Works outward from one reference edge that never moves: at each jog the part of the line on the
// far side is shifted instead. An arcValue belongs to the edge arriving at its vertex, so edge i
// -> i + 1 is curved when vertex i + 1 carries one.
class JogStraightener {
public:
    explicit JogStraightener(SingleLine& line) : line_(line) { refreshLengths(); }

    int count() const { return int(line_.vertices.size()); }

    // Edges m-1 -> m and m -> m+1 are straight and turn by more than five degrees at m.
    bool isKink(int m) const
    {
        // Reads the vertices on both sides, so m must lie between 1 and count() - 2.
        const auto& v = line_.vertices;
        if (std::fabs(v[size_t(m)].arcValue) > 0.001f || std::fabs(v[size_t(m) + 1].arcValue) > 0.001f)
            return false;
        const Vector3 a = pos(m) - pos(m + 1);
        const Vector3 b = pos(m - 1) - pos(m);
        float turn;
        if (a.normalisedCopy().dotProduct(b.normalisedCopy()) < 0.001f)
            turn = VORN::Math::HALF_PI;
        else
            turn = std::fabs(signedAngle(a, b, Vector3::UNIT_Z));
        return turn > kKinkAngle;
    }

    // k is an edge index. Finds the nearest kink m at or before k, then an earlier edge parallel
    // to m -> m + 1, and lays the edges between them out straight. From k > 0 the result is always
    // smaller than k, which ends the caller's loop.
    int backwardStep(int k)
    {
        if (k < 0 || k >= count() - 1)
            return -2;
        if (k == 0)
            return 0;
        int m = k;
        while (m >= 1 && !isKink(m))
            --m;
        if (m < 1)
            return 0;
        const Vector3 R = (pos(m) - pos(m + 1)).normalisedCopy();
        int j = m;
        for (; j >= 1; --j) {
            // An arc stops the search with nothing changed; the walk resumes from the arc's own
            // edge.
            if (std::fabs(line_.vertices[size_t(j)].arcValue) > 0.001f)
                return j - 1;
            if (std::fabs(R.dotProduct((pos(j - 1) - pos(j)).normalisedCopy())) > 0.999f)
                break;
        }
        if (j < 1)
            return m - 1;
        float s = 0;
        for (int e = j; e < m; ++e)
            s += lengths_[size_t(e)];
        // For (0,0), (10,0), (10,1), (30,1) with m = 2 and j = 1, R is (-1,0) and s is 1, so delta
        // is (-1,1). The first two points become (-1,1) and (9,1), and the length stays 31.
        const Vector3 delta = (pos(m) - pos(j)) + R * s;
        for (int i = 0; i <= j; ++i)
            move(i, delta);
        // Vertices j and m remain as the ends of the new run; for a jog of one edge the range is
        // empty.
        line_.vertices.erase(line_.vertices.begin() + j + 1, line_.vertices.begin() + m);
        refreshLengths();
        return j - 1;
    }

    // Mirror of backwardStep: vertices up to m stay, those from j on move. A result of n or n - 2
    // ends the caller's loop.
    int forwardStep(int k)
    {
        const int n = count();
        if (k < 0 || k >= n - 2)
            return n;
        int m = k + 1;
        while (m <= n - 2 && !isKink(m))
            ++m;
        if (m > n - 2)
            return n - 2;
        const Vector3 R = (pos(m) - pos(m - 1)).normalisedCopy();
        int j = m;
        for (; j <= n - 2; ++j) {
            if (std::fabs(line_.vertices[size_t(j)].arcValue) > 0.001f)
                return j - 1;
            if (std::fabs(R.dotProduct((pos(j + 1) - pos(j)).normalisedCopy())) > 0.999f)
                break;
        }
        if (j > n - 2)
            return m;
        float s = 0;
        for (int e = m; e < j; ++e)
            s += lengths_[size_t(e)];
        const Vector3 delta = (pos(m) - pos(j)) + R * s;
        for (int i = j; i < n; ++i)
            move(i, delta);
        line_.vertices.erase(line_.vertices.begin() + m + 1, line_.vertices.begin() + j);
        refreshLengths();
        return m + 1;
    }

private:
    Vector3 pos(int i) const { return line_.vertices[size_t(i)].position(); }
    void move(int i, const Vector3& delta) { line_.vertices[size_t(i)].setPosition(pos(i) + delta); }
    // Must follow each change of the vertices, because lengths_ is indexed by edge and the sums
    // for the next jog would use old edges.
    void refreshLengths()
    {
        line_.markArcsStale();
        lengths_.clear();
        line_.getEdgeLengths(lengths_);
    }

    SingleLine& line_;
    // lengths_[i]: the edge i -> i + 1
    std::vector<float> lengths_;
};

}  // namespace

void SingleLine::removeStraightVertices()
{
    if (closed)
        return;
    if (vertices.size() == 1) {
        vertices.clear();
        return;
    }
    bool changed = false;
    for (bool removed = true; removed;) {
        removed = false;
        size_t i = 1;
        while (i + 1 < vertices.size()) {
            if (vertices[i].arcValue != 0 || vertices[i + 1].arcValue != 0) {
                i += 2;
                continue;
            }
            const Vector3 p = vertices[i].position();
            const Vector3 a = vertices[i - 1].position() - p;
            const Vector3 b = vertices[i + 1].position() - p;
            const float la = a.length(), lb = b.length();
            // a and b both point away from p, so a straight run has a dot product near -1; 0.999
            // allows a bend of about 2.5 degrees. The length tests also keep the divisions away
            // from zero.
            if (la <= 1e-4f || (lb > 1e-4f && -(a / la).dotProduct(b / lb) >= 0.999f)) {
                vertices.erase(vertices.begin() + long(i));
                removed = changed = true;
                // Start again from the front, since the neighbours now share a new edge and their
                // bends have changed.
                break;
            }
            ++i;
        }
    }
    if (changed)
        markArcsStale();
}

void SingleLine::straightenJogs()
{
    if (closed)
        return;
    removeStraightVertices();
    const int n = int(vertices.size());
    int reference = -1;
    float best = 0;
    for (int i = 0; i + 1 < n; ++i) {
        if (std::fabs(vertices[size_t(i) + 1].arcValue) >= 0.001f)
            continue;
        const float len2 = vertices[size_t(i)].position().squaredDistance(vertices[size_t(i) + 1].position());
        // The strict comparison keeps the first of equally long edges and never picks one of zero
        // length.
        if (len2 > best) {
            best = len2;
            reference = i;
        }
    }
    if (reference < 0)
        return;
    JogStraightener jogs(*this);
    for (int k = reference; k > 0;)
        k = jogs.backwardStep(k);
    // The backward pass only removes vertices before the reference edge; the forward pass starts
    // from where that edge is now.
    for (int k = reference - (n - jogs.count()); k < jogs.count() - 2;)
        k = jogs.forwardStep(k);
}

}  // namespace zel
