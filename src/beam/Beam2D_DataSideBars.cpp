// The side-bar switch of a beam section setting: the beams using the section take the matching
// side-bar extension in their own settings.
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "catalogue/PropertyLibraryUsers.h"

namespace zel {

bool Beam2D_Data::setTwistMatchTwist(bool torsion)
{
    if (torsion == isTwistMatchTwist)
        return false;
    isTwistMatchTwist = torsion;
    if (const auto users = propertyLibraryUsers()) {
        const float length = torsion ? 0.15f : 0.05f;
        for (beamSetting2* setting : users->beamSettingsOfSection(name))
            if (setting)
                setting->setRebarTwistExtLength_AtBrake(length);
    }
    return true;
}

}  // namespace zel
