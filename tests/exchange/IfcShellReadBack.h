// The closed shells of an IFC file as IFC++ reads them back: each shell's faces through their
// bounds and poly loops to the point entities, every directed edge between two points used once
// and its reverse once, and the signed volume of the loops (in the shell's own frame) positive.
#pragma once

#include <ifcpp/IFC4/include/IfcBoolean.h>
#include <ifcpp/IFC4/include/IfcCartesianPoint.h>
#include <ifcpp/IFC4/include/IfcClosedShell.h>
#include <ifcpp/IFC4/include/IfcFace.h>
#include <ifcpp/IFC4/include/IfcFaceBound.h>
#include <ifcpp/IFC4/include/IfcLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcPolyLoop.h>
#include <ifcpp/model/BuildingModel.h>
#include <ifcpp/reader/ReaderSTEP.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ifctest {

struct IfcShellReading {
    size_t shells = 0;
    // Ids of the shells that are open (an edge not used once each way) or turned inward.
    std::vector<int> open, inward;
};

inline IfcShellReading readShellsBack(std::string text)
{
    IfcShellReading reading;
    auto model = std::make_shared<BuildingModel>();
    ReaderSTEP reader;
    reader.loadModelFromString(text, model);
    for (const auto& [id, entity] : model->getMapIfcEntities()) {
        auto shell = std::dynamic_pointer_cast<IfcClosedShell>(entity);
        if (!shell)
            continue;
        ++reading.shells;
        std::map<std::pair<const void*, const void*>, int> edges;
        double volume = 0;
        bool readable = !shell->m_CfsFaces.empty();
        for (const auto& face : shell->m_CfsFaces)
            for (const auto& bound : face ? face->m_Bounds : std::vector<std::shared_ptr<IfcFaceBound>>{}) {
                auto loop = bound ? std::dynamic_pointer_cast<IfcPolyLoop>(bound->m_Bound) : nullptr;
                if (!loop || loop->m_Polygon.size() < 3) {
                    readable = false;
                    continue;
                }
                std::vector<std::shared_ptr<IfcCartesianPoint>> points = loop->m_Polygon;
                if (bound->m_Orientation && !bound->m_Orientation->m_value)
                    std::reverse(points.begin(), points.end());
                const auto at = [&points](size_t k, size_t c) {
                    const auto& xyz = points[k % points.size()]->m_Coordinates;
                    return c < xyz.size() && xyz[c] ? xyz[c]->m_value : 0.0;
                };
                double n[3] = {0, 0, 0};
                for (size_t i = 0; i < points.size(); ++i) {
                    ++edges[{points[i].get(), points[(i + 1) % points.size()].get()}];
                    for (size_t c = 0; c < 3; ++c) {
                        const size_t a = (c + 1) % 3, b = (c + 2) % 3;
                        n[c] += at(i, a) * at(i + 1, b) - at(i, b) * at(i + 1, a);
                    }
                }
                volume += (at(0, 0) * n[0] + at(0, 1) * n[1] + at(0, 2) * n[2]) / 6.0;
            }
        bool closed = readable && !edges.empty();
        for (const auto& [edge, count] : edges) {
            const auto back = edges.find({edge.second, edge.first});
            closed = closed && count == 1 && back != edges.end() && back->second == 1;
        }
        if (!closed)
            reading.open.push_back(id);
        if (!(volume > 0))
            reading.inward.push_back(id);
    }
    return reading;
}

}  // namespace ifctest
