// A layout's top window made with only some of its children: those children come out as a full
// load of the file makes them (types, names, every property, all the windows below), in the file's
// order, and the others are not made. Windows the file leaves unnamed get the toolkit's running
// names (fewer windows made, so other numbers); nothing looks windows up by those.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "GuiTestFixture.h"
#include "TestRegex.h"
#include "ui/DialogScopes.h"

namespace zel {
namespace {

using DialogScopes = testsupport::GuiTestFixture;

// Every window below and including w: its path, type and each property's value, one line each.
void describe(CEGUI::Window* w, const std::string& path, std::string& out)
{
    out += path + " : " + w->getType().c_str() + "\n";
    for (auto it = w->getPropertyIterator(); !it.isAtEnd(); ++it) {
        const CEGUI::String& name = it.getCurrentKey();
        if (w->isPropertyPresent(name) && it.getCurrentValue()->isReadable())
            out += "  " + std::string(name.c_str()) + "=" + w->getProperty(name).c_str() + "\n";
    }
    for (size_t i = 0; i < w->getChildCount(); ++i) {
        CEGUI::Window* child = w->getChildAtIdx(i);
        describe(child, path + "/" + child->getName().c_str(), out);
    }
}

std::vector<std::string> childNames(CEGUI::Window* top)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < top->getChildCount(); ++i)
        if (!top->getChildAtIdx(i)->isAutoWindow())
            names.push_back(top->getChildAtIdx(i)->getName().c_str());
    return names;
}

// The top window's own lines of describe().
std::string describeTop(CEGUI::Window* w)
{
    std::string out = std::string(w->getName().c_str()) + " : " + w->getType().c_str() + "\n";
    for (auto it = w->getPropertyIterator(); !it.isAtEnd(); ++it) {
        const CEGUI::String& name = it.getCurrentKey();
        if (w->isPropertyPresent(name) && it.getCurrentValue()->isReadable())
            out += "  " + std::string(name.c_str()) + "=" + w->getProperty(name).c_str() + "\n";
    }
    return out;
}

TEST_F(DialogScopes, ATopWithSomeChildrenMakesThemAsTheWholeFileDoes)
{
    struct Case {
        const char* layout;
        std::initializer_list<const char*> keep;
        std::vector<std::string> expected;
    };
    // An array, not a vector: the lists of names live as long as the array itself, where a vector
    // copied them out of a temporary whose lists ended with its statement.
    const Case cases[] = {
        {"LayoutEdit.layout", {"PicFrameEdit"}, {"PicFrameEdit"}},
        {"LayoutEdit.layout", {"TitleCountLayer", "ContentEdit", "LabelTips"}, {"ContentEdit", "LabelTips", "TitleCountLayer"}},
        {"LayoutEdit.layout", {"NumberLayered"}, {"NumberLayered"}},
        {"LayoutEdit.layout", {"StairTotalSetting"}, {"StairTotalSetting"}},
        {"LayoutEdit.layout", {"NoSuchPanel"}, {}},
        {"PlateSetting.layout", {"LiftSetting"}, {"LiftSetting"}},
        {"WinLayersPop.layout", {"WinLayersTree", "BeamBreak"}, {"BeamBreak", "WinLayersTree"}},
        {"prefeb.layout", {"Wall22"}, {"Wall22"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        CEGUI::Window* whole = loadLayoutTop(c.layout);
        CEGUI::Window* top = loadLayoutTopWith(c.layout, c.keep);
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(childNames(top), c.expected);
        std::string own, reference = describeTop(whole);
        describe(top, top->getName().c_str(), own);
        for (size_t i = 0; i < whole->getChildCount(); ++i) {
            CEGUI::Window* child = whole->getChildAtIdx(i);
            for (const char* k : c.keep)
                if (child->getName() == k)
                    describe(child, std::string(whole->getName().c_str()) + "/" + k, reference);
        }
        // Windows the file leaves unnamed take the toolkit's running names, which differ.
        const ::testsupport::Regex running("__cewin_uid_[0-9]+");
        EXPECT_EQ(running.replace(own, "__cewin_uid_"), running.replace(reference, "__cewin_uid_"));
        EXPECT_GT(own.size(), 1000u);
        wm().destroyWindow(top);
        wm().destroyWindow(whole);
        VORN::GuiSystem::freeDeadWindows();
    }
}

TEST_F(DialogScopes, AMissingLayoutGivesNoWindow)
{
    EXPECT_EQ(loadLayoutTopWith("NoSuchFile.layout", {"PicFrameEdit"}), nullptr);
}

}  // namespace
}  // namespace zel
