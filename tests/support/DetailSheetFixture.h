// Slab detail sheets drawn by hand into a reference drawing for the recognition-run tests: a
// frame of 8.4 x 5.94 (A3 at 1:20), a ruled table with texts and a drawing view with an outline, a
// truss line, a bar line and a leader note. Coordinates are plan (x, z) in metres.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

namespace testsupport {

struct PlanPoint {
    float x, z;
};

class SheetDrawing {
public:
    std::shared_ptr<zel::StrReferenceGraph> graph = std::make_shared<zel::StrReferenceGraph>();

    // One entity of the layer with one line per point list, in the categories given.
    std::shared_ptr<zel::Shape3D> addEntity(const std::string& layer, const std::vector<int>& categories,
                                            const std::vector<std::vector<PlanPoint>>& lines, bool closed = false)
    {
        auto shape = zel::makeShape3D();
        shape->outline = std::make_shared<zel::MultiLine>();
        for (const auto& points : lines) {
            zel::SingleLine line;
            for (const PlanPoint& p : points)
                line.addPoint(VORN::Vector3(p.x, 0, p.z), 0);
            line.closed = closed;
            shape->outline->lines.push_back(line);
        }
        graph->entityLayerMap[layer].push_back(shape);
        for (int c : categories)
            graph->entityCategory(c).push_back(shape);
        return shape;
    }

    // A text of the layer at (x, z) with a box of w x h around its position; the text group of a
    // layer is made on first use, leader layers go into text category 5.
    std::shared_ptr<zel::TextElement> addText(const std::string& layer, float x, float z, const std::string& text,
                                              float w = 0.2f, float h = 0.1f, bool leader = false)
    {
        auto& batches = graph->textLayerMap[layer];
        if (batches.empty()) {
            batches.push_back(zel::TextBatch::create());
            if (leader)
                graph->textCategories[5].push_back(batches.back());
        }
        auto element = batches.back()->addText();
        element->setTextUtf8(text.c_str());
        element->position = VORN::Vector3(x, 0, z);
        element->bounds = {-w / 2, -h / 2, w / 2, h / 2};
        element->fontSize = h;
        return element;
    }

    void addRange(int kind, float minX, float minZ, float maxX, float maxZ)
    {
        zel::StrReferenceGraph::Range r;
        r.min[0] = minX, r.min[2] = minZ, r.max[0] = maxX, r.max[2] = maxZ;
        graph->ranges[size_t(kind)].push_back(r);
    }

    // A rectangle as one closed line.
    static std::vector<PlanPoint> rect(float x0, float z0, float x1, float z1)
    {
        return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
    }

    // A ruled table: the outer border as one closed line, then one line per inner rule; texts[r][c]
    // in the middle of each cell (row 0 has the smallest z). Returns the table's rectangle.
    void addTable(float x0, float z0, const std::vector<float>& columnWidths, float rowHeight,
                  const std::vector<std::vector<std::string>>& texts, const std::string& suffix = "")
    {
        float width = 0;
        for (float w : columnWidths)
            width += w;
        const float height = rowHeight * float(texts.size());
        addEntity("表格" + suffix, {20}, {rect(x0, z0, x0 + width, z0 + height)}, true);
        for (size_t r = 1; r < texts.size(); ++r) {
            const float z = z0 + rowHeight * float(r);
            addEntity("表格" + suffix, {20}, {{{x0, z}, {x0 + width, z}}});
        }
        float x = x0;
        for (size_t c = 0; c + 1 < columnWidths.size(); ++c) {
            x += columnWidths[c];
            addEntity("表格" + suffix, {20}, {{{x, z0}, {x, z0 + height}}});
        }
        for (size_t r = 0; r < texts.size(); ++r) {
            float left = x0;
            for (size_t c = 0; c < texts[r].size() && c < columnWidths.size(); ++c) {
                if (!texts[r][c].empty())
                    addText("文字", left + columnWidths[c] / 2, z0 + rowHeight * (float(r) + 0.5f), texts[r][c],
                            std::min(columnWidths[c] * 0.6f, 0.08f * float(texts[r][c].size())), rowHeight * 0.4f);
                left += columnWidths[c];
            }
        }
    }

    // One detail sheet with its lower left frame corner at (ox, oz): frame, a 3-column table of
    // three rows and one view (outline, truss line, bar line, leader note and a dimension text).
    void addDetailSheet(float ox, float oz, const std::string& number = "DBD67-3620-2")
    {
        addEntity("图框", {19}, {rect(ox, oz, ox + 8.4f, oz + 5.94f)}, true);
        addTable(ox + 5.0f, oz + 0.5f, {1.0f, 1.0f, 1.0f}, 0.3f,
                 {{"构件编号", "规格", "数量"}, {number, "3600*2000*(60+70)", "1"}, {"钢筋", "%%13210", "12"}});
        addEntity("轮廓", {21}, {rect(ox + 1.0f, oz + 1.0f, ox + 4.0f, oz + 3.0f)}, true);
        addEntity("桁架", {22}, {{{ox + 1.5f, oz + 2.0f}, {ox + 3.5f, oz + 2.0f}}});
        addEntity("底筋", {23}, {{{ox + 1.2f, oz + 1.5f}, {ox + 3.8f, oz + 1.5f}}});
        addText("引注", ox + 2.0f, oz + 3.02f, "A80", 0.2f, 0.05f, true);
        addText("文字", ox + 2.5f, oz + 0.97f, "3600", 0.2f, 0.05f);
    }

    // Dimension lines and texts of a sheet outside any category, from a seed: `lines` short lines
    // and `texts` texts spread over the frame at (ox, oz).
    void addClutter(float ox, float oz, int lines, int texts, uint32_t seed)
    {
        uint32_t state = seed * 2654435761u + 1u;
        const auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return float(state >> 8) / float(1u << 24);
        };
        std::vector<std::vector<PlanPoint>> shape;
        for (int i = 0; i < lines; ++i) {
            const float x = ox + 0.1f + next() * 8.0f, z = oz + 0.1f + next() * 5.6f;
            shape.push_back({{x, z}, {x + 0.05f + next() * 0.2f, z + next() * 0.1f}});
        }
        addEntity("标注", {}, shape);
        for (int i = 0; i < texts; ++i)
            addText("标注文字", ox + 0.2f + next() * 7.8f, oz + 0.2f + next() * 5.5f, std::to_string(i), 0.1f, 0.05f);
    }
};

}  // namespace testsupport
