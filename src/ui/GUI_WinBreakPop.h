// The popup "梁自定义槽口": the length and height of a custom beam notch and whether it is cut on
// one side only, read by the beam-notch command while it runs. Windows from "WinLayersPop.layout".
#pragma once

#include "ui/GUI_Base.h"

namespace CEGUI {
class Window;
}

namespace zel {

class GUI_WinBreakPop : public GUI_Base {
public:
    static constexpr const char* kLayout = "WinLayersPop.layout";
    // Builds the popup hidden (no windows without the GUI).
    GUI_WinBreakPop();
    ~GUI_WinBreakPop() override;

    // The notch length and height in metres (the boxes hold millimetres; empty reads 0).
    float notchLength() const;
    float notchHeight() const;
    // "mSingle": the notch is cut on one side only.
    bool singleSide() const;

    CEGUI::Window* lengthBox() const { return length_; }
    CEGUI::Window* heightBox() const { return height_; }
    CEGUI::Window* singleBox() const { return single_; }

private:
    CEGUI::Window* length_ = nullptr;
    CEGUI::Window* height_ = nullptr;
    CEGUI::Window* single_ = nullptr;
};

}  // namespace zel
