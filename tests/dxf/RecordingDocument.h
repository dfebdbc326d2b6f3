// A DXF document that records what the drawing code asks of it, for tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Objects.h"

namespace zel::test {

// Every drawing call it overrides is appended to one list, in call order, and does not reach
// DXF_IO, so a test can check what was asked for without a real drawing. Calls that hand back an
// entity return a live object, which the drawing code may go on to change.
class RecordingDocument : public DXF_IO {
public:
    // One flat record for all kinds, so the meaning of a field depends on `kind`. Records are
    // built by position in the methods below: a new field belongs at the end, or every one of
    // those lists shifts.
    struct Entity {
        std::string kind;  // "LINE", "CIRCLE", "ARC", "ELLIPSE", "BEGIN", "END", "DIMENSION", "MTEXT", "INSERT"
        std::string layer;
        std::string lineType;
        int colour = 0;
        // For MTEXT, `a` is the position and `b` carries the block height as its y. A DIMENSION
        // leaves both at their default and keeps its points in `dimension`.
        DRW_Coord a, b;       // line start/end, centre, major axis, insertion point
        // An INSERT stores its scale here.
        double radius = 0.0;  // radius or axis ratio
        // MTEXT and INSERT store their rotation in startAngle and leave endAngle 0.
        double startAngle = 0.0, endAngle = 0.0;
        // The insert argument of beginBlock; false for every other kind, INSERT included.
        bool insert = false;
        // Held by shared pointer so that the raw pointer returned to the drawing code stays valid
        // when the list of records grows and moves. Changes the caller makes afterwards are seen
        // by the test through the same object.
        std::shared_ptr<DRW_Ellipse> ellipse{};
        std::shared_ptr<DRW_DimAligned> dimension{};  // with its kind (0 or 1) in `colour`, angle in `startAngle`
        std::shared_ptr<DRW_MText> mtext{};           // box width in `radius`, attachment in `colour`
        std::shared_ptr<DRW_Insert> insert_{};        // block name in `lineType`
    };

    // Set to false to act as a document without a drawing: texts, inserts and dimensions are then
    // refused with an empty result and not recorded. Layers, blocks, lines, circles, arcs and
    // ellipses are recorded either way.
    bool open = true;
    std::vector<DRW_Layer> layers;
    std::vector<Entity> entities;

    bool hasDrawing() const override { return open; }
    void addLayer(const DRW_Layer& layer) override { layers.push_back(layer); }
    void beginBlock(std::string_view name, const DRW_Coord& insertPoint, std::string_view layer,
                    bool insert) override
    {
        // The block name goes into the lineType field, as it does for INSERT.
        Entity e{"BEGIN", std::string(layer), std::string(name), 0, insertPoint, {}, 0, 0, 0, insert, {}};
        entities.push_back(e);
    }
    // Carries no name; a test has to match it to its BEGIN by position in the list.
    void endBlock() override { entities.push_back(Entity{"END", {}, {}, 0, {}, {}, 0, 0, 0, false, {}}); }
    void addLine(const DRW_Coord& start, const DRW_Coord& end, std::string_view layer,
                 std::string_view lineType, int colour) override
    {
        entities.push_back(
            Entity{"LINE", std::string(layer), std::string(lineType), colour, start, end, 0, 0, 0, false, {}});
    }
    void addCircle(const DRW_Coord& centre, double radius, std::string_view layer, std::string_view lineType,
                   int colour) override
    {
        entities.push_back(Entity{"CIRCLE", std::string(layer), std::string(lineType), colour, centre, {},
                                  radius, 0, 0, false, {}});
    }
    void addArc(const DRW_Coord& centre, double radius, double startAngle, double endAngle,
                std::string_view layer, std::string_view lineType, int colour) override
    {
        entities.push_back(Entity{"ARC", std::string(layer), std::string(lineType), colour, centre, {}, radius,
                                  startAngle, endAngle, false, {}});
    }
    DRW_Ellipse* addEllipse(const DRW_Coord& centre, const DRW_Coord& majorAxis, double ratio,
                            std::string_view layer, std::string_view lineType) override
    {
        auto ellipse = std::make_shared<DRW_Ellipse>();
        ellipse->basePoint = centre;
        ellipse->secPoint = majorAxis;
        ellipse->ratio = ratio;
        ellipse->staparam = 0.0;
        // A full turn in radians: the ellipse is closed unless the caller narrows the parameters
        // through the returned pointer.
        ellipse->endparam = 6.283185307179586;
        // The call has no colour argument, so the record gets 256, which is BYLAYER in DXF. The
        // axis ratio takes the place of the radius.
        entities.push_back(Entity{"ELLIPSE", std::string(layer), std::string(lineType), 256, centre, majorAxis,
                                  ratio, 0, 0, false, ellipse});
        return ellipse.get();
    }
    // Returns a list because the interface allows several texts, but records the whole string as a
    // single MTEXT, without splitting it by box width or height.
    std::vector<DRW_MText*> addMText(std::string_view text, const VORN::Vector3& position, float boxWidth,
                                     float blockHeight, float charHeight, std::string_view layer, float rotation,
                                     int colour, int attachment) override
    {
        if (!open) return {};
        auto m = std::make_shared<DRW_MText>();
        m->text = std::string(text);
        m->basePoint = DRW_Coord(position.x, position.y, position.z);
        m->widthscale = boxWidth;
        m->height = charHeight;
        m->angle = rotation;
        m->textgen = attachment;
        m->color = colour;
        m->layer = std::string(layer);
        // The colour field holds the attachment here; the real colour is in m->color.
        Entity e{"MTEXT", std::string(layer), {}, attachment, m->basePoint, DRW_Coord(0, blockHeight, 0), boxWidth,
                 rotation, 0, false, {}};
        // Set by name, since the list above stops at the ellipse field.
        e.mtext = m;
        entities.push_back(e);
        return {m.get()};
    }
    // The last argument has no name and is not recorded, so a test cannot check it here.
    DRW_Insert* addInsert(const VORN::Vector3& position, std::string_view layer, std::string_view blockName, float scale,
                          float rotation, const VORN::Vector3&) override
    {
        if (!open) return nullptr;
        auto ins = std::make_shared<DRW_Insert>();
        ins->name = std::string(blockName);
        ins->basePoint = DRW_Coord(position.x, position.y, position.z);
        // One scale for both axes.
        ins->xscale = ins->yscale = scale;
        ins->angle = rotation;
        ins->layer = std::string(layer);
        Entity e{"INSERT", std::string(layer), std::string(blockName), 0, ins->basePoint, {}, scale, rotation, 0, false, {}};
        e.insert_ = ins;
        entities.push_back(e);
        return ins.get();
    }
    DRW_DimAligned* addLinearDimension(const VORN::Vector3& dimensionLinePoint, const VORN::Vector3& textPoint,
                                       const VORN::Vector3& firstOrigin, const VORN::Vector3& secondOrigin,
                                       std::string_view layer, unsigned kind, double angle) override
    {
        if (!open) return nullptr;
        // Definition points are stored exactly as passed, without any measuring, so a test can
        // compare them with the caller's input.
        auto d = std::make_shared<DRW_DimAligned>();
        d->setDefPoint(DRW_Coord(dimensionLinePoint.x, dimensionLinePoint.y, dimensionLinePoint.z));
        d->setTextPoint(DRW_Coord(textPoint.x, textPoint.y, textPoint.z));
        d->setDef1Point(DRW_Coord(firstOrigin.x, firstOrigin.y, firstOrigin.z));
        d->setDef2Point(DRW_Coord(secondOrigin.x, secondOrigin.y, secondOrigin.z));
        d->setStyle("JZ_25");
        d->layer = std::string(layer);
        // The kind is kept in the colour field and the angle in startAngle, in whatever unit the
        // caller used.
        Entity e{"DIMENSION", std::string(layer), {}, int(kind), {}, {}, 0, angle, 0, false, {}};
        e.dimension = d;
        entities.push_back(e);
        return d.get();
    }
    // The entities of one kind.
    std::vector<const Entity*> ofKind(const std::string& kind) const
    {
        // The pointers lead into `entities` and keep the recorded order. Recording anything more
        // can move the list and leave them dangling, so call this after the drawing is finished.
        // An unknown kind gives an empty list.
        std::vector<const Entity*> out;
        for (const Entity& e : entities)
            if (e.kind == kind) out.push_back(&e);
        return out;
    }
};

}  // namespace zel::test
