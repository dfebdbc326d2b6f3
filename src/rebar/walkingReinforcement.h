// A truss bar (lattice girder) of a slab panel: what girder it is (standard type, library record,
// steel-pipe variant or custom section), where it runs (runs along X or along Z) and the lifting
// points that sit on it. Its five member bars (top chord, two webs, two bottom chords) are
// rebuilt lazily from the path and the dimensions.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rebar/ConflicData_Base.h"
#include "vorn/core/LightweightMutex.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class ArchiveWriter;
class BaseObject;
class Loader;
class RebarBatch;
class RebarData;
class SingleLine;

// Runs shorter than this are dropped, by the path setters and by the reader alike, so a run that
// survives editing also survives a save and reload.
inline constexpr float kMinTrussRunLength = 0.049f;

// What a real slab panel can hold bounds what a truss bar read from a file may describe: its runs
// together at most kMaxTrussPathLength long (the longest precast panels are well under it) and a
// web pitch of at least kMinTrussPitch. A web bar then has at most about 4 x 50 / 0.05 = 4,000
// bends plus four vertices per run (at most 1,021 runs of kMinTrussRunLength).
inline constexpr float kMaxTrussPathLength = 50.0f;
inline constexpr float kMinTrussPitch = 0.05f;

using TrussPathEntry = std::pair<VORN::Vector3, float>;
using TrussPath = std::vector<TrussPathEntry>;

// Keeps the runs of a path, in order, while their lengths add up to at most `room` (which it
// lowers by what it keeps): the run that passes it is shortened, later runs are dropped, as are
// runs shorter than kMinTrussRunLength and runs whose length is not a number. True when a run was
// cut short or had no length.
bool boundTrussPath(TrussPath& path, float& room);
// The console note of a truss bar bounded when read.
void noteTrussBoundedOnRead();

class walkingReinforcement;

// What one web bar of one run needs: the run (start and length), the web pitch, whether the run
// is a whole number of half pitches, the top points of both sides, the cross-section (half width,
// top chord, web and bottom chord radii, chord axis distance) and the truss bar whose top contact
// points it fills. Runs along Z use only the run, the pitch, the flag, the top points and the bar.
struct WebBarParams {
    float x = 0, y = 0, z = 0, w = 0;
    float pitch = 0.2f;
    bool wholeHalfPitches = false;
    VORN::Vector3 topSide2 = VORN::Vector3::ZERO, topSide1 = VORN::Vector3::ZERO;
    float hw = 0, rA = 0, rW = 0, rB = 0, Hc = 0;
    walkingReinforcement* truss = nullptr;
};

class walkingReinforcement : public ConflicData_Base {
public:
    explicit walkingReinforcement(RebarBatch* owner = nullptr);
    ~walkingReinforcement() override;

    // Slot 0: the member bars must be rebuilt; tells the owning group.
    void markOwnerDirty() override { markDirty(); }
    void markDirty();

    std::string getSpecificationName() const;
    void setTypeIndex(int32_t value);
    void setSpecName(const std::string& value);

    void setPathPoints(const TrussPath& path);
    const TrussPath& getPathPoints() const { return pathX; }
    void setPathPointsAlongZ(const TrussPath& path);
    const VORN::Vector3& getPosition() const { return alongZ ? positionZ : position; }
    void moveTo(const VORN::Vector3& p);
    void moveZTrussTo(const VORN::Vector3& p);
    void trimEnd(float distance, bool atStart, const VORN::Vector3& direction);
    void removeSegments(const std::vector<int32_t>& indexes);
    void mirrorAcrossZ();

    float computeLength(int32_t index);
    float computeWeight(int32_t index);
    // Millimetres the bottom chords stick out at the start (s1, s2) and end (e1, e2) of run i,
    // and the length text "s+L+e" (two rows joined by the DXF paragraph break when they differ).
    std::vector<int32_t> segmentEndOffsets(int32_t index);
    // The same four values held in place, for callers that look many runs up.
    std::array<int32_t, 4> segmentEndOffsetValues(int32_t index);
    // The same for a truss bar whose geometry is up to date (its dirty mark read clear): nothing is
    // rebuilt and no lock taken.
    std::array<int32_t, 4> settledSegmentEndOffsetValues(int32_t index) const;
    std::string lengthCompositionText(int32_t index);
    const std::array<std::shared_ptr<RebarData>, 5>& getChordShape();
    bool containsPoint(const VORN::Vector3& p);
    // Whether a node lies on the top chord: its height within the chord's radius of a chord line
    // and its X within that line's extent.
    bool isNodeOnChord(const VORN::Vector3& node) const;

    void setSelectedSegments(const std::vector<int32_t>& segments);
    void setHoveredSegments(const std::vector<int32_t>& segments);
    void addSelectedSegments(const std::vector<int32_t>& segments);
    void setRemoved(bool value);
    void addLink(const std::weak_ptr<BaseObject>& object);
    void detachLinks();
    void collectLinkedObjects(std::vector<BaseObject*>& out) const;
    void copyFrom(const walkingReinforcement& other);

    void updateGeometry();
    // Flags the lifting points that a rebuild on a worker thread found off the bar; application
    // thread (the bar group calls it in its refresh).
    void applyPendingLiftingCheck();
    // Append one web bar of a run along X (along Z) to the line: rising and falling legs with
    // bends of the given radius; the mid points of the top bends go to the truss bar's top
    // contact points.
    static void buildWebBar(const WebBarParams& params, const VORN::Vector3& bottomStart, const VORN::Vector3& top,
                            const VORN::Vector3& nextBottom, SingleLine& line, float bendRadius);
    static void buildWebBarAlongZ(const WebBarParams& params, const VORN::Vector3& bottomStart,
                                  const VORN::Vector3& top, const VORN::Vector3& nextBottom, SingleLine& line,
                                  float bendRadius);
    // Kind of the first outline edge (in vertex order) of the slab panel's outline in force that
    // the ray from the point meets; 1 when none.
    static int32_t outlineEdgeKindAlong(const BaseObject& panel, const VORN::Vector3& point,
                                        const VORN::Vector3& direction);
    // Reads a record of that version; false only when the first four fields are missing.
    bool load(Loader& loader, int32_t version);
    void save(ArchiveWriter& writer) const;

    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    // Set when the member bars must be rebuilt; cleared, under the lock, only once they are
    // complete, so that a reader that finds it clear may read them without the lock.
    std::atomic<bool> dirty{true};
    bool steelPipe = false;
    float pipeHeight = 0.07f, pipeWidth = 0.06f, pipePitch = 0.2f;
    float tubeDiameter = 0.028f, pipeWebDiameter = 0.006f, tubeWallThickness = 0.001f;
    int32_t typeIndex = 0;
    int32_t reservedValue = 0;
    std::array<std::shared_ptr<RebarData>, 5> bars;
    float runLength = 0;
    RebarBatch* owner = nullptr;  // not owned
    VORN::Vector3 position = VORN::Vector3::ZERO, positionZ = VORN::Vector3::ZERO;
    std::vector<VORN::Vector3> topContactPoints;
    int32_t reservedIndex = -1;
    std::vector<int32_t> selectedSegments, hoveredSegments;
    bool removed = false;
    std::vector<std::weak_ptr<BaseObject>> links;
    TrussPath pathX, pathZ;
    VORN::Vector3 startX = VORN::Vector3::ZERO, endX = VORN::Vector3::ZERO;
    VORN::Vector3 startZ = VORN::Vector3::ZERO, endZ = VORN::Vector3::ZERO;
    bool alongZ = false;
    std::string specName;
    bool customSize = false, reservedFlag = false;
    uint32_t mirrorFlags = 0;
    float customWidth = 0.15f, customHeight = 0.15f;
    float customTopRadius = 0.004f, customWebRadius = 0.003f, customBottomRadius = 0.004f;
    float topChordExtension = 0;
    VORN::LightweightMutex mutex;

    bool liftingCheckPending = false;
    // Clear: updateGeometry builds the new member bars' lines on fresh vertex lists, as it did
    // before it took over those of the bars it replaces (the reference the tests hold it to).
    bool reuseReplacedVertexLists = true;

private:
    void removeLiftingPointsOffTheBar();
    void setPath(const TrussPath& path, bool z);
    void clipPath(bool z);
};

// Dimensions of a truss by standard type or library record name (null: the defaults).
float lookupWalkingHeight(int32_t type, const std::string* name, bool steelPipe);
float lookupWalkingWidth(int32_t type, const std::string* name, bool steelPipe);
float lookupWalkingChordDiameterA(int32_t type, const std::string* name, bool steelPipe);
float lookupWalkingChordDiameterB(int32_t type, const std::string* name, bool steelPipe);
float lookupWalkingWebDiameter(int32_t type, const std::string* name, bool steelPipe);
std::string lookupWalkingChordGradeA(const std::string* name);
std::string lookupWalkingChordGradeB(const std::string* name);
std::string lookupWalkingWebGrade(const std::string* name);

}  // namespace zel
