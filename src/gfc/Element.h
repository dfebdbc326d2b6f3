// An element of the GFC building model: its placement, shape record and the common values read
// from its property set. Readers: ElementProperties.cpp (values), ElementGeometry.cpp (placement,
// shapes, boxes), ElementConversion.cpp (millimetres, Z up -> metres, Y up).
#pragma once

#include "gfc/BaseObject.h"

#include <array>
#include <string>
#include <vector>

namespace zel::GFCIO {

using Vec3 = std::array<double, 3>;

// Min and max corner; the zero box has both at (0, 0, 0).
struct GfcBox {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};
};

// A vertex of an extrusion profile; arcType is the file's GfcArcType (AT_LINE 0 ... AT_CL 4).
struct ProfileVertex {
    double x = 0;
    double y = 0;
    double radius = 0;
    int arcType = 0;
};

class Element : public BaseObject {
public:
    class shapmesh_base {
    public:
        virtual ~shapmesh_base() = default;
    };
    // A profile swept along a path, in the element's local system.
    class shapmesh_extrud : public shapmesh_base {
    public:
        std::vector<std::vector<ProfileVertex>> profile;
        std::vector<std::vector<Vec3>> path;
    };
    // Planar face loops and edge segments (two points per edge) of one or more B-rep bodies.
    class shapmesh_BrepBody : public shapmesh_base {
    public:
        std::vector<std::vector<Vec3>> faces;
        std::vector<Vec3> edges;
        std::vector<int> faceStarts;
        std::vector<int> edgeStarts;
    };

    explicit Element(std::shared_ptr<gfc::engine::CEntity> entity, int kind = kElement);
    ~Element() override;

    // Common values: name, ID and the property set's cover, thickness, grades and
    // post-casting flag; then the openings' values.
    virtual void readProperties();
    // Placement and shape: an extrusion, a composite-curve sweep, any swept solid or a B-rep,
    // the first that reads; then the openings' geometry. False when no shape was read.
    virtual bool readGeometry();
    // The box of the shape in the element's local system (the placement is not applied).
    virtual GfcBox getBoundingBox() const;
    // Millimetres with Z up to metres with Y up (once per model; nothing while not convertible).
    virtual void convertToModelSpace();

    std::u16string getId() const { return id; }

    Vec3 origin{0, 0, 0};
    Vec3 xAxis{0, 0, 0};
    Vec3 yAxis{0, 0, 0};
    Vec3 zAxis{0, 0, 0};
    bool convertible = true;
    // Set once a wall has brought this element, one of its children, into model space (a child
    // of two walls is converted once).
    bool convertedAsChild = false;
    std::shared_ptr<shapmesh_base> shape;
    std::u16string id;
    std::u16string name;
    int protectiveThickness = 25;
    int thickness = 0;
    int concGradeId = 3;
    int aseismaticLevel = 2;
    bool precastSlabPostCasting = false;

protected:
    // Runs f on every opening that is an element; an opening reached again through a cycle of
    // voids in a broken file is skipped instead of recursing without end, and chains of openings
    // stop at the walk depth limit.
    template <class F>
    void forEachOpeningElement(F&& f);

private:
    static int& openingWalkDepth();
    bool inOpeningWalk_ = false;
};

template <class F>
void Element::forEachOpeningElement(F&& f)
{
    if (inOpeningWalk_ || openingWalkDepth() >= GfcVisited::kMaxDepth)
        return;
    inOpeningWalk_ = true;
    ++openingWalkDepth();
    for (BaseObject* opening : openings)
        if (auto* element = dynamic_cast<Element*>(opening); element && !element->inOpeningWalk_)
            f(*element);
    --openingWalkDepth();
    inOpeningWalk_ = false;
}

}  // namespace zel::GFCIO
