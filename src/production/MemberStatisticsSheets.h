// The member sheets of the statistics workbook for beams, columns, walls and stairs: the
// component statistics "统计一览", floor by floor over the export's chosen floors. Each per-floor
// block is a title merged over two rows, a header row, one row per member (members are not
// grouped: each counts 1), the floor's reverse models of the kind, and ten blank rows. The
// writers only read the model; a missing sheet writes nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rebar/RebarGroupRecord.h"
#include "statistics/StairWorkbookRows.h"

namespace xl {
class Book;
class Format;
class Sheet;
}  // namespace xl

namespace zel {

class BaseObject;
struct BeamSketchPictures;
struct SketchImageSet;
struct SlabSketchPictures;
class FloorLayer;
class ParmTabSearchProssor;
struct PlateInfo;
class TabPhaseResoult;
class VirtualRevModel;
class Wall_prefab3D;
class subStairStair;
struct ExportDxfParm;

// Member kinds of the member books; slab panels only in the rebar detail book.
enum class MemberBookKind { Slab = 0, Beam = 1, Column = 2, Wall = 3, Stair = 4 };

// Where the wall and stair rows take the bar lists of their members. Unset, a wall's bar rows
// are those its statistics step left (Wall_prefab3D::collectRebarStatistics) and a flight's rows
// come from stairRowsInput; the export prepares both members before the books are written.
struct MemberRowSources {
    std::function<std::vector<RebarGroupRecord>(Wall_prefab3D&)> wallRecords;
    std::function<StairRowsInput(subStairStair&)> stairInput;
};

// The flight's figures: name, volume, weight, concrete grade, the bar schedule its drawing data
// holds (subStairStair::prepareDrawingData) and its embedded parts as the lists print them. The
// flight's plan sizes are left 0.
StairRowsInput stairRowsInput(subStairStair& flight);

// The floor's members of the kind in export order (slab panels region by region): floor, numbering area (none first), then the
// qualified names in natural order. Beams and columns only when prefabricated; stairs by their
// flights.
std::vector<BaseObject*> floorMembersOfKind(const FloorLayer& floor, MemberBookKind kind);
// The floor's reverse models of the kind, in the order collected: those of its slab regions
// (slab kind) or its stairs (stair kind), then its own by the kind they stand for. Models
// without table data are left out.
std::vector<VirtualRevModel*> memberReverseModels(const FloorLayer& floor, MemberBookKind kind);
// The component entries of a reverse model's table data: its main entry, then the further ones
// (absent entries left out).
std::vector<const PlateInfo*> revModelEntries(const TabPhaseResoult& record);

// Returns the number of entries listed (members and reverse models).
int writeComponentStatisticsSheet(const ExportDxfParm& parm, MemberBookKind kind, xl::Sheet* sheet,
                                  xl::Format* centreFormat, xl::Format* centreWrapFormat, xl::Format* leftFormat,
                                  const MemberRowSources& sources = {});
// One row per component entry of the model, all with the serial; row is left on the last row
// written. Entry weights are tonnes as the drawing states them.
void writeRevModelStatisticsRows(const TabPhaseResoult& record, xl::Sheet& sheet, int& row, int serial,
                                 xl::Format* centreFormat, xl::Format* centreWrapFormat);

// The sketch pictures of one book: each sketch added to the book once, whichever member rows
// place it.
struct MemberBookPictures {
    MemberBookPictures();
    ~MemberBookPictures();
    std::unique_ptr<BeamSketchPictures> beams;
    std::unique_ptr<SlabSketchPictures> sketches;
};

// "钢筋下料统计表": per floor one row per bar row of each member of the kind, then the bar rows of
// the reverse models; the serial counts bar rows. Total lengths are whole millimetres.
void writeRebarCuttingSheet(const ExportDxfParm& parm, MemberBookKind kind, xl::Sheet* sheet,
                            xl::Format* centreFormat, xl::Format* centreWrapFormat, xl::Format* leftFormat,
                            xl::Book& book, const SketchImageSet* sketches, MemberBookPictures& pictures,
                            const MemberRowSources& sources = {});
// For each component entry of the model, one row per bar row (counts times the entry's count);
// row and serial advance per row.
void writeRevModelCuttingRows(const TabPhaseResoult& record, xl::Sheet& sheet, int& row, int& serial,
                              xl::Format* centreFormat, xl::Book& book);

// "预埋件明细表": per floor one block per member of the kind (its name in column 1 merged down its
// item rows), then one block per component entry of the reverse models; the serial counts item
// rows.
void writeEmbeddedPartsSheet(const ExportDxfParm& parm, MemberBookKind kind, xl::Sheet* sheet,
                             xl::Format* centreFormat, xl::Format* centreWrapFormat, xl::Format* leftFormat,
                             const MemberRowSources& sources = {});
// One block per component entry, each with all the model's items, a blank row between blocks.
void writeRevModelEmbeddedRows(const TabPhaseResoult& record, xl::Sheet& sheet, int& row, int& serial,
                               xl::Format* centreFormat, xl::Format* centreWrapFormat);
// One item row (column 4 stays empty); nothing for a count of 0.
void writeRevModelEmbeddedPartRow(xl::Sheet& sheet, int& row, int& serial, const std::string& code,
                                  const std::string& name, int32_t count, const std::string& remark,
                                  xl::Format* centreFormat, xl::Format* centreWrapFormat);

// "钢筋明细表(选择单构件输入构件)": a header row, then per floor one block per member of the
// kind (slab panels included) and one per component entry of the kind's reverse models; stair
// reverse models only on floors with flights. The project name heads every block.
void writeSingleComponentRebarSheet(const ExportDxfParm& parm, MemberBookKind kind, xl::Sheet* sheet,
                                    xl::Format* centreFormat, xl::Format* centreWrapFormat, xl::Format* leftFormat,
                                    xl::Book& book, const SketchImageSet* sketches, MemberBookPictures& pictures,
                                    const std::string& projectName, const MemberRowSources& sources = {});
// One block per component entry: the component line, the header and the model's bar lines and
// truss lines (truss names looked up in the given processor's truss codes, none without one).
void writeRevModelRebarBlock(const TabPhaseResoult& record, xl::Book& book, xl::Sheet& sheet, int& row,
                             const std::string& projectName, const ParmTabSearchProssor* trussNames,
                             xl::Format* centreFormat, xl::Format* centreWrapFormat);

}  // namespace zel
