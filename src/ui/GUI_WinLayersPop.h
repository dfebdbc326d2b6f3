// The popup "指定图层": a check list of the reference drawing's layers that hold the objects of
// one layer category. Unticking a layer takes its objects out of the category, ticking puts
// them back. Opened by the layer settings dialog; windows from "WinLayersPop.layout".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"

namespace zel {

class BaseObject;
class StrReferenceGraph;
class TextBatch;
class TreeView_Container;

class GUI_WinLayersPop : public GUI_Base {
public:
    static constexpr const char* kLayout = "WinLayersPop.layout";
    using EntityList = std::vector<std::shared_ptr<BaseObject>>;
    using TextList = std::vector<std::shared_ptr<TextBatch>>;

    // Builds the popup hidden (no windows without the GUI).
    GUI_WinLayersPop();
    ~GUI_WinLayersPop() override;

    // Lists, ticked and in name order, the layers of the current reference drawing that hold an
    // object of either list (either may be null), keeps kind and lists, and shows the popup.
    void open(int kind, EntityList* entities, TextList* texts);
    // A check box changed: the ticked layers' objects become the category, the rest leave it.
    void applyChoice();

    // The layer names of the drawing that hold an object of the lists, sorted, once each.
    static std::vector<std::string> layersHolding(const StrReferenceGraph& drawing, const EntityList* entities,
                                                  const TextList* texts);
    // The drawing the popup works on: the object manager's current one unless set.
    StrReferenceGraph* drawing = nullptr;
    TreeView_Container* list() const { return list_.get(); }

private:
    StrReferenceGraph* currentDrawing() const;

    std::unique_ptr<TreeView_Container> list_;
    int kind_ = 0;
    EntityList* entities_ = nullptr;
    TextList* texts_ = nullptr;
};

}  // namespace zel
