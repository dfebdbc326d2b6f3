// How far the longitudinal bars of a beam reach into its supports, how long their bent ends are,
// and how far side bars reach past a break: from the settings when the automatic choice is off,
// else from the bar size, the grades, the kind of beam and the supports found in the drawing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "beam/Beam2.h"
#include "beam/BeamDisplayQueryScope.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/GroundPlaneRelations.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"

namespace zel {

namespace {

// What a pass memo keeps of a beam's bar-end values besides its end measures.
enum BarStep : uint8_t {
    kDrawn,           // hasDrawingSetting
    kBottomRadius,    // resolveRebarRadius_Bottom
    kBottom2Radius,   // resolveRebarRadius2_Bottom
    kSideRadius,      // resolveRebarRadius_Twist
    kBottomGrade,     // resolveRebarIntensity_Bottom
    kSideGrade,       // resolveRebarIntensity_Twist
    kBottomFactor,    // the anchorage factor of the bottom bars' ends
    kSideFactor,      // the same of the side bars'
    kBarSteps
};

bool isBentEnd(int32_t word) { return (word & 0xFF) > 1 || (word & 0x800) != 0; }

struct EndRule {
    int32_t word;
    uint8_t automatic;
    float manual;
    float diameter;
    int32_t steel;
    float ratio;
    float stagger;
    BarStep factor;  // where a pass memo keeps the anchorage factor of the bars' size and grade
};

VORN::Vector3 toLocal(const Beam2& beam, const VORN::Vector3& world)
{
    return beam.getOrientation().UnitInverse() * (world - beam.getPosition());
}

// The memo of the pass that runs on this thread: the beam last asked, its two end measures, its
// recognition result and end columns, and the bar sizes, grades and anchorage factors its bar-end
// values read (each of those getters resolves the same ones again).
struct PassMemo {
    int depth = 0;
    const Beam2* beam = nullptr;
    bool endKnown[2] = {false, false};
    float end[2] = {0.0f, 0.0f};
    bool resultKnown = false;
    const SearchResult* result = nullptr;
    bool columnKnown[2] = {false, false};
    Column2* column[2] = {nullptr, nullptr};
    uint16_t stepsKnown = 0;
    float step[kBarSteps] = {};

    void forget()
    {
        beam = nullptr;
        endKnown[0] = endKnown[1] = false;
        resultKnown = false;
        columnKnown[0] = columnKnown[1] = false;
        stepsKnown = 0;
    }
};
thread_local PassMemo tPassMemo;

// The pass memo answering for the beam, which becomes the memo's beam (the one before forgotten);
// null outside a pass memo.
PassMemo* memoFor(const Beam2& beam)
{
    PassMemo& memo = tPassMemo;
    if (memo.depth == 0)
        return nullptr;
    if (memo.beam != &beam) {
        memo.forget();
        memo.beam = &beam;
    }
    return &memo;
}

// resolve() once a beam inside a pass memo; outside one, each time asked. Grades and flags are
// kept as floats: they are small integers, held exactly.
template <typename F>
auto barStep(const Beam2& beam, BarStep step, F&& resolve) -> decltype(resolve())
{
    using T = decltype(resolve());
    PassMemo* memo = memoFor(beam);
    if (!memo)
        return resolve();
    const uint16_t bit = uint16_t(1u << step);
    if (!(memo->stepsKnown & bit)) {
        memo->step[step] = float(resolve());
        memo->stepsKnown |= bit;
    }
    return T(memo->step[step]);
}

// The beam's recognition result: looked up once a beam inside a pass memo (each lookup locks the
// beam's link to it), each time outside one.
const SearchResult* resultOf(const Beam2& beam)
{
    PassMemo* memo = memoFor(beam);
    if (!memo)
        return beam.getSearchResult();
    if (!memo->resultKnown) {
        memo->result = beam.getSearchResult();
        memo->resultKnown = true;
    }
    return memo->result;
}

bool drawn(const Beam2& beam)
{
    return barStep(beam, kDrawn, [&] { return beam.hasDrawingSetting(); });
}

float bottomRadius(Beam2& beam)
{
    return barStep(beam, kBottomRadius, [&] { return beam.resolveRebarRadius_Bottom(); });
}

// The larger of the two bottom bar radii.
float largerBottomRadius(Beam2& beam)
{
    return std::max(bottomRadius(beam), barStep(beam, kBottom2Radius, [&] { return beam.resolveRebarRadius2_Bottom(); }));
}

float sideRadius(Beam2& beam)
{
    return barStep(beam, kSideRadius, [&] { return beam.resolveRebarRadius_Twist(); });
}

int32_t bottomGrade(Beam2& beam)
{
    return barStep(beam, kBottomGrade, [&] { return beam.resolveRebarIntensity_Bottom(); });
}

int32_t sideGrade(Beam2& beam)
{
    return barStep(beam, kSideGrade, [&] { return beam.resolveRebarIntensity_Twist(); });
}

}  // namespace

namespace {

float extensionAtEnd(Beam2& beam, const EndRule& rule, bool rightEnd)
{
    const beamSetting2& s = *beam.setting;
    if (rule.word & 0x100)
        return -s.mProtection_Layer_Thickness;
    if (!rule.automatic)
        return rule.manual;
    if (!drawn(beam))
        return 0.0f;
    const float d = rule.diameter;
    const float n = barStep(beam, rule.factor, [&] {
        return float(RebarData::anchorageLengthFactor(s.mConcrete_Intensity, rule.steel, s.mAnti_Earthquake_Level, d));
    });
    const float support = beam.endSupportMeasure(rightEnd);
    if (s.mIsKL) {
        const float k = isBentEnd(rule.word) ? 0.4f : 1.0f;
        float f = k * n * d * rule.ratio;
        if (k == 1.0f)
            f = std::max(f, (5.0f * d + 0.5f * support) * rule.ratio);
        Column2* column = beam.findEndColumn(rightEnd);
        // Told while bars are made, not each time a panel shows the length.
        if (!column && !BeamDisplayQueryScope::current())
            consolePrint("框架梁 " + beam.getName() + (rightEnd ? " 的右端" : " 的左端") + "未找到柱，钢筋锚固长度按 0 计",
                         kConsoleHint);
        const float room = beam.anchorageRoomInColumn(column, rightEnd, rule.stagger);
        return s.mForceAnchorToColumn ? room : std::min(f, room);
    }
    return 12.0f * d > support - s.mProtection_Layer_Thickness ? 7.5f * d : 12.0f * d;
}

}  // namespace

float Beam2::bottomBarExtensionLeft()
{
    const beamSetting2& s = *setting;
    const float d = 2.0f * largerBottomRadius(*this);
    return extensionAtEnd(*this,
                          {s.mRebarExtendType_Bottom_left, s.mAutoExtendLength_bottom, s.mRebarExtend_Bottom_left, d,
                           bottomGrade(*this), s.mRebarExtend_Bottom_Ratio,
                           s.mBootomRebar_stagger ? s.mBootomRebar_stagger_distance : 0.0f, kBottomFactor},
                          false);
}

float Beam2::bottomBarExtensionRight()
{
    const beamSetting2& s = *setting;
    const float d = 2.0f * largerBottomRadius(*this);
    return extensionAtEnd(*this,
                          {s.mRebarExtendType_Bottom_right, s.mAutoExtendLength_bottom, s.mRebarExtend_Bottom_right,
                           d, bottomGrade(*this), s.mRebarExtend_Bottom_Ratio,
                           s.mBootomRebar_stagger ? s.mBootomRebar_stagger_distance : 0.0f, kBottomFactor},
                          true);
}

float Beam2::sideBarExtensionLeft()
{
    const beamSetting2& s = *setting;
    return extensionAtEnd(*this,
                          {s.mRebarExtendType_Twist_left, s.mAutoExtendLength_twist, s.mRebarExtend_Twist_left,
                           2.0f * sideRadius(*this), sideGrade(*this), s.mRebarExtend_Twist_Ratio, 0.0f,
                           kSideFactor},
                          false);
}

float Beam2::sideBarExtensionRight()
{
    const beamSetting2& s = *setting;
    return extensionAtEnd(*this,
                          {s.mRebarExtendType_Twist_right, s.mAutoExtendLength_twist, s.mRebarExtend_Twist_right,
                           2.0f * sideRadius(*this), sideGrade(*this), s.mRebarExtend_Twist_Ratio, 0.0f,
                           kSideFactor},
                          true);
}

float Beam2::bottomBarEndLengthLeft()
{
    if (!setting->mAutoExtendLength_bottom)
        return setting->mRebarEndPointLen_Bottom_left;
    if (!drawn(*this))
        return 0.0f;
    const float r = largerBottomRadius(*this);
    return (setting->mIsKL ? 30.0f : 10.0f) * r;
}

float Beam2::bottomBarEndLengthRight()
{
    if (!setting->mAutoExtendLength_bottom)
        return setting->mRebarEndPointLen_Bottom_right;
    if (!drawn(*this))
        return 0.0f;
    const float r = largerBottomRadius(*this);
    return (setting->mIsKL ? 30.0f : 10.0f) * r;
}

float Beam2::sideBarEndLengthLeft()
{
    if (!setting->mAutoExtendLength_twist)
        return setting->mRebarEndPointLen_Twist_left;
    return drawn(*this) ? 30.0f * sideRadius(*this) : 0.0f;
}

float Beam2::sideBarEndLengthRight()
{
    if (!setting->mAutoExtendLength_twist)
        return setting->mRebarEndPointLen_Twist_right;
    return drawn(*this) ? 30.0f * sideRadius(*this) : 0.0f;
}

float Beam2::sideBarExtensionAtBreak()
{
    if (!setting->mAutoTwistExtLength_AtBrake)
        return setting->mRebarTwistExtLength_AtBrake;
    if (!drawn(*this))
        return 0.0f;
    return resolveIsTwistMatchTwist() != 0 ? 0.15f : 0.05f;
}

float Beam2::haunchBarRadius(int block)
{
    const BeamHaunchBlock& h = setting->haunches[size_t(std::clamp(block, 0, 5))];
    if (h.mAxillData_rbRadiusFromBottomRb && drawn(*this))
        return bottomRadius(*this);
    return h.mAxillData_rbradius;
}

float Beam2::haunchBarExtension(int block)
{
    const int b = std::clamp(block, 0, 5);
    const BeamHaunchBlock& h = setting->haunches[size_t(b)];
    const beamSetting2& s = *setting;
    if (h.mAxillData_rbExtendType & 0x100)
        return -s.mProtection_Layer_Thickness;
    if (!h.mAxillData_rbAtuoExtendLength)
        return h.mAxillData_rbExtendlenth;
    if (!drawn(*this))
        return 0.0f;
    const float d = 2.0f * haunchBarRadius(b);
    const float k = isBentEnd(h.mAxillData_rbExtendType) ? 0.4f : 1.0f;
    const float n =
        float(RebarData::anchorageLengthFactor(s.mConcrete_Intensity, bottomGrade(*this), s.mAnti_Earthquake_Level, d));
    const float f = k * n * d * h.mAxillData_rbAutoExtend_Ratio;
    return std::max(f, (5.0f * d + 0.5f * endSupportMeasure(b >= 3)) * h.mAxillData_rbAutoExtend_Ratio);
}

float Beam2::haunchBarEndLength(int block)
{
    const int b = std::clamp(block, 0, 5);
    const BeamHaunchBlock& h = setting->haunches[size_t(b)];
    if (!h.mAxillData_rbAtuoExtendLength)
        return h.mAxillData_rbEndPointLen;
    return 30.0f * haunchBarRadius(b);
}

namespace {

// endSupportMeasure searched afresh.
float measureEndSupport(const Beam2& beam, bool rightEnd)
{
    const SearchResult* result = resultOf(beam);
    if (!result)
        return 0.0f;
    // The support among the components linked to the result, beams before walls before columns.
    const VORN::Vector3 axis = beam.getOrientation() * VORN::Vector3(rightEnd ? 1.0f : -1.0f, 0.0f, 0.0f);
    const VORN::Vector2 from(beam.getPosition().x, beam.getPosition().z), direction(axis.x, axis.z);
    // The support kinds, made once rather than for every search.
    static const std::vector<int32_t> kinds{3, 2, 8, 1};
    const NeighbourHit found = findNeighbourResultAlongRay(*result, kinds, from, direction, false, false);
    if (!found.result)
        return 0.0f;
    // A column or beam: its depth along the axis (the width h_c of the anchorage rules).
    if (found.result->kind == 1 || found.result->kind == 3)
        return found.width;
    // A wall: its thickness across the beam's end edge.
    const MainAxis box = polygonMainAxisXZ(result->outline());
    const VORN::Vector3 end = rightEnd ? box.end : box.start;
    const VORN::Vector3 side = axis.crossProduct(VORN::Vector3(0, 1, 0)) * (box.width * 0.5f);
    const NeighbourHit edge = findNeighbourResultAlongEdge(*result, {found.result->kind},
                                                           VORN::Vector2(end.x + side.x, end.z + side.z),
                                                           VORN::Vector2(end.x - side.x, end.z - side.z), direction, false);
    return edge.result ? edge.width : 0.0f;
}

}  // namespace

BeamSupportMeasureMemo::BeamSupportMeasureMemo()
{
    ++tPassMemo.depth;
    tPassMemo.forget();
}

BeamSupportMeasureMemo::~BeamSupportMeasureMemo()
{
    --tPassMemo.depth;
    tPassMemo.forget();
}

bool BeamSupportMeasureMemo::active() { return tPassMemo.depth > 0; }

BeamSupportMeasureMemo::Asked BeamSupportMeasureMemo::askedOf(const Beam2& beam)
{
    Asked out;
    const PassMemo& memo = tPassMemo;
    if (memo.depth == 0 || memo.beam != &beam)
        return out;
    for (size_t e = 0; e < 2; ++e) {
        out.end[e] = memo.endKnown[e];
        out.measure[e] = memo.end[e];
        out.column[e] = memo.columnKnown[e];
        out.found[e] = memo.columnKnown[e] && memo.column[e];
    }
    return out;
}

float Beam2::endSupportMeasure(bool rightEnd) const
{
    PassMemo* memo = memoFor(*this);
    if (!memo)
        return measureEndSupport(*this, rightEnd);
    const size_t end = rightEnd ? 1 : 0;
    if (!memo->endKnown[end]) {
        memo->end[end] = measureEndSupport(*this, rightEnd);
        memo->endKnown[end] = true;
    }
    return memo->end[end];
}

namespace {

// findEndColumn searched afresh among the components linked to the beam's result.
Column2* searchEndColumn(const Beam2& beam, const SearchResult* result, bool rightEnd)
{
    if (!result)
        return nullptr;
    for (const auto& link : result->connections) {
        std::shared_ptr<SearchResult> linked = link.lock();
        if (!linked || linked->kind != 1 || linked->outline().empty())
            continue;
        VORN::Vector3 lo = linked->outline()[0], hi = lo;
        for (const auto& p : linked->outline()) {
            lo.makeFloor(p);
            hi.makeCeil(p);
        }
        const VORN::Vector3 centre = toLocal(beam, (lo + hi) * 0.5f);
        const bool beyond = rightEnd ? centre.x > beam.length * 0.5f : centre.x < -beam.length * 0.5f;
        if (!beyond)
            continue;
        for (const auto& model : linked->liveModels())
            if (model->getTypeFlag() == Column2::kTypeFlag)
                return static_cast<Column2*>(model.get());
    }
    return nullptr;
}

}  // namespace

Column2* Beam2::findEndColumn(bool rightEnd) const
{
    PassMemo* memo = memoFor(*this);
    if (!memo)
        return searchEndColumn(*this, getSearchResult(), rightEnd);
    const size_t end = rightEnd ? 1 : 0;
    if (!memo->columnKnown[end]) {
        memo->column[end] = searchEndColumn(*this, resultOf(*this), rightEnd);
        memo->columnKnown[end] = true;
    }
    return memo->column[end];
}

float Beam2::anchorageRoomInColumn(Column2* column, bool rightEnd, float stagger) const
{
    if (!column)
        return 0.0f;
    float room = 0.0f;
    if (column->layerColours) {
        float g[3] = {0, 0, 0};
        const RebarBatch* groups[3] = {column->verticalCornerBars, column->verticalBSideBars, column->verticalHSideBars};
        for (int k = 0; k < 3; ++k) {
            if (!groups[k])
                continue;
            for (const auto& bar : groups[k]->copyRebarList(false)) {
                const VORN::Vector3 world = column->getPosition() + column->getOrientation() * bar->offset;
                const float a = std::fabs(toLocal(*this, world).x) - length * 0.5f - bar->radius - 0.01f;
                g[k] = std::max(g[k], a);
            }
        }
        room = std::fabs(g[0] - g[2]) > std::fabs(g[0] - g[1]) ? std::min(g[0], g[1]) : std::min(g[0], g[2]);
    } else {
        float largest = 0.0f;
        if (const SearchResult* outline = column->getSearchResult())
            for (const auto& p : outline->outline())
                largest = std::max(largest, std::fabs(toLocal(*this, p).x) - length * 0.5f);
        room = largest - setting->mAutoExtendLength_MarginToColumnEdgeWhenUnPrefab;
    }
    const float extension =
        rightEnd ? setting->mExtension_Into_Support_Length_right : setting->mExtension_Into_Support_Length;
    return room - extension - stagger;
}

}  // namespace zel
