// Random grid floors for comparing search runs, a digest of a run's lists and links, and the
// pruning a search over a floor with kept results begins with.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "RunFixtures.h"
#include "RunOnPool.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace runtest {

// A grid floor of random bays: columns missing here and there, beams drawn as double lines or
// left out, some grid lines walls instead, holes and rooms split by an extra beam.
inline void drawRandomFloor(PlanDrawing& d, std::mt19937& rng, int fewestBays = 2, int mostBays = 5)
{
    std::uniform_int_distribution<int> count(fewestBays, mostBays);
    std::uniform_real_distribution<double> bay(3.0, 7.0), unit(0.0, 1.0);
    const int nx = count(rng), nz = count(rng);
    std::vector<double> xs{0}, ys{0};
    for (int i = 0; i < nx; ++i)
        xs.push_back(xs.back() + bay(rng));
    for (int j = 0; j < nz; ++j)
        ys.push_back(ys.back() + bay(rng));
    const double width = 0.2 + 0.1 * std::floor(unit(rng) * 3);
    for (double x : xs)
        for (double y : ys)
            if (unit(rng) > 0.15)
                d.rect(kColumns, x - 0.25, y - 0.25, x + 0.25, y + 0.25);
    const auto member = [&](XY a, XY b) {
        const double r = unit(rng);
        if (r < 0.1)
            return;
        d.doubleLine(r < 0.25 ? kWalls : kBeams, a, b, r < 0.25 ? 0.2 : width);
    };
    for (double y : ys)
        for (size_t i = 0; i + 1 < xs.size(); ++i)
            member({xs[i] + 0.25, y}, {xs[i + 1] - 0.25, y});
    for (double x : xs)
        for (size_t j = 0; j + 1 < ys.size(); ++j)
            member({x, ys[j] + 0.25}, {x, ys[j + 1] - 0.25});
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            const double x0 = xs[i], x1 = xs[i + 1], y0 = ys[j], y1 = ys[j + 1];
            if (unit(rng) < 0.3)
                d.doubleLine(kBeams, {(x0 + x1) / 2, y0 + 0.15}, {(x0 + x1) / 2, y1 - 0.15}, 0.25);
            if (unit(rng) < 0.4) {
                const double hx = x0 + 0.6 + unit(rng) * (x1 - x0 - 2.0), hy = y0 + 0.6 + unit(rng) * (y1 - y0 - 2.0);
                d.rect(kHoles, hx, hy, hx + 0.6, hy + 0.5);
            }
        }
}

struct SlabDigest {
    ListDigest lists;
    std::vector<size_t> links;
    bool operator==(const SlabDigest&) const = default;
};

// The lists, and every result's links in order as the running numbers of the results they
// reach (lists 1 to 11 counted through).
inline SlabDigest slabDigest(const zel::BPCSearch& search)
{
    SlabDigest d{digest(search), {}};
    std::map<const zel::SearchResult*, size_t> number;
    for (int list = 1; list <= 11; ++list)
        for (const auto& r : search.list(list))
            number.emplace(r.get(), number.size());
    for (int list = 1; list <= 11; ++list)
        for (const auto& r : search.list(list)) {
            d.links.push_back(r->connections.size());
            for (const auto& link : r->connections) {
                const auto reached = number.find(link.lock().get());
                d.links.push_back(reached == number.end() ? size_t(-1) : reached->second);
            }
        }
    return d;
}

// The slab digest, and the steps between the running numbers of the new slab regions in list
// order: the regions are made one after another in probe order (rejected faces taking their
// number too), while the other kinds are numbered as their tasks run.
struct RunDigest {
    SlabDigest lists;
    std::vector<int64_t> slabNumberSteps;
    bool operator==(const RunDigest&) const = default;
};

inline RunDigest runDigest(const zel::BPCSearch& search)
{
    RunDigest d{slabDigest(search), {}};
    const zel::SearchResult* last = nullptr;
    for (const auto& slab : search.list(5)) {
        if (slab->locked)
            continue;
        if (last)
            d.slabNumberSteps.push_back(int64_t(slab->runtimeId) - int64_t(last->runtimeId));
        last = slab.get();
    }
    return d;
}

// Locks every third beam and every second slab region of the run and drops the rest, as a
// search over a floor with kept results begins.
inline void keepSome(zel::BPCSearch& search)
{
    for (int number : {4, 5})
        for (size_t i = 0; i < search.list(number).size(); ++i)
            search.list(number)[i]->locked = i % (number == 4 ? 3 : 2) == 0;
    search.keepLockedResults();
}

// The floor searched as it comes, or with a third of its beams and half its slab regions kept
// from a first search (kept results bound the new ones), inline or on a pool of that many workers.
inline bool searchFloor(zel::BPCSearch& search, bool again, int workers)
{
    if (again) {
        if (!search.run(nullptr))
            return false;
        keepSome(search);
    }
    return workers == 0 ? search.run(nullptr) : runOnPool(search, workers);
}

}  // namespace runtest
