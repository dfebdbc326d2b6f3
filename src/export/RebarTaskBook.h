// The project rebar task workbook of the processing machines: a .xls book with one sheet per
// machine ("弯箍机" bends bars and girders, "调直机" straightens bars, "桁架机" makes girders),
// listing every bar line and truss piece of the slab panels of the chosen floors with its bend
// data, sketch, length, count and weight. The export dialog's machine buttons write it before the
// per-floor production files are started.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "vorn/core/Vector3.h"

namespace zel {

class SingleLine;
struct BuildingRecord;
struct ExportDxfParm;
struct SketchImageSet;

// Outcomes of the two entries.
inline constexpr int kRebarTasksStarted = 0;
inline constexpr int kRebarTasksNoFloors = -1;
inline constexpr int kRebarTasksCancelled = -3;

// The names of one export: the workbook folder + project + "_" + company code + ".xls", the
// production-file folder "pxml" and the drawing folder "pdf" beside it.
struct RebarTaskNames {
    std::string book;
    std::string productionFolder;
    std::string drawingFolder;
};
RebarTaskNames rebarTaskNames(const std::string& folder, const std::string& project, int companyCode);

// Starts the per-floor production files once the book is written (the caller's thread tasks).
using StartProductionFiles = std::function<int(BuildingRecord&, std::shared_ptr<ExportDxfParm>)>;

// The slab machines' entry: asks before replacing the book or writing into existing "pxml" or
// "pdf" folders, writes the book, makes the "pxml" folder (nothing in either is removed: the
// production export replaces the files it names; "pdf" is made by nothing, as nothing goes into it)
// and, when the floors hold slab panels, starts the
// production files. The wall entry tests only the book and "pxml", and starts the wall
// production files when the floors hold prefabricated walls; its book lists the walls' bars.
int exportSlabRebarTasks(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm, const SketchImageSet* sketches,
                         const StartProductionFiles& start);
int exportWallRebarTasks(BuildingRecord& building, std::shared_ptr<ExportDxfParm> parm, const SketchImageSet* sketches,
                         const StartProductionFiles& start);

// Writes the book (saved through a temporary file in the same folder): the slab panels' bars and
// truss bars, or with `walls` the prefabricated walls' bars; false, with the console's
// "请确保Excel文件可读写!", when it could not be saved.
bool writeRebarTaskBook(BuildingRecord& building, const std::string& bookName, const ExportDxfParm& parm,
                        const SketchImageSet* sketches, bool walls = false);

// A modal question with Yes and No (question icon); true for Yes.
bool askYesNoQuestion(const std::string& text, const std::string& caption);

// A bend's rotation axis replaced by the signed coordinate axis of its largest component, by the
// bar's direction class (1 +x, 2 -x, 3 +y, 4 -y, 5 +z, 6 -z).
void bendReferenceAxis(int directionClass, VORN::Vector3& axis);

// The bend columns of a bar line: left and right "length(angle)" texts in millimetres and whole
// degrees; empty where there is no bend above 5 degrees.
struct BarBendTexts {
    std::string left;
    std::string right;
};
BarBendTexts barBendTexts(const SingleLine& line);
// The direction class of a line (1 for fewer than two vertices).
int barDirectionClass(const SingleLine& line);

}  // namespace zel
