// Model objects whose geometry is made of MultiLine outlines: Shape3D shows its outline as lines
// (and, on request, its closed lines as filled faces); SimpleMesh turns its outlines into a solid
// by extrusion or by sweeping profiles along a path, and keeps the solid's concrete volume.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/BaseObject.h"
#include "vorn/core/LightweightMutex.h"

namespace zel {

class MultiLine;
class MoveableMesh;

class Shape3D : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x1;

    Shape3D();
    ~Shape3D() override;

    void clearOutline();
    void setOutlineFilled(bool value);
    void setFillCollidable(bool value);

    void copyFrom(BaseObject& source) override;
    bool hasChildren() const override { return true; }
    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override;
    void updateCollisionDataEx() override;
    void updateRenderData() override;
    void updateRenderDataNow() override;
    void updateLevelOfDetail(uint32_t viewMask, float detail, bool recurse) override;
    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;
    uint32_t updateMaterials() override;

    // One display code per point of the line buffer: each line's code from its first point up to
    // the next line's first point (the last line's up to the end).
    static std::vector<int32_t> lineDisplayCodes(const MultiLine& shape);

    std::shared_ptr<MultiLine> outline;
    bool outlineFilled = false;
    bool fillCollidable = false;
    std::string label;
    // Codes handed over with the last line mesh.
    std::vector<int32_t> lineCodes;
};

class SimpleMesh : public BaseObject {
public:
    SimpleMesh();
    ~SimpleMesh() override;

    void setOutline(const MultiLine& value);
    void setThickness(float value);
    const MultiLine& getOutline() const { return *outline; }
    float getThickness() const { return thickness; }
    // Builds `mesh` and `volume` from the outlines when the render data are dirty; true when a
    // new mesh was made. Without outline lines the old mesh stays.
    bool rebuildMeshFromOutlines();
    virtual float getConcreteVolume() { return volume; }

    void copyFrom(BaseObject& source) override;
    bool mirrorGeometry() override;
    float getWeight() override;
    float getVolume() override { return getConcreteVolume(); }
    void updateCollisionData() override;
    void updateCollisionDataEx() override;
    void updateRenderData() override;
    void updateLevelOfDetail(uint32_t viewMask, float detail, bool recurse) override;
    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;

    float volume = 0;
    std::shared_ptr<MultiLine> outline;
    float thickness = 0.06f;
    // Profile in force from a path vertex number on (the last one beyond the largest key); an
    // entry may be `outline` itself.
    std::map<int, std::shared_ptr<MultiLine>> profiles;
    std::shared_ptr<MultiLine> sweepPath;  // may be `outline` itself
    std::shared_ptr<MoveableMesh> mesh;
    VORN::LightweightMutex lock;
};

// The swept volume of profiles along a path, as the mesh build measures it: per path segment the
// mean of the profile areas at its ends times its length, signed by whether it turns back.
float sweptProfileVolume(const std::map<int, std::shared_ptr<MultiLine>>& profiles, const MultiLine& path);

}  // namespace zel
