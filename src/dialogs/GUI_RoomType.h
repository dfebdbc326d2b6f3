// The room type panel of the floors phase: the room type (0..7) of the recognised slab groups
// the selected objects were made from. Root "Room" of "prefeb.layout", buttons "RoomType" +
// index under "body/RoomType_frame" and the marker "RBMultiple" for groups that disagree.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/GUI_Base.h"

namespace zel {

class BaseObject;

class GUI_RoomType : public GUI_Base {
public:
    static constexpr const char* kLayout = "prefeb.layout";
    static constexpr int32_t kTypeCount = 8;

    GUI_RoomType();
    ~GUI_RoomType() override;

    // Shows the room type common to the groups of the selected objects; "RBMultiple" when they
    // disagree. Objects without a group do not count.
    void refresh() override;
    // While shown in phase 4: refresh. Always true.
    bool onSelectionChanged(void* undoSlot) override;

    // Gives the slab groups of the objects the type; true when any group changed (the
    // recognition labels are then refreshed at the next update).
    static bool applyRoomType(const std::vector<std::shared_ptr<BaseObject>>& objects, int32_t type);

    CEGUI::Window* typeButton(int32_t index) const;
    CEGUI::Window* multipleButton() const { return multiple_; }

private:
    bool onTypeSelected(const CEGUI::EventArgs& args);

    std::vector<CEGUI::Window*> buttons_;
    CEGUI::Window* multiple_ = nullptr;
};

}  // namespace zel
