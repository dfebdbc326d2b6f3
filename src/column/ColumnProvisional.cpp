#include "column/Column2.h"

namespace zel {

void Column2::copyFrom(BaseObject& source) { SimpleMesh::copyFrom(source); }
void Column2::regenerate() {}
std::vector<float> Column2::getLiftingCapacities() { return {}; }
float Column2::getWeight() { return SimpleMesh::getWeight(); }
std::string Column2::getName() const { return BaseObject::getName(); }
void Column2::setMarkedAndRefresh(bool value) { BaseObject::setMarkedAndRefresh(value); }
void Column2::updateCollisionData() { dirtyFlags[0] = 0; }
void Column2::updateCollisionDataEx() { dirtyFlags[1] = 0; }
void Column2::updateRenderData() { dirtyFlags[2] = 0; }
uint32_t Column2::updateVisibilityMask(uint32_t viewMask, bool recurse)
{
    return BaseObject::updateVisibilityMask(viewMask, recurse);
}
void Column2::save(ArchiveWriter& writer) const { SimpleMesh::save(writer); }
bool Column2::load(Loader& loader, int32_t version) { return SimpleMesh::load(loader, version); }

}  // namespace zel
