// The support lines of a GFC floor: the plan-line merge of a beam of N distinct segments that
// cross each other (each drawn as three overlapping pieces, so that they join), and of 1,000
// segments through one point, against the former merge that tries every pair pass after pass,
// on the same lines in the same run. And the links of 1,000 results that all meet at one point
// (every pair linked both ways), against the same lists searched end to end for each new link.
// Lines are only tried against lines of neighbouring directions, so a beam whose directions lie
// further apart than the angle tolerance merges in about n log n; packed closer than that (3,000
// directions in half a turn) the merge grows with the square of the lines again.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"

namespace {

using zel::SearchResult;
using zel::SegmentProcessor;
using Plan = SegmentProcessor::PlanSegment;

// N segments 6 m long through points near the centre, each at its own direction, each drawn as
// three overlapping pieces in a shuffled order.
std::vector<Plan> crossingBeam(int n)
{
    std::mt19937 random{unsigned(n)};
    std::uniform_real_distribution<float> near(-0.5f, 0.5f);
    std::vector<Plan> lines;
    for (int i = 0; i < n; ++i) {
        const float angle = 3.14159265f * float(i) / float(n);
        const VORN::Vector2 u(std::cos(angle), std::sin(angle));
        const VORN::Vector2 c(near(random), near(random));
        for (float t : {-3.0f, -1.2f, 0.8f})
            lines.push_back({c + u * t, c + u * (t + 2.2f)});
    }
    std::shuffle(lines.begin(), lines.end(), random);
    return lines;
}

std::vector<Plan> throughOnePoint(int n)
{
    std::vector<Plan> lines;
    for (int i = 0; i < n; ++i) {
        const float angle = 3.14159265f * float(i) / float(n);
        const VORN::Vector2 u(std::cos(angle), std::sin(angle));
        lines.push_back({u * -2.0f, u * 2.0f});
    }
    return lines;
}

// The former merge, kept as the reference.
bool formerJoin(Plan& a, const Plan& b, float cosTolerance, float distance)
{
    const VORN::Vector2 da = a.b - a.a, db = b.b - b.a;
    const float la = da.length(), lb = db.length();
    if (la <= 0 || lb <= 0) return false;
    const VORN::Vector2 u = da / la;
    if (std::fabs(u.dotProduct(db / lb)) < cosTolerance) return false;
    auto off = [&](const VORN::Vector2& p) { return std::fabs(u.crossProduct(p - a.a)); };
    if (off(b.a) > distance || off(b.b) > distance) return false;
    float t0 = u.dotProduct(b.a - a.a), t1 = u.dotProduct(b.b - a.a);
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > la + distance || t1 < -distance) return false;
    const float lo = std::min(0.0f, t0), hi = std::max(la, t1);
    const VORN::Vector2 origin = a.a;
    a.a = origin + u * lo;
    a.b = origin + u * hi;
    return true;
}

void formerMerge(std::vector<Plan>& lines, float angleTolerance, float distanceTolerance)
{
    const float cosTolerance = std::cos(angleTolerance);
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i < lines.size(); ++i)
            for (size_t j = i + 1; j < lines.size();) {
                if (formerJoin(lines[i], lines[j], cosTolerance, distanceTolerance)) {
                    lines.erase(lines.begin() + std::ptrdiff_t(j));
                    joined = true;
                } else {
                    ++j;
                }
            }
    }
}

constexpr float kAngle = 0.0034906601f, kDistance = 0.0004f;  // the GFC floor's support lines

void runMerge(benchmark::State& state, const std::vector<Plan>& lines)
{
    size_t merged = 0;
    for (auto _ : state) {
        SegmentProcessor processor;
        for (const Plan& s : lines)
            processor.segments.push_back({.x0 = s.a.x, .y0 = s.a.y, .x1 = s.b.x, .y1 = s.b.y});
        processor.mergeCollinear(kAngle, kDistance);
        merged = processor.planSegments().size();
        benchmark::DoNotOptimize(merged);
    }
    state.counters["lines"] = double(merged);
}

void runFormer(benchmark::State& state, const std::vector<Plan>& input)
{
    size_t merged = 0;
    for (auto _ : state) {
        std::vector<Plan> lines = input;
        formerMerge(lines, kAngle, kDistance);
        merged = lines.size();
        benchmark::DoNotOptimize(merged);
    }
    state.counters["lines"] = double(merged);
}

void BM_Former_MergeCrossingBeam(benchmark::State& state) { runFormer(state, crossingBeam(int(state.range(0)))); }
void BM_MergeCrossingBeam(benchmark::State& state) { runMerge(state, crossingBeam(int(state.range(0)))); }
void BM_Former_MergeThroughOnePoint(benchmark::State& state) { runFormer(state, throughOnePoint(1000)); }
void BM_MergeThroughOnePoint(benchmark::State& state) { runMerge(state, throughOnePoint(1000)); }

// Every pair of n results linked, each link searched for in plain lists first.
void BM_Former_LinkAllPairs(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    for (auto _ : state) {
        std::vector<std::shared_ptr<SearchResult>> results;
        for (size_t i = 0; i < n; ++i)
            results.push_back(std::make_shared<SearchResult>(3));
        std::vector<SearchResult::LinkList> lists(n);
        const auto holds = [](const SearchResult::LinkList& list, const SearchResult* target) {
            return std::any_of(list.begin(), list.end(),
                               [&](const SearchResult::Link& l) { return l.lock().get() == target; });
        };
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j)
                if (i != j && !holds(lists[i], results[j].get())) {
                    lists[i].push_back(results[j]);
                    if (!holds(lists[j], results[i].get()))
                        lists[j].push_back(results[i]);
                }
        benchmark::DoNotOptimize(lists.data());
    }
}

void BM_LinkAllPairs(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    for (auto _ : state) {
        std::vector<std::shared_ptr<SearchResult>> results;
        for (size_t i = 0; i < n; ++i)
            results.push_back(std::make_shared<SearchResult>(3));
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j)
                if (i != j)
                    results[i]->addLink(results[j]);
        benchmark::DoNotOptimize(results.data());
        state.PauseTiming();  // the results' own teardown is not the links' cost
        for (auto& r : results)
            r->connections.clear();
        results.clear();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_Former_MergeCrossingBeam)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeCrossingBeam)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Former_MergeThroughOnePoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeThroughOnePoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Former_LinkAllPairs)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkAllPairs)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
