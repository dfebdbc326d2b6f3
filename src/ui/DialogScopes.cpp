/*
 * Loads dialog windows from CEGUI layout files, hands them to GUI_Base objects and takes them down
 * again, with helpers for toggle buttons. takeDialogRoot goes through loadDialogLayoutRoot to
 * loadLayoutTopWith, which filters the file's XML in memory so that unwanted branches are not
 * created. The loaders return null when there is no window manager or CEGUI cannot load the
 * layout, so callers must test the result. On the way down a dialog is detached before its windows
 * are destroyed.
 */
#include "ui/DialogScopes.h"

#include <CEGUI/CEGUI.h>

#include <sstream>
#include <string>

#include "foundation/LogBase.h"
#include "ui/GUI_Base.h"
#include "ui/Widget_FoldWin.h"

namespace zel {

CEGUI::Window* loadLayoutTop(const char* layout)
{
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return nullptr;
    try {
        return manager->loadLayoutFromFile(layout);
    } catch (const CEGUI::Exception& error) {
        consolePrint(std::string("无法读取界面文件 ") + layout + ": " + error.getMessage().c_str(), kConsoleError);
        return nullptr;
    }
}

namespace {

// Copies a layout file element by element, leaving out the windows directly below the top window
// whose names are not kept (with everything inside them). Depth 1 is the layout element, 2 the
// top window, 3 its children.
class LayoutChildFilter final : public CEGUI::XMLHandler {
public:
    // Copying an initializer_list does not copy its elements, so the filter must not outlive the
    // call that supplied the names.
    LayoutChildFilter(std::ostream& out, std::initializer_list<const char*> keep) : xml(out, 0), keep(keep) {}

    const CEGUI::String& getDefaultResourceGroup() const override
    {
        return CEGUI::WindowManager::getDefaultResourceGroup();
    }
    void elementStart(const CEGUI::String& element, const CEGUI::XMLAttributes& attributes) override
    {
        // If a child "Side" is not kept, its start at depth 3 sets skipDepth to 3. A property
        // inside it ends at depth 4 and changes nothing; the end of "Side" at depth 3 clears
        // skipDepth, so the next sibling is tested afresh. Elements at depth 3 other than windows
        // are copied.
        ++depth;
        if (!skipDepth && depth == 3 && element == "Window" && !kept(attributes.getValueAsString("name")))
            skipDepth = depth;
        if (skipDepth)
            return;
        xml.openTag(element);
        for (size_t i = 0; i < attributes.getCount(); ++i)
            xml.attribute(attributes.getName(i), attributes.getValue(i));
    }
    void elementEnd(const CEGUI::String&) override
    {
        if (!skipDepth)
            xml.closeTag();
        else if (skipDepth == depth)
            skipDepth = 0;
        --depth;
    }
    void text(const CEGUI::String& text) override
    {
        if (!skipDepth)
            xml.text(text);
    }

private:
    bool kept(const CEGUI::String& name) const
    {
        for (const char* k : keep)
            if (name == k)
                return true;
        return false;
    }

    CEGUI::XMLSerializer xml;
    std::initializer_list<const char*> keep;
    int depth = 0;
    int skipDepth = 0;
};

}  // namespace

CEGUI::Window* loadLayoutTopWith(const char* layout, std::initializer_list<const char*> children)
{
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    if (!manager)
        return nullptr;
    try {
        // The inner scope ends the filter and its serializer before the text is read, so anything
        // written on closing is already in the stream.
        std::ostringstream out;
        {
            LayoutChildFilter filter(out, children);
            CEGUI::System::getSingleton().getXMLParser()->parseXMLFile(filter, layout, "",
                                                                       CEGUI::WindowManager::getDefaultResourceGroup());
        }
        return manager->loadLayoutFromString(CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(out.str().c_str())));
    } catch (const CEGUI::Exception& error) {
        consolePrint(std::string("无法读取界面文件 ") + layout + ": " + error.getMessage().c_str(), kConsoleError);
        return nullptr;
    }
}

CEGUI::Window* loadDialogLayoutRoot(const char* layout, const char* rootName)
{
    // Only the root's branch of the file is made (the first part of its name's path).
    const std::string branch = std::string(rootName).substr(0, std::string(rootName).find('/'));
    CEGUI::Window* top = loadLayoutTopWith(layout, {branch.c_str()});
    if (!top)
        return nullptr;
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    CEGUI::Window* root = top->getChild(rootName);
    // Destroying a window also destroys its children, so the root is taken out before top goes.
    top->removeChild(root);
    manager->destroyWindow(top);
    root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    root->setVisible(false);
    return root;
}

CEGUI::Window* takeDialogRoot(GUI_Base& dialog, const char* layout, const char* rootName)
{
    CEGUI::Window* root = loadDialogLayoutRoot(layout, rootName);
    if (!root)
        return nullptr;
    dialog.setRootWindow(root);
    // Only the pixel offsets count: a width of 640 pixels gives 640, and a relative share would
    // not be included.
    dialog.width = uint32_t(root->getWidth().d_offset);
    dialog.height = uint32_t(root->getHeight().d_offset);
    root->setMaxSize(CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    return root;
}

void destroyDialogRoot(GUI_Base& dialog)
{
    CEGUI::Window* root = dialog.rootWindow();
    if (!root || !CEGUI::WindowManager::getSingletonPtr())
        return;
    dialog.detach();
    CEGUI::WindowManager::getSingleton().destroyWindow(root);
    dialog.setRootWindow(nullptr);
}

void destroyFoldDialog(GUI_Base& dialog, std::unique_ptr<Widget_FoldWin>& fold, CEGUI::Window* content)
{
    if (!CEGUI::WindowManager::getSingletonPtr() || !fold)
        return;
    dialog.detach();
    // Read before fold.reset(), since the pointer is reached through fold. The content leaves its
    // parent first, so that destroying the frame does not take it along and it is destroyed once,
    // by its own call. Afterwards fold is null and a second call returns at once.
    CEGUI::Window* outer = fold->outer;
    if (content && content->getParent())
        content->getParent()->removeChild(content);
    fold.reset();
    dialog.setRootWindow(nullptr);
    CEGUI::WindowManager::getSingleton().destroyWindow(content);
    CEGUI::WindowManager::getSingleton().destroyWindow(outer);
}

bool isToggleSelected(const CEGUI::Window* window)
{
    // The cast gives null for a null window or another window type, which then reads as not
    // selected.
    const auto* button = dynamic_cast<const CEGUI::ToggleButton*>(window);
    return button && button->isSelected();
}

void setToggleSelected(CEGUI::Window* window, bool on)
{
    if (auto* button = dynamic_cast<CEGUI::ToggleButton*>(window))
        button->setSelected(on);
}

// The shown button may be in the list or be the multiple one; skipping it while clearing spares it
// an off-and-on change. A null shown clears them all, as setToggleSelected ignores null.
void selectOnlyToggle(const std::vector<CEGUI::Window*>& buttons, CEGUI::Window* multiple, CEGUI::Window* shown)
{
    for (CEGUI::Window* b : buttons)
        if (b != shown)
            setToggleSelected(b, false);
    if (multiple != shown)
        setToggleSelected(multiple, false);
    setToggleSelected(shown, true);
}

}  // namespace zel
