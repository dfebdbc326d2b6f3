// The popup "自动计算桁架筋类型" of the slab edit tool bar: batch edits of the settings of the
// selected slabs. "mAutoCal" chooses the truss-bar type that fits the slab thickness less a
// height d; "mAutoCal2" fits the topping thickness to the chosen truss. Each slab region is
// handled once, through its first selected panel; every change is one undo step, and every
// panel whose settings changed is marked for regeneration. Windows from "WinLayersPop.layout".
#pragma once

#include <memory>
#include <vector>

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class BaseObject;
class UndoBase;

class GUI_AutoCalWKType : public GUI_Base {
public:
    static constexpr const char* kLayout = "WinLayersPop.layout";
    // Builds the popup hidden (no windows without the GUI).
    GUI_AutoCalWKType();
    ~GUI_AutoCalWKType() override;
    // Either button: reads the fields, converts the selected slabs and reports the count.
    bool onButtonClicked(const CEGUI::EventArgs& args);

    // The panels of a selection: the live panels of each slab region, each selected panel;
    // every panel once, in selection order.
    static std::vector<std::shared_ptr<BaseObject>> targetPanels(const std::vector<std::shared_ptr<BaseObject>>& selection);
    // Truss type per region from t + u - d (metres; a multiple of 10 mm from 70 to 140 mm),
    // the B series when useB and every panel of the region is wider than s. The number of
    // regions whose settings took a change.
    static int chooseTrussTypes(const std::vector<std::shared_ptr<BaseObject>>& panels, float d, float s, bool useB,
                                UndoBase*& group);
    // Topping thickness per region: H + d - t when t + u - d differs from the truss height H.
    // The number of regions whose settings took the new thickness.
    static int fitToppingThickness(const std::vector<std::shared_ptr<BaseObject>>& panels, float d, UndoBase*& group);

    CEGUI::Window* deltaHeightBox() const { return deltaHeight_; }
    CEGUI::Window* thresholdBox() const { return threshold_; }
    CEGUI::Window* useBBox() const { return useB_; }
    CEGUI::Window* chooseButton() const { return choose_; }
    CEGUI::Window* fitButton() const { return fit_; }

private:
    CEGUI::Window* deltaHeight_ = nullptr;
    CEGUI::Window* threshold_ = nullptr;
    CEGUI::Window* useB_ = nullptr;
    CEGUI::Window* choose_ = nullptr;
    CEGUI::Window* fit_ = nullptr;
};

}  // namespace zel
