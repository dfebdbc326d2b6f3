// The Varkon workbooks written from a reverse-modelling processor: the three companions of the
// detailed export and the sample workbooks that show the layouts the imports read. Application
// thread only; each writer returns false when its workbook could not be made or saved (the save
// goes through a temporary file, so a failure leaves no new file).
#pragma once

#include <string>

namespace zel {

class ParmTabSearchProssor;
struct SketchImageSet;

// basePath + "_bom统计一览.xlsx": statistics, attached parts, truss bars and the material list.
bool writeBomStatisticsBook(const ParmTabSearchProssor& processor, const std::string& basePath);

// basePath + "_单构件钢筋明细表.xlsx", one block per component record. Asks once, when any sheet
// has truss rows, whether truss bars are split into their parts; the answer goes to splitAnswer.
bool exportSingleComponentRebarDetail(const ParmTabSearchProssor& processor, const std::string& basePath,
                                      bool& splitAnswer);

// The folder dialog of the detailed export with its overwrite question; empty when cancelled.
// The folder comes back with forward slashes.
std::string chooseVarkonExportFolder();

// The main-menu action: asks for a folder and writes the three sample workbooks there,
// reporting in the console.
void exportSampleTemplates();
bool writeStatisticsSample(const std::string& path);
bool writeRebarDetailSample(const std::string& path, const SketchImageSet& sketches);
bool writeEmbeddedPartSample(const std::string& path);

}  // namespace zel
