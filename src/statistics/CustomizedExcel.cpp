#include "statistics/CustomizedExcel.h"

#include <system_error>

#include "foundation/FileDialogs.h"
#include "foundation/LogBase.h"
#include "os/MessageBox.h"
#include "reverse/TabPhaseResoult.h"
#include "statistics/Excel_100.h"
#include "statistics/Excel_110.h"
#include "statistics/Excel_200.h"
#include "statistics/Excel_201.h"
#include "statistics/Excel_210.h"
#include "statistics/Excel_220.h"
#include "statistics/Excel_230.h"
#include "varkon/VarkonWorkbook.h"
#include "vorn/core/UTFString.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

namespace zel {

bool CustomizedExcel::writeModelWorkbook(const std::string&, const std::shared_ptr<ProductionExportContext>&)
{
    return false;
}

std::u16string CustomizedExcel::writeWorkbook(const std::string&, const BomRecords&) { return {}; }

std::unique_ptr<CustomizedExcel> CustomizedExcel::makeTemplate(int32_t code)
{
    switch (code) {
    case 100: return std::make_unique<Excel_100>();
    case 110: return std::make_unique<Excel_110>();
    case 200: return std::make_unique<Excel_200>();
    case 201: return std::make_unique<Excel_201>();
    case 210: return std::make_unique<Excel_210>();
    case 220: return std::make_unique<Excel_220>();
    case 230: return std::make_unique<Excel_230>();
    default: return nullptr;
    }
}

std::u16string CustomizedExcel::exportWithTemplate(int32_t code, const BomRecords& records)
{
    if (code == 0)
        return {};
    std::string folder;
    if (!browseForProjectFolder(folder, "选择文件保存位置") || folder.empty())
        return {};
    const std::unique_ptr<CustomizedExcel> excel = makeTemplate(code);
    if (!excel)
        return {};
    return excel->writeWorkbook(folder, records);
}

std::map<uint32_t, BarMarkSummary> CustomizedExcel::groupBarsByMark(const BomRecords& records)
{
    std::map<uint32_t, BarMarkSummary> out;
    // Reused from record to record.
    std::vector<const PlateInfo*> components;
    std::vector<BarMarkSummary*> summaries;
    for (const auto& record : records) {
        if (!record || !record->plate)
            continue;
        const int32_t t = record->plate->totalCount;
        components.assign(1, record->plate.get());
        for (const auto& more : record->morePlates)
            if (more)
                components.push_back(more.get());
        // The summary of each row, found once: the first component meets the rows first.
        summaries.clear();
        const auto& rows = record->rebars;
        // The rows lie apart in memory: a row's mark and the counts the second pass adds are
        // fetched a few rows ahead.
        constexpr size_t kAhead = 4;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i + kAhead < rows.size())
                if (const rebarInfo* ahead = rows[i + kAhead].get()) {
                    __builtin_prefetch(&ahead->groupNo);
                    __builtin_prefetch(&ahead->count);
                }
            const auto& row = rows[i];
            if (!row) {
                summaries.push_back(nullptr);
                continue;
            }
            auto [it, added] = out.try_emplace(uint32_t(row->groupNo));
            if (added)
                it->second.firstRow = row;
            summaries.push_back(&it->second);
        }
        for (const PlateInfo* component : components) {
            for (size_t i = 0; i < record->rebars.size(); ++i) {
                BarMarkSummary* s = summaries[i];
                if (!s)
                    continue;
                const rebarInfo& row = *record->rebars[i];
                // Counts wrap rather than overflow: they come from recognised drawings.
                const int32_t count = int32_t(uint32_t(t) * uint32_t(row.count));
                s->barCount = int32_t(uint32_t(s->barCount) + uint32_t(count));
                s->barLength += float(t) * row.totalLength;
                s->barWeight += float(t) * row.totalWeight;
                s->sources.emplace_back(component->number, count);
            }
        }
    }
    return out;
}

std::optional<CustomizedExcel::Target> CustomizedExcel::prepareTarget(const std::string& folder,
                                                                      std::string_view suffix)
{
    Target target;
    target.projectName = varkonProjectName();
    // The project name is a bare file stem: joined as one component, it stays in the folder.
    target.path = std::filesystem::path(folder) / std::filesystem::path(target.projectName + std::string(suffix));
    std::error_code ec;
    if (std::filesystem::exists(target.path, ec)) {
        os::MessageBoxRequest ask;
        ask.text = "该文件已经存在，确定要覆盖？";
        ask.caption = "警告";
        ask.buttons = os::MessageBoxButtons::OkCancel;
        ask.icon = os::MessageBoxIcon::Question;
        if (os::showMessageBox(ask) != os::MessageBoxAnswer::Ok)
            return std::nullopt;
    }
    return target;
}

std::u16string CustomizedExcel::saveAndRelease(xl::Book* book, const Target& target)
{
    const std::string path = target.path.string();
    book->printSheetsOnePageWide();
    const bool saved = book->save(path);
    book->release();
    if (!saved) {
        consolePrint("请确保Excel文件可读写!", kConsoleError, kConsoleBlack);
        return {};
    }
    return VORN::UTFString(path).asWStr();
}

}  // namespace zel
