// The bill-of-materials workbooks of the Varkon module: one class per template code, all derived
// from CustomizedExcel. exportWithTemplate picks the template and the folder; every template's
// writeWorkbook names the workbook after the project, asks before it overwrites, builds its sheet
// and saves through a temporary file. Application thread only; the records are only read (truss
// rows keep the truss bar they make on first use).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xl {
class Book;
}

namespace zel {

class ProductionExportContext;
class TabPhaseResoult;
struct rebarInfo;

using BomRecords = std::vector<std::shared_ptr<TabPhaseResoult>>;

// What one bar mark adds up to over all components (template 100).
struct BarMarkSummary {
    std::shared_ptr<rebarInfo> firstRow;
    int32_t barCount = 0;
    float barLength = 0;  // metres
    float barWeight = 0;  // kilograms
    std::vector<std::pair<std::string, int32_t>> sources;  // component number, bar count
};

class CustomizedExcel {
public:
    explicit CustomizedExcel(int32_t code = 0) : templateCode(code) {}
    virtual ~CustomizedExcel() = default;

    // Writes the template's workbook for the current building into filePath; the base writes
    // nothing and gives false.
    virtual bool writeModelWorkbook(const std::string& filePath, const std::shared_ptr<ProductionExportContext>& context);
    // Writes the template's workbook for the records into the folder; the path written, or empty.
    // The base writes nothing.
    virtual std::u16string writeWorkbook(const std::string& folder, const BomRecords& records);

    // Asks for a folder and writes the workbook of the template code: the written path, or empty
    // (code 0, an unknown code, a cancelled question or a failed save).
    std::u16string exportWithTemplate(int32_t code, const BomRecords& records);

    // Bars by mark number (ascending, unsigned): every component of a record adds all of the
    // record's rebar rows, times the main record's total count.
    static std::map<uint32_t, BarMarkSummary> groupBarsByMark(const BomRecords& records);

    // The template object of a code; none for a code without template.
    static std::unique_ptr<CustomizedExcel> makeTemplate(int32_t code);

    int32_t templateCode = 0;

protected:
    // Where a workbook goes: folder / (project name + suffix), the separators left as they are.
    struct Target {
        std::filesystem::path path;
        std::string projectName;
    };
    // The target of a workbook in the folder; none when the user declines to overwrite a file.
    static std::optional<Target> prepareTarget(const std::string& folder, std::string_view suffix);
    // Saves and releases the book: the path written, or empty with the console's error.
    static std::u16string saveAndRelease(xl::Book* book, const Target& target);
};

}  // namespace zel
