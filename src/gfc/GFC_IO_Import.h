// The GFC import: reads a GFC building file into one floor record per storey that holds
// elements, and turns the records into floors, recognition results, beam and column settings and
// members. One importer per import, held by a shared pointer that every task of the run keeps.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/RebarGrades.h"
#include "gfc/GfcFloorRecord.h"

namespace zel {

class BeamNotationSearch;
class Column2D_Data;
class FloorLayer;
class LineNetwork;
class PairCenterLine_DoublePrecission;
class PropertyLibrary;
class plateSplitData;
class SegmentProcessor;
class ThreadTaskBase;

namespace GFCIO {
class CableBox;
class Column;
class Element;
class WaterStop;
}  // namespace GFCIO

class GFC_IO_Import : public std::enable_shared_from_this<GFC_IO_Import> {
public:
    // What one floor's tasks share: the floor, its record and the line sets of its steps.
    struct ThreadRunResource {
        int floorIndex = 0;
        std::shared_ptr<FloorLayer> floor;
        std::shared_ptr<GFC_IO_Import> importer;
        std::shared_ptr<std::vector<std::vector<ElementSection>>> wallGroupSections;
        std::shared_ptr<SegmentProcessor> beamLineSet;
        std::shared_ptr<SegmentProcessor> supportLineSet;
        std::shared_ptr<LineNetwork> beamNetwork;
        // Per wall group: IDs of the walls that gave no wall piece (written by that group's task).
        std::shared_ptr<std::vector<std::vector<std::u16string>>> droppedWalls;
    };

    // Elements of a storey that gave no section, per kind, with their GFC IDs, so that the run
    // can say what it left out.
    struct SkippedElements {
        std::map<std::u16string, std::vector<std::u16string>> idsByKind;  // kind text -> IDs
        bool empty() const { return idsByKind.empty(); }
    };

    // What a conversion reads besides the element: the column settings library.
    struct ConversionContext {
        PropertyLibrary* columnLibrary = nullptr;  // kind 6; null: no column records are stored
    };

    GFC_IO_Import();

    // ---- reading (GfcImportRead.cpp) ----------------------------------------------------------
    // Reads the file and appends one floor record per storey that holds elements. False when the
    // file cannot be read or holds no building (*error, when given, then says why); the records
    // stay as they were.
    bool readGfcFile(const std::u16string& path, std::string* error = nullptr);
    // Whether the file reads as a GFC building with at least one storey that holds elements,
    // without converting anything: what a first import checks before the model is given up.
    static bool canImport(const std::u16string& path, std::string* error = nullptr);
    // The console line of a file that gives nothing to import.
    static constexpr const char* kReadFailedText = "GFC文件读取失败，未导入任何构件";
    // Appends the sections of one element to out (none when it has no usable shape).
    void convertElement(const ConversionContext& context, GFCIO::Element& element, std::vector<ElementSection>& out);
    // Grade and number of a bar text from position `from`: the first grade code found, trying the
    // grades in ascending order, and the digits after it. Returns the length read, 0 when no code
    // occurs (grade and number then stay). "C8/A10" from 0 gives grade 0 and number 10.
    size_t readBarText(std::u16string_view text, size_t from, int32_t& grade, int32_t& number) const;
    // Mesh, id, name, origin and orientation of a cable box or water stop; false when its shape
    // is not a boundary representation.
    static bool buildBrepMesh(const GFCIO::Element& element, GfcCableBoxData& record);
    static bool buildBrepMesh(const GFCIO::Element& element, GfcWaterStopData& record);

    // ---- plan outlines (GfcShapeOutlines.cpp) -------------------------------------------------
    // The plan outlines of a swept shape, one per profile loop and sweep path; empty for any
    // other shape. transformOutline places them through the element's rotation and origin;
    // absoluteEnds fills start, end and width for every kind and moves them by the origin.
    static std::vector<ShapeOutline> shapeOutlines(const GFCIO::Element& element, bool transformOutline,
                                                   bool absoluteEnds);

    // ---- column settings (GfcColumnSetting.cpp) -----------------------------------------------
    // The column drawing setting of a GFC column's bar layout; empty for a section that is not a
    // quadrilateral, fewer than five point bars, or bars that form no grid in both directions.
    static std::shared_ptr<Column2D_Data> makeColumnSetting(const GFC_IO_Import& importer,
                                                            const GFCIO::Column& column,
                                                            const ElementSection& section);

    // ---- the chain of one floor (GfcWallStage.cpp, GfcFloorChain.cpp) -------------------------
    // Walls of one group joined, columns cut out, split into straight pieces into out[groupIndex].
    int runWallGroupTask(ThreadTaskBase* task, const std::shared_ptr<ThreadRunResource>& resource, size_t groupIndex,
                         const std::shared_ptr<std::vector<SectionGroup>>& groups,
                         const std::shared_ptr<std::vector<std::vector<ElementSection>>>& out);

    // The wall step, the floor task's body: groups the walls and runs one task per group.
    void runWallStage(ThreadTaskBase* task, const std::shared_ptr<ThreadRunResource>& resource);
    // Column and wall results, beam lines and one beam search per line.
    void runBeamLineStage(ThreadTaskBase* task, const std::shared_ptr<ThreadRunResource>& resource);
    // Beam results filed, support lines built, one slab-region task per plate.
    void runSlabRegionStage(ThreadTaskBase* task, const std::shared_ptr<ThreadRunResource>& resource);
    using ResultSlots = std::vector<std::vector<std::shared_ptr<SearchResult>>>;
    // Slab regions and holes of one plate into its slots (the search's lists stay untouched).
    int runPlateRegionTask(ThreadTaskBase* task, const std::shared_ptr<ThreadRunResource>& resource,
                           size_t plateIndex, const std::shared_ptr<ResultSlots>& plateResults,
                           const std::shared_ptr<ResultSlots>& holeResults);
    // Slab regions and holes filed, regions cut along the plate joints, links rebuilt.
    void finishSlabRegions(ThreadTaskBase* task, const std::shared_ptr<ThreadRunResource>& resource,
                           const std::shared_ptr<ResultSlots>& plateResults,
                           const std::shared_ptr<ResultSlots>& holeResults);

    // ---- the run (GfcImportRun.cpp) -------------------------------------------------------------
    // Application thread. Reads the file first; only when it yields at least one floor record is
    // building 0 cleared (clearFirst) and filled: one new floor per record with its storey height
    // and axes, then one chain of tasks per floor (inline without a worker pool), the slab split
    // and the members, ending in the model-generation finish. A file that gives nothing leaves
    // the building as it was and says so in the console. Returns false in that case.
    bool runImport(const std::u16string& path, bool clearFirst);
    // The console progress of the runs: shown when it moved by 0.05 or more from the value last
    // shown, or when it is 0 or the end; the value last shown is kept, shared by a run's start
    // (0.1) and its tasks' progress. Application thread.
    static void showProgress(float fraction);
    // After every floor chain: split analysis of the new floors' slab regions and one member
    // build per floor (a stage child of the task, or at once without one).
    void splitSlabs(ThreadTaskBase* task, const std::shared_ptr<ThreadRunResource>& resource,
                    const std::shared_ptr<std::vector<std::shared_ptr<FloorLayer>>>& newFloors);
    // The beam settings of a floor's beam notations: notations of equal parameters share a
    // record, records are named as the recognition names them (a new name per record, then the
    // floor's range before it: "3F_KL1").
    static void addBeamSettings(const GfcFloorRecord& record, const FloorLayer& floor, BeamNotationSearch& search);
    // The beam settings library drops the records no beam uses, takes the floors' records (their
    // notations take the names stored) and is sorted by name.
    static void storeBeamSettings(std::vector<BeamNotationSearch>& searches);
    // Slab regions of post-cast slabs are prefabricated; one without a direction of its own gets
    // one panel over its whole extent as its split (size key: shorter x 10000 + longer, in mm, x 5).
    static void applyPostCastDefaults(const std::vector<std::shared_ptr<plateSplitData>>& records);
    // Application thread, once the members are on their floors: the cable-box and water-stop
    // openings that the file supplies itself are taken out of the regions and panels.
    void finishFloors(const std::vector<std::shared_ptr<FloorLayer>>& newFloors);
    // The console hint naming the elements left out, per kind with their GFC IDs; empty when
    // nothing was.
    std::string skippedElementsText() const;
    // Set while tasks of this import may still run; the floor refresh leaves the floors alone.
    std::atomic<bool> running{false};
    // The resources of the run's floors, read by its finish (the walls left out).
    std::vector<std::shared_ptr<ThreadRunResource>> finishedResources;

    std::vector<GfcFloorRecord> floors;
    // Elements left out per storey record (same index as floors).
    std::vector<SkippedElements> skipped;
    RebarGradeAliases gradeLetters;
    std::map<int, int> concreteGradeMap;
    std::map<int, int> seismicLevelMap;
};

// Joins offset segments (s0, e0, s1, e1, ...) into one polyline with one point per path point:
// neighbouring segments meet at the crossing of their lines when it lies ahead of both.
std::vector<VORN::Vector2> joinOffsetSegments(const std::vector<VORN::Vector2>& points);

// The straight wall pieces of one outline with holes: pairs of parallel faces 0.15 to 0.6 apart,
// joined at their ends and shortened by 0.01 at each; the input's sizes, settings and names are
// copied. An outline without such faces gives nothing.
std::vector<ElementSection> makeWallCentreLineSections(const ElementSection& section);

// Moves each plate edge that runs beside a parallel beam line, its middle between half the beam's
// width and its width from the centre line, onto the beam's face (half the width from the centre
// line), sliding its ends along the neighbouring edges. Edges elsewhere stay.
void snapPlateEdges(VORN::FastArray<VORN::Vector2>& outline,
                    const std::vector<std::pair<PairCenterLine_DoublePrecission*, std::shared_ptr<SearchResult>>>& beams);

// Storey height in metres from a GFC floor's "Height": values above 30 are millimetres; 0 or
// less keeps 3.
float storeyHeightFromGfc(double height);

}  // namespace zel
