// The options of an export started from the export dialog (drawings, plan drawings, bills of
// materials, CAM data, the web model and the building file), filled by the dialog from its
// widgets at every click and shared by the export's tasks with every drawing document they
// create. What each option changes belongs to the export that reads it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel {

class FloorLayer;

struct ExportDxfParm {
    // Hole dimensions: 0 length and width ("HoleLW", "HoleLWCircle"), 1 centre.
    uint32_t rectHoleDimStyle = 0;
    uint32_t roundHoleDimStyle = 0;
    // 0 when the dialog's "Export_DimType" radio is chosen, else 1.
    uint32_t dimensionStyle = 0;
    bool mainViewExtendedDims = false;
    bool sectionExtendedDims = false;
    bool drawRebarAtPlateMain = false;
    bool drawRebarInHole = false;
    bool drawWalkingRebar = false;
    // Lifting-point position: 0 centre, 1 left top, 2 left bottom, 3 right top, 4 right bottom.
    int32_t liftPosition = 0;
    // Ten or more identical members are named in a table of their own.
    bool extraTableBeyond9 = false;
    bool areaVolumeIncludeHole = false;
    bool volumeExceptHole300 = false;
    // The chosen floor layers in the order the per-floor sheets list them (not owned: floorHolds
    // keeps them alive), whether panels are grouped by their identity (else by their qualified
    // names) and the project's identity tolerance, all taken when the export starts.
    std::vector<FloorLayer*> floors;
    bool mergeByIdentity = false;
    int32_t identityTolerance = 0;
    bool bottomRebarTableHidesRings = false;
    // Bill of materials: 0 simple ("Simple"), 1 detailed ("Detail").
    uint32_t bomStyle = 0;
    bool includeProjection = false;
    bool rebarDiagramIncludesPanelEdge = false;
    bool exportElevation = false;
    bool exportComponentTable = false;
    bool holeSeparateDim = false;
    // Every cable-box and water-stop kind on a layer of its own.
    bool cableBoxAndWaterStopOwnLayers = false;
    int32_t excelPictureSize = 250;  // pixels per metre, 200..500
    int32_t excelFontType = 0;       // 0..2
    int32_t excelSharpLevel = 0;     // 0..3
    // Two switches the dialog never sets.
    bool presetSwitch1 = false;
    bool presetSwitch2 = false;
    // Beam sheets: the section views, the simplified sheet (two layer sections, no tie-hole
    // layout) and the simplified main dimensions of the front view.
    bool beamSection = true;
    bool beamSimpleDwg = false;
    bool beamSimpleMainDim = false;
    // The wall views draw the wall's bar groups only when set.
    bool drawRebarAtWallMain = false;
    // Sides of the wall elevations that get face marks: 1 top, 2 bottom, 4 left, 8 right.
    uint32_t wallSides = 0;
    // The wall views hide the bars and outlines behind the wall's concrete; clear, every projected
    // line is drawn (what the sheets cost without hidden-line removal).
    bool hideLinesInViews = true;

    // ---- the rest of the dialog's choices -----------------------------------------------------
    // 0 slab panels, 1 beams, 2 columns, 3 walls, 4 stairs; 0 for the other pages.
    uint32_t memberKind = 0;
    // The chosen folder the export writes into (narrow text in the file-system code page).
    std::string outputFolder;
    // One set of drawings per member ("PlateDrawingMergeType0") or per second type ("...1").
    bool mergeByFirstType = false;
    bool mergeBySecondType = false;
    bool eachRebarOneBlock = false;
    // Only the selected members instead of the whole building.
    bool selectionOnly = false;
    // The web model's own bill-of-materials choices.
    uint32_t webBomStyle = 0;
    bool webRebarDiagramIncludesPanelEdge = true;
    bool webIncludeProjection = true;
    bool ignoreLap = false;
    bool webIgnoreLap = false;
    bool checkInstallDirection = false;
    bool autoScale = false;
    bool mergeOnlyByOutline = false;
    bool useXls = false;
    bool tryRotate180 = false;
    // Slab sheets: 0 the layouts as set, 1..4 the lift direction left, up, right, down.
    int32_t layoutByLiftDirection = 1;
    std::string displayName;
    std::string auxiliaryText;
    bool wallIncludeBendRebar = true;
    bool stairOrderByNumber = false;
    // 0 members grouped over the building, 1 per floor.
    uint32_t classifyByFloor = 0;
    std::string excelProjectNumber;
    // Plan export contents: bit n set when the dialog's toggle of that bit is selected; bits
    // 32..35 the plan drawings, 36 the rebar assembly drawing, 37 the plan assembly drawing.
    uint64_t contentFlags = ~uint64_t(0);
    // Label position of the plan drawings: 0 centre, 1 left top, 2 left bottom, 3 right top,
    // 4 right bottom.
    int32_t labelPosition = 0;
    // The floors of `floors`, held as long as the record lives so that an export's tasks never
    // read a floor the model has dropped meanwhile.
    std::vector<std::shared_ptr<FloorLayer>> floorHolds;
    // The web model upload: the production status list sent with the package, and the web
    // model's identifier the server returned (empty until an upload succeeded).
    std::string statusList;
    std::string webModelId;
    // Why the last upload failed, in the program's words (empty after a success or a cancel),
    // and where it left the saved project and the packed web model on disk.
    std::string webUploadProblem;
    std::vector<std::string> webUploadLocalFiles;
};

}  // namespace zel
