// A small grid of CEGUI windows: an optional title cell, a header row, rows of cells and a strip
// of add/remove icon buttons under the grid. Each cell binds its window to a value of the program
// (a variable, a getter and a setter), writes edited text back through the binding, and is laid
// out by the table (column widths from the widest cell, row heights from the tallest, spans).
// Cell and button windows live in program-wide free lists and are reused, so rebuilding a table
// creates no windows once the lists are warm. Application thread only.
#pragma once

#include <CEGUI/EventSet.h>
#include <CEGUI/String.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class TabSystem;

// Cell kinds, the number passed to TabSystem::addCell.
enum TabCellKind : int32_t {
    kTabCellUtfString = 0,
    kTabCellString = 1,
    kTabCellInt = 2,
    kTabCellDouble = 3,
    kTabCellImage = 4,
};

class Tab_ItemBase {
public:
    virtual ~Tab_ItemBase() = default;
    // Writes the bound value into the window (a cell that binds nothing leaves it unchanged).
    virtual void updateCell() = 0;
    // Reads the window into the bound target, then runs the change callback.
    virtual void commitCell() = 0;
    virtual bool isBound() const { return false; }
    // Runs event key (1 icon button, 2 activation, 3 right activation, 4 double click); a missing
    // or empty entry is skipped.
    void runEvent(int32_t key) const;
    // The change callback when one is set.
    void changed() const;

    std::function<void()> onChange;
    std::map<int32_t, std::function<void()>> events;
    CEGUI::Window* window = nullptr;
    int32_t kind = kTabCellString;
    bool imagePrefix = false;
    int32_t width = 0;
    int32_t height = 22;
    int32_t column = 0;
    int32_t columnSpan = 1;
    int32_t rowSpan = 1;
    bool readOnly = false;
    std::vector<CEGUI::Window*> extraWindows;
    std::vector<CEGUI::Window*> buttonWindows;
    TabSystem* owner = nullptr;
};

class Tab_ItemBindFunc_utfstring : public Tab_ItemBase {
public:
    void updateCell() override;
    void commitCell() override;
    bool isBound() const override { return variable || setter; }
    std::function<CEGUI::String()> getter;
    std::function<void(const CEGUI::String&)> setter;
    CEGUI::String* variable = nullptr;
};

class Tab_ItemBindFunc_string : public Tab_ItemBase {
public:
    void updateCell() override;
    void commitCell() override;
    bool isBound() const override { return variable || setter; }
    std::function<std::string()> getter;
    std::function<void(const std::string&)> setter;
    std::string* variable = nullptr;
};

class Tab_ItemBindFunc_Int : public Tab_ItemBase {
public:
    void updateCell() override;
    // Text that is no number reads 0; a number beyond the 32-bit range commits nothing.
    void commitCell() override;
    bool isBound() const override { return variable || floatVariable || setter; }
    std::function<int32_t()> getter;
    std::function<void(int32_t)> setter;
    int32_t* variable = nullptr;
    // A model value shown as value x scale whole units (metres as millimetres with 1000).
    float* floatVariable = nullptr;
    float scale = 1000.0f;
};

class Tab_ItemBindFunc_Double : public Tab_ItemBase {
public:
    void updateCell() override;
    // As the integer cell; a value handed to the setter runs no change callback.
    void commitCell() override;
    bool isBound() const override { return variable || floatVariable || setter; }
    std::function<double()> getter;
    std::function<void(double)> setter;
    double* variable = nullptr;
    float* floatVariable = nullptr;
    int32_t precision = 3;
};

class Tab_ItemBindFunc_Img : public Tab_ItemBase {
public:
    static constexpr const char* kImagePrefix = "tab_itm_img_";
    void updateCell() override;
    void commitCell() override;
    bool isBound() const override { return bool(setter); }
    std::function<std::string()> getter;
    std::function<void(const std::string&)> setter;
};

class TabSystem : public CEGUI::EventSet {
public:
    struct Row {
        int32_t number = 0;
        std::vector<std::shared_ptr<Tab_ItemBase>> cells;  // in column order
    };
    struct Button {
        CEGUI::Window* window = nullptr;
        std::function<void()> callback;
    };

    static constexpr int32_t kTitleHeight = 28;
    static constexpr int32_t kHeaderHeight = 25;

    TabSystem();
    // Clears the table (every window goes back to the free lists) and gives back the buttons.
    ~TabSystem() override;
    TabSystem(const TabSystem&) = delete;
    TabSystem& operator=(const TabSystem&) = delete;

    // A text header cell in the next column.
    std::shared_ptr<Tab_ItemBase> addHeader(const CEGUI::String& text, int32_t width);
    // A cell of the kind in the row with that number (made when missing), before the first cell
    // whose column is not less than column.
    std::shared_ptr<Tab_ItemBase> addCell(int32_t column, int32_t rowNumber, int32_t kind);
    void setTitle(const CEGUI::String& text);
    // Title, headers and rows go; the buttons stay.
    void clear();
    // Button 0 shows "toolbar/add", every other number "toolbar/remove"; a number already there
    // only gets the new tooltip and callback.
    void addButton(int32_t number, const CEGUI::String& tooltip, std::function<void()> callback);
    // Lays the table out when it is dirty.
    void layout();
    void refreshRowColours();
    void markDirty() { dirty = true; }

    static std::shared_ptr<Tab_ItemBase> makeCell(TabSystem& table, int32_t kind);
    static void releaseCell(Tab_ItemBase& cell);
    static CEGUI::Window* acquireButtonWindow(TabSystem& table, const CEGUI::String& imageName);
    static void releaseButtonWindow(CEGUI::Window* window);
    // Takes an extra window back: detached, hidden, unsubscribed, kept for reuse.
    static void releaseExtraWindow(CEGUI::Window* window);
    // An extra window of the type for a cell (cell.extraWindows gives it back): a kept one, shown
    // again, or a new one.
    static CEGUI::Window* acquireExtraWindow(const CEGUI::String& type);
    // Destroys the windows of the free lists (GUI teardown, before CEGUI goes; without CEGUI the
    // lists are only emptied).
    static void releaseWindowPools();
    // Windows the table code has created since start (to see that the lists are reused).
    static size_t createdWindowCount();
    // Sizes of the free lists: image cells, edit-box cells, extra windows, buttons.
    static std::array<size_t, 4> freeListSizes();

    CEGUI::Window* rootWindow() const { return root_; }
    CEGUI::Window* frameWindow() const { return frame_; }
    const std::shared_ptr<Tab_ItemBase>& titleCell() const { return title_; }
    const std::vector<std::shared_ptr<Tab_ItemBase>>& headers() const { return headers_; }
    const std::vector<Row>& rows() const { return rows_; }
    const std::map<int32_t, Button>& buttons() const { return buttons_; }
    // The cell that owns a window (title, headers, then rows), or null.
    std::shared_ptr<Tab_ItemBase> cellOf(const CEGUI::Window* window) const;

    int32_t selectedRow = -1;
    bool dirty = true;
    bool busy = false;
    bool showTitle = true;
    CEGUI::String titleText;
    int32_t highlightedHeader = 0;
    int32_t titleHeight = kTitleHeight;
    int32_t headerHeight = kHeaderHeight;
    CEGUI::String titleColour = "FF91BAEA";
    CEGUI::String highlightedHeaderColour = "FFADC8E8";
    CEGUI::String oddRowColour = "FFc6d7ec";
    CEGUI::String selectedRowColour = "FF7AAA6E";
    CEGUI::String evenRowColour = "FFE8F2FC";
    CEGUI::String frameColour = "FF000000";
    CEGUI::String fontName;

    // Cell window handlers (public for the tests that drive them directly).
    bool onCellActivated(const CEGUI::EventArgs& args);
    bool onCellTextCommitted(const CEGUI::EventArgs& args);
    bool onCellClicked(const CEGUI::EventArgs& args);
    bool onCellSemanticEvent(const CEGUI::EventArgs& args);
    bool onButtonClicked(const CEGUI::EventArgs& args);

private:
    CEGUI::Window* acquireCellWindow(int32_t kind);
    const CEGUI::String& rowColour(int32_t rowNumber) const;
    // The row cell owning window, with the index of its row, or null.
    std::shared_ptr<Tab_ItemBase> rowCellOf(const CEGUI::Window* window, size_t* rowIndex) const;

    std::map<int32_t, Button> buttons_;
    CEGUI::Window* root_ = nullptr;
    CEGUI::Window* frame_ = nullptr;
    std::shared_ptr<Tab_ItemBase> title_;
    std::vector<std::shared_ptr<Tab_ItemBase>> headers_;
    std::vector<Row> rows_;
};

}  // namespace zel
