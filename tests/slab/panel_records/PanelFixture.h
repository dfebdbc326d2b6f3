// A slab panel on a slab region with a bar in every group, a truss bar carrying two lifting
// points and a lifting ring linked to the panel; and the panel's whole state as bytes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/ArchiveWriter.h"
#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "stair/LiftPoint.h"
#include "stair/LiftRing.h"

namespace paneltest {

using namespace zel;
using VORN::Vector3;

inline std::vector<RebarBatch* subPlate::*> groupFields()
{
    return {&subPlate::rxBars,    &subPlate::rzBars,    &subPlate::cxBars,         &subPlate::czBars,
            &subPlate::trussAuxBars, &subPlate::rxcBars, &subPlate::rzcBars,        &subPlate::regionBars,
            &subPlate::trusses,   &subPlate::edgeStiffenerBars, &subPlate::liftingBars, &subPlate::liftPointBars,
            &subPlate::ccBars};
}

inline void setRectangle(subPlate& panel, float length, float width)
{
    panel.baseOutline.clear();
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(length, 0, 0), Vector3(length, 0, width), Vector3(0, 0, width)})
        panel.baseOutline.addPoint(p);
    panel.baseOutline.closeCurrentLine(true);
}

inline std::shared_ptr<RebarData> addBar(RebarBatch& group, const Vector3& a, const Vector3& b, float radius = 0.004f)
{
    auto bar = group.addRebar(RebarKind::Plain);
    bar->assignRadius(radius);
    SingleLine line;
    line.vertices.emplace_back(a);
    line.vertices.emplace_back(b);
    bar->editShape().lines.push_back(line);
    return bar;
}

inline std::shared_ptr<BaseObject> addLiftPoint(subPlate& panel, walkingReinforcement& truss, const Vector3& p)
{
    auto point = makeObject<LiftPoint>();
    panel.addChild(point);
    point->setPositionPlain(p);
    truss.addLink(point);
    return point;
}

struct PanelOnRegion {
    std::shared_ptr<Plate> region = makeObject<Plate>();
    std::shared_ptr<subPlate> panel = makeObject<subPlate>();

    explicit PanelOnRegion(int32_t slabType = 0, bool populate = true)
    {
        region->addChild(panel);
        panel->setPositionPlain(Vector3(1, 0, 2));  // laid out: the panel has its placement
        panel->ownSetting = std::make_shared<plateSetting>();
        panel->ownSetting->slabType = slabType;
        setRectangle(*panel, 3.0f, 1.2f);
        if (populate)
            fill();
    }

    void fill()
    {
        subPlate& p = *panel;
        float z = 0.1f;
        for (auto field : groupFields()) {
            p.ensureBarGroup(p.*field);
            if (field != &subPlate::trusses)
                addBar(*(p.*field), Vector3(0.05f, 0, z), Vector3(2.95f, 0, z));
            z += 0.05f;
        }
        auto truss = p.trusses->addWalkingReinforcement();
        truss->setPathPoints({{Vector3(0.1f, 0.05f, 0.6f), 2.8f}});
        truss->updateGeometry();
        addLiftPoint(p, *truss, Vector3(0.7f, 0.08f, 0.6f));
        addLiftPoint(p, *truss, Vector3(2.3f, 0.08f, 0.6f));
        auto ring = makeObject<LiftRing>();
        ring->kind = 1;
        p.addChild(ring);
        ring->setPositionPlain(Vector3(1.5f, 0.1f, 0.3f));
        p.linkedObjects.push_back(ring);
    }
};

// Everything an undo of the panel must give back, as bytes: the panel's record, the record of
// each of its groups, and the two lifting-point texts.
inline std::string stateOf(const subPlate& panel)
{
    ArchiveWriter w;
    panel.save(w);
    for (auto field : groupFields()) {
        const RebarBatch* group = panel.*field;
        w.writeBool(group != nullptr);
        if (group)
            group->save(w);
    }
    w.writeString(panel.trussLiftPointText());
    w.writeString(panel.linkedObjectsText());
    return w.takeBytes();
}

}  // namespace paneltest

namespace paneltest {

// Where two state texts part, with some bytes of each around it (for readable failures).
inline std::string firstDifference(const std::string& a, const std::string& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size())
        return "equal";
    const auto hex = [](const std::string& s, size_t from) {
        std::string out;
        static const char* digits = "0123456789abcdef";
        for (size_t k = from; k < s.size() && k < from + 24; ++k) {
            const auto c = static_cast<unsigned char>(s[k]);
            out += digits[c >> 4];
            out += digits[c & 15];
            out += ' ';
        }
        return out;
    };
    const size_t from = i > 8 ? i - 8 : 0;
    return "offset " + std::to_string(i) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size()) +
           "\n  " + hex(a, from) + "\n  " + hex(b, from);
}

}  // namespace paneltest
