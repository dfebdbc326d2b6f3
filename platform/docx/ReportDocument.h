// A Word document (.docx) made from a template: the archive is kept as the bytes it was read
// from, its main part "word/document.xml" as a parsed tree. Placeholders ("$key$") in the
// body's paragraphs and in the paragraphs of its top-level tables are replaced by texts; saving
// writes the entries in their order, every entry but the main part copied raw from the template,
// into a temporary file that is renamed over the target.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace docx {

struct ReportValue {
    std::string key;    // dollar signs included: "$length$"
    std::string value;  // UTF-8
};
using ReportValueList = std::vector<ReportValue>;

class ReportDocument {
public:
    // Verdict text written in red, in a run of its own.
    static constexpr std::string_view kFailedVerdict = "不满足";

    ReportDocument();
    ~ReportDocument();
    ReportDocument(const ReportDocument&) = delete;
    ReportDocument& operator=(const ReportDocument&) = delete;

    // Reads the file (or the bytes) as a .docx: a zip archive whose every entry reads whole with a
    // correct checksum and whose "word/document.xml" parses. False, with the document empty and
    // lastError() saying why, on anything else: a missing or unreadable file, a damaged or
    // truncated archive, an entry shorter than its size, a main part missing, too large or not
    // XML. Sizes from the archive are never trusted for allocation.
    bool open(const std::string& path);
    bool openBytes(std::string_view bytes);
    // The template's archive and tree, copied.
    void copyFrom(const ReportDocument& source);
    void clear();
    bool isOpen() const;

    // For every (key, value) in order: the first occurrence of the key in each paragraph of the
    // body and of the cells of its top-level tables (nested tables, headers and footers are left
    // alone). A key split over several runs is found; the value goes where the key began, the
    // rest of the key is removed from the runs that held it. The value "不满足" gets a run of its
    // own coloured FF0000; a key in a subscript run gets a plain run of its own.
    void replacePlaceholders(const ReportValueList& values);

    // Writes the document to the path through a temporary file in the same folder; an existing
    // file is replaced only by a complete new one. False, with lastError() set and the old file
    // (if any) unchanged, when anything fails.
    bool saveAs(const std::string& path);

    const std::string& lastError() const { return error_; }
    // The serialised main part as saveAs would write it (empty when not open).
    std::string documentXml() const;
    // The entry names in archive order.
    std::vector<std::string> entryNames() const;

    static constexpr const char* kMainPart = "word/document.xml";
    // A main part may not inflate beyond this: a few hundred bytes of zip can claim gigabytes. A
    // report template's main part is some tens of kilobytes.
    static constexpr std::size_t kMaxMainPartSize = 32u << 20;
    // Nor hold more elements and attributes than this (counted as its '<' and '='): the parsed
    // tree takes some 64 bytes for each, however short, and is copied with the document.
    static constexpr std::size_t kMaxMainPartMarkup = 1u << 20;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

}  // namespace docx
