// Whole-building clash check of a generated 30-storey tower (about 220,000 bars, anchor plates
// and hoops; every member against itself, every beam against its columns, every slab panel
// against its four beams), preparation included, on 2 and 8 worker threads.
//
// Baseline: the check written as the algorithm reads, step by step: the items kept in a set
// ordered by identity, each item's owner transform read for every item, candidates built by 32
// per-thread lists that look both records up by binary search, every item pair of two meeting
// bar groups made a task, and every task tested with its range boxes. Both give the same clash
// entries (checked once before timing). Target: at most 1 s on 8 threads, at least 4 times the
// baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>
#include <unordered_map>

#include "../../tests/rebar/ClashSignature.h"
#include "vorn/core/Quaternion.h"

namespace {

using namespace zel;
using namespace zel::clashtest;

// A function-local static builds the tower on the first call and hands every later caller the same
// object. The fixed seed and sizes belong to the comparison: both checks must run over one and the
// same building, so whatever one leaves in it has to be cleared before the next.
Building& tower()
{
    static Building b = [] {
        BuildingSpec spec;
        spec.floors = 30;
        spec.baysX = 7;
        spec.baysZ = 6;
        spec.seed = 3;
        return makeBuilding(spec);
    }();
    return b;
}

// literalCheck only appends to clashEntries, so without this step between runs the lists would
// grow from round to round and no longer show the result of one check.
void clearEntries(Building& b)
{
    for (const auto& item : b.items())
        item->clashEntries.clear();
}

void prepareProcessor(RebarConflictProcessor& p, size_t threads)
{
    p.setWorkerCount(threads);
    for (int i = 0; i < 6; ++i)
        p.setTypePair(true, i);
    p.checkWithinGroup = true;
}

// Keeps one processor per thread count for the life of the process, so repeated rounds reuse it
// and only the first call with a given count pays for making and configuring it. The map has no
// lock; call this from one thread at a time.
void fastCheck(Building& b, size_t threads)
{
    static std::map<size_t, std::unique_ptr<RebarConflictProcessor>> processors;
    auto& p = processors[threads];
    if (!p) {
        p = std::make_unique<RebarConflictProcessor>();
        prepareProcessor(*p, threads);
    }
    b.queue(*p);
    p->run(true, 1);
}

// ---- Baseline ------------------------------------------------------------------------------------

void parallelFor(size_t threads, const std::function<void(size_t, size_t)>& f)
{
    // Each thread gets its own number and the thread count, and the callers stride with them: with
    // 8 threads, number 3 takes items 3, 11, 19 and so on. Nothing is locked, so f may write only
    // to elements its own stride owns. The joins mean all results are complete on return.
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t)
        pool.emplace_back(f, t, threads);
    for (auto& th : pool)
        th.join();
}

// Scale is applied first, then rotation, then translation. The owner is dereferenced without a
// test, so it must not be null.
VORN::Vector3 toWorld(const BaseObject* owner, const VORN::Vector3& v)
{
    VORN::Vector3 p, s;
    VORN::Quaternion q;
    owner->worldTransform(p, q, s);
    return p + q * VORN::Vector3(v.x * s.x, v.y * s.y, v.z * s.z);
}

void literalCheck(Building& b, size_t threads)
{
    // Queue: identities by first sighting, pairs lower identity first, members sorted.
    std::unordered_map<const BaseObject*, uint64_t> identity;
    // The map's size is read before try_emplace inserts, so new objects are numbered 0, 1, 2 in
    // order of first sight, while a known object keeps its number. The order of the loops below
    // therefore decides every later sort.
    auto id = [&](const BaseObject* o) { return identity.try_emplace(o, identity.size()).first->second; };
    std::vector<std::pair<BaseObject*, BaseObject*>> pairs;
    std::vector<BaseObject*> selves;
    for (const auto& [x, y] : b.neighbours) {
        id(x.get());
        id(y.get());
        pairs.emplace_back(x.get(), y.get());
    }
    // Members already met as neighbours keep their numbers here; only those without a neighbour
    // pair get new ones. After this loop every member is numbered, so the calls of id inside the
    // sort comparisons only look up and never insert.
    for (const auto* list : {&b.panels, &b.beams, &b.columns})
        for (const auto& m : *list) {
            id(m.get());
            selves.push_back(m.get());
        }
    for (auto& [x, y] : pairs)
        if (id(x) > id(y))
            std::swap(x, y);
    std::sort(pairs.begin(), pairs.end(), [&](const auto& l, const auto& r) {
        return std::make_pair(id(l.first), id(l.second)) < std::make_pair(id(r.first), id(r.second));
    });
    std::sort(selves.begin(), selves.end(), [&](auto* l, auto* r) { return id(l) < id(r); });

    // Items in a set ordered by identity (the order of sighting through members and groups).
    std::vector<BaseObject*> members;
    for (const auto& [x, y] : pairs)
        members.push_back(x), members.push_back(y);
    members.insert(members.end(), selves.begin(), selves.end());
    // A member turns up once for every pair it is in and once more as a self job. Sorting by
    // identity brings these repeats together, which std::unique needs because it removes only
    // adjacent duplicates.
    std::sort(members.begin(), members.end(), [&](auto* l, auto* r) { return id(l) < id(r); });
    members.erase(std::unique(members.begin(), members.end()), members.end());
    std::unordered_map<const ConflicData_Base*, uint64_t> itemId;
    std::map<uint64_t, std::shared_ptr<ConflicData_Base>> itemSet;
    for (BaseObject* m : members)
        for (RebarBatch* g : RebarConflictProcessor::collectClashGroups(*m))
            for (const auto& bar : g->copyRebarList(true)) {
                // Keys count up in visiting order, a bar before its start plate and end plate. If
                // the first bar is bent and has both plates, they take 0, 1 and 2, and the next
                // bar takes 3.
                const uint64_t k = itemId.size();
                itemId.emplace(bar.get(), k);
                itemSet.emplace(k, bar);
                if (bar->kindFlag == RebarKind::Bend || bar->kindFlag == RebarKind::BendStructural)
                    for (const auto& plate : {bar->startPlate, bar->endPlate})
                        if (plate) {
                            const uint64_t kp = itemId.size();
                            itemId.emplace(plate.get(), kp);
                            itemSet.emplace(kp, plate);
                        }
            }
    // Flattened into two parallel arrays: records[i] belongs to recordIds[i]. The ids come out of
    // the map in ascending order, which the lower_bound searches below rely on.
    std::vector<std::shared_ptr<ConflicData_Base>> records;
    std::vector<uint64_t> recordIds;
    for (auto& [k, item] : itemSet) {
        recordIds.push_back(k);
        records.push_back(item);
    }

    // Point counts, then points, every point through its owner's transform.
    std::vector<uint32_t> first(records.size()), count(records.size());
    // This pass fixes each record's slice of v so that the threads can fill the slices without
    // locks. Counts of 5, 0 and 3 give starts 0, 5 and 5. The count must match exactly what the
    // filling pass writes, or a record would run into its neighbour's slice.
    for (size_t i = 0; i < records.size(); ++i) {
        uint32_t n = 0;
        if (auto* bar = dynamic_cast<RebarData*>(records[i].get())) {
            // A bar whose kind shares no bit with this mask keeps a count of 0. The filling pass
            // and the group boxes both skip it on that count.
            if (bar->kindFlag & 0x41329)
                for (SingleLine& line : bar->editShape().lines) {
                    // Done in this single-threaded pass, through the editable shape, before the
                    // filling threads read the same lines through const references.
                    line.buildArcCaches();
                    n += static_cast<uint32_t>(line.vertices.size());
                    // Starts at 1 because an arc value describes the edge arriving at its vertex,
                    // and the first vertex has none. A line of 3 vertices with an arc at vertex 1
                    // needs 3 points plus those of that arc.
                    for (size_t k = 1; k < line.vertices.size(); ++k)
                        if (line.vertices[k].arcValue != 0)
                            n += static_cast<uint32_t>(line.getArcPoints(static_cast<int>(k), 16).size());
                }
        } else if (auto* plate = dynamic_cast<AnchorPlate*>(records[i].get())) {
            if (const MultiLine* shape = plate->getShapeRecord())
                for (const SingleLine& line : shape->lines)
                    n += static_cast<uint32_t>(line.vertices.size());
        }
        first[i] = i ? first[i - 1] + count[i - 1] : 0;
        count[i] = n;
    }
    // back() on an empty vector is undefined, hence the separate case for a building without
    // items.
    std::vector<ClashVertex> v(records.empty() ? 0 : first.back() + count.back());
    parallelFor(threads, [&](size_t t, size_t n) {
        for (size_t i = t; i < records.size(); i += n) {
            ClashVertex* out = v.data() + first[i];
            uint32_t base = 0;
            if (auto* bar = dynamic_cast<RebarData*>(records[i].get())) {
                // The bar's lines may still have vertices although its slice is empty; writing
                // them would overwrite the next record's points.
                if (!count[i])
                    continue;
                const int32_t rc = clashRadiusCode(bar->radius);
                for (const SingleLine& line : bar->shape.lines) {
                    for (size_t k = 0; k < line.vertices.size(); ++k) {
                        // The first vertex of each line gets 0, as no edge ends there; any other
                        // gets the number of the edge ending at it, counted on across lines. After
                        // a line of 4 vertices, vertex 2 of the next line gets 4 + 2 = 6.
                        const uint32_t e = k ? base + static_cast<uint32_t>(k) : 0u;
                        // The arc's points go in before the vertex it ends at and carry that
                        // vertex's edge number, so the whole arc counts as one edge.
                        if (k && line.vertices[k].arcValue != 0)
                            for (const auto& a : line.getArcPoints(static_cast<int>(k), 16)) {
                                const VORN::Vector3 w = toWorld(bar->owner, a + bar->offset);
                                *out++ = {w.x, w.y, w.z, makeClashCode(rc, e)};
                            }
                        const VORN::Vector3 w = toWorld(bar->owner, line.vertices[k].position() + bar->offset);
                        *out++ = {w.x, w.y, w.z, makeClashCode(rc, e)};
                    }
                    base += static_cast<uint32_t>(line.vertices.size());
                }
            } else if (auto* plate = dynamic_cast<AnchorPlate*>(records[i].get())) {
                if (const MultiLine* shape = plate->getShapeRecord())
                    for (const SingleLine& line : shape->lines) {
                        for (size_t k = 0; k < line.vertices.size(); ++k) {
                            // For a plate, arcValue is used as the radius at the vertex and not as
                            // a bend, which is why the counting pass adds no arc points here. The
                            // plate's own orientation and position are applied before the owner's
                            // transform.
                            const auto& x = line.vertices[k];
                            const VORN::Vector3 w = toWorld(plate->owner, plate->orientation * x.position() + plate->position);
                            *out++ = {w.x, w.y, w.z,
                                      makeClashCode(clashRadiusCode(x.arcValue), k ? base + static_cast<uint32_t>(k) : 0u)};
                        }
                        base += static_cast<uint32_t>(line.vertices.size());
                    }
            }
        }
    });

    // Panel outline records after the items: marked outer edges as point pairs, holes closed.
    std::vector<std::pair<uint32_t, uint32_t>> panelRange(selves.size(), {0, 0});
    // Runs after the filling threads have joined, because push_back may move the storage they
    // write into. Members that are not panels keep the range {0, 0} and are passed over later.
    for (size_t si = 0; si < selves.size(); ++si) {
        if (selves[si]->getTypeFlag() != RebarConflictProcessor::kPanelFlag)
            continue;
        auto* panel = static_cast<subPlate*>(selves[si]);
        const int32_t rc = -clashRadiusCode(0.015f);
        const uint32_t start = static_cast<uint32_t>(v.size());
        const MultiLine& outline = panel->activeOutline();
        uint32_t base = 0;
        for (size_t li = 0; li < outline.lines.size(); ++li) {
            const SingleLine& line = outline.lines[li];
            const size_t vn = line.vertices.size();
            if (li == 0) {
                // Each marked edge becomes a separate pair that begins with code 0, so unmarked
                // edges between them are not bridged. With 4 vertices, a mark on vertex 2 gives
                // the pair 2, 1 with edge number 2; a mark on vertex 0 gives the closing edge 0, 3
                // with number 4.
                for (size_t k = 0; k < vn; ++k)
                    if (line.vertices[k].edgeFlags & 0x300) {
                        const VORN::Vector3 a = toWorld(panel, line.vertices[k].position());
                        const VORN::Vector3 z = toWorld(panel, line.vertices[k ? k - 1 : vn - 1].position());
                        v.push_back({a.x, a.y, a.z, makeClashCode(rc, 0)});
                        v.push_back({z.x, z.y, z.z, makeClashCode(rc, k ? static_cast<uint32_t>(k) : static_cast<uint32_t>(vn))});
                    }
                // Advances by all outer vertices, marked or not, so that the numbering of later
                // lines does not depend on the marks.
                base = static_cast<uint32_t>(vn);
            } else if (line.kind == 1 || line.kind == 3) {
                // Runs one step past the last vertex and wraps to the first: a hole of 4 vertices
                // gives 5 points.
                for (size_t k = 0; k <= vn; ++k) {
                    const VORN::Vector3 w = toWorld(panel, line.vertices[k % vn].position());
                    v.push_back({w.x, w.y, w.z, makeClashCode(rc, k == 0 ? 0u : (k == vn ? base : base + static_cast<uint32_t>(k)))});
                }
                base += static_cast<uint32_t>(vn);
            }
        }
        panelRange[si] = {start, static_cast<uint32_t>(v.size()) - start};
    }

    // Group boxes from their items' points.
    const float c = getRebarAvoidDistance() * 0.5f;
    auto groupBox = [&](RebarBatch* g, float grow) {
        // Starts inverted so that the first range sets both corners. A group without any points
        // keeps the inverted box.
        clashkernel::RangeBox box{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}, false};
        auto add = [&](const ConflicData_Base* item) {
            const size_t r = static_cast<size_t>(
                std::lower_bound(recordIds.begin(), recordIds.end(), itemId.at(item)) - recordIds.begin());
            if (!count[r])
                return;
            const auto rb = clashkernel::rangeBox(v.data(), first[r], count[r], grow);
            box.lo = {std::min(box.lo.x, rb.lo.x), std::min(box.lo.y, rb.lo.y), std::min(box.lo.z, rb.lo.z)};
            box.hi = {std::max(box.hi.x, rb.hi.x), std::max(box.hi.y, rb.hi.y), std::max(box.hi.z, rb.hi.z)};
        };
        for (const auto& bar : g->copyRebarList(true)) {
            add(bar.get());
            if (bar->kindFlag == RebarKind::Bend || bar->kindFlag == RebarKind::BendStructural)
                for (const auto& plate : {bar->startPlate, bar->endPlate})
                    if (plate)
                        add(plate.get());
        }
        return box;
    };

    // Candidates: 32 per-thread lists, jobs t, t + n, ...; records found by binary search.
    const size_t lists = std::min<size_t>(threads, 32);
    std::vector<std::vector<ClashCandidate>> perThread(lists);
    // Rounded, not truncated, so that a float just below a whole thousandth does not lose one:
    // 0.05 becomes 50.
    const uint32_t avoid = static_cast<uint32_t>(std::lround(getRebarAvoidDistance() * 1000));
    auto collect = [&](size_t t, size_t n, bool pairJobs) {
        auto& out = perThread[t];
        const size_t jobs = pairJobs ? pairs.size() : selves.size();
        for (size_t j = t; j < jobs; j += n) {
            BaseObject* ma = pairJobs ? pairs[j].first : selves[j];
            BaseObject* mb = pairJobs ? pairs[j].second : selves[j];
            // Pair jobs let every nonzero kind through; self jobs keep only the kinds in
            // kSelfMask. The distance is likewise applied to pair jobs only, both in the box
            // growth and in the task.
            const uint32_t mask = pairJobs ? 0xFFFFFFFFu : RebarConflictProcessor::kSelfMask;
            const auto ga = RebarConflictProcessor::collectClashGroups(*ma);
            const auto gb = RebarConflictProcessor::collectClashGroups(*mb);
            // In a self job q starts at p, so each combination of groups comes up once, a group
            // with itself included: 3 groups give 6 combinations. A pair job takes the full
            // product of both lists.
            for (size_t p = 0; p < ga.size(); ++p)
                for (size_t q = pairJobs ? 0 : p; q < gb.size(); ++q) {
                    if (!clashkernel::boxesMeet(groupBox(ga[p], pairJobs ? c : 0), groupBox(gb[q], pairJobs ? c : 0)))
                        continue;
                    // A unit is a bar together with its plates. Units, not single items, are what
                    // the loops below keep from meeting themselves, so a bent bar is not paired
                    // with its own plates.
                    auto unitsOf = [](RebarBatch* g) {
                        std::vector<std::vector<ConflicData_Base*>> units;
                        for (const auto& bar : g->copyRebarList(true)) {
                            units.push_back({bar.get()});
                            if (bar->kindFlag == RebarKind::Bend || bar->kindFlag == RebarKind::BendStructural)
                                for (const auto& plate : {bar->startPlate, bar->endPlate})
                                    if (plate)
                                        units.back().push_back(plate.get());
                        }
                        return units;
                    };
                    const auto ua = unitsOf(ga[p]);
                    const auto ub = unitsOf(gb[q]);
                    // Within one group y starts after x, so 4 units give 6 unit pairs. Two units
                    // then contribute every item of one against every item of the other: a bar
                    // with two plates against a bar with one gives 6 candidates.
                    for (size_t x = 0; x < ua.size(); ++x)
                        for (size_t y = (ga[p] == gb[q]) ? x + 1 : 0; y < ub.size(); ++y)
                            for (ConflicData_Base* ix : ua[x])
                                for (ConflicData_Base* iy : ub[y]) {
                                    if (!(static_cast<uint32_t>(ix->kindFlag) & mask) ||
                                        !(static_cast<uint32_t>(iy->kindFlag) & mask))
                                        continue;
                                    const auto rx = std::lower_bound(recordIds.begin(), recordIds.end(), itemId.at(ix));
                                    const auto ry = std::lower_bound(recordIds.begin(), recordIds.end(), itemId.at(iy));
                                    // The item of the second group becomes recordA and that of the
                                    // first recordB. The edge numbers of the result are handed out
                                    // by the same roles further down, so the two places must
                                    // agree.
                                    out.push_back({static_cast<uint8_t>(pairJobs ? 1 : 0),
                                                   static_cast<uint32_t>(ry - recordIds.begin()),
                                                   static_cast<uint32_t>(rx - recordIds.begin())});
                                }
                }
        }
    };
    parallelFor(lists, [&](size_t t, size_t n) { collect(t, n, true); });
    std::vector<std::vector<ClashCandidate>> selfLists(lists);
    // After the swap selfLists holds the candidates of the pair jobs, and perThread is empty and
    // needs new lists before the self jobs can fill it.
    std::swap(selfLists, perThread);
    perThread.assign(lists, {});
    parallelFor(lists, [&](size_t t, size_t n) { collect(t, n, false); });
    // Joined list by list, so the order of the candidates changes with the thread count, though
    // their set does not. That is why the comparison sorts each item's entries.
    std::vector<ClashCandidate> candidates;
    for (auto& l : selfLists)
        candidates.insert(candidates.end(), l.begin(), l.end());
    for (auto& l : perThread)
        candidates.insert(candidates.end(), l.begin(), l.end());

    // Tasks, the test of every task with its boxes, the entries. Outline candidates name the
    // panel by its place among the queued members, past the item records.
    for (size_t si = 0; si < selves.size(); ++si) {
        if (!panelRange[si].second)
            continue;
        for (RebarBatch* g : RebarConflictProcessor::collectClashGroups(*selves[si]))
            for (const auto& bar : g->copyRebarList(true)) {
                if (!(static_cast<uint32_t>(bar->kindFlag) & RebarConflictProcessor::kSelfMask))
                    continue;
                const auto r = std::lower_bound(recordIds.begin(), recordIds.end(), itemId.at(bar.get()));
                candidates.push_back({0, static_cast<uint32_t>(records.size() + si), static_cast<uint32_t>(r - recordIds.begin())});
            }
    }
    // Undoes the numbering of outline candidates: with 1000 item records, record 1003 is the
    // outline of selves[3].
    auto rangeOf = [&](uint32_t rec) {
        if (rec < records.size())
            return std::make_pair(first[rec], count[rec]);
        return panelRange[rec - records.size()];
    };
    std::vector<ClashTask> tasks(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        const auto& k = candidates[i];
        const auto [fa, ca] = rangeOf(k.recordA);
        const auto [fb, cb] = rangeOf(k.recordB);
        // The clearance shares a word with the point count of B: the count has the low 24 bits,
        // the clearance the top 8. A count of 12 with clearance 50 packs to 838860812. The count
        // must stay below 2^24 and the clearance below 256 to keep them apart.
        tasks[i] = {ca, fa, cb | ((k.withClearance ? avoid : 0u) << 24), fb};
    }
    std::vector<ClashResult> results(tasks.size());
    parallelFor(threads, [&](size_t t, size_t n) {
        for (size_t i = t; i < tasks.size(); i += n)
            results[i] = clashTestTask(v.data(), tasks[i]);
    });
    // Single-threaded on purpose of order and safety: many tasks can name the same item, and
    // parallel push_back calls on its list would race.
    for (size_t i = 0; i < results.size(); ++i) {
        const ClashResult& r = results[i];
        // An edge number of 0 means no clash. Real numbers start at 1, so the entries store them
        // less one.
        if (!r.edgeB)
            continue;
        const bool outline = candidates[i].recordA >= records.size();
        // An outline has no item record, and its number lies past the end of records, so it must
        // be caught before indexing. The bar then gets an entry with a null partner, and no entry
        // is made in return.
        std::shared_ptr<ConflicData_Base> a = outline ? nullptr : records[candidates[i].recordA];
        auto& bItem = records[candidates[i].recordB];
        const VORN::Vector3 p(r.x, r.y, r.z);
        bItem->clashEntries.push_back({a, r.edgeB - 1, p});
        if (a)
            a->clashEntries.push_back({bItem, r.edgeA - 1, p});
    }
}

// Entries of every item, each item's list sorted (the baseline lists them in another order).
std::vector<std::vector<EntryKey>> sortedSignature(const Building& b)
{
    auto s = signature(b);
    for (auto& list : s)
        std::sort(list.begin(), list.end());
    return s;
}

// Both benchmarks call this ahead of their timed loops, so either one can be run alone and still
// be checked. The library may enter a benchmark function several times; the flag keeps the slow
// baseline comparison to one run per process.
void verifyOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Building& b = tower();
    fastCheck(b, 8);
    const auto fast = sortedSignature(b);
    // Needed before literalCheck, which would otherwise add its entries to those of the fast check
    // and make the two signatures differ.
    clearEntries(b);
    literalCheck(b, 8);
    const auto literal = sortedSignature(b);
    clearEntries(b);
    std::fprintf(stderr, "items %zu, clash entries %zu, same entries as the baseline: %s\n", b.itemCount,
                 entryCount(fast), fast == literal ? "yes" : "NO");
    // Prints at most five differing items with their entries, then aborts, so no timings are
    // reported for checks that disagree.
    if (fast != literal) {
        size_t shown = 0;
        for (size_t i = 0; i < fast.size() && shown < 5; ++i)
            if (fast[i] != literal[i]) {
                ++shown;
                std::fprintf(stderr, "item %zu: fast %zu entries, baseline %zu\n", i, fast[i].size(), literal[i].size());
                for (const auto& e : fast[i]) std::fprintf(stderr, "  F other %lld edge %d\n", (long long)std::get<0>(e), std::get<1>(e));
                for (const auto& e : literal[i]) std::fprintf(stderr, "  L other %lld edge %d\n", (long long)std::get<0>(e), std::get<1>(e));
            }
        std::abort();
    }
}

void BM_ClashCheck(benchmark::State& state)
{
    verifyOnce();
    Building& b = tower();
    for (auto _ : state) {
        fastCheck(b, static_cast<size_t>(state.range(0)));
        // Emptying the lists is not part of the check, so it is kept out of the measured time.
        state.PauseTiming();
        clearEntries(b);
        state.ResumeTiming();
    }
}
// The argument is the thread count. Wall-clock time is used because the work runs on other
// threads, whose time the main thread's CPU clock does not include.
BENCHMARK(BM_ClashCheck)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClashCheckBaseline(benchmark::State& state)
{
    verifyOnce();
    Building& b = tower();
    for (auto _ : state) {
        literalCheck(b, static_cast<size_t>(state.range(0)));
        state.PauseTiming();
        clearEntries(b);
        state.ResumeTiming();
    }
}
// Fixed at one iteration, so the library does not repeat the slow baseline to reach its usual
// minimum time.
BENCHMARK(BM_ClashCheckBaseline)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
