// A wall drawn in a floor plan: usually one straight line between two points, with a wall kind
// (0 outer, 1 outer load-bearing, 2 inner, 3 inner load-bearing) and a thickness, coloured by
// its kind, and during drawing recognition with an in-scene label.
#pragma once

#include <cstdint>
#include <memory>

#include "model/Shape3D.h"

namespace zel {

class BoundProcessor;
class TextElement;

class Wall2D : public Shape3D {
public:
    static constexpr uint32_t kTypeFlag = 0x10000;

    Wall2D();
    const uint32_t& getTypeFlag() const override;
    void copyFrom(BaseObject& source) override;
    void setDetailFlag(uint8_t value) override;
    // The shape record, then thickness, kind and the three attributes. Files before version 152
    // end after the kind; a record that ends before an attribute keeps the rest as they were and
    // reports false. A missing thickness or kind raises LoaderError.
    void save(ArchiveWriter& writer) const override;
    bool load(Loader& loader, int32_t version) override;

    // Stores the kind; outer kinds (0, 1) draw with colour class 10, inner ones with 8.
    void setWallKind(int32_t kind);
    // First custom colour from the kind and the detail flag.
    void applyKindColour();
    // Shown only while the wall is shown and not removed.
    void setVisible(bool value) override;
    void setRemoved(bool value, bool tellLink, bool record) override;
    // Takes the element as the wall's recognition label (once): lays it flat over the middle of
    // the wall's line, adds an empty text item over that box to the recognition text list (the
    // wall kept in its user data under "WPT") and styles the label.
    void makeRecognitionLabel(BoundProcessor& textList, const std::shared_ptr<TextElement>& element);

    bool labelMade = false;
    int32_t wallKind = 0;
    int32_t attrA = 0, attrB = 0, attrC = 0;
    // The three attributes by what they hold: the partition type (kind-0 walls, 0..6), the
    // enclosure finish type (kind-0 walls, 0..3) and the partition finish type (kind-2 walls, 0..2).
    int32_t& partitionType() { return attrA; }
    int32_t& enclosureFinishType() { return attrB; }
    int32_t& partitionFinishType() { return attrC; }
    float thickness = 0.24f;
    // The recognition label (the shape's own label is its text).
    std::shared_ptr<TextElement> recognitionLabel;

private:
    void applyColourClass();
};

}  // namespace zel
