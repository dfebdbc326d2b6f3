#include "ui/TabSystem.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "vorn/cegui/GuiNames.h"
#include "vorn/cegui/SemanticEvent.h"

namespace zel {

namespace {

// Free lists: the last window given back is the first taken again.
std::vector<CEGUI::Window*> gTabImageCells;
std::vector<CEGUI::Window*> gTabEditCells;
std::vector<CEGUI::Window*> gTabExtraWindows;
std::vector<CEGUI::Window*> gTabButtons;
// The subscriptions the table made on a window while it is lent out.
std::map<CEGUI::Window*, std::vector<CEGUI::Event::Connection>> gTabConnections;
size_t gTabCreated = 0;
// The text each edit-box cell had when it was last activated. Per window: the toolkit activates
// the new box before it deactivates the old one, so one shared text would make the old box look
// edited.
std::map<const CEGUI::Window*, CEGUI::String> gTabLastText;

CEGUI::String tabUtf8(const std::string& text)
{
    return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(text.c_str()));
}

std::string tabBytes(const CEGUI::String& text) { return std::string(text.c_str()); }

void tabSubscribe(CEGUI::Window* window, const CEGUI::String& event, const CEGUI::Event::Subscriber& subscriber)
{
    gTabConnections[window].push_back(VORN::subscribeGuiEvent(window, event, subscriber));
}

void tabUnsubscribe(CEGUI::Window* window)
{
    const auto it = gTabConnections.find(window);
    if (it == gTabConnections.end())
        return;
    for (CEGUI::Event::Connection& connection : it->second)
        if (connection.isValid())
            connection->disconnect();
    gTabConnections.erase(it);
}

// Detached from its parent, hidden and without the table's subscriptions.
void tabPark(CEGUI::Window* window)
{
    if (!window)
        return;
    tabUnsubscribe(window);
    gTabLastText.erase(window);
    if (CEGUI::Window* parent = window->getParent())
        parent->removeChild(window);
    window->hide();
}

void tabPlace(CEGUI::Window* window, float x, float y, float w, float h)
{
    window->setArea(CEGUI::URect(CEGUI::UDim(0, x), CEGUI::UDim(0, y), CEGUI::UDim(0, x + w), CEGUI::UDim(0, y + h)));
}

// Cells draw their background already (edit boxes by their look, image cells from when they
// were taken): only the colour changes.
void tabBackground(CEGUI::Window* window, const CEGUI::String& colour)
{
    if (window->isPropertyPresent("BackgroundColours"))
        window->setProperty("BackgroundColours", "tl:" + colour + " tr:" + colour + " bl:" + colour + " br:" + colour);
}

void tabFrame(CEGUI::Window* window, const CEGUI::String& colour)
{
    window->setProperty("FrameColours", "tl:" + colour + " tr:" + colour + " bl:" + colour + " br:" + colour);
}

void tabSetReadOnly(CEGUI::Window* window, bool readOnly)
{
    if (auto* box = dynamic_cast<CEGUI::Editbox*>(window); box && box->isReadOnly() != readOnly)
        box->setReadOnly(readOnly);
}

// Leading decimal number of text (an optional minus, then digits); text that starts otherwise
// reads 0. False when the number lies beyond T's range.
template <typename T>
bool tabReadNumber(const CEGUI::String& text, T& value)
{
    const std::string bytes = tabBytes(text);
    const char* first = bytes.data();
    const char* last = bytes.data() + bytes.size();
    T read{};
    const auto [end, error] = std::from_chars(first, last, read);
    (void)end;
    if (error == std::errc::result_out_of_range)
        return false;
    value = error == std::errc() ? read : T{};
    return true;
}

}  // namespace

// ------------------------------------------------------------------------------------------------
// Cells

void Tab_ItemBase::runEvent(int32_t key) const
{
    const auto it = events.find(key);
    if (it == events.end() || !it->second)
        return;
    const std::function<void()> run = it->second;  // the event may replace its own entry
    run();
}

void Tab_ItemBase::changed() const
{
    if (onChange)
        onChange();
}

void Tab_ItemBindFunc_utfstring::updateCell()
{
    if (!window)
        return;
    if (variable)
        window->setText(*variable);
    else if (getter)
        window->setText(getter());
}

void Tab_ItemBindFunc_utfstring::commitCell()
{
    if (!window)
        return;
    if (variable)
        *variable = window->getText();
    else if (setter)
        setter(window->getText());
    changed();
}

void Tab_ItemBindFunc_string::updateCell()
{
    if (!window)
        return;
    if (variable)
        window->setText(tabUtf8(*variable));
    else if (getter)
        window->setText(tabUtf8(getter()));
}

void Tab_ItemBindFunc_string::commitCell()
{
    if (!window)
        return;
    if (variable)
        *variable = tabBytes(window->getText());
    else if (setter)
        setter(tabBytes(window->getText()));
    changed();
}

void Tab_ItemBindFunc_Int::updateCell()
{
    if (!window)
        return;
    long long shown = 0;
    if (variable)
        shown = *variable;
    else if (floatVariable)
        shown = std::llround(double(*floatVariable) * double(scale));
    else if (getter)
        shown = getter();
    else
        return;
    window->setText(std::to_string(shown));
}

void Tab_ItemBindFunc_Int::commitCell()
{
    if (!window)
        return;
    int32_t value = 0;
    if (!tabReadNumber(window->getText(), value)) {
        updateCell();  // the kept value comes back into the box
        return;
    }
    if (variable)
        *variable = value;
    else if (floatVariable)
        *floatVariable = float(value) / scale;
    else if (setter)
        setter(value);
    changed();
}

void Tab_ItemBindFunc_Double::updateCell()
{
    if (!window)
        return;
    double shown = 0;
    if (variable)
        shown = *variable;
    else if (floatVariable)
        shown = *floatVariable;
    else if (getter)
        shown = getter();
    else
        return;
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(precision, 0, 30), shown);
    window->setText(text);
}

void Tab_ItemBindFunc_Double::commitCell()
{
    if (!window)
        return;
    double value = 0;
    if (!tabReadNumber(window->getText(), value)) {
        updateCell();
        return;
    }
    if (variable) {
        *variable = value;
        changed();
    } else if (floatVariable) {
        *floatVariable = float(value);
        changed();
    } else if (setter) {
        setter(value);
    }
}

void Tab_ItemBindFunc_Img::updateCell()
{
    if (!window || !getter)
        return;
    const std::string name = getter();
    window->setProperty("Image", tabUtf8(imagePrefix ? kImagePrefix + name : name));
}

void Tab_ItemBindFunc_Img::commitCell()
{
    if (!window || !setter)
        return;
    std::string name = tabBytes(window->getProperty("Image"));
    if (imagePrefix)
        name.erase(0, std::min(name.size(), std::char_traits<char>::length(kImagePrefix)));
    setter(name);
    changed();
}

// ------------------------------------------------------------------------------------------------
// Table

TabSystem::TabSystem()
{
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return;
    root_ = manager->createWindow("DefaultWindow");
    root_->setMouseInputPropagationEnabled(true);
    root_->setMaxSize(CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    frame_ = manager->createWindow("centre/StaticImage");
    frame_->setMouseInputPropagationEnabled(true);
    frame_->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    frame_->setMaxSize(CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    frame_->setProperty("FrameEnabled", "true");
    tabFrame(frame_, "FF000000");
    frame_->setProperty("BackgroundEnabled", "false");
    frame_->setMousePassThroughEnabled(true);
    root_->addChild(frame_);
    titleText = tabUtf8("新的表格");
}

TabSystem::~TabSystem()
{
    clear();
    for (auto& [number, button] : buttons_)
        releaseButtonWindow(button.window);
    buttons_.clear();
}

CEGUI::Window* TabSystem::acquireCellWindow(int32_t kind)
{
    const bool before = busy;
    busy = true;
    std::vector<CEGUI::Window*>& list = kind == kTabCellImage ? gTabImageCells : gTabEditCells;
    CEGUI::Window* window = nullptr;
    if (!list.empty()) {
        window = list.back();
        list.pop_back();
    } else {
        ++gTabCreated;
        window = CEGUI::WindowManager::getSingleton().createWindow(kind == kTabCellImage ? "centre/StaticImage_Tab"
                                                                                         : "centre/Editbox_Tab");
        if (kind != kTabCellImage)
            window->setFont(fontName.empty() ? CEGUI::String("Font_small") : fontName);
        window->setMouseInputPropagationEnabled(true);
    }
    if (kind == kTabCellImage) {
        window->setProperty("Image", "");
        window->setText("");
        window->setProperty("FrameEnabled", "true");
        window->setProperty("BackgroundEnabled", "true");
    } else {
        if (!window->getText().empty())
            window->setText("");
        tabSubscribe(window, CEGUI::Editbox::EventTextAccepted,
                     CEGUI::Event::Subscriber(&TabSystem::onCellTextCommitted, this));
        tabSubscribe(window, CEGUI::Window::EventDeactivated,
                     CEGUI::Event::Subscriber(&TabSystem::onCellTextCommitted, this));
        tabSubscribe(window, CEGUI::Window::EventActivated, CEGUI::Event::Subscriber(&TabSystem::onCellActivated, this));
        window->setProperty("NormalTextColour", "FF000000");
        window->setProperty("SelectedTextColour", "FF000000");
        window->setProperty("TextFormatting", "CentreAligned");
    }
    tabSubscribe(window, VORN::GuiEvents::CursorActivate, CEGUI::Event::Subscriber(&TabSystem::onCellClicked, this));
    tabSubscribe(window, VORN::GuiEvents::SemanticEvent, CEGUI::Event::Subscriber(&TabSystem::onCellSemanticEvent, this));
    tabFrame(window, "FFA0A0A0");
    if (auto* box = dynamic_cast<CEGUI::Editbox*>(window)) {
        // A reused box keeps its matcher when the kind asks for the same one.
        const CEGUI::String validation = kind == kTabCellInt ? "[0-9-]*" : kind == kTabCellDouble ? "[0-9.-]*" : ".*";
        if (box->getValidationString() != validation)
            box->setValidationString(validation);
        if (box->isReadOnly())
            box->setReadOnly(false);
    }
    if (root_)
        root_->addChild(window);
    window->show();
    busy = before;
    return window;
}

std::shared_ptr<Tab_ItemBase> TabSystem::makeCell(TabSystem& table, int32_t kind)
{
    std::shared_ptr<Tab_ItemBase> cell;
    switch (kind) {
    case kTabCellUtfString: cell = std::make_shared<Tab_ItemBindFunc_utfstring>(); break;
    case kTabCellInt: cell = std::make_shared<Tab_ItemBindFunc_Int>(); break;
    case kTabCellDouble: cell = std::make_shared<Tab_ItemBindFunc_Double>(); break;
    case kTabCellImage: cell = std::make_shared<Tab_ItemBindFunc_Img>(); break;
    default: cell = std::make_shared<Tab_ItemBindFunc_string>(); kind = kTabCellString; break;
    }
    cell->kind = kind;
    cell->owner = &table;
    if (CEGUI::WindowManager::getSingletonPtr())
        cell->window = table.acquireCellWindow(kind);
    return cell;
}

void TabSystem::releaseCell(Tab_ItemBase& cell)
{
    for (CEGUI::Window* extra : cell.extraWindows)
        releaseExtraWindow(extra);
    cell.extraWindows.clear();
    for (CEGUI::Window* button : cell.buttonWindows)
        releaseButtonWindow(button);
    cell.buttonWindows.clear();
    if (!cell.window)
        return;
    tabPark(cell.window);
    (cell.kind == kTabCellImage ? gTabImageCells : gTabEditCells).push_back(cell.window);
    cell.window = nullptr;
}

void TabSystem::releaseExtraWindow(CEGUI::Window* window)
{
    if (!window)
        return;
    tabPark(window);
    window->removeAllEvents();
    gTabExtraWindows.push_back(window);
}

CEGUI::Window* TabSystem::acquireExtraWindow(const CEGUI::String& type)
{
    const auto kept = std::find_if(gTabExtraWindows.begin(), gTabExtraWindows.end(),
                                   [&type](CEGUI::Window* w) { return w->getType() == type; });
    if (kept != gTabExtraWindows.end()) {
        CEGUI::Window* window = *kept;
        gTabExtraWindows.erase(kept);
        window->show();
        return window;
    }
    ++gTabCreated;
    return CEGUI::WindowManager::getSingleton().createWindow(type);
}

CEGUI::Window* TabSystem::acquireButtonWindow(TabSystem& table, const CEGUI::String& imageName)
{
    CEGUI::Window* button = nullptr;
    if (!gTabButtons.empty()) {
        button = gTabButtons.back();
        gTabButtons.pop_back();
    } else {
        ++gTabCreated;
        button = CEGUI::WindowManager::getSingleton().createWindow("centre/ButtonIcon");
        button->setFont(table.fontName.empty() ? CEGUI::String("Font_small") : table.fontName);
    }
    button->setText("");
    button->setTooltipText("");
    button->setProperty("Image", imageName);
    button->setProperty("ImageHorzFormatting", "Stretched");
    button->setProperty("ImageVertFormatting", "Stretched");
    tabSubscribe(button, CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&TabSystem::onButtonClicked, &table));
    button->show();
    return button;
}

void TabSystem::releaseButtonWindow(CEGUI::Window* window)
{
    if (!window)
        return;
    tabPark(window);
    gTabButtons.push_back(window);
}

void TabSystem::releaseWindowPools()
{
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    for (auto* list : {&gTabImageCells, &gTabEditCells, &gTabExtraWindows, &gTabButtons}) {
        if (manager)
            for (CEGUI::Window* window : *list)
                if (manager->isAlive(window))
                    manager->destroyWindow(window);
        list->clear();
    }
    gTabConnections.clear();
    gTabLastText.clear();
}

size_t TabSystem::createdWindowCount() { return gTabCreated; }

std::array<size_t, 4> TabSystem::freeListSizes()
{
    return {gTabImageCells.size(), gTabEditCells.size(), gTabExtraWindows.size(), gTabButtons.size()};
}

std::shared_ptr<Tab_ItemBase> TabSystem::addHeader(const CEGUI::String& text, int32_t width)
{
    auto cell = makeCell(*this, kTabCellString);
    cell->column = headers_.empty() ? 0 : headers_.back()->column + headers_.back()->columnSpan;
    cell->columnSpan = 1;
    cell->width = width;
    if (cell->window) {
        const bool before = busy;
        busy = true;
        cell->window->setText(text);
        busy = before;
    }
    headers_.push_back(cell);
    dirty = true;
    return cell;
}

std::shared_ptr<Tab_ItemBase> TabSystem::addCell(int32_t column, int32_t rowNumber, int32_t kind)
{
    auto at = std::lower_bound(rows_.begin(), rows_.end(), rowNumber,
                               [](const Row& row, int32_t number) { return row.number < number; });
    if (at == rows_.end() || at->number != rowNumber) {
        Row row;
        row.number = rowNumber;
        at = rows_.insert(at, std::move(row));
    }
    auto cell = makeCell(*this, kind);
    auto place = std::find_if(at->cells.begin(), at->cells.end(),
                              [column](const std::shared_ptr<Tab_ItemBase>& c) { return c->column >= column; });
    at->cells.insert(place, cell);
    cell->column = column;
    cell->columnSpan = 1;
    cell->rowSpan = 1;
    return cell;
}

void TabSystem::setTitle(const CEGUI::String& text)
{
    if (title_)
        releaseCell(*title_);
    titleText = text;
    title_ = makeCell(*this, kTabCellString);
    title_->width = 0;
}

void TabSystem::clear()
{
    if (title_)
        releaseCell(*title_);
    title_.reset();
    for (auto& cell : headers_)
        releaseCell(*cell);
    headers_.clear();
    for (Row& row : rows_)
        for (auto& cell : row.cells)
            releaseCell(*cell);
    rows_.clear();
    dirty = true;
}

void TabSystem::addButton(int32_t number, const CEGUI::String& tooltip, std::function<void()> callback)
{
    auto it = buttons_.find(number);
    if (it == buttons_.end()) {
        Button button;
        if (CEGUI::WindowManager::getSingletonPtr()) {
            button.window = acquireButtonWindow(*this, number == 0 ? "toolbar/add" : "toolbar/remove");
            if (root_)
                root_->addChild(button.window);
        }
        it = buttons_.emplace(number, std::move(button)).first;
    }
    if (it->second.window)
        it->second.window->setTooltipText(tooltip);
    it->second.callback = std::move(callback);
}

const CEGUI::String& TabSystem::rowColour(int32_t rowNumber) const
{
    if (rowNumber == selectedRow)
        return selectedRowColour;
    return rowNumber % 2 != 0 ? oddRowColour : evenRowColour;
}

void TabSystem::layout()
{
    if (!dirty)
        return;
    dirty = false;
    const bool before = busy;
    busy = true;
    const bool titled = showTitle && title_;
    std::map<int32_t, int32_t> X, Y;
    int32_t top = titled ? titleHeight : 0;
    X[0] = 0;
    Y[-1] = top;
    if (!headers_.empty())
        top += headerHeight;
    Y[0] = top;
    for (const Row& row : rows_) {
        int32_t h = 0, s = 1;
        for (const auto& cell : row.cells) {
            h = std::max(h, cell->height);
            s = std::max(s, cell->rowSpan);
        }
        Y[row.number] = top;
        top += h;
        Y[row.number + s] = top;
    }
    std::map<int32_t, std::pair<int32_t, int32_t>> columns;  // column -> widest, largest span
    auto note = [&columns](const Tab_ItemBase& cell) {
        auto& [w, s] = columns.try_emplace(cell.column, 0, 1).first->second;
        w = std::max(w, cell.width);
        s = std::max(s, cell.columnSpan);
    };
    for (const auto& cell : headers_)
        note(*cell);
    for (const Row& row : rows_)
        for (const auto& cell : row.cells)
            note(*cell);
    int32_t x = 0;
    for (const auto& [column, widest] : columns) {
        X[column] = x;
        x += widest.first;
        X[column + widest.second] = x;
    }
    const int32_t W = X.rbegin()->second - X.begin()->second;
    int32_t H = Y.rbegin()->second - Y.begin()->second;
    if (titled)
        H += titleHeight;

    if (titled && title_->window) {
        CEGUI::Window* w = title_->window;
        tabPlace(w, 0, 0, float(W), float(titleHeight));
        tabBackground(w, titleColour);
        tabFrame(w, frameColour);
        title_->readOnly = true;
        tabSetReadOnly(w, true);
        if (!titleText.empty())
            w->setText(titleText);
        else
            title_->updateCell();
    }
    for (size_t i = 0; i < headers_.size(); ++i) {
        Tab_ItemBase& cell = *headers_[i];
        if (!cell.window)
            continue;
        const int32_t left = X[cell.column], right = X[cell.column + cell.columnSpan];
        const int32_t upper = Y[-1], lower = Y[cell.rowSpan - 1];
        tabPlace(cell.window, float(left), float(upper), float(right - left), float(lower - upper));
        tabFrame(cell.window, frameColour);
        cell.readOnly = true;
        tabSetReadOnly(cell.window, true);
        tabBackground(cell.window, int32_t(i) == highlightedHeader ? highlightedHeaderColour : evenRowColour);
        cell.updateCell();
    }
    for (const Row& row : rows_) {
        for (const auto& pointer : row.cells) {
            Tab_ItemBase& cell = *pointer;
            if (!cell.window)
                continue;
            const int32_t left = X[cell.column], right = X[cell.column + cell.columnSpan];
            const int32_t upper = Y[row.number], lower = Y[row.number + cell.rowSpan];
            tabPlace(cell.window, float(left), float(upper), float(right - left), float(lower - upper));
            tabFrame(cell.window, frameColour);
            cell.readOnly = cell.readOnly || !cell.isBound();
            tabSetReadOnly(cell.window, cell.readOnly);
            tabBackground(cell.window, rowColour(row.number));
            cell.updateCell();
        }
    }
    if (titled && title_->window)
        title_->window->moveToFront();
    int32_t total = H;
    if (frame_)
        frame_->setSize(CEGUI::USize(CEGUI::UDim(0, float(W)), CEGUI::UDim(0, float(H))));
    if (!buttons_.empty()) {
        float bx = 10;
        for (auto& [number, button] : buttons_) {
            if (button.window)
                tabPlace(button.window, bx, float(H + 5), 15, 15);
            bx += 20;
        }
        total = H + 25;
    }
    if (root_) {
        root_->setSize(CEGUI::USize(CEGUI::UDim(0, float(W)), CEGUI::UDim(0, float(total))));
        if (frame_)
            frame_->moveToFront();
    }
    busy = before;
}

void TabSystem::refreshRowColours()
{
    const bool before = busy;
    busy = true;
    for (const Row& row : rows_)
        for (const auto& cell : row.cells)
            if (cell->window)
                tabBackground(cell->window, rowColour(row.number));
    busy = before;
}

std::shared_ptr<Tab_ItemBase> TabSystem::rowCellOf(const CEGUI::Window* window, size_t* rowIndex) const
{
    for (size_t r = 0; r < rows_.size(); ++r)
        for (const auto& cell : rows_[r].cells)
            if (cell->window == window) {
                if (rowIndex)
                    *rowIndex = r;
                return cell;
            }
    return nullptr;
}

std::shared_ptr<Tab_ItemBase> TabSystem::cellOf(const CEGUI::Window* window) const
{
    if (!window)
        return nullptr;
    if (title_ && title_->window == window)
        return title_;
    for (const auto& cell : headers_)
        if (cell->window == window)
            return cell;
    return rowCellOf(window, nullptr);
}

bool TabSystem::onCellActivated(const CEGUI::EventArgs& args)
{
    if (busy)
        return false;
    const auto& event = static_cast<const CEGUI::WindowEventArgs&>(args);
    if (event.window)
        gTabLastText[event.window] = event.window->getText();
    return true;
}

bool TabSystem::onCellTextCommitted(const CEGUI::EventArgs& args)
{
    if (busy)
        return false;
    const auto& event = static_cast<const CEGUI::WindowEventArgs&>(args);
    CEGUI::Window* window = event.window;
    if (!window)
        return false;
    if (auto* box = dynamic_cast<CEGUI::Editbox*>(window))
        box->setSelection(0, 0);
    const CEGUI::String text = window->getText();
    CEGUI::String& last = gTabLastText[window];
    if (text == last)
        return true;
    last = text;
    // Held here: the change callback may rebuild the table.
    if (const std::shared_ptr<Tab_ItemBase> cell = cellOf(window))
        cell->commitCell();
    return true;
}

bool TabSystem::onCellClicked(const CEGUI::EventArgs& args)
{
    if (busy)
        return false;
    const auto* event = dynamic_cast<const CEGUI::MouseEventArgs*>(&args);
    if (!event || !event->window)
        return false;
    size_t index = 0;
    const std::shared_ptr<Tab_ItemBase> cell = rowCellOf(event->window, &index);
    if (!cell)
        return false;
    selectedRow = int32_t(index);
    refreshRowColours();
    cell->runEvent(VORN::cursorSourceOf(event->button) == VORN::CursorSource::Right ? 3 : 2);
    return true;
}

bool TabSystem::onCellSemanticEvent(const CEGUI::EventArgs& args)
{
    if (busy)
        return false;
    const auto* event = dynamic_cast<const VORN::SemanticEventArgs*>(&args);
    if (!event || event->d_semanticValue != int(VORN::SemanticValue::SelectWord) ||
        event->d_payload != VORN::CursorSource::Left)
        return false;
    const std::shared_ptr<Tab_ItemBase> cell = rowCellOf(event->window, nullptr);
    if (!cell)
        return false;
    cell->runEvent(4);
    return true;
}

bool TabSystem::onButtonClicked(const CEGUI::EventArgs& args)
{
    if (busy)
        return false;
    const auto& event = static_cast<const CEGUI::WindowEventArgs&>(args);
    // Copies: a callback may rebuild the table or replace its own button.
    for (const auto& [number, button] : buttons_)
        if (button.window == event.window) {
            const std::function<void()> callback = button.callback;
            if (callback)
                callback();
            return true;
        }
    for (const Row& row : rows_)
        for (const auto& cell : row.cells)
            if (std::find(cell->buttonWindows.begin(), cell->buttonWindows.end(), event.window) !=
                cell->buttonWindows.end()) {
                const std::shared_ptr<Tab_ItemBase> held = cell;
                held->runEvent(1);
                return true;
            }
    return false;
}

}  // namespace zel
