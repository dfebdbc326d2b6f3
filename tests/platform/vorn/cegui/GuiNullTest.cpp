// GUI logic on CEGUI's null renderer: the "centre" scheme and fonts load, the widget types take
// the properties the dialogs set, edit boxes validate from code and from layouts, and the input
// adapter raises the semantic and cursor-activate events.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "TestSupport.h"

#include "vorn/cegui/EditboxValidation.h"
#include "vorn/cegui/GlyphOnDemandFont.h"
#include "vorn/cegui/GuiNames.h"
#include "vorn/cegui/GuiSystem.h"
#include "vorn/cegui/SemanticEvent.h"

namespace VORN {
namespace {

// CEGUI::String takes a plain char pointer as one code point per byte; the utf8 pointer makes it
// decode instead. So "中", three bytes in UTF-8, becomes one code point. Text outside ASCII must
// come through here.
CEGUI::String u8(const char* text) { return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(text)); }

// Fixture for tests that share one GuiSystem but get a fresh GuiWindow and root each. Widgets are
// hung under mRoot with add(), input goes in through mWindow->input(), and time moves only when a
// test changes mTime. Whatever a test changes in the shared system, such as a font size, it must
// put back, as later tests see it.
class GuiNullTest : public ::testing::Test {
protected:
    // Made once for the suite, as CEGUI's managers are singletons and loading the scheme and fonts
    // belongs to the start. It must be gone before another suite makes its own.
    static void SetUpTestSuite() { sGui = new GuiSystem(GuiBackend::createNull(), CEGUI::Sizef(800, 600)); }
    static void TearDownTestSuite()
    {
        delete sGui;
        sGui = nullptr;
    }

    void SetUp() override
    {
        mWindow = sGui->createWindow(CEGUI::Sizef(800, 600));
        mRoot = wm().createWindow("DefaultWindow", "root");
        // A UDim is a scale and an offset in pixels: (1, 0) on the far edges makes the root fill
        // the whole 800 by 600 surface, so its children's pixel positions are also cursor
        // positions.
        mRoot->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        mWindow->context().setRootWindow(mRoot);
        mTime = 100.0;
        // The input adapter reads its time from here, so multi-click tests need no real waiting
        // and do not depend on the machine's speed. The value is in seconds.
        mWindow->input().setClock([this] { return mTime; });
    }
    void TearDown() override
    {
        // The root is taken out of the context before it is destroyed, so the context keeps no
        // pointer to it. destroyWindow only moves windows to the dead pool; cleanDeadPool frees
        // them, while the GuiWindow still exists.
        mWindow->context().setRootWindow(nullptr);
        wm().destroyWindow(mRoot);
        wm().cleanDeadPool();
        sGui->destroyWindow(mWindow);
    }

    static CEGUI::WindowManager& wm() { return CEGUI::WindowManager::getSingleton(); }

    // Makes a widget with its position and size in pixels, relative to the root. The root owns it
    // from then on, so TearDown destroys it along with the root and tests need not do so. Names
    // must differ among live children of the root.
    CEGUI::Window* add(const char* type, const char* name, float x, float y, float w, float h)
    {
        CEGUI::Window* window = wm().createWindow(type, name);
        // URect takes edges, not a size: x 100 and w 200 give left 100 and right 300.
        window->setArea(CEGUI::URect(CEGUI::UDim(0, x), CEGUI::UDim(0, y), CEGUI::UDim(0, x + w), CEGUI::UDim(0, y + h)));
        mRoot->addChild(window);
        return window;
    }

    // Records the semantic events that reach a window.
    std::vector<std::pair<int, CursorSource>> recordSemantics(CEGUI::Window* window, bool handle = true)
    {
        // The events gather in mSemantics, emptied here so that a test counts from zero. The
        // subscription lasts as long as the window; a test that wants a new count clears the
        // vector itself.
        mSemantics.clear();
        subscribeGuiEvent(window, GuiEvents::SemanticEvent, CEGUI::Event::Subscriber([this, handle](const CEGUI::EventArgs& a) {
            const auto& args = static_cast<const SemanticEventArgs&>(a);
            mSemantics.emplace_back(args.d_semanticValue, args.d_payload);
            // The return value tells CEGUI whether the event counts as handled by this window.
            return handle;
        }));
        return {};
    }

    // One full click without a drag. The position goes in first because a button event carries no
    // place of its own and acts where the cursor already is. mTime stands still during it, so the
    // time between clicks is just what the test adds.
    void click(float x, float y, CEGUI::MouseButton button = CEGUI::LeftButton)
    {
        mWindow->input().injectMousePosition(x, y);
        mWindow->input().injectMouseButtonDown(button);
        mWindow->input().injectMouseButtonUp(button);
    }

    // Press and release as a pair, so no key stays down for the next step.
    void key(CEGUI::Key::Scan scan)
    {
        mWindow->input().injectKeyDown(scan);
        mWindow->input().injectKeyUp(scan);
    }

    static GuiSystem* sGui;
    GuiWindow* mWindow = nullptr;
    CEGUI::Window* mRoot = nullptr;
    // Seconds on the test's own clock; SetUp starts each test at 100.
    double mTime = 0;
    // Semantic value and the cursor source that raised it, in order of arrival.
    std::vector<std::pair<int, CursorSource>> mSemantics;
};

GuiSystem* GuiNullTest::sGui = nullptr;

// Creating a window of a type that no loaded scheme maps throws, so this finds a type missing from
// the scheme or a look that cannot be built.
TEST_F(GuiNullTest, SchemeGivesEveryWidgetTypeTheDialogsUse)
{
    const char* types[] = {"centre/StaticImage", "centre/LabelBlack", "centre/Editbox", "centre/ButtonIcon",
                           "centre/Label", "centre/Static", "centre/LabelMulti", "centre/Checkbox",
                           "centre/Editbox_Tab", "centre/VerticalScrollbar", "centre/ButtonStatic",
                           "centre/StaticImage_Tab", "centre/RadioButton", "centre/ButtonText",
                           "centre/StaticImageText", "centre/RadiobuttonMulti", "centre/Editbox_TreeView",
                           "centre/Combobox", "centre/CheckboxMulti", "centre/Tooltip",
                           "centre/StaticImageFrameBottom", "centre/Label_WithFrame", "centre/Combobox_small",
                           "centre/ButtonPopMenu", "centre/FrameWindow", "centre/Listbox", "centre/MultiLineEditbox"};
    for (const char* type : types) {
        // Declared outside the assertion, as the macro runs its statement in a block of its own.
        CEGUI::Window* window = nullptr;
        // No name is given, so CEGUI makes a unique one and the siblings under the root cannot
        // clash.
        ASSERT_NO_THROW(window = wm().createWindow(type)) << type;
        mRoot->addChild(window);
    }
}

// Sets each pair on a new widget, so that no value set before can influence the next. It shows
// that the look knows the property and accepts the text; the value is not read back.
TEST_F(GuiNullTest, WidgetsTakeTheLookPropertiesTheDialogsSet)
{
    struct Set {
        const char* type;
        const char* property;
        const char* value;
    };
    const Set sets[] = {
        {"centre/StaticImage", "FrameEnabled", "false"},
        {"centre/StaticImage", "BackgroundEnabled", "true"},
        {"centre/StaticImage", "FrameColours", "FF656C76"},
        {"centre/StaticImage", "BackgroundColours", "FFE6E6E6"},
        {"centre/StaticImage", "Image", "centre/ToolBarBK"},
        {"centre/StaticImage", "HorzFormatting", "CentreAligned"},
        {"centre/Editbox", "NormalTextColour", "ffed0e0e"},
        {"centre/Editbox", "SelectedTextColour", "ffce2020"},
        {"centre/Editbox", "InactiveSelectionColour", "ff334553"},
        {"centre/Editbox", "FrameEnabled", "false"},
        {"centre/ButtonIcon", "Image", "toolbar/add"},
        {"centre/ButtonIcon", "BKNormalColours", "FFE6E6E6"},
        {"centre/ButtonIcon", "BKHoverColours", "FFCCCCCC"},
        {"centre/ButtonIcon", "BKPushedColours", "FFAAAAAA"},
        {"centre/ButtonIcon", "BKPushedOffColours", "FFE6E6E6"},
        {"centre/ButtonIcon", "BKDisabledColours", "FFF0F0F0"},
        {"centre/ButtonIcon", "ImageHorzFormatting", "CentreAligned"},
        {"centre/ButtonIcon", "ImageVertFormatting", "CentreAligned"},
        {"centre/ButtonPopMenu", "HorzFormatting", "LeftAligned"},
        {"centre/ButtonText", "HoverTextColour", "FF0A7AEA"},
        {"centre/Checkbox", "ImageNormal", "centre/Checkbox_box"},
        {"centre/Checkbox", "ImageSelected", "centre/Checkbox_check"},
        {"centre/CheckboxMulti", "NormalSelectTextColour", "FF000000"},
        {"centre/CheckboxMulti", "HorzImage", "LeftAligned"},
        {"centre/RadioButton", "ImageSelected", "centre/Checkbox_point"},
        {"centre/RadiobuttonMulti", "NormalSelectBKColour", "FF13CEFC"},
        {"centre/RadiobuttonMulti", "HoverSelectBKColour", "FF13CEFC"},
        {"centre/RadiobuttonMulti", "HoverSelectTextColour", "FF000000"},
        {"centre/RadiobuttonMulti", "HoverBKColour", "FFE6E6E6"},
        {"centre/Combobox", "NormalEditTextColour", "ffed0e0e"},
        {"centre/Combobox", "SelectedEditTextColour", "ffce2020"},
        {"centre/Label", "NormalTextColour", "FF000000"},
        {"centre/LabelBlack", "TextColours", "FF000000"},
    };
    for (const Set& set : sets) {
        CEGUI::Window* window = wm().createWindow(set.type);
        mRoot->addChild(window);
        ASSERT_NO_THROW(setGuiProperty(window, set.property, set.value)) << set.type << " " << set.property;
        // Asked by the name as written in the table, without the mapping of guiPropertyName. A
        // name that is mapped to another, as CursorImage is, does not fit in this table.
        EXPECT_TRUE(window->isPropertyPresent(set.property)) << set.type << " " << set.property;
    }
}

TEST_F(GuiNullTest, ComboboxEditColoursReachItsEditBox)
{
    auto* combo = static_cast<CEGUI::Combobox*>(add("centre/Combobox", "combo", 10, 10, 100, 100));
    combo->setProperty("NormalEditTextColour", "ffed0e0e");
    // The property set on the combobox is passed on to its child edit box. CEGUI keeps a colour
    // for each corner, so the one value ffed0e0e reads back four times and in capitals.
    EXPECT_EQ(combo->getEditbox()->getProperty("NormalTextColour"), "tl:FFED0E0E tr:FFED0E0E bl:FFED0E0E br:FFED0E0E");
}

TEST_F(GuiNullTest, SixFontsOverWqyWithTheGradeSymbols)
{
    const char* names[] = {"Font_small", "Font_normal", "Font_medium", "Font_numb_dia_song", "Font_numb_dia_hei",
                           "Font_numb_dia_pixel"};
    for (const char* name : names) {
        ASSERT_TRUE(CEGUI::FontManager::getSingleton().isDefined(name)) << name;
        CEGUI::Font& font = CEGUI::FontManager::getSingleton().get(name);
        // A common Chinese character shows that the face behind the font has the Chinese glyphs,
        // next to the added symbols.
        EXPECT_TRUE(font.isCodepointAvailable(0x4E2D)) << name;  // 中
        for (CEGUI::utf32 symbol = 0xE530; symbol <= 0xE533; ++symbol)
            EXPECT_TRUE(font.isCodepointAvailable(symbol)) << name << " U+" << std::hex << symbol;
        // The code point just after the last symbol must be missing, which shows that the answer
        // above is not simply yes for everything.
        EXPECT_FALSE(font.isCodepointAvailable(0xE534)) << name;
    }
    // The four symbols are drawn, each different from the others.
    CEGUI::Font& font = CEGUI::FontManager::getSingleton().get("Font_medium");
    // String(1, symbol) is a text of one code point; its extent is in pixels. A missing or nearly
    // empty glyph would stay at or below the bound.
    for (CEGUI::utf32 symbol = 0xE530; symbol <= 0xE533; ++symbol)
        EXPECT_GT(font.getTextExtent(CEGUI::String(1, symbol)), 4.0f);
}

// Without pixels the fonts make each glyph alone on its first use; they measure as CEGUI's own
// FreeType font made with the same parameters (the oracle, which renders whole pages): the same
// advance, image size and offset for every glyph, the same text extents, also after a size
// change, for fixed and randomly picked code points of the face.
TEST_F(GuiNullTest, GlyphsMadeOnDemandMeasureAsCEGUIsOwnFont)
{
    std::vector<CEGUI::utf32> codes;
    // The printable ASCII characters, 0x20 to 0x7E: 95 codes.
    for (CEGUI::utf32 c = 0x20; c < 0x7F; ++c)
        codes.push_back(c);
    for (CEGUI::utf32 c = 0xE530; c <= 0xE533; ++c)
        codes.push_back(c);
    const CEGUI::String words = u8("钢筋保护层厚度墙板梁柱楼梯预制构件设置确定取消，。（）：°±×÷");
    // Indexing a CEGUI::String gives whole code points, not bytes, so each character adds one
    // code.
    for (size_t i = 0; i < words.length(); ++i)
        codes.push_back(words[i]);
    // A new seed for each run, so the picked code points change from run to run.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    const CEGUI::Font& face = CEGUI::FontManager::getSingleton().get("Font_small");
    // Only hits count: a code point the face lacks is drawn again, so the loop ends with exactly
    // 40 picks. The same one may come twice, which does no harm here.
    for (size_t picked = 0; picked < 40;) {
        const CEGUI::utf32 c = std::uniform_int_distribution<CEGUI::utf32>(0x20, 0xFFFF)(random);
        if (face.isCodepointAvailable(c)) {
            codes.push_back(c);
            ++picked;
        }
    }
    std::vector<CEGUI::String> lines;
    // Cuts the codes into texts of up to 20 to compare extents of whole lines. With 95 ASCII
    // codes, 4 symbols, 32 from the words and 40 picks there are 171: eight lines of 20 and a last
    // one of 11, which the std::min keeps inside the vector.
    for (size_t i = 0; i < codes.size(); i += 20) {
        CEGUI::String line;
        for (size_t j = i; j < std::min(codes.size(), i + 20); ++j)
            line += codes[j];
        lines.push_back(line);
    }
    // Compares both fonts glyph by glyph, then by line and by the font's own metrics. The
    // comparisons are exact, as both should get the same numbers from the same face and size.
    auto sameMeasures = [&](CEGUI::Font& oracle, CEGUI::Font& font, const char* when) {
        for (CEGUI::utf32 c : codes) {
            const CEGUI::FontGlyph* a = oracle.getGlyphData(c);
            const CEGUI::FontGlyph* b = font.getGlyphData(c);
            // The pointers are checked before they are used below. A failed ASSERT leaves only
            // this lambda, so the loop over the fonts still goes on to restore the size and
            // destroy the oracle.
            ASSERT_TRUE(a && b && a->getImage() && b->getImage()) << font.getName() << " U+" << std::hex << c;
            EXPECT_EQ(a->getAdvance(), b->getAdvance()) << font.getName() << " U+" << std::hex << c << when;
            EXPECT_EQ(a->getImage()->getRenderedSize(), b->getImage()->getRenderedSize())
                << font.getName() << " U+" << std::hex << c << when;
            EXPECT_EQ(a->getImage()->getRenderedOffset(), b->getImage()->getRenderedOffset())
                << font.getName() << " U+" << std::hex << c << when;
        }
        for (const CEGUI::String& line : lines)
            EXPECT_EQ(oracle.getTextExtent(line), font.getTextExtent(line)) << font.getName() << when;
        EXPECT_EQ(oracle.getLineSpacing(), font.getLineSpacing()) << font.getName() << when;
        EXPECT_EQ(oracle.getBaseline(), font.getBaseline()) << font.getName() << when;
    };

    size_t fonts = 0;
    // Walks the manager's own registry, so a font added by a scheme is tested without a list here.
    for (auto it = CEGUI::FontManager::getSingleton().getIterator(); !it.isAtEnd(); ++it, ++fonts) {
        auto* font = dynamic_cast<GlyphOnDemandFont*>(it.getCurrentValue());
        // A font of another class would mean that the start did not swap in the on-demand kind;
        // the cast then gives null and the test stops.
        ASSERT_NE(font, nullptr) << it.getCurrentKey();
        // All parameters are taken from the font under test, auto-scaling and native resolution
        // included, since these also decide the pixel size. The name needs its own suffix, as the
        // manager keeps fonts by name.
        auto& oracle = static_cast<CEGUI::FreeTypeFont&>(CEGUI::FontManager::getSingleton().createFreeTypeFont(
            font->getName() + "_oracle", font->getPointSize(), font->isAntiAliased(), font->getFileName(),
            "GeneratedFonts", font->getAutoScaled(), font->getNativeResolution()));
        sameMeasures(oracle, *font, "");
        // Each glyph asked for is made once, and no other.
        EXPECT_LE(font->renderedGlyphs(), codes.size()) << font->getName();
        const float size = font->getPointSize();
        oracle.setPointSize(size + 3);
        // Both fonts get the same new size. Glyphs made at the old size would now give the old
        // measures, so the second comparison shows that they are made again.
        font->setPointSize(size + 3);
        sameMeasures(oracle, *font, " after a size change");
        // The font belongs to the whole suite: later tests expect its first size.
        font->setPointSize(size);
        // The oracle is registered in the same manager the loop walks. Left there, it could be
        // reached as a font of its own, and being no GlyphOnDemandFont it would fail the cast.
        CEGUI::FontManager::getSingleton().destroy(oracle);
    }
    // Without the count, an empty registry would pass with nothing compared.
    EXPECT_EQ(fonts, 6u) << "seed " << seed;
}

TEST_F(GuiNullTest, FontSizeIsThePointSize)
{
    CEGUI::Font& font = CEGUI::FontManager::getSingleton().get("Font_numb_dia_hei");
    const float before = getFontSize(&font);
    // The size the font starts with; this holds only while every test that changes it sets it
    // back.
    EXPECT_FLOAT_EQ(before, 10.0f);
    // Set as text and read as a number, then read as text again: both ways lead to the same size,
    // and the text is "14" without decimals.
    setGuiProperty(&font, "Size", "14");
    EXPECT_FLOAT_EQ(getFontSize(&font), 14.0f);
    EXPECT_EQ(getGuiProperty(&font, "Size"), "14");
    setFontSize(&font, before);
    EXPECT_FLOAT_EQ(getFontSize(&font), before);
}

// Freeing dead windows drops CEGUI's per-window font-size subscriptions at once: windows that
// live on, and windows made afterwards, must still redraw when their font changes size.
TEST_F(GuiNullTest, WindowsHearFontSizeChangesAfterDeadWindowsAreFreed)
{
    CEGUI::Font& font = CEGUI::FontManager::getSingleton().get("Font_numb_dia_hei");
    const float before = getFontSize(&font);
    // Puts the window on the font under test and counts its invalidations, CEGUI's sign that it
    // must be redrawn.
    auto watch = [&](CEGUI::Window* window, int* count) {
        window->setFont(&font);
        window->subscribeEvent(CEGUI::Window::EventInvalidated, [count](const CEGUI::EventArgs&) {
            ++*count;
            return true;
        });
    };
    int survivorCount = 0, laterCount = 0, otherFontCount = 0;
    CEGUI::Window* survivor = add("centre/Label", "survivor", 10, 10, 200, 24);
    watch(survivor, &survivorCount);
    // The control: a label on another font, which must not redraw when the tested font changes.
    CEGUI::Window* otherFont = add("centre/Label", "other", 10, 40, 200, 24);
    otherFont->setFont("Font_small");
    otherFont->subscribeEvent(CEGUI::Window::EventInvalidated, [&](const CEGUI::EventArgs&) {
        ++otherFontCount;
        return true;
    });
    // These go to the dead pool, where they stay allocated until the next call frees them all
    // together.
    for (int i = 0; i < 50; ++i)
        wm().destroyWindow(add("centre/Label", ("dead" + std::to_string(i)).c_str(), 0, 0, 10, 10));
    GuiSystem::freeDeadWindows();
    EXPECT_TRUE(wm().isDeadPoolEmpty());
    // Made after the freeing, to show that new windows still get connected to their font.
    CEGUI::Window* later = add("centre/Label", "later", 10, 70, 200, 24);
    watch(later, &laterCount);

    // Creating the labels and setting their fonts may already have invalidated them, so counting
    // starts here.
    survivorCount = laterCount = otherFontCount = 0;
    // From 10 to 14 points: a real change, since setting the same size again need not tell anyone.
    setFontSize(&font, before + 4);
    EXPECT_GT(survivorCount, 0);
    EXPECT_GT(laterCount, 0);
    EXPECT_EQ(otherFontCount, 0);

    // A listener destroyed meanwhile is skipped, and a second free keeps the others listening.
    wm().destroyWindow(later);
    GuiSystem::freeDeadWindows();
    survivorCount = 0;
    // Does two things: it is the second size change the survivor must hear, and it gives the
    // shared font its first size back.
    setFontSize(&font, before);
    EXPECT_GT(survivorCount, 0);
    EXPECT_FLOAT_EQ(getFontSize(&font), before);
}

// Boxes sharing a validation string share its compiled pattern but validate on their own; a
// box given another pattern afterwards leaves the first one's boxes alone.
TEST_F(GuiNullTest, BoxesOnOnePatternValidateIndependently)
{
    auto* first = static_cast<CEGUI::Editbox*>(add("centre/Editbox", "first", 10, 10, 200, 24));
    auto* second = static_cast<CEGUI::Editbox*>(add("centre/Editbox", "second", 10, 40, 200, 24));
    first->setValidationString("[1-9][0-9]*");
    // The second box first shares the pattern of the first and is then moved to its own. If that
    // changed the shared pattern itself, the first box would start to take letters.
    second->setValidationString("[1-9][0-9]*");
    second->setValidationString("[a-z]*");
    const auto type = [&](CEGUI::Editbox* box, const char* text) {
        // Typed characters go to the active window, so each box is activated before its text is
        // sent.
        box->activate();
        for (const char* c = text; *c; ++c)
            mWindow->input().injectChar(static_cast<unsigned char>(*c));
    };
    // Traced against [1-9][0-9]*: the 0 cannot come first, a is no digit, 1 and 2 are taken, b is
    // refused, which leaves 12.
    type(first, "0a12b");
    // With [a-z]* only the 1 is refused, which leaves xy.
    type(second, "x1y");
    EXPECT_EQ(first->getText(), "12");
    EXPECT_EQ(second->getText(), "xy");
}

TEST_F(GuiNullTest, CursorNamesMapToMouseNames)
{
    // The name a caller may use, and the name this CEGUI knows it by.
    struct Pair {
        const char* later;
        const char* now;
    };
    const Pair events[] = {{"CursorMove", "MouseMove"}, {"CursorPressHold", "MouseButtonDown"},
                           {"CursorEntersArea", "MouseEntersArea"}, {"CursorLeavesArea", "MouseLeavesArea"},
                           {"CursorEntersSurface", "MouseEntersSurface"}, {"CursorLeavesSurface", "MouseLeavesSurface"},
                           {"Scroll", "MouseWheel"}, {"CursorActivate", "CursorActivate"},
                           {"SemanticEvent", "SemanticEvent"}, {"CharacterKey", "CharacterKey"}};
    // Names that need no translation, such as CharacterKey, must come back unchanged.
    for (const Pair& pair : events)
        EXPECT_EQ(guiEventName(pair.later), pair.now) << pair.later;
    const Pair properties[] = {{"CursorPassThroughEnabled", "MousePassThroughEnabled"},
                               {"CursorInputPropagationEnabled", "MouseInputPropagationEnabled"},
                               {"CursorAutoRepeatEnabled", "MouseAutoRepeatEnabled"},
                               {"CursorImage", "MouseCursorImage"}, {"Text", "Text"}};
    for (const Pair& pair : properties)
        EXPECT_EQ(guiPropertyName(pair.later), pair.now) << pair.later;
    CEGUI::Window* image = add("centre/StaticImage", "image", 0, 0, 10, 10);
    // The mapping in use: the setter gets one name, and CEGUI's own getter for the mouse property
    // shows that the value arrived.
    setGuiProperty(image, "CursorPassThroughEnabled", "true");
    EXPECT_TRUE(image->isMousePassThroughEnabled());
    setGuiProperty(image, "CursorInputPropagationEnabled", "true");
    EXPECT_TRUE(image->isMouseInputPropagationEnabled());
}

TEST_F(GuiNullTest, ValidationStringSetFromCodeRefusesInvalidTyping)
{
    auto* box = static_cast<CEGUI::Editbox*>(add("centre/Editbox", "count", 10, 10, 200, 24));
    // CEGUI throws here when the edit box has no regex matcher, so this also shows that one was
    // supplied.
    ASSERT_NO_THROW(box->setValidationString("[0-9]*"));
    box->activate();
    // Goes byte by byte, so the Chinese character arrives here as separate values below 256, none
    // of them a digit. The line after the loop sends it whole, as one code point.
    for (char c : std::string("1a2中3"))
        mWindow->input().injectChar(static_cast<unsigned char>(c));
    mWindow->input().injectChar(0x4E2D);
    EXPECT_EQ(box->getText(), "123");
}

TEST_F(GuiNullTest, PartialTextCanBeEmptiedWithBackspaceAndTypedAgain)
{
    auto* box = static_cast<CEGUI::Editbox*>(add("centre/Editbox", "count", 10, 10, 200, 24));
    // Needs at least one digit from 1 to 9, so an empty text does not match it fully but can still
    // grow into a match. Editing must let such partial texts through.
    box->setValidationString("[1-9]+[0-9]*");
    box->setText("5");
    box->activate();
    // Behind the 5, so that Backspace has a character to remove.
    box->setCaretIndex(1);
    key(CEGUI::Key::Backspace);
    EXPECT_EQ(box->getText(), "");
    mWindow->input().injectChar('0');  // cannot start with 0
    EXPECT_EQ(box->getText(), "");
    mWindow->input().injectChar('7');
    mWindow->input().injectChar('0');
    EXPECT_EQ(box->getText(), "70");
    // Valid and not merely partial: 7 fits the first part and 0 the second.
    EXPECT_EQ(box->getTextMatchState(), CEGUI::RegexMatcher::MS_VALID);
}

TEST_F(GuiNullTest, ValidationStringFromALayoutWorks)
{
    CEGUI::Window* layout = wm().loadLayoutFromFile("test_centre.layout");
    // Under the root, so that its boxes can be activated and TearDown destroys the layout with the
    // rest.
    mRoot->addChild(layout);
    auto* count = static_cast<CEGUI::Editbox*>(layout->getChild("Panel/Count"));
    // The pattern and the text both come from the layout file; the loader sets them as properties,
    // a different way in than the call from code.
    EXPECT_EQ(count->getValidationString(), "[1-9]+[0-9]*");
    EXPECT_EQ(count->getText(), "12");
    count->activate();
    // At the end of 12, so the accepted 3 is appended and gives 123.
    count->setCaretIndex(2);
    mWindow->input().injectChar('x');
    EXPECT_EQ(count->getText(), "12");
    mWindow->input().injectChar('3');
    EXPECT_EQ(count->getText(), "123");
    // The combobox's own edit box is covered too.
    auto* grade = static_cast<CEGUI::Combobox*>(layout->getChild("Panel/Grade"));
    EXPECT_NO_THROW(grade->setValidationString("[0-9]*"));
}

TEST_F(GuiNullTest, DestroyedEditBoxesGiveBackTheirValidators)
{
    // Runs the whole life of a box fifty times. The same name can be used each time, because a
    // destroyed window leaves its parent at once.
    for (int i = 0; i < 50; ++i) {
        auto* box = static_cast<CEGUI::Editbox*>(add("centre/Editbox", "temp", 0, 0, 10, 10));
        box->setValidationString("[0-9]*");
        wm().destroyWindow(box);
        // Frees the box in its own round: only its destructor hands back the validator, and that
        // does not run while the box waits in the dead pool.
        wm().cleanDeadPool();
    }
    EXPECT_TRUE(EditboxValidation::isInstalled());
}

TEST_F(GuiNullTest, DoubleClickRaisesSelectWordWithTheCursorSourceAndTripleSelectAll)
{
    CEGUI::Window* view = add("centre/StaticImage", "view", 100, 100, 200, 200);
    recordSemantics(view);
    // A first click alone raises nothing; it only starts the series.
    click(150, 150);
    EXPECT_TRUE(mSemantics.empty());
    mTime += 0.1;
    // 0.1 s later and 2 pixels to the side, which still counts as the same spot.
    click(152, 151);
    ASSERT_EQ(mSemantics.size(), 1u);
    // 8 is the value for selecting a word; the third click below raises 9, the value for selecting
    // all.
    EXPECT_EQ(mSemantics[0].first, 8);
    EXPECT_EQ(mSemantics[0].second, CursorSource::Left);
    mTime += 0.1;
    click(152, 151);
    ASSERT_EQ(mSemantics.size(), 2u);
    EXPECT_EQ(mSemantics[1].first, 9);

    mSemantics.clear();
    // Long enough to end the series, so the next click is a first one again and not a fourth.
    mTime += 5;
    click(150, 150, CEGUI::MiddleButton);
    mTime += 0.2;
    click(150, 150, CEGUI::MiddleButton);
    ASSERT_EQ(mSemantics.size(), 1u);
    EXPECT_EQ(mSemantics[0].first, 8);
    // The payload names the button that was clicked, so a handler can tell a middle double click
    // from a left one.
    EXPECT_EQ(mSemantics[0].second, CursorSource::Middle);
}

TEST_F(GuiNullTest, ClicksTooSlowOrTooFarApartAreNoDoubleClick)
{
    CEGUI::Window* view = add("centre/StaticImage", "view", 100, 100, 200, 200);
    recordSemantics(view);
    click(150, 150);
    mTime += 0.5;  // beyond the 0.3333 s time-out
    // At 100.5 s this is too late for the click at 100, so it starts a new series itself.
    click(150, 150);
    mTime += 0.1;
    // Soon enough after the last click, but too far away: time and distance must both fit.
    click(170, 150);  // 20 pixels away
    EXPECT_TRUE(mSemantics.empty());
    // A longer multi-click time makes the slow pair a double click.
    mWindow->input().setMouseButtonMultiClickTimeout(1.0f);
    mTime += 5;
    click(150, 150);
    // The same half second that was too long above now lies within the 1 s limit.
    mTime += 0.5;
    click(150, 150);
    ASSERT_EQ(mSemantics.size(), 1u);
    EXPECT_EQ(mSemantics[0].first, 8);
}

TEST_F(GuiNullTest, CursorActivateOnEveryReleaseAlsoAfterDragAndOverAnotherWindow)
{
    // Two windows apart from each other: the view covers x 0 to 300, the panel 400 to 600, so x
    // 450 is surely over the panel.
    CEGUI::Window* view = add("centre/StaticImage", "view", 0, 0, 300, 300);
    CEGUI::Window* panel = add("centre/StaticImage", "panel", 400, 0, 200, 200);
    std::vector<std::pair<std::string, int>> activations;
    for (CEGUI::Window* window : {view, panel}) {
        subscribeGuiEvent(window, "CursorActivate", CEGUI::Event::Subscriber([&activations](const CEGUI::EventArgs& a) {
            const auto& args = static_cast<const CEGUI::MouseEventArgs&>(a);
            // The name is copied out, as the event arguments live only during the call. The source
            // is kept as a number: 1 for the left button, 2 for the right.
            activations.emplace_back(args.window->getName().c_str(), static_cast<int>(cursorSourceOf(args.button)));
            return true;
        }));
    }
    // As the window layer sets it; the activation still comes on every release.
    mWindow->input().setMouseClickEventGenerationEnabled(false);
    // Press, drag inside the view, release: 0.8.7 sends no click; the adapter activates.
    mWindow->input().injectMousePosition(50, 50);
    mWindow->input().injectMouseButtonDown(CEGUI::LeftButton);
    mWindow->input().injectMousePosition(120, 90);
    mWindow->input().injectMouseButtonUp(CEGUI::LeftButton);
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_EQ(activations[0].first, "view");
    EXPECT_EQ(activations[0].second, 1);
    // Press in the view, release over the panel: the window under the cursor is activated.
    mWindow->input().injectMousePosition(50, 50);
    mWindow->input().injectMouseButtonDown(CEGUI::RightButton);
    mWindow->input().injectMousePosition(450, 50);
    mWindow->input().injectMouseButtonUp(CEGUI::RightButton);
    ASSERT_EQ(activations.size(), 2u);
    // The panel, though the press was in the view: for windows that do not hold the capture, the
    // place of the release decides.
    EXPECT_EQ(activations[1].first, "panel");
    EXPECT_EQ(activations[1].second, 2);
}

// A push button captures the input when pressed. The release at 350, 350 lies over another window,
// yet the activation goes to the button, unlike with the static images, where the window under the
// cursor gets it.
TEST_F(GuiNullTest, PushButtonHoldingTheCaptureGetsTheActivationWhereverTheRelease)
{
    CEGUI::Window* button = add("centre/ButtonText", "ok", 10, 10, 80, 24);
    // Covers 300 to 400 both ways, so there is a window under the release that could wrongly take
    // the event.
    add("centre/StaticImage", "elsewhere", 300, 300, 100, 100);
    int activations = 0;
    subscribeGuiEvent(button, "CursorActivate", CEGUI::Event::Subscriber([&](const CEGUI::EventArgs&) {
        ++activations;
        return true;
    }));
    mWindow->input().injectMousePosition(20, 20);
    mWindow->input().injectMouseButtonDown(CEGUI::LeftButton);
    mWindow->input().injectMousePosition(350, 350);
    mWindow->input().injectMouseButtonUp(CEGUI::LeftButton);
    EXPECT_EQ(activations, 1);
}

TEST_F(GuiNullTest, TabInAnEditBoxRaisesNavigateToNext)
{
    auto* box = static_cast<CEGUI::Editbox*>(add("centre/Editbox", "first", 10, 10, 100, 24));
    recordSemantics(box);
    box->activate();
    key(CEGUI::Key::Tab);
    ASSERT_EQ(mSemantics.size(), 1u);
    EXPECT_EQ(mSemantics[0].first, 47);
    // The event comes from the keyboard, so no cursor button is named as its source.
    EXPECT_EQ(mSemantics[0].second, CursorSource::None);
}

TEST_F(GuiNullTest, EditingKeysAnEditBoxUsesRaiseNothingOthersReachTheRoot)
{
    auto* box = static_cast<CEGUI::Editbox*>(add("centre/Editbox", "first", 10, 10, 100, 24));
    // Listening at the root shows what the box lets through; what the box uses itself must not
    // arrive here.
    recordSemantics(mRoot);
    box->setText("abc");
    box->activate();
    box->setCaretIndex(3);
    key(CEGUI::Key::Backspace);
    EXPECT_EQ(box->getText(), "ab");
    EXPECT_TRUE(mSemantics.empty());
    // With no edit box active the keys come up to the root as semantic actions.
    box->deactivate();
    mRoot->activate();
    const std::pair<CEGUI::Key::Scan, int> keys[] = {{CEGUI::Key::Backspace, 23}, {CEGUI::Key::Return, 26},
                                                     {CEGUI::Key::Delete, 22},    {CEGUI::Key::ArrowLeft, 27},
                                                     {CEGUI::Key::ArrowRight, 28}, {CEGUI::Key::Home, 37},
                                                     {CEGUI::Key::End, 38}};
    for (const auto& [scan, value] : keys) {
        // Emptied for each key, so the size check below means exactly one event for this key.
        mSemantics.clear();
        key(scan);
        ASSERT_EQ(mSemantics.size(), 1u) << int(scan);
        EXPECT_EQ(mSemantics[0].first, value) << int(scan);
    }
}

// Checks the table from keys to semantic values directly, without any window. 0 means no action.
// The first flag turns Tab from 47 to 46, the third gives A the value 9 that a triple click also
// raises, and the second leaves Backspace without an action.
TEST_F(GuiNullTest, SemanticActionsOfKeysWithModifiers)
{
    InputAggregator& input = mWindow->input();
    EXPECT_EQ(input.getSemanticAction(CEGUI::Key::Backspace, false, false, false), 23);
    EXPECT_EQ(input.getSemanticAction(CEGUI::Key::Return, false, false, false), 26);
    EXPECT_EQ(input.getSemanticAction(CEGUI::Key::Tab, false, false, false), 47);
    EXPECT_EQ(input.getSemanticAction(CEGUI::Key::Tab, true, false, false), 46);
    EXPECT_EQ(input.getSemanticAction(CEGUI::Key::ArrowLeft, true, false, false), 10);
    EXPECT_EQ(input.getSemanticAction(CEGUI::Key::ArrowRight, true, false, true), 13);
    EXPECT_EQ(input.getSemanticAction(CEGUI::Key::Home, true, false, false), 14);
    EXPECT_EQ(input.getSemanticAction(CEGUI::Key::A, false, false, true), 9);
    // Without the modifier A is plain typing and must not become an action.
    EXPECT_EQ(input.getSemanticAction(CEGUI::Key::A, false, false, false), 0);
    EXPECT_EQ(input.getSemanticAction(CEGUI::Key::Z, false, false, true), 24);
    EXPECT_EQ(input.getSemanticAction(CEGUI::Key::Backspace, false, true, false), 0);
    EXPECT_EQ(input.getSemanticAction(CEGUI::Key::F3, false, false, false), 0);
}

TEST_F(GuiNullTest, SurrogatePairsJoinIntoOneCodePoint)
{
    auto* box = static_cast<CEGUI::Editbox*>(add("centre/Editbox", "text", 10, 10, 200, 24));
    box->activate();
    // The edit box takes only what its font has (wqy has no U+20000): watch the characters.
    CEGUI::String text;
    box->subscribeEvent(CEGUI::Window::EventCharacterKey, CEGUI::Event::Subscriber([&text](const CEGUI::EventArgs& a) {
        text += static_cast<const CEGUI::KeyEventArgs&>(a).codepoint;
        // False leaves the character to the box, whose own text is checked below; a handled
        // character would not be typed.
        return false;
    }));
    InputAggregator& input = mWindow->input();
    input.injectChar(u'中');
    // The high half alone raises nothing; it waits for the low one. Together they give 0x10000 +
    // (0x40 << 10) + 0 = 0x20000.
    input.injectChar(0xD840);  // U+20000 as UTF-16
    input.injectChar(0xDC00);
    input.injectChar(0xDC00);  // a lone low half is dropped
    input.injectChar(0xD83D);  // a high half followed by a plain unit is dropped
    input.injectChar('a');
    EXPECT_EQ(box->getText(), u8("中a"));
    // Six units went in and three characters came out: one plain, one joined from two halves, and
    // the final a; the stray halves left no trace.
    ASSERT_EQ(text.length(), 3u);
    EXPECT_EQ(text[0], 0x4E2Du);
    EXPECT_EQ(text[1], 0x20000u);
    EXPECT_EQ(text[2], static_cast<CEGUI::utf32>('a'));
}

TEST_F(GuiNullTest, EditSemanticsDriveAnEditBoxThroughItsPublicOperations)
{
    auto* box = static_cast<CEGUI::Editbox*>(add("centre/Editbox", "line", 10, 10, 200, 24));
    box->setText(u8("命令abc"));
    box->setCaretIndex(5);
    // 23 deletes backwards: with the caret at 5, behind the c, the text loses its last letter.
    EXPECT_TRUE(InputAggregator::applyEditSemantic(*box, 23));
    EXPECT_EQ(box->getText(), u8("命令ab"));
    EXPECT_TRUE(InputAggregator::applyEditSemantic(*box, 37));
    EXPECT_EQ(box->getCaretIndex(), 0u);
    // 22 deletes forwards from the caret, now at 0, so the first character goes.
    EXPECT_TRUE(InputAggregator::applyEditSemantic(*box, 22));
    EXPECT_EQ(box->getText(), u8("令ab"));
    // 15 selects from the caret to the end: all three characters that are left.
    EXPECT_TRUE(InputAggregator::applyEditSemantic(*box, 15));
    EXPECT_EQ(box->getSelectionLength(), 3u);
    // With a selection, the same 23 removes the selected part instead of one character.
    EXPECT_TRUE(InputAggregator::applyEditSemantic(*box, 23));
    EXPECT_EQ(box->getText(), "");
    int accepted = 0;
    box->subscribeEvent(CEGUI::Editbox::EventTextAccepted, CEGUI::Event::Subscriber([&](const CEGUI::EventArgs&) {
        ++accepted;
        return true;
    }));
    // 26 is what Return raises; here it makes the box report its text as accepted, once, even
    // though the text is empty.
    EXPECT_TRUE(InputAggregator::applyEditSemantic(*box, 26));
    EXPECT_EQ(accepted, 1);
    // 8 selects a word and is no edit operation here, so the call answers false and the caller
    // knows that nothing was done.
    EXPECT_FALSE(InputAggregator::applyEditSemantic(*box, 8));
    // Deleting never leaves an invalid text behind.
    box->setValidationString("[1-9][0-9]*");
    box->setText("105");
    box->setCaretIndex(1);
    // Would remove the 1 and leave 05, which cannot match as the first digit may not be 0, so the
    // box keeps 105.
    InputAggregator::applyEditSemantic(*box, 23);
    EXPECT_EQ(box->getText(), "105");
}

TEST_F(GuiNullTest, TooltipAppearsAfterTimePulsesOverItsWindow)
{
    CEGUI::Window* button = add("centre/ButtonIcon", "tip", 10, 10, 40, 40);
    button->setTooltipText(u8("删除图纸"));
    // The cursor must be over the button before time passes, as the tooltip waits for the hover
    // time over its window.
    mWindow->input().injectMousePosition(20, 20);
    // Twenty pulses of 0.1 s make 2 s of GUI time, with no real waiting.
    for (int i = 0; i < 20; ++i)
        sGui->injectTimePulse(0.1f);
    CEGUI::Tooltip* tooltip = mWindow->context().getDefaultTooltipObject();
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(tooltip->getType(), "centre/Tooltip");
    EXPECT_TRUE(tooltip->isVisible());
    EXPECT_EQ(tooltip->getText(), u8("删除图纸"));
}

TEST_F(GuiNullTest, EngineTextureBecomesAnImageForStaticImages)
{
    sGui->showEngineTexture("engine/view0", 0, CEGUI::Sizef(64, 32));
    CEGUI::Window* image = add("centre/StaticImage", "viewport", 0, 0, 64, 32);
    image->setProperty("Image", "engine/view0");
    // Held as a reference over the resize below: the second call must change this same image and
    // not replace it, since widgets keep pointing at it.
    const CEGUI::Image& shown = CEGUI::ImageManager::getSingleton().get("engine/view0");
    EXPECT_EQ(shown.getRenderedSize(), CEGUI::Sizef(64, 32));
    sGui->showEngineTexture("engine/view0", 0, CEGUI::Sizef(128, 64));  // the view was resized
    EXPECT_EQ(shown.getRenderedSize(), CEGUI::Sizef(128, 64));
    // The widget lets go of the image first, so it does not point at one that is removed on the
    // next line.
    image->setProperty("Image", "");
    sGui->removeEngineTexture("engine/view0");
    EXPECT_FALSE(CEGUI::ImageManager::getSingleton().isDefined("engine/view0"));
}

// The log file holds the errors, written in CEGUI's own line form, and none of the informative
// events of making and freeing windows.
TEST(GuiSystemStart, TheLogKeepsTheErrorsAlone)
{
    // A plain TEST with a GuiSystem of its own: it needs a different log path, and the one shared
    // by the fixture's suite has been deleted by then.
    testsupport::TempDir dir;
    GuiResourcePaths paths;
    paths.logFile = (dir.path() / "CEGUI.log").string();
    {
        // Lives only in this block, so the system has shut down and the log is complete before the
        // file is read.
        GuiSystem gui(GuiBackend::createNull(), CEGUI::Sizef(640, 480), paths);
        auto& manager = CEGUI::WindowManager::getSingleton();
        CEGUI::Window* box = manager.createWindow("centre/Editbox", "logged box");
        manager.destroyWindow(box);
        manager.cleanDeadPool();
        // One event of each level through the same logger, so the check shows that the level
        // decides what is kept.
        CEGUI::Logger::getSingleton().logEvent("a reported fault", CEGUI::Errors);
        CEGUI::Logger::getSingleton().logEvent("a passing remark", CEGUI::Informative);
    }
    const std::string log = testsupport::readFileBytes(dir.path() / "CEGUI.log");
    // Date, time, the level in brackets and a tab before the message.
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d \(Error\)\ta reported fault\n)")))
        << log;
    EXPECT_EQ(log.find("a passing remark"), std::string::npos) << log;
    // The name of the box would appear if the events of its creation or destruction were logged.
    EXPECT_EQ(log.find("logged box"), std::string::npos) << log;
}

}  // namespace
}  // namespace VORN

namespace VORN {
namespace {

TEST(GuiSystemStart, MissingResourcesThrowAndLeaveNoCeguiBehind)
{
    GuiResourcePaths paths;
    paths.resourceRoot = "/nonexistent/kvta-resource";
    // The constructor throws, so no destructor of GuiSystem runs: what was already started must be
    // taken down on the way out. The null pointers below show that it was.
    EXPECT_THROW(GuiSystem(GuiBackend::createNull(), CEGUI::Sizef(640, 480), paths), CEGUI::Exception);
    EXPECT_EQ(CEGUI::System::getSingletonPtr(), nullptr);
    EXPECT_EQ(GuiSystem::getSingletonPtr(), nullptr);
    // A later start works.
    auto gui = std::make_unique<GuiSystem>(GuiBackend::createNull(), CEGUI::Sizef(640, 480));
    // The type comes from the scheme, so its mapping shows that the resources were really loaded
    // this time.
    EXPECT_TRUE(CEGUI::WindowFactoryManager::getSingleton().isFalagardMappedType("centre/Editbox"));
}

}  // namespace
}  // namespace VORN

namespace VORN {
namespace {

// Fixture for layouts that are broken on purpose. It keeps a GuiSystem of its own for the suite
// and makes no window or root, so a test that needs them makes them and takes them down itself.
class GuiLayoutErrors : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sGui = new GuiSystem(GuiBackend::createNull(), CEGUI::Sizef(640, 480)); }
    static void TearDownTestSuite()
    {
        delete sGui;
        sGui = nullptr;
    }
    void SetUp() override
    {
        auto* provider =
            static_cast<CEGUI::DefaultResourceProvider*>(CEGUI::System::getSingleton().getResourceProvider());
        // Adds a resource group for the test files, so the broken layouts stay apart from the real
        // ones. The tests name this group when loading.
        provider->setResourceGroupDirectory("TestData", std::string(KVTA_TEST_DATA_DIR) + "/cegui/");
    }
    static GuiSystem* sGui;
};

GuiSystem* GuiLayoutErrors::sGui = nullptr;

TEST_F(GuiLayoutErrors, BadValidationStringInALayoutIsLoggedAndTheOtherBoxesKeepTheirs)
{
    // CEGUI's layout loader logs a property it cannot set and goes on.
    CEGUI::Window* root = CEGUI::WindowManager::getSingleton().loadLayoutFromFile("bad_validation.layout", "TestData");
    ASSERT_NE(root, nullptr);
    auto* good = static_cast<CEGUI::Editbox*>(root->getChild("Good"));
    auto* bad = static_cast<CEGUI::Editbox*>(root->getChild("Bad"));
    // The bad box did not stop the loader from setting the pattern of this one.
    EXPECT_EQ(good->getValidationString(), "[0-9]*");
    good->setText("12");
    EXPECT_EQ(good->getTextMatchState(), CEGUI::RegexMatcher::MS_VALID);
    // The broken box takes nothing typed.
    GuiWindow* window = sGui->createWindow(CEGUI::Sizef(640, 480));
    // Characters reach the boxes only once their tree is the root of a context with an input
    // adapter.
    window->context().setRootWindow(root);
    bad->activate();
    // A digit and a letter, so that neither the other box's pattern nor free typing could explain
    // an empty text.
    window->input().injectChar('5');
    window->input().injectChar('x');
    EXPECT_EQ(bad->getText(), "");
    good->activate();
    good->setCaretIndex(2);
    window->input().injectChar('5');
    window->input().injectChar('x');
    // The 5 is appended to 12 and the x refused, so this box still validates after the other one
    // has turned its input away.
    EXPECT_EQ(good->getText(), "125");
    // The same order as in the other fixture's TearDown: detach the root, then destroy, and free
    // the dead pool last.
    window->context().setRootWindow(nullptr);
    sGui->destroyWindow(window);
    CEGUI::WindowManager::getSingleton().destroyWindow(root);
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
}

TEST_F(GuiLayoutErrors, CutOffLayoutIsAnError)
{
    // A file that ends too early must throw and not hand back a half-built tree.
    EXPECT_THROW(CEGUI::WindowManager::getSingleton().loadLayoutFromFile("truncated.layout", "TestData"),
                 CEGUI::Exception);
    // A file that is not there must end the same way, so a caller can catch both as
    // CEGUI::Exception.
    EXPECT_THROW(CEGUI::WindowManager::getSingleton().loadLayoutFromFile("missing.layout", "TestData"),
                 CEGUI::Exception);
}

}  // namespace
}  // namespace VORN
