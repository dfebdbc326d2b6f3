// A layout's top window made with only some of its children: those children come out as a full
// load of the file makes them (types, names, every property, all the windows below), in the file's
// order, and the others are not made.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "GuiTestFixture.h"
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

TEST_F(DialogScopes, ATopWithSomeChildrenMakesThemAsTheWholeFileDoes)
{
    struct Case {
        std::initializer_list<const char*> keep;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {{"PicFrameEdit"}, {"PicFrameEdit"}},
        {{"TitleCountLayer", "ContentEdit", "LabelTips"}, {"ContentEdit", "LabelTips", "TitleCountLayer"}},
        {{"NumberLayered"}, {"NumberLayered"}},
        {{"StairTotalSetting"}, {"StairTotalSetting"}},
        {{"NoSuchPanel"}, {}},
    };
    CEGUI::Window* whole = loadLayoutTop("LayoutEdit.layout");
    ASSERT_NE(whole, nullptr);
    for (const Case& c : cases) {
        CEGUI::Window* top = loadLayoutTopWith("LayoutEdit.layout", c.keep);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(childNames(top), c.expected);
        std::string own, reference;
        describe(top, top->getName().c_str(), own);
        // The top window itself as the file has it, then the kept children.
        reference += std::string(whole->getName().c_str()) + " : " + whole->getType().c_str() + "\n";
        for (auto it = whole->getPropertyIterator(); !it.isAtEnd(); ++it) {
            const CEGUI::String& name = it.getCurrentKey();
            if (whole->isPropertyPresent(name) && it.getCurrentValue()->isReadable())
                reference += "  " + std::string(name.c_str()) + "=" + whole->getProperty(name).c_str() + "\n";
        }
        for (size_t i = 0; i < whole->getChildCount(); ++i) {
            CEGUI::Window* child = whole->getChildAtIdx(i);
            for (const char* k : c.keep)
                if (child->getName() == k)
                    describe(child, std::string(whole->getName().c_str()) + "/" + k, reference);
        }
        EXPECT_EQ(own, reference);
        wm().destroyWindow(top);
    }
    wm().destroyWindow(whole);
    VORN::GuiSystem::freeDeadWindows();
}

TEST_F(DialogScopes, AMissingLayoutGivesNoWindow)
{
    EXPECT_EQ(loadLayoutTopWith("NoSuchFile.layout", {"PicFrameEdit"}), nullptr);
}

}  // namespace
}  // namespace zel
