// Model objects with pick meshes of our choosing, placed by their scene nodes, for the scene
// query tests.
#pragma once

#include <memory>
#include <random>
#include <vector>

#include "../../model/ModelTestSupport.h"
#include "model/CollisionManager3.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Quaternion.h"

namespace querytest {

using VORN::Plane;
using VORN::Quaternion;
using VORN::Vector3;

struct MeshSpec {
    std::vector<Vector3> vertices;
    std::vector<int32_t> segments;   // pairs of vertex numbers
    std::vector<int32_t> triangles;  // triples
};

class MeshProbe : public modeltest::Probe {
public:
    void updateCollisionData() override
    {
        ++collisionUpdates;
        dirtyFlags[0] = 0;
        auto p = std::make_shared<zel::Vector3Array>();
        VORN::Aabb box = VORN::Aabb::BOX_NULL;
        for (const Vector3& v : spec.vertices) {
            p->push_back(v);
            box.merge(v);
        }
        // The line mesh gives the object its renderables and bounds; the pick mesh then takes
        // exactly the primitives it was given.
        auto all = std::make_shared<zel::IndexArray>();
        for (int32_t i = 0; i + 1 < static_cast<int32_t>(spec.vertices.size()); ++i) {
            all->push_back(i);
            all->push_back(i + 1);
        }
        setCollisionMesh(box, p, all, nullptr);
        auto s = std::make_shared<zel::IndexArray>();
        for (int32_t i : spec.segments)
            s->push_back(i);
        auto t = std::make_shared<zel::IndexArray>();
        for (int32_t i : spec.triangles)
            t->push_back(i);
        collisionMesh->lineIndices = s;
        collisionMesh->triangleIndices = t;
        collisionMesh->dirty = true;
    }

    MeshSpec spec;
};

// Places the object's node and brings its derived transform up to date.
inline void place(zel::BaseObject& o, const Vector3& position, const Quaternion& orientation, const Vector3& scale)
{
    VORN::SceneNode* node = o.sceneNode();
    node->setPosition(position);
    node->setOrientation(orientation);
    node->setScale(scale);
    node->_getFullTransformUpdated();
}

inline std::shared_ptr<MeshProbe> meshProbe(const MeshSpec& spec)
{
    auto o = zel::makeObject<MeshProbe>();
    o->spec = spec;
    return o;
}

// A box as six planes facing inwards, ordered as a camera looking down -z orders its frustum
// planes (near, far, left, right, top, bottom).
inline void boxPlanes(Plane planes[6], const Vector3& lo, const Vector3& hi)
{
    planes[0] = Plane(Vector3(0, 0, -1), Vector3(0, 0, hi.z));
    planes[2] = Plane(Vector3(1, 0, 0), Vector3(lo.x, 0, 0));
    planes[3] = Plane(Vector3(-1, 0, 0), Vector3(hi.x, 0, 0));
    planes[4] = Plane(Vector3(0, -1, 0), Vector3(0, hi.y, 0));
    planes[5] = Plane(Vector3(0, 1, 0), Vector3(0, lo.y, 0));
    planes[1] = Plane(Vector3(0, 0, 1), Vector3(0, 0, lo.z));
}

// A random small mesh: a few segments and triangles over up to eight vertices in [-1, 1]^3;
// kind 0 both, 1 segments only, 2 triangles only.
inline MeshSpec randomMesh(std::mt19937& rng, int kind)
{
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::uniform_int_distribution<int> count(3, 8);
    MeshSpec m;
    const int n = count(rng);
    for (int i = 0; i < n; ++i)
        m.vertices.emplace_back(u(rng), u(rng), u(rng));
    std::uniform_int_distribution<int32_t> pick(0, n - 1);
    if (kind != 2)
        for (int i = 0; i < 1 + n / 2; ++i) {
            m.segments.push_back(pick(rng));
            m.segments.push_back(pick(rng));
        }
    if (kind != 1)
        for (int i = 0; i < n / 3; ++i)
            for (int c = 0; c < 3; ++c)
                m.triangles.push_back(pick(rng));
    return m;
}

inline Quaternion randomOrientation(std::mt19937& rng)
{
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    Quaternion q(u(rng), u(rng), u(rng), u(rng));
    q.normalise();
    return q;
}

}  // namespace querytest
