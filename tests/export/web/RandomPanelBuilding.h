// A random building of slab panels for the record tests: random panels on random floors, with
// arcs, openings, cable boxes, water stops, empty loops, edited outlines, chamfer profiles, bars and
// truss bars, moved and turned; the same seed gives the same building.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "../../model/PostLoadTestFakes.h"
#include "../../slab/pipeline/PipelineFixtures.h"
#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "model/ObjectManager.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "vorn/core/Quaternion.h"

namespace recordtest {

using namespace zel;

struct RandomPanelBuilding {
    ObjectManager manager;
    std::shared_ptr<modeltest::RecordingServices> services = std::make_shared<modeltest::RecordingServices>();
    std::mt19937 random;

    explicit RandomPanelBuilding(uint32_t seed) : random(seed)
    {
        manager.serviceOverride = services;
        manager.postLoadOverride = std::make_shared<PostLoadSteps>();
    }

    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); }
    int pick(int a, int b) { return std::uniform_int_distribution<int>(a, b)(random); }
    bool chance(float p) { return uniform(0, 1) < p; }

    // A star-shaped loop about (cx, cz): 3 to 9 corners at sorted angles, some edges arcs.
    SingleLine loop(float cx, float cz, float size, float arcChance)
    {
        SingleLine line;
        const int n = pick(3, 9);
        std::vector<float> angles;
        for (int i = 0; i < n; ++i)
            angles.push_back(uniform(0, 6.2831853f));
        std::sort(angles.begin(), angles.end());
        for (float a : angles) {
            const float r = size * uniform(0.4f, 1.0f);
            line.vertices.emplace_back(VORN::Vector3(cx + r * std::cos(a), uniform(-0.001f, 0.001f), cz + r * std::sin(a)),
                                       chance(arcChance) ? uniform(-0.3f, 0.3f) : 0.0f);
        }
        line.closed = true;
        return line;
    }

    SingleLine rectangle(float x0, float z0, float x1, float z1)
    {
        SingleLine line;
        for (auto [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}})
            line.vertices.emplace_back(VORN::Vector3(x, 0, z));
        line.closed = true;
        return line;
    }

    // An outline and its openings, cable boxes and water stops.
    MultiLine outline()
    {
        MultiLine out;
        const float w = uniform(0.6f, 3.0f), l = uniform(1.5f, 7.0f);
        out.lines.push_back(chance(0.5f) ? rectangle(0, 0, w, l) : loop(w / 2, l / 2, std::min(w, l) / 2, 0.2f));
        const int holes = pick(0, 4);
        for (int h = 0; h < holes; ++h) {
            const float x = uniform(0.1f, w - 0.1f), z = uniform(0.1f, l - 0.1f), s = uniform(0.03f, 0.4f);
            SingleLine hole = chance(0.5f) ? rectangle(x, z, x + s, z + s) : loop(x, z, s, 0.1f);
            switch (pick(0, 3)) {
            case 1:
                hole.kind = 3;
                hole.refName = chance(0.7f) ? "86型" : "没有的线盒";
                break;
            case 2:
                hole.kind = 4;
                hole.refName = chance(0.7f) ? "DN100" : "没有的止水节";
                hole.refName2 = "止水节";
                break;
            default: break;
            }
            out.lines.push_back(std::move(hole));
        }
        if (chance(0.1f)) {
            SingleLine empty;
            empty.closed = chance(0.5f);
            out.lines.push_back(empty);
        }
        return out;
    }

    void addPanel(Plate& plate)
    {
        auto panel = makeObject<subPlate>();
        plate.addChild(panel);
        auto mesh = std::make_shared<MoveableMesh>();
        for (int k = 0; k < 4; ++k)
            mesh->positions->push_back({float(k & 1), 0, float(k >> 1)});
        for (int c : {0, 1, 2, 1, 3, 2})
            mesh->triangles->push_back(c);
        panel->mesh = mesh;
        panel->thickness = uniform(0.05f, 0.09f);
        panel->baseOutline = outline();
        if (chance(0.3f))
            panel->editedOutline = outline();
        if (chance(0.3f)) {
            // The panel's own outline (its base outline) is left out of the chamfer loops.
            panel->profiles[0] = panel->outline;
            auto profile = std::make_shared<MultiLine>(outline());
            panel->profiles[1] = profile;
            panel->profiles[2] = chance(0.5f) ? profile : std::make_shared<MultiLine>();
            if (chance(0.5f))
                panel->profiles[3] = std::make_shared<MultiLine>(outline());
        }
        if (chance(0.5f)) {
            auto s = std::make_shared<plateSetting>(*plate.ownSetting);
            s->panelThickness = uniform(0.05f, 0.08f);
            s->jointMode = pick(0, 1);
            panel->ownSetting = s;
        }
        if (chance(0.4f)) {
            RebarBatch& xs = pipeline::group(*panel, panel->rxBars);
            for (int i = pick(1, 4); i > 0; --i)
                pipeline::xBar(xs, uniform(0.1f, 1.0f), 0.05f, uniform(0.5f, 2.5f), uniform(0.003f, 0.006f));
            RebarBatch& ts = pipeline::group(*panel, panel->trusses);
            for (int i = pick(0, 2); i > 0; --i)
                pipeline::trussX(ts, 0.1f, uniform(0.2f, 0.8f), uniform(1.0f, 2.5f), 0.02f);
        }
        panel->setPosition(VORN::Vector3(uniform(-20, 20), 0, uniform(-20, 20)), false, false);
        if (chance(0.5f))
            panel->setOrientation(VORN::Quaternion(VORN::Radian(uniform(-3.2f, 3.2f)), VORN::Vector3::UNIT_Y), false);
    }

    void build(int floors)
    {
        for (int f = 0; f < floors; ++f) {
            auto floor = manager.currentBuilding().addFloor(1);
            for (int r = pick(1, 2); r > 0; --r) {
                auto plate = makeObject<Plate>();
                floor->addChild(plate);
                plate->ownSetting = std::make_shared<plateSetting>();
                plate->ownSetting->panelThickness = uniform(0.05f, 0.08f);
                plate->ownSetting->stiffenerLength = uniform(0.1f, 0.4f);
                for (int i = pick(1, 8); i > 0; --i)
                    addPanel(*plate);
            }
        }
    }
};

}  // namespace recordtest
