// The polyline of the model: 3D vertices joined by straight or circular-arc edges. Outlines,
// openings, bar centre lines and drawing geometry are all SingleLines (grouped in MultiLines).
// Arcs are described per vertex by one float and expanded on demand into six cached
// tessellations of different density, so coarse drawings and fine renderings share one build
// of the arcs' frames; the six are kept in one block made only for a line that has arcs to keep,
// each filled when it is first read.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PooledList.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class ArchiveWriter;
class Loader;
struct RecordMergeContext;

class SingleLine {
public:
    // One vertex: 44 bytes. The arc value describes the edge that ENDS here (vertex 0: the closing
    // edge, used only when the line is closed): 0 straight, else a signed radius or a bulge by
    // the line's arcMode. The trailing five values belong to the member classes.
    struct Vertex {
        float x = 0, y = 0, z = 0;
        float arcValue = 0;
        // Tessellation density wanted for this vertex's arc edge; not stored in files.
        int32_t segmentsPerCircle = 24;
        // Scratch word of the owners; files do not hold it and copies keep it.
        uint32_t runtimeWord = 0;
        float edgeValue = 0;
        int32_t edgeFlags = 0;
        float edgeExtraA = 0;
        float edgeExtraB = 0;
        float edgeExtraC = 0;

        Vertex() = default;
        Vertex(const VORN::Vector3& p, float arc = 0) : x(p.x), y(p.y), z(p.z), arcValue(arc) {}

        VORN::Vector3 position() const { return {x, y, z}; }
        void setPosition(const VORN::Vector3& p) { x = p.x; y = p.y; z = p.z; }
    };

    // The vertex list: its storage comes from the open list pool of a bulk read (a record's
    // bars), else from the heap.
    using VertexList = PooledList<Vertex>;

    static constexpr int kCacheLevels = 6;
    // Segments per full circle of the cache levels 0..5.
    static constexpr int kLevelSegments[kCacheLevels] = {24, 20, 16, 12, 8, 6};
    // Arc edges are measured along their level-0 points and scaled by this factor.
    static constexpr float kArcLengthFactor = 1.0029889f;

    using ArcCache = std::map<int32_t, std::vector<VORN::Vector3>>;

    // The six levels' maps in one block, made when the caches are built for a line that has arcs
    // to keep: a line without arcs (most lines of a drawing) carries a single null pointer
    // instead of six map heads. The block keeps each arc edge's frame, and a level's map is
    // filled from those frames on its first read, so a line drawn at one density never makes
    // the other five; what a level reads is what a build of all six would have put there. Reads
    // of a level of a line without block see an empty map.
    class ArcCacheLevels {
    public:
        // One arc edge as the build found it: the edge ending at vertex `index`, from S along the
        // unit chord D (radius mode; bulge mode: to the end point E kept in D) of length c, in
        // the plane of normal N, with the vertex's arc value.
        struct Edge {
            int32_t index = 0;
            VORN::Vector3 S, D, N;
            float c = 0, value = 0;
        };

        ArcCacheLevels() = default;
        ArcCacheLevels(const ArcCacheLevels& other);
        ArcCacheLevels& operator=(const ArcCacheLevels& other);
        ArcCacheLevels(ArcCacheLevels&& other) noexcept = default;
        ArcCacheLevels& operator=(ArcCacheLevels&& other) noexcept = default;
        ~ArcCacheLevels();

        // The level's map, filled on the first read (safe beside other readers of the line).
        const ArcCache& operator[](int level) const;
        // The level's entries as (end vertex, point count) in key order, kept beside the map when
        // a read filled it (the level filled on first read); nullptr when the map was handed out
        // for writing through level(), whose entries only the map holds.
        using EntrySizes = std::vector<std::pair<int32_t, int32_t>>;
        const EntrySizes* entrySizes(int level) const;
        // The level's map for writing; makes the block when there is none and counts the level
        // as filled.
        ArcCache& level(int level);
        // Makes the block (when there is none) with the edges and the arc mode the levels are
        // filled from; no level is filled yet.
        void setEdges(std::vector<Edge> edges, uint8_t arcMode);
        // The edges the levels are filled from, with their arc mode; nullptr without a block or
        // once a level was handed out through level() (its map is then the writer's, not the
        // edges').
        const std::vector<Edge>* edgesFilledFrom(uint8_t& arcMode) const;
        void swap(ArcCacheLevels& other) noexcept { block_.swap(other.block_); }
        // No arc edge was kept: every level reads as an empty map.
        bool empty() const noexcept { return !block_; }
        // Asks the memory system ahead for what entrySizes(level) reads: the block's flags and
        // the level's list (stage 0), then the list's entries when the level already lists them
        // (stage 1). Fills nothing.
        void prefetchEntrySizes(int level, int stage) const noexcept
        {
            const Block* block = block_.get();
            if (!block)
                return;
            if (stage == 0) {
                __builtin_prefetch(&block->filled);
                __builtin_prefetch(&block->sizes[level]);
            } else if (block->sized.load(std::memory_order_acquire) & (1u << level)) {
                __builtin_prefetch(block->sizes[level].data());
            }
        }
        void clear() noexcept { block_.reset(); }

    private:
        struct Block {
            ArcCache levels[kCacheLevels];
            EntrySizes sizes[kCacheLevels];
            std::vector<Edge> edges;
            uint8_t arcMode = 0;
            // Bit j: level j is filled. Levels are filled under the busy flag.
            std::atomic<uint8_t> filled{0};
            // Bit j: sizes[j] lists level j's entries (set with the fill, cleared by level(j)).
            std::atomic<uint8_t> sized{0};
            mutable std::atomic<uint8_t> busy{0};
            // A level was handed out for writing.
            bool written = false;

            Block() = default;
            // Takes the edges and the levels filled so far.
            Block(const Block& other);
            void fill(int level);
        };
        std::unique_ptr<Block> block_;
    };

    SingleLine();
    // Copies leave out the transient display marks and take the caches only when they are valid.
    SingleLine(const SingleLine& other);
    SingleLine& operator=(const SingleLine& other);
    // Moves (vectors relocating their lines) keep everything, marks and caches included.
    SingleLine(SingleLine&& other) noexcept;
    SingleLine& operator=(SingleLine&& other) noexcept;
    ~SingleLine();

    // Exchanges every field; the caches move along only when both lines' busy flags can be
    // taken, otherwise both lines mark their caches stale.
    void swap(SingleLine& other);

    // ---- building ----------------------------------------------------------------------------
    void addPoint(const VORN::Vector3& position, float arcValue = 0);
    // Marks the caches stale when any vertex carries an arc.
    void markArcsStale();
    bool hasArcEdges() const;
    // Finds the coordinate plane the line lies in: y = 0 -> +Y turned onto +Z; x = 0 -> +X onto
    // +Z; z = 0 -> identity. Keeps the orientation when no coordinate is zero at every vertex.
    void updateOrientation();
    // centre = middle of the X and Z extents of the vertices, y = 0.
    void updateCentre();
    // Kind 3 lines keep a centre: it is derived from the vertices when still exactly zero.
    void setKind(int32_t newKind);

    // Component-wise extremes of the vertices (arc points not included); +/-FLT_MAX when empty.
    void getBounds(VORN::Vector3& max, VORN::Vector3& min) const;

    // ---- arcs --------------------------------------------------------------------------------
    // Rebuilds the six caches when they are stale. A thread that finds another one building
    // waits for it, so it never reads half-built caches. Caches whose arc edges a build would
    // find again bit for bit (a bar rebuilt to the same shape) are kept as they are, with the
    // levels already filled, since the levels are made from those edges alone.
    void buildArcCaches();
    // The same, always building the caches afresh (the former form, the oracle of the kept ones).
    void buildArcCachesFirstForm();
    // Interior points of the arc edge ending at vertex i, from the level picked by the segment
    // count (negative: the vertex's own count). Empty when there is no entry. Does not build.
    const std::vector<VORN::Vector3>& getArcPoints(int i, int segmentCount) const;
    static int cacheLevelFor(int segmentCount);
    int getTessellatedPointCount(int segmentCount) const;
    // Asks the memory system ahead for what getTessellatedPointCount at the cache level reads
    // beyond the line itself: its vertices and cache block (stage 0), then the level's entry
    // sizes (stage 1). Nothing is read from a line whose caches are stale (the count rebuilds
    // them first) and nothing is filled.
    void prefetchPointCount(int level, int stage) const noexcept
    {
        if (cacheStale.load(std::memory_order_acquire))
            return;
        if (stage == 0) {
            // The vertices' memory, up to four cache lines (the count reads the arc vertices).
            const char* data = reinterpret_cast<const char*>(vertices.data());
            const size_t all = vertices.size() * sizeof(Vertex);
            const size_t bytes = all < 256 ? all : 256;
            for (size_t at = 0; at < bytes; at += 64)
                __builtin_prefetch(data + at);
        }
        arcCaches.prefetchEntrySizes(level, stage);
    }
    std::vector<VORN::Vector3> getTessellatedPoints(int segmentCount) const;
    // Start vertex of the edge that tessellated segment k (point k to k + 1) belongs to.
    int edgeOfTessellatedSegment(int k, int segmentCount) const;
    // edgeOfTessellatedSegment for k = 0 .. count - 1 in one walk along the vertices.
    std::vector<int> edgesOfTessellatedSegments(int count, int segmentCount) const;

    // Builds every level for every arc edge into the given maps at once, as the caches were first
    // built (the oracle of the levels filled on first read).
    void buildEveryLevelInto(ArcCacheLevels& caches) const;

    // ---- measures ----------------------------------------------------------------------------
    float getLength();
    // The sum of the edges on the caches as they stand, measured afresh (getLength's value once
    // the caches are built).
    float lengthOnCaches() const;
    // The length getLength gives, without building the caches or copying the line: valid caches
    // are read (once per cache build and vertex set: the value is kept beside them), stale ones
    // are measured on points built aside. Safe beside threads that read or build the caches.
    float measureLength() const;
    // One length per edge (vertex 0's closing edge first when closed).
    void getEdgeLengths(std::vector<float>& out);
    // Every tessellated level-0 segment, arcs unscaled.
    void getSegmentLengths(std::vector<float>& out);
    // Area enclosed by a closed line (arcs included); 0 for open lines; never negative.
    float getArea();

    // Reverses the vertex order keeping each arc value with its edge.
    void reverse();

    // Whether every field but the caches equals the other line's bit for bit: the vertices (all
    // their values), closed, circle, orientation, kind, centre, names, sweep radius, display
    // flags (marks included), arc mode and sketch key. Equal lines draw, save and measure alike.
    bool sameFieldsAs(const SingleLine& other) const;

    // ---- editing -----------------------------------------------------------------------------
    // Rounds the corner where edge a->b meets edge c->d by an arc of radius r (b = d: the corner).
    void filletEdges(int a, int b, int c, int d, float r);
    // Fillets the start vertex of the edge between the adjacent vertices i and j.
    void roundCorner(int i, int j, float r);
    // Closed lines: the outline moved inwards by -d (d < 0 shrinks) along its straight skeleton.
    void offsetOutline(float d);
    // Closed lines: flattened onto XZ (XY for mode 2) without degenerate or collinear vertices.
    void flattenAndRemoveCollinear(int planeMode);
    // Open lines: drops zero-length straight edges and the nearer end of fold-backs. A line whose
    // straight corners all turn by 90 degrees or less (and none of whose edges is short) is told
    // to be clean without a square root or a division; others go through the first form.
    void removeRedundantVertices();
    // The same, testing every straight corner through the lengths and unit vectors of its edges.
    void removeRedundantVerticesFirstForm();
    // A tessellated circle of 12 or more vertices becomes a closed four-arc circle.
    void convertToCircle();
    // Appends a copy of the line to out when one of its open-chain edges meets the box.
    void collectIfInBox(PooledList<SingleLine>& out, const VORN::Vector3& boxMin,
                        const VORN::Vector3& boxMax) const;

    // ---- clean-up of open lines for production exports ------------------------------------------
    // Drops coincident and straight-through vertices between straight edges.
    void removeStraightVertices();
    // removeStraightVertices, then replaces small jogs between parallel runs by straight runs of
    // the same developed length, working outwards from the longest straight edge.
    void straightenJogs();

    // ---- record ------------------------------------------------------------------------------
    void save(ArchiveWriter& writer) const;
    // Reads the record of a file of the given version; raises LoaderError on damaged data.
    void load(Loader& loader, int32_t version, const RecordMergeContext& merge);

    // ---- data --------------------------------------------------------------------------------
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    VertexList vertices;
    bool closed = false;
    bool isCircle = false;
    // Interior points of each arc edge by its end vertex, one map per level of kLevelSegments.
    ArcCacheLevels arcCaches;
    // Try-lock held while the caches are rebuilt, swapped or copied.
    mutable std::atomic<uint8_t> cacheBusy{0};
    // The caches must be rebuilt before use.
    std::atomic<bool> cacheStale{true};
    // Role tag of the owners; kind 3 lines keep a centre.
    int32_t kind = 0;
    VORN::Vector3 centre = VORN::Vector3::ZERO;
    std::string refName;
    std::string refName2;
    // Radius of the section swept along the line (bars); 0: the owner's value.
    float sweepRadius = 0;
    // Bits 0-8: display code (256 = the owner's default); 0x400/0x800/0x1000: transient marks.
    uint32_t displayFlags = 256;
    // 0: arc values are signed radii; otherwise bulges.
    uint8_t arcMode = 0;
    // Key of a cached bar-sketch picture, -1 none; never stored.
    int32_t sketchId = -1;

private:
    // A length measured on the current caches, with a key of the vertices it was measured from
    // (positions, arc values, closed). Read and written under cacheBusy; dropped whenever the
    // caches are replaced (kept caches keep it), so it is used only while the caches it was
    // summed from are in place.
    struct MeasuredLength {
        uint64_t vertexKey = 0;
        float value = 0;
        bool valid = false;
    };
    mutable MeasuredLength measuredLength;

    // Finds every arc edge's frame and keeps them in the given caches, whose levels are filled
    // from them on first read (called while busy is held).
    void buildCachesInto(ArcCacheLevels& caches) const;
    // Whether the caches hold a block filled from exactly the arc edges a build would find now
    // (called while busy is held).
    bool cachesMatchArcEdges() const;
    float measureEdge(int i, bool scaled, std::vector<float>* pieces) const;
    void copyFieldsFrom(const SingleLine& other);
    void moveFieldsFrom(SingleLine& other) noexcept;
};

using LineVertex = SingleLine::Vertex;
// A list of lines, with pooled storage like the vertex lists.
using SingleLineList = PooledList<SingleLine>;
static_assert(sizeof(SingleLine::Vertex) == 44, "vertex layout is shared with stored sketches");

// Segments per circle for an arc of that radius relative to a reference size (view height):
// 6 for tiny arcs up to 24, and 26 for large, zero, negative or undefined ratios.
int arcSegmentsForRatio(float reference, float radius);

// Interior points of an arc edge in radius mode (S start, D unit chord, N plane normal, c chord).
void tessellateArcByRadius(const VORN::Vector3& S, const VORN::Vector3& D, const VORN::Vector3& N,
                           float c, float value, int levelSegments, std::vector<VORN::Vector3>& out);
// Interior points of an arc edge in bulge mode (b = tan of a quarter of the included angle).
void tessellateArcByBulge(const VORN::Vector3& S, const VORN::Vector3& E, const VORN::Vector3& N,
                          float b, int levelSegments, std::vector<VORN::Vector3>& out);

// Angle from u to w in (-pi, pi], negative when the turn is against the reference axis.
float signedAngle(const VORN::Vector3& u, const VORN::Vector3& w, const VORN::Vector3& ref);

}  // namespace zel
