/*
 * Fills one Word document per exportable row from templates held in memory. `load` has to run
 * before writeLiftReports, since a row whose template is not found is passed over. The run that
 * produced the rows must still hold its records, because the rows reach them through weak
 * pointers. Failures are collected and the export goes on with the next row.
 */
#include "lifting/LiftReports.h"

#include <filesystem>
#include <system_error>

#include "lifting/LiftReportFields.h"

namespace zel {

void LiftReportTemplates::load(const std::string& folder)
{
    // A reload destroys the old documents, so pointers obtained from `find` do not survive it.
    templateDocuments.clear();
    missing.clear();
    for (int32_t key = 0; key < kLiftTemplateCount; ++key) {
        const std::string name = liftTemplateFileName(key);
        auto document = std::make_unique<docx::ReportDocument>();
        // A template that fails to open affects just the rows with its key; the others can still
        // be exported.
        if (document->open((std::filesystem::path(folder) / name).string()))
            templateDocuments.emplace(key, std::move(document));
        else
            missing.push_back(name + ": " + document->lastError());
    }
}

const docx::ReportDocument* LiftReportTemplates::find(int32_t templateKey) const
{
    const auto it = templateDocuments.find(templateKey);
    return it == templateDocuments.end() ? nullptr : it->second.get();
}

std::string liftReportFileName(const std::string& memberName, std::set<std::string>& used)
{
    std::string stem;
    for (char c : memberName) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The test works byte by byte, yet leaves UTF-8 names whole: bytes of multi-byte
        // characters are 0x80 or above and match none of these cases.
        const bool bad = c == '/' || c == '\\' || u < 0x20 || u == 0x7F || c == ':' || c == '*' || c == '?' ||
                         c == '"' || c == '<' || c == '>' || c == '|';
        stem += bad ? '_' : c;
    }
    if (stem.empty() || stem == "." || stem == "..")
        stem = "_";
    // `front()` needs a non-empty stem, which the replacement above guarantees.
    if (stem.front() == '.')
        stem.front() = '_';
    std::string name = stem + ".docx";
    // With "A.docx" and "A(2).docx" already in `used`, another "A" becomes "A(3).docx".
    for (int n = 2; used.count(name); ++n)
        name = stem + "(" + std::to_string(n) + ").docx";
    used.insert(name);
    return name;
}

LiftReportResult writeLiftReports(const std::vector<const LiftCheckRow*>& rows, const std::string& folder,
                                  const LiftReportTemplates& templates)
{
    LiftReportResult result;
    std::error_code ec;
    // The error code is kept instead of an exception; if the folder cannot be resolved, each
    // attempted report is listed as a failure below.
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, ec);
    std::set<std::string> used;
    for (const LiftCheckRow* row : rows) {
        if (!row)
            continue;
        const bool reportable = row->resultCode == kLiftPassed || liftCodeIsFailedVerdict(row->resultCode);
        if (!reportable)
            continue;
        // Locking keeps the member and record alive while this report is written. If either is
        // gone, the row is skipped and not counted as attempted.
        const std::shared_ptr<BaseObject> member = row->member.lock();
        const std::shared_ptr<LiftCheckRecord> record = row->record.lock();
        const docx::ReportDocument* templ = templates.find(row->templateKey);
        if (!member || !record || !templ)
            continue;
        ++result.attempted;
        docx::ReportValueList values;
        toReportValues(*record, values);
        docx::ReportDocument report;
        // The placeholders are replaced in a copy, so the loaded template stays intact for further
        // rows of its kind.
        report.copyFrom(*templ);
        report.replacePlaceholders(values);
        const std::filesystem::path path =
            root / liftReportFileName(row->reportStem.empty() ? row->name : row->reportStem, used);
        // The name is one component of the folder by construction; never write elsewhere.
        if (ec || path.parent_path() != root) {
            result.failures.push_back(path.string() + ": 路径无效");
            continue;
        }
        if (report.saveAs(path.string()))
            ++result.written;
        else
            result.failures.push_back(report.lastError());
    }
    // This must be tested first: with nothing attempted, `written` equals `attempted` at 0 and the
    // success message would appear.
    if (result.attempted == 0)
        result.message = "吊装验算0个物体可导出!";
    else if (result.written == result.attempted)
        result.message = "导出校验结果成功!";
    else
        result.message = "创建验算文件失败，可能需管理员权限运行软件或确保Doc文件可读写!";
    return result;
}

}  // namespace zel
