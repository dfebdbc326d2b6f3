// The three.js scene of the project upload ("building.json"): a JSON Object document (format
// 4.5) with one group per storey, one mesh object per member of the storey and one indexed
// buffer geometry per member mesh, shared by the storeys a floor layer stands for.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class MoveableMesh;
struct BuildingRecord;

// One mesh of a floor to export: the mesh, its placement relative to the floor and the member
// it stands for.
struct SceneMeshEntry {
    std::shared_ptr<MoveableMesh> mesh;
    VORN::Matrix4 transform = VORN::Matrix4::IDENTITY;
    BaseObject* object = nullptr;
};

// userData.type of a member: 1 slab panel, 2 stair part, 4 wall, 8 beam, 16 column, 0 others.
int sceneMemberKindCode(uint32_t typeFlag);

// The scene's meshes of one floor, in the order slab regions (panels of precast regions, else the
// region), beams, columns, prefabricated walls, plain walls, stairs (flights, landings, reverse
// models), reverse models of the floor.
std::vector<SceneMeshEntry> collectSceneMeshes(BaseObject& floor);

// One mesh split for the scene: every position becomes one output vertex per polygon that uses it
// (flat faces keep their own vertices), in position order; the index of every triangle corner;
// the index type by the corner count; the mesh box's radius and centre.
struct SceneGeometry {
    std::vector<float> positions;  // x, y, z of each output vertex
    std::vector<uint32_t> indices;
    const char* indexType = "Uint8Array";
    float radius = 0;
    VORN::Vector3 centre{0, 0, 0};
};
SceneGeometry splitSceneGeometry(const MoveableMesh& mesh);

// The geometry data of one mesh (attributes, index, bounding sphere): every position is split
// into one output vertex per polygon that uses it, so flat faces keep their own vertices. The
// mesh's own polygons are oriented outward on a copy first; the member's mesh is not changed.
Json::Value sceneGeometryData(const MoveableMesh& mesh);

// The whole document. Objects without a unique id get one first.
Json::Value buildThreeJsScene(BuildingRecord& building, uint64_t projectId);
// The same with the current project's id.
Json::Value buildThreeJsScene(BuildingRecord& building);

// The text the upload stores: the compact writer's form of the document and one newline.
std::string threeJsSceneText(const Json::Value& scene);
// The same text written straight from the model, without the document tree: byte for byte what
// threeJsSceneText(buildThreeJsScene(building, projectId)) gives, in a fraction of the time and
// memory. Objects without a unique id get one first.
std::string writeThreeJsSceneText(BuildingRecord& building, uint64_t projectId);

}  // namespace zel
