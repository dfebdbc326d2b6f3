#include "model/Shape3D.h"

#include <bit>
#include <cmath>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/PolylineRenderBuffers.h"
#include "geometry/RecordMergeContext.h"
#include "geometry/SweptMesh.h"
#include "model/ObjectManager.h"
#include "model/RecordMergeScope.h"
#include "render/DynamicRenderable.h"

namespace zel {

namespace {

// Dirty bytes of BaseObject::dirtyFlags.
constexpr int kCollisionA = 0, kCollisionB = 1, kRenderData = 2, kSpare = 3;
constexpr int kSegmentsPerCircle = 24;

bool visibleIn(const DynamicRenderable* r, uint32_t viewMask)
{
    return r && (r->getVisibilityFlags() & viewMask) != 0;
}

}  // namespace

// ---- Shape3D ---------------------------------------------------------------------------------------

Shape3D::Shape3D() : outline(std::make_shared<MultiLine>())
{
    outline->addListener(this);
}

Shape3D::~Shape3D()
{
    label.clear();
    if (outline)
        outline->removeListener(this);
    outline.reset();
}

const uint32_t& Shape3D::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

void Shape3D::clearOutline()
{
    if (outline)
        outline->clear();
}

void Shape3D::setOutlineFilled(bool value)
{
    if (outlineFilled == value)
        return;
    outlineFilled = value;
    dirtyFlags[kCollisionB] = 1;
}

void Shape3D::setFillCollidable(bool value)
{
    if (fillCollidable == value)
        return;
    fillCollidable = value;
    markRenderDataDirty();
}

void Shape3D::copyFrom(BaseObject& source)
{
    if (auto* s = dynamic_cast<Shape3D*>(&source)) {
        outlineFilled = s->outlineFilled;
        fillCollidable = s->fillCollidable;
        if (!outline) {
            outline = std::make_shared<MultiLine>();
            outline->addListener(this);
        }
        if (s->outline)
            outline->assign(*s->outline);
        label = s->label;
    }
    BaseObject::copyFrom(source);
}

void Shape3D::updateRenderData()
{
    if (!dirtyFlags[kRenderData])
        return;
    dirtyFlags[kRenderData] = 0;
    if (outline)
        localBounds = buildLineBuffers(*outline);
}

void Shape3D::updateRenderDataNow()
{
    if (!outlineFilled || !outline || !dirtyFlags[kSpare])
        return;
    dirtyFlags[kSpare] = 0;
    localBounds = buildFillBuffers(*outline);
}

std::vector<int32_t> Shape3D::lineDisplayCodes(const MultiLine& shape)
{
    const MultiLine::RenderBuffers& buffers = shape.buffers();
    const size_t n = buffers.linePoints ? buffers.linePoints->size() : 0;
    std::vector<int32_t> codes(n, 0);
    const auto& starts = buffers.lineStarts;
    for (size_t k = 0; k < starts.size(); ++k) {
        const size_t from = size_t(std::max(starts[k].firstPoint, 0));
        const size_t to = k + 1 < starts.size() ? size_t(std::max(starts[k + 1].firstPoint, 0)) : n;
        for (size_t i = from; i < to && i < n; ++i)
            codes[i] = starts[k].displayCode;
    }
    return codes;
}

void Shape3D::updateCollisionData()
{
    if (!dirtyFlags[kCollisionA] || isRemoved()) {
        dirtyFlags[kCollisionA] = 0;
        return;
    }
    dirtyFlags[kCollisionA] = 0;
    updateRenderData();
    attachToScene();
    if (!outline)
        return;
    lineCodes = lineDisplayCodes(*outline);
    // The codes travel with the object (lineCodes); the renderable takes no per-point colours.
    setCollisionMesh(localBounds, outline->buffers().linePoints, outline->buffers().lineIndices, nullptr);
}

void Shape3D::updateCollisionDataEx()
{
    if (!outlineFilled || !dirtyFlags[kCollisionB] || isRemoved()) {
        dirtyFlags[kCollisionB] = 0;
        return;
    }
    dirtyFlags[kCollisionB] = 0;
    attachToScene();
    updateRenderDataNow();
    const uint8_t kept = collisionEnabled;
    if (!fillCollidable)
        collisionEnabled = 0;
    if (outline)
        setCollisionMeshEx(localBounds, outline->buffers().fillPoints, outline->buffers().fillNormal,
                           outline->buffers().fillIndices, nullptr);
    collisionEnabled = kept;
}

void Shape3D::updateLevelOfDetail(uint32_t viewMask, float detail, bool recurse)
{
    if (outline && visibleIn(lineRenderable, viewMask) && outline->updateArcSegmentCounts(detail)) {
        dirtyFlags[kCollisionA] = 1;
        dirtyFlags[kCollisionB] = 1;
    }
    BaseObject::updateLevelOfDetail(viewMask, detail, recurse);
}

void Shape3D::save(ArchiveWriter& writer) const
{
    BaseObject::save(writer);
    if (outline) {
        writer.writeVarint(1);
        outline->save(writer);
    } else {
        writer.writeVarint(0);
    }
}

bool Shape3D::load(Loader& loader, int32_t version)
{
    BaseObject::load(loader, version);
    int32_t value = 0;
    if (version < 185)
        loader.readIntOrThrow(value);
    int32_t hasOutline = 0;
    loader.readIntOrThrow(hasOutline);
    if (hasOutline == 1) {
        if (outline)
            outline->removeListener(this);
        outline = std::make_shared<MultiLine>();
        outline->addListener(this);
        outline->load(loader, version, currentRecordMergeContext());
    }
    return true;
}

uint32_t Shape3D::updateMaterials()
{
    const uint32_t result = BaseObject::updateMaterials();
    if (faceRenderable && seeThroughFaceRenderable && faceRenderable->hasSubRenderable() &&
        seeThroughFaceRenderable->hasSubRenderable()) {
        faceRenderable->setDatablock(seeThroughFaceRenderable->datablock());
        faceRenderable->setRenderQueueGroup(3);
    }
    return result;
}

// ---- SimpleMesh ------------------------------------------------------------------------------------

SimpleMesh::SimpleMesh() : outline(std::make_shared<MultiLine>()) {}

SimpleMesh::~SimpleMesh() = default;

void SimpleMesh::setOutline(const MultiLine& value)
{
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        outline->assign(value);
    }
    markRenderDataDirty();
}

void SimpleMesh::setThickness(float value)
{
    thickness = value;
    markRenderDataDirty();
}

namespace {

float firstLineArea(const MultiLine* shape)
{
    if (!shape || shape->lines.empty())
        return 0.0f;
    SingleLine line = shape->lines.front();
    return line.getArea();
}

const MultiLine* profileAt(const std::map<int, std::shared_ptr<MultiLine>>& profiles, int vertex)
{
    if (profiles.empty())
        return nullptr;
    auto it = profiles.lower_bound(vertex);
    if (it == profiles.end())
        return std::prev(profiles.end())->second.get();
    return it->second.get();
}

}  // namespace

float sweptProfileVolume(const std::map<int, std::shared_ptr<MultiLine>>& profiles, const MultiLine& path)
{
    float volume = 0.0f;
    int base = 0;
    float a = 0.0f;
    VORN::Vector3 u0(0, 0, 0);
    for (const SingleLine& source : path.lines) {
        SingleLine line = source;
        line.buildArcCaches();
        const std::vector<VORN::Vector3> t = line.getTessellatedPoints(kSegmentsPerCircle);
        const int count = int(t.size());
        bool first = true;
        for (int j = 0; j < count; ++j) {
            int q;
            if (j == 0) {
                if (!line.closed)
                    continue;
                q = count - 1;
            } else {
                q = j - 1;
            }
            const float h =
                firstLineArea(profileAt(profiles, base + line.edgeOfTessellatedSegment(j, kSegmentsPerCircle)));
            const VORN::Vector3 d = t[size_t(j)] - t[size_t(q)];
            const float len = d.length();
            if (len > 0.001f) {
                const VORN::Vector3 u = d / len;
                if (first) {
                    u0 = u;
                    a = firstLineArea(profileAt(profiles, base + line.edgeOfTessellatedSegment(q, kSegmentsPerCircle)));
                    first = false;
                }
                float c = (a + h) / 2.0f * len;
                if (u0.dotProduct(u) < 0)
                    c = -c;
                volume = std::fabs(volume + c);
                a = h;
                u0 = u;
            } else {
                a = h;
            }
        }
        base += int(line.vertices.size());
    }
    return volume;
}

bool SimpleMesh::rebuildMeshFromOutlines()
{
    if (!dirtyFlags[kRenderData])
        return false;
    dirtyFlags[kRenderData] = 0;
    // The outlines are brought up to date and copied under the object's lock, the lock their
    // editors hold (the application thread may edit an outline while the object regenerates on a
    // worker); the mesh is built from the copies outside it.
    // The sections' line orientations are brought up to date on the originals, as the builder
    // would on them.
    const auto copyOf = [](const std::shared_ptr<MultiLine>& line, bool section) -> std::shared_ptr<MultiLine> {
        if (!line)
            return nullptr;
        if (section)
            for (SingleLine& l : line->lines)
                l.updateOrientation();
        return std::make_shared<MultiLine>(*line);
    };
    std::map<int, std::shared_ptr<MultiLine>> profileCopies;
    std::shared_ptr<MultiLine> pathCopy, outlineCopy;
    {
        std::lock_guard<VORN::LightweightMutex> guard(lock);
        if (!profiles.empty()) {
            if (!sweepPath)
                return false;  // a profile set without path cannot be swept
            for (const auto& [key, profile] : profiles)
                profileCopies[key] = copyOf(profile, true);
            pathCopy = copyOf(sweepPath, false);
        } else if (outline && !outline->lines.empty() && !outline->lines.front().vertices.empty()) {
            outlineCopy = copyOf(outline, true);
        }
    }
    if (pathCopy) {
        SectionMap sections;
        for (const auto& [key, profile] : profileCopies)
            sections[key] = profile.get();
        mesh = std::shared_ptr<MoveableMesh>(buildSweptMesh(sections, *pathCopy, 3, false, kSegmentsPerCircle));
        volume = sweptProfileVolume(profileCopies, *pathCopy);
        return true;
    }
    if (outlineCopy) {
        MultiLine path;
        path.addPoint(VORN::Vector3(0, 0, 0));
        path.addPoint(VORN::Vector3(0, thickness, 0));
        mesh = std::shared_ptr<MoveableMesh>(buildExtrudedMesh(outlineCopy, path, 3, false, kSegmentsPerCircle));
        volume = firstLineArea(outlineCopy.get()) * thickness;
        return true;
    }
    return false;
}

void SimpleMesh::updateRenderData()
{
    if (rebuildMeshFromOutlines() && mesh)
        mesh->updatePolygonNormals();
}

void SimpleMesh::updateCollisionData()
{
    if (!dirtyFlags[kCollisionA] || isRemoved())
        return;
    dirtyFlags[kCollisionA] = 0;
    updateRenderData();
    attachToScene();
    if (mesh)
        setCollisionMesh(mesh->bounds, mesh->positions, mesh->edges, nullptr);
}

void SimpleMesh::updateCollisionDataEx()
{
    if (!dirtyFlags[kCollisionB] || isRemoved())
        return;
    dirtyFlags[kCollisionB] = 0;
    updateRenderData();
    attachToScene();
    if (mesh)
        setCollisionMeshEx(mesh->bounds, mesh->positions, mesh->polygonNormals, mesh->triangles,
                           mesh->trianglePolygons);
}

void SimpleMesh::updateLevelOfDetail(uint32_t viewMask, float detail, bool recurse)
{
    if ((outline || !profiles.empty()) && visibleIn(lineRenderable, viewMask)) {
        bool changed = false;
        if (!profiles.empty()) {
            for (auto& entry : profiles)
                changed = entry.second->updateArcSegmentCounts(detail) || changed;
        } else {
            changed = outline->updateArcSegmentCounts(detail);
        }
        if (changed)
            dirtyFlags[kCollisionB] = 1;
    }
    BaseObject::updateLevelOfDetail(viewMask, detail, recurse);
}

void SimpleMesh::copyFrom(BaseObject& source)
{
    if (auto* s = dynamic_cast<SimpleMesh*>(&source)) {
        if (!outline)
            outline = std::make_shared<MultiLine>();
        if (s->outline)
            outline->assign(*s->outline);
        profiles.clear();
        sweepPath.reset();
        for (const auto& [key, profile] : s->profiles) {
            auto copy = std::make_shared<MultiLine>();
            copy->assign(*profile);
            profiles[key] = copy;
        }
        if (s->sweepPath) {
            sweepPath = std::make_shared<MultiLine>();
            sweepPath->assign(*s->sweepPath);
        }
        thickness = s->thickness;
        if (s->mesh) {
            if (!mesh)
                mesh = std::make_shared<MoveableMesh>();
            mesh->assign(*s->mesh);
        } else {
            mesh.reset();
        }
    }
    BaseObject::copyFrom(source);
}

bool SimpleMesh::mirrorGeometry()
{
    bool done = false;
    if (outline) {
        mirrorLines(outline->lines, false, true);
        done = true;
    }
    for (auto& entry : profiles) {
        if (entry.second != outline) {
            mirrorLines(entry.second->lines, false, true);
            done = true;
        }
    }
    if (done)
        markRenderDataDirty();
    return true;
}

float SimpleMesh::getWeight()
{
    const ObjectManager* manager = ObjectManager::getSingletonPtr();
    const float density = manager ? manager->concreteDensity : 2500.0f;
    return getVolume() * density;
}

void SimpleMesh::save(ArchiveWriter& writer) const
{
    BaseObject::save(writer);
    writer.writeFloat(thickness);
    outline->save(writer);
    writer.writeVarint(int64_t(profiles.size()));
    for (const auto& [key, profile] : profiles) {
        writer.writeVarint(key);
        if (profile == outline) {
            writer.writeVarint(0);
        } else {
            writer.writeVarint(1);
            profile->save(writer);
        }
    }
    if (!sweepPath) {
        writer.writeVarint(0);
    } else if (sweepPath == outline) {
        writer.writeVarint(1);
        writer.writeVarint(0);
    } else {
        writer.writeVarint(1);
        writer.writeVarint(1);
        sweepPath->save(writer);
    }
}

bool SimpleMesh::load(Loader& loader, int32_t version)
{
    BaseObject::load(loader, version);
    if (version < 146) {
        // A flag of more than six bytes is not stored and so keeps the non-zero start value.
        int32_t flag = version;
        if (!loader.readInt(flag) || flag == 0)
            return false;
    }
    uint32_t bits = 0;
    if (!loader.readWord32(bits))
        return false;
    thickness = std::bit_cast<float>(bits);
    const RecordMergeContext& merge = currentRecordMergeContext();
    outline->load(loader, version, merge);
    if (version > 384) {
        int32_t count = 0;
        loader.readCountOrThrow(count, 2);
        profiles.clear();
        for (int32_t i = 0; i < count; ++i) {
            int32_t key = 0, isOwn = 0;
            loader.readIntOrThrow(key).readIntOrThrow(isOwn);
            if (isOwn == 1) {
                auto profile = std::make_shared<MultiLine>();
                profile->load(loader, version, merge);
                profiles[key] = profile;
            } else {
                profiles[key] = outline;
            }
        }
        int32_t hasPath = 0;
        loader.readIntOrThrow(hasPath);
        if (hasPath == 1) {
            int32_t pathIsOwn = 0;
            loader.readIntOrThrow(pathIsOwn);
            if (pathIsOwn == 1) {
                sweepPath = std::make_shared<MultiLine>();
                sweepPath->load(loader, version, merge);
            } else {
                sweepPath = outline;
            }
        }
    }
    dirtyFlags[kCollisionA] = 1;
    dirtyFlags[kCollisionB] = 1;
    return true;
}

}  // namespace zel
