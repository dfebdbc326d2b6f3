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

namespace {

// The summaries of the marks met so far, by mark: an open-addressed table of the marks met in
// front of the ordered map, which keeps the summaries (its nodes stay where they are), with the
// sources each summary is to list.
class MarkSummaryIndex {
public:
    struct Met {
        uint32_t mark;
        BarMarkSummary* summary;
        size_t sources;
    };

    explicit MarkSummaryIndex(std::map<uint32_t, BarMarkSummary>& out) : out_(out), slots_(256, -1) {}

    // The mark's entry, its summary made with firstRow when the mark is new. It holds until the
    // next call.
    Met& of(uint32_t mark, const std::shared_ptr<rebarInfo>& firstRow)
    {
        size_t at = slotOf(mark);
        for (; slots_[at] >= 0; at = (at + 1) & (slots_.size() - 1))
            if (met[size_t(slots_[at])].mark == mark)
                return met[size_t(slots_[at])];
        auto [it, added] = out_.try_emplace(mark);
        if (added)
            it->second.firstRow = firstRow;
        slots_[at] = int32_t(met.size());
        met.push_back({mark, &it->second, 0});
        if (met.size() * 2 > slots_.size())
            grow();
        return met.back();
    }

    std::vector<Met> met;

private:
    size_t slotOf(uint32_t mark) const { return size_t((mark * 0x9E3779B1u) >> 8) & (slots_.size() - 1); }

    void grow()
    {
        slots_.assign(slots_.size() * 2, -1);
        for (size_t id = 0; id < met.size(); ++id) {
            size_t at = slotOf(met[id].mark);
            while (slots_[at] >= 0)
                at = (at + 1) & (slots_.size() - 1);
            slots_[at] = int32_t(id);
        }
    }

    std::map<uint32_t, BarMarkSummary>& out_;
    std::vector<int32_t> slots_;
};

}  // namespace

std::map<uint32_t, BarMarkSummary> CustomizedExcel::groupBarsByMark(const BomRecords& records)
{
    std::map<uint32_t, BarMarkSummary> out;
    MarkSummaryIndex marks(out);
    // Two passes: the first finds each row's summary (the first component meets the rows first),
    // keeps what the row adds and counts the sources each summary is to list; the second adds
    // them up record by record, component by component, row by row, into sources reserved once.
    struct RowPart {
        BarMarkSummary* summary;
        int32_t count;
        float length, weight;
    };
    struct RecordPart {
        const TabPhaseResoult* record;
        size_t firstRow, rowEnd;
    };
    // The rows of all records first, so they can be fetched ahead across records: they lie apart
    // in memory.
    std::vector<const std::shared_ptr<rebarInfo>*> list;
    std::vector<RecordPart> parts;
    std::vector<size_t> components;
    for (const auto& record : records) {
        if (!record || !record->plate)
            continue;
        size_t n = 1;
        for (const auto& more : record->morePlates)
            if (more)
                ++n;
        const size_t first = list.size();
        for (const auto& row : record->rebars)
            if (row)
                list.push_back(&row);
        parts.push_back({record.get(), first, list.size()});
        components.push_back(n);
    }
    std::vector<RowPart> rows(list.size());
    constexpr size_t kAhead = 12;
    for (size_t p = 0; p < parts.size(); ++p) {
        for (size_t i = parts[p].firstRow; i < parts[p].rowEnd; ++i) {
            if (i + kAhead < list.size()) {
                const rebarInfo* ahead = list[i + kAhead]->get();
                __builtin_prefetch(&ahead->groupNo);
                __builtin_prefetch(&ahead->count);
            }
            const std::shared_ptr<rebarInfo>& row = *list[i];
            MarkSummaryIndex::Met& m = marks.of(uint32_t(row->groupNo), row);
            m.sources += components[p];
            rows[i] = {m.summary, row->count, row->totalLength, row->totalWeight};
        }
    }
    for (const MarkSummaryIndex::Met& m : marks.met)
        m.summary->sources.reserve(m.sources);
    for (const RecordPart& part : parts) {
        const TabPhaseResoult& record = *part.record;
        const int32_t t = record.plate->totalCount;
        auto add = [&](const PlateInfo& component) {
            for (size_t i = part.firstRow; i < part.rowEnd; ++i) {
                const RowPart& row = rows[i];
                BarMarkSummary& s = *row.summary;
                // Counts wrap rather than overflow: they come from recognised drawings.
                const int32_t count = int32_t(uint32_t(t) * uint32_t(row.count));
                s.barCount = int32_t(uint32_t(s.barCount) + uint32_t(count));
                s.barLength += float(t) * row.length;
                s.barWeight += float(t) * row.weight;
                s.sources.emplace_back(component.number, count);
            }
        };
        add(*record.plate);
        for (const auto& more : record.morePlates)
            if (more)
                add(*more);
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
