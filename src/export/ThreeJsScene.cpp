#include "export/ThreeJsScene.h"

#include <algorithm>
#include <any>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "export/BuildingRecords.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "geometry/MoveableMesh.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/Wall.h"
#include "reverse/VirtualRevModel.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairBase.h"
#include "stair/subStairStair.h"
#include "stair/subStariPlatform.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_outside.h"

namespace zel {

namespace {

using VORN::Matrix4;

bool sizeOk(const std::shared_ptr<MoveableMesh>& mesh)
{
    return mesh && mesh->positions->size() > 3 && mesh->triangles->size() > 3;
}

Json::Value matrixColumns(const Matrix4& m)
{
    Json::Value a(Json::arrayValue);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            a.append(double(m[r][c]));
    return a;
}

Json::Value translationMatrix(double tx, double ty, double tz)
{
    Json::Value a(Json::arrayValue);
    for (double v : {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, tx, ty, tz, 1.0})
        a.append(v);
    return a;
}

// Storey numbers skip 0: below a negative first storey the next one is 1.
int32_t storeyNumber(int32_t first, int32_t i)
{
    const int32_t n = first + i;
    return first < 0 && n >= 0 ? n + 1 : n;
}

// The member kind a reverse model stands for (the type flag of that member), when it says.
uint32_t reverseModelMemberKind(const BaseObject& model)
{
    auto it = model.properties.find("memberKind");
    if (it == model.properties.end())
        return 0;
    if (const auto* v = std::any_cast<uint32_t>(&it->second))
        return *v;
    if (const auto* v = std::any_cast<int32_t>(&it->second))
        return uint32_t(*v);
    return 0;
}

std::shared_ptr<MoveableMesh> meshOf(BaseObject& object)
{
    if (auto* simple = dynamic_cast<SimpleMesh*>(&object))
        return simple->mesh;
    if (auto* part = dynamic_cast<subStairBase*>(&object))
        return part->meshData;
    return nullptr;
}

void addReverseModels(std::vector<SceneMeshEntry>& out, BaseObject& owner, const Matrix4* ownerTransform,
                      bool testSize)
{
    for (VirtualRevModel* model : owner.childrenOfType<VirtualRevModel>()) {
        auto mesh = meshOf(*model);
        if (!mesh || (testSize && !sizeOk(mesh)))
            continue;
        const Matrix4 local = model->getLocalMatrix();
        out.push_back({mesh, ownerTransform ? *ownerTransform * local : local, model});
    }
}

std::string hex(uint64_t v)
{
    return idText(v);
}

}  // namespace

int sceneMemberKindCode(uint32_t typeFlag)
{
    switch (typeFlag) {
    case 0x100000: return 1;
    case 0x400: return 2;
    case 0x8000:
    case 0x4000: return 4;
    case 0x200: return 8;
    case 0x2000: return 16;
    default: return 0;
    }
}

std::vector<SceneMeshEntry> collectSceneMeshes(BaseObject& floor)
{
    std::vector<SceneMeshEntry> out;
    for (Plate* plate : floor.childrenOfType<Plate>()) {
        const Matrix4 P = plate->getLocalMatrix();
        if (plate->layerColours) {
            for (subPlate* panel : plate->childrenOfType<subPlate>())
                if (sizeOk(panel->mesh))
                    out.push_back({panel->mesh, P * panel->getLocalMatrix(), panel});
        } else if (sizeOk(plate->mesh)) {
            out.push_back({plate->mesh, P, plate});
        }
        addReverseModels(out, *plate, &P, false);
    }
    for (Beam2* beam : floor.childrenOfType<Beam2>())
        if (sizeOk(beam->mesh))
            out.push_back({beam->mesh, beam->getLocalMatrix(), beam});
    for (Column2* column : floor.childrenOfType<Column2>())
        if (sizeOk(column->mesh))
            out.push_back({column->mesh, column->getLocalMatrix(), column});
    for (Wall_prefab3D* wall : floor.childrenOfType<Wall_prefab3D>()) {
        subwall_base* a = wall->mergedPart;
        subwall_base* b = wall->outerLeafPart;
        if (!a || !a->bodyMesh)
            continue;
        SceneMeshEntry entry;
        entry.object = wall;
        if (b && b->bodyMesh) {
            auto merged = std::make_shared<MoveableMesh>();
            const Matrix4 ta = a->getLocalMatrix(), tb = b->getLocalMatrix();
            merged->append(*a->bodyMesh, &ta);
            merged->append(*b->bodyMesh, &tb);
            entry.mesh = merged;
            entry.transform = wall->getLocalMatrix();
        } else {
            entry.mesh = a->bodyMesh;
            entry.transform = wall->getLocalMatrix() * a->getLocalMatrix();
        }
        if (sizeOk(entry.mesh))
            out.push_back(entry);
    }
    for (Wall* wall : floor.childrenOfType<Wall>())
        if (sizeOk(wall->mesh))
            out.push_back({wall->mesh, wall->getLocalMatrix(), wall});
    for (Stair* stair : floor.childrenListOf<Stair>()) {
        const Matrix4 S = stair->getLocalMatrix();
        for (subStairStair* flight : stair->collectFlights(false))
            if (sizeOk(flight->meshData))
                out.push_back({flight->meshData, S * flight->getLocalMatrix(), flight});
        for (subStariPlatform* landing : stair->collectPlatforms(false)) {
            if (sizeOk(landing->meshData))
                out.push_back({landing->meshData, S * landing->getLocalMatrix(), landing});
        }
        addReverseModels(out, *stair, &S, false);
    }
    addReverseModels(out, floor, nullptr, true);
    return out;
}

Json::Value sceneGeometryData(const MoveableMesh& source)
{
    MoveableMesh mesh;
    mesh.assign(source);
    mesh.orientPolygonsOutward();
    mesh.releaseSolidQuery();

    const auto& positions = *mesh.positions;
    const auto& idx = *mesh.triangles;
    const auto& poly = *mesh.trianglePolygons;
    const size_t n = idx.size();
    // Per position: the distinct polygons using it (first met first), and its first output vertex.
    std::vector<std::vector<int32_t>> polygonsAt(positions.size());
    for (size_t c = 0; c < n; ++c) {
        const size_t p = size_t(idx[c]);
        if (p >= polygonsAt.size())
            continue;
        const int32_t k = c < poly.size() ? poly[c] : 0;
        auto& list = polygonsAt[p];
        if (std::find(list.begin(), list.end(), k) == list.end())
            list.push_back(k);
    }
    std::vector<int32_t> first(positions.size());
    int32_t total = 0;
    for (size_t p = 0; p < positions.size(); ++p) {
        first[p] = total;
        total += int32_t(polygonsAt[p].size());
    }

    Json::Value data(Json::objectValue);
    Json::Value& position = data["attributes"]["position"];
    position["itemSize"] = 3;
    position["type"] = "Float32Array";
    position["normalized"] = false;
    Json::Value array(Json::arrayValue);
    for (size_t p = 0; p < positions.size(); ++p)
        for (size_t r = 0; r < polygonsAt[p].size(); ++r) {
            array.append(double(positions[p].x));
            array.append(double(positions[p].y));
            array.append(double(positions[p].z));
        }
    position["array"] = std::move(array);

    Json::Value& index = data["index"];
    index["itemSize"] = 1;
    index["type"] = n <= 255 ? "Uint8Array" : n <= 65535 ? "Uint16Array" : "Uint32Array";
    Json::Value indices(Json::arrayValue);
    for (size_t c = 0; c < n; ++c) {
        const size_t p = size_t(idx[c]);
        if (p >= polygonsAt.size()) {
            indices.append(0);
            continue;
        }
        const int32_t k = c < poly.size() ? poly[c] : 0;
        const auto& list = polygonsAt[p];
        const auto place = std::find(list.begin(), list.end(), k) - list.begin();
        indices.append(Json::UInt(first[p] + int32_t(place)));
    }
    index["array"] = std::move(indices);

    const VORN::Aabb& box = source.getBounds();
    Json::Value& sphere = data["boundingSphere"];
    sphere["radius"] = double(box.getRadius());
    Json::Value centre(Json::arrayValue);
    centre.append(double(box.getCenter().x));
    centre.append(double(box.getCenter().y));
    centre.append(double(box.getCenter().z));
    sphere["center"] = std::move(centre);
    return data;
}

Json::Value buildThreeJsScene(BuildingRecord& building, uint64_t projectId)
{
    Json::Value root(Json::objectValue);
    root["metadata"]["version"] = 4.5;
    root["metadata"]["type"] = "Object";
    root["metadata"]["generator"] = "Object3D.toJSON";
    Json::Value& scene = root["object"];
    scene["uuid"] = hex(projectId);
    scene["type"] = "Group";
    scene["name"] = hex(projectId);
    scene["matrix"] = translationMatrix(0, 0, 0);
    // Empty lists rather than null: three.js's loader cannot read null children or geometries.
    scene["children"] = Json::Value(Json::arrayValue);
    root["geometries"] = Json::Value(Json::arrayValue);

    for (const auto& f : building.floors) {
        if (!f || f->getTypeFlag() != FloorLayer::kTypeFlag || f->isRemoved())
            continue;
        auto& floor = static_cast<FloorLayer&>(*f);
        const std::vector<SceneMeshEntry> entries = collectSceneMeshes(floor);
        if (entries.empty())
            continue;
        const VORN::Vector3 at = floor.getPosition();
        const int32_t firstStorey = floor.startFloorNumber();
        std::vector<Json::ArrayIndex> groups;
        double ty = at.y;
        for (int32_t i = 0; i < floor.storeyCount; ++i) {
            Json::Value group(Json::objectValue);
            const std::string name = std::to_string(storeyNumber(firstStorey, i)) + "F";
            group["uuid"] = name;
            group["type"] = "Group";
            group["name"] = name;
            group["matrix"] = translationMatrix(at.x, ty, at.z);
            group["children"] = Json::Value(Json::arrayValue);
            groups.push_back(scene["children"].size());
            scene["children"].append(std::move(group));
            ty += floor.storeyHeight;
        }
        for (const SceneMeshEntry& e : entries) {
            const uint64_t id = uint64_t(e.object->getUniqueId());
            std::string plateid = e.object->layerColours ? makeQualifiedName(*e.object, false) : std::string();
            if (plateid.empty())
                plateid = "unnamed";
            uint32_t flag = e.object->getTypeFlag();
            if (flag == VirtualRevModel::kTypeFlag)
                flag = reverseModelMemberKind(*e.object);
            const int code = sceneMemberKindCode(flag);
            const Json::Value matrix = matrixColumns(e.transform);
            for (size_t j = 0; j < groups.size(); ++j) {
                Json::Value mesh(Json::objectValue);
                mesh["uuid"] = hex(id + j);
                mesh["type"] = "Mesh";
                mesh["name"] = hex(id + j);
                mesh["userData"]["plateid"] = plateid;
                mesh["userData"]["type"] = code;
                mesh["userData"]["prefab"] = e.object->layerColours != 0;
                mesh["matrix"] = matrix;
                mesh["geometry"] = "G-" + hex(id);
                scene["children"][groups[j]]["children"].append(std::move(mesh));
            }
            Json::Value geometry(Json::objectValue);
            geometry["uuid"] = "G-" + hex(id);
            geometry["type"] = "BufferGeometry";
            geometry["data"] = sceneGeometryData(*e.mesh);
            root["geometries"].append(std::move(geometry));
        }
    }
    return root;
}

Json::Value buildThreeJsScene(BuildingRecord& building)
{
    uint64_t projectId = 0;
    if (ObjectManager* manager = ObjectManager::getSingletonPtr()) {
        manager->assignUniqueIds();
        projectId = manager->getProjectId();
    }
    return buildThreeJsScene(building, projectId);
}

std::string threeJsSceneText(const Json::Value& scene)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, scene) + "\n";
}

}  // namespace zel
