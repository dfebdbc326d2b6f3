// The workflow guide: hints attached to the windows of other panels, chosen from a word of
// condition flags (`mode`) that other parts keep. Every shown hint gets a red frame around its
// targets, drawn in a pass-through overlay of the targets' GUI root (one per OS window), and a
// numbered entry in the guide's list. Hints appear in chains half a second apart, frames shrink
// from the whole overlay onto their targets within 0.5 s and closed hints fade out over 0.3 s.
// The per-frame update takes the frame time as its argument.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"
#include "vorn/core/Singleton.h"

namespace CEGUI {
class Window;
}

namespace zel {

class Widget_AutoScroll;

class GUI_TutorialManager : public GUI_Base, public VORN::Singleton<GUI_TutorialManager> {
public:
    static constexpr const char* kLayout = "tutorialManager.layout";
    // The per-user setting holding the help site's base address; empty disables the two links.
    static constexpr const char* kHelpBaseKey = "TutorialHelpBase";
    static constexpr float kFrameTime = 0.5f;
    static constexpr float kFadeTime = 0.3f;
    static constexpr float kChainDelay = 0.5f;

    // Loads its layout when the GUI is up (no windows without it); inactive and hidden.
    GUI_TutorialManager();
    ~GUI_TutorialManager() override;

    // The windows of a shown or fading item.
    struct NotifyUi {
        CEGUI::Window* frame = nullptr;
        CEGUI::Window* titleLabel = nullptr;
        CEGUI::Window* textBox = nullptr;
        CEGUI::Window* textLabel = nullptr;
        // What the windows show now, so that an unchanged frame sets nothing again.
        std::string shownNumber, shownTitle, shownText;
        float wrappedWidth = -1;
        int wrappedLines = 1;
    };
    // A hint: shown, waiting as a follow-up, or fading.
    struct TutoralInfo {
        int kind = 0;  // 1 timed follow-up, 2 waits for Next
        std::vector<std::shared_ptr<TutoralInfo>> followUps;
        std::vector<CEGUI::Window*> targets;
        std::string title, text;
        float elapsed = 0;
        float duration = 0;
        // left, bottom, right, top in overlay pixels
        std::array<float, 4> frame{0, 0, 0, 0};
        CEGUI::Window* overlay = nullptr;
        std::shared_ptr<NotifyUi> ui;
    };
    using Item = std::shared_ptr<TutoralInfo>;
    struct Step {
        uint32_t id = 0;
        std::string title, text;
        int shownCount = 0;
        std::vector<CEGUI::Window*> targets;
    };

    // The condition flags (work phase bits 0x1/0x2/0x4 and the keepers' bits).
    uint32_t mode = 0x1;
    int clearCount = 0;   // times the items were cleared
    int redrawCount = 0;  // times updateSteps was asked
    // Set when the guide is opened from the menu or its tab rather than at start.
    bool openedFromMenu = false;

    void updateSteps();
    void clearItems();
    void resetStepMarks();
    void setStepTargets(uint32_t step, std::vector<CEGUI::Window*> windows);
    void setActive(bool on) { active = on; }
    bool isActive() const { return active; }

    Item showStep(const std::string& title, const std::string& text, const std::vector<CEGUI::Window*>& targets,
                  float duration);
    Item addFollowUp(const Item& parent, float delay, const std::string& title, const std::string& text,
                     const std::vector<CEGUI::Window*>& targets, float duration);
    void hideStep(const std::string& title);
    void closeItem(const Item& item);
    void releaseFollowUps(bool onNext, bool byTime);
    bool showOptionalLayerSteps(bool withRangeStep);
    std::shared_ptr<NotifyUi> acquireNotifyUi();
    void layoutItems();
    void update(double seconds) override;
    void setVisible(bool show) override;

    // The two help links: base address + "/?" + the encoded id parts; null when refused.
    static std::string helpLinkAddress(const std::string& base, bool video);
    // Opens a link's address (the system opener unless set); false when refused or failed.
    std::function<bool(const std::string& url)> openUrl;
    bool openHelpLink(bool video);

    // Lines of text wrapped to the width in the font of the label; returns the line count.
    static int wrapTextToWidth(CEGUI::Window* label, std::string& text, float width);

    std::map<uint32_t, Step> steps;
    std::vector<Item> shownItems;
    std::vector<Item> fadingItems;
    std::vector<std::shared_ptr<NotifyUi>> pool;
    std::map<CEGUI::Window*, CEGUI::Window*> overlays;
    bool dirty = true;
    std::unique_ptr<Widget_AutoScroll> list;

    CEGUI::Window* nextButton = nullptr;
    CEGUI::Window* videoLink = nullptr;
    CEGUI::Window* faqLink = nullptr;
    CEGUI::Window* slidWindow = nullptr;

private:
    void buildWindows();
    void fillSteps();
    Item show(uint32_t id, float duration = 0);
    Item chain(const Item& after, uint32_t id);
    void hide(uint32_t id);
    int count(uint32_t id) { return steps[id].shownCount; }
    CEGUI::Window* overlayFor(CEGUI::Window* target);
    void releaseFollowUp(const Item& item);
    bool onNextClicked(const CEGUI::EventArgs& args);
    bool onLinkActivated(const CEGUI::EventArgs& args);
    bool onLinkEntered(const CEGUI::EventArgs& args);
    bool onLinkLeft(const CEGUI::EventArgs& args);
    bool active = false;
};

}  // namespace zel
