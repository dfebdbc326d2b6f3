// A DXF document that records what the drawing code asks of it, for tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dxf/DXF_IO.h"
#include "dxfrw/DRW_Entities.h"
#include "dxfrw/DRW_Objects.h"

namespace zel::test {

class RecordingDocument : public DXF_IO {
public:
    struct Entity {
        std::string kind;  // "LINE", "CIRCLE", "ARC", "ELLIPSE", "BEGIN", "END"
        std::string layer;
        std::string lineType;
        int colour = 0;
        DRW_Coord a, b;       // line start/end, centre, major axis, insertion point
        double radius = 0.0;  // radius or axis ratio
        double startAngle = 0.0, endAngle = 0.0;
        bool insert = false;
        std::shared_ptr<DRW_Ellipse> ellipse;
    };

    bool open = true;
    std::vector<DRW_Layer> layers;
    std::vector<Entity> entities;

    bool hasDrawing() const override { return open; }
    void addLayer(const DRW_Layer& layer) override { layers.push_back(layer); }
    void beginBlock(std::string_view name, const DRW_Coord& insertPoint, std::string_view layer,
                    bool insert) override
    {
        Entity e{"BEGIN", std::string(layer), std::string(name), 0, insertPoint, {}, 0, 0, 0, insert, {}};
        entities.push_back(e);
    }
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
        ellipse->endparam = 6.283185307179586;
        entities.push_back(Entity{"ELLIPSE", std::string(layer), std::string(lineType), 256, centre, majorAxis,
                                  ratio, 0, 0, false, ellipse});
        return ellipse.get();
    }
};

}  // namespace zel::test
