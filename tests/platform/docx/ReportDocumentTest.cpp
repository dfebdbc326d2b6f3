// The .docx template filler, read back by python3-docx and Python's zipfile (readers nobody here
// wrote): placeholders in one run and over three, red verdicts, subscript runs, a key twice, a
// nested table and a header left alone, outer blanks kept, other entries copied raw.
#include "docx/ReportDocument.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"

namespace {

using docx::ReportDocument;
using docx::ReportValueList;
using testsupport::debianPython;
using testsupport::runProgram;

// Each paragraph sets up one case for the filler. The key $lift_load_fd$ is cut into "$lift_",
// "load" and "_fd$ kN" over three runs, so a search within single runs would miss it. $lead$ sits
// in a w:t without xml:space, and $cell$ stands both in the outer table cell and in the table
// nested inside it.
const char* kDocumentXml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)"
    R"(<w:p><w:r><w:t xml:space="preserve">长度 $length$ mm</w:t></w:r></w:p>)"
    R"(<w:p><w:r><w:t>A</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>$lift_</w:t></w:r><w:r><w:t>load</w:t></w:r>)"
    R"(<w:r><w:t xml:space="preserve">_fd$ kN</w:t></w:r></w:p>)"
    R"(<w:p><w:r><w:rPr><w:color w:val="00FF00" w:themeColor="accent1"/></w:rPr><w:t>结论:$pass_through_1$。</w:t></w:r></w:p>)"
    R"(<w:p><w:r><w:rPr><w:color w:val="0000FF"/></w:rPr><w:t>$pass_through_2$</w:t></w:r></w:p>)"
    R"(<w:p><w:r><w:t>f</w:t></w:r><w:r><w:rPr><w:vertAlign w:val="subscript"/></w:rPr><w:t>$sub$tk</w:t></w:r></w:p>)"
    R"(<w:p><w:r><w:t>$twice$ and $twice$</w:t></w:r></w:p>)"
    R"(<w:p><w:r><w:t>$lead$</w:t></w:r></w:p>)"
    R"(<w:tbl><w:tblGrid><w:gridCol/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>$cell$</w:t></w:r></w:p>)"
    R"(<w:tbl><w:tblGrid><w:gridCol/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>$cell$</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/></w:tc></w:tr></w:tbl>)"
    R"(<w:p><w:r><w:t>$empty$|</w:t></w:r></w:p>)"
    R"(<w:sectPr/></w:body></w:document>)";

// Writes the fixture archive with Python's zipfile: the main part deflated, a header holding a
// key, a stored picture-like entry.
void writeFixture(const std::filesystem::path& file)
{
    // The script reads the document XML from standard input and takes the output path as its
    // argument. The header holds $length$, a key the test does have a value for, so a filler that
    // strayed beyond the main part would change its bytes. The blob is 256 * 8 = 2048 bytes,
    // stored uncompressed, which gives the archive entries of two compression methods.
    const std::string script = R"(import sys, zipfile
doc = sys.stdin.read()
ct = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
      '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      '<Default Extension="xml" ContentType="application/xml"/>'
      '<Default Extension="bin" ContentType="application/octet-stream"/>'
      '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
      '</Types>')
rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>'
        '</Relationships>')
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', ct)
    z.writestr('_rels/.rels', rels)
    z.writestr('word/document.xml', doc.encode('utf-8'))
    z.writestr('word/header1.xml', '<w:hdr xmlns:w="x"><w:p><w:r><w:t>$length$</w:t></w:r></w:p></w:hdr>')
    z.writestr(zipfile.ZipInfo('word/media/blob.bin'), bytes(range(256)) * 8, zipfile.ZIP_STORED)
)";
    std::string out;
    // The XML goes in as the program's standard input. ASSERT_EQ needs a function returning void,
    // and on failure it leaves this helper but not the calling test.
    ASSERT_EQ(runProgram({debianPython(), "-c", script, file.string()}, &out, kDocumentXml), 0) << out;
}

// Fills a copy of the template, saves it, then checks the result twice: through python-docx for
// text and run formatting, and through zipfile for the entries that must not change.
TEST(ReportDocument, FillsPlaceholdersAsWordReadsThem)
{
    testsupport::TempDir dir;
    const auto templatePath = dir.path() / "template.docx";
    writeFixture(templatePath);
    ReportDocument templ;
    ASSERT_TRUE(templ.open(templatePath.string())) << templ.lastError();

    ReportDocument doc;
    // The copy is what gets filled, so one opened template can serve several reports; the search
    // for $length$ in templ after the save depends on this.
    doc.copyFrom(templ);
    // Keys carry their dollar signs. The two verdicts differ on purpose: "不满足" must turn red,
    // while "满足" must keep the colour of its run.
    const ReportValueList values = {
        {"$length$", "3020"},   {"$lift_load_fd$", "3.020"}, {"$pass_through_1$", "不满足"},
        {"$pass_through_2$", "满足"}, {"$sub$", "1.507"},       {"$twice$", "X"},
        {"$lead$", " 13.000"},  {"$cell$", "C"},             {"$empty$", ""},
    };
    doc.replacePlaceholders(values);
    const auto reportPath = dir.path() / "YB-1.docx";
    ASSERT_TRUE(doc.saveAs(reportPath.string())) << doc.lastError();
    // The template itself is untouched.
    EXPECT_NE(templ.documentXml().find("$length$"), std::string::npos);
    // The value starts with a blank and the template's w:t had no xml:space, so the attribute has
    // to be added with the text; without it Word would drop the blank.
    EXPECT_NE(doc.documentXml().find(R"(<w:t xml:space="preserve"> 13.000</w:t>)"), std::string::npos);

    // d.paragraphs lists body paragraphs but not those inside tables, so the outer and the nested
    // cell are read separately at the end.
    const std::string reader = R"(import sys, docx
d = docx.Document(sys.argv[1])
for p in d.paragraphs:
    print('P|' + p.text)
    for r in p.runs:
        c = r.font.color.rgb if r.font.color and r.font.color.type is not None else None
        print('R|%s|%s|%s' % (r.text, c, r.font.subscript))
c = d.tables[0].cell(0, 0)
print('T|' + c.paragraphs[0].text)
print('N|' + c.tables[0].cell(0, 0).paragraphs[0].text)
)";
    std::string out;
    ASSERT_EQ(runProgram({debianPython(), "-c", reader, reportPath.string()}, &out), 0) << out;
    // The run layout is part of the check. A key over several runs puts its value where it starts:
    // "$lift_" becomes "3.020", "load" becomes an empty run and "_fd$ kN" keeps " kN". A red
    // verdict splits its run in three, the outer pieces staying 00FF00. "$sub$tk" splits too,
    // leaving an empty subscript piece, "1.507" without subscript and "tk" still subscript. Of a
    // key that comes twice in a paragraph, the first is replaced and the second stays, as does the
    // key in the nested table.
    const char* expected[] = {
        "P|长度 3020 mm",
        "R|长度 3020 mm|None|None",
        "P|A3.020 kN",
        "R|A|None|None",
        "R|3.020|None|None",
        "R||None|None",
        "R| kN|None|None",
        "P|结论:不满足。",
        "R|结论:|00FF00|None",
        "R|不满足|FF0000|None",
        "R|。|00FF00|None",
        "P|满足",
        "R|满足|0000FF|None",
        "P|f1.507tk",
        "R|f|None|None",
        "R||None|True",
        "R|1.507|None|None",
        "R|tk|None|True",
        "P|X and $twice$",
        "R|X and $twice$|None|None",
        "P| 13.000",
        "R| 13.000|None|None",
        "P||",
        "R|||None|None",
        "T|C",
        "N|$cell$",
    };
    std::string all;
    for (const char* line : expected)
        all += std::string(line) + "\n";
    EXPECT_EQ(out, all);

    // Every other entry is the template's, byte for byte and in the same order; the header keeps
    // its key.
    const std::string compare = R"(import sys, zipfile
a, b = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])
print([i.filename for i in a.infolist()] == [i.filename for i in b.infolist()])
for i in a.infolist():
    if i.filename != 'word/document.xml':
        j = b.getinfo(i.filename)
        print(i.filename, a.read(i) == b.read(j), i.compress_type == j.compress_type, i.CRC == j.CRC)
print(b.testzip())
)";
    ASSERT_EQ(runProgram({debianPython(), "-c", compare, templatePath.string(), reportPath.string()}, &out), 0) << out;
    // The first True is for the entry names and their order; after each name come content,
    // compression method and CRC. The closing None is testzip finding no damaged entry.
    EXPECT_EQ(out,
              "True\n[Content_Types].xml True True True\n_rels/.rels True True True\n"
              "word/header1.xml True True True\nword/media/blob.bin True True True\nNone\n");
}

// Runs one ReportDocument through failed opens, a good open, a failed save and a good save, so it
// also shows that the object can be used again after errors.
TEST(ReportDocument, RefusesBrokenArchivesAndKeepsOldFiles)
{
    testsupport::TempDir dir;
    const auto good = dir.path() / "good.docx";
    writeFixture(good);
    const std::string bytes = testsupport::readFileBytes(good);

    ReportDocument doc;
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string badCrc = bytes;
    // Flip a byte inside the stored entry's data (its 2048 bytes follow its local header).
    const size_t blob = badCrc.find("word/media/blob.bin");
    ASSERT_NE(blob, std::string::npos);
    // The first match is the name in the local header, since the central directory comes at the
    // end of the archive. The name is 19 bytes long and the data follows it directly, so this hits
    // data byte 100, turning 0x64 into 0x31. As the entry is stored, sizes and structure still
    // agree and the checksum alone gives the damage away.
    badCrc[blob + 19 + 100] ^= 0x55;
    // Half an archive lacks the end-of-central-directory record, which ZIP keeps last.
    const Case cases[] = {
        {"empty", ""},
        {"not a zip", "hello, this is no archive"},
        {"cut short", bytes.substr(0, bytes.size() / 2)},
        {"bad checksum", badCrc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(doc.openBytes(c.bytes));
        EXPECT_FALSE(doc.isOpen());
        EXPECT_FALSE(doc.lastError().empty());
        // With nothing open, saving must fail too, and the check after the loop makes sure no file
        // was created by trying.
        EXPECT_FALSE(doc.saveAs((dir.path() / "x.docx").string()));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.docx"));
    EXPECT_FALSE(doc.open((dir.path() / "missing.docx").string()));

    // A failed save names the failure and leaves no file; a good one replaces the old file.
    ASSERT_TRUE(doc.openBytes(bytes));
    EXPECT_FALSE(doc.saveAs((dir.path() / "no-such-folder" / "r.docx").string()));
    EXPECT_NE(doc.lastError().find("r.docx"), std::string::npos);
    const auto target = dir.path() / "r.docx";
    // Existing content of another length shows that the save replaces the file instead of needing
    // a free name.
    testsupport::writeFileBytes(target, "old");
    ASSERT_TRUE(doc.saveAs(target.string())) << doc.lastError();
    ReportDocument back;
    EXPECT_TRUE(back.open(target.string())) << back.lastError();
    EXPECT_EQ(back.entryNames(), doc.entryNames());
    // Counts what is directly in the folder, so a leftover temporary, an x.docx or a newly made
    // no-such-folder would raise the number above two.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 2u);  // good.docx and r.docx, no temporary left
}

}  // namespace
