// The Word reports of a lifting-check run: the eight templates loaded once, one report per
// shown row (passed or with a failed computed verdict) written into a chosen folder under a
// safe file name made from the member's qualified name.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "docx/ReportDocument.h"
#include "lifting/LiftCheckRun.h"

namespace zel {

class LiftReportTemplates {
public:
    // Loads "4PlateLiftPoint.docx" ... "SubStairLift.docx" from the folder; a template that does
    // not open is left out and named in `missing` (with the reason).
    void load(const std::string& folder);
    const docx::ReportDocument* find(int32_t templateKey) const;

    std::map<int32_t, std::unique_ptr<docx::ReportDocument>> templateDocuments;
    std::vector<std::string> missing;
};

// The file name of a report: the name made one safe path component (separators, control
// characters and a leading dot become "_", "" and "." and ".." become "_"), ".docx" appended
// (a dot in the name stays: "YB-1.5" gives "YB-1.5.docx"); a name already used in this export
// gets "(2)", "(3)" ... before the extension. `used` collects the names given.
std::string liftReportFileName(const std::string& memberName, std::set<std::string>& used);

struct LiftReportResult {
    int attempted = 0;
    int written = 0;
    std::vector<std::string> failures;  // one text per report that could not be written
    std::string message;                // the closing console note
};

// Writes the reports of the rows in order into the folder (made canonical first), each named by
// its row's report stem (its name when the stem is empty). A row gets a
// report when its code is 1 or a failed verdict (0x40000 ... 0x10000000), its member and record
// still exist and its template was loaded. Prints nothing; the caller shows the failures and
// the message: "吊装验算0个物体可导出!" without an attempt, "导出校验结果成功!" when every
// attempted report was written, else "创建验算文件失败，可能需管理员权限运行软件或确保Doc文件可读写!".
LiftReportResult writeLiftReports(const std::vector<const LiftCheckRow*>& rows, const std::string& folder,
                                  const LiftReportTemplates& templates);

}  // namespace zel
