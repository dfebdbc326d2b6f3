// The bar audit of the job's exports (tests/support/bar_audit.py): every precast member's bars
// agree between the model and the files the export dialog wrote, no bar shorter than a bar can be
// cut, and every precast member has bars or a console line naming it.
#include "WholeJobWindow.h"

namespace jobtest {

void WholeJobWindow::auditTheBarsOfTheExports(const std::vector<fs::path>& roots,
                                              const std::vector<testsupport::KnownFinding>& known,
                                              const std::string& dumpName)
{
    std::vector<std::string> lines;
    for (const auto& entry : console.entries())
        lines.push_back(entry.text);
    std::string report;
    const std::vector<std::string> findings = testsupport::barAuditFindings(
        ObjectManager::getSingleton().currentBuilding(), lines, roots, start.path() / dumpName, &report);
    testsupport::writeFileBytes(previous / (fs::path(dumpName).stem().string() + "-findings.txt"), report);
    testsupport::expectOnlyKnownFindings(findings, known, report);
}

}  // namespace jobtest
