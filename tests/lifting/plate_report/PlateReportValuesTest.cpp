// The slab panel's lifting-check report values: a fresh record's defaults as its placeholder pairs,
// and the filled template (split placeholders included) the same whatever order the pairs are
// applied in; python3-docx reads the saved report back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "TestSupport.h"
#include "docx/ReportDocument.h"
#include "lifting/LiftReportFields.h"
#include "lifting/liftverify_plate.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Flattens the list for lookup by key. The order of the pairs is lost, and emplace keeps the first
// value when a key occurs twice, so a later duplicate never shows here.
std::map<std::string, std::string> pairsOf(const docx::ReportValueList& values)
{
    std::map<std::string, std::string> m;
    for (const auto& v : values)
        m.emplace(v.key, v.value);
    return m;
}

TEST(PlateReportValues, FreshRecordDefaults)
{
    liftverify_plate record;
    docx::ReportValueList values;
    toReportValues(record, values);
    // Counts list entries before any flattening, so a repeated key would count each time.
    EXPECT_EQ(values.size(), 128u);
    std::set<std::string> keys;
    for (const auto& v : values) {
        EXPECT_EQ(v.key.front(), '$') << v.key;
        EXPECT_EQ(v.key.back(), '$') << v.key;
        keys.insert(v.key);
    }
    const auto m = pairsOf(values);
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"$component_name$", "2YB-1"}, {"$lengthh$", "30000"},         {"$concret_density$", "25"},
        {"$verticalAnle$", "0"},       {"$whether_all_su$", "否"},     {"$powerRatio$", "1.5"},
        {"$rb_place_top$", "沿宽度方向钢筋在上"}, {"$compare_with_0$", ">"}, {"$Compare_the_ftk_results_1$", "满足"},
        {"$Resistance_moment_w$", "0"}, {"$rb_area_top$", ""},
    };
    for (const auto& c : cases) {
        // Stops with the key's name when a pair is absent; otherwise at() below would throw
        // without saying which one.
        ASSERT_TRUE(m.count(c.key)) << c.key;
        EXPECT_EQ(m.at(c.key), c.value) << c.key;
    }
}

TEST(PlateReportValues, FilledTemplateDoesNotDependOnTheOrderOfThePairs)
{
    const fs::path templ = fs::path(KVTA_SOURCE_DIR) / "resource" / "docx" / "4PlateLiftPoint.docx";
    liftverify_plate record;
    docx::ReportValueList values;
    toReportValues(record, values);
    // Reversal swaps the relative order of every two entries: if A is applied before B in the
    // first pass, B comes before A in the second.
    docx::ReportValueList reversed(values.rbegin(), values.rend());

    testsupport::TempDir dir;
    std::string texts[2];
    for (int i = 0; i < 2; ++i) {
        // Each pass opens the template afresh, because a document already filled has no
        // placeholders left for the second order to act on.
        docx::ReportDocument doc;
        ASSERT_TRUE(doc.open(templ.string()));
        doc.replacePlaceholders(i == 0 ? values : reversed);
        const fs::path out = dir.path() / (i == 0 ? "forward.docx" : "reversed.docx");
        ASSERT_TRUE(doc.saveAs(out.string()));
        texts[i] = doc.documentXml();
        std::string read;
        // Reads the saved file independently of the writer. Document.paragraphs leaves out table
        // text, so the cells are added by hand; paragraph text joins its runs, so a placeholder
        // split across runs would still be found.
        ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c",
                                           "import docx, sys\n"
                                           "d = docx.Document(sys.argv[1])\n"
                                           "t = '\\n'.join(p.text for p in d.paragraphs)\n"
                                           "for tb in d.tables:\n"
                                           "    for row in tb.rows:\n"
                                           "        for c in row.cells:\n"
                                           "            t += '\\n' + c.text\n"
                                           "print('2YB-1' in t, '$component_name$' in t)\n",
                                           out.string()},
                                          &read),
                  0)
            << read;
        // The default component name must be present and its placeholder gone.
        EXPECT_EQ(read, "True False\n");
    }
    // Compares the whole document XML, so a difference in markup fails as well as one in wording.
    EXPECT_EQ(texts[0], texts[1]);
}

}  // namespace
}  // namespace zel
