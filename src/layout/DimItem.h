// One dimension in the 3D view: the distance between two points along the plan axis X or Z,
// drawn as a dimension line at an offset with extension lines and 45-degree ticks, and an
// editable label showing the length in millimetres. A typed value, or a drag of the label along
// the dimension, moves one end and tells the owner through event 8 of the batch's maintainer
// ("len": change of length, "dir": displacement of the moved end).
//
// The owner sets the points, offset, moving end, custom text, text-below flag and height
// override, then calls updateGeometry. Vertices are written and copied under the item's spin
// lock; edits come from the application thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "layout/dim_style.h"
#include "render/MeshArrays.h"
#include "render/overlay/OverlayEvents.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/UTFString.h"
#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class DimBatch;
class TextElement;

class DimItem : public EventSponor {
public:
    // Event of the batch's maintainer fired after a typed value moved an end.
    static constexpr int kDimChangedEvent = 8;
    // Typed values above this many millimetres are refused (the label goes back).
    static constexpr int64_t kMaxTypedMillimetres = 10000000;
    // The length a typed text asks for, in millimetres: a whole number, or the present length
    // changed by a signed one ("+300", "-300"); -1 for any other text (the label goes back).
    static int64_t typedMillimetres(const std::string& text, int64_t current);

    // The label accepts digits and a leading sign; the item listens to the label's edit events
    // through the label's maintainer.
    DimItem(std::shared_ptr<TextElement> label, DimBatch* batch);
    ~DimItem() override;

    // Gives the item a style of its own (the given style's fields) and recomputes it.
    void setStyle(const dim_style& value);
    // The style in force: its own, else the default style.
    const dim_style& styleInForce() const { return style ? *style : defaultDimStyle(); }
    // Axis, centre, line and tick vertices, label text and settings; the batch redraws.
    void updateGeometry();
    // Label editing ended with a changed text.
    void onValueEdited();
    // The length changed by the given metres, as a typed value changes it: the moving end moves
    // and the owners hear of it.
    void changeLength(float change);
    // While the dimension is dragged: the item drawn with its length changed by the given metres
    // (the owners hear nothing); endShownChange puts it back as it was before the drag.
    void showLengthChange(float change);
    void endShownChange();
    bool showingChange() const { return dragging_; }
    // Back to the length before the last change (owners refusing a typed value).
    void revertLength();
    // The measured length (metres) as of the last updateGeometry.
    float length() const { return currentLength; }
    // Copies of the vertex arrays taken under the spin lock.
    std::array<VORN::Vector3, 6> lineVerticesCopy() const;
    std::array<VORN::Vector3, 4> tickVerticesCopy() const;
    // Both arrays into six and four places, under one hold of the spin lock.
    void copyVertices(VORN::Vector3* lines, VORN::Vector3* ticks) const;
    // Both arrays appended to the given ones, under one hold of the spin lock.
    void appendVertices(Vector3Array& lines, Vector3Array& ticks) const;
    // The same, appending vertex by vertex (the earlier form; tests compare the two).
    void appendVerticesOneByOne(Vector3Array& lines, Vector3Array& ticks) const;
    // Asks the processor for the vertices and the spin lock ahead of an appendVertices.
    void prefetchVertices() const
    {
        __builtin_prefetch(lineVertices.data());
        __builtin_prefetch(tickVertices.data());
        __builtin_prefetch(&vertexLock_, 1);
    }
    // The unit direction in which a typed value moves the moving end.
    VORN::Vector3 editDirection() const;

    std::array<VORN::Vector3, 6> lineVertices{};
    std::array<VORN::Vector3, 4> tickVertices{};
    std::shared_ptr<TextElement> label;
    std::shared_ptr<dim_style> style;
    float textHeight = -1.0f;  // -1: the style's
    DimBatch* batch = nullptr;
    VORN::Vector3 start = VORN::Vector3::ZERO;  // first point
    VORN::Vector3 end = VORN::Vector3::ZERO;    // second point
    float offset = 0.0f;
    uint8_t alongZ = 0;
    int32_t movingEnd = 0;  // 0: a typed value moves the second point, else the first
    // Bound through the position item at the span's upper end (the one a typed value moves).
    bool boundAtHighEnd() const { return movingEnd == 0; }
    VORN::Quaternion textOrientation = VORN::Quaternion::IDENTITY;
    VORN::Vector3 textOffset = VORN::Vector3::ZERO;
    VORN::Vector3 centre = VORN::Vector3::ZERO;
    VORN::Quaternion flip = VORN::Quaternion::IDENTITY;
    float currentLength = 0.0f;
    float previousLength = 0.0f;
    uint8_t textBelow = 0;
    uint8_t muted = 0;
    VORN::UTFString customText;
    // The label's text as last written by the item (UTF-8).
    std::string lengthText;
    // The model object the item speaks for, when its maker names one.
    std::weak_ptr<BaseObject> owner;

private:
    void writeLabel(const std::string& text);
    void moveEnd(const VORN::Vector3& displacement);
    mutable std::atomic<uint8_t> vertexLock_{0};
    bool dragging_ = false;
    VORN::Vector3 dragStart_ = VORN::Vector3::ZERO;
    VORN::Vector3 dragEnd_ = VORN::Vector3::ZERO;
};

}  // namespace zel
