// One precast stair flight: the stepped slab between two landings with a seat at each end, its
// own editable values, its settings record (own or shared by the pieces of a cut flight), its
// ten bar groups, meshes and label. subStairStair.cpp holds the object, the record and the
// setters; subStairStairMesh.cpp the concrete; the bar steps and the label have files of their
// own.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stair/StairDrawingData.h"
#include "render/MeshArrays.h"
#include "stair/subStairBase.h"
#include "vorn/core/LightweightMutex.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

namespace zel {

class DXF_IO;
class DynamicRenderable;
struct EmbeddedPartEntry;
class LayoutSet_Contents;
class LayoutSet_SubStair;
struct LayoutManagerState;
struct StairSheetContext;
struct IDData;
class RebarBatch;
class RebarData;
class SingleLine;
class subStairSetting;
class ThreadTaskBase;

class subStairStair : public subStairBase {
public:
    // Slots of the ten bar groups, in the order of their save tags.
    enum GroupSlot : int { TPL = 0, TPH, FTL, FTLT, FTH, KH, ER, LP, LS, LSS, kGroupCount };
    static constexpr std::array<std::string_view, kGroupCount> kGroupTags{
        "[TPL]", "[TPH]", "[FTL]", "[FTLT]", "[FTH]", "[KH]", "[ER]", "[LP]", "[LS]", "[LSS]"};

    subStairStair();
    ~subStairStair() override;
    void forgetSceneObjects() override;

    // ---- Object slots --------------------------------------------------------------------------
    void copyFrom(BaseObject& source) override;
    // Mesh, then each bar step whose flag is set, then the label, then updateAll.
    void regenerate() override;
    std::vector<float> getLiftingCapacities() override;
    float getWeight() override;
    float getVolume() override { return concreteVolume; }
    void updateRenderData() override;
    void save(ArchiveWriter& writer) const override;
    // Every version from the oldest; raises LoaderError on a short read.
    bool load(Loader& loader, int32_t version) override;
    // ---- Display (subStairStairRender.cpp) -------------------------------------------------------
    // The grooved and railing-item pairs follow the base's pairs; the display bits choose
    // between the plain (0x800 clear) and grooved model and add the railing items (0x1000).
    uint32_t updateVisibilityMask(uint32_t viewMask, bool recurse) override;
    uint32_t getOverlayVisibilityFlags() const override;
    uint32_t getMainVisibilityFlags() const override;
    void setCollisionMesh(const VORN::Aabb& bounds, SharedVector3Array positions, SharedIndexArray indices,
                          SharedVector3Array colours) override;
    void setCollisionMeshEx(const VORN::Aabb& bounds, SharedVector3Array positions, SharedVector3Array normals,
                            SharedIndexArray positionIndices, SharedIndexArray normalIndices) override;
    void updateVisibility() override;
    uint32_t updateMaterials() override;
    void updateColours() override;

    // ---- Settings --------------------------------------------------------------------------------
    // The record that governs this flight: its own, or that of piece 0 of its index.
    std::shared_ptr<subStairSetting> getActiveSetting() const;
    // Link 0 gives a fresh default record owned by this flight; another value shares the record
    // of the first flight of this index with link 0 (or keeps the present one when none).
    void setSettingLink(int32_t link);
    // Replaces the values of the shared record and marks what the differences require on every
    // piece of this index.
    void setActiveSetting(const subStairSetting& value);

    // ---- Editable values (false / no change when equal within 1e-4) -----------------------------
    // True when the value was already equal (the undo records rely on that answer).
    bool setStepShift(float value);
    void setSupportLengthA(float value);
    void setSupportLengthB(float value);
    void setSideExtensionFlags(int32_t value);
    float getStepShift() const { return stepShift; }
    float getSupportLengthA() const { return bottomEndOffset; }
    float getSupportLengthB() const { return topEndOffset; }
    int32_t getSideExtensionFlags() const { return sideExtensionFlags; }
    // Sets the five bar-generation flags.
    void markAllBarsForRebuild();

    // ---- Geometry ---------------------------------------------------------------------------------
    // Flight width from the stair's setting; 0 without a stair.
    float flightWidth() const;
    // Mirrors the flight across the stair's width: position, meshes, bar groups.
    void mirrorAcrossWidth();
    // The flight's concrete (main solid) from its settings; see subStairStairMesh.cpp. With
    // storeProfile the flight's profile, concreteVolume and (when it cannot apply) stepShift
    // are written. An empty mesh when the flight cannot be outlined.
    std::shared_ptr<MoveableMesh> buildFlightMesh(bool detailed, bool keyHoles, bool sidePockets,
                                                  MoveableMesh* groovedTarget, MoveableMesh* stepHoleTarget,
                                                  MoveableMesh* cutTarget, bool storeProfile);
    // Each thread keeps the last few solids it made, by the values they were made of, and gives
    // a copy of one when a flight is made of the same values again (the openings, grooves and
    // railing items are made on it anew). Off (for the calling thread), every solid is made from
    // the start, the first form, the same solid to the bit; the kept ones stay for later.
    static void keepFlightSolids(bool on);
    // ---- Queries (subStairStairQueries.cpp); empty or zero without a stair or profile ---------
    // Whether the steps may move by x and leave both seat undersides at least 0.1 long.
    bool canShiftSteps(float x) const;
    // Seat lengths as the settings panel shows them.
    float getBottomPlatformLength() const;
    float getTopPlatformLength() const;
    // 1: shift the first riser onto the point, 2: the last riser, 0: neither can move there.
    int pickRiserToAlign(const VORN::Vector3& point) const;
    // Whether the nearer end face may move onto the point and keep its seat at least 0.1 long.
    bool canMoveNearerEnd(const VORN::Vector3& point) const;
    // Bottom seat edge side, bottom shaft side, top edge side, top shaft side; z negated for a
    // flipped stair unless unmirrored.
    std::vector<VORN::Vector3> getKeyHolePositions(bool unmirrored) const;
    // Lower and upper corner of the bottom (top) end block; the corners stay when unknown.
    void getBottomBlockBox(VORN::Vector3& lower, VORN::Vector3& upper) const;
    void getTopBlockBox(VORN::Vector3& lower, VORN::Vector3& upper) const;
    // (x, y, z, going, riser) of the four lifting points on the treads; empty on a short flight
    // or when no step lies at 20 % and 80 % of the run.
    std::vector<std::array<float, 5>> getLiftPointPositions(bool unmirrored) const;
    // P1, P2 (profile plane), soffit direction d and its perpendicular p.
    std::array<VORN::Vector2, 4> getSideLiftPointFrame() const;
    // (x, y, going, riser) of the railing hole steps.
    std::vector<std::array<float, 4>> getStepHolePositions() const;
    // Volume of every live bar of the ten groups (hoops and empty ones too), its lines split where they
    // cross the main solid: length × π r², r the piece's radius or, under 1e-4, the bar's.
    float getSteelVolume() const;
    // The record by which identical flights are grouped and numbered (merged with itself).
    std::shared_ptr<IDData> getIdData() const;
    // ---- Reinforcement (subStairStairBars.cpp) ----------------------------------------------------
    // End-block hoops and transverse bars ([TPH], [TPL]) when endBlockBarsDirty is set.
    void buildEndBlockBars();
    // Flight bottom and top bars and hoops ([FTL], [FTLT], [FTH]) when flightBarsDirty is set.
    void buildFlightBars();
    // End-block transverse bars step aside from the flight bars; top bars stop before them.
    void resolveEndBlockClashes();
    // Hairpins around the key holes ([KH]) when keyHoleBarsDirty is set.
    void buildKeyHoleBars();
    // One bar along each side edge in two layers ([ER]) when edgeBarsDirty is set.
    void buildEdgeBars();
    // Bars under the lifting anchors with a tie bar ([LP]), the lifting rings ([LS]) and the
    // side lifting loops or rings ([LSS]) when liftPointBarsDirty is set.
    void buildLiftPointBars();
    // Bar depths over [zFrom, zTo] at the spacing, the interior ones moved off the key holes that
    // lie within [xFrom, xTo].
    std::vector<float> avoidKeyHolePositions(float xFrom, float xTo, float zFrom, float zTo, float spacing,
                                             float barRadius) const;
    // Cuts the group's bars where they pass through the flight's openings (grown by the cover).
    void cutBarsAtOpenings(RebarBatch* group) const;
    // The same for one bar.
    void cutBarAtOpenings(RebarData& bar) const;
    // Shortens the group's hoops that reach into an opening; drops those left under 0.05.
    void trimHoopsAtOpenings(RebarBatch* group) const;
    // ---- Drawing data (subStairStairDrawingData.cpp) ---------------------------------------------
    // On the application thread, before the flight is drawn or listed: rebuilds the pending
    // hoops of [TPH] and [FTH], then the view centre and shifts, the section points, the step
    // profile and the bar schedule (drawingData). A flight without stair, profile or bars gets
    // what can be computed and empty lists for the rest.
    void prepareDrawingData();
    // Four end corners of the flight in its side plane: lower end near and far side, upper end
    // near and far side (x along the run, y the top of the seat); empty without a profile.
    std::vector<VORN::Vector3> outlineKeyPoints() const;
    // Appends the building file's records of the flight's embedded parts (M1, M2, D1, M3 as far
    // as present) and returns the list (drawing/stair/StairEmbeddedParts.cpp).
    std::vector<EmbeddedPartEntry>& collectEmbeddedParts(std::vector<EmbeddedPartEntry>& list) const;
    // The flight's bars in a floor plan: [KH] dashed, then [TPL], [TPH], [FTLT], [FTH], [ER] and
    // [LP], each an inserted block of its own at the position on its group's layer; absent groups
    // are skipped, [FTL] and the lifting groups never drawn. The clip arrays (both or neither)
    // hide the lines behind them. Returns 0 (drawing/stair/StairPlanBars.cpp).
    int drawBarsInPlan(ThreadTaskBase* task, DXF_IO& document, const VORN::Matrix4& view,
                       const VORN::Vector3& position, bool clipAtViewPlane, const Vector3Array* clipPoints,
                       const IndexArray* clipIndices);
    // The detail sheet of the group of identical flights at origin (sheet metres): frame, the
    // thirteen views and the table block (drawing/stair/StairDetailSheet.cpp). Runs on a worker
    // after prepareDrawingData; reads the flight and changes nothing of it. numbering null reads
    // the layout manager's settings. Returns 0.
    int drawDetailSheet(ThreadTaskBase* task, DXF_IO& document, const VORN::Vector3& origin,
                        const std::shared_ptr<LayoutSet_SubStair>& layout,
                        const std::shared_ptr<LayoutSet_Contents>& contents, int sheetNumber,
                        const std::vector<BaseObject*>& identical, const std::string& name, int numberingIndex,
                        bool duplicate, const LayoutManagerState* numbering = nullptr);
    // The sheet's tables into the document's current block at (0, 0); the caller holds the
    // flight's mutex (drawing/stair/StairSheetTables.cpp).
    void drawSheetTables(const StairSheetContext& sheet, DXF_IO& document);
    // ---- Label (subStairStairLabel.cpp) --------------------------------------------------------
    // The four description lines: thickness, weight in tonnes, flight bars, hoops (UTF-8).
    std::string labelDescription();
    // Rebuilds the label when labelDirty is set, on the application thread only (exports post
    // it there); the flag stays set while the flight cannot show a label yet.
    void updateLabel();
    // Six label elements, created hidden and turned to lie flat.
    void ensureLabelTexts();
    // The group in a slot, made (as a child) when missing.
    RebarBatch* ensureGroup(int slot);
    RebarBatch* group(int slot) const { return groups[size_t(slot)].get(); }

    float drawingScale = 40.0f;
    float drawingUnit = 0.1f;
    float drawingTextSize = 1.6f;
    float stepShift = 0;
    float bottomEndOffset = 0;
    float topEndOffset = 0;
    int32_t sideExtensionFlags = 1;
    float concreteVolume = 0;
    uint8_t endBlockBarsDirty = 1;
    uint8_t flightBarsDirty = 1;
    uint8_t keyHoleBarsDirty = 1;
    uint8_t edgeBarsDirty = 1;
    uint8_t liftPointBarsDirty = 1;
    std::array<std::shared_ptr<RebarBatch>, kGroupCount> groups;
    // Written by prepareDrawingData, read by the sheet and the lists.
    StairDrawingData drawingData;
    std::shared_ptr<MoveableMesh> detailMesh;
    std::shared_ptr<MoveableMesh> stepHoleMesh;
    // Held by the label step while it fills the label and by drawings while they read the flight.
    mutable VORN::LightweightMutex mutex;
    std::shared_ptr<subStairSetting> ownSetting;
    int32_t settingLink = 0;
    // The four extra pairs (first and second renderable each), made on first use.
    enum ExtraPair : int { GroovedMain = 0, GroovedOverlay, StepHoleMain, StepHoleOverlay, kExtraPairCount };
    std::array<std::array<DynamicRenderable*, 2>, kExtraPairCount> extraRenderables{};
    // The base renderable an extra one follows.
    DynamicRenderable* twinOf(int pair, int which) const;

private:
    // Mesh helpers (subStairStairMesh.cpp): a rectangle of half-lengths a along d and b along p;
    // the four seat key holes cut into the mesh.
    static SingleLine rectangleSection(float a, float b, const VORN::Vector2& d, const VORN::Vector2& p);
    void cutKeyHoles(MoveableMesh& mesh, const subStairSetting& setting) const;
    // Non-slip grooves merged into the treads of the target (a copy of the main solid).
    void addGrooves(MoveableMesh& target, const subStairSetting& setting, const std::vector<EdgeHole>& cutOuts,
                    float width, bool detailed) const;
    // Railing holes and embedded plates as solids of their own in `target`, and merged into the
    // treads of `cut` (upper caps as hole loops of the tread met); either may be null.
    void addStepHoleItems(MoveableMesh* target, MoveableMesh* cut, const subStairSetting& setting, float width,
                          bool store) const;
    // Step point of step s (x moved by the step shift) with its middle along the run.
    struct StepPoint {
        double middle = 0;
        float y = 0, going = 0, riser = 0;
    };
    StepPoint stepPoint(int s) const;
    // Mean bottom end and mean run of the two sides; false without a profile.
    bool meanRun(double& bottom, double& run) const;
    // Number of steps of the flight.
    int stepCount() const;
    // First step from `from` towards `to` (inclusive) whose relative position passes the
    // threshold (>= when rising, <= when falling); -1 when none does.
    int findStep(int from, int to, double threshold) const;
    void setFiveFlags(uint8_t value);
    // Guard of a bar step: the flag set, the stair alive and a profile; clears the flag.
    bool startBarStep(uint8_t& flag);
    // The openings grown by the cover, in the flight's frame.
    std::vector<EdgeHole> grownOpenings() const;
    struct EndBox {
        float hx0, hx1, hy0, hy1;
    };
    // Bars of a group taken in order for reuse; the rest flagged removed when the step ends.
    struct BarStack;
    EndBox buildEndBlockHoops(BarStack& hoops, float x0, float x1, float y0, float y1, float z0, float z1,
                              bool isTop);
    void buildEndBlockTransverseBars(BarStack& bars, const EndBox& box, float hoopRadius, float z0, float z1,
                                     bool isTop);
    // Old [FTL] groups held the two-point top bars too.
    void splitOldFlightBars();
    // Fills (or clears, for a missing or empty mesh) one extra pair from a mesh.
    void fillExtraPair(int pair, const MoveableMesh* mesh, const VORN::Aabb& bounds);
    // Whether the labels were last shown by updateVisibility.
    bool labelsShown = true;
};

}  // namespace zel
