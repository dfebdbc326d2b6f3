// Seeded bar groups and views for comparing the tube stage with its former form, and the bit-exact
// text of what a projection gives.
#pragma once

#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/HiddenLineMesh.h"
#include "layout/RebarViewProjection.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel::tubetest {

using VORN::Matrix4;
using VORN::Quaternion;
using VORN::Vector2;
using VORN::Vector3;

// The bits of a float, so that two results compare exactly (a -0 against 0 included).
inline uint32_t bits(float f)
{
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline void put(std::ostringstream& out, const Vector3& v) { out << bits(v.x) << ' ' << bits(v.y) << ' ' << bits(v.z) << ' '; }
inline void put(std::ostringstream& out, const Vector2& v) { out << bits(v.x) << ' ' << bits(v.y) << ' '; }

inline std::string sectionsText(const SectionData& s)
{
    std::ostringstream out;
    out << "lines " << s.lines.size() << '\n';
    for (const auto& l : s.lines) {
        put(out, l.start);
        put(out, l.end);
        out << l.tag << '\n';
    }
    out << "arcs " << s.arcs.size() << '\n';
    for (const auto& a : s.arcs) {
        put(out, a.centre);
        put(out, a.normal);
        out << bits(a.radius) << ' ' << bits(a.startAngle) << ' ' << bits(a.endAngle) << ' ' << a.tag << ' '
            << int(a.joined) << '\n';
    }
    out << "circles " << s.circles.size() << '\n';
    for (const auto& c : s.circles) {
        put(out, c.centre);
        out << bits(c.radius) << ' ' << int(c.flags[0]) << ' ' << int(c.flags[1]) << ' ' << c.tag << '\n';
    }
    out << "ellipses " << s.ellipses.size() << '\n';
    for (const auto& e : s.ellipses) {
        put(out, e.centre);
        put(out, e.majorAxis);
        out << bits(e.ratio) << ' ' << bits(e.startParam) << ' ' << bits(e.endParam) << ' ' << int(e.flags) << ' '
            << e.tag << '\n';
    }
    return out.str();
}

inline std::string resultText(const ProjectionResult& r)
{
    std::ostringstream out;
    out << "segments " << r.segments->size() << '\n';
    for (const TaggedPoint& p : *r.segments) {
        put(out, p.point);
        out << p.tag << '\n';
    }
    return out.str() + (r.sections ? sectionsText(*r.sections) : std::string("no sections\n"));
}

// A seeded bar: a polyline of 2 to 6 vertices turning in seeded planes, some corners bent, a few
// closed (a hoop), the whole group sharing one offset step so that bars repeat along it.
inline void addSeededBar(RebarBatch& batch, std::mt19937& random, const Vector3& offset)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), length(0.05f, 0.8f);
    auto bar = batch.addRebar(RebarKind::Plain);
    SingleLine line;
    Vector3 p(unit(random) * 0.5f, unit(random) * 0.5f, unit(random) * 0.2f);
    const int count = 2 + int(random() % 5);
    const bool axisAligned = random() % 2 == 0;
    for (int k = 0; k < count; ++k) {
        const float arc = k > 0 && random() % 3 == 0 ? (random() % 2 ? 1.0f : -1.0f) * length(random) : 0.0f;
        line.addPoint(p, arc);
        Vector3 d = axisAligned ? Vector3(k % 3 == 0, k % 3 == 1, k % 3 == 2) * (random() % 2 ? 1.0f : -1.0f)
                                : Vector3(unit(random), unit(random), unit(random));
        if (d.isZeroLength())
            d = Vector3::UNIT_X;
        p += d.normalisedCopy() * length(random);
    }
    line.closed = count >= 4 && random() % 4 == 0;
    if (random() % 5 == 0)
        line.sweepRadius = 0.003f + 0.01f * float(random() % 3);
    bar->getShape().lines.push_back(line);
    bar->assignRadius(0.004f + 0.002f * float(random() % 4));
    bar->assignOffset(offset);
}

inline std::shared_ptr<RebarBatch> seededGroup(std::mt19937& random)
{
    auto batch = std::make_shared<RebarBatch>();
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    batch->MultiThreadSceneNodePack::setPosition(Vector3(unit(random), unit(random), unit(random)));
    if (random() % 2)
        batch->MultiThreadSceneNodePack::setOrientation(
            Quaternion(VORN::Radian(unit(random) * 3.0f), Vector3(unit(random), 1.0f, unit(random)).normalisedCopy()));
    const Vector3 step(0.1f * float(random() % 3), 0.0f, 0.15f);
    const int bars = 1 + int(random() % 6);
    for (int i = 0; i < bars; ++i) {
        // Bars of one kind repeat along the step, as the bars of a slab group do.
        std::mt19937 same(random() % 3 == 0 ? 11u : uint32_t(random()));
        addSeededBar(*batch, same, step * float(i));
    }
    return batch;
}

inline Matrix4 seededView(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    Matrix4 view;
    const Quaternion turn = random() % 3 == 0 ? Quaternion::IDENTITY
                                              : Quaternion(VORN::Radian(unit(random) * 3.1f),
                                                           Vector3(unit(random), unit(random), 1.0f).normalisedCopy());
    view.makeTransform(Vector3(unit(random) * 0.3f, unit(random) * 0.3f, unit(random) * 0.3f), Vector3(1, 1, 1), turn);
    return view;
}

// Runs the projection once as it runs and once in its former form, on this thread.
template <class F>
void bothForms(F&& project, std::string& now, std::string& former)
{
    HiddenLineMesh::formerTubeStageOnThisThread = false;
    now = project();
    HiddenLineMesh::formerTubeStageOnThisThread = true;
    former = project();
    HiddenLineMesh::formerTubeStageOnThisThread = false;
}

}  // namespace zel::tubetest
