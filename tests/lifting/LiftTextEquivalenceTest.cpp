// The records keep their report texts as numbers and patterns (LiftText) and format them when a
// report reads them. Random members of every kind, under random settings, go through the checks
// as they formatted each text while computing (LiftEagerOracle.h) and through the program's: the
// result codes, the slab templates and every (key, text) pair of the report are the same, byte for
// byte.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "LiftEagerOracle.h"
#include "lifting/LiftReportFields.h"
#include "lifting/LiftText.h"

namespace zel {
namespace {

// Draws all random values from one seeded engine, so a run repeats on the same build and the
// member number in a failure message is enough to find the member again. Every draw moves the
// engine on: adding, removing or reordering one changes the members after it.
class MemberDice {
public:
    explicit MemberDice(uint32_t seed) : engine(seed) {}

    float real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); }
    int whole(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }
    bool chance(double p) { return std::bernoulli_distribution(p)(engine); }
    template <class T>
    T pick(std::initializer_list<T> values)
    {
        // One draw picks the index, both ends included, so an entry listed twice is twice as
        // likely. The list must not be empty.
        return values.begin()[whole(0, int(values.size()) - 1)];
    }
    // Mostly the value; now and then a value a check has to refuse or survive.
    float odd(float value)
    {
        // About one value in fifty is replaced, which makes each of the four replacements come up
        // once in some 200 calls. A replacement costs a second draw.
        if (!chance(0.02))
            return value;
        return pick({std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f, -value});
    }

    std::mt19937 engine;
};

// One time in five the defaults are kept. Otherwise angles beyond a full turn, negative angles and
// now and then a zero liftFactorE occur, so that the texts for unusual settings are compared too.
LiftCheckSettings randomSettings(MemberDice& d)
{
    LiftCheckSettings s;
    if (d.chance(0.2))
        return s;
    s.liftAngle = d.chance(0.5) ? d.pick({90.0f, 60.0f, 45.0f, 200.0f, -30.0f, 450.0f, 0.0f}) : d.real(-400, 400);
    s.concreteDensity = d.real(1800, 2800);
    s.liftFactorB = d.real(1.0f, 2.5f);
    s.liftFactorC = d.real(1.0f, 2.0f);
    s.liftFactorD = d.real(1.0f, 2.0f);
    s.liftFactorE = d.chance(0.03) ? 0.0f : d.real(1.5f, 5.0f);
    s.liftPercent = d.real(50, 100);
    s.liftCount = d.pick({0, 2, 3, 4, 6});
    return s;
}

std::vector<float> randomCapacities(MemberDice& d, int parts)
{
    std::vector<float> capacities;
    // One capacity per part, or a single one when there are no parts; one time in ten the list is
    // empty. The checks therefore also meet lists that do not match the number of parts.
    const int n = d.chance(0.1) ? 0 : std::max(parts, 1);
    for (int i = 0; i < n; ++i)
        capacities.push_back(d.pick({500.0f, 1300.0f, 2000.0f, 2500.0f, 5000.0f}) * d.real(0.9f, 1.1f));
    return capacities;
}

// Builds a beam with its length along X. Later values derive from earlier ones, so an odd halfX
// carries on into the volume and the bar positions, and fabs keeps the bars inside the beam when
// halfX came out negative.
BeamLiftInput randomBeam(MemberDice& d)
{
    BeamLiftInput in;
    in.name = "L-" + std::to_string(d.whole(1, 99));
    in.halfX = d.odd(d.real(0.6f, 4.0f));
    in.halfY = d.real(0.15f, 0.5f);
    in.halfZ = d.real(0.1f, 0.3f);
    in.volume = d.odd(8.0f * in.halfX * in.halfY * in.halfZ * d.real(0.9f, 1.0f));
    in.concreteGrade = d.whole(-1, 10);
    in.hasRingProperty = d.chance(0.9);
    in.ringType = d.pick({0, 3});
    in.ringName = d.pick<const char*>({"LDT_1", "DD_2", "吊环-1", ""});
    const int bars = d.whole(0, 6);
    for (int i = 0; i < bars; ++i)
        in.barX.push_back(d.odd(d.real(-0.9f, 0.9f) * std::fabs(in.halfX)));
    in.firstBarRadius = d.real(0.003f, 0.016f);
    in.capacities = randomCapacities(d, bars);
    return in;
}

// A column has its length along Y, so halfY is the size that may turn odd here. Each pin holds a
// radius and a place along Y within 95 % of the half length.
ColumnLiftInput randomColumn(MemberDice& d)
{
    ColumnLiftInput in;
    in.name = "Z-" + std::to_string(d.whole(1, 99));
    in.halfX = d.real(0.15f, 0.5f);
    in.halfY = d.odd(d.real(1.0f, 3.0f));
    in.halfZ = d.real(0.15f, 0.5f);
    in.volume = d.odd(8.0f * in.halfX * std::fabs(in.halfY) * in.halfZ);
    in.concreteGrade = d.whole(-1, 10);
    in.hasRingProperty = d.chance(0.9);
    in.ringType = d.pick({0, 3});
    in.ringName = d.pick<const char*>({"DH_1", "吊钉-2", ""});
    const int rings = d.whole(0, 4);
    for (int i = 0; i < rings; ++i)
        in.ringRadii.push_back(d.real(0.004f, 0.016f));
    in.capacities = randomCapacities(d, rings);
    const int pins = d.whole(0, 5);
    for (int i = 0; i < pins; ++i)
        in.pins.push_back({d.real(0.004f, 0.016f), d.odd(d.real(-0.95f, 0.95f) * std::fabs(in.halfY))});
    in.pinLowerEndDistance = d.chance(0.15) ? 0.0f : d.odd(d.real(0.2f, 1.0f));
    in.pinUpperEndDistance = d.chance(0.15) ? 0.0f : d.real(0.2f, 1.0f);
    in.pinEdgeDistance = d.real(0.05f, 0.35f);
    in.pinFaces = d.pick({-1, 0, 1, 2, 3, 4, 5, 8, 15});
    return in;
}

WallLiftInput randomWall(MemberDice& d)
{
    WallLiftInput in;
    in.name = "Q-" + std::to_string(d.whole(1, 99));
    in.length = d.odd(d.real(1.0f, 6.0f));
    in.height = d.real(2.4f, 3.4f);
    in.thickness = d.real(0.1f, 0.3f);
    in.volume = d.odd(std::fabs(in.length) * in.height * in.thickness * d.real(0.8f, 1.0f));
    // Weight follows from the volume at 2500 kg per cubic metre, whatever density the settings
    // hold, so a NaN volume also gives a NaN weight.
    in.weightKg = in.volume * 2500.0f;
    in.concreteGrade = d.whole(-1, 10);
    in.hasRingProperty = d.chance(0.9);
    in.ringType = d.pick({0, 3});
    in.ringName = d.pick<const char*>({"DH_2", "X", "吊环-3"});
    in.ringSteelGrade = d.whole(0, 4);
    const int rings = d.whole(0, 4);
    // The ring and bolt positions need a usable length. An infinite or NaN length is replaced by 2
    // m for them alone; in.length itself keeps the odd value.
    const float length = std::isfinite(in.length) ? std::fabs(in.length) : 2.0f;
    for (int i = 0; i < rings; ++i) {
        const float x = d.real(-0.45f, 0.45f) * length;
        in.ringPoints.push_back(d.chance(0.15) ? VORN::Vector3(0, d.real(0, in.height), x)
                                               : VORN::Vector3(x, in.height, d.odd(0.0f)));
    }
    in.firstRingRadius = d.real(0.004f, 0.016f);
    in.capacities = randomCapacities(d, rings);
    in.liftEdgeDistanceA = d.real(0.1f, 0.8f);
    in.liftEdgeDistanceB = d.real(0.1f, 0.8f);
    in.liftEdgeRatioA = d.real(0.05f, 0.3f);
    in.liftEdgeRatioB = d.real(0.05f, 0.3f);
    in.liftPositionByRatio = d.chance(0.3);
    in.boltsAcross = d.whole(0, 3);
    in.boltsUp = d.whole(0, 3);
    // A zero in either direction counts as one: boltsAcross 0 and boltsUp 3 give 3 bolts. One wall
    // in five has no bolts, whatever its counts say.
    const int bolts = d.chance(0.2) ? 0 : std::max(1, in.boltsAcross) * std::max(1, in.boltsUp);
    for (int i = 0; i < bolts; ++i)
        in.boltOffsets.push_back(
            {d.real(-0.45f, 0.45f) * length, d.real(0.3f, in.height - 0.3f), d.chance(0.1) ? 0.05f : 0.0f});
    // Two bolts at the same place have a distance of zero between them. The number is tested
    // first, since index 1 needs a second bolt.
    if (bolts > 1 && d.chance(0.1))
        in.boltOffsets[1] = in.boltOffsets[0];
    in.firstBoltRadius = d.real(0.004f, 0.016f);
    in.boltEdgeDistanceA = d.real(0.1f, 0.6f);
    in.boltEdgeDistanceB = d.real(0.1f, 0.6f);
    in.boltStartDistance = d.odd(d.real(0.3f, 0.8f));
    in.boltSpacing = d.chance(0.05) ? 0.0f : d.real(0.5f, 1.9f);
    return in;
}

StairLiftInput randomStair(MemberDice& d)
{
    StairLiftInput in;
    in.name = "ST-" + std::to_string(d.whole(1, 99));
    const float run = d.real(2.4f, 4.5f), rise = d.real(1.2f, 1.9f), landing = d.real(0.2f, 0.6f);
    const float t = d.real(0.15f, 0.25f);
    in.profile = {{0, 0, 0},
                  {0, t, 0},
                  {landing, t, 0},
                  {run - landing, rise - t * 0.4f, 0},
                  {run, rise, 0},
                  {run, rise + t, 0},
                  {0, t + 0.1f, 0}};
    // One flight in twenty loses the end of its outline and keeps 0 to 6 of the seven points. The
    // next step therefore tests the size before it touches point 3, where it makes an edge of
    // length zero.
    if (d.chance(0.05))
        in.profile.resize(size_t(d.whole(0, 6)));
    if (d.chance(0.03) && in.profile.size() > 3)
        in.profile[3] = in.profile[2];
    in.lowerEndA = d.real(0, 0.1f), in.lowerEndB = d.real(0, 0.1f);
    in.upperEndA = d.real(0, 0.1f), in.upperEndB = d.real(0, 0.1f);
    in.flightWidth = d.odd(d.real(1.0f, 2.0f));
    in.flightHeight = rise;
    in.waistThickness = d.odd(d.real(0.1f, 0.25f));
    in.volume = d.odd(run * in.flightWidth * 0.2f);
    in.concreteGrade = d.whole(-1, 10);
    in.steelGrade = d.whole(0, 4);
    // An edge distance of 1.5 m cannot fit on both sides: two of them take 3 m, and the width is
    // drawn at 2 m at most.
    in.pinEdgeDistance = d.chance(0.05) ? 1.5f : d.real(0.1f, 0.4f);
    const int pins = d.chance(0.05) ? 0 : d.whole(1, 4);
    for (int i = 0; i < pins; ++i)
        in.pinRadii.push_back(d.real(0.004f, 0.016f));
    const int points = d.chance(0.05) ? 0 : d.whole(1, 3);
    for (int i = 0; i < points; ++i)
        in.liftPointXs.push_back(d.odd(d.real(0.3f, run - 0.3f)));
    const int hooks = d.chance(0.05) ? 0 : d.whole(1, 4);
    for (int i = 0; i < hooks; ++i)
        in.hookRadii.push_back(d.real(0.004f, 0.016f));
    in.hookFromLibrary = d.chance(0.8);
    in.hookName = d.chance(0.1) ? d.pick<const char*>({"D", ""}) : d.pick<const char*>({"DH_1", "吊钉-3"});
    in.hasHookProperty = d.chance(0.9);
    in.hookType = d.pick({0, 3});
    in.hookRow = d.chance(0.1) ? d.pick({-1, 10}) : d.whole(0, 8);
    in.hookRadius = d.real(0.004f, 0.016f);
    return in;
}

PlateLiftInput randomPlate(MemberDice& d)
{
    // The slab is laid out in its own directions, along and across, and P turns these into X and Z
    // or the other way round. Points added below have to go through P, or the parts of a swapped
    // slab no longer fit together.
    const bool swapXZ = d.chance(0.5);
    auto P = [swapXZ](float along, float y, float across) {
        return swapXZ ? VORN::Vector3(across, y, along) : VORN::Vector3(along, y, across);
    };
    const float halfL = d.real(0.8f, 3.5f), halfB = d.real(0.4f, 1.3f);
    PlateLiftInput in;
    in.name = "YB-" + std::to_string(d.whole(1, 99));
    in.outline = {P(-halfL, 0, -halfB), P(halfL, 0, -halfB), P(halfL, 0, halfB), P(-halfL, 0, halfB)};
    if (d.chance(0.03))
        in.outline.clear();
    in.panelThickness = d.odd(d.real(0.05f, 0.08f));
    in.toppingThickness = d.real(0.06f, 0.09f);
    in.cover = d.real(0.01f, 0.025f);
    in.volume = d.odd(4.0f * halfL * halfB * in.panelThickness);
    in.weightKg = in.volume * 2500.0f;
    in.concreteGrade = d.whole(-1, 10);
    in.barGrade = d.whole(0, 5);
    in.barSpacingX = d.real(0.1f, 0.3f);
    in.barSpacingZ = d.real(0.1f, 0.3f);
    in.trussLiftBarLength = d.real(0.2f, 0.4f);
    in.trussLiftBarRadius = d.real(0.003f, 0.006f);
    // Bars are built by direction first and reach barsX and barsZ only after the loops: when
    // swapped, along goes to barsZ and across to barsX.
    PlateLiftInput::BarGroup along, across;
    along.exists = d.chance(0.9);
    across.exists = d.chance(0.9);
    along.firstRadius = d.real(0.003f, 0.006f);
    across.firstRadius = d.real(0.003f, 0.006f);
    const int alongBars = d.whole(0, 12), acrossBars = d.whole(0, 16);
    const float yAlong = d.real(0.02f, 0.04f), yAcross = d.real(0.02f, 0.04f);
    // Spreads the bars evenly and leaves 0.1 m at both edges: with halfB 1.0 and three bars they
    // lie at -0.9, 0 and 0.9. The max() keeps a single bar from dividing by zero.
    for (int i = 0; i < alongBars; ++i)
        along.offsets.push_back(P(0, yAlong, -halfB + 0.1f + (2 * halfB - 0.2f) * float(i) / float(std::max(1, alongBars - 1))));
    for (int i = 0; i < acrossBars; ++i)
        across.offsets.push_back(P(-halfL + 0.1f + (2 * halfL - 0.2f) * float(i) / float(std::max(1, acrossBars - 1)), yAcross, 0));
    (swapXZ ? in.barsZ : in.barsX) = along;
    (swapXZ ? in.barsX : in.barsZ) = across;
    in.hasTrussGroup = d.chance(0.95);
    const int trusses = d.chance(0.05) ? 0 : d.whole(1, 4);
    // Drawn once outside the loop, so all trusses of a slab share their radii, height and width.
    const float dTop = d.pick({0.004f, 0.005f, 0.006f}), dWeb = d.pick({0.0025f, 0.003f, 0.004f});
    const float dBot = d.pick({0.004f, 0.005f}), height = d.real(0.07f, 0.11f), width = d.real(0.06f, 0.09f);
    for (int i = 0; i < trusses; ++i) {
        // Trusses start 0.3 m from the edges and shift by up to 0.02 m, so their spacing is not
        // quite even. A single truss sits near one edge, at about -halfB + 0.3, not in the middle.
        const float z = -halfB + 0.3f + (2 * halfB - 0.6f) * float(i) / float(std::max(1, trusses - 1)) + d.real(-0.02f, 0.02f);
        PlateLiftInput::Truss t;
        t.reference = P(0, 0.02f, z);
        t.hasChords = d.chance(0.97);
        t.topRadius = dTop;
        t.webRadius = dWeb;
        t.bottomRadius = dBot;
        t.topFirst = P(-halfL + 0.1f, 0.025f + height - dTop, z);
        t.bottomFirst = P(-halfL + 0.1f, 0.025f, z - width / 2);
        t.secondBottomFirst = P(-halfL + 0.1f, 0.025f, z + width / 2);
        t.bottomVertexY = {0.025f, d.real(0.02f, 0.03f)};
        t.specName = d.pick<const char*>({"B80", "A90", ""});
        t.width = width;
        in.trusses.push_back(t);
    }
    in.topChordGrade = d.pick<const char*>({"HRB400", "HPB300", "HRB500", "CPB550", "Q235"});
    in.bottomChordGrade = d.pick<const char*>({"HRB400", "HRB335", "X"});
    in.webGrade = d.pick<const char*>({"HPB300", "CPB550", "HRB400"});
    const bool rings = d.chance(0.4);
    // A slab gets either rings or truss points: the reference fills one list, and the other stays
    // empty.
    std::vector<VORN::Vector3>& points = rings ? in.ringOffsets : in.trussLiftPoints;
    // Repeated entries weight the choice: two rows along come up in 3 of 8 slabs, two rows across
    // in 4 of 6. A single row lies at 0, in the middle.
    const int alongRows = d.pick({1, 2, 2, 2, 3, 3, 3, 4}), acrossRows = d.pick({1, 2, 2, 2, 2, 3});
    const float alongHalf = halfL * d.real(0.4f, 0.8f), acrossHalf = halfB * d.real(0.4f, 0.8f);
    if (!d.chance(0.03))
        for (int i = 0; i < alongRows; ++i)
            for (int j = 0; j < acrossRows; ++j)
                points.push_back(P(alongRows > 1 ? -alongHalf + 2 * alongHalf * float(i) / float(alongRows - 1) : 0.0f,
                                   0.06f,
                                   acrossRows > 1 ? -acrossHalf + 2 * acrossHalf * float(j) / float(acrossRows - 1) : 0.0f));
    in.firstRingRadius = d.real(0.004f, 0.008f);
    in.firstRingExtent = d.chance(0.2) ? -1.0f : d.real(0.5f, 0.9f);
    return in;
}

// The first pair that differs, or nothing.
std::string firstDifference(const docx::ReportValueList& eager, const docx::ReportValueList& lazy)
{
    // Pairs are compared by position, so the same pairs in another order count as a difference.
    if (eager.size() != lazy.size())
        return std::to_string(eager.size()) + " pairs against " + std::to_string(lazy.size());
    for (size_t i = 0; i < eager.size(); ++i)
        if (eager[i].key != lazy[i].key || eager[i].value != lazy[i].value)
            return eager[i].key + " \"" + eager[i].value + "\" against " + lazy[i].key + " \"" + lazy[i].value + "\"";
    return {};
}

// Checks one member both ways; counts how far its check got.
template <class Oracle, class Record, class Input>
void compareBothWays(const Input& in, const LiftCheckSettings& settings, std::map<int32_t, int>& codes, int member)
{
    Oracle eager;
    Record lazy;
    // Both keys start at -2. Only the slab checks are given them to set, so for the other kinds
    // the comparison below holds with both still at -2.
    int32_t eagerCode, lazyCode, eagerKey = -2, lazyKey = -2;
    if constexpr (std::is_same_v<Record, liftverify_plate>) {
        eagerCode = eager.compute(in, settings, &eagerKey);
        lazyCode = lazy.compute(in, settings, &lazyKey);
    } else {
        eagerCode = eager.compute(in, settings);
        lazyCode = lazy.compute(in, settings);
    }
    // A failed ASSERT_EQ returns from this function only, so the caller has to ask
    // HasFatalFailure(). The code is counted last, for members whose texts agreed.
    ASSERT_EQ(eagerCode, lazyCode) << "member " << member;
    ASSERT_EQ(eagerKey, lazyKey) << "member " << member;
    docx::ReportValueList eagerValues, lazyValues;
    liftoracle::toReportValues(eager, eagerValues);
    toReportValues(lazy, lazyValues);
    ASSERT_EQ(firstDifference(eagerValues, lazyValues), "") << "member " << member << ", code " << lazyCode;
    ++codes[lazyCode];
}

// Every kind: some members must get through the whole check (passed or a computed verdict that
// failed), or the comparison would only see the example values.
void expectCompleteRecords(const std::map<int32_t, int>& codes, int members, const char* kind)
{
    // Complete means that the check reached a verdict, passed or failed. Of 3000 members more than
    // 600 of a kind have to get there, so a change to the generators that spoils more members can
    // fail this with the records unchanged.
    int complete = 0;
    for (const auto& [code, count] : codes)
        if (code == kLiftPassed || liftCodeIsFailedVerdict(code))
            complete += count;
    EXPECT_GT(complete, members / 5) << kind << ": too few members reach the end of the check";
}

TEST(LiftTextEquivalence, EveryTextOfRandomMembersOfEveryKindAsTheChecksFormattedItWhileComputing)
{
    constexpr int kMembers = 3000;
    MemberDice d(20270102);
    std::map<int32_t, int> beams, columns, walls, stairs, plates;
    for (int i = 0; i < kMembers; ++i) {
        const LiftCheckSettings s = randomSettings(d);
        compareBothWays<liftoracle::liftverify_beam, liftverify_beam>(randomBeam(d), s, beams, i);
        compareBothWays<liftoracle::liftverify_column, liftverify_column>(randomColumn(d), s, columns, i);
        compareBothWays<liftoracle::liftverify_wall, liftverify_wall>(randomWall(d), s, walls, i);
        compareBothWays<liftoracle::liftverify_substair, liftverify_substair>(randomStair(d), s, stairs, i);
        compareBothWays<liftoracle::liftverify_plate, liftverify_plate>(randomPlate(d), s, plates, i);
        if (HasFatalFailure())
            return;
    }
    expectCompleteRecords(beams, kMembers, "beam");
    expectCompleteRecords(columns, kMembers, "column");
    expectCompleteRecords(walls, kMembers, "wall");
    expectCompleteRecords(stairs, kMembers, "stair flight");
    expectCompleteRecords(plates, kMembers, "slab panel");
    // Both slab layouts, with truss points and with rings, and failing verdicts of every kind.
    for (const auto* codes : {&beams, &columns, &walls, &stairs, &plates}) {
        // Counted for each kind separately: a kind whose members only pass or are refused would
        // leave its texts for failed verdicts uncompared.
        int failedVerdicts = 0;
        for (const auto& [code, count] : *codes)
            failedVerdicts += liftCodeIsFailedVerdict(code) ? count : 0;
        EXPECT_GT(failedVerdicts, 0);
    }
}

TEST(LiftTextEquivalence, TextsFormatAsLiftFixedAndCompareByWhatTheyShow)
{
    // The values cover both zeros, a tie (0.125 at two decimals), a negative that rounds to zero
    // (-1e-9), NaN and infinity, where formatting late could stray from liftFixed.
    const double values[] = {0.0, -0.0, 1.0005, -2.5, 0.125, 1e7, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(), -1e-9, 123456.789};
    for (double v : values)
        for (int decimals : {0, 1, 2, 3, 9}) {
            EXPECT_EQ(liftFixedText(v, decimals).str(), liftFixed(v, decimals));
            EXPECT_EQ(liftFixedSpacedText(v, decimals).str(), liftFixedSpaced(v, decimals));
        }
    // The pattern takes its arguments in order: {3} prints 6.04 as 6.040, {i} prints the integer
    // 7, { 2} prints 2.5 as 2.50 with a blank in front, and {1} prints -1.25 as -1.2, an exact tie
    // that goes to the even digit.
    const LiftText formula = LiftText::of("1.2*{3}+{i}*{ 2}=({1})", 6.04f, 7, 2.5, -1.25);
    EXPECT_EQ(formula.str(), "1.2*6.040+7* 2.50=(-1.2)");
    EXPECT_EQ(formula, "1.2*6.040+7* 2.50=(-1.2)");
    const LiftText copy = formula;
    EXPECT_EQ(copy, formula);
    // A LiftText made from a plain text compares by that text as well, so verdicts can be tested
    // against the constants without calling str().
    EXPECT_EQ(LiftText("满足"), kLiftSatisfied);
    EXPECT_FALSE(LiftText("满足") == "不满足");
    EXPECT_EQ(LiftText().str(), "");
}

}  // namespace
}  // namespace zel
