// The scene a run of refresh passes leaves behind does not depend on whether renderables and
// geometry shells (with their lists) are made from reused memory or from the allocator, nor on
// whether the sub-renderables' shader values are bound in place or set by key as first made,
// and the pick meshes the records build when first read are those built at once from the same
// arrays.
#include <cstring>
#include <random>
#include <sstream>

#include "ModelTestSupport.h"
#include "render/RecycledBlocks.h"
#include "render/SubDynamicRenderable.h"
#include "vorn/core/Any.h"
#include "vorn/core/Ray.h"

using namespace zel;

namespace {

// Plays the same random run of making, changing and dropping objects under different memory and
// binding settings and compares the scenes as text. randomSpec gives each Member its mesh, the
// refresh pass has Member build renderables and a collision record from it, and describeScene
// writes the result down after each pass. The settings are switches shared by the process, so
// runScenario sets them at its start and puts them back at its end. The arrays here are flat: two
// entries of lines make a segment, three of triangles a triangle, and normalIndices runs beside
// triangles, one per corner.
struct MeshSpec {
    std::vector<VORN::Vector3> positions;
    std::vector<int32_t> lines;
    std::vector<VORN::Vector3> facePositions;
    std::vector<VORN::Vector3> normals;
    std::vector<int32_t> triangles;
    std::vector<int32_t> normalIndices;
};

// Small meshes with the edge cases the builders meet: no lines (the object waits for a mesh),
// one vertex, repeated and degenerate segments and triangles, shared corners.
MeshSpec randomSpec(std::mt19937& rng)
{
    MeshSpec s;
    // Gives 0 to n - 1, so n must be above 0; the counts passed in below are kept at 1 or more for
    // that reason.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // A grid from -2 (pick 0) to 2 (pick 8) in steps of 0.5: so few values that points often
    // coincide, and each is exact as a float.
    auto coord = [&] { return static_cast<float>(pick(9)) * 0.5f - 2.0f; };
    const int n = pick(5) == 0 ? 1 : 1 + pick(12);
    // The order in which the three coord() calls run is up to the compiler, but both runs of a
    // comparison are in one build and so get the same mesh.
    for (int i = 0; i < n; ++i)
        s.positions.emplace_back(coord(), coord(), coord());
    // Zero one time in six here, and also when pick(14) gives 0; without lines the object stays
    // pending.
    const int segments = pick(6) == 0 ? 0 : pick(14);
    for (int k = 0; k < segments; ++k) {
        const int a = pick(n);
        s.lines.push_back(a);
        s.lines.push_back(pick(4) == 0 ? a : pick(n));
    }
    if (pick(3) != 0) {
        const int f = 1 + pick(10);
        for (int i = 0; i < f; ++i)
            s.facePositions.emplace_back(coord(), coord(), coord());
        const int normals = 1 + pick(4);
        for (int i = 0; i < normals; ++i)
            s.normals.emplace_back(coord(), 1.0f, coord());
        const int triangles = pick(5) == 0 ? 0 : pick(12);
        for (int t = 0; t < 3 * triangles; ++t) {
            s.triangles.push_back(pick(f));
            s.normalIndices.push_back(pick(normals));
        }
    }
    return s;
}

// An object that builds its meshes from spec, and beside them a second pick mesh for comparison
// with the one its record builds later.
class Member : public BaseObject {
public:
    const uint32_t& getTypeFlag() const override
    {
        static const uint32_t flag = 0x1000;
        return flag;
    }
    void updateCollisionData() override
    {
        dirtyFlags[0] = 0;
        auto p = std::make_shared<Vector3Array>(spec.positions.begin(), spec.positions.end());
        auto l = std::make_shared<IndexArray>(spec.lines.begin(), spec.lines.end());
        const VORN::Aabb box = VORN::Aabb::newFromExtents(VORN::Vector3(-2, -2, -2), VORN::Vector3(2, 2, 2));
        setCollisionMesh(box, p, l, nullptr);
        if (!spec.facePositions.empty()) {
            auto f = std::make_shared<Vector3Array>(spec.facePositions.begin(), spec.facePositions.end());
            auto nrm = std::make_shared<Vector3Array>(spec.normals.begin(), spec.normals.end());
            auto t = std::make_shared<IndexArray>(spec.triangles.begin(), spec.triangles.end());
            auto ni = std::make_shared<IndexArray>(spec.normalIndices.begin(), spec.normalIndices.end());
            setCollisionMeshEx(box, f, nrm, t, ni);
        }
        // The pick mesh built at once from the arrays the record is given now, for comparison.
        const bool publishes = collisionMesh && collisionMesh->dirty;
        // Both values are read before getCollisionObject, which clears the dirty mark when the
        // record takes the mesh; afterwards a new mesh could not be told from an old one.
        const GeoMeshData given = collisionMesh ? *collisionMesh : GeoMeshData();
        // getCollisionObject stands first so that the record is brought up to date in any case.
        // With no record or no new mesh, builtAtOnce keeps the last one published.
        if (getCollisionObject() && publishes) {
            builtAtOnce = std::make_shared<CollisionData3>();
            builtAtOnce->publishMeshNow(given);
        }
    }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }

    MeshSpec spec;
    std::shared_ptr<CollisionData3> builtAtOnce;
};

void writeFloats(std::ostringstream& out, const float* f, size_t n)
{
    // Floats go out as their bit patterns, so that texts match only for identical values: 0.5 is
    // written as 1056964608, and 0.0 and -0.0 differ.
    for (size_t i = 0; i < n; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &f[i], 4);
        out << bits << ',';
    }
}

void writeVector(std::ostringstream& out, const VORN::Vector3& v) { writeFloats(out, &v.x, 3); }

void describeRenderable(std::ostringstream& out, const char* role, DynamicRenderable* r)
{
    out << role << ':';
    if (!r) {
        out << "none\n";
        return;
    }
    out << "kind " << int(r->geometryKind()) << " visible " << r->getVisible() << " flags "
        << r->getVisibilityFlags() << " queue " << int(r->getRenderQueueGroup()) << " datablock '" << r->datablock()
        << "' renderables " << r->getRenderables().size() << " box ";
    writeVector(out, r->getLocalAabb().m_center);
    writeVector(out, r->getLocalAabb().m_halfSize);
    const float radius = r->getLocalRadius();
    writeFloats(out, &radius, 1);
    out << " sc ";
    writeFloats(out, r->colourSC().data(), 4);
    out << " ec " << int(r->colourEC());
    if (SubDynamicRenderable* sub = r->subRenderable()) {
        const VORN::UserObjectBindings& b = sub->getUserObjectBindings();
        out << " bindings " << b.size();
        const auto* sc = b.getUserAny("SC").get<std::array<float, 4>*>();
        const auto* ec = b.getUserAny("EC").get<bool*>();
        const auto* ls = b.getUserAny("LS").get<float*>();
        // The bindings point into the renderable. Addresses differ from run to run, so they are
        // checked here and only the values behind them are written.
        EXPECT_TRUE(sc && *sc == &r->scValue);
        EXPECT_TRUE(ec && *ec == &r->ecValue);
        EXPECT_TRUE(ls && *ls == &r->lsValue);
        // The expectations above do not stop the test, so a missing binding must be kept from
        // being followed.
        if (sc && ec && ls) {
            writeFloats(out, (*sc)->data(), 4);
            out << int(**ec);
            writeFloats(out, *ls, 1);
        }
        out << " owns " << sub->ownsBuffers() << " datablock " << (sub->getDatablock() != nullptr);
        if (const auto& g = sub->buffers()) {
            out << " layout";
            for (const auto& e : g->elements)
                out << ' ' << int(e.mType) << '/' << int(e.mSemantic);
            out << " size " << g->vertexSize << " vertices " << g->vertexCount << " indices " << g->indexCount
                << " wide " << g->index32 << " primitive " << int(g->primitive) << " creation " << g->creation
                << " bytes ";
            // As an int, since a uint8_t would be written as a character.
            for (uint8_t byte : g->vertexBytes)
                out << int(byte) << ' ';
            out << " list ";
            for (uint32_t i : g->indices)
                out << i << ' ';
        }
    }
    out << '\n';
}

void describePick(std::ostringstream& out, const PickMesh& m, std::mt19937& rng)
{
    out << "pick v";
    for (const VORN::Vector3& v : m.vertices)
        writeVector(out, v);
    out << " l";
    for (int32_t i : m.lineIndices)
        out << i << ',';
    out << " t";
    for (int32_t i : m.triangleIndices)
        out << i << ',';
    out << " items " << m.lineTree.totalItems() << '/' << m.triangleTree.totalItems();
    // Each ray starts at y = 10, above the grid, and goes straight down at a grid point, so it
    // often meets corners and edges exactly. A call draws twelve numbers from rng, so two meshes
    // compare only with generators in the same state.
    for (int q = 0; q < 6; ++q) {
        auto coord = [&] { return static_cast<float>(rng() % 9) * 0.5f - 2.0f; };
        const VORN::Ray ray(VORN::Vector3(coord(), 10.0f, coord()), VORN::Vector3(0, -1, 0));
        for (const CollisionObject3* tree : {&m.lineTree, &m.triangleTree}) {
            std::vector<PrimitiveHit> hits;
            tree->queryRay(ray, 0.3f, hits, nullptr, m.pickMargin);
            out << " hits";
            for (const PrimitiveHit& h : hits) {
                out << ' ' << h.id << '@';
                writeFloats(out, &h.distance, 1);
            }
        }
    }
    out << '\n';
}

// The state of every live member, in the order they were made.
std::string describeScene(const std::vector<std::shared_ptr<Member>>& members, unsigned seed)
{
    std::ostringstream out;
    std::mt19937 rays(seed);
    for (const auto& m : members) {
        if (!m) {
            out << "gone\n";
            continue;
        }
        out << "member pending " << int(m->meshPending) << " dirty " << int(m->isCollisionDataDirty()) << '\n';
        describeRenderable(out, "line", m->lineRenderable);
        describeRenderable(out, "highlight", m->highlightLineRenderable);
        describeRenderable(out, "face", m->faceRenderable);
        describeRenderable(out, "seeThrough", m->seeThroughFaceRenderable);
        // Reads the field and not getCollisionObject, which could make a record just by being
        // asked.
        if (m->collisionRecord) {
            const auto lazy = m->collisionRecord->mesh();
            describePick(out, *lazy, rays);
            // The snapshot built when first read is the one built at once when it was given.
            EXPECT_TRUE(m->builtAtOnce);
            if (m->builtAtOnce) {
                std::ostringstream a, b;
                // Fresh generators with one seed give both meshes the same rays and leave the
                // scene's own generator where it was.
                std::mt19937 ra(seed), rb(seed);
                describePick(a, *lazy, ra);
                describePick(b, *m->builtAtOnce->mesh(), rb);
                EXPECT_EQ(a.str(), b.str());
            }
        }
    }
    return out.str();
}

// Returns seven descriptions, one after the first pass and one after each of six rounds. The
// random choices depend on the seed and on which members live, not on the switches, so two calls
// with one seed do the same things in the same order.
std::vector<std::string> runScenario(unsigned seed, bool recycling, bool firstForms = false)
{
    setRenderRecyclingEnabled(recycling);
    setRenderFirstFormsEnabled(firstForms);
    std::vector<std::string> states;
    clearObjectLists();
    {
        VORN::Root root;
        VORN::SceneManager* scene =
            root.createSceneManager(VORN::ST_GENERIC, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "model");
        setModelScene(scene);
        std::mt19937 rng(seed);
        std::vector<std::shared_ptr<Member>> members;
        auto make = [&] {
            auto m = makeObject<Member>();
            m->spec = randomSpec(rng);
            members.push_back(m);
        };
        const int first = static_cast<int>(rng() % 40);
        for (int i = 0; i < first; ++i)
            make();
        runObjectRefreshPass(0.016f);
        states.push_back(describeScene(members, seed));
        for (int round = 0; round < 6; ++round) {
            for (auto& m : members) {
                if (!m)
                    continue;
                // Of six values, 0 drops the object, 1 and 2 rebuild it, and 3 to 5 leave it
                // alone.
                const unsigned what = rng() % 6;
                if (what == 0) {
                    m.reset();  // dropped: its renderables and shells go back
                } else if (what <= 2) {
                    if (rng() % 2)
                        m->spec = randomSpec(rng);
                    m->markRenderDataDirty();
                    queueObjectRefresh(m.get());
                }
            }
            // New objects come after the drops, so they can take the memory just given back.
            const int more = static_cast<int>(rng() % 30);
            for (int i = 0; i < more; ++i)
                make();
            runObjectRefreshPass(0.016f);
            states.push_back(describeScene(members, seed + static_cast<unsigned>(round)));
        }
        // The objects and the global lists let go of scene things while the scene still exists;
        // root and the scene with it end at the closing brace.
        members.clear();
        releaseDeferredSceneObjects();
        clearObjectLists();
        setModelScene(nullptr);
        clearSceneNodePool();
    }
    // Later tests in the process run with reuse on and the first forms off.
    setRenderRecyclingEnabled(true);
    setRenderFirstFormsEnabled(false);
    return states;
}

}  // namespace

TEST(RefreshSceneEquivalence, ReusedRenderMemoryLeavesTheSameScene)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const std::vector<std::string> plain = runScenario(seed, false);
        const std::vector<std::string> reused = runScenario(seed, true);
        ASSERT_EQ(plain.size(), reused.size());
        for (size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(plain[i], reused[i]) << "seed " << seed << " pass " << i;
    }
}

// Unlike the test before, which has the first forms off in both runs, this one changes the way of
// binding and the reuse together.
TEST(RefreshSceneEquivalence, RenderablesSetUpAsFirstMadeLeaveTheSameScene)
{
    // The first forms (sub-renderable values bound by key, nothing reused) against the forms
    // the passes use (values bound in place, renderable parts and shells reused).
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const std::vector<std::string> first = runScenario(seed, false, true);
        const std::vector<std::string> now = runScenario(seed, true, false);
        ASSERT_EQ(first.size(), now.size());
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(first[i], now[i]) << "seed " << seed << " pass " << i;
    }
}
