// The Unitechnik writers of slab panels and prefabricated walls: each reads one element (only
// reads: base shapes, statistics and the drawing frame are built into locals, catalogue records
// are looked up, never created), fills the element records of UnitechnikFormat.h and writes the
// file named after the element into the folder. UnitechnikSlabWriter.cpp holds the slab panel
// writer, UnitechnikWallWriter.cpp the wall writer, UnitechnikExport.cpp the file naming.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "exchange/UnitechnikFormat.h"
#include "geometry/SingleLine.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/Vector3.h"

namespace zel {

class subPlate;
class Wall_prefab3D;
class walkingReinforcement;
struct ExportDxfParm;

// What one production-data export has written and said: the file names it has used (a later
// element with the same name is not written), and the messages of its tasks, printed on the
// application thread when the export finishes. Shared by the tasks of one export; every member
// may be called from any thread.
class UnitechnikExportLog {
public:
    // Claims the name for the element; false when another element has it in this export: the
    // planned first element of that name when names were planned, else the first to claim it.
    bool claimName(const std::string& name, const void* element);
    // The elements of the export in their order, named before the tasks start; the first
    // element of each name keeps it.
    void planNames(const std::vector<std::pair<std::string, const void*>>& elements);
    // The name planned for the element, else the given one.
    std::string nameOf(const void* element, const std::string& otherwise) const;
    // Whether names were planned.
    bool planned() const;
    // An element whose file was not written: writeFailure when the folder or the disk refused the
    // file, as against an element refused for its name or its values.
    void countUnwritten(bool writeFailure);
    int unwritten() const;
    int writeFailures() const;
    // A message at a console level (2 error, 3 hint).
    void add(int level, const std::string& text);
    std::vector<std::pair<int, std::string>> messages() const;
    // Prints every message through the console and forgets them.
    void printAll();
    int errorCount() const;
    // The weight of a truss bar (as trussWeightReadOnly), remembered for this export by the exact
    // geometry of its member bars: the identical girders of a building are measured once.
    double trussWeight(const walkingReinforcement& truss);

private:
    mutable std::mutex mutex_;
    std::set<std::string> names_;
    std::map<std::string, const void*> planned_;
    std::map<const void*, std::string> plannedNames_;
    int unwritten_ = 0;
    int writeFailures_ = 0;
    std::unordered_map<std::string, double> trussWeights_;
    std::vector<std::pair<int, std::string>> messages_;
};

// The element frame of a writer: the model-to-frame map (for slab panels: flip, world transform,
// plan view and turn; for walls the wall's own elevation) and the origin subtracted from it.
struct ExportFrame {
    VORN::Matrix4 model = VORN::Matrix4::IDENTITY;  // applied to the local point first
    bool planView = true;   // view X = X, view Y = -Z, view Z = Y
    bool turned = false;    // a quarter turn about the view's Z axis
    VORN::Vector3 apply(const VORN::Vector3& local) const;
};

struct ExportFrameOrigin {
    double ox = 0, oy = 0;
    // The bar analysis's level flag: keep the frame's third coordinate instead of the height.
    bool keepDepth = false;
    // Every vertex of source shifted by offset, through the frame, less the origin; arc values
    // kept; without keepDepth the third coordinate becomes offset.y + vertex y.
    void transformLine(SingleLine& target, const SingleLine& source, const VORN::Vector3& offset,
                       const ExportFrame& frame) const;
    // The same for walls: without keepDepth the third coordinate becomes offset.z + vertex z.
    void transformWallLine(SingleLine& target, const SingleLine& source, const VORN::Vector3& offset,
                           const ExportFrame& frame) const;
};

// The frame point of a local point: (view X - ox, view Y - oy, view Z).
VORN::Vector3 toExportFramePoint(const ExportFrameOrigin& origin, const ExportFrame& frame, const VORN::Vector3& point);

// The signed unit axis of a bend axis for a direction code (1 bars along X, 3 along Y; 2 and 4 as
// well): see the writers.
VORN::Vector3 snapBendAxis(int32_t code, const VORN::Vector3& axis);
VORN::Vector3 snapWallBendAxis(int32_t code, const VORN::Vector3& axis);

// The decision of the slab panel's bar analysis.
struct SlabBarLayers {
    bool turn = false;
    bool levelFlag = false;
    double lowLevel = 0, highLevel = 0;
};
// The bar layers of the panel seen through the frame (built without a turn).
SlabBarLayers analyseSlabBarLayers(const subPlate& panel, const ExportFrame& frame);

// One leg of a bent bar in the frame and the bend after it (radians).
struct BendSegment {
    VORN::Vector3 direction = VORN::Vector3::ZERO;
    double angle = 0;
};
// The legs of a frame line and whether it counts as bent, by the slab panel rule (wall: the
// wall rule, bends truncated by the caller). code: 1 along X, 3 along Y.
std::vector<BendSegment> bendSegmentsOf(const SingleLine& frameLine, int32_t code, bool wallRule, bool& bent);

// The file path of an element: the folder with the name as one path element (separators and
// control characters replaced by "_"); nothing, with the reason, for an empty name, "." or "..",
// or a path that would leave the folder.
std::optional<std::string> unitechnikFilePath(const std::string& folder, const std::string& name, std::string& reason);

// The records of one slab panel (what the file would hold); report collects what is said about
// it. The panel is only read.
// exportName: the element's name in this export (empty: its qualified name).
UnitechnikDocument buildSlabPanelUnitechnik(const subPlate& panel, const ExportDxfParm* options,
                                            UnitechnikExportLog& report, const std::string& exportName = {});
// The records of one wall.
UnitechnikDocument buildWallUnitechnik(const Wall_prefab3D& wall, UnitechnikExportLog& report,
                                       const std::string& exportName = {});

// Composes and writes the document as the element's file; 0 when written, -1 (with a level-2
// message naming the file) when it was not: a refused name, a value that does not fit, a failed
// write. With a log the name must not have been used before in the same export.
int writeUnitechnikElement(const UnitechnikDocument& document, const std::string& folder, const std::string& name,
                           UnitechnikExportLog& log, const void* element);

// Writes the file of one slab panel (of one wall) into the folder: 0 when written, -1 when not.
// Messages go to the log when given, else to the console.
int exportSlabPanelUnitechnik(subPlate& panel, const std::string& folder, std::shared_ptr<ExportDxfParm> options,
                              UnitechnikExportLog* log = nullptr);
int exportWallUnitechnik(Wall_prefab3D& wall, const std::string& folder, UnitechnikExportLog* log = nullptr);

// One element of an export, for its name: the qualified name, the storey number of its floor (floor
// id + 1) and the base prefix of its kind ("YB-" for slab panels, "PCQ-" for walls).
struct UnitechnikNamedElement {
    std::string name;
    const void* element = nullptr;
    int storey = 0;
    std::string basePrefix;
};
// The names of the elements of one export, in their order. A qualified name that members of
// different storeys share (their floors' prefixes left empty, so that each storey numbers its
// members from 1) takes the storey number and the kind's base prefix in front, as the
// storey-numbered prefixes name members ("2YB-1"); a name that already begins with the base
// prefix takes the storey number alone. Every other name stays as it is.
std::vector<std::string> unitechnikExportNames(const std::vector<UnitechnikNamedElement>& elements);

// The project name of the files: the open project file's name without extension, "VAZozoruz"
// when there is none.
std::string unitechnikProjectName();
// The company of the signed-in account (the entry of its company number in the company list);
// empty when the account names none.
std::string unitechnikCompanyName();

}  // namespace zel
