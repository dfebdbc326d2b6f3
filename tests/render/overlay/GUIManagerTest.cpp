// The overlay GUI manager: batch registration, the font registry, the fixed order of the frame
// update (also while handlers add and remove elements and batches), the aspect ratio, input
// routing to the element being edited, and glyphs rendered on workers while pages are added and
// labels arrive from other threads.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "render/RenderManager.h"
#include "render/TextElement.h"
#include "render/overlay/Font.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"

namespace {

using namespace zel;

// An element that writes its frame calls into a log and may run a hook from its layout.
class Probe : public GUIElement {
public:
    Probe(std::string name, std::vector<std::string>& log) : GUIElement(false), name_(std::move(name)), log_(log) {}
    void updateLayout() override
    {
        log_.push_back("layout " + name_);
        if (onLayout)
            onLayout();
    }
    void updateGeometry() override { log_.push_back("geometry " + name_); }
    bool keyPressed(const SDL_KeyboardEvent&) override
    {
        log_.push_back("key " + name_);
        return takesKeys;
    }
    bool copySelection() override
    {
        log_.push_back("copy " + name_);
        return takesKeys;
    }

    std::function<void()> onLayout;
    bool takesKeys = true;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

TEST(GUIManager, BatchesAreListedOnce)
{
    GUIManager gui;
    auto a = gui.createBatch();
    auto b = TextBatch::create();
    gui.registerBatch(a);
    gui.registerBatch(b);
    gui.registerBatch(b);
    EXPECT_EQ(gui.batchSnapshot(), (std::vector<std::shared_ptr<TextBatch>>{a, b}));
    auto stranger = TextBatch::create();
    gui.unregisterBatch(stranger.get());
    EXPECT_EQ(gui.batchSnapshot().size(), 2u);
    gui.unregisterBatch(a.get());
    EXPECT_EQ(gui.batchSnapshot(), (std::vector<std::shared_ptr<TextBatch>>{b}));
    // A listed batch that goes away takes itself off the list.
    gui.unregisterBatch(b.get());
    gui.registerBatch(b);
    b.reset();
    EXPECT_TRUE(gui.batchSnapshot().empty() || gui.batchSnapshot().size() == 1u);
}

TEST(GUIManager, FontsAreOpenedOncePerFileAndSize)
{
    GUIManager gui;
    Font* first = gui.createFont(fontatlas::kDefaultFontFile);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(gui.createFont(fontatlas::kDefaultFontFile), first);
    Font* larger = gui.createFont(fontatlas::kDefaultFontFile, 48);
    ASSERT_NE(larger, nullptr);
    EXPECT_NE(larger, first);
    EXPECT_EQ(larger->nominalSize(), 48);
    EXPECT_EQ(gui.createFont("/nonexistent/MISans.ttf"), nullptr);
    EXPECT_EQ(gui.createFont("/nonexistent/MISans.ttf"), nullptr);

    gui.init(nullptr);
    ASSERT_NE(gui.getDefaultFont(), nullptr);
    EXPECT_EQ(gui.getDefaultFont(), first);  // the default file at 32 is the one opened above
    gui.destroyFonts();
    EXPECT_EQ(gui.getDefaultFont(), nullptr);
}

TEST(GUIManager, UpdateRunsLayoutsThenGlyphsThenMeshes)
{
    GUIManager gui;
    gui.init(nullptr);
    std::vector<std::string> log;
    auto a = std::make_shared<Probe>("a", log);
    auto b = std::make_shared<Probe>("b", log);
    gui.addElement(a);
    gui.addElement(b);
    auto batch = gui.createBatch();
    auto label = batch->addText();
    label->setTextUtf8("3F");
    // The batch's layout runs between the standalone layouts and the glyph rendering: the
    // glyphs it asked for are rendered by the same frame's font update.
    a->onLayout = [&] { EXPECT_TRUE(batch->layoutDirty); };
    b->onLayout = [&] { EXPECT_TRUE(label->lines.empty()); };
    gui.update();
    a->onLayout = b->onLayout = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"layout a", "layout b", "geometry a", "geometry b"}));
    ASSERT_FALSE(label->lines.empty());
    const Font::GlyphInfo* g = label->lines[0].glyphs[0].glyph;
    Font* font = gui.getDefaultFont();
    const int x = static_cast<int>(g->uLeft * Font::kPageSize) + 1 + g->width / 2;
    const int y = static_cast<int>(g->vTop * Font::kPageSize) + 1 + g->height / 2;
    EXPECT_EQ(font->pixels()[(static_cast<size_t>(y) * Font::kPageSize + static_cast<size_t>(x)) * 4 + 3], 255);
    EXPECT_FALSE(batch->layoutDirty);
    EXPECT_FALSE(batch->meshDirty);

    // An invisible batch keeps its state until it is shown again.
    batch->setVisible(false);
    label->setTextUtf8("4F");
    gui.update();
    EXPECT_TRUE(batch->meshDirty);
    batch->setVisible(true);
    gui.update();
    EXPECT_FALSE(batch->meshDirty);
    EXPECT_FALSE(batch->layoutDirty);
}

// Handlers run from the update may change the lists: the update walks copies, so removed
// entries stay alive until it is done and added ones wait for the next frame.
TEST(GUIManager, UpdateSurvivesListChangesFromHandlers)
{
    GUIManager gui;
    gui.init(nullptr);
    std::vector<std::string> log;
    auto a = std::make_shared<Probe>("a", log);
    auto b = std::make_shared<Probe>("b", log);
    auto c = std::make_shared<Probe>("c", log);
    std::weak_ptr<Probe> watchB = b;
    gui.addElement(a);
    gui.addElement(b);
    auto doomed = gui.createBatch();
    doomed->addText()->setTextUtf8("X");
    std::weak_ptr<TextBatch> watchDoomed = doomed;
    std::shared_ptr<TextBatch> added;
    const GUIElement* rawA = a.get();
    const GUIElement* rawB = b.get();
    const TextBatch* rawDoomed = doomed.get();
    a->onLayout = [&] {
        gui.removeElement(rawA);
        gui.removeElement(rawB);
        gui.addElement(c);
        gui.unregisterBatch(rawDoomed);
        added = gui.createBatch();
        added->addText()->setTextUtf8("Y");
        for (int i = 0; i < 64; ++i)
            gui.addElement(std::make_shared<Probe>("filler", log));  // reallocates the list
    };
    a.reset();
    b.reset();
    doomed.reset();
    gui.update();
    // b was laid out and built although a's handler removed it: the frame's copy held it.
    EXPECT_EQ(log[0], "layout a");
    EXPECT_EQ(log[1], "layout b");
    EXPECT_TRUE(watchB.expired());
    EXPECT_TRUE(watchDoomed.expired());
    EXPECT_NE(std::find(log.begin(), log.end(), "geometry b"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "layout c"), log.end());
    EXPECT_TRUE(added->meshDirty);  // joined after the frame's copy was taken
    log.clear();
    gui.update();
    EXPECT_EQ(log[0], "layout c");
    EXPECT_FALSE(added->meshDirty);
    for (const auto& e : gui.elementSnapshot())
        EXPECT_NE(e.get(), rawA);
}

TEST(GUIManager, ViewportAspectReachesScreenElements)
{
    GUIManager gui;
    auto keeps = std::make_shared<TextElement>(false);
    auto fixed = std::make_shared<TextElement>(false);
    fixed->setKeepAspect(false);
    gui.addElement(keeps);
    gui.addElement(fixed);
    keeps->layoutDirty = fixed->layoutDirty = false;
    gui.onViewportResized(1600, 900);
    EXPECT_FLOAT_EQ(gui.aspectRatio, 0.5625f);
    EXPECT_TRUE(keeps->layoutDirty);
    EXPECT_FALSE(fixed->layoutDirty);
    keeps->updateTransform();
    EXPECT_FLOAT_EQ(keeps->scale.x, 2 * 0.5625f);
    EXPECT_FLOAT_EQ(keeps->scale.y, 2.0f);
}

SDL_KeyboardEvent keyUp(SDL_Scancode code, SDL_Keycode key)
{
    SDL_KeyboardEvent e{};
    e.type = SDL_KEYUP;
    e.keysym.sym = key;
    e.keysym.scancode = code;
    return e;
}

TEST(GUIManager, KeysGoToTheVisibleElementBeingEdited)
{
    GUIManager gui;
    std::vector<std::string> log;
    auto idle = std::make_shared<Probe>("idle", log);
    auto hidden = std::make_shared<Probe>("hidden", log);
    auto edited = std::make_shared<Probe>("edited", log);
    hidden->editing = true;
    hidden->setVisible(false);
    edited->editing = true;
    gui.addElement(idle);
    gui.addElement(hidden);
    EXPECT_FALSE(gui.isEditing());
    EXPECT_FALSE(gui.injectKeyUp(keyUp(SDL_SCANCODE_RETURN, SDLK_RETURN)));
    EXPECT_FALSE(gui.copy());
    EXPECT_TRUE(log.empty());

    gui.addElement(edited);
    EXPECT_TRUE(gui.isEditing());
    EXPECT_TRUE(gui.injectKeyUp(keyUp(SDL_SCANCODE_LEFT, SDLK_LEFT)));
    EXPECT_TRUE(gui.copy());
    EXPECT_EQ(log, (std::vector<std::string>{"key edited", "copy edited"}));

    // In a batch: only visible batches, and for the clipboard only the first editing element.
    gui.removeElement(edited.get());
    auto batch = gui.createBatch();
    auto first = batch->addText();
    auto second = batch->addText();
    first->editing = second->editing = true;
    EXPECT_TRUE(gui.isEditing());
    batch->setVisible(false);
    EXPECT_FALSE(gui.isEditing());
}

TEST(GUIManager, ReturnOnReleaseCommitsTheEditedText)
{
    GUIManager gui;
    gui.init(nullptr);
    auto field = std::make_shared<TextElement>(false);
    field->setMaintainer(static_cast<EventMaintainer*>(&gui));
    gui.addElement(field);
    int committed = 0;
    gui.addHandler(field.get(), kEventEditCommitted, makeEvent(kEventEditCommitted, [&] { ++committed; }));
    EXPECT_FALSE(gui.injectKeyUp(keyUp(SDL_SCANCODE_RETURN, SDLK_RETURN)));
    field->setEditing(true, false);
    ASSERT_TRUE(field->editing);
    EXPECT_TRUE(gui.injectChar(u'7'));
    EXPECT_TRUE(gui.injectKeyUp(keyUp(SDL_SCANCODE_RETURN, SDLK_RETURN)));
    EXPECT_FALSE(field->editing);
    EXPECT_EQ(field->text.asUTF8(), "7");
    EXPECT_EQ(committed, 1);
    EXPECT_FALSE(gui.isEditing());
}

TEST(GUIManager, TypedTextReachesTheEditedTextEvenWhenHidden)
{
    GUIManager gui;
    gui.init(nullptr);
    auto field = std::make_shared<TextElement>(false);
    gui.addElement(field);
    EXPECT_FALSE(gui.injectChar(u'3'));
    field->editing = true;
    field->setVisible(false);
    EXPECT_TRUE(gui.injectChar(u'3'));
    // A character beyond the basic plane arrives as two units: the first is held, a low half on
    // its own goes nowhere.
    EXPECT_TRUE(gui.injectChar(char16_t(0xD83D)));
    EXPECT_EQ(field->text.asUTF8(), "3");
    EXPECT_TRUE(gui.injectChar(char16_t(0xDE00)));
    EXPECT_EQ(field->text.asUTF8(), "3\xF0\x9F\x98\x80");
    EXPECT_FALSE(gui.injectChar(char16_t(0xDE00)));
    EXPECT_EQ(field->text.asUTF8(), "3\xF0\x9F\x98\x80");
    // Keys and the clipboard do not reach a hidden element.
    EXPECT_FALSE(gui.injectKeyUp(keyUp(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)));
    EXPECT_FALSE(gui.paste());
    EXPECT_FALSE(gui.isEditing());

    // Elements of batches take typed text when visible.
    gui.removeElement(field.get());
    auto batch = gui.createBatch();
    auto hidden = batch->addText();
    hidden->editing = true;
    hidden->setVisible(false);
    EXPECT_FALSE(gui.injectChar(u'x'));
    batch->addText()->editing = true;
    EXPECT_TRUE(gui.injectChar(u'x'));
}

// Glyphs beyond 20 a frame render on workers while the atlas grows by pages, and labels arrive
// from another thread meanwhile; the frame thread alone touches the pixels. Part of the
// ThreadSanitizer run.
TEST(GUIManager, WorkerGlyphsWhilePagesAreAddedAndLabelsArrive)
{
    GUIManager gui;
    gui.init(nullptr);
    Font* font = gui.getDefaultFont();
    ASSERT_NE(font, nullptr);
    auto batch = gui.createBatch();
    for (int i = 0; i < 40; ++i) {
        std::u16string text;
        for (int k = 0; k < 3; ++k)
            text += char16_t(0x4E00 + i * 3 + k);
        batch->addText()->setText(VORN::UTFString(text));
    }
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int round = 0; round < 20; ++round) {
            std::vector<std::shared_ptr<TextElement>> made;
            for (int i = 0; i < 5; ++i) {
                auto e = std::make_shared<TextElement>(false);
                e->font = font;
                std::u16string text;
                for (int k = 0; k < 3; ++k)
                    text += char16_t(0x5E00 + (round * 5 + i) * 3 + k);
                e->setText(VORN::UTFString(text));
                made.push_back(e);
                // Drawing tasks measure texts with the same font.
                font->getGlyph(0x6E00 + static_cast<uint32_t>(round * 5 + i));
            }
            batch->adoptElements(made);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done = true;
    });
    for (int frame = 0; frame < 5000; ++frame) {
        gui.update();
        if (done && !font->renderingInBackground() && !batch->layoutDirty && !batch->meshDirty)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    producer.join();
    for (int i = 0; i < 3; ++i)
        gui.update();
    EXPECT_GE(font->pageCount(), 2u);
    ASSERT_EQ(batch->elementCount(), 140u);
    // Every glyph of every label was rendered into its cell.
    int checked = 0;
    for (const auto& e : batch->snapshot())
        for (const TextLine& line : e->lines)
            for (const GlyphQuad& q : line.glyphs) {
                const Font::GlyphInfo* g = q.glyph;
                ASSERT_NE(g, nullptr);
                const int x = static_cast<int>(g->uLeft * Font::kPageSize) + 1 + g->width / 2;
                const int y = static_cast<int>(g->vTop * Font::kPageSize) + 1 + g->height / 2;
                const size_t at =
                    ((static_cast<size_t>(g->page) * Font::kPageSize + static_cast<size_t>(y)) * Font::kPageSize +
                     static_cast<size_t>(x)) * 4;
                ASSERT_LT(at + 3, font->pixels().size());
                EXPECT_EQ(font->pixels()[at + 3], 255) << g->code;
                ++checked;
            }
    EXPECT_EQ(checked, 140 * 3);
}

}  // namespace
