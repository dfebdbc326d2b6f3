// The common body of the two small panels that classify the selected 2D walls for the rate
// calculators: a row of radio buttons "WallType" + index (the index is the type value) and a
// marker "RBMultiple" for selections that disagree, under "body" / "WallType_frame" of a root
// child of "prefeb.layout". It acts only in work phase 4 and only on 2D walls of its wall kind.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/GUI_Base.h"

namespace zel {

class BaseObject;
class Wall2D;

class WallTypePanel : public GUI_Base {
public:
    static constexpr const char* kLayout = "prefeb.layout";
    static constexpr int32_t kPhase = 4;

    ~WallTypePanel() override;

    // Shows the type common to the selected 2D walls of the panel's kind; "RBMultiple" when
    // they disagree; no button when none is selected. Other objects are left out.
    void refresh() override;
    // While shown in phase 4: refresh. Always true.
    bool onSelectionChanged(void* undoSlot) override;

    // The type value the walls hold for this panel.
    virtual int32_t& typeOf(Wall2D& wall) const = 0;

    // The walls of the panel's kind among the objects, in their order.
    std::vector<Wall2D*> wallsOfKind(const std::vector<std::shared_ptr<BaseObject>>& objects) const;
    // Sets the type on the walls of the panel's kind among the objects (the user's click).
    void applyType(const std::vector<std::shared_ptr<BaseObject>>& objects, int32_t type) const;

    CEGUI::Window* typeButton(int32_t index) const;
    CEGUI::Window* multipleButton() const { return multiple_; }
    int32_t wallKind() const { return wallKind_; }

protected:
    WallTypePanel(const char* rootName, int32_t buttonCount, int32_t wallKind);

private:
    bool onTypeSelected(const CEGUI::EventArgs& args);
    void showType(const std::vector<std::shared_ptr<BaseObject>>& selected);

    std::vector<CEGUI::Window*> buttons_;
    CEGUI::Window* multiple_ = nullptr;
    int32_t wallKind_ = 0;
};

}  // namespace zel
