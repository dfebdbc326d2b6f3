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

bool isBentEnd(int32_t word) { return (word & 0xFF) > 1 || (word & 0x800) != 0; }

struct EndRule {
    int32_t word;
    uint8_t automatic;
    float manual;
    float diameter;
    int32_t steel;
    float ratio;
    float stagger;
};

VORN::Vector3 toLocal(const Beam2& beam, const VORN::Vector3& world)
{
    return beam.getOrientation().UnitInverse() * (world - beam.getPosition());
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
    if (!beam.hasDrawingSetting())
        return 0.0f;
    const float d = rule.diameter;
    const float n = float(RebarData::anchorageLengthFactor(s.mConcrete_Intensity, rule.steel, s.mAnti_Earthquake_Level, d));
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
    const float d = 2.0f * std::max(resolveRebarRadius_Bottom(), resolveRebarRadius2_Bottom());
    return extensionAtEnd(*this,
                          {s.mRebarExtendType_Bottom_left, s.mAutoExtendLength_bottom, s.mRebarExtend_Bottom_left, d,
                           resolveRebarIntensity_Bottom(), s.mRebarExtend_Bottom_Ratio,
                           s.mBootomRebar_stagger ? s.mBootomRebar_stagger_distance : 0.0f},
                          false);
}

float Beam2::bottomBarExtensionRight()
{
    const beamSetting2& s = *setting;
    const float d = 2.0f * std::max(resolveRebarRadius_Bottom(), resolveRebarRadius2_Bottom());
    return extensionAtEnd(*this,
                          {s.mRebarExtendType_Bottom_right, s.mAutoExtendLength_bottom, s.mRebarExtend_Bottom_right,
                           d, resolveRebarIntensity_Bottom(), s.mRebarExtend_Bottom_Ratio,
                           s.mBootomRebar_stagger ? s.mBootomRebar_stagger_distance : 0.0f},
                          true);
}

float Beam2::sideBarExtensionLeft()
{
    const beamSetting2& s = *setting;
    return extensionAtEnd(*this,
                          {s.mRebarExtendType_Twist_left, s.mAutoExtendLength_twist, s.mRebarExtend_Twist_left,
                           2.0f * resolveRebarRadius_Twist(), resolveRebarIntensity_Twist(), s.mRebarExtend_Twist_Ratio,
                           0.0f},
                          false);
}

float Beam2::sideBarExtensionRight()
{
    const beamSetting2& s = *setting;
    return extensionAtEnd(*this,
                          {s.mRebarExtendType_Twist_right, s.mAutoExtendLength_twist, s.mRebarExtend_Twist_right,
                           2.0f * resolveRebarRadius_Twist(), resolveRebarIntensity_Twist(), s.mRebarExtend_Twist_Ratio,
                           0.0f},
                          true);
}

float Beam2::bottomBarEndLengthLeft()
{
    if (!setting->mAutoExtendLength_bottom)
        return setting->mRebarEndPointLen_Bottom_left;
    if (!hasDrawingSetting())
        return 0.0f;
    const float r = std::max(resolveRebarRadius_Bottom(), resolveRebarRadius2_Bottom());
    return (setting->mIsKL ? 30.0f : 10.0f) * r;
}

float Beam2::bottomBarEndLengthRight()
{
    if (!setting->mAutoExtendLength_bottom)
        return setting->mRebarEndPointLen_Bottom_right;
    if (!hasDrawingSetting())
        return 0.0f;
    const float r = std::max(resolveRebarRadius_Bottom(), resolveRebarRadius2_Bottom());
    return (setting->mIsKL ? 30.0f : 10.0f) * r;
}

float Beam2::sideBarEndLengthLeft()
{
    if (!setting->mAutoExtendLength_twist)
        return setting->mRebarEndPointLen_Twist_left;
    return hasDrawingSetting() ? 30.0f * resolveRebarRadius_Twist() : 0.0f;
}

float Beam2::sideBarEndLengthRight()
{
    if (!setting->mAutoExtendLength_twist)
        return setting->mRebarEndPointLen_Twist_right;
    return hasDrawingSetting() ? 30.0f * resolveRebarRadius_Twist() : 0.0f;
}

float Beam2::sideBarExtensionAtBreak()
{
    if (!setting->mAutoTwistExtLength_AtBrake)
        return setting->mRebarTwistExtLength_AtBrake;
    if (!hasDrawingSetting())
        return 0.0f;
    return resolveIsTwistMatchTwist() != 0 ? 0.15f : 0.05f;
}

float Beam2::haunchBarRadius(int block)
{
    const BeamHaunchBlock& h = setting->haunches[size_t(std::clamp(block, 0, 5))];
    if (h.mAxillData_rbRadiusFromBottomRb && hasDrawingSetting())
        return resolveRebarRadius_Bottom();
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
    if (!hasDrawingSetting())
        return 0.0f;
    const float d = 2.0f * haunchBarRadius(b);
    const float k = isBentEnd(h.mAxillData_rbExtendType) ? 0.4f : 1.0f;
    const float n =
        float(RebarData::anchorageLengthFactor(s.mConcrete_Intensity, resolveRebarIntensity_Bottom(), s.mAnti_Earthquake_Level, d));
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
    const SearchResult* result = beam.getSearchResult();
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

// The memo of the pass that runs on this thread: the beam last asked and its two ends.
thread_local int tSupportMemoDepth = 0;
thread_local const Beam2* tSupportMemoBeam = nullptr;
thread_local float tSupportMemoValue[2] = {0.0f, 0.0f};
thread_local bool tSupportMemoKnown[2] = {false, false};

void forgetSupportMemo()
{
    tSupportMemoBeam = nullptr;
    tSupportMemoKnown[0] = tSupportMemoKnown[1] = false;
}

}  // namespace

BeamSupportMeasureMemo::BeamSupportMeasureMemo()
{
    ++tSupportMemoDepth;
    forgetSupportMemo();
}

BeamSupportMeasureMemo::~BeamSupportMeasureMemo()
{
    --tSupportMemoDepth;
    forgetSupportMemo();
}

bool BeamSupportMeasureMemo::active() { return tSupportMemoDepth > 0; }

float Beam2::endSupportMeasure(bool rightEnd) const
{
    if (tSupportMemoDepth == 0)
        return measureEndSupport(*this, rightEnd);
    if (tSupportMemoBeam != this) {
        forgetSupportMemo();
        tSupportMemoBeam = this;
    }
    const size_t end = rightEnd ? 1 : 0;
    if (!tSupportMemoKnown[end]) {
        tSupportMemoValue[end] = measureEndSupport(*this, rightEnd);
        tSupportMemoKnown[end] = true;
    }
    return tSupportMemoValue[end];
}

Column2* Beam2::findEndColumn(bool rightEnd) const
{
    const SearchResult* result = getSearchResult();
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
        const VORN::Vector3 centre = toLocal(*this, (lo + hi) * 0.5f);
        const bool beyond = rightEnd ? centre.x > length * 0.5f : centre.x < -length * 0.5f;
        if (!beyond)
            continue;
        for (const auto& model : linked->liveModels())
            if (model->getTypeFlag() == Column2::kTypeFlag)
                return static_cast<Column2*>(model.get());
    }
    return nullptr;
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
