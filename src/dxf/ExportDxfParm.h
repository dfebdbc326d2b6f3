// The options of a drawing export, filled by the export dialog from its widgets and shared by the
// export's tasks with every drawing document they create.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

class FloorLayer;

struct ExportDxfParm {
    // Read as ints that are 1 when the dialog's box is not ticked.
    int HoleLW = 0;
    int HoleLWCircle = 0;
    int Export_DimType = 0;
    bool PlateMainExtendDim = false;
    bool PlateSectionExtendDim = false;
    bool drawRebarAtPlateMain = false;
    bool drawRebarInHole = false;
    bool PKPlateDrawWalking = false;
    // Lifting-point position: 0 centre, 1 left top, 2 left bottom, 3 right top, 4 right bottom.
    int CBLiftPos = 0;
    // Ten or more identical members are named in a table of their own.
    bool ExtraTableBeyond9 = false;
    bool AreaVolumeIncludeHole = false;
    bool VolumeExceptHole300 = false;
    // The chosen floor layers in the order the per-floor sheets list them (not owned), whether
    // panels are grouped by their identity (else by their qualified names) and the project's
    // identity tolerance, all taken when the export starts.
    std::vector<FloorLayer*> floors;
    bool mergeByIdentity = false;
    int identityTolerance = 0;
    bool PlateBottomRabarTableHideRing = false;
    // The Simple/Detail choice: true for Detail.
    bool Detail = false;
    bool IncludeProjection = false;
    bool mRebarDiagramIncludeSubPlateEdge = false;
    bool mCheckExportElevation = false;
    bool mExportComponentTable = false;
    bool mHoleSeparateDim = false;
    // Every cable-box and water-stop kind on a layer of its own.
    bool perKindLayers = false;
    int imageScale = 250;      // pixels per metre, 200..500
    int imageFontIndex = 0;    // 0..2
    int imageGammaIndex = 1;   // 0..3
    // Set when the dialog's two line-style boxes are clear: sketch texts 0.048 high, not 0.06.
    bool lineStyleFlagA = false;
    bool lineStyleFlagB = false;
    // Beam sheets: the section views, the simplified sheet (two layer sections, no tie-hole
    // layout) and the simplified main dimensions of the front view.
    bool isExportSection = true;
    bool isSimpleDWG = false;
    bool isSimpleMainDim = false;
    // The wall views draw the wall's bar groups only when set.
    bool drawBarsInViews = false;
    // Sides of the wall elevations that get face marks: bit 0 top, 1 bottom, 2 left, 3 right.
    int faceMarkSides = 0;
    // The wall views hide the bars and outlines behind the wall's concrete; clear, every projected
    // line is drawn (what the sheets cost without hidden-line removal).
    bool hideLinesInViews = true;

    // ---- the drawing and plan exports -----------------------------------------------------------
    // 0 slab panels, 1 beams, 2 columns, 3 walls, 4 stairs; 0 for the plan export.
    uint32_t memberKind = 0;
    // The chosen folder (or a full file name) the export writes into.
    std::string outputFolder;
    // One drawing record per member instead of one per group of identical members.
    bool mergeByFirstType = false;
    bool eachRebarOneBlock = false;
    // Only the selected members, into one file.
    bool selectionOnly = false;
    bool checkInstallDirection = false;
    // The largest layout is enlarged until the largest member fits.
    bool autoScale = false;
    bool mergeOnlyByOutline = false;
    bool tryRotate180 = false;
    // Slab panels: 0 the layouts as set, 1-4 the lift direction left, up, right, down picks
    // upright or turned layouts.
    int32_t layoutByLiftDirection = 1;
    bool stairOrderByNumber = false;
    // 1: members are grouped and numbered per floor.
    uint32_t classifyByFloor = 0;
    // The plan options of the plan export and the plan drawings (bits 32-37 the files).
    uint64_t contentFlags = ~uint64_t(0);
};

}  // namespace zel
