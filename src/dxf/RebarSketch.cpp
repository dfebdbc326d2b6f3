#include "dxf/RebarSketch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/BoundProcessor.h"
#include "layout/RebarSketchLines.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"

namespace zel {

std::atomic<float> sketchTextHeight{0.05f};

using VORN::Vector2;
using VORN::Vector3;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kLabelWidthFactor = 0.6f;

std::string millimetres(double metres)
{
    return std::to_string(static_cast<long long>(std::llround(metres * 1000.0)));
}

// A label whose box is the square of side `box` about its point (0: the point itself).
BoundProcessor::TextData* addLabel(BoundProcessor& texts, const Vector2& at, const std::string& text, float T,
                                   float box)
{
    auto* item = texts.addText(at, at - Vector2(T, T), at + Vector2(T, T), VORN::UTFString(text), T,
                               kLabelWidthFactor, 0, 0.0f, 1, false);
    item->boxes.assign(1, BoundProcessor::Rect{at.x - box, at.y + box, at.x + box, at.y - box});
    item->BoundData::computeBox();
    return item;
}

// Walks the length labels of one line with its edges as obstacles, offset added to the line's
// points: obstacle(points) for each labelled edge (its sample points; consecutive pairs make the
// obstacle's boxes), then label(at, value) for its text. points is the caller's scratch.
template <class Obstacle, class Label>
void walkSketchLengthTexts(const SingleLine& line, const Vector3& offset, float T, bool flipLabels,
                           std::vector<Vector2>& points, Obstacle&& obstacle, Label&& label)
{
    const auto& v = line.vertices;
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        if (!(v[i].edgeValue > 0))
            continue;
        if (i == 0 && !line.closed)
            continue;
        const auto& prev = v[i == 0 ? n - 1 : i - 1];
        const Vector2 a(prev.x + offset.x, prev.y + offset.y);
        const Vector2 b(v[i].x + offset.x, v[i].y + offset.y);
        const Vector2 d = b - a;
        const float length = d.length();
        const Vector2 dir = length > 0 ? d / length : Vector2(0, 0);

        points.assign(1, a);
        if (std::fabs(dir.x) < 1e-4f || std::fabs(dir.y) < 1e-4f)
            for (int k = 1; k < 20; ++k)
                points.push_back(a + d * (static_cast<float>(k) / 20.0f));
        points.push_back(b);
        obstacle(a, points);

        Vector2 at = (a + b) * 0.5f;
        if (length >= 0.001f) {
            const Vector2 side = flipLabels ? Vector2(-dir.y, dir.x) : Vector2(dir.y, -dir.x);
            at = at + side * (0.7f * T);
        }
        label(at, v[i].edgeValue);
    }
}

// The obstacle box between two sample points of an edge.
[[gnu::always_inline]] inline BoundProcessor::Rect edgeObstacleBox(const Vector2& p, const Vector2& q)
{
    return {std::min(p.x, q.x) - 0.001f, std::max(p.y, q.y) + 0.001f, std::max(p.x, q.x) + 0.001f,
            std::min(p.y, q.y) - 0.001f};
}

// Length labels of one line with its edges as obstacles; offset is added to the line's points.
void addSketchLengthTexts(BoundProcessor& texts, const SingleLine& line, const Vector3& offset, float T,
                          bool flipLabels)
{
    std::vector<Vector2> points;
    walkSketchLengthTexts(
        line, offset, T, flipLabels, points,
        [&](const Vector2& a, const std::vector<Vector2>& samples) {
            texts.fixedItems.push_back(std::make_unique<BoundProcessor::BoundData>(a, a, a, 6, 1));
            auto* obstacle = texts.fixedItems.back().get();
            obstacle->owner = &texts;
            for (size_t k = 0; k + 1 < samples.size(); ++k)
                obstacle->boxes.push_back(edgeObstacleBox(samples[k], samples[k + 1]));
            obstacle->computeBox();
        },
        [&](const Vector2& at, float value) { addLabel(texts, at, millimetres(value), T, T / 2); });
}

std::shared_ptr<SingleLine> twoPointLine(const Vector3& a, const Vector3& b)
{
    auto line = std::make_shared<SingleLine>();
    line->addPoint(a);
    line->addPoint(b);
    return line;
}

// Whether a nearly horizontal edge of the piece spans the point along its longer plan axis.
bool markOnPiece(const SingleLine& piece, const Vector3& offset, const Vector3& mark)
{
    const auto& v = piece.vertices;
    const size_t n = v.size();
    const size_t edges = piece.closed ? n : (n > 0 ? n - 1 : 0);
    for (size_t e = 0; e < edges; ++e) {
        const Vector3 p = v[e].position() + offset;
        const Vector3 q = v[(e + 1) % n].position() + offset;
        Vector3 d = q - p;
        const float l = d.length();
        if (l <= 0)
            continue;
        d = d / l;
        if (std::fabs(d.y) >= 0.01f)
            continue;
        const bool alongX = std::fabs(d.x) >= std::fabs(d.z);
        const float lo = alongX ? std::min(p.x, q.x) : std::min(p.z, q.z);
        const float hi = alongX ? std::max(p.x, q.x) : std::max(p.z, q.z);
        const float m = alongX ? mark.x : mark.z;
        if (m >= lo && m <= hi)
            return true;
    }
    return false;
}

}  // namespace

SketchLineBounds sketchLineBounds(const SingleLine& line)
{
    SketchLineBounds b{FLT_MAX, -FLT_MAX, -FLT_MAX, FLT_MAX};
    SingleLine copy(line);
    copy.buildArcCaches();
    for (const Vector3& p : copy.getTessellatedPoints(-1)) {
        b.minX = std::min(b.minX, p.x);
        b.maxX = std::max(b.maxX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxY = std::max(b.maxY, p.y);
    }
    if (b.minX > b.maxX)
        b = SketchLineBounds{};
    return b;
}

namespace {

// The sketch lines of a cell in cell coordinates (top-left corner at the origin) with the marks
// mapped like them and the ring radius; false without lines.
struct CellSketchLines {
    std::vector<std::shared_ptr<SingleLine>> lines;  // one or two
    std::vector<Vector3> mapped;
    float ringRadius = 0;
};

bool cellSketchLines(CellSketchLines& out, float width, float height, RebarData* bar, int pieceIndex,
                     const std::vector<Vector3>& marks, bool option1, bool option2, float marginFactor)
{
    const float m = height * marginFactor;
    SketchBox box{4 * m, -m, width - 4 * m, m - height};
    out.mapped = marks;
    out.ringRadius = 0;
    out.lines = buildRebarSketchLines(bar, pieceIndex, box, out.mapped, option1, out.ringRadius, option2);
    if (out.lines.empty())
        return false;
    if (out.lines.size() > 2)
        out.lines.resize(2);
    return true;
}

// Places the cell's lines at the corner with their labels arranged; the lines are moved into the
// sketch. The arrangement's searches go to log when given.
void placeCellSketch(RebarSketch& out, const Vector3& topLeft, float height, float T, CellSketchLines& cell,
                     bool flipLabels, float marginFactor, std::vector<BoundProcessor::SearchStep>* log)
{
    const float h = height;
    float m = h * marginFactor;
    const float R = 0.3f * h;
    auto& lines = cell.lines;
    const std::vector<Vector3>& mapped = cell.mapped;
    const float ringRadius = cell.ringRadius;

    Vector3 offsets[2] = {topLeft, topLeft};
    const SketchLineBounds b0 = sketchLineBounds(*lines[0]);
    SketchLineBounds b1;
    if (lines.size() == 2) {
        m *= 0.5f;
        offsets[0].y = topLeft.y + m;
        b1 = sketchLineBounds(*lines[1]);
        offsets[1] = Vector3(topLeft.x, offsets[0].y - (b0.maxY - b0.minY) - 1.8f * T, topLeft.z);
    }

    auto texts = std::make_shared<BoundProcessor>();
    addSketchLengthTexts(*texts, *lines[0], offsets[0], T, flipLabels);
    if (ringRadius != 0) {
        const Vector2 centre((b0.minX + b0.maxX) / 2 + offsets[0].x, (b0.minY + b0.maxY) / 2 + offsets[0].y);
        addLabel(*texts, centre, "R=" + millimetres(ringRadius), T, T);
    }
    if (lines.size() == 2)
        addSketchLengthTexts(*texts, *lines[1], offsets[1], T, flipLabels);
    texts->searchLog = log;
    texts->arrange(T);
    texts->searchLog = nullptr;

    float top = offsets[0].y + b0.maxY;
    float bottom = lines.size() == 2 ? offsets[1].y + b1.minY : offsets[0].y + b0.minY;
    for (const auto* text : texts->texts) {
        const float y = text->placed().y;
        top = std::max(top, y + text->height / 2);
        bottom = std::min(bottom, y - text->height / 2);
    }
    for (const Vector3& mark : mapped) {
        top = std::max(top, offsets[0].y + mark.y + R);
        bottom = std::min(bottom, offsets[0].y + mark.y - R);
    }
    const float M = std::max(top - bottom + 2 * m, h);

    const float U = topLeft.y - M / 2 - (bottom + top) / 2;
    for (auto& o : offsets)
        o.y += U;
    for (auto* text : texts->texts)
        text->position.y += U;
    for (size_t i = 0; i < lines.size(); ++i) {
        for (auto& v : lines[i]->vertices) {
            v.x += offsets[i].x;
            v.y += offsets[i].y;
            v.z += offsets[i].z;
        }
        if (lines[i]->hasArcEdges())
            lines[i]->markArcsStale();
    }
    out.lines = std::move(lines);
    for (const Vector3& mark : mapped)
        out.lines.push_back(twoPointLine(Vector3(topLeft.x + mark.x, offsets[0].y + mark.y + R, topLeft.z),
                                         Vector3(topLeft.x + mark.x, offsets[0].y + mark.y - R, topLeft.z)));
    out.texts = std::move(texts);
    out.height = M;
}

}  // namespace

void buildRebarSketch(RebarSketch& out, const Vector3& topLeft, float width, float height, RebarData* bar,
                      int pieceIndex, const std::vector<Vector3>& marks, bool option1, bool option2, bool flipLabels,
                      float marginFactor)
{
    out = RebarSketch{};
    const float T = sketchTextHeight.load();
    if (!bar)
        return;
    CellSketchLines cell;
    if (!cellSketchLines(cell, width, height, bar, pieceIndex, marks, option1, option2, marginFactor))
        return;
    placeCellSketch(out, topLeft, height, T, cell, flipLabels, marginFactor, nullptr);
}

void buildSegmentRebarSketch(RebarSketch& out, const Vector3& topLeft, float width, float height, RebarData* bar,
                             int pieceIndex, const std::vector<Vector3>& marks, bool option1, bool /*option2*/,
                             bool /*flipLabels*/, float /*marginFactor*/)
{
    out = RebarSketch{};
    out.height = height;
    if (!bar)
        return;
    const auto& pieces = bar->getShape().lines;
    if (pieceIndex < 0 || static_cast<size_t>(pieceIndex) >= pieces.size())
        return;
    const SingleLine& piece = pieces[static_cast<size_t>(pieceIndex)];
    if (piece.vertices.size() < 2)
        return;

    const float T = sketchTextHeight.load();
    const float w = width, h = height;
    const float B = bar->radius, k = bar->bendFactor;
    constexpr float r0 = 0.015f;
    float x0 = topLeft.x + 0.09f * w;
    float x1 = topLeft.x + w - 0.09f * w;
    float y = topLeft.y - 0.5f * h;
    const float z = topLeft.z;

    const bool first = pieceIndex == 0;
    const bool last = static_cast<size_t>(pieceIndex) == pieces.size() - 1;
    auto countedType = [](const RebarData::EndPointProperty& end, bool counted) {
        if (!counted || (end.type & 0x300))
            return 0;
        return endShapeOf(end.type);
    };
    const int types[2] = {countedType(bar->endPoints[0], first), countedType(bar->endPoints[1], last)};
    int directions[2] = {0, 0};
    for (int e = 0; e < 2; ++e)
        if (types[e] == 8)
            directions[e] = bar->endPoints[e].hookParamB > 0 ? 1 : -1;

    bool down = false, up = false;
    for (int e = 0; e < 2; ++e) {
        if (types[e] == 3 || types[e] == 4)
            down = true;
        if (types[e] == 6)
            up = true;
        if (directions[e] == 1 && directions[1 - e] != -1)
            down = true;
        if (directions[e] == -1 && directions[1 - e] != 1)
            up = true;
    }
    if (down)
        y -= 0.06f * h;
    if (up)
        y += 0.06f * h;

    // Reference marks: distances from the bar's ends along its main plan axis.
    float a = 0, b = 0;
    bool leftRef = false, rightRef = false;
    if (marks.size() == 2 && !pieces.front().vertices.empty() && !pieces.back().vertices.empty()) {
        const Vector3 start = pieces.front().vertices.front().position() + bar->offset;
        const Vector3 end = pieces.back().vertices.back().position() + bar->offset;
        const Vector3 d = end - start;
        const bool alongX = std::fabs(d.x) > std::fabs(d.z);
        a = alongX ? marks[0].x - start.x : marks[0].z - start.z;
        b = alongX ? end.x - marks[1].x : end.z - marks[1].z;
        leftRef = a > 0 && markOnPiece(piece, bar->offset, marks[0]);
        rightRef = b > 0 && markOnPiece(piece, bar->offset, marks[1]);
    }

    auto texts = std::make_shared<BoundProcessor>();
    auto label = [&](float x, float yy, double metres) {
        addLabel(*texts, Vector2(x, yy), millimetres(metres), T, 0);
    };
    auto segmentLength = [&](size_t i, size_t j) {
        return (piece.vertices[j].position() - piece.vertices[i].position()).length();
    };

    auto line = std::make_shared<SingleLine>();
    // Start side: tail end, bend start, line start.
    const float tailStart = bar->endPoints[0].hookLength != 0 ? bar->endPoints[0].hookLength : 10 * B;
    switch (types[0]) {
    case 4: {
        const Vector3 bend(x0 - 0.0106066f, y + 0.0256066f, z);
        const Vector3 tail = bend + Vector3(0.1f * h, 0.1f * h, 0);
        line->addPoint(tail);
        line->addPoint(bend);
        line->addPoint(Vector3(x0, y, z), -r0);
        if (!option1) {
            label(x0 - 0.55f * T, y - 0.55f * T, B * k * 135.0 * kPi / 180.0);
            a -= (k + 1) * B;
        }
        const Vector3 mid = (bend + tail) * 0.5f;
        label(mid.x - 0.6f * T, mid.y + 0.6f * T, tailStart);
        break;
    }
    case 3:
    case 6: {
        const float s = types[0] == 3 ? 1.0f : -1.0f;
        const Vector3 bend(x0 - r0, y + s * r0, z);
        const Vector3 tail = bend + Vector3(0, s * 0.1f * h, 0);
        line->addPoint(tail);
        line->addPoint(bend);
        line->addPoint(Vector3(x0, y, z), -r0);
        if (!option1) {
            label(x0 - 0.55f * T, y - s * 0.55f * T, B * k * 90.0 * kPi / 180.0);
            a -= (k + 1) * B;
        }
        const Vector3 mid = (bend + tail) * 0.5f;
        label(mid.x - T, mid.y, tailStart);
        break;
    }
    case 8: {
        const float s = static_cast<float>(directions[0]);
        const Vector3 stubStart(x0, y + s * 0.2f * h, z);
        const Vector3 stubEnd(x0 + 0.06f * w, y + s * 0.2f * h, z);
        x0 = x0 + 0.06f * w + 0.3f * h;
        line->addPoint(stubStart);
        line->addPoint(stubEnd);
        line->addPoint(Vector3(x0, y, z));
        if (piece.vertices.size() >= 3) {
            const Vector3 stubMid = (stubStart + stubEnd) * 0.5f;
            const Vector3 slopeMid = (stubEnd + Vector3(x0, y, z)) * 0.5f;
            label(stubMid.x, stubMid.y + 0.6f * T, segmentLength(0, 1));
            label(slopeMid.x + 0.6f * T, slopeMid.y + 0.6f * T, segmentLength(1, 2));
        }
        break;
    }
    default:
        line->addPoint(Vector3(x0, y, z));
        break;
    }

    // End side: line end, bend end, tail end.
    const float tailEnd = bar->endPoints[1].hookLength != 0 ? bar->endPoints[1].hookLength : 10 * B;
    if (types[1] == 8)
        x1 = x1 - 0.06f * w - 0.3f * h;
    line->addPoint(Vector3(x1, y, z));
    const size_t mainEnd = line->vertices.size() - 1;
    switch (types[1]) {
    case 4: {
        const Vector3 bend(x1 + 0.0106066f, y + 0.0256066f, z);
        const Vector3 tail = bend + Vector3(-0.1f * h, 0.1f * h, 0);
        line->addPoint(bend, -r0);
        line->addPoint(tail);
        if (!option1) {
            label(x1 + 0.55f * T, y - 0.55f * T, B * k * 135.0 * kPi / 180.0);
            b -= (k + 1) * B;
        }
        const Vector3 mid = (bend + tail) * 0.5f;
        label(mid.x + 0.6f * T, mid.y + 0.6f * T, tailEnd);
        break;
    }
    case 3:
    case 6: {
        const float s = types[1] == 3 ? 1.0f : -1.0f;
        const Vector3 bend(x1 + r0, y + s * r0, z);
        const Vector3 tail = bend + Vector3(0, s * 0.1f * h, 0);
        line->addPoint(bend, -r0);
        line->addPoint(tail);
        if (!option1) {
            label(x1 + 0.55f * T, y - s * 0.55f * T, B * k * 90.0 * kPi / 180.0);
            b -= (k + 1) * B;
        }
        const Vector3 mid = (bend + tail) * 0.5f;
        label(mid.x + T, mid.y, tailEnd);
        break;
    }
    case 8: {
        const float s = static_cast<float>(directions[1]);
        const Vector3 slopeEnd(x1 + 0.3f * h, y + s * 0.2f * h, z);
        const Vector3 stubEnd(topLeft.x + w - 0.09f * w, y + s * 0.2f * h, z);
        line->addPoint(slopeEnd);
        line->addPoint(stubEnd);
        const size_t n = piece.vertices.size();
        if (n >= 3) {
            const Vector3 slopeMid = (Vector3(x1, y, z) + slopeEnd) * 0.5f;
            const Vector3 stubMid = (slopeEnd + stubEnd) * 0.5f;
            label(slopeMid.x - 0.6f * T, slopeMid.y + 0.6f * T, segmentLength(n - 3, n - 2));
            label(stubMid.x, stubMid.y + 0.6f * T, segmentLength(n - 2, n - 1));
        }
        break;
    }
    default:
        break;
    }
    line->arcMode = 0;
    if (line->hasArcEdges())
        line->markArcsStale();

    // Real length of the piece, straight or arc, measured on a copy.
    const float total = SingleLine(piece).getLength();
    line->vertices[mainEnd].edgeValue = total;
    out.lines.push_back(line);

    if (leftRef) {
        out.lines.push_back(twoPointLine(Vector3(x0 + 0.15f * w, y + 0.2f * h, z), Vector3(x0 + 0.15f * w, y - 0.2f * h, z)));
        if (first && std::llround(a * 1000.0) > 0)
            label(x0 + 0.075f * w, y - 0.75f * T, a);
    }
    if (rightRef) {
        out.lines.push_back(twoPointLine(Vector3(x1 - 0.15f * w, y + 0.2f * h, z), Vector3(x1 - 0.15f * w, y - 0.2f * h, z)));
        if (std::llround(b * 1000.0) > 0)
            label(x1 - 0.075f * w, y - 0.75f * T, b);
    }
    double shown = total;
    if (leftRef)
        shown -= a;
    if (rightRef)
        shown -= b;
    label((x0 + x1) / 2, y - 0.75f * T, shown);
    out.texts = std::move(texts);
}

void buildSimpleRebarSketch(RebarSketch& out, const Vector3& topLeft, float width, float height, float length)
{
    out = RebarSketch{};
    out.height = height;
    const float T = sketchTextHeight.load();
    const float x = topLeft.x, y = topLeft.y - 0.35f * height;
    auto line = twoPointLine(Vector3(x + 0.2f * width, y, topLeft.z), Vector3(x + 0.8f * width, y, topLeft.z));
    line->vertices[1].edgeValue = length;
    out.lines.push_back(line);
    out.texts = std::make_shared<BoundProcessor>();
    addLabel(*out.texts, Vector2((x + 0.2f * width + x + 0.8f * width) / 2, y - 0.8f * T), millimetres(length), T, 0);
}

void buildWaveRebarSketch(RebarSketch& out, const Vector3& topLeft, float width, float height, float length)
{
    out = RebarSketch{};
    out.height = height;
    const float h = height, w = width, x = topLeft.x;
    const float e = h * 0.5f - h * 0.2f;
    if (!(e > 0) || !(w > 0))
        return;  // a flat or empty cell has no wave
    const float f = e / 0.1f;
    const float periods = (w - 0.18f * w) / (3 * e);
    if (!(periods < 2147483647.0f))
        return;  // a cell far wider than its height (or endless) has no countable wave
    int n = static_cast<int>(periods);
    if (n >= 2 && n % 2 == 0)
        --n;
    const float T = sketchTextHeight.load();
    Vector3 s(x + (w - 3 * static_cast<float>(n) * e) / 2, topLeft.y - 0.45f * h, topLeft.z);
    auto line = std::make_shared<SingleLine>();
    line->arcMode = 0;
    line->addPoint(s + Vector3(0, -0.0439445f * f, 0));
    for (int i = 0; i < n; ++i) {
        line->addPoint(s + Vector3(0.016641f, -0.038906f, 0) * f, -0.03f * f);
        line->addPoint(s + Vector3(0.133359f, 0.038906f, 0) * f);
        line->addPoint(s + Vector3(0.166641f, 0.038906f, 0) * f, -0.03f * f);
        line->addPoint(s + Vector3(0.283359f, -0.038906f, 0) * f);
        s.x += 3 * e;
    }
    line->addPoint(s + Vector3(0, -0.0439445f * f, 0), -0.03f * f);
    line->markArcsStale();
    const float firstY = line->vertices.front().y;
    out.lines.push_back(line);
    out.texts = std::make_shared<BoundProcessor>();
    addLabel(*out.texts, Vector2(x + w / 2, firstY - 0.45f * T), millimetres(length), T, 0);
}

void writeRebarSketch(RebarSketchResult& result, DXF_IO& document, const RebarSketch& sketch)
{
    result = {0.0f, 0.0f};
    if (sketch.lines.empty())
        return;
    const float T = sketchTextHeight.load();
    for (const auto& line : sketch.lines)
        if (line)
            document.addSingleLine(*line, Vector3(0, 0, 0), "PC-符号", 0, 1.0f, false);
    if (sketch.texts)
        for (const auto* item : sketch.texts->texts) {
            if (item->kind != 5)
                continue;
            const Vector2 p = item->placed();
            DRW_Text* text = document.addText(item->text.asUTF8(), Vector3(p.x * 1000, p.y * 1000, 0), T * 1000,
                                              "PC-text", 256, item->widthFactor > 0 ? item->widthFactor : 1.0f);
            if (text) {
                text->alignH = DRW_Text::HCenter;
                text->alignV = DRW_Text::VMiddle;
            }
        }
    float sum = 0;
    const SingleLine& first = *sketch.lines.front();
    const auto& v = first.vertices;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i == 0 && !first.closed)
            continue;
        if (v[i].arcValue == 0 && v[i].edgeValue > 0)
            sum += v[i].edgeValue;
    }
    result = {sketch.height, sum};
}

namespace {

// The cell borders chosen by sides (1 top, 2 right, 4 bottom, 8 left) about a sketch of height M.
void drawSketchFrame(DXF_IO& document, const Vector3& topLeft, float width, float M, int sides)
{
    const Vector3 TL = topLeft * 1000.0f;
    const Vector3 TR = (topLeft + Vector3(width, 0, 0)) * 1000.0f;
    const Vector3 BL = (topLeft - Vector3(0, M, 0)) * 1000.0f;
    const Vector3 BR = (topLeft + Vector3(width, -M, 0)) * 1000.0f;
    if (sides & 1)
        document.addLine(TL, TR, "PC-表格线", "BYLAYER", 256);
    if (sides & 2)
        document.addLine(TR, BR, "PC-表格线", "BYLAYER", 256);
    if (sides & 4)
        document.addLine(BL, BR, "PC-表格线", "BYLAYER", 256);
    if (sides & 8)
        document.addLine(TL, BL, "PC-表格线", "BYLAYER", 256);
}

}  // namespace

void drawFramedRebarSketch(RebarSketchResult& result, const Vector3& topLeft, float width, float height, int sides,
                           RebarData* bar, int pieceIndex, DXF_IO& document, const std::vector<Vector3>& marks,
                           bool option1, bool option2)
{
    RebarSketch sketch;
    buildRebarSketch(sketch, topLeft, width, height, bar, pieceIndex, marks, option1, option2, false, 0.12f);
    drawSketchFrame(document, topLeft, width, sketch.height, sides);
    writeRebarSketch(result, document, sketch);
}

void drawSimpleRebarSketch(RebarSketchResult& result, const Vector3& topLeft, DXF_IO& document, float width,
                           float height, float /*ignored*/, float length)
{
    RebarSketch sketch;
    buildSimpleRebarSketch(sketch, topLeft, width, height, length);
    writeRebarSketch(result, document, sketch);
}

std::shared_ptr<RebarData> sketchCopyOfBar(RebarData& bar)
{
    auto copy = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
    {
        std::lock_guard lock(bar.mutex);
        copy->copyFrom(bar);
        copy->setBarClassCode(bar.barClassCode);
    }
    copy->rebuildPending = false;
    return copy;
}

std::vector<Vector3> panelEdgeMarks(const RebarData& bar)
{
    // Tested on the points, not on axisSet: copies of a bar and bars of files older than the flag
    // hold real points with the flag clear.
    if (bar.axisStart.positionEquals(bar.axisEnd, 1e-6f))
        return {};
    return {bar.axisStart, bar.axisEnd};
}

// ---- Grid cells of an arrangement -------------------------------------------------------------------

int32_t sketchGridCellFirstForm(float v)
{
    if (!(std::fabs(v) < 8388608.0f))
        return int32_t(std::lround(v));
    float whole = std::trunc(v);
    if (std::fabs(v - whole) >= 0.5f)
        whole += v < 0 ? -1.0f : 1.0f;
    return int32_t(whole);
}

namespace {

// Below 2^23 the conversion to an integer truncates exactly (as trunc does, without the call), and
// the fraction v - whole is exact, so the test on it is too.
inline int32_t gridCell(float v)
{
    if (!(std::fabs(v) < 8388608.0f)) [[unlikely]]
        return int32_t(std::lround(v));
    int32_t whole = int32_t(v);
    if (std::fabs(v - float(whole)) >= 0.5f)
        whole += v < 0 ? -1 : 1;
    return whole;
}

using Four = float __attribute__((vector_size(16)));
using FourCells = int32_t __attribute__((vector_size(16)));

// gridCell of each lane, without a branch on the fraction: the integer part truncated, then one
// step away from zero where the fraction is half or more. Lanes of 2^23 or more (or no number)
// take the rounding call.
inline void gridCells(const Four& v, int32_t* to)
{
    // A cast between vectors of one size keeps the bits: the sign bits cleared give magnitudes.
    const Four magnitude = Four(FourCells(v) & 0x7fffffff);
    const FourCells inRange = magnitude < 8388608.0f;
    // Lanes out of range are worked on as 0 (their result is the rounding call's): converted as
    // they are, they would give the lowest integer, and the step beyond it overflows.
    const Four inRangeValues = Four(FourCells(v) & inRange);
    const FourCells whole = __builtin_convertvector(inRangeValues, FourCells);
    const Four fraction = inRangeValues - __builtin_convertvector(whole, Four);
    const Four fractionMagnitude = Four(FourCells(fraction) & 0x7fffffff);
    const FourCells step = (fractionMagnitude >= 0.5f) & ((inRangeValues < 0.0f) | 1);
    const FourCells cells = whole + step;
    uint64_t halves[2];
    std::memcpy(halves, &inRange, sizeof halves);
    if ((halves[0] & halves[1]) == ~uint64_t(0)) {
        std::memcpy(to, &cells, sizeof cells);
        return;
    }
    for (int k = 0; k < 4; ++k)
        to[k] = inRange[k] ? cells[k] : int32_t(std::lround(v[k]));
}

}  // namespace

int32_t sketchGridCell(float v) { return gridCell(v); }

void sketchGridCells(const float v[4], int32_t out[4])
{
    gridCells(Four{v[0], v[1], v[2], v[3]}, out);
}

// ---- Sketches placed again ------------------------------------------------------------------------

namespace {

uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

bool sameBits(float a, float b) { return bitsOf(a) == bitsOf(b); }

bool sameBits(const Vector3& a, const Vector3& b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z); }

bool sameSketchLine(const SingleLine& a, const SingleLine& b)
{
    if (a.closed != b.closed || a.isCircle != b.isCircle || a.arcMode != b.arcMode || a.kind != b.kind ||
        a.refName2 != b.refName2 || !sameBits(a.centre, b.centre) || !sameBits(a.sweepRadius, b.sweepRadius) ||
        !sameBits(a.orientation.x, b.orientation.x) || !sameBits(a.orientation.y, b.orientation.y) ||
        !sameBits(a.orientation.z, b.orientation.z) || !sameBits(a.orientation.w, b.orientation.w) ||
        a.vertices.size() != b.vertices.size())
        return false;
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        const auto& p = a.vertices[i];
        const auto& q = b.vertices[i];
        if (!sameBits(p.x, q.x) || !sameBits(p.y, q.y) || !sameBits(p.z, q.z) || !sameBits(p.arcValue, q.arcValue) ||
            p.segmentsPerCircle != q.segmentsPerCircle || !sameBits(p.edgeValue, q.edgeValue) ||
            p.edgeFlags != q.edgeFlags || !sameBits(p.edgeExtraA, q.edgeExtraA) ||
            !sameBits(p.edgeExtraB, q.edgeExtraB) || !sameBits(p.edgeExtraC, q.edgeExtraC))
            return false;
    }
    return true;
}

uint64_t mixHash(uint64_t h, uint32_t v) { return (h ^ v) * 1099511628211ull; }

uint64_t cellSketchHash(const CellSketchLines& cell, float width, float height, float T)
{
    uint64_t h = 14695981039346656037ull;
    for (float f : {width, height, T, cell.ringRadius})
        h = mixHash(h, bitsOf(f));
    for (const Vector3& m : cell.mapped)
        for (float f : {m.x, m.y, m.z})
            h = mixHash(h, bitsOf(f));
    for (const auto& line : cell.lines) {
        h = mixHash(h, uint32_t(line->vertices.size()));
        for (const auto& v : line->vertices)
            for (float f : {v.x, v.y, v.z, v.arcValue, v.edgeValue})
                h = mixHash(h, bitsOf(f));
    }
    return h;
}

}  // namespace

// A kept sketch: what it is made of (compared bit for bit), what every placement shares, and the
// arrangements met so far, each with the grid cells it was decided on and its searches.
struct RebarSketchCache::Shape {
    float width = 0, height = 0, T = 0;
    std::vector<std::shared_ptr<SingleLine>> lines;  // cell coordinates
    std::vector<Vector3> mapped;
    float ringRadius = 0;

    SketchLineBounds b0, b1;
    std::vector<std::string> texts;  // labels in drawing order
    float edgeSum = 0;               // the second value of the result
    struct Step {
        size_t text = 0;
        bool searched = false, moved = false;
        int32_t cx = 0, cy = 0, dx = 0, dy = 0;
    };
    struct Arrangement {
        bool arranged = false;  // more than one item: the arrangement ran
        uint64_t columns = 0, rows = 0;
        std::vector<int32_t> cells;  // labels: allowed cells, box cells; obstacles: box count, box cells
        std::vector<Step> steps;
    };
    // Corners round the scene to a few different grids; each met is kept (up to a bound).
    std::vector<Arrangement> arrangements;
    bool refused = false;                                   // a replay once differed: always afresh

    static constexpr size_t kMostArrangements = 64;

    bool sameKey(const CellSketchLines& cell, float w, float h, float t) const
    {
        if (!sameBits(width, w) || !sameBits(height, h) || !sameBits(T, t) || !sameBits(ringRadius, cell.ringRadius) ||
            mapped.size() != cell.mapped.size() || lines.size() != cell.lines.size())
            return false;
        for (size_t i = 0; i < mapped.size(); ++i)
            if (!sameBits(mapped[i], cell.mapped[i]))
                return false;
        for (size_t i = 0; i < lines.size(); ++i)
            if (!sameSketchLine(*lines[i], *cell.lines[i]))
                return false;
        return true;
    }
};

namespace {

constexpr float kFramedMargin = 0.12f;

}  // namespace

// A placement worked out from a kept sketch: the labels and obstacles the arrangement would see
// at the corner, its grid and cells, and where the lines and labels end up.
struct RebarSketchPlacement {
    struct Label {
        Vector2 position, displacement;
        BoundProcessor::Rect box;
        Vector2 allowedMin, allowedMax;
    };
    std::vector<Label> labels;
    std::vector<BoundProcessor::Rect> obstacleBoxes;
    std::vector<size_t> obstacleSizes;
    std::vector<Vector2> points;
    bool arranged = false;
    float gridLeft = 0, gridBottom = 0, cellSize = 0;
    uint64_t columns = 0, rows = 0;
    std::vector<int32_t> cells;
    Vector3 offsets[2];
    float M = 0;
};

namespace {

// The scene of the labels and obstacles at the corner and its grid, as placeCellSketch builds it
// and BoundProcessor::arrange rasterises it.
void layOutSketchScene(RebarSketchPlacement& p, const RebarSketchCache::Shape& s, const Vector3& topLeft)
{
    const float T = s.T;
    float m = s.height * kFramedMargin;
    p.offsets[0] = p.offsets[1] = topLeft;
    if (s.lines.size() == 2) {
        m *= 0.5f;
        p.offsets[0].y = topLeft.y + m;
        p.offsets[1] = Vector3(topLeft.x, p.offsets[0].y - (s.b0.maxY - s.b0.minY) - 1.8f * T, topLeft.z);
    }
    p.labels.clear();
    p.obstacleBoxes.clear();
    p.obstacleSizes.clear();
    auto addSceneLabel = [&](const Vector2& at, float box) {
        RebarSketchPlacement::Label l;
        l.allowedMin = at - Vector2(T, T);
        l.allowedMax = at + Vector2(T, T);
        l.position.x = std::clamp(at.x, std::min(l.allowedMin.x, l.allowedMax.x), std::max(l.allowedMin.x, l.allowedMax.x));
        l.position.y = std::clamp(at.y, std::min(l.allowedMin.y, l.allowedMax.y), std::max(l.allowedMin.y, l.allowedMax.y));
        l.displacement = Vector2(0, 0);
        l.box = BoundProcessor::Rect{at.x - box, at.y + box, at.x + box, at.y - box};
        p.labels.push_back(l);
    };
    auto obstacle = [&](const Vector2&, const std::vector<Vector2>& samples) {
        const size_t before = p.obstacleBoxes.size();
        const size_t boxes = samples.empty() ? 0 : samples.size() - 1;
        p.obstacleBoxes.resize(before + boxes);
        BoundProcessor::Rect* to = p.obstacleBoxes.data() + before;
        for (size_t k = 0; k < boxes; ++k)
            to[k] = edgeObstacleBox(samples[k], samples[k + 1]);
        p.obstacleSizes.push_back(boxes);
    };
    auto lengthLabel = [&](const Vector2& at, float) { addSceneLabel(at, T / 2); };
    walkSketchLengthTexts(*s.lines[0], p.offsets[0], T, false, p.points, obstacle, lengthLabel);
    if (s.ringRadius != 0) {
        const Vector2 centre((s.b0.minX + s.b0.maxX) / 2 + p.offsets[0].x, (s.b0.minY + s.b0.maxY) / 2 + p.offsets[0].y);
        addSceneLabel(centre, T);
    }
    if (s.lines.size() == 2)
        walkSketchLengthTexts(*s.lines[1], p.offsets[1], T, false, p.points, obstacle, lengthLabel);

    p.cells.clear();
    p.arranged = p.labels.size() + p.obstacleSizes.size() > 1;
    p.columns = p.rows = 0;
    if (!p.arranged)
        return;
    // The grid: the smallest box side met first, the extent of the labels' reach.
    float smallest = FLT_MAX;
    BoundProcessor::Rect extent;
    bool haveExtent = false;
    auto side = [&](const BoundProcessor::Rect& b) {
        if (smallest > 0.02f)
            smallest = std::min(smallest, std::min(b.width(), b.height()));
    };
    for (const auto& l : p.labels) {
        side(l.box);
        BoundProcessor::Rect r;
        r.left = l.box.left - std::max(l.position.x - l.allowedMin.x, 0.0f);
        r.right = l.box.right + std::max(l.allowedMax.x - l.position.x, 0.0f);
        r.top = l.box.top + std::max(l.allowedMax.y - l.position.y, 0.0f);
        r.bottom = l.box.bottom - std::max(l.position.y - l.allowedMin.y, 0.0f);
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        extent.unite(r, haveExtent);
    }
    // Obstacles have no reach; a side no longer counts once the smallest is at most 0.02.
    for (const auto& b : p.obstacleBoxes) {
        if (!(smallest > 0.02f))
            break;
        side(b);
    }
    const float unitFactor = T * 0.2f;
    const float u = std::max({smallest == FLT_MAX ? 0.0f : smallest, 0.02f, 5 * unitFactor});
    p.gridLeft = extent.left - 5 * u;
    p.gridBottom = extent.bottom - 5 * u;
    const float gridRight = extent.right + 6 * u;
    const float gridTop = extent.top + 6 * u;
    const float width = gridRight - p.gridLeft, height = gridTop - p.gridBottom;
    const float c = u * 0.2f;
    p.columns = uint64_t(std::max(1.0f, width / c));
    p.rows = uint64_t(std::max(1.0f, height / c));
    if (p.columns > 5000 || p.rows > 5000) {
        const float c2 = std::max(width / float(std::min<uint64_t>(p.columns, 5000)),
                                  height / float(std::min<uint64_t>(p.rows, 5000)));
        p.columns = std::clamp<uint64_t>(uint64_t(width / c2), 1, 5000);
        p.rows = std::clamp<uint64_t>(uint64_t(height / c2), 1, 5000);
    }
    p.cellSize = width / float(p.columns);
    const float cs = p.cellSize;
    const float gridLeft = p.gridLeft, gridBottom = p.gridBottom;
    const int32_t cols = int32_t(p.columns), rws = int32_t(p.rows);
    // A box's four sides less the grid's corner, divided by the cell size in one go (each lane as
    // the single division gives it), then rounded.
    const Four corner = {gridLeft, gridLeft, gridBottom, gridBottom};
    const Four size = {cs, cs, cs, cs};
    const auto cellsOf = [&](float x0, float x1, float y0, float y1, int32_t* to) {
        const Four q = (Four{x0, x1, y0, y1} - corner) / size;
        gridCells(q, to);
    };
    // Every cell has its place ahead: eight per label, one count per obstacle, four per box.
    p.cells.resize(8 * p.labels.size() + p.obstacleSizes.size() + 4 * p.obstacleBoxes.size());
    int32_t* out = p.cells.data();
    const auto boxCells = [&](const BoundProcessor::Rect& b) {
        cellsOf(b.left, b.right, b.bottom, b.top, out);
        out += 4;
    };
    for (const auto& l : p.labels) {
        int32_t a[4];
        cellsOf(l.allowedMin.x, l.allowedMax.x, l.allowedMin.y, l.allowedMax.y, a);
        a[1] = std::max(a[1], a[0]);
        a[3] = std::max(a[3], a[2]);
        a[0] = std::max(a[0], 0);
        a[2] = std::max(a[2], 0);
        a[1] = std::min(a[1], cols);
        a[3] = std::min(a[3], rws);
        std::copy(a, a + 4, out);
        out += 4;
        boxCells(l.box);
    }
    const BoundProcessor::Rect* box = p.obstacleBoxes.data();
    for (size_t n : p.obstacleSizes) {
        *out++ = int32_t(n);
        for (const BoundProcessor::Rect* end = box + n; box != end; ++box)
            boxCells(*box);
    }
}

// A kept arrangement replayed on the laid-out scene; false when the scene rounds to other cells
// or a search would start from another cell (the labels' displacements are then left partly
// moved: the next try starts them again).
bool replayArrangement(RebarSketchPlacement& p, const RebarSketchCache::Shape::Arrangement& a)
{
    if (p.arranged != a.arranged || p.columns != a.columns || p.rows != a.rows || p.cells != a.cells)
        return false;
    for (auto& l : p.labels)
        l.displacement = Vector2(0, 0);
    const float c = p.cellSize;
    for (const auto& step : a.steps) {
        if (!step.searched)
            continue;
        RebarSketchPlacement::Label& l = p.labels[step.text];
        const int32_t cx = gridCell((l.position.x + l.displacement.x - p.gridLeft) / c);
        const int32_t cy = gridCell((l.position.y + l.displacement.y - p.gridBottom) / c);
        if (cx != step.cx || cy != step.cy)
            return false;
        if (step.moved) {
            l.displacement.x += float(step.dx) * c;
            l.displacement.y += float(step.dy) * c;
        }
    }
    return true;
}

// After an arrangement: the sketch's height and its offsets and labels moved to it, as
// placeCellSketch finds them.
void finishPlacement(RebarSketchPlacement& p, const RebarSketchCache::Shape& s, const Vector3& topLeft)
{
    const float h = s.height;
    const float m = s.lines.size() == 2 ? h * kFramedMargin * 0.5f : h * kFramedMargin;
    const float R = 0.3f * h;
    Vector3* offsets = p.offsets;
    float top = offsets[0].y + s.b0.maxY;
    float bottom = s.lines.size() == 2 ? offsets[1].y + s.b1.minY : offsets[0].y + s.b0.minY;
    for (const auto& l : p.labels) {
        const float y = (l.position + l.displacement).y;
        top = std::max(top, y + s.T / 2);
        bottom = std::min(bottom, y - s.T / 2);
    }
    for (const Vector3& mark : s.mapped) {
        top = std::max(top, offsets[0].y + mark.y + R);
        bottom = std::min(bottom, offsets[0].y + mark.y - R);
    }
    p.M = std::max(top - bottom + 2 * m, h);
    const float U = topLeft.y - p.M / 2 - (bottom + top) / 2;
    for (int i = 0; i < 2; ++i)
        offsets[i].y += U;
    for (auto& l : p.labels)
        l.position.y += U;
}

// The scene laid out at the corner and one of the kept arrangements replayed on it.
bool replayRebarSketchPlacement(RebarSketchPlacement& p, const RebarSketchCache::Shape& s, const Vector3& topLeft)
{
    layOutSketchScene(p, s, topLeft);
    if (p.labels.size() != s.texts.size())
        return false;
    for (const auto& a : s.arrangements)
        if (replayArrangement(p, a)) {
            finishPlacement(p, s, topLeft);
            return true;
        }
    return false;
}

}  // namespace

// A bar line met before: what buildRebarSketchLines reads of it (the line, the bar's radius) and
// of the call, and the kept shape its sketch lines make.
struct RebarSketchSource {
    SingleLine line;
    float radius = 0, width = 0, height = 0, T = 0;
    std::vector<Vector3> marks;
    bool option1 = false, option2 = false;
    RebarSketchCache::Shape* shape = nullptr;

    bool same(const SingleLine& l, float r, float w, float h, float t, const std::vector<Vector3>& m, bool o1,
              bool o2) const
    {
        if (!sameBits(radius, r) || !sameBits(width, w) || !sameBits(height, h) || !sameBits(T, t) ||
            option1 != o1 || option2 != o2 || marks.size() != m.size())
            return false;
        for (size_t i = 0; i < marks.size(); ++i)
            if (!sameBits(marks[i], m[i]))
                return false;
        return sameSketchLine(line, l);
    }
};

namespace {

uint64_t sourceHash(const SingleLine& line, float radius, float width, float height, float T,
                    const std::vector<Vector3>& marks, bool option1, bool option2)
{
    uint64_t h = 14695981039346656037ull;
    for (float f : {radius, width, height, T})
        h = mixHash(h, bitsOf(f));
    h = mixHash(h, uint32_t(option1) | uint32_t(option2) << 1);
    for (const Vector3& m : marks)
        for (float f : {m.x, m.y, m.z})
            h = mixHash(h, bitsOf(f));
    h = mixHash(h, uint32_t(line.vertices.size()));
    // Two coordinates a step: the hash only sorts sources into buckets (same() decides).
    for (const auto& v : line.vertices) {
        h = (h ^ (uint64_t(bitsOf(v.x)) << 32 | bitsOf(v.y))) * 1099511628211ull;
        h = (h ^ (uint64_t(bitsOf(v.z)) << 32 | bitsOf(v.arcValue))) * 1099511628211ull;
    }
    return h;
}

}  // namespace

struct RebarSketchCache::State {
    std::mutex mutex;
    std::unordered_map<uint64_t, std::vector<std::unique_ptr<Shape>>> shapes;
    std::unordered_map<uint64_t, std::vector<std::unique_ptr<RebarSketchSource>>> sources;
    static constexpr size_t kMostSources = 100000;
    size_t sourceCount = 0;
    size_t shapeCount = 0, replayed = 0, afresh = 0;
    RebarSketchPlacement placement;

    // What every placement of a new shape shares, from its first sketch.
    Shape& add(std::unique_ptr<Shape> shape, const RebarSketch& sketch, float edgeSum)
    {
        Shape& s = *shape;
        s.edgeSum = edgeSum;
        s.b0 = sketchLineBounds(*s.lines[0]);
        if (s.lines.size() == 2)
            s.b1 = sketchLineBounds(*s.lines[1]);
        for (const auto* t : sketch.texts->texts)
            s.texts.push_back(t->text.asUTF8());
        const uint64_t h = cellSketchHash(CellSketchLines{s.lines, s.mapped, s.ringRadius}, s.width, s.height, s.T);
        shapes[h].push_back(std::move(shape));
        ++shapeCount;
        return s;
    }

    // Keeps the arrangement of the sketch just drawn afresh at topLeft when replaying it there
    // gives that sketch bit for bit; a shape whose replay differs is drawn afresh from then on.
    void keep(Shape& s, const RebarSketch& sketch, const std::vector<BoundProcessor::SearchStep>& log,
              const Vector3& topLeft)
    {
        if (s.refused || s.arrangements.size() >= Shape::kMostArrangements)
            return;
        const BoundProcessor& bp = *sketch.texts;
        std::unordered_map<const BoundProcessor::BoundData*, size_t> index;
        for (size_t i = 0; i < bp.texts.size(); ++i)
            index.emplace(bp.texts[i], i);
        Shape::Arrangement a;
        bool ok = bp.texts.size() == s.texts.size();
        for (const auto& step : log) {
            const auto it = index.find(step.item);
            if (it == index.end()) {
                ok = false;
                break;
            }
            a.steps.push_back({it->second, step.searched, step.moved, step.cx, step.cy, step.dx, step.dy});
        }
        RebarSketchPlacement& p = placement;
        layOutSketchScene(p, s, topLeft);
        a.arranged = p.arranged;
        a.columns = p.columns;
        a.rows = p.rows;
        a.cells = p.cells;
        // The scene must round as the arrangement itself did, and the replay give what was drawn.
        if (ok && p.arranged)
            ok = p.columns == bp.columns && p.rows == bp.rows && sameBits(p.gridLeft, bp.gridLeft) &&
                 sameBits(p.gridBottom, bp.gridBottom) && sameBits(p.cellSize, bp.cellSize) &&
                 p.labels.size() == bp.texts.size();
        if (ok && p.arranged)
            for (size_t i = 0; i < bp.texts.size() && ok; ++i)
                ok = std::equal(p.cells.begin() + ptrdiff_t(8 * i), p.cells.begin() + ptrdiff_t(8 * i + 4),
                                bp.texts[i]->allowedCells);
        ok = ok && p.labels.size() == s.texts.size() && replayArrangement(p, a);
        if (ok) {
            finishPlacement(p, s, topLeft);
            ok = sameBits(p.M, sketch.height) && sketch.lines.size() == s.lines.size() + s.mapped.size();
        }
        for (size_t i = 0; ok && i < bp.texts.size(); ++i) {
            const Vector2 x = bp.texts[i]->placed(), y = p.labels[i].position + p.labels[i].displacement;
            ok = sameBits(x.x, y.x) && sameBits(x.y, y.y);
        }
        for (size_t i = 0; ok && i < s.lines.size(); ++i) {
            const auto& drawn = sketch.lines[i]->vertices;
            const auto& kept = s.lines[i]->vertices;
            ok = drawn.size() == kept.size();
            for (size_t k = 0; ok && k < kept.size(); ++k)
                ok = sameBits(kept[k].x + p.offsets[i].x, drawn[k].x) && sameBits(kept[k].y + p.offsets[i].y, drawn[k].y) &&
                     sameBits(kept[k].z + p.offsets[i].z, drawn[k].z);
        }
        if (ok)
            s.arrangements.push_back(std::move(a));
        else
            s.refused = true;
    }
};

RebarSketchCache::RebarSketchCache() : state_(std::make_unique<State>()) {}
RebarSketchCache::~RebarSketchCache() = default;

size_t RebarSketchCache::replayed() const
{
    std::lock_guard lock(state_->mutex);
    return state_->replayed;
}

size_t RebarSketchCache::drawnAfresh() const
{
    std::lock_guard lock(state_->mutex);
    return state_->afresh;
}

size_t RebarSketchCache::shapes() const
{
    std::lock_guard lock(state_->mutex);
    return state_->shapeCount;
}

void RebarSketchCache::drawFramed(RebarSketchResult& result, const Vector3& topLeft, float width, float height,
                                  int sides, RebarData* bar, int pieceIndex, DXF_IO& document,
                                  const std::vector<Vector3>& marks, bool option1, bool option2)
{
    const float T = sketchTextHeight.load();
    const SingleLine* sourceLine = nullptr;
    if (bar && pieceIndex >= 0) {
        const MultiLine& lines = bar->getShape();
        if (size_t(pieceIndex) < lines.lines.size() && lines.lines[size_t(pieceIndex)].vertices.size() >= 2)
            sourceLine = &lines.lines[size_t(pieceIndex)];
    }
    if (!sourceLine) {
        drawFramedRebarSketch(result, topLeft, width, height, sides, bar, pieceIndex, document, marks, option1,
                              option2);
        return;
    }
    std::lock_guard lock(state_->mutex);
    State& st = *state_;
    // A bar line met before gives the same sketch lines: its shape without building them again.
    const uint64_t sh = sourceHash(*sourceLine, bar->radius, width, height, T, marks, option1, option2);
    Shape* shape = nullptr;
    if (const auto it = st.sources.find(sh); it != st.sources.end())
        for (const auto& source : it->second)
            if (source->same(*sourceLine, bar->radius, width, height, T, marks, option1, option2)) {
                shape = source->shape;
                break;
            }
    CellSketchLines cell;
    const bool known = shape != nullptr;
    if (!known) {
        if (!cellSketchLines(cell, width, height, bar, pieceIndex, marks, option1, option2, kFramedMargin)) {
            drawFramedRebarSketch(result, topLeft, width, height, sides, bar, pieceIndex, document, marks, option1,
                                  option2);
            return;
        }
        const uint64_t h = cellSketchHash(cell, width, height, T);
        if (const auto it = st.shapes.find(h); it != st.shapes.end())
            for (const auto& s : it->second)
                if (s->sameKey(cell, width, height, T)) {
                    shape = s.get();
                    break;
                }
    }

    if (shape && !shape->refused && replayRebarSketchPlacement(st.placement, *shape, topLeft)) {
        const RebarSketchPlacement& p = st.placement;
        drawSketchFrame(document, topLeft, width, p.M, sides);
        // The kept lines written moved to their offsets.
        for (size_t i = 0; i < shape->lines.size(); ++i)
            document.addSingleLineMoved(*shape->lines[i], p.offsets[i], Vector3(0, 0, 0), "PC-符号", 0, 1.0f, false);
        const float R = 0.3f * height;
        for (const Vector3& mark : shape->mapped) {
            const auto line =
                twoPointLine(Vector3(topLeft.x + mark.x, p.offsets[0].y + mark.y + R, topLeft.z),
                             Vector3(topLeft.x + mark.x, p.offsets[0].y + mark.y - R, topLeft.z));
            document.addSingleLine(*line, Vector3(0, 0, 0), "PC-符号", 0, 1.0f, false);
        }
        for (size_t i = 0; i < p.labels.size(); ++i) {
            const Vector2 at = p.labels[i].position + p.labels[i].displacement;
            DRW_Text* text = document.addText(shape->texts[i], Vector3(at.x * 1000, at.y * 1000, 0), T * 1000,
                                              "PC-text", 256, kLabelWidthFactor > 0 ? kLabelWidthFactor : 1.0f);
            if (text) {
                text->alignH = DRW_Text::HCenter;
                text->alignV = DRW_Text::VMiddle;
            }
        }
        result = {p.M, shape->edgeSum};
        ++st.replayed;
        return;
    }

    if (known) {
        // The kept shape's lines are the ones buildRebarSketchLines gives this bar line.
        for (const auto& line : shape->lines)
            cell.lines.push_back(std::make_shared<SingleLine>(*line));
        cell.mapped = shape->mapped;
        cell.ringRadius = shape->ringRadius;
    }
    std::unique_ptr<Shape> fresh;
    if (!shape) {
        fresh = std::make_unique<Shape>();
        fresh->width = width;
        fresh->height = height;
        fresh->T = T;
        for (const auto& line : cell.lines)
            fresh->lines.push_back(std::make_shared<SingleLine>(*line));
        fresh->mapped = cell.mapped;
        fresh->ringRadius = cell.ringRadius;
    }
    const bool learn = !shape || (!shape->refused && shape->arrangements.size() < Shape::kMostArrangements);
    std::vector<BoundProcessor::SearchStep> log;
    RebarSketch sketch;
    placeCellSketch(sketch, topLeft, height, T, cell, false, kFramedMargin, learn ? &log : nullptr);
    drawSketchFrame(document, topLeft, width, sketch.height, sides);
    writeRebarSketch(result, document, sketch);
    ++st.afresh;
    if (fresh)
        shape = &st.add(std::move(fresh), sketch, result.second);
    if (learn)
        st.keep(*shape, sketch, log, topLeft);
    if (!known && st.sourceCount < State::kMostSources) {
        auto source = std::make_unique<RebarSketchSource>();
        source->line = *sourceLine;
        source->radius = bar->radius;
        source->width = width;
        source->height = height;
        source->T = T;
        source->marks = marks;
        source->option1 = option1;
        source->option2 = option2;
        source->shape = shape;
        st.sources[sh].push_back(std::move(source));
        ++st.sourceCount;
    }
}

}  // namespace zel
