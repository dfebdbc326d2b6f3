/*
 * Builds vertex and index images for lines, triangles, bars, tubes, points, markers and quads, and
 * copies them into GPU buffers. A write method checks its input before it touches anything, so a
 * refused call returns false and leaves the earlier geometry showing. It then asks prepareBuffers
 * for a geometry, which is the renderable's own one rewritten in place when the shape matches and
 * a new one otherwise, fills the byte and index lists to the announced counts, and uploads them.
 * Geometries are reference counted, so several renderables can show one through shareBuffers, and
 * scratch lists kept per thread save allocations between builds.
 */
#include "render/SubDynamicRenderable.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cmath>

#include "render/DynamicRenderable.h"
#include "render/RecycledBlocks.h"
#include "vorn/core/BufferPacked.h"
#include "vorn/core/Exception.h"
#include "vorn/core/RenderSystem.h"
#include "vorn/core/Root.h"
#include "vorn/core/VaoManager.h"
#include "vorn/core/VertexArrayObject.h"
#include "vorn/gl/GL3PlusRenderSystem.h"

namespace zel {

using VORN::Vector3;
using VORN::VertexElement2;
using VORN::VertexElement2Vec;

namespace {

static_assert(sizeof(Vector3) == 12, "a position is written as three packed floats");

// Writes 32-bit values in place into a vertex image that is sized once for every vertex of the
// geometry (the builders know their vertex count before they write).
class VertexWriter {
public:
    // On an in-place rewrite the resize changes nothing and the old bytes stay until they are
    // overwritten, so a builder has to write its image to the end. vertexBytes must not be resized
    // while the writer is in use, because p_ and end_ point into it.
    explicit VertexWriter(GeometryBuffers& g)
    {
        g.vertexBytes.resize(g.vertexCount * g.vertexSize);
        p_ = g.vertexBytes.data();
        end_ = p_ + g.vertexBytes.size();
    }
    void f(float v) { put(&v, 4); }
    // Stores the integer's bits unconverted in a slot the layout declares as float: a 1 is written
    // as the integer 1, not as 1.0f.
    void i(int32_t v) { put(&v, 4); }
    void v3(const Vector3& v) { put(&v.x, 12); }
    void floats(const float* v, size_t count) { put(v, 4 * count); }

private:
    void put(const void* p, size_t n)
    {
        assert(static_cast<size_t>(end_ - p_) >= n && "a builder writes more vertices than it sized the image for");
        std::memcpy(p_, p, n);
        p_ += n;
    }
    uint8_t* p_ = nullptr;
    uint8_t* end_ = nullptr;
};

// Null while there is no Root or no render system. The builders still fill their byte and index
// lists then, but create no GPU objects.
VORN::VaoManager* activeVaoManager()
{
    VORN::Root* root = VORN::Root::getSingletonPtr();
    VORN::RenderSystem* rs = root ? root->getRenderSystem() : nullptr;
    return rs ? rs->getVaoManager() : nullptr;
}

bool inRange(const IndexArray& indices, size_t vertexCount) { return indicesInRange(indices, vertexCount); }

// The index list of a geometry from checked (so non-negative) indices: their bits as they are,
// copied in one piece; the first form converted them one by one.
void copyIndices(std::vector<uint32_t>& out, const IndexArray& indices)
{
    if (renderFirstFormsEnabled()) {
        out.assign(indices.begin(), indices.end());
        return;
    }
    static_assert(sizeof(int32_t) == sizeof(uint32_t), "an index keeps its bits");
    out.resize(indices.size());
    // data() of an empty vector may be null, which memcpy must not be given even for zero bytes.
    if (!indices.empty())
        std::memcpy(out.data(), indices.data(), indices.size() * sizeof(uint32_t));
}

// Codes are optional: with a null array, or one shorter than the positions, the vertices it does
// not reach get the neutral code.
int32_t codeOf(const CodeArray* codes, size_t i)
{
    return codes && i < codes->size() ? (*codes)[i] : kNeutralVertexCode;
}

// Run code and extra per position, as the run list assigns them.
struct RunWalk {
    std::vector<int32_t> code, extra;
    // Hands the runs out to the positions in order. Runs {code 5, count 2} and {code 7, count 1}
    // over four positions give the codes 5, 5, 7, 0: positions past the last run keep 0, and runs
    // left over past the last position are ignored. The counter is raised before it is compared,
    // so a run with a count of zero or less still takes one position.
    RunWalk(size_t n, const std::vector<BarRun>& runs) : code(n, 0), extra(n, 0)
    {
        size_t r = 0;
        int32_t counter = 0;
        for (size_t i = 0; i < n; ++i) {
            if (r < runs.size()) {
                code[i] = runs[r].code;
                extra[i] = runs[r].extra;
                if (++counter >= runs[r].count) {
                    ++r;
                    counter = 0;
                }
            }
        }
    }
};

// The fourth float of the position carries an integer code, put there as raw bits by
// VertexWriter::i, so a vertex with a code needs no further element for it.
const VertexElement2 kPos4(VORN::VET_FLOAT4, VORN::VES_POSITION);
// The fixed layouts, made once: a renderable rewritten in place allocates nothing for them.
const VertexElement2Vec kLineElements = {kPos4};
const VertexElement2Vec kSplitLineElements = {kPos4, VertexElement2(VORN::VET_FLOAT2, VORN::VES_TEXTURE_COORDINATES)};
const VertexElement2Vec kTriangleElements = {kPos4, VertexElement2(VORN::VET_FLOAT3, VORN::VES_NORMAL)};
const VertexElement2Vec kPointElements = {kPos4, VertexElement2(VORN::VET_FLOAT3, VORN::VES_DIFFUSE)};

// prepareBuffers sorts layouts with this, and the sorted order fixes where each element lies in
// the vertex. A builder must therefore write its values in semantic order, whatever order its
// layout lists them in.
bool bySemantic(const VertexElement2& a, const VertexElement2& b) { return a.mSemantic < b.mSemantic; }

// Marks in the (all zero) table the pairs the corners use, cell(k) giving corner k's, and lists
// them in table order, each numbered in the table by its place in the list + 1.
template <class Cell>
void numberUsedPairs(std::vector<uint32_t>& table, std::vector<uint32_t>& used, size_t cells, size_t cornerCount,
                     const Cell& cell)
{
    // With corners in cells 5, 2 and 5 the marks fall on 2 and 5, used becomes {2, 5}, table[2]
    // becomes 1 and table[5] becomes 2. Numbering from 1 keeps 0 free to mean unused, so readers
    // subtract 1. The caller passes used empty and clears the table again through it.
    for (size_t k = 0; k < cornerCount; ++k)
        table[cell(k)] = 1;
    for (size_t c = 0; c < cells; ++c)
        if (table[c]) {
            used.push_back(static_cast<uint32_t>(c));
            table[c] = static_cast<uint32_t>(used.size());
        }
}

// Whether the pairs the arrays allow are few enough next to the corners to be marked in a table
// (else the triangle builders sort the pairs of the corners).
bool fitsTriangleTable(size_t cornerCount, size_t positionCount, size_t normalCount)
{
    // The division catches a product that wrapped around. For 300 corners the table may have 4 *
    // 300 + 256 = 1456 cells: 24 positions with 6 normals need 144 and fit, 100 positions with 100
    // normals need 10000 and go to sorting. No corners or no normals also mean no table.
    const size_t cells = positionCount * normalCount;
    return cornerCount != 0 && normalCount != 0 && cells / normalCount == positionCount &&
           cells <= 4 * cornerCount + 256 && cells <= 65536;
}

}  // namespace

GeometryBuffers::~GeometryBuffers()
{
    // A manager that has already gone took its objects with it, and its pointer here would dangle.
    // trackedLifetime tells an expired token from one that was never set, since an empty weak
    // pointer also reports itself expired. An empty geometry has a manager but no buffers, so
    // destroyGeometry is also called with handles prepareBuffers never filled in.
    if (!manager || (trackedLifetime && managerLifetime.expired()))
        return;
    manager->destroyGeometry(vao, vertexBuffer, indexBuffer);
}

namespace {

// A plain switch that publishes no other data, so relaxed loads and stores are enough. Turning it
// off stops both keeping and taking lists, but does not free the ones already kept.
std::atomic<bool> recyclingOn{true};

// The byte and index lists (and layout) of geometries their last renderable let go of, kept by
// that thread with their room (small geometries only), so that the geometries of new objects
// take them instead of allocating their lists again. The shells themselves die as before (the
// GPU objects with them); their memory comes from the thread's kept blocks.
struct KeptLists {
    VORN::VertexElement2Vec elements;
    std::vector<uint8_t> vertexBytes;
    std::vector<uint32_t> indices;
};
constexpr size_t kKeptLists = 2048;
// Counts the room of the bytes and indices of one geometry together. With 2048 entries a thread
// keeps at most 2048 * 4096 bytes, or 8 MiB, of them.
constexpr size_t kKeptListBytes = 4096;
// Set when the thread's kept lists are destroyed at its end. A geometry let go of later, for
// example by a static object, reads this flag and leaves the dead vector alone; the flag has no
// destructor of its own, so it can still be read then.
thread_local bool tListsGone = false;
struct KeptListsOfThread {
    std::vector<KeptLists> lists;
    ~KeptListsOfThread() { tListsGone = true; }
};
KeptListsOfThread& keptLists()
{
    thread_local KeptListsOfThread kept;
    return kept;
}

// Called with the last holder of the geometry, which is let go of next.
void keepLists(GeometryBuffers& g)
{
    // Capacity is tested, not size, because the capacity is what would stay in memory. With exact
    // capacities, 100 vertices of 28 bytes and 300 indices make 2800 + 1200 = 4000 bytes and are
    // kept.
    if (!renderRecyclingEnabled() || tListsGone ||
        g.vertexBytes.capacity() + 4 * g.indices.capacity() > kKeptListBytes)
        return;
    std::vector<KeptLists>& lists = keptLists().lists;
    if (lists.size() >= kKeptLists)
        return;
    // This runs on the way to destroying a renderable, where an exception must not escape. If the
    // push fails, the lists are simply freed instead of kept.
    try {
        lists.push_back({std::move(g.elements), std::move(g.vertexBytes), std::move(g.indices)});
    } catch (...) {
    }
}

// A new geometry, with the room of kept lists when there are some.
std::shared_ptr<GeometryBuffers> newShell()
{
    auto g = std::allocate_shared<GeometryBuffers>(RecyclingAllocator<GeometryBuffers>());
    if (renderRecyclingEnabled() && !tListsGone) {
        std::vector<KeptLists>& lists = keptLists().lists;
        if (!lists.empty()) {
            // Taken from the back, so the lists kept last are used first. Moving hands over their
            // capacity, and the clears below drop the old contents but not that room.
            KeptLists& l = lists.back();
            g->elements = std::move(l.elements);
            g->vertexBytes = std::move(l.vertexBytes);
            g->indices = std::move(l.indices);
            lists.pop_back();
            g->elements.clear();
            g->vertexBytes.clear();
            g->indices.clear();
        }
    }
    return g;
}

}  // namespace

bool renderRecyclingEnabled() { return recyclingOn.load(std::memory_order_relaxed); }

void setRenderRecyclingEnabled(bool enabled) { recyclingOn.store(enabled, std::memory_order_relaxed); }

void GeometryBuffers::upload()
{
    // Without GPU buffers, as for an empty geometry or with no manager, the lists stay on the CPU
    // side and nothing is copied.
    if (!vertexBuffer || !indexBuffer)
        return;
    void* v = vertexBuffer->map(0, vertexBuffer->getNumElements());
    std::memcpy(v, vertexBytes.data(), std::min(vertexBytes.size(), vertexCount * vertexSize));
    vertexBuffer->unmap();
    void* ip = indexBuffer->map(0, indexBuffer->getNumElements());
    // The copy reads indexCount entries whatever the size of the list, so a builder must have
    // filled indices to the count it gave prepareBuffers.
    if (index32) {
        std::memcpy(ip, indices.data(), indexCount * 4);
    } else {
        auto* p16 = static_cast<uint16_t*>(ip);
        // Narrowing loses nothing: 16-bit buffers are chosen for at most 65535 vertices, so the
        // highest index is 65534.
        for (size_t k = 0; k < indexCount; ++k)
            p16[k] = static_cast<uint16_t>(indices[k]);
    }
    indexBuffer->unmap();
}

bool indicesInRange(const IndexArray& indices, size_t vertexCount)
{
    // vertexCount - 1 would wrap around for zero vertices, so that case is settled first: no index
    // can be valid, and an empty list passes.
    if (vertexCount == 0)
        return indices.empty();
    // Every index is compared with both ends and the answers gathered in eight lanes without an
    // exit on the way, a loop the compiler widens into vector compares.
    const auto last = static_cast<int32_t>(std::min<size_t>(vertexCount - 1, size_t(INT32_MAX)));
    const int32_t* p = indices.data();
    const size_t m = indices.size();
    // A lane turns nonzero once an index below 0 or above the last vertex lands in it, and stays
    // so. Of 19 indices, 16 go through the lanes and the remaining 3 through the loop after them;
    // an empty list leaves everything 0 and passes.
    int32_t lanes[8] = {};
    size_t k = 0;
    for (; k + 8 <= m; k += 8)
        for (size_t j = 0; j < 8; ++j)
            lanes[j] |= static_cast<int32_t>(p[k + j] < 0) | static_cast<int32_t>(p[k + j] > last);
    int32_t outside = 0;
    for (int32_t lane : lanes)
        outside |= lane;
    for (; k < m; ++k)
        outside |= static_cast<int32_t>(p[k] < 0) | static_cast<int32_t>(p[k] > last);
    return outside == 0;
}

// Gives the same answer as indicesInRange, but one index at a time and stopping at the first bad
// one.
bool indicesInRangeByScan(const IndexArray& indices, size_t vertexCount)
{
    for (int32_t i : indices)
        if (i < 0 || static_cast<size_t>(i) >= vertexCount)
            return false;
    return true;
}

bool needs32BitIndices(size_t vertexCount, size_t indexCount)
{
    // 0xFFFF is kept free: some drivers treat it as a restart marker.
    return indexCount >= 0xFFFF || vertexCount > 0xFFFF;
}

// Returns the vertex count and the index count of one marker. These must agree with what
// markerLines emits for the shape, since writeMarkers sizes the buffers from here: shape 11 is a
// loop of 4 lines plus 2 single lines, so 6 * 2 = 12 indices. An unknown shape gives {0, 0} and
// draws nothing.
std::pair<int, int> markerShapeSize(int shape)
{
    if (shape == 0)
        return {3, 6};
    if (shape >= 1 && shape <= 5)
        return {4, 8};
    if (shape == 6)
        return {16, 32};
    if (shape == 7 || shape == 8)
        return {4, 4};
    if (shape == 9)
        return {6, 8};
    if (shape == 10)
        return {4, 12};
    if (shape == 11)
        return {8, 12};
    if (shape == 12 || shape == 13)
        return {20, 36};
    if (shape >= 14 && shape <= 17)
        return {4, 10};
    return {0, 0};
}

SubDynamicRenderable::SubDynamicRenderable(DynamicRenderable* owner) : owner_(owner) {}

SubDynamicRenderable::~SubDynamicRenderable()
{
    destroyBuffers();
    getUserObjectBindings().clear();
}

// This getter and the two after it throw on each call, so code that walks renderables in general
// must not ask this type for them.
void SubDynamicRenderable::getWorldTransforms(VORN::Matrix4* /*xform*/) const
{
    throw VORN::Exception(VORN::Exception::ERR_NOT_IMPLEMENTED,
                          "SubDynamicRenderable does not implement getWorldTransforms. Use "
                          "MovableObject::setRenderQueueGroup to change the group.",
                          "SubDynamicRenderable::getWorldTransforms");
}

bool SubDynamicRenderable::getCastsShadows() const
{
    throw VORN::Exception(VORN::Exception::ERR_NOT_IMPLEMENTED, "SubDynamicRenderable do not implement getCastsShadows.",
                          "SubDynamicRenderable::getCastsShadows");
}

void SubDynamicRenderable::getRenderOperation() const
{
    throw VORN::Exception(VORN::Exception::ERR_NOT_IMPLEMENTED,
                          "SubDynamicRenderable does not implement getRenderOperation. Use "
                          "MovableObject::setRenderQueueGroup to change the group.",
                          "SubDynamicRenderable::getRenderOperation");
}

// True when each level-of-detail list, for normal and for shadow passes, holds exactly this
// object, or is empty when vao is null.
bool SubDynamicRenderable::showsOnly(VORN::VertexArrayObject* vao) const
{
    for (const VertexArrayObjectArray& list : mVaoPerLod) {
        if (vao ? (list.size() != 1 || list.front() != vao) : !list.empty())
            return false;
    }
    return true;
}

void SubDynamicRenderable::destroyBuffers()
{
    // With a use count of 1 this renderable is the last holder, so the lists can be taken out
    // before reset destroys the geometry. While another renderable shows it, they must stay where
    // they are.
    if (buffers_ && buffers_.use_count() == 1)
        keepLists(*buffers_);
    buffers_.reset();
    ownsBuffers_ = false;
    // These lists hold plain pointers to an object the reset may just have destroyed, so they are
    // emptied in the same step.
    mVaoPerLod[VORN::VpNormal].clear();
    mVaoPerLod[VORN::VpShadow].clear();
}

void SubDynamicRenderable::shareBuffers(const std::shared_ptr<GeometryBuffers>& other)
{
    // Shared already (the owner rewrote them in place): letting go and taking them again would
    // leave the same state.
    if (other && buffers_ == other && !ownsBuffers_ && !renderFirstFormsEnabled() && showsOnly(other->vao))
        return;
    // Also clears ownsBuffers_, which stays false for a shared geometry. A later build on this
    // renderable therefore makes its own geometry instead of writing over one that belongs to
    // another.
    destroyBuffers();
    buffers_ = other;
    if (buffers_ && buffers_->vao) {
        mVaoPerLod[VORN::VpNormal].push_back(buffers_->vao);
        mVaoPerLod[VORN::VpShadow].push_back(buffers_->vao);
    }
}

// Returns a geometry of exactly this shape, with its lists still to be filled. The GPU buffers are
// sized here for good, so the caller must know its final counts before it calls.
GeometryBuffers& SubDynamicRenderable::prepareBuffers(const VertexElement2Vec& layout, size_t vertexCount,
                                                      size_t indexCount, VORN::OperationType primitive)
{
    // Elements by semantic; the layouts of the builders come sorted, so usually without a copy.
    VertexElement2Vec sortedCopy;
    const VertexElement2Vec* sorted = &layout;
    if (!std::is_sorted(layout.begin(), layout.end(), bySemantic)) {
        sortedCopy = layout;
        std::stable_sort(sortedCopy.begin(), sortedCopy.end(), bySemantic);
        sorted = &sortedCopy;
    }
    const VertexElement2Vec& elements = *sorted;
    const bool wide = needs32BitIndices(vertexCount, indexCount);
    // Rewriting in place is allowed for the owner alone and needs equal counts, index width and
    // primitive. Comparing just the semantics is enough for the builders here, because those that
    // agree in primitive and semantics also use the same element types.
    if (buffers_ && ownsBuffers_) {
        GeometryBuffers& g = *buffers_;
        bool same = g.primitive == primitive && g.vertexCount == vertexCount && g.indexCount == indexCount &&
                    g.index32 == wide && g.elements.size() == elements.size();
        for (size_t k = 0; same && k < elements.size(); ++k)
            same = g.elements[k].mSemantic == elements[k].mSemantic;
        if (same)
            return g;
    }
    // Read before destroyBuffers drops the old geometry. A replacement gets a number one higher
    // and a rewrite in place keeps it, so a changed number tells a holder that the buffers are new
    // ones.
    const uint64_t generation = buffers_ ? buffers_->creation : 0;
    destroyBuffers();
    buffers_ = newShell();
    ownsBuffers_ = true;
    GeometryBuffers& g = *buffers_;
    g.creation = generation + 1;
    g.elements = elements;
    g.vertexSize = VORN::vertexSize(g.elements);
    g.vertexCount = vertexCount;
    g.indexCount = indexCount;
    g.index32 = wide;
    g.primitive = primitive;
    g.manager = activeVaoManager();
    // The lifetime token comes from the GL render system. With another one the geometry stays
    // untracked, and its destructor relies on the manager pointer alone.
    if (auto* gl = dynamic_cast<VORN::GL3PlusRenderSystem*>(VORN::Root::getSingletonPtr()
                                                                ? VORN::Root::getSingleton().getRenderSystem()
                                                                : nullptr)) {
        g.managerLifetime = gl->getLifetimeToken();
        g.trackedLifetime = true;
    }
    // A geometry without vertices or indices gets no GPU objects, and the lists of both passes
    // stay empty, so there is nothing to draw. Otherwise both passes show the same vertex array
    // object.
    if (g.manager && vertexCount > 0 && indexCount > 0) {
        g.vertexBuffer =
            g.manager->createVertexBuffer(g.elements, vertexCount, VORN::BT_DYNAMIC_DEFAULT, nullptr, false);
        g.indexBuffer = g.manager->createIndexBuffer(
            wide ? VORN::IndexBufferPacked::IT_32BIT : VORN::IndexBufferPacked::IT_16BIT, indexCount,
            VORN::BT_DYNAMIC_DEFAULT, nullptr, false);
        g.vao = g.manager->createVertexArrayObject({g.vertexBuffer}, g.indexBuffer, primitive);
        mVaoPerLod[VORN::VpNormal].push_back(g.vao);
        mVaoPerLod[VORN::VpShadow].push_back(g.vao);
    }
    return g;
}

GeometryBuffers& SubDynamicRenderable::finish(GeometryBuffers& g)
{
    g.upload();
    return g;
}

bool SubDynamicRenderable::writeLines(const Vector3Array& positions, const IndexArray& indices, const CodeArray* codes)
{
    if (!inRange(indices, positions.size()))
        return false;
    GeometryBuffers& g = prepareBuffers(kLineElements, positions.size(), indices.size(), VORN::OT_LINE_LIST);
    VertexWriter w(g);
    for (size_t i = 0; i < positions.size(); ++i) {
        w.v3(positions[i]);
        w.i(codeOf(codes, i));
    }
    copyIndices(g.indices, indices);
    finish(g);
    return true;
}

// Splits each line at its middle. Three positions with indices {0, 1, 1, 2} get two midpoints,
// vertices 3 and 4, and the indices {3, 0, 3, 1, 4, 1, 4, 2}. The first texture coordinate is 0 at
// the given positions and 1 at the midpoints, so it rises towards the middle of each line.
bool SubDynamicRenderable::writeSplitLines(const Vector3Array& positions, const IndexArray& indices,
                                           const CodeArray* codes)
{
    if (indices.size() % 2 != 0 || !inRange(indices, positions.size()))
        return false;
    const size_t n = positions.size(), m = indices.size();
    GeometryBuffers& g = prepareBuffers(kSplitLineElements,
                                        n + m / 2, 2 * m, VORN::OT_LINE_LIST);
    VertexWriter w(g);
    for (size_t i = 0; i < n; ++i) {
        w.v3(positions[i]);
        w.i(codeOf(codes, i));
        w.f(0.0f);
        w.f(0.0f);
    }
    g.indices.resize(2 * m);
    uint32_t* out = g.indices.data();
    for (size_t j = 0; j < m / 2; ++j) {
        const auto a = static_cast<size_t>(indices[2 * j]), b = static_cast<size_t>(indices[2 * j + 1]);
        w.v3((positions[a] + positions[b]) * 0.5f);
        // The midpoint takes the code of the line's first end, so swapping the two ends of a line
        // can change the result.
        w.i(codeOf(codes, a));
        w.f(1.0f);
        w.f(0.0f);
        const auto mid = static_cast<uint32_t>(n + j);
        out[4 * j] = mid;
        out[4 * j + 1] = uint32_t(a);
        out[4 * j + 2] = mid;
        out[4 * j + 3] = uint32_t(b);
    }
    finish(g);
    return true;
}

bool SubDynamicRenderable::writeTriangles(const Vector3Array& positions, const Vector3Array& normals,
                                          const IndexArray& positionIndices, const IndexArray& normalIndices)
{
    // One vertex per distinct (position, normal) pair, ordered by position, then normal, found
    // through the table of the pairs the arrays allow when those are few next to the corners.
    const size_t m = positionIndices.size();
    const size_t n = positions.size();
    const size_t normalCount = normals.size();
    if (m != normalIndices.size())
        return false;
    if (!inRange(positionIndices, n) || !inRange(normalIndices, normalCount))
        return false;
    // An empty corner list goes this way too; the sort then finds no pairs and leaves an empty
    // geometry, which counts as success.
    if (!fitsTriangleTable(m, n, normalCount))
        return writeTrianglesBySort(positions, normals, positionIndices, normalIndices);
    const int32_t* pi = positionIndices.data();
    const int32_t* ni = normalIndices.data();
    const size_t cells = n * normalCount;
    // With at most 64 cells a set of pairs fits the bits of one 64-bit word: 8 positions with 6
    // normals make 48 cells.
    if (cells <= 64 && !renderFirstFormsEnabled())
        return writeTrianglesInWord(positions, normals, positionIndices, normalIndices);
    // Scratch kept by the thread. The table is all zero between calls (0: pair unused, else its
    // vertex number + 1); it is cleared again whatever happens once it is marked.
    thread_local std::vector<uint32_t> table, used;
    if (table.size() < cells)
        table.resize(cells, 0);
    used.clear();
    // numberUsedPairs runs outside the try block below, so its push_back must not fail once cells
    // are marked. Room for all cells is reserved up front for that reason.
    used.reserve(cells);
    const auto cell = [&](size_t k) {
        // Position 2 with normal 3 of 6 is cell 2 * 6 + 3 = 15; 15 / 6 and 15 % 6 give the two
        // back when the vertices are written. Rising cells therefore mean rising position, then
        // normal.
        return static_cast<size_t>(pi[k]) * normalCount + static_cast<size_t>(ni[k]);
    };
    numberUsedPairs(table, used, cells, m, cell);
    GeometryBuffers* built = nullptr;
    try {
        GeometryBuffers& g = prepareBuffers(kTriangleElements, used.size(), m, VORN::OT_TRIANGLE_LIST);
        g.indices.resize(m);
        uint32_t* out = g.indices.data();
        for (size_t k = 0; k < m; ++k)
            out[k] = table[cell(k)] - 1;
        VertexWriter w(g);
        for (uint32_t c : used) {
            w.v3(positions[c / normalCount]);
            w.i(kNeutralVertexCode);
            w.v3(normals[c % normalCount]);
        }
        built = &g;
    } catch (...) {
        for (uint32_t c : used)
            table[c] = 0;
        throw;
    }
    for (uint32_t c : used)
        table[c] = 0;
    // The upload waits until the table is clean, so a failure in it cannot leave marks behind.
    finish(*built);
    return true;
}

bool SubDynamicRenderable::writeTrianglesInWord(const Vector3Array& positions, const Vector3Array& normals,
                                                const IndexArray& positionIndices, const IndexArray& normalIndices)
{
    // The caller has checked the lists, and the pairs the arrays allow (positions times normals)
    // are at most 64: the pairs used are the bits of one word, and their vertex numbers go into
    // a small table of which only the entries of used pairs are written and read.
    const size_t m = positionIndices.size();
    const size_t normalCount = normals.size();
    const int32_t* pi = positionIndices.data();
    const int32_t* ni = normalIndices.data();
    const auto cell = [&](size_t k) {
        // At most 63, because the caller allows no more than 64 cells. Both the shifts by this
        // number and the 64 entries of number depend on that.
        return static_cast<unsigned>(pi[k]) * static_cast<unsigned>(normalCount) + static_cast<unsigned>(ni[k]);
    };
    // The corners' pairs are found once and kept on the stack for the corner numbers (a long
    // list finds them again instead). The used bits are gathered in two words, so that the
    // corners do not wait on one another.
    constexpr size_t kCellsOnStack = 512;
    uint8_t cells[kCellsOnStack];
    const bool kept = m <= kCellsOnStack;
    uint64_t usedEven = 0, usedOdd = 0;
    size_t k = 0;
    if (kept) {
        for (; k + 2 <= m; k += 2) {
            const unsigned a = cell(k), b = cell(k + 1);
            cells[k] = static_cast<uint8_t>(a);
            cells[k + 1] = static_cast<uint8_t>(b);
            usedEven |= uint64_t(1) << a;
            usedOdd |= uint64_t(1) << b;
        }
        if (k < m) {
            const unsigned a = cell(k);
            cells[k] = static_cast<uint8_t>(a);
            usedEven |= uint64_t(1) << a;
        }
    } else {
        for (; k < m; ++k)
            usedEven |= uint64_t(1) << cell(k);
    }
    const uint64_t usedPairs = usedEven | usedOdd;
    // Gives each used pair its rank among the set bits. With bits 2, 5 and 9 set, number[2] is 0,
    // number[5] is 1 and number[9] is 2; rest &= rest - 1 drops the lowest set bit on each round.
    // Entries of unused pairs stay uninitialised and are not read.
    uint8_t number[64];
    uint32_t count = 0;
    for (uint64_t rest = usedPairs; rest != 0; rest &= rest - 1)
        number[std::countr_zero(rest)] = static_cast<uint8_t>(count++);
    GeometryBuffers& g = prepareBuffers(kTriangleElements, count, m, VORN::OT_TRIANGLE_LIST);
    g.indices.resize(m);
    uint32_t* out = g.indices.data();
    if (kept) {
        for (k = 0; k < m; ++k)
            out[k] = number[cells[k]];
    } else {
        for (k = 0; k < m; ++k)
            out[k] = number[cell(k)];
    }
    VertexWriter w(g);
    // The pairs come in rising order: the position (the row of normalCount pairs) only grows,
    // followed without a division.
    size_t position = 0, rowStart = 0;
    for (uint64_t rest = usedPairs; rest != 0; rest &= rest - 1) {
        const auto c = static_cast<size_t>(std::countr_zero(rest));
        // With 3 normals, pair 7 moves rowStart from 0 to 3 to 6 and position to 2, which leaves
        // normal 7 - 6 = 1. A while is needed because positions without a used pair are skipped.
        // normalCount must not be 0, or this would not end; fitsTriangleTable has ruled that out.
        while (c >= rowStart + normalCount) {
            rowStart += normalCount;
            ++position;
        }
        w.v3(positions[position]);
        w.i(kNeutralVertexCode);
        w.v3(normals[c - rowStart]);
    }
    finish(g);
    return true;
}

// Yields the same vertices and indices as writeTriangles, but checks its lists itself and first
// puts the corner numbers into a scratch list of its own.
bool SubDynamicRenderable::writeTrianglesByTable(const Vector3Array& positions, const Vector3Array& normals,
                                                 const IndexArray& positionIndices, const IndexArray& normalIndices)
{
    if (positionIndices.size() != normalIndices.size() || !inRange(positionIndices, positions.size()) ||
        !inRange(normalIndices, normals.size()))
        return false;
    // One vertex per distinct (position, normal) pair, ordered by position, then normal. When
    // the pairs the arrays allow are few next to the corners, the pairs used are marked in a
    // table walked in that order, instead of sorting them and searching each corner's.
    const size_t m = positionIndices.size();
    const size_t normalCount = normals.size();
    const size_t cells = positions.size() * normalCount;
    if (!fitsTriangleTable(m, positions.size(), normalCount))
        return writeTrianglesBySort(positions, normals, positionIndices, normalIndices);
    // Scratch kept by the thread. The table is all zero between calls (0: pair unused, else its
    // vertex number + 1); everything that can fail to allocate is sized before it is marked.
    thread_local std::vector<uint32_t> table, used, corners;
    if (table.size() < cells)
        table.resize(cells, 0);
    used.clear();
    used.reserve(cells);
    corners.resize(m);
    const auto cell = [&](size_t k) {
        return static_cast<size_t>(positionIndices[k]) * normalCount + static_cast<size_t>(normalIndices[k]);
    };
    numberUsedPairs(table, used, cells, m, cell);
    for (size_t k = 0; k < m; ++k)
        corners[k] = table[cell(k)] - 1;
    // The table is cleared before prepareBuffers, which can throw, so no handler is needed to
    // restore it.
    for (uint32_t c : used)
        table[c] = 0;
    GeometryBuffers& g = prepareBuffers(kTriangleElements, used.size(), m, VORN::OT_TRIANGLE_LIST);
    VertexWriter w(g);
    for (uint32_t c : used) {
        w.v3(positions[c / normalCount]);
        w.i(kNeutralVertexCode);
        w.v3(normals[c % normalCount]);
    }
    g.indices.assign(corners.begin(), corners.end());
    finish(g);
    return true;
}

bool SubDynamicRenderable::writeTrianglesBySort(const Vector3Array& positions, const Vector3Array& normals,
                                                const IndexArray& positionIndices, const IndexArray& normalIndices)
{
    if (positionIndices.size() != normalIndices.size() || !inRange(positionIndices, positions.size()) ||
        !inRange(normalIndices, normals.size()))
        return false;
    // One vertex per distinct (position, normal) pair, ordered by position, then normal.
    const size_t m = positionIndices.size();
    // The position fills the upper 32 bits and the normal the lower, so sorting plain integers
    // orders by position, then normal, the same vertex order the table gives. The indices are
    // checked as non-negative before this is used, so the casts keep their values.
    const auto key = [&](size_t k) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(positionIndices[k])) << 32) |
               static_cast<uint32_t>(normalIndices[k]);
    };
    // Scratch kept by the thread: rewriting a renderable in place allocates nothing here.
    thread_local std::vector<uint64_t> pairs;
    pairs.resize(m);
    for (size_t k = 0; k < m; ++k)
        pairs[k] = key(k);
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    GeometryBuffers& g = prepareBuffers(kTriangleElements, pairs.size(), m,
                                        VORN::OT_TRIANGLE_LIST);
    VertexWriter w(g);
    for (uint64_t pair : pairs) {
        w.v3(positions[static_cast<size_t>(pair >> 32)]);
        w.i(kNeutralVertexCode);
        w.v3(normals[static_cast<size_t>(pair & 0xFFFFFFFFu)]);
    }
    g.indices.resize(m);
    // Each corner's pair is in the sorted list, so lower_bound lands exactly on it and its place
    // is the vertex number.
    for (size_t k = 0; k < m; ++k)
        g.indices[k] = static_cast<uint32_t>(std::lower_bound(pairs.begin(), pairs.end(), key(k)) - pairs.begin());
    finish(g);
    return true;
}

namespace {

const VertexElement2Vec kBarElements = {kPos4, VertexElement2(VORN::VET_FLOAT3, VORN::VES_NORMAL),
                                        VertexElement2(VORN::VET_FLOAT3, VORN::VES_DIFFUSE),
                                        VertexElement2(VORN::VET_FLOAT4, VORN::VES_SPECULAR)};

// Writes 12 + 4 + 36 + 4 = 56 bytes, the size of kBarElements. The nine frame floats fill the
// normal, the diffuse and the first three specular slots, and extra goes into the fourth specular
// slot as raw bits.
void writeBarVertex(VertexWriter& w, const Vector3& p, int32_t code, const BarFrame& f, int32_t extra)
{
    w.v3(p);
    w.i(code);
    w.floats(f.v, 9);
    w.i(extra);
}

}  // namespace

bool SubDynamicRenderable::writeBarLines(const Vector3Array& positions, const std::vector<BarFrame>& frames,
                                         const std::vector<BarRun>& runs, const IndexArray& indices,
                                         const IndexArray* extraVertices)
{
    const size_t n = positions.size();
    const size_t e = extraVertices ? extraVertices->size() : 0;
    if (frames.size() < n || !inRange(indices, n) || (extraVertices && !inRange(*extraVertices, n)))
        return false;
    GeometryBuffers& g = prepareBuffers(kBarElements, n + e, indices.size() + e, VORN::OT_LINE_LIST);
    RunWalk run(n, runs);
    VertexWriter w(g);
    for (size_t i = 0; i < n; ++i)
        writeBarVertex(w, positions[i], run.code[i], frames[i], run.extra[i]);
    // Repeats chosen vertices after the regular ones. The repeat keeps the low 16 bits of its code
    // and has the rest replaced by 1 in bit 16, so 0x30005 becomes 0x10005. Each repeat gets one
    // index, and as this is a line list, two of them in a row make one line when the index list
    // before them is even.
    for (size_t k = 0; k < e; ++k) {
        const auto v = static_cast<size_t>((*extraVertices)[k]);
        writeBarVertex(w, positions[v], (run.code[v] & 0xFFFF) + 0x10000, frames[v], run.extra[v]);
    }
    g.indices.resize(indices.size() + e);
    std::copy(indices.begin(), indices.end(), g.indices.begin());
    for (size_t k = 0; k < e; ++k)
        g.indices[indices.size() + k] = static_cast<uint32_t>(n + k);
    finish(g);
    return true;
}

// Lays out four vertices per segment and, at each segment end that is a joint, a ring of n
// vertices. The vertices of a ring share one position and differ in the role added to tubeWord: 0
// to 3 for the corners of a segment, 4 + k for ring vertex k.
bool SubDynamicRenderable::writeBarTubes(const Vector3Array& positions, const std::vector<BarFrame>& frames,
                                         const std::vector<BarRun>& runs, const IndexArray& segmentIndices,
                                         const IndexArray& joints, uint32_t tubeWord, bool solid)
{
    const size_t np = positions.size();
    const size_t s = segmentIndices.size();
    // The top byte of tubeWord is the number of vertices in a ring. Below 3 no ring can be closed,
    // so the joints then get none.
    const int n = static_cast<int>(tubeWord >> 24);
    if (frames.size() < np || s % 2 != 0 || !inRange(segmentIndices, np) || !inRange(joints, np))
        return false;
    RunWalk run(np, runs);
    std::vector<uint8_t> isJoint(np, 0);
    for (int32_t j : joints)
        isJoint[static_cast<size_t>(j)] = 1;

    // p is the joint and q the other end of the segment, so the ring's direction points from the
    // joint into the segment. A joint where two segments meet gets two entries, and so two rings.
    struct JointEntry {
        size_t p, q;
    };
    std::vector<JointEntry> entries;
    std::vector<int> segFlags(s / 2, 0);
    for (size_t seg = 0; seg < s / 2; ++seg) {
        const auto a = static_cast<size_t>(segmentIndices[2 * seg]), b = static_cast<size_t>(segmentIndices[2 * seg + 1]);
        // Bit 1 says that the segment starts at a joint, bit 2 that it ends at one.
        segFlags[seg] = (isJoint[a] ? 1 : 0) | (isJoint[b] ? 2 : 0);
        if (isJoint[a])
            entries.push_back({a, b});
        if (isJoint[b])
            entries.push_back({b, a});
    }
    const size_t ringCount = n >= 3 ? entries.size() : 0;

    // Indices first, so the buffer gets exactly as many as are emitted.
    std::vector<uint32_t> out;
    // An upper bound: a solid segment takes 6 indices plus at most 6 for the fill to its
    // neighbour, and a solid ring takes 3 * (n - 2).
    out.reserve((s / 2) * (solid ? 12 : 4) + ringCount * static_cast<size_t>(solid ? 3 * n : 2 * n));
    for (size_t seg = 0; seg < s / 2; ++seg) {
        // Vertices v and v + 2 lie at the segment's start, v + 1 and v + 3 at its end. The line
        // form draws the two long sides, the solid form two triangles between them.
        const auto v = static_cast<uint32_t>(4 * seg);
        if (!solid) {
            out.insert(out.end(), {v, v + 1, v + 3, v + 2});
            continue;
        }
        out.insert(out.end(), {v, v + 1, v + 3, v, v + 3, v + 2});
        // Closes the gap to the segment before it in the list, unless a joint ring sits at either
        // end there. For segment 1, v is 4 and the fill is 1, 4, 6 and 1, 6, 3, which ties the end
        // of segment 0 to the start of segment 1. The order of the segments therefore matters.
        if (seg > 0 && !(segFlags[seg] & 1) && !(segFlags[seg - 1] & 2))
            out.insert(out.end(), {v - 3, v, v + 2, v - 3, v + 2, v - 1});
    }
    // Visits the ring in a zigzag so that each three neighbours in the order form a triangle: n =
    // 8 gives 0, 1, 7, 2, 6, 3, 5, 4 and n = 5 gives 0, 1, 4, 2, 3. That covers the ring with n -
    // 2 triangles and no centre vertex.
    std::vector<int> order;
    if (solid && n >= 3) {
        const int h = n / 2;
        order.push_back(0);
        for (int i = 1; i < h; ++i) {
            order.push_back(i);
            order.push_back(n - i);
        }
        order.push_back(h);
        if (n % 2 != 0)
            order.push_back(n - h);
    }
    for (size_t e = 0; e < ringCount; ++e) {
        // Rings start after the 2 * s segment vertices, four for each pair of indices. The writing
        // loops below must keep this order, segments first and then the entries, or the indices
        // point at the wrong vertices.
        const auto r = static_cast<uint32_t>(2 * s + static_cast<size_t>(n) * e);
        if (!solid) {
            for (int k = 0; k < n; ++k)
                out.insert(out.end(), {r + uint32_t(k), r + uint32_t(k == 0 ? n - 1 : k - 1)});
        } else {
            for (size_t t = 2; t < order.size(); ++t)
                out.insert(out.end(), {r + uint32_t(order[t - 2]), r + uint32_t(order[t - 1]), r + uint32_t(order[t])});
        }
    }

    const size_t vertexCount = 2 * s + static_cast<size_t>(n >= 3 ? n : 0) * ringCount;
    VertexElement2Vec elements = kBarElements;
    elements.emplace_back(VORN::VET_FLOAT4, VORN::VES_TANGENT);
    GeometryBuffers& g =
        prepareBuffers(elements, vertexCount, out.size(), solid ? VORN::OT_TRIANGLE_LIST : VORN::OT_LINE_LIST);
    VertexWriter w(g);
    auto vertex = [&](size_t p, const Vector3& d, uint32_t role) {
        writeBarVertex(w, positions[p], run.code[p], frames[p], run.extra[p]);
        // Direction and role word fill the tangent element added to the bar layout, which brings a
        // vertex to 72 bytes.
        w.v3(d);
        w.i(static_cast<int32_t>(tubeWord + role));
    };
    for (size_t seg = 0; seg < s / 2; ++seg) {
        const auto a = static_cast<size_t>(segmentIndices[2 * seg]), b = static_cast<size_t>(segmentIndices[2 * seg + 1]);
        const Vector3 d = (positions[b] - positions[a]).normalisedCopy();
        vertex(a, d, 0);
        vertex(b, d, 1);
        vertex(a, d, 2);
        vertex(b, d, 3);
    }
    for (size_t e = 0; e < ringCount; ++e) {
        const Vector3 d = (positions[entries[e].q] - positions[entries[e].p]).normalisedCopy();
        for (int k = 0; k < n; ++k)
            vertex(entries[e].p, d, 4u + uint32_t(k));
    }
    g.indices = std::move(out);
    finish(g);
    return true;
}

bool SubDynamicRenderable::writeTexturedTriangles(const Vector3Array& positions, const Vector3Array* textureCoordinates,
                                                  const std::vector<std::array<float, 4>>* colours,
                                                  const IndexArray& indices)
{
    if (!inRange(indices, positions.size()))
        return false;
    // An optional array whose length differs from the positions is left out of the layout, and the
    // call still succeeds.
    const bool hasUv = textureCoordinates && textureCoordinates->size() == positions.size();
    const bool hasColour = colours && colours->size() == positions.size();
    VertexElement2Vec elements = {VertexElement2(VORN::VET_FLOAT3, VORN::VES_POSITION)};
    if (hasUv)
        elements.emplace_back(VORN::VET_FLOAT3, VORN::VES_TEXTURE_COORDINATES);
    if (hasColour)
        elements.emplace_back(VORN::VET_FLOAT4, VORN::VES_DIFFUSE);
    GeometryBuffers& g = prepareBuffers(elements, positions.size(), indices.size(), VORN::OT_TRIANGLE_LIST);
    VertexWriter w(g);
    for (size_t i = 0; i < positions.size(); ++i) {
        w.v3(positions[i]);
        // The colour is written before the texture coordinates although the layout names them the
        // other way round, because prepareBuffers sorts the elements by semantic.
        if (hasColour)
            w.floats((*colours)[i].data(), 4);
        if (hasUv)
            w.v3((*textureCoordinates)[i]);
    }
    g.indices.assign(indices.begin(), indices.end());
    finish(g);
    return true;
}

bool SubDynamicRenderable::writePoints(const Vector3Array& positions, const Vector3Array& colours,
                                       const CodeArray* codes)
{
    // Colours are required for each position, while missing codes fall back to the neutral one.
    // Surplus colours are ignored.
    if (colours.size() < positions.size())
        return false;
    GeometryBuffers& g = prepareBuffers(kPointElements,
                                        positions.size(), positions.size(), VORN::OT_POINT_LIST);
    VertexWriter w(g);
    g.indices.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        w.v3(positions[i]);
        w.i(codeOf(codes, i));
        w.v3(colours[i]);
        g.indices[i] = static_cast<uint32_t>(i);
    }
    finish(g);
    return true;
}

namespace {

const VertexElement2Vec kQuadElements = {VertexElement2(VORN::VET_FLOAT3, VORN::VES_POSITION),
                                         VertexElement2(VORN::VET_FLOAT4, VORN::VES_DIFFUSE),
                                         VertexElement2(VORN::VET_FLOAT3, VORN::VES_TEXTURE_COORDINATES)};

}  // namespace

// Writes straight into the byte list of the target's geometry, so the target must not be rebuilt
// or let go of its buffers before finish has run.
QuadImageWriter::QuadImageWriter(SubDynamicRenderable& target, size_t quadCount)
    : g_(target.prepareBuffers(kQuadElements, 4 * quadCount, 6 * quadCount, VORN::OT_TRIANGLE_LIST)),
      quads_(quadCount)
{
    assert(g_.vertexSize == kQuadVertexSize && "quad vertices are position, colour and cell");
    g_.vertexBytes.resize(g_.vertexCount * g_.vertexSize);
    p_ = g_.vertexBytes.data();
    end_ = p_ + g_.vertexBytes.size();
}

void QuadImageWriter::finish()
{
    // Lines laid out anew between counting and writing can leave corners unwritten.
    if (p_ != end_)
        std::memset(p_, 0, static_cast<size_t>(end_ - p_));
    g_.indices.resize(6 * quads_);
    uint32_t* out = g_.indices.data();
    // Two triangles per quad that share the diagonal from corner 0 to corner 2; quad 1 gets 4, 5,
    // 6 and 4, 6, 7.
    for (uint32_t q = 0, base = 0; q < quads_; ++q, base += 4, out += 6) {
        out[0] = base;
        out[1] = base + 1;
        out[2] = base + 2;
        out[3] = base;
        out[4] = base + 2;
        out[5] = base + 3;
    }
    g_.upload();
}

namespace {

// Joins each of m vertices to the one before it and the first to the last: m = 3 from base 0 gives
// 0-2, 1-0 and 2-1, so 2 * m indices.
void loop(std::vector<uint32_t>& out, uint32_t base, uint32_t m)
{
    for (uint32_t k = 0; k < m; ++k)
        out.insert(out.end(), {base + k, base + (k == 0 ? m - 1 : k - 1)});
}

void markerLines(std::vector<uint32_t>& out, uint32_t b, int shape)
{
    auto line = [&](uint32_t x, uint32_t y) { out.insert(out.end(), {b + x, b + y}); };
    if (shape == 0)
        loop(out, b, 3);
    else if (shape >= 1 && shape <= 5)
        loop(out, b, 4);
    else if (shape == 6)
        loop(out, b, 16);
    else if (shape == 7 || shape == 8) {
        line(0, 1);
        line(2, 3);
    } else if (shape == 9) {
        line(0, 1);
        line(1, 2);
        line(3, 4);
        line(4, 5);
    } else if (shape == 10) {
        loop(out, b, 4);
        line(0, 2);
        line(1, 3);
    } else if (shape == 11) {
        loop(out, b, 4);
        line(4, 5);
        line(6, 7);
    } else if (shape == 12 || shape == 13) {
        loop(out, b, 16);
        line(16, 17);
        line(18, 19);
    } else if (shape >= 14 && shape <= 17) {
        loop(out, b, 4);
        // These four shapes are a closed loop of four with one diagonal, and the parity of the
        // shape number picks which one.
        if (shape % 2 == 0)
            line(0, 2);
        else
            line(1, 3);
    }
}

}  // namespace

bool SubDynamicRenderable::writeMarkers(const Vector3Array& positions, const Vector3Array& colours,
                                        const CodeArray& codes)
{
    if (colours.size() < positions.size() || codes.size() < positions.size())
        return false;
    // Counts first and writes in a second pass, since the buffers need their final size. Both
    // passes take the shape from the low 7 bits of the code, so they agree.
    size_t vertexCount = 0, indexCount = 0;
    for (size_t j = 0; j < positions.size(); ++j) {
        const auto [v, i] = markerShapeSize(codes[j] & 0x7F);
        vertexCount += static_cast<size_t>(v);
        indexCount += static_cast<size_t>(i);
    }
    GeometryBuffers& g = prepareBuffers(kPointElements, vertexCount,
                                        indexCount, VORN::OT_LINE_LIST);
    VertexWriter w(g);
    // A geometry rewritten in place still holds its old indices, and markerLines appends, so the
    // list has to start empty.
    g.indices.clear();
    g.indices.reserve(indexCount);
    uint32_t base = 0;
    for (size_t j = 0; j < positions.size(); ++j) {
        const int shape = codes[j] & 0x7F;
        const int m = markerShapeSize(shape).first;
        for (int k = 0; k < m; ++k) {
            w.v3(positions[j]);
            // A marker's vertices share position and colour and differ in the corner number added
            // from bit 16 up: code 0x0B with corner 5 is stored as 0x5000B. The sum is done
            // unsigned because signed overflow would be undefined.
            w.i(static_cast<int32_t>(static_cast<uint32_t>(codes[j]) + (static_cast<uint32_t>(k) << 16)));
            w.v3(colours[j]);
        }
        markerLines(g.indices, base, shape);
        // Moves on by the vertices just written, so the next marker's local corner numbers land on
        // its own vertices. A marker of unknown shape adds none.
        base += static_cast<uint32_t>(m);
    }
    finish(g);
    return true;
}

}  // namespace zel
