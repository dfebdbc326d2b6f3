// Column section settings record (library kind 6). Unlike the other records it carries no
// comment: the name is followed by the section's scene transform and then its fields.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/RectHoopShape.h"
#include "catalogue/propertyBase.h"
#include "geometry/SingleLine.h"

namespace zel {

class Column2D_Data : public propertyBase {
public:
    explicit Column2D_Data(std::string name = {});

    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;
    std::shared_ptr<propertyBase> clone() const override { return std::make_shared<Column2D_Data>(*this); }

    struct Point {
        float x = 0.0f;
        float y = 0.0f;
        bool operator==(const Point&) const = default;
    };

    // Scene transform of the section preview; saved only once something set it.
    struct Transform {
        bool present = false;
        float position[3] = {0.0f, 0.0f, 0.0f};
        float scale[3] = {1.0f, 1.0f, 1.0f};
        float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // x, y, z, w
    };

    using PointList = std::vector<Point>;

    // --- section layout ----------------------------------------------------------------------
    // Recomputes bars and inner bars from the counts and sizes; when there were no bars before,
    // adds the hoop around all bars.
    void relayout();
    // Outer and inner bars for a cover (section edge to outer bar centres) and a layer spacing.
    std::pair<PointList, PointList> layoutBars(float cover, float layerSpacing) const;
    // Inner layers of a rectangular section from its outer bars in grid order.
    PointList innerLayers(float layerSpacing, const PointList& outer) const;
    // Scales the section (nothing for a factor below 0.01 or both 1 within 1e-4).
    void scale(float sx, float sy);
    // New bar count of a side, corners included: false when equal or below 2; otherwise the
    // hoops restart from the one around all bars.
    bool setBSideCount(int32_t count);
    bool setHSideCount(int32_t count);
    // Adds the hoop enclosing those bars (convex hull; nearly collinear bars give a two-bar tie);
    // nothing when it exists already or the bars give none.
    void addHoop(const std::vector<int32_t>& barIndices);
    // With `all`, a hoop over every bar; otherwise over the selected bars, in bar order.
    void addHoopAroundBars(bool all, const std::vector<int32_t>& selected = {});
    // Bar positions of a hoop in hoop order (counter-clockwise from three points); empty for an
    // index out of range.
    PointList hoopPoints(int index) const;
    // The centre line of one hoop around a bar polygon, in the section plane (x, height, z):
    // offset from the bar centres by the hoop radius plus `offset`, with its hooks.
    std::vector<HoopVertex> hoopShape(const PointList& polygon, bool extend, float offset, float hoopBarRadius,
                                      float bendRadius) const;

    struct BarGroups {
        std::vector<PointList> hSide;
        std::vector<PointList> bSide;
        std::vector<PointList> corner;
    };
    // The column's longitudinal bars per layer: h-side middle bars, b-side middle bars, corners.
    BarGroups barGroupsForColumn(float cover, float layerSpacing, float shiftB, float shiftH) const;
    // "600*600\n4Φ22\n..." as shown for columns (in-scene grade symbols).
    std::string reinforcementText(bool sizeLine) const;
    // Same reinforcement: sizes, counts, radii, spacings, grades, switches and hoops.
    bool sameParameters(const Column2D_Data& other) const;

    // A column detail of a drawing, in the drawing's XZ plane: the section outline, one closed
    // circle per longitudinal bar and one line per hoop or tie.
    struct Detail {
        std::vector<VORN::Vector3> outline;
        SingleLineList barCircles;
        SingleLineList hoopLines;
    };
    // Fills shape, size, bar counts, layers, drawn bar radius and hoops from a detail. False when
    // it has four bar circles or fewer, or when its bars form no grid of at least one column and
    // one row step (then only the size is set and the hoops are cleared).
    bool recognise(const Detail& detail);
    // Adds the hoop a line (in section coordinates, x and z) stands for, K being the bar size.
    void addHoopFromLine(const SingleLine& line, float barSize);

    Transform transform;
    float size_x = 0.6f;
    float size_y = 0.6f;
    float barDrawRadius = 0.01f;
    int32_t rbCount_BSide = 4;
    int32_t rbCountEachPosition_BSide = 1;
    int32_t rbCount_HSide = 4;
    int32_t rbCountEachPosition_HSide = 1;
    int32_t rbCountEachPosition_Conner = 1;
    int32_t rbCount_Cycle = 12;
    int32_t rbCountEachPosition_Cycle = 1;
    float rbRadius_BSide = 0.01f;
    float rbRadius_HSide = 0.01f;
    float rbRadius_Conner = 0.011f;
    float hoopRadius = 0.004f;
    float hoopSpace1 = 0.1f;
    float hoopSpace2 = 0.2f;
    int32_t rebarIntensity_vertical = 2;
    int32_t rebarIntensity_hoop = 2;
    bool isCycle = false;
    std::vector<Point> bars;
    std::vector<Point> innerBars;
    std::vector<std::vector<int32_t>> hoops;
    bool evenBarLayout = true;
    bool autoSizeByPlane = true;
    bool rotateCycleStartRb = false;

    // ---- section preview in the 3D view (Column2D_DataPreview.cpp)
    // Queues rebuildPreview for a later frame (the graphics system's deferred calls).
    void schedulePreviewRebuild();
    // Outline, hoops, bar markers and (free bar layout) dimensions, under the shared preview root.
    void rebuildPreview();
    void rebuildDimensions();
    void showPreview(bool show);
    // A dragged dimension (distinct coordinate index i, its length x, the drag displacement p)
    // moves a whole row or column of bars, or a round section's bars toward the centre.
    void onDimensionDragged(int i, float x, const VORN::Vector3& p);
    // Sorted x and sorted y of `bars`, values within 0.001 of their predecessor dropped.
    std::pair<std::vector<float>, std::vector<float>> distinctCoordinates() const;
    std::vector<HoopVertex> previewHoopShape(int index, float offset, float hoopBarRadius, float bendRadius) const;
    // Not saved; a copy gets flags and a life token of its own, so that a deferred call never
    // reaches a setting that has gone.
    struct PreviewState {
        std::shared_ptr<char> alive = std::make_shared<char>();
        bool shown = false;
        bool rebuildingDimensions = false;
        PreviewState() = default;
        PreviewState(const PreviewState&) {}
        PreviewState& operator=(const PreviewState&) { return *this; }
    };
    PreviewState preview;
    // ---- end of section preview
};

// Closed outlines in the XZ plane centred on a point: a circle as four arc vertices of value
// -radius, and a rectangle.
void makeCircleOutline(SingleLine& line, float radius, const VORN::Vector3& centre);
void makeRectOutline(SingleLine& line, float width, float depth, const VORN::Vector3& centre);

}  // namespace zel
