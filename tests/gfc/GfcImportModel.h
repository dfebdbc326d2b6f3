// The object manager a GFC import test runs on: services that keep the calls for the
// application thread and the console lines, empty settings libraries before and after.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/PropertyLibrary.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/ObjectManagerServices.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace gfcimporttest {

using namespace zel;

class ImportServices : public ObjectManagerServices {
public:
    void queueDeferred(std::function<void()> call) override { deferred.push_back(std::move(call)); }
    void print(const std::string& text, int level) override { printed.push_back({text, level}); }
    void setWorkPhase(int) override {}
    int workPhase() const override { return phase; }
    void setPickingEnabled(bool) override {}
    void clearUndoLists() override {}
    std::vector<std::function<void()>> deferred;
    std::vector<std::pair<std::string, int>> printed;
    int phase = 0;  // 1: the frames refresh the shown floors' dirty results
};

struct ImportModel {
    ObjectManager manager;
    std::shared_ptr<ImportServices> services = std::make_shared<ImportServices>();
    ImportModel()
    {
        manager.serviceOverride = services;
        for (int kind = 0; kind < kPropertyKindCount; ++kind)
            getPropertyLibrary(kind).clear();
        if (!SearchResult::createInFloor)
            SearchResult::createInFloor = [](FloorLayer* floor, int32_t kind) -> std::shared_ptr<SearchResult> {
                return floor && floor->search ? floor->search->createResult(kind) : nullptr;
            };
    }
    ~ImportModel()
    {
        for (int kind = 0; kind < kPropertyKindCount; ++kind)
            getPropertyLibrary(kind).clear();
    }
    BuildingRecord& building() { return manager.building(0); }
    FloorLayer& floor(size_t i) { return static_cast<FloorLayer&>(*building().floors[i]); }
    // Runs the calls queued for the application thread (the run's finish), once.
    size_t runDeferred()
    {
        auto calls = std::move(services->deferred);
        services->deferred.clear();
        for (auto& c : calls)
            c();
        return calls.size();
    }
    size_t membersOf(const FloorLayer& f, uint32_t typeFlag) const
    {
        size_t n = 0;
        for (const auto& c : f.getChildren())
            n += c->getTypeFlag() == typeFlag && !c->isRemoved();
        return n;
    }
};

}  // namespace gfcimporttest
