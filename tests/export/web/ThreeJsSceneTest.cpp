// The three.js scene of the upload: geometry data (vertex split, index types), storey groups and
// shared geometries, read back by three.js's own ObjectLoader under node.
#include <gtest/gtest.h>

#include <json/json.h>

#include <filesystem>

#include "../../model/PostLoadTestFakes.h"
#include "../../support/TestPaths.h"
#include "../../support/TestSupport.h"
#include "beam/Beam2.h"
#include "export/ThreeJsScene.h"
#include "floor/FloorLayer.h"
#include "geometry/MoveableMesh.h"
#include "model/ObjectManager.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

using namespace zel;

namespace {

// An axis-aligned box as six quads; inward flips every face's winding.
std::shared_ptr<MoveableMesh> boxMesh(VORN::Vector3 lo, VORN::Vector3 hi, bool inward = false)
{
    auto mesh = std::make_shared<MoveableMesh>();
    for (int i = 0; i < 8; ++i)
        mesh->positions->push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        PolygonData poly;
        if (inward)
            poly.loops.push_back({f[3], f[2], f[1], f[0]});
        else
            poly.loops.push_back({f[0], f[1], f[2], f[3]});
        mesh->polygons->push_back(std::move(poly));
    }
    mesh->updatePolygonNormals();
    mesh->computeBounds();
    return mesh;
}

// A mesh of n corners over 4 positions, each used by two polygon numbers, without polygon records
// (nothing to orient).
std::shared_ptr<MoveableMesh> cornerMesh(size_t n)
{
    auto mesh = std::make_shared<MoveableMesh>();
    for (int i = 0; i < 4; ++i)
        mesh->positions->push_back({float(i), 0, 0});
    for (size_t c = 0; c < n; ++c) {
        mesh->triangles->push_back(int(c % 4));
        mesh->trianglePolygons->push_back(int((c / 4) % 2));
    }
    mesh->computeBounds();
    return mesh;
}

struct SceneModel {
    ObjectManager manager;
    std::shared_ptr<modeltest::RecordingServices> services = std::make_shared<modeltest::RecordingServices>();
    SceneModel()
    {
        manager.serviceOverride = services;
        manager.postLoadOverride = std::make_shared<PostLoadSteps>();
    }
};

// three.js's ObjectLoader over the written text; the parsed summary of check_scene.js.
Json::Value loadInThree(const std::string& text)
{
    const std::string modules = std::string(testsupport::sourceDir()) + "/tests/node_modules/three";
    if (!std::filesystem::exists(modules) || !std::filesystem::exists("/usr/bin/node"))
        return Json::Value::nullSingleton();
    testsupport::TempDir dir;
    const auto file = dir.path() / "building.json";
    testsupport::writeFileBytes(file, text);
    std::string out;
    const int status = testsupport::runProgram(
        {"/usr/bin/node", std::string(testsupport::sourceDir()) + "/tests/scripts/web/check_scene.js", file.string()},
        &out);
    EXPECT_EQ(status, 0) << out;
    Json::Value v;
    Json::CharReaderBuilder rb;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(rb.newCharReader());
    EXPECT_TRUE(reader->parse(out.data(), out.data() + out.size(), &v, &errors)) << errors << out;
    return v;
}

}  // namespace

TEST(ThreeJsSceneTest, CubeSplitsIntoFaceVerticesOnACopy)
{
    auto cube = boxMesh({0, 0, 0}, {1, 2, 3}, true);
    const std::vector<int> before(cube->triangles->begin(), cube->triangles->end());
    const Json::Value data = sceneGeometryData(*cube);
    EXPECT_EQ(data["attributes"]["position"]["array"].size(), 24u * 3);
    EXPECT_EQ(data["index"]["array"].size(), 36u);
    EXPECT_EQ(data["index"]["type"].asString(), "Uint8Array");
    EXPECT_NEAR(data["boundingSphere"]["radius"].asDouble(), std::sqrt(0.25 + 1 + 2.25), 1e-6);
    EXPECT_DOUBLE_EQ(data["boundingSphere"]["center"][1].asDouble(), 1.0);
    // The member's own mesh keeps its winding.
    EXPECT_EQ(std::vector<int>(cube->triangles->begin(), cube->triangles->end()), before);
    // No output vertex is shared by two faces: every index value is used by one face only.
    std::map<unsigned, int> faceOf;
    const Json::Value& idx = data["index"]["array"];
    for (Json::ArrayIndex c = 0; c < idx.size(); ++c) {
        const int face = (*cube->trianglePolygons)[c];
        auto [it, fresh] = faceOf.emplace(idx[c].asUInt(), face);
        EXPECT_EQ(it->second, face) << c;
    }
    EXPECT_EQ(faceOf.size(), 24u);

    struct Case {
        size_t corners;
        const char* type;
    };
    for (const Case& c : {Case{255, "Uint8Array"}, Case{256, "Uint16Array"}, Case{65535, "Uint16Array"},
                          Case{65536, "Uint32Array"}}) {
        const Json::Value d = sceneGeometryData(*cornerMesh(c.corners));
        EXPECT_EQ(d["index"]["type"].asString(), c.type) << c.corners;
        EXPECT_EQ(d["attributes"]["position"]["array"].size(), 8u * 3) << c.corners;  // 4 positions x 2 polygons
    }
}

TEST(ThreeJsSceneTest, StoreysShareGeometriesAndLoadInThree)
{
    SceneModel m;
    BuildingRecord& b = m.manager.currentBuilding();
    b.firstStorey = -1;
    auto lower = b.addFloor(2);
    auto upper = b.addFloor(1);
    b.addFloor(1);  // nothing to show: no group, no geometry
    lower->storeyHeight = 3.0f;
    // Both floors where the view shows a single storey: the scene still stacks them by their
    // elevations (the tops of their storeys, where their members hang from).
    lower->setPositionPlain({10, 0, 20});
    upper->setPositionPlain({10, 0, 20});

    auto precast = makeObject<Plate>();
    lower->addChild(precast);
    precast->setPositionPlain({1, 0, 0});
    auto panel = makeObject<subPlate>();
    precast->addChild(panel);
    panel->setPositionPlain({0, 0, 2});
    panel->mesh = boxMesh({0, 0, 0}, {2, 0.1f, 3});
    panel->uniqueId = 0x500;
    panel->name = "P1";
    panel->verbatimName = 1;

    auto cast = makeObject<Plate>();
    upper->addChild(cast);
    cast->layerColours = 0;
    cast->mesh = boxMesh({0, 0, 0}, {5, 0.2f, 5});
    cast->uniqueId = 0x700;

    auto tiny = makeObject<Beam2>();  // three positions: left out
    upper->addChild(tiny);
    tiny->mesh = cornerMesh(6);
    tiny->mesh->positions->resize(3);

    const Json::Value scene = buildThreeJsScene(b, 0xabc0);
    EXPECT_EQ(scene["object"]["uuid"].asString(), "abc0");
    const Json::Value& groups = scene["object"]["children"];
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0]["name"].asString(), "-1F");
    EXPECT_EQ(groups[1]["name"].asString(), "1F");  // no storey 0
    EXPECT_EQ(groups[2]["name"].asString(), "2F");
    EXPECT_DOUBLE_EQ(groups[0]["matrix"][13].asDouble(), 3.0);
    EXPECT_DOUBLE_EQ(groups[1]["matrix"][13].asDouble(), 6.0);
    EXPECT_DOUBLE_EQ(groups[2]["matrix"][13].asDouble(), 9.0);
    EXPECT_EQ(groups[0]["children"][0]["uuid"].asString(), "500");
    EXPECT_EQ(groups[1]["children"][0]["uuid"].asString(), "501");
    EXPECT_EQ(groups[1]["children"][0]["geometry"].asString(), "G-500");
    EXPECT_EQ(groups[0]["children"][0]["userData"]["plateid"].asString(), "P1");
    EXPECT_EQ(groups[0]["children"][0]["userData"]["type"].asInt(), 1);
    EXPECT_EQ(groups[2]["children"][0]["userData"]["plateid"].asString(), "unnamed");
    EXPECT_EQ(groups[2]["children"][0]["userData"]["type"].asInt(), 0);
    EXPECT_FALSE(groups[2]["children"][0]["userData"]["prefab"].asBool());
    ASSERT_EQ(scene["geometries"].size(), 2u);

    const std::string text = threeJsSceneText(scene);
    ASSERT_EQ(text.back(), '\n');
    // The direct writer gives the same bytes as the document and jsoncpp's compact writer, also
    // for names that need escaping and numbers of every form.
    EXPECT_EQ(writeThreeJsSceneText(b, 0xabc0), text);
    panel->name = "P\"1\\\t\x01板";
    panel->setPositionPlain({1e-7f, -0.0f, 123456789.0f});
    lower->storeyHeight = 0.1f;
    EXPECT_EQ(writeThreeJsSceneText(b, 0xabc0), threeJsSceneText(buildThreeJsScene(b, 0xabc0)));
    panel->name = "P1";
    panel->setPositionPlain({0, 0, 2});
    lower->storeyHeight = 3.0f;
    EXPECT_LT(text.find("\"geometries\""), text.find("\"metadata\""));
    const Json::Value three = loadInThree(text);
    if (three.isNull())
        GTEST_SKIP() << "three is not installed (npm ci in tests/)";
    EXPECT_EQ(three["distinctGeometries"].asInt(), 2);
    ASSERT_EQ(three["meshes"].size(), 3u);
    // matrixWorld = storey translation x entry transform (plate x panel): column-major.
    const double expectedT[3][3] = {{11, 3, 22}, {11, 6, 22}, {10, 9, 20}};
    for (Json::ArrayIndex k = 0; k < 3; ++k) {
        const Json::Value& mesh = three["meshes"][k];
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(mesh["matrixWorld"][12 + a].asDouble(), expectedT[k][a], 1e-6) << k << "," << a;
        EXPECT_EQ(mesh["vertices"].asInt(), 24);
        EXPECT_EQ(mesh["indices"].asInt(), 36);
        EXPECT_EQ(mesh["indexType"].asString(), "Uint8Array");
        EXPECT_LT(mesh["maxIndex"].asInt(), 24);
    }
    // Each member in its display layer's colour (slabs: 247, 200, 161), not the loader's white.
    for (Json::ArrayIndex k = 0; k < 3; ++k) {
        EXPECT_EQ(three["meshes"][k]["material"]["type"].asString(), "MeshLambertMaterial") << k;
        EXPECT_EQ(three["meshes"][k]["material"]["color"].asInt(), 0xF7C8A1) << k;
    }
    EXPECT_EQ(three["meshes"][0]["geometry"], three["meshes"][1]["geometry"]);
    EXPECT_EQ(three["meshes"][1]["userData"]["plateid"].asString(), "P1");
}

TEST(ThreeJsSceneTest, EmptyBuildingWritesEmptyListsThatLoad)
{
    SceneModel m;
    BuildingRecord& b = m.manager.currentBuilding();
    b.addFloor(1);
    const Json::Value scene = buildThreeJsScene(b, 0x10);
    EXPECT_TRUE(scene["object"]["children"].isArray());
    EXPECT_EQ(scene["object"]["children"].size(), 0u);
    EXPECT_TRUE(scene["geometries"].isArray());
    EXPECT_EQ(scene["metadata"]["version"].asDouble(), 4.5);
    EXPECT_EQ(writeThreeJsSceneText(b, 0x10), threeJsSceneText(scene));
    const Json::Value three = loadInThree(threeJsSceneText(scene));
    if (three.isNull())
        GTEST_SKIP() << "three is not installed (npm ci in tests/)";
    EXPECT_EQ(three["meshes"].size(), 0u);
}
