// The laying of a grid's ties as first written (a fresh line list for every wire, each owner told
// before each of its ties is laid): the reference the randomized test of applyTies compares with.
#pragma once

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "rebar/TieGrid.h"
#include "vorn/core/Math.h"
#include "vorn/core/Quaternion.h"

namespace zel::tieApplyReference {

using VORN::Quaternion;
using VORN::Vector3;

inline void buildWireShapeFirstForm(ShroudingWireRebarData& w)
{
    if (!w.rebuildPending) return;
    w.rebuildPending = false;
    const float r = w.radius;
    float c = w.wrappedRadiusStart, c2 = w.wrappedRadiusEnd, e = w.startOffset, f = w.endOffset;
    const float L = w.legLength != 0 ? w.legLength : 10 * r;
    if (w.equalRadii) {
        if (c < c2) {
            e -= c2 - c;
            c = c2;
        } else if (c2 < c) {
            f -= c - c2;
            c2 = c;
        }
    }
    const Vector3 l = L * Vector3(1, 0, -1).normalisedCopy();
    Vector3 axis = w.wireEnd - w.wireStart;
    const float S = axis.length();
    axis = S > 0 ? axis / S : Vector3::UNIT_X;
    const float o = r * 1.4142135f, b = r * 0.41421357f;
    Vector3 p2(c * 0.19858f + b, 0, c * 1.44421f + o);
    Vector3 p1(c * -0.79137f - r + b, 0, c * -0.94574f - r);
    Vector3 p0 = p1 + l;
    const float Fs = 1.4f * c + o, Fe = 1.4f * c2 + o;
    const float K0 = c2 * 0.19858f + b, J = c2 * -0.79137f - r + b;
    Vector3 q0, q1, q2;
    if (std::fabs(c - c2) <= 5e-4f) {
        q0 = Vector3(S + f - p2.x, 0, p2.z);
        q1 = Vector3(S + f - p1.x, 0, p1.z);
        q2 = Vector3(S + f - p0.x, 0, p0.z);
    } else {
        const float m = std::min(Fs, Fe), M = std::max(Fs, Fe);
        const float t = (M - m) / (S + e + f), u = t * m;
        const float W = std::sqrt(std::max(0.0f, m * m - u * u));
        const float X = M - W * M / m;
        if (Fs > Fe) {
            p2 = Vector3(p2.x + t * M, X, p2.z);
            q0 = Vector3(S + f - (K0 - u), m - W, c2 * 1.44421f + o);
        } else {
            p2 = Vector3(p2.x - u, m - W, p2.z);
            q0 = Vector3(S + f - (K0 + t * M), X, c2 * 1.44421f + o);
        }
        q1 = Vector3(S + f - J, 0, c2 * -0.94574f - r);
        q2 = Vector3(S + f - (J + l.x), 0, q1.z + l.z);
    }
    p0.x -= e;
    p1.x -= e;
    p2.x -= e;
    constexpr float pi = VORN::Math::PI;
    const float angle = w.turnCode == 0 ? -pi / 4 : w.turnCode == 1 ? 5 * pi / 4 : w.turnCode == 2 ? pi / 4 : 3 * pi / 4;
    const Quaternion turn(VORN::Radian(angle), Vector3::UNIT_X);
    const Quaternion toAxis = Vector3::UNIT_X.getRotationTo(axis);
    const Quaternion q = toAxis * turn;
    SingleLine line;
    line.vertices.emplace_back(q * p0, 0);
    line.vertices.emplace_back(q * p1, 0);
    line.vertices.emplace_back(q * p2, -Fs);
    line.vertices.emplace_back(q * q0, 0);
    line.vertices.emplace_back(q * q1, -Fe);
    line.vertices.emplace_back(q * q2, 0);
    line.markArcsStale();
    {
        SingleLineList built(1);
        built[0] = std::move(line);
        std::lock_guard lock(w.mutex);
        w.editShape().lines.swap(built);
        w.editShape().currentLine = -1;
    }
    w.setOffset(w.wireStart);
}

inline void applyTiesFirstForm(const TieGridLayout& L)
{
    const int32_t kind = L.outputMode == 4 ? RebarKind::ShroudingWire : RebarKind::Plain;
    for (const auto& [group, ties] : L.ties) {
        if (!group) continue;
        std::vector<std::shared_ptr<RebarData>> all;
        {
            std::lock_guard lock(group->mutex);
            all = group->rebars;
        }
        for (const auto& bar : all)
            if (bar) bar->setRemoved(bar->kindFlag != kind, true);
        std::vector<std::shared_ptr<RebarData>> live;
        for (const auto& bar : all)
            if (bar && !bar->removed) live.push_back(bar);
        while (live.size() < ties.size()) {
            auto bar = group->addRebar(kind);
            if (!bar) break;
            live.push_back(bar);
        }
        for (size_t i = ties.size(); i < live.size(); ++i) live[i]->setRemoved(true, true);
        for (size_t i = 0; i < ties.size() && i < live.size(); ++i) {
            const TieRecord& tie = ties[i];
            RebarData& bar = *live[i];
            bar.assignRadius(tie.radius);
            bar.rebuildPending = true;
            bar.markOwnerDirty();
            if (auto* wire = dynamic_cast<ShroudingWireRebarData*>(&bar); wire && L.outputMode == 4) {
                wire->setWireParams(tie.start, tie.end, tie.wrappedRadiusStart, tie.wrappedRadiusEnd, tie.startOffset,
                                    tie.endOffset, tie.turnCode, L.equalRadii, 0.0f);
                buildWireShapeFirstForm(*wire);
            } else {
                bar.setOffset(tie.start);
                MultiLine shape;
                SingleLine line;
                line.vertices.emplace_back(Vector3::ZERO);
                line.vertices.emplace_back(tie.end - tie.start);
                shape.lines.push_back(line);
                bar.setShape(shape);
            }
        }
    }
}

}  // namespace zel::tieApplyReference
