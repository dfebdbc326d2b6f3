// The Excel export of the export dialog: the bill-of-materials books of company code 10
// (statistics, component list, single-component rebar detail), the customised book of code 110
// for slab panels, and the member data workbook of the chosen kind, written into a folder the
// user picks. Runs on the application thread; the outcome is a console line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "catalogue/ComponentNumbering.h"

namespace zel {

struct ExportDxfParm;
struct SketchImageSet;

// The dialog queues this as a deferred call with its options.
void exportExcelWorkbooks(std::shared_ptr<ExportDxfParm> parm);
// The same export under the name the drawing exports use for it.
void exportBomWorkbooks(std::shared_ptr<ExportDxfParm> parm);

// "板", "梁", "柱", "墙", "楼梯" by member kind 0-4; empty for any other kind.
std::string memberKindWord(int kind);

// The file names of one run: prefix = folder + "/" + project + "-" + word + "_"; the statistics
// book carries "_" + code before ".xlsx" for a code other than 0. The three book names end in
// ".xls" in .xls mode, as does the data book (named from the folder, the project and the kind).
struct ExcelExportNames {
    std::string prefix;
    std::string statistics, componentList, rebarDetail, dataBook;
};
ExcelExportNames excelExportNames(const std::string& folder, const std::string& project, int kind, int companyCode,
                                  bool xls);
// The files this run writes, in the order written: code 10 the three books and the data book;
// code 110 with slab panels the customised book alone; any other code the data book.
std::vector<std::string> filesWrittenByRun(const ExcelExportNames& names, int kind, int companyCode);

// The three bill-of-materials books; each creates its book (.xls with parm.useXls), fills its
// sheets, saves under the name given (already carrying its extension) and releases the book.
bool writeStatisticsBook(const ExportDxfParm& parm, const std::string& fileName, const SketchImageSet* sketches);
bool writeComponentListBook(const ExportDxfParm& parm, const std::string& fileName);
bool writeRebarDetailBook(const ExportDxfParm& parm, const std::string& fileName, const SketchImageSet* sketches);

// A copy of the grouping (its records and its value array), so that every writer works on its own.
ComponentNumbering copyComponentGroups(const ComponentNumbering& numbering);

// The export after the folder was chosen, without the folder picker (the deferred call's body
// and the tests' entry): returns true when every book was written and the success line printed.
bool exportExcelWorkbooksTo(const ExportDxfParm& parm, const std::string& folder, const SketchImageSet* sketches);

}  // namespace zel
