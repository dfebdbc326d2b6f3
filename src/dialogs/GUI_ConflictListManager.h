// The bar clash list manager ("ConflictListManager.layout", "碰撞列表管理器"): which pairs of
// member kinds the whole-building clash check compares, which bar kinds take part, which tool
// runs it, the bar avoidance distance, and the button that runs the check. Everything it edits
// lives in the clash processor and the user's settings.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"

namespace zel {

class RebarConflictProcessor;
class Widget_AutoScroll;

// The six member-kind pairs the dialog offers, by index.
struct ConflictMemberPair {
    int32_t first;
    int32_t second;
};
inline constexpr ConflictMemberPair kConflictMemberPairs[6] = {
    {0x100000, 0x100000}, {0x200, 0x200}, {0x2000, 0x2000}, {0x200, 0x100000}, {0x2000, 0x100000}, {0x200, 0x2000}};

// The bar kinds listed, each a mask bit and a caption.
struct ConflictBarKind {
    uint32_t bit;
    const char* caption;
};
inline constexpr ConflictBarKind kConflictBarKindTable[8] = {
    {0x1, "板：普通钢筋"},   {0x2, "板：桁架筋"},   {0x40, "板：板内洞、线盒"},     {0x40000, "梁：箍筋"},
    {0x20, "梁：拉筋"},      {0x8, "梁：底部纵筋"}, {0x200, "梁：扭筋、构造筋"},    {0x4, "梁：锚固头"}};

class GUI_ConflictListManager : public GUI_Base {
public:
    static constexpr const char* kLayout = "ConflictListManager.layout";
    static constexpr uint32_t kAllBarKinds = 0xBFFFFFFF;

    struct BarKindRow {
        CEGUI::Window* row = nullptr;
        CEGUI::Window* checkBox = nullptr;
        CEGUI::Window* label = nullptr;
    };

    GUI_ConflictListManager();
    ~GUI_ConflictListManager() override;

    void setVisible(bool show) override;

    void syncPairChecks();
    void rebuildBarKindRows();
    // The distance in millimetres into the box (the rebar avoidance dialog calls it too).
    void showAvoidDistance(int millimetres);
    // The distance box's text accepted: stored (clamped) unless the text is what the box showed.
    void acceptDistance();
    // The stored distance in whole millimetres (rounded, not cut: 0.01 m shows 10).
    static int storedDistanceMillimetres();

    bool onToolChanged(const CEGUI::EventArgs& args);
    bool onPairToggled(const CEGUI::EventArgs& args);
    bool onAllPairsToggled(const CEGUI::EventArgs& args);
    bool onBarKindToggled(const CEGUI::EventArgs& args);
    bool onAllBarKindsToggled(const CEGUI::EventArgs& args);
    bool onDistanceChanged(const CEGUI::EventArgs& args);
    bool onCheckClicked(const CEGUI::EventArgs& args);

    CEGUI::Window* child(const std::string& path) const;
    // The processor edited; none before the program made one.
    RebarConflictProcessor* processor() const;

    std::array<CEGUI::Window*, 6> pairBoxes{};
    CEGUI::Window* allPairsBox = nullptr;
    CEGUI::Window* allKindsBox = nullptr;
    CEGUI::Window* distanceBox = nullptr;
    std::vector<BarKindRow> rows;
    std::unique_ptr<Widget_AutoScroll> kindList;
    // The processor edited (the program's single one unless a test gives its own).
    RebarConflictProcessor* processorOverride = nullptr;
    // Runs the whole-building check; the object manager's by default.
    std::function<void()> runCheck;
    // The rebar avoidance dialog shows the same stored distance.
    std::function<void(int millimetres)> showInAvoidDialog;

private:
    std::string shownDistance_;
};

}  // namespace zel
