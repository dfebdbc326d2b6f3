// Places the dimensions and labels of one drawing view. A drawing generator sets the view's
// extents and style, feeds the positions to dimension (outer chains on the four sides, inner
// dimensions inside the member), the texts and boxes already in the view, the strips that
// dimension lines must keep clear of, and the labels; the processor stacks the dimensions into
// rows, compacts equal runs, keeps value texts, labels and other texts apart through its text
// and box container, and writes the result as DXF entities or as dimensions in the 3D view.
//
// Lengths are model metres in the view's plane (x right, y up); DXF output is in millimetres.
// A processor lives on one generator call's stack and lays out once (the first output does it;
// inputs after it are ignored).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "layout/BoundProcessor.h"
#include "layout/DimLabel.h"
#include "vorn/core/Vector2.h"
#include "vorn/core/Vector3.h"

class DRW_DimAligned;
class DRW_Circle;
class DRW_MText;

namespace zel {

class DXF_IO;
class DimBatch;
class DimItem;
class EventSponor;

class DimProcessor {
public:
    // One position to dimension; rows and lists share items.
    class DimPositionItem {
    public:
        virtual ~DimPositionItem() = default;
        // Whether a scene dimension ending (starting) at this item may be dragged.
        virtual bool movableAsSegmentEnd() const { return false; }
        virtual bool movableAsSegmentStart() const { return false; }
        virtual void setDragBits(int32_t) {}
        // Makes a later change of the scene dimension reach the model.
        virtual void attachToDimItem(const std::shared_ptr<DimItem>&) {}

        float coordinate = 0;  // along the measured axis
        float rangeStart = 0, rangeEnd = 0;  // cross extent of the feature
        float savedRangeStart = 0, savedRangeEnd = 0;
        uint8_t textFlipped = 0;
        int32_t textShift = 0;
        float textOffset = 0;
        uint32_t flags = 0;  // bits 8-23 the group, 24-31 the inner-row class
        float extensionOrigin = 0;
        int32_t repeatCount = 0;
        int32_t decimals = 0;
    };

    // An item whose scene dimension calls back into the model: the callable receives the change
    // of length, the displacement of the moved end and the sending sponsor. Drag bit 0: movable
    // as a segment end; bit 1: as a segment start.
    template <typename F>
    class DimPositionItem_CallAble : public DimPositionItem {
    public:
        DimPositionItem_CallAble(F callable, int32_t dragBits) : callable_(std::move(callable)), dragBits_(dragBits) {}
        bool movableAsSegmentEnd() const override { return dragBits_ & 1; }
        bool movableAsSegmentStart() const override { return (dragBits_ & 2) != 0; }
        void setDragBits(int32_t bits) override { dragBits_ = bits; }
        void attachToDimItem(const std::shared_ptr<DimItem>& item) override;
        int32_t dragBits() const { return dragBits_; }
        const F& callable() const { return callable_; }

    private:
        F callable_;
        int32_t dragBits_;
    };

    using ItemPtr = std::shared_ptr<DimPositionItem>;

    // One row of chained dimensions; its line lies at position + offset.
    struct RangedDimPositionGroup {
        float rangeStart = 0, rangeEnd = 0;
        std::vector<ItemPtr> items;  // sorted by coordinate
        std::vector<int32_t> candidates;
        float position = 0;
        float offset = 0;
        float line() const { return position + offset; }
    };
    using Row = RangedDimPositionGroup;

    struct AvoidSpan {
        float coordinate = 0, halfWidth = 0, rangeStart = 0, rangeEnd = 0;
        int32_t weight = 1;
    };

    DimProcessor();
    ~DimProcessor();
    DimProcessor(const DimProcessor&) = delete;
    DimProcessor& operator=(const DimProcessor&) = delete;

    // ---- input --------------------------------------------------------------------------------
    // A span on one side (0 low, 1 high): horizontal spans give a y position to the left/right
    // list, others an x position to the bottom/top list. Flags 0 register only the avoid span.
    void addOuterDim(int32_t side, const VORN::Vector2& p1, const VORN::Vector2& p2, float avoidHalfWidth,
                     uint32_t flags, int32_t decimals);
    // The prepared (callable) item variant; its coordinate and range are set here.
    void addOuterDim(int32_t side, const VORN::Vector2& p1, const VORN::Vector2& p2, float avoidHalfWidth,
                     const ItemPtr& item);
    // A rectangular feature against the drawing: mode 0 its middle, -1 its low, 1 its high
    // positions, both ends with bothEnds; each side only when the feature reaches that half.
    void addExtentDims(const VORN::Vector2& c1, const VORN::Vector2& c2, bool left, bool top, bool right, bool bottom,
                       int32_t mode, uint32_t flags, bool bothEnds);
    // One position on one outer row, spanning the frame extent: side 0 the left row and 2 the
    // right row take the point's y, 1 the top row and 3 the bottom row its x.
    void addExtentSpanDim(int32_t side, const VORN::Vector2& point, uint32_t flags, float avoidHalfWidth);
    // Both ends of every pair, each on the rows of the sides of the member box's centre it lies
    // on: left (with leftRows) and right (with rightRows) rows take its y, the top and bottom rows
    // its x (rows flags 4, 0.01). With both clip corners a pair counts only when both ends lie in
    // their box grown by 0.0005.
    void addSegmentEndDims(const std::vector<std::pair<VORN::Vector2, VORN::Vector2>>& pairs, bool leftRows,
                           bool rightRows, const std::optional<VORN::Vector2>& clipCorner1 = std::nullopt,
                           const std::optional<VORN::Vector2>& clipCorner2 = std::nullopt);
    void addInnerDim(const VORN::Vector2& p1, const VORN::Vector2& p2, float avoidHalfWidth, uint32_t flags);
    void addInnerPointDim(int32_t axis, const VORN::Vector2& point, float halfRange, float avoidSize, uint32_t flags);
    void addInnerPointDim(int32_t axis, const VORN::Vector2& point, float halfRange, float avoidSize,
                          const ItemPtr& item);
    // Callable forms of addOuterDim, addInnerPointDim and addInnerDim: the same positions and
    // avoid spans, each position a DimPositionItem_CallAble holding a copy of the call, its flag
    // word the given one with kCallableItemFlag; flags 0 make no items. The outer form allows
    // both ends (drag bits 3) and never merges its span into a near one.
    static constexpr uint32_t kCallableItemFlag = 0x100;
    template <typename F>
    void addOuterDimCallable(const F& call, int32_t side, const VORN::Vector2& p1, const VORN::Vector2& p2,
                             float avoidHalfWidth, uint32_t flags);
    template <typename F>
    void addInnerPointDimCallable(const F& call, int32_t axis, const VORN::Vector2& point, float halfRange,
                                  float avoidSize, uint32_t flags, int32_t callSides = 3);
    template <typename F>
    void addInnerDimCallable(const F& call, const VORN::Vector2& p1, const VORN::Vector2& p2, float avoidHalfWidth,
                             uint32_t flags, int32_t callSides = 3);
    // Starts the current inner rows when there are none; clearing both current pointers
    // (clearInnerRows) begins an independent group.
    void ensureInnerRows();
    void clearInnerRows() { currentInner_[0] = currentInner_[1] = -1; }
    void addAvoidBox(const VORN::Vector2& centre, float width, float height, int32_t weight);
    BoundProcessor::TextData* addText(const VORN::Vector2& position, const VORN::Vector2& allowedMin,
                                      const VORN::Vector2& allowedMax, const VORN::UTFString& text, float height,
                                      float widthFactor, int32_t alignment, float rotation, bool square);
    BoundProcessor::BoundData* addBox(const VORN::Vector2& position, const VORN::Vector2& allowedMin,
                                      const VORN::Vector2& allowedMax, float width, float height);
    void setGroupLayer(uint32_t group, const std::string& layer);

    // ---- layout -------------------------------------------------------------------------------
    void layoutRows();
    // Lays out and returns the kind-3 boxes, whose displacements tell where they ended up.
    std::vector<BoundProcessor::BoundData*> placedBoxes();
    // The frame extent with every row line (and, asked, every label's placed main box); each
    // side that grew gets one more text height.
    std::array<float, 4> getExtent(bool withLabels);

    // Steps of the layout (public for the tests).
    void buildOuterRows(int32_t side, int32_t axis, std::vector<Row>& out);
    void buildInnerRows(int32_t axis, std::vector<Row>& out);
    void trimRowEnds(std::vector<ItemPtr>& items, int32_t axis, bool memberExtentSide);
    void insertEndPositions(Row& row, const std::vector<std::array<float, 3>>& ends);
    void dropDuplicatePositions(Row& row);
    void spaceInnerRows(int32_t axis, std::vector<Row>& rows);
    std::vector<Row> splitRowByGroups(const Row& row);
    static void markRepeatRuns(Row& row);
    void resolveTextCrowding(std::vector<Row>& rows);
    void addRowTextBoxes(int32_t axis, std::vector<Row>& rows, bool movable);

    // ---- labels -------------------------------------------------------------------------------
    DimLabel& addLineLabel(const DimLabel& label);
    void groupLineLabels();
    void placeLeaderLabels();

    // ---- state --------------------------------------------------------------------------------
    BoundProcessor bounds;
    std::map<uint32_t, std::string> groupLayers;
    std::array<float, 4> frameExtent{0, 0, 0, 0};   // left, top, right, bottom
    std::array<float, 4> memberExtent{0, 0, 0, 0};  // left, top, right, bottom
    std::array<std::vector<ItemPtr>, 4> outerItems;  // bottom, top, left, right
    std::array<float, 8> droppedRanges{0, 0, 0, 0, 0, 0, 0, 0};
    std::array<float, 4> rowShift{0, 0, 0, 0};             // left, right, bottom, top
    std::array<float, 5> rowSpacing{2, 2, 2, 2, 2};        // left, right, bottom, top, inner
    std::array<std::vector<Row>, 2> rows;
    std::vector<DimLabelGroup> labelGroups;
    // The boxes of the value texts and labels written so far (drawing units: left, bottom, right,
    // top, view offset included), as a reader prints them: a later one is moved clear of them.
    std::vector<std::array<double, 4>> writtenTextBoxes;
    std::array<std::vector<std::vector<ItemPtr>>, 2> innerRowSets;
    std::vector<AvoidSpan> avoidByY;  // keep horizontal dimension lines away
    std::vector<AvoidSpan> avoidByX;  // keep vertical dimension lines away
    std::vector<std::unique_ptr<DimLabel>> lineLabels;
    std::vector<std::unique_ptr<DimLabel>> leaderLabels;
    std::array<float, 4> labelLimits{0, 0, 0, 0};  // left, top, right, bottom
    std::array<uint32_t, 4> sideOptions{0, 0, 0, 0};  // bottom, top, left, right
    uint8_t innerEndExtension = 1;
    float textHeight = 0.12f;
    float widthFactor = 1.0f;
    float linearFactor = 1.0f;
    int32_t labelCharCount = 0;
    uint8_t done = 0;
    uint8_t mirrorX = 0, mirrorY = 0;
    float mergeTolerance = -1.0f;

private:
    void appendOuter(int32_t side, const VORN::Vector2& p1, const VORN::Vector2& p2, float avoidHalfWidth,
                     const ItemPtr& item, uint32_t flags, int32_t decimals, bool mergeNear = true);
    // The positions of an inner segment: make(coordinate, from, to) gives each item (null: none);
    // p2 adds its own when the points differ across by more than minSpan.
    template <typename Make>
    void appendInnerSegment(const VORN::Vector2& p1, const VORN::Vector2& p2, float avoidHalfWidth, float minSpan,
                            Make&& make);
    void appendInnerPoint(int32_t axis, const VORN::Vector2& point, float halfRange, float avoidSize,
                          const ItemPtr& item);
    std::array<int32_t, 2> currentInner_{-1, -1};
};

// ---- output ------------------------------------------------------------------------------------

struct DimEmitContext {
    DXF_IO* document = nullptr;
    std::string layer;
    VORN::Vector3 viewOffset = VORN::Vector3::ZERO;
    std::vector<DRW_DimAligned*> entities;
    float scale = 1.0f;         // 0.0625 / text height
    float inverseScale = 1.0f;  // written into every dimension
    DimProcessor* processor = nullptr;
    // The value texts written through a context without a processor (as writtenTextBoxes).
    std::vector<std::array<double, 4>> placedTexts;
};

// The value text of a repeated span: one segment's length in millimetres and the count, e.g.
// "200x6" or "150.4x6".
std::string repeatedSpanText(float segmentMetres, int32_t decimals, int32_t count);
// The end item of the row segment that starts after item i - 1: the end of the repeated span
// when item i starts one, else i itself.
size_t segmentEnd(const DimProcessor::Row& row, size_t i);

// The DXF output (defined in dxf/, with the document it writes into).
std::vector<DRW_DimAligned*> buildDimensionEntities(DimProcessor& processor, DXF_IO& document,
                                                    const std::string& layer, const VORN::Vector3& viewOffset);
void emitRowDimensions(DimEmitContext& context, int32_t axis, const DimProcessor::Row& row, float textHeight);
std::vector<std::pair<DRW_MText*, DRW_Circle*>> writeTexts(DimProcessor& processor, DXF_IO& document,
                                                           const std::string& layer, const VORN::Vector3& viewOffset);
// Underline and title under the view; returns (width, height + 0.5) of the dimensioned view.
VORN::Vector2 writeViewTitle(DimProcessor& processor, DXF_IO& document, const VORN::Vector3& viewOffset,
                             const std::string& title, int32_t* titleHeight = nullptr);
void writeLabels(DimProcessor& processor, DXF_IO& document, const VORN::Vector3& viewOffset);
// The rows as scene dimensions in the batch, in a plane at the given height.
std::vector<std::shared_ptr<DimItem>> createDimItems(DimProcessor& processor, DimBatch& batch, float planeHeight);
void emitRowDimItems(DimProcessor& processor, DimBatch& batch, int32_t axis, const DimProcessor::Row& row,
                     float planeHeight, std::vector<std::shared_ptr<DimItem>>& out);

}  // namespace zel

#include "layout/DimProcessorCallable.h"
