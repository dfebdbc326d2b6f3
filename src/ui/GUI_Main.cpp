#include "ui/GUI_Main.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

#include "ui/GUI_Console.h"
#include "ui/TreeView_Container.h"

namespace zel {

namespace {
constexpr size_t kShownLines = 30;

CEGUI::String utf8(const std::string& text)
{
    return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(text.c_str()));
}


CEGUI::Window* makeRootWindow()
{
    // Row windows pooled under an earlier GUI belong to its window manager.
    TreeView_Container::releaseWindowPools();
    return CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "GUI_Main");
}
}  // namespace

GUI_Main::GUI_Main(CEGUI::Window* parent, GUI_Console* console) : GUI_Base("GUI_Main", makeRootWindow()), console_(console)
{
    CEGUI::Window* root_ = rootWindow();
    CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
    root_->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));

    CEGUI::Window* title = manager.createWindow("centre/Label", "GUI_Main/Title");
    title->setArea(CEGUI::URect(CEGUI::UDim(0, 10), CEGUI::UDim(0, 6), CEGUI::UDim(1, -10), CEGUI::UDim(0, 34)));
    title->setText(utf8("KVTA 预制构件深化设计"));
    root_->addChild(title);

    consoleView_ = manager.createWindow("centre/MultiLineEditbox", "GUI_Main/Console");
    consoleView_->setArea(
        CEGUI::URect(CEGUI::UDim(0, 10), CEGUI::UDim(0.6f, 0), CEGUI::UDim(1, -10), CEGUI::UDim(1, -40)));
    consoleView_->setProperty("ReadOnly", "true");
    root_->addChild(consoleView_);

    commandLineView_ = manager.createWindow("centre/Label", "GUI_Main/CommandLine");
    commandLineView_->setArea(
        CEGUI::URect(CEGUI::UDim(0, 10), CEGUI::UDim(1, -36), CEGUI::UDim(1, -10), CEGUI::UDim(1, -8)));
    root_->addChild(commandLineView_);

    searchBox_ = manager.createWindow("centre/Editbox", "GUI_Main/Search");
    searchBox_->setArea(CEGUI::URect(CEGUI::UDim(1, -310), CEGUI::UDim(0, 6), CEGUI::UDim(1, -10), CEGUI::UDim(0, 34)));
    searchBox_->setVisible(false);
    root_->addChild(searchBox_);

    if (parent)
        parent->addChild(root_);
    setVisible(false);
}

GUI_Main::~GUI_Main()
{
    TreeView_Container::releaseWindowPools();
    if (CEGUI::Window* root_ = rootWindow()) {
        if (CEGUI::Window* parent = root_->getParent())
            parent->removeChild(root_);
        CEGUI::WindowManager::getSingleton().destroyWindow(root_);
    }
}

void GUI_Main::setVisible(bool visible)
{
    visible_ = visible;
    GUI_Base::setVisible(visible);
    rootWindow()->setVisible(visible);
}

bool GUI_Main::update(float)
{
    // Tree views lay out at most once a frame, in address order (the registry is kept sorted).
    if (visible_)
        for (TreeView_Container* tree : std::vector<TreeView_Container*>(TreeView_Container::s_instances))
            if (std::binary_search(TreeView_Container::s_instances.begin(), TreeView_Container::s_instances.end(), tree))
                tree->update();
    if (!console_)
        return false;
    bool changed = false;
    if (console_->commandLine() != shownCommandLine_) {
        shownCommandLine_ = console_->commandLine();
        commandLineView_->setText(utf8("> " + shownCommandLine_));
        changed = true;
    }
    const auto& entries = console_->entries();
    // The console keeps at most its last 1000 lines, so the count alone can stand still.
    const std::string last = entries.empty() ? std::string() : entries.back().text;
    if (entries.size() == shownCount_ && last == shownLast_)
        return changed;
    shownCount_ = entries.size();
    shownLast_ = last;
    std::string text;
    const size_t first = entries.size() > kShownLines ? entries.size() - kShownLines : 0;
    for (size_t i = first; i < entries.size(); ++i)
        text += std::string(GUI_Console::levelPrefix(entries[i].level)) + entries[i].text + "\n";
    consoleView_->setText(utf8(text));
    return true;
}

void GUI_Main::showSearchPanel()
{
    searchBox_->setVisible(true);
    searchBox_->activate();
}

bool GUI_Main::searchPanelVisible() const { return searchBox_->isVisible(); }

void GUI_Main::eraseSelection(void*)
{
    const bool selected = !selection.objects.empty() || !selection.labels.empty() || !selection.rebarParts.empty() ||
                          !selection.trussParts.empty() || !selection.outlineLines.empty();
    if (!selected || (commandBusy && commandBusy()) || !runCommand)
        return;
    runCommand("erase");
}

void GUI_Main::windowResized(int, int) {}

void GUI_Main::onUndoApplied(UndoBase*) {}

void GUI_Main::ViewPortStruct::postRender(RenderPackage*) { onRendered(); }

void GUI_Main::ViewPortStruct::onRendered()
{
    if (imageWindow)
        imageWindow->invalidate();
}

}  // namespace zel
