// The dialog base on the null renderer: position keys from the demangled class name, docking and
// the child list, forwarding, showing and hiding, the stored window position, and Tab order and
// navigation through the input adapter (a chain of boxes 4 px apart included).
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "GuiTestFixture.h"
#include "TestSupport.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "ui/GUI_Base.h"
#include "ui/TabOrder.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Vector3.h"

// Test dialogs named as the program's dialogs are (the position key comes from the class name), in
// a namespace of their own so that they never meet the program's classes.
namespace keytest {
class GUI_AutoSaveSet : public zel::GUI_Base {};
namespace inner {
class GUI_Nested : public zel::GUI_Base {};
}  // namespace inner
template <typename T>
class GUI_Generic : public zel::GUI_Base {};
}  // namespace keytest

namespace zel {

class GUI_Recorder : public GUI_Base {
public:
    void leaveMode() override
    {
        ++leaves;
        GUI_Base::leaveMode();
    }
    void refresh() override
    {
        ++refreshes;
        GUI_Base::refresh();
    }
    void handleId(uint32_t id) override { ids.push_back(id); }
    bool onSelectionChanged(void*) override
    {
        ++selections;
        return true;
    }
    bool onDisplayStateChanged() override { return true; }
    bool pickCapturedPoint(const VORN::Vector3&) override
    {
        ++captured;
        return true;
    }
    int leaves = 0, refreshes = 0, selections = 0, captured = 0;
    std::vector<uint32_t> ids;
};

namespace {

using testsupport::ceguiText;

TEST(GUI_BaseKey, PositionKeyIsTheDemangledClassNameWithoutItsNamespace)
{
    struct Case {
        std::string key;
        std::string expected;
    };
    keytest::GUI_AutoSaveSet autoSave;
    keytest::inner::GUI_Nested nested;
    keytest::GUI_Generic<unsigned int> generic;
    GUI_Base plain;
    const Case cases[] = {
        {autoSave.makeWindowPositionKey(), "WINPOS_GUI_AutoSaveSet"},
        // Only the first "::" is cut.
        {nested.makeWindowPositionKey(), "WINPOS_inner::GUI_Nested"},
        // A blank left in the name after the cut becomes "_".
        {generic.makeWindowPositionKey(), "WINPOS_GUI_Generic<unsigned_int>"},
        {plain.makeWindowPositionKey(), "WINPOS_GUI_Base"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, c.expected);
    // The key never changes between calls (a mangled name would not be found again by a reader
    // that spells the class name).
    EXPECT_EQ(autoSave.makeWindowPositionKey(), autoSave.makeWindowPositionKey());
}

TEST(GUI_BaseForwarding, ChildrenGetNotificationsAndBoolAnswersOfTheBaseStayFalse)
{
    GUI_Recorder owner, a, b;
    a.attach(nullptr, &owner);
    b.attach(nullptr, &owner);
    a.attach(nullptr, &owner);  // detached first, then appended again: still once in the list
    EXPECT_EQ(owner.children(), (std::vector<GUI_Base*>{&b, &a}));
    EXPECT_EQ(a.owner(), &owner);

    owner.refresh();
    EXPECT_EQ(a.refreshes, 1);
    EXPECT_EQ(b.refreshes, 1);
    // The base's answers are false even when every child says true.
    EXPECT_FALSE(owner.GUI_Base::onSelectionChanged(nullptr));
    EXPECT_EQ(a.selections, 1);
    EXPECT_FALSE(owner.GUI_Base::onDisplayStateChanged());
    EXPECT_FALSE(owner.GUI_Base::pickCapturedPoint(VORN::Vector3(1, 2, 3)));
    EXPECT_EQ(b.captured, 1);
    std::array<VORN::Plane, 6> volume{};
    EXPECT_FALSE(owner.GUI_Base::pickRay(volume));
    EXPECT_FALSE(owner.GUI_Base::pickPoint(VORN::Vector3(0, 0, 0)));

    owner.handleIds({7, 3, 9});
    EXPECT_EQ(owner.ids, (std::vector<uint32_t>{7, 3, 9}));

    a.detach();
    EXPECT_EQ(owner.children(), (std::vector<GUI_Base*>{&b}));
    EXPECT_EQ(a.owner(), nullptr);
    // Hiding reaches the children and leaves every mode.
    owner.setVisible(false);
    EXPECT_EQ(owner.leaves, 1);
    EXPECT_EQ(b.leaves, 2) << "once forwarded by the owner, once by its own hiding";
    EXPECT_EQ(a.leaves, 0);
}

TEST(GUI_BaseForwarding, OwnerAndChildMayBeDestroyedInEitherOrder)
{
    // A child that goes first leaves the owner's list: the owner forwards to the others only.
    GUI_Recorder owner, kept;
    kept.attach(nullptr, &owner);
    {
        GUI_Recorder gone;
        gone.attach(nullptr, &owner);
        EXPECT_EQ(owner.children(), (std::vector<GUI_Base*>{&kept, &gone}));
    }
    EXPECT_EQ(owner.children(), (std::vector<GUI_Base*>{&kept}));
    owner.refresh();
    EXPECT_EQ(kept.refreshes, 1);

    // An owner that goes first leaves its children without an owner; detaching them later is
    // harmless.
    GUI_Recorder child;
    {
        GUI_Recorder shortLived;
        child.attach(nullptr, &shortLived);
        EXPECT_EQ(child.owner(), &shortLived);
    }
    EXPECT_EQ(child.owner(), nullptr);
    child.detach();
    EXPECT_EQ(child.owner(), nullptr);
}

using GUI_BaseWindows = testsupport::GuiTestFixture;

TEST_F(GUI_BaseWindows, DockedDialogShowsInPlaceAndIsVisibleOnlyInTheDisplayedTree)
{
    GUI_Recorder dialog;
    CEGUI::Window* root = make("DefaultWindow", 0, 0, 100, 100);
    mRoot->removeChild(root);
    dialog.setRootWindow(root);
    dialog.setVisible(true);
    EXPECT_FALSE(dialog.isVisible()) << "not hung into the displayed window tree";

    CEGUI::Window* area = make("DefaultWindow", 10, 10, 300, 300);
    dialog.attach(area, nullptr);
    EXPECT_EQ(root->getParent(), area);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.viewWindow(), nullptr) << "a docked dialog never floats";
    area->setVisible(false);
    EXPECT_FALSE(dialog.isVisible()) << "an ancestor is hidden";
    area->setVisible(true);
    dialog.disable();
    EXPECT_TRUE(root->isDisabled());
    dialog.enable();
    EXPECT_FALSE(root->isDisabled());
    dialog.setVisible(false);
    EXPECT_FALSE(root->isVisible());
    EXPECT_EQ(dialog.leaves, 1);
    dialog.detach();
    EXPECT_EQ(root->getParent(), nullptr);
    wm().destroyWindow(root);
}

TEST_F(GUI_BaseWindows, FloatingDialogReadsItsStoredPositionOnce)
{
    // The settings file goes to a folder of the test's own.
    ::testsupport::TempDir start;
    const std::string previousStart = startupFolder;
    setStartupFolderForTesting(start.str());
    setCurrentUserName("tester");
    userSettings.clear();
    struct Case {
        const char* stored;
        int32_t x, y;
    };
    const Case cases[] = {
        {"120 80", 120, 80},
        {"120\t80", 120, 80},
        {"120", GUI_Base::kCentredPosition, GUI_Base::kCentredPosition},
        {"", GUI_Base::kCentredPosition, GUI_Base::kCentredPosition},
    };
    for (const Case& c : cases) {
        keytest::GUI_AutoSaveSet dialog;
        CEGUI::Window* root = wm().createWindow("DefaultWindow");
        dialog.setRootWindow(root);
        setSettingValue("tester", "WINPOS_GUI_AutoSaveSet", c.stored);
        dialog.setVisible(true);  // no window layer here: it stays without a view window
        EXPECT_TRUE(dialog.positionLoaded()) << c.stored;
        EXPECT_EQ(dialog.x, c.x) << c.stored;
        EXPECT_EQ(dialog.y, c.y) << c.stored;
        // Later changes of the setting are not read again for this dialog.
        setSettingValue("tester", "WINPOS_GUI_AutoSaveSet", "5 6");
        dialog.setVisible(false);
        dialog.setVisible(true);
        EXPECT_EQ(dialog.x, c.x) << c.stored;
        dialog.setRootWindow(nullptr);
        wm().destroyWindow(root);
    }
    userSettings.clear();
    setStartupFolderForTesting(previousStart);
}

TEST_F(GUI_BaseWindows, RememberedTextIsTheTextAtActivation)
{
    GUI_Base dialog;
    CEGUI::Window* box = make("centre/Editbox", 10, 10, 100, 24);
    box->setText("12.5");
    box->subscribeEvent(CEGUI::Window::EventActivated, CEGUI::Event::Subscriber(&GUI_Base::rememberActivatedText, &dialog));
    box->activate();
    EXPECT_EQ(GUI_Base::lastActivatedText(), "12.5");
}

// ---- Tab order ----------------------------------------------------------------------------------

TEST(TabOrder, RowsFirstThenLeftToRight)
{
    using P = std::pair<float, float>;
    struct Case {
        std::vector<P> boxes;
        std::vector<P> expected;
    };
    const Case cases[] = {
        // Tops 4 px apart: one row, ordered by x.
        {{{50, 4}, {10, 0}}, {{10, 0}, {50, 4}}},
        // 5 px apart: two rows, ordered by y.
        {{{10, 5}, {50, 0}}, {{50, 0}, {10, 5}}},
        // A chain 4 px apart: a box joins a row only when it is less than 5 px below the row's first.
        {{{50, 0}, {40, 4}, {30, 8}, {20, 12}, {10, 16}, {0, 20}},
         {{40, 4}, {50, 0}, {20, 12}, {30, 8}, {0, 20}, {10, 16}}},
    };
    for (const Case& c : cases) {
        std::vector<P> boxes = c.boxes;
        sortReadingOrder(boxes.begin(), boxes.end(), [](const P& p) { return p; });
        EXPECT_EQ(boxes, c.expected);
    }
}

TEST(TabOrder, LongChainOfBoxesFourPixelsApartStaysInItsRange)
{
    // Pairwise "within 5 px" is not transitive over such a chain; sorting must still order every
    // box exactly once (under ASan an off-range sort would be caught here).
    using P = std::pair<float, float>;
    std::vector<P> boxes;
    for (int i = 0; i < 200; ++i)
        boxes.push_back(P(float((i * 37) % 101), float(i * 4)));
    std::vector<P> sorted = boxes;
    sortReadingOrder(sorted.begin(), sorted.end(), [](const P& p) { return p; });
    std::vector<P> a = boxes, b = sorted;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    for (size_t i = 1; i < sorted.size(); ++i) {
        const int rowA = int(sorted[i - 1].second) / 8, rowB = int(sorted[i].second) / 8;
        ASSERT_LE(rowA, rowB) << i;
        if (rowA == rowB) {
            EXPECT_LT(sorted[i - 1].first, sorted[i].first) << i;
        }
    }
}

class GUI_TabDialog : public GUI_Base {
public:
    std::vector<CEGUI::Window*> boxes;
};

class GUI_BaseTab : public testsupport::GuiTestFixture {
protected:
    // Boxes at the given positions, in the order given, in Tab group 1.
    void build(const std::vector<std::pair<float, float>>& positions)
    {
        for (auto [x, y] : positions) {
            CEGUI::Window* box = make("centre/Editbox", x, y, 60, 20);
            box->setText(ceguiText("v" + std::to_string(dialog.boxes.size())));
            dialog.boxes.push_back(box);
            dialog.addToTabGroup(1, box);
        }
    }
    int active() const
    {
        for (size_t i = 0; i < dialog.boxes.size(); ++i)
            if (dialog.boxes[i]->isActive())
                return int(i);
        return -1;
    }
    int tabFrom(int i)
    {
        dialog.boxes[size_t(i)]->activate();
        key(CEGUI::Key::Tab);
        return active();
    }
    GUI_TabDialog dialog;
};

TEST_F(GUI_BaseTab, TabMovesToTheNextVisibleBoxInReadingOrderAndWraps)
{
    // Given out of order: box 0 is second in reading order, box 2 first.
    build({{200, 10}, {10, 50}, {10, 10}, {10, 90}});
    dialog.addToTabGroup(-1, make("centre/Editbox", 300, 300, 60, 20));  // group -1: not registered
    struct Case {
        int from;
        int to;
    };
    for (const Case& c : std::vector<Case>{{2, 0}, {0, 1}, {1, 3}, {3, 2}}) {
        EXPECT_EQ(tabFrom(c.from), c.to) << "from " << c.from;
        auto* box = static_cast<CEGUI::Editbox*>(dialog.boxes[size_t(c.to)]);
        EXPECT_EQ(box->getSelectionStartIndex(), 0u);
        EXPECT_EQ(box->getSelectionLength(), box->getText().length()) << "the whole text is selected";
    }
    // Invisible boxes are skipped.
    dialog.boxes[1]->setVisible(false);
    EXPECT_EQ(tabFrom(0), 3);
    // With every other box invisible the focus stays.
    dialog.boxes[0]->setVisible(false);
    dialog.boxes[2]->setVisible(false);
    EXPECT_EQ(tabFrom(3), 3);
}

TEST_F(GUI_BaseTab, NothingMovesWhileTheDialogFillsItsWidgets)
{
    build({{10, 10}, {100, 10}});
    dialog.updating = true;
    EXPECT_EQ(tabFrom(0), 0);
    dialog.updating = false;
    EXPECT_EQ(tabFrom(0), 1);
}

TEST_F(GUI_BaseTab, ChainOfBoxesFourPixelsApart)
{
    std::vector<std::pair<float, float>> positions;
    for (int i = 0; i < 24; ++i)
        positions.emplace_back(float(300 - 10 * i), float(4 * i));
    build(positions);
    dialog.sortTabGroups();
    const std::vector<CEGUI::Window*>& sorted = dialog.tabGroups()[1];
    ASSERT_EQ(sorted.size(), dialog.boxes.size());
    // Rows of two (tops 0/4, 8/12, ...), left to right inside a row.
    for (size_t i = 0; i + 1 < sorted.size(); i += 2) {
        EXPECT_EQ(sorted[i], dialog.boxes[i + 1]);
        EXPECT_EQ(sorted[i + 1], dialog.boxes[i]);
    }
    // Tab walks the reading order.
    EXPECT_EQ(tabFrom(1), 0);
    EXPECT_EQ(tabFrom(0), 3);
}

}  // namespace
}  // namespace zel
