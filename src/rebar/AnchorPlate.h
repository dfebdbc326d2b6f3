// A part fixed to a bar end: circular anchor plate (type 0), grout sleeve of the two built-in
// catalogues (1 full, 2 half grouted), coupler (3), screw anchor (4) or grout sleeve of the
// settings library (5). Gives its dimensions for the bar radius it sits on, a profile drawn as a
// tube of varying radius, and for sleeves two short pipe bars.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry/MultiLine.h"
#include "rebar/ConflicData_Base.h"
#include "render/LoadableIDObject.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/Vector3.h"

namespace zel {

class ArchiveWriter;
class BaseObject;
class Loader;
class RebarData;

// The eleven sleeve values S0..S10 of a grout sleeve record.
using SleeveValues = std::array<float, 11>;

class AnchorPlate : public ConflicData_Base, public LoadableIDObject {
public:
    AnchorPlate();
    ~AnchorPlate() override;

    void markOwnerDirty() override;

    void setPosition(const VORN::Vector3& point);
    static int32_t catalogueIndexFor(float barRadius, int32_t type);
    void updateLengths();
    // The profile along local X (vertex arc value = tube radius), or null.
    const MultiLine* getShapeRecord();
    std::pair<VORN::Vector3, VORN::Vector3> pipePositions() const;
    void buildPipes(const std::vector<VORN::Vector3>& path);
    // The device's two port bars (made when missing) laid along the path from the device to the
    // face the ports leave through; nothing for an empty path. A single point is the face point
    // straight across from the device: the pipes run from the device to it (a line of one point
    // would be no pipe, and the bar reader drops it).
    void setPortPath(const std::vector<VORN::Vector3>& path);
    // Lays both grout pipes from the sleeve along a route of plan points (y ignored, same frame
    // as the sleeve's position), at the sleeve's two port heights; nothing for an empty route.
    void buildGroutPipes(const std::vector<VORN::Vector3>& route);
    void setRemoved(bool value);
    // Links the plate to its bar (weakly), dropping the link it held.
    void setBar(const std::shared_ptr<RebarData>& bar);
    void setBarLink(const std::shared_ptr<RebarData>& bar) { setBar(bar); }

    void save(ArchiveWriter& writer) const;
    bool load(Loader& loader, int32_t version);

    static float sizeFor(float r, int32_t type, const std::string& name);
    static float dimension12For(float r, int32_t type, const std::string& name);
    static float dimension16For(float r, int32_t type, const std::string& name);
    static float dimension20For(float r, int32_t type, const std::string& name);
    float getSize() const;
    // The head's length along the bar: 0.025 for a plate (type 0), else getSize.
    float getLength() const;
    float getOuterRadius() const;
    float getDimension16() const;
    float getDimension20() const;
    float getSizeAtIndex() const;
    float getFarPipeRadius() const;
    float getNearPipeRadius() const;
    // The two pipe-width values of the sleeve (0.025 for a screw anchor, the catalogue row for
    // types 1 and 2, the library record for type 5, else 0).
    float getWidthA() const { return getNearPipeRadius(); }
    float getWidthB() const { return getFarPipeRadius(); }

    // Sleeve values of a type-1/2 row or of the library record (type 5); false when none.
    static bool sleeveValues(int32_t type, int32_t row, const std::string& name, SleeveValues& out);

    VORN::Vector3 position = VORN::Vector3::ZERO;
    VORN::Quaternion orientation = VORN::Quaternion::IDENTITY;
    BaseObject* owner = nullptr;  // not owned
    int32_t type = 0;
    std::weak_ptr<RebarData> ownerLink;
    std::string name;
    bool removed = false;
    bool forwardProfile = true;
    float barRadius = 0;
    int32_t catalogueIndex = -1;
    float frontLength = 0, backLength = 0;
    std::shared_ptr<RebarData> nearPipe, farPipe;
    MultiLine shape;

private:
    int32_t rowOrSearch() const;
};

std::shared_ptr<AnchorPlate> makeAnchorPlate();

// Coupler rows: bar radius, size, bar diameter, outer diameter.
inline constexpr int kCouplerRows = 9;
extern const float CouplerTable[kCouplerRows][4];

// Sleeve profile from S0..S4: one or two lines along X carrying the radius in the arc value.
MultiLine buildGroutSleeveShape(const SleeveValues& s);

}  // namespace zel
