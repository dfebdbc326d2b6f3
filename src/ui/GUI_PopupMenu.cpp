#include "ui/GUI_PopupMenu.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

#include "ui/CeguiText.h"
#include "vorn/cegui/GuiNames.h"

namespace zel {

namespace {

GUI_PopupMenu* gPopupMenu = nullptr;

CEGUI::UDim pixelDim(float v) { return CEGUI::UDim(0, v); }

}  // namespace

GUI_PopupMenu* GUI_PopupMenu::instance() { return gPopupMenu; }

GUI_PopupMenu::GUI_PopupMenu()
{
    auto& wm = CEGUI::WindowManager::getSingleton();
    panel_ = wm.createWindow("centre/Static");
    layer_ = wm.createWindow("DefaultWindow");
    layer_->setAlwaysOnTop(true);
    layer_->addChild(panel_);
    layer_->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    layer_->setVisible(false);
    // Neither is a row button: a click on them only closes the menu.
    VORN::subscribeGuiEvent(panel_, VORN::GuiEvents::CursorActivate,
                            CEGUI::Event::Subscriber(&GUI_PopupMenu::onItemClicked, this));
    VORN::subscribeGuiEvent(layer_, VORN::GuiEvents::CursorActivate,
                            CEGUI::Event::Subscriber(&GUI_PopupMenu::onItemClicked, this));
    gPopupMenu = this;
}

GUI_PopupMenu::~GUI_PopupMenu()
{
    if (gPopupMenu == this)
        gPopupMenu = nullptr;
    if (CEGUI::WindowManager* wm = CEGUI::WindowManager::getSingletonPtr())
        wm->destroyWindow(layer_);  // the panel, rows and separators go with it
}

bool GUI_PopupMenu::isOpen() const { return layer_ && layer_->isVisible(); }

void GUI_PopupMenu::hide()
{
    if (layer_)
        layer_->setVisible(false);
}

void GUI_PopupMenu::ensureItems(size_t rowCount, size_t separatorCount)
{
    auto& wm = CEGUI::WindowManager::getSingleton();
    while (rows_.size() < rowCount) {
        CEGUI::Window* icon = wm.createWindow("centre/StaticImage");
        icon->setProperty("BackgroundEnabled", "false");
        icon->setProperty("FrameEnabled", "false");
        icon->setProperty("HorzFormatting", "CentreAligned");
        icon->setProperty("VertFormatting", "CentreAligned");
        icon->setMousePassThroughEnabled(true);
        CEGUI::Window* button = wm.createWindow("centre/ButtonPopMenu");
        button->setSize(CEGUI::USize(CEGUI::UDim(1, -4), pixelDim(10)));
        button->subscribeEvent(CEGUI::PushButton::EventClicked,
                               CEGUI::Event::Subscriber(&GUI_PopupMenu::onItemClicked, this));
        // The release that clicked the row must not reach the panel as a second click.
        VORN::subscribeGuiEvent(button, VORN::GuiEvents::CursorActivate,
                                CEGUI::Event::Subscriber(&GUI_PopupMenu::swallowActivate, this));
        panel_->addChild(icon);
        panel_->addChild(button);
        rows_.emplace_back(icon, button);
    }
    const CEGUI::Font* font = rows_.empty() ? nullptr : rows_.front().second->getFont();
    const float h = font ? font->getFontHeight() : 0.0f;
    for (size_t i = 0; i < rows_.size(); ++i) {
        auto [icon, button] = rows_[i];
        const bool needed = i < rowCount;
        icon->setVisible(needed);
        button->setVisible(needed);
        if (needed) {
            icon->setSize(CEGUI::USize(pixelDim(h), pixelDim(h)));
            button->setSize(CEGUI::USize(CEGUI::UDim(1, -h - 12), pixelDim(h + 4)));
        }
    }
    while (separators_.size() < separatorCount) {
        CEGUI::Window* line = wm.createWindow("centre/Static");
        line->setProperty("BackgroundEnabled", "true");
        line->setProperty("FrameEnabled", "false");
        line->setProperty("BackgroundColours", "FFAAAAAA");
        line->setSize(CEGUI::USize(CEGUI::UDim(1, -8), pixelDim(1)));
        line->setHorizontalAlignment(CEGUI::HA_CENTRE);
        line->setMousePassThroughEnabled(true);
        panel_->addChild(line);
        separators_.push_back(line);
    }
    for (size_t i = 0; i < separators_.size(); ++i)
        separators_[i]->setVisible(i < separatorCount);
}

void GUI_PopupMenu::show(const std::vector<Item>& items, CEGUI::Window* window, float minWidth)
{
    if (items.empty() || !window)
        return;
    CEGUI::GUIContext& context = window->getGUIContext();
    CEGUI::Window* root = context.getRootWindow();
    if (!root)
        return;
    const size_t rowCount =
        size_t(std::count_if(items.begin(), items.end(), [](const Item& item) { return !item.text.empty(); }));
    ensureItems(rowCount, items.size() - rowCount);

    float y = 4;
    size_t r = 0, s = 0;
    float widest = 0;
    for (const Item& item : items) {
        if (!item.image.empty() && r < rows_.size()) {
            CEGUI::Window* icon = rows_[r].first;
            icon->setProperty("Image", utf8(item.image));
            icon->setSize(CEGUI::USize(pixelDim(22), pixelDim(22)));
            icon->setPosition(CEGUI::UVector2(pixelDim(4), pixelDim(y + 2)));
        } else if (!item.text.empty()) {
            // A row without an icon shows none, whatever its pooled window showed last time.
            rows_[r].first->setProperty("Image", "");
        }
        if (!item.text.empty()) {
            CEGUI::Window* button = rows_[r].second;
            button->setSize(CEGUI::USize(CEGUI::UDim(1, -30), pixelDim(26)));
            button->setText(utf8(item.text));
            button->setPosition(CEGUI::UVector2(pixelDim(30), pixelDim(y)));
            y += 25;
            if (const CEGUI::Font* font = button->getFont())
                widest = std::max(widest, font->getTextExtent(button->getText()));
            ++r;
        } else {
            separators_[s]->setPosition(CEGUI::UVector2(pixelDim(0), pixelDim(y + 2)));
            y += 4;
            ++s;
        }
    }
    const float width = std::max(minWidth, widest) + 20;
    const float height = y + 4;
    panel_->setSize(CEGUI::USize(pixelDim(width), pixelDim(height)));

    const CEGUI::Vector2f rootOrigin = root->getPixelPosition();
    CEGUI::Vector2f at = context.getMouseCursor().getPosition() - rootOrigin;
    const CEGUI::Sizef bounds = root->getPixelSize();
    if (at.d_x + width > bounds.d_width)
        at.d_x -= width;
    if (at.d_y + height > bounds.d_height)
        at.d_y -= height;
    panel_->setPosition(CEGUI::UVector2(pixelDim(at.d_x), pixelDim(at.d_y)));

    layer_->setVisible(true);
    layer_->moveToFront();
    if (layer_->getParent() != root) {
        if (CEGUI::Window* parent = layer_->getParent())
            parent->removeChild(layer_);
        root->addChild(layer_);
    }
    layer_->moveToFront();
}

bool GUI_PopupMenu::onItemClicked(const CEGUI::EventArgs& args)
{
    const CEGUI::Window* clicked = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    int index = -1;
    std::string text;
    for (size_t i = 0; i < rows_.size(); ++i) {
        CEGUI::Window* button = rows_[i].second;
        if (button == clicked && button->isVisible()) {
            index = int(i);
            text = button->getText().c_str();
            break;
        }
    }
    // Closed first: a callback that opens the menu again keeps it open.
    hide();
    if (index >= 0 && callback) {
        // Moved out before the call: the callback may set a new one or reopen the menu, and the
        // menu may even be destroyed meanwhile; the call runs on its own copy.
        Callback call = std::move(callback);
        callback = nullptr;
        call(text, index);
    }
    return true;
}

bool GUI_PopupMenu::swallowActivate(const CEGUI::EventArgs&) { return true; }

}  // namespace zel
