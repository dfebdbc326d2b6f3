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

}  // namespace zel
