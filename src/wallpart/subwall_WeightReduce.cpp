/*
 * Draws a block's cross-section from its grade or custom size, sweeps it along z into a mesh and
 * hands that mesh to rendering and collision. Both collision updates call updateRenderData first,
 * so the mesh is current before they read it. Standard grades take their mesh from the shared
 * cache, while a custom block builds its own. A change of viewing distance only alters detailLevel
 * and marks the data dirty; the rebuild follows at the next update.
 */
#include "wallpart/subwall_WeightReduce.h"

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"
#include "wallpart/WallPartRecordIO.h"
#include "wallpart/WeightReduceShapeCache.h"

namespace zel {

namespace {

const uint32_t kBlockTypeFlag = subwall_WeightReduce::kTypeFlag;
constexpr std::string_view kExtensionTag = "[wrx]";
// Indexed directly by grade. Entry 0 only fills the custom grade's place, since sectionWidth takes
// that width from customSize.
constexpr float kSectionWidths[5] = {0.0f, 0.05f, 0.3f, 0.45f, 0.5f};
constexpr float kSectionHeight = 0.53f;

// Segments per circle followed by the view distance.
int32_t detailLevelForDistance(float distance)
{
    // Written as a negated test so that a distance that is not a number also gets the finest
    // level.
    if (!(distance > 0))
        return 24;
    const float d = distance / 0.05f;
    // A distance of 12 gives d = 240 and so 16 segments; from 80 on the level stays at 6.
    return d < 100 ? 24 : d < 200 ? 20 : d < 400 ? 16 : d < 800 ? 12 : d < 1600 ? 8 : 6;
}

}  // namespace

subwall_WeightReduce::subwall_WeightReduce()
{
    optionMask = (optionMask & 0xC0000000u) | 0x04000000u;
    updateQueryFlags(false);
    layerIndex = 18;
    updateMaterials();
}

subwall_WeightReduce::~subwall_WeightReduce() = default;

const uint32_t& subwall_WeightReduce::getTypeFlag() const { return kBlockTypeFlag; }

std::string subwall_WeightReduce::gradeLabel() const
{
    switch (grade) {
    case 1:
        return "B5";
    case 2:
        return "B30";
    case 3:
        return "B45";
    case 4:
        return "B50";
    default:
        return "自定义";
    }
}

float subwall_WeightReduce::sectionWidth() const
{
    return grade >= 1 && grade <= 4 ? kSectionWidths[grade] : customSize.x;
}

float subwall_WeightReduce::sectionHeight() const { return grade >= 1 && grade <= 4 ? kSectionHeight : customSize.y; }

std::shared_ptr<MultiLine> subwall_WeightReduce::sectionOutline(bool fourArcCircle) const
{
    const float w = sectionWidth(), h = sectionHeight();
    auto line = std::make_shared<MultiLine>();
    // Two corner radii of 0.05 need 0.1 in each direction, so a narrower section stays a plain
    // rectangle. Grade 1, 0.05 wide, takes this branch.
    if (w < 0.1f || h < 0.1f) {
        line->addPoint(VORN::Vector3(0, 0, 0));
        line->addPoint(VORN::Vector3(w, 0, 0));
        line->addPoint(VORN::Vector3(w, h, 0));
        line->addPoint(VORN::Vector3(0, h, 0));
        line->closeCurrentLine(true);
        return line;
    }
    const float r = 0.05f;
    // The radius sits on the point where an arc ends: this one closes the arc from (0, r), and the
    // following point with 0 ends a straight side.
    line->addPoint(VORN::Vector3(r, 0, 0), -r);
    line->addPoint(VORN::Vector3(w - r, 0, 0), 0);
    line->addPoint(VORN::Vector3(w, r, 0), -r);
    line->addPoint(VORN::Vector3(w, h - r, 0), 0);
    line->addPoint(VORN::Vector3(w - r, h, 0), -r);
    line->addPoint(VORN::Vector3(r, h, 0), 0);
    line->addPoint(VORN::Vector3(0, h - r, 0), -r);
    line->addPoint(VORN::Vector3(0, r, 0), 0);
    line->closeCurrentLine(true);
    const float cx = w / 2, cy = h / 2;
    line->addPoint(VORN::Vector3(cx - r, cy, 0), -r);
    // The two extra points split the hole's half circles into quarter arcs of the same radius.
    if (fourArcCircle)
        line->addPoint(VORN::Vector3(cx, cy - r, 0), -r);
    line->addPoint(VORN::Vector3(cx + r, cy, 0), -r);
    if (fourArcCircle)
        line->addPoint(VORN::Vector3(cx, cy + r, 0), -r);
    line->closeCurrentLine(true);
    return line;
}

std::shared_ptr<MoveableMesh> subwall_WeightReduce::buildMesh(const VORN::Vector3& size) const
{
    if (size.x < 0 || size.y < 0 || size.z / 2 < 0)
        return {};
    MultiLine path;
    path.addPoint(VORN::Vector3(0, 0, -size.z / 2));
    path.addPoint(VORN::Vector3(0, 0, size.z / 2));
    path.closeCurrentLine(false);
    // Only the length comes from size; the section follows grade and customSize, which is why the
    // standard blocks can pass zero width and height.
    std::unique_ptr<MoveableMesh> made = buildExtrudedMesh(sectionOutline(true), path, 3, true, detailLevel);
    return std::shared_ptr<MoveableMesh>(std::move(made));
}

void subwall_WeightReduce::updateRenderData()
{
    if (!dirtyFlags[2])
        return;
    dirtyFlags[2] = 0;
    if (grade < 1 || grade > 4) {
        mesh = buildMesh(customSize);
        return;
    }
    // Blocks of one grade and detail share one mesh; the cache builds each slot once, under
    // that slot's lock.
    const int slot = WeightReduceShapeCache::slotFor(detailLevel, grade);
    mesh = weightReduceShapeCache().getOrBuild(slot, [this] { return buildMesh(VORN::Vector3(0, 0, kStandardLength)); });
}

void subwall_WeightReduce::updateLevelOfDetail(uint32_t /*viewMask*/, float distance, bool /*recurse*/)
{
    const int32_t level = detailLevelForDistance(distance);
    if (level == detailLevel)
        return;
    detailLevel = level;
    // Grade 1 has a section without arcs, so its mesh is the same at every detail level and needs
    // no rebuild.
    if (grade != 1)
        markRenderDataDirty();
}

void subwall_WeightReduce::updateCollisionData()
{
    if ((stateFlags & kRemoved) || !dirtyFlags[0])
        return;
    // Cleared only past the test above, so a removed block keeps its pending update. The extended
    // variant does the same with its own flag.
    dirtyFlags[0] = 0;
    updateRenderData();
    attachToScene();
    if (mesh)
        setCollisionMesh(mesh->bounds, mesh->positions, mesh->edges, nullptr);
}

void subwall_WeightReduce::updateCollisionDataEx()
{
    if ((stateFlags & kRemoved) || !dirtyFlags[1])
        return;
    dirtyFlags[1] = 0;
    updateRenderData();
    attachToScene();
    if (mesh)
        setCollisionMeshEx(mesh->bounds, mesh->positions, mesh->polygonNormals, mesh->triangles, mesh->trianglePolygons);
}

void subwall_WeightReduce::save(ArchiveWriter& w) const
{
    BaseObject::save(w);
    w.writeInt(grade);
    if (grade == 0) {
        w.writeString(gradeLabel());
        wallrec::writeExtension(w, kExtensionTag, [this](ArchiveWriter& x) {
            x.writeFloat(customSize.x);
            x.writeFloat(customSize.y);
            x.writeFloat(customSize.z);
        });
    }
}

bool subwall_WeightReduce::load(Loader& l, int32_t version)
{
    BaseObject::load(l, version);
    l.readIntOrThrow(grade);
    if (grade == 0) {
        std::string label;
        // The label is read only to move past it; gradeLabel derives the text from the grade.
        l.readStringOrThrow(label);
        wallrec::readExtension(l, kExtensionTag, [this](Loader& x) {
            // Separate declarators are evaluated left to right, which keeps the order save wrote.
            // As constructor arguments the three reads would have no fixed order.
            float wdt = wallrec::readF(x), hgt = wallrec::readF(x), len = wallrec::readF(x);
            customSize = VORN::Vector3(wdt, hgt, len);
        });
    }
    markRenderDataDirty();
    return true;
}

}  // namespace zel
