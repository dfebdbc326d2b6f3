// Plan-notation values of a beam: the setting's own value unless it holds the automatic mark,
// else the value of the beam's drawing setting. The resolvers only read; the defaults of a plain
// beam without a drawing setting are stored by storeAutoDefaults on the application thread.
#include <cmath>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/RingRebarProperty.h"

namespace zel {

namespace {

bool isAuto(double value) { return std::fabs(value - double(Beam2::kAutomatic)) <= 1.0; }

template <class T>
T pick(T own, const Beam2D_Data* drawing, T Beam2D_Data::* field, T none)
{
    if (!drawing)
        return none;
    return isAuto(double(own)) ? drawing->*field : own;
}

// A second diameter: the own value unless automatic, else the drawing setting's; 0 falls back to
// the first diameter of its row.
float secondRadius(const Beam2D_Data* drawing, float own, float Beam2D_Data::* field, float first)
{
    const float r = drawing && isAuto(own) ? drawing->*field : own;
    return std::fabs(r) <= 0.0001f ? first : r;
}

}  // namespace

#define KVTA_BEAM_RESOLVE(type, fn, field, drawn, none)                                                     \
    type Beam2::fn()                                                                                       \
    {                                                                                                      \
        std::shared_ptr<Beam2D_Data> keep;                                                                 \
        const Beam2D_Data* d = readDrawingSetting(keep);                                                   \
        return pick<type>(setting->field, d, &Beam2D_Data::drawn, none);                                    \
    }

KVTA_BEAM_RESOLVE(float, resolveWidth, mWidth, width, kAutomatic)
KVTA_BEAM_RESOLVE(float, resolveHeightOnsite_0, mHeightOnsite_0, heightOnsite_0, kAutomatic)
KVTA_BEAM_RESOLVE(float, resolveHeightOnsite_1, mHeightOnsite_1, heightOnsite_1, kAutomatic)
KVTA_BEAM_RESOLVE(float, resolveRebarRadius_Top, mRebarRadius_Top, rebarRadius_Top, kAutomatic)
KVTA_BEAM_RESOLVE(float, resolveRebarRadius_Bottom, mRebarRadius_Bottom, rebarRadius_Bottom, kAutomatic)
KVTA_BEAM_RESOLVE(float, resolveRebarRadius_Twist, mRebarRadius_Twist, rebarRadius_Twist, kAutomatic)
KVTA_BEAM_RESOLVE(float, resolveRebarRadius_Hoop, mRebarRadius_Hoop, rebarRadius_Hoop, kAutomatic)
KVTA_BEAM_RESOLVE(float, resolveRebarSpace_Hoop, mRebarSpace_Hoop, rebarSpace_Hoop, kAutomatic)
KVTA_BEAM_RESOLVE(float, resolveRebarSpaceDensty_Hoop, mRebarSpaceDensty_Hoop, rebarSpaceDensty_Hoop, kAutomatic)
KVTA_BEAM_RESOLVE(int32_t, resolveRebarCount_Bottom, mRebarCount_Bottom, rebarCount_Bottom, beamSetting2::kAutomaticInt)
KVTA_BEAM_RESOLVE(int32_t, resolveRebarCount_Bottom2, mRebarCount_Bottom2, rebarCount_Bottom2,
                  beamSetting2::kAutomaticInt)
KVTA_BEAM_RESOLVE(int32_t, resolveRebarCount2_Bottom, mRebarCount2_Bottom, rebarCount2_Bottom,
                  beamSetting2::kAutomaticInt)
KVTA_BEAM_RESOLVE(int32_t, resolveRebarCount2_Bottom2, mRebarCount2_Bottom2, rebarCount2_Bottom2,
                  beamSetting2::kAutomaticInt)
KVTA_BEAM_RESOLVE(int32_t, resolveRebarCount_Bottom_UnExtended, mRebarCount_Bottom_UnExtended,
                  rebarCount_Bottom_UnExtended, beamSetting2::kAutomaticInt)
KVTA_BEAM_RESOLVE(int32_t, resolveRebarCount2_Bottom_UnExtended, mRebarCount2_Bottom_UnExtended,
                  rebarCount2_Bottom_UnExtended, beamSetting2::kAutomaticInt)
KVTA_BEAM_RESOLVE(int32_t, resolveRebarCount_Twist, mRebarCount_Twist, rebarCount_Twist, beamSetting2::kAutomaticInt)
KVTA_BEAM_RESOLVE(int32_t, resolveRebarCount_HoopLimb, mRebarCount_HoopLimb, rebarCount_HoopLimb,
                  beamSetting2::kAutomaticInt)
KVTA_BEAM_RESOLVE(int32_t, resolveRebarIntensity_Top, mRebarIntensity_Top, rebarIntensity_Top, 4)
KVTA_BEAM_RESOLVE(int32_t, resolveRebarIntensity_Bottom, mRebarIntensity_Bottom, rebarIntensity_Bottom, 4)
KVTA_BEAM_RESOLVE(int32_t, resolveRebarIntensity_Twist, mRebarIntensity_Twist, rebarIntensity_Twist, 4)
KVTA_BEAM_RESOLVE(int32_t, resolveRebarIntensity_Hoop, mRebarIntensity_Hoop, rebarIntensity_Hoop, 4)

#undef KVTA_BEAM_RESOLVE

float Beam2::resolveRebarRadius2_Top()
{
    std::shared_ptr<Beam2D_Data> keep;
    const Beam2D_Data* d = readDrawingSetting(keep);
    return secondRadius(d, setting->mRebarRadius2_Top, &Beam2D_Data::rebarRadius2_Top,
                        resolveRebarRadius_Top());
}

float Beam2::resolveRebarRadius_Bottom2()
{
    std::shared_ptr<Beam2D_Data> keep;
    const Beam2D_Data* d = readDrawingSetting(keep);
    return secondRadius(d, setting->mRebarRadius_Bottom2, &Beam2D_Data::rebarRadius_Bottom2,
                        resolveRebarRadius_Bottom());
}

float Beam2::resolveRebarRadius2_Bottom()
{
    std::shared_ptr<Beam2D_Data> keep;
    const Beam2D_Data* d = readDrawingSetting(keep);
    return secondRadius(d, setting->mRebarRadius2_Bottom, &Beam2D_Data::rebarRadius2_Bottom,
                        resolveRebarRadius_Bottom());
}

float Beam2::resolveRebarRadius2_Bottom2()
{
    std::shared_ptr<Beam2D_Data> keep;
    const Beam2D_Data* d = readDrawingSetting(keep);
    return secondRadius(d, setting->mRebarRadius2_Bottom2, &Beam2D_Data::rebarRadius2_Bottom2,
                        resolveRebarRadius2_Bottom());
}

// Without a drawing setting the geometry still needs a height and a top offset: 0.6 and 0, the
// values storeAutoDefaults keeps for a plain beam.
float Beam2::resolveAutoDrawingValue()
{
    const float own = setting->mHeight;
    if (!isAuto(own))
        return own;
    std::shared_ptr<Beam2D_Data> keep;
    const Beam2D_Data* d = readDrawingSetting(keep);
    return d ? d->height : 0.6f;
}

float Beam2::resolveOffset_y()
{
    const float own = setting->mOffset_y;
    if (!isAuto(own))
        return own;
    std::shared_ptr<Beam2D_Data> keep;
    const Beam2D_Data* d = readDrawingSetting(keep);
    return d ? d->offset_y : 0.0f;
}

void Beam2::storeAutoDefaults()
{
    setting->storeRingTypeName();
    if (isPrecast() || findDrawingSetting())
        return;
    if (isAuto(setting->mHeight))
        setting->setHeight(0.6f);
    if (isAuto(setting->mOffset_y))
        setting->setOffset_y(0.0f);
}

int32_t Beam2::resolveIsTwistMatchTwist()
{
    std::shared_ptr<Beam2D_Data> keep;
    const Beam2D_Data* d = readDrawingSetting(keep);
    if (!d)
        return beamSetting2::kAutomaticInt;
    const int32_t own = setting->mIsTwistMatchTwist;
    bool t = (isAuto(double(own)) ? (d->isTwistMatchTwist ? 1 : 0) : own) != 0;
    if (t && resolveRebarCount_Twist() == 0 && setting->mUseHwThreshold &&
        resolveAutoDrawingValue() >= setting->mHwThresholdValue)
        t = false;
    return t ? 1 : 0;
}

float Beam2::resolveShroudRadius()
{
    if (setting->mAutoRebarRadius_shroud)
        return resolveWidth() > 0.3495f ? 0.004f : 0.003f;
    return setting->mShroudRadius;
}

std::shared_ptr<RingRebarProperty> Beam2::ringProperty() { return beamSetting2::resolveRingProperty(*setting); }

}  // namespace zel
