// The beam height panel: one number box, "beamHeight", that sets the project's beam height (the
// object manager's defaultBeamHeight, metres, kept within 0.3 to 2.0 here), shown in millimetres.
// Its windows come from "prefeb.layout" (the window "beam"). The value is not recorded for undo.
#pragma once

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class GUI_BeamHeight : public GUI_Base {
public:
    static constexpr const char* kLayout = "prefeb.layout";
    static constexpr float kMinimumHeight = 0.3f;
    static constexpr float kMaximumHeight = 2.0f;
    // Takes the window "beam" of the layout (hidden); without a GUI there are no windows.
    GUI_BeamHeight();
    ~GUI_BeamHeight() override;

    // The box shows the project beam height in whole millimetres (0.6 shows "600").
    void refresh() override;
    // GUI_Base's behaviour; showing refreshes.
    void setVisible(bool show) override;

    // TextAccepted and Deactivated of the box: an unreadable text becomes "600"; the millimetres
    // typed, truncated, set the height clamped into 0.3 to 2.0 m; then the box shows what was stored.
    bool onHeightAccepted(const CEGUI::EventArgs& args);
    // The same for the box directly (what the event handler does).
    void applyTypedHeight();

    // The height a typed text stores (metres), clamped; "600" for a text that is no number.
    static float heightFromText(const std::string& text);

    CEGUI::Window* beamHeight = nullptr;
};

}  // namespace zel
