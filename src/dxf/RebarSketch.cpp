#include "dxf/RebarSketch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>
#include <string>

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

// Length labels of one line with its edges as obstacles; offset is added to the line's points.
void addSketchLengthTexts(BoundProcessor& texts, const SingleLine& line, const Vector3& offset, float T,
                          bool flipLabels)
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

        std::vector<Vector2> points{a};
        if (std::fabs(dir.x) < 1e-4f || std::fabs(dir.y) < 1e-4f)
            for (int k = 1; k < 20; ++k)
                points.push_back(a + d * (static_cast<float>(k) / 20.0f));
        points.push_back(b);
        texts.fixedItems.push_back(std::make_unique<BoundProcessor::BoundData>(a, a, a, 6, 1));
        auto* obstacle = texts.fixedItems.back().get();
        obstacle->owner = &texts;
        for (size_t k = 0; k + 1 < points.size(); ++k) {
            const Vector2& p = points[k];
            const Vector2& q = points[k + 1];
            obstacle->boxes.push_back({std::min(p.x, q.x) - 0.001f, std::max(p.y, q.y) + 0.001f,
                                       std::max(p.x, q.x) + 0.001f, std::min(p.y, q.y) - 0.001f});
        }
        obstacle->computeBox();

        Vector2 at = (a + b) * 0.5f;
        if (length >= 0.001f) {
            const Vector2 side = flipLabels ? Vector2(-dir.y, dir.x) : Vector2(dir.y, -dir.x);
            at = at + side * (0.7f * T);
        }
        addLabel(texts, at, millimetres(v[i].edgeValue), T, T / 2);
    }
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

void buildRebarSketch(RebarSketch& out, const Vector3& topLeft, float width, float height, RebarData* bar,
                      int pieceIndex, const std::vector<Vector3>& marks, bool option1, bool option2, bool flipLabels,
                      float marginFactor)
{
    out = RebarSketch{};
    const float T = sketchTextHeight.load();
    const float h = height;
    float m = h * marginFactor;
    const float R = 0.3f * h;
    if (!bar)
        return;
    SketchBox box{4 * m, -m, width - 4 * m, m - h};
    std::vector<Vector3> mapped = marks;
    float ringRadius = 0;
    auto lines = buildRebarSketchLines(bar, pieceIndex, box, mapped, option1, ringRadius, option2);
    if (lines.empty())
        return;
    if (lines.size() > 2)
        lines.resize(2);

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
    texts->arrange(T);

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

void drawFramedRebarSketch(RebarSketchResult& result, const Vector3& topLeft, float width, float height, int sides,
                           RebarData* bar, int pieceIndex, DXF_IO& document, const std::vector<Vector3>& marks,
                           bool option1, bool option2)
{
    RebarSketch sketch;
    buildRebarSketch(sketch, topLeft, width, height, bar, pieceIndex, marks, option1, option2, false, 0.12f);
    const float M = sketch.height;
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
        copy->barClassCode = bar.barClassCode;
    }
    copy->rebuildPending = false;
    return copy;
}

}  // namespace zel
