// MultiLine: the list of polylines, its edits, measures and listeners.
#include "geometry/MultiLine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/DiryRenderDataListener.h"

namespace zel {

using VORN::Vector3;

MultiLine::MultiLine() = default;

// The buffer and label blocks are duplicated when the source has them, so neither shape can later
// replace the other's. The arrays behind the block's shared pointers are the same objects, though:
// an element written through one shape's buffers shows in the other's. Listener pointers come
// along without the listeners being told, so a listener has to be removed from the copy as well as
// from the source.
MultiLine::MultiLine(const MultiLine& other)
    : bounds(other.bounds),
      fillArea(other.fillArea),
      currentLine(other.currentLine),
      lines(other.lines),
      cableBox(other.cableBox),
      waterStop(other.waterStop),
      listeners(other.listeners),
      buffers_(other.buffers_ ? std::make_unique<RenderBuffers>(*other.buffers_) : nullptr),
      labels_(other.labels_ ? std::make_unique<Labels>(*other.labels_) : nullptr)
{
}

MultiLine::~MultiLine() = default;

// Bounds, fill area and the current index keep their old values too. Listeners are told even of a
// self-assignment, as the notification lies outside the test.
MultiLine& MultiLine::operator=(const MultiLine& other)
{
    if (this != &other) {
        lines.resize(other.lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i] = other.lines[i];
        // With no labels in the source an existing block is emptied rather than freed, so
        // hasLabels() stays true while the labels read empty.
        if (other.labels_)
            editLabels() = *other.labels_;
        else if (labels_)
            *labels_ = Labels{};
    }
    notifyListeners();
    return *this;
}

// Shapes without buffers share one empty static object, which keeps the read free of allocation. A
// reference taken before the first editBuffers() goes on showing that empty object, so fetch it
// again after building.
const MultiLine::RenderBuffers& MultiLine::buffers() const
{
    static const RenderBuffers none;
    return buffers_ ? *buffers_ : none;
}

MultiLine::RenderBuffers& MultiLine::editBuffers()
{
    if (!buffers_)
        buffers_ = std::make_unique<RenderBuffers>();
    return *buffers_;
}

namespace {

// Maps label numbers to array slots: 2, 3 and 4 go to 1, 2 and 3; other numbers, such as 0, 1 or
// 9, go to 0, so the index cannot leave the four-entry array.
size_t labelSlot(int which) { return which >= 2 && which <= 4 ? size_t(which - 1) : 0; }

}  // namespace

MultiLine::Labels& MultiLine::editLabels()
{
    if (!labels_)
        labels_ = std::make_unique<Labels>();
    return *labels_;
}

const std::string& MultiLine::label(int which) const
{
    static const std::string none;
    return labels_ ? (*labels_)[labelSlot(which)] : none;
}

std::string& MultiLine::editLabel(int which) { return editLabels()[labelSlot(which)]; }

void MultiLine::setLabel(int which, std::string text)
{
    // An empty text matters only when a block exists, where it clears the slot; without one the
    // label already reads empty.
    if (labels_ || !text.empty())
        editLabel(which) = std::move(text);
}

void MultiLine::addListener(DiryRenderDataListener* listener)
{
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void MultiLine::removeListener(DiryRenderDataListener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void MultiLine::notifyListeners() const
{
    // Runs straight over the list, so a listener must not add or remove listeners of this shape
    // from within its callback.
    for (DiryRenderDataListener* listener : listeners)
        listener->markRenderDataDirty();
}

// ---- editing -------------------------------------------------------------------------------------

namespace {

// The current line, started (and made current) when there is none. An index past the lines (the
// lines were replaced or cut since, which leave the index as it was) counts as none rather than
// reaching past the list.
SingleLine& lineToExtend(MultiLine& m)
{
    if (m.currentLine < 0 || size_t(m.currentLine) >= m.lines.size()) {
        // Growing the list can move the lines, so references into it taken earlier are void from
        // here on.
        m.lines.emplace_back();
        m.currentLine = int32_t(m.lines.size()) - 1;
    }
    return m.lines[size_t(m.currentLine)];
}

}  // namespace

void MultiLine::addPoint(const Vector3& position, float arcValue)
{
    lineToExtend(*this).addPoint(position, arcValue);
    notifyListeners();
}

void MultiLine::addPoints(std::initializer_list<Vector3> positions)
{
    SingleLine& line = lineToExtend(*this);
    line.vertices.reserve(line.vertices.size() + positions.size());
    for (const Vector3& position : positions)
        line.addPoint(position);
    notifyListeners();
}

void MultiLine::addLine(const SingleLine& line)
{
    lines.push_back(line);
    // No line is current afterwards, so the next addPoint starts a fresh line instead of extending
    // the one just added.
    currentLine = -1;
    notifyListeners();
}

void MultiLine::closeCurrentLine(bool close)
{
    if (currentLine >= 0 && size_t(currentLine) < lines.size())
        lines[size_t(currentLine)].closed = close;
    // Cleared for close = false and for an index out of range as well: the line counts as finished
    // and the next point opens a new one.
    currentLine = -1;
    notifyListeners();
}

void MultiLine::setLine(const SingleLine& line, int index)
{
    // An index outside the list is ignored without a notification; lines can be replaced here but
    // not appended.
    if (index < 0 || size_t(index) >= lines.size())
        return;
    lines[size_t(index)] = line;
    lines[size_t(index)].markArcsStale();
    notifyListeners();
}

void MultiLine::removeLines(const std::vector<int32_t>& indices)
{
    std::vector<int32_t> sorted = indices;
    std::sort(sorted.begin(), sorted.end());
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        if (*it > 0 && size_t(*it) < lines.size())
            lines.erase(lines.begin() + *it);
        // Reset ahead of the notification, so a listener does not meet an index that refers to the
        // list before the erase.
        currentLine = -1;
        notifyListeners();
    }
    // Covers an empty request too, where the loop does not run: the current line ends even then,
    // without a notification.
    currentLine = -1;
}

// Labels, bounds, fill area and render buffers are left as they are.
void MultiLine::clear()
{
    lines.clear();
    currentLine = -1;
    notifyListeners();
}

// ---- measures ------------------------------------------------------------------------------------

void MultiLine::getBounds(Vector3& max, Vector3& min) const
{
    // Inverted extremes lose against ordinary coordinates below, so the first measured line
    // replaces them; they also remain when no line has kind 0.
    max = Vector3(-FLT_MAX);
    min = Vector3(FLT_MAX);
    if (lines.empty() || lines[0].vertices.empty())
        return;
    for (const SingleLine& line : lines) {
        if (line.kind != 0)
            continue;
        Vector3 lmax, lmin;
        line.getBounds(lmax, lmin);
        max = Vector3(std::max(max.x, lmax.x), std::max(max.y, lmax.y), std::max(max.z, lmax.z));
        min = Vector3(std::min(min.x, lmin.x), std::min(min.y, lmin.y), std::min(min.z, lmin.z));
    }
}

float MultiLine::getArea(bool outerOnly, bool filterSmall)
{
    if (lines.empty())
        return 0;
    float area = lines[0].getArea();
    if (outerOnly)
        return area;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (filterSmall) {
            Vector3 lmax, lmin;
            lines[i].getBounds(lmax, lmin);
            // One side of 0.3 is enough: a hole 0.2 by 0.4 is taken off, one 0.25 by 0.25 is not.
            // Y plays no part. getAreas repeats this test, and the two have to stay alike.
            if (!(lmax.x - lmin.x >= 0.3f || lmax.z - lmin.z >= 0.3f))
                continue;
        }
        area -= lines[i].getArea();
    }
    return area;
}

MultiLine::Areas MultiLine::getAreas()
{
    Areas areas;
    if (lines.empty())
        return areas;
    // The holes come off in list order, the same float subtractions as in getArea, which keeps the
    // results equal. An outline of 10 with holes of 1 (1 by 1) and 0.04 (0.2 by 0.2) gives outer
    // 10, net 8.96 and netLarge 9.
    areas.outer = areas.net = areas.netLarge = lines[0].getArea();
    for (size_t i = 1; i < lines.size(); ++i) {
        const float hole = lines[i].getArea();
        areas.net -= hole;
        Vector3 lmax, lmin;
        lines[i].getBounds(lmax, lmin);
        if (lmax.x - lmin.x >= 0.3f || lmax.z - lmin.z >= 0.3f)
            areas.netLarge -= hole;
    }
    return areas;
}

bool MultiLine::updateArcSegmentCounts(float referenceSize)
{
    bool changed = false;
    for (SingleLine& line : lines)
        for (SingleLine::Vertex& v : line.vertices)
            if (v.arcValue != 0) {
                const int count = arcSegmentsForRatio(referenceSize, std::fabs(v.arcValue));
                if (count != v.segmentsPerCircle) {
                    v.segmentsPerCircle = count;
                    changed = true;
                }
            }
    // Told once and only after a real change, so repeating the call with the same size does not
    // dirty the render data.
    if (changed)
        notifyListeners();
    return changed;
}

// One greedy pass: each line is tested only against the head of the first joined line and the tail
// of the last one, so the result depends on the list order. Lines A-B, B-C and D-A become D-A-B-C:
// the second is appended at B, the third prepended at A. A line that fits neither end becomes the
// new last line.
void MultiLine::joinLines()
{
    if (lines.size() < 2)
        return;
    constexpr float tol = 5e-5f;
    SingleLineList joined;
    for (const SingleLine& source : lines) {
        if (joined.empty()) {
            joined.push_back(source);
            continue;
        }
        // An empty line has no end points to compare, so it is passed on as it is. While it is the
        // last joined line, the next one can only join at the first line's head.
        if (source.vertices.empty()) {
            joined.push_back(source);
            continue;
        }
        SingleLine& first = joined.front();
        SingleLine& last = joined.back();
        const bool haveF = !first.vertices.empty();
        const bool haveB = !last.vertices.empty();
        const Vector3 F = haveF ? first.vertices.front().position() : Vector3::ZERO;
        const Vector3 B = haveB ? last.vertices.back().position() : Vector3::ZERO;
        const Vector3 Lf = source.vertices.front().position();
        const Vector3 Ll = source.vertices.back().position();
        // Both helpers leave out the incoming line's copy of the shared point, so a join adds no
        // doubled vertex. They edit the vertex list directly, hence the stale mark.
        auto appendTo = [](SingleLine& target, const SingleLine& from) {
            target.vertices.insert(target.vertices.end(), from.vertices.begin() + 1, from.vertices.end());
            target.markArcsStale();
        };
        auto prependTo = [](SingleLine& target, const SingleLine& from) {
            target.vertices.insert(target.vertices.begin(), from.vertices.begin(), from.vertices.end() - 1);
            target.markArcsStale();
        };
        // The two joins that keep the incoming line's direction are tried before the two that need
        // it reversed.
        if (haveB && B.positionEquals(Lf, tol)) {
            appendTo(last, source);
        } else if (haveF && F.positionEquals(Ll, tol)) {
            prependTo(first, source);
        } else if (haveF && F.positionEquals(Lf, tol)) {
            SingleLine reversed(source);
            reversed.reverse();
            prependTo(first, reversed);
        } else if (haveB && B.positionEquals(Ll, tol)) {
            SingleLine reversed(source);
            reversed.reverse();
            appendTo(last, reversed);
        } else {
            joined.push_back(source);
        }
    }
    // An equal count means nothing was joined, and the original list stays in place.
    if (joined.size() < lines.size())
        lines = std::move(joined);
}

bool MultiLine::setLineMarks(const std::vector<int32_t>& indices, uint32_t mask)
{
    std::vector<int32_t> requested = indices;
    // The marked list below comes out ascending, so the request must be sorted for the comparison:
    // asking for 3 and 1 while 1 and 3 are marked returns false and tells nobody.
    std::sort(requested.begin(), requested.end());
    std::vector<int32_t> marked;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].displayFlags & mask)
            marked.push_back(int32_t(i));
    if (marked == requested)
        return false;
    // Old marks go first, which unmarks the lines missing from the request; display flags outside
    // the mask survive.
    for (int32_t i : marked)
        lines[size_t(i)].displayFlags &= ~mask;
    for (int32_t i : requested)
        if (i >= 0 && size_t(i) < lines.size())
            lines[size_t(i)].displayFlags |= mask;
    notifyListeners();
    return true;
}

void mirrorLines(SingleLineList& lines, bool reverseOrder, bool reverseEach)
{
    for (SingleLine& line : lines) {
        for (SingleLine::Vertex& v : line.vertices)
            v.z = -v.z;
        // Lines of kind 3 carry a centre outside the vertex list, which has to be mirrored along
        // with it.
        if (line.kind == 3)
            line.centre.z = -line.centre.z;
        line.markArcsStale();
    }
    if (reverseOrder)
        std::reverse(lines.begin(), lines.end());
    if (reverseEach) {
        for (SingleLine& line : lines) {
            auto& vs = line.vertices;
            const size_t n = vs.size();
            if (n == 0)
                continue;
            std::reverse(vs.begin(), vs.end());
            // Edge data belongs to the edge ending at a vertex; after the reversal that edge ends
            // at the cyclically following vertex.
            const SingleLine::Vertex lastOld = vs[n - 1];
            // Runs from the back so each vertex reads its predecessor before that one is
            // overwritten. For A, B, C the data of edge B-C sits at C; reversed to C, B, A it
            // moves on to B, where edge C-B now ends. C, now first, takes the data of the closing
            // edge from A.
            for (size_t i = n - 1; i > 0; --i) {
                vs[i].arcValue = vs[i - 1].arcValue;
                vs[i].edgeValue = vs[i - 1].edgeValue;
                vs[i].edgeFlags = vs[i - 1].edgeFlags;
                vs[i].edgeExtraA = vs[i - 1].edgeExtraA;
                vs[i].edgeExtraB = vs[i - 1].edgeExtraB;
                vs[i].edgeExtraC = vs[i - 1].edgeExtraC;
            }
            vs[0].arcValue = lastOld.arcValue;
            vs[0].edgeValue = lastOld.edgeValue;
            vs[0].edgeFlags = lastOld.edgeFlags;
            vs[0].edgeExtraA = lastOld.edgeExtraA;
            vs[0].edgeExtraB = lastOld.edgeExtraB;
            vs[0].edgeExtraC = lastOld.edgeExtraC;
            line.markArcsStale();
        }
    }
}

// Appends, sorts and drops repeats: 1, 4 with 4, 2 added gives 1, 2, 4 and true. The size tells of
// an addition only if the set held no repeats before.
bool addIndices(std::vector<int32_t>& set, const std::vector<int32_t>& more)
{
    const size_t before = set.size();
    set.insert(set.end(), more.begin(), more.end());
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    return set.size() != before;
}

bool removeIndices(std::vector<int32_t>& set, const std::vector<int32_t>& those)
{
    const size_t before = set.size();
    std::sort(set.begin(), set.end());
    std::vector<int32_t> sortedThose = those;
    std::sort(sortedThose.begin(), sortedThose.end());
    for (int32_t value : sortedThose) {
        // The binary search relies on the sort above, and erasing keeps that order. Values not in
        // the set are passed over: 1, 2, 4 without 2 and 7 leaves 1, 4.
        auto it = std::lower_bound(set.begin(), set.end(), value);
        if (it != set.end() && *it == value)
            set.erase(it);
    }
    return set.size() != before;
}

}  // namespace zel
