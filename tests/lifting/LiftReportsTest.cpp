// The report tables, the committed templates and the written reports, read back by python3-docx,
// unzip -t and xmllint (readers nobody here wrote).
#include "lifting/LiftReports.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "TestRegex.h"
#include "lifting/LiftReportFields.h"

namespace zel {
namespace {

using testsupport::debianPython;
using testsupport::runProgram;

std::filesystem::path templateFolder()
{
    return std::filesystem::path(KVTA_SOURCE_DIR) / "resource" / "docx";
}

// The tests below index this list by position and count its pairs, so the order and number of the
// pairs matter as well as their texts.
docx::ReportValueList valuesOf(const LiftCheckRecord& record)
{
    docx::ReportValueList values;
    toReportValues(record, values);
    return values;
}

// Holds the key tables in the code, the committed templates and the Python generator to one
// another. A new key has to go into its table, its templates, the generator script and the pair
// count below, or one of these checks fails.
TEST(LiftReports, TablesAndTemplatesAgree)
{
    // One kind of member: a default-built record, the number of pairs its table must yield, and
    // the templates that share that table.
    struct Kind {
        LiftCheckRecord record;
        size_t pairs;
        std::vector<int32_t> keys;
    };
    const Kind kinds[] = {
        {liftverify_beam{}, 46, {kLiftTemplateBeam}},
        {liftverify_column{}, 90, {kLiftTemplateColumn}},
        {liftverify_wall{}, 93, {kLiftTemplateWall}},
        {liftverify_substair{}, 93, {kLiftTemplateStairFlight}},
        {liftverify_plate{}, 128,
         {kLiftTemplatePlate4Points, kLiftTemplatePlate4Rings, kLiftTemplatePlate6Points, kLiftTemplatePlate6Rings}},
    };
    LiftReportTemplates templates;
    templates.load(templateFolder().string());
    EXPECT_TRUE(templates.missing.empty());
    // Angle brackets are excluded so that a match cannot run across XML tags. A key has to stand
    // unbroken in the XML anyway, since the plain find() below misses one that is split over two
    // runs.
    const testsupport::Regex placeholder(R"(\$[^$<>]*\$)");
    for (const Kind& kind : kinds) {
        const docx::ReportValueList values = valuesOf(kind.record);
        // The pair count is a fixed number, so a row dropped from both the table and the templates
        // still shows up.
        ASSERT_EQ(values.size(), kind.pairs);
        std::set<std::string> keys;
        for (const docx::ReportValue& v : values)
            keys.insert(v.key);
        EXPECT_EQ(keys.size(), kind.pairs);  // no key twice
        for (int32_t key : kind.keys) {
            const docx::ReportDocument* templ = templates.find(key);
            ASSERT_TRUE(templ) << liftTemplateFileName(key);
            const std::string xml = templ->documentXml();
            // Every key of the kind in the template, and nothing else between dollar signs.
            for (const std::string& k : keys)
                EXPECT_NE(xml.find(k), std::string::npos) << liftTemplateFileName(key) << " " << k;
            for (const std::string& found : placeholder.findAll(xml))
                EXPECT_TRUE(keys.count(found)) << liftTemplateFileName(key) << " " << found;
        }
    }
    // Irregular keys as the templates write them; reals in the stream form.
    auto position = [](const docx::ReportValueList& values, const std::string& key) {
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i].key == key)
                return int(i);
        return -1;
    };
    const docx::ReportValueList stair = valuesOf(liftverify_substair{});
    // Position 34 fixes the order of the table. The next check fixes the spelling: the key has a
    // space before "load", and the underscore form must not exist.
    EXPECT_EQ(position(stair, "$Demodal load_1$"), 34);
    EXPECT_EQ(position(stair, "$Demodal_load_1$"), -1);
    // The NC0 row has to stand directly before the NC row. With both keys absent the sides would
    // be 0 and -1, so the check does not pass on nothing.
    EXPECT_EQ(position(stair, "$vertebral_area_NC0$") + 1, position(stair, "$vertebral_area_NC$"));
    EXPECT_EQ(stair[size_t(position(stair, "$concret_density$"))].value, "25");
    const docx::ReportValueList wall = valuesOf(liftverify_wall{});
    // Keys are case-sensitive and differ between kinds: the wall writes "3chu2hef2", the column
    // "3Chu2hef2". Making them uniform in the code alone would break the match with the templates.
    EXPECT_GE(position(wall, "$Pass_through_6$"), 0);
    EXPECT_EQ(position(wall, "$pass_through_6$"), -1);
    EXPECT_GE(position(wall, "$Compare_with_3chu2hef2$"), 0);
    EXPECT_GE(position(valuesOf(liftverify_column{}), "$Compare_with_3Chu2hef2$"), 0);
    const docx::ReportValueList beam = valuesOf(liftverify_beam{});
    // Reals print without trailing zeros, 1.5 and not 1.50. beam_weight_1 is a text that stays
    // empty until the check has computed it.
    EXPECT_EQ(beam[size_t(position(beam, "$powerRatio$"))].value, "1.5");
    EXPECT_EQ(beam[size_t(position(beam, "$verticalAnle$"))].value, "0");
    EXPECT_EQ(beam[size_t(position(beam, "$lift_diameter$"))].value, "6");
    EXPECT_EQ(beam[size_t(position(beam, "$beam_weight_1$"))].value, "");
    const docx::ReportValueList plate = valuesOf(liftverify_plate{});
    EXPECT_GE(position(plate, "$bending_moment_miDDisplay$"), 0);
    EXPECT_EQ(plate[size_t(position(plate, "$Resistance_moment_w$"))].value, "0");

    // The committed templates are what the generator writes (their main parts, byte for byte).
    testsupport::TempDir dir;
    std::string out;
    ASSERT_EQ(runProgram({debianPython(), (std::filesystem::path(KVTA_SOURCE_DIR) / "scripts" / "make-lift-templates.py").string(),
                          dir.str()},
                         &out),
              0)
        << out;
    // Only the main part is compared, because a zip container can differ between runs, for
    // instance in its time stamps, with the same content inside.
    for (int32_t key = 0; key < kLiftTemplateCount; ++key) {
        docx::ReportDocument fresh;
        ASSERT_TRUE(fresh.open((dir.path() / liftTemplateFileName(key)).string())) << fresh.lastError();
        EXPECT_EQ(fresh.documentXml(), templates.find(key)->documentXml()) << liftTemplateFileName(key);
    }
}

TEST(LiftReports, FileNames)
{
    // The set is carried through all the cases, so their order matters: the third entry gets "(2)"
    // because the first took "YB-1", and the empty name gets "_(2)" because ".." already became
    // "_".
    std::set<std::string> used;
    const std::pair<const char*, const char*> cases[] = {
        {"YB-1", "YB-1.docx"},       {"YB-1.5", "YB-1.5.docx"}, {"YB-1", "YB-1(2).docx"},
        {"YB-1", "YB-1(3).docx"},    {"../etc/x", "_._etc_x.docx"}, {"..", "_.docx"},
        {"", "_(2).docx"},           {"a\\b:c", "a_b_c.docx"},  {".hidden", "_hidden.docx"},
        {"1F-梁\n1", "1F-梁_1.docx"},
    };
    // Path separators, the colon, the line break and a leading dot turn into underscores, while
    // dots inside a name and Chinese characters stay. So "../etc/x" ends as a single file name,
    // "_._etc_x.docx".
    for (auto [name, file] : cases)
        EXPECT_EQ(liftReportFileName(name, used), file) << name;
}

// Rows over real records: a passed beam, a beam whose concrete cracks, a member that cannot be
// checked, one whose member is gone.
TEST(LiftReports, WritesReportsWordReads)
{
    LiftReportTemplates templates;
    templates.load(templateFolder().string());
    testsupport::TempDir dir;

    // Half sizes of a beam 3.02 m long, 0.4 m in Y and 0.2 m in Z. The volume matches them, 8 ×
    // 1.51 × 0.2 × 0.1 = 0.2416; keep both in step, because the texts expected below follow from
    // them.
    BeamLiftInput in;
    in.halfX = 1.51f;
    in.halfY = 0.2f;
    in.halfZ = 0.1f;
    in.volume = 0.2416f;
    in.concreteGrade = 2;
    in.hasRingProperty = true;
    in.ringName = "LDT_1";
    in.barX = {-0.91f, 0.91f};
    in.firstBarRadius = 0.007f;
    in.capacities = {2000.0f, 2000.0f};
    auto passed = std::make_shared<LiftCheckRecord>(liftverify_beam{});
    ASSERT_EQ(std::get<liftverify_beam>(*passed).compute(in, LiftCheckSettings{}), kLiftPassed);
    in.halfY = 0.05f;
    in.capacities = {100.0f, 100.0f};
    auto cracked = std::make_shared<LiftCheckRecord>(liftverify_beam{});
    ASSERT_EQ(std::get<liftverify_beam>(*cracked).compute(in, LiftCheckSettings{}), kLiftConcreteTension);

    auto member = std::make_shared<Shape3D>();
    // Rows 0 and 1 share a name to force a "(2)" file. Row 2 has a record but a code that rules
    // out a report, and row 3 loses its member when the block below ends, so neither is written.
    std::vector<LiftCheckRow> rows(4);
    rows[0] = {.name = "1F-L1", .member = member, .record = passed, .templateKey = kLiftTemplateBeam, .resultCode = kLiftPassed};
    rows[1] = {.name = "1F-L1", .member = member, .record = cracked, .templateKey = kLiftTemplateBeam,
               .resultCode = kLiftConcreteTension};
    rows[2] = {.name = "1F-L3", .member = member, .record = cracked, .templateKey = kLiftTemplateBeam,
               .resultCode = kLiftNoLiftingParts};
    {
        auto gone = std::make_shared<Shape3D>();
        rows[3] = {.name = "1F-L4", .member = gone, .record = passed, .templateKey = kLiftTemplateBeam, .resultCode = 1};
    }
    std::vector<const LiftCheckRow*> shown;
    for (const LiftCheckRow& r : rows)
        shown.push_back(&r);
    const LiftReportResult result = writeLiftReports(shown, dir.str(), templates);
    EXPECT_EQ(result.attempted, 2);
    EXPECT_EQ(result.written, 2);
    EXPECT_EQ(result.message, "导出校验结果成功!");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "1F-L1.docx"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "1F-L1(2).docx"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "1F-L3.docx"));

    // Every text of the record where its key stood, nothing left between dollar signs, failed
    // verdicts red, no value in a subscript run.
    const std::string reader = R"(import sys, docx
d = docx.Document(sys.argv[1])
paras = list(d.paragraphs)
for t in d.tables:
    for row in t.rows:
        for c in row.cells:
            paras.extend(c.paragraphs)
text = '\n'.join(p.text for p in paras)
print('dollar' if '$' in text else 'clean')
for p in paras:
    for r in p.runs:
        if r.text == '不满足':
            print('verdict', r.font.color.rgb)
        if r.font.subscript and len(r.text) > 3 and any(ch.isdigit() for ch in r.text):
            print('subscript value', r.text)
for needle in sys.argv[2:]:
    print(needle in text)
)";
    std::string out;
    const liftverify_beam& b = std::get<liftverify_beam>(*cracked);
    ASSERT_EQ(runProgram({debianPython(), "-c", reader, (dir.path() / "1F-L1(2).docx").string(), b.beam_weight_1,
                          b.Demodal_load_1, b.tensile_stress_w, b.Demodal_check_lose},
                         &out),
              0)
        << out;
    // Both failed verdicts red where they are checked and again in the conclusion.
    EXPECT_EQ(out, "clean\nverdict FF0000\nverdict FF0000\nverdict FF0000\nverdict FF0000\nTrue\nTrue\nTrue\nTrue\n");
    // The passed beam is checked against worked texts. The weight is 0.2416 × 25 = 6.040, taken
    // from the unrounded volume (the printed 0.242 would give 6.050); the load is 7.248 + 0.906 =
    // 8.154.
    ASSERT_EQ(runProgram({debianPython(), "-c", reader, (dir.path() / "1F-L1.docx").string(), "3020 × 200 × 400",
                          "0.242*25.000=6.040", "1.2*6.040+1.5*3.02*0.20=8.154"},
                         &out),
              0)
        << out;
    EXPECT_EQ(out, "clean\nTrue\nTrue\nTrue\n");
    // The beam reports, a passed and a failed one, agree with themselves: every printed formula
    // gives the value it prints and the conclusion states the verdict.
    {
        std::vector<std::string> check = {debianPython(),
                                          std::string(KVTA_SOURCE_DIR) + "/tests/scripts/lifting/report_formulas.py"};
        for (const char* file : {"1F-L1.docx", "1F-L1(2).docx"})
            check.push_back((dir.path() / file).string());
        EXPECT_EQ(runProgram(check, &out), 0) << out;
        // The first and the last "CHECKED " have to be at different places, so the script must
        // have printed it at least twice. Without any, both searches give npos and the check fails
        // too.
        EXPECT_NE(out.find("CHECKED "), out.rfind("CHECKED ")) << out;
    }
    // LibreOffice opens both and finds no placeholder left.
    {
        // A profile of its own in the temporary folder keeps LibreOffice off the user's settings
        // and from clashing with an instance that is already open.
        std::vector<std::string> convert = {"/usr/bin/soffice",
                                            "-env:UserInstallation=file://" + (dir.path() / "lo").string(),
                                            "--headless", "--convert-to", "txt:Text (encoded):UTF8", "--outdir",
                                            (dir.path() / "text").string()};
        for (const char* file : {"1F-L1.docx", "1F-L1(2).docx"})
            convert.push_back((dir.path() / file).string());
        ASSERT_EQ(runProgram(convert, &out), 0) << out;
        for (const char* stem : {"1F-L1", "1F-L1(2)"}) {
            const std::string body = testsupport::readFileBytes(dir.path() / "text" / (std::string(stem) + ".txt"));
            // Without a minimum length an empty conversion would pass the search for dollar signs.
            EXPECT_GT(body.size(), 200u) << stem;
            EXPECT_EQ(body.find('$'), std::string::npos) << stem;
        }
    }
    for (const char* file : {"1F-L1.docx", "1F-L1(2).docx"}) {
        EXPECT_EQ(runProgram({"unzip", "-tq", (dir.path() / file).string()}, &out), 0) << out;
        docx::ReportDocument back;
        ASSERT_TRUE(back.open((dir.path() / file).string()));
        EXPECT_EQ(runProgram({"xmllint", "--noout", "-"}, &out, back.documentXml()), 0) << out;
    }

    // Nothing reportable, a missing template, a folder that cannot take files.
    const LiftReportResult none = writeLiftReports({&rows[2]}, dir.str(), templates);
    EXPECT_EQ(none.attempted, 0);
    EXPECT_EQ(none.message, "吊装验算0个物体可导出!");
    // A folder that does not exist leaves eight entries in missing: one each for beam, column,
    // wall and stair flight, and four for slabs. Rows without a template are not attempted, hence
    // the message with 0 objects.
    LiftReportTemplates empty;
    empty.load((dir.path() / "no-templates").string());
    EXPECT_EQ(empty.missing.size(), 8u);
    EXPECT_NE(empty.missing[4].find("BeamLift.docx"), std::string::npos);
    EXPECT_EQ(writeLiftReports(shown, dir.str(), empty).message, "吊装验算0个物体可导出!");
    // The target folder is not created on demand. Both reportable rows still count as attempted,
    // and each leaves an entry in failures.
    const LiftReportResult failed = writeLiftReports(shown, (dir.path() / "missing-folder").string(), templates);
    EXPECT_EQ(failed.attempted, 2);
    EXPECT_EQ(failed.written, 0);
    EXPECT_EQ(failed.failures.size(), 2u);
    EXPECT_EQ(failed.message, "创建验算文件失败，可能需管理员权限运行软件或确保Doc文件可读写!");
}

}  // namespace
}  // namespace zel
