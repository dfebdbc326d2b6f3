// Typed access to the settings libraries by record name: lookups (empty when no record has the
// name), the get-or-create forms, the placeholder records and the default lifting record.
// getGroutSleeveProperty, getOrCreateCableBoxProperty, getOrCreateWaterStopProperty,
// getRingRebarProperty and getOrCreateRingRebarProperty are declared with their record classes.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zel {

class Beam2D_Data;
class BeamBuildInProperty;
class CableBoxProperty2;
class Column2D_Data;
class RingRebarProperty;
class WalkingRebarProperty;
class WallBuildInProperty;
class WaterStopProperty2;

std::shared_ptr<WallBuildInProperty> getWallBuildInProperty(const std::string& name);
std::shared_ptr<CableBoxProperty2> getCableBoxProperty(const std::string& name);
std::shared_ptr<WaterStopProperty2> getWaterStopProperty(const std::string& name);
std::shared_ptr<WalkingRebarProperty> getWalkingRebarProperty(const std::string& name);
std::shared_ptr<Column2D_Data> getColumn2DData(const std::string& name);
std::shared_ptr<Beam2D_Data> getBeam2DData(const std::string& name);
std::shared_ptr<Beam2D_Data> getOrCreateBeam2DData(const std::string& name);
std::shared_ptr<BeamBuildInProperty> getBeamBuildInProperty(const std::string& name);
std::shared_ptr<WalkingRebarProperty> getSteelPipeWalkingProperty(const std::string& name);

// The placeholder records "Missed" of the cable-box and water-stop libraries, for items that
// carry no type name.
std::shared_ptr<CableBoxProperty2> getMissedCableBoxProperty();
std::shared_ptr<WaterStopProperty2> getMissedWaterStopProperty();

// The first lifting anchor (type 3) or lifting ring (type 1 or 2) of the library; when there is
// none, a new record DEFAULT_DD_<n> (anchor) or DEFAULT_DH_<n> (ring, type 1 with its presets).
std::shared_ptr<RingRebarProperty> getDefaultRingRebarProperty(bool anchor);

// The beam built-in types that are form-tie holes (type 2), in library order.
std::vector<std::shared_ptr<BeamBuildInProperty>> listBeamBuildInsOfType2();

}  // namespace zel
