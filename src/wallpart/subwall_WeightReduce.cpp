#include "wallpart/subwall_WeightReduce.h"

#include "geometry/MoveableMesh.h"

namespace zel {

namespace {
const uint32_t kBlockTypeFlag = subwall_WeightReduce::kTypeFlag;
}

subwall_WeightReduce::subwall_WeightReduce() = default;

subwall_WeightReduce::~subwall_WeightReduce() = default;

const uint32_t& subwall_WeightReduce::getTypeFlag() const { return kBlockTypeFlag; }

void subwall_WeightReduce::updateCollisionData() { dirtyFlags[0] = 0; }

void subwall_WeightReduce::updateCollisionDataEx() { dirtyFlags[1] = 0; }

void subwall_WeightReduce::save(ArchiveWriter& writer) const { BaseObject::save(writer); }

bool subwall_WeightReduce::load(Loader& loader, int32_t version) { return BaseObject::load(loader, version); }

}  // namespace zel
