// The bar end bender ("钢筋端头弯折器（构件边缘）"): reads the end treatment and bend-aside offset
// of a picked bar end into its boxes (reading state), or writes them into every picked bar end
// with undo (writing state). Its windows come from "BendRebar.layout". The third axis of the
// hook direction and of the offset is shown negated, in reading and writing alike.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Ray.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class BaseObject;
class RebarData;

class GUI_BendRebar : public GUI_Base {
public:
    static constexpr const char* kLayout = "BendRebar.layout";
    static constexpr const char* kTitle = "钢筋端头弯折器（构件边缘）";
    static constexpr const char* kReadPrompt = "请选择要获取设置的钢筋......";
    static constexpr const char* kWritePrompt = "请选择要更改设置的钢筋......";
    enum State { kIdle = 0, kReading = 1, kWriting = 2 };

    struct HookKind {
        const char* text;
        int32_t value;
        CEGUI::Window* option = nullptr;
    };
    // A picked bar end.
    struct BarEnd {
        std::shared_ptr<RebarData> bar;
        bool atStart = true;
    };
    // What a writing step did.
    struct WriteCount {
        int records = 0;   // ends that got a change record
        int applied = 0;   // ends that took a change
        int ignored = 0;   // end treatments whose hook runs along the bar
        int refused = 0;   // offsets the bar did not take
    };

    GUI_BendRebar();
    ~GUI_BendRebar() override;

    // The reading step: the first picked bar end into the boxes.
    void refresh() override;
    // Showing starts the reading state with its prompt; hiding goes idle.
    void setVisible(bool show) override;
    // A pick while shown: reading or writing; true then.
    bool onSelectionChanged(void* undoSlot) override;
    // A rectangle pick: its volume is kept for the selection change that follows (not consumed).
    bool pickRay(const std::array<VORN::Plane, 6>& volume) override;

    bool onPickButton(const CEGUI::EventArgs& args);
    void clickPickButton(CEGUI::Window* button);
    bool onToggle(const CEGUI::EventArgs& args);
    void updateEnabledStates();

    // The qualifying bars of the selection's bar groups, and the ends the pick meant: with a
    // rectangle every bar with a segment inside (the end nearer to it), else the one bar end
    // nearest along the ray.
    std::vector<BarEnd> collectPickedBarEnds();
    // Candidates of the selected objects (bar groups, members and their panels).
    std::vector<std::shared_ptr<RebarData>> candidateBars() const;
    // The ends picked among the bars by the ray (tolerance: bar radius + 0.01 m) or the volume.
    std::vector<BarEnd> pickBarEnds(const std::vector<std::shared_ptr<RebarData>>& bars, const VORN::Ray* ray,
                                    const std::array<VORN::Plane, 6>* volume) const;
    // The first end's settings shown.
    void readBarEnd(const BarEnd& end);
    // The boxes' settings written into the ends, with undo; prints the count.
    WriteCount applyToPickedBars(const std::vector<BarEnd>& ends);

    CEGUI::Window* child(const char* name) const;
    int state = kIdle;
    std::vector<HookKind> hookKinds;
    CEGUI::Window* typeFrame = nullptr;
    CEGUI::Window* conFormFrame = nullptr;
    bool rectanglePending = false;
    std::array<VORN::Plane, 6> rectangleVolume{};
};

}  // namespace zel
