// The reverse-modelling processor a floor owns: the detail sheets found in the floor's reference
// drawing (or made by a component-list import), the parameters of the last run, the truss codes,
// embedded-part names, table-head templates and keyword lists, and the processor's block of the
// floor record. Application thread only, except that a run's sheet task appends sheets.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "reverse/SearchParams.h"
#include "reverse/TabPhaseResoult.h"

namespace xl {
class Book;
class Sheet;
}  // namespace xl

namespace zel {

class ArchiveWriter;
class DwgDraw_SingleSubPlate;
class Loader;
class Shape3D;
class StrReferenceGraph;
class TabPhaseResoult;

class ParmTabSearchProssor {
public:
    using Keyword = RowKeyword;

    struct TrussCode {
        int32_t code = 0;
        std::string text;  // bytes
    };

    // A table-head template taken from the user's head ranges.
    struct TableHead {
        bool horizontal = true;
        std::vector<std::vector<std::string>> rows;
    };

    ParmTabSearchProssor();
    ~ParmTabSearchProssor();
    ParmTabSearchProssor(const ParmTabSearchProssor&) = delete;
    ParmTabSearchProssor& operator=(const ParmTabSearchProssor&) = delete;

    // --- archive -------------------------------------------------------------------------------
    // The processor block of the floor record: sheets, truss codes, embedded-part names and the
    // keyword-list slots.
    void save(ArchiveWriter& writer) const;
    // Reads a block of a file of that version (keyword lists from 516 on) over what is held:
    // surplus sheets are deleted, missing ones made. Raises LoaderError on short or broken bytes;
    // what was read before stays.
    void load(Loader& loader, int32_t version);

    // --- operations ----------------------------------------------------------------------------
    // Puts every sheet's reverse model back where generation left it and drops position matches.
    void resetModels();
    // Frees every sheet record and empties the list.
    void clearDrawings();
    // Takes the bars of every sheet as read, then (with recomputeWeight) fills the unit and total
    // weights of plain bars that have a length but no weight, from the steel density.
    void rebuildBarsFromSketches();

    // --- Varkon workbooks ------------------------------------------------------------------------
    // The flat component list basePath + "_bom计算书.xlsx"; true when saved.
    bool writeBomCalculationBook(const std::string& basePath) const;
    // Asks for a folder, sorts the sheets by their main number (natural order) and writes
    // "Varkon数据导出详表.xlsx" there; variant 10 first writes the three companion workbooks.
    // Returns the folder (forward slashes), or empty when cancelled or anything failed.
    std::string exportVarkonDetail(int32_t variant);
    // The sheet readers of the first component-list import form: each joins what its sheet says
    // into importedResults by number|floor, rebuilds the sheet list from it with every component
    // of that kind (0..4) and sets its bit of importFlags. Always true.
    bool importComponentSheet(const xl::Book& book, const xl::Sheet& sheet, int32_t kindIndex);
    bool importRebarSheet(const xl::Book& book, const xl::Sheet& sheet, int32_t kindIndex);
    bool importEmbeddedPartSheet(const xl::Book& book, const xl::Sheet& sheet, int32_t kindIndex);
    // Frees the sheet records and makes one per entry of importedResults, in key order, each
    // result taking that component kind; matched models are put back first.
    void rebuildSheetsFromImported(int32_t kindIndex);

    // --- data ----------------------------------------------------------------------------------
    std::vector<DwgDraw_SingleSubPlate*> sheets;  // owned
    std::map<std::string, TrussCode> trussCodes;
    std::set<std::string> embedNames;
    StrReferenceGraph* refGraph = nullptr;  // not owned
    std::shared_ptr<void> sketchRenderer;
    std::shared_ptr<Shape3D> frameOverlay, rebarOverlay, markOverlay;
    std::map<int32_t, std::vector<TableHead>> tableHeads;
    SearchParams params;
    // Per slot a keyword list, or none.
    std::vector<std::unique_ptr<std::vector<Keyword>>> keywordLists;
    // Component key (number|floor) to the result a component workbook gave it.
    std::map<std::string, std::shared_ptr<TabPhaseResoult>> importedResults;
    // What the last import read: 1 base information, 2 rebars, 4 embedded parts, 8 combined
    // sheet. Not stored.
    int32_t importFlags = 0;
};

}  // namespace zel
