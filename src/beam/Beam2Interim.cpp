// Interim bodies of beam operations whose full versions are written with the beam body, the
// resolvers, the bar-group slots, labels and dimensions; each goes when its full version lands.
#include <cmath>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/RingRebarProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"

namespace zel {

namespace {

template <class T>
T pick(T own, T drawn, bool hasDrawing, T none)
{
    if (std::fabs(double(own) - double(Beam2::kAutomatic)) > 1.0)
        return own;
    return hasDrawing ? drawn : none;
}

}  // namespace

#define BEAM_RESOLVE_F(fn, field, drawn)                                                                  \
    float Beam2::fn()                                                                                  \
    {                                                                                                  \
        const auto d = findDrawingSetting();                                                           \
        return pick<float>(setting->field, d ? d->drawn : 0.0f, bool(d), kAutomatic);                  \
    }
#define BEAM_RESOLVE_I(fn, field, drawn, none)                                                           \
    int32_t Beam2::fn()                                                                                \
    {                                                                                                  \
        const auto d = findDrawingSetting();                                                           \
        return pick<int32_t>(setting->field, d ? d->drawn : 0, bool(d), none);                         \
    }

BEAM_RESOLVE_F(resolveWidth, mWidth, width)
BEAM_RESOLVE_F(resolveHeightOnsite_0, mHeightOnsite_0, heightOnsite_0)
BEAM_RESOLVE_F(resolveHeightOnsite_1, mHeightOnsite_1, heightOnsite_1)
BEAM_RESOLVE_F(resolveRebarRadius_Top, mRebarRadius_Top, rebarRadius_Top)
BEAM_RESOLVE_F(resolveRebarRadius_Bottom, mRebarRadius_Bottom, rebarRadius_Bottom)
BEAM_RESOLVE_F(resolveRebarRadius_Twist, mRebarRadius_Twist, rebarRadius_Twist)
BEAM_RESOLVE_F(resolveRebarRadius_Hoop, mRebarRadius_Hoop, rebarRadius_Hoop)
BEAM_RESOLVE_F(resolveRebarSpace_Hoop, mRebarSpace_Hoop, rebarSpace_Hoop)
BEAM_RESOLVE_F(resolveRebarSpaceDensty_Hoop, mRebarSpaceDensty_Hoop, rebarSpaceDensty_Hoop)
BEAM_RESOLVE_I(resolveRebarCount_Bottom, mRebarCount_Bottom, rebarCount_Bottom, -666666)
BEAM_RESOLVE_I(resolveRebarCount_Bottom2, mRebarCount_Bottom2, rebarCount_Bottom2, -666666)
BEAM_RESOLVE_I(resolveRebarCount2_Bottom, mRebarCount2_Bottom, rebarCount2_Bottom, -666666)
BEAM_RESOLVE_I(resolveRebarCount2_Bottom2, mRebarCount2_Bottom2, rebarCount2_Bottom2, -666666)
BEAM_RESOLVE_I(resolveRebarCount_Bottom_UnExtended, mRebarCount_Bottom_UnExtended, rebarCount_Bottom_UnExtended,
               -666666)
BEAM_RESOLVE_I(resolveRebarCount2_Bottom_UnExtended, mRebarCount2_Bottom_UnExtended, rebarCount2_Bottom_UnExtended,
               -666666)
BEAM_RESOLVE_I(resolveRebarCount_Twist, mRebarCount_Twist, rebarCount_Twist, -666666)
BEAM_RESOLVE_I(resolveRebarCount_HoopLimb, mRebarCount_HoopLimb, rebarCount_HoopLimb, -666666)
BEAM_RESOLVE_I(resolveRebarIntensity_Top, mRebarIntensity_Top, rebarIntensity_Top, 4)
BEAM_RESOLVE_I(resolveRebarIntensity_Bottom, mRebarIntensity_Bottom, rebarIntensity_Bottom, 4)
BEAM_RESOLVE_I(resolveRebarIntensity_Twist, mRebarIntensity_Twist, rebarIntensity_Twist, 4)
BEAM_RESOLVE_I(resolveRebarIntensity_Hoop, mRebarIntensity_Hoop, rebarIntensity_Hoop, 4)

float Beam2::resolveRebarRadius2_Top()
{
    const auto d = findDrawingSetting();
    const float r = pick<float>(setting->mRebarRadius2_Top, d ? d->rebarRadius2_Top : 0.0f, bool(d), kAutomatic);
    return std::fabs(r) <= 1e-4f ? resolveRebarRadius_Top() : r;
}

float Beam2::resolveRebarRadius_Bottom2()
{
    const auto d = findDrawingSetting();
    const float r =
        pick<float>(setting->mRebarRadius_Bottom2, d ? d->rebarRadius_Bottom2 : 0.0f, bool(d), kAutomatic);
    return std::fabs(r) <= 1e-4f ? resolveRebarRadius_Bottom() : r;
}

float Beam2::resolveRebarRadius2_Bottom()
{
    const auto d = findDrawingSetting();
    const float r =
        pick<float>(setting->mRebarRadius2_Bottom, d ? d->rebarRadius2_Bottom : 0.0f, bool(d), kAutomatic);
    return std::fabs(r) <= 1e-4f ? resolveRebarRadius_Bottom() : r;
}

float Beam2::resolveRebarRadius2_Bottom2()
{
    const auto d = findDrawingSetting();
    const float r =
        pick<float>(setting->mRebarRadius2_Bottom2, d ? d->rebarRadius2_Bottom2 : 0.0f, bool(d), kAutomatic);
    return std::fabs(r) <= 1e-4f ? resolveRebarRadius2_Bottom() : r;
}

float Beam2::resolveAutoDrawingValue()
{
    const auto d = findDrawingSetting();
    if (std::fabs(setting->mHeight - kAutomatic) > 1.0f)
        return setting->mHeight;
    if (d)
        return d->height;
    if (!isPrecast())
        setting->setHeight(0.6f);
    return 0.6f;
}

float Beam2::resolveOffset_y()
{
    const auto d = findDrawingSetting();
    if (std::fabs(setting->mOffset_y - kAutomatic) > 1.0f)
        return setting->mOffset_y;
    return d ? d->offset_y : 0.0f;
}

int32_t Beam2::resolveIsTwistMatchTwist()
{
    const auto d = findDrawingSetting();
    if (std::fabs(double(setting->mIsTwistMatchTwist) - double(kAutomatic)) > 1.0)
        return setting->mIsTwistMatchTwist;
    return d ? (d->isTwistMatchTwist ? 1 : 0) : -666666;
}

float Beam2::resolveShroudRadius()
{
    if (setting->mAutoRebarRadius_shroud)
        return resolveWidth() > 0.3495f ? 0.004f : 0.003f;
    return setting->mShroudRadius;
}

std::shared_ptr<RingRebarProperty> Beam2::ringProperty()
{
    if (auto found = getRingRebarProperty(setting->mRingTypeName))
        return found;
    return std::make_shared<RingRebarProperty>("LDT_1");
}

void Beam2::buildBodyMesh() { rebuildMeshFromOutlines(); }
void Beam2::updateLabels() { labelDirty = 0; }
void Beam2::updateDimensions() { dirtyDimensions = 0; }

RebarBatch* Beam2::ensureBarBatch(BeamBarSlot slot, bool clear)
{
    RebarBatch*& group = barSlot(slot);
    if (!group) {
        auto made = std::dynamic_pointer_cast<RebarBatch>(makeObjectByType(2));
        if (!made)
            made = std::make_shared<RebarBatch>();
        addChild(made);
        group = made.get();
    }
    if (clear)
        group->clear();
    return group;
}

void Beam2::setBarCount(BeamBarSlot slot, int n, int32_t kind)
{
    RebarBatch* group = ensureBarBatch(slot, false);
    int counted = 0;
    for (const auto& bar : group->copyRebarList(true)) {
        if (bar->kindFlag == kind) {
            bar->setRemoved(false, false);
            ++counted;
        } else {
            bar->setRemoved(true, false);
        }
    }
    for (; counted < n; ++counted)
        group->addRebar(kind);
    const auto live = group->copyRebarList(false);
    for (size_t i = size_t(std::max(n, 0)); i < live.size(); ++i)
        live[i]->setRemoved(true, false);
}

std::vector<std::shared_ptr<RebarData>> Beam2::barsOfBatch(BeamBarSlot slot, int n, int32_t kind)
{
    setBarCount(slot, n, kind);
    return barSlot(slot)->copyRebarList(false);
}

void Beam2::loadBarBatch(BeamBarSlot slot, Loader& l, int32_t v)
{
    if (v >= 335) {
        std::string tag;
        l.readStringOrThrow(tag);
    }
    int32_t present = 0;
    l.readIntOrThrow(present);
    if (present && !ensureBarBatch(slot, true)->load(l, v))
        throw LoaderError();
}

void Beam2::setLongitudinalBarEnds(RebarData&, const RebarData::EndPointProperty&, const RebarData::EndPointProperty&,
                                   bool, bool, bool)
{
}

}  // namespace zel

namespace zel {

namespace {

struct BlockReader {
    Loader& l;
    int32_t v;
    bool has(int32_t since) const { return v >= since; }
    void b(uint8_t& x, int32_t since = 0)
    {
        if (!has(since))
            return;
        bool value = false;
        l.readBoolOrThrow(value);
        x = value ? 1 : 0;
    }
    void f(float& x, int32_t since = 0)
    {
        if (has(since))
            l.readFloatOrThrow(x);
    }
    void i(int32_t& x, int32_t since = 0)
    {
        if (has(since))
            l.readIntOrThrow(x);
    }
    void s(std::string& x, int32_t since = 0)
    {
        if (has(since))
            l.readStringOrThrow(x);
    }
    void skipInt(int32_t until)
    {
        if (v <= until) {
            int32_t dropped = 0;
            l.readIntOrThrow(dropped);
        }
    }
};

struct BlockWriter {
    ArchiveWriter& w;
    void b(uint8_t x, int32_t = 0) { w.writeBool(x != 0); }
    void f(float x, int32_t = 0) { w.writeFloat(x); }
    void i(int32_t x, int32_t = 0) { w.writeInt(x); }
    void s(const std::string& x, int32_t = 0) { w.writeString(x); }
    void skipInt(int32_t) {}
    bool has(int32_t) const { return true; }
};

template <class S, class Io>
void settingsBlock(S& s, Io& io)
{
    for (auto* p : {&s.mAutoOnsiteHeight_Edge, &s.mCreateChamfering_Left, &s.mCreateChamfering_Right,
                    &s.mCreateAngleEdgeAtBreak, &s.mAutoRebarMarg_left, &s.mAutoRebarMarg_bottom,
                    &s.mBootomRebar_stagger, &s.mAutoAdditionalErectionAngle, &s.mAutoAdditionalErectionHorLength,
                    &s.mMakeErecTangent, &s.mAutoRebarRadius_shroud, &s.mAutoRebarArea_DensityHoop})
        io.b(*p);
    for (auto* p : {&s.mProtection_Layer_Thickness, &s.mExpandDistanceAtBrakePoint,
                    &s.mExpandDistanceAtBrakePoint_bottom, &s.mOnsite_Height_Edge, &s.mOnsite_Height_Middle,
                    &s.mKeyHole_Depth, &s.mKeyHole_EdgeAngle, &s.mBreak_EdgeAngle, &s.mKeyHole_Margin_Left,
                    &s.mKeyHole_Margin_Top, &s.mKeyHole_Margin_Bottom, &s.mKeyHole_Space, &s.mReservedFactor,
                    &s.mExtension_Into_Support_Length})
        io.f(*p);
    io.f(s.mExtension_Into_Support_Length_right, 509);
    for (auto* p : {&s.mRebarVSpace_Bottom, &s.mRebarExtend_Bottom_left, &s.mRebarExtend_Bottom_right,
                    &s.mRebarEndPointLen_Bottom_left, &s.mRebarEndPointLen_Bottom_right, &s.mRebarMargin_left,
                    &s.mRebarMargin_bottom, &s.mRebarVMargin_Twist_top, &s.mRebarVMargin_Twist_bottom,
                    &s.mRebarExtend_Twist_left, &s.mRebarExtend_Twist_right, &s.mRebarEndPointLen_Twist_left,
                    &s.mRebarEndPointLen_Twist_right, &s.mRebarMagr_Hoop, &s.mRebarArea_DensityHoop,
                    &s.mAdditionalHoop_space, &s.mRebarRaduis_Erection, &s.mErection_DuplicateLen,
                    &s.mRebarRaduis_AdditionalErection, &s.mShroudRadius, &s.mBootomRebar_stagger_distance,
                    &s.mRebarHoriLen_AdditionalErection, &s.mRebarHoriLen_AdditionalErection_bottom,
                    &s.mRebarAngle_AdditionalErection, &s.mRebarMagr_AdditionalErection_left,
                    &s.mRebarMagr_AdditionalErection_top, &s.mRebarMagr_AdditionalErection_bottom1,
                    &s.mRebarMagr_AdditionalErection_bottom2, &s.mRingMagrPecent_min, &s.mRingMagrPecent_max,
                    &s.mRingMagr_brake_min})
        io.f(*p);
    for (auto* p : {&s.mAdditionalHoop_count, &s.mAdditionalErection_count, &s.mRingsCount, &s.mAnti_Earthquake_Level,
                    &s.mKeyType, &s.mRebarExtendType_Bottom_left, &s.mRebarExtendType_Bottom_right,
                    &s.mRebarExtendType_Twist_left, &s.mRebarExtendType_Twist_right, &s.mRebar_Type_Hooping,
                    &s.mShroudLayout, &s.mConsolidatePlateType})
        io.i(*p);
    io.s(s.mRingTypeName);
    io.f(s.mMinCreateErection_Distance, 339);
    io.b(s.mUseRingMagrPecent, 341);
    io.f(s.mRingMagr_min, 341);
    io.f(s.mRingMagr_max, 341);
    io.b(s.mTwistIngoreBreak, 358);
    io.b(s.mAutoExtendLength_bottom, 361);
    io.b(s.mAutoExtendLength_twist, 361);
    io.f(s.mRebarExtend_Bottom_Ratio, 361);
    io.f(s.mRebarExtend_Twist_Ratio, 361);
    io.i(s.mConcrete_Intensity, 361);
    for (auto& h : s.haunches) {
        io.b(h.AxillData_Create, 388);
        io.f(h.mAxillData_length, 388);
        io.f(h.mAxillData_width, 388);
    }
    io.b(s.mAutoTwistExtLength_AtBrake, 391);
    io.f(s.mRebarTwistExtLength_AtBrake, 391);
    io.b(s.NotThrough, 413);
    io.f(s.EditBoxLapLength, 413);
    io.f(s.EditBoxLapHeight, 413);
    io.b(s.UseSpecialEnd, 414);
    for (auto* p : {&s.EditBoxEndLength, &s.EditBoxEndHeight, &s.EditBoxEndHoopRadius, &s.EditBoxEndHoopOffset,
                    &s.EditBoxEndHoopSpan, &s.EditBoxEndBottomHoopRadius, &s.EditBoxEndBottomHoopOffset,
                    &s.EditBoxEndBottomHoopSpan, &s.EditBoxEndURebarRadius, &s.EditBoxEndURebarSpan,
                    &s.EditBoxEndBottomURebarRadius, &s.EditBoxEndBottomURebarSpan, &s.EditBoxEndUHangHangRadius,
                    &s.EditBoxEndUHangRebarLength, &s.EditBoxEndUHangRebarWidth, &s.EditBoxEndUHangRebarDistance,
                    &s.EditBoxEndUHangCenterRebarLength, &s.EditBoxEndUHangCenterRebarRadius,
                    &s.EditBoxEndUHangCenterRebarDistance, &s.EditBoxEndSteelRebar1length,
                    &s.EditBoxEndSteelRebar1Width, &s.EditBoxEndSteelRebar1Thick, &s.EditBoxEndSteelRebar2length,
                    &s.EditBoxEndSteelRebar2Width, &s.EditBoxEndSteelRebar2Thick, &s.EditBoxEndSteelRebar3length,
                    &s.EditBoxEndSteelRebar3Width, &s.EditBoxEndSteelRebar3Thick, &s.EditBoxEndSteelRebar3Distance,
                    &s.EditBoxEndMeshRadius, &s.EditBoxEndMeshHeight, &s.EditBoxEndMeshSpan,
                    &s.EditBoxEndMeshDistance})
        io.f(*p, 414);
    io.b(s.mSpaceEndPointLenghtWhenNotExtend_01, 415);
    io.b(s.mGapEndPointExtendOut, 415);
    io.b(s.mErectionOnEachBreak, 417);
    io.b(s.mReservedFlag, 425);
    io.b(s.mOnlyExtendBottomMainRebar, 439);
    io.b(s.mThrough, 439);
    io.b(s.mIsKL, 440);
    io.b(s.mAutoCalIsKL, 440);
    io.b(s.mUseHwThreshold, 440);
    io.f(s.mHwThresholdValue, 440);
    io.f(s.mHwRebarRadius, 512);
    for (auto* p : {&s.mWidth, &s.mHeight, &s.mOffset_y, &s.mHeightOnsite_0, &s.mHeightOnsite_1, &s.mRebarRadius_Top,
                    &s.mRebarRadius_Bottom, &s.mRebarRadius_Twist, &s.mRebarRadius_Hoop, &s.mRebarSpace_Hoop,
                    &s.mRebarSpaceDensty_Hoop})
        io.f(*p, 441);
    io.i(s.mRebarCount_Top, 441);
    if (io.has(441))
        io.skipInt(495);
    for (auto* p : {&s.mRebarCount_Top_UnExtended, &s.mRebarIntensity_Top, &s.mRebarIntensity_Bottom,
                    &s.mRebarIntensity_Twist, &s.mRebarIntensity_Hoop, &s.mRebarCount_Bottom})
        io.i(*p, 441);
    if (io.has(441))
        io.skipInt(495);
    for (auto* p : {&s.mRebarCount_Bottom_UnExtended, &s.mRebarCount_Twist, &s.mRebarCount_HoopLimb,
                    &s.mIsTwistMatchTwist})
        io.i(*p, 441);
    io.b(s.mIsSetConsolidatePlate, 462);
    io.f(s.mRebarRadius2_Bottom, 487);
    io.f(s.mTopKeyHole_Margin_Left, 490);
    io.f(s.mTopKeyHole_EdgeAngle, 490);
    for (auto* p : {&s.mRebarCount_Bottom2, &s.mRebarCount2_Bottom, &s.mRebarCount2_Bottom2,
                    &s.mRebarCount2_Bottom_UnExtended})
        io.i(*p, 495);
    io.f(s.mRebarRadius_Bottom2, 495);
    io.f(s.mRebarRadius2_Bottom2, 495);
    for (auto* p : {&s.mRebarCount_Top2, &s.mRebarCount2_Top, &s.mRebarCount2_Top2, &s.mRebarCount2_Top_UnExtended})
        io.i(*p, 496);
    io.f(s.mRebarRadius2_Top, 496);
    io.f(s.mRebarRadius_Top2, 496);
    io.f(s.mRebarRadius2_Top2, 496);
    io.f(s.mAutoExtendLength_MarginToColumnEdgeWhenUnPrefab, 501);
    io.b(s.mForceAnchorToColumn, 508);
}

}  // namespace

void beamSetting2::save(ArchiveWriter& writer) const
{
    BlockWriter io{writer};
    settingsBlock(const_cast<beamSetting2&>(*this), io);
}

void beamSetting2::load(Loader& loader, int32_t version)
{
    BlockReader io{loader, version};
    settingsBlock(*this, io);
    if (version < 509)
        mExtension_Into_Support_Length_right = mExtension_Into_Support_Length;
    if (version < 359 && mAnti_Earthquake_Level > 0)
        mAnti_Earthquake_Level += 1;
    if (version < 342)
        for (int32_t* word : {&mRebarExtendType_Bottom_left, &mRebarExtendType_Bottom_right,
                              &mRebarExtendType_Twist_left, &mRebarExtendType_Twist_right})
            if (*word & 0x800)
                *word |= 1;
    if (version < 361)
        mAutoExtendLength_bottom = mAutoExtendLength_twist = 0;
}

std::shared_ptr<RingRebarProperty> beamSetting2::resolveRingProperty(beamSetting2& setting)
{
    if (auto found = getRingRebarProperty(setting.mRingTypeName))
        return found;
    return std::make_shared<RingRebarProperty>("LDT_1");
}

}  // namespace zel
