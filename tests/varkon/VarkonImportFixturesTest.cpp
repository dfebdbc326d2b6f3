// Component-list workbooks written by independent writers (openpyxl with Pillow pictures,
// xlsxwriter with formulas and insert_image, Perl Spreadsheet::WriteExcel .xls books with merges
// and PNGs, confirmed by xlrd): each writer script also writes the records the import must give,
// which are compared with what the import made.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "VarkonTestSupport.h"
#include "dialogs/GUI_LayerSetting.h"
#include "varkon/VarkonImport.h"
#include "varkon/VarkonWorkbook.h"

namespace zel {
namespace {

// Gives "30x10" for a PNG of that size, "-" for no picture and "?" for data too short to hold a
// header. Width and height follow the 8-byte signature and the first chunk's length and type, at
// offsets 16 and 20, so 24 bytes are needed. The signature itself is not checked.
std::string pngSize(const std::string& png)
{
    if (png.empty())
        return "-";
    if (png.size() < 24)
        return "?";
    // PNG numbers are big-endian. The cast to uint8_t comes first because char may be signed, and
    // a byte of 0x80 or more would otherwise spread its sign over the upper bits.
    auto be = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    return std::to_string(be(16)) + "x" + std::to_string(be(20));
}

// The records as the writer scripts describe them (tests/data/varkon/fixture_common.py).
std::string describe(const ParmTabSearchProssor& p)
{
    // The result is compared with the script's text as a whole, so order, spacing and line ends
    // all count. Lengths are rounded to whole millimetres to keep float noise out: 3.42f becomes
    // 3420.
    std::ostringstream out;
    for (const DwgDraw_SingleSubPlate* s : p.sheets) {
        const TabPhaseResoult& r = *s->result;
        const PlateInfo& pl = *r.plate;
        out << "component " << pl.number << "|" << pl.floorText << " kind=" << r.componentType
            << " count=" << pl.totalCount << " length=" << std::lround(double(pl.length) * 1000.0)
            << " grade=" << pl.concreteGrade << "\n";
        // Bars and truss bars share one line format and differ by the kind printed. A radius in
        // metres times 2000 is the diameter in millimetres, so 0.004 prints as 8.
        for (const auto* list : {&r.rebars, &r.trusses})
            for (const auto& b : *list)
                out << "  bar " << b->mark << "/" << b->name << " kind=" << b->kind
                    << " d=" << std::lround(double(b->radius) * 2000.0) << " count=" << b->count
                    << " tw=" << decimalText(double(b->totalWeight), 2) << " sketch=" << pngSize(b->sketchPng)
                    << " web=" << pngSize(b->sketch2Png) << "\n";
        // The first form fills embeds3 and the second embeds1, so listing both serves either
        // import.
        for (const auto* list : {&r.embeds1, &r.embeds3})
            for (const auto& e : *list)
                out << "  part " << e->name << "/" << e->spec << " count=" << e->count << "\n";
    }
    return out.str();
}

// A file that cannot be opened reads as an empty text, which then fails the comparison. Binary
// mode keeps the line ends as written.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class IndependentWriters : public ::testing::Test {
protected:
    std::string script(const std::string& name) const
    {
        return std::string(KVTA_TEST_DATA_DIR) + "/varkon/" + name;
    }
    std::string path(const std::string& name) const { return (dir.path() / name).string(); }
    // A failed ASSERT here ends run() and not the test that called it; the script's output is
    // printed with the failure.
    void run(std::vector<std::string> argv)
    {
        std::string out;
        ASSERT_EQ(testsupport::runProgram(argv, &out), 0) << out;
    }
    // The expected text is produced by the writer script in the temporary folder, so run() has to
    // come first.
    std::string expected(const std::string& name) const { return readFile(dir.path() / name); }

    testsupport::TempDir dir;
    varkontest::ScriptedUi ui;
    ParmTabSearchProssor processor;
    GUI_LayerSetting layer;
};

TEST_F(IndependentWriters, OpenpyxlBooksInTheSecondForm)
{
    run({testsupport::debianPython(), script("openpyxl_books.py"), dir.str()});
    // One queued answer stands for one file dialog, here with two books chosen together.
    ui.dialogs.answers.push_back(std::vector<std::string>{path("openpyxl_base.xlsx"), path("openpyxl_rebar.xlsx")});
    ASSERT_TRUE(importComponentWorkbooks(processor, layer)) << (ui.boxes.asked.empty() ? "" : ui.boxes.asked[0].text);
    EXPECT_EQ(describe(processor), expected("openpyxl.expected"));
}

TEST_F(IndependentWriters, XlsxwriterBooksInTheFirstForm)
{
    run({testsupport::debianPython(), script("xlsxwriter_books.py"), dir.str()});
    ui.dialogs.answers.push_back(
        std::vector<std::string>{path("xlsxwriter_components.xlsx"), path("xlsxwriter_rebars.xlsx")});
    ASSERT_TRUE(importExcelComponentLists(processor, layer));
    EXPECT_EQ(describe(processor), expected("xlsxwriter.expected"));
}

TEST_F(IndependentWriters, WriteExcelBooksInTheSecondForm)
{
    // The three widths differ, so the printed sizes show which picture ended up as a bar's sketch
    // and which as its web.
    const std::vector<std::pair<std::string, std::pair<int, int>>> pictures = {
        {"plain.png", {30, 10}}, {"truss.png", {40, 10}}, {"web.png", {50, 10}}};
    std::vector<std::string> argv = {"/usr/bin/perl", script("writeexcel_books.pl"), dir.str()};
    for (const auto& [name, size] : pictures) {
        // The stream is a temporary that closes at the end of this statement, so the picture is
        // complete on disk before the Perl script opens it.
        std::ofstream(path(name), std::ios::binary) << varkontest::pngOf(uint32_t(size.first), uint32_t(size.second));
        argv.push_back(path(name));
    }
    run(argv);
    const std::vector<std::string> books = {path("writeexcel_base.xls"), path("writeexcel_rebar.xls"),
                                            path("writeexcel_embed.xls")};
    // xlrd confirms the books hold what the script meant: merges and the component cells.
    std::string confirmed;
    std::vector<std::string> confirm = {testsupport::debianPython(), script("confirm_xls.py")};
    confirm.insert(confirm.end(), books.begin(), books.end());
    // This check comes before the import so that a badly written book is not mistaken for an
    // import error.
    ASSERT_EQ(testsupport::runProgram(confirm, &confirmed), 0) << confirmed;
    for (const char* line : {"book writeexcel_base.xls merges=1", "book writeexcel_rebar.xls merges=2",
                             "book writeexcel_embed.xls merges=3", "text 1,8 KL1", "text 3,0 KL1"})
        EXPECT_NE(confirmed.find(line), std::string::npos) << line << "\n" << confirmed;

    ui.dialogs.answers.push_back(books);
    ASSERT_TRUE(importComponentWorkbooks(processor, layer)) << (ui.boxes.asked.empty() ? "" : ui.boxes.asked[0].text);
    // 7 is 1 for the base sheet, 2 for the rebar sheet and 4 for the embedded parts.
    EXPECT_EQ(processor.importFlags, 7);
    EXPECT_EQ(describe(processor), expected("writeexcel.expected"));
}

}  // namespace
}  // namespace zel
