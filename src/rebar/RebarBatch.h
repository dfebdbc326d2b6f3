// A bar group: the model object holding one set of reinforcement of a member, its bars and truss
// bars. Bars are created only by the factory here; list edits and list copies take the group's
// lock, readers work on the copies.
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "model/BaseObject.h"
#include "rebar/BarGroupDisplay.h"
#include "vorn/core/LightweightMutex.h"

namespace zel {

class AnchorPlate;
class RebarData;
class walkingReinforcement;
struct BarBlock;

class RebarBatch : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x2;

    RebarBatch();
    ~RebarBatch() override;

    const uint32_t& getTypeFlag() const override { return typeFlag; }
    // Also hands the lifting-point checks of truss bars rebuilt on workers to this thread.
    void updateCollisionData() override;
    void updateCollisionDataEx() override;
    bool hasChildren() const override { return (stateFlags & kListsChildren) != 0; }
    void copyFrom(BaseObject& source) override;
    void setRemoved(bool value, bool tellLink, bool record) override;
    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;

    // The bar factory: a new bar of the class the kind asks for, owned by this group, not listed.
    std::shared_ptr<RebarData> createRebarData(int32_t kind);
    static std::shared_ptr<RebarData> createRebarData(BaseObject* owner, int32_t kind);

    std::shared_ptr<RebarData> addRebar(int32_t kind);
    std::shared_ptr<RebarData> insertRebarSorted(const VORN::Vector3& point, bool byZ);
    void addExistingRebar(const std::shared_ptr<RebarData>& bar);
    void removeRebar(RebarData* bar);
    std::shared_ptr<walkingReinforcement> addWalkingReinforcement();
    std::shared_ptr<walkingReinforcement> insertWalkingReinforcementSorted(const VORN::Vector3& point);
    void removeWalkingReinforcement(walkingReinforcement* truss);
    void clear();

    std::vector<std::shared_ptr<RebarData>> copyRebarList(bool includeAll) const;
    // Read in place, without the list: the largest radius of the bars copyRebarList(false) lists
    // (taken in its order), or `start` while none is larger; the Z offsets of the bars
    // copyRebarList(true) lists, in its order, after what `out` holds.
    float largestListedRadius(float start) const;
    void appendListedOffsetsZ(std::vector<float>& out) const;
    std::vector<std::shared_ptr<RebarData>> copyBendRebarList() const;
    std::vector<std::shared_ptr<RebarData>> copyHoopingList() const;
    std::vector<std::shared_ptr<RebarData>> copyRingRebarList() const;
    // Rings are read without their lines, and a group writes only bars with lines: a reader builds
    // them at once, so that a record saved right after loading (an undo record, a copy) holds them.
    void buildRingsReadWithoutLines() const;
    std::vector<std::shared_ptr<walkingReinforcement>> copyWalkingList() const;
    float totalRebarWeight() const;
    // ---- Truss summaries ----
    // The group's truss bar lines grouped by kind for schedules (see BarLineRecords.h).
    std::vector<std::vector<std::pair<walkingReinforcement*, int32_t>>> summarizeOwnTrussBars() const;
    std::vector<std::shared_ptr<AnchorPlate>> collectAnchorPlates() const;
    std::vector<std::shared_ptr<AnchorPlate>> collectAnchorPlatesOfType(bool atStart) const;
    std::vector<std::shared_ptr<AnchorPlate>> collectExtraAnchorPlates() const;
    void swapBaseShapes();
    void setBarsAxisSet();
    void clearClashRecords();
    void applyHorizontalPosition();
    bool restoreFromRecord(const std::string& record);

    // Maps positions in the pick index list (ascending) back to bar lines and truss bar lines
    // through the line index maps the display fills.
    std::map<std::shared_ptr<RebarData>, std::vector<int32_t>> rebarLinesFromPickIndices(
        const std::vector<int32_t>& positions) const;
    std::map<std::shared_ptr<walkingReinforcement>, std::vector<int32_t>> walkingLinesFromPickIndices(
        const std::vector<int32_t>& positions) const;

    // Reads the group but never past the tag of the section that follows it in the member's
    // record, so a damaged group does not cost the rest of the member.
    bool loadBounded(Loader& loader, int32_t version, std::string_view tag);
    void mergeTrussBarsIntoPaths();
    // What follows the object record: the bars, the truss bars and the runs of further classes.
    bool readGroupPart(Loader& loader, int32_t version);

    // Raised when a bar of the group is edited (through the bar's writers) and when bars are
    // added, removed, reordered or replaced through the group's own list edits, loads, copies and
    // record restores; values come from nextChangeCount(). Safe to read from any thread.
    uint64_t changeCount() const { return changeCount_.load(std::memory_order_acquire); }
    void noteChanged();
    // Takes a value already drawn from nextChangeCount() (a bar's edit raises the bar and its
    // group with one value).
    void noteChanged(uint64_t value);

    uint32_t typeFlag = kTypeFlag;  // kept per object
    // Bars that a record read makes are placed in shared blocks of up to kBarsPerBlock bars, one
    // allocation per block (a block is freed with the last of its bars); false: one allocation
    // per bar, as createRebarData makes them; the bars' line and vertex lists then come from the
    // heap too rather than from a list pool of the read. Values and bytes are the same either way.
    static constexpr int32_t kBarsPerBlock = 256;
    bool readBarsInBlocks = true;
    // The bars and the truss bars, read through these views; the lists for writing (as editShape
    // for a bar's lines) raise the group's change count first. The group's own list edits write
    // them under the lock and raise the count themselves.
    const std::vector<std::shared_ptr<RebarData>>& rebars{rebars_};
    std::vector<std::shared_ptr<RebarData>>& editRebars()
    {
        noteChanged();
        return rebars_;
    }
    const std::vector<std::shared_ptr<walkingReinforcement>>& walkingRebars{walkingRebars_};
    std::vector<std::shared_ptr<walkingReinforcement>>& editWalkingRebars()
    {
        noteChanged();
        return walkingRebars_;
    }
    bool spareFlagA = false, spareFlagB = false;
    // The main window marks the vertices of the group's bars for point editing while it is isolated.
    bool pointEdit = false;
    int32_t tubeSegments = 16;
    float maxBarRadius = 0.005f;
    // Start of each drawn line's segments in the pick index list: the bar and its line index.
    std::map<int32_t, std::pair<std::weak_ptr<RebarData>, int32_t>> rebarLineIndex;
    std::map<int32_t, std::pair<std::weak_ptr<walkingReinforcement>, int32_t>> walkingLineIndex;
    mutable VORN::LightweightMutex mutex;

    // Words a pass over the group's bars works out from each listed bar's lines and keeps for the
    // next pass (the slab bar cut records keep the key of a bar's one line): entry k belongs to
    // the bar at k in the list as it was read, with that bar's change count when its words were
    // worked out. An entry is right while the bar at k shows that count: counts are drawn from
    // one counter of the whole program and never repeat, so a bar edited, replaced or moved in
    // the list shows another one. Read and written only under the group's lock; not saved, not
    // copied.
    struct KeptBarWords {
        // One entry to a bar, its count beside its words: a pass reads a group's entries in one
        // run of memory.
        struct Entry {
            uint64_t count = 0;  // 0: nothing kept
            std::array<uint64_t, 4> words{};
        };
        std::vector<Entry> entries;
    };
    KeptBarWords& keptCutKeys() const { return keptCutKeys_; }

    // Held while the display arrays are rebuilt or handed to the renderables: a worker
    // regenerating the member and the frame's refresh pass may both come to a dirty group.
    std::recursive_mutex displayLock;

    // ---- tube display (BarGroupDisplay.cpp) ----
    // Rebuilds the display arrays from the bars, their plates and the truss bars when dirty.
    void updateRenderData() override;
    // Tube sides from the viewing distance; arc densities of the bars.
    void updateLevelOfDetail(uint32_t viewMask, float distance, bool recurse) override;
    // Appends line i of a bar; true when its tube frames fold back on themselves.
    bool appendBarLine(RebarData* bar, int32_t line);
    void appendAnchorPlateDisplay(AnchorPlate* plate, int32_t style);
    void appendAnchorPlateShape(AnchorPlate* plate);
    void attachMainRenderables();
    void attachSecondRenderables();
    // Hands the current tube sides to the renderables.
    void updateTessellationParameter();
    int32_t barLineStyle(const RebarData& bar, int32_t line, bool folded) const;
    BarDisplayArrays display;
    VORN::Aabb displayBounds = VORN::Aabb::BOX_NULL;
    int32_t tessellationWord = 0;

private:
    using BarPool = std::map<int32_t, std::vector<std::shared_ptr<RebarData>>>;
    bool readBars(Loader& loader, int32_t version, int32_t count, int32_t kind, bool notifyOwner, uint64_t bound);
    // createRebarData with the bar's storage taken from the block (a new block when it is null
    // or full: room for up to `room` more bars).
    std::shared_ptr<RebarData> createRebarDataInBlock(std::shared_ptr<BarBlock>& block, int32_t room,
                                                      int32_t kind);
    bool readTruss(Loader& loader, int32_t version, uint64_t start, uint64_t bound, bool bounded);
    void poolCurrentBars();
    // The head of a bar list: before version 236 a marker (0: no list, 1: a list, else not a
    // list at all) and a spare word, then the count and, from 179, the kind of the bars.
    enum class ListHeader { kRead, kEmpty, kUnknown };
    static ListHeader readListHeader(Loader& loader, int32_t version, int32_t& count, int32_t& kind);

    std::vector<std::shared_ptr<RebarData>> rebars_;
    std::vector<std::shared_ptr<walkingReinforcement>> walkingRebars_;
    BarPool pool_;
    std::vector<std::shared_ptr<RebarData>> working_;
    std::atomic<uint64_t> changeCount_;
    mutable KeptBarWords keptCutKeys_;
};

}  // namespace zel
