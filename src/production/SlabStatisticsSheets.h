// The six slab sheets of the statistics workbook, floor by floor over the export's chosen floors:
// panel statistics "叠合板", attached parts "叠合板附属构件", truss bars "叠合板桁架筋统计表", the
// rebar cutting list "钢筋下料统计表", the batching list "构件配料单" and the total areas
// "总面积统计". Each per-floor block is a title merged over two rows, a header row, the rows, and
// ten blank rows. The groups of identical panels come from a copy of the slab panel numbering;
// after them every sheet lists the floor's slab reverse models. The writers only read the model;
// a missing sheet writes nothing.
#pragma once

#include <memory>
#include <vector>

#include "catalogue/ComponentNumbering.h"

namespace xl {
class Book;
class Format;
class Sheet;
}  // namespace xl

namespace zel {

class FloorLayer;
class SearchResult;
class VirtualRevModel;
struct ExportDxfParm;
struct SketchImageSet;
struct SlabSketchPictures;
struct embedInfo;

// The slab reverse models of the floor: those of its slab regions (any kind), then its own that
// stand for slab panels; models without table data are left out.
std::vector<VirtualRevModel*> slabReverseModels(const FloorLayer& floor);

// Returns the number of panels listed (group sizes, not times the storeys, plus the reverse models).
int writeSlabStatisticsSheet(const ExportDxfParm& parm, xl::Sheet* sheet, ComponentNumbering numbering,
                             xl::Format* centreFormat, xl::Format* centreWrapFormat, xl::Format* leftFormat);
// One row per component entry of the model, all with the serial; row is left on the last row written.
void writeRevModelRows(const VirtualRevModel& model, xl::Sheet& sheet, int& row, int serial,
                       xl::Format* centreFormat, xl::Format* centreWrapFormat);

void writeSlabAttachedPartsSheet(const ExportDxfParm& parm, xl::Sheet* sheet, ComponentNumbering numbering,
                                 xl::Format* centreFormat, xl::Format* centreWrapFormat, xl::Format* leftFormat);
// Per-panel quotients of the model's items are integer quotients printed "%.1f"; a count of 0
// or less leaves them empty.
void writeRevModelPartsRows(const VirtualRevModel& model, xl::Sheet& sheet, int& row, int serial,
                            xl::Format* centreFormat, xl::Format* centreWrapFormat);

void writeSlabTrussSheet(const ExportDxfParm& parm, xl::Sheet* sheet, ComponentNumbering numbering,
                         xl::Format* centreFormat, xl::Format* leftFormat);
// Truss names are looked up in the truss codes of the floor's drawing processor (none: the
// default name of a temporary truss bar).
void writeRevModelTrussRows(const VirtualRevModel& model, const FloorLayer* floor, xl::Sheet& sheet, int& row,
                            int& serial, xl::Format* centreFormat);

// Pictures go through the book's sketch pictures (one made here when none is given).
void writeSlabCuttingListSheet(const ExportDxfParm& parm, xl::Sheet* sheet, ComponentNumbering numbering,
                               xl::Format* centreFormat, xl::Format* centreWrapFormat, xl::Format* leftFormat,
                               xl::Book& book, const SketchImageSet* sketches, SlabSketchPictures* pictures = nullptr);
void writeRevModelBarRows(const VirtualRevModel& model, xl::Book& book, xl::Sheet& sheet, int& row, int& serial,
                          xl::Format* centreFormat, xl::Format* centreWrapFormat);

void writeSlabBatchingSheet(const ExportDxfParm& parm, xl::Sheet* sheet, xl::Format* centreFormat,
                            xl::Format* centreWrapFormat, xl::Format* leftFormat);
void writeRevModelBatchingRows(const VirtualRevModel& model, xl::Sheet& sheet, int& row, int& serial,
                               xl::Format* centreFormat, xl::Format* centreWrapFormat);
void writeEmbedItemRows(const std::vector<std::shared_ptr<embedInfo>>& items, xl::Sheet& sheet,
                        xl::Format* centreFormat, xl::Format* centreWrapFormat, int& row, int& serial);

void writeAreaStatisticsSheet(const ExportDxfParm& parm, xl::Sheet* sheet, xl::Format* centreFormat);
// The summed plan area (m2) of the visible results' recognised outlines.
float sumOutlineAreas(std::vector<std::shared_ptr<SearchResult>> results);

// The six sheets of the slab book added to the book in their order, with the two formats made
// here; the numbering is the slab panel numbering over the chosen floors.
void writeSlabStatisticsSheets(const ExportDxfParm& parm, xl::Book& book, const ComponentNumbering& numbering,
                               const SketchImageSet* sketches);

}  // namespace zel
