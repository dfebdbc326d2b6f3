/*
 * Turns the building's floors into a three.js object scene, either as a jsoncpp tree or directly
 * as JSON text. collectSceneMeshes gathers a floor's meshes with transforms relative to that
 * floor, splitSceneGeometry gives every polygon its own vertices, and the builders store each mesh
 * once under "geometries" and refer to it by id from one group per storey. buildThreeJsScene and
 * writeThreeJsSceneText repeat the same selection, naming and id rules, so a change to one has to
 * be made in the other. Unique ids must be assigned before the entries that take a project id run,
 * because those only read them. The collected entries point at the model's objects without owning
 * them, so the model has to outlive the build.
 */
#include "export/ThreeJsScene.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "export/BuildingRecordWriter.h"
#include "export/BuildingRecords.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/RebarGrades.h"
#include "geometry/MoveableMesh.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/Wall.h"
#include "reverse/TabPhaseResoult.h"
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

// The second count is of triangle corners, not triangles, so a single triangle (3 positions, 3
// corners) is rejected along with empty meshes and null pointers.
bool sizeOk(const std::shared_ptr<MoveableMesh>& mesh)
{
    return mesh && mesh->positions->size() > 3 && mesh->triangles->size() > 3;
}

// three.js reads a matrix as 16 numbers column by column, so m[r][c] lands at place c * 4 + r. For
// example m[0][3] becomes element 12, the place where translationMatrix puts tx.
Json::Value matrixColumns(const Matrix4& m)
{
    Json::Value a(Json::arrayValue);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            a.append(double(m[r][c]));
    return a;
}

// Written out in the same column order as matrixColumns: the translation takes elements 12 to 14
// and the closing 1 is element 15.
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
    // With first = -2 the storeys 0 to 3 give -2, -1, 1, 2: the shift starts once the sum reaches
    // 0. A first storey of 0 or above is counted on without a shift, so 0 itself stays possible
    // there.
    return first < 0 && n >= 0 ? n + 1 : n;
}

// The member kind a reverse model stands for (the type flag of that member), from the component
// type of its drawing record; 0 without one.
uint32_t reverseModelMemberKind(const BaseObject& model)
{
    if (!model.drawingResult)
        return 0;
    // The results are type flags that sceneMemberKindCode understands, so both steps together take
    // component types 0, 1, 2, 3, 4 to the codes 1, 4, 8, 16, 2. A new component type needs a case
    // in both switches, or it ends as code 0.
    switch (model.drawingResult->componentType) {
    case 0: return 0x100000;
    case 1: return 0x8000;
    case 2: return 0x200;
    case 3: return 0x2000;
    case 4: return 0x400;
    default: return 0;
    }
}

// The mesh sits in a different member depending on the class, so the object's dynamic type
// decides. Any other class yields null, which addReverseModels takes as nothing to draw.
std::shared_ptr<MoveableMesh> meshOf(BaseObject& object)
{
    if (auto* simple = dynamic_cast<SimpleMesh*>(&object))
        return simple->mesh;
    if (auto* part = dynamic_cast<subStairBase*>(&object))
        return part->meshData;
    return nullptr;
}

// Appends the reverse models directly under owner. ownerTransform carries the owner's place in the
// floor; null means the owner is the floor itself, and the model's own matrix is then already
// relative to it. With testSize false only a missing mesh is skipped, so a very small or empty one
// still gets an entry.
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

// Geometry uuids and the references to them both pass through here, which keeps them equal; a
// second way of formatting ids would break the link between mesh and geometry.
std::string hex(uint64_t v)
{
    return idText(v);
}

// Each member is drawn in its display layer's default colour: one material per layer in use.
std::string materialId(const BaseObject& object) { return "M-" + std::to_string(std::clamp(object.layerIndex, 0, 29)); }

// Reads the layer number back from behind the "M-" of materialId, so the prefix length and the 2
// belong together. The channels are packed as red, green, blue from the high byte down: 1.0, 0.5,
// 0.0 gives 255, 128, 0 and so 0xFF8000. Channels have to lie between 0 and 1, since a larger one
// would spill into its neighbour's bits.
int64_t materialColour(const std::string& id)
{
    const SceneColour c = defaultSceneColour(std::stoi(id.substr(2)));
    const auto byte = [](float v) { return int64_t(std::lround(double(v) * 255.0)); };
    return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// The storey groups of a floor: its storeys from the floor's place in the building upward.
double storeyGroupY(const FloorLayer& floor, int32_t i)
{
    // For a floor at y = 6 with a storey height of 3, storeys 0, 1 and 2 stand at 6, 9 and 12.
    return double(floorOriginInBuilding(floor).y) + double(i) * double(floor.storeyHeight);
}

}  // namespace

// Gives the number stored as userData "type" of a mesh. Two flags share the code 4, so the flag
// can't be recovered from the code, and an unlisted flag gives 0 rather than an error.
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

// Builds the draw list of one floor, with each transform leading from mesh coordinates to floor
// coordinates; the storey groups add the floor's own place later. The order of the entries decides
// the order of geometries, materials and group children in the output.
std::vector<SceneMeshEntry> collectSceneMeshes(BaseObject& floor)
{
    std::vector<SceneMeshEntry> out;
    for (Plate* plate : floor.childrenOfType<Plate>()) {
        const Matrix4 P = plate->getLocalMatrix();
        // A plate with layerColours set is drawn through its panels, one entry each with its own
        // id and name, and its own mesh is left out so the same slab isn't drawn twice. Other
        // plates are drawn whole.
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
        // The merged part's body is the condition for the whole wall: without it the wall gets no
        // entry, even if the outer leaf has a body.
        if (!a || !a->bodyMesh)
            continue;
        SceneMeshEntry entry;
        entry.object = wall;
        // Both bodies go into one new mesh so that the wall stays a single scene object with a
        // single id. Each part's matrix is applied to its vertices during the append, which leaves
        // only the wall's matrix for the entry. With one body the mesh is shared instead and the
        // part's matrix is multiplied into the transform.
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
    // Flights and landings get separate entries, both relative to the stair, so S comes first in
    // each product.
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
    // Reverse models directly under the floor must pass sizeOk, unlike those under plates and
    // stairs.
    addReverseModels(out, floor, nullptr, true);
    return out;
}

// Gives each polygon its own copy of the positions it uses, while triangles inside one polygon go
// on sharing vertices. Normals computed from the result therefore don't blend across the edges
// between polygons. A cube with 8 positions, 6 faces and 36 corners comes out with 24 vertices, as
// each position belongs to 3 faces, and still 36 indices.
SceneGeometry splitSceneGeometry(const MoveableMesh& source)
{
    // The turning of polygons works on a copy because the source belongs to the model. The
    // references below are taken after it, so they see the turned triangles.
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
        // A negative index becomes a huge size_t and fails this same test, so one comparison
        // covers both ends of the range.
        if (p >= polygonsAt.size())
            continue;
        // Corners without a polygon number count as polygon 0. The index pass below has to use the
        // same rule, or its search would miss the number stored here.
        const int32_t k = c < poly.size() ? poly[c] : 0;
        auto& list = polygonsAt[p];
        if (std::find(list.begin(), list.end(), k) == list.end())
            list.push_back(k);
    }
    // Running totals turn the per-position lists into vertex numbers. Counts of 3, 0 and 2 give
    // first = 0, 3, 3 and a total of 5; a position no triangle uses takes no output vertex.
    std::vector<uint32_t> first(positions.size());
    uint32_t total = 0;
    for (size_t p = 0; p < positions.size(); ++p) {
        first[p] = total;
        total += uint32_t(polygonsAt[p].size());
    }
    SceneGeometry g;
    g.positions.reserve(size_t(total) * 3);
    // Vertices must be written in the order that first was counted in: by position, then by place
    // in that position's polygon list.
    for (size_t p = 0; p < positions.size(); ++p)
        for (size_t r = 0; r < polygonsAt[p].size(); ++r) {
            g.positions.push_back(positions[p].x);
            g.positions.push_back(positions[p].y);
            g.positions.push_back(positions[p].z);
        }
    g.indices.reserve(n);
    for (size_t c = 0; c < n; ++c) {
        const size_t p = size_t(idx[c]);
        if (p >= polygonsAt.size()) {
            // A placeholder index keeps the corner count, so the triangles after it still start at
            // multiples of three.
            g.indices.push_back(0);
            continue;
        }
        const int32_t k = c < poly.size() ? poly[c] : 0;
        const auto& list = polygonsAt[p];
        // The search succeeds for every corner that gets here, because the first pass stored the
        // same polygon number for it. With first[p] = 3 and the polygon in second place, the
        // vertex is 4.
        g.indices.push_back(first[p] + uint32_t(std::find(list.begin(), list.end(), k) - list.begin()));
    }
    // The width is chosen from the number of corners, not the highest vertex number. That is
    // enough because each output vertex is used by at least one corner, so indices stay below n:
    // 36 corners fit Uint8Array, 300 need Uint16Array.
    g.indexType = n <= 255 ? "Uint8Array" : n <= 65535 ? "Uint16Array" : "Uint32Array";
    const VORN::Aabb& box = source.getBounds();
    g.radius = box.getRadius();
    g.centre = box.getCenter();
    return g;
}

// Makes the "data" part of a three.js BufferGeometry. No normals are written, only positions,
// indices and the bounding sphere.
Json::Value sceneGeometryData(const MoveableMesh& source)
{
    const SceneGeometry g = splitSceneGeometry(source);
    Json::Value data(Json::objectValue);
    // This reference stays valid while data gains further members, because jsoncpp keeps an
    // object's members in a map.
    Json::Value& position = data["attributes"]["position"];
    position["itemSize"] = 3;
    position["type"] = "Float32Array";
    position["normalized"] = false;
    Json::Value array(Json::arrayValue);
    for (float v : g.positions)
        array.append(double(v));
    position["array"] = std::move(array);
    Json::Value& index = data["index"];
    index["itemSize"] = 1;
    index["type"] = g.indexType;
    Json::Value indices(Json::arrayValue);
    for (uint32_t v : g.indices)
        indices.append(Json::UInt(v));
    index["array"] = std::move(indices);
    Json::Value& sphere = data["boundingSphere"];
    sphere["radius"] = double(g.radius);
    Json::Value centre(Json::arrayValue);
    centre.append(double(g.centre.x));
    centre.append(double(g.centre.y));
    centre.append(double(g.centre.z));
    sphere["center"] = std::move(centre);
    return data;
}

Json::Value buildThreeJsScene(BuildingRecord& building, uint64_t projectId)
{
    Json::Value root(Json::objectValue);
    root["metadata"]["version"] = 4.5;
    root["metadata"]["type"] = "Object";
    root["metadata"]["generator"] = "Object3D.toJSON";
    // Held while root gains its lists below, which jsoncpp's map of members allows.
    Json::Value& scene = root["object"];
    scene["uuid"] = hex(projectId);
    scene["type"] = "Group";
    scene["name"] = hex(projectId);
    scene["matrix"] = translationMatrix(0, 0, 0);
    // Empty lists rather than null: three.js's loader cannot read null children or geometries.
    scene["children"] = Json::Value(Json::arrayValue);
    root["geometries"] = Json::Value(Json::arrayValue);
    root["materials"] = Json::Value(Json::arrayValue);
    std::vector<std::string> materials;

    for (const auto& f : building.floors) {
        // The type flag is compared before the cast below, which has no check of its own.
        if (!f || f->getTypeFlag() != FloorLayer::kTypeFlag || f->isRemoved())
            continue;
        auto& floor = static_cast<FloorLayer&>(*f);
        const std::vector<SceneMeshEntry> entries = collectSceneMeshes(floor);
        if (entries.empty())
            continue;
        const VORN::Vector3 at = floorOriginInBuilding(floor);
        const int32_t firstStorey = floor.startFloorNumber();
        // Places of the groups in the scene's child list rather than references to them. A floor's
        // groups don't start at 0 once an earlier floor has added its own.
        std::vector<Json::ArrayIndex> groups;
        for (int32_t i = 0; i < floor.storeyCount; ++i) {
            Json::Value group(Json::objectValue);
            const std::string name = std::to_string(storeyNumber(firstStorey, i)) + "F";
            group["uuid"] = name;
            group["type"] = "Group";
            group["name"] = name;
            group["matrix"] = translationMatrix(at.x, storeyGroupY(floor, i), at.z);
            group["children"] = Json::Value(Json::arrayValue);
            groups.push_back(scene["children"].size());
            scene["children"].append(std::move(group));
        }
        for (const SceneMeshEntry& e : entries) {
            const uint64_t id = uint64_t(e.object->getUniqueId());
            // Only objects with layerColours set are looked up by name; the others, and those
            // whose name comes back empty, share the text "unnamed".
            std::string plateid = e.object->layerColours ? makeQualifiedName(*e.object, false) : std::string();
            if (plateid.empty())
                plateid = "unnamed";
            uint32_t flag = e.object->getTypeFlag();
            // A reverse model reports the kind of the member it stands for, as its own flag has no
            // code in sceneMemberKindCode.
            if (flag == VirtualRevModel::kTypeFlag)
                flag = reverseModelMemberKind(*e.object);
            const int code = sceneMemberKindCode(flag);
            const Json::Value matrix = matrixColumns(e.transform);
            const std::string material = materialId(*e.object);
            if (std::find(materials.begin(), materials.end(), material) == materials.end()) {
                materials.push_back(material);
                Json::Value entry(Json::objectValue);
                entry["uuid"] = material;
                entry["type"] = "MeshLambertMaterial";
                entry["color"] = Json::Int64(materialColour(material));
                root["materials"].append(std::move(entry));
            }
            // The member is repeated in every storey with the same matrix, and only the group's
            // matrix differs. Storey j takes id + j, so a member with id 500 on three storeys uses
            // 500, 501 and 502, all pointing to the geometry of 500. These stay distinct as long
            // as members' ids lie at least storeyCount apart.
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
                mesh["material"] = material;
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

// Ids are assigned before anything reads them, since meshes and geometries are named by them.
// Without an ObjectManager the ids are taken as they stand and the project id is 0.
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


namespace {

// The compact JSON text jsoncpp's writer makes (no blanks, members in byte order of their keys,
// doubles as "%.17g" with ".0" added to a whole number, UTF-8 kept, control characters escaped).
class SceneTextWriter {
public:
    std::string out;

    void raw(std::string_view text) { out.append(text); }
    void number(double v)
    {
        // JSON has no form for these values: NaN becomes null, and the infinities become numbers
        // too large for a double, which parsers commonly read back as infinity.
        if (!std::isfinite(v)) {
            raw(std::isnan(v) ? "null" : v < 0 ? "-1e+9999" : "1e+9999");
            return;
        }
        char buffer[40];
        // 17 significant digits are enough to read back the same double, and to_chars ignores the
        // locale, so the decimal sign stays a point. The longest result is about 24 characters,
        // well within the buffer.
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 17);
        std::string_view text(buffer, size_t(end - buffer));
        out.append(text);
        // 3 becomes 3.0, while 0.5 and 1e+20 already read as non-integers and stay as they are.
        if (text.find('.') == std::string_view::npos && text.find('e') == std::string_view::npos)
            out.append(".0");
    }
    // Callers cast to one of the two 64-bit types, because a uint32_t argument would fit both
    // overloads equally and not compile.
    void integer(uint64_t v)
    {
        char buffer[24];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
        out.append(buffer, size_t(end - buffer));
    }
    void integer(int64_t v)
    {
        char buffer[24];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
        out.append(buffer, size_t(end - buffer));
    }
    void string(std::string_view text)
    {
        out.push_back('"');
        for (char ch : text) {
            // Where char is signed, the bytes of a UTF-8 character are negative and would be
            // caught by the test for control characters; as unsigned they are 0x80 or more and
            // pass through unchanged.
            const auto c = static_cast<unsigned char>(ch);
            switch (c) {
            case '"': raw("\\\""); break;
            case '\\': raw("\\\\"); break;
            case '\b': raw("\\b"); break;
            case '\f': raw("\\f"); break;
            case '\n': raw("\\n"); break;
            case '\r': raw("\\r"); break;
            case '\t': raw("\\t"); break;
            default:
                if (c < 0x20) {
                    static const char hexDigits[] = "0123456789ABCDEF";
                    raw("\\u00");
                    out.push_back(hexDigits[c >> 4]);
                    out.push_back(hexDigits[c & 0xF]);
                } else {
                    out.push_back(ch);
                }
            }
        }
        out.push_back('"');
    }
    // Writes no comma; the callers place those between members themselves.
    void key(std::string_view name)
    {
        string(name);
        out.push_back(':');
    }
    void matrixColumns(const VORN::Matrix4& m)
    {
        out.push_back('[');
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                if (c || r)
                    out.push_back(',');
                number(double(m[r][c]));
            }
        out.push_back(']');
    }
    void translation(double tx, double ty, double tz)
    {
        const double v[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1};
        out.push_back('[');
        for (int i = 0; i < 16; ++i) {
            if (i)
                out.push_back(',');
            number(v[i]);
        }
        out.push_back(']');
    }
};

// What writeThreeJsSceneText needs of one floor after the collecting pass. groupNames and groupY
// run in parallel, one element per storey, and tx and tz are shared by all its storeys.
struct SceneFloor {
    std::vector<SceneMeshEntry> entries;
    std::vector<std::string> groupNames;
    std::vector<double> groupY;
    double tx = 0, tz = 0;
};

}  // namespace

// Writes the scene as text without building the jsoncpp tree. Keys are written by hand in byte
// order, the order jsoncpp's sorted members come out in, so a new key has to go in at its sorted
// place.
std::string writeThreeJsSceneText(BuildingRecord& building, uint64_t projectId)
{
    // Floors are collected first because geometries, materials and groups are separate stretches
    // of the text, each needing its own pass over the entries. Keeping the entries also means that
    // prefabricated walls are merged just once.
    std::vector<SceneFloor> floors;
    for (const auto& f : building.floors) {
        if (!f || f->getTypeFlag() != FloorLayer::kTypeFlag || f->isRemoved())
            continue;
        auto& floor = static_cast<FloorLayer&>(*f);
        SceneFloor sf;
        sf.entries = collectSceneMeshes(floor);
        if (sf.entries.empty())
            continue;
        const VORN::Vector3 at = floorOriginInBuilding(floor);
        sf.tx = at.x;
        sf.tz = at.z;
        const int32_t firstStorey = floor.startFloorNumber();
        for (int32_t i = 0; i < floor.storeyCount; ++i) {
            sf.groupNames.push_back(std::to_string(storeyNumber(firstStorey, i)) + "F");
            sf.groupY.push_back(storeyGroupY(floor, i));
        }
        floors.push_back(std::move(sf));
    }

    SceneTextWriter w;
    w.raw("{");
    w.key("geometries");
    w.raw("[");
    // Runs on across floors, since the geometries of all floors form one list.
    bool firstGeometry = true;
    for (const SceneFloor& sf : floors)
        for (const SceneMeshEntry& e : sf.entries) {
            if (!firstGeometry)
                w.raw(",");
            firstGeometry = false;
            // Lives for one entry only, so a single split mesh is in memory at a time besides the
            // growing text.
            const SceneGeometry g = splitSceneGeometry(*e.mesh);
            w.raw("{");
            w.key("data");
            w.raw("{");
            w.key("attributes");
            w.raw("{");
            w.key("position");
            w.raw("{");
            w.key("array");
            w.raw("[");
            for (size_t i = 0; i < g.positions.size(); ++i) {
                if (i)
                    w.raw(",");
                w.number(double(g.positions[i]));
            }
            w.raw("],");
            w.key("itemSize");
            w.raw("3,");
            w.key("normalized");
            w.raw("false,");
            w.key("type");
            w.string("Float32Array");
            w.raw("}},");
            w.key("boundingSphere");
            w.raw("{");
            w.key("center");
            w.raw("[");
            w.number(double(g.centre.x));
            w.raw(",");
            w.number(double(g.centre.y));
            w.raw(",");
            w.number(double(g.centre.z));
            w.raw("],");
            w.key("radius");
            w.number(double(g.radius));
            w.raw("},");
            w.key("index");
            w.raw("{");
            w.key("array");
            w.raw("[");
            for (size_t i = 0; i < g.indices.size(); ++i) {
                if (i)
                    w.raw(",");
                w.integer(uint64_t(g.indices[i]));
            }
            w.raw("],");
            w.key("itemSize");
            w.raw("1,");
            w.key("type");
            w.string(g.indexType);
            w.raw("}},");
            w.key("type");
            w.string("BufferGeometry");
            w.raw(",");
            w.key("uuid");
            w.string("G-" + hex(uint64_t(e.object->getUniqueId())));
            w.raw("}");
        }
    w.raw("],");
    w.key("materials");
    w.raw("[");
    std::vector<std::string> materials;
    for (const SceneFloor& sf : floors)
        for (const SceneMeshEntry& e : sf.entries) {
            const std::string material = materialId(*e.object);
            if (std::find(materials.begin(), materials.end(), material) != materials.end())
                continue;
            // The list of materials already written doubles as the comma test, so this has to come
            // before the push_back.
            if (!materials.empty())
                w.raw(",");
            materials.push_back(material);
            w.raw("{");
            w.key("color");
            w.integer(materialColour(material));
            w.raw(",");
            w.key("type");
            w.string("MeshLambertMaterial");
            w.raw(",");
            w.key("uuid");
            w.string(material);
            w.raw("}");
        }
    w.raw("],");
    w.key("metadata");
    w.raw("{");
    w.key("generator");
    w.string("Object3D.toJSON");
    w.raw(",");
    w.key("type");
    w.string("Object");
    w.raw(",");
    w.key("version");
    w.number(4.5);
    w.raw("},");
    w.key("object");
    w.raw("{");
    w.key("children");
    w.raw("[");
    // Counts over all floors, as the last group of one floor and the first of the next also need a
    // comma between them.
    bool firstGroup = true;
    for (const SceneFloor& sf : floors) {
        for (size_t j = 0; j < sf.groupNames.size(); ++j) {
            if (!firstGroup)
                w.raw(",");
            firstGroup = false;
            w.raw("{");
            w.key("children");
            w.raw("[");
            // The whole entry list is written again for each storey: 40 entries on 2 storeys make
            // 80 mesh nodes but 40 geometries.
            for (size_t k = 0; k < sf.entries.size(); ++k) {
                const SceneMeshEntry& e = sf.entries[k];
                const uint64_t id = uint64_t(e.object->getUniqueId());
                std::string plateid = e.object->layerColours ? makeQualifiedName(*e.object, false) : std::string();
                if (plateid.empty())
                    plateid = "unnamed";
                uint32_t flag = e.object->getTypeFlag();
                if (flag == VirtualRevModel::kTypeFlag)
                    flag = reverseModelMemberKind(*e.object);
                if (k)
                    w.raw(",");
                w.raw("{");
                w.key("geometry");
                w.string("G-" + hex(id));
                w.raw(",");
                w.key("material");
                w.string(materialId(*e.object));
                w.raw(",");
                w.key("matrix");
                w.matrixColumns(e.transform);
                w.raw(",");
                w.key("name");
                w.string(hex(id + j));
                w.raw(",");
                w.key("type");
                w.string("Mesh");
                w.raw(",");
                w.key("userData");
                w.raw("{");
                w.key("plateid");
                w.string(plateid);
                w.raw(",");
                w.key("prefab");
                w.raw(e.object->layerColours != 0 ? "true" : "false");
                w.raw(",");
                w.key("type");
                w.integer(int64_t(sceneMemberKindCode(flag)));
                w.raw("},");
                w.key("uuid");
                w.string(hex(id + j));
                w.raw("}");
            }
            w.raw("],");
            w.key("matrix");
            w.translation(sf.tx, sf.groupY[j], sf.tz);
            w.raw(",");
            w.key("name");
            w.string(sf.groupNames[j]);
            w.raw(",");
            w.key("type");
            w.string("Group");
            w.raw(",");
            w.key("uuid");
            w.string(sf.groupNames[j]);
            w.raw("}");
        }
    }
    w.raw("],");
    w.key("matrix");
    w.translation(0, 0, 0);
    w.raw(",");
    w.key("name");
    w.string(hex(projectId));
    w.raw(",");
    w.key("type");
    w.string("Group");
    w.raw(",");
    w.key("uuid");
    w.string(hex(projectId));
    // Closes the scene object and the root; the line end matches the one threeJsSceneText adds.
    w.raw("}}\n");
    // out is a member of w, not a local variable, so without the move the whole text would be
    // copied.
    return std::move(w.out);
}

}  // namespace zel
