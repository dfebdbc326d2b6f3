// What a settings panel may ask of the panel that docks it while its selection-bound settings
// change: load a reference drawing, leave the editors it opened, and hear that a property was
// changed. Panels that take such a listener hold it through the container base.
#pragma once

#include <string>

namespace zel {

class StrReferenceGraph;

class GUI_ChangingSelectionProperty_Listener {
public:
    virtual ~GUI_ChangingSelectionProperty_Listener() = default;
    // Loads a reference drawing (none: the listener asks for the file); the drawing or none.
    virtual StrReferenceGraph* loadReferenceDrawing(const std::string* path, bool isWall)
    {
        (void)path, (void)isWall;
        return nullptr;
    }
    // Leaves the editors the panel opened.
    virtual void leaveEditor() {}
    // A property of the selection was changed through the panel.
    virtual void propertyChanged() {}
};

// The base of the panels that take a listener; the owner sets it.
class GUI_ChangingSelectionProperty_Container {
public:
    GUI_ChangingSelectionProperty_Listener* changingSelectionListener = nullptr;
};

}  // namespace zel
