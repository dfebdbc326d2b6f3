// What the drawing, list and workbook writers of a detailed beam read, taken from the beam in one
// go on the application thread: the bar table (rows of identical bar lines with legend marks and
// schedule names), the plate rows of the two plate batches, the cross-section and layer-section
// lists, the drawing box, the sheet orientation, the part list and the figures of the statistics.
// Workers read only the snapshot (bars and plates are private copies), so an export never writes
// into a live beam; the group numbers the table assigns go back to the beam through
// applyBeamSheetGroups on the application thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <span>
#include <vector>

#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector3.h"

namespace zel {

class Beam2;
class ConsolidateData;
class MoveableMesh;
class RebarBatch;
class RebarData;
struct BeamSpan;

// One row of the bar table (bar rows) or of the part table (plate rows).
struct BeamRebarTableRow {
    int32_t category = 0;
    std::shared_ptr<RebarData> firstBar;         // bar rows: a copy of the group's first bar
    std::shared_ptr<ConsolidateData> firstPart;  // plate rows: a copy of the group's first plate
    int32_t grade = 2;
    int32_t lineIndex = 0;
    int32_t count = 0;
    std::string mark;
    std::string categoryName;
    std::string scheduleName;
    // Bar rows: the bar radius, the length of the row's line (metres) and its sketch key.
    float radius = 0;
    float lineLength = 0;
    int32_t sketchId = -1;
};

struct LayerSectionRecord {
    int32_t slot = 0;  // BeamBarSlot of the group
    std::vector<std::shared_ptr<RebarData>> bars;
    float height = 0;
};

// Rows of the part list: lifting rings, built-in holes, anchor heads and sleeves, part rows.
struct BeamPartRow {
    std::string code;
    std::string name;
    std::string description;
    int32_t count = 0;
};

struct BeamAccessoryRecord {
    int32_t code = 0;
    std::string name;
    int32_t count = 0;
    std::string description;
};

struct BeamSheetOrientation {
    float angle = 0;  // radians
    bool flipped = false;
    VORN::Matrix4 transform = VORN::Matrix4::IDENTITY;
};

// A consolidation plate as the sheet views draw it (beam-local metres): its row's group number
// and the shape's vertices with their edge index pairs.
struct BeamSheetPlate {
    int32_t groupNumber = 0;
    std::vector<VORN::Vector3> vertices;
    std::vector<int32_t> edges;
};

// A built-in item with a library record: the record's name and kind (0 round, 1 square, 2
// form-tie hole), the vertical flag and the placed box (two corners, beam-local metres).
struct BeamSheetBuiltIn {
    std::string propertyName;
    int32_t kind = 0;
    bool vertical = false;
    VORN::Vector3 boxMin{0, 0, 0}, boxMax{0, 0, 0};
};

// A member the sheet stands for: its name, placement and floor (for the location plan and the
// count table).
struct BeamSheetMember {
    std::string qualifiedName;
    VORN::Matrix4 worldTransform = VORN::Matrix4::IDENTITY;
    bool hasFloor = false;
    int32_t floorId = 0;
    int32_t startStorey = 1, storeyCount = 1;
    float topElevation = 0, storeyHeight = 3.0f;
};

// Private copies of what the sheet views draw. The bar groups are detached groups at the identity
// placement (so their bars are in the beam's local frame) holding copies of the live bars with
// copies of their end plates; hoops of kind 6 are kind 4 in them when the copy was asked so.
struct BeamSheetDrawingData {
    std::shared_ptr<MoveableMesh> bodyMesh;
    std::shared_ptr<MoveableMesh> bodyMeshWithoutKeys;  // the body mesh when the beam has no keys
    std::vector<uint32_t> keyIndices;
    std::vector<uint32_t> keyLoops;
    bool precast = true;  // a beam that is not precast gets no sheet
    std::vector<std::shared_ptr<RebarBatch>> groups;  // by BeamBarSlot; null for an empty slot
    std::vector<std::shared_ptr<RebarBatch>> layerGroups;  // the bars of each layer section
    std::vector<BeamSheetPlate> consolidatePlates;
    std::vector<BeamSheetBuiltIn> builtIns;
    float length = 0, width = 0, height = 0;
    float onsiteHeightMiddle = 0.2f, onsiteHeightEdge = 0.13f;
    float keyHoleDepth = 0.05f, keyHoleEdgeAngle = 0.3926991f;
    VORN::Vector3 nodePosition{0, 0, 0};
    VORN::Matrix4 worldTransform = VORN::Matrix4::IDENTITY;
    // World placements of the members the sheet stands for (the beam itself unless told more).
    std::vector<VORN::Matrix4> memberTransforms;
    std::vector<BeamSheetMember> members;  // in floor-then-number order
    // Figures of the parameter table.
    float concreteVolume = 0, weight = 0;
    int32_t concreteGrade = 0;
    std::string ringTypeName;
    // Content box of the owning floor (min x, y, z, max x, y, z); none without a floor.
    bool hasFloorBox = false;
    std::array<float, 6> floorBox{0, 0, 0, 0, 0, 0};

    RebarBatch* group(int slot) const
    {
        return slot >= 0 && size_t(slot) < groups.size() ? groups[size_t(slot)].get() : nullptr;
    }
};

struct BeamSheetSnapshot {
    // Made by buildBeamStatisticsSnapshot: only what a statistics row reads is filled.
    bool statisticsOnly = false;
    bool hasNotation = false;
    std::string qualifiedName;
    std::vector<BeamRebarTableRow> barRows;
    std::vector<BeamRebarTableRow> plateRows;
    std::vector<float> crossSections;
    std::vector<LayerSectionRecord> layerSections;
    std::array<float, 6> drawingBox{0, 0, 0, 0, 0, 0};  // min x, y, z, max x, y, z
    // The two drawing offsets of the views: (0, centre height of the drawing box) and (0, 0).
    std::array<float, 4> drawingOffsets{0, 0, 0, 0};
    BeamSheetOrientation orientation;
    std::vector<BeamPartRow> parts;
    // Statistics figures of one member.
    int32_t lengthMm = 0, widthMm = 0, heightMm = 0;
    float volume = 0;
    float weight = 0;  // kilograms
    int32_t concreteGrade = -1;
    int32_t antiEarthquakeLevel = 0;
    // Group numbers for the application thread: (bar, line index, group) and (plate, group).
    std::vector<std::pair<std::shared_ptr<ConsolidateData>, int32_t>> plateGroups;
    // What the sheet views draw (with a drawing setting only).
    std::shared_ptr<const BeamSheetDrawingData> drawing;
};

// Bar-table category of each beam bar slot (0: not listed); the side slot gives 59 and is turned
// into 58 when the beam matches torsion.
int32_t beamBarSlotCategory(int slot);
// The table category word of a bar row code; empty for codes without one.
std::string beamCategoryWord(int32_t category);
// Positions along the axis where cross sections are drawn (see the .cpp), unsorted.
std::vector<float> beamCrossSectionPositions(const std::vector<BeamSpan>& spans);
// Whether a sheet angle offset l (radians in [0, 2π)) reads upside down and the sheet turns.
bool beamSheetNeedsFlip(float l);
// Sheet angle from the beam's rotation alpha (radians) and its annotation angle (whole degrees);
// a flipped sheet turns 180° about the centre of the outline's x and z extent.
BeamSheetOrientation beamSheetOrientation(float alpha, int32_t annotationDegrees, float minX, float maxX, float minZ,
                                          float maxZ);
// Layer sections of bars by their y offset in whole centimetres, keys ascending.
std::vector<LayerSectionRecord> beamLayerSections(int32_t slot, const std::vector<std::shared_ptr<RebarData>>& bars);

// Sorting key of anchor-plate groups: type × 65536 + diameter (mm).
int32_t beamAnchorGroupKey(int32_t type, int32_t diameterMm);
// "槽钢 8#" … for section indices 0 to 27; empty otherwise.
std::string beamSteelSectionName(int32_t index);
// Kind 0 "圆孔", 1 "方孔", 2 "拉模孔"; empty otherwise.
std::string beamBuiltInKindName(int32_t kind);
// Size text of a built-in hole from the record's two half sizes (metres) and its description.
std::string beamBuiltInSizeText(int32_t kind, float halfX, float halfY, const std::string& description);
// Description of a part-table row: three sizes joined by "X" for plates (76), else the steel
// section, its length and the count per notch.
std::string beamPartRowDescription(int32_t category, int32_t sectionIndex, float length, float width, float height);

class BaseObject;
// What a snapshot copies besides the tables: the drawing data of the sheet views (lists and
// workbooks do without), with the hoops of kind 6 drawn as kind 4 (only the copies change), and
// the members a sheet stands for (the beam itself when none are given).
struct BeamSnapshotOptions {
    bool drawing = false;
    bool hoopsSixAsFour = true;
    std::vector<BaseObject*> sheetMembers{};
};
// Builds the snapshot; application thread (or the busy state), the beam not regenerating.
BeamSheetSnapshot buildBeamSheetSnapshot(Beam2& beam, const BeamSnapshotOptions& options = {});
// What a beam's row of the statistics overview reads, without the bar copies, drawing box,
// sections, plate and part tables: the name, grades and figures, and the bar rows but the ring
// rows (74) with their category, line index, count, mark, radius and line length only. The rows
// are those buildBeamSheetSnapshot lists, in its order, with the same line lengths.
BeamSheetSnapshot buildBeamStatisticsSnapshot(Beam2& beam);
// The statistics snapshots of the beams, in their order, each one buildBeamStatisticsSnapshot's:
// on the program's workers when there are any (the calling thread takes beams too and waits for
// the rest), else one after another. A snapshot that raises on a worker is built again on the
// calling thread, which raises it there. The beams are read only, as by a book's export.
std::vector<BeamSheetSnapshot> buildBeamStatisticsSnapshots(std::span<Beam2* const> beams);
// The members a sheet stands for (sorted by floor and number; the beam itself when none is
// given), read on the application thread.
void setBeamSheetMembers(BeamSheetDrawingData& data, Beam2& beam, const std::vector<BaseObject*>& objects);
// A detached group at the identity placement holding copies of the bars with their end plates.
std::shared_ptr<RebarBatch> copySheetBars(const std::vector<std::shared_ptr<RebarData>>& bars, bool hoopsSixAsFour);
// The private copies the sheet views draw; the plate group numbers come from plateGroups.
std::shared_ptr<BeamSheetDrawingData> copyBeamSheetDrawingData(
    Beam2& beam, const std::vector<std::pair<std::shared_ptr<ConsolidateData>, int32_t>>& plateGroups,
    const std::vector<LayerSectionRecord>& layerSections, bool hoopsSixAsFour);
// The beam's part list (reads the beam and the plate rows; changes nothing).
std::vector<BeamPartRow> collectBeamPartRows(Beam2& beam, const std::vector<BeamRebarTableRow>& plateRows);
// The beam's accessories with numeric codes for the building export.
std::vector<BeamAccessoryRecord> buildBeamAccessoryList(Beam2& beam, const std::vector<BeamRebarTableRow>& plateRows);
// Writes the plate group numbers of a snapshot into the live plates; application thread.
void applyBeamSheetGroups(const BeamSheetSnapshot& snapshot);

}  // namespace zel
