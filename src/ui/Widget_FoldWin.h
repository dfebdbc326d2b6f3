// A titled section from "WidgetExample.layout" whose content folds and unfolds with the button in
// its title bar.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/Widget_Base.h"

namespace CEGUI {
class EventArgs;
}

namespace zel {

class Widget_FoldWin : public Widget_Base {
public:
    // Loads the layout; caption in UTF-16. Throws CEGUI's exception when the layout is missing.
    explicit Widget_FoldWin(const std::u16string& caption);
    // Deletes the nested fold windows (owned), each first taken out of its parent window; no
    // window is destroyed.
    ~Widget_FoldWin();
    Widget_FoldWin(const Widget_FoldWin&) = delete;
    Widget_FoldWin& operator=(const Widget_FoldWin&) = delete;

    bool removeChild(CEGUI::Window* window) override;
    bool removeAllChildren() override;
    // Appends window below the current content.
    void addContent(CEGUI::Window* window);
    void setTitle(const std::string& utf8Caption);
    void addToggleHandler(std::function<void()> handler) { toggleHandlers.push_back(std::move(handler)); }
    void unfold();
    void fold();
    void relayout();

    CEGUI::Window* titleWin = nullptr;
    CEGUI::Window* title = nullptr;
    CEGUI::Window* foldButton = nullptr;
    float titleHeight = 0;
    std::vector<std::function<void()>> toggleHandlers;
    std::vector<Widget_FoldWin*> nestedFoldWins;

private:
    bool onFoldClicked(const CEGUI::EventArgs& args);
};

}  // namespace zel
