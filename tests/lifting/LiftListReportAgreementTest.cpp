// The result list and the Word report of a lifting check show one computation: for members of
// every kind, with lifting parts that hold and parts that do not, the list's capacities, its
// verdicts and its lifting-part loads are those the report prints, as python3-docx reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestRegex.h"
#include "TestSupport.h"
#include "lifting/LiftCheckRun.h"
#include "lifting/LiftReports.h"
#include "lifting/LiftingTables.h"

namespace zel {
namespace {

using testsupport::Regex;

// A member of given weight and lifting capacities (kg), as the run reads it.
class LiftMember : public BaseObject {
public:
    // Both values are what the run reads back through getWeight and getLiftingCapacities, so they
    // must match the input the case computes from.
    LiftMember(float weightKg, std::vector<float> capacitiesKg) : weightKg(weightKg), capacitiesKg(std::move(capacitiesKg)) {}
    // Returns a reference, so the flag has to be a member that lives as long as the object.
    const uint32_t& getTypeFlag() const override { return flag; }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}
    float getWeight() override { return weightKg; }
    std::vector<float> getLiftingCapacities() override { return capacitiesKg; }
    uint32_t flag = 0x20000000;
    float weightKg;
    std::vector<float> capacitiesKg;
};

// Lengths are half extents in metres: 2 x 1.51 by 2 x 0.2 by 2 x 0.1 gives the 0.2416 m3 of
// volume, and 2500 kg/m3 gives the 604 kg. Change them together.
BeamLiftInput beam(std::vector<float> capacities)
{
    BeamLiftInput in;
    in.halfX = 1.51f;
    in.halfY = 0.2f;
    in.halfZ = 0.1f;
    in.volume = 0.2416f;
    in.weightKg = 604.0f;
    in.concreteGrade = 2;
    in.hasRingProperty = true;
    in.ringName = "LDT_1";
    in.barX = {-0.91f, 0.91f};
    in.firstBarRadius = 0.007f;
    in.capacities = std::move(capacities);
    return in;
}

ColumnLiftInput column(std::vector<float> capacities)
{
    ColumnLiftInput in;
    in.halfX = 0.25f;
    in.halfY = 1.5f;
    in.halfZ = 0.25f;
    // 0.5 x 3.0 x 0.5 m from the half extents; the weight is 0.75 x 2500 kg.
    in.volume = 0.75f;
    in.weightKg = 1875.0f;
    in.concreteGrade = 2;
    in.hasRingProperty = true;
    in.ringName = "CDT_1";
    // One radius for each capacity. The size has to be read before the next line moves the vector
    // away.
    in.ringRadii.assign(capacities.size(), 0.007f);
    in.capacities = std::move(capacities);
    in.pins = {{0.01f, -0.87f}, {0.01f, 0.87f}, {0.01f, -0.87f}, {0.01f, 0.87f}};
    return in;
}

WallLiftInput wall(std::vector<float> capacities)
{
    WallLiftInput in;
    in.length = 2.2f;
    in.height = 2.98f;
    in.thickness = 0.2f;
    // Set on its own, not from the outline: 2.2 x 2.98 x 0.2 m would be about 1.31 m3. The weight
    // follows this volume at 2500 kg/m3.
    in.volume = 1.0f;
    in.weightKg = 2500.0f;
    in.concreteGrade = 2;
    in.hasRingProperty = true;
    in.ringName = "DH_1";
    // Both rings sit at y = 2.98, the full height of the wall, and symmetrically about x = 0.
    in.ringPoints = {{-0.66f, 2.98f, 0}, {0.66f, 2.98f, 0}};
    in.firstRingRadius = 0.007f;
    in.capacities = std::move(capacities);
    in.boltOffsets = {{-0.6f, 0.6f, 0}, {0.6f, 0.6f, 0}, {-0.6f, 2.38f, 0}, {0.6f, 2.38f, 0}};
    in.firstBoltRadius = 0.012f;
    in.boltEdgeDistanceA = in.boltEdgeDistanceB = 0.3f;
    in.boltStartDistance = 0.6f;
    // The height between the two bolt rows above, 2.38 - 0.6; the start distance is the lower
    // row's height.
    in.boltSpacing = 1.78f;
    return in;
}

StairLiftInput flight(std::vector<float> pinCapacities)
{
    StairLiftInput in;
    in.profile = {{0, 0, 0},          {0, 0.2f, 0},   {0.4f, 0.2f, 0}, {3.4f, 1.5357f, 0},
                  {3.86f, 1.6f, 0}, {3.86f, 1.8f, 0}, {0, 0.3f, 0}};
    in.flightWidth = 1.83f;
    in.flightHeight = 1.68f;
    in.waistThickness = 0.12f;
    in.volume = 0.75f;
    in.weightKg = 1875.0f;
    in.concreteGrade = 2;
    in.steelGrade = 0;
    in.pinEdgeDistance = 0.2f;
    // Sized from the capacities before they are moved, so each pin has a radius; the hook radii
    // below stay at two whatever the pin count.
    in.pinRadii.assign(pinCapacities.size(), 0.007f);
    in.pinCapacities = std::move(pinCapacities);
    // One x for each of four pins, two pins to a position. The positions mirror each other over
    // the 3.86 m profile: 0.859 + 3.001 = 3.86.
    in.liftPointXs = {0.859f, 0.859f, 3.001f, 3.001f};
    in.hookRadii.assign(2, 0.007f);
    in.hookName = "DH_1";
    in.hasHookProperty = true;
    in.hookRadius = 0.007f;
    return in;
}

// A 3000 x 2000 x 60 panel with three truss bars (web bars HPB300) and four truss lifting points
// of 600 kg, its bars of grade index 1 (HRB335).
PlateLiftInput panel(float volume, float weightKg)
{
    PlateLiftInput in;
    in.outline = {{-1.5f, 0, -1.0f}, {1.5f, 0, -1.0f}, {1.5f, 0, 1.0f}, {-1.5f, 0, 1.0f}};
    // Volume and weight come from the caller and leave the outline alone. 900 kg is 0.36 m3, just
    // the 3 x 2 x 0.06 m panel; 1200 kg is a heavier load on the same geometry.
    in.volume = volume;
    in.weightKg = weightKg;
    in.barGrade = 1;
    PlateLiftInput::BarGroup along, across;
    along.exists = across.exists = true;
    along.firstRadius = across.firstRadius = 0.004f;
    // Ten bars at z from -0.9 to 0.9. The fifteen across run from x = -1.4 to 1.4 and lie 0.008 m
    // higher, one bar diameter, so the layers touch without overlapping.
    for (int i = 0; i < 10; ++i)
        along.offsets.push_back({0, 0.025f, -0.9f + 0.2f * float(i)});
    for (int i = 0; i < 15; ++i)
        across.offsets.push_back({-1.4f + 0.2f * float(i), 0.033f, 0});
    in.barsX = along;
    in.barsZ = across;
    in.hasTrussGroup = true;
    // The middle truss comes first, so the list is not sorted by z; the lifting points further
    // down lie on the two outer trusses only.
    for (float z : {0.0f, -0.6f, 0.6f}) {
        PlateLiftInput::Truss t;
        t.reference = {0, 0.02f, z};
        t.hasChords = true;
        t.topRadius = 0.005f;
        t.webRadius = 0.003f;
        t.bottomRadius = 0.004f;
        t.topFirst = {-1.4f, 0.096f, z};
        // The two bottom chords stand 0.035 m either side of the top chord, which makes the width
        // of 0.07 m set below.
        t.bottomFirst = {-1.4f, 0.025f, z - 0.035f};
        t.secondBottomFirst = {-1.4f, 0.025f, z + 0.035f};
        t.bottomVertexY = {0.025f, 0.025f};
        t.specName = "B80";
        t.width = 0.07f;
        in.trusses.push_back(t);
    }
    for (float x : {-0.9f, 0.9f})
        for (float z : {-0.6f, 0.6f})
            in.trussLiftPoints.push_back({x, 0.06f, z});
    // One capacity for each of the four points. The panel cases repeat these figures for their
    // LiftMember, so both places must change together.
    in.pointCapacities = std::vector<float>(4, 600.0f);
    return in;
}

// How a report of each kind prints its lifting-part check (capacity, sign and load of one part,
// the verdict) and the label of each verdict in its summary table.
struct ReportKind {
    const char* partLine;  // groups: capacity and load (loadFirst: load and capacity), verdict
    bool loadFirst;
    // Table label and the code whose message the list shows. Two labels may share one code, as the
    // two panel directions do.
    std::vector<std::pair<std::string, int32_t>> tableVerdicts;
};

// Keyed by the index of the record's alternative in LiftCheckRecord, the same index the test's
// switch uses; reordering the alternatives means changing both.
const std::map<size_t, ReportKind>& reportKinds()
{
    // The patterns accept either sign, since the test compares the numbers with the verdict
    // itself. The panel's also skips a quotient before the result: from "Fmax = 15.000/4.000=3.750
    // kN" it captures 3.750.
    static const std::map<size_t, ReportKind> kinds = {
        {0, {"吊件承载力 Pd = ([0-9.]+) kN [<>] Fd = ([0-9.]+) kN，(满足|不满足)", false,
             {{"混凝土抗裂", kLiftConcreteTension}, {"吊件", kLiftLiftingPartFailed}}}},
        {1, {"P = ([0-9.]+) kN [<>] fl = ([0-9.]+) kN，(满足|不满足)", false,
             {{"混凝土抗裂", kLiftConcreteTension}, {"埋件拉断", kLiftDemouldPullOut},
              {"混凝土锥体", kLiftDemouldCone}, {"吊件", kLiftLiftingPartFailed}}}},
        {2, {"fl = ([0-9.]+) kN [<>] P = +([0-9.]+) kN，(满足|不满足)", true,
             {{"混凝土抗裂", kLiftConcreteTension}, {"埋件拉断", kLiftDemouldPullOut},
              {"混凝土锥体", kLiftDemouldCone}, {"吊件", kLiftLiftingPartFailed}}}},
        {3, {"吊钉承载力 ([0-9.]+) kN [<>] Fd = ([0-9.]+) kN，(满足|不满足)", false,
             {{"混凝土抗裂", kLiftConcreteTension}, {"吊钉拉断", kLiftStairFrontPullOut},
              {"混凝土锥体", kLiftStairFrontCone}, {"侧面吊件", kLiftStairSidePullOut}}}},
        {4, {"Fd = ([0-9.]+) kN(?:（.*?）)? [<>] Fmax = (?:[^ ]*=)?([0-9.]+) kN，(满足|不满足)", true,
             {{"长向混凝土抗裂", kLiftConcreteTension}, {"短向混凝土抗裂", kLiftConcreteTension},
              {"上弦屈服", kLiftTopChordYield}, {"上弦失稳", kLiftTopChordBuckling},
              {"下弦屈服", kLiftBottomChordYield}, {"腹杆失稳", kLiftWebBuckling}, {"吊件", kLiftLiftingPartFailed}}}},
    };
    return kinds;
}

// Keeps empty pieces and returns at least one, so callers may read the first without a check. The
// separator must not be empty, or the loop would never advance.
std::vector<std::string> split(const std::string& text, const std::string& by)
{
    std::vector<std::string> parts;
    size_t at = 0;
    while (true) {
        const size_t next = text.find(by, at);
        // On the last piece next is npos, and substr cuts the huge length down to the rest of the
        // text.
        parts.push_back(text.substr(at, next - at));
        if (next == std::string::npos)
            return parts;
        at = next + by.size();
    }
}

// Computes each case directly, adds it as a row to a run, writes all the reports in one go, reads
// them back as text lines and compares these with the row's displayed texts.
TEST(LiftListAndReport, EveryVerdictAndLoadOfTheListIsTheReports)
{
    struct Case {
        // Also the report's file name and the key of its lines; the first four letters name the
        // kind in verdictsSeen, so they must stay distinct between kinds.
        const char* what;
        std::shared_ptr<LiftCheckRecord> record;
        float weightKg;
        std::vector<float> capacities;
        size_t carrying;  // parts taken as carrying
        float liftAngle;
    };
    // Wraps a still empty record of one kind; the compute call fills it in place, so the row that
    // shares the pointer sees the results.
    auto make = [](auto record) { return std::make_shared<LiftCheckRecord>(std::move(record)); };
    // The weak beam, column, wall and stair all have parts that carry the bare weight on vertical
    // slings, for example 3 x 700 = 2100 kg against 1875 kg for the stair. They fail only once the
    // lifting factor is counted.
    std::vector<Case> cases = {
        {"beam-strong", make(liftverify_beam{}), 604.0f, {2000, 2000}, 2, 90},
        // 2 x 340 kg carry the beam's 604 kg, not the 1.2 x 604 kg the lifting takes.
        {"beam-weak", make(liftverify_beam{}), 604.0f, {340, 340}, 2, 90},
        {"column-strong", make(liftverify_column{}), 1875.0f, {2000, 2000}, 2, 90},
        {"column-weak", make(liftverify_column{}), 1875.0f, {1000, 1000}, 2, 60},
        {"wall-strong", make(liftverify_wall{}), 2500.0f, {2000, 2000}, 2, 90},
        {"wall-weak", make(liftverify_wall{}), 2500.0f, {1400, 1400}, 2, 90},
        {"stair-strong", make(liftverify_substair{}), 1875.0f, {2500, 2500, 2500, 2500}, 3, 90},
        {"stair-weak", make(liftverify_substair{}), 1875.0f, {700, 700, 700, 700}, 3, 90},
        // Four truss points of 600 kg whose web bars grant 3.75 kN each.
        {"panel-light", make(liftverify_plate{}), 900.0f, {600, 600, 600, 600}, 3, 90},
        {"panel-heavy", make(liftverify_plate{}), 1200.0f, {600, 600, 600, 600}, 3, 90},
    };

    // One run a case, for its sling angle; the rows as the list holds them.
    std::vector<std::unique_ptr<LiftCheckRun>> runs;
    // Declared outside the loop so that the members outlive every use of the rows.
    std::vector<std::shared_ptr<LiftMember>> members;
    // Pointers into each run's own rows. They stay valid because a run gets no further row after
    // its pointer is taken, and the unique_ptr keeps the run in place while the vector grows.
    std::vector<const LiftCheckRow*> rows;
    testsupport::TempDir dir;
    for (Case& c : cases) {
        LiftCheckSettings settings;
        settings.liftAngle = c.liftAngle;
        LiftCheckRun& run = *runs.emplace_back(std::make_unique<LiftCheckRun>());
        run.run({}, settings);
        int32_t code = 0;
        int32_t key = 0;
        switch (c.record->index()) {
        case 0: code = std::get<liftverify_beam>(*c.record).compute(beam(c.capacities), settings), key = 4; break;
        case 1: code = std::get<liftverify_column>(*c.record).compute(column(c.capacities), settings), key = 5; break;
        case 2: code = std::get<liftverify_wall>(*c.record).compute(wall(c.capacities), settings), key = 6; break;
        case 3: code = std::get<liftverify_substair>(*c.record).compute(flight(c.capacities), settings), key = 7; break;
        default:
            // Only the panel reports its key through a pointer; the other kinds have fixed keys.
            // Volume is derived from the weight, 900 / 2500 = 0.36 m3.
            code = std::get<liftverify_plate>(*c.record).compute(panel(c.weightKg / 2500.0f, c.weightKg), settings, &key);
        }
        // A failed verdict is a valid outcome here, as the weak cases need one; any other code
        // stops the test before a row is built from it.
        ASSERT_TRUE(code == kLiftPassed || liftCodeIsFailedVerdict(code)) << c.what << " " << code;
        members.push_back(std::make_shared<LiftMember>(c.weightKg, c.capacities));
        run.addLiftCheckRow(*members.back(), c.record, key, code);
        // Names the .docx file, which is looked up under the same name when the script's arguments
        // are built.
        run.rows.back().reportStem = c.what;
        run.rows.back().name = c.what;
        rows.push_back(&run.rows.back());
    }
    LiftReportTemplates templates;
    templates.load((std::filesystem::path(KVTA_SOURCE_DIR) / "resource" / "docx").string());
    ASSERT_TRUE(templates.missing.empty());
    const LiftReportResult written = writeLiftReports(rows, dir.str(), templates);
    ASSERT_EQ(written.written, int(cases.size())) << written.message;

    std::vector<std::string> argv = {testsupport::debianPython(),
                                     std::string(KVTA_SOURCE_DIR) + "/tests/scripts/lifting/report_lines.py"};
    for (const Case& c : cases)
        argv.push_back((dir.path() / (std::string(c.what) + ".docx")).string());
    std::string out;
    ASSERT_EQ(testsupport::runProgram(argv, &out), 0) << out;
    std::map<std::string, std::vector<std::string>> reports;  // per case, its lines
    std::string current;
    for (const std::string& line : split(out, "\n")) {
        // The script heads each report's lines with this marker and the path. The marker is 7
        // characters long, and the stem of the path gives back the case name.
        if (line.rfind("@@FILE ", 0) == 0)
            current = std::filesystem::path(line.substr(7)).stem().string();
        else if (!line.empty())
            reports[current].push_back(line);
    }

    const Regex reciprocal("1/cosθ = ([0-9.]+)");
    std::set<std::string> verdictsSeen;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const LiftCheckRow& row = *rows[i];
        const LiftRowTexts shown = liftCheckRowTexts(row);
        const ReportKind& kind = reportKinds().at(c.record->index());
        // Indexing creates an empty list for a case the script printed nothing for, which the next
        // check turns into a failure.
        const std::vector<std::string>& lines = reports[c.what];
        ASSERT_FALSE(lines.empty());

        // The lifting part: one capacity and one load a part, the list's capacities in tonnes.
        const Regex partLine(kind.partLine);
        std::optional<std::vector<std::string>> part;
        std::optional<std::vector<std::string>> cosine;
        for (const std::string& line : lines) {
            // Only the first match counts; later lines of the same form are ignored.
            if (!part)
                part = partLine.search(line);
            if (!cosine)
                cosine = reciprocal.search(line);
        }
        ASSERT_TRUE(part) << "no lifting-part line";
        ASSERT_TRUE(cosine);
        // Groups 1 and 2 swap when the kind prints the load first; the verdict is group 3 in every
        // pattern.
        const float capacity = std::stof((*part)[kind.loadFirst ? 2 : 1]);
        const float load = std::stof((*part)[kind.loadFirst ? 1 : 2]);
        const bool partHolds = (*part)[3] == "满足";
        const float r = std::stof((*cosine)[1]);
        const float vertical = std::stof(shown.capacity), required = std::stof(shown.required);
        EXPECT_EQ(partHolds, !shown.shortCapacity) << shown.result;
        EXPECT_EQ(partHolds, capacity > load);
        // kN a part x parts carrying x cos = the list's tonnes x 10 (at 10 N a kg).
        EXPECT_NEAR(load * float(c.carrying) / r, required * 10.0f, 0.06f) << load << " kN against " << shown.required;
        // With r = 1 the light panel gives 3.750 x 3 = 11.25 kN, to be shown as 1.125 t. The slack
        // of 0.06 kN, 0.006 t in the list, leaves room for rounding in the printed figures.
        EXPECT_NEAR(capacity * float(c.carrying) / r, vertical * 10.0f, 0.06f)
            << capacity << " kN against " << shown.capacity;

        // Every failed verdict of the report, and only those, in the list's result.
        std::set<std::string> reportFailed;
        for (const std::string& line : lines) {
            const std::vector<std::string> cells = split(line, "\t");
            // Other table rows pass through here too, such as the one naming a reinforcing bar,
            // and are skipped because their third cell is no verdict. The size test must come
            // before the third cell is read.
            if (cells[0] == "T" && cells.size() == 3 && (cells[2] == "满足" || cells[2] == "不满足")) {
                const auto verdict = std::find_if(kind.tableVerdicts.begin(), kind.tableVerdicts.end(),
                                                  [&](const auto& v) { return v.first == cells[1]; });
                // A label missing from tableVerdicts fails the test instead of being skipped, so a
                // new verdict row in a report needs an entry there. It also guards the dereference
                // below.
                ASSERT_NE(verdict, kind.tableVerdicts.end()) << cells[1];
                verdictsSeen.insert(std::string(c.what).substr(0, 4) + cells[1] + cells[2]);
                // A set of messages, so a panel failing in both directions yields one entry, as
                // both labels map to the same code.
                if (cells[2] == "不满足")
                    reportFailed.insert(liftCheckResultText(verdict->second).asUTF8());
            }
        }
        std::set<std::string> listFailed;
        // The pass text is no message and must not enter the set; otherwise a passed row would
        // never equal an empty report set.
        if (shown.result != "通过")
            for (const std::string& message : split(shown.result, "；"))
                listFailed.insert(message);
        EXPECT_EQ(listFailed, reportFailed) << shown.result;
        EXPECT_EQ(row.passed, reportFailed.empty());
    }
    // The cases reach both verdicts of the lifting part for every kind.
    for (const char* kind : {"beam", "colu", "wall", "stai", "pane"}) {
        // The stair's summary table has no row with the common label, so its pin pull-out row
        // stands in for the lifting part.
        const std::string label = std::string(kind) == "stai" ? "吊钉拉断" : "吊件";
        EXPECT_TRUE(verdictsSeen.count(kind + label + "满足")) << kind;
        EXPECT_TRUE(verdictsSeen.count(kind + label + "不满足")) << kind;
    }

    // A truss lifting point shows the force it is checked against and the bars' own grade.
    const std::vector<std::string>& light = reports["panel-light"];
    const Regex pointCapacity("单个吊点承载力 ([0-9]+) N");
    const Regex fmax("Fmax = 15.000/4.000=([0-9.]+) kN");
    std::optional<std::vector<std::string>> newtons, kilonewtons;
    bool grade = false;
    for (const std::string& line : light) {
        if (!newtons)
            newtons = pointCapacity.search(line);
        if (!kilonewtons)
            kilonewtons = fmax.search(line);
        // HRB335 is the grade of the panel's bars, index 1, and not the HPB300 of the truss web
        // bars, so a mix-up of the two shows here.
        grade = grade || line == "T\t吊件\t桁架加强筋 HRB335 d8 L=280";
    }
    ASSERT_TRUE(newtons);
    ASSERT_TRUE(kilonewtons);
    // The same force in newtons and, below, in kilonewtons: 15 / 4 = 3.75 kN. It is less than the
    // 6 kN that 600 kg would give at 10 N a kg, so the bars govern.
    EXPECT_EQ((*newtons)[1], "3750");
    EXPECT_EQ((*kilonewtons)[1], "3.750");
    EXPECT_TRUE(grade);
}

}  // namespace
}  // namespace zel
