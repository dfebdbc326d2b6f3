// The search panel's find over a 30-storey building (per floor 60 beams, 45 columns and 10 slab
// regions of 4 panels: 4,350 names) against a plain substring pass over the same names lowered
// and collected beforehand. The find walks the floors' children in place and compares each
// member's display name in lower case without copying it (verbatim names) or in one reused buffer.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "floor/FloorLayer.h"
#include "foundation/TextMarkup.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "ui/GUI_Search.h"

using namespace zel;

namespace {

class SearchBenchMember : public BaseObject {
public:
    explicit SearchBenchMember(uint32_t type) : type(type) {}
    const uint32_t& getTypeFlag() const override { return type; }
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }
    uint32_t type;
};

struct SearchBuilding {
    SearchBuilding()
    {
        auto named = [&](BaseObject& owner, uint32_t type, const std::string& name) {
            auto member = makeObject<SearchBenchMember>(type);
            member->name = name;
            member->verbatimName = true;
            owner.addChild(member);
            names.push_back(toLowerAscii(name));
            return member;
        };
        for (int f = 1; f <= 30; ++f) {
            auto floor = objects.currentBuilding().addFloor(f);
            const std::string storey = std::to_string(f) + "F-";
            for (int i = 0; i < 60; ++i)
                named(*floor, 0x200, storey + "KL" + std::to_string(i + 1));
            for (int i = 0; i < 45; ++i)
                named(*floor, 0x2000, storey + "KZ" + std::to_string(i + 1));
            for (int r = 0; r < 10; ++r) {
                auto region = makeObject<SearchBenchMember>(0x80000);
                floor->addChild(region);
                for (int p = 0; p < 4; ++p)
                    named(*region, 0x100000, storey + "YB" + std::to_string(r * 4 + p + 1));
            }
        }
    }
    ObjectManager objects;
    std::vector<std::string> names;
};

SearchBuilding& building()
{
    static SearchBuilding* b = new SearchBuilding();
    return *b;
}

void BM_SearchPanelFind(benchmark::State& state)
{
    SearchBuilding& b = building();
    size_t found = 0;
    for (auto _ : state) {
        auto members = GUI_Search::findMembers(b.objects.currentBuilding(), "KZ1", true, true, true);
        found = members.size();
        benchmark::DoNotOptimize(members.data());
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_SearchPanelFind);

void BM_PlainSubstringPass(benchmark::State& state)
{
    SearchBuilding& b = building();
    const std::string lowered = toLowerAscii("KZ1");
    size_t found = 0;
    for (auto _ : state) {
        std::vector<const std::string*> hits;
        for (const std::string& name : b.names)
            if (name.find(lowered) != std::string::npos)
                hits.push_back(&name);
        found = hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_PlainSubstringPass);

}  // namespace

BENCHMARK_MAIN();
