// The structural reinforcement dialog "结构配筋": the bottom bars of composite slabs in plan terms
// (main and secondary direction, each with diameter, spacing and edge distance), read from one
// slab and written into the slab settings of any number of slabs. Application thread only.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "ui/GUI_Base.h"

namespace zel {

class BaseObject;
class Plate;
class UndoBase;
class plateSetting;

class GUI_StructReinforcement : public GUI_Base {
public:
    static constexpr const char* kLayout = "StructuralReinforcement.layout";
    static constexpr const char* kTitle = "结构配筋";
    static constexpr const char* kReadCaption = "从板中拾取";
    static constexpr const char* kApplyCaption = "应用至指定板";
    static constexpr const char* kConfirmCaption = "确定";
    static constexpr const char* kReadPrompt = "请选择一块板用于读取数据！";
    static constexpr const char* kApplyPrompt = "请选择需要应用的板，选择完毕后点击确定···";
    static constexpr const char* kReadDone = "读取成功！";
    static constexpr const char* kApplyDone = "应用成功！";
    static constexpr const char* kBadInput = "输入的数据有误，请重新输入......";
    static constexpr const char* kNoTarget = "请至少选择一块板用于修改数据！";

    // The six values, in box order.
    enum Value { kMainDiameter, kSecondaryDiameter, kMainSpacing, kSecondarySpacing, kMainMargin, kSecondaryMargin };
    using Values = std::vector<float>;

    // Loads the layout (nothing without a GUI) and stays hidden.
    GUI_StructReinforcement();
    ~GUI_StructReinforcement() override;

    // Leaves both two-click modes; the boxes keep their texts.
    void refresh() override;
    void setVisible(bool show) override;

    // The click handler of both buttons; the button is told by the event's window.
    bool onButtonClicked(const CEGUI::EventArgs& args);
    void clickButton(CEGUI::Window* button);

    // The six boxes read as metres (an empty box reads 0), in Value order.
    Values getValues() const;
    // Writes six values into the boxes as whole millimetres, then storeValues. Fewer than six: nothing.
    void setValues(const Values& values);
    // The boxes become the stored values.
    void storeValues();
    // The selected regions and the regions of the selected panels, each once, ordered by identity.
    std::vector<std::shared_ptr<Plate>> collectTargetPlates() const;
    // Writes the six values into every region (main into the X fields where mainIsX holds for the
    // region, else into the Z fields) with one settings copy and one applySetting per region, and
    // one regeneration of the regions that need it; the records join group. A non-zero
    // regeneration answer undoes the open group at once and answers false; a refused field empties
    // its box with a hint, and the rest is still applied.
    bool applyValueToPlates(UndoBase*& group, const Values& values, const std::vector<std::shared_ptr<Plate>>& regions);

    // True when the object's X axis runs closer to world Z than to world X (ties included): the
    // main values then are its X fields.
    static bool mainIsX(const BaseObject& object);
    // Writes the six values into one record by that mapping; each refused field's Value is added
    // to refused.
    static void writeValues(plateSetting& setting, const Values& values, bool mainX, std::vector<int>* refused);
    // The accepted range of a value in metres (the bounds themselves pass).
    static std::array<float, 2> acceptedRange(int value);

    CEGUI::Window* box(int value) const { return boxes[size_t(value)]; }
    CEGUI::Window* readButton = nullptr;
    CEGUI::Window* applyButton = nullptr;
    std::array<CEGUI::Window*, 6> boxes{};
    // The last values the dialog accepted.
    float mainDiameter = 0.008f, secondaryDiameter = 0.008f, mainSpacing = 0.2f, secondarySpacing = 0.2f,
          mainMargin = 0.025f, secondaryMargin = 0.025f;
    bool readPending = false;
    bool applyPending = false;

private:
    float& stored(int value);
    void readFromSelection();
    void applyToSelection();
    UndoBase* pushValuesRecord();
};

}  // namespace zel
