// The "板边线属性" section of the selection property panel: with one slab panel selected it lists
// the panel's edge lines ("板边线" 1, 2, ...); for the chosen edge the user sets how the panel's
// bars end there (end kind, extension and end length) and applies it with
// "createRebarAndWalking", one undo step, after which the panel's bars are laid out again. The
// chosen edge is highlighted in the 3D view. Windows from "PlatePointProperty.layout".
// Application thread only.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "geometry/SingleLine.h"
#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class Shape3D;
class subPlate;
class TreeView_Container;
class TreeView_Item;
class Widget_FoldWin;

class GUI_PlatePointProperty : public GUI_Base {
public:
    static constexpr const char* kLayout = "PlatePointProperty.layout";
    static constexpr const char* kMustBeNegativeText = "该属性伸出长度必须小于0";
    static constexpr const char* kMustNotBeNegativeText = "该属性伸出长度必须大于等于0";
    // End-type bits: cut back to the cover, cut at the slab edge, the further kind, the marker
    // that edits carry over.
    static constexpr int32_t kCutToCover = 0x100, kCutAtEdge = 0x200, kFurtherKind = 0x400, kCarriedMark = 1 << 28;
    // The end kind codes of the radio buttons "0ExtendType" to "7ExtendType", in that order.
    static constexpr std::array<int32_t, 8> kKindCodes{1, 4, 3, 6, 256, 512, 1024, 0};

    // Builds the fold section, the edge list and the highlight (nothing without a GUI); hidden.
    GUI_PlatePointProperty();
    ~GUI_PlatePointProperty() override;

    // Shows or hides the edge highlight with the panel (hiding also empties it).
    void setVisible(bool show) override;
    void releaseModelReferences() override;

    // In work phase 2: empties the list and the boxes, then with takePanel (exactly one slab
    // panel selected) lists the edges of the last selected object's outline.
    void rebuildEdgeList(bool takePanel);
    bool onEdgeSelected();
    bool onApply(const CEGUI::EventArgs& args);
    bool onLengthEdited(const CEGUI::EventArgs& args);
    bool onKindSelected(const CEGUI::EventArgs& args);

    // One listed edge: the vertex whose record holds its properties, the one it starts at.
    struct EdgeEntry {
        size_t endVertex = 0;
        size_t startVertex = 0;
        TreeView_Item* item = nullptr;
    };
    const std::vector<EdgeEntry>& edgeEntries() const { return entries_; }
    std::shared_ptr<subPlate> boundPanel() const { return boundPanel_.lock(); }
    TreeView_Container* edgeTree() const { return edgeTree_.get(); }
    Shape3D* edgeHighlight() const { return edgeHighlight_.get(); }
    CEGUI::Window* window(const std::string& name) const;
    CEGUI::Window* kindRadio(size_t index) const { return index < kindRadios_.size() ? kindRadios_[index] : nullptr; }

private:
    // The vertex record of the first selected edge (its end vertex, or its start vertex), looked
    // up again in the bound panel's outline: null when the panel is gone or its outline no longer
    // has the vertices the list was built from (an undo or a regeneration replaced it).
    SingleLine::Vertex* selectedVertex(bool start) const;
    int selectedEntry() const;
    int32_t chosenKindCode() const;
    float panelCover() const;
    void showLengths(float extension, float endLength);

    std::unique_ptr<Widget_FoldWin> fold_;
    CEGUI::Window* content_ = nullptr;
    CEGUI::Window* frame_ = nullptr;
    std::array<CEGUI::Window*, 8> kindRadios_{};
    std::unique_ptr<TreeView_Container> edgeTree_;
    std::vector<EdgeEntry> entries_;
    // The vertex count of the outline line the entries were made from.
    size_t listedVertices_ = 0;
    std::weak_ptr<subPlate> boundPanel_;
    std::shared_ptr<Shape3D> edgeHighlight_;
};

}  // namespace zel
