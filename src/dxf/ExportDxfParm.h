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
    // The Excel export: member kind (0 slab panels, 1 beams, 2 columns, 3 walls, 4 stairs), the
    // output file or folder, .xls books instead of .xlsx ("mCheckUseXls"), grouping floor by floor
    // (1 unless "ClassifyByBuilding" is chosen) and one component per group (the first
    // "PlateDrawingMergeType" button).
    int kind = 0;
    std::string path;
    bool useXls = false;
    int classifyByFloor = 1;
    bool onePerMember = false;
    // The folder the production-data export writes into (narrow text, as chosen in the dialog).
    std::string outputFolder;
    // Slab panels: 0 follows the sheet layouts, 1-4 put the lifting side left, up, right or down.
    int32_t layoutByLiftDirection = 1;
};

}  // namespace zel
